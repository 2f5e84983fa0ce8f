// The window-wide key handler. The engine decides what a key does (its
// cascade of shortcuts, tool keys, quick edits of the hovered atom, nudges
// and Escape); the page only reports the key, cancels the browser's default
// when told, and runs the command the engine names through the runner.
import type { KeyInputRecord } from '@quorix-wasm/quorix_engine.js';
import type { EditorStore } from '../engine/editor_store';
import { isTextField } from '../services/text_field';
import type { CommandRunner } from '../services/commands';

export interface KeyboardOptions {
  /**
   * The page runs in the desktop shell: the clipboard keys run its native
   * commands, and the shortcuts its menus show (as text only) act here.
   */
  desktopShell?: () => boolean;
  /** The update sheet is open: keys are ignored. */
  isUpdateSheetOpen?: () => boolean;
  /** Runs a native clipboard action ("copy", "cut" or "paste"). */
  runClipboard?: (action: string) => void;
}

/** Reads a browser key event as the engine's key record. */
export function keyRecord(event: KeyboardEvent, options: KeyboardOptions = {}): KeyInputRecord {
  return {
    code: event.code,
    key: event.key,
    meta: event.metaKey,
    ctrl: event.ctrlKey,
    alt: event.altKey,
    shift: event.shiftKey,
    repeat: event.repeat,
    textEntry: isTextField(event.target),
    updateSheetOpen: options.isUpdateSheetOpen?.() ?? false,
    desktopShell: options.desktopShell?.() ?? false,
  };
}

/** Listens to the window's keys; answers the removal of the listeners. */
export function installKeyboard(
  win: Window,
  store: EditorStore,
  runner: CommandRunner,
  options: KeyboardOptions = {},
): () => void {
  const down = (event: KeyboardEvent) => {
    // Keys typed while an input method composes belong to the composition.
    if (event.isComposing) return;
    const outcome = store.run((editor) => editor.keyDown(keyRecord(event, options)));
    if (outcome.consume) event.preventDefault();
    if (outcome.clipboard) options.runClipboard?.(outcome.clipboard);
    if (outcome.command) {
      if (outcome.noteKeyboard) runner.noteKeyboardCommand(outcome.command);
      runner.run(outcome.command);
    }
  };
  const up = (event: KeyboardEvent) => {
    store.run((editor) => editor.keyUp(keyRecord(event, options)));
  };
  // A key released while the window is in the background never arrives.
  const blur = () => store.run((editor) => editor.windowBlur());
  win.addEventListener('keydown', down);
  win.addEventListener('keyup', up);
  win.addEventListener('blur', blur);
  return () => {
    win.removeEventListener('keydown', down);
    win.removeEventListener('keyup', up);
    win.removeEventListener('blur', blur);
  };
}
