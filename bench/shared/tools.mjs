// What every benchmark script starts from: the repository's folders, the
// page's own packages (Playwright, Vite) and the command line's options.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');
export const frontend = path.join(repo, 'frontend');
export const requireFromPage = createRequire(path.join(frontend, 'package.json'));

/** Playwright's Chromium launcher, from the page's packages. */
export const chromium = requireFromPage('playwright-core').chromium;

/** Vite's preview server, loaded when first asked for. */
export async function vitePreview() {
  return (await import(pathToFileURL(requireFromPage.resolve('vite')).href)).preview;
}

const args = process.argv.slice(2);

/** The value after `name` on the command line, or `fallback`. */
export function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && args[i + 1] ? args[i + 1] : fallback;
}
