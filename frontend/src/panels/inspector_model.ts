// The inspector's view model as the engine writes it, and the one way to
// change anything from the inspector: an edit record the engine applies to
// the current selection as one undo entry.
import type { EditorStore } from '../engine/editor_store';
import type { FormulaRecord } from '../ui/FormulaText';

export interface Fact {
  term: string;
  value: string;
  unit?: string;
  /** For a row of one repeat unit: the unit's formula text. */
  each?: string;
}

export interface CompositionEntry {
  el: string;
  percent: number;
  text: string;
  colour: string;
}

export interface AnalysisModel {
  eyebrow: string;
  empty: boolean;
  heavy?: string;
  formula?: FormulaRecord & { text: string };
  facts?: Fact[];
  composition?: CompositionEntry[];
  repeatNotice?: string | null;
  multipliedNotice?: boolean;
  valenceNotice?: string | null;
  partialNotice?: boolean;
  unreadNotice?: string | null;
  /** `limitNotice`: why nothing is computed for a scope above the atom limit; null otherwise. */
  properties?: { enabled: boolean; key: string; atoms: string[]; limitNotice: string | null };
}

export interface AtomsModel {
  title: string;
  chips: { el: string; on: boolean }[];
  element: string | null;
  more: string | null;
  label: string;
  expand: string | null;
  unreadNotice: string | null;
  showCharge: boolean;
  charge: string;
  isotope: number | null;
  isotopePlaceholder: string;
  radical: number | null;
}

export interface BondsModel {
  title: string;
  order: number | null;
  stereo: string | null;
  showPlace: boolean;
  place: string | null;
  showReverse: boolean;
}

export interface ArrowsModel {
  title: string;
  kind: string | null;
  curved: boolean;
}

export interface TextsModel {
  title: string;
  size: number | null;
  bold: boolean;
  italic: boolean;
  formula: boolean;
}

export interface BracketsModel {
  title: string;
  style: string | null;
  sub: string | null;
  sup: string | null;
  hint: { formula: string | null; tail: string } | null;
  warning: string | null;
  repeats: {
    height: number | null;
    heightMin: number;
    heightMax: number;
    labelSize: number | null;
    labelSizePlaceholder: string;
  } | null;
}

export interface OrbitalsModel {
  title: string;
  kind: string | null;
  fill: string | null;
  size: number | null;
  showSwap: boolean;
}

export interface StyleModel {
  bondLength: number;
  lineWidth: number;
  fontSize: number;
  bondSpacing: number;
  colorAtoms: boolean;
  terminalCarbons: boolean;
  presets: { key: string; name: string; on: boolean }[];
}

export interface InspectorModel {
  analysis: AnalysisModel;
  atoms: AtomsModel | null;
  bonds: BondsModel | null;
  arrows: ArrowsModel | null;
  texts: TextsModel | null;
  brackets: BracketsModel | null;
  orbitals: OrbitalsModel | null;
  arrange: { title: string; groups: number } | null;
  style: StyleModel | null;
}

/** The inspector's view model of the current document, selection and theme. */
export function readInspector(store: EditorStore): InspectorModel {
  return JSON.parse(store.editor.inspectorJson()) as InspectorModel;
}

/** Applies one inspector edit to the current selection; a refusal is an error notice. */
export function inspectorEdit(store: EditorStore, op: string, value?: unknown): void {
  const failure = store.run((editor) => editor.inspectorEdit(JSON.stringify({ op, value: value ?? null })));
  if (failure) store.showToast(`Inspector: ${failure}`, 'error');
}
