// @vitest-environment happy-dom
// The application's wiring with the real engine: the desktop shell's events
// reach the commands, and everything goes when the wiring is removed.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { CommandRunner, pageCommands } from '../src/services/commands';
import { installAppWiring } from '../src/app/wiring';
import { resetShellConnection } from '../src/bridge/shell';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { MemoryStorage, servicesFor } from './app_fixture';
import { engineBinary } from './engine_fixture';
import { installFakeShell, removeFakeShell, type FakeBridge } from './fake_shell';

let engine: Engine;
const cleanups: (() => void)[] = [];

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});

afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup();
  removeFakeShell();
  resetShellConnection();
  vi.restoreAllMocks();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function wire(): { store: EditorStore; remove: () => void } {
  const store = new EditorStore(engine);
  const services = servicesFor(store, new MemoryStorage());
  const commands = new CommandRunner(store, { pageCommands: pageCommands(store, services.documents, services.figures) });
  const remove = installAppWiring(window, { store, commands, ...services });
  cleanups.push(() => store.dispose());
  return { store, remove };
}

function shell(answers: Record<string, unknown>): FakeBridge {
  const bridge = installFakeShell();
  bridge.respond = (name) => ({ ok: true, value: name in answers ? answers[name] : null });
  return bridge;
}

describe('the wiring in the desktop shell', () => {
  it('runs menu commands, opens handed and dropped documents, tells of those it could not get, and answers close requests', async () => {
    const bridge = shell({
      take_pending_open: ['/cli/a.quorix'],
      take_open_problems: ['Couldn\'t open “b\uFFFD.mol”: its path is not valid UTF-8 text, so Quorix cannot reach the file.'],
      read_text_file: '{"format":"quorix-document","version":1,"document":{"atoms":{"a1":{"x":0,"y":0}}}}',
    });
    const { store, remove } = wire();
    await settle();
    const names = bridge.calls.map((call) => call.name);
    expect(names).toContain('watch_close_requests');
    expect(names.indexOf('take_pending_open')).toBeLessThan(names.indexOf('read_text_file'));
    expect(bridge.calls.find((call) => call.name === 'read_text_file')?.args).toEqual({ path: '/cli/a.quorix' });
    expect(store.editor.fileName()).toBe('a');
    const toast = store.editor.toast();
    expect(`${toast.tone}: ${toast.text}`).toBe(
      'error: Couldn\'t open “b\uFFFD.mol”: its path is not valid UTF-8 text, so Quorix cannot reach the file.',
    );

    const zoom = store.editor.view().zoom;
    bridge.event.emit('menu', '"view.zoomIn"');
    expect(store.editor.view().zoom).toBeCloseTo(zoom * 1.25, 9);

    bridge.respond = (name) => ({ ok: true, value: name === 'read_text_file' ? '{"format":"quorix-document","version":1,"document":{}}' : null });
    bridge.event.emit('file-drop', '["/drop/c.quorix"]');
    await settle();
    expect(store.editor.fileName()).toBe('c');

    bridge.calls.length = 0;
    bridge.event.emit('close-requested', '{"id":3}');
    await settle();
    expect(bridge.calls).toEqual([{ name: 'answer_close_request', args: { id: 3, answer: 'close' } }]);

    remove();
    bridge.event.emit('menu', '"view.zoomIn"');
    bridge.event.emit('close-requested', '{"id":4}');
    await settle();
    expect(bridge.calls).toHaveLength(1);
  });

  it('removes a subscription that arrives after the wiring was removed', async () => {
    const bridge = shell({});
    const { store, remove } = wire();
    remove();
    await settle();
    const zoom = store.editor.view().zoom;
    bridge.event.emit('menu', '"view.zoomIn"');
    expect(store.editor.view().zoom).toBe(zoom);
  });
});

describe('the wiring in a browser', () => {
  function dropEvent(files: File[]): Event {
    const event = new Event('drop', { cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: { files, types: ['Files'] } });
    return event;
  }

  it('opens the first file dropped on the page', async () => {
    const { store, remove } = wire();
    const dragOver = new Event('dragover', { cancelable: true });
    Object.defineProperty(dragOver, 'dataTransfer', { value: { types: ['Files'] } });
    window.dispatchEvent(dragOver);
    expect(dragOver.defaultPrevented).toBe(true);
    const drop = dropEvent([new File(['{"format":"quorix-document","version":1,"document":{}}'], 'Dropped.quorix')]);
    window.dispatchEvent(drop);
    expect(drop.defaultPrevented).toBe(true);
    await settle();
    expect(store.editor.fileName()).toBe('Dropped');

    remove();
    window.dispatchEvent(dropEvent([new File(['{"format":"quorix-document","version":1,"document":{}}'], 'Later.quorix')]));
    await settle();
    expect(store.editor.fileName()).toBe('Dropped');
  });
});
