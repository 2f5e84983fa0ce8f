import '../styles/fonts.css';
import '../styles/app.css';
import { startPage } from './start';

const root = document.getElementById('root');
if (root) {
  void startPage(root).then((engine) => {
    // Only the desktop shell's end-to-end test asks for this.
    if (engine && window.quorixShell?.selfTest) void import('./self_test').then((test) => test.runSelfTest(engine));
  });
}
