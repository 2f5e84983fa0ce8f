// The files benchmark: opening large files and the session autosave, in the
// page (Debian's Chromium) and in the desktop window, and the desktop
// application's start. Figures are reported, never asserted.
//
//   node bench/files/files_bench.mjs [--runs N] [--only page|desktop] [--out results.json]
//
// The desktop workloads need a display (the make target runs them under
// Xvfb), xdotool, and the built application (build/native/shell/quorix).
//
// Workloads:
//   files.page.open.molfile999     a 999-atom Molfile handed to the page (as a
//                                  dropped file: the file input's road without
//                                  its dialog), to the first painted frame
//   files.page.open.document10k    the same with a 10,000-atom document file
//   files.page.autosave.10k        the autosave of a 10,000-atom drawing: the
//                                  longest of the tasks the write runs in
//   files.desktop.open.molfile999  a 999-atom Molfile opened by path in the
//                                  desktop window (read through the shell's
//                                  file command), to the first painted frame
//   files.desktop.open.document10k the same with a 10,000-atom document file
//   files.page.chem.N              (N = 1000, 2000, 4090: peptides laid out by
//                                  RDKit) the chemistry a chemist waits on for
//                                  a large drawing: Clean Up (the command to
//                                  the painted frame that shows its result)
//                                  and Export SMILES (the command to the text
//                                  being written), each against opening the
//                                  same drawing as a document file, as ratios
//   files.desktop.start.click      from starting the process to the first
//                                  click on the canvas that draws a bond (the
//                                  window's title then shows the edit), a
//                                  fresh data folder each run
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { connectPage, sleep, startDesktopApp, stopApp, xdotool } from '../shared/desktop.mjs';
import { drawingText } from '../shared/drawings.mjs';
import { peptideText } from '../shared/peptides.mjs';
import { chromium, frontend, option, repo, vitePreview } from '../shared/tools.mjs';


const runs = Number(option('--runs', '15'));
const only = option('--only', '');
const outFile = path.resolve(option('--out', path.join(repo, 'build/bench/files.json')));
const appBinary = path.join(repo, 'build/native/shell/quorix');
const viewport = { width: 1280, height: 800 };
/** The drawings of the chemistry workloads, by atoms, and the measured rounds of each. */
const chemistrySizes = [1000, 2000, 4090];
const chemistryRuns = Number(option('--chem-runs', '3'));
const goals = {
  'files.page.chem.1000': 8000,
  'files.page.chem.2000': 16000,
  'files.page.chem.4090': 32000,
  'files.page.open.molfile999': 300,
  'files.page.open.document10k': 300,
  'files.page.autosave.10k': 16,
  'files.desktop.open.molfile999': 300,
  'files.desktop.open.document10k': 300,
  'files.desktop.start.click': 1500,
};

// --- Files ---------------------------------------------------------------------

/** A V2000 Molfile of 999 atoms: 27 zigzag chains of 37 atoms, every seventh an oxygen. */
function molfile999() {
  const atoms = [];
  const bonds = [];
  for (let row = 0; row < 27; row++) {
    for (let i = 0; i < 37; i++) {
      const n = atoms.length + 1;
      atoms.push({ x: i * 1.299, y: -row * 3 + (i % 2) * 0.75, el: n % 7 === 0 ? 'O' : 'C' });
      if (i > 0) bonds.push([n - 1, n]);
    }
  }
  const num = (v, w) => v.toFixed(4).padStart(w);
  const int = (v, w) => String(v).padStart(w);
  const lines = ['chains999', '  Quorix          2D', '', `${int(atoms.length, 3)}${int(bonds.length, 3)}  0  0  0  0  0  0  0  0999 V2000`];
  for (const a of atoms) lines.push(`${num(a.x, 10)}${num(a.y, 10)}${num(0, 10)} ${a.el.padEnd(3)} 0  0  0  0  0  0  0  0  0  0  0  0`);
  for (const [a, b] of bonds) lines.push(`${int(a, 3)}${int(b, 3)}  1  0`);
  lines.push('M  END', '');
  return lines.join('\n');
}

// --- In the page -------------------------------------------------------------------

// Runs in the page: opens `text` as a file named `name` the way a chosen or
// dropped file is opened (or by `filePath` through the desktop shell), and
// resolves with the milliseconds to the first frame painted after it.
function pageOpen({ name, text, filePath }) {
  const { services, store } = window.quorixTest;
  const painted = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(0);
      }),
    );
  // A different drawing first, so that each open draws its drawing anew.
  store.run((editor) => editor.newDocument());
  return painted().then(async () => {
    const start = performance.now();
    if (filePath) await services.documents.openPaths([filePath]);
    else await services.documents.openDroppedFiles([new File([text], name)]);
    const toast = store.editor.toast();
    if (toast.shown && toast.tone === 'error') throw new Error(toast.text);
    return (await painted()) - start;
  });
}

// Runs in the page: opens a drawing, then cleans it up and writes its
// SMILES as the commands do; answers the milliseconds of each, to the
// painted frame (the SMILES: to the text the export writes).
function pageChemistry({ name, text }) {
  const { services, store, chemistry } = window.quorixTest;
  const painted = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(0);
      }),
    );
  store.run((editor) => editor.newDocument());
  return painted().then(async () => {
    let start = performance.now();
    await services.documents.openDroppedFiles([new File([text], name)]);
    const open = (await painted()) - start;
    start = performance.now();
    const smiles = await chemistry.exportedSmiles();
    const exportSmiles = performance.now() - start;
    start = performance.now();
    await chemistry.cleanUp();
    const cleanUp = (await painted()) - start;
    return { open, cleanUp, exportSmiles, notice: store.editor.toast().text, chars: smiles?.text.length ?? 0 };
  });
}

// Runs in the page: writes the session of the drawing as it is, and times
// every task the write runs in (the call that begins it, then each piece,
// which the page runs as an idle callback); answers the longest, the whole
// write's time and the record's length.
function pageAutosave() {
  const { services } = window.quorixTest;
  const idle = window.requestIdleCallback;
  const tasks = [];
  window.requestIdleCallback = (work, options) =>
    idle((deadline) => {
      const start = performance.now();
      try {
        work(deadline);
      } finally {
        tasks.push(performance.now() - start);
      }
    }, options);
  const start = performance.now();
  const written = services.session.write();
  tasks.push(performance.now() - start);
  return written.then(() => {
    window.requestIdleCallback = idle;
    return {
      longest: Math.max(...tasks),
      longestAt: tasks.indexOf(Math.max(...tasks)),
      tasks: tasks.length,
      total: performance.now() - start,
      chars: localStorage.getItem('quorix.session.v1')?.length ?? 0,
    };
  });
}

// --- Figures -----------------------------------------------------------------------

function quantile(values, q) {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}

function row(name, values, extra = {}) {
  return {
    name,
    samples: values.length,
    goalMs: goals[name],
    median: quantile(values, 0.5),
    p95: quantile(values, 0.95),
    max: quantile(values, 1),
    withinGoal: values.filter((v) => v <= goals[name]).length,
    ...extra,
  };
}

function print(rows) {
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  console.log('\nworkload                          n   median     p95     max   within goal');
  for (const r of rows) {
    console.log(
      `${r.name.padEnd(32)} ${String(r.samples).padStart(3)} ${f(r.median).padStart(8)} ${f(r.p95).padStart(7)} ${f(r.max).padStart(7)}   ${r.withinGoal}/${r.samples} ≤ ${r.goalMs} ms${r.note ? `  (${r.note})` : ''}`,
    );
  }
}

// --- Page workloads ----------------------------------------------------------------

async function pageWorkloads(files) {
  const preview = await vitePreview();
  const server = await preview({
    root: frontend,
    configFile: path.join(frontend, 'vite.config.ts'),
    logLevel: 'silent',
    preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
  });
  const browser = await chromium.launch({
    executablePath: process.env.QUORIX_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const rows = [];
  try {
    const page = await browser.newPage({ viewport });
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.addInitScript(() => {
      window.quorixTest = {};
    });
    await page.goto(server.resolvedUrls.local[0]);
    await page.waitForSelector('html[data-engine] .canvas');
    for (const [name, file] of [
      ['files.page.open.molfile999', { name: 'chains999.mol', text: files.molfile }],
      ['files.page.open.document10k', { name: 'Big.quorix', text: files.document }],
    ]) {
      console.error(`running ${name}`);
      const samples = [];
      // Two unmeasured opens first: the engine's code reaches its fast tier.
      for (let i = 0; i < runs + 2; i++) {
        const ms = await page.evaluate(pageOpen, file);
        if (i >= 2) samples.push(ms);
      }
      rows.push(row(name, samples));
    }
    for (const atoms of chemistrySizes) {
      const name = `files.page.chem.${atoms}`;
      if (only && !name.startsWith(only) && !'page'.startsWith(only)) continue;
      console.error(`running ${name}`);
      const file = { name: `peptides${atoms}.quorix`, text: peptideText(atoms) };
      const samples = [];
      // One unmeasured round first: the worker's library and the engine warm.
      for (let i = 0; i < chemistryRuns + 1; i++) {
        const result = await page.evaluate(pageChemistry, file);
        if (i >= 1) samples.push(result);
      }
      const median = (pick) => quantile(samples.map(pick), 0.5);
      const open = median((s) => s.open), cleanUp = median((s) => s.cleanUp), exportSmiles = median((s) => s.exportSmiles);
      rows.push(
        row(name, samples.map((s) => s.cleanUp), {
          open,
          cleanUp,
          exportSmiles,
          note: `open ${open.toFixed(0)} ms; Clean Up ${cleanUp.toFixed(0)} ms = ${(cleanUp / open).toFixed(1)}x the open (goal ≤ 8x); Export SMILES ${exportSmiles.toFixed(0)} ms = ${(exportSmiles / open).toFixed(1)}x (goal ≤ 2x); "${samples[0]?.notice}"`,
        }),
      );
    }
    console.error('running files.page.autosave.10k');
    await page.evaluate(pageOpen, { name: 'Big.quorix', text: files.document });
    const writes = [];
    for (let i = 0; i < runs + 2; i++) {
      const result = await page.evaluate(pageAutosave);
      if (i >= 2) writes.push(result);
    }
    rows.push(
      row(
        'files.page.autosave.10k',
        writes.map((w) => w.longest),
        {
          note: `${writes[0]?.tasks} tasks, the longest mostly task ${quantile(writes.map((w) => w.longestAt), 0.5) + 1}; a write takes ${quantile(writes.map((w) => w.total), 0.5).toFixed(0)} ms in all; ${(writes[0]?.chars / 1e6).toFixed(2)} M characters`,
        },
      ),
    );
    if (problems.length) throw new Error(`the page failed: ${problems.join('; ')}`);
  } finally {
    await browser.close();
    await server.close();
  }
  return rows;
}

// --- Desktop workloads ---------------------------------------------------------------

const startApp = (home, files = [], extraEnv = {}) => startDesktopApp(appBinary, home, files, extraEnv);

/** From the process's start to a click on the canvas that lands (the title shows the edit). */
async function startRun() {
  const home = mkdtempSync(path.join(tmpdir(), 'quorix-bench-desktop-'));
  const start = performance.now();
  const app = startApp(home);
  try {
    let window = '';
    while (!window) {
      if (performance.now() - start > 30_000) throw new Error('no window within 30 s');
      window = xdotool('search', '--name', '^Untitled').split('\n')[0];
      if (!window) await sleep(10);
    }
    // "X=…", "Y=…", "WIDTH=…", "HEIGHT=…" lines.
    const geometry = Object.fromEntries(
      xdotool('getwindowgeometry', '--shell', window)
        .split('\n')
        .map((line) => line.split('='))
        .map(([key, value]) => [key, Number(value)]),
    );
    const at = { x: Math.round(geometry.X + geometry.WIDTH / 2), y: Math.round(geometry.Y + geometry.HEIGHT / 2) };
    for (;;) {
      if (performance.now() - start > 30_000) throw new Error('no click landed within 30 s');
      xdotool('mousemove', String(at.x), String(at.y), 'click', '1');
      if (xdotool('getwindowname', window) === 'Untitled — Edited') return performance.now() - start;
      await sleep(5);
    }
  } finally {
    await stopApp(app);
    rmSync(home, { recursive: true, force: true });
  }
}

async function desktopOpenWorkloads(files) {
  const home = mkdtempSync(path.join(tmpdir(), 'quorix-bench-desktop-'));
  const molfile = path.join(home, 'chains999.mol');
  const document = path.join(home, 'Big.quorix');
  writeFileSync(molfile, files.molfile);
  writeFileSync(document, files.document);
  const port = String(9300 + Math.floor(Math.random() * 500));
  // Named on the command line, both files may be read by path; the first opens at start.
  const app = startApp(home, [molfile, document], { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` });
  const rows = [];
  try {
    const page = await connectPage(port);
    for (let i = 0; i < 300; i++) {
      if (await page.evaluate(() => document.title === 'chains999').catch(() => false)) break;
      await sleep(100);
    }
    // The page again, with the hook the benchmark reaches it by (the files stay granted).
    await page.send('Page.enable', {});
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.quorixTest = {};' });
    await page.send('Page.reload', {});
    let ready = false;
    for (let i = 0; i < 300 && !ready; i++) {
      ready = await page.evaluate(() => Boolean(window.quorixTest?.services)).catch(() => false);
      if (!ready) await sleep(100);
    }
    if (!ready) throw new Error('the desktop page did not start again with the benchmark hook');
    for (const [name, filePath] of [
      ['files.desktop.open.molfile999', molfile],
      ['files.desktop.open.document10k', document],
    ]) {
      console.error(`running ${name}`);
      const samples = [];
      const reads = [];
      for (let i = 0; i < runs + 2; i++) {
        const ms = await page.evaluate(pageOpen, { filePath });
        // The read alone: the file's text through the shell's bridge.
        const read = await page.evaluate(async (p) => {
          const start = performance.now();
          await window.quorixTest.services.platform.readFileAtPath(p);
          return performance.now() - start;
        }, filePath);
        if (i >= 2) samples.push(ms), reads.push(read);
      }
      rows.push(row(name, samples, { note: `of which the read through the bridge ${quantile(reads, 0.5).toFixed(0)} ms` }));
    }
    page.close();
  } finally {
    await stopApp(app);
    rmSync(home, { recursive: true, force: true });
  }
  return rows;
}

async function desktopWorkloads(files) {
  if (!process.env.DISPLAY) throw new Error('the desktop workloads need a display: run them under xvfb-run -a');
  const rows = await desktopOpenWorkloads(files);
  console.error('running files.desktop.start.click');
  const starts = [];
  // One start first, unmeasured: it brings the program's files into the system's cache.
  for (let i = 0; i < runs + 1; i++) {
    const ms = await startRun();
    if (i > 0) starts.push(ms);
  }
  rows.push(row('files.desktop.start.click', starts));
  return rows;
}

// --- Main ----------------------------------------------------------------------------

// 1,000 molecules of ten atoms: a ring, a chain and an OMe label.
const files = { molfile: molfile999(), document: drawingText(1000, 25) };
const rows = [];
if ('page'.startsWith(only) || only.startsWith('files.page')) rows.push(...(await pageWorkloads(files)));
if ('desktop'.startsWith(only) || only.startsWith('files.desktop')) rows.push(...(await desktopWorkloads(files)));
print(rows);
mkdirSync(path.dirname(outFile), { recursive: true });
writeFileSync(outFile, JSON.stringify({ date: new Date().toISOString(), runs, rows }, null, 2));
console.log(`\nfigures written to ${path.relative(repo, outFile)}`);
