// The chemistry benchmark: the built page in Debian's Chromium.
//
//   node bench/chem/chem_bench.mjs [--runs N] [--out results.json]
//
// Workloads:
//   chem.thumbs.115   thumbnails of all 115 templates, from asking for their
//                     list to the painted frame that shows the last tile, with
//                     the library already loaded in its worker (a fresh page
//                     each run: nothing read before)
//   chem.pointer.16k  a pointer move over the canvas, event to painted frame,
//                     while the worker writes the SMILES of a 16,000-atom
//                     peptide (the page's main thread stays free)
//   chem.pointer.16k.idle  the same moves before the worker starts (what the
//                     drawing's hover costs by itself)
//   chem.palette.key  a key typed into the insert palette ("benzoic acid",
//                     letter by letter) over the 115 templates and a library
//                     of 1,000 saved structures, key to painted frame
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { libraryText } from '../shared/drawings.mjs';
import { chromium, frontend, option, repo, vitePreview } from '../shared/tools.mjs';

const preview = await vitePreview();
const runs = Number(option('--runs', '7'));
const outFile = path.resolve(option('--out', path.join(repo, 'build/bench/chem.json')));
const goals = { 'chem.thumbs.115': 500, 'chem.pointer.16k': 16, 'chem.pointer.16k.idle': 16, 'chem.palette.key': 16 };

// A peptide of alanines: per residue N, Cα, C, O and the methyl, in rows.
function peptideText(atomCount) {
  const residues = Math.floor(atomCount / 5);
  const atoms = {};
  const bonds = {};
  let seq = 1;
  const atom = (x, y, el) => {
    const id = `a${seq++}`;
    atoms[id] = { id, x, y, el, charge: 0 };
    return id;
  };
  const bond = (a, b, order = 1) => {
    const id = `b${seq++}`;
    bonds[id] = { id, a, b, order, stereo: 'none' };
  };
  let previous = null;
  const perRow = 40;
  for (let r = 0; r < residues; r++) {
    const x0 = (r % perRow) * 104;
    const y0 = Math.floor(r / perRow) * 120;
    const n = atom(x0, y0, 'N');
    const ca = atom(x0 + 35, y0 - 20, 'C');
    const c = atom(x0 + 70, y0, 'C');
    const o = atom(x0 + 70, y0 + 40, 'O');
    const cb = atom(x0 + 35, y0 - 60, 'C');
    if (previous) bond(previous, n);
    bond(n, ca);
    bond(ca, c);
    bond(c, o, 2);
    bond(ca, cb);
    previous = c;
  }
  return JSON.stringify({ format: 'quorix-document', version: 1, document: { version: 1, atoms, bonds, objects: {}, seq } });
}

// In the page: the time from an event's creation to the painted frame after it.
function instrument() {
  window.quorixTest = {};
  window.quorixChemBench = {
    arm(type) {
      window.quorixChemBench.result = null;
      window.addEventListener(
        type,
        (event) => {
          const start = event.timeStamp;
          requestAnimationFrame(() => setTimeout(() => (window.quorixChemBench.result = performance.now() - start), 0));
        },
        { capture: true, once: true },
      );
    },
    result: null,
  };
}

async function openPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.addInitScript(instrument);
  await page.goto(url);
  await page.waitForSelector('html[data-engine] .canvas', { timeout: 30_000 });
  await page.evaluate(() => window.quorixTest.chemistry.warmUp());
  return { page, problems };
}

async function waitResult(page) {
  await page.waitForFunction(() => window.quorixChemBench.result !== null, null, { timeout: 30_000 });
  return page.evaluate(() => window.quorixChemBench.result);
}

async function thumbnails(browser, url) {
  const { page } = await openPage(browser, url);
  const ms = await page.evaluate(async () => {
    const { chemistry } = window.quorixTest;
    const start = performance.now();
    const groups = JSON.parse(chemistry.structures.templateGroups());
    const list = document.createElement('div');
    document.body.append(list);
    await Promise.all(
      groups.flatMap((g) => g.items).map(async (t) => {
        await chemistry.parseSmiles(t.smiles, 'tiles');
        const thumb = chemistry.smilesThumbnail(t.smiles, true);
        const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
        svg.setAttribute('viewBox', thumb.viewBox);
        svg.setAttribute('width', '70');
        svg.setAttribute('height', '50');
        svg.innerHTML = thumb.markup;
        list.append(svg);
      }),
    );
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return performance.now() - start;
  });
  await page.close();
  return [ms];
}

async function pointerWhileWorking(browser, url) {
  const { page } = await openPage(browser, url);
  const text = peptideText(16000);
  await page.evaluate((t) => {
    const { store } = window.quorixTest;
    store.run((editor) => {
      editor.loadDocumentText(t, '', 'Peptide', true);
      editor.fitDrawing(1.6);
    });
  }, text);
  await page.evaluate(() => window.quorixTest.store.run((editor) => editor.setTool('select')));
  const atoms = await page.evaluate(() => Object.keys(JSON.parse(window.quorixTest.store.editor.documentText()).document.atoms).length);
  // The same moves with the worker idle, for comparison.
  const idle = [];
  for (let i = 0; i < 80; i++) {
    await page.evaluate(() => window.quorixChemBench.arm('pointermove'));
    await page.mouse.move(300 + (i % 40) * 15, 300 + (i % 7) * 20);
    idle.push(await waitResult(page));
  }
  // The SMILES of the whole peptide: the worker is busy for minutes.
  await page.evaluate(() => void window.quorixTest.commands.run('copy.smiles'));
  await page.waitForTimeout(500);
  const out = [];
  for (let i = 0; i < 80; i++) {
    await page.evaluate(() => window.quorixChemBench.arm('pointermove'));
    await page.mouse.move(300 + (i % 40) * 15, 300 + (i % 7) * 20);
    out.push(await waitResult(page));
  }
  const busy = await page.evaluate(() => window.quorixTest.chemistry.bridge.workersStarted);
  await page.evaluate(() => window.quorixTest.chemistry.cancelWork());
  await page.close();
  if (atoms !== 16000) throw new Error(`the peptide has ${atoms} atoms`);
  return { samples: out, idle, workers: busy };
}

async function paletteKeys(browser, url) {
  const { page } = await openPage(browser, url);
  // A library of 1,000 saved copies of one ring, by many names.
  await page.evaluate((library) => {
    window.quorixTest.chemistry.run((s) => s.libraryLoaded(library, true));
    window.quorixTest.commands.run('insert.palette');
  }, libraryText(1000));
  await page.waitForSelector('.palette-input input');
  const out = [];
  for (let round = 0; round < 3; round++) {
    await page.fill('.palette-input input', '');
    await page.waitForTimeout(300);
    for (const key of 'benzoic acid') {
      await page.evaluate(() => window.quorixChemBench.arm('keydown'));
      await page.keyboard.type(key);
      out.push(await waitResult(page));
    }
  }
  await page.close();
  return out;
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.round(q * (sorted.length - 1)))];
}

const server = await preview({ root: frontend, preview: { host: '127.0.0.1', port: 0 }, logLevel: 'silent' });
const address = server.httpServer.address();
const url = `http://127.0.0.1:${address.port}/`;
const browser = await chromium.launch({
  executablePath: process.env.QUORIX_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const results = {};
try {
  const tiles = [];
  for (let i = 0; i < runs; i++) tiles.push(...(await thumbnails(browser, url)));
  results['chem.thumbs.115'] = tiles;
  const pointer = await pointerWhileWorking(browser, url);
  results['chem.pointer.16k'] = pointer.samples;
  results['chem.pointer.16k.idle'] = pointer.idle;
  results['chem.palette.key'] = await paletteKeys(browser, url);
} finally {
  await browser.close();
  await new Promise((resolve) => server.httpServer.close(resolve));
}
console.log(`\nChromium ${browser.version()}, headless, software raster; ms (median / worst), goal\n`);
const rows = {};
for (const [name, values] of Object.entries(results)) {
  const row = { samples: values.length, median: quantile(values, 0.5), worst: Math.max(...values), goal: goals[name] };
  rows[name] = row;
  console.log(`${name.padEnd(18)} ${String(row.samples).padStart(4)}  ${row.median.toFixed(1).padStart(7)} / ${row.worst.toFixed(1).padStart(7)}   < ${row.goal}`);
}
mkdirSync(path.dirname(outFile), { recursive: true });
writeFileSync(outFile, JSON.stringify({ rows, results }, null, 1));
