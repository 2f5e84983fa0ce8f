// The inspector and the left panel in Chromium, driven as a chemist drives
// them: structures drawn from the dock, selected on the canvas or from the
// layer list, and edited from the inspector, each edit one undo step; and
// structures placed from the library tab by a click or a drag, saved there,
// renamed and deleted.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settled, useEditorPages } from './browser';

const artefacts = path.resolve(__dirname, process.env['QUORIX_ARTEFACTS_DIR'] ?? '../../build/artefacts');

const pages = useEditorPages();

async function open(): Promise<Page> {
  return (await pages.open()).page;
}

interface Atom {
  id: string;
  x: number;
  y: number;
  el: string;
  charge?: number;
}
interface Bond {
  id: string;
  a: string;
  b: string;
  order: number;
}
interface FileDocument {
  atoms: Record<string, Atom>;
  bonds: Record<string, Bond>;
  objects: Record<string, Record<string, unknown>>;
  style: { bondLength: number; fontSize: number; lineWidth: number };
}

async function document(page: Page): Promise<FileDocument> {
  const text = await page.evaluate(() => window.quorixTest!.store!.editor.documentText());
  return (JSON.parse(text) as { document: FileDocument }).document;
}

async function undoDepth(page: Page): Promise<number> {
  return page.evaluate(() => window.quorixTest!.store!.revision('past'));
}

async function toScreen(page: Page, p: { x: number; y: number }): Promise<{ x: number; y: number }> {
  const v = await page.evaluate(() => window.quorixTest!.store!.editor.view());
  return { x: p.x * v.zoom + v.x, y: p.y * v.zoom + v.y };
}

async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }, steps = 8): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

/** A hexagon drawn with the dock's ring tool at a screen point. */
async function drawRing(page: Page, at: { x: number; y: number }): Promise<void> {
  await page.click('.dock button[aria-label="Ring"]');
  await page.mouse.click(at.x, at.y);
}

/** Chooses the select tool from the dock. */
async function selectTool(page: Page): Promise<void> {
  await page.click('.dock button[aria-label="Select"]');
}

const inspector = '.panel-right';

/** The inspector's facts as term → value. */
async function facts(page: Page): Promise<Record<string, string>> {
  await settled(page);
  const rows = await page.locator(`${inspector} .facts:not(.grid)`).first().evaluate((list) => {
    const out: Record<string, string> = {};
    const terms = list.querySelectorAll('dt');
    const values = list.querySelectorAll('dd');
    terms.forEach((term, i) => (out[term.textContent ?? ''] = values[i]?.textContent ?? ''));
    return out;
  });
  return rows;
}

async function formula(page: Page): Promise<string> {
  await settled(page);
  return (await page.locator(`${inspector} .hero-formula`).textContent()) ?? '';
}

async function screenshot(page: Page, name: string): Promise<void> {
  await settled(page);
  mkdirSync(artefacts, { recursive: true });
  await page.locator(inspector).screenshot({ path: path.join(artefacts, name) });
}

describe('the inspector in Chromium', () => {
  it('shows benzene drawn from the dock as C6H6 with its masses', async () => {
    const page = await open();
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .quiet`).textContent()).toBe('Draw a structure and its formula, mass and SMILES appear here.');
    await drawRing(page, { x: 620, y: 380 });
    expect(await formula(page)).toBe('C6H6');
    expect(await facts(page)).toEqual({ 'Molar mass': '78.114 g/mol', 'Exact mass': '78.0470' });
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .eyebrow`).first().textContent()).toBe('Document6 heavy atoms');
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .composition-list`).textContent()).toBe('C 92.26%H 7.74%');
  });

  it('analyses only the selected one of two molecules', async () => {
    const page = await open();
    await drawRing(page, { x: 480, y: 360 });
    await page.click('.dock button[aria-label="Bond"]');
    await page.mouse.click(820, 380);
    expect(await formula(page)).toBe('C8H12');
    await selectTool(page);
    await drag(page, { x: 760, y: 300 }, { x: 900, y: 450 });
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .eyebrow`).first().textContent()).toBe('Selection2 heavy atoms');
    expect(await formula(page)).toBe('C2H6');
    expect((await facts(page))['Molar mass']).toBe('30.070 g/mol');
  });

  it('changes the element, the charge and the bond order, each undone in one step', async () => {
    const page = await open();
    await page.click('.dock button[aria-label="Bond"]');
    await page.mouse.click(600, 400);
    const [first] = Object.values((await document(page)).atoms);
    await selectTool(page);
    const at = await toScreen(page, first!);
    // The bond's click was on this very atom: a click within the double-click
    // interval of it would count as a double click (the label editor).
    await page.waitForTimeout(400);
    await page.mouse.click(at.x, at.y);
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .section h3`).first().textContent()).toBe('Carbon');

    const depth = await undoDepth(page);
    await page.click(`${inspector} .element-chip:text-is("N")`);
    expect((await document(page)).atoms[first!.id]!.el).toBe('N');
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .element-chip.on`).textContent()).toBe('N');
    await page.click(`${inspector} button[aria-label="Increase charge"]`);
    expect((await document(page)).atoms[first!.id]!.charge).toBe(1);
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .stepper span`).textContent()).toBe('+1');
    expect(await formula(page)).toBe('H3N+');
    // One undo takes back the charge only, the next the element.
    await page.keyboard.press('Control+z');
    expect((await document(page)).atoms[first!.id]).toMatchObject({ el: 'N' });
    expect((await document(page)).atoms[first!.id]!.charge ?? 0).toBe(0);
    await page.keyboard.press('Control+z');
    expect((await document(page)).atoms[first!.id]!.el).toBe('C');
    expect(await undoDepth(page)).toBeGreaterThan(depth);

    // The bond: double from the order control, undone in one step.
    const doc = await document(page);
    const [bond] = Object.values(doc.bonds);
    const a = doc.atoms[bond!.a]!;
    const b = doc.atoms[bond!.b]!;
    const middle = await toScreen(page, { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
    await page.mouse.click(middle.x, middle.y);
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .section h3`).first().textContent()).toBe('Single bond');
    await page.click(`${inspector} button[aria-label="Double"]`);
    expect((await document(page)).bonds[bond!.id]!.order).toBe(2);
    expect(await formula(page)).toBe('C2H4');
    await screenshot(page, 'inspector-bond.png');
    await page.keyboard.press('Control+z');
    expect((await document(page)).bonds[bond!.id]!.order).toBe(1);
    await page.mouse.click(a.x === b.x ? at.x : at.x, at.y);
    await screenshot(page, 'inspector-atom.png');
  });

  it('edits a repeat unit’s count in place', async () => {
    const page = await open();
    await page.keyboard.press('c');
    await drag(page, { x: 520, y: 460 }, { x: 760, y: 460 }, 12);
    const chain = await document(page);
    const bonds = Object.values(chain.bonds);
    const middleOf = async (bond: Bond) => {
      const a = chain.atoms[bond.a]!;
      const b = chain.atoms[bond.b]!;
      return toScreen(page, { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
    };
    await page.mouse.move(640, 150);
    await page.keyboard.press('[');
    const first = await middleOf(bonds[0]!);
    const last = await middleOf(bonds[bonds.length - 1]!);
    await page.mouse.click(first.x, first.y);
    await page.mouse.click(last.x, last.y);
    // Selected from its row in the layer list.
    await page.click('.panel-left .layer:has-text("Repeat unit")');
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .section h3`).first().textContent()).toBe('Repeat brackets');
    const depth = await undoDepth(page);
    const lower = page.locator(`${inspector} input[aria-label="Lower right"]`);
    await lower.fill('3');
    await lower.press('Enter');
    const repeat = Object.values((await document(page)).objects).find((o) => o['type'] === 'repeat')!;
    expect(repeat['sub']).toBe('3');
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .section-hint`).first().textContent()).toMatch(/^Encloses .+, counted 3 times in the formula and mass\.$/);
    await settled(page);
    await expect.poll(() => page.locator('.panel-left .layer:has-text("Repeat unit 3")').count()).toBe(1);
    // Visiting the label size field stores nothing (its value follows the label size).
    const size = page.locator(`${inspector} input[aria-label="Label size"]`);
    await settled(page);
    expect(await size.inputValue()).toBe('');
    await settled(page);
    expect(await size.getAttribute('placeholder')).toBe('14.45');
    await size.focus();
    await size.press('Tab');
    expect(Object.values((await document(page)).objects).find((o) => o['type'] === 'repeat')!['labelSize']).toBeUndefined();
    expect(await undoDepth(page)).toBeGreaterThan(depth);
    await screenshot(page, 'inspector-bracket.png');
  });

  it('applies a drawing-style preset to the whole drawing in one undo entry', async () => {
    const page = await open();
    await drawRing(page, { x: 560, y: 380 });
    await page.click('.dock button[aria-label="Arrow"]');
    await drag(page, { x: 700, y: 380 }, { x: 820, y: 380 });
    await selectTool(page);
    await page.keyboard.press('Escape');
    await page.mouse.click(900, 620);
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .preset.on`).textContent()).toBe('Quorix');
    const before = await document(page);
    await page.click(`${inspector} .preset:text-is("ACS 1996")`);
    const after = await document(page);
    expect(after.style).toMatchObject({ bondLength: 40, lineWidth: 1.67, fontSize: 27 });
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .preset.on`).textContent()).toBe('ACS 1996');
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} input[aria-label="Label size"]`).inputValue()).toBe('27');
    // The bond length then rescales every coordinate in one step.
    const length = page.locator(`${inspector} input[aria-label="Bond length"]`);
    await length.fill('60');
    await length.press('Enter');
    const scaled = await document(page);
    const id = Object.keys(before.atoms)[1]!;
    expect(scaled.atoms[id]!.x).toBeCloseTo(before.atoms[id]!.x * 1.5, 6);
    await page.keyboard.press('Control+z');
    expect((await document(page)).atoms[id]!.x).toBeCloseTo(before.atoms[id]!.x, 6);
    await page.keyboard.press('Control+z');
    expect((await document(page)).style).toMatchObject({ fontSize: before.style.fontSize, lineWidth: before.style.lineWidth });

    // The arrow's inspector, for the record.
    await page.click('.panel-left .layer:has-text("Reaction arrow")');
    await settled(page);
    await expect.poll(() => page.locator(`${inspector} .section h3`).first().textContent()).toBe('Arrow');
    await screenshot(page, 'inspector-arrow.png');
    await page.evaluate(() => window.quorixTest!.store!.setTheme('light'));
    await screenshot(page, 'inspector-arrow-light.png');
    await settled(page);
    await page.locator('.panel-left').screenshot({ path: path.join(artefacts, 'layers-light.png') });
  });

});

describe('the library tab in Chromium', () => {
  it('places a template from the library tab with a click, and finds one by its name', async () => {
    const page = await open();
    await page.click('.panel-left .tab:has-text("Library")');
    const benzene = page.locator('.panel-left .template[aria-label="Benzene"]');
    // The tiles are drawn once the worker has read their SMILES.
    await page.locator('.panel-left .template[aria-label="Benzene"] svg').waitFor({ timeout: 20000 });
    await page.locator('.panel-left').screenshot({ path: path.join(artefacts, 'library-tab.png') });
    // A click on the tile starts placing it; a click on the canvas drops it there.
    await benzene.click();
    await expect.poll(() => benzene.getAttribute('class')).toBe('template on');
    await page.mouse.click(640, 380);
    await page.waitForFunction(() => Object.keys(JSON.parse(window.quorixTest!.store!.editor.documentText()).document.atoms).length === 6);
    const placed = await document(page);
    expect(Object.values(placed.bonds).map((bond) => bond.order).sort()).toEqual([1, 1, 1, 2, 2, 2]);
    expect(await benzene.getAttribute('class')).toBe('template');
    // One undo step takes the whole placement back.
    await page.mouse.move(5, 300);
    await page.keyboard.press('Control+z');
    await page.waitForFunction(() => Object.keys(JSON.parse(window.quorixTest!.store!.editor.documentText()).document.atoms).length === 0);
    const search = page.locator('.panel-left .library input[placeholder="Search structures"]');
    await search.fill('pyridine');
    await expect.poll(() => page.locator('.panel-left .template-grid .template').first().getAttribute('aria-label')).toBe('Pyridine');
    await search.press('Enter');
    await expect.poll(() => page.evaluate(() => window.quorixTest!.chemistry!.structures.placingName())).toBe('Pyridine');
    await page.mouse.click(640, 380);
    await page.waitForFunction(() => Object.keys(JSON.parse(window.quorixTest!.store!.editor.documentText()).document.atoms).length === 6);
    expect(Object.values((await document(page)).atoms).filter((atom) => atom.el === 'N')).toHaveLength(1);
  });

  it('places a template dragged from the library where it is let go, and nothing when let go off the canvas', async () => {
    const page = await open();
    await page.click('.panel-left .tab:has-text("Library")');
    const tile = page.locator('.panel-left .template[aria-label="Cyclohexane"]');
    await page.locator('.panel-left .template[aria-label="Cyclohexane"] svg').waitFor({ timeout: 20000 });
    const box = (await tile.boundingBox())!;
    const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };

    // Let go over the panel again: nothing placed, nothing left being placed.
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(700, 400, { steps: 6 });
    // On the way the canvas shows where it would land.
    await page.waitForFunction(() => (window.document.querySelector('.canvas .ghost')?.childElementCount ?? 0) > 0);
    await page.mouse.move(from.x, from.y, { steps: 6 });
    await page.mouse.up();
    expect(await page.evaluate(() => window.document.querySelector('.canvas .ghost')?.childElementCount)).toBe(0);
    expect(await page.evaluate(() => window.quorixTest!.chemistry!.structures.placingName())).toBe('');
    expect(Object.keys((await document(page)).atoms).length).toBe(0);

    // Let go over the canvas: the ring lies centred where it was let go, one undo step.
    await drag(page, from, { x: 700, y: 400 });
    await page.waitForFunction(() => Object.keys(JSON.parse(window.quorixTest!.store!.editor.documentText()).document.atoms).length === 6);
    const atoms = Object.values((await document(page)).atoms);
    const centre = await toScreen(page, {
      x: atoms.reduce((sum, atom) => sum + atom.x, 0) / 6,
      y: atoms.reduce((sum, atom) => sum + atom.y, 0) / 6,
    });
    expect(Math.hypot(centre.x - 700, centre.y - 400)).toBeLessThan(2);
    expect(await page.evaluate(() => window.quorixTest!.chemistry!.structures.placingName())).toBe('');
    expect(await tile.getAttribute('class')).toBe('template');
    await page.keyboard.press('Control+z');
    await page.waitForFunction(() => Object.keys(JSON.parse(window.quorixTest!.store!.editor.documentText()).document.atoms).length === 0);
    // The drawing is the one the page started with again.
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.isDirty())).toBe(false);
  });

  it('saves the drawing to the library, renames it and deletes it once confirmed', async () => {
    const page = await open();
    await page.click('.panel-left .tab:has-text("Library")');
    const saveTile = page.locator('.panel-left .save-tile');
    expect(await saveTile.textContent()).toBe(
      'Nothing to save yetKeep what you draw often, with a name. It stays on this computer, ready to place with a click.',
    );
    await libraryShots(page, 'library-empty');
    await drawRing(page, { x: 700, y: 380 });
    await saveTile.click();
    // The new structure's name opens for editing; typed keys are its text.
    const input = page.locator('.panel-left .saved-input');
    await expect.poll(() => input.evaluate((field) => field === window.document.activeElement)).toBe(true);
    expect(await input.evaluate((field: HTMLInputElement) => field.spellcheck)).toBe(false);
    await page.keyboard.type('Ring v');
    await libraryShots(page, 'library-renaming');
    await page.keyboard.press('Enter');
    const name = page.locator('.panel-left .template.saved .saved-name');
    expect(await name.textContent()).toBe('Ring v');
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.tool())).toBe('ring');
    // A second one, and the tool strip of the first on hover.
    await saveTile.click();
    await page.keyboard.press('Enter');
    await page.locator('.panel-left .template.saved').nth(1).hover();
    await libraryShots(page, 'library-saved');

    const dialogs: string[] = [];
    let answer = false;
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      void (answer ? dialog.accept() : dialog.dismiss());
    });
    const remove = page.locator('.panel-left .saved-tools button[aria-label="Delete Ring v"]');
    await remove.click();
    await expect.poll(() => dialogs.length).toBe(1);
    expect(dialogs[0]).toBe('Delete this structure?\n\n“Ring v” will be removed from your structures. This can’t be undone.');
    expect(await page.locator('.panel-left .template.saved .saved-name').allTextContents()).toEqual(['C6H6', 'Ring v']);
    answer = true;
    await remove.click();
    await expect.poll(() => page.locator('.panel-left .template.saved .saved-name').allTextContents()).toEqual(['C6H6']);
    const stored = await page.evaluate(() => window.localStorage.getItem('quorix.library.v1'));
    expect((JSON.parse(stored!) as { structures: { name: string }[] }).structures.map((s) => s.name)).toEqual(['C6H6']);
  });
});

/** Screenshots of the left panel in both themes. */
async function libraryShots(page: Page, name: string): Promise<void> {
  mkdirSync(artefacts, { recursive: true });
  for (const theme of ['dark', 'light'] as const) {
    await page.evaluate((t) => window.quorixTest!.store!.setTheme(t), theme);
    await page.waitForFunction((t) => window.document.documentElement.dataset['theme'] === t, theme);
    await page.locator('.panel-left').screenshot({ path: path.join(artefacts, `${name}-${theme}.png`), animations: 'disabled' });
  }
  await page.evaluate(() => window.quorixTest!.store!.setTheme('dark'));
}
