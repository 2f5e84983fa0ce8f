// The application's global wiring, installed once when the root mounts and
// removed whole when it unmounts, in a fixed order.
import { useLayoutEffect } from 'preact/hooks';
import type { PlatformLayer, Unsubscribe } from '../bridge/platform_layer';
import type { EditorStore } from '../engine/editor_store';
import { useEditorStore } from '../engine/store_hooks';
import { isTextField } from '../services/text_field';
import { installTipPlacement } from '../ui/tooltip';
import { useCommands, type CommandRunner } from '../services/commands';
import type { DocumentCommands } from '../services/document_commands';
import type { FigureCommands } from '../services/figure_commands';
import { installKeyboard } from './keyboard';
import { useServices } from '../services/services';
import type { SessionKeeper } from '../services/session';
import type { UpdateClient } from '../services/update_client';

/**
 * Installs the wiring for as long as the calling component is mounted: at
 * once as the root mounts, so keys pressed before the first frame reach it.
 */
export function useAppWiring(): void {
  const store = useEditorStore();
  const commands = useCommands();
  const { platform, documents, session, figures, updates } = useServices();
  useLayoutEffect(
    () => installAppWiring(window, { store, commands, platform, documents, session, figures, updates }),
    [store, commands, platform, documents, session, figures, updates],
  );
}

export interface WiringParts {
  store: EditorStore;
  commands: CommandRunner;
  platform: PlatformLayer;
  documents: DocumentCommands;
  session: SessionKeeper;
  updates?: UpdateClient;
  figures: FigureCommands;
}

/** Installs every step of the wiring on the window; answers the removal of all of it. */
export function installAppWiring(win: Window, parts: WiringParts): () => void {
  const { store, commands, platform, documents, session, figures, updates } = parts;
  const removals: Unsubscribe[] = [];
  let removed = false;
  // A subscription that answers later joins the list, or goes at once when
  // the wiring was removed meanwhile.
  const adopt = (pending: Promise<Unsubscribe>) => {
    pending.then(
      (remove) => {
        if (removed) remove();
        else removals.push(remove);
      },
      (error: unknown) => console.error('Quorix could not listen to the desktop shell', error),
    );
  };

  removals.push(
    installKeyboard(win, store, commands, {
      isUpdateSheetOpen: () => updates?.isUpdateSheetOpen() ?? false,
      desktopShell: () => platform.flags.isDesktop,
      runClipboard: (action) => void figures.runClipboard(action as 'copy' | 'cut' | 'paste'),
    }),
  );
  removals.push(installTipPlacement(win));
  removals.push(session.startAutosave(win));
  if (updates) removals.push(updates.startUpdateSchedule(win));
  platform.setUnsavedCheck(() => store.editor.isEdited());
  removals.push(() => platform.setUnsavedCheck(null));
  adopt(platform.onMenuCommand((id) => commands.runMenuCommand(id)));
  adopt(platform.onOpenFiles((batch) => void documents.openPaths(batch.paths, batch.problems)));
  adopt(platform.onFileDrop((paths) => void documents.openPaths(paths)));
  adopt(platform.onCloseRequest(() => documents.closeRequest()));

  // Copy, cut and paste of the drawing (text fields keep their own).
  const doc = win.document;
  const copy = (event: ClipboardEvent) => figures.onCopyEvent(event, false);
  const cut = (event: ClipboardEvent) => figures.onCopyEvent(event, true);
  const paste = (event: ClipboardEvent) => figures.onPasteEvent(event);
  doc.addEventListener('copy', copy);
  doc.addEventListener('cut', cut);
  doc.addEventListener('paste', paste);
  removals.push(() => {
    doc.removeEventListener('copy', copy);
    doc.removeEventListener('cut', cut);
    doc.removeEventListener('paste', paste);
  });

  // The page's own context menu stays away, except in text fields where
  // cutting and pasting need it.
  const contextMenu = (event: MouseEvent) => {
    if (!isTextField(event.target)) event.preventDefault();
  };
  win.addEventListener('contextmenu', contextMenu);
  removals.push(() => win.removeEventListener('contextmenu', contextMenu));

  // In a browser the page reads dropped files itself (the desktop shell
  // takes drops on its window and hands over their paths).
  if (!platform.flags.isDesktop) {
    const carriesFiles = (event: DragEvent) => event.dataTransfer?.types.includes('Files') ?? false;
    const dragOver = (event: DragEvent) => {
      if (carriesFiles(event)) event.preventDefault();
    };
    const drop = (event: DragEvent) => {
      const files = event.dataTransfer?.files;
      if (!files || files.length === 0) return;
      event.preventDefault();
      void documents.openDroppedFiles([...files]);
    };
    win.addEventListener('dragover', dragOver);
    win.addEventListener('drop', drop);
    removals.push(() => {
      win.removeEventListener('dragover', dragOver);
      win.removeEventListener('drop', drop);
    });
  }

  return () => {
    removed = true;
    for (const remove of removals.splice(0)) remove();
  };
}
