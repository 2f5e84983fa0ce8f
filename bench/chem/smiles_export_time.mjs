// The time Export SMILES takes to write a peptide of about 2,000 atoms
// (phenylalanine, serine, lysine, tryptophan and alanine in turn): the
// median of 7 writes, after one to warm up.
//
//   node bench/chem/smiles_export_time.mjs [ROOT]
//
// ROOT is the checkout whose frontend/src/chem is measured (this one by
// default), so that two versions can be compared on one machine.
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.argv[2] ?? path.join(here, '../..'));
const OCL = await import(pathToFileURL(path.join(here, '../../frontend/node_modules/openchemlib/dist/openchemlib.js')).href);
const core = await import(pathToFileURL(path.join(root, 'frontend/src/chem/ocl_core.js')).href);

const residues = ['N[C@@H](Cc1ccccc1)C(=O)', 'N[C@@H](CO)C(=O)', 'N[C@@H](CCCCN)C(=O)', 'N[C@@H](Cc1c[nH]c2ccccc12)C(=O)', 'N[C@@H](C)C(=O)'];
let smiles = '';
for (let k = 0; k < 225; k++) smiles += residues[k % residues.length];
const record = core.smilesToRecord(OCL, `${smiles}O`);
core.recordToSmiles(OCL, record);
const times = [];
for (let run = 0; run < 7; run++) {
  const start = performance.now();
  core.recordToSmiles(OCL, record);
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
console.log(`SMILES export of a peptide of ${record.atoms.length} atoms: median ${times[3].toFixed(0)} ms of 7`);
