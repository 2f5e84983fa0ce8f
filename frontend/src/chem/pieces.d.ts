// Types of pieces.js (plain JavaScript, so that Node runs it as it is).
type Ocl = typeof import('openchemlib');
export const pieceAtoms: number;
export interface Piece {
  atoms: number[];
  /** The cut bond to the piece it hangs on: its own atom and the atom across the cut; null for the first piece. */
  joint: { inner: number; outer: number } | null;
}
export function piecesOf(ocl: Ocl, mol: import('openchemlib').Molecule, most?: number): Piece[] | null;
export function layOutInPieces(ocl: Ocl, mol: import('openchemlib').Molecule, invent: import('openchemlib').MoleculeInventCoordinatesOptions): boolean;
