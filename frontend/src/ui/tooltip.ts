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
