// PNG export of one document in the built page (Debian's Chromium): from the
// engine's export bundle through the canvas raster at scale 3 to the PNG with
// the document added, as the Export PNG command makes it (the download left
// out). Prints one JSON line: the median and fastest times and the PNG's size.
//
//   node bench/figures/png_bench.mjs DOCUMENT.quorix [RUNS]
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, frontend, vitePreview } from '../shared/tools.mjs';

const preview = await vitePreview();

const [documentPath, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? '7');
const document = readFileSync(documentPath, 'utf8');

const server = await preview({
  root: frontend,
  configFile: path.join(frontend, 'vite.config.ts'),
  logLevel: 'silent',
  preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
});
const profile = mkdtempSync(path.join(tmpdir(), 'quorix-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.QUORIX_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  viewport: { width: 1280, height: 800 },
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.addInitScript(() => {
    window.quorixTest = {};
  });
  await page.goto(server.resolvedUrls.local[0]);
  await page.waitForSelector('html[data-engine] .canvas', { timeout: 30_000 });
  const result = await page.evaluate(
    async ({ text, count }) => {
      const store = window.quorixTest.store;
      const refused = store.run((editor) => editor.openFile('Big.quorix', text, '', false));
      if (refused) throw new Error(refused);
      const figures = window.quorixTest.services.figures;
      const times = [];
      let bytes = 0;
      for (let i = 0; i < count; i++) {
        const start = performance.now();
        const bundle = JSON.parse(store.editor.exportBundle(false, 'Big', false));
        const png = await figures.pngOf(bundle, 3);
        times.push(performance.now() - start);
        bytes = Math.floor((png.length * 3) / 4);
      }
      times.sort((a, b) => a - b);
      return { median_ms: times[Math.floor(times.length / 2)], min_ms: times[0], runs: count, bytes };
    },
    { text: document, count: runs },
  );
  console.log(JSON.stringify(result));
} finally {
  await context.close();
  await new Promise((resolve) => server.httpServer.close(resolve));
  rmSync(profile, { recursive: true, force: true });
}
