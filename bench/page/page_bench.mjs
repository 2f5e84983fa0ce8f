// The page benchmark: the built page in Debian's Chromium, driven by real
// pointer events through Playwright. Each sample runs from the start of the
// event's handling to the end of the next painted frame (a task posted from
// the frame's requestAnimationFrame runs once that frame has been painted),
// with the time spent in engine calls, the markup the engine handed over, and
// the rest (DOM insertion, then style, layout and paint) told apart.
//
//   node bench/page/page_bench.mjs [--samples N] [--warm ROUNDS] [--out results.json]
//       [--only PREFIX,...] [--trace DIR] [--dist BUILT_PAGE_DIR]
//
// --dist serves another built page (say, one kept from before a change, or
// a copy with one rule of the stylesheet changed); it refuses a folder whose
// precompressed copies (.br, .gz, which the server prefers) no longer match
// their files.
//
// Each workload first runs unmeasured for a few rounds (--warm): Chromium
// compiles WebAssembly to a quick baseline first and to optimised code only
// for functions that have run for a while; the figures are for the latter.
// `--warm 0` shows the first moments of a fresh page.
//
// Workloads:
//   page.drag.1k    a pointer move while dragging a 1,000-atom selection (the
//                   whole of a 1,000-atom drawing, fitted as opened)
//   page.drag.1kOf10k  the same with 1,000 atoms selected of a 10,000-atom
//                   drawing (its first four rows); the first move splits the
//                   drawing and so writes the part that stays put once
//   page.hover.10k  a pointer move over a 10,000-atom drawing with the bond tool
//                   (hover highlight and the preview of the bond a click adds)
//   page.load.10k   opening a 10,000-atom document (read, fitted) to its first
//                   painted frame
//   page.key.10k    a key that edits the atom under the pointer ("n": nitrogen)
//                   in a 10,000-atom drawing, key press to painted frame
//   page.dock.tool  choosing a tool from the dock, click to painted frame (the
//                   dock, its options bar and the canvas's cursor change)
//   page.arrowEnd.1k  a pointer move while dragging the end of a curved arrow
//                   attached in a 1,000-atom drawing (it attaches to the atoms
//                   and bonds it passes, and is routed again at each)
//   page.inspector.marquee  with the inspector and the left panel open on a
//                   10,000-atom drawing: the release of a marquee that selects
//                   1,000 atoms (the first four rows) to the painted frame,
//                   the selection's analysis shown
//   page.inspector.element  the same drawing: a click on an element chip of the
//                   inspector (one atom selected), to the painted frame
//   page.inspector.properties  the same drawing: a click on a molecule's row
//                   of the layer list, then a Shift-click on the next row, in
//                   turn; the molecular properties (computed in the chemistry
//                   worker) are waited for each time, and the longest
//                   main-thread task from the panels' catching up to the
//                   properties' painted frame is noted (from a trace of the page),
//                   with what posted it when it ran over 16 ms (a frame, a timer,
//                   the panels' background task, an idle callback, input, a message)
//   page.layers.scroll  the same drawing: a wheel step over its layer list
//                   (1,000 molecule rows), to the painted frame
//   page.drag.N     (N = 884, 4173, 16525: peptides laid out by RDKit, see
//                   peptides.py) a pointer move while the whole drawing is
//                   selected and dragged
//   page.dragFirst.N  the first move of such a drag: the one that splits the
//                   drawing into its still, moving and edge parts
//   page.load.N     opening the peptide document to its first painted frame,
//                   warm (the same page again and again); page.loadCold.N the
//                   first opening in a page just started with an empty canvas
//   page.zoom.N     (N = 4173, 16525) a zoom step of ×2 (the page's
//                   editor.zoomBy) from the peptides fitted as opened (10 % at
//                   16,525 atoms) up to about 160 %, call to painted frame; each
//                   sample notes the zoom it reached, and a table of the steps by
//                   zoom follows the main one. A fresh fit, unmeasured, takes the
//                   view back out before each of 3 rounds
//   page.hover.16525  a pointer move over the peptides with the bond tool
//   page.press.16525, page.click.16525  the press and the release of a click
//                   of the bond tool on an atom (the release draws the bond)
//   ocl.drag.N      the anchor: OpenChemLib's CanvasEditor (the page's own copy)
//                   on the same peptides, everything selected, one pointer move
//                   of a drag with its selection tool (3 samples at 16,525 atoms,
//                   where a step takes seconds)
//   page.memory.16525  the page's memory (JavaScript heap after a collection,
//                   plus the WebAssembly memory) with the peptides opened, and
//                   again after 300 clicks that each drew a bond (300 undo
//                   steps); no timing
//   page.start.frame  from navigation to the first painted frame that shows
//                   the window's frame (the canvas laid out), in a browser
//                   with a fresh profile each run (nothing cached or compiled)
//   page.start.click  from navigation to the painted frame of the first click
//                   that lands: clicks go on from the moment the navigation
//                   commits, a few milliseconds apart, until one draws a bond
//                   in the document (the same fresh browser as above)
//   page.start.structure.small, page.start.structure.macrocycle
//                   the first structure after a start: a fresh browser, the
//                   page ready (its engine running) and then left alone for
//                   1.5 s, a SMILES pasted (aspirin; erythromycin, a macrolide
//                   that the library's layout tangles and CoordGen lays out),
//                   from the paste event to the painted frame that shows it;
//                   then, 3 s later, the same molecule written in other atom
//                   orders (so that no cache answers) pasted twice, warm. The
//                   row's ratio is the first over the faster warm one
//
//   present.*       to the frame on the screen rather than the page's painted
//                   frame, with both panels open, each three ways in one run
//                   (.shipped: the page as it ships, which finds out by itself
//                   that this headless Chromium composites in software; .blur:
//                   the panels' backdrop blur forced on, as on a GPU; .noBlur:
//                   every backdrop filter off): Chromium's EventLatency of the
//                   event in a trace of the page (from the event's creation to
//                   the presentation of the frame that shows it), the end of
//                   the second frame after the event as the page sees it, and
//                   the compositor's draws (Display::DrawAndSwap)
//   present.drag.N  (N = 37: imatinib, laid out by RDKit; 884: the peptides) a
//                   drag step with the whole drawing selected; then a steady
//                   drag of 120 moves, as fast as the page takes them, for the
//                   interval between the frames presented
//   present.click.N a click of the bond tool on an atom (the release, which
//                   draws the bond)
//   present.palette.key  a key typed into the insert palette ("benzoic acid",
//                   letter by letter) over the 115 templates and a library of
//                   1,000 saved structures, imatinib on the canvas
//
// The inspector's and the layer list's workloads also note when the panels
// caught up with the event (they redraw after the canvas's frame has been
// painted): "panels→painted" runs from the event to the painted frame that
// shows them up to date.
//
//   node bench/page/page_bench.mjs --start-runs N   (fresh browsers; default 20)
//   node bench/page/page_bench.mjs --only page.start (the workloads whose names start so)
//   node bench/page/page_bench.mjs --only page.start --start-runs 10 --dist DIR
//                   (the start alone, of a page built earlier and kept in DIR)
//   node bench/page/page_bench.mjs --trace DIR  (Chromium traces in DIR; for the start,
//                   one more start, not counted, traced into DIR/page.start.json)
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { drawingText, libraryText } from '../shared/drawings.mjs';
import { moleculeText, peptideText } from '../shared/peptides.mjs';
import { startTrace } from '../shared/trace.mjs';
import { chromium, frontend, option, repo, vitePreview } from '../shared/tools.mjs';

const preview = await vitePreview();
const samples = Number(option('--samples', '60'));
const warmRounds = Number(option('--warm', '3'));
const outFile = path.resolve(option('--out', path.join(repo, 'build/bench/page.json')));
const viewport = { width: 1280, height: 800 };
const startRuns = Number(option('--start-runs', '20'));
const structureRuns = Number(option('--structure-runs', '5'));
// Only the workloads whose names start with one of these (comma-separated,
// for example page.start or page.drag.16525,page.dragFirst).
const only = option('--only', '').split(',');
const chosen = (name) => only.some((prefix) => name.startsWith(prefix));
// A Chromium performance trace of the measured workloads, one file each.
const traceDir = option('--trace', '');
// The built page to serve (default frontend/dist).
const distDir = option('--dist', '') && path.resolve(option('--dist', ''));
if (distDir) refuseStaleCopies(distDir);
const peptideSizes = [884, 4173, 16525];
const zoomSizes = [4173, 16525];
const goals = {
  'page.drag.884': 16,
  'page.drag.4173': 16,
  'page.drag.16525': 16,
  'page.dragFirst.884': 50,
  'page.dragFirst.4173': 50,
  'page.dragFirst.16525': 50,
  'page.load.884': 400,
  'page.load.4173': 400,
  'page.load.16525': 400,
  'page.loadCold.884': 400,
  'page.loadCold.4173': 400,
  'page.loadCold.16525': 400,
  'page.zoom.4173': 100,
  'page.zoom.16525': 100,
  'page.hover.16525': 16,
  'page.press.16525': 16,
  'page.click.16525': 16,
  'ocl.drag.884': 16,
  'ocl.drag.4173': 16,
  'ocl.drag.16525': 16,
  'page.drag.1k': 16,
  'page.drag.1kOf10k': 16,
  'page.hover.10k': 16,
  'page.load.10k': 200,
  'page.key.10k': 16,
  'page.dock.tool': 16,
  'page.arrowEnd.1k': 16,
  'page.inspector.marquee': 50,
  'page.inspector.element': 50,
  'page.inspector.properties': 50,
  'page.layers.scroll': 50,
  'page.start.frame': 150,
  'page.start.click': 400,
};
// Of the page as shipped, to the presented frame, on a machine that composites in software.
const presentGoals = {
  'present.drag.37': 25,
  'present.drag.884': 25,
  'present.click.37': 33,
  'present.click.884': 33,
  'present.palette.key': 33,
};
const chromiumOptions = {
  executablePath: process.env.QUORIX_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  viewport,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};

/**
 * The page's server answers with a file's precompressed copy (.br, .gz) when
 * the browser accepts it: in a built page changed by hand (say, a stylesheet
 * edited to try something out) a copy left from before would be served in
 * its place, and the figures would be of the old page. Stops with the names
 * of the copies that do not match their file.
 */
function refuseStaleCopies(folder) {
  const stale = [];
  for (const entry of readdirSync(folder, { withFileTypes: true, recursive: true })) {
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    const unpack = entry.name.endsWith('.br') ? brotliDecompressSync : entry.name.endsWith('.gz') ? gunzipSync : null;
    if (!entry.isFile() || !unpack) continue;
    const original = file.slice(0, file.lastIndexOf('.'));
    if (!existsSync(original) || !unpack(readFileSync(file)).equals(readFileSync(original))) stale.push(path.relative(folder, file));
  }
  if (stale.length) {
    console.error(`These precompressed copies in ${folder} do not match their files (delete them or compress again):\n  ${stale.join('\n  ')}`);
    process.exit(1);
  }
}

// --- Documents ---------------------------------------------------------------

// --- In-page instrumentation --------------------------------------------------

// Installed before the page starts: stamps of every pointer event's handling,
// and (once the editor exists) timing of every engine call.
function instrument() {
  window.quorixTest = {};
  // The engine's memory, for the memory workload.
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async function (...a) {
    const out = await instantiate.apply(this, a);
    const instance = out instanceof WebAssembly.Instance ? out : out.instance;
    for (const value of Object.values(instance.exports)) if (value instanceof WebAssembly.Memory) window.quorixWasmMemory = value;
    return out;
  };
  const bench = {
    engineMs: 0,
    markupChars: 0,
    current: null,
    waiting: [],
    wrapEngine() {
      const editor = window.quorixTest.store.editor;
      const proto = Object.getPrototypeOf(editor);
      for (const name of Object.getOwnPropertyNames(proto)) {
        const f = proto[name];
        if (typeof f !== 'function' || name === 'constructor' || name === 'delete') continue;
        editor[name] = function (...a) {
          const t = performance.now();
          try {
            const out = f.apply(editor, a);
            if (name === 'layerMarkup') bench.markupChars += out.length;
            return out;
          } finally {
            bench.engineMs += performance.now() - t;
          }
        };
      }
    },
    /**
     * Waits for the next handled event of this type; `result` then resolves
     * with its sample. With `panels`, the sample also waits for the panels to
     * show the state the event left (their painted frame: `panelsPainted`).
     * With `presented`, the event's handling is marked in the page's trace
     * ("presented.event") and the sample notes the end of the second frame
     * after the event (`secondFrame`); it resolves once a third frame has
     * begun, when the event's frame has been drawn on the screen.
     */
    arm(type, panels = false, presented = false) {
      bench.result = new Promise((resolve) => bench.waiting.push({ type, resolve, panels, presented }));
    },
    /** Resolves with the time the `count`th frame from now has been painted. */
    afterFrames(count) {
      return new Promise((resolve) => {
        const frame = (left) =>
          requestAnimationFrame(() => {
            if (left > 1) return frame(left - 1);
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve(performance.now());
            channel.port2.postMessage(0);
          });
        frame(count);
      });
    },
    /** True when every view drawn after the paint shows the store's current revisions. */
    panelsCaughtUp() {
      const { store } = window.quorixTest;
      return [...document.querySelectorAll('[data-shows]')].every((view) =>
        view
          .getAttribute('data-shows')
          .split(',')
          .every((pair) => {
            const [field, revision] = pair.split('=');
            return String(store.revision(field)) === revision;
          }),
      );
    },
    /** The inspector's SMILES row shows a SMILES: the molecular properties arrived. */
    propertiesShown() {
      const code = document.querySelector('.panel-right .smiles code');
      return !!code && code.textContent !== '\u2026';
    },
    /** Resolves with the time the frame after `condition` first holds has been painted. */
    whenPainted(condition) {
      return new Promise((resolve) => {
        const painted = () => resolve(bench.afterFrames(1));
        if (condition()) return painted();
        const observer = new MutationObserver(() => {
          if (!condition()) return;
          observer.disconnect();
          painted();
        });
        observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
      });
    },
    /** Times `action` (engine calls made directly) to the next painted frame. */
    timeAction(action) {
      const sample = { start: performance.now(), engine0: bench.engineMs, markup0: bench.markupChars };
      action();
      return bench.finish(sample, 'load');
    },
    finish(sample, name) {
      sample.end = performance.now();
      sample.engine = bench.engineMs - sample.engine0;
      sample.markup = bench.markupChars - sample.markup0;
      return bench.afterFrames(1).then((painted) => {
        sample.painted = painted;
        performance.measure(name, { start: sample.start, end: sample.painted });
        return sample;
      });
    },
  };
  window.quorixBench = bench;
  for (const type of ['pointermove', 'pointerdown', 'pointerup', 'keydown', 'click', 'wheel']) {
    // Capture on the window runs before the canvas's handler, bubbling after it.
    window.addEventListener(
      type,
      (event) => {
        bench.current = { type, stamp: event.timeStamp, start: performance.now(), engine0: bench.engineMs, markup0: bench.markupChars };
        if (bench.waiting.some((w) => w.type === type && w.presented)) performance.mark('presented.event');
      },
      { capture: true },
    );
    window.addEventListener(type, () => {
      const sample = bench.current;
      bench.current = null;
      if (!sample) return;
      const i = bench.waiting.findIndex((w) => w.type === type);
      const waiter = i >= 0 ? bench.waiting.splice(i, 1)[0] : null;
      const done = bench.finish(sample, type);
      const panels = waiter?.panels ? bench.whenPainted(() => bench.panelsCaughtUp()) : null;
      const second = waiter?.presented ? bench.afterFrames(2) : null;
      const settled = waiter?.presented ? bench.afterFrames(3) : null;
      if (waiter)
        Promise.all([done, panels, second, settled]).then(([finished, panelsPainted, secondFrame]) => {
          if (panelsPainted !== null) finished.panelsPainted = panelsPainted;
          if (secondFrame !== null) finished.secondFrame = secondFrame;
          waiter.resolve(finished);
        });
    });
  }
}

// --- Driving --------------------------------------------------------------------

/**
 * Polls the page until `ready` answers true. Playwright's selector calls
 * (waitForSelector, locators) are left out of every measured page: they put
 * listeners of touches into the page that block scrolling, and with them the
 * browser redoes the touch region of every element of the drawing on each
 * frame, which no user's browser does.
 */
async function waitForPage(page, ready, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await page.evaluate(ready))) {
    if (Date.now() > deadline) throw new Error('The page did not become ready.');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/**
 * `clean`: the page starts with an empty canvas, restoring no earlier page's
 * autosaved drawing; `compositing`: the page draws as if composited so
 * ("gpu": every backdrop blur on), whatever it finds out by itself.
 */
async function openPage(context, url, { clean = false, compositing = null } = {}) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  await page.addInitScript(instrument);
  if (clean) await page.addInitScript(() => localStorage.removeItem('quorix.session.v1'));
  if (compositing) await page.addInitScript((forced) => (window.quorixTest.compositing = forced), compositing);
  await page.goto(url);
  await waitForPage(page, () => !!document.querySelector('html[data-engine] .canvas'));
  await page.evaluate(() => window.quorixBench.wrapEngine());
  return { page, problems };
}

async function load(page, text) {
  return page.evaluate(
    (t) =>
      window.quorixBench.timeAction(() => {
        const { store } = window.quorixTest;
        store.run((editor) => {
          const refused = editor.loadDocumentText(t, '', 'Benchmark', true);
          if (refused) throw new Error(refused);
          editor.fitDrawing(1.6);
        });
      }),
    text,
  );
}

/** Moves the pointer and answers the sample of the move's handling. */
async function timedMove(page, x, y) {
  await page.evaluate(() => window.quorixBench.arm('pointermove'));
  await page.mouse.move(x, y);
  return page.evaluate(() => window.quorixBench.result);
}

async function screenOf(page, atomIndex) {
  return page.evaluate((i) => {
    const { editor } = window.quorixTest.store;
    const doc = JSON.parse(editor.documentText()).document;
    const atom = Object.values(doc.atoms)[i];
    const v = editor.view();
    return { x: atom.x * v.zoom + v.x, y: atom.y * v.zoom + v.y };
  }, atomIndex);
}

/** The screen point of a document point. */
async function screenAt(page, p) {
  return page.evaluate((q) => {
    const v = window.quorixTest.store.editor.view();
    return { x: q.x * v.zoom + v.x, y: q.y * v.zoom + v.y };
  }, p);
}

async function marquee(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  if ((await page.evaluate(() => document.querySelectorAll('.frame rect').length)) !== 1) throw new Error('The marquee selected nothing.');
}

async function dragWorkload(page) {
  await load(page, drawingText(100, 10));
  await page.evaluate(() => window.quorixTest.store.run((editor) => editor.setTool('select')));
  // A marquee over the whole free area selects the whole drawing.
  await marquee(page, { x: 272, y: 64 }, { x: viewport.width - 290, y: viewport.height - 115 });
  return dragSelection(page);
}

async function dragPartWorkload(page) {
  await load(page, drawingText(1000, 25));
  await page.evaluate(() => window.quorixTest.store.run((editor) => editor.setTool('select')));
  // The first four rows of molecules (160 units apart, 40 from their middle
  // line to their extremes): from clear of the top left corner to between
  // the fourth and the fifth row.
  const corner = await screenAt(page, { x: -60, y: -60 });
  const end = await screenAt(page, { x: 24 * 260 + 200, y: 3 * 160 + 60 });
  await marquee(page, { x: corner.x - 15, y: corner.y - 15 }, end);
  const selected = await page.evaluate(() => window.quorixTest.store.editor.layerMarkup('halos').match(/M/g)?.length ?? 0);
  if (selected < 1000) throw new Error(`The marquee selected ${selected} atoms and bonds.`);
  return dragSelection(page);
}

/** The pointer's path of a drag from `from`: its `i`th step, wandering around a few tens of pixels away. */
function dragPath(from) {
  return (i) => ({ x: from.x + 8 + 40 * Math.sin(i / 6) + (i % 50) * 0.5, y: from.y + 8 + 30 * Math.cos(i / 6) });
}

/**
 * Drags from `from` along `dragPath` a few times, undoing each, unmeasured:
 * the engine's code is compiled to its fast tier once it has run for a while.
 */
async function warmUpDrags(page, from) {
  const step = dragPath(from);
  for (let round = 0; round < warmRounds; round++) {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let i = 1; i <= 40; i++) await page.mouse.move(step(i).x, step(i).y);
    await page.mouse.up();
    await page.evaluate(() => window.quorixTest.store.run((editor) => editor.undo()));
  }
}

async function refuseNoDrag(page) {
  if (!(await page.evaluate(() => window.quorixTest.store.editor.isGestureActive() && window.quorixTest.store.revision('gesture') > 0)))
    throw new Error('The press started no drag.');
}

async function dragSelection(page, from) {
  from ??= await screenOf(page, 0);
  const step = dragPath(from);
  await warmUpDrags(page, from);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  const out = [];
  for (let i = 1; i <= samples; i++) out.push(await timedMove(page, step(i).x, step(i).y));
  await refuseNoDrag(page);
  await page.mouse.up();
  return out;
}

async function hoverWorkload(page) {
  await load(page, drawingText(1000, 25));
  const points = await page.evaluate(() => {
    const { editor } = window.quorixTest.store;
    const atoms = Object.values(JSON.parse(editor.documentText()).document.atoms);
    const v = editor.view();
    return atoms.map((atom) => ({ x: atom.x * v.zoom + v.x + 0.5, y: atom.y * v.zoom + v.y + 0.5 }));
  });
  // Over successive atoms: each move changes the hovered atom and its preview.
  const at = (i) => points[(i * 7919) % points.length];
  for (let i = 0; i < warmRounds * 40; i++) await page.mouse.move(at(i + 5000).x, at(i + 5000).y);
  const out = [];
  for (let i = 0; i < samples; i++) out.push(await timedMove(page, at(i).x, at(i).y));
  return out;
}

async function loadWorkload(page) {
  // Drawings that differ (shifted by a unit), so that each one is drawn anew.
  const texts = [0, 1, 2].map((shift) => drawingText(1000, 25, shift));
  const out = [];
  const runs = Math.max(10, Math.round(samples / 3));
  for (let i = 0; i < runs + warmRounds; i++) {
    const sample = await load(page, texts[i % texts.length]);
    if (i >= warmRounds) out.push(sample);
  }
  return out;
}

/** Presses a key and answers the sample of the key-down's handling. */
async function timedKey(page, key) {
  await page.evaluate(() => window.quorixBench.arm('keydown'));
  await page.keyboard.press(key);
  return page.evaluate(() => window.quorixBench.result);
}

async function keyWorkload(page) {
  await load(page, drawingText(1000, 25));
  // Ring carbons of successive molecules: each key press makes a carbon nitrogen.
  const points = await page.evaluate(() => {
    const { editor } = window.quorixTest.store;
    const atoms = Object.values(JSON.parse(editor.documentText()).document.atoms);
    const v = editor.view();
    return atoms.filter((atom, i) => i % 10 === 3).map((atom) => ({ x: atom.x * v.zoom + v.x + 0.5, y: atom.y * v.zoom + v.y + 0.5 }));
  });
  const at = (i) => points[(i * 37) % points.length];
  const out = [];
  for (let i = 0; i < warmRounds * 10 + samples; i++) {
    await page.mouse.move(at(i).x, at(i).y);
    const sample = await timedKey(page, 'n');
    if (i >= warmRounds * 10) out.push(sample);
  }
  return out;
}

async function dockWorkload(page) {
  await load(page, drawingText(100, 10));
  const tools = ['Ring', 'Bond', 'Arrow', 'Element'];
  const buttons = tools.map((name) => page.locator(`.dock button.tool[aria-label="${name}"]`));
  const out = [];
  for (let i = 0; i < warmRounds * 4 + samples; i++) {
    await page.evaluate(() => window.quorixBench.arm('click'));
    await buttons[i % tools.length].click();
    const sample = await page.evaluate(() => window.quorixBench.result);
    if (i >= warmRounds * 4) out.push(sample);
  }
  return out;
}

/** The first four rows of the 10,000-atom drawing, as screen corners of a marquee. */
async function firstRows(page) {
  const corner = await screenAt(page, { x: -60, y: -60 });
  const end = await screenAt(page, { x: 24 * 260 + 200, y: 3 * 160 + 60 });
  return { from: { x: corner.x - 15, y: corner.y - 15 }, to: end };
}

/** The 10,000-atom drawing opened with the select tool and nothing selected. */
async function loadForSelecting(page) {
  await load(page, drawingText(1000, 25));
  await page.evaluate(() =>
    window.quorixTest.store.run((editor) => {
      editor.setTool('select');
      editor.runCommand('edit.deselect');
    }),
  );
}

async function inspectorMarqueeWorkload(page) {
  await loadForSelecting(page);
  const { from, to } = await firstRows(page);
  const out = [];
  for (let i = 0; i < warmRounds * 3 + samples; i++) {
    await page.evaluate(() => window.quorixTest.store.run((editor) => editor.runCommand('edit.deselect')));
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 3 });
    await page.evaluate(() => window.quorixBench.arm('pointerup', true));
    await page.mouse.up();
    const sample = await page.evaluate(() => window.quorixBench.result);
    if (i >= warmRounds * 3) out.push(sample);
  }
  const heavy = await page.locator('.panel-right .eyebrow span').first().textContent();
  if (heavy !== '1000 heavy atoms') throw new Error(`The inspector shows ${heavy}.`);
  return out;
}

async function inspectorElementWorkload(page) {
  await loadForSelecting(page);
  const at = await screenOf(page, 3);
  await page.mouse.click(at.x, at.y);
  const chips = ['N', 'O'].map((el) => page.locator(`.panel-right .element-chip:text-is("${el}")`));
  const out = [];
  for (let i = 0; i < warmRounds * 4 + samples; i++) {
    await page.evaluate(() => window.quorixBench.arm('click', true));
    await chips[i % 2].click();
    const sample = await page.evaluate(() => window.quorixBench.result);
    if (i >= warmRounds * 4) out.push(sample);
  }
  return out;
}

async function inspectorPropertiesWorkload(page) {
  await loadForSelecting(page);
  const boxes = await page.evaluate(() =>
    [...document.querySelectorAll('.panel-left .layer')].slice(0, 12).map((row) => {
      const box = row.getBoundingClientRect();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    }),
  );
  // With --trace, a full trace (written to the folder); else only the tasks and the measures.
  const trace = await startTrace(page, traceDir ? traceCategories : ['toplevel', 'blink.user_timing']);
  const out = [];
  for (let i = 0; i < warmRounds * 2 + samples; i++) {
    // A molecule's row, then the next row added with Shift: the analysed
    // formula changes each time, so the properties are waited for each time.
    const row = boxes[(Math.floor(i / 2) % 10) + (i % 2)];
    if (i % 2) await page.keyboard.down('Shift');
    await page.evaluate(() => window.quorixBench.arm('click', true));
    await page.mouse.click(row.x, row.y);
    if (i % 2) await page.keyboard.up('Shift');
    const sample = await page.evaluate(() => window.quorixBench.result);
    sample.propertiesPainted = await page.evaluate((from) => {
      const bench = window.quorixBench;
      return bench.whenPainted(() => bench.propertiesShown()).then((t) => {
        performance.measure('properties', { start: from, end: t });
        return t;
      });
    }, sample.panelsPainted);
    if (i >= warmRounds * 2) out.push(sample);
  }
  // The longest main-thread task of each sample, from the panels' frame to the properties'.
  const events = await trace(traceDir ? path.join(traceDir, 'page.inspector.properties.json') : undefined);
  const longest = longestTasks(events, 'properties').slice(-out.length);
  out.forEach((sample, i) => {
    sample.longestTask = longest[i]?.ms ?? NaN;
    sample.longestTaskSource = longest[i]?.source ?? 'none';
  });
  const smiles = await page.evaluate(() => document.querySelector('.panel-right .smiles code')?.textContent ?? '');
  if (!smiles.includes('OC')) throw new Error(`The inspector shows the SMILES ${smiles}.`);
  return out;
}

async function layersScrollWorkload(page) {
  await load(page, drawingText(1000, 25));
  const list = page.locator('.panel-left .panel-scroll');
  const box = await list.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  // The list is as long as all its rows; only those in view are drawn.
  const rows = Number(await page.locator('.panel-left .layer-slot').first().getAttribute('aria-setsize'));
  if (rows < 1000) throw new Error(`The layer list holds ${rows} rows.`);
  const out = [];
  for (let i = 0; i < warmRounds * 10 + samples; i++) {
    await page.evaluate(() => window.quorixBench.arm('wheel', true));
    await page.mouse.wheel(0, i % 40 < 20 ? 120 : -120);
    const sample = await page.evaluate(() => window.quorixBench.result);
    if (i >= warmRounds * 10) out.push(sample);
  }
  return out;
}

async function arrowEndWorkload(page) {
  await load(page, drawingText(100, 10));
  // A curved arrow from the first molecule's ring carbon to its neighbour's,
  // drawn with the arrow tool; it stays selected with its handles.
  await page.evaluate(() => window.quorixTest.store.run((editor) => editor.setOptions('{"arrowKind":"curved"}')));
  await page.evaluate(() => window.quorixTest.store.run((editor) => editor.setTool('arrow')));
  const from = await screenOf(page, 0);
  const to = await screenOf(page, 13);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
  await page.evaluate(() => window.quorixTest.store.run((editor) => editor.setTool('select')));
  const arrow = await page.evaluate(() => {
    const { editor } = window.quorixTest.store;
    const objects = Object.values(JSON.parse(editor.documentText()).document.objects);
    const id = objects[0]?.id;
    return objects.length === 1 && objects[0].to ? id : null;
  });
  if (!arrow) throw new Error('The arrow was not drawn attached.');
  await page.waitForTimeout(400);
  // The arrow stays selected through the tool switch: its end handle shows.
  const end = await page.evaluate(() => {
    const { editor } = window.quorixTest.store;
    const o = Object.values(JSON.parse(editor.documentText()).document.objects)[0];
    const v = editor.view();
    return { x: o.x2 * v.zoom + v.x, y: o.y2 * v.zoom + v.y };
  });
  // Over the atoms and bonds of the second row of molecules and back.
  const step = (i) => ({ x: end.x + 60 * Math.sin(i / 5), y: end.y + 40 + 50 * Math.sin(i / 7) });
  for (let round = 0; round < warmRounds; round++) {
    await page.mouse.move(end.x, end.y);
    await page.mouse.down();
    for (let i = 1; i <= 30; i++) await page.mouse.move(step(i).x, step(i).y);
    await page.mouse.up();
    await page.evaluate(() => window.quorixTest.store.run((editor) => editor.undo()));
    await page.waitForTimeout(400);
  }
  await page.mouse.move(end.x, end.y);
  await page.mouse.down();
  const out = [];
  for (let i = 1; i <= samples; i++) out.push(await timedMove(page, step(i).x, step(i).y));
  await page.mouse.up();
  const moved = await page.evaluate(() => {
    const { editor } = window.quorixTest.store;
    const o = Object.values(JSON.parse(editor.documentText()).document.objects)[0];
    const v = editor.view();
    return { x: o.x2 * v.zoom + v.x, y: o.y2 * v.zoom + v.y };
  });
  if (Math.hypot(moved.x - end.x, moved.y - end.y) < 1) throw new Error('The arrow’s end was not dragged.');
  return out;
}

// --- Peptides: dragging everything, the first step, hover, click, opening, memory ---

async function loadPeptides(page, atoms) {
  const text = peptideText(atoms);
  await load(page, text);
  const count = await page.evaluate(() => Object.keys(JSON.parse(window.quorixTest.store.editor.documentText()).document.atoms).length);
  return { text, count };
}

async function selectAll(page) {
  await page.evaluate(() =>
    window.quorixTest.store.run((editor) => {
      editor.setTool('select');
      const refused = editor.runCommand('edit.selectAll');
      if (refused) throw new Error(refused);
    }),
  );
}

/** The screen points of the atoms that lie in the free canvas area. */
async function visibleAtoms(page) {
  return page.evaluate((size) => {
    const { editor } = window.quorixTest.store;
    const atoms = Object.values(JSON.parse(editor.documentText()).document.atoms);
    const v = editor.view();
    const inset = editor.panelInsets();
    const points = atoms.map((atom) => ({ x: atom.x * v.zoom + v.x, y: atom.y * v.zoom + v.y }));
    return points.filter((p) => p.x > inset.left && p.x < size.width - inset.right && p.y > inset.top && p.y < size.height - inset.bottom);
  }, viewport);
}

/** The atom nearest the middle of the free canvas area. */
async function middleAtom(page) {
  const points = await visibleAtoms(page);
  const inset = await page.evaluate(() => window.quorixTest.store.editor.panelInsets());
  const mx = (inset.left + viewport.width - inset.right) / 2;
  const my = (inset.top + viewport.height - inset.bottom) / 2;
  let best = points[0];
  for (const p of points) if (Math.hypot(p.x - mx, p.y - my) < Math.hypot(best.x - mx, best.y - my)) best = p;
  return best;
}

function peptideDragWorkload(atoms) {
  return async (page) => {
    await loadPeptides(page, atoms);
    await selectAll(page);
    return dragSelection(page, await middleAtom(page));
  };
}

function peptideFirstStepWorkload(atoms) {
  return async (page) => {
    await loadPeptides(page, atoms);
    await selectAll(page);
    const from = await middleAtom(page);
    const runs = Math.max(5, Math.round(samples / 6));
    const out = [];
    for (let i = 0; i < runs + warmRounds; i++) {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      // The first move past the drag threshold splits the drawing.
      const sample = await timedMove(page, from.x + 12, from.y + 9);
      for (let k = 1; k <= 3; k++) await page.mouse.move(from.x + 12 + 5 * k, from.y + 9 + 3 * k);
      await page.mouse.up();
      await page.evaluate(() => window.quorixTest.store.run((editor) => editor.undo()));
      if (i >= warmRounds) out.push(sample);
    }
    return out;
  };
}

/** The peptides shifted right by `shift` units: the same drawing, another markup. */
function shiftedPeptides(atoms, shift) {
  const file = JSON.parse(peptideText(atoms));
  for (const atom of Object.values(file.document.atoms)) atom.x += shift;
  return JSON.stringify(file);
}

function peptideLoadWorkload(atoms) {
  return async (page) => {
    // Drawings that differ, so that each one is drawn anew.
    const texts = [0, 1, 2].map((shift) => shiftedPeptides(atoms, shift));
    const out = [];
    const runs = Math.max(10, Math.round(samples / 6));
    for (let i = 0; i < runs + warmRounds; i++) {
      const sample = await load(page, texts[i % texts.length]);
      if (i >= warmRounds) out.push(sample);
    }
    return out;
  };
}

/**
 * Opens the peptides in pages just started with an empty canvas, one page per
 * sample. (A page that restored the drawing autosaved by an earlier one would
 * already show it: opening it again inserts nothing, and the sample would
 * time the engine alone.)
 */
function peptideColdLoadWorkload(atoms) {
  return async (_page, fresh) => {
    const text = peptideText(atoms);
    const out = [];
    const runs = Math.max(5, Math.round(samples / 12));
    while (out.length < runs) {
      const other = await fresh({ clean: true });
      const sample = await load(other, text);
      if (!(sample.markup > 0)) throw new Error('The opened drawing was never inserted into the page.');
      out.push(sample);
      await other.close();
    }
    return out;
  };
}

/** Fits the drawing to the free canvas area as opening it does; answers the fitted zoom once painted. */
async function fitPeptides(page) {
  await page.evaluate(() => window.quorixBench.timeAction(() => window.quorixTest.store.run((editor) => editor.fitDrawing(1.6))));
  return page.evaluate(() => window.quorixTest.store.editor.view().zoom);
}

/**
 * Zoom steps of ×2 from the fitted view up to about 160 %, each timed from
 * the zoom call to the painted frame and noting the zoom it reached; a fresh
 * fit (unmeasured) takes the view back out before each round.
 */
function peptideZoomWorkload(atoms) {
  return async (page) => {
    await loadPeptides(page, atoms);
    const step = () => window.quorixBench.timeAction(() => window.quorixTest.store.run((editor) => editor.zoomBy(2)));
    // Each step at 16,525 atoms takes a few hundred milliseconds: 3 rounds at most.
    const rounds = Math.min(3, samples);
    const out = [];
    for (let round = 0; round < warmRounds + rounds; round++) {
      let zoom = await fitPeptides(page);
      const fitted = zoom;
      while (zoom * 2 <= 2) {
        const sample = await page.evaluate(step);
        const reached = await page.evaluate(() => window.quorixTest.store.editor.view().zoom);
        if (!(Math.abs(reached - zoom * 2) < 1e-9)) throw new Error(`A zoom step from ${zoom} reached ${reached}.`);
        zoom = reached;
        sample.zoom = zoom;
        if (round >= warmRounds) out.push(sample);
      }
      if (zoom === fitted) throw new Error(`The fitted view (zoom ${fitted}) leaves no step to take.`);
    }
    return out;
  };
}

/** The bond tool, whatever the session the page restored had chosen. */
async function bondTool(page) {
  await page.evaluate(() => window.quorixTest.store.run((editor) => editor.setTool('bond')));
}

async function peptideHoverWorkload(page) {
  await loadPeptides(page, 16525);
  await bondTool(page);
  const points = await visibleAtoms(page);
  const at = (i) => points[(i * 7919) % points.length];
  for (let i = 0; i < warmRounds * 40; i++) await page.mouse.move(at(i + 5000).x + 0.5, at(i + 5000).y + 0.5);
  const out = [];
  for (let i = 0; i < samples; i++) out.push(await timedMove(page, at(i).x + 0.5, at(i).y + 0.5));
  return out;
}

/** Clicks of the bond tool on atoms, each drawing a bond; answers the presses' and the releases' samples. */
async function clickBonds(page, count, points, first = 0) {
  const press = [];
  const release = [];
  const bonds = () => page.evaluate(() => Object.keys(JSON.parse(window.quorixTest.store.editor.documentText()).document.bonds).length);
  const before = await bonds();
  for (let i = first; i < first + count; i++) {
    const p = points[(i * 7919) % points.length];
    await page.mouse.move(p.x + 0.5, p.y + 0.5);
    await page.evaluate(() => window.quorixBench.arm('pointerdown'));
    await page.mouse.down();
    press.push(await page.evaluate(() => window.quorixBench.result));
    await page.evaluate(() => window.quorixBench.arm('pointerup'));
    await page.mouse.up();
    release.push(await page.evaluate(() => window.quorixBench.result));
  }
  const drawn = (await bonds()) - before;
  if (drawn !== count) throw new Error(`${count} clicks drew ${drawn} bonds.`);
  return { press, release };
}

async function peptideClickWorkload(page) {
  await loadPeptides(page, 16525);
  await bondTool(page);
  const points = await visibleAtoms(page);
  await clickBonds(page, warmRounds * 5, points, 1000);
  const { press, release } = await clickBonds(page, Math.max(10, Math.round(samples / 3)), points);
  return { 'page.press.16525': press, 'page.click.16525': release };
}

/** The page's memory: JavaScript heap after a collection, and the engine's memory. */
async function pageMemory(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  const wasm = await page.evaluate(() => window.quorixWasmMemory?.buffer.byteLength ?? NaN);
  return { jsHeap: heap.usedSize, wasm, total: heap.usedSize + wasm };
}

async function memoryWorkload(page) {
  const empty = await pageMemory(page);
  await loadPeptides(page, 16525);
  await bondTool(page);
  const single = await pageMemory(page);
  const points = await visibleAtoms(page);
  const bonds = () => page.evaluate(() => Object.keys(JSON.parse(window.quorixTest.store.editor.documentText()).document.bonds).length);
  const before = await bonds();
  // 300 undoable edits: clicks of the bond tool that each draw a bond.
  for (let i = 0; i < 300; i++) {
    const p = points[(i * 7919) % points.length];
    await page.mouse.click(p.x + 0.5, p.y + 0.5);
  }
  const history = await pageMemory(page);
  const edits = (await bonds()) - before;
  // A click that lands within a few pixels of the one before counts as a double click: a few may draw nothing.
  if (edits < 280) throw new Error(`300 clicks drew ${edits} bonds.`);
  return { empty, single, history, edits };
}

// --- The anchor: OpenChemLib's canvas editor dragging the same peptides ------------

// OpenChemLib (the page's own copy) served beside the page, in a page of its
// own that holds one CanvasEditor over the viewport.
const oclDir = path.join(frontend, 'node_modules/openchemlib/dist');

const oclPage = `<!doctype html><html><head><meta charset="utf-8"></head>
<body style="margin:0"><div id="editor" style="width:${viewport.width}px;height:${viewport.height}px"></div>
<script type="module">import * as OCL from './openchemlib.js'; window.OCL = OCL;</script></body></html>`;

async function openAnchor(context, url) {
  const page = await context.newPage();
  await page.route(`${url}ocl-anchor/**`, (route) => {
    const name = new URL(route.request().url()).pathname.split('/').pop();
    if (name === 'index.html') return route.fulfill({ contentType: 'text/html', body: oclPage });
    return route.fulfill({ contentType: 'text/javascript', body: readFileSync(path.join(oclDir, 'openchemlib.js')) });
  });
  page.on('pageerror', (error) => console.error(`anchor page: ${error.message}`));
  page.on('console', (message) => message.type() === 'error' && console.error(`anchor page: ${message.text()}`));
  await page.addInitScript(instrument);
  await page.goto(`${url}ocl-anchor/index.html`);
  await waitForPage(page, () => !!window.OCL);
  return page;
}

/**
 * The peptides in an OpenChemLib editor with every atom selected; answers the
 * screen point of the atom nearest the editor's middle.
 */
async function loadAnchor(page, atoms) {
  await page.evaluate((text) => {
    const { OCL } = window;
    const doc = JSON.parse(text).document;
    const list = Object.values(doc.atoms);
    const index = new Map(list.map((atom, i) => [atom.id, i]));
    const mol = new OCL.Molecule(list.length, Object.keys(doc.bonds).length);
    for (const atom of list) {
      const i = mol.addAtom(OCL.Molecule.getAtomicNoFromLabel(atom.el));
      mol.setAtomX(i, atom.x / 40);
      mol.setAtomY(i, atom.y / 40);
      mol.setAtomCharge(i, atom.charge ?? 0);
    }
    const types = { 1: OCL.Molecule.cBondTypeSingle, 2: OCL.Molecule.cBondTypeDouble, 3: OCL.Molecule.cBondTypeTriple };
    for (const bond of Object.values(doc.bonds)) {
      const type = bond.stereo === 'wedge' ? OCL.Molecule.cBondTypeUp : bond.stereo === 'hash' ? OCL.Molecule.cBondTypeDown : types[bond.order];
      mol.setBondType(mol.addBond(index.get(bond.a), index.get(bond.b)), type);
    }
    for (let i = 0; i < list.length; i++) mol.setAtomSelection(i, true);
    const editor = new OCL.CanvasEditor(document.getElementById('editor'));
    editor.setMolecule(mol);
    window.oclEditor = editor;
  }, peptideText(atoms));
  // The editor lays out its canvases a moment later.
  await page.evaluate(() => {
    // Its canvases live in a shadow root.
    const find = (root) => [...root.querySelectorAll('canvas'), ...[...root.querySelectorAll('*')].filter((e) => e.shadowRoot).flatMap((e) => find(e.shadowRoot))];
    window.oclCanvases = () => find(document.getElementById('editor'));
  });
  await waitForPage(page, () => window.oclCanvases().length > 0);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return page.evaluate(() => {
    const editor = window.oclEditor;
    // The editor scales the molecule it shows to its canvas: its coordinates are canvas pixels.
    const shown = editor.getMolecule();
    const canvas = window.oclCanvases().sort((a, b) => b.width * b.height - a.width * a.height)[0];
    const box = canvas.getBoundingClientRect();
    const mx = box.left + box.width / 2;
    const my = box.top + box.height / 2;
    let best = null;
    for (let i = 0; i < shown.getAllAtoms(); i++) {
      const p = { x: box.left + shown.getAtomX(i), y: box.top + shown.getAtomY(i) };
      if (!best || Math.hypot(p.x - mx, p.y - my) < Math.hypot(best.x - mx, best.y - my)) best = p;
    }
    return { grip: best, atoms: shown.getAllAtoms(), selected: shown.getAllAtoms() > 0 && shown.isSelectedAtom(0) };
  });
}

function anchorDragWorkload(atoms) {
  return async (_page, _fresh, context, url) => {
    const page = await openAnchor(context, url);
    try {
      const { grip, atoms: shown, selected } = await loadAnchor(page, atoms);
      if (shown < atoms * 0.9 || !selected) throw new Error(`OpenChemLib shows ${shown} atoms, selected: ${selected}.`);
      // Each step of the largest takes seconds: fewer samples there.
      const count = atoms > 10_000 ? 3 : atoms > 2_000 ? 8 : Math.min(samples, 20);
      const step = (i) => ({ x: grip.x + 8 + 4 * i, y: grip.y + 6 + 3 * i });
      // The toolbar's selection tool (its third row, on the left), which drags a selection.
      await page.mouse.click(12, 53);
      const x0 = await page.evaluate(() => window.oclEditor.getMolecule().getAtomX(0));
      await page.mouse.move(grip.x, grip.y);
      await page.mouse.down();
      await page.mouse.move(step(0).x, step(0).y);
      const out = [];
      for (let i = 1; i <= count; i++) out.push(await timedMove(page, step(i).x, step(i).y));
      await page.mouse.up();
      const moved = (await page.evaluate(() => window.oclEditor.getMolecule().getAtomX(0))) - x0;
      if (!(Math.abs(moved) > 1)) throw new Error(`OpenChemLib's drag moved the first atom by ${moved}.`);
      return out;
    } finally {
      await page.close();
    }
  };
}

// --- What the user sees: from the event to its frame on the screen ------------------

// The figures above end when the page's frame has been painted; the browser's
// compositor then still draws that frame, and where it composites in
// software the panels' backdrop blur is drawn again on the processor for each
// frame. These end when the frame is presented: Chromium's EventLatency of
// the event (from the event's creation to the presentation of the frame that
// shows it), with both panels open, the page drawn three ways in one run.

/** Imatinib, a 37-atom drug molecule. */
const imatinib = 'Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(-c2cccnc2)n1';

/**
 * The three ways the page is drawn: as shipped (it finds out by itself how
 * the browser composites; this headless Chromium does it in software), with
 * its backdrop blur forced on (as on a GPU), and with every backdrop filter
 * off by a stylesheet added to the page.
 */
const looks = [
  ['shipped', {}],
  ['blur', { compositing: 'gpu' }],
  ['noBlur', { style: '* { -webkit-backdrop-filter: none !important; backdrop-filter: none !important; }' }],
];

const presentCategories = ['benchmark', 'input', 'viz', 'blink.user_timing'];
const presentSamples = Math.max(10, Math.round(samples / 2));
// Moves of a steady drag, one after the other as fast as the page takes them, for the frames' pace.
const burstMoves = 120;

/** Both side panels open, whatever the session the page restored had chosen. */
async function openBothPanels(page) {
  await page.evaluate(() =>
    window.quorixTest.store.run((editor) => {
      if (!editor.leftOpen()) editor.runCommand('view.toggleLeft');
      if (!editor.rightOpen()) editor.runCommand('view.toggleRight');
    }),
  );
  await waitForPage(page, () => !!document.querySelector('.panel-left') && !!document.querySelector('.panel-right'));
}

/** How the page draws its panels: the compositing it found (or was given) and the left panel's backdrop filter. */
async function panelLook(page) {
  await waitForPage(page, () => document.documentElement.dataset.compositing !== undefined);
  return page.evaluate(() => ({
    compositing: document.documentElement.dataset.compositing,
    backdrop: getComputedStyle(document.querySelector('.panel-left')).backdropFilter,
  }));
}

/** Moves the pointer and answers the sample of the move, once its frame is on the screen. */
async function presentedMove(page, p) {
  await page.evaluate(() => window.quorixBench.arm('pointermove', false, true));
  await page.mouse.move(p.x, p.y);
  return page.evaluate(() => window.quorixBench.result);
}

function presentedDragWorkload(drawing) {
  return async (page, trace) => {
    await load(page, drawing());
    await selectAll(page);
    const from = await middleAtom(page);
    const step = dragPath(from);
    await warmUpDrags(page, from);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await trace();
    const out = [];
    for (let i = 1; i <= presentSamples; i++) out.push(await presentedMove(page, step(i)));
    // A steady drag, as a hand makes it: the pace of the frames that reach the screen.
    await page.evaluate(() => performance.mark('presented.burst'));
    for (let i = 1; i <= burstMoves; i++) await page.mouse.move(step(presentSamples + i).x, step(presentSamples + i).y);
    await page.evaluate(() => window.quorixBench.afterFrames(3).then(() => performance.mark('presented.burst')));
    await refuseNoDrag(page);
    await page.mouse.up();
    return out;
  };
}

function presentedClickWorkload(drawing) {
  return async (page, trace) => {
    await load(page, drawing());
    await bondTool(page);
    const points = await visibleAtoms(page);
    await clickBonds(page, warmRounds * 5, points, 1000);
    const bonds = () => page.evaluate(() => Object.keys(JSON.parse(window.quorixTest.store.editor.documentText()).document.bonds).length);
    const before = await bonds();
    await trace();
    const out = [];
    for (let i = 0; i < presentSamples; i++) {
      const p = points[(i * 7919) % points.length];
      await page.mouse.move(p.x + 0.5, p.y + 0.5);
      await page.mouse.down();
      await page.evaluate(() => window.quorixBench.arm('pointerup', false, true));
      await page.mouse.up();
      out.push(await page.evaluate(() => window.quorixBench.result));
    }
    const drawn = (await bonds()) - before;
    if (drawn !== presentSamples) throw new Error(`${presentSamples} clicks drew ${drawn} bonds.`);
    return out;
  };
}

/** Keys typed into the insert palette over the templates and a library of 1,000 saved structures. */
async function presentedPaletteWorkload(page, trace) {
  await load(page, moleculeText('imatinib', imatinib));
  await page.evaluate((library) => {
    window.quorixTest.chemistry.run((s) => s.libraryLoaded(library, true));
    window.quorixTest.commands.run('insert.palette');
  }, libraryText(1000));
  await waitForPage(page, () => document.activeElement?.matches('.palette-input input'));
  const clear = async () => {
    await page.evaluate(() => {
      const input = document.querySelector('.palette-input input');
      input.value = '';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await page.waitForTimeout(300);
  };
  const words = 'benzoic acid';
  for (let round = 0; round < warmRounds; round++) {
    await clear();
    await page.keyboard.type(words);
  }
  await trace();
  const out = [];
  while (out.length < presentSamples) {
    await clear();
    for (const key of words.slice(0, presentSamples - out.length)) {
      await page.evaluate(() => window.quorixBench.arm('keydown', false, true));
      await page.keyboard.type(key);
      out.push(await page.evaluate(() => window.quorixBench.result));
    }
  }
  const listed = await page.evaluate(() => document.querySelectorAll('.palette-item').length);
  if (listed === 0) throw new Error('The palette lists nothing for the words typed.');
  return out;
}

/** The spans of the trace's EventLatency events: the event's type, its creation and its frame's presentation (µs). */
function eventLatencies(events) {
  const begun = new Map();
  const spans = [];
  for (const e of events.filter((x) => x.name === 'EventLatency').sort((a, b) => a.ts - b.ts)) {
    const id = `${e.pid}:${JSON.stringify(e.id2 ?? e.id)}`;
    if (e.ph === 'b') begun.set(id, e);
    else if (e.ph === 'e' && begun.has(id)) {
      const b = begun.get(id);
      begun.delete(id);
      spans.push({ type: b.args?.event_latency?.event_type, begin: b.ts, end: e.ts });
    }
  }
  return spans;
}

/** The trace's user-timing marks of that name, in order (µs). */
function marksOf(events, name) {
  return events
    .filter((e) => e.name === name && String(e.cat).includes('blink.user_timing'))
    .map((e) => e.ts)
    .sort((a, b) => a - b);
}

/**
 * The presented frames of each sample, from the trace: the EventLatency of
 * the sample's event (the last one of its type created before the page handled
 * it, and after the page handled the one before); the compositor's draws
 * (Display::DrawAndSwap) while the samples ran; and, for a drag, the intervals
 * between the draws' ends during the steady drag.
 */
function presentedFrames(events, type) {
  const types = { pointermove: ['MOUSE_DRAGGED'], pointerup: ['MOUSE_RELEASED'], keydown: ['KEY_PRESSED'] }[type];
  const spans = eventLatencies(events).filter((span) => types.includes(span.type));
  const handled = marksOf(events, 'presented.event');
  const latencies = handled.map((at, i) => {
    const after = i > 0 ? handled[i - 1] : -Infinity;
    const own = spans.filter((span) => span.begin <= at && span.begin > after).pop();
    return own ? (own.end - own.begin) / 1000 : NaN;
  });
  const draws = events.filter((e) => e.name === 'Display::DrawAndSwap' && e.ph === 'X').sort((a, b) => a.ts - b.ts);
  const [burstStart, burstEnd] = marksOf(events, 'presented.burst');
  const sampled = draws.filter((e) => e.ts >= handled[0] && e.ts < (burstStart ?? Infinity));
  const intervals = [];
  if (burstEnd !== undefined) {
    const ends = draws.filter((e) => e.ts >= burstStart && e.ts + e.dur <= burstEnd).map((e) => e.ts + e.dur);
    for (let i = 1; i < ends.length; i++) intervals.push((ends[i] - ends[i - 1]) / 1000);
  }
  return { latencies, draws: sampled.map((e) => e.dur / 1000), intervals };
}

function summarisePresented(name, look, drawn, raw, events) {
  const { latencies, draws, intervals } = presentedFrames(events, raw[0]?.type);
  const stats = (values) => {
    const v = values.filter(Number.isFinite);
    return { median: quantile(v, 0.5), p95: quantile(v, 0.95), max: quantile(v, 1) };
  };
  const goal = look === 'shipped' ? presentGoals[name] : undefined;
  return {
    name: `${name}.${look}`,
    look,
    ...drawn,
    samples: raw.length,
    goalMs: goal,
    presented: stats(latencies),
    missing: latencies.filter((v) => !Number.isFinite(v)).length,
    secondFrame: stats(raw.map((s) => s.secondFrame - s.stamp)),
    painted: stats(raw.map((s) => s.painted - s.stamp)),
    draw: stats(draws),
    frameInterval: intervals.length ? stats(intervals) : null,
    withinGoal: goal === undefined ? null : latencies.filter((v) => v <= goal).length,
  };
}

function printPresented(rows) {
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  const cell = (s, width = 21) => (s ? `${f(s.median)} / ${f(s.p95)} / ${f(s.max)}` : '-').padEnd(width);
  console.log(
    `\nTo the presented frame (Chromium's EventLatency: from the event's creation to the frame shown), both panels open;` +
      `\nms, median / p95 / max. Looks: shipped (the page's own choice; compositing found, left panel's backdrop filter),` +
      `\nblur (forced on, as on a GPU), noBlur (every backdrop filter off)\n`,
  );
  console.log('workload                       n   compositing  event→presented       second frame          painted               compositor draw       frame interval (drag)  within goal');
  for (const r of rows) {
    const goal = r.goalMs === undefined ? '' : `${r.withinGoal}/${r.samples} ≤ ${r.goalMs} ms`;
    const missing = r.missing ? ` (${r.missing} without a presented frame)` : '';
    console.log(
      `${r.name.padEnd(28)} ${String(r.samples).padStart(3)}   ${String(r.compositing).padEnd(11)}  ${cell(r.presented)} ${cell(r.secondFrame)} ${cell(r.painted)} ${cell(r.draw)} ${cell(r.frameInterval, 22)} ${goal}${missing}`,
    );
  }
  const looked = new Set(rows.map((r) => `${r.look}: ${r.compositing}, ${r.backdrop}`));
  console.log(`\n${[...looked].join('\n')}`);
}

// --- Start-up: navigation to the frame and to a canvas that takes a click ------------

// Installed before the page starts. Times are performance.now(), which counts
// from the navigation's start. The frame is looked for in every animation
// frame; a click counts once a bond is in the document after its pointerup
// (listened for on the window, bubbling, so after the canvas's own handler).
function watchStart() {
  window.quorixTest = {};
  const start = { frame: null, click: null, clicked: false, ready: null, tries: 0 };
  window.quorixStart = start;
  const afterPaint = (note) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => note(performance.now());
      channel.port2.postMessage(0);
    });
  const lookForFrame = () => {
    const canvas = document.querySelector('#root .canvas');
    const box = canvas?.getBoundingClientRect();
    if (box && box.width > 0 && box.height > 0) afterPaint((t) => (start.frame = t));
    else requestAnimationFrame(lookForFrame);
  };
  requestAnimationFrame(lookForFrame);
  new MutationObserver((_, observer) => {
    if (document.documentElement.dataset.engine === undefined) return;
    start.ready = performance.now();
    observer.disconnect();
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-engine'] });
  window.addEventListener('pointerup', () => {
    start.tries += 1;
    const store = window.quorixTest.store;
    if (start.clicked || !store) return;
    const bonds = Object.keys(JSON.parse(store.editor.documentText()).document.bonds).length;
    if (bonds === 0) return;
    start.clicked = true;
    afterPaint((t) => (start.click = t));
  });
}

// What a start's trace records besides the page's tasks: the engine's module
// (its streaming compilation, and each function compiled on its first call),
// fonts (each lookup of a face in the system's fonts), loading and the workers.
const startTraceCategories = () => [
  ...traceCategories,
  'loading',
  'v8.wasm',
  'disabled-by-default-v8.compile',
  'fonts',
  'disabled-by-default-fonts',
  'blink.debug',
];

/**
 * One start in a browser with a fresh profile: the frame and the first click
 * that lands. With `trace`, the start's Chromium trace is written there.
 */
async function startRun(url, trace = '') {
  const profile = mkdtempSync(path.join(tmpdir(), 'quorix-bench-start-'));
  const context = await chromium.launchPersistentContext(profile, chromiumOptions);
  const problems = [];
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    await page.addInitScript(watchStart);
    const stopTrace = trace ? await startTrace(page, startTraceCategories()) : null;
    await page.goto(url, { waitUntil: 'commit' });
    const at = { x: Math.round(viewport.width / 2), y: Math.round(viewport.height / 2) };
    const deadline = Date.now() + 30_000;
    let result = null;
    while (!result) {
      if (Date.now() > deadline) throw new Error('No click drew a bond within 30 s of the navigation.');
      await page.mouse.click(at.x, at.y);
      result = await page.evaluate(() => {
        const s = window.quorixStart;
        if (!s || s.click === null || s.frame === null) return null;
        const paints = Object.fromEntries(performance.getEntriesByType('paint').map((e) => [e.name, e.startTime]));
        return { frame: s.frame, click: s.click, ready: s.ready, tries: s.tries, firstPaint: paints['first-paint'] };
      });
    }
    await stopTrace?.(trace);
    return { result, problems };
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

async function startWorkloads(url) {
  const runs = [];
  const problems = [];
  // One start first, unmeasured: it brings Chromium's own files and the
  // server's into the operating system's cache, as on any machine in use.
  for (let i = 0; i < startRuns + 1; i++) {
    const run = await startRun(url);
    problems.push(...run.problems);
    if (i > 0) runs.push(run.result);
  }
  // One more start, traced and not counted (tracing slows it down).
  if (traceDir) problems.push(...(await startRun(url, path.join(traceDir, 'page.start.json'))).problems);
  const row = (name, pick) => {
    const values = runs.map(pick);
    const out = { name, samples: runs.length, goalMs: goals[name] };
    const stats = (all) => {
      const v = all.filter(Number.isFinite);
      return { median: quantile(v, 0.5), p95: quantile(v, 0.95), max: quantile(v, 1) };
    };
    out.total = stats(values);
    out.firstPaint = stats(runs.map((r) => r.firstPaint ?? NaN));
    out.engineReady = stats(runs.map((r) => r.ready ?? NaN));
    out.clicks = stats(runs.map((r) => r.tries));
    out.withinGoal = values.filter((v) => v <= goals[name]).length;
    return out;
  };
  return { rows: [row('page.start.frame', (r) => r.frame), row('page.start.click', (r) => r.click)], problems };
}

// The molecules of the first structure after a start, each with two other
// writings of it (the same molecule in other atom orders) for the warm pastes.
const firstStructures = {
  small: ['CC(=O)OC1=CC=CC=C1C(=O)O', 'OC(=O)C1=CC=CC=C1OC(C)=O', 'C1=CC=C(C(=C1)C(O)=O)OC(C)=O'],
  macrocycle: [
    'CC[C@@H]1[C@@]([C@@H]([C@H](C(=O)[C@@H](C[C@@]([C@@H]([C@H]([C@@H]([C@H](C(=O)O1)C)O[C@H]2C[C@@]([C@H]([C@@H](O2)C)O)(C)OC)C)O[C@H]3[C@@H]([C@H](C[C@H](O3)C)N(C)C)O)(C)O)C)C)O)(C)O',
    'O=C1O[C@H](CC)[C@@](C)(O)[C@H](O)[C@@H](C)C(=O)[C@H](C)C[C@@](C)(O)[C@H](O[C@@H]2O[C@H](C)C[C@H](N(C)C)[C@H]2O)[C@@H](C)[C@H](O[C@H]2C[C@@](C)(OC)[C@@H](O)[C@H](C)O2)[C@H]1C',
    'C[C@@H]1C(=O)O[C@H](CC)[C@@](C)(O)[C@H](O)[C@@H](C)C(=O)[C@H](C)C[C@@](C)(O)[C@H](O[C@@H]2O[C@H](C)C[C@H](N(C)C)[C@H]2O)[C@@H](C)[C@@H]1O[C@H]1C[C@@](C)(OC)[C@@H](O)[C@H](C)O1',
  ],
};

// In the page: pastes a text as the clipboard does and answers the time from
// the paste event to the painted frame that shows more atoms than before.
function pasteToFrame(text) {
  const { store } = window.quorixTest;
  const atoms = () => Object.keys(JSON.parse(store.editor.documentText()).document.atoms).length;
  const before = atoms();
  return new Promise((resolve, reject) => {
    const data = new DataTransfer();
    data.setData('text/plain', text);
    const start = performance.now();
    document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    const deadline = start + 60_000;
    const look = () => {
      if (atoms() > before) {
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(performance.now() - start);
          channel.port2.postMessage(0);
        });
      } else if (performance.now() > deadline) {
        reject(new Error('The pasted structure was not drawn within a minute.'));
      } else {
        requestAnimationFrame(look);
      }
    };
    requestAnimationFrame(look);
  });
}

/** One fresh start: the first paste of a molecule 1.5 s after the page is ready, then two warm ones. */
async function startStructureRun(url, [first, ...others]) {
  const profile = mkdtempSync(path.join(tmpdir(), 'quorix-bench-structure-'));
  const context = await chromium.launchPersistentContext(profile, chromiumOptions);
  const problems = [];
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await page.addInitScript(() => (window.quorixTest = {}));
    await page.goto(url, { waitUntil: 'commit' });
    await page.waitForFunction(() => document.documentElement.dataset.engine !== undefined && window.quorixTest?.store, null, { timeout: 30_000 });
    await page.waitForTimeout(1500);
    const cold = await page.evaluate(pasteToFrame, first);
    const warm = [];
    for (const text of others) {
      await page.waitForTimeout(3000);
      warm.push(await page.evaluate(pasteToFrame, text));
    }
    return { result: { cold, warm: Math.min(...warm) }, problems };
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

async function startStructureWorkloads(url) {
  const rows = [];
  const problems = [];
  for (const [kind, texts] of Object.entries(firstStructures)) {
    const name = `page.start.structure.${kind}`;
    if (!chosen(name)) continue;
    console.error(`running ${name} (${structureRuns} fresh browsers)`);
    const runs = [];
    for (let i = 0; i < structureRuns; i++) {
      const run = await startStructureRun(url, texts);
      problems.push(...run.problems);
      runs.push(run.result);
    }
    const cold = quantile(runs.map((r) => r.cold), 0.5);
    const warm = quantile(runs.map((r) => r.warm), 0.5);
    rows.push({ name, samples: runs.length, cold, warm, ratio: cold / warm, runs });
  }
  return { rows, problems };
}

function printStartStructures(rows) {
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  console.log(`\nThe first structure after a start (pasted 1.5 s after the page is ready) against a warm one; ms to the painted frame, medians\n`);
  console.log('workload                          n   first      warm     first/warm (goal ≤ 1.5)');
  for (const r of rows) console.log(`${r.name.padEnd(32)} ${String(r.samples).padStart(3)} ${f(r.cold).padStart(8)} ${f(r.warm).padStart(9)}   ${r.ratio.toFixed(2)}`);
}

// --- Figures ----------------------------------------------------------------------

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  const i = Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1));
  return sorted[i];
}

function summarise(name, raw) {
  const pick = (f) => raw.map(f);
  const parts = {
    total: pick((s) => s.painted - s.start),
    fromStamp: pick((s) => (s.stamp === undefined ? NaN : s.painted - s.stamp)),
    engine: pick((s) => s.engine),
    dom: pick((s) => s.end - s.start - s.engine),
    paint: pick((s) => s.painted - s.end),
    markupKB: pick((s) => s.markup / 1024),
  };
  // Panels that redraw after the canvas: when they caught up, and what came after.
  if (raw.some((s) => s.panelsPainted !== undefined)) parts.panels = pick((s) => (s.panelsPainted ?? NaN) - s.start);
  if (raw.some((s) => s.propertiesPainted !== undefined)) parts.properties = pick((s) => s.propertiesPainted - s.start);
  if (raw.some((s) => s.longestTask !== undefined)) parts.longestTask = pick((s) => s.longestTask);
  const row = { name, samples: raw.length, goalMs: goals[name] };
  for (const [key, values] of Object.entries(parts)) {
    const v = values.filter(Number.isFinite);
    row[key] = { median: quantile(v, 0.5), p95: quantile(v, 0.95), max: quantile(v, 1) };
  }
  // The samples whose longest task ran over a frame's 16 ms, by what posted that task.
  if (parts.longestTask) {
    const over = raw.filter((s) => s.longestTask > 16);
    row.longTasks = { over: over.length, bySource: {} };
    for (const s of over) row.longTasks.bySource[s.longestTaskSource] = (row.longTasks.bySource[s.longestTaskSource] ?? 0) + 1;
  }
  // Steps that each reach a zoom level: their times by the level reached.
  if (raw.some((s) => s.zoom !== undefined)) {
    const levels = [...new Set(raw.map((s) => s.zoom))].sort((a, b) => a - b);
    row.steps = levels.map((zoom) => {
      const v = raw.filter((s) => s.zoom === zoom).map((s) => s.painted - s.start);
      return { zoom, samples: v.length, median: quantile(v, 0.5), max: quantile(v, 1) };
    });
  }
  // Counted from the event's time stamp when the event has one: what the user waits.
  row.withinGoal = raw.filter((s) => (s.stamp === undefined ? s.painted - s.start : s.painted - s.stamp) <= goals[name]).length;
  return row;
}

function printMemory(m) {
  const mb = (bytes) => (bytes / 2 ** 20).toFixed(1).padStart(7);
  console.log(`\nMemory, MB (JavaScript heap after a collection + WebAssembly memory)\n`);
  console.log('                                       JS heap    wasm     total');
  for (const [label, v] of [
    ['empty page', m.empty],
    ['16,525-atom peptides opened', m.single],
    [`the same after ${m.edits} edits (undo steps)`, m.history],
  ])
    console.log(`${label.padEnd(38)} ${mb(v.jsHeap)} ${mb(v.wasm)} ${mb(v.total)}`);
  console.log(`with the history / opened: ${(m.history.total / m.single.total).toFixed(2)}x (goal below 4x)`);
}

function printStart(rows) {
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  const cell = (s) => `${f(s.median)} / ${f(s.p95)} / ${f(s.max)}`.padEnd(22);
  console.log(`\nStart-up, a fresh profile each run; ms from the navigation's start (median / p95 / max)\n`);
  console.log('workload            n   navigation→painted     first paint           engine ready          clicks sent   within goal');
  for (const r of rows) {
    console.log(
      `${r.name.padEnd(18)} ${String(r.samples).padStart(3)}   ${cell(r.total)} ${cell(r.firstPaint)}${cell(r.engineReady)}${f(r.clicks.median).padStart(6)}        ${r.withinGoal}/${r.samples} ≤ ${r.goalMs} ms`,
    );
  }
}

function print(rows) {
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  console.log(`\nChromium ${browserVersion}, ${viewport.width}x${viewport.height}, headless, software raster; times in ms (median / p95 / max)\n`);
  console.log('workload            n   event→painted          stamp→painted      engine             DOM insert         style+layout+paint  markup KB   within goal');
  const cell = (r, k) => `${f(r[k].median)} / ${f(r[k].p95)} / ${f(r[k].max)}`.padEnd(19);
  for (const r of rows) {
    console.log(
      `${r.name.padEnd(18)} ${String(r.samples).padStart(3)}   ${cell(r, 'total')}  ${cell(r, 'fromStamp')}${cell(r, 'engine')}${cell(r, 'dom')}${cell(r, 'paint')} ${f(r.markupKB.median).padStart(8)}   ${r.withinGoal}/${r.samples} ≤ ${r.goalMs} ms`,
    );
  }
  const stepRows = rows.filter((r) => r.steps);
  if (stepRows.length) {
    console.log(`\nZoom steps by the zoom reached; ms from the zoom call to the painted frame (median / max)\n`);
    for (const r of stepRows) {
      const steps = r.steps.map((s) => `${`${Math.round(s.zoom * 100)} %`.padStart(6)}: ${f(s.median)} / ${f(s.max)}`);
      console.log(`${r.name.padEnd(18)} ${steps.join('   ')}`);
    }
  }
  const panelRows = rows.filter((r) => r.panels);
  if (!panelRows.length) return;
  console.log(`\nPanels (they redraw after the canvas's frame); ms from the event (median / p95 / max)\n`);
  console.log('workload            n   panels→painted      properties→painted  longest task (panels→properties)');
  for (const r of panelRows) {
    const optional = (k) => (r[k] ? cell(r, k) : '-'.padEnd(19));
    console.log(`${r.name.padEnd(18)} ${String(r.samples).padStart(3)}   ${cell(r, 'panels')} ${optional('properties')} ${optional('longestTask')}`);
  }
  for (const r of panelRows.filter((row) => row.longTasks)) {
    const sources = Object.entries(r.longTasks.bySource).sort((a, b) => b[1] - a[1]);
    const named = sources.map(([source, n]) => `${source} ${n}`).join(', ');
    console.log(`${r.name}: ${r.longTasks.over}/${r.samples} samples with a task over 16 ms${named ? ` (posted by: ${named})` : ''}`);
  }
}

// --- Tracing -----------------------------------------------------------------------

const traceCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'v8.execute', 'cc', 'viz', 'benchmark', 'toplevel'];

/**
 * For each user-timing measure of that name in a trace, in order, the
 * longest task that the page's main thread began within it: its length (ms)
 * and what posted it (`source`, see `taskSource`).
 */
function longestTasks(events, measure) {
  const marks = events.filter((e) => e.name === measure && String(e.cat).includes('blink.user_timing'));
  if (!marks.length) return [];
  const pid = marks[0].pid;
  const threads = new Map(events.filter((e) => e.ph === 'M' && e.name === 'thread_name').map((e) => [`${e.pid}:${e.tid}`, e.args.name]));
  const tasks = events.filter(
    (e) => e.ph === 'X' && e.pid === pid && e.name === 'ThreadControllerImpl::RunTask' && threads.get(`${e.pid}:${e.tid}`) === 'CrRendererMain',
  );
  const begun = new Map();
  const spans = [];
  for (const e of marks.sort((a, b) => a.ts - b.ts)) {
    const id = JSON.stringify(e.id2 ?? e.id);
    if (e.ph === 'b') begun.set(id, e.ts);
    else if (e.ph === 'e' && begun.has(id)) spans.push([begun.get(id), e.ts]);
  }
  return spans.map(([from, to]) => {
    let longest = null;
    for (const t of tasks) if (t.ts >= from && t.ts < to && (!longest || t.dur > longest.dur)) longest = t;
    return longest ? { ms: longest.dur / 1000, source: taskSource(longest.args) } : { ms: 0, source: 'none' };
  });
}

/**
 * What posted a main-thread task, from the posting site the trace names
 * (the "toplevel" category alone carries it): a rendering frame, a timer, a
 * background task of the page's scheduler (the panels' redraw), an idle
 * callback, an input event, a message (a worker's answer), or another site.
 */
function taskSource(args) {
  const site = `${args?.src_file ?? ''} ${args?.src_func ?? ''}`;
  const kinds = [
    ['frame', /SendBeginMainFrame|BeginMainFrame/],
    ['panels (postTask)', /dom_task|DOMTask/],
    ['timer', /timer|Timer/],
    ['idle callback', /idle|Idle/],
    ['input', /input|Input/],
    ['message', /message|Message|mojo|Mojo|connector|ipc/],
  ];
  const kind = kinds.find(([, pattern]) => pattern.test(site));
  return kind ? kind[0] : args?.src_func || 'other';
}

// --- Main -------------------------------------------------------------------------

const server = await preview({
  root: frontend,
  configFile: path.join(frontend, 'vite.config.ts'),
  logLevel: 'silent',
  preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
  // Another build of the page (say, one kept from before a change) in the same run conditions.
  ...(distDir ? { build: { outDir: distDir } } : {}),
});
const url = server.resolvedUrls.local[0];
const profile = mkdtempSync(path.join(tmpdir(), 'quorix-bench-'));
const context = await chromium.launchPersistentContext(profile, chromiumOptions);
const browserVersion = context.browser()?.version() ?? '';
const rows = [];
const startRows = [];
const structureRows = [];
const presentedRows = [];
let memory = null;
const problems = [];
try {
  const workloads = [
    ['page.drag.1k', dragWorkload],
    ['page.drag.1kOf10k', dragPartWorkload],
    ['page.hover.10k', hoverWorkload],
    ['page.load.10k', loadWorkload],
    ['page.key.10k', keyWorkload],
    ['page.dock.tool', dockWorkload],
    ['page.arrowEnd.1k', arrowEndWorkload],
    ['page.inspector.marquee', inspectorMarqueeWorkload],
    ['page.inspector.element', inspectorElementWorkload],
    ['page.inspector.properties', inspectorPropertiesWorkload],
    ['page.layers.scroll', layersScrollWorkload],
    ...peptideSizes.map((n) => [`page.drag.${n}`, peptideDragWorkload(n)]),
    ...peptideSizes.map((n) => [`page.dragFirst.${n}`, peptideFirstStepWorkload(n)]),
    ...peptideSizes.map((n) => [`page.load.${n}`, peptideLoadWorkload(n)]),
    ...peptideSizes.map((n) => [`page.loadCold.${n}`, peptideColdLoadWorkload(n)]),
    ...zoomSizes.map((n) => [`page.zoom.${n}`, peptideZoomWorkload(n)]),
    ['page.hover.16525', peptideHoverWorkload],
    ['page.click.16525', peptideClickWorkload],
    ...peptideSizes.map((n) => [`ocl.drag.${n}`, anchorDragWorkload(n)]),
  ];
  for (const [name, workload] of workloads) {
    if (!chosen(name)) continue;
    console.error(`running ${name}`);
    const opened = await openPage(context, url);
    const others = [];
    const fresh = async (options) => {
      const next = await openPage(context, url, options);
      others.push(next);
      return next.page;
    };
    // The properties' workload traces the page itself.
    const stop = traceDir && name !== 'page.inspector.properties' ? await startTrace(opened.page, traceCategories) : null;
    const result = await workload(opened.page, fresh, context, url);
    if (stop) await stop(path.join(traceDir, `${name}.json`));
    for (const [rowName, raw] of Array.isArray(result) ? [[name, result]] : Object.entries(result)) rows.push(summarise(rowName, raw));
    for (const other of [opened, ...others]) problems.push(...other.problems);
    await opened.page.close();
  }
  const drug = () => moleculeText('imatinib', imatinib);
  const peptides = () => peptideText(884);
  const presentedWorkloads = [
    ['present.drag.37', presentedDragWorkload(drug)],
    ['present.drag.884', presentedDragWorkload(peptides)],
    ['present.click.37', presentedClickWorkload(drug)],
    ['present.click.884', presentedClickWorkload(peptides)],
    ['present.palette.key', presentedPaletteWorkload],
  ];
  for (const [name, workload] of presentedWorkloads) {
    for (const [look, { compositing, style }] of looks) {
      if (!chosen(`${name}.${look}`)) continue;
      console.error(`running ${name}.${look}`);
      const opened = await openPage(context, url, { clean: true, compositing });
      if (style) await opened.page.addStyleTag({ content: style });
      await openBothPanels(opened.page);
      const drawn = await panelLook(opened.page);
      // The workload starts the trace once it has warmed up.
      let stop = null;
      const trace = async () => {
        stop = await startTrace(opened.page, traceDir ? [...new Set([...traceCategories, ...presentCategories])] : presentCategories);
      };
      const raw = await workload(opened.page, trace);
      const events = await stop(traceDir ? path.join(traceDir, `${name}.${look}.json`) : undefined);
      presentedRows.push(summarisePresented(name, look, drawn, raw, events));
      problems.push(...opened.problems);
      await opened.page.close();
    }
  }
  if (chosen('page.memory.16525')) {
    console.error('running page.memory.16525');
    const opened = await openPage(context, url);
    memory = await memoryWorkload(opened.page);
    problems.push(...opened.problems);
    await opened.page.close();
  }
  await context.close();
  if (startRuns > 0 && chosen('page.start')) {
    console.error(`running page.start.* (${startRuns} fresh browsers)`);
    const start = await startWorkloads(url);
    startRows.push(...start.rows);
    problems.push(...start.problems);
  }
  if (structureRuns > 0 && chosen('page.start.structure')) {
    const structures = await startStructureWorkloads(url);
    structureRows.push(...structures.rows);
    problems.push(...structures.problems);
  }
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
  await server.close();
}
print(rows);
if (presentedRows.length) printPresented(presentedRows);
if (memory) printMemory(memory);
if (startRows.length) printStart(startRows);
if (structureRows.length) printStartStructures(structureRows);
mkdirSync(path.dirname(outFile), { recursive: true });
writeFileSync(outFile, JSON.stringify({ chromium: browserVersion, viewport, rows: [...rows, ...presentedRows, ...startRows, ...structureRows], memory }, null, 1) + '\n');
console.log(`\nwritten: ${path.relative(repo, outFile)}`);
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
