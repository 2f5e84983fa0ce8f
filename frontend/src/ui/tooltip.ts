/** Where a tip shows: above the control unless "bottom". */
export type TipSide = 'bottom' | undefined;

/**
 * The attributes of a control's tooltip: the text (name, two spaces, key hint)
 * drawn by the stylesheet from `data-tip`, and the same text as its accessible label.
 */
export function tipAttributes(tip: string | undefined, side?: TipSide): Record<string, string> {
  if (tip === undefined) return {};
  return side ? { 'data-tip': tip, 'aria-label': tip, 'data-tip-side': side } : { 'data-tip': tip, 'aria-label': tip };
}

/** A box in window pixels. */
export interface TipRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Where a tip goes: its horizontal alignment to the control, and its side. */
export interface TipPlacement {
  /** "center" on the control, or from its left edge ("start"), or ending at its right edge ("end"). */
  align: 'center' | 'start' | 'end';
  side: 'above' | 'below';
}

/** The gap between a control and its tip, as the stylesheet draws it. */
export const tipGap = 9;
/** The least room a tip keeps from the window's edges. */
export const tipMargin = 4;

/**
 * Where a tip of the given size stays inside the window: centred on its
 * control where it fits; near a window edge aligned to the control's edge on
 * that side, so it runs inward; on the other side of the control when its own
 * side has no room and the other has.
 */
export function tipPlacement(
  control: TipRect,
  tip: { width: number; height: number },
  side: 'above' | 'below',
  view: { width: number; height: number },
): TipPlacement {
  const centredLeft = control.left + control.width / 2 - tip.width / 2;
  let align: TipPlacement['align'] = 'center';
  if (centredLeft < tipMargin) align = 'start';
  else if (centredLeft + tip.width > view.width - tipMargin) align = 'end';
  const roomAbove = control.top - tipGap - tip.height >= tipMargin;
  const roomBelow = control.top + control.height + tipGap + tip.height <= view.height - tipMargin;
  let placed = side;
  if (side === 'above' && !roomAbove && roomBelow) placed = 'below';
  if (side === 'below' && !roomBelow && roomAbove) placed = 'above';
  return { align, side: placed };
}

function pixels(value: string): number {
  const number = parseFloat(value);
  return Number.isFinite(number) ? number : 0;
}

/** Measures the tip of a control and marks where it goes (`data-tip-align`, `data-tip-place`). */
export function placeTip(win: Window, control: HTMLElement, box: TipRect = control.getBoundingClientRect()): void {
  const tip = win.getComputedStyle(control, '::after');
  // The stylesheet sizes boxes by their border; a content-sized tip adds its padding.
  const padded = tip.boxSizing !== 'border-box';
  const size = {
    width: pixels(tip.width) + (padded ? pixels(tip.paddingLeft) + pixels(tip.paddingRight) : 0),
    height: pixels(tip.height) + (padded ? pixels(tip.paddingTop) + pixels(tip.paddingBottom) : 0),
  };
  if (size.width === 0) return;
  const side = control.getAttribute('data-tip-side') === 'bottom' ? 'below' : 'above';
  const placement = tipPlacement(box, size, side, { width: win.innerWidth, height: win.innerHeight });
  if (placement.align === 'center') control.removeAttribute('data-tip-align');
  else control.setAttribute('data-tip-align', placement.align);
  if (placement.side === side) control.removeAttribute('data-tip-place');
  else control.setAttribute('data-tip-place', placement.side);
}

/**
 * Keeps every tip inside the window: the tip of the control under the
 * pointer is placed before it shows (it waits 0.45 s), again when the control
 * has moved under the pointer, and once more as it starts to show (a panel
 * may have scrolled or slid meanwhile). Answers the removal.
 */
export function installTipPlacement(win: Window): () => void {
  let placed: { control: Element; left: number; top: number } | null = null;
  const follow = (event: PointerEvent) => {
    const target = event.target;
    if (!(target instanceof Element)) return;
    const control = target.closest('[data-tip]');
    if (!(control instanceof HTMLElement)) return;
    const box = control.getBoundingClientRect();
    if (placed && placed.control === control && placed.left === box.left && placed.top === box.top) return;
    placed = { control, left: box.left, top: box.top };
    placeTip(win, control, box);
  };
  // The tip's fade starts once the pointer has rested: the control is placed
  // again then, where it is by that time.
  const showing = (event: TransitionEvent) => {
    const control = event.target;
    if (event.pseudoElement !== '::after' || !(control instanceof HTMLElement) || !control.hasAttribute('data-tip')) return;
    placeTip(win, control);
  };
  win.addEventListener('pointerover', follow, true);
  win.addEventListener('pointermove', follow, true);
  win.addEventListener('transitionstart', showing, true);
  return () => {
    win.removeEventListener('pointerover', follow, true);
    win.removeEventListener('pointermove', follow, true);
    win.removeEventListener('transitionstart', showing, true);
  };
}
