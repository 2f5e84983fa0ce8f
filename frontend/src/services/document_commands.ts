// New, open and save: the commands that replace or store the whole drawing.
// The engine decides what an opened file becomes and what a save records;
// here the platform layer's dialogs and files are awaited in between. File
// commands run one at a time, in the order they were asked for: an Open
// pressed while a Save dialog waits starts once that save has finished, so
// it can never tie the new drawing to the old file.
import { readBrowserFile, sizeProblem } from '../bridge/browser_files';
import type { FileFilter, OpenedFile } from '../bridge/files';
import { fileNameOf } from '../bridge/paths';
import type { PlatformLayer } from '../bridge/platform_layer';
import type { EditorStore } from '../engine/editor_store';
import { endNotice, failureText, reportError, showNotice } from './notices';

/** The save dialog's type list. */
export const documentFilters: FileFilter[] = [{ name: 'Quorix Document', extensions: ['quorix'] }];

/** The open dialog's type list. */
export const openFilters: FileFilter[] = [
  { name: 'Structures and figures', extensions: ['quorix', 'mol', 'sdf', 'sd', 'smi', 'smiles', 'txt', 'pdf', 'png', 'svg'] },
  { name: 'Quorix Document', extensions: ['quorix'] },
  { name: 'MDL Molfile', extensions: ['mol', 'sdf', 'sd'] },
  { name: 'SMILES', extensions: ['smi', 'smiles', 'txt'] },
  { name: 'Figure made by Quorix', extensions: ['pdf', 'png', 'svg'] },
];

/**
 * What became of the question about unsaved changes: nothing needed asking,
 * the drawing was saved, the user chose not to save it, or the user went back
 * (or the save did not happen).
 */
export type DiscardOutcome = 'unchanged' | 'saved' | 'discarded' | 'cancelled';

/** What the document commands need of the session autosave. */
export interface SessionControl {
  /** Removes the stored session and stops writing it. */
  discard(): void;
}

/** The first document of a batch handed over together, and how to read it. */
interface Batch {
  /** The file name with its extension. */
  name: string;
  /** How many documents came in the batch. */
  count: number;
  /** Why the file is refused before it is read, if it is. */
  refused?: Error | null;
  read: () => Promise<OpenedFile>;
}

interface Notice {
  text: string;
  tone: 'info' | 'error';
}

/** Where the open notices name the file. */
export function openPrefix(name: string): string {
  return `Couldn’t open “${name}”`;
}

/** What became of a file: the reason it was not opened ("" when it was), and a notice to show once it was ("" for none). */
export interface OpenOutcome {
  refused: string;
  notice: string;
}

/** Opens files that need the cheminformatics library (SMILES, V3000 and some Molfiles). */
export interface StructureOpener {
  /** Null when the file does not need the library; else what became of it (a cancelled reading is neither refused nor noticed). */
  openStructure(file: OpenedFile): Promise<OpenOutcome | null>;
}

/** Said when the browser would no longer show its file chooser. */
export const chooserTooLateNotice = 'The browser shows its file chooser only right after a key press or a click. Choose Open again to pick the file.';

export class DocumentCommands {
  private queue: Promise<unknown> = Promise.resolve();
  // The error notice of the last file command that failed: the next document
  // that opens takes it away, so that it is never read as that document's.
  private fileNotice = 0;
  /** The drawing (its revision) whose unsaved changes the user agreed to lose for an open that could not show its chooser. */
  private discardAnswered: number | null = null;

  constructor(
    private readonly store: EditorStore,
    private readonly platform: PlatformLayer,
    private readonly session: SessionControl,
    private readonly structures: StructureOpener | null = null,
  ) {}

  /** File ▸ New. */
  newDocument(): Promise<void> {
    return this.oneAtATime(async () => {
      if ((await this.confirmDiscardChanges()) === 'cancelled') return;
      this.store.run((editor) => editor.newDocument());
    });
  }

  /**
   * File ▸ Open…: the open dialog (a file input in a browser). A browser
   * shows its file chooser only shortly after the key press or click that
   * asked for it; when the question about unsaved changes, or file commands
   * asked for before, took longer, the user is told to open again, and the
   * answer already given holds for that next open while the drawing stays
   * as it is.
   */
  open(): Promise<void> {
    return this.oneAtATime(async () => {
      const answered = this.discardAnswered;
      this.discardAnswered = null;
      const unchanged = answered !== null && answered === this.store.revision('doc');
      const outcome = unchanged ? 'discarded' : await this.confirmDiscardChanges();
      if (outcome === 'cancelled') return;
      if (!this.platform.canPickFile()) {
        if (outcome === 'discarded') this.discardAnswered = this.store.revision('doc');
        this.store.showToast(chooserTooLateNotice);
        return;
      }
      let file: OpenedFile | null;
      try {
        file = await this.platform.pickAndReadFile(openFilters);
      } catch (failure) {
        this.fileNotice = reportError(this.store, 'Couldn’t open the file', failure);
        return;
      }
      if (file) await this.openDecoded(file);
    });
  }

  /** File ▸ Save (`asNew` false) and Save As… (true); answers whether the drawing was saved. */
  save(asNew: boolean): Promise<boolean> {
    return this.oneAtATime(() => this.saveDocument(asNew));
  }

  /**
   * Documents handed over by the system or dropped on the window, by path:
   * the editor opens one drawing at a time, so only the first is opened, and
   * a notice says so when there were more. `problems` are the notices the
   * batch came with (documents the shell could not hand over); they are told
   * in the same notice, so that one never hides the other.
   */
  openPaths(paths: readonly string[], problems: readonly string[] = []): Promise<void> {
    const first = paths[0];
    const batch: Batch | null =
      first === undefined ? null : { name: fileNameOf(first), count: paths.length, read: () => this.platform.readFileAtPath(first) };
    return this.oneAtATime(() => this.openFirst(batch, problems));
  }

  /** Files dropped on the page in a plain browser, read by the page itself. */
  openDroppedFiles(files: readonly File[]): Promise<void> {
    const first = files[0];
    if (first === undefined) return Promise.resolve();
    // A file over the size limit is refused before anything is asked or read.
    const batch: Batch = { name: first.name, count: files.length, refused: sizeProblem(first), read: () => readBrowserFile(first) };
    return this.oneAtATime(() => this.openFirst(batch, []));
  }

  /**
   * The window's close gate: asks about unsaved changes; true lets the window
   * close. After "Don’t Save" the autosaved session goes, so that the
   * discarded drawing does not come back at the next start.
   */
  closeRequest(): Promise<boolean> {
    return this.oneAtATime(async () => {
      const outcome = await this.confirmDiscardChanges();
      if (outcome === 'cancelled') return false;
      // The button the user pressed decides, not whether the drawing still looks edited.
      if (outcome === 'discarded') this.session.discard();
      return true;
    });
  }

  /** Reopens a drawing kept as a session record (the one a crash set aside); answers whether it did. */
  reopenSession(record: string): Promise<boolean> {
    return this.oneAtATime(async () => {
      if ((await this.confirmDiscardChanges()) === 'cancelled') return false;
      this.store.run((editor) => {
        editor.restoreSession(record);
        editor.setTool('select');
        editor.fitDrawing(1.25);
      });
      return true;
    });
  }

  /** Opens a file that was read; answers whether it opened. A failure leaves the drawing as it was. */
  async openDecoded(file: OpenedFile): Promise<boolean> {
    const { refused, notice } = await this.openFile(file);
    if (refused) {
      this.fileNotice = reportError(this.store, openPrefix(file.name), refused);
    } else {
      this.endFileNotice();
      if (notice) showNotice(this.store, notice, 'info');
    }
    return !refused;
  }

  /** Opens a file that was read. */
  private async openFile(file: OpenedFile): Promise<OpenOutcome> {
    if (this.structures) {
      try {
        const opened = await this.structures.openStructure(file);
        if (opened !== null) return opened;
      } catch (failure) {
        return { refused: failureText(failure), notice: '' };
      }
    }
    const refused = this.store.run((editor) => editor.openFile(file.name, file.text, file.path ?? '', file.picture === true));
    return { refused, notice: '' };
  }

  // Opens the first document of a batch, then tells in one notice what became
  // of it and of the others, with the batch's own notices.
  private async openFirst(batch: Batch | null, problems: readonly string[]): Promise<void> {
    const notice = batch ? await this.openFirstOf(batch) : null;
    const texts = [...(notice ? [notice.text] : []), ...problems];
    if (texts.length === 0) return;
    const error = notice?.tone === 'error' || problems.length > 0;
    const id = showNotice(this.store, texts.join(' '), error ? 'error' : 'info');
    if (error) this.fileNotice = id;
  }

  private async openFirstOf(batch: Batch): Promise<Notice | null> {
    if (batch.refused) return { text: `Couldn’t open the file: ${failureText(batch.refused)}`, tone: 'error' };
    if ((await this.confirmDiscardChanges()) === 'cancelled') return null;
    let file: OpenedFile;
    try {
      file = await batch.read();
    } catch (failure) {
      return { text: `Couldn’t open the file: ${failureText(failure)}`, tone: 'error' };
    }
    const { refused, notice } = await this.openFile(file);
    if (refused) return { text: `${openPrefix(file.name)}: ${refused}`, tone: 'error' };
    this.endFileNotice();
    const texts = [...(notice ? [notice] : []), ...(batch.count > 1 ? [`Only “${batch.name}” was opened: Quorix opens one file at a time.`] : [])];
    return texts.length > 0 ? { text: texts.join(' '), tone: 'info' } : null;
  }

  /**
   * Asks whether unsaved changes may go (an open inline edit counts: it is
   * finished first). Nothing is asked for a drawing without unsaved changes
   * or an empty one.
   */
  async confirmDiscardChanges(): Promise<DiscardOutcome> {
    this.store.run((editor) => editor.finishEditing());
    if (!this.store.editor.isEdited()) return 'unchanged';
    const answer = await this.platform.askToSaveChanges(this.store.editor.fileName());
    if (answer === 'discard') return 'discarded';
    if (answer === 'cancel') return 'cancelled';
    return (await this.saveDocument(false)) ? 'saved' : 'cancelled';
  }

  /** Saves the drawing as it is at the call; edits made while a dialog waits keep their mark. */
  private async saveDocument(asNew: boolean): Promise<boolean> {
    const request = this.store.run((editor) => editor.beginSave(asNew));
    let saved;
    try {
      saved = await this.platform.saveTextFile(
        { path: request.path || null, suggestedName: request.suggestedName, filters: documentFilters },
        request.text,
        'application/json',
      );
    } catch (failure) {
      this.store.run((editor) => editor.dropSave(request.ticket));
      this.fileNotice = reportError(this.store, 'Couldn’t save', failure);
      return false;
    }
    if (!saved) {
      this.store.run((editor) => editor.dropSave(request.ticket));
      return false;
    }
    this.store.run((editor) => editor.finishSave(request.ticket, saved.path ?? '', saved.name));
    this.store.showToast('Saved');
    return true;
  }

  private endFileNotice(): void {
    if (this.fileNotice) endNotice(this.store, this.fileNotice);
    this.fileNotice = 0;
  }

  /** Runs a file command once every command asked for before it has finished. */
  private oneAtATime<T>(command: () => Promise<T>): Promise<T> {
    const run = this.queue.then(command, command);
    this.queue = run.catch(() => undefined);
    return run;
  }
}
