// Commands and keys as a browser on Linux meets them: every key named as
// Linux names it (no Mac glyph anywhere), and the palette offering only the
// commands that can run in a browser.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useEditorPages } from './browser';

const pages = useEditorPages();

async function open(): Promise<Page> {
  const { page } = await pages.open();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  return page;
}

const macGlyphs = /[⌘⌥⇧⌃⌫↵]/u;

/** Every text and tooltip of the page that holds a Mac key glyph. */
function glyphsShown(page: Page): Promise<string[]> {
  return page.evaluate((source) => {
    const glyph = new RegExp(source, 'u');
    const found: string[] = [];
    for (const element of document.querySelectorAll<HTMLElement>('body *')) {
      for (const name of ['data-tip', 'aria-label', 'title']) {
        const value = element.getAttribute(name);
        if (value && glyph.test(value)) found.push(`${name}: ${value}`);
      }
      for (const node of element.childNodes)
        if (node.nodeType === Node.TEXT_NODE && glyph.test(node.textContent ?? '')) found.push(`text: ${node.textContent}`);
    }
    return found;
  }, macGlyphs.source);
}

async function paletteTitles(page: Page, query: string): Promise<string[]> {
  const field = page.locator('.palette-input input');
  await field.fill(query);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  return page.locator('.palette-item .palette-text > div:first-child').allTextContents();
}

describe('keys in a browser on Linux', () => {
  it('names every key as Linux does, in the tooltips, the palette and the shortcuts sheet', async () => {
    const page = await open();
    expect(await glyphsShown(page)).toEqual([]);
    expect(await page.locator('.palette-button .kbd').textContent()).toBe('Ctrl+K');
    expect(await page.locator('.empty-keys kbd').allTextContents()).toEqual(['B', 'R', 'C', 'Ctrl', 'K']);

    await page.keyboard.press('Shift+Slash');
    const sheet = page.locator('.sheet[aria-label="Keyboard shortcuts"]');
    await expect.poll(() => sheet.count()).toBe(1);
    const keys = await sheet.locator('dt').allTextContents();
    for (const shown of ['Shift+O', 'Enter', 'Ctrl+Z  Ctrl+Shift+Z', 'Backspace', 'Alt+A  Alt+H  Alt+D', 'Ctrl+Alt+H  Ctrl+Alt+V', 'Ctrl+[  Ctrl+]', 'Alt drag', 'Pinch or Ctrl scroll'])
      expect(keys).toContain(shown);
    expect(await sheet.locator('dd').allTextContents()).toContain('Nudge (Shift for 10×)');
    // Named keys are wider than glyphs: the key column keeps a pair of them on one line.
    const lines = await sheet.evaluate((element) =>
      Object.fromEntries(
        Array.from(element.querySelectorAll('dt'), (dt) => [dt.textContent, Math.round(dt.getBoundingClientRect().height)]),
      ),
    );
    for (const long of ['Pinch or Ctrl scroll', 'Ctrl+Z  Ctrl+Shift+Z', 'Alt+A  Alt+H  Alt+D']) expect(lines[long], long).toBe(lines['Enter']);
    expect(await glyphsShown(page)).toEqual([]);
    await page.keyboard.press('Escape');

    await page.keyboard.press('Control+k');
    await expect.poll(() => page.locator('.palette').count()).toBe(1);
    expect(await paletteTitles(page, 'zoom fit')).toEqual(['Zoom to Fit']);
    expect(await page.locator('.palette-keys').allTextContents()).toEqual(['Ctrl+1']);
    expect(await paletteTitles(page, 'distribute')).toEqual(['Distribute Horizontally', 'Distribute Vertically']);
    expect(await page.locator('.palette-keys').allTextContents()).toEqual(['Ctrl+Alt+H', 'Ctrl+Alt+V']);
    expect(await glyphsShown(page)).toEqual([]);
    await page.keyboard.press('Escape');

    // The library says where the structures stay in the words of this system.
    await page.getByRole('tab', { name: 'Library' }).click();
    await expect.poll(() => page.locator('.save-tile-note').textContent(), { timeout: 20_000 }).toBe(
      'Keep what you draw often, with a name. It stays on this computer, ready to place with a click.',
    );
    expect(await page.locator('.save-tile').getAttribute('data-tip')).toBe('Save to Library  Ctrl+Alt+L');
  });

  it('offers in the palette only the commands a browser can run', async () => {
    const page = await open();
    await page.keyboard.press('Control+k');
    await expect.poll(() => page.locator('.palette').count()).toBe(1);
    expect(await paletteTitles(page, 'export')).toEqual(['Export SVG…', 'Export PNG…', 'Export Molfile…', 'Export SMILES…']);
    expect(await paletteTitles(page, 'pdf')).toEqual([]);
    expect(await paletteTitles(page, 'figure')).toEqual(['Export SVG…', 'Export PNG…']);
    expect(await paletteTitles(page, 'check for updates')).toEqual([]);
    expect(await page.locator('.palette-note').textContent()).toBe('Nothing matches “check for updates”.');
    // A browser keeps Ctrl+N (a new window): New Document is offered without it.
    expect(await paletteTitles(page, 'new document')).toEqual(['New Document']);
    expect(await page.locator('.palette-item.is-command').count()).toBe(1);
    expect(await page.locator('.palette-keys').allTextContents()).toEqual([]);
    expect(await paletteTitles(page, 'save')).toEqual(['Save', 'Save As…', 'Save to Library']);
    expect(await page.locator('.palette-keys').allTextContents()).toEqual(['Ctrl+S', 'Ctrl+Shift+S', 'Ctrl+Alt+L']);
  });
});
