// @vitest-environment happy-dom
// The dock drawn from a view model written by hand: the engine's own dock
// and table calls are stood in for on the editor object.
import type { EngineEditor } from '@quorix-wasm/quorix_engine.js';
import { act } from 'preact/test-utils';
import { describe, expect, it } from 'vitest';
import type { DockItem, DockModel, PeriodicCell } from '../src/ui/dock_model';
import { ToolDock } from '../src/ui/ToolDock';
import { freshStore, mount, useUiFixture } from './ui_fixture';

useUiFixture({ withEngine: true });
let root: HTMLElement | null = null;

const tools: DockModel['tools'] = [
  { id: 'select', name: 'Select', tip: 'Select  V', on: false, pressed: false, picture: { icon: 'select' } },
  { id: 'hand', name: 'Pan', tip: 'Pan  H', on: false, pressed: false, picture: { icon: 'hand' } },
  { gap: true },
  { id: 'bond', name: 'Bond', tip: 'Bond  B', on: true, pressed: true, picture: { icon: 'bondDouble' } },
  { id: 'ring', name: 'Ring', tip: 'Ring  R', on: false, pressed: false, picture: { ring: 6, aromatic: true } },
  { id: 'atom', name: 'Element', tip: 'Element  A', on: false, pressed: false, picture: { text: 'Fe' } },
  { id: 'charge', name: 'Charge', tip: 'Charge  +', on: false, pressed: false, picture: { charge: 'minus' } },
];

const bondOptions: DockItem[] = [
  { choice: { tip: 'Single  1', on: false, wide: false, patch: '{"bond":{"order":1,"stereo":"none"}}', picture: { icon: 'bondSingle' } } },
  { choice: { tip: 'Double  2', on: true, wide: false, patch: '{"bond":{"order":2,"stereo":"none"}}', picture: { icon: 'bondDouble' } } },
  { divider: true },
  { choice: { tip: 'Wedge', on: false, wide: false, patch: '{"bond":{"order":1,"stereo":"wedge"}}', picture: { icon: 'bondWedge' } } },
];

const cells: PeriodicCell[] = [
  { symbol: 'H', name: 'Hydrogen', z: 1, row: 1, col: 1, category: 'nonmetal', weight: '1.008' },
  { symbol: 'C', name: 'Carbon', z: 6, row: 2, col: 14, category: 'nonmetal', weight: '12.011' },
  { symbol: 'Fe', name: 'Iron', z: 26, row: 4, col: 8, category: 'transition', weight: '55.845' },
  { symbol: 'Tc', name: 'Technetium', z: 43, row: 5, col: 7, category: 'transition', weight: '97' },
  { symbol: 'Ce', name: 'Cerium', z: 58, row: 9, col: 4, category: 'lanthanide', weight: '140.116' },
];

/** Mounts the dock over a real editor whose dock and table calls answer `model` and `cells`; records calls. */
function mountDock(model: DockModel) {
  const store = freshStore();
  const editor = store.editor;
  const calls: string[] = [];
  const realSetTool = editor.setTool.bind(editor);
  const realSetOptions = editor.setOptions.bind(editor);
  const realClearGhost = editor.clearGhost.bind(editor);
  const stand = editor as unknown as Record<string, unknown>;
  const view = { model };
  stand['dockJson'] = () => JSON.stringify(view.model);
  stand['periodicTable'] = () => JSON.stringify(cells);
  stand['finishEditing'] = () => calls.push('finishEditing');
  stand['setTool'] = (id: string) => (calls.push(`setTool ${id}`), realSetTool(id));
  stand['setOptions'] = (patch: string) => (calls.push(`setOptions ${patch}`), realSetOptions(patch));
  stand['clearGhost'] = () => (calls.push('clearGhost'), realClearGhost());
  root = mount(<ToolDock />, store);
  return {
    calls,
    store,
    /** Shows another model, as the engine would after a change of the tool, the options or placing. */
    show(next: DockModel, change: (editor: EngineEditor) => unknown) {
      view.model = next;
      act(() => {
        store.run(change);
      });
    },
    click(element: Element | null | undefined) {
      if (!element) throw new Error('Nothing to click.');
      act(() => {
        element.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
        (element as HTMLElement).click();
      });
    },
  };
}

const q = <T extends Element = HTMLElement>(selector: string) => root!.querySelector<T>(selector);
const qa = <T extends Element = HTMLElement>(selector: string) => [...root!.querySelectorAll<T>(selector)];

describe('tool dock', () => {
  it('shows the tools with their gaps, tips, names and pictures, the current one on and pressed', () => {
    mountDock({ placing: null, tools, options: { tool: 'bond', items: bondOptions } });
    const dock = q('.dock-wrap > nav.dock')!;
    expect(dock.getAttribute('aria-label')).toBe('Tools');
    expect([...dock.children].map((c) => c.className)).toEqual(['tool', 'tool', 'dock-gap', 'tool on', 'tool', 'tool', 'tool']);
    const buttons = qa('.dock .tool');
    expect(buttons.map((b) => b.dataset['tip'])).toEqual(['Select  V', 'Pan  H', 'Bond  B', 'Ring  R', 'Element  A', 'Charge  +']);
    expect(buttons.map((b) => b.getAttribute('aria-label'))).toEqual(['Select', 'Pan', 'Bond', 'Ring', 'Element', 'Charge']);
    expect(buttons.map((b) => b.getAttribute('aria-pressed'))).toEqual(['false', 'false', 'true', 'false', 'false', 'false']);
    const ring = buttons[3]!.querySelector('svg')!;
    expect(ring.querySelectorAll('polygon')).toHaveLength(1);
    expect(ring.querySelectorAll('line')).toHaveLength(3);
    expect(buttons[4]!.querySelector('.tool-el')?.textContent).toBe('Fe');
    expect(buttons[5]!.querySelector('.tool-charge > svg.icon')?.getAttribute('width')).toBe('13');
  });

  it('applies an open inline edit, then switches tools on a click', () => {
    const dock = mountDock({ placing: null, tools, options: null });
    dock.click(qa('.dock .tool')[3]);
    expect(dock.calls).toEqual(['finishEditing', 'setTool ring']);
    expect(dock.store.editor.tool()).toBe('ring');
  });

  it('sets an option and clears the preview on a choice, marking choices on as the model says', () => {
    const dock = mountDock({ placing: null, tools, options: { tool: 'bond', items: bondOptions } });
    const bar = q('.dock-wrap > .options')!;
    expect(bar.nextElementSibling?.matches('.dock')).toBe(true);
    expect([...bar.children].map((c) => c.className)).toEqual(['choice', 'choice on', 'options-gap', 'choice']);
    const choices = qa('.options .choice');
    expect(choices.map((c) => c.dataset['tip'])).toEqual(['Single  1', 'Double  2', 'Wedge']);
    expect(choices.map((c) => c.getAttribute('aria-label'))).toEqual(['Single  1', 'Double  2', 'Wedge']);
    dock.click(choices[2]);
    expect(dock.calls).toEqual(['setOptions {"bond":{"order":1,"stereo":"wedge"}}', 'clearGhost']);
    expect(JSON.parse(dock.store.editor.optionsJson()).bond).toEqual({ order: 1, stereo: 'wedge' });
  });

  it('shows the placing hint in place of the options, and the dimmed hint of the bracket tool', () => {
    const dock = mountDock({ placing: 'Benzene', tools, options: { tool: 'bond', items: bondOptions } });
    const hint = q('.dock-wrap > .options.hint')!;
    expect(hint.textContent).toBe('Click to place Benzene⌥ click to keep placing · Esc to cancel');
    expect(hint.querySelector('b')?.textContent).toBe('Benzene');
    expect(hint.querySelector('.hint-dim')?.textContent).toBe('⌥ click to keep placing · Esc to cancel');
    expect(q('.options .choice')).toBeNull();

    dock.show(
      {
        placing: null,
        tools,
        options: {
          tool: 'bracket',
          items: [
            { choice: { tip: 'Square brackets  [', on: true, wide: false, patch: '{"bracketStyle":"square"}', picture: { text: '[ ]' } } },
            { hint: 'Click a bond, then another, for a repeat unit · Drag to bracket a region' },
          ],
        },
      },
      (editor) => editor.setTool('bracket'),
    );
    expect(q('.options .choice .choice-el')?.textContent).toBe('[ ]');
    expect(q('.options .options-hint')?.textContent).toBe('Click a bond, then another, for a repeat unit · Drag to bracket a region');
  });

  it('draws orbital fills as circles left open, shaded and filled', () => {
    const fill = (fill: 'hollow' | 'shaded' | 'solid'): DockItem => ({
      choice: { tip: fill, on: false, wide: false, patch: `{"orbitalFill":"${fill}"}`, picture: { fill } },
    });
    mountDock({ placing: null, tools, options: { tool: 'orbital', items: [fill('hollow'), fill('shaded'), fill('solid')] } });
    const circles = qa<SVGCircleElement>('.options .choice circle');
    expect(circles.map((c) => [c.getAttribute('r'), c.getAttribute('fill'), c.getAttribute('fill-opacity')])).toEqual([
      ['5.5', 'none', null],
      ['5.5', 'currentColor', '0.35'],
      ['5.5', 'currentColor', null],
    ]);
  });
});

describe('periodic table choice and picker', () => {
  const atomOptions = (symbol: string, outside: boolean): DockModel => ({
    placing: null,
    tools,
    options: {
      tool: 'atom',
      items: [
        { choice: { tip: 'C', on: symbol === 'C', wide: false, patch: '{"element":"C"}', picture: { text: 'C' } } },
        { divider: true },
        { periodic: { symbol, outside } },
      ],
    },
  });

  it('shows an element outside the quick list wide and on, else the table icon', () => {
    const dock = mountDock(atomOptions('Fe', true));
    const choice = q('.options-anchor > .choice')!;
    expect(choice.className).toBe('choice on wide');
    expect(choice.dataset['tip']).toBe('Periodic table');
    expect(choice.textContent).toBe('Fe');
    dock.show(atomOptions('C', false), (editor) => editor.setOptions('{"element":"C"}'));
    const plain = q('.options-anchor > .choice')!;
    expect(plain.className).toBe('choice');
    expect(plain.querySelector('svg.icon rect')).not.toBeNull();
  });

  it('opens the table above the bar, places the cells on the grid and names the shown element in the foot', () => {
    const dock = mountDock(atomOptions('Fe', true));
    dock.click(q('.options-anchor > .choice'));
    const popover = q('.options-anchor > .popover')!;
    expect(popover.className).toBe('popover popover-up popover-table');
    const cellsShown = qa('.ptable-grid > .ptable-cell');
    expect(cellsShown.map((c) => c.className)).toEqual([
      'ptable-cell fam-nonmetal',
      'ptable-cell fam-nonmetal',
      'ptable-cell fam-transition on',
      'ptable-cell fam-transition',
      'ptable-cell fam-lanthanide',
    ]);
    const cerium = cellsShown[4]!;
    expect(cerium.getAttribute('aria-label')).toBe('Cerium');
    expect([cerium.style.gridRow, cerium.style.gridColumn]).toEqual(['9', '4']);
    const foot = () => [...q('.ptable-foot')!.children].map((c) => `${c.className}:${c.textContent}`);
    expect(foot()).toEqual(['ptable-z:26', 'ptable-name:Iron', 'ptable-mass:55.845']);
    act(() => {
      cellsShown[3]!.dispatchEvent(new PointerEvent('pointerenter'));
    });
    expect(foot()).toEqual(['ptable-z:43', 'ptable-name:Technetium', 'ptable-mass:97']);
    act(() => {
      q('.ptable-grid')!.dispatchEvent(new PointerEvent('pointerleave'));
    });
    expect(foot()[1]).toBe('ptable-name:Iron');
    act(() => cellsShown[1]!.focus());
    expect(foot()[1]).toBe('ptable-name:Carbon');
  });

  it('says "Pick an element" with nothing to show', () => {
    const dock = mountDock(atomOptions('Xx', true));
    dock.click(q('.options-anchor > .choice'));
    expect(q('.ptable-foot')?.textContent).toBe('Pick an element');
  });

  it('clears the preview on opening, then sets the picked element, clears the preview again and closes', () => {
    const dock = mountDock(atomOptions('Fe', true));
    dock.click(q('.options-anchor > .choice'));
    expect(dock.calls).toEqual(['clearGhost']);
    dock.click(qa('.ptable-cell')[1]);
    expect(dock.calls).toEqual(['clearGhost', 'setOptions {"element":"C"}', 'clearGhost']);
    expect(JSON.parse(dock.store.editor.optionsJson()).element).toBe('C');
    expect(q('.popover')).toBeNull();
  });

  it('closes from its own button, and starts closed again after a tool change', () => {
    const dock = mountDock(atomOptions('Fe', true));
    const choice = q('.options-anchor > .choice')!;
    dock.click(choice);
    expect(q('.popover')).not.toBeNull();
    dock.click(choice);
    expect(q('.popover')).toBeNull();

    dock.click(choice);
    dock.show({ placing: null, tools, options: { tool: 'bond', items: bondOptions } }, (editor) => editor.setTool('select'));
    expect(q('.options-anchor')).toBeNull();
    dock.show(atomOptions('Fe', true), (editor) => editor.setTool('atom'));
    expect(q('.popover')).toBeNull();
  });
});
