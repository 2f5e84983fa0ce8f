// How a number field shows its value and reads what was typed.

/** The value rounded to `precision` decimals, written without trailing zeros; empty for null. */
export function numberFieldText(value: number | null, precision: number): string {
  if (value === null || !Number.isFinite(value)) return '';
  const scale = 10 ** precision;
  const rounded = Math.round(value * scale) / scale;
  // Math.round answers -0 for small negatives; it shows as "0".
  return String(rounded === 0 ? 0 : rounded);
}

// A number at the start of the text: sign, then digits with separators.
const leading = /^(\s*[+-]?)([\d.,]*)([\s\S]*)$/;
// Commas that group thousands: "1,000", "12,345,678", "1,000.5".
const grouped = /^[1-9]\d{0,2}(,\d{3})+(\.\d*)?$/;

/**
 * Reads a typed number from the start of the text; anything after it (a unit)
 * is ignored. A comma is the decimal point ("1,25" is 1.25) unless every comma
 * is followed by exactly three digits after a group of one to three digits,
 * when the commas group thousands ("1,000" is 1000). Other mixes of commas and
 * points are refused rather than guessed. Answers null when no finite number
 * can be read.
 */
export function readNumberText(text: string): number | null {
  const [, sign = '', lead = '', rest = ''] = leading.exec(text) ?? [];
  let plain = lead;
  if (lead.includes(',')) {
    if (grouped.test(lead)) plain = lead.replaceAll(',', '');
    else if (!lead.includes('.') && lead.indexOf(',') === lead.lastIndexOf(',')) plain = lead.replace(',', '.');
    else return null;
  }
  const number = Number.parseFloat(sign + plain + rest);
  return Number.isFinite(number) ? number : null;
}

/** The number limited to [min, max]. */
export function clampNumber(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}
