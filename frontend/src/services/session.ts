// The session autosave: the drawing as the user left it (with its file and
// whether it was saved) is kept in browser storage, written shortly after
// every change and when the page goes away, and restored at the next start.
// The engine writes and reads the record; here are storage, timers and the
// page's events.
//
// In the desktop shell the record goes to the shell's file instead, which is
// on the disk as soon as the write answers: browser storage reaches the disk
// only seconds later, and a crash of the whole application would lose the
// last edits. Browser storage then holds a record only when the shell could
// not write one (or from before the shell kept it), and the start restores
// whichever of the two was written last.
//
// After a crash the session is written from the crash boundary, with a mark
// that the page crashed. The next start then does not reopen that drawing
// (it may be what made the page crash) but keeps it aside and offers it.
import type { SessionFile } from '../bridge/session_file';
import type { EditorStore } from '../engine/editor_store';

export const sessionStorageKey = 'quorix.session.v1';
/** Set when the page crashed; the next start reads and clears it. */
export const crashMarkKey = 'quorix.crashed.v1';
/** The drawing that was not reopened after a crash, until the user takes it back or lets it go. */
export const rescuedSessionKey = 'quorix.session.rescued.v1';

/** Changes of these fields are written 400 ms after the last one. */
export const autosaveDelayMs = 400;

/**
 * Atoms, bonds and objects written per task: a large drawing is written in
 * pieces, each a few milliseconds of work run while the page is idle, so
 * that the page never waits for the autosave.
 */
export const recordsPerPiece = 1000;

/** The part of the browser's storage the session uses. */
export interface SessionStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface SessionOptions {
  /** Milliseconds since 1970. */
  now?: () => number;
  /** Runs work in a later task (between the pieces of a write); by default when the page is idle, or, with the shell's file, in the next task. */
  later?: (work: () => void) => void;
  /** The desktop shell's file for the session; none in a browser. */
  file?: SessionFile | null;
}

/** Why a write failed, told once until a write succeeds again. */
export function sessionWriteNotice(failure: unknown): string {
  const full = failure instanceof DOMException && (failure.name === 'QuotaExceededError' || failure.code === 22);
  return full
    ? 'The browser’s storage is full, so this drawing is not kept for the next start. Save it to a file to keep it.'
    : 'The browser does not let Quorix keep this drawing for the next start. Save it to a file to keep it.';
}

/** When a record was written; a text that is not JSON counts as older than any record. */
function writtenAt(text: string): number {
  let record: unknown;
  try {
    record = JSON.parse(text);
  } catch {
    return -Infinity;
  }
  const at = typeof record === 'object' && record !== null ? (record as { at?: unknown }).at : undefined;
  return typeof at === 'number' && Number.isFinite(at) ? at : 0;
}

/** Of the record in browser storage and the shell's, the one written last (the shell's on a tie). */
export function newerSession(stored: string | null, kept: string | null): string | null {
  if (stored === null || kept === null) return kept ?? stored;
  return writtenAt(stored) > writtenAt(kept) ? stored : kept;
}

/**
 * Runs work when the page is idle (between frames, with no input waiting),
 * or within two seconds whatever happens; a task of its own where the browser
 * has no idle callbacks.
 */
function laterWhenIdle(work: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(() => work(), { timeout: 2000 });
  else setTimeout(work, 0);
}

/** Runs work in a task of its own, after the tasks already waiting. */
function nextTask(work: () => void): void {
  setTimeout(work, 0);
}

export class SessionKeeper {
  private discarded = false;
  private failing = false;
  private rescued: string | null = null;
  private readonly rescueListeners = new Set<() => void>();
  private readonly now: () => number;
  private readonly later: (work: () => void) => void;
  private readonly file: SessionFile | null;
  /** Counts writes begun: a write in pieces goes on only while it is the last one. */
  private writes = 0;

  constructor(
    private readonly store: EditorStore,
    private readonly storage: SessionStorage | null,
    options: SessionOptions = {},
  ) {
    this.now = options.now ?? (() => Date.now());
    this.file = options.file ?? null;
    // A record bound for the disk goes as soon as the page has handled what
    // waits: a busy page (at start, say) holds idle callbacks back for up to
    // two seconds each, and a crash meanwhile would lose the edit.
    this.later = options.later ?? (this.file ? nextTask : laterWhenIdle);
  }

  /**
   * At start: restores the stored session, or the one the shell kept in its
   * file (`kept`, read before) when that was written later; true when it held
   * a drawing or a file. After a crash nothing is restored: the drawing is
   * kept aside and offered (`rescuedSession`).
   */
  restore(kept: string | null = null): boolean {
    const storage = this.storage;
    try {
      const text = newerSession(storage?.getItem(sessionStorageKey) ?? null, kept);
      if (storage && storage.getItem(crashMarkKey) !== null) {
        storage.removeItem(crashMarkKey);
        if (text !== null) {
          storage.setItem(rescuedSessionKey, text);
          storage.removeItem(sessionStorageKey);
          if (kept !== null) void this.file?.remove().catch(() => {});
        }
      }
      this.rescued = storage?.getItem(rescuedSessionKey) ?? null;
      if (text === null || this.rescued === text) return false;
      return this.store.run((editor) => editor.restoreSession(text));
    } catch {
      return false;
    }
  }

  /**
   * Stores the session in pieces, one task each; resolves once it is stored
   * (or replaced by a later write). Nothing after `discard` or while a
   * pointer gesture is open.
   */
  write(): Promise<void> {
    const write = ++this.writes;
    if (this.discarded || !this.store.editor.beginSessionRecord(this.now())) return Promise.resolve();
    const pieces: string[] = [];
    return new Promise<void>((resolve) => {
      const step = () => {
        // A later write (or the end of the page's autosave) takes over.
        if (write !== this.writes || this.discarded) return resolve();
        let piece: string;
        try {
          piece = this.store.editor.sessionRecordPiece(recordsPerPiece);
        } catch {
          // The editor went away meanwhile.
          return resolve();
        }
        pieces.push(piece);
        if (piece) return this.later(step);
        // Storing is a task of its own: the browser copies the whole record.
        this.later(() => {
          if (write === this.writes && !this.discarded) void this.put(pieces.join('')).then(resolve);
          else resolve();
        });
      };
      this.later(step);
    });
  }

  /** Stores the session at once (the page is going away); nothing after `discard` or during a gesture. */
  writeNow(): void {
    ++this.writes;
    if (this.discarded) return;
    const text = this.store.editor.sessionRecord(this.now(), false);
    if (text) void this.put(text);
  }

  /**
   * The page is crashing: the session is written as it stands (a gesture's
   * drawing from before the gesture) with the crash mark, before the crash
   * screen shows. When the engine itself cannot answer, the last write stands.
   */
  writeFromCrash(): void {
    ++this.writes;
    if (this.discarded) return;
    try {
      void this.put(this.store.editor.sessionRecord(this.now(), true));
    } catch {
      // The engine is gone; the session of the last change is still stored.
    }
    try {
      this.storage?.setItem(crashMarkKey, String(this.now()));
    } catch {
      // Without the mark the next start restores as usual.
    }
  }

  /** Removes the stored session (the shell's too) and stops writing it for the rest of the page's life. */
  discard(): void {
    this.discarded = true;
    // The shell removes its file after every write asked for before.
    void this.file?.remove().catch(() => {});
    try {
      this.storage?.removeItem(sessionStorageKey);
    } catch {
      // Nothing stored, or nothing to reach.
    }
  }

  /** The drawing kept aside after a crash, as a session record; null for none. */
  rescuedSession(): string | null {
    return this.rescued;
  }

  /** Listens to the rescued drawing coming or going; answers the removal. */
  onRescuedChange(listener: () => void): () => void {
    this.rescueListeners.add(listener);
    return () => this.rescueListeners.delete(listener);
  }

  /** Lets the rescued drawing go (it was reopened or dismissed). */
  forgetRescued(): void {
    this.rescued = null;
    try {
      this.storage?.removeItem(rescuedSessionKey);
    } catch {
      // It stays offered at the next start.
    }
    for (const listener of [...this.rescueListeners]) listener();
  }

  /**
   * Writes 400 ms after the last change of the drawing or its file (or the
   * end of a gesture), and at once when the page is hidden or unloaded;
   * answers the function that stops it.
   */
  startAutosave(win: Window): () => void {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const schedule = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = undefined;
        void this.write();
      }, autosaveDelayMs);
    };
    const flush = () => {
      clearTimeout(timer);
      timer = undefined;
      this.writeNow();
    };
    // The end of a gesture counts too: the drawing it leaves may be the one
    // its last move stored, when no write could be made.
    const stop = this.store.subscribe(['doc', 'savedDoc', 'filePath', 'fileName', 'gesture'], schedule);
    win.addEventListener('pagehide', flush);
    win.addEventListener('beforeunload', flush);
    return () => {
      stop();
      clearTimeout(timer);
      win.removeEventListener('pagehide', flush);
      win.removeEventListener('beforeunload', flush);
    };
  }

  // The shell's file when there is one; browser storage when there is none
  // or the shell could not write. Resolves once the record is stored.
  private async put(text: string): Promise<void> {
    if (this.file) {
      try {
        await this.file.write(text);
      } catch {
        // Kept in browser storage instead, unless the drawing went meanwhile.
        if (!this.discarded) this.putInStorage(text);
        return;
      }
      this.failing = false;
      try {
        // A record kept in browser storage is older now; it must not win at the next start.
        this.storage?.removeItem(sessionStorageKey);
      } catch {
        // Then the shell's record is the newer one at the next start.
      }
      return;
    }
    this.putInStorage(text);
  }

  // A refused write is told once, and tried again at the next change.
  private putInStorage(text: string): void {
    try {
      if (!this.storage) throw new DOMException('No storage', 'SecurityError');
      this.storage.setItem(sessionStorageKey, text);
      this.failing = false;
    } catch (failure) {
      if (this.failing) return;
      this.failing = true;
      this.store.showToast(sessionWriteNotice(failure), 'error');
    }
  }
}
