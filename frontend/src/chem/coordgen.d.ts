// Types of coordgen.js (plain JavaScript, so that Node runs it as it is).
import type { StructureRecord } from './ocl_core.js';
export function useRdkit(module: import('@rdkit/rdkit').MainModule | null): void;
export function coordGenMissed(): boolean;
export interface LayoutFlaws {
  /** Pairs of bonds that share no atom and whose lines cross. */
  crossings: number;
  /** Pairs of atoms closer than 0.3 bond lengths. */
  close: number;
}
export function layoutFlaws(record: StructureRecord): LayoutFlaws;
export function fewerFlaws(a: LayoutFlaws, b: LayoutFlaws): boolean;
/** The molecules CoordGen lays out, by heavy atoms. */
export const coordGenAtoms: { least: number; most: number };
export function coordGenPoints(mol: import('openchemlib').Molecule): { x: number; y: number }[] | null;
