// The built page in Chromium: it starts without errors, and the canvas takes
// real pointer events (drawing, selecting, moving, erasing, zooming), checked
// against the document the engine holds.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import type { PreviewServer } from 'vite';
import { launchChromium, openEditor, serveBuiltPage, type EditorPage } from './browser';

/** Test artefacts (the screenshot of a drawing) go into the build folder. */
const artefacts = path.resolve(__dirname, process.env['QUORIX_ARTEFACTS_DIR'] ?? '../../build/artefacts');

let server: PreviewServer;
let url: string;
let context: BrowserContext;
let closeBrowser: () => Promise<void>;
let opened: EditorPage | null = null;

beforeAll(async () => {
  ({ server, url } = await serveBuiltPage());
  ({ context, close: closeBrowser } = await launchChromium());
});

afterAll(async () => {
  await closeBrowser?.();
  await server?.close();
});

afterEach(async () => {
  if (!opened) return;
  const { page, problems } = opened;
  opened = null;
  await page.close();
  expect(problems).toEqual([]);
});

async function open(): Promise<Page> {
  opened = await openEditor(context, url);
  return opened.page;
}

describe('the built page in Chromium', () => {
  it('loads the engine and shows the empty editor from its own origin only', async () => {
    const page = await open();
    expect(await page.getAttribute('html', 'data-engine')).toBe('0.3.1');
    expect(await page.getAttribute('html', 'data-platform')).toBe('web');
    expect(await page.getAttribute('html', 'data-theme')).toBe('dark');
    expect(await page.title()).toBe('Untitled');
    expect(await page.locator('#root > .app > .canvas').isVisible()).toBe(true);
    expect(await page.locator('.crash').count()).toBe(0);
    expect([...opened!.origins]).toEqual([new URL(url).origin]);
  });
});

interface Atom {
  id: string;
  x: number;
  y: number;
  el: string;
}
interface Bond {
  id: string;
  a: string;
  b: string;
  order: number;
}
interface Drawing {
  atoms: Atom[];
  bonds: Bond[];
}

async function drawing(page: Page): Promise<Drawing> {
  const text = await page.evaluate(() => window.quorixTest!.store!.editor.documentText());
  const file = JSON.parse(text) as { document: { atoms: Record<string, Atom>; bonds: Record<string, Bond> } };
  return { atoms: Object.values(file.document.atoms), bonds: Object.values(file.document.bonds) };
}

async function view(page: Page): Promise<{ x: number; y: number; zoom: number }> {
  return page.evaluate(() => window.quorixTest!.store!.editor.view());
}

async function setTool(page: Page, tool: string): Promise<void> {
  const ok = await page.evaluate((name) => window.quorixTest!.store!.run((editor) => editor.setTool(name)), tool);
  expect(ok).toBe(true);
}

/** The document point under a screen point (the canvas fills the window). */
async function toDoc(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const v = await view(page);
  return { x: (x - v.x) / v.zoom, y: (y - v.y) / v.zoom };
}

/** The screen point of a document point. */
async function toScreen(page: Page, p: { x: number; y: number }): Promise<{ x: number; y: number }> {
  const v = await view(page);
  return { x: p.x * v.zoom + v.x, y: p.y * v.zoom + v.y };
}

async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }, steps = 8): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

const L = 40;

describe('drawing on the canvas in Chromium', () => {
  it('draws a bond on a click on the empty canvas, rising to the right by one bond length', async () => {
    const page = await open();
    expect(await page.isVisible('.empty')).toBe(true);
    const r = await toDoc(page, 500, 400);
    await page.mouse.click(500, 400);
    const { atoms, bonds } = await drawing(page);
    expect(atoms.map((a) => a.el)).toEqual(['C', 'C']);
    expect(atoms[0]!.x).toBeCloseTo(r.x, 9);
    expect(atoms[0]!.y).toBeCloseTo(r.y, 9);
    expect(atoms[1]!.x).toBeCloseTo(r.x + L * Math.cos(Math.PI / 6), 9);
    expect(atoms[1]!.y).toBeCloseTo(r.y - L * Math.sin(Math.PI / 6), 9);
    expect(bonds).toMatchObject([{ a: atoms[0]!.id, b: atoms[1]!.id, order: 1 }]);
    // The scene shows it and the welcome hint has gone.
    expect(await page.locator('svg.canvas-svg g.scene line').count()).toBeGreaterThan(0);
    expect(await page.locator('.empty').count()).toBe(0);
    expect(await page.title()).toBe('Untitled — Edited');
  });

  it('draws a dragged bond in the direction rounded to 15°', async () => {
    const page = await open();
    const start = await toDoc(page, 400, 300);
    // atan2(30, 100) is about 16.7°: the bond goes at 15° (below the horizontal on screen).
    await drag(page, { x: 400, y: 300 }, { x: 500, y: 330 });
    const { atoms, bonds } = await drawing(page);
    expect(bonds).toHaveLength(1);
    const [a, b] = atoms;
    expect(a!.x).toBeCloseTo(start.x, 9);
    expect(a!.y).toBeCloseTo(start.y, 9);
    expect(Math.atan2(b!.y - a!.y, b!.x - a!.x)).toBeCloseTo(Math.PI / 12, 9);
    expect(Math.hypot(b!.x - a!.x, b!.y - a!.y)).toBeCloseTo(L, 9);
  });

  it('places a hexagon with the ring tool', async () => {
    const page = await open();
    await setTool(page, 'ring');
    const p = await toDoc(page, 600, 400);
    await page.mouse.click(600, 400);
    const { atoms, bonds } = await drawing(page);
    expect(atoms).toHaveLength(6);
    expect(bonds).toHaveLength(6);
    const cx = atoms.reduce((s, a) => s + a.x, 0) / 6;
    const cy = atoms.reduce((s, a) => s + a.y, 0) / 6;
    expect(Math.hypot(cx - p.x, cy - p.y)).toBeLessThan(1e-6);
    for (const atom of atoms) expect(Math.hypot(atom.x - cx, atom.y - cy)).toBeCloseTo(L, 9);
    // Aromatic by default: alternating double bonds.
    expect(bonds.map((b) => b.order).sort()).toEqual([1, 1, 1, 2, 2, 2]);
  });

  it('selects with a marquee and drags the selection', async () => {
    const page = await open();
    await page.mouse.click(500, 400);
    await page.mouse.click(700, 500);
    await setTool(page, 'select');
    // A marquee round the first bond only.
    await drag(page, { x: 470, y: 330 }, { x: 560, y: 430 });
    // Two atoms and their bond are selected: halos for both, the frame round them.
    const discs = await page.locator('.halo-selection .halo-atom').getAttribute('d');
    expect(discs?.match(/a/g)).toHaveLength(4);
    expect(await page.locator('.halo-selection .halo-bond').getAttribute('d')).toMatch(/^M[^M]*$/);
    expect(await page.locator('.frame rect').count()).toBe(1);
    expect(await page.locator('.marquee').count()).toBe(0);

    const before = await drawing(page);
    const zoom = (await view(page)).zoom;
    // Press on a selected atom and drag it by (60, 25) pixels.
    await drag(page, { x: 500, y: 400 }, { x: 560, y: 425 });
    const after = await drawing(page);
    const moved = after.atoms.map((atom, i) => [atom.x - before.atoms[i]!.x, atom.y - before.atoms[i]!.y]);
    for (const [dx, dy] of moved.slice(0, 2)) {
      expect(dx).toBeCloseTo(60 / zoom, 9);
      expect(dy).toBeCloseTo(25 / zoom, 9);
    }
    expect(moved.slice(2)).toEqual([
      [0, 0],
      [0, 0],
    ]);
    // The whole move is one undo step.
    await page.evaluate(() => window.quorixTest!.store!.run((editor) => editor.undo()));
    expect(await drawing(page)).toEqual(before);
  });

  it('drags a selection by shifting its layers, without writing the drawing on every move', async () => {
    const page = await open();
    await page.mouse.click(500, 400);
    await page.mouse.click(700, 500);
    await setTool(page, 'select');
    await drag(page, { x: 470, y: 330 }, { x: 560, y: 430 });
    await page.mouse.move(500, 400);
    await page.mouse.down();
    await page.mouse.move(510, 405);
    // From the second move on, only the shift of the moving layers changes.
    await page.evaluate(() => {
      const written = { count: 0 };
      (window as unknown as { written: typeof written }).written = written;
      const observer = new MutationObserver((records) => (written.count += records.length));
      for (const g of document.querySelectorAll('.canvas svg > g > g')) observer.observe(g, { childList: true, subtree: true });
    });
    const shifts: string[] = [];
    for (let i = 2; i <= 8; i++) {
      await page.mouse.move(500 + 10 * i, 400 + 5 * i);
      shifts.push(await page.locator('g.moving').evaluate((g) => (g as SVGGElement).ownerSVGElement!.style.transform));
    }
    expect(await page.evaluate(() => (window as unknown as { written: { count: number } }).written.count)).toBe(0);
    expect(new Set(shifts).size).toBe(shifts.length);
    expect(await page.locator('g.moving path, g.moving line').count()).toBeGreaterThan(0);
    await page.mouse.up();
    expect(await page.locator('g.moving > *').count()).toBe(0);
    expect(await page.locator('g.scene path, g.scene line').count()).toBeGreaterThan(0);
    expect(await page.evaluate(() => (window as unknown as { written: { count: number } }).written.count)).toBeGreaterThan(0);
  });

  it('erases the bond under the pointer with the carbons it leaves bare', async () => {
    const page = await open();
    await page.mouse.click(500, 400);
    await page.mouse.click(700, 500);
    const before = await drawing(page);
    await setTool(page, 'eraser');
    const [a, b] = before.atoms;
    const middle = await toScreen(page, { x: (a!.x + b!.x) / 2, y: (a!.y + b!.y) / 2 });
    await page.mouse.move(middle.x, middle.y);
    expect(await page.locator('.hover-bond.erase').count()).toBe(1);
    await page.mouse.down();
    await page.mouse.up();
    const after = await drawing(page);
    expect(after.bonds.map((bond) => bond.id)).toEqual([before.bonds[1]!.id]);
    expect(after.atoms.map((atom) => atom.id)).toEqual(before.atoms.slice(2).map((atom) => atom.id));
  });

  it('zooms with Control and the wheel about the pointer', async () => {
    const page = await open();
    await page.mouse.click(500, 400);
    const anchor = { x: 640, y: 300 };
    await page.mouse.move(anchor.x, anchor.y);
    const under = await toDoc(page, anchor.x, anchor.y);
    const zoom = (await view(page)).zoom;
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -30);
    await page.keyboard.up('Control');
    await expect.poll(async () => (await view(page)).zoom).toBeCloseTo(zoom * Math.exp(0.012 * 30), 9);
    const still = await toDoc(page, anchor.x, anchor.y);
    expect(still.x).toBeCloseTo(under.x, 9);
    expect(still.y).toBeCloseTo(under.y, 9);
    // A plain wheel scrolls instead.
    const v = await view(page);
    await page.mouse.wheel(0, 50);
    await expect.poll(async () => (await view(page)).y).toBeCloseTo(v.y - 50, 9);
  });

  it('keeps a screenshot of a drawn molecule', async () => {
    const page = await open();
    await setTool(page, 'ring');
    await page.mouse.click(560, 380);
    await setTool(page, 'chain');
    const ring = await drawing(page);
    const right = ring.atoms.reduce((best, atom) => (atom.x > best.x ? atom : best));
    const from = await toScreen(page, right);
    await drag(page, from, { x: from.x + 150, y: from.y + 10 });
    await setTool(page, 'bond');
    const top = (await drawing(page)).atoms.reduce((best, atom) => (atom.y < best.y ? atom : best));
    const at = await toScreen(page, top);
    await page.mouse.click(at.x, at.y);
    // The chain's end becomes a nitrogen, drawn as a measured label.
    await setTool(page, 'atom');
    const end = (await drawing(page)).atoms.reduce((best, atom) => (atom.x > best.x ? atom : best));
    const endAt = await toScreen(page, end);
    await page.mouse.click(endAt.x, endAt.y);
    await setTool(page, 'select');
    await page.mouse.move(20, 20);
    const { atoms } = await drawing(page);
    expect(atoms.length).toBe(11);
    expect(atoms.filter((atom) => atom.el === 'N')).toHaveLength(1);
    expect(await page.locator('g.scene text').count()).toBeGreaterThan(0);
    expect(await page.locator('g.ghost > *').count()).toBe(0);
    mkdirSync(artefacts, { recursive: true });
    const file = path.join(artefacts, 'drawn-molecule.png');
    await page.screenshot({ path: file });
  });
});
