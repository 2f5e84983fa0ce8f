// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { App } from '../src/app/App';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { EditorContext } from '../src/engine/store_hooks';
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

function mount(): { store: EditorStore; canvas: HTMLElement } {
  store = new EditorStore(engine);
  root = document.createElement('div');
  document.body.append(root);
  const current = store;
  act(() => {
    render(
      <EditorContext.Provider value={current}>
        <App />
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

describe('application root', () => {
  it('lays out the canvas with its layers in order and publishes the panel insets', () => {
    const { canvas } = mount();
    const app = root!.querySelector<HTMLElement>('.app')!;
    expect(app.style.getPropertyValue('--inset-left')).toBe('268px');
    expect(app.style.getPropertyValue('--inset-right')).toBe('284px');
    const groups = [...canvas.querySelectorAll('svg.canvas-svg g[class]')].map((g) => g.getAttribute('class'));
    expect(groups).toEqual(['halos', 'scene', 'ghost', 'marks', 'frame']);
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

  it('draws on a click, then drops the hint and marks the title as edited', () => {
    const { canvas } = mount();
    pointer(canvas, 'pointerdown', 200, 150);
    pointer(canvas, 'pointerup', 200, 150);
    expect(canvas.querySelector('g.scene')!.innerHTML).toContain('<line');
    expect(root!.querySelector('.empty')).toBeNull();
    expect(document.title).toBe('Untitled — Edited');
    act(() => store!.run((editor) => editor.undo()));
    expect(canvas.querySelector('g.scene')!.innerHTML).toBe('');
    expect(root!.querySelector('.empty')).not.toBeNull();
    expect(document.title).toBe('Untitled');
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
    act(() => {
      canvas.dispatchEvent(wheel);
    });
    expect(wheel.defaultPrevented).toBe(true);
    const after = store.editor.view();
    expect([after.x - before.x, after.y - before.y]).toEqual([0, 100]);
    expect(canvas.querySelector('svg g')!.getAttribute('transform')).toBe(`translate(${after.x} ${after.y}) scale(1)`);
  });

  it('shows the grab cursor while space is held outside text fields', () => {
    const { canvas } = mount();
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ' }));
    });
    expect(canvas.style.cursor).toBe('grab');
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ' }));
    });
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
