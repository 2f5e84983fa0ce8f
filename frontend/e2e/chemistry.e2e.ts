// The chemistry in Chromium: the library in its worker, never on the page's
// main thread; SMILES typed, opened and exported; a cancel that ends the
// worker; the palette and the shortcuts sheet.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { pressOpen, useEditorPages } from './browser';

const pages = useEditorPages();

async function open(): Promise<Page> {
  const { page } = await pages.open();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  return page;
}

async function atomCount(page: Page): Promise<number> {
  const text = await page.evaluate(() => window.quorixTest!.store!.editor.documentText());
  return Object.keys((JSON.parse(text) as { document: { atoms: object } }).document.atoms).length;
}

async function notice(page: Page): Promise<string> {
  return (await page.locator('.toast').textContent()) ?? '';
}

async function downloadText(page: Page, act: () => Promise<void>): Promise<{ name: string; text: string }> {
  const download = page.waitForEvent('download');
  await act();
  const file = await download;
  const chunks: Buffer[] = [];
  for await (const chunk of await file.createReadStream()) chunks.push(chunk as Buffer);
  return { name: file.suggestedFilename(), text: Buffer.concat(chunks).toString('utf8') };
}

/** A V3000 Molfile of a chain of `n` atoms, every seventh a nitrogen. */
function chainMolfile(n: number): string {
  const lines = ['', '  chain', '', '  0  0  0     0  0            999 V3000', 'M  V30 BEGIN CTAB', `M  V30 COUNTS ${n} ${n - 1} 0 0 0`, 'M  V30 BEGIN ATOM'];
  for (let i = 0; i < n; i++) lines.push(`M  V30 ${i + 1} ${i % 7 === 3 ? 'N' : 'C'} ${(i * 1.3).toFixed(4)} ${((i % 2) * 0.75).toFixed(4)} 0 0`);
  lines.push('M  V30 END ATOM', 'M  V30 BEGIN BOND');
  for (let i = 1; i < n; i++) lines.push(`M  V30 ${i} 1 ${i} ${i + 1}`);
  lines.push('M  V30 END BOND', 'M  V30 END CTAB', 'M  END', '');
  return lines.join('\n');
}

async function openFile(page: Page, name: string, text: string): Promise<void> {
  const chooser = await pressOpen(page);
  await chooser.setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(text) });
}

describe('chemistry in Chromium', () => {
  it('loads the library in a worker after start, never on the main thread', async () => {
    const page = await open();
    await expect.poll(() => page.workers().length, { timeout: 10_000 }).toBeGreaterThan(0);
    const worker = page.workers()[0]!;
    await expect
      .poll(() => worker.evaluate(() => performance.getEntriesByType('resource').some((entry) => /openchemlib/i.test(entry.name))), { timeout: 20_000 })
      .toBe(true);
    const mainThread = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
    expect(mainThread.filter((name) => /openchemlib/i.test(name))).toEqual([]);
  });

  it('opens SMILES files and a V3000 Molfile of 5,000 atoms', async () => {
    const page = await open();
    await openFile(page, 'caffeine.smi', '# caffeine\nCn1cnc2c1c(=O)n(C)c(=O)n2C caffeine\n');
    await expect.poll(() => page.title(), { timeout: 20_000 }).toBe('caffeine');
    expect(await atomCount(page)).toBe(14);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    await openFile(page, 'chain.mol', chainMolfile(5000));
    await expect.poll(() => page.title(), { timeout: 30_000 }).toBe('chain');
    expect(await atomCount(page)).toBe(5000);
  });

  it('exports SMILES with its name, and copies it', async () => {
    const page = await open();
    await openFile(page, 'alanine.smi', 'N[C@@H](C)C(=O)O\n');
    await expect.poll(() => page.title(), { timeout: 20_000 }).toBe('alanine');
    const file = await downloadText(page, () => page.evaluate(() => window.quorixTest!.commands!.run('export.smiles')));
    expect(file.name).toBe('alanine.smi');
    expect(file.text).toMatch(/^\S+\talanine\n$/);
    expect(file.text).toContain('@');
    await expect.poll(() => notice(page)).toBe('Exported SMILES');
  });

  it('previews, copies and exports the SMILES of the scope from the export popover', async () => {
    const page = await open();
    await openFile(page, 'alanine.smi', 'N[C@@H](C)C(=O)O\n');
    await expect.poll(() => page.title(), { timeout: 20_000 }).toBe('alanine');
    await page.evaluate(() => {
      const copied: string[] = [];
      (window as unknown as { copied: string[] }).copied = copied;
      navigator.clipboard.writeText = async (text: string) => void copied.push(text);
    });
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    const popover = page.locator('.popover-export');
    await popover.getByRole('button', { name: 'SMILES' }).click();
    const preview = popover.locator('.export-preview pre');
    await expect.poll(() => preview.textContent(), { timeout: 20_000 }).toContain('@');
    const smiles = (await preview.textContent())!;
    await popover.getByRole('button', { name: 'Copy' }).click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { copied: string[] }).copied)).toEqual([smiles]);
    await expect.poll(() => notice(page)).toBe('Copied SMILES');
    const file = await downloadText(page, () => popover.getByRole('button', { name: 'Export…' }).click());
    expect(file).toEqual({ name: 'alanine.smi', text: `${smiles}\talanine\n` });
    await expect.poll(() => notice(page)).toBe('Exported SMILES');
  });

  it('ends the worker when the user cancels a long call, and the next call works', async () => {
    const page = await open();
    await openFile(page, 'chain.mol', chainMolfile(8000));
    await expect.poll(() => page.title(), { timeout: 30_000 }).toBe('chain');
    const before = await page.evaluate(() => window.quorixTest!.chemistry!.bridge.workersStarted);
    // Writing the SMILES of 8,000 atoms keeps the library busy for seconds;
    // the user cancels once the worker is at it (a call still waiting its
    // turn is only dropped, and no worker has to end for it).
    await page.evaluate(() => void window.quorixTest!.commands!.run('copy.smiles'));
    await page.waitForFunction(
      () => (window.quorixTest!.chemistry!.bridge as unknown as { running: { op: string } | null }).running?.op === 'recordSmiles',
      undefined,
      { polling: 'raf', timeout: 20_000 },
    );
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.quorixTest!.commands!.run('insert.palette'));
    await page.keyboard.type('CCO');
    await expect.poll(() => page.locator('.palette-item.is-smiles').count(), { timeout: 20_000 }).toBe(1);
    expect(await page.evaluate(() => window.quorixTest!.chemistry!.bridge.workersStarted)).toBe(before + 1);
    expect(await page.locator('.toast', { hasText: 'Copied' }).count()).toBe(0);
  });

  it('finds templates by name, alias and SMILES in the palette and inserts them', async () => {
    const page = await open();
    await page.keyboard.press('Control+k');
    // The six suggested templates, then the suggested commands this page registers.
    const suggested = ['structure.cleanUp', 'export.svg', 'copy.smiles', 'view.fit', 'view.toggleTheme', 'help.shortcuts'];
    const registered = await page.evaluate((ids) => ids.filter((id) => window.quorixTest!.commands!.command(id)), suggested);
    const items = page.locator('.palette-item');
    await expect.poll(() => items.count()).toBe(6 + registered.length);
    expect(await page.locator('.palette-heading').textContent()).toBe('Try');
    await expect.poll(() => page.locator('.palette-item.is-template .thumb svg').count(), { timeout: 20_000 }).toBe(6);

    const field = page.locator('.palette-input input');
    for (const [query, first] of [
      ['caffeine', 'Caffeine'],
      ['acetylsalicylic acid', 'Aspirin'],
      ['thf', 'Tetrahydrofuran'],
    ] as const) {
      await field.fill(query);
      await expect.poll(() => page.locator('.palette-item >> nth=0 >> .palette-text > div >> nth=0').textContent()).toBe(first);
    }
    await field.fill('CCO');
    await expect.poll(() => page.locator('.palette-item.is-smiles').count(), { timeout: 20_000 }).toBe(1);
    expect(await page.locator('.palette-item.is-smiles .palette-text').textContent()).toBe('Insert this structureC2H6O · 46.07 g/mol');
    await field.fill('C1CC');
    await expect.poll(() => page.locator('.palette-note').textContent(), { timeout: 20_000 }).toBe(
      'That isn’t a name Quorix knows, and it doesn’t parse as SMILES.',
    );
    await field.fill('caffeine');
    await field.press('Enter');
    await expect.poll(() => atomCount(page), { timeout: 20_000 }).toBe(14);
    expect(await page.locator('.palette').count()).toBe(0);
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.tool())).toBe('select');
  });

  it('shows the shortcuts sheet with its four groups', async () => {
    const page = await open();
    await page.keyboard.press('Shift+Slash');
    const sheet = page.locator('.sheet[aria-label="Keyboard shortcuts"]');
    await expect.poll(() => sheet.count()).toBe(1);
    const rows = await sheet.locator('section').evaluateAll((sections) => sections.map((s) => s.querySelectorAll('dt').length));
    expect(rows).toEqual([15, 6, 15, 6]);
    expect(await sheet.locator('dt').allTextContents()).toContain('L   B');
    await page.keyboard.press('Escape');
    await expect.poll(() => sheet.count()).toBe(0);
  });
});
