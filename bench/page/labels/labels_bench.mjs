// How the atom labels' markup weighs on the first painted frame of a large
// drawing: the scene markup the engine writes for the 16,525-atom peptides
// (bench/page/peptides.py, opened and fitted as page.load.16525 does), with
// its labels written in other ways (variants.mjs), inserted as the canvas
// inserts it, each in a fresh browser, in the Chromium the page benchmark uses.
//
//   node bench/page/labels/labels_bench.mjs [--runs N] [--traced N] [--only a_text,c_use] [--fresh]
//
// For each variant: the median over N fresh loads (default 7) of the time
// from inserting the markup to the next painted frame (a task posted from the
// frame's requestAnimationFrame), and over --traced more loads (default 3,
// traced) its split: markup parse (innerHTML), style, layout, pre-paint and
// paint, layerize and commit on the main thread, and raster on the raster
// threads (not part of the time above). Then screenshots at the fitted zoom
// and at 8× that zoom, and the count of pixels that differ from today's
// markup. Everything goes to build/bench/labels/ (results.json, png/).
//
// Needs the built page (make page) and python3-fonttools (glyph outlines for
// the path variants).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { peptideText } from '../../shared/peptides.mjs';
import { chromium, frontend, option, repo, vitePreview } from '../../shared/tools.mjs';
import { startTrace } from '../../shared/trace.mjs';
import { distinct, labels, separate, shapedVariants, variants } from './variants.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.join(repo, 'build/bench/labels');
const dist = path.join(frontend, 'dist');
const runs = Number(option('--runs', '7'));
const traced = Number(option('--traced', '3'));
const only = option('--only', '');
const atoms = 16525;
const viewport = { width: 1280, height: 800 };
const launchOptions = {
  executablePath: process.env.QUORIX_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};
const fontFamily = "'Helvetica Neue', Helvetica, Arial, sans-serif";
const settings = JSON.parse(readFileSync(path.join(repo, 'config/settings.json'), 'utf8'));
mkdirSync(path.join(out, 'variant'), { recursive: true });
mkdirSync(path.join(out, 'png'), { recursive: true });
const browser = await chromium.launch(launchOptions);

// --- The real scene markup ---------------------------------------------------------

/** The scene layer's markup of the opened peptides, their view transform and the page's stylesheet. */
async function dumpScene() {
  const file = path.join(out, `scene-${atoms}.json`);
  if (existsSync(file) && !process.argv.includes('--fresh') && statSync(file).mtimeMs >= statSync(path.join(dist, 'index.html')).mtimeMs) return JSON.parse(readFileSync(file, 'utf8'));
  const preview = await vitePreview();
  const server = await preview({ root: frontend, configFile: path.join(frontend, 'vite.config.ts'), logLevel: 'silent', preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false } });
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.quorixTest = {};
    localStorage.removeItem('quorix.session.v1');
  });
  await page.goto(server.resolvedUrls.local[0]);
  await page.waitForFunction(() => !!document.querySelector('html[data-engine] .canvas') && !!window.quorixTest.store, null, { timeout: 60000 });
  const scene = await page.evaluate((text) => {
    const { store } = window.quorixTest;
    let markup = '';
    store.run((editor) => {
      const refused = editor.loadDocumentText(text, '', 'Benchmark', true);
      if (refused) throw new Error(refused);
      editor.fitDrawing(1.6);
    });
    markup = store.editor.layerMarkup('scene');
    const world = document.querySelector('g.scene').parentElement.getAttribute('transform');
    const stylesheet = new URL(document.querySelector('link[rel=stylesheet]').href).pathname;
    return { markup, world, stylesheet, chunks: document.querySelectorAll('g.scene').length };
  }, peptideText(atoms));
  await context.close();
  await server.close();
  // The canvas writes a chunk's consecutive labels as runs of one text element
  // (variant b' below, in paint order); the variants start from one each.
  scene.markup = separate(scene.markup);
  writeFileSync(file, JSON.stringify(scene));
  return scene;
}

// --- A server for the page's files and the harness -----------------------------------

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json', '.ttf': 'font/ttf', '.woff2': 'font/woff2', '.svg': 'image/svg+xml' };
const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://x');
  let file;
  if (url.pathname.startsWith('/labels/variant/')) file = path.join(out, 'variant', path.basename(url.pathname));
  else if (url.pathname.startsWith('/labels/')) file = path.join(here, path.basename(url.pathname));
  else file = path.join(dist, path.normalize(url.pathname).replace(/^(\.\.[/\\])+/, ''));
  if (!file.startsWith(dist) && !file.startsWith(here) && !file.startsWith(out)) file = '';
  if (!file || !existsSync(file) || statSync(file).isDirectory()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream', 'content-security-policy': settings.contentSecurityPolicy, 'cache-control': 'no-store' });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

async function openHarness(name) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error(`${name}: ${e.message}`));
  page.on('console', (m) => m.type() === 'error' && console.error(`${name}: ${m.text()}`));
  page.on('response', (r) => r.status() >= 400 && console.error(`${name}: ${r.status()} ${r.url()}`));
  await page.goto(`${origin}/labels/harness.html?v=${name}`);
  await page.waitForFunction(() => window.harnessReady === true, null, { timeout: 60000 });
  return { page, close: () => context.close() };
}

// --- The variants -------------------------------------------------------------------

function writeVariant(name, variant, scene, extra = {}) {
  writeFileSync(path.join(out, 'variant', `${name}.json`), JSON.stringify({ ...variant, world: scene.world, stylesheet: scene.stylesheet, fontFamily, ...extra }));
}

/** Each distinct label as Chromium draws it: its box and its glyph outlines. */
async function labelShapes(scene) {
  const ids = distinct(scene.markup);
  const list = Array.from(ids.entries(), ([key, l]) => ({ key, ...l }));
  const { page, close } = await openHarness('a_text');
  const measured = await page.evaluate((l) => window.measureLabels(l), list);
  await close();
  const fonts = { regular: 'Regular', bold: 'Bold', regularItalic: 'Italic', boldItalic: 'BoldItalic' };
  const request = {
    fonts: Object.fromEntries(Object.entries(fonts).map(([face, file]) => [face, path.join(frontend, 'public/fonts', `LiberationSans-${file}.ttf`)])),
    labels: Object.fromEntries(list.map((l, i) => [l.key, measured[i].chars])),
  };
  const outlines = JSON.parse(execFileSync('/usr/bin/python3', [path.join(here, 'glyphs.py')], { input: JSON.stringify(request), encoding: 'utf8', maxBuffer: 1 << 26 }));
  // A pixel of margin round the box at the fitted zoom, so antialiased edges are not cut.
  const pad = 1;
  return new Map(
    list.map((l, i) => {
      const b = measured[i].box;
      const box = { x: floor2(b.x - pad), y: floor2(b.y - pad), width: ceil2(b.width + 2 * pad), height: ceil2(b.height + 2 * pad) };
      return [l.key, { box, d: outlines[l.key], fill: l.attrs.match(/ fill="([^"]*)"/)?.[1] ?? '#000' }];
    }),
  );
}
const floor2 = (v) => Math.floor(v * 100) / 100;
const ceil2 = (v) => Math.ceil(v * 100) / 100;

// --- Timing -----------------------------------------------------------------------

const mainEvents = { style: ['UpdateLayoutTree'], layout: ['Layout'], paint: ['PrePaint', 'Paint'], commit: ['Layerize', 'Commit'] };

let zoomWorld = '';

/** The view transform `world` zoomed by `k` about the viewport's middle. */
function zoomedWorld(world, k) {
  const [, x, y, z] = world.match(/translate\(([-\d.e]+)[ ,]+([-\d.e]+)\) scale\(([-\d.e]+)\)/).map(Number);
  const [cx, cy] = [viewport.width / 2, viewport.height / 2];
  return `translate(${cx - k * (cx - x)} ${cy - k * (cy - y)}) scale(${k * z})`;
}

async function sample(name, trace) {
  const { page, close } = await openHarness(name);
  const stop = trace ? await startTrace(page, ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'toplevel', 'cc']) : null;
  const result = await page.evaluate(() => window.runInsert());
  if (stop) Object.assign(result, split(await stop()));
  else {
    // Then a zoom step (×1.25 about the view's middle), to its painted frame.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    result.zoomStep = await page.evaluate((t) => window.timeWorld(t), zoomedWorld(zoomWorld, 1.25));
  }
  await close();
  return result;
}

/** The main thread's style, layout, paint and commit, and the raster threads' work, between the marks (ms). */
function split(events) {
  const mark = (name) => events.find((e) => e.name === name && String(e.cat).includes('blink.user_timing'));
  const [start, end] = [mark('labels.start'), mark('labels.end')];
  const threads = new Map(events.filter((e) => e.ph === 'M' && e.name === 'thread_name').map((e) => [`${e.pid}:${e.tid}`, e.args.name]));
  const inWindow = (e) => e.ph === 'X' && e.pid === start.pid && e.ts >= start.ts && e.ts <= end.ts;
  const main = events.filter((e) => inWindow(e) && threads.get(`${e.pid}:${e.tid}`) === 'CrRendererMain');
  const total = (names, list) => {
    // Outermost events only: the same name may nest.
    const chosen = list.filter((e) => names.includes(e.name)).sort((a, b) => a.ts - b.ts);
    let sum = 0;
    let until = -1;
    for (const e of chosen) {
      if (e.ts >= until) {
        sum += e.dur;
        until = e.ts + e.dur;
      }
    }
    return sum / 1000;
  };
  const result = Object.fromEntries(Object.entries(mainEvents).map(([k, names]) => [k, total(names, main)]));
  // Raster for the first frame: tasks on the raster threads from the start until a while after the end mark.
  const raster = events.filter((e) => e.ph === 'X' && e.pid === start.pid && e.name === 'RasterTask' && e.ts >= start.ts && e.ts <= end.ts + 2e6);
  result.raster = raster.reduce((s, e) => s + e.dur, 0) / 1000;
  return result;
}

const median = (values) => {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return NaN;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

// --- Screenshots ----------------------------------------------------------------------

/**
 * Screenshots at the fitted zoom, at 8× it and at 800 % (8 screen pixels per
 * document unit, labels about 100 pixels tall), the last two centred on the
 * label nearest the middle of the view.
 */
async function screenshots(name, world, centre) {
  const { page, close } = await openHarness(name);
  await page.evaluate(() => window.runInsert());
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const files = {};
  const shoot = async (zoomName) => {
    files[zoomName] = path.join(out, 'png', `${name}-${zoomName.replace('%', 'pc')}.png`);
    writeFileSync(files[zoomName], await page.screenshot());
  };
  await shoot('1x');
  const z = Number(world.match(/scale\(([-\d.e]+)\)/)[1]);
  const [cx, cy] = [viewport.width / 2, viewport.height / 2];
  // The time of each zoom change to its painted frame (one sample: the text
  // is laid out again at each zoom).
  const zoomMs = {};
  for (const [zoomName, zoom] of [['8x', 8 * z], ['800%', 8]]) {
    zoomMs[zoomName] = await page.evaluate((t) => window.timeWorld(t), `translate(${cx - zoom * centre.x} ${cy - zoom * centre.y}) scale(${zoom})`);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await shoot(zoomName);
  }
  await close();
  return { files, zoomMs };
}

/** The document point of the label nearest the middle of the view. */
function middleLabel(scene) {
  const [, tx, ty, z] = scene.world.match(/translate\(([-\d.e]+)[ ,]+([-\d.e]+)\) scale\(([-\d.e]+)\)/).map(Number);
  const [cx, cy] = [(viewport.width / 2 - tx) / z, (viewport.height / 2 - ty) / z];
  let best = null;
  for (const l of labels(scene.markup)) if (!best || Math.hypot(l.x - cx, l.y - cy) < Math.hypot(best.x - cx, best.y - cy)) best = l;
  return { x: best.x, y: best.y };
}

/** Pixels that differ at all, and by more than a quarter of the range in some channel. */
async function compare(a, b) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const result = await page.evaluate(
    async ([x, y]) => {
      const pixels = async (data) => {
        const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
        const canvas = new OffscreenCanvas(image.width, image.height);
        const g = canvas.getContext('2d');
        g.drawImage(image, 0, 0);
        return g.getImageData(0, 0, image.width, image.height).data;
      };
      const [p, q] = [await pixels(x), await pixels(y)];
      let any = 0;
      let large = 0;
      for (let i = 0; i < p.length; i += 4) {
        const d = Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2]));
        if (d > 0) any++;
        if (d > 64) large++;
      }
      return { any, large };
    },
    [readFileSync(a).toString('base64'), readFileSync(b).toString('base64')],
  );
  await context.close();
  return result;
}

// --- Main -------------------------------------------------------------------------

try {
  const scene = await dumpScene();
  zoomWorld = scene.world;
  const count = labels(scene.markup).length;
  console.error(`scene: ${scene.markup.length} characters, ${count} labels (${distinct(scene.markup).size} distinct), ${scene.chunks} chunk elements, view ${scene.world}`);
  const plain = variants.a_text(scene.markup);
  writeVariant('a_text', plain, scene);
  const shapes = await labelShapes(scene);
  const made = {
    ...Object.fromEntries(Object.entries(variants).map(([name, make]) => [name, () => writeVariant(name, make(scene.markup), scene)])),
    ...Object.fromEntries(Object.entries(shapedVariants).map(([name, make]) => [name, () => writeVariant(name, make(scene.markup, shapes, fontFamily), scene)])),
    // The same markup with the chunk elements contained, or skipped while off screen.
    e_contain: () => writeVariant('e_contain', plain, scene, { chunkStyle: { contain: 'strict' } }),
    e_contentVisibility: () => writeVariant('e_contentVisibility', plain, scene, { chunkStyle: { contentVisibility: 'auto' } }),
    // The label font named alone: no list of families to resolve.
    e_oneFamily: () => writeVariant('e_oneFamily', plain, scene, { fontFamily: "'Helvetica Neue'" }),
  };
  const names = Object.keys(made).filter((n) => !only || n === 'a_text' || only.split(',').includes(n));
  for (const name of names) made[name]();
  const samples = Object.fromEntries(names.map((n) => [n, { plain: [], traced: [] }]));
  // Rounds over all variants in turn, so that the machine's other work spreads evenly.
  for (let round = 0; round < runs + traced; round++) {
    for (const name of names) {
      const trace = round >= runs;
      samples[name][trace ? 'traced' : 'plain'].push(await sample(name, trace));
    }
    console.error(`round ${round + 1} of ${runs + traced} done`);
  }
  const rows = [];
  const centre = middleLabel(scene);
  const { files: base, zoomMs: baseZoom } = await screenshots('a_text', scene.world, centre);
  for (const name of names) {
    const { files: shots, zoomMs } = name === 'a_text' ? { files: base, zoomMs: baseZoom } : await screenshots(name, scene.world, centre);
    const s = samples[name];
    const row = {
      variant: name,
      firstFrameMs: median(s.plain.map((x) => x.total)),
      imagesPaintedMs: median(s.plain.map((x) => x.imagesPainted)),
      parseMs: median(s.plain.map((x) => x.parse)),
      zoomStepMs: median(s.plain.map((x) => x.zoomStep)),
      insertMs: median(s.plain.map((x) => x.insert)),
      tracedFirstFrameMs: median(s.traced.map((x) => x.total)),
      ...Object.fromEntries(['style', 'layout', 'paint', 'commit', 'raster'].map((k) => [`${k}Ms`, median(s.traced.map((x) => x[k]))])),
      zoomTo8xMs: zoomMs['8x'],
      zoomTo800Ms: zoomMs['800%'],
      diff1x: await compare(base['1x'], shots['1x']),
      diff8x: await compare(base['8x'], shots['8x']),
      diff800: await compare(base['800%'], shots['800%']),
      png: shots,
      markupChars: JSON.parse(readFileSync(path.join(out, 'variant', `${name}.json`), 'utf8')).markup.length,
      samples: s,
    };
    rows.push(row);
  }
  writeFileSync(path.join(out, 'results.json'), JSON.stringify({ chromium: browser.version(), labels: count, rows }, null, 1));
  const f = (v) => (Number.isFinite(v) ? v.toFixed(0).padStart(6) : '     -');
  console.log(`Chromium ${browser.version()}; ${count} labels; medians of ${runs} loads (first frame, parse) and ${traced} traced loads (the split), ms`);
  console.log('variant              first images  parse insert  zoom  to8x to800%| style layout  paint commit raster| chars     | diff 1x (any/>64)  8x (any/>64)  800% (any/>64)');
  for (const r of rows)
    console.log(
      `${r.variant.padEnd(20)}${f(r.firstFrameMs)} ${f(r.imagesPaintedMs)} ${f(r.parseMs)} ${f(r.insertMs)} ${f(r.zoomStepMs)} ${f(r.zoomTo8xMs)} ${f(r.zoomTo800Ms)}|${f(r.styleMs)} ${f(r.layoutMs)} ${f(r.paintMs)} ${f(r.commitMs)} ${f(r.rasterMs)}| ${String(r.markupChars).padStart(9)} | ${r.diff1x.any}/${r.diff1x.large}  ${r.diff8x.any}/${r.diff8x.large}  ${r.diff800.any}/${r.diff800.large}`,
    );
} finally {
  server.close();
  await browser.close();
}
