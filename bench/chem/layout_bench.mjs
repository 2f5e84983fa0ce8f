// Layouts by the page's chemistry, timed one by one, for the layout
// benchmark (bench/chem/layout_vs_rdkit.py): SMILES opened as .smi files
// (the library's layout of a SMILES read in) and Clean Up of drawings opened
// from Molfiles, each driven as the page drives it (page_code.mjs). Reads the
// JSON {smiles: [text], drawings: [Molfile]} on standard input and prints
// {smiles: [{document, ms} or {error}], cleanUps: [{before, after, notice, ms}]}.
//
//   node layout_bench.mjs WASM_DIR < molecules.json
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { cleanUpAsPage, engine, openAsPage } from '../../engine/tests/interop/page_code.mjs';

const editor = new engine.Editor('light', undefined);
const structures = new engine.Structures(editor);
const input = JSON.parse(readFileSync(0, 'utf8'));

// Once before timing: the first call also compiles the code it runs.
openAsPage(editor, structures, { name: 'warm.smi', text: 'CC(=O)Oc1ccccc1C(=O)O' });
cleanUpAsPage(structures);

const smiles = input.smiles.map((text) => {
  editor.expireToast(editor.toast().id);
  const start = performance.now();
  const refused = openAsPage(editor, structures, { name: 'molecule.smi', text });
  const ms = performance.now() - start;
  return refused ? { error: refused } : { document: editor.documentText(), ms };
});

const cleanUps = input.drawings.map((molfile) => {
  const refused = editor.openFile('drawing.mol', molfile, '', false);
  if (refused) return { error: refused };
  const before = editor.documentText();
  const start = performance.now();
  const notice = cleanUpAsPage(structures);
  const ms = performance.now() - start;
  return { before, after: editor.documentText(), notice, ms };
});

structures.delete();
editor.delete();
process.stdout.write(JSON.stringify({ smiles, cleanUps }));
