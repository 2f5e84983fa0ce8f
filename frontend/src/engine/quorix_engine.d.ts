// The engine's WebAssembly module as its Emscripten glue exposes it. Embind
// writes no declarations, so this file follows engine/wasm/bindings.cpp by hand.
declare module '@quorix-wasm/quorix_engine.js' {
  export interface QuorixEngineModule {
    /** The application version the engine belongs to. */
    engineVersion(): string;
    /** A number as the page prints it (Number#toString). */
    numberToText(value: number): string;
  }

  export interface QuorixEngineOptions {
    /** The module's bytes, when the host cannot fetch them itself. */
    wasmBinary?: ArrayBuffer | Uint8Array;
    print?: (text: string) => void;
    printErr?: (text: string) => void;
  }

  export default function createQuorixEngine(options?: QuorixEngineOptions): Promise<QuorixEngineModule>;
}
