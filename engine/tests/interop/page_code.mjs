// The page's own code for the interop checks, loaded once: the engine's
// WebAssembly module from the folder named by the first argument (the build's
// by default), the cheminformatics library, and the library's side of the
// worker (frontend/src/chem/ocl_core.js), with RDKit handed over for the
// layouts that want CoordGen, as the worker does when one first does.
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
