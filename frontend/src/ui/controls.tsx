import type { ComponentChildren } from 'preact';
import { Icon } from './Icon';
import { joinClasses } from './join_classes';
import { tipAttributes, type TipSide } from './tooltip';

export interface SegmentOption<T extends string | number> {
  value: T;
  label?: string;
  /** An icon shown in place of the label (the tip then names it). */
  icon?: string;
  tip?: string;
}

/**
 * A strip of equal buttons, one of which is chosen (none for a mixed value,
 * null); a click reports its value even when already chosen.
 */
export function SegmentedControl<T extends string | number>({
  options,
  value,
  onChange,
  compact,
}: {
  options: readonly SegmentOption<T>[];
  value: T | null;
  onChange: (value: T) => void;
  compact?: boolean;
}) {
  return (
    <div class={joinClasses('segmented', compact && 'compact')} role="group">
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          class={joinClasses('segment', option.value === value && 'on')}
          aria-pressed={option.value === value}
          {...tipAttributes(option.tip)}
          onClick={() => onChange(option.value)}
        >
          {option.icon ? <Icon name={option.icon} size={18} /> : (option.label ?? String(option.value))}
        </button>
      ))}
    </div>
  );
}

export interface IconButtonProps {
  children?: ComponentChildren;
  tip?: string;
  tipSide?: TipSide;
  onClick: (event: MouseEvent) => void;
  active?: boolean;
  disabled?: boolean;
  className?: string;
}

/** A square button holding an icon. */
export function IconButton({ children, tip, tipSide, onClick, active, disabled, className }: IconButtonProps) {
  return (
    <button
      type="button"
      class={joinClasses('icon-button', active && 'on', className)}
      aria-pressed={active}
      disabled={disabled}
      {...tipAttributes(tip, tipSide)}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/** An on/off switch; a click reports the opposite value. */
export function ToggleSwitch({ value, onChange, label }: { value: boolean; onChange: (value: boolean) => void; label: string }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={value}
      aria-label={label}
      class={joinClasses('toggle', value && 'on')}
      onClick={() => onChange(!value)}
    >
      <span />
    </button>
  );
}
