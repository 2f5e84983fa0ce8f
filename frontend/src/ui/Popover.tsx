import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { joinClasses } from './join_classes';

export interface PopoverProps {
  open: boolean;
  onClose: () => void;
  children?: ComponentChildren;
  className?: string;
}

/**
 * A floating panel placed in an anchor beside the button that opens it. While
 * open it hears every press of the page first: a press outside the panel and
 * its anchor closes it (the opening button toggles by itself), and Escape
 * closes it and goes no further.
 */
export function Popover({ open, onClose, children, className }: PopoverProps) {
  const panel = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target;
      const element = panel.current;
      if (!element || !(target instanceof Node)) return;
      if (element.contains(target) || element.parentNode?.contains(target)) return;
      onClose();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      onClose();
    };
    window.addEventListener('pointerdown', onPointerDown, true);
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('pointerdown', onPointerDown, true);
      window.removeEventListener('keydown', onKeyDown, true);
    };
  }, [open, onClose]);

  if (!open) return null;
  return (
    <div ref={panel} class={joinClasses('popover', className)} role="dialog">
      {children}
    </div>
  );
}
