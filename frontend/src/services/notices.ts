// Notices of failures: how the command runner and the file and figure
// commands tell the user that something did not work.
import type { EditorStore } from '../engine/editor_store';

/** A failure's message, or the failure itself as text when it carries none. */
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'object' && failure !== null && typeof (failure as { message?: unknown }).message === 'string')
    return (failure as { message: string }).message;
  return String(failure);
}

/** Shows an error notice: the prefix, a colon, a space and the reason; answers the notice's id. */
export function reportError(store: EditorStore, prefix: string, failure: unknown): number {
  return showNotice(store, `${prefix}: ${failureText(failure)}`, 'error');
}

/** Shows a notice; answers its id. */
export function showNotice(store: EditorStore, text: string, tone: 'info' | 'error'): number {
  store.showToast(text, tone);
  return store.editor.toast().id;
}

/** Takes the notice with this id away, when it is still the one shown. */
export function endNotice(store: EditorStore, id: number): void {
  store.run((editor) => editor.expireToast(id));
}
