// The page's one road to its host: the desktop shell through its bridge, or
// the browser's own facilities when the page runs in a plain browser. The
// rest of the page reaches files, dialogs, the clipboard, the window and the
// shell's events only through the functions here.
import { browserPickFile, downloadBlob } from './browser_files';
import { openDownloadPage } from './download';
import { pictureExtensions, type FileFilter, type OpenedFile, type SavedFile, type SaveRequest } from './files';
import { fileExtension, fileNameOf, folderOf } from './paths';
import { platform, type PlatformFlags } from './platform';
import { shellSessionFile, type SessionFile } from './session_file';
import { invokeNative, listenNative } from './shell';

export const libraryStorageKey = 'quorix.library.v1';

/** What the user answered to the unsaved-changes question. */
export type SaveChangesAnswer = 'save' | 'discard' | 'cancel';

export interface ConfirmOptions {
  title: string;
  okLabel: string;
  cancelLabel?: string;
}

/** Documents handed to the program at once: the paths, and notices for those it could not take. */
export interface HandedDocuments {
  paths: string[];
  problems: string[];
}

/** Stops a subscription. */
export type Unsubscribe = () => void;

/** Decides whether the page's close may go ahead; a failure is reported to the shell. */
export type CloseHandler = () => Promise<boolean>;

export interface PlatformLayer {
  readonly flags: PlatformFlags;
  /** Where the desktop shell keeps the session; null in a browser. */
  readonly sessionFile: SessionFile | null;
  readFileAtPath(path: string): Promise<OpenedFile>;
  /** The chosen file, read; null when the dialog was cancelled. */
  pickAndReadFile(filters: FileFilter[]): Promise<OpenedFile | null>;
  /**
   * Whether the open dialog can be shown now. A browser shows its file
   * chooser only within a few seconds of a key press or a click (the page's
   * user activation); later it ignores the request without a word.
   */
  canPickFile(): boolean;
  /** Writes (desktop) or downloads (browser) base64 bytes; null when the dialog was cancelled. */
  saveBinaryFile(request: SaveRequest, base64: string, type: string): Promise<SavedFile | null>;
  /** Puts a PNG on the clipboard; in the desktop shell with the document it shows. */
  writeClipboardPng(base64: string, document: string | null): Promise<void>;
  /** The desktop shell's PDF of a figure record, as base64. */
  renderFigurePdf(figure: unknown): Promise<string>;
  /** Puts a figure (PDF, optional PNG, the document) on the desktop clipboard. */
  copyFigure(figure: unknown, png: string | null): Promise<void>;
  /** The document on the desktop clipboard (plain, or inside a figure); null for none or in a browser. */
  pasteNativeDocument(): Promise<string | null>;
  /** Writes (desktop) or downloads (browser) a text; null when the dialog was cancelled. */
  saveTextFile(request: SaveRequest, text: string, type?: string): Promise<SavedFile | null>;
  /** The path to write: the request's, or the one chosen in the save dialog; null when cancelled. */
  chooseSavePath(request: SaveRequest): Promise<string | null>;
  confirmDialog(message: string, options: ConfirmOptions): Promise<boolean>;
  askToSaveChanges(name: string): Promise<SaveChangesAnswer>;
  writeClipboardText(text: string): Promise<void>;
  /** The clipboard's text; empty when there is none or it cannot be read. */
  readClipboardText(): Promise<string>;
  /** The structure library's text; null when there is none. */
  loadLibraryText(): Promise<string | null>;
  storeLibraryText(text: string): Promise<void>;
  openDownloadPage(): Promise<void>;
  onMenuCommand(handler: (id: string) => void): Promise<Unsubscribe>;
  /**
   * Documents handed to the program (its command line, a later start):
   * `handler` gets each batch, with the notices for documents that could not
   * be handed over.
   */
  onOpenFiles(handler: (batch: HandedDocuments) => void): Promise<Unsubscribe>;
  /** Files dropped on the desktop window, by path. */
  onFileDrop(handler: (paths: string[]) => void): Promise<Unsubscribe>;
  /** The window's close: the desktop shell asks `handler`; a browser asks the leave prompt. */
  onCloseRequest(handler: CloseHandler): Promise<Unsubscribe>;
  /** The test the browser's leave prompt uses; null for none. */
  setUnsavedCheck(check: (() => boolean) | null): void;
  setWindowTitle(title: string): void;
  /** The theme the page shows: the desktop window draws its menus and dialogs in it. */
  setWindowTheme(theme: 'dark' | 'light'): void;
}

export interface PlatformOptions {
  /** The file the drawing is attached to, null for none: the file dialogs start in its folder. */
  documentPath?: () => string | null;
}

/**
 * The browser's unsaved-changes box. It has only OK and Cancel, so it asks
 * what OK does (discard) rather than whether to save, which the desktop
 * shell's dialog asks with a button for each answer.
 */
export function discardChangesQuestion(name: string): string {
  return `Discard the changes you made to “${name}”?\n\nThey haven’t been saved. To keep them, go back and save the drawing first.\n\nPress OK to discard them, or Cancel to go back.`;
}

/** The bytes of a base64 text (the browser's decoder). */
export function base64ToBytes(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((item) => typeof item === 'string');
}

/** The platform layer of a window, for the platform its flags describe. */
export function createPlatformLayer(win: Window, flags: PlatformFlags = platform, options: PlatformOptions = {}): PlatformLayer {
  const doc = win.document;
  const documentPath = () => options.documentPath?.() || null;
  let unsavedCheck: (() => boolean) | null = null;
  let nativeTitle: string | null = null;
  let nativeTheme: string | null = null;

  const readFileAtPath = async (path: string): Promise<OpenedFile> => {
    const name = fileNameOf(path);
    if (pictureExtensions.includes(fileExtension(path))) {
      const text = await invokeNative<string | null>('read_embedded_document', { path });
      return { path, name, text: text ?? '', picture: true };
    }
    return { path, name, text: await invokeNative<string>('read_text_file', { path }) };
  };

  const chooseSavePath = async (request: SaveRequest): Promise<string | null> => {
    if (request.path) return request.path;
    // Beside the drawing's file when it has one; the shell chooses otherwise.
    const folder = folderOf(documentPath() ?? '');
    const chosen = await invokeNative<unknown>('save_dialog', {
      defaultPath: folder ? `${folder}/${request.suggestedName}` : request.suggestedName,
      filters: request.filters,
    });
    return typeof chosen === 'string' ? chosen : null;
  };

  const browserConfirm = (text: string) => win.confirm(text);

  const layer: PlatformLayer = {
    flags,
    sessionFile: shellSessionFile(flags),
    readFileAtPath,
    chooseSavePath,

    async pickAndReadFile(filters) {
      if (!flags.isDesktop) {
        const accept = [...new Set(filters.flatMap((filter) => filter.extensions.map((extension) => `.${extension}`)))].join(',');
        return browserPickFile(doc, accept);
      }
      const near = documentPath();
      const chosen = await invokeNative<unknown>('open_dialog', near ? { filters, defaultPath: near } : { filters });
      return typeof chosen === 'string' ? readFileAtPath(chosen) : null;
    },

    canPickFile() {
      if (flags.isDesktop) return true;
      // A browser that cannot tell is trusted to show it.
      const activation: UserActivation | undefined = win.navigator.userActivation;
      return activation?.isActive ?? true;
    },

    async saveTextFile(request, text, type = 'text/plain') {
      if (!flags.isDesktop) {
        downloadBlob(doc, request.suggestedName, new Blob([text], { type }));
        return { path: null, name: request.suggestedName };
      }
      const path = await chooseSavePath(request);
      if (!path) return null;
      await invokeNative('write_text_file', { path, contents: text });
      return { path, name: fileNameOf(path) };
    },

    async saveBinaryFile(request, base64, type) {
      if (!flags.isDesktop) {
        downloadBlob(doc, request.suggestedName, new Blob([base64ToBytes(base64)], { type }));
        return { path: null, name: request.suggestedName };
      }
      const path = await chooseSavePath(request);
      if (!path) return null;
      await invokeNative('write_binary_file', { path, base64Data: base64 });
      return { path, name: fileNameOf(path) };
    },

    async writeClipboardPng(base64, document) {
      // The shell keeps the PNG's bytes as they are, with the document beside
      // them; an image handed to a clipboard would be encoded anew without it.
      if (flags.isDesktop) {
        await invokeNative('copy_png', { png: base64, document });
        return;
      }
      const blob = new Blob([base64ToBytes(base64)], { type: 'image/png' });
      await win.navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
    },

    renderFigurePdf: (figure) => invokeNative<string>('figure_pdf', { figure }),

    async copyFigure(figure, png) {
      await invokeNative('copy_figure', { figure, png });
    },

    async pasteNativeDocument() {
      if (!flags.isDesktop) return null;
      try {
        const text = await invokeNative<unknown>('paste_document');
        return typeof text === 'string' ? text : null;
      } catch {
        return null;
      }
    },

    async confirmDialog(message, { title, okLabel, cancelLabel = 'Cancel' }) {
      if (flags.isDesktop) {
        try {
          const answer = await invokeNative<unknown>('confirm_dialog', {
            message,
            title,
            kind: 'warning',
            okLabel,
            cancelLabel,
          });
          return answer === true;
        } catch {
          // The browser's own box below.
        }
      }
      return browserConfirm(`${title}\n\n${message}`);
    },

    async askToSaveChanges(name) {
      if (!flags.isDesktop) {
        return browserConfirm(discardChangesQuestion(name)) ? 'discard' : 'cancel';
      }
      try {
        // The shell answers the button that was pressed.
        const answer = await invokeNative<unknown>('unsaved_changes_dialog', { name });
        return answer === 'save' || answer === 'discard' ? answer : 'cancel';
      } catch {
        return 'cancel';
      }
    },

    async writeClipboardText(text) {
      if (flags.isDesktop) await invokeNative('write_clipboard_text', { text });
      else await win.navigator.clipboard.writeText(text);
    },

    async readClipboardText() {
      try {
        if (flags.isDesktop) return (await invokeNative<string | null>('read_clipboard_text')) ?? '';
        return await win.navigator.clipboard.readText();
      } catch {
        return '';
      }
    },

    async loadLibraryText() {
      if (flags.isDesktop) return (await invokeNative<string | null>('read_library')) ?? null;
      try {
        return win.localStorage.getItem(libraryStorageKey);
      } catch {
        return null;
      }
    },

    async storeLibraryText(text) {
      if (flags.isDesktop) await invokeNative('write_library', { contents: text });
      else win.localStorage.setItem(libraryStorageKey, text);
    },

    openDownloadPage: () => openDownloadPage(win, flags),

    async onMenuCommand(handler) {
      if (!flags.isDesktop) return () => {};
      return listenNative('menu', (payload) => {
        if (typeof payload === 'string') handler(payload);
      });
    },

    async onOpenFiles(handler) {
      if (!flags.isDesktop) return () => {};
      // Each list taken on its own: a failure of one leaves the other.
      const takeList = (command: string) =>
        invokeNative<unknown>(command).then(
          (list) => (isTextList(list) ? list : []),
          () => [],
        );
      const take = async () => {
        const [paths, problems] = await Promise.all([takeList('take_pending_open'), takeList('take_open_problems')]);
        if (paths.length > 0 || problems.length > 0) handler({ paths, problems });
      };
      const stop = await listenNative('open-files', () => void take());
      // Only now: what was queued before the page listened (the command line) is taken here.
      void take();
      return stop;
    },

    async onFileDrop(handler) {
      if (!flags.isDesktop) return () => {};
      return listenNative('file-drop', (payload) => {
        if (isTextList(payload) && payload.length > 0) handler(payload);
      });
    },

    async onCloseRequest(handler) {
      if (!flags.isDesktop) {
        const beforeUnload = (event: BeforeUnloadEvent) => {
          if (!unsavedCheck?.()) return;
          event.preventDefault();
          // Older browsers show their prompt only for a returned value.
          event.returnValue = '';
        };
        win.addEventListener('beforeunload', beforeUnload);
        return () => win.removeEventListener('beforeunload', beforeUnload);
      }
      const stop = await listenNative('close-requested', (payload) => {
        const id = (payload as { id?: unknown } | null)?.id;
        if (typeof id !== 'number') return;
        void (async () => {
          let answer: 'close' | 'stay' | 'failed';
          try {
            answer = (await handler()) ? 'close' : 'stay';
          } catch (error) {
            // The shell keeps the window and asks with its own dialog.
            console.error('Quorix could not decide whether the window may close', error);
            answer = 'failed';
          }
          await invokeNative('answer_close_request', { id, answer }).catch(() => {});
        })();
      });
      try {
        await invokeNative('watch_close_requests');
      } catch (error) {
        stop();
        throw error;
      }
      return stop;
    },

    setUnsavedCheck(check) {
      unsavedCheck = check;
    },

    setWindowTitle(title) {
      if (doc.title !== title) doc.title = title;
      if (!flags.isDesktop || nativeTitle === title) return;
      nativeTitle = title;
      invokeNative('set_window_title', { title }).catch(() => {});
    },

    setWindowTheme(theme) {
      if (!flags.isDesktop || nativeTheme === theme) return;
      nativeTheme = theme;
      invokeNative('set_window_theme', { theme }).catch(() => {});
    },
  };
  return layer;
}
