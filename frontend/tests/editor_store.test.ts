import type { PointerEventRecord } from '@quorix-wasm/quorix_engine.js';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { EditorStore, type FieldName } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { engineBinary } from './engine_fixture';

let engine: Engine;
const stores: EditorStore[] = [];

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});

afterEach(() => {
  for (const store of stores.splice(0)) store.dispose();
  vi.useRealTimers();
});

function newStore(options: ConstructorParameters<typeof EditorStore>[1] = {}): EditorStore {
  const store = new EditorStore(engine, options);
  stores.push(store);
  return store;
}

function at(x: number, y: number, timeMs = 0, extra: Partial<PointerEventRecord> = {}): PointerEventRecord {
  return { x, y, button: 0, shift: false, alt: false, pan: false, timeMs, ...extra };
}

interface DocAtom {
  x: number;
  y: number;
  el: string;
}
function atoms(store: EditorStore): DocAtom[] {
  const file = JSON.parse(store.editor.documentText()) as { document: { atoms: Record<string, DocAtom> } };
  return Object.values(file.document.atoms);
}

/** Counts the calls of one listener per field. */
function listen(store: EditorStore, fields: FieldName[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const field of fields) {
    counts[field] = 0;
    store.subscribe([field], () => (counts[field] = (counts[field] ?? 0) + 1));
  }
  return counts;
}

describe('editor store', () => {
  it('refuses an engine whose store fields are not the page’s', () => {
    const other: Engine = { ...engine, fieldNames: () => ['doc', 'selection'] };
    expect(() => new EditorStore(other)).toThrow("The engine's store fields are not the page's: doc, selection.");
  });

  it('draws a bond on a click on the empty canvas, rising to the right by one bond length', () => {
    const store = newStore();
    store.run((editor) => editor.resize(1200, 800));
    const view = store.editor.view();
    store.run((editor) => editor.pointerDown(at(500, 300)));
    store.run((editor) => editor.pointerUp(at(500, 300, 50)));
    const r = { x: (500 - view.x) / view.zoom, y: (300 - view.y) / view.zoom };
    const [first, second] = atoms(store);
    expect(atoms(store)).toHaveLength(2);
    expect(first).toMatchObject({ x: r.x, y: r.y, el: 'C' });
    expect(second?.x).toBeCloseTo(r.x + 40 * Math.cos(Math.PI / 6), 9);
    expect(second?.y).toBeCloseTo(r.y - 40 * Math.sin(Math.PI / 6), 9);
    expect(store.editor.isDirty()).toBe(true);
  });

  it('tells each listener only about the fields it listens to', () => {
    const store = newStore();
    const counts = listen(store, ['doc', 'view', 'hover', 'ghost', 'tool']);
    store.run((editor) => editor.resize(1000, 700));
    expect(counts).toEqual({ doc: 0, view: 1, hover: 0, ghost: 0, tool: 0 });
    // Hovering the empty canvas with the bond tool previews a bond; the drawing stays.
    store.run((editor) => editor.pointerMove(at(400, 300)));
    expect(counts).toEqual({ doc: 0, view: 1, hover: 0, ghost: 1, tool: 0 });
    // A press and a release: one change of the drawing.
    store.run((editor) => editor.pointerDown(at(400, 300, 1000)));
    store.run((editor) => editor.pointerUp(at(400, 300, 1010)));
    expect(counts['doc']).toBe(1);
    // An engine call that changes nothing tells nobody.
    const before = { ...counts };
    store.run((editor) => editor.setTool('bond'));
    expect(counts).toEqual(before);
    store.run((editor) => editor.setTool('ring'));
    expect(counts['tool']).toBe(1);
  });

  it('tells a listener that subscribed to every field once per run, and stops after its removal', () => {
    const store = newStore();
    const heard = vi.fn();
    const remove = store.subscribe(null, heard);
    store.run((editor) => {
      editor.resize(900, 600);
      editor.setTool('eraser');
    });
    expect(heard).toHaveBeenCalledTimes(1);
    remove();
    store.run((editor) => editor.setTool('bond'));
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it('moves a layer’s revision only when its markup changed', () => {
    const store = newStore();
    const { editor } = store;
    store.run((e) => e.resize(1200, 800));
    const scene = editor.layerRevision('scene');
    const ghost = editor.layerRevision('ghost');
    expect(editor.layerMarkup('ghost')).toBe('');
    store.run((e) => e.pointerMove(at(300, 300)));
    expect(editor.layerRevision('scene')).toBe(scene);
    expect(editor.layerRevision('ghost')).not.toBe(ghost);
    expect(editor.layerMarkup('ghost')).toContain('<line');
    expect(editor.layerRevision('nonsense')).toBe(-1);
    expect(editor.layerMarkup('nonsense')).toBe('');
  });

  it('closes for good when disposed', () => {
    const store = newStore();
    store.dispose();
    store.dispose();
    expect(() => store.run((editor) => editor.undo())).toThrow('The editor is closed.');
  });
});

describe('label text measure', () => {
  const labelled = JSON.stringify({
    format: 'quorix-document',
    version: 1,
    document: {
      version: 1,
      atoms: { a1: { id: 'a1', x: 0, y: 0, el: 'C', charge: 0, label: 'OMe' } },
      bonds: {},
      objects: {},
      seq: 2,
    },
  });

  it('asks the page for each width once, at 100 px in the label font', () => {
    const calls: [string, string][] = [];
    const store = newStore({
      measure: (text, font) => {
        calls.push([text, font]);
        return text.length * 55;
      },
    });
    expect(store.run((editor) => editor.loadDocumentText(labelled, '', 'Methoxy', true))).toBe('');
    const fallback = newStore();
    fallback.run((editor) => editor.loadDocumentText(labelled, '', 'Methoxy', true));
    // The label is laid out with the page's widths, not the fallback ones.
    expect(store.editor.layerMarkup('scene')).not.toBe(fallback.editor.layerMarkup('scene'));
    expect(calls.length).toBeGreaterThan(0);
    for (const [, font] of calls) expect(font).toMatch(/^(italic )?(400|700) 100px 'Helvetica Neue', Helvetica, Arial, sans-serif$/);
    const asked = calls.length;
    // The other theme builds its own scene with the widths already known.
    store.setTheme('light');
    store.editor.layerMarkup('scene');
    expect(calls.length).toBe(asked);
  });

  it('falls back to the engine’s widths when the page answers no number', () => {
    const measured = newStore({ measure: () => Number.NaN });
    const fallback = newStore();
    for (const store of [measured, fallback]) store.run((editor) => editor.loadDocumentText(labelled, '', 'x', true));
    expect(measured.editor.layerMarkup('scene')).toBe(fallback.editor.layerMarkup('scene'));
  });
});

describe('document texts handed to the engine', () => {
  // The engine reads the texts as UTF-8 written into its memory; every code
  // point must arrive, wherever it stands in the text.
  const padding = 'x'.repeat(4000);
  const cases: [string, string][] = [
    ['plain ASCII', 'Boc-NH'],
    ['Greek and a degree sign', 'α-Helix, 25 °C'],
    ['Chinese', '乙醇'],
    ['a code point beyond the BMP', 'ring 🧪 test'],
    ['non-ASCII first', 'é'],
    ['non-ASCII after a long ASCII run', `${padding}→β`],
  ];
  const fileOf = (text: string) =>
    JSON.stringify({
      format: 'quorix-document',
      version: 1,
      document: { atoms: {}, bonds: {}, objects: { o1: { id: 'o1', type: 'text', x: 0, y: 0, text, size: 16 } }, seq: 2 },
    });
  const textIn = (store: EditorStore) =>
    (JSON.parse(store.editor.documentText()) as { document: { objects: Record<string, { text: string }> } }).document.objects.o1?.text;

  it.each(cases)('%s', (_name, text) => {
    const loaded = newStore();
    expect(loaded.run((editor) => editor.loadDocumentText(fileOf(text), '', 'x', true))).toBe('');
    expect(textIn(loaded)).toBe(text);
    const opened = newStore();
    expect(opened.run((editor) => editor.openFile('x.quorix', fileOf(text), '', false))).toBe('');
    expect(textIn(opened)).toBe(text);
    const restored = newStore();
    const session = loaded.editor.sessionRecord(0, false);
    expect(restored.run((editor) => editor.restoreSession(session))).toBe(true);
    expect(textIn(restored)).toBe(text);
  });
});

describe('theme preference', () => {
  function storage(initial: string | null, failing: { read?: boolean; write?: boolean } = {}) {
    const written: [string, string][] = [];
    return {
      written,
      getItem: (key: string) => {
        if (failing.read) throw new Error('denied');
        return key === 'quorix.theme' ? initial : null;
      },
      setItem: (key: string, value: string) => {
        if (failing.write) throw new Error('quota');
        written.push([key, value]);
      },
    };
  }

  it.each([
    ['nothing stored', storage(null), 'dark'],
    ['"light" stored', storage('light'), 'light'],
    ['"dark" stored', storage('dark'), 'dark'],
    ['another letter case', storage('Light'), 'dark'],
    ['another text', storage('sepia'), 'dark'],
    ['a storage that refuses reading', storage('light', { read: true }), 'dark'],
    ['no storage at all', null, 'dark'],
  ])('starts the store with the stored theme: %s', (_name, stored, theme) => {
    expect(newStore({ storage: stored }).editor.theme()).toBe(theme);
  });

  it('writes the theme under "quorix.theme" on every change', () => {
    const stored = storage(null);
    const store = newStore({ storage: stored });
    store.setTheme('light');
    store.setTheme('dark');
    expect(stored.written).toEqual([
      ['quorix.theme', 'light'],
      ['quorix.theme', 'dark'],
    ]);
  });

  it('switches the theme even when the write fails', () => {
    const store = newStore({ storage: storage(null, { write: true }) });
    store.setTheme('light');
    expect(store.editor.theme()).toBe('light');
  });
});

describe('notice timers', () => {
  it('clears an information notice after 2.6 s and an error after 5.2 s', () => {
    vi.useFakeTimers();
    const store = newStore();
    store.showToast('Saved');
    expect(store.editor.toast()).toMatchObject({ shown: true, text: 'Saved', tone: 'info' });
    vi.advanceTimersByTime(2599);
    expect(store.editor.toast().shown).toBe(true);
    vi.advanceTimersByTime(1);
    expect(store.editor.toast().shown).toBe(false);

    store.showToast('Export failed: disk full', 'error');
    vi.advanceTimersByTime(5199);
    expect(store.editor.toast()).toMatchObject({ shown: true, tone: 'error' });
    vi.advanceTimersByTime(1);
    expect(store.editor.toast().shown).toBe(false);
  });

  it('lets a newer notice live its own time: the first one’s timer does not clear it', () => {
    vi.useFakeTimers();
    const store = newStore();
    const heard = vi.fn();
    store.subscribe(['toast'], heard);
    store.showToast('Copied');
    vi.advanceTimersByTime(2000);
    store.showToast('Pasted');
    vi.advanceTimersByTime(2000);
    expect(store.editor.toast()).toMatchObject({ shown: true, text: 'Pasted' });
    vi.advanceTimersByTime(600);
    expect(store.editor.toast().shown).toBe(false);
    expect(heard).toHaveBeenCalledTimes(3);
  });

  it('times a notice the engine showed by itself, as a command’s', () => {
    vi.useFakeTimers();
    const store = newStore();
    const structures = engine.createStructures(store.editor);
    try {
      // Hiding hydrogens in a drawing without any says so.
      store.run(() => structures.runCommand('structure.removeHydrogens'));
      expect(store.editor.toast()).toMatchObject({ shown: true, text: 'No explicit hydrogens to hide.' });
      vi.advanceTimersByTime(2600);
      expect(store.editor.toast().shown).toBe(false);
    } finally {
      structures.delete();
    }
  });

  it('stops the timer with the store', () => {
    vi.useFakeTimers();
    const store = newStore();
    store.showToast('Saved');
    store.dispose();
    expect(() => vi.advanceTimersByTime(3000)).not.toThrow();
  });
});
