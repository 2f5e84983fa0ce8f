// Types of coordgen.js (plain JavaScript, so that Node runs it as it is).
export function useRdkit(module: import('@rdkit/rdkit').MainModule | null): void;
export function coordGenMissed(): boolean;
/** The molecules CoordGen lays out, by heavy atoms. */
export const coordGenAtoms: { least: number; most: number };
export function coordGenPoints(mol: import('openchemlib').Molecule): { x: number; y: number }[] | null;
