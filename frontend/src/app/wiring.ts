// The application's global wiring, installed once when the root mounts and
// removed whole when it unmounts.
import { useEffect } from 'preact/hooks';
import { isTextField } from '../ui/text_field';

/** Installs the wiring for as long as the calling component is mounted. */
export function useAppWiring(): void {
  useEffect(() => installAppWiring(window), []);
}

/** Installs every step of the wiring on the window; answers the removal of all of it. */
export function installAppWiring(win: Window): () => void {
  const removals: (() => void)[] = [];

  // The page's own context menu stays away, except in text fields where
  // cutting and pasting need it.
  const contextMenu = (event: MouseEvent) => {
    if (!isTextField(event.target)) event.preventDefault();
  };
  win.addEventListener('contextmenu', contextMenu);
  removals.push(() => win.removeEventListener('contextmenu', contextMenu));

  return () => {
    for (const remove of removals.splice(0)) remove();
  };
}
