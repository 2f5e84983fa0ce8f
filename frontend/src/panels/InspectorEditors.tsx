import type { JSX } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { useCommands } from '../services/commands';
import type { EditorStore } from '../engine/editor_store';
import { Icon } from '../ui/Icon';
import { finishFieldKey, NumberField } from '../ui/NumberField';
import { PeriodicTablePicker } from '../ui/PeriodicTablePicker';
import { Popover } from '../ui/Popover';
import { IconButton, SegmentedControl, ToggleSwitch, type SegmentOption } from '../ui/controls';
import { joinClasses } from '../ui/join_classes';
import { useKeyText } from '../ui/key_text';
import { PanelSection, PropertyRow } from '../ui/layout';
import { Notice } from './AnalysisSection';
import {
  inspectorEdit,
  type ArrowsModel,
  type AtomsModel,
  type BondsModel,
  type BracketsModel,
  type OrbitalsModel,
  type TextsModel,
} from './inspector_model';

type Edit = (op: string, value?: unknown) => void;

/** The inspector's edit function over the store. */
export function useEdit(store: EditorStore): Edit {
  return useCallback((op: string, value?: unknown) => inspectorEdit(store, op, value), [store]);
}

/**
 * A one-line text input that commits on losing the focus, only a changed,
 * trimmed text. Enter leaves the field; Escape restores the value first.
 */
export function TextField({
  value,
  placeholder,
  onCommit,
  label,
}: {
  value: string | null;
  placeholder: string;
  onCommit: (text: string) => void;
  label?: string;
}) {
  const shown = value ?? '';
  const [text, setText] = useState(shown);
  const focused = useRef(false);
  useEffect(() => {
    if (!focused.current) setText(shown);
  }, [shown]);
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => void finishFieldKey(event, shown, setText);
  return (
    <div class="field">
      <input
        type="text"
        spellcheck={false}
        autocapitalize="off"
        autocomplete="off"
        value={text}
        placeholder={value === null ? 'Mixed' : placeholder}
        aria-label={label}
        onFocus={() => (focused.current = true)}
        onInput={(event) => setText(event.currentTarget.value)}
        onBlur={(event) => {
          focused.current = false;
          const typed = event.currentTarget.value.trim();
          if (typed !== shown) onCommit(typed);
          setText(shown);
        }}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}

export function AtomSection({ model, edit, selectionKey }: { model: AtomsModel; edit: Edit; selectionKey: string }) {
  const commands = useCommands();
  const [tableOpen, setTableOpen] = useState(false);
  const closeTable = useCallback(() => setTableOpen(false), []);
  return (
    <PanelSection title={model.title}>
      <div class="element-picker">
        {model.chips.map((chip) => (
          <button
            key={chip.el}
            type="button"
            class={joinClasses('element-chip', chip.on && 'on')}
            aria-pressed={chip.on}
            onClick={() => edit('element', chip.el)}
          >
            {chip.el}
          </button>
        ))}
        <span class="anchor">
          <button
            type="button"
            class={joinClasses('element-chip more', model.more !== null && 'on')}
            data-tip="Periodic table"
            aria-label="Periodic table"
            onClick={() => setTableOpen(!tableOpen)}
          >
            {model.more ?? <Icon name="table" size={16} />}
          </button>
          <Popover open={tableOpen} onClose={closeTable} className="popover-left popover-table">
            <PeriodicTablePicker
              value={model.element ?? ''}
              onPick={(symbol) => {
                edit('element', symbol);
                setTableOpen(false);
              }}
            />
          </Popover>
        </span>
      </div>
      <div class="row-gap" />
      <PropertyRow label="Label">
        {/* A new set of atoms starts a new field. */}
        <TextField key={selectionKey} value={model.label} placeholder="OMe, Ph, R1…" label="Label" onCommit={(text) => edit('label', text)} />
      </PropertyRow>
      {model.expand !== null && (
        <button
          type="button"
          class="button block"
          data-tip="Replace the label with the atoms it stands for"
          onClick={() => commands.run('structure.expandLabels')}
        >
          {model.expand}
        </button>
      )}
      {model.unreadNotice !== null && <Notice warn>{model.unreadNotice}</Notice>}
      {model.showCharge && (
        <>
          <PropertyRow label="Charge">
            <div class="stepper">
              <button type="button" aria-label="Decrease charge" onClick={() => edit('charge', -1)}>
                <Icon name="minus" size={14} />
              </button>
              <span>{model.charge}</span>
              <button type="button" aria-label="Increase charge" onClick={() => edit('charge', 1)}>
                <Icon name="plus" size={14} />
              </button>
            </div>
          </PropertyRow>
          <PropertyRow label="Isotope">
            <NumberField
              value={model.isotope}
              min={0}
              max={400}
              precision={0}
              label="Mass number"
              placeholder={model.isotopePlaceholder}
              onCommit={(value) => edit('isotope', value)}
            />
          </PropertyRow>
          <PropertyRow label="Radical">
            <SegmentedControl
              compact
              options={radicalOptions}
              value={model.radical ?? -1}
              onChange={(value) => edit('radical', value)}
            />
          </PropertyRow>
        </>
      )}
    </PanelSection>
  );
}

const radicalOptions: SegmentOption<number>[] = [
  { value: 0, label: 'None' },
  { value: 1, label: '•' },
  { value: 2, label: '••' },
];

const orderOptions = [
  { value: 1, icon: 'bondSingle', tip: 'Single' },
  { value: 2, icon: 'bondDouble', tip: 'Double' },
  { value: 3, icon: 'bondTriple', tip: 'Triple' },
] as const;
const stereoOptions = [
  { value: 'none', icon: 'bondSingle', tip: 'Plain' },
  { value: 'wedge', icon: 'bondWedge', tip: 'Wedge' },
  { value: 'hash', icon: 'bondHash', tip: 'Hashed' },
  { value: 'wavy', icon: 'bondWavy', tip: 'Wavy' },
  { value: 'bold', icon: 'bondBold', tip: 'Bold' },
] as const;
const placeOptions: SegmentOption<string>[] = [
  { value: 'auto', label: 'Auto' },
  { value: 'center', label: 'Mid' },
  { value: 'left', label: 'Left' },
  { value: 'right', label: 'Right' },
];

export function BondSection({ model, edit }: { model: BondsModel; edit: Edit }) {
  return (
    <PanelSection title={model.title}>
      <PropertyRow label="Order">
        <SegmentedControl<number> options={orderOptions} value={model.order} onChange={(v) => edit('bondOrder', v)} />
      </PropertyRow>
      <PropertyRow label="Style">
        <SegmentedControl<string> options={stereoOptions} value={model.stereo} onChange={(v) => edit('bondStereo', v)} />
      </PropertyRow>
      {model.showPlace && (
        <PropertyRow label="2nd line">
          <SegmentedControl compact options={placeOptions} value={model.place ?? ''} onChange={(v) => edit('bondPlace', v)} />
        </PropertyRow>
      )}
      {model.showReverse && (
        <button type="button" class="button block" onClick={() => edit('reverseBonds')}>
          Reverse wedge direction
        </button>
      )}
    </PanelSection>
  );
}

const arrowOptions = [
  { value: 'curved', icon: 'arrowCurved', tip: 'Electron pair' },
  { value: 'fishhook', icon: 'arrowFishhook', tip: 'Single electron' },
  { value: 'forward', icon: 'arrowForward', tip: 'Reaction' },
  { value: 'equilibrium', icon: 'arrowEquilibrium', tip: 'Equilibrium' },
  { value: 'resonance', icon: 'arrowResonance', tip: 'Resonance' },
  { value: 'retro', icon: 'arrowRetro', tip: 'Retrosynthesis' },
  { value: 'dashed', icon: 'arrowDashed', tip: 'Dashed' },
] as const;

export function ArrowTextSection({ arrows, texts, edit }: { arrows: ArrowsModel | null; texts: TextsModel | null; edit: Edit }) {
  return (
    <>
      {arrows && (
        <PanelSection title={arrows.title}>
          <SegmentedControl<string> options={arrowOptions} value={arrows.kind} onChange={(v) => edit('arrowKind', v)} />
          {arrows.curved && (
            <div class="arrow-actions">
              <button type="button" class="button" onClick={() => edit('flipCurve')}>
                <Icon name="flipCurve" size={16} />
                Curve the other way
              </button>
              <button type="button" class="button" onClick={() => edit('reverseArrows')}>
                Reverse
              </button>
            </div>
          )}
        </PanelSection>
      )}
      {texts && (
        <PanelSection title={texts.title}>
          <PropertyRow label="Size">
            <NumberField value={texts.size} min={4} max={400} precision={1} label="Text size" placeholder="Mixed" onCommit={(v) => edit('textSize', v)} />
          </PropertyRow>
          <PropertyRow label="Bold">
            <ToggleSwitch label="Bold" value={texts.bold} onChange={(v) => edit('textBold', v)} />
          </PropertyRow>
          <PropertyRow label="Italic">
            <ToggleSwitch label="Italic" value={texts.italic} onChange={(v) => edit('textItalic', v)} />
          </PropertyRow>
          <PropertyRow label="Formula">
            <ToggleSwitch label="Subscript digits" value={texts.formula} onChange={(v) => edit('textFormula', v)} />
          </PropertyRow>
        </PanelSection>
      )}
    </>
  );
}

const bracketStyleOptions: SegmentOption<string>[] = [
  { value: 'square', label: '[ ]', tip: 'Square brackets' },
  { value: 'round', label: '( )', tip: 'Parentheses' },
  { value: 'curly', label: '{ }', tip: 'Braces' },
];

export function BracketSection({ model, edit, selectionKey }: { model: BracketsModel; edit: Edit; selectionKey: string }) {
  return (
    <PanelSection title={model.title}>
      <SegmentedControl options={bracketStyleOptions} value={model.style ?? ''} onChange={(v) => edit('bracketStyle', v)} />
      <div class="row-gap" />
      <PropertyRow label="Lower right">
        <TextField key={`sub:${selectionKey}`} value={model.sub} placeholder="n" label="Lower right" onCommit={(t) => edit('bracketSub', t)} />
      </PropertyRow>
      <PropertyRow label="Upper right">
        <TextField key={`sup:${selectionKey}`} value={model.sup} placeholder="2−, ‡" label="Upper right" onCommit={(t) => edit('bracketSup', t)} />
      </PropertyRow>
      {model.hint && (
        <p class="section-hint">
          Encloses {model.hint.formula !== null ? <span class="formula-inline">{model.hint.formula}</span> : 'nothing it can count'}
          {model.hint.tail}
        </p>
      )}
      {model.warning !== null && <Notice warn>{model.warning}</Notice>}
      {model.repeats && (
        <>
          <PropertyRow label="Height">
            <NumberField
              value={model.repeats.height}
              min={model.repeats.heightMin}
              max={model.repeats.heightMax}
              step={2}
              precision={1}
              suffix="px"
              label="Bracket height"
              placeholder="Mixed"
              onCommit={(v) => edit('repeatHeight', v)}
            />
          </PropertyRow>
          <PropertyRow label="Label size">
            <NumberField
              value={model.repeats.labelSize}
              min={4}
              max={200}
              precision={1}
              suffix="px"
              label="Label size"
              placeholder={model.repeats.labelSizePlaceholder}
              onCommit={(v) => edit('repeatLabelSize', v)}
            />
          </PropertyRow>
          <p class="section-hint">Drag a bracket’s tip to turn or resize it, and its middle to move it to another bond.</p>
        </>
      )}
    </PanelSection>
  );
}

const orbitalKindOptions: SegmentOption<string>[] = [
  { value: 's', label: 's', tip: 's orbital' },
  { value: 'p', label: 'p', tip: 'p orbital' },
  { value: 'hybrid', label: 'sp', tip: 'Hybrid' },
  { value: 'lobe', label: 'lobe', tip: 'Single lobe' },
  { value: 'd', label: 'd', tip: 'd orbital' },
  { value: 'dz2', label: 'dz²', tip: 'd z² orbital' },
];
const phaseOptions: SegmentOption<string>[] = [
  { value: 'hollow', label: 'Outline' },
  { value: 'shaded', label: 'Shaded' },
  { value: 'solid', label: 'Solid' },
];

export function OrbitalSection({ model, edit }: { model: OrbitalsModel; edit: Edit }) {
  return (
    <PanelSection title={model.title}>
      <SegmentedControl options={orbitalKindOptions} value={model.kind ?? ''} onChange={(v) => edit('orbitalKind', v)} />
      <div class="row-gap" />
      <PropertyRow label="Phase">
        <SegmentedControl compact options={phaseOptions} value={model.fill ?? ''} onChange={(v) => edit('orbitalFill', v)} />
      </PropertyRow>
      <PropertyRow label="Size">
        <NumberField value={model.size} min={4} max={2000} precision={1} suffix="px" label="Lobe length" placeholder="Mixed" onCommit={(v) => edit('orbitalSize', v)} />
      </PropertyRow>
      {model.showSwap && (
        <button type="button" class="button block" onClick={() => edit('swapPhases')}>
          Swap phases
        </button>
      )}
    </PanelSection>
  );
}

const alignButtons = [
  ['left', 'alignLeft', 'Align left  ⌥A'],
  ['center', 'alignCenter', 'Align centres  ⌥H'],
  ['right', 'alignRight', 'Align right  ⌥D'],
  ['top', 'alignTop', 'Align top  ⌥W'],
  ['middle', 'alignMiddle', 'Align middles  ⌥V'],
  ['bottom', 'alignBottom', 'Align bottom  ⌥S'],
] as const;

export function ArrangeSection({ title, groups }: { title: string; groups: number }) {
  const commands = useCommands();
  const keys = useKeyText();
  return (
    <PanelSection title={title}>
      <div class="align">
        {alignButtons.map(([mode, icon, tip]) => (
          <IconButton key={mode} tip={keys(tip)} disabled={groups < 2} onClick={() => commands.run(`arrange.${mode}`)}>
            <Icon name={icon} />
          </IconButton>
        ))}
        <span class="align-gap" />
        <IconButton tip={keys('Distribute across  ⌃⌥H')} disabled={groups < 3} onClick={() => commands.run('arrange.distributeX')}>
          <Icon name="distributeX" />
        </IconButton>
        <IconButton tip={keys('Distribute down  ⌃⌥V')} disabled={groups < 3} onClick={() => commands.run('arrange.distributeY')}>
          <Icon name="distributeY" />
        </IconButton>
      </div>
      <div class="arrange">
        <IconButton tip={keys('Flip horizontal  ⇧⌘H')} onClick={() => commands.run('structure.flipH')}>
          <Icon name="flipH" />
        </IconButton>
        <IconButton tip={keys('Flip vertical  ⇧⌘J')} onClick={() => commands.run('structure.flipV')}>
          <Icon name="flipV" />
        </IconButton>
        <IconButton tip={keys('Rotate −30°  ⌘[')} onClick={() => commands.run('structure.rotateCCW')}>
          <Icon name="rotateCCW" />
        </IconButton>
        <IconButton tip={keys('Rotate +30°  ⌘]')} onClick={() => commands.run('structure.rotateCW')}>
          <Icon name="rotateCW" />
        </IconButton>
        <button type="button" class="button grow" onClick={() => commands.run('structure.cleanUp')}>
          <Icon name="sparkle" size={16} />
          Clean up
        </button>
      </div>
    </PanelSection>
  );
}
