import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import type { PreviewServer } from 'vite';
import { launchChromium, serveBuiltPage } from './browser';

let server: PreviewServer;
let url: string;
let context: BrowserContext;
let closeBrowser: () => Promise<void>;

beforeAll(async () => {
  ({ server, url } = await serveBuiltPage());
  ({ context, close: closeBrowser } = await launchChromium());
});

afterAll(async () => {
  await closeBrowser?.();
  await server?.close();
});

describe('the built page in Chromium', () => {
  it('loads the engine and shows the empty editor frame without any error', async () => {
    const page = await context.newPage();
    const problems: string[] = [];
    const origins = new Set<string>();
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    page.on('response', (response) => {
      if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
    page.on('request', (request) => origins.add(new URL(request.url()).origin));

    await page.goto(url);
    await page.waitForSelector('html[data-engine]', { timeout: 30_000 });

    expect(await page.getAttribute('html', 'data-engine')).toBe('0.3.1');
    expect(await page.getAttribute('html', 'data-platform')).toBe('web');
    expect(await page.title()).toBe('Untitled');
    expect(await page.locator('#root > .app > .canvas').isVisible()).toBe(true);
    expect(await page.locator('.crash').count()).toBe(0);
    expect([...origins]).toEqual([new URL(url).origin]);
    expect(problems).toEqual([]);
    await page.close();
  });
});
