import { useMemo, useState } from 'preact/hooks';
import { useEditorStore } from '../engine/store_hooks';
import { readPeriodicTable, type PeriodicCell } from './dock_model';
import { joinClasses } from './join_classes';

/**
 * The 118 elements at their places in the periodic table, and a foot line
 * naming the element pointed at or focused (else the current one).
 */
export function PeriodicTablePicker({ value, onPick }: { value: string; onPick: (symbol: string) => void }) {
  const store = useEditorStore();
  const cells = useMemo(() => readPeriodicTable(store.editor), [store]);
  const [pointed, setPointed] = useState<string | null>(null);
  const shown = cells.find((cell) => cell.symbol === (pointed ?? value));

  return (
    <div class="ptable">
      <div
        class="ptable-grid"
        onPointerLeave={() => setPointed(null)}
        onFocusOut={(event) => {
          const next = event.relatedTarget;
          if (!(next instanceof Node) || !event.currentTarget.contains(next)) setPointed(null);
        }}
      >
        {cells.map((cell) => (
          <ElementCell key={cell.symbol} cell={cell} on={cell.symbol === value} onPoint={setPointed} onPick={onPick} />
        ))}
      </div>
      <div class="ptable-foot">
        {shown ? (
          <>
            <span class="ptable-z">{shown.z}</span>
            <span class="ptable-name">{shown.name}</span>
            <span class="ptable-mass">{shown.weight}</span>
          </>
        ) : (
          <span class="ptable-hint">Pick an element</span>
        )}
      </div>
    </div>
  );
}

function ElementCell({
  cell,
  on,
  onPoint,
  onPick,
}: {
  cell: PeriodicCell;
  on: boolean;
  onPoint: (symbol: string) => void;
  onPick: (symbol: string) => void;
}) {
  return (
    <button
      type="button"
      class={joinClasses('ptable-cell', `fam-${cell.category}`, on && 'on')}
      aria-label={cell.name}
      style={{ gridRow: String(cell.row), gridColumn: String(cell.col) }}
      onPointerEnter={() => onPoint(cell.symbol)}
      onFocus={() => onPoint(cell.symbol)}
      onClick={() => onPick(cell.symbol)}
    >
      {cell.symbol}
    </button>
  );
}
