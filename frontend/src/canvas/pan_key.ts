// The cursor follows the pan key: the keyboard handler (in the engine) holds
// the flag, set by a space press outside text fields and cleared by its
// release or the window losing the focus. The canvas only repaints its cursor
// once the key has been handled, whichever listener hears the key first.

/** Calls `changed` after every space press or release, and after the window lost the focus. */
export function watchPanKey(win: Window, changed: () => void): () => void {
  const later = (event?: KeyboardEvent) => {
    if (event && event.code !== 'Space') return;
    queueMicrotask(changed);
  };
  const key = (event: KeyboardEvent) => later(event);
  const blur = () => later();
  win.addEventListener('keydown', key);
  win.addEventListener('keyup', key);
  win.addEventListener('blur', blur);
  return () => {
    win.removeEventListener('keydown', key);
    win.removeEventListener('keyup', key);
    win.removeEventListener('blur', blur);
  };
}
