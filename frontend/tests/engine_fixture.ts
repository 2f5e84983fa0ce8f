import { readFileSync } from 'node:fs';
import path from 'node:path';

/** The engine module's bytes from the WebAssembly build (Node cannot fetch them). */
export function engineBinary(): Uint8Array {
  const dir = process.env['QUORIX_WASM_DIR'];
  if (!dir) throw new Error('QUORIX_WASM_DIR is not set (see vite.config.ts).');
  return new Uint8Array(readFileSync(path.join(dir, 'quorix_engine.wasm')));
}
