import type { ComponentChildren } from 'preact';
import { useCallback, useState } from 'preact/hooks';
import type { EditorStore } from '../engine/editor_store';
import { useEditorStore } from '../engine/store_hooks';
import type { DockChoice, DockItem, DockModel, DockPeriodic } from './dock_model';
import { Icon } from './Icon';
import { joinClasses } from './join_classes';
import { PeriodicTablePicker } from './PeriodicTablePicker';
import { Popover } from './Popover';
import { ToolIcon } from './ToolIcon';

/** Sets tool options, then drops the hover preview so that it is made again with them. */
function setOptions(store: EditorStore, patch: string): void {
  store.run((editor) => {
    editor.setOptions(patch);
    editor.clearGhost();
  });
}

/** One button of the options bar. */
export function OptionChoice({
  on,
  tip,
  onClick,
  children,
  wide,
}: {
  on: boolean;
  tip: string;
  onClick: () => void;
  children?: ComponentChildren;
  wide?: boolean;
}) {
  return (
    <button
      type="button"
      class={joinClasses('choice', on && 'on', wide && 'wide')}
      aria-pressed={on}
      data-tip={tip}
      aria-label={tip}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/** The options strip of the current tool; nothing for tools without options. */
export function ToolOptionsBar({ options }: { options: DockModel['options'] }) {
  if (!options) return null;
  return (
    <div class="options" role="toolbar" aria-label="Tool options">
      {options.items.map((item, i) => (
        <OptionItem key={i} item={item} />
      ))}
    </div>
  );
}

function OptionItem({ item }: { item: DockItem }) {
  const store = useEditorStore();
  if ('divider' in item) return <span class="options-gap" />;
  if ('hint' in item) return <span class="options-hint">{item.hint}</span>;
  if ('periodic' in item) return <PeriodicChoice periodic={item.periodic} />;
  const choice: DockChoice = item.choice;
  return (
    <OptionChoice on={choice.on} tip={choice.tip} wide={choice.wide} onClick={() => setOptions(store, choice.patch)}>
      <ToolIcon picture={choice.picture} textClass="choice-el" />
    </OptionChoice>
  );
}

/** The element tool's last choice: opens the periodic table above the bar. */
function PeriodicChoice({ periodic }: { periodic: DockPeriodic }) {
  const store = useEditorStore();
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  return (
    <div class="options-anchor">
      <OptionChoice
        on={periodic.outside || open}
        tip="Periodic table"
        wide={periodic.outside}
        onClick={() => {
          setOpen(!open);
          store.run((editor) => editor.clearGhost());
        }}
      >
        {periodic.outside ? <span class="choice-el">{periodic.symbol}</span> : <Icon name="table" />}
      </OptionChoice>
      <Popover open={open} onClose={close} className="popover-up popover-table">
        <PeriodicTablePicker
          value={periodic.symbol}
          onPick={(symbol) => {
            setOptions(store, JSON.stringify({ element: symbol }));
            setOpen(false);
          }}
        />
      </Popover>
    </div>
  );
}
