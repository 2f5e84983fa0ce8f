// Starting what the end-to-end tests share: the preview server of the built
// page and Debian's Chromium. Loaded by the global setup, outside the tests.
import path from 'node:path';
import { preview, type PreviewServer } from 'vite';

const root = path.resolve(__dirname, '..');

/** Serves the built page on a loopback port. */
export async function serveBuiltPage(): Promise<{ server: PreviewServer; url: string }> {
  const server = await preview({
    root,
    configFile: path.join(root, 'vite.config.ts'),
    logLevel: 'silent',
    preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
  });
  const url = server.resolvedUrls?.local[0];
  if (!url) throw new Error('The preview server has no address.');
  return { server, url };
}

/** Debian's Chromium (never a downloaded one). */
export function chromiumPath(): string {
  return process.env['QUORIX_CHROMIUM'] ?? '/usr/bin/chromium';
}

/** Headless, and no background traffic: this machine's network is closed. */
export const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
