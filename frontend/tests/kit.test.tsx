// @vitest-environment happy-dom
import { render } from 'preact';
import { useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { describe, expect, it, vi } from 'vitest';
import type { EditorStore } from '../src/engine/editor_store';
import { IconButton, SegmentedControl, ToggleSwitch } from '../src/ui/controls';
import { FormulaText, type FormulaRecord } from '../src/ui/FormulaText';
import { Icon } from '../src/ui/Icon';
import { iconNames } from '../src/ui/icons';
import { joinClasses } from '../src/ui/join_classes';
import { PanelSection } from '../src/ui/layout';
import { Popover } from '../src/ui/Popover';
import { RingIcon } from '../src/ui/RingIcon';
import { ringGeometry } from '../src/ui/ring_geometry';
import { Toast } from '../src/ui/Toast';
import { tipPlacement } from '../src/ui/tooltip';
import { freshStore, mount, useUiFixture } from './ui_fixture';

useUiFixture({ withEngine: true });

describe('ring icon', () => {
  it.each([
    ['a square stands on an edge', 4, '14.95,5.05 14.95,14.95 5.05,14.95 5.05,5.05'],
    ['a hexagon has a vertex on top', 6, '10.00,3.00 16.06,6.50 16.06,13.50 10.00,17.00 3.94,13.50 3.94,6.50'],
    ['a pentagon has a vertex on top', 5, '10.00,3.00 16.66,7.84 14.11,15.66 5.89,15.66 3.34,7.84'],
    ['a triangle is larger and lower', 3, '10.00,3.80 16.41,14.90 3.59,14.90'],
    ['an octagon has a flat top edge', 8, '12.68,3.53 16.47,7.32 16.47,12.68 12.68,16.47 7.32,16.47 3.53,12.68 3.53,7.32 7.32,3.53'],
  ])('%s', (_name, sides, points) => {
    expect(ringGeometry(sides, false).points).toBe(points);
  });

  it('shows the size of plain rings of seven and more, and no size on an aromatic one', () => {
    expect(ringGeometry(6, false).label).toBeNull();
    expect(ringGeometry(7, false).label).toBe('7');
    expect(ringGeometry(8, false).label).toBe('8');
    expect(ringGeometry(7, true).label).toBeNull();
  });

  it('draws inner lines on every second edge, at the inner radius, shortened to 72 %', () => {
    const benzene = ringGeometry(6, true);
    expect(benzene.inner).toHaveLength(3);
    expect(benzene.inner[0]).toEqual(['10.53', '5.91', '13.28', '7.49']);
    // Odd rings wrap their last pair to the first vertex.
    expect(ringGeometry(5, true).inner).toHaveLength(3);
    expect(ringGeometry(7, true).inner).toHaveLength(4);
    expect(ringGeometry(3, true).inner).toHaveLength(2);
    expect(ringGeometry(6, false).inner).toHaveLength(0);
  });

  it('renders the polygon, the inner lines and the size text in the icon box', () => {
    const page = mount(
      <>
        <RingIcon sides={7} />
        <RingIcon sides={6} aromatic size={16} />
      </>,
    );
    const [heptagon, benzene] = [...page.querySelectorAll('svg.icon')];
    expect(heptagon!.getAttribute('viewBox')).toBe('0 0 20 20');
    expect(heptagon!.querySelector('text')?.textContent).toBe('7');
    expect(heptagon!.querySelector('text')?.getAttribute('font-weight')).toBe('700');
    expect(benzene!.getAttribute('width')).toBe('16');
    expect(benzene!.querySelectorAll('line')).toHaveLength(3);
    expect(benzene!.querySelector('text')).toBeNull();
  });
});

describe('icons', () => {
  it('has sixty named drawings, each drawing something in the 20 by 20 box', () => {
    expect(iconNames).toHaveLength(60);
    const page = mount(iconNames.map((name) => <Icon key={name} name={name} />));
    const icons = [...page.querySelectorAll('svg.icon')];
    expect(icons).toHaveLength(60);
    for (const icon of icons) {
      expect(icon.getAttribute('viewBox')).toBe('0 0 20 20');
      expect(icon.getAttribute('stroke-width')).toBe('1.5');
      expect(icon.getAttribute('aria-hidden')).toBe('true');
      expect(icon.children.length).toBeGreaterThan(0);
    }
  });

  it('draws an empty box for an unknown name, and the same drawing twice on one page', () => {
    const page = mount(
      <>
        <Icon name="nothing" size={16} />
        <Icon name="plus" />
        <Icon name="plus" />
      </>,
    );
    const [unknown, first, second] = [...page.querySelectorAll('svg.icon')];
    expect(unknown!.getAttribute('width')).toBe('16');
    expect(unknown!.children).toHaveLength(0);
    expect(first!.innerHTML).toBe(second!.innerHTML);
    expect(first!.children).toHaveLength(1);
  });
});

describe('formula text', () => {
  const text = (analysis: FormulaRecord) => {
    const page = mount(<FormulaText analysis={analysis} />);
    return page.querySelector('.formula')!;
  };

  it('writes counts above 1 as subscripts and a charge as a superscript with the minus sign', () => {
    const formula = text({ parts: [{ el: 'C', n: 1 }, { el: 'O', n: 3 }], charge: -2 });
    expect(formula.textContent).toBe('CO32\u2212');
    expect([...formula.querySelectorAll('sub')].map((s) => s.textContent)).toEqual(['3']);
    expect(formula.querySelector('sup')?.textContent).toBe('2\u2212');
  });

  it.each([
    ['+1 shows "+"', 1, '+'],
    ['−1 shows the minus sign alone', -1, '\u2212'],
    ['+3 shows "3+"', 3, '3+'],
  ])('charge %s', (_name, charge, shown) => {
    expect(text({ parts: [{ el: 'N', n: 1 }], charge }).querySelector('sup')?.textContent).toBe(shown);
  });

  it('raises isotopes before their symbol and sets repeat units in parentheses with an italic label', () => {
    const formula = text({
      parts: [{ el: 'C', n: 1, isotope: 13 }],
      charge: 0,
      repeats: [{ parts: [{ el: 'C', n: 2 }, { el: 'H', n: 4 }], charge: 1, label: 'n' }],
    });
    expect(formula.firstElementChild?.innerHTML).toBe('<sup>13</sup>C');
    const unit = formula.querySelector('.formula-unit')!;
    expect(unit.textContent).toBe('(C2H4+)n');
    expect(unit.querySelector('sub:last-child > i')?.textContent).toBe('n');
  });
});

describe('popover', () => {
  function Anchored({ onClose }: { onClose: () => void }) {
    const [open, setOpen] = useState(true);
    return (
      <div class="anchor">
        <button type="button" class="opener" onClick={() => setOpen(!open)} />
        <Popover
          open={open}
          onClose={() => {
            onClose();
            setOpen(false);
          }}
          className="popover-down popover-menu"
        >
          <button type="button" class="inside" />
        </Popover>
      </div>
    );
  }

  function press(target: Element) {
    act(() => {
      target.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true }));
    });
  }

  it('is a dialog with its classes while open, and closes on a press outside its anchor', () => {
    const onClose = vi.fn();
    const page = mount(
      <>
        <div class="elsewhere" />
        <Anchored onClose={onClose} />
      </>,
    );
    const panel = page.querySelector('.popover')!;
    expect(panel.getAttribute('role')).toBe('dialog');
    expect(panel.className).toBe('popover popover-down popover-menu');
    press(page.querySelector('.inside')!);
    expect(onClose).not.toHaveBeenCalled();
    press(page.querySelector('.elsewhere')!);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(page.querySelector('.popover')).toBeNull();
    // Closed, it no longer listens.
    press(page.querySelector('.elsewhere')!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('leaves a press on its opening button to the button, whose toggle closes it', () => {
    const onClose = vi.fn();
    const page = mount(<Anchored onClose={onClose} />);
    const opener = page.querySelector<HTMLButtonElement>('.opener')!;
    press(opener);
    act(() => opener.click());
    expect(onClose).not.toHaveBeenCalled();
    expect(page.querySelector('.popover')).toBeNull();
  });

  it('takes Escape before every other handler of the page and closes', () => {
    const others = vi.fn();
    window.addEventListener('keydown', others);
    document.addEventListener('keydown', others, true);
    const onClose = vi.fn();
    const page = mount(<Anchored onClose={onClose} />);
    const later = vi.fn();
    window.addEventListener('keydown', later, true);
    const escape = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    act(() => {
      page.querySelector('.inside')!.dispatchEvent(escape);
    });
    window.removeEventListener('keydown', others);
    document.removeEventListener('keydown', others, true);
    window.removeEventListener('keydown', later, true);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(others).not.toHaveBeenCalled();
    expect(later).not.toHaveBeenCalled();
    expect(escape.defaultPrevented).toBe(true);
  });

  it('lets other keys through', () => {
    const onClose = vi.fn();
    const page = mount(<Anchored onClose={onClose} />);
    const others = vi.fn();
    window.addEventListener('keydown', others);
    act(() => {
      page.querySelector('.inside')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }));
    });
    window.removeEventListener('keydown', others);
    expect(others).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('controls', () => {
  it('carry their tip as tooltip and accessible label, keeping the two spaces before the key', () => {
    const page = mount(<IconButton tip="Light appearance  ⇧⌘L" tipSide="bottom" active onClick={() => {}} className="theme" />);
    const button = page.querySelector('button')!;
    expect(button.className).toBe('icon-button on theme');
    expect(button.dataset['tip']).toBe('Light appearance  ⇧⌘L');
    expect(button.getAttribute('aria-label')).toBe('Light appearance  ⇧⌘L');
    expect(button.dataset['tipSide']).toBe('bottom');
    expect(button.getAttribute('aria-pressed')).toBe('true');
  });

  it('segmented control reports a click on the chosen segment too', () => {
    const onChange = vi.fn();
    const page = mount(
      <SegmentedControl
        options={[{ value: 'transparent', label: 'Clear' }, { value: 'white', label: 'White', tip: 'White ground' }, { value: 3 as never }]}
        value="transparent"
        onChange={onChange}
        compact
      />,
    );
    const group = page.querySelector('.segmented.compact')!;
    expect(group.getAttribute('role')).toBe('group');
    const segments = [...group.querySelectorAll<HTMLButtonElement>('.segment')];
    expect(segments.map((s) => s.textContent)).toEqual(['Clear', 'White', '3']);
    expect(segments.map((s) => s.getAttribute('aria-pressed'))).toEqual(['true', 'false', 'false']);
    expect(segments[1]!.dataset['tip']).toBe('White ground');
    act(() => segments[0]!.click());
    act(() => segments[1]!.click());
    expect(onChange.mock.calls).toEqual([['transparent'], ['white']]);
  });

  it('toggle switch reports the opposite value', () => {
    const onChange = vi.fn();
    const page = mount(<ToggleSwitch value label="Check automatically" onChange={onChange} />);
    const toggle = page.querySelector<HTMLButtonElement>('[role="switch"]')!;
    expect(toggle.className).toBe('toggle on');
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    expect(toggle.children).toHaveLength(1);
    act(() => toggle.click());
    expect(onChange).toHaveBeenCalledWith(false);
  });

  it('panel sections show a head only with a title or an action', () => {
    const page = mount(
      <>
        <PanelSection title="Atoms">a</PanelSection>
        <PanelSection>b</PanelSection>
      </>,
    );
    const [titled, plain] = [...page.querySelectorAll('.section')];
    expect(titled!.querySelector('.section-head')?.textContent).toBe('Atoms');
    expect(plain!.querySelector('.section-head')).toBeNull();
  });

  it('joinClasses drops empty and false names', () => {
    expect(joinClasses('choice', false, '', undefined, 'on', null, 'wide')).toBe('choice on wide');
  });
});

describe('tip placement', () => {
  const view = { width: 1000, height: 700 };
  const tip = { width: 180, height: 24 };
  it.each([
    ['centred where it fits', { left: 500, top: 300, width: 32, height: 32 }, 'above', { align: 'center', side: 'above' }],
    ['at the left edge it starts at the control', { left: 16, top: 12, width: 32, height: 32 }, 'below', { align: 'start', side: 'below' }],
    ['at the right edge it ends at the control', { left: 960, top: 12, width: 32, height: 32 }, 'below', { align: 'end', side: 'below' }],
    ['a control whose centre is just far enough keeps it centred', { left: 78, top: 300, width: 32, height: 32 }, 'above', { align: 'center', side: 'above' }],
    ['at the top it goes below', { left: 500, top: 8, width: 32, height: 28 }, 'above', { align: 'center', side: 'below' }],
    ['at the bottom it goes above', { left: 500, top: 660, width: 32, height: 32 }, 'below', { align: 'center', side: 'above' }],
    ['without room on either side it stays', { left: 500, top: 10, width: 32, height: 680 }, 'above', { align: 'center', side: 'above' }],
    ['in a corner both', { left: 4, top: 660, width: 32, height: 32 }, 'below', { align: 'start', side: 'above' }],
  ] as const)('%s', (_name, control, side, placement) => {
    expect(tipPlacement(control, tip, side, view)).toEqual(placement);
  });
});

describe('toast', () => {
  function mountToast(): { store: EditorStore; toast: () => Element | null } {
    const store = freshStore();
    const root = mount(<Toast />, store);
    return { store, toast: () => root.querySelector('.toast') };
  }

  it('shows nothing without a notice, then the notice in its tone', () => {
    const { store, toast: shown } = mountToast();
    expect(shown()).toBeNull();
    act(() => store.showToast('Saved'));
    const toast = shown()!;
    expect(toast.className).toBe('toast info');
    expect(toast.getAttribute('role')).toBe('status');
    expect(toast.textContent).toBe('Saved');
    expect(toast.querySelector('svg')).toBeNull();
  });

  it('shows an error with a 16 px warning icon before its text, as a new element for each notice', () => {
    const { store, toast: shown } = mountToast();
    act(() => store.showToast('Saved'));
    const first = shown();
    act(() => store.showToast('Export failed: the disk is full.', 'error'));
    const error = shown()!;
    expect(error).not.toBe(first);
    expect(error.className).toBe('toast error');
    const icon = error.firstElementChild!;
    expect(icon.matches('svg.icon')).toBe(true);
    expect(icon.getAttribute('width')).toBe('16');
    const warning = document.createElement('div');
    render(<Icon name="warning" />, warning);
    expect(icon.innerHTML).toBe(warning.querySelector('svg')!.innerHTML);
    expect(error.textContent).toBe('Export failed: the disk is full.');
    act(() => store.showToast('Export failed: the disk is full.', 'error'));
    expect(shown()).not.toBe(error);
    expect(shown()?.textContent).toBe('Export failed: the disk is full.');
  });
});
