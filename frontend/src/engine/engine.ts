import createQuorixEngine, {
  type EngineEditor,
  type MeasureSource,
  type QuorixEngineModule,
} from '@quorix-wasm/quorix_engine.js';
import wasmUrl from '@quorix-wasm/quorix_engine.wasm?url';

/** The engine as the page uses it: plain values in, plain values out. */
export interface Engine {
  version(): string;
  numberToText(value: number): string;
  /** A new editor over an empty drawing; its owner deletes it. */
  createEditor(theme: string, measure?: MeasureSource): EngineEditor;
  /** The store's field names, in the order the editor lists their revisions. */
  fieldNames(): readonly string[];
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
  if (!wasmBinary && options.loadWithRequest) wasmBinary = await requestBytes(wasmUrl);
  const module = await createQuorixEngine(wasmBinary ? { wasmBinary } : {});
  return wrap(module);
}

function wrap(module: QuorixEngineModule): Engine {
  return {
    version: () => module.engineVersion(),
    numberToText: (value) => module.numberToText(value),
    createEditor: (theme, measure) => new module.Editor(theme, measure),
    fieldNames: () => module.Editor.fieldNames(),
  };
}

function requestBytes(url: string): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', url);
    request.responseType = 'arraybuffer';
    request.onload = () => {
      if (request.status === 200 && request.response instanceof ArrayBuffer) resolve(request.response);
      else reject(new Error(`Couldn't load the engine (${url}): status ${request.status}.`));
    };
    request.onerror = () => reject(new Error(`Couldn't load the engine (${url}).`));
    request.send();
  });
}
