// Figures in Chromium: the top bar and its zoom menu, the export popover,
// SVG and PNG exports that readers outside the project open and that reopen
// as the drawing they show, and copy and paste through the page clipboard.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { ethanolMolfile } from '../tests/molfiles';
import { useEditorPages } from './browser';

const pages = useEditorPages();
const artefacts = path.resolve(__dirname, process.env['QUORIX_ARTEFACTS_DIR'] ?? '../../build/artefacts');

async function open(): Promise<Page> {
  const { page } = await pages.open();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  return page;
}

/** Opens ethanol as an edited drawing named "Ethanol". */
async function withEthanol(page: Page): Promise<void> {
  await page.evaluate((molfile) => {
    const store = window.quorixTest!.store!;
    store.run((editor) => editor.openFile('Ethanol.mol', molfile, '', false));
  }, ethanolMolfile);
}

async function documentText(page: Page): Promise<string> {
  return page.evaluate(() => window.quorixTest!.store!.editor.documentText());
}

/** What the drawing opened from a figure's text is, as a document file text. */
async function reopened(page: Page, name: string, text: string): Promise<string> {
  return page.evaluate(
    ([fileName, fileText]) => {
      const store = window.quorixTest!.store!;
      const refused = store.run((editor) => editor.openFile(fileName!, fileText!, '', false));
      if (refused) throw new Error(refused);
      return store.editor.documentText();
    },
    [name, text],
  );
}

describe('the top bar', () => {
  it('shows the name, the edited mark, the zoom menu and the appearance switch', async () => {
    const page = await open();
    await expect.poll(() => page.locator('.doc-name').textContent()).toBe('Untitled');
    expect(await page.locator('.doc-state').count()).toBe(0);
    expect(await page.locator('.zoom-button').textContent()).toBe('100%');

    await page.locator('.zoom-button').click();
    const rows = page.locator('.popover-menu .menu-item');
    // The keys as Linux names them.
    expect(await rows.allTextContents()).toEqual(['Zoom inCtrl++', 'Zoom outCtrl+−', 'Zoom to fitCtrl+1', 'Zoom to selectionCtrl+2', '100%Ctrl+0']);
    await rows.first().click();
    await expect.poll(() => page.locator('.zoom-button').textContent()).toBe('125%');
    expect(await page.locator('.popover-menu').count()).toBe(0);

    // Drawing a bond makes the drawing edited.
    await page.mouse.click(640, 400);
    await expect.poll(() => page.locator('.doc-state').textContent()).toBe('Edited');

    for (const shown of ['dark', 'light']) {
      await page.evaluate((t) => window.quorixTest!.store!.setTheme(t as 'dark' | 'light'), shown);
      mkdirSync(artefacts, { recursive: true });
      await page.screenshot({ path: path.join(artefacts, `top-bar-${shown}.png`), clip: { x: 0, y: 0, width: 1280, height: 60 } });
    }
    const theme = () => page.evaluate(() => document.documentElement.dataset['theme']);
    const before = await theme();
    const switchLabel = before === 'dark' ? 'Light appearance  Ctrl+Shift+L' : 'Dark appearance  Ctrl+Shift+L';
    await page.getByLabel(switchLabel).click();
    await expect.poll(theme).toBe(before === 'dark' ? 'light' : 'dark');
  });
});

describe('the export popover', () => {
  it('offers no PDF in a browser (SMILES through the chemistry worker) and nothing to export for an empty drawing', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    const popover = page.locator('.popover-export');
    expect(await popover.locator('.segmented').first().locator('.segment').allTextContents()).toEqual(['SVG', 'PNG', 'Molfile', 'SMILES']);
    expect(await popover.locator('.segment.on').first().textContent()).toBe('SVG');
    expect(await popover.locator('.export-empty').textContent()).toBe('Nothing to export yet');
    expect(await popover.getByRole('button', { name: 'Copy' }).isDisabled()).toBe(true);
    expect(await popover.getByRole('button', { name: 'Export…' }).isDisabled()).toBe(true);
  });

  it('previews the drawing, states the PNG size and keeps the chosen background', async () => {
    const page = await open();
    await withEthanol(page);
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    const popover = page.locator('.popover-export');
    await expect.poll(() => popover.locator('.export-preview img').count()).toBe(1);
    expect(await popover.locator('.export-preview').getAttribute('class')).toContain('checker');
    expect(await popover.locator('.export-scope').textContent()).toBe('Whole document');

    await popover.getByRole('button', { name: 'PNG' }).click();
    await popover.getByRole('button', { name: '2×' }).click();
    const expected = await page.evaluate(() => {
      const editor = window.quorixTest!.store!.editor;
      const preview = JSON.parse(editor.exportPreview()) as { width: number; height: number };
      return `${Math.round(preview.width * 2)} × ${Math.round(preview.height * 2)} px`;
    });
    expect(await popover.locator('.export-scope > :last-child').textContent()).toBe(expected);

    await popover.getByRole('button', { name: 'White' }).click();
    expect(await popover.locator('.export-preview').getAttribute('class')).toContain('white');
    for (const theme of ['dark', 'light']) {
      await page.evaluate((t) => window.quorixTest!.store!.setTheme(t as 'dark' | 'light'), theme);
      mkdirSync(artefacts, { recursive: true });
      await page.screenshot({ path: path.join(artefacts, `export-popover-${theme}.png`), clip: { x: 600, y: 0, width: 680, height: 460 } });
    }
    await page.keyboard.press('Escape');
    expect(await page.locator('.popover-export').count()).toBe(0);
    // The next opening starts from the choice.
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    expect(await page.locator('.popover-export .segment.on').nth(1).textContent()).toBe('White');
  });

  it('shows the size a PNG of a very wide drawing is really written at', async () => {
    const page = await open();
    const size = await page.evaluate(() => window.quorixTest!.store!.editor.rasterSize(4000, 1000, 3));
    expect(size).toEqual({ width: 8192, height: 2048, factor: 8192 / 4000, lowered: true });
  });
});

describe('exported figures', () => {
  it('SVG and PNG open in outside readers and reopen as the drawing they show', async () => {
    const page = await open();
    await withEthanol(page);
    const folder = mkdtempSync(path.join(tmpdir(), 'quorix-figures-'));
    const exported = async (command: string, name: string): Promise<string> => {
      const download = page.waitForEvent('download');
      await page.evaluate((id) => window.quorixTest!.commands!.run(id), command);
      const file = await download;
      expect(file.suggestedFilename()).toBe(name);
      const target = path.join(folder, name);
      await file.saveAs(target);
      return target;
    };
    const svgPath = await exported('export.svg', 'Ethanol.svg');
    const pngPath = await exported('export.png', 'Ethanol.png');
    const drawn = await documentText(page);

    // librsvg draws the SVG.
    execFileSync('rsvg-convert', ['-o', path.join(folder, 'svg.png'), svgPath]);
    // A second PNG decoder reads every pixel and finds the document in the iTXt chunk.
    const decoded = execFileSync('/usr/bin/python3', [
      '-c',
      [
        'import sys, PIL.Image as I',
        'im = I.open(sys.argv[1]); im.load()',
        'dark = sum(1 for p in im.convert("LA").getdata() if p[1] > 0 and p[0] < 128)',
        'print(im.size[0], im.size[1], dark)',
        'print(im.info.get("XML:com.adobe.xmp", ""))',
      ].join('\n'),
      pngPath,
    ]).toString();
    const [sizeLine, ...xmp] = decoded.split('\n');
    const [width, height, dark] = sizeLine!.split(' ').map(Number);
    const expected = await page.evaluate(() => {
      const editor = window.quorixTest!.store!.editor;
      const preview = JSON.parse(editor.exportPreview()) as { width: number; height: number };
      return editor.rasterSize(preview.width, preview.height, 3);
    });
    expect([width, height]).toEqual([expected.width, expected.height]);
    expect(dark).toBeGreaterThan(50);
    expect(xmp.join('\n')).toContain('<quorix:document>');

    const svgText = readFileSync(svgPath, 'utf8');
    const pngText = readFileSync(pngPath).toString('latin1');
    const svgDoc = await reopened(page, 'Ethanol.svg', svgText);
    const pngDoc = await page.evaluate(
      (bytes) => {
        const store = window.quorixTest!.store!;
        const refused = store.run((editor) => editor.openFile('Ethanol.png', bytes, '', false));
        if (refused) throw new Error(refused);
        return store.editor.documentText();
      },
      pngText,
    );
    expect(svgDoc).toBe(drawn);
    expect(pngDoc).toBe(drawn);
    writeFileSync(path.join(folder, 'done'), '');
  });
});

describe('copy and paste in a browser', () => {
  it('copies the Molfile and the fragment and pastes the exact fragment back, selected', async () => {
    const page = await open();
    await withEthanol(page);
    const result = await page.evaluate(() => {
      const store = window.quorixTest!.store!;
      store.run((editor) => editor.runCommand('edit.selectAll'));
      const data = new DataTransfer();
      document.dispatchEvent(new ClipboardEvent('copy', { clipboardData: data, cancelable: true, bubbles: true }));
      const text = data.getData('text/plain');
      const fragment = data.getData('application/x-quorix-fragment');
      store.run((editor) => editor.runCommand('edit.deselect'));
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, cancelable: true, bubbles: true }));
      const file = JSON.parse(store.editor.documentText()) as { document: { atoms: Record<string, { label?: string }> } };
      return { text, fragment: fragment.length > 0, atoms: Object.keys(file.document.atoms).length, tool: store.editor.tool() };
    });
    expect(result.text).toContain('V2000');
    expect(result.fragment).toBe(true);
    expect(result.atoms).toBe(6);
    expect(result.tool).toBe('select');
  });
});
