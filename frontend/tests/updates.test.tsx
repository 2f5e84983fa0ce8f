// @vitest-environment happy-dom
// The page's update client over a fake shell: checks, downloads, installs,
// the automatic schedule, the handoff after a restart, and the pill and sheet.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { ServicesContext } from '../src/services/services';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { EditorContext } from '../src/engine/store_hooks';
import { UpdateClient, automaticKey, type UpdateNative, type UpdateOffer } from '../src/services/update_client';
import { UpdatePill } from '../src/updates/UpdatePill';
import { UpdateSheet } from '../src/updates/UpdateSheet';
import { MemoryStorage, servicesFor } from './app_fixture';
import { engineBinary } from './engine_fixture';

let engine: Engine;
const stores: EditorStore[] = [];
const roots: HTMLElement[] = [];

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});

afterEach(() => {
  for (const root of roots.splice(0)) {
    act(() => render(null, root));
    root.remove();
  }
  for (const store of stores.splice(0)) store.dispose();
});

const offer: UpdateOffer = { version: '2.0.0', currentVersion: '1.0.0', notes: '- Faster\n• Safer', date: null, downloaded: false };

/** A shell whose answers the test sets; it records the calls. */
function fakeShell() {
  const calls: string[] = [];
  const shell = {
    calls,
    info: { version: '1.0.0', blocker: null as string | null },
    check: (): Promise<UpdateOffer | null> => Promise.resolve(offer),
    download: (progress: (p: { received: number; total: number | null }) => void): Promise<void> => {
      progress({ received: 50, total: 200 });
      return Promise.resolve();
    },
    install: (): Promise<void> => Promise.resolve(),
    handoff: null as { from: string; to: string; session: string | null } | null,
  };
  const native: UpdateNative = {
    getUpdateInfo: () => (calls.push('info'), Promise.resolve(shell.info as { version: string; blocker: null })),
    checkUpdate: () => (calls.push('check'), shell.check()),
    downloadUpdate: (progress) => (calls.push('download'), shell.download(progress)),
    installUpdate: (session) => (calls.push(`install ${session === null ? 'null' : 'session'}`), shell.install()),
    takeHandoff: () => (calls.push('handoff'), Promise.resolve(shell.handoff)),
    handoffDone: () => (calls.push('handoff done'), Promise.resolve()),
    openDownloadPage: () => (calls.push('download page'), Promise.resolve()),
  };
  return { shell, native };
}

/** Timers the test runs by hand. */
function manualTimers() {
  const due: { work: () => void; ms: number }[] = [];
  return {
    due,
    setTimer: (work: () => void, ms: number) => {
      const entry = { work, ms };
      due.push(entry);
      return entry;
    },
    clearTimer: (timer: unknown) => {
      const at = due.indexOf(timer as { work: () => void; ms: number });
      if (at >= 0) due.splice(at, 1);
    },
  };
}

function setUp(options: { supported?: boolean; storage?: MemoryStorage } = {}) {
  const store = new EditorStore(engine);
  stores.push(store);
  const { shell, native } = fakeShell();
  const timers = manualTimers();
  const client = new UpdateClient({
    supportsUpdates: options.supported ?? true,
    native,
    engine: engine.updates,
    store,
    storage: options.storage ?? new MemoryStorage(),
    now: () => 1_000_000,
    ...timers,
  });
  return { store, shell, client, timers };
}

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe('checking and downloading', () => {
  it('a manual check downloads the update and makes it ready', async () => {
    const { client, shell } = setUp();
    const progress: (number | null)[] = [];
    client.subscribe(() => progress.push(client.getState().progress));
    await client.requestUpdateCheck(true);
    expect(client.getState()).toMatchObject({ status: 'ready', progress: 1, open: true, offer, checkedAt: 1_000_000 });
    expect(progress).toContain(0.25);
    expect(shell.calls).toEqual(['check', 'download']);
  });

  it.each([
    ['a manual check shows the failure, named by its step', true, { status: 'failed', problem: { during: 'download', kind: 'signature', detail: 'bad' } }],
    ['an automatic check fails silently', false, { status: 'idle', problem: null }],
  ])('%s', async (_name, manual, expected) => {
    const { client, shell } = setUp();
    shell.download = () => Promise.reject({ kind: 'signature', detail: 'bad' });
    await client.requestUpdateCheck(manual);
    expect(client.getState()).toMatchObject(expected);
  });

  it('requests while a check runs join it', async () => {
    const { client, shell } = setUp();
    let answer: (value: UpdateOffer | null) => void = () => {};
    shell.check = () => new Promise((resolve) => (answer = resolve));
    const first = client.requestUpdateCheck(false);
    const second = client.requestUpdateCheck(true);
    answer(null);
    await Promise.all([first, second]);
    expect(shell.calls).toEqual(['check']);
    expect(client.getState()).toMatchObject({ status: 'current', open: true });
  });

  it('a copy that cannot replace itself is offered the download page and downloads nothing', async () => {
    const { client, shell } = setUp();
    client.setState({ blocker: 'readOnly' });
    await client.requestUpdateCheck(false);
    expect(client.getState().status).toBe('available');
    expect(shell.calls).toEqual(['check']);
  });

  it('in a plain browser the command only tells that updates need the desktop app', () => {
    const { client, store, shell } = setUp({ supported: false });
    client.checkForUpdatesCommand();
    expect(store.editor.toast()).toMatchObject({ shown: true, text: 'Updates are part of the Quorix desktop app.', tone: 'info' });
    expect(shell.calls).toEqual([]);
  });
});

describe('installing', () => {
  it.each([
    ['a refused replacement keeps the download for another try', { kind: 'permission', detail: '' }, 'ready'],
    ['a wrong location keeps it too', { kind: 'location', detail: 'ReadOnly' }, 'ready'],
    ['a half-way failure does not', { kind: 'interrupted', detail: '/Apps/.q/previous' }, 'idle'],
  ])('%s', async (_name, failure, afterClose) => {
    const { client, shell } = setUp();
    await client.requestUpdateCheck(true);
    shell.install = () => Promise.reject(failure);
    await client.installReadyUpdate();
    expect(shell.calls.at(-1)).toBe('install session');
    expect(client.getState()).toMatchObject({ status: 'failed', problem: { during: 'install', ...failure } });
    client.closeUpdateSheet();
    expect(client.getState()).toMatchObject({ status: afterClose, open: false, problem: null });
  });

  it('starting the install leaves nothing open that waits on the user: placing, the palette, the shortcuts sheet, the editors', async () => {
    const { client, store } = setUp();
    const structures = engine.createStructures(store.editor);
    try {
      structures.putSmilesRecord('CCO', JSON.stringify({ atoms: [{ el: 'C', charge: 0, x: 0, y: 0 }, { el: 'O', charge: 0, x: 1, y: 0 }], bonds: [{ a: 0, b: 1, order: 1 }] }));
      expect(structures.placeTemplate('CCO', 'Ethanol')).toBe('');
      store.run(() => {
        structures.setPaletteOpen(true);
        structures.setShortcutsOpen(true);
      });
      await client.requestUpdateCheck(true);
      await client.installReadyUpdate();
      expect(client.getState()).toMatchObject({ status: 'installing', open: true });
      expect(structures.placingName()).toBe('');
      expect(structures.paletteOpen()).toBe(false);
      expect(structures.shortcutsOpen()).toBe(false);
    } finally {
      structures.delete();
    }
  });

  it('while installing no command runs and the sheet cannot be closed; a copy that never ends is reported', async () => {
    const { client, timers } = setUp();
    await client.requestUpdateCheck(true);
    await client.installReadyUpdate();
    expect(client.isInstallingUpdate()).toBe(true);
    client.closeUpdateSheet();
    expect(client.getState().open).toBe(true);
    const watchdog = timers.due.find((timer) => timer.ms === 20_000);
    watchdog?.work();
    expect(client.getState()).toMatchObject({ status: 'failed', problem: { during: 'install', kind: 'restart', detail: '' } });
  });
});

describe('the schedule', () => {
  it.each([
    ['an installed copy checks by itself', null, 'on', ['info', 'handoff', 'check', 'download']],
    ['a development copy does not', 'development', 'on', ['info', 'handoff']],
    ['nor does a linked one', 'linked', 'on', ['info', 'handoff']],
    ['automatic checks switched off', null, 'off', ['info', 'handoff']],
  ])('%s', async (_name, blocker, automatic, calls) => {
    const storage = new MemoryStorage();
    storage.setItem(automaticKey, automatic);
    const { client, shell, timers } = setUp({ storage });
    shell.info.blocker = blocker;
    const stop = client.startUpdateSchedule(window);
    await settle();
    expect(timers.due.map((timer) => timer.ms)).toEqual([6_000]);
    timers.due.shift()?.work();
    await settle();
    expect(shell.calls).toEqual(calls);
    expect(timers.due.map((timer) => timer.ms)).toEqual([14_400_000]);
    stop();
    expect(timers.due).toEqual([]);
  });

  it('switching automatic checks on checks at once, but only for a copy that may check by itself', async () => {
    const storage = new MemoryStorage();
    storage.setItem(automaticKey, 'off');
    const { client, shell } = setUp({ storage });
    client.setState({ blocker: 'development' });
    client.setAutomaticUpdates(true);
    expect(shell.calls).toEqual([]);
    expect(storage.getItem(automaticKey)).toBe('on');
    client.setState({ blocker: null });
    client.setAutomaticUpdates(false);
    client.setAutomaticUpdates(true);
    await settle();
    expect(shell.calls).toEqual(['check', 'download']);
  });

  it.each([
    ['the version written with a leading v still counts as finished', 'v1.0.0', 'info: Quorix is now on version 1.0.0.'],
    ['another version is told as unfinished', '2.0.0', 'error: Quorix couldn’t finish updating to 2.0.0. You’re still on 1.0.0.'],
  ])('after a restart: %s, and the drawing comes back', async (_name, to, notice) => {
    const { client, shell, store, timers } = setUp();
    const donor = new EditorStore(engine);
    stores.push(donor);
    donor.run((editor) => editor.loadDocumentText('{"format":"quorix-document","version":1,"document":{"version":1,"atoms":{"a1":{"id":"a1","x":10,"y":10,"el":"N","charge":0}},"bonds":{},"objects":{},"seq":1}}', '', 'Amine', false));
    shell.handoff = { from: '0.9.0', to, session: donor.editor.sessionRecord(2_000_000, false) };
    await client.finishHandoff('1.0.0');
    const toast = store.editor.toast();
    expect(`${toast.tone}: ${toast.text}`).toBe(notice);
    expect(store.editor.tool()).toBe('select');
    expect(store.editor.documentText()).toMatch(/"el": "N"/);
    expect(timers.due.map((timer) => timer.ms)).toEqual([5_000]);
    timers.due[0]?.work();
    expect(shell.calls.at(-1)).toBe('handoff done');
  });
});

describe('the pill and the sheet', () => {
  function mount(client: UpdateClient, store: EditorStore) {
    const root = document.createElement('div');
    document.body.append(root);
    roots.push(root);
    const services = { ...servicesFor(store), updates: client };
    act(() =>
      render(
        <EditorContext.Provider value={store}>
          <ServicesContext.Provider value={services}>
            <UpdatePill />
            <UpdateSheet />
          </ServicesContext.Provider>
        </EditorContext.Provider>,
        root,
      ),
    );
    return root;
  }

  it('the pill opens the sheet of a ready update with its notes', async () => {
    const { client, store } = setUp();
    await client.requestUpdateCheck(false);
    const root = mount(client, store);
    const pill = root.querySelector('.update-pill');
    expect(pill?.textContent).toBe('Update ready');
    expect(pill?.getAttribute('data-tip')).toBe('Quorix 2.0.0 is ready to install');
    act(() => (pill as HTMLElement).click());
    expect(root.querySelector('h2')?.textContent).toBe('Quorix 2.0.0 is ready.');
    expect([...root.querySelectorAll('.update-notes li')].map((item) => item.textContent)).toEqual(['Faster', 'Safer']);
    expect([...root.querySelectorAll('.update-actions button')].map((button) => button.textContent)).toEqual(['Later', 'Restart and Update']);
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(root.querySelector('.sheet')).toBeNull();
  });

  it('the pill hands the focus to the sheet, so that Enter installs rather than pressing the pill again', async () => {
    const { client, store, shell } = setUp();
    await client.requestUpdateCheck(false);
    const root = mount(client, store);
    const pill = root.querySelector('.update-pill') as HTMLElement;
    pill.focus();
    act(() => pill.click());
    const focused = document.activeElement as HTMLElement;
    expect(focused.getAttribute('role')).toBe('dialog');
    act(() => void focused.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    await act(settle);
    expect(shell.calls.at(-1)).toMatch(/^install/);
    expect(client.getState().status).toBe('installing');
  });

  it('an offline failure offers to try again, and Enter does it', async () => {
    const { client, store, shell } = setUp();
    shell.check = () => Promise.reject({ kind: 'offline', detail: 'Connection refused' });
    await client.requestUpdateCheck(true);
    const root = mount(client, store);
    expect(root.querySelector('h2')?.textContent).toBe('Couldn’t reach the update server');
    expect([...root.querySelectorAll('.update-actions button')].map((button) => button.textContent)).toEqual(['Close', 'Try Again']);
    shell.check = () => Promise.resolve(null);
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' })));
    await act(settle);
    expect(root.querySelector('h2')?.textContent).toBe('You’re up to date.');
  });

  it.each([
    ['a copy in the wrong place, while installing', { during: 'install', kind: 'location', detail: 'ReadOnly' }, 'ready'],
    ['a copy in the wrong place, while checking', { during: 'check', kind: 'location', detail: 'Linked' }, 'idle'],
  ] as const)('%s is shown the download page and Close, and Enter closes without trying again', async (_name, problem, afterClose) => {
    const { client, store, shell } = setUp();
    client.setState({ open: true, status: 'failed', offer, problem: { ...problem } });
    const root = mount(client, store);
    expect(root.querySelector('h2')?.textContent).toBe('Quorix can’t update itself from here');
    const buttons = [...root.querySelectorAll('.update-actions button')];
    expect(buttons.map((button) => [button.textContent, button.className])).toEqual([
      ['Open the Download Page', 'button quiet'],
      ['Close', 'button primary'],
    ]);
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' })));
    await act(settle);
    expect(root.querySelector('.sheet')).toBeNull();
    expect(client.getState()).toMatchObject({ status: afterClose, problem: null });
    expect(shell.calls).toEqual([]);
  });

  it('a failure without a problem offers the download page too, and Try Again', async () => {
    const { client, store, shell } = setUp();
    client.setState({ open: true, status: 'failed', problem: null });
    const root = mount(client, store);
    expect(root.querySelector('h2')?.textContent).toBe('Something went wrong');
    const buttons = [...root.querySelectorAll<HTMLButtonElement>('.update-actions button')];
    expect(buttons.map((button) => [button.textContent, button.className])).toEqual([
      ['Open the Download Page', 'button quiet'],
      ['Close', 'button'],
      ['Try Again', 'button primary'],
    ]);
    act(() => buttons[0]!.click());
    await act(settle);
    expect(shell.calls).toEqual(['download page']);
  });

  it('a download of unknown size shows the sweeping bar without a value', () => {
    const { client, store } = setUp();
    client.setState({ open: true, status: 'downloading', offer, progress: null });
    const root = mount(client, store);
    const bar = root.querySelector('[role="progressbar"]');
    expect(bar?.classList.contains('unknown')).toBe(true);
    expect(bar?.hasAttribute('aria-valuenow')).toBe(false);
  });
});
