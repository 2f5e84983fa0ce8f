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
  /** An atom that is no element ("el": ""): the Molfile's own symbol when the library's reading does not tell it ("R#", "L"). */
  symbol?: string;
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
/** A double bond's geometry stated outright: neighbour p of atom a on the same side as neighbour q of the other atom, or not. */
export interface StatedGeometry {
  a: number;
  p: number;
  q: number;
  cis: boolean;
}
/** Configurations to keep: parities of stereo centres and double bonds (or their stated geometry), by index. */
export interface Configurations {
  atoms: Map<number, number>;
  bonds: Map<number, number | StatedGeometry>;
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
export function configurationsOf(ocl: Ocl, mol: import('openchemlib').Molecule, stated?: Map<number, StatedGeometry> | null): Configurations;
export function changedConfigurations(ocl: Ocl, wanted: Configurations, record: StructureRecord): { atoms: number[]; bonds: number[] };
export function geometriesOf(ocl: Ocl, mol: import('openchemlib').Molecule): Map<number, StatedGeometry>;
export function layOutKeeping(
  ocl: Ocl,
  mol: import('openchemlib').Molecule,
  invent: import('openchemlib').MoleculeInventCoordinatesOptions,
  stated?: Map<number, StatedGeometry> | null,
  openOthers?: boolean,
): StructureRecord;
/** `reading`: the engine's `smilesReading` of the text (JSON). */
export function smilesToRecord(ocl: Ocl, text: string, reading?: string): StructureRecord;
export function molfileToRecord(ocl: Ocl, text: string): StructureRecord;
export function recordToSmiles(ocl: Ocl, record: StructureRecord): string;
export function recordSmiles(ocl: Ocl, record: StructureRecord): { smiles: string; leftOut: string[] };
export function moleculeOfRecord(ocl: Ocl, record: StructureRecord): { mol: import('openchemlib').Molecule; atomOf: number[] };
export function layoutRecord(ocl: Ocl, record: StructureRecord): StructureRecord;
export function recordProperties(ocl: Ocl, record: StructureRecord): PropertySummary;
export const operations: Record<string, (ocl: Ocl, args: unknown[]) => unknown>;
