// The chemistry's start: the library's first layout waits for nothing it
// does not need, and the worker's warm-up runs the library once and then
// loads RDKit behind it, between requests.
import { describe, expect, it } from 'vitest';
import * as OCL from 'openchemlib';
import initRdkit from '@rdkit/rdkit';
import * as core from '../src/chem/ocl_core.js';
import { useRdkit } from '../src/chem/coordgen.js';
import { createHandler } from '../src/chem/protocol';

const coordinates = (record: core.StructureRecord) => record.atoms.map((a) => [a.x, a.y]);

/** The library's own layout of a SMILES, its templates of polycyclic structures included. */
function withTemplates(smiles: string): number[][] {
  const mol = OCL.Molecule.fromSmiles(smiles, { noCoordinates: true });
  mol.inventCoordinates();
  return core.recordFromMolecule(OCL, mol).atoms.map((a) => [a.x, a.y]);
}

describe('the library’s layout', () => {
  // Molecules without stereo that the library lays out cleanly: the record
  // is the library's layout as it is.
  it.each([
    ['aspirin', 'CC(=O)OC1=CC=CC=C1C(=O)O'],
    ['naphthalene (fused rings)', 'C1=CC=C2C=CC=CC2=C1'],
    ['perhydroanthracene', 'C1CCC2CC3CCCCC3CC2C1'],
    ['imatinib', 'CC1=C(C=C(C=C1)NC(=O)C2=CC=C(C=C2)CN3CCN(CC3)C)NC4=NC=CC(=N4)C5=CN=CC=C5'],
    ['an N-octyl hexaminium cation (its layout comes from a template)', 'CCCCCCCC[N+]12CN3CN(CN(C3)C1)C2'],
    ['adamantane', 'C1C2CC3CC1CC(C2)C3'],
    ['cubane', 'C12C3C4C1C5C2C3C45'],
  ])('lays out %s as the library does with its templates', (_name, smiles) => {
    useRdkit(null);
    expect(coordinates(core.smilesToRecord(OCL, smiles))).toEqual(withTemplates(smiles));
  });
});

describe('the worker’s warm-up', () => {
  it('runs the library once, then loads RDKit between requests and lays out with it; a request meanwhile is answered', async () => {
    useRdkit(null);
    let loads = 0;
    const rdkit = initRdkit();
    const handle = createHandler(
      async () => OCL,
      async () => {
        loads++;
        return rdkit;
      },
    );
    expect(await handle({ id: 1, op: 'warmUp', args: [] })).toEqual({ id: 1, ok: true, value: true });
    const reply = await handle({ id: 2, op: 'smilesToRecord', args: ['CCO'] });
    expect(reply.ok).toBe(true);
    // The warm-up's later work, each piece in a task of its own.
    await rdkit;
    for (let i = 0; i < 4; i++) await new Promise((resolve) => setTimeout(resolve, 0));
    expect(loads).toBe(1);
    // A second warm-up does nothing again.
    expect(await handle({ id: 3, op: 'warmUp', args: [] })).toMatchObject({ ok: true });
    expect(loads).toBe(1);
  });
});
