// The desktop end-to-end test: run only when the shell was started for it.
// It calls a native command through the real bridge, checks that the shell's
// policy is in force and that browser storage survived the previous run, and
// hands the findings to the shell, which writes them out and quits.
import { errorText } from '../bridge/errors';
import { invokeNative } from '../bridge/shell';
import type { Engine } from '../engine/engine';

const runsKey = 'quorix.selfTestRuns';

export async function runSelfTest(engine: Engine): Promise<void> {
  const report: Record<string, unknown> = {
    href: window.location.href,
    platform: document.documentElement.dataset['platform'] ?? null,
    engineVersion: engine.version(),
    previousRuns: window.localStorage.getItem(runsKey),
  };
  window.localStorage.setItem(runsKey, String(Number(report['previousRuns'] ?? '0') + 1));
  try {
    report['downloadAnswer'] = await invokeNative('open_download_page');
  } catch (error) {
    report['downloadError'] = errorText(error);
  }
  report['wrongCaseError'] = await invokeNative('Open_Download_Page').then(
    () => null,
    (error: unknown) => errorText(error),
  );
  try {
    // The shell's policy forbids evaluating text as script.
    (0, eval)('1');
    report['evalBlocked'] = false;
  } catch {
    report['evalBlocked'] = true;
  }
  await invokeNative('self_test_report', { report: JSON.stringify(report) });
}
