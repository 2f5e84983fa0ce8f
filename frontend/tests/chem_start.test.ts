// The chemistry's start: the library's first layout waits for nothing it
// does not need, and the worker's warm-up runs the library once and then
// loads RDKit behind it, between requests.
import { describe, expect, it } from 'vitest';
import * as OCL from 'openchemlib';
import initRdkit from '@rdkit/rdkit';
import * as core from '../src/chem/ocl_core.js';
import { useRdkit } from '../src/chem/coordgen.js';
import { createHandler, warmUpQuietMs } from '../src/chem/protocol';

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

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
  it('runs the library once, then loads RDKit once the worker is quiet; requests meanwhile are answered and put it off', async () => {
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
    // A chemist at work: requests closer together than the quiet time, for half a second.
    const started = performance.now();
    for (let id = 2; performance.now() - started < 500; id++) {
      expect((await handle({ id, op: 'smilesToRecord', args: ['CCO'] })).ok).toBe(true);
      await wait(warmUpQuietMs / 2);
    }
    expect(loads).toBe(0);
    await expect.poll(() => loads, { timeout: 5000 }).toBe(1);
    // A second warm-up does nothing again.
    expect(await handle({ id: 99, op: 'warmUp', args: [] })).toMatchObject({ ok: true });
    await wait(4 * warmUpQuietMs);
    expect(loads).toBe(1);
  });
});
