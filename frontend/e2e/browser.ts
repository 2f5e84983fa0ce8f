import { chromium, type Browser, type Page } from 'playwright-core';
import { inject } from 'vitest';

export { chromiumArgs, chromiumPath, serveBuiltPage } from './launch';

/**
 * The shared browser of the test run (started by the global setup). Each
 * context it opens is a fresh profile that no other context sees.
 */
export async function connectChromium(): Promise<{ browser: Browser; close: () => Promise<void> }> {
  const browser = await chromium.connect(inject('browserEndpoint'));
  return { browser, close: () => browser.close() };
}

/** The address of the shared preview server. */
export function pageUrl(): string {
  return inject('pageUrl');
}

export interface EditorPage {
  page: Page;
  /** Closes the page with its profile. */
  close: () => Promise<void>;
  /** Page errors, console errors and failed requests seen so far. */
  problems: string[];
  /** Every origin the page sent a request to. */
  origins: Set<string>;
}

/**
 * Opens the page in a fresh profile with the test hook in place and waits
 * until the editor is drawn.
 */
export async function openEditor(browser: Browser, url: string): Promise<EditorPage> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  const origins = new Set<string>();
  page.on('request', (request) => origins.add(new URL(request.url()).origin));
  await page.addInitScript(() => {
    window.quorixTest = {};
  });
  await page.goto(url);
  await page.waitForSelector('html[data-engine] .canvas', { timeout: 30_000 });
  return { page, close: () => context.close(), problems, origins };
}
