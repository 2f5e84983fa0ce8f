// The page's side of the self-update: one store with everything the pill and
// the sheet show, the flows that check, download and install through the
// shell's update commands, the automatic schedule, and the start-up step that
// finishes an update. What a state shows and where a failure leads are the
// engine's decisions; this file keeps the state and does the waiting.
import type { EditorStore } from '../engine/editor_store';
import type { UpdateEngine } from '../engine/engine';

export type UpdateStatus = 'idle' | 'checking' | 'current' | 'available' | 'downloading' | 'ready' | 'installing' | 'failed';
export type Blocker = 'development' | 'translocated' | 'readOnly' | 'linked' | null;

export interface UpdateOffer {
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
  downloaded: boolean;
}

export interface UpdateProblem {
  during: 'check' | 'download' | 'install';
  kind: string;
  detail: string;
}

export interface UpdateState {
  version: string | null;
  blocker: Blocker;
  status: UpdateStatus;
  offer: UpdateOffer | null;
  progress: number | null;
  problem: UpdateProblem | null;
  open: boolean;
  automatic: boolean;
  checkedAt: number | null;
}

export interface Handoff {
  from: string;
  to: string;
  session: string | null;
}

export interface UpdateProgress {
  received: number;
  total: number | null;
}

/** The shell's update commands. */
export interface UpdateNative {
  getUpdateInfo(): Promise<{ version: string; blocker: Blocker }>;
  checkUpdate(): Promise<UpdateOffer | null>;
  downloadUpdate(onProgress: (progress: UpdateProgress) => void): Promise<void>;
  installUpdate(session: string | null): Promise<void>;
  takeHandoff(): Promise<Handoff | null>;
  handoffDone(): Promise<void>;
  openDownloadPage(): Promise<void>;
}

/** What the client reaches outside itself; the tests give their own. */
export interface UpdateHost {
  supportsUpdates: boolean;
  native: UpdateNative;
  engine: UpdateEngine;
  store: EditorStore;
  storage: Pick<Storage, 'getItem' | 'setItem'> | null;
  now?: () => number;
  setTimer?: (work: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

export const automaticKey = 'quorix.updates.automatic';
export const firstCheckMs = 6_000;
export const checkEveryMs = 14_400_000;
export const retryAfterSilentFailureMs = 900_000;
export const installWatchdogMs = 20_000;
export const handoffAckMs = 5_000;

type Listener = () => void;

/** Turns anything thrown by a native call into a failure's kind and detail. */
export function updateProblem(error: unknown): { kind: string; detail: string } {
  if (typeof error === 'object' && error !== null && 'kind' in error && 'detail' in error) {
    const record = error as { kind: unknown; detail: unknown };
    if (typeof record.kind === 'string')
      return { kind: record.kind, detail: record.detail == null ? '' : String(record.detail) };
  }
  if (error instanceof Error) return { kind: 'other', detail: error.message };
  return { kind: 'other', detail: typeof error === 'string' ? error : String(error) };
}

function readAutomatic(storage: UpdateHost['storage']): boolean {
  try {
    return storage?.getItem(automaticKey) !== 'off';
  } catch {
    return true;
  }
}

export class UpdateClient {
  private state: UpdateState;
  private readonly listeners = new Set<Listener>();
  private running: Promise<void> | null = null;
  private lastCheckStart = 0;
  private silentFailure = false;
  private watchdog: unknown = null;
  private readonly now: () => number;
  private readonly setTimer: (work: () => void, ms: number) => unknown;
  private readonly clearTimer: (timer: unknown) => void;

  constructor(private readonly host: UpdateHost) {
    this.now = host.now ?? (() => Date.now());
    this.setTimer = host.setTimer ?? ((work, ms) => setTimeout(work, ms));
    this.clearTimer = host.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
    this.state = {
      version: null,
      blocker: null,
      status: 'idle',
      offer: null,
      progress: null,
      problem: null,
      open: false,
      automatic: readAutomatic(host.storage),
      checkedAt: null,
    };
  }

  // --- The store ---
  getState(): UpdateState {
    return this.state;
  }
  setState(patch: Partial<UpdateState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  get supported(): boolean {
    return this.host.supportsUpdates;
  }
  isUpdateSheetOpen(): boolean {
    return this.state.open;
  }
  isInstallingUpdate(): boolean {
    return this.state.status === 'installing';
  }

  // --- Checking and downloading ---

  /** Starts a check, or joins the one that runs. */
  requestUpdateCheck(manual: boolean): Promise<void> {
    if (!this.host.supportsUpdates) return Promise.resolve();
    if (manual) this.setState({ open: true });
    if (this.state.status === 'installing') return Promise.resolve();
    if (this.running) return this.running;
    if (manual && this.state.status === 'ready') return Promise.resolve();
    const run = this.runUpdateCheck(manual).finally(() => {
      if (this.running === run) this.running = null;
    });
    this.running = run;
    return run;
  }

  private async runUpdateCheck(manual: boolean): Promise<void> {
    this.lastCheckStart = this.now();
    const keepReady = !manual && this.state.status === 'ready';
    let phase: 'check' | 'download' = 'check';
    if (!keepReady) this.setState({ status: 'checking', problem: null });
    try {
      const offer = await this.host.native.checkUpdate();
      this.silentFailure = false;
      this.setState({ checkedAt: this.now() });
      if (!offer) return this.setState({ status: 'current', offer: null, progress: null, problem: null });
      if (this.state.blocker !== null)
        return this.setState({ status: 'available', offer, progress: null, problem: null });
      if (offer.downloaded) return this.setState({ status: 'ready', offer, progress: 1, problem: null });
      phase = 'download';
      this.setState({ status: 'downloading', offer, progress: 0, problem: null });
      await this.host.native.downloadUpdate(({ received, total }) => {
        this.setState({ progress: total === null || total === 0 ? null : Math.min(1, received / total) });
      });
      this.setState({ status: 'ready', progress: 1 });
    } catch (error) {
      const { kind, detail } = updateProblem(error);
      if (manual || this.state.open) {
        this.setState({ status: 'failed', progress: null, problem: { during: phase, kind, detail } });
      } else {
        this.silentFailure = true;
        if (!(keepReady && phase === 'check')) this.setState({ status: 'idle', progress: null, problem: null });
      }
    }
  }

  // --- Installing ---

  async installReadyUpdate(): Promise<void> {
    if (this.state.status !== 'ready' || !this.state.offer) return;
    const store = this.host.store;
    store.run((editor) => editor.clearForInstall());
    this.setState({ status: 'installing', open: true, problem: null });
    try {
      const session = store.editor.sessionRecord(this.now(), false);
      await this.host.native.installUpdate(session);
    } catch (error) {
      const { kind, detail } = updateProblem(error);
      this.setState({ status: 'failed', problem: { during: 'install', kind, detail } });
      return;
    }
    if (this.watchdog !== null) this.clearTimer(this.watchdog);
    this.watchdog = this.setTimer(() => {
      this.watchdog = null;
      if (this.state.status === 'installing')
        this.setState({ status: 'failed', problem: { during: 'install', kind: 'restart', detail: '' } });
    }, installWatchdogMs);
  }

  // --- The sheet's actions ---

  openUpdateSheet(): void {
    this.setState({ open: true });
  }

  closeUpdateSheet(): void {
    const { status, problem } = this.state;
    if (status === 'installing') return;
    if (status === 'failed') {
      this.setState({ open: false, problem: null, status: this.keepsDownload(problem) ? 'ready' : 'idle' });
      return;
    }
    this.setState({ open: false });
  }

  retryUpdate(): void {
    if (this.state.status !== 'failed') return;
    if (this.keepsDownload(this.state.problem)) {
      this.setState({ status: 'ready', problem: null });
      void this.installReadyUpdate();
    } else {
      this.setState({ status: 'idle', problem: null });
      void this.requestUpdateCheck(true);
    }
  }

  setAutomaticUpdates(on: boolean): void {
    this.setState({ automatic: on });
    try {
      this.host.storage?.setItem(automaticKey, on ? 'on' : 'off');
    } catch {
      // The switch still holds for this session.
    }
    if (on && this.state.checkedAt === null && this.eligible()) void this.requestUpdateCheck(false);
  }

  checkForUpdatesCommand(): void {
    if (this.host.supportsUpdates) void this.requestUpdateCheck(true);
    else this.host.store.showToast('Updates are part of the Quorix desktop app.');
  }

  visitDownloadPage(): void {
    this.host.native.openDownloadPage().catch(() => undefined);
  }

  private keepsDownload(problem: UpdateProblem | null): boolean {
    return problem !== null && this.host.engine.keepsDownload(problem.during, problem.kind);
  }

  private eligible(): boolean {
    const online = typeof navigator === 'undefined' || navigator.onLine !== false;
    return this.host.engine.checkEligible(this.state.automatic, this.state.blocker ?? '', online);
  }

  // --- The schedule ---

  /** Starts the automatic checks and the start-up step; answers the function that stops them. */
  startUpdateSchedule(win: Pick<Window, 'addEventListener' | 'removeEventListener'>): () => void {
    if (!this.host.supportsUpdates) return () => {};
    let stopped = false;
    let timer: unknown = null;
    const schedule = (delay: number) => {
      if (timer !== null) this.clearTimer(timer);
      timer = null;
      if (!stopped) timer = this.setTimer(() => void tick(), delay);
    };
    const tick = async () => {
      if (stopped) return;
      if (this.eligible()) await this.requestUpdateCheck(false);
      schedule(this.silentFailure ? retryAfterSilentFailureMs : checkEveryMs);
    };
    const wake = () => {
      const now = this.now();
      const { checkedAt } = this.state;
      if ((checkedAt === null || now - checkedAt > checkEveryMs) && now - this.lastCheckStart > retryAfterSilentFailureMs)
        void tick();
    };
    void (async () => {
      try {
        const info = await this.host.native.getUpdateInfo();
        if (stopped) return;
        this.setState({ version: info.version, blocker: info.blocker });
        await this.finishHandoff(info.version);
      } catch {
        // Without the shell's answer the schedule still starts.
      }
      schedule(firstCheckMs);
    })();
    win.addEventListener('focus', wake);
    win.addEventListener('online', wake);
    return () => {
      stopped = true;
      if (timer !== null) this.clearTimer(timer);
      win.removeEventListener('focus', wake);
      win.removeEventListener('online', wake);
    };
  }

  /** Restores the drawing the previous copy handed over and says whether the update worked. */
  async finishHandoff(running: string): Promise<void> {
    const handoff = await this.host.native.takeHandoff();
    if (!handoff) return;
    const store = this.host.store;
    if (handoff.session !== null && store.run((editor) => editor.restoreHandoffSession(handoff.session ?? ''))) {
      store.run((editor) => {
        editor.setTool('select');
        editor.fitDrawing(1.25);
      });
    }
    const notice = JSON.parse(this.host.engine.handoffNotice(handoff.to, running)) as { text: string; tone: 'info' | 'error' };
    store.showToast(notice.text, notice.tone);
    this.setTimer(() => {
      this.host.native.handoffDone().catch(() => undefined);
    }, handoffAckMs);
  }
}
