// The session record as the desktop shell keeps it: in a file of the
// application's data folder, on the disk before the write answers (the web
// view's own storage reaches the disk only seconds after a write, and a
// process that is killed meanwhile would lose the last edits).
import type { PlatformFlags } from './platform';
import { invokeNative } from './shell';

export interface SessionFile {
  /** The stored record's text; null when there is none. */
  read(): Promise<string | null>;
  /** Resolves once the record is on the disk; rejects with the shell's message. */
  write(text: string): Promise<void>;
  remove(): Promise<void>;
}

/** The shell's session file; null outside the desktop shell. */
export function shellSessionFile(flags: PlatformFlags): SessionFile | null {
  if (!flags.isDesktop) return null;
  return {
    async read() {
      const text = await invokeNative<unknown>('read_session');
      return typeof text === 'string' ? text : null;
    },
    async write(text) {
      await invokeNative('write_session', { contents: text });
    },
    async remove() {
      await invokeNative('remove_session');
    },
  };
}
