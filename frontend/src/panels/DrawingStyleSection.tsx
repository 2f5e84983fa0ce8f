import { NumberField } from '../ui/NumberField';
import { ToggleSwitch } from '../ui/controls';
import { joinClasses } from '../ui/join_classes';
import { PanelSection, PropertyRow } from '../ui/layout';
import type { StyleModel } from './inspector_model';

type Edit = (op: string, value?: unknown) => void;

/** The document's drawing style and its presets; each change is one undo entry. */
export function DrawingStyleSection({ style, edit }: { style: StyleModel; edit: Edit }) {
  const patch = (field: string, value: unknown) => edit('style', { [field]: value });
  return (
    <PanelSection title="Drawing style">
      <div class="presets">
        {style.presets.map((preset) => (
          <button key={preset.key} type="button" class={joinClasses('preset', preset.on && 'on')} onClick={() => edit('preset', preset.key)}>
            {preset.name}
          </button>
        ))}
      </div>
      <div class="row-gap" />
      <PropertyRow label="Bond length">
        <NumberField value={style.bondLength} min={10} max={200} step={1} precision={1} suffix="px" label="Bond length" onCommit={(v) => patch('bondLength', v)} />
      </PropertyRow>
      <PropertyRow label="Line width">
        <NumberField value={style.lineWidth} min={0.3} max={12} step={0.1} precision={2} suffix="px" label="Line width" onCommit={(v) => patch('lineWidth', v)} />
      </PropertyRow>
      <PropertyRow label="Label size">
        <NumberField value={style.fontSize} min={5} max={120} step={1} precision={1} suffix="px" label="Label size" onCommit={(v) => patch('fontSize', v)} />
      </PropertyRow>
      <PropertyRow label="Bond spacing">
        <NumberField
          value={style.bondSpacing}
          min={5}
          max={40}
          step={1}
          precision={0}
          suffix="%"
          label="Bond spacing"
          onCommit={(v) => patch('bondSpacing', v / 100)}
        />
      </PropertyRow>
      <PropertyRow label="Colour atoms">
        <ToggleSwitch label="Colour atoms by element" value={style.colorAtoms} onChange={(v) => patch('colorAtoms', v)} />
      </PropertyRow>
      <PropertyRow label="Show CH₃">
        <ToggleSwitch label="Label terminal carbons" value={style.terminalCarbons} onChange={(v) => patch('terminalCarbons', v)} />
      </PropertyRow>
    </PanelSection>
  );
}
