// Types of layouts.js (plain JavaScript, so that Node runs it as it is).
import type { StructureRecord } from './ocl_core.js';
type Ocl = typeof import('openchemlib');
export interface LayoutFlaws {
  /** Pairs of bonds that share no atom and whose lines cross. */
  crossings: number;
  /** Pairs of atoms closer than 0.3 bond lengths (the median bond between heavy atoms). */
  close: number;
}
export function layoutFlaws(record: StructureRecord): LayoutFlaws;
export function fewerFlaws(a: LayoutFlaws, b: LayoutFlaws): boolean;
export function drawnSide(A: { x: number; y: number }, B: { x: number; y: number }, from: { x: number; y: number }, P: { x: number; y: number }): number;
/** The double bonds in rings of eight atoms or more (and in no smaller ring) that `take` accepts. */
export function ringDoubleBonds(mol: import('openchemlib').Molecule, take?: (bond: number) => boolean): number[];
/** The double bonds of `bonds` that lie in an aromatic ring too large for the library to perceive. */
export function largeAromaticBonds(ocl: Ocl, mol: import('openchemlib').Molecule, bonds: number[]): Set<number>;
/** A laid-out record whose wedges and hashes stay off the bonds `given` draws wavy (moved to another bond of their centre where one keeps its parity). */
export function marksOffWavyBonds(ocl: Ocl, given: StructureRecord, laid: StructureRecord): StructureRecord;
