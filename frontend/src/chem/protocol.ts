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

// What the warm-up reads, lays out and writes: rings, a stereocentre and a
// double bond with a geometry take the code that every structure goes
// through. Later, between requests, a macrocycle that the library lays out
// tangled (epothilone B) takes CoordGen's road once. (The library's
// templates of cages, read the first time a cage is laid out, are not read
// ahead: they keep the worker busy for a second, and cages are rare.)
const warmUpSmiles = 'C/C=C/[C@@H](O)C1=CC=C(C=C1)C(=O)NC2=NC=CS2';
const warmUpMacrocycle = 'C[C@H]1CCC[C@@]2([C@@H](O2)C[C@H](OC(=O)C[C@@H](C(C(=O)[C@@H]([C@H]1O)C)(C)C)O)/C(=C/C3=CSC(=N3)C)/C)C';

function warmUpLibrary(ocl: Ocl, smiles: string): void {
  const record = operations.smilesToRecord!(ocl, [smiles]);
  operations.recordToSmiles!(ocl, [JSON.stringify(record)]);
  operations.layoutRecord!(ocl, [JSON.stringify(record)]);
}

/**
 * How long the worker must have had no request before RDKit starts (half a
 * second of the worker's time) and lays a macrocycle out once: soon after
 * the library's warm-up, before a chemist is likely to ask for anything, so
 * that a macrocycle pasted early finds them ready; never while requests
 * come one after another.
 */
export const warmUpQuietMs = 100;
/**
 * Answers requests with a library loaded on first use; a failed load is
 * forgotten, so that the next request loads again. `loadRdkit`, when given,
 * loads RDKit the first time a layout wants CoordGen (see coordgen.js), and
 * that operation runs again with it; should RDKit fail to load, the
 * library's own layout stands and the next such layout tries again.
 *
 * "warmUp" loads the library and runs it once over a structure of each kind,
 * so that the first structure a chemist asks for waits for none of it; RDKit
 * is fetched and compiled meanwhile (`prefetch`), is started once the worker
 * is quiet and lays a macrocycle out once.
 */
export function createHandler(
  load: () => Promise<Ocl>,
  loadRdkit?: () => Promise<Rdkit>,
  prefetch?: () => Promise<unknown>,
): (request: ChemRequest) => Promise<ChemReply> {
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
  // Requests running now, and when the last one ended.
  let running = 0;
  let lastActive = 0;
  // Runs the work in a task of its own once the worker has been quiet for
  // `warmUpQuietMs`.
  const whenQuiet = (work: () => Promise<unknown>): void => {
    const tick = () => {
      if (running > 0 || performance.now() - lastActive < warmUpQuietMs) {
        setTimeout(tick, warmUpQuietMs);
        return;
      }
      work().catch(() => {
        // A warm-up that fails leaves the work to the first request.
      });
    };
    setTimeout(tick, warmUpQuietMs);
  };
  let warmed = false;
  const warmUp = (ocl: Ocl): void => {
    if (warmed) return;
    warmed = true;
    try {
      warmUpLibrary(ocl, warmUpSmiles);
    } catch {
      // As above.
    }
    // RDKit's module compiles meanwhile, on the browser's threads; a failure
    // waits for the load below.
    prefetch?.().catch(() => {});
    if (loadRdkit) whenQuiet(() => rdkitLoaded().then((loaded) => loaded && warmUpLibrary(ocl, warmUpMacrocycle)));
  };
  const handle = async ({ id, op, args }: ChemRequest): Promise<ChemReply> => {
    let ocl: Ocl;
    try {
      toolkit ??= load();
      ocl = await toolkit;
    } catch (thrown) {
      toolkit = null;
      return { id, ok: false, kind: 'load', message: toolkitMessage(thrown) };
    }
    if (op === 'warmUp') {
      warmUp(ocl);
      return { id, ok: true, value: true };
    }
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
  return async (request) => {
    running++;
    try {
      return await handle(request);
    } finally {
      running--;
      lastActive = performance.now();
    }
  };
}

/** The library as its own piece of the page, fetched the first time it is needed. */
export async function importToolkit(): Promise<Ocl> {
  const module = await import('openchemlib');
  return module;
}

/**
 * Compiles a module of the page's own files: while it streams in where the
 * fetch API reaches it (the browser also keeps the compiled code of a
 * streamed module in its cache for the next start), from its bytes by a
 * plain request otherwise (the desktop shell's scheme is out of the fetch
 * API's reach).
 */
async function compileOwn(url: string, what: string): Promise<WebAssembly.Module> {
  const base = typeof location === 'undefined' ? undefined : location.href;
  if (/^https?:$/.test(new URL(url, base).protocol) && typeof WebAssembly.compileStreaming === 'function') {
    try {
      return await WebAssembly.compileStreaming(fetch(url));
    } catch {
      // A server that sends the module as another type: its bytes below.
    }
  }
  return WebAssembly.compile(await requestBytes(url, what));
}

type RdkitParts = { initRdkit: (typeof import('@rdkit/rdkit'))['default']; wasm: string; module: WebAssembly.Module };
let rdkitParts: Promise<RdkitParts> | null = null;

/**
 * Fetches and compiles RDKit's script and module, once (a failure is
 * forgotten): the compiling runs on the browser's own threads, so the
 * worker can go on answering meanwhile.
 */
export function prefetchRdkit(): Promise<RdkitParts> {
  rdkitParts ??= (async () => {
    const [{ default: initRdkit }, { default: wasm }] = await Promise.all([import('@rdkit/rdkit'), import('@rdkit/rdkit/RDKit_minimal.wasm?url')]);
    return { initRdkit, wasm, module: await compileOwn(wasm, 'RDKit') };
  })().catch((error: unknown) => {
    rdkitParts = null;
    throw error;
  });
  return rdkitParts;
}

/** RDKit's WebAssembly build, for CoordGen's layouts: its script and module, fetched the first time a layout needs them. */
export async function importRdkit(): Promise<Rdkit> {
  const { initRdkit, wasm, module } = await prefetchRdkit();
  let failed: (error: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (failed = reject));
  const instantiateWasm = (imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => {
    WebAssembly.instantiate(module, imports)
      .then((instance) => receive(instance, module))
      .catch(failed);
    return {};
  };
  return Promise.race([initRdkit({ locateFile: () => wasm, instantiateWasm } as Parameters<typeof initRdkit>[0]), failure]);
}
