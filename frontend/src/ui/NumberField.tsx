import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { clampNumber, numberFieldText, readNumberText } from './number_text';

/**
 * The keys every inspector field shares: Enter commits (by leaving the
 * field), Escape puts `shown` back and leaves it. Answers whether it acted.
 */
export function finishFieldKey(event: JSX.TargetedKeyboardEvent<HTMLInputElement>, shown: string, restore: (text: string) => void): boolean {
  const field = event.currentTarget;
  if (event.key === 'Enter') {
    event.preventDefault();
    field.blur();
    return true;
  }
  if (event.key === 'Escape') {
    restore(shown);
    field.value = shown;
    requestAnimationFrame(() => field.blur());
    return true;
  }
  return false;
}

export interface NumberFieldProps {
  value: number | null;
  onCommit: (value: number) => void;
  min?: number;
  max?: number;
  step?: number;
  precision?: number;
  suffix?: string;
  placeholder?: string;
  label?: string;
}

/**
 * A one-line field for a decimal number. It commits when it loses the focus,
 * and only when the user changed the text it showed: merely visiting a field
 * never rewrites a value that has more decimals than the field shows.
 */
export function NumberField({
  value,
  onCommit,
  min = -Infinity,
  max = Infinity,
  step = 1,
  precision = 2,
  suffix,
  placeholder,
  label,
}: NumberFieldProps) {
  const shownValue = numberFieldText(value, precision);
  const [text, setText] = useState(shownValue);
  // The text the field itself put in the input (the value, a committed
  // number); typing is a change only when it differs from this.
  const settled = useRef(shownValue);
  const focused = useRef(false);

  useEffect(() => {
    if (focused.current) return;
    settled.current = shownValue;
    setText(shownValue);
  }, [shownValue]);

  const show = (next: string) => {
    settled.current = next;
    setText(next);
  };

  const commit = (typed: string) => {
    if (typed === settled.current) {
      // Nothing typed: show the value as it stands now.
      show(shownValue);
      return;
    }
    const number = readNumberText(typed);
    if (number === null) {
      show(shownValue);
      return;
    }
    const clamped = clampNumber(number, min, max);
    show(numberFieldText(clamped, precision));
    if (clamped !== value) onCommit(clamped);
  };

  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    if (finishFieldKey(event, shownValue, show)) return;
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      const typed = field.value;
      const base = (typed !== settled.current ? readNumberText(typed) : null) ?? value ?? 0;
      const delta = (event.shiftKey ? 10 : 1) * step * (event.key === 'ArrowUp' ? 1 : -1);
      const next = clampNumber(base + delta, min, max);
      show(numberFieldText(next, precision));
      onCommit(next);
    }
  };

  return (
    <div class="field">
      <input
        type="text"
        spellcheck={false}
        value={text}
        placeholder={placeholder}
        aria-label={label}
        onFocus={(event) => {
          focused.current = true;
          settled.current = event.currentTarget.value;
          event.currentTarget.select();
        }}
        onInput={(event) => setText(event.currentTarget.value)}
        onBlur={(event) => {
          focused.current = false;
          commit(event.currentTarget.value);
        }}
        onKeyDown={onKeyDown}
      />
      {suffix !== undefined && <span class="field-suffix">{suffix}</span>}
    </div>
  );
}
