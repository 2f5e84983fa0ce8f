// @vitest-environment happy-dom
// The session autosave and restore with the real engine, and what a crash
// leaves for the next start.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { CrashBoundary } from '../src/app/CrashBoundary';
import { ServicesContext, type AppServices } from '../src/services/services';
import { crashMarkKey, recordsPerPiece, rescuedSessionKey, SessionKeeper, sessionStorageKey } from '../src/services/session';
import type { SessionFile } from '../src/bridge/session_file';
import { startPage } from '../src/app/start';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { EditorContext, useFields } from '../src/engine/store_hooks';
import { RescueOffer } from '../src/ui/RescueOffer';
import { MemoryStorage, servicesFor } from './app_fixture';
import { engineBinary } from './engine_fixture';

let engine: Engine;
const stores: EditorStore[] = [];
const stops: (() => void)[] = [];

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});

afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
  for (const store of stores.splice(0)) store.dispose();
  document.body.innerHTML = '';
  window.localStorage.clear();
});

function freshStore(): EditorStore {
  const store = new EditorStore(engine);
  stores.push(store);
  store.run((editor) => editor.resize(1200, 800));
  return store;
}

const press = (x: number, y: number) => ({ x, y, button: 0, shift: false, alt: false, pan: false, timeMs: 0 });

function drawBond(store: EditorStore, x = 500, y = 400): void {
  store.run((editor) => {
    editor.setTool('bond');
    editor.pointerDown(press(x, y));
    editor.pointerUp(press(x, y));
  });
}

interface StoredRecord {
  doc: { atoms: object };
  filePath: string | null;
  fileName: string;
  dirty: boolean;
  at: number;
}

function stored(storage: MemoryStorage, key = sessionStorageKey): StoredRecord | null {
  const text = storage.getItem(key);
  return text === null ? null : (JSON.parse(text) as StoredRecord);
}

function atomsIn(record: StoredRecord | null): number {
  return record ? Object.keys(record.doc.atoms).length : -1;
}

function toastText(store: EditorStore): string {
  const toast = store.editor.toast();
  return toast.shown ? `${toast.tone}: ${toast.text}` : '';
}

describe('autosave', () => {
  it('writes 400 ms after the last change of the drawing, and at once when the page goes away', () => {
    vi.useFakeTimers();
    const store = freshStore();
    const storage = new MemoryStorage();
    // Pieces are written at once here: the timers are the autosave's own.
    const session = new SessionKeeper(store, storage, { now: () => 1234, later: (work) => work() });
    const stop = session.startAutosave(window);
    stops.push(stop);
    drawBond(store);
    vi.advanceTimersByTime(300);
    drawBond(store, 300, 300);
    vi.advanceTimersByTime(399);
    expect(stored(storage)).toBeNull();
    vi.advanceTimersByTime(1);
    expect(stored(storage)).toMatchObject({ filePath: null, fileName: 'Untitled', dirty: true, at: 1234 });
    expect(atomsIn(stored(storage))).toBe(4);

    // The view, the tool and the selection are not the session's.
    storage.items.clear();
    store.run((editor) => {
      editor.zoomBy(2);
      editor.setTool('select');
    });
    vi.advanceTimersByTime(1000);
    expect(stored(storage)).toBeNull();

    drawBond(store, 200, 200);
    window.dispatchEvent(new Event('pagehide'));
    expect(atomsIn(stored(storage))).toBe(6);

    stop();
    storage.items.clear();
    drawBond(store, 100, 100);
    vi.advanceTimersByTime(1000);
    window.dispatchEvent(new Event('pagehide'));
    expect(stored(storage)).toBeNull();
  });

  it('keeps the state from before a drag until 400 ms after the release', () => {
    vi.useFakeTimers();
    const store = freshStore();
    const storage = new MemoryStorage();
    const session = new SessionKeeper(store, storage, { later: (work) => work() });
    stops.push(session.startAutosave(window));
    drawBond(store);
    vi.advanceTimersByTime(400);
    const before = storage.getItem(sessionStorageKey);
    const atom = JSON.parse(store.editor.documentText()).document.atoms.a1 as { x: number; y: number };
    const v = store.editor.view();
    const at = { x: atom.x * v.zoom + v.x, y: atom.y * v.zoom + v.y };
    store.run((editor) => {
      editor.setTool('select');
      editor.pointerDown({ ...press(at.x, at.y), timeMs: 5000 });
      editor.pointerMove(press(at.x + 40, at.y + 40));
    });
    vi.advanceTimersByTime(1000);
    window.dispatchEvent(new Event('pagehide'));
    expect(storage.getItem(sessionStorageKey)).toBe(before);
    store.run((editor) => editor.pointerUp(press(at.x + 60, at.y + 40)));
    vi.advanceTimersByTime(400);
    expect(storage.getItem(sessionStorageKey)).not.toBe(before);
  });

  it('writes a large drawing in pieces, one task each, the latest write winning', async () => {
    const store = freshStore();
    const storage = new MemoryStorage();
    const tasks: (() => void)[] = [];
    const session = new SessionKeeper(store, storage, { now: () => 5, later: (work) => tasks.push(work) });
    const atoms: Record<string, object> = {};
    for (let i = 1; i <= 2 * recordsPerPiece + 10; i++) atoms[`a${i}`] = { id: `a${i}`, x: i, y: 0, el: 'C', charge: 0 };
    const text = JSON.stringify({ format: 'quorix-document', version: 1, document: { atoms } });
    store.run((editor) => editor.loadDocumentText(text, '', 'Big', false));
    const expected = store.editor.sessionRecord(5, false);

    const first = session.write();
    const run = () => tasks.shift()!();
    run();
    // An edit while the pieces are written: this write goes on with the drawing as it was begun.
    drawBond(store);
    // Three pieces of at most `recordsPerPiece` records, the end, and the storing: one task each.
    let count = 1;
    while (tasks.length > 0) {
      expect(storage.getItem(sessionStorageKey)).toBeNull();
      run();
      count++;
    }
    await first;
    expect(count).toBe(5);
    expect(storage.getItem(sessionStorageKey)).toBe(expected);

    // A write begun while another one is under way replaces it.
    const older = session.write();
    run();
    const newer = session.write();
    while (tasks.length) run();
    await Promise.all([older, newer]);
    expect(atomsIn(stored(storage))).toBe(2 * recordsPerPiece + 12);
  });

  it('says once that the storage is full, and keeps trying', () => {
    const store = freshStore();
    const storage = new MemoryStorage();
    const session = new SessionKeeper(store, storage);
    storage.full = true;
    drawBond(store);
    session.writeNow();
    const notice =
      'error: The browser’s storage is full, so this drawing is not kept for the next start. Save it to a file to keep it.';
    expect(toastText(store)).toBe(notice);
    store.run((editor) => editor.expireToast(editor.toast().id));
    drawBond(store, 300, 300);
    session.writeNow();
    expect(toastText(store)).toBe('');
    storage.full = false;
    session.writeNow();
    expect(atomsIn(stored(storage))).toBe(4);
    // A new failure after a success is told again.
    storage.full = true;
    session.writeNow();
    expect(toastText(store)).toBe(notice);
  });

  it('writes nothing after the drawing was discarded', () => {
    const store = freshStore();
    const storage = new MemoryStorage();
    const session = new SessionKeeper(store, storage);
    drawBond(store);
    session.writeNow();
    session.discard();
    expect(stored(storage)).toBeNull();
    session.writeNow();
    session.writeFromCrash();
    expect(stored(storage)).toBeNull();
  });
});

describe('restore', () => {
  it('brings an edited drawing back edited, and a saved one attached to its file', () => {
    const source = freshStore();
    const storage = new MemoryStorage();
    drawBond(source);
    new SessionKeeper(source, storage).writeNow();
    const edited = freshStore();
    expect(new SessionKeeper(edited, storage).restore()).toBe(true);
    expect(edited.editor.windowTitle()).toBe('Untitled — Edited');
    expect(edited.editor.documentText()).toBe(source.editor.documentText());

    source.run((editor) => editor.finishSave(editor.beginSave(false).ticket, '/w/Ring.quorix', 'Ring.quorix'));
    new SessionKeeper(source, storage).writeNow();
    const saved = freshStore();
    expect(new SessionKeeper(saved, storage).restore()).toBe(true);
    expect(saved.editor.windowTitle()).toBe('Ring');
    expect(saved.editor.beginSave(false).path).toBe('/w/Ring.quorix');
  });

  it.each([
    ['nothing stored', null],
    ['a record that is not JSON', '{"doc":'],
    ['an empty drawing without a file', '{"doc":{},"filePath":null,"fileName":"X","dirty":true,"at":1}'],
  ])('restores nothing from %s', (_name, text) => {
    const storage = new MemoryStorage();
    if (text !== null) storage.setItem(sessionStorageKey, text);
    const store = freshStore();
    expect(new SessionKeeper(store, storage).restore()).toBe(false);
    expect(store.editor.windowTitle()).toBe('Untitled');
  });

  it('restores at the page’s start, before the first frame, with the select tool', async () => {
    const source = freshStore();
    drawBond(source);
    window.localStorage.setItem(sessionStorageKey, source.editor.sessionRecord(1, false));
    const root = document.createElement('div');
    document.body.append(root);
    window.quorixTest = {};
    await act(async () => {
      await startPage(root, { wasmBinary: engineBinary() });
    });
    const store = window.quorixTest.store!;
    stores.push(store);
    expect(store.editor.documentText()).toBe(source.editor.documentText());
    expect(store.editor.tool()).toBe('select');
    expect(document.title).toBe('Untitled — Edited');
    act(() => render(null, root));
    delete window.quorixTest;
  });
});

/** The desktop shell's session file, in memory; `failure` makes every write fail with it. */
class MemorySessionFile implements SessionFile {
  text: string | null = null;
  failure: string | null = null;
  readonly calls: string[] = [];
  read(): Promise<string | null> {
    return Promise.resolve(this.text);
  }
  write(text: string): Promise<void> {
    this.calls.push('write');
    if (this.failure !== null) return Promise.reject(this.failure);
    this.text = text;
    return Promise.resolve();
  }
  remove(): Promise<void> {
    this.calls.push('remove');
    this.text = null;
    return Promise.resolve();
  }
}

/** A session record of one carbon atom named `name`, written at `at`. */
function record(name: string, at: unknown): string {
  const doc = { atoms: { a1: { id: 'a1', x: 0, y: 0, el: 'C', charge: 0 } } };
  return JSON.stringify({ doc, filePath: null, fileName: name, dirty: true, at });
}

describe('in the desktop shell', () => {
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it('writes the session to the shell’s file, and browser storage keeps no older copy', async () => {
    const store = freshStore();
    const storage = new MemoryStorage();
    storage.setItem(sessionStorageKey, record('Older', 1));
    const file = new MemorySessionFile();
    const session = new SessionKeeper(store, storage, { now: () => 9, later: (work) => work(), file });
    drawBond(store);
    await session.write();
    expect(file.text).toBe(store.editor.sessionRecord(9, false));
    expect(stored(storage)).toBeNull();

    // The page going away writes at once, to the shell too.
    drawBond(store, 300, 300);
    session.writeNow();
    await settle();
    expect(JSON.parse(file.text!)).toMatchObject({ fileName: 'Untitled', dirty: true, at: 9 });
    expect(Object.keys((JSON.parse(file.text!) as StoredRecord).doc.atoms)).toHaveLength(4);
    expect(stored(storage)).toBeNull();
  });

  it('keeps the record in browser storage while the shell cannot write it', async () => {
    const store = freshStore();
    const storage = new MemoryStorage();
    const file = new MemorySessionFile();
    file.failure = "Couldn't save “Session.json”: No space left on device (os error 28)";
    const session = new SessionKeeper(store, storage, { now: () => 3, later: (work) => work(), file });
    drawBond(store);
    await session.write();
    expect(atomsIn(stored(storage))).toBe(2);
    expect(toastText(store)).toBe('');

    // Once the shell writes again, its record is the one.
    file.failure = null;
    drawBond(store, 300, 300);
    await session.write();
    expect(atomsIn(JSON.parse(file.text!) as StoredRecord)).toBe(4);
    expect(stored(storage)).toBeNull();
  });

  it('removes the shell’s copy on “Don’t Save”, after the writes asked for before, and writes nothing more', async () => {
    const store = freshStore();
    const storage = new MemoryStorage();
    const file = new MemorySessionFile();
    const session = new SessionKeeper(store, storage, { later: (work) => work(), file });
    drawBond(store);
    const writing = session.write();
    session.discard();
    await writing;
    session.writeNow();
    session.writeFromCrash();
    await settle();
    expect(file.calls).toEqual(['write', 'remove']);
    expect(file.text).toBeNull();
    expect(stored(storage)).toBeNull();

    // A write the shell refuses while the drawing goes is not kept in browser storage instead.
    const other = new MemorySessionFile();
    other.failure = "Couldn't save “Session.json”: Input/output error (os error 5)";
    const failing = new SessionKeeper(store, storage, { later: (work) => work(), file: other });
    const refused = failing.write();
    failing.discard();
    await refused;
    expect(stored(storage)).toBeNull();
  });

  it.each([
    ['the shell’s record when it was written later', record('Stored', 1), record('Kept', 2), 'Kept — Edited'],
    ['the stored record when it was written later', record('Stored', 3), record('Kept', 2), 'Stored — Edited'],
    ['the shell’s record on a tie', record('Stored', 2), record('Kept', 2), 'Kept — Edited'],
    ['the shell’s record alone', null, record('Kept', 2), 'Kept — Edited'],
    ['a stored record beside a shell record without a time', record('Stored', 1), record('Kept', 'soon'), 'Stored — Edited'],
    ['a stored record beside a damaged shell record', record('Stored', 0), '{"doc":', 'Stored — Edited'],
    ['nothing from a damaged shell record alone', null, '{"doc":', 'Untitled'],
  ])('restores %s', (_name, storedText, keptText, title) => {
    const storage = new MemoryStorage();
    if (storedText !== null) storage.setItem(sessionStorageKey, storedText);
    const store = freshStore();
    const session = new SessionKeeper(store, storage, { file: new MemorySessionFile() });
    expect(session.restore(keptText)).toBe(title !== 'Untitled');
    expect(store.editor.windowTitle()).toBe(title);
  });

  it('after a crash offers the newer record instead of reopening it, and keeps no copy of it', async () => {
    const storage = new MemoryStorage();
    storage.setItem(sessionStorageKey, record('Stored', 1));
    storage.setItem(crashMarkKey, '2');
    const file = new MemorySessionFile();
    file.text = record('Kept', 2);
    const session = new SessionKeeper(freshStore(), storage, { file });
    expect(session.restore(file.text)).toBe(false);
    await settle();
    expect(session.rescuedSession()).toBe(record('Kept', 2));
    expect(file.calls).toEqual(['remove']);
    expect(file.text).toBeNull();
    expect(stored(storage)).toBeNull();
  });
});

describe('a crash', () => {
  function mountBoundary(services: AppServices, store: EditorStore, child: () => unknown) {
    const root = document.createElement('div');
    document.body.append(root);
    function Child() {
      return child() as null;
    }
    act(() => {
      render(
        <CrashBoundary onCrash={() => services.session.writeFromCrash()}>
          <EditorContext.Provider value={store}>
            <ServicesContext.Provider value={services}>
              <Child />
              <RescueOffer />
            </ServicesContext.Provider>
          </EditorContext.Provider>
        </CrashBoundary>,
        root,
      );
    });
    return root;
  }

  it('writes the session before the crash screen shows, and the next start offers it instead of reopening it', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const storage = new MemoryStorage();
    const store = freshStore();
    const services = servicesFor(store, storage, () => 42);
    const root = mountBoundary(services, store, () => {
      if (useFields(['tool']).editor.tool() === 'hand') throw new Error('scene exploded');
      return null;
    });
    stops.push(services.session.startAutosave(window));
    drawBond(store);
    drawBond(store, 300, 300);
    // The autosave's delay has not passed: only the crash can have written this.
    let screenAtWrite: boolean | null = null;
    vi.spyOn(services.session, 'writeFromCrash').mockImplementation(() => {
      screenAtWrite = root.querySelector('.crash') !== null;
      SessionKeeper.prototype.writeFromCrash.call(services.session);
    });
    act(() => {
      store.run((editor) => editor.setTool('hand'));
    });
    expect(root.querySelector('.crash pre')?.textContent).toBe('scene exploded');
    expect(screenAtWrite).toBe(false);
    expect(storage.getItem(crashMarkKey)).toBe('42');
    expect(atomsIn(stored(storage))).toBe(4);

    const next = servicesFor(freshStore(), storage);
    expect(next.session.restore()).toBe(false);
    expect(storage.getItem(crashMarkKey)).toBeNull();
    expect(stored(storage)).toBeNull();
    expect(atomsIn(stored(storage, rescuedSessionKey))).toBe(4);
    expect(next.session.rescuedSession()).toBe(storage.getItem(rescuedSessionKey));
  });

  /** A drawing of one bond whose start crashed: its record and the crash mark stored. */
  function crashedDrawing(storage: MemoryStorage) {
    const source = freshStore();
    drawBond(source);
    storage.setItem(sessionStorageKey, source.editor.sessionRecord(7, true));
    storage.setItem(crashMarkKey, '7');
    return source;
  }

  it('offers the drawing back until it is reopened or discarded', async () => {
    const storage = new MemoryStorage();
    const source = crashedDrawing(storage);

    const store = freshStore();
    const services = servicesFor(store, storage);
    expect(services.session.restore()).toBe(false);
    const root = mountBoundary(services, store, () => null);
    const offer = root.querySelector('.rescue');
    expect(offer?.querySelector('span')?.textContent).toBe(
      'Quorix crashed last time, so your drawing was not reopened in case it caused the crash.',
    );
    expect([...offer!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Reopen Drawing', 'Discard']);

    // A later start still offers it.
    expect(servicesFor(freshStore(), storage).session.restore()).toBe(false);

    await act(async () => {
      root.querySelector<HTMLButtonElement>('.rescue .primary')!.click();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(store.editor.documentText()).toBe(source.editor.documentText());
    expect(store.editor.windowTitle()).toBe('Untitled — Edited');
    expect(store.editor.tool()).toBe('select');
    expect(root.querySelector('.rescue')).toBeNull();
    expect(storage.getItem(rescuedSessionKey)).toBeNull();

    // Discarded instead: gone for good.
    storage.setItem(rescuedSessionKey, source.editor.sessionRecord(8, true));
    const other = servicesFor(freshStore(), storage);
    other.session.restore();
    const otherRoot = mountBoundary(other, freshStore(), () => null);
    act(() => otherRoot.querySelectorAll<HTMLButtonElement>('.rescue button')[1]!.click());
    expect(otherRoot.querySelector('.rescue')).toBeNull();
    expect(storage.getItem(rescuedSessionKey)).toBeNull();
  });

  it('does nothing while an update installs, so the drawing being handed over stays', async () => {
    const storage = new MemoryStorage();
    crashedDrawing(storage);
    const store = freshStore();
    const services = servicesFor(store, storage);
    services.session.restore();
    drawBond(store, 300, 300);
    drawBond(store, 400, 300);
    const handedOver = store.editor.documentText();
    const root = mountBoundary(services, store, () => null);
    services.updates.setState({ status: 'installing' });
    for (const button of root.querySelectorAll<HTMLButtonElement>('.rescue button')) {
      await act(async () => {
        button.click();
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
    }
    expect(store.editor.documentText()).toBe(handedOver);
    expect(root.querySelector('.rescue')).not.toBeNull();
    expect(storage.getItem(rescuedSessionKey)).not.toBeNull();
  });
});
