import createQuorixEngine, {
  type EngineEditor,
  type EngineStructures,
  type MeasureSource,
  type QuorixEngineModule,
  type QuorixEngineOptions,
} from '@quorix-wasm/quorix_engine.js';
import { requestBytes } from './request_bytes';
import wasmUrl from '@quorix-wasm/quorix_engine.wasm?url';

/** The update client's decisions and texts. */
export interface UpdateEngine {
  /** The sheet for an update state at a time (ms), as JSON text. */
  sheetView(stateJson: string, now: number): string;
  /** The pill for an update state, as JSON text. */
  pillView(stateJson: string): string;
  keepsDownload(during: string, kind: string): boolean;
  checkEligible(automatic: boolean, blocker: string, online: boolean): boolean;
  /** {text, tone} as JSON text. */
  handoffNotice(to: string, running: string): string;
}

/** The engine as the page uses it: plain values in, plain values out. */
export interface Engine {
  version(): string;
  updates: UpdateEngine;
  numberToText(value: number): string;
  /** A new editor over an empty drawing; its owner deletes it. */
  createEditor(theme: string, measure?: MeasureSource): EngineEditor;
  /** The store's field names, in the order the editor lists their revisions. */
  fieldNames(): readonly string[];
  /** The chemistry side of an editor; its owner deletes it before the editor. */
  createStructures(editor: EngineEditor): EngineStructures;
}

export interface EngineLoadOptions {
  /** The module's bytes; when absent they are loaded from the page's own files. */
  wasmBinary?: ArrayBuffer | Uint8Array;
  /** Loads the bytes with XMLHttpRequest instead of letting the module fetch them. */
  loadWithRequest?: boolean;
}

/** Loads and starts the engine's WebAssembly module. */
export async function loadEngine(options: EngineLoadOptions = {}): Promise<Engine> {
  let wasmBinary = options.wasmBinary;
  // The desktop shell serves the page from its own scheme, which the fetch
  // API of its web view does not reach; a plain request does.
  if (!wasmBinary && options.loadWithRequest) wasmBinary = await requestBytes(wasmUrl, 'the engine');
  if (wasmBinary) return wrap(await createQuorixEngine({ wasmBinary }));
  // In a browser the module compiles as it streams in (the page preloads it),
  // starting before the module's script sets itself up on the main thread.
  const compiled = compileStreaming(wasmUrl);
  let failed: (error: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (failed = reject));
  const instantiateWasm: InstantiateWasm = (imports, receive) => {
    compiled
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch(failed);
    return {};
  };
  const moduleOptions: QuorixEngineOptions & { instantiateWasm: InstantiateWasm } = { instantiateWasm };
  return wrap(await Promise.race([createQuorixEngine(moduleOptions), failure]));
}

/** The module script's hook that instantiates the module in its place; it hands the instance over through `receive`. */
type InstantiateWasm = (
  imports: WebAssembly.Imports,
  receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
) => object;

async function compileStreaming(url: string): Promise<WebAssembly.Module> {
  const response = await fetch(url, { credentials: 'same-origin' }).catch(() => null);
  if (!response?.ok) throw new Error(`Couldn't load the engine (${url})${response ? `: status ${response.status}` : ''}.`);
  // A server that sends the module under another type than application/wasm
  // refuses the streaming compiler: the bytes are compiled whole then.
  if (response.headers.get('Content-Type')?.split(';')[0]?.trim() !== 'application/wasm')
    return WebAssembly.compile(await response.arrayBuffer());
  return WebAssembly.compileStreaming(response);
}

function wrap(module: QuorixEngineModule): Engine {
  return {
    version: () => module.engineVersion(),
    numberToText: (value) => module.numberToText(value),
    updates: {
      sheetView: (state, now) => module.updateSheetView(state, now),
      pillView: (state) => module.updatePillView(state),
      keepsDownload: (during, kind) => module.updateKeepsDownload(during, kind),
      checkEligible: (automatic, blocker, online) => module.updateCheckEligible(automatic, blocker, online),
      handoffNotice: (to, running) => module.updateHandoffNotice(to, running),
    },
    createEditor: (theme, measure) => new module.Editor(theme, measure),
    fieldNames: () => module.Editor.fieldNames(),
    createStructures: (editor) => new module.Structures(editor),
  };
}
