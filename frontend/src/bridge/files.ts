// The records files travel in between the platform layer and the page.

/** A file that was read: from a path (desktop) or from the browser (path null). */
export interface OpenedFile {
  path: string | null;
  /** The file name with its extension. */
  name: string;
  /** The file's text, or the document the shell found inside a figure. */
  text: string;
  /** Read by path as a figure (pdf, png, svg): `text` is the document inside, empty for none. */
  picture?: boolean;
}

/** One entry of a dialog's type list. */
export interface FileFilter {
  name: string;
  /** Extensions without the dot. */
  extensions: string[];
}

export interface SaveRequest {
  /** A known path: written without a dialog. */
  path?: string | null;
  suggestedName: string;
  filters: FileFilter[];
}

export interface SavedFile {
  /** Null when the browser downloaded the file. */
  path: string | null;
  name: string;
}

/** The file types that may carry an embedded document. */
export const pictureExtensions: readonly string[] = ['pdf', 'png', 'svg'];
