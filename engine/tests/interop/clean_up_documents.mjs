// Cleans up drawings the way the page does: the engine writes each molecule's
// structure record and fits the answer onto the drawing, and the
// cheminformatics library's side of the worker (frontend/src/chem/ocl_core.js)
// lays the molecule out. Reads a JSON list of {molfile, flip} on standard
// input (flip: mirror the drawing left to right first), or of {name, text}
// (any file the editor opens by itself, a document file say), and prints the
// JSON list of [document before, document after, notice] (the file texts and
// what the clean-up said).
//
//   node clean_up_documents.mjs WASM_DIR < drawings.json
import { readFileSync } from 'node:fs';
import { cleanUpAsPage, engine } from './page_code.mjs';

const editor = new engine.Editor('light', undefined);
const structures = new engine.Structures(editor);
const out = [];
for (const { molfile, flip, name, text } of JSON.parse(readFileSync(0, 'utf8'))) {
  const refused = editor.openFile(name ?? 'drawing.mol', text ?? molfile, '', false);
  if (refused) throw new Error(refused);
  if (flip) structures.runCommand('structure.flipH');
  const before = editor.documentText();
  const notice = cleanUpAsPage(structures);
  out.push([before, editor.documentText(), notice]);
}
structures.delete();
editor.delete();
process.stdout.write(JSON.stringify(out));
