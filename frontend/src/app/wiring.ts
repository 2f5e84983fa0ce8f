// The application's global wiring, installed once when the root mounts and
// removed whole when it unmounts, in a fixed order.
import { useEffect } from 'preact/hooks';
import type { EditorStore } from '../engine/editor_store';
import { useEditorStore } from '../engine/store_hooks';
import { isTextField } from '../ui/text_field';
import { useCommands, type CommandRunner } from './commands';
import { installKeyboard } from './keyboard';

/** Installs the wiring for as long as the calling component is mounted. */
export function useAppWiring(): void {
  const store = useEditorStore();
  const commands = useCommands();
  useEffect(() => installAppWiring(window, store, commands), [store, commands]);
}

/** Installs every step of the wiring on the window; answers the removal of all of it. */
export function installAppWiring(win: Window, store: EditorStore, commands: CommandRunner): () => void {
  const removals: (() => void)[] = [];

  removals.push(installKeyboard(win, store, commands));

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
