/// <reference types="vitest/config" />
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { defineConfig } from 'vite';

const here = path.dirname(fileURLToPath(import.meta.url));

// The engine's WebAssembly build (make wasm) lands here; QUORIX_WASM_DIR
// points elsewhere when the build folder is not the default one.
const wasmDir = path.resolve(here, process.env.QUORIX_WASM_DIR ?? '../build/wasm/wasm');

// Build-time settings shared with the desktop shell.
const settings = JSON.parse(readFileSync(path.resolve(here, '../config/settings.json'), 'utf8')) as {
  downloadHost: string;
};

export default defineConfig({
  resolve: {
    alias: { '@quorix-wasm': wasmDir },
  },
  define: {
    __QUORIX_DOWNLOAD_PAGE_URL__: JSON.stringify(`https://${settings.downloadHost}/download/`),
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    target: 'es2022',
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
  // The desktop shell's development builds load the page from here.
  server: { host: '127.0.0.1', port: 1420, strictPort: true, fs: { allow: [here, wasmDir] } },
  test: {
    include: ['tests/**/*.test.{ts,tsx}'],
    env: { QUORIX_WASM_DIR: wasmDir },
  },
});
