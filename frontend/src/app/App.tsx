import { CanvasView } from '../canvas/CanvasView';

/** The application root: every region of the window, in stacking order. */
export function App() {
  return (
    <div class="app">
      <CanvasView />
    </div>
  );
}
