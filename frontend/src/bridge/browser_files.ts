// Files in a plain browser: a file input to open one, a download to save one.
import type { OpenedFile } from './files';

/** The largest file the editor opens: the same limit as the desktop shell's file commands. */
export const maxOpenBytes = 64 * 1024 * 1024;

/** The reason a file over the limit is refused (the shell's own sentence). */
export function tooLargeMessage(name: string): string {
  return `“${name}” is too large to open.`;
}

/** The refusal of a file over the limit; null for a file the editor may read. */
export function sizeProblem(file: Pick<File, 'name' | 'size'>): Error | null {
  return file.size > maxOpenBytes ? new Error(tooLargeMessage(file.name)) : null;
}

/** Reads a file the browser handed over, refusing one over the limit before reading any of it. */
export async function readBrowserFile(file: File): Promise<OpenedFile> {
  const problem = sizeProblem(file);
  if (problem) throw problem;
  return { path: null, name: file.name, text: await file.text() };
}

/**
 * Lets the user choose one file with a hidden file input and reads it;
 * answers null when nothing was chosen. Settles once, and the input goes
 * when it settles.
 */
export function browserPickFile(doc: Document, accept: string): Promise<OpenedFile | null> {
  return new Promise<OpenedFile | null>((resolve, reject) => {
    const input = doc.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.hidden = true;
    let settled = false;
    const settle = (then: () => void) => {
      if (settled) return;
      settled = true;
      input.remove();
      then();
    };
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      settle(() => (file ? readBrowserFile(file).then(resolve, reject) : resolve(null)));
    });
    input.addEventListener('cancel', () => settle(() => resolve(null)));
    doc.body.append(input);
    input.click();
  });
}

/** How long a download's address stays valid after its click. */
export const downloadAddressMs = 2000;

/** Downloads data under a file name through a hidden link. */
export function downloadBlob(doc: Document, name: string, data: Blob): void {
  const address = URL.createObjectURL(data);
  const link = doc.createElement('a');
  link.href = address;
  link.download = name;
  link.hidden = true;
  doc.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), downloadAddressMs);
}
