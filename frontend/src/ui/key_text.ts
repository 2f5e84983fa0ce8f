// Key hints are written once, with the Mac's key glyphs ("⇧⌘L"); the engine
// names them as the user's keyboard does ("Ctrl+Shift+L" elsewhere), as it
// does for the command table, the palette and the dock.
import { useEditorStore } from '../engine/store_hooks';

/** Names the keys of a text written with the Mac's glyphs as this keyboard names them. */
export function useKeyText(): (macText: string) => string {
  const editor = useEditorStore().editor;
  return (macText) => editor.keyText(macText);
}

/** Where things kept on this machine stay, in the words of its system. */
export function useThisMachine(): string {
  return useEditorStore().editor.macKeyboard() ? 'this Mac' : 'this computer';
}
