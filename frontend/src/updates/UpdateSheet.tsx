import '../styles/updates.css';
import { useEffect, useRef, useState } from 'preact/hooks';
import { useServices } from '../services/services';
import { useEditorStore } from '../engine/store_hooks';
import { AppLogo } from '../ui/AppLogo';
import { ToggleSwitch } from '../ui/controls';
import { joinClasses } from '../ui/join_classes';
import type { UpdateClient } from '../services/update_client';
import { useUpdateState } from './use_update_state';

type SheetAction = 'close' | 'install' | 'download-page' | 'retry' | 'check' | 'none';

interface SheetButton {
  label: string;
  action: SheetAction;
  primary: boolean;
  quiet: boolean;
}

interface SheetView {
  lead: string;
  emphasis: string;
  body: string;
  buttons: SheetButton[];
  primaryAction: SheetAction;
  progress: { value: number | null } | null;
  notesTitle: string;
  notes: string[];
  markVersion: string | null;
  markOffer: string | null;
  footer: boolean;
  checked: string;
  busy: boolean;
  problem: boolean;
  automatic: boolean;
}

/** Refreshes "Checked … ago" this often while the sheet is open. */
export const relativeTimeRefreshMs = 30_000;

function runAction(client: UpdateClient, action: SheetAction): void {
  switch (action) {
    case 'close':
      return client.closeUpdateSheet();
    case 'install':
      return void client.installReadyUpdate();
    case 'download-page':
      return client.visitDownloadPage();
    case 'retry':
      return client.retryUpdate();
    case 'check':
      return void client.requestUpdateCheck(true);
    case 'none':
      return;
  }
}

/** The modal panel that shows where the update stands. */
export function UpdateSheet() {
  const { updates } = useServices();
  const engine = useEditorStore().engine;
  const state = useUpdateState(updates);
  const [now, setNow] = useState(() => Date.now());
  const problemKind = state.problem?.kind ?? null;
  useEffect(() => {
    if (!state.open) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), relativeTimeRefreshMs);
    return () => clearInterval(timer);
  }, [state.open, state.status, problemKind]);

  // A closed sheet asks the engine for nothing (at start it is closed, and
  // its view would be the first call, and compile, of that engine code).
  const view = state.open ? (JSON.parse(engine.updates.sheetView(JSON.stringify(state), now)) as SheetView) : null;
  const primary = view?.primaryAction ?? 'none';
  // The focus moves into the sheet when it opens: left on the button that
  // opened it (the pill), Enter would press that button again instead of
  // running the sheet's primary action.
  const dialog = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (state.open && element && !element.contains(document.activeElement)) element.focus();
  }, [state.open]);
  useEffect(() => {
    if (!state.open) return;
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        updates.closeUpdateSheet();
      } else if (event.key === 'Enter' && !event.metaKey && !event.ctrlKey && !event.altKey) {
        if (event.target instanceof HTMLButtonElement) return;
        event.preventDefault();
        runAction(updates, primary);
      }
    };
    window.addEventListener('keydown', key);
    return () => window.removeEventListener('keydown', key);
  }, [state.open, primary, updates]);

  if (!view) return null;
  const progress = view.progress;
  return (
    <div
      class={joinClasses('sheet-backdrop', state.status === 'installing' && 'busy')}
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) updates.closeUpdateSheet();
      }}
    >
      <div
        ref={dialog}
        tabIndex={-1}
        class={joinClasses('sheet update', view.problem && 'problem')}
        role="dialog"
        aria-modal="true"
        aria-label="Software update"
        aria-busy={view.busy}
      >
        <div class="update-mark">
          <AppLogo size={20} />
          {view.markVersion !== null && (
            <span class="update-versions">
              {view.markVersion}
              {view.markOffer !== null && (
                <>
                  <span aria-hidden="true"> → </span>
                  <b>{view.markOffer}</b>
                </>
              )}
            </span>
          )}
        </div>
        <h2 aria-live="polite">
          {view.lead}
          {view.emphasis && <em>{view.emphasis}</em>}
        </h2>
        {view.body && <p>{view.body}</p>}
        {progress && (
          <div
            class={joinClasses('update-progress', progress.value === null && 'unknown')}
            role="progressbar"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={progress.value ?? undefined}
          >
            <div style={progress.value === null ? undefined : { width: `${progress.value}%` }} />
          </div>
        )}
        {view.notes.length > 0 && (
          <div class="update-notes">
            <h3>{view.notesTitle}</h3>
            <ul>
              {view.notes.map((line, index) => (
                <li key={index}>{line}</li>
              ))}
            </ul>
          </div>
        )}
        {view.buttons.length > 0 && (
          <div class="update-actions">
            {view.buttons.map((item) => (
              <button
                key={item.label}
                type="button"
                class={joinClasses('button', item.primary && 'primary', item.quiet && 'quiet')}
                onClick={() => runAction(updates, item.action)}
              >
                {item.label}
              </button>
            ))}
          </div>
        )}
        {view.footer && (
          <div class="update-foot">
            <label>
              <ToggleSwitch value={state.automatic} label="Check for updates automatically" onChange={(on) => updates.setAutomaticUpdates(on)} />
              <span>Check automatically</span>
            </label>
            <time>{view.checked}</time>
          </div>
        )}
      </div>
    </div>
  );
}
