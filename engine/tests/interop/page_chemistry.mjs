// Opens files the way the page does and writes the SMILES of what opened:
// the engine decides what the cheminformatics library must read, the
// library's side of the worker (frontend/src/chem/ocl_core.js) reads it, and
// the engine makes the drawing; the SMILES is written as Export SMILES writes
// it (labels expanded by the engine, the text by ocl_core.js). Reads a JSON
// list of files {name, text} on standard input and prints, for each, the
// JSON object {document, smiles} or {error}, with {smilesError} when only
// the SMILES failed, {leftOut} (the elements of stereocentres drawn with a
// wedge or hash that the SMILES leaves out, as the export notice names them)
// and {notice} when opening said something.
//
//   node page_chemistry.mjs WASM_DIR < files.json
import { readFileSync } from 'node:fs';
import { OCL, core, engine, openAsPage } from './page_code.mjs';

const editor = new engine.Editor('light', undefined);
const structures = new engine.Structures(editor);

const out = [];
for (const file of JSON.parse(readFileSync(0, 'utf8'))) {
  editor.expireToast(editor.toast().id);
  const refused = openAsPage(editor, structures, file);
  if (refused) {
    out.push({ error: refused });
    continue;
  }
  const answer = { document: editor.documentText() };
  const toast = editor.toast();
  if (toast.shown) answer.notice = toast.text;
  const record = structures.smilesRecord();
  try {
    const written = record ? core.recordSmiles(OCL, JSON.parse(record)) : { smiles: '', leftOut: [] };
    answer.smiles = written.smiles;
    if (written.leftOut.length) answer.leftOut = written.leftOut;
  } catch (failure) {
    answer.smilesError = failure.message;
  }
  out.push(answer);
}
structures.delete();
editor.delete();
process.stdout.write(JSON.stringify(out));
