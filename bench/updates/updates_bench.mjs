// The updates benchmark: the desktop window while the updater downloads a
// 200 MB update from a loopback HTTPS server, against the same window idle.
// The download runs off the window's thread, so the page's frames and its
// pointer moves should not notice it. Figures are reported, never asserted;
// the trial unpacking of a 100 MB archive is timed by update_unpack_bench.
//
//   xvfb-run -a node bench/updates/updates_bench.mjs [--runs N] [--out results.json]
//
// Workloads (each over a 1,000-atom drawing with the bond tool, the pointer
// moving over it through the web engine's input):
//   updates.move.idle          a pointer move, from the start of its handling
//                              to the end of the next painted frame, nothing
//                              else running
//   updates.move.downloading   the same while a download runs
//   updates.frame.idle         the time between two painted frames, nothing
//                              else running (one refresh is 16.7 ms)
//   updates.frame.downloading  the same while a download runs
//
// The download is a real one: the installed copy (laid out by the package
// script) checks a feed that names a 200 MB archive, fetches it with its
// progress events, and then refuses it (its signature is not one), so each run
// ends without installing anything; --runs downloads are made.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import https from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { connectPage, sleep, startDesktopApp, stopApp } from '../shared/desktop.mjs';
import { drawingText } from '../shared/drawings.mjs';
import { option, repo } from '../shared/tools.mjs';

const runs = Number(option('--runs', '5'));
const outFile = path.resolve(option('--out', path.join(repo, 'build/bench/updates.json')));
const appBinary = path.join(repo, 'build/native/shell/quorix');
const packageScript = path.join(repo, 'scripts/package_update.sh');
const archiveBytes = 200_000_000;
const goals = { 'updates.move.idle': 16, 'updates.move.downloading': 16, 'updates.frame.idle': 16.7, 'updates.frame.downloading': 16.7 };

// --- The feed ----------------------------------------------------------------------

function makeCertificates(dir) {
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  const run = (words) => execFileSync('openssl', words, { stdio: 'ignore' });
  run(['req', '-x509', ...ec, '-keyout', `${dir}/ca.key`, '-out', `${dir}/ca.pem`, '-days', '1', '-subj', '/CN=Quorix Bench Authority',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
  run(['req', ...ec, '-keyout', `${dir}/server.key`, '-out', `${dir}/server.csr`, '-subj', '/CN=127.0.0.1']);
  writeFileSync(`${dir}/ext.cnf`, 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  run(['x509', '-req', '-in', `${dir}/server.csr`, '-CA', `${dir}/ca.pem`, '-CAkey', `${dir}/ca.key`, '-CAcreateserial',
    '-out', `${dir}/server.pem`, '-days', '1', '-extfile', `${dir}/ext.cnf`]);
}

/** Serves the manifest and an archive of `archiveBytes` bytes, streamed as fast as the reader takes it. */
function serveFeed(dir) {
  const chunk = randomBytes(1 << 20);
  const server = https.createServer({ key: readFileSync(`${dir}/server.key`), cert: readFileSync(`${dir}/server.pem`) }, (request, response) => {
    const base = `https://127.0.0.1:${server.address().port}`;
    if (request.url === '/updates/latest.json') {
      const signature = Buffer.from('untrusted comment: not a signature\nnothing\n').toString('base64');
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify({ version: '0.3.2', platforms: { 'linux-x86_64': { url: `${base}/updates/big.tar.gz`, signature } } }));
      return;
    }
    if (request.url !== '/updates/big.tar.gz') return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': String(archiveBytes) });
    let sent = 0;
    const more = () => {
      while (sent < archiveBytes) {
        const piece = chunk.subarray(0, Math.min(chunk.length, archiveBytes - sent));
        sent += piece.length;
        if (!response.write(piece)) return void response.once('drain', more);
      }
      response.end();
    };
    more();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- In the page -----------------------------------------------------------------------

/** Pointer moves to their painted frame, and the frames themselves, each under the current phase. */
function instrument() {
  const bench = { phase: 'idle', moves: [], frames: [], current: null, waiting: null };
  window.addEventListener('pointermove', () => (bench.current = performance.now()), { capture: true });
  window.addEventListener('pointermove', () => {
    const start = bench.current;
    const phase = bench.phase;
    bench.current = null;
    if (start === null) return;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        bench.moves.push({ phase, ms: performance.now() - start });
        bench.waiting?.();
        bench.waiting = null;
      };
      channel.port2.postMessage(0);
    });
  });
  let last = null;
  const frame = (now) => {
    if (last !== null) bench.frames.push({ phase: bench.phase, ms: now - last });
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  window.quorixUpdatesBench = bench;
}

function loadDrawing(text) {
  const { store } = window.quorixTest;
  store.run((editor) => {
    const refused = editor.loadDocumentText(text, '', 'Benchmark', true);
    if (refused) throw new Error(refused);
    editor.fitDrawing(1.6);
    editor.setTool('bond');
  });
  const canvas = document.querySelector('.canvas').getBoundingClientRect();
  return { x: canvas.x, y: canvas.y, width: canvas.width, height: canvas.height };
}

// --- Driving ---------------------------------------------------------------------------

async function move(page, box, i) {
  const x = box.x + box.width * (0.3 + 0.4 * ((i * 37) % 100) / 100);
  const y = box.y + box.height * (0.3 + 0.4 * ((i * 61) % 100) / 100);
  const handled = page.evaluate(() => new Promise((resolve) => {
    window.quorixUpdatesBench.waiting = resolve;
    setTimeout(resolve, 1000);
  }));
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await handled;
}

function quantile(values, q) {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function row(name, values, extra = {}) {
  return {
    name,
    samples: values.length,
    median: quantile(values, 0.5),
    p95: quantile(values, 0.95),
    max: quantile(values, 1),
    goalMs: goals[name],
    withinGoal: values.filter((v) => v <= goals[name]).length,
    ...extra,
  };
}

async function main() {
  if (!process.env.DISPLAY) throw new Error('the benchmark needs a display: run it under xvfb-run -a');
  const home = mkdtempSync(path.join(tmpdir(), 'quorix-bench-updates-'));
  let server = null;
  let app = null;
  try {
    makeCertificates(home);
    server = await serveFeed(home);
    const feed = `https://127.0.0.1:${server.address().port}/updates/latest.json`;
    writeFileSync(`${home}/feed.json`, JSON.stringify({ endpoints: [feed], certificate: readFileSync(`${home}/ca.pem`, 'utf8') }));
    execFileSync(packageScript, ['bundle', appBinary, `${home}/apps/Quorix`, '0.3.1', `${home}/keys`], { stdio: 'ignore' });
    mkdirSync(`${home}/data`, { recursive: true });
    const port = String(9800 + Math.floor(Math.random() * 150));
    app = startDesktopApp(`${home}/apps/Quorix/quorix`, home, [], {
      QUORIX_UPDATE_TEST_FEED: `${home}/feed.json`,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    });
    const page = await connectPage(port);
    // The page again with the hook the benchmark reaches it by, and without automatic checks.
    await page.send('Page.enable', {});
    await page.send('Page.addScriptToEvaluateOnNewDocument', {
      source: "window.quorixTest = {}; localStorage.setItem('quorix.updates.automatic', 'off');",
    });
    await page.send('Page.reload', {});
    let ready = false;
    for (let i = 0; i < 300 && !ready; i++) {
      ready = await page.evaluate(() => Boolean(window.quorixTest?.services && window.quorixTest.services.updates.getState().version)).catch(() => false);
      if (!ready) await sleep(100);
    }
    if (!ready) throw new Error('the desktop page did not start again with the benchmark hook');
    await page.evaluate(instrument);
    const box = await page.evaluate(loadDrawing, drawingText(100, 10));
    console.error('running updates.move.idle');
    for (let i = 0; i < 120; i++) await move(page, box, i);
    await sleep(2500);  // frames alone, as long as a download lasts
    const downloads = [];
    for (let run = 0; run < runs; run++) {
      console.error(`running download ${run + 1} of ${runs}`);
      await page.evaluate(() => {
        const { updates } = window.quorixTest.services;
        const bench = window.quorixUpdatesBench;
        bench.download = { start: performance.now(), end: null, problem: null };
        const off = updates.subscribe(() => {
          const { status, problem } = updates.getState();
          bench.phase = status === 'downloading' ? 'downloading' : 'idle';
          if (status !== 'downloading' && status !== 'checking' && bench.download.end === null) {
            bench.download.end = performance.now();
            bench.download.problem = problem;
            off();
          }
        });
        void updates.requestUpdateCheck(false);
      });
      let i = 0;
      for (;;) {
        const state = await page.evaluate(() => ({ phase: window.quorixUpdatesBench.phase, download: window.quorixUpdatesBench.download }));
        if (state.download.end !== null) {
          downloads.push(state.download.end - state.download.start);
          break;
        }
        if (state.phase === 'downloading') await move(page, box, i++);
        else await sleep(5);
      }
    }
    const { moves, frames } = await page.evaluate(() => window.quorixUpdatesBench);
    const of = (list, phase) => list.filter((s) => s.phase === phase).map((s) => s.ms);
    const seconds = quantile(downloads, 0.5) / 1000;
    const rows = [
      row('updates.move.idle', of(moves, 'idle')),
      row('updates.move.downloading', of(moves, 'downloading')),
      row('updates.frame.idle', of(frames, 'idle')),
      row('updates.frame.downloading', of(frames, 'downloading'), {
        note: `${runs} downloads of ${archiveBytes / 1e6} MB, ${seconds.toFixed(1)} s each (${(archiveBytes / 1e6 / seconds).toFixed(0)} MB/s), check and verification included`,
      }),
    ];
    page.close();
    print(rows);
    mkdirSync(path.dirname(outFile), { recursive: true });
    writeFileSync(outFile, JSON.stringify(rows, null, 2));
  } finally {
    if (app) await stopApp(app);
    server?.close();
    rmSync(home, { recursive: true, force: true });
  }
}

function print(rows) {
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  console.log('\nworkload                      n   median     p95     max   within goal');
  for (const r of rows) {
    console.log(
      `${r.name.padEnd(27)} ${String(r.samples).padStart(4)} ${f(r.median).padStart(8)} ${f(r.p95).padStart(7)} ${f(r.max).padStart(7)}   ${r.withinGoal}/${r.samples} ≤ ${r.goalMs} ms${r.note ? `  (${r.note})` : ''}`,
    );
  }
}

await main();
