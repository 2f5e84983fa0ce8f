import type { ComponentChildren } from 'preact';

/** A titled section of a panel; the head row holds the title and an action. */
export function PanelSection({ title, action, children }: { title?: string; action?: ComponentChildren; children?: ComponentChildren }) {
  const hasHead = (title !== undefined && title !== '') || (action !== undefined && action !== null);
  return (
    <section class="section">
      {hasHead && (
        <div class="section-head">
          <h3>{title}</h3>
          {action}
        </div>
      )}
      {children}
    </section>
  );
}

/** A labelled row: the label on the left, the control right-aligned. */
export function PropertyRow({ label, children }: { label: string; children?: ComponentChildren }) {
  return (
    <div class="row">
      <span class="row-label">{label}</span>
      <div class="row-control">{children}</div>
    </div>
  );
}

/** A key cap showing a key or a shortcut. */
export function Kbd({ children }: { children?: ComponentChildren }) {
  return <kbd class="kbd">{children}</kbd>;
}
