// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { App } from '../src/app/App';
import { CommandRunner, CommandsContext } from '../src/services/commands';
import { labelFontFamily } from '../src/canvas/CanvasView';
import { ServicesContext } from '../src/services/services';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { EditorContext } from '../src/engine/store_hooks';
import { servicesFor } from './app_fixture';
import { engineBinary } from './engine_fixture';

let engine: Engine;
let store: EditorStore | null = null;
let root: HTMLElement | null = null;

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});

afterEach(() => {
  if (root) act(() => render(null, root!));
  root?.remove();
  root = null;
  store?.dispose();
  store = null;
  document.title = '';
});

function mount({ mac = true }: { mac?: boolean } = {}): { store: EditorStore; canvas: HTMLElement } {
  store = new EditorStore(engine);
  store.editor.setMacKeyboard(mac);
  root = document.createElement('div');
  document.body.append(root);
  const current = store;
  act(() => {
    render(
      <EditorContext.Provider value={current}>
        <CommandsContext.Provider value={new CommandRunner(current)}>
          <ServicesContext.Provider value={servicesFor(current)}>
            <App />
          </ServicesContext.Provider>
        </CommandsContext.Provider>
      </EditorContext.Provider>,
      root!,
    );
  });
  return { store: current, canvas: root.querySelector<HTMLElement>('.canvas')! };
}

function pointer(target: Element, type: string, x: number, y: number, init: PointerEventInit = {}) {
  const event = new PointerEvent(type, { clientX: x, clientY: y, button: 0, pointerId: 1, bubbles: true, cancelable: true, ...init });
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}

/** What a layer shows: the markup of every group it draws into, in paint order. */
function shown(canvas: Element, name: string): string {
  return Array.from(canvas.querySelectorAll(`g.${name}`), (g) => g.innerHTML).join('');
}

/** The element holding a layer's SVG elements (what a drag shifts). */
function holderOf(g: Element): HTMLElement {
  return g.closest<HTMLElement>('.canvas > div')!;
}

describe('application root', () => {
  it('lays out the canvas with its layers in order and publishes the panel insets', () => {
    const { canvas } = mount();
    const app = root!.querySelector<HTMLElement>('.app')!;
    expect(app.style.getPropertyValue('--inset-left')).toBe('268px');
    expect(app.style.getPropertyValue('--inset-right')).toBe('284px');
    const groups = [...canvas.querySelectorAll('svg.canvas-svg g[class]')].map((g) => g.getAttribute('class'));
    expect(groups).toEqual(['halos', 'moving-halos', 'hover', 'scene', 'moving', 'dynamic', 'ghost', 'marks', 'frame']);
    expect(canvas.dataset['tool']).toBe('bond');
    expect(canvas.style.cursor).toBe('crosshair');
    expect(document.documentElement.dataset['theme']).toBe('dark');
    expect(document.title).toBe('Untitled');
  });

  it('shows the welcome hint on an empty drawing', () => {
    mount();
    expect(root!.querySelector('.empty-title')?.textContent).toBe('Start with a bond.');
    expect(root!.querySelector('.empty-title em')?.textContent).toBe('bond.');
    expect(root!.querySelector('.empty-sub')?.textContent).toBe('Click anywhere to draw, or let Quorix draw it for you.');
    expect([...root!.querySelectorAll('.empty-keys > span')].map((s) => s.textContent)).toEqual([
      'B Bond',
      'R Ring',
      'C Chain',
      '⌘K Name or SMILES',
    ]);
  });

  it('names the keys of the welcome hint as a keyboard other than a Mac’s does', () => {
    mount({ mac: false });
    expect([...root!.querySelectorAll('.empty-keys kbd')].map((cap) => cap.textContent)).toEqual(['B', 'R', 'C', 'Ctrl', 'K']);
  });

  it('offers the clipboard for the drawing, and leaves a text field its own answer', () => {
    mount();
    const ask = (type: string) => {
      const event = new Event(type, { bubbles: true, cancelable: true });
      document.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const types = ['beforecopy', 'beforecut', 'beforepaste'];
    // Prevented, the web view offers Cut, Copy and Paste with no text selected.
    expect(types.map(ask)).toEqual([true, true, true]);
    const field = document.createElement('input');
    root!.append(field);
    field.focus();
    expect(types.map(ask)).toEqual([false, false, false]);
    const editable = document.createElement('div');
    editable.contentEditable = 'true';
    root!.append(editable);
    editable.focus();
    expect(document.activeElement).toBe(editable);
    expect(types.map(ask)).toEqual([false, false, false]);
    act(() => render(null, root!));
    field.blur();
    editable.blur();
    expect(types.map(ask)).toEqual([false, false, false]);
  });

  it('draws on a click, then drops the hint and marks the title as edited', () => {
    const { canvas } = mount();
    pointer(canvas, 'pointerdown', 200, 150);
    pointer(canvas, 'pointerup', 200, 150);
    expect(shown(canvas, 'scene')).toContain('<line');
    expect(root!.querySelector('.empty')).toBeNull();
    expect(document.title).toBe('Untitled — Edited');
    act(() => store!.run((editor) => editor.undo()));
    expect(shown(canvas, 'scene')).toBe('');
    expect(root!.querySelector('.empty')).not.toBeNull();
    expect(document.title).toBe('Untitled');
  });

  it('drags a selection by shifting its layers, and shows the whole scene again on release', () => {
    const { canvas, store } = mount();
    // Two bonds apart; the first is then selected with a marquee.
    for (const [x, y] of [
      [200, 150],
      [400, 300],
    ] as const) {
      pointer(canvas, 'pointerdown', x, y);
      pointer(canvas, 'pointerup', x, y);
    }
    act(() => {
      store.run((editor) => editor.setTool('select'));
    });
    pointer(canvas, 'pointerdown', 180, 100);
    pointer(canvas, 'pointermove', 260, 170);
    pointer(canvas, 'pointerup', 260, 170);
    const layer = (name: string) => canvas.querySelector<SVGGElement>(`g.${name}`)!;
    const shift = (name: string) => holderOf(layer(name)).style.transform;
    const whole = shown(canvas, 'scene');
    const halos = layer('halos');

    const origin = store.editor.view();
    pointer(canvas, 'pointerdown', 200, 150);
    pointer(canvas, 'pointermove', 220, 160);
    const scene = layer('scene');
    const moving = layer('moving');
    // The first bond where it was at the press, the second where it stays.
    expect(moving.innerHTML).toContain('x1="200" y1="150" x2="234.64" y2="130"');
    expect(scene.innerHTML).toContain('x1="400" y1="300" x2="434.64" y2="280"');
    expect(whole).toContain('M200 150L234.64 130M400 300L434.64 280');
    expect(layer('moving-halos')).toBe(halos);
    expect(halos.innerHTML).toContain('halo-atom');
    expect(shift('moving')).toBe('translate(20px, 10px)');
    expect(shift('moving-halos')).toBe('translate(20px, 10px)');
    expect(shift('scene')).toBe('');

    pointer(canvas, 'pointermove', 250, 170);
    expect(layer('moving')).toBe(moving);
    expect(layer('scene')).toBe(scene);
    expect(shift('moving')).toBe('translate(50px, 20px)');
    pointer(canvas, 'pointerup', 250, 170);
    expect(store.editor.view()).toEqual(origin);
    // Both bonds in the scene, the first where the drag left it.
    expect(shown(canvas, 'scene')).toContain('d="M250 170L284.64 150M400 300L434.64 280"');
    for (const name of ['moving', 'moving-halos', 'dynamic']) expect(shown(canvas, name)).toBe('');
    for (const name of ['moving', 'moving-halos', 'scene']) expect(shift(name)).toBe('');
    expect(layer('halos').innerHTML).toContain('halo-atom');
  });

  it('drags a whole drawing without writing its markup again', () => {
    const { canvas, store } = mount();
    pointer(canvas, 'pointerdown', 200, 150);
    pointer(canvas, 'pointerup', 200, 150);
    act(() => {
      store.run((editor) => editor.setTool('select'));
    });
    pointer(canvas, 'pointerdown', 100, 50);
    pointer(canvas, 'pointermove', 300, 250);
    pointer(canvas, 'pointerup', 300, 250);
    const scene = canvas.querySelector<SVGGElement>('g.scene')!;
    const holder = holderOf(scene);
    const markup = shown(canvas, 'scene');
    expect(markup).toContain('<line');
    const written = new MutationObserver(() => {});
    written.observe(holder, { childList: true, subtree: true, characterData: true });

    pointer(canvas, 'pointerdown', 200, 150);
    for (let i = 1; i <= 5; i++) pointer(canvas, 'pointermove', 200 + 10 * i, 150);
    expect(canvas.querySelector('g.moving')).toBe(scene);
    expect(shown(canvas, 'moving')).toBe(markup);
    expect(holder.style.transform).toBe('translate(50px, 0px)');
    expect(shown(canvas, 'scene')).toBe('');
    expect(written.takeRecords()).toEqual([]);
    act(() => {
      store.run((editor) => editor.cancel());
    });
    expect(canvas.querySelector('g.scene')).toBe(scene);
    expect(shown(canvas, 'scene')).toBe(markup);
    expect(holder.style.transform).toBe('');
    expect(written.takeRecords()).toEqual([]);
    pointer(canvas, 'pointerup', 250, 150);
  });

  it('writes only the chunks of the drawing that an edit changed, and the undo puts them back', () => {
    const { canvas, store } = mount();
    // 80 benzene rings with a chain each: 800 atoms and bonds, four chunks of each.
    const atoms: Record<string, object> = {};
    const bonds: Record<string, object> = {};
    for (let k = 0; k < 80; k++) {
      for (let i = 0; i < 10; i++) {
        const ring = i < 6;
        const x = (k % 10) * 200 + (ring ? 40 * Math.cos((i * Math.PI) / 3) : 40 + (i - 5) * 35);
        const y = Math.floor(k / 10) * 150 + (ring ? 40 * Math.sin((i * Math.PI) / 3) : i % 2 ? -20 : 0);
        atoms[`a${k}_${i}`] = { id: `a${k}_${i}`, x, y, el: i === 9 ? 'O' : 'C', charge: 0 };
        const other = ring ? `a${k}_${(i + 1) % 6}` : `a${k}_${i === 6 ? 0 : i - 1}`;
        bonds[`b${k}_${i}`] = { id: `b${k}_${i}`, a: `a${k}_${i}`, b: other, order: ring && i % 2 === 0 ? 2 : 1, stereo: 'none' };
      }
    }
    const text = JSON.stringify({ format: 'quorix-document', version: 1, document: { version: 1, atoms, bonds, objects: {}, seq: 2000 } });
    act(() => {
      store.run((editor) => editor.loadDocumentText(text, '', 'rings', true));
    });
    // Each chunk in an SVG element of its own, by group; each chunk by its first element, which stays the same
    // node unless the chunk is written again.
    const chunkElements = (group: number) => Array.from(canvas.querySelectorAll(`svg[data-group="${group}"] g.scene > g`));
    const chunks = () => [0, 1, 2].map((group) => chunkElements(group).map((chunk) => chunk.firstElementChild));
    const before = chunks();
    const markup = shown(canvas, 'scene');
    expect(before.map((group) => group.length)).toEqual([4, 4, 0]);
    // In paint order: the bonds' chunks, then the labels'; each under the view transform, labels in their font.
    expect(Array.from(canvas.querySelectorAll('g.scene > g'))).toEqual([...chunkElements(0), ...chunkElements(1)]);
    const view = store.editor.view();
    for (const chunk of [...chunkElements(0), ...chunkElements(1)]) {
      expect(chunk.parentElement!.parentElement!.getAttribute('transform')).toBe(`translate(${view.x} ${view.y}) scale(${view.zoom})`);
      expect(chunk.parentElement!.getAttribute('font-family')).toBe(labelFontFamily);
    }

    // A bond-tool click on the hydroxy oxygen of the 41st molecule grows a bond from it: its label turns from OH to O.
    const { x, y, zoom } = store.editor.view();
    const atom = atoms['a40_9'] as { x: number; y: number };
    pointer(canvas, 'pointerdown', atom.x * zoom + x, atom.y * zoom + y);
    pointer(canvas, 'pointerup', atom.x * zoom + x, atom.y * zoom + y);
    expect(Object.keys(JSON.parse(store.editor.documentText()).document.bonds)).toHaveLength(801);
    // The same elements as the whole markup written afresh.
    const fresh = document.createElementNS('http://www.w3.org/2000/svg', 'g');
    fresh.innerHTML = store.editor.layerMarkup('scene');
    expect(shown(canvas, 'scene')).toBe(Array.from(fresh.querySelectorAll(':scope > g > g'), (chunk) => chunk.outerHTML).join(''));
    const after = chunks();
    // Written again: the chunk of its label (the second) and the last chunk of bonds, which takes the new
    // bond. Its old bond is clipped at the O as before, and the new bare carbon draws no label.
    const kept = after.map((group, g) => group.map((chunk, i) => chunk === before[g]![i]));
    expect(kept).toEqual([
      [true, true, true, false],
      [true, false, true, true],
      [],
    ]);

    act(() => {
      store.run((editor) => editor.undo());
    });
    expect(shown(canvas, 'scene')).toBe(markup);
    expect(chunks()[0]![0]).toBe(before[0]![0]);
  });

  it('follows the theme on the root element', () => {
    const { store } = mount();
    act(() => store.setTheme('light'));
    expect(document.documentElement.dataset['theme']).toBe('light');
  });

  it('scrolls the drawing on a plain wheel and keeps the page from scrolling itself', () => {
    const { canvas, store } = mount();
    const before = store.editor.view();
    const wheel = new WheelEvent('wheel', { deltaY: -100, bubbles: true, cancelable: true });
    // The wheel lands on the surface laid over the drawing.
    act(() => {
      canvas.querySelector('.canvas-input')!.dispatchEvent(wheel);
    });
    expect(wheel.defaultPrevented).toBe(true);
    const after = store.editor.view();
    expect([after.x - before.x, after.y - before.y]).toEqual([0, 100]);
    expect(canvas.querySelector('svg g')!.getAttribute('transform')).toBe(`translate(${after.x} ${after.y}) scale(1)`);
  });

  it('shows the grab cursor while space is held outside text fields', async () => {
    const { canvas } = mount();
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ' }));
    });
    await Promise.resolve();
    expect(canvas.style.cursor).toBe('grab');
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ' }));
    });
    await Promise.resolve();
    expect(canvas.style.cursor).toBe('crosshair');
    // Space typed into a field is the field's.
    const input = document.createElement('input');
    root!.append(input);
    act(() => {
      input.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ', bubbles: true }));
    });
    await Promise.resolve();
    expect(canvas.style.cursor).toBe('crosshair');
  });

  it('suppresses the context menu except in text fields', () => {
    const { canvas } = mount();
    const onCanvas = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    canvas.dispatchEvent(onCanvas);
    const input = document.createElement('input');
    root!.append(input);
    const inField = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    input.dispatchEvent(inField);
    expect([onCanvas.defaultPrevented, inField.defaultPrevented]).toEqual([true, false]);
  });
});
