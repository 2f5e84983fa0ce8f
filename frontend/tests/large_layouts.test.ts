// Large molecules laid out in pieces: cut only at single bonds outside
// rings, each piece small, every atom in one piece; the drawing keeps every
// configuration of the text.
import { describe, expect, it } from 'vitest';
import * as OCL from 'openchemlib';
import * as core from '../src/chem/ocl_core.js';
import { pieceAtoms, piecesOf } from '../src/chem/pieces.js';

/** A chain of phenylalanines, every centre written (S). */
const polyPhe = (residues: number) => 'N' + '[C@@H](Cc1ccccc1)C(=O)N'.repeat(residues) + 'C';

describe('pieces of a large molecule', () => {
  it('cuts a chain into small pieces at single bonds outside rings, each atom in one piece', () => {
    const mol = OCL.Molecule.fromSmiles(polyPhe(90), { noCoordinates: true });
    const pieces = piecesOf(OCL, mol)!;
    expect(pieces.length).toBeGreaterThan(4);
    const seen = pieces.flatMap((piece) => piece.atoms).sort((a, b) => a - b);
    expect(seen).toEqual([...Array(mol.getAllAtoms()).keys()]);
    const pieceOf = new Map(pieces.flatMap((piece, k) => piece.atoms.map((i) => [i, k] as const)));
    for (const [k, piece] of pieces.entries()) {
      expect(piece.atoms.length).toBeLessThanOrEqual(150);
      if (k === 0) {
        expect(piece.joint).toBeNull();
        continue;
      }
      const { inner, outer } = piece.joint!;
      expect(pieceOf.get(inner)).toBe(k);
      expect(pieceOf.get(outer)).toBeLessThan(k);
      const bond = mol.getBond(inner, outer);
      expect(bond).toBeGreaterThanOrEqual(0);
      expect(mol.isRingBond(bond) || mol.getBondOrder(bond) !== 1).toBe(false);
    }
  });

  it.each([
    ['a molecule of two fragments', 'C'.repeat(200) + '.' + 'C'.repeat(200)],
    ['a ring larger than a piece', 'C1' + 'C'.repeat(200) + '1'],
  ])('leaves %s whole', (_name, smiles) => {
    expect(piecesOf(OCL, OCL.Molecule.fromSmiles(smiles, { noCoordinates: true }))).toBeNull();
  });

  it('draws a molecule above the size laid out in pieces with every configuration of its text', () => {
    const smiles = polyPhe(85);
    expect(OCL.Molecule.fromSmiles(smiles, { noCoordinates: true }).getAllAtoms()).toBeGreaterThan(pieceAtoms);
    const record = core.smilesToRecord(OCL, smiles);
    expect(record.undrawnCentres ?? 0).toBe(0);
    expect(core.moleculeFromRecord(OCL, record).toIsomericSmiles()).toBe(OCL.Molecule.fromSmiles(smiles).toIsomericSmiles());
  });
});
