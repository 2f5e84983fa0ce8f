// Writes the SMILES of documents the way the page does: the engine expands
// the labels and writes the structure record, and the cheminformatics
// library's side of the worker (frontend/src/chem/ocl_core.js) writes the
// SMILES. Reads a JSON list of document file texts on standard input and
// prints the JSON list of their SMILES.
//
//   node smiles_of_documents.mjs WASM_DIR < documents.json
import { readFileSync } from 'node:fs';
import { OCL, core, engine } from './page_code.mjs';

const editor = new engine.Editor('light', undefined);
const structures = new engine.Structures(editor);
const documents = JSON.parse(readFileSync(0, 'utf8'));
const out = [];
for (const text of documents) {
  const refused = editor.loadDocumentText(text, '', 'Interop', true);
  if (refused) throw new Error(refused);
  const { record } = JSON.parse(structures.smilesExport());
  out.push(record ? core.recordToSmiles(OCL, JSON.parse(record)) : '');
}
structures.delete();
editor.delete();
process.stdout.write(JSON.stringify(out));
