import '../styles/fonts.css';
import '../styles/app.css';
import { startPage } from './start';

const root = document.getElementById('root');
const selfTest = window.quorixShell?.selfTest;
// The shell's end-to-end tests read the store and the services the page makes.
if (selfTest) window.quorixTest = {};
if (root) {
  void startPage(root).then((engine) => {
    // Only the desktop shell's end-to-end tests ask for these.
    if (!engine || !selfTest) return;
    const { store, services } = window.quorixTest ?? {};
    if (window.quorixShell?.selfTestScenario === 'update' && store && services)
      void import('../updates/update_self_test').then((test) => test.runUpdateSelfTest(store, services.updates));
    else void import('./self_test').then((test) => test.runSelfTest(engine));
  });
}
