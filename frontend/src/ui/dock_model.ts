// The dock's view model as the engine writes it (`dockJson`), and the cells
// of the periodic table (`periodicTable`). The engine builds both; the page
// only reads and draws them.
import type { EngineEditor } from '@quorix-wasm/quorix_engine.js';

/** What a dock button or an option shows. */
export type DockPicture =
  | { icon: string }
  | { ring: number; aromatic: boolean }
  | { text: string }
  | { charge: 'plus' | 'minus' }
  | { fill: 'hollow' | 'shaded' | 'solid' };

export interface DockTool {
  id: string;
  name: string;
  /** The name, two spaces, the key hint. */
  tip: string;
  /** Current tool and nothing being placed. */
  on: boolean;
  /** Current tool. */
  pressed: boolean;
  picture: DockPicture;
}

export type DockEntry = DockTool | { gap: true };

export interface DockChoice {
  tip: string;
  on: boolean;
  wide: boolean;
  /** The options patch, as JSON text for `setOptions`. */
  patch: string;
  picture: DockPicture;
}

/** The periodic-table choice: the current element, and whether it is outside the quick list. */
export interface DockPeriodic {
  symbol: string;
  outside: boolean;
}

export type DockItem = { choice: DockChoice } | { divider: true } | { hint: string } | { periodic: DockPeriodic };

export interface DockModel {
  /** The name of the structure being placed, or null. */
  placing: string | null;
  tools: DockEntry[];
  /** The current tool's options bar; null for tools without options. */
  options: { tool: string; items: DockItem[] } | null;
}

/** One element of the periodic table, at its grid place (the f-block rows drawn as grid rows 9 and 10). */
export interface PeriodicCell {
  symbol: string;
  name: string;
  z: number;
  row: number;
  col: number;
  category: string;
  /** The standard atomic weight as the foot shows it. */
  weight: string;
}

/** The dock as the engine describes it now. */
export function readDock(editor: EngineEditor): DockModel {
  return JSON.parse(editor.dockJson()) as DockModel;
}

/** The 118 cells of the periodic table. */
export function readPeriodicTable(editor: EngineEditor): PeriodicCell[] {
  return JSON.parse(editor.periodicTable()) as PeriodicCell[];
}

/** Applies any open inline edit, then switches tools (which also ends placing). */
export function chooseTool(editor: EngineEditor, id: string): void {
  editor.finishEditing();
  editor.setTool(id);
}
