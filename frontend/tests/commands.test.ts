// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CommandRunner, runsHere, type CommandRunnerOptions } from '../src/services/commands';
import { detectPlatform } from '../src/bridge/platform';
import { installKeyboard } from '../src/app/keyboard';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { engineBinary } from './engine_fixture';

let engine: Engine;
const stores: EditorStore[] = [];
const removals: (() => void)[] = [];

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});

afterEach(() => {
  for (const remove of removals.splice(0)) remove();
  for (const store of stores.splice(0)) store.dispose();
  document.body.innerHTML = '';
});

function setUp(options: CommandRunnerOptions = {}) {
  const store = new EditorStore(engine);
  stores.push(store);
  let now = 1000;
  const runner = new CommandRunner(store, { clock: () => now, ...options });
  return {
    store,
    runner,
    advance: (ms: number) => {
      now += ms;
    },
  };
}

function toastText(store: EditorStore): string {
  const toast = store.editor.toast();
  return toast.shown ? `${toast.tone}: ${toast.text}` : '';
}

describe('the command registry', () => {
  it('holds the engine’s commands and the page’s, in the table’s order, and nothing unregistered', () => {
    const ran: string[] = [];
    const { runner } = setUp({ pageCommands: { 'file.open': () => ran.push('open') } });
    const ids = runner.registry.map((command) => command.id);
    expect(ids).toContain('edit.undo');
    expect(ids).toContain('tool.mechanism');
    expect(ids).toContain('file.open');
    // Nothing runs "Save" yet, so it is not registered.
    expect(ids).not.toContain('file.save');
    expect(ids.indexOf('file.open')).toBeLessThan(ids.indexOf('edit.undo'));
    expect(runner.command('file.open')?.title).toBe('Open…');
    runner.run('file.open');
    expect(ran).toEqual(['open']);
  });
});

describe('what the palette offers', () => {
  const linux = { platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' };
  const needsTheDesktop = ['export.pdf', 'copy.figure', 'app.checkForUpdates'];
  const page = { 'export.pdf': () => {}, 'copy.figure': () => {}, 'app.checkForUpdates': () => {}, 'export.svg': () => {} };
  it.each([
    ['a plain browser offers no PDF figure and no update', { navigator: linux }, []],
    ['the desktop shell with its figures and updates offers them', { navigator: linux, quorixShell: { capabilities: ['figures', 'pasteboard', 'updates'] } }, needsTheDesktop],
    ['a shell without its update service offers no update', { navigator: linux, quorixShell: { capabilities: ['figures', 'pasteboard'] } }, ['export.pdf', 'copy.figure']],
  ])('%s', (_name, source, offered) => {
    const { runner } = setUp({ pageCommands: page, runsHere: runsHere(detectPlatform(source)) });
    const ids = runner.offered.map((command) => command.id);
    expect(needsTheDesktop.filter((id) => ids.includes(id))).toEqual(offered);
    expect(ids).toContain('export.svg');
    expect(ids).toContain('edit.undo');
    // Not offered, still registered: run anyway, it says what it needs.
    for (const id of needsTheDesktop) expect(runner.command(id)).toBeDefined();
  });
});

describe('running a command', () => {
  it.each([
    ['a failure at once', () => {
      throw new Error('the disk is full');
    }],
    ['a failure later', () => Promise.reject(new Error('the disk is full'))],
  ])('reports %s as an error notice headed by the title, ellipsis kept', async (_name, run) => {
    const { store, runner } = setUp({ pageCommands: { 'file.open': run } });
    runner.run('file.open');
    await Promise.resolve();
    await Promise.resolve();
    expect(toastText(store)).toBe('error: Open…: the disk is full');
  });

  it('shows a failure without a message as text', () => {
    const { store, runner } = setUp({
      pageCommands: {
        'file.open': () => {
          throw 'no answer';
        },
      },
    });
    runner.run('file.open');
    expect(toastText(store)).toBe('error: Open…: no answer');
  });

  it('does nothing for an unknown id, and nothing at all while an update installs', () => {
    let installing = false;
    const { store, runner } = setUp({ isInstallingUpdate: () => installing });
    runner.run('no.suchCommand');
    expect(toastText(store)).toBe('');
    installing = true;
    runner.run('tool.text');
    expect(store.editor.tool()).toBe('bond');
    installing = false;
    runner.run('tool.text');
    expect(store.editor.tool()).toBe('text');
  });

  it('runs engine commands in the engine: panels and the interface toggle', () => {
    const { store, runner } = setUp();
    const panels = () => [store.editor.panelInsets().left, store.editor.panelInsets().right];
    expect(panels()).toEqual([268, 284]);
    runner.run('view.toggleUI');
    expect(panels()).toEqual([16, 16]);
    runner.run('view.toggleRight');
    expect(panels()).toEqual([16, 284]);
    runner.run('view.toggleUI');
    expect(panels()).toEqual([16, 16]);
    runner.run('view.toggleUI');
    expect(panels()).toEqual([268, 284]);
  });
});

describe('menu choices', () => {
  it('drops a menu choice that repeats the keyboard’s command within 250 ms', () => {
    let runs = 0;
    const { runner, advance } = setUp({ pageCommands: { 'file.open': () => void runs++ } });
    runner.noteKeyboardCommand('file.open');
    runner.run('file.open');
    advance(100);
    runner.runMenuCommand('file.open');
    expect(runs).toBe(1);
    advance(200);
    runner.runMenuCommand('file.open');
    expect(runs).toBe(2);
  });

  it('leaves delete and duplicate to a focused text field and runs the other commands', () => {
    let opened = 0;
    const { store, runner } = setUp({ pageCommands: { 'file.open': () => void opened++ } });
    const field = document.createElement('input');
    document.body.append(field);
    field.focus();
    // Something to delete: a bond drawn by a click.
    store.run((editor) => {
      editor.resize(1200, 800);
      editor.pointerDown({ x: 500, y: 400, button: 0, shift: false, alt: false, pan: false, timeMs: 0 });
      editor.pointerUp({ x: 500, y: 400, button: 0, shift: false, alt: false, pan: false, timeMs: 0 });
    });
    const before = store.editor.documentText();
    runner.run('edit.selectAll');
    runner.runMenuCommand('edit.delete');
    expect(store.editor.documentText()).toBe(before);
    runner.runMenuCommand('file.open');
    expect(opened).toBe(1);
  });
});

describe('the keyboard', () => {
  function press(init: KeyboardEventInit, target: EventTarget = window): KeyboardEvent {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  }

  it('runs a shortcut’s command once, marks it for the menu and cancels the browser’s default', () => {
    let opened = 0;
    const { runner, advance } = setUp({ pageCommands: { 'file.open': () => void opened++ } });
    removals.push(installKeyboard(window, stores[0]!, runner));
    const event = press({ code: 'KeyO', key: 'o', ctrlKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(opened).toBe(1);
    advance(50);
    runner.runMenuCommand('file.open');
    expect(opened).toBe(1);
  });

  it.each([
    ['the desktop window starts a new drawing, as its menu shows', true, 1],
    ['a plain browser leaves the key to the browser', false, 0],
  ])('Control+N: %s', (_name, desktopShell, runs) => {
    let started = 0;
    const { store, runner } = setUp({ pageCommands: { 'file.new': () => void started++ } });
    removals.push(installKeyboard(window, store, runner, { desktopShell: () => desktopShell }));
    expect(press({ code: 'KeyN', key: 'n', ctrlKey: true }).defaultPrevented).toBe(desktopShell);
    expect(started).toBe(runs);
  });

  it('leaves a shortcut of a command nobody runs yet to the browser', () => {
    const { runner } = setUp();
    removals.push(installKeyboard(window, stores[0]!, runner));
    expect(press({ code: 'KeyS', key: 's', ctrlKey: true }).defaultPrevented).toBe(false);
  });

  it('picks tools by key, and leaves plain keys typed into a field to the field', () => {
    const { store, runner } = setUp();
    removals.push(installKeyboard(window, store, runner));
    press({ code: 'KeyT', key: 't' });
    expect(store.editor.tool()).toBe('text');
    const field = document.createElement('input');
    document.body.append(field);
    const typed = press({ code: 'KeyE', key: 'e' }, field);
    expect(typed.defaultPrevented).toBe(false);
    expect(store.editor.tool()).toBe('text');
  });
});
