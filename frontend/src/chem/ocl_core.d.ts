// Types of ocl_core.js (plain JavaScript, so that Node runs it as it is).
export class ChemistryError extends Error {}
export function toolkitMessage(thrown: unknown): string;
export interface RecordAtom {
  el: string;
  charge: number;
  x: number;
  y: number;
  isotope?: number;
  radical?: number;
  map?: number;
  keep?: boolean;
  /** Implicit hydrogens as the drawing has them (the engine's valence model). */
  implicitHydrogens?: number;
}
export interface RecordBond {
  a: number;
  b: number;
  order: number;
  stereo?: 'wedge' | 'hash' | 'wavy';
  either?: boolean;
}
export interface StructureRecord {
  atoms: RecordAtom[];
  bonds: RecordBond[];
  /** Double bonds and stereo centres that no layout drew as they were asked to be. */
  undrawnBonds?: number;
  undrawnCentres?: number;
  /** Read from 3-D coordinates and laid out in 2-D. */
  flattened?: boolean;
}
/** Configurations to keep: parities of stereo centres and double bonds, by index. */
export interface Configurations {
  atoms: Map<number, number>;
  bonds: Map<number, number>;
}
export interface PropertySummary {
  smiles: string;
  logP: number;
  tpsa: number;
  donors: number;
  acceptors: number;
  rotatableBonds: number;
  stereoCenters: number;
}
type Ocl = typeof import('openchemlib');
export function moleculeFromRecord(ocl: Ocl, record: StructureRecord): import('openchemlib').Molecule;
export function recordFromMolecule(ocl: Ocl, mol: import('openchemlib').Molecule): StructureRecord;
export function configurationsOf(ocl: Ocl, mol: import('openchemlib').Molecule): Configurations;
export function changedConfigurations(ocl: Ocl, wanted: Configurations, record: StructureRecord): { atoms: number[]; bonds: number[] };
export function layOutKeeping(ocl: Ocl, mol: import('openchemlib').Molecule, invent: import('openchemlib').MoleculeInventCoordinatesOptions): StructureRecord;
/** `kekule`: the engine's `kekuleRequest` of the text (JSON, empty when no aromatic atom needs a double bond). */
export function smilesToRecord(ocl: Ocl, text: string, kekule?: string): StructureRecord;
export function molfileToRecord(ocl: Ocl, text: string): StructureRecord;
export function recordToSmiles(ocl: Ocl, record: StructureRecord): string;
export function layoutRecord(ocl: Ocl, record: StructureRecord): StructureRecord;
export function recordProperties(ocl: Ocl, record: StructureRecord): PropertySummary;
export const operations: Record<string, (ocl: Ocl, args: unknown[]) => unknown>;
