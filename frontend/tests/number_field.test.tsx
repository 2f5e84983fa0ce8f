// @vitest-environment happy-dom
import { useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { describe, expect, it } from 'vitest';
import { NumberField, type NumberFieldProps } from '../src/ui/NumberField';
import { numberFieldText, readNumberText } from '../src/ui/number_text';
import { mount, useUiFixture } from './ui_fixture';

useUiFixture({ withEngine: false });

/** A field whose owner takes every committed value, as an inspector row does. */
function mountField(props: Omit<NumberFieldProps, 'onCommit'>) {
  const commits: number[] = [];
  let setOutside: (value: number | null) => void = () => {};
  function Owner() {
    const [value, setValue] = useState(props.value);
    setOutside = setValue;
    return (
      <NumberField
        {...props}
        value={value}
        onCommit={(next) => {
          commits.push(next);
          setValue(next);
        }}
      />
    );
  }
  const root = mount(<Owner />);
  const input = root.querySelector<HTMLInputElement>('.field input')!;
  return {
    root,
    input,
    commits,
    setValue: (value: number | null) => act(() => setOutside(value)),
    focus: () => act(() => input.focus()),
    blur: () => act(() => input.blur()),
    type: (text: string) =>
      act(() => {
        input.value = text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }),
    key: (key: string, init: KeyboardEventInit = {}) => {
      const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
      act(() => {
        input.dispatchEvent(event);
      });
      return event;
    },
  };
}

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

describe('number field text', () => {
  it.each([
    ['precision 0 rounds 2.6 up', 2.6, 0, '3'],
    ['no trailing zeros', 1.5, 2, '1.5'],
    ['a whole number without a point', 2, 2, '2'],
    ['two decimals kept', 0.25, 2, '0.25'],
    ['rounded to the precision', 14.456, 2, '14.46'],
    ['a small negative rounds to 0, not -0', -0.004, 2, '0'],
    ['null shows nothing', null, 2, ''],
  ])('%s', (_name, value, precision, text) => {
    expect(numberFieldText(value, precision)).toBe(text);
  });

  it.each([
    ['a comma as the decimal point', '1,25', 1.25],
    ['one comma with four digits is a decimal point', '1,2345', 1.2345],
    ['a comma before three digits groups thousands', '1,000', 1000],
    ['several thousands groups', '12,345,678', 12345678],
    ['thousands with a decimal point', '1,000.5', 1000.5],
    ['a leading zero group is a decimal', '0,500', 0.5],
    ['a negative decimal comma', '-3,5', -3.5],
    ['a trailing unit is ignored', '12 px', 12],
    ['a unit right after a comma number', '1,25mm', 1.25],
    ['a plain decimal', ' 0.75', 0.75],
    ['points then a comma: refused', '1.000,5', null],
    ['commas that group nothing: refused', '1,2,3', null],
    ['no number', 'abc', null],
    ['empty', '', null],
    ['infinity is not a number here', 'Infinity', null],
  ])('reads %s', (_name, text, value) => {
    expect(readNumberText(text)).toBe(value);
  });
});

describe('NumberField', () => {
  it('shows the value rounded to its precision, with its suffix and label', () => {
    const field = mountField({ value: 2.6, precision: 0, suffix: 'px', label: 'Bond length' });
    expect(field.input.value).toBe('3');
    expect(field.input.getAttribute('aria-label')).toBe('Bond length');
    expect(field.root.querySelector('.field > .field-suffix')?.textContent).toBe('px');
  });

  it('leaves the field on Enter, which commits', () => {
    const field = mountField({ value: 3, precision: 2 });
    field.focus();
    field.type('1,25');
    const enter = field.key('Enter');
    expect(enter.defaultPrevented).toBe(true);
    expect(document.activeElement).not.toBe(field.input);
    expect(field.commits).toEqual([1.25]);
  });

  it.each([
    ['"1,25" as 1.25', '1,25', [1.25], '1.25'],
    ['"1,000" as one thousand, never as 1', '1,000', [1000], '1000'],
    ['"2 px" as 2', '2 px', [2], '2'],
    ['nothing for "abc", showing the value again', 'abc', [], '4.5'],
    ['nothing for an emptied field, showing the value again', '', [], '4.5'],
    ['nothing for the value typed again', '4.5', [], '4.5'],
  ])('commits %s when it loses the focus', (_name, typed, commits, shown) => {
    const field = mountField({ value: 4.5, precision: 2 });
    field.focus();
    field.type(typed);
    field.blur();
    expect(field.commits).toEqual(commits);
    expect(field.input.value).toBe(shown);
  });

  it('commits nothing when focused and left untouched, keeping decimals it does not show', () => {
    const field = mountField({ value: 14.45, precision: 1 });
    expect(field.input.value).toBe('14.5');
    field.focus();
    field.blur();
    field.focus();
    field.key('Enter');
    expect(field.commits).toEqual([]);
  });

  it('clamps a typed number and commits it only when it differs from the value', () => {
    const field = mountField({ value: 100, min: 0, max: 100, precision: 0 });
    field.focus();
    field.type('500');
    field.blur();
    expect(field.commits).toEqual([]);
    expect(field.input.value).toBe('100');
    field.focus();
    field.type('-7');
    field.blur();
    expect(field.commits).toEqual([0]);
    expect(field.input.value).toBe('0');
  });

  it('on Escape shows the value again and leaves the field on the next frame without committing', async () => {
    const field = mountField({ value: 14.45, precision: 1 });
    field.focus();
    field.type('99');
    field.key('Escape');
    expect(field.input.value).toBe('14.5');
    await nextFrame();
    expect(document.activeElement).not.toBe(field.input);
    expect(field.commits).toEqual([]);
  });

  it('steps with the arrows: Shift takes ten steps, the bounds hold, and max is committed again', () => {
    const field = mountField({ value: 1, step: 0.5, max: 10 });
    field.focus();
    const up = field.key('ArrowUp', { shiftKey: true });
    expect(up.defaultPrevented).toBe(true);
    expect(field.commits).toEqual([6]);
    field.key('ArrowUp', { shiftKey: true });
    field.key('ArrowUp');
    expect(field.commits).toEqual([6, 10, 10]);
    expect(field.input.value).toBe('10');
    field.key('ArrowDown');
    expect(field.commits).toEqual([6, 10, 10, 9.5]);
    field.blur();
    expect(field.commits).toEqual([6, 10, 10, 9.5]);
  });

  it('steps from the typed text when there is one, else from the exact value, else from 0', () => {
    const typed = mountField({ value: 1, step: 1 });
    typed.focus();
    typed.type('7,5');
    typed.key('ArrowDown');
    expect(typed.commits).toEqual([6.5]);

    const exact = mountField({ value: 14.45, precision: 1 });
    exact.focus();
    exact.key('ArrowUp');
    expect(exact.commits).toEqual([15.45]);

    const empty = mountField({ value: null });
    expect(empty.input.value).toBe('');
    empty.focus();
    empty.key('ArrowUp');
    expect(empty.commits).toEqual([1]);
  });

  it('follows the value while it does not have the focus, and only the typing while it has', () => {
    const field = mountField({ value: 1 });
    field.setValue(2.25);
    expect(field.input.value).toBe('2.25');
    field.focus();
    field.type('8');
    field.setValue(3);
    expect(field.input.value).toBe('8');
    field.blur();
    expect(field.commits).toEqual([8]);
  });

  it('keeps a value changed from outside while focused when the text was not touched', () => {
    const field = mountField({ value: 1 });
    field.focus();
    field.setValue(5);
    expect(field.input.value).toBe('1');
    field.blur();
    expect(field.commits).toEqual([]);
    expect(field.input.value).toBe('5');
  });
});
