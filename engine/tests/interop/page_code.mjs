// The page's own code for the interop checks, loaded once: the engine's
// WebAssembly module from the folder named by the first argument (the build's
// by default), the cheminformatics library, and the library's side of the
// worker (frontend/src/chem/ocl_core.js), with RDKit handed over for the
// layouts that want CoordGen, as the worker does when one first does; and the
// page's ways of opening a file and of cleaning up, driven with them.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const wasmDir = path.resolve(process.argv[2] ?? path.join(root, 'build/wasm/wasm'));
const { default: createQuorixEngine } = await import(pathToFileURL(path.join(wasmDir, 'quorix_engine.js')).href);

export const OCL = await import(pathToFileURL(path.join(root, 'frontend/node_modules/openchemlib/dist/openchemlib.js')).href);
export const core = await import(pathToFileURL(path.join(root, 'frontend/src/chem/ocl_core.js')).href);
const coordgen = await import(pathToFileURL(path.join(root, 'frontend/src/chem/coordgen.js')).href);
const { default: initRdkit } = await import(pathToFileURL(path.join(root, 'frontend/node_modules/@rdkit/rdkit/dist/RDKit_minimal.js')).href);
coordgen.useRdkit(await initRdkit());
export const engine = await createQuorixEngine({ wasmBinary: readFileSync(path.join(wasmDir, 'quorix_engine.wasm')) });

/**
 * Opens a file {name, text} as the page does (Chemistry.openStructure, then
 * DocumentCommands' own reading): "" when it opened, the refusal otherwise.
 */
export function openAsPage(editor, structures, { name, text }) {
  const request = structures.openRequest(name, text, false);
  if (request) {
    const { kind, text: handed, ownReading, reading } = JSON.parse(request);
    let record = null;
    try {
      record = kind === 'smiles' ? core.smilesToRecord(OCL, handed, reading) : core.molfileToRecord(OCL, handed);
    } catch (failure) {
      if (!ownReading) return failure.message;
    }
    if (record) return structures.openRecord(name, kind, JSON.stringify(record));
  }
  return editor.openFile(name, text, '', false);
}

/** Cleans up the drawing as the page does (structure.cleanUp); answers the notice. */
export function cleanUpAsPage(structures) {
  const { ticket, records } = JSON.parse(structures.beginCleanUp());
  const answers = records.map((record) => JSON.stringify(core.layoutRecord(OCL, JSON.parse(record))));
  return JSON.parse(structures.finishCleanUp(ticket, JSON.stringify(answers))).notice ?? '';
}
