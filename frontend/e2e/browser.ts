import { chromium, type Browser, type FileChooser, type Page } from 'playwright-core';
import type { Compositing } from '../src/app/compositing';
import { afterAll, afterEach, beforeAll, expect, inject } from 'vitest';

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

/** What the test hook tells the page before it starts. */
export interface TestHookPresets {
  /** The page draws as if composited so, whatever it finds out by itself. */
  compositing?: Compositing;
}

/**
 * Opens the page in a fresh profile with the test hook in place and waits
 * until the editor is drawn.
 */
export async function openEditor(browser: Browser, url: string, presets: TestHookPresets = {}): Promise<EditorPage> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  // A request the page's own reload or navigation cancels is no failure.
  page.on('requestfailed', (request) => {
    if (request.failure()?.errorText !== 'net::ERR_ABORTED') problems.push(`request failed: ${request.url()}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  const origins = new Set<string>();
  page.on('request', (request) => origins.add(new URL(request.url()).origin));
  await page.addInitScript((hook) => {
    window.quorixTest = { ...hook };
  }, presets);
  await page.goto(url);
  await page.waitForSelector('html[data-engine] .canvas', { timeout: 30_000 });
  return { page, close: () => context.close(), problems, origins };
}

/**
 * Registers what a test file that opens editor pages needs: the shared
 * browser for the file, and after each test the page's profile closed and its
 * problems found to be none. `open` opens a fresh editor page; `current` is
 * the one the running test opened.
 */
export function useEditorPages(): { open: (presets?: TestHookPresets) => Promise<EditorPage>; current: () => EditorPage | null } {
  let browser: Browser;
  let closeBrowser: (() => Promise<void>) | undefined;
  let opened: EditorPage | null = null;
  beforeAll(async () => {
    ({ browser, close: closeBrowser } = await connectChromium());
  });
  afterAll(async () => {
    await closeBrowser?.();
  });
  afterEach(async () => {
    if (!opened) return;
    const { close, problems } = opened;
    opened = null;
    await close();
    expect(problems).toEqual([]);
  });
  return {
    open: async (presets?: TestHookPresets) => (opened = await openEditor(browser, pageUrl(), presets)),
    current: () => opened,
  };
}

/**
 * Waits until the views that follow a change once the canvas has painted it
 * (the inspector, the layer list, the library's save tile) show the editor's
 * current state.
 */
export async function settled(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    const store = window.quorixTest!.store!;
    return [...window.document.querySelectorAll<HTMLElement>('[data-shows]')].every((view) =>
      view.dataset['shows']!.split(',').every((pair: string) => {
        const [field, revision] = pair.split('=');
        return String(store.revision(field as Parameters<typeof store.revision>[0])) === revision;
      }),
    );
  });
}

/**
 * Presses Ctrl+O and answers the file chooser it shows. A browser shows the
 * chooser only within the key press's user activation; on a machine loaded by
 * other test files that can run out before the page clicks its file input
 * (the page then says to open again), and one more press opens it.
 */
export async function pressOpen(page: Page): Promise<FileChooser> {
  const press = async (timeout: number) => {
    const chooser = page.waitForEvent('filechooser', { timeout });
    await page.keyboard.press('Control+o');
    return chooser;
  };
  return press(10_000).catch(() => press(30_000));
}
