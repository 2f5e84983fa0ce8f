import type { ComponentChildren } from 'preact';
import { iconSet, isIconName } from './icons';

interface IconBoxProps {
  size: number;
  class?: string;
  children?: ComponentChildren;
}

/** The 20 by 20 drawing box that every icon shares, with its stroke rules. */
export function IconBox({ size, class: className = 'icon', children }: IconBoxProps) {
  return (
    <svg
      class={className}
      width={size}
      height={size}
      viewBox="0 0 20 20"
      fill="none"
      stroke="currentColor"
      stroke-width={1.5}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

/** A named icon of the set; an unknown name draws an empty box. */
export function Icon({ name, size = 20 }: { name: string; size?: number }) {
  return <IconBox size={size}>{isIconName(name) ? iconSet[name] : null}</IconBox>;
}
