/// <reference types="vitest/config" />
import { createReadStream, readFileSync } from 'node:fs';
import { readdir, stat, writeFile, readFile } from 'node:fs/promises';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { promisify } from 'node:util';
import zlib from 'node:zlib';
import { defineConfig, type Plugin } from 'vite';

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
  plugins: [preloadEngine(), precompressed()],
  // The chemistry worker is a module that loads its library as a chunk of its own.
  worker: { format: 'es' },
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
    // A guard against a test that hangs, not a measure of speed: files run side
    // by side, each loading the engine and the chemistry library, and on a
    // shared two-core machine a test driving both can take several seconds.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});

// --- The engine's module starts downloading with the page ------------------------

/**
 * Puts a preload of the engine's WebAssembly module into the built page, so
 * that its download (and its streaming compilation, which consumes the
 * preloaded response) starts while the page's script is still on its way.
 * `crossorigin` makes the preload match the module loader's fetch (CORS mode,
 * same-origin credentials); without it the module would be fetched twice.
 * (Preloading the interface faces as well was tried: the first frame came
 * later and the first click no sooner.)
 */
function preloadEngine(): Plugin {
  return {
    name: 'quorix-preload-engine',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        const engine = Object.keys(context.bundle ?? {}).filter((name) => /(^|\/)quorix_engine-[^/]*\.wasm$/.test(name));
        if (engine.length !== 1) throw new Error(`The page's build has ${engine.length} engine modules; expected one.`);
        return [
          {
            tag: 'link',
            attrs: { rel: 'preload', href: `/${engine[0]}`, as: 'fetch', type: 'application/wasm', crossorigin: '' },
            injectTo: 'head',
          },
        ];
      },
    },
  };
}

// --- Precompressed copies, and a preview server that sends them ---------------------

/** Content types of the files that are worth compressing. */
const compressible: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.wasm': 'application/wasm',
};

/** The encodings with a precompressed copy, by preference; each copy is the file's name plus the suffix. */
const encodings = [
  { name: 'br', suffix: '.br' },
  { name: 'gzip', suffix: '.gz' },
] as const;

/** Files smaller than this go out as they are: compressing them gains too little. */
const minimumSize = 1024;

const brotli = promisify(zlib.brotliCompress);
const gzip = promisify(zlib.gzip);

/**
 * After a build, writes a Brotli (.br) and a gzip (.gz) copy beside every
 * compressible file of the page (both at their highest level, so that a
 * static server sends them as they are); the preview server (`make run`)
 * then sends whichever copy the browser accepts.
 */
function precompressed(): Plugin {
  let outDir = '';
  let building = false;
  return {
    name: 'quorix-precompressed',
    configResolved(config) {
      outDir = path.resolve(config.root, config.build.outDir);
      building = config.command === 'build' && !config.build.watch;
    },
    async closeBundle() {
      if (!building) return;
      await Promise.all((await filesUnder(outDir)).map(compressCopies));
    },
    configurePreviewServer(server) {
      server.middlewares.use(sendPrecompressed(outDir));
    },
  };
}

async function filesUnder(folder: string): Promise<string[]> {
  const entries = await readdir(folder, { withFileTypes: true, recursive: true });
  return entries.filter((entry) => entry.isFile()).map((entry) => path.join(entry.parentPath, entry.name));
}

async function compressCopies(file: string): Promise<void> {
  if (!(path.extname(file) in compressible)) return;
  const bytes = await readFile(file);
  if (bytes.length < minimumSize) return;
  const text = path.extname(file) !== '.wasm';
  const [br, gz] = await Promise.all([
    brotli(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_MODE]: text ? zlib.constants.BROTLI_MODE_TEXT : zlib.constants.BROTLI_MODE_GENERIC,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
    gzip(bytes, { level: zlib.constants.Z_BEST_COMPRESSION }),
  ]);
  await Promise.all([writeFile(`${file}.br`, br), writeFile(`${file}.gz`, gz)]);
}

/** The encodings a request accepts (q above zero), from its Accept-Encoding header. */
function acceptedEncodings(header: string | string[] | undefined): Set<string> {
  const accepted = new Set<string>();
  for (const part of (Array.isArray(header) ? header.join(',') : (header ?? '')).split(',')) {
    const [name = '', ...parameters] = part.split(';').map((s) => s.trim().toLowerCase());
    const q = parameters.find((p) => p.startsWith('q='));
    if (name && !(q && !(Number(q.slice(2)) > 0))) accepted.add(name);
  }
  return accepted;
}

function addVary(response: ServerResponse, name: string): void {
  const present = String(response.getHeader('Vary') ?? '');
  const names = present.split(',').map((s) => s.trim()).filter(Boolean);
  if (!names.some((n) => n.toLowerCase() === name.toLowerCase())) response.setHeader('Vary', [...names, name].join(', '));
}

/**
 * Answers a GET or HEAD of a built file that has precompressed copies: with the
 * copy the request accepts (Brotli before gzip), or with the file as it is
 * when it accepts neither. Anything else goes on to the preview server's own
 * handling.
 */
function sendPrecompressed(root: string) {
  return (request: IncomingMessage, response: ServerResponse, next: () => void): void => {
    if (request.method !== 'GET' && request.method !== 'HEAD') return next();
    let file: string;
    try {
      file = path.join(root, decodeURIComponent(new URL(request.url ?? '/', 'http://page').pathname));
    } catch {
      return next();
    }
    const type = compressible[path.extname(file)];
    if (!type || !file.startsWith(root + path.sep)) return next();
    const accepted = acceptedEncodings(request.headers['accept-encoding']);
    void (async () => {
      const copies = [];
      for (const encoding of encodings) {
        const info = await stat(`${file}${encoding.suffix}`).catch(() => null);
        if (info?.isFile()) copies.push({ encoding: encoding.name, file: `${file}${encoding.suffix}`, info });
      }
      const chosen = copies.find((copy) => accepted.has(copy.encoding));
      const info = chosen ? chosen.info : await stat(file).catch(() => null);
      if (!copies.length || !info?.isFile()) return next();
      const encoding = chosen?.encoding ?? 'identity';
      const tag = `W/"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}-${encoding}"`;
      // The answer depends on the encodings accepted, whichever is sent.
      addVary(response, 'Accept-Encoding');
      response.setHeader('Content-Type', type);
      if (chosen) response.setHeader('Content-Encoding', encoding);
      response.setHeader('Cache-Control', 'no-cache');
      response.setHeader('ETag', tag);
      if (request.headers['if-none-match'] === tag) {
        response.statusCode = 304;
        response.end();
        return;
      }
      response.setHeader('Content-Length', info.size);
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      createReadStream(chosen ? chosen.file : file)
        .on('error', () => response.destroy())
        .pipe(response);
    })();
  };
}
