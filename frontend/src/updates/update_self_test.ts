// The desktop end-to-end run of a whole update, asked for only by the
// shell's test (scenario "update"). The copy being replaced waits until the
// test has edited the drawing with real keys and the automatic check has a
// verified download ready, then clicks the pill and the sheet's install button
// as a user would. The copy that starts afterwards (it finds the handoff)
// waits for its notice and reports what it shows: the notice, the window's
// title and the drawing; the shell writes the report and quits.
import { invokeNative } from '../bridge/shell';
import type { EditorStore } from '../engine/editor_store';
import type { UpdateClient } from '../services/update_client';

const waitLimitMs = 60_000;

function until(probe: () => boolean): Promise<boolean> {
  const start = Date.now();
  return new Promise((resolve) => {
    const look = () => {
      if (probe()) return resolve(true);
      if (Date.now() - start > waitLimitMs) return resolve(false);
      setTimeout(look, 50);
    };
    look();
  });
}

function buttonLabelled(selector: string, label: string): HTMLElement | null {
  for (const button of document.querySelectorAll<HTMLElement>(selector))
    if (button.textContent === label) return button;
  return null;
}

async function report(fields: Record<string, unknown>): Promise<void> {
  await invokeNative('self_test_report', { report: JSON.stringify(fields) });
}

export async function runUpdateSelfTest(store: EditorStore, updates: UpdateClient): Promise<void> {
  const handoff = await invokeNative<{ to: string } | null>('update_handoff');
  if (handoff === null) {
    const ready = await until(() => store.editor.isEdited() && updates.getState().status === 'ready');
    const pill = document.querySelector<HTMLElement>('.update-pill');
    if (!ready || !pill) return report({ role: 'old', stuck: updates.getState() });
    pill.click();
    let install: HTMLElement | null = null;
    await until(() => (install = buttonLabelled('.update-actions button', 'Restart and Update')) !== null);
    if (!install) return report({ role: 'old', stuck: updates.getState() });
    (install as HTMLElement).click();
    // The application ends now; a failure stays on the sheet and is reported.
    if (await until(() => updates.getState().status === 'failed'))
      await report({ role: 'old', problem: updates.getState().problem });
    return;
  }
  await until(() => store.editor.toast().shown);
  const toast = store.editor.toast();
  await report({
    role: 'new',
    version: updates.getState().version,
    notice: toast.text,
    tone: toast.tone,
    title: document.title,
    edited: store.editor.isEdited(),
    document: store.editor.settledDocumentText(),
  });
}
