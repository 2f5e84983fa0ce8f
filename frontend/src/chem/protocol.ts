// The messages between the page and the chemistry worker.
import { coordGenMissed, useRdkit } from './coordgen.js';
import { operations, toolkitMessage } from './ocl_core.js';
import { requestBytes } from '../engine/request_bytes';

/** A call: its number, the operation's name and its plain arguments. */
export interface ChemRequest {
  id: number;
  op: string;
  args: unknown[];
}

/** "load": the library could not be loaded; "chemistry": the library refused the input. */
export type FailureKind = 'load' | 'chemistry';

export type ChemReply =
  | { id: number; ok: true; value: unknown }
  | { id: number; ok: false; kind: FailureKind; message: string };

type Ocl = typeof import('openchemlib');
type Rdkit = import('@rdkit/rdkit').MainModule;

/**
 * Answers requests with a library loaded on first use; a failed load is
 * forgotten, so that the next request loads again. `loadRdkit`, when given,
 * loads RDKit the first time a layout wants CoordGen (see coordgen.js), and
 * that operation runs again with it; should RDKit fail to load, the
 * library's own layout stands and the next such layout tries again.
 */
export function createHandler(load: () => Promise<Ocl>, loadRdkit?: () => Promise<Rdkit>): (request: ChemRequest) => Promise<ChemReply> {
  let toolkit: Promise<Ocl> | null = null;
  let rdkit: Promise<Rdkit> | null = null;
  const rdkitLoaded = async (): Promise<boolean> => {
    if (!loadRdkit) return false;
    try {
      rdkit ??= loadRdkit();
      useRdkit(await rdkit);
      return true;
    } catch {
      rdkit = null;
      return false;
    }
  };
  return async ({ id, op, args }) => {
    let ocl: Ocl;
    try {
      toolkit ??= load();
      ocl = await toolkit;
    } catch (thrown) {
      toolkit = null;
      return { id, ok: false, kind: 'load', message: toolkitMessage(thrown) };
    }
    if (op === 'ready') return { id, ok: true, value: true };
    const run = operations[op];
    if (!run) return { id, ok: false, kind: 'chemistry', message: `Unknown operation ${op}.` };
    try {
      coordGenMissed();
      let value = run(ocl, args);
      if (coordGenMissed() && (await rdkitLoaded())) value = run(ocl, args);
      return { id, ok: true, value };
    } catch (thrown) {
      return { id, ok: false, kind: 'chemistry', message: toolkitMessage(thrown) };
    }
  };
}

/** The library as its own piece of the page, fetched the first time it is needed. */
export async function importToolkit(): Promise<Ocl> {
  const module = await import('openchemlib');
  return module;
}

/** RDKit's WebAssembly build, for CoordGen's layouts: its script and module, fetched the first time a layout needs them. */
export async function importRdkit(): Promise<Rdkit> {
  const [{ default: initRdkit }, { default: wasm }] = await Promise.all([import('@rdkit/rdkit'), import('@rdkit/rdkit/RDKit_minimal.wasm?url')]);
  // Its bytes come by a plain request: the desktop shell's scheme is out of
  // the reach of the fetch API the module would stream them with.
  const bytes = await requestBytes(wasm, 'RDKit');
  let failed: (error: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (failed = reject));
  const instantiateWasm = (imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => {
    WebAssembly.instantiate(bytes, imports)
      .then(({ instance, module }) => receive(instance, module))
      .catch(failed);
    return {};
  };
  return Promise.race([initRdkit({ locateFile: () => wasm, instantiateWasm } as Parameters<typeof initRdkit>[0]), failure]);
}
