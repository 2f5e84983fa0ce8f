// How the built page reaches a browser: the preview server (`make run`) sends
// the precompressed copies the browser accepts, the engine's module starts
// downloading with the page and is fetched once, and the window's frame is
// painted before the engine has loaded.
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Request } from 'playwright-core';
import { warmUpDelayMs } from '../src/chem/wiring';
import { connectChromium, pageUrl } from './browser';

const dist = path.resolve(__dirname, '../dist');

let url: string;

beforeAll(() => {
  url = pageUrl();
});

interface Answer {
  status: number;
  headers: http.IncomingHttpHeaders;
  body: Buffer;
}

/** A raw request: no decoding, headers exactly as given. */
function request(file: string, headers: http.OutgoingHttpHeaders, method = 'GET'): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    // The path goes out as written (a URL would resolve dot segments).
    const sent = http.request({ hostname, port, path: file, method, headers }, (response) => {
      const chunks: Buffer[] = [];
      response.on('data', (chunk: Buffer) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode ?? 0, headers: response.headers, body: Buffer.concat(chunks) }));
      response.on('error', reject);
    });
    sent.on('error', reject);
    sent.end();
  });
}

/** The page's files that the browser loads first: the engine's module, the script and the stylesheet. */
function startFiles(): { engine: string; script: string; style: string } {
  const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
  const find = (pattern: RegExp) => {
    const match = pattern.exec(html);
    if (!match?.[1]) throw new Error(`index.html has no ${pattern}`);
    return match[1];
  };
  return {
    engine: find(/<link rel="preload" href="([^"]+\.wasm)" as="fetch" type="application\/wasm" crossorigin/),
    script: find(/<script type="module" crossorigin src="([^"]+\.js)"/),
    style: find(/<link rel="stylesheet" crossorigin href="([^"]+\.css)"/),
  };
}

const decoders: Record<string, (bytes: Buffer) => Buffer> = {
  br: (bytes) => zlib.brotliDecompressSync(bytes),
  gzip: (bytes) => zlib.gunzipSync(bytes),
  none: (bytes) => bytes,
};

describe('the preview server', () => {
  it('sends each start file in the encoding the request accepts, Brotli first', async () => {
    const cases = [
      { name: 'a browser', accept: 'gzip, deflate, br, zstd', sent: 'br' },
      { name: 'gzip only', accept: 'gzip', sent: 'gzip' },
      { name: 'Brotli refused by its weight', accept: 'br;q=0, gzip;q=0.5', sent: 'gzip' },
      { name: 'upper case and spaces', accept: ' GZIP ; q=1 ', sent: 'gzip' },
      { name: 'both refused', accept: 'br;q=0, gzip;q=0', sent: 'none' },
      { name: 'no header', accept: undefined, sent: 'none' },
    ];
    for (const [kind, file] of Object.entries(startFiles())) {
      const original = readFileSync(path.join(dist, file));
      for (const c of cases) {
        const answer = await request(file, c.accept === undefined ? {} : { 'accept-encoding': c.accept });
        const where = `${kind} (${file}), ${c.name}`;
        expect(answer.status, where).toBe(200);
        expect(answer.headers['content-encoding'] ?? 'none', where).toBe(c.sent);
        expect(answer.headers['vary'] ?? '', where).toMatch(/\bAccept-Encoding\b/);
        expect(decoders[c.sent]!(answer.body).equals(original), where).toBe(true);
      }
    }
  });

  it('sends the engine with its type, a length that matches and a tag that revalidates', async () => {
    const { engine } = startFiles();
    const compressed = readFileSync(path.join(dist, `${engine}.br`));
    const head = await request(engine, { 'accept-encoding': 'br' }, 'HEAD');
    expect(head.status).toBe(200);
    expect(head.headers['content-type']).toBe('application/wasm');
    expect(head.headers['content-length']).toBe(String(compressed.length));
    expect(head.body.length).toBe(0);
    expect(compressed.length).toBeLessThan(readFileSync(path.join(dist, engine)).length / 3);

    const tag = head.headers['etag'];
    expect(tag).toBeTruthy();
    const again = await request(engine, { 'accept-encoding': 'br', 'if-none-match': tag });
    expect(again.status).toBe(304);
    expect(again.body.length).toBe(0);
    const gzip = await request(engine, { 'accept-encoding': 'gzip', 'if-none-match': tag });
    expect(gzip.status, 'another encoding is another tag').toBe(200);
  });

  it('keeps requests outside the page and files without copies to the server itself', async () => {
    const small = await request('/favicon.svg', { 'accept-encoding': 'br, gzip' });
    expect(small.status).toBe(200);
    expect(small.headers['content-encoding'], 'a small file has no copy').toBeUndefined();
    expect(small.body.equals(readFileSync(path.join(dist, 'favicon.svg')))).toBe(true);

    for (const escape of ['/../package.json', '/%2e%2e/package.json', '/assets/..%2f..%2fpackage.json']) {
      const answer = await request(escape, { 'accept-encoding': 'br, gzip' });
      expect(answer.body.toString('latin1'), escape).not.toContain('quorix-frontend');
    }
  });
});

describe('the page starting in Chromium', () => {
  let context: BrowserContext;
  let closeBrowser: () => Promise<void>;

  beforeAll(async () => {
    const connected = await connectChromium();
    context = await connected.browser.newContext();
    closeBrowser = async () => {
      await context.close();
      await connected.close();
    };
  });

  afterAll(async () => {
    await closeBrowser?.();
  });

  it('paints the frame before the engine arrives, and fetches the engine once, compressed', async () => {
    const page = await context.newPage();
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') problems.push(`console ${message.type()}: ${message.text()}`);
    });
    const engineRequests: string[] = [];
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.route('**/*.wasm', async (route) => {
      engineRequests.push(route.request().url());
      await held;
      await route.continue();
    });
    const encodings: string[] = [];
    page.on('response', (response) => {
      if (response.url().endsWith('.wasm')) encodings.push(response.headers()['content-encoding'] ?? 'none');
    });
    await page.addInitScript(() => {
      window.quorixTest = {};
    });

    await page.goto(url, { waitUntil: 'load' });
    // The module is held back: the frame is there all the same, laid out by
    // the stylesheet (an empty element has no size without it), and the
    // engine is not.
    const frame = page.locator('#root > .app > .canvas');
    expect(await frame.isVisible()).toBe(true);
    expect(await page.getAttribute('html', 'data-engine')).toBeNull();
    expect(engineRequests).toHaveLength(1);

    release();
    await page.waitForSelector('html[data-engine] .canvas', { timeout: 30_000 });
    expect(await page.locator('#root > .app').count()).toBe(1);
    expect(await page.locator('#root .canvas').count()).toBe(1);
    expect(await page.locator('#root .canvas svg').count()).toBeGreaterThan(0);
    expect(engineRequests, 'the preload is the module loader’s fetch').toHaveLength(1);
    expect(encodings).toEqual(['br']);
    expect(problems).toEqual([]);
    await page.close();
  });
  it('asks at start for the engine, and for the rest once the frame is shown or needs it', async () => {
    const page = await context.newPage();
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') problems.push(`console ${message.type()}: ${message.text()}`);
    });
    const requests: Request[] = [];
    page.on('request', (request) => requests.push(request));
    const requested = () => requests.map((request) => new URL(request.url()).pathname);
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.route('**/*.wasm', async (route) => {
      await held;
      await route.continue();
    });
    await page.addInitScript(() => {
      window.quorixTest = {};
      // When the drawing's frame is first shown, by the page's own clock (the
      // test sees it later, by as much as the machine is busy).
      const shown = new MutationObserver(() => {
        if (!document.querySelector('html[data-engine] .canvas svg')) return;
        shown.disconnect();
        document.documentElement.dataset['testShownAt'] = String(Date.now());
      });
      shown.observe(document, { subtree: true, childList: true, attributes: true });
    });
    await page.goto(url, { waitUntil: 'load' });
    // The engine is held back: nothing that can wait has been asked for.
    await expect.poll(() => requested().some((file) => file.endsWith('.wasm'))).toBe(true);
    const later = (request: Request) => /\.ttf$|\/worker-|openchemlib/.test(new URL(request.url()).pathname);
    expect(requests.filter(later), 'while the engine loads').toEqual([]);

    release();
    await page.waitForSelector('html[data-engine] .canvas svg', { timeout: 30_000 });
    // The label faces load with the first label to measure.
    const { refused, labelAt } = await page.evaluate(() => ({
      labelAt: Date.now(),
      refused: window.quorixTest!.store!.run((editor) =>
        editor.openFile('Label.quorix', JSON.stringify({ format: 'quorix-document', version: 1, document: { atoms: { a1: { x: 0, y: 0, label: 'Boc' } }, bonds: {}, objects: {} } }), '', false),
      ),
    }));
    expect(refused).toBe('');
    await expect.poll(() => requested().filter((file) => file.endsWith('.ttf')).length).toBeGreaterThan(0);
    // By the page's clock: the faces were asked for with the label, the
    // chemistry a while after the empty drawing was shown.
    const shownAt = Number(await page.getAttribute('html', 'data-test-shown-at'));
    const early: string[] = [];
    for (const request of requests.filter(later)) {
      await request.response();
      const file = new URL(request.url()).pathname;
      // The page's clock counts in whole milliseconds.
      const from = file.endsWith('.ttf') ? labelAt : shownAt + warmUpDelayMs - 1;
      if (request.timing().startTime < from) early.push(file);
    }
    expect(early, 'asked for too early').toEqual([]);
    expect(problems).toEqual([]);
    await page.close();
  });
  it('starts from a module served under another type, and shows why when it cannot have one', async () => {
    const { engine } = startFiles();
    const bytes = readFileSync(path.join(dist, engine));
    const cases = [
      { name: 'another type', status: 200, type: 'application/octet-stream', starts: true },
      { name: 'missing', status: 404, type: 'text/plain', starts: false },
    ];
    for (const c of cases) {
      const page = await context.newPage();
      const errors: string[] = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.route('**/*.wasm', (route) =>
        route.fulfill({ status: c.status, contentType: c.type, body: c.status === 200 ? bytes : 'no' }),
      );
      await page.goto(url);
      if (c.starts) {
        await page.waitForSelector('html[data-engine] .canvas', { timeout: 30_000 });
      } else {
        await page.waitForSelector('.crash', { timeout: 30_000 });
        expect(await page.locator('.crash pre').textContent(), c.name).toBe(
          `Couldn't load the engine (${engine}): status 404.`,
        );
        expect(await page.getAttribute('html', 'data-engine'), c.name).toBeNull();
      }
      expect(errors, c.name).toEqual([]);
      await page.close();
    }
  });
});
