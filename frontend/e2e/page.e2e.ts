// The built page in Chromium: it starts without errors, and the canvas takes
// real pointer events (drawing, selecting, moving, erasing, zooming), checked
// against the document the engine holds.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { pageUrl, settled, useEditorPages } from './browser';

/** Test artefacts (the screenshot of a drawing) go into the build folder. */
const artefacts = path.resolve(__dirname, process.env['QUORIX_ARTEFACTS_DIR'] ?? '../../build/artefacts');

const pages = useEditorPages();

async function open(): Promise<Page> {
  return (await pages.open()).page;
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
    expect([...pages.current()!.origins]).toEqual([new URL(pageUrl()).origin]);
  });

  it('fits the window, so that bringing a control into view never shifts the interface', async () => {
    const page = await open();
    // What reaches past the window once the motion has ended (nothing may),
    // and how far the root moved while every control and panel was scrolled
    // into view, as a focus or a search does (it must not move).
    const fit = (settle: boolean) =>
      page.evaluate(async (settle) => {
        const app = document.querySelector('.app')!;
        const ending = document.getAnimations().filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity);
        if (settle) await Promise.all(ending.map((animation) => animation.finished.catch(() => undefined)));
        const extra = [app.scrollWidth - app.clientWidth, app.scrollHeight - app.clientHeight];
        const scrolled = [0, 0];
        for (const element of app.querySelectorAll('[data-tip], button, input, .panel')) {
          element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
          scrolled[0] = Math.max(scrolled[0]!, Math.abs(app.scrollLeft));
          scrolled[1] = Math.max(scrolled[1]!, Math.abs(app.scrollTop));
        }
        return { extra: settle ? extra : null, scrolled };
      }, settle);
    expect(await fit(true)).toEqual({ extra: [0, 0], scrolled: [0, 0] });
    // The inspector slides in from just past the window's edge: held there, it
    // still cannot be scrolled to.
    await page.evaluate(() => window.quorixTest!.commands!.run('view.toggleRight'));
    await page.waitForSelector('.panel-right', { state: 'detached' });
    await page.evaluate(
      () =>
        new Promise<void>((resolve) => {
          const app = document.querySelector('.app')!;
          const added = new MutationObserver(() => {
            const panel = app.querySelector('.panel-right');
            if (!panel) return;
            added.disconnect();
            for (const animation of panel.getAnimations()) {
              animation.pause();
              animation.currentTime = 0;
            }
            resolve();
          });
          added.observe(app, { childList: true });
          window.quorixTest!.commands!.run('view.toggleRight');
        }),
    );
    expect(await fit(false)).toEqual({ extra: null, scrolled: [0, 0] });
    // With a structure selected, the inspector shows every section.
    await page.evaluate(() => {
      for (const animation of document.querySelector('.panel-right')!.getAnimations()) animation.play();
      window.quorixTest!.store!.run((editor) => editor.setTool('ring'));
    });
    await page.mouse.click(640, 360);
    await page.evaluate(() => window.quorixTest!.store!.run((editor) => editor.runCommand('edit.selectAll')));
    await settled(page);
    expect(await fit(true)).toEqual({ extra: [0, 0], scrolled: [0, 0] });
  });
});

describe('tooltips in Chromium', () => {
  /**
   * The box of every shown control's tip as drawn, in window pixels, as it
   * starts to show: the control brought into view as a scrolling panel shows
   * it, the pointer over it and the fade of its tip starting.
   */
  function tipBoxes(page: Page): Promise<{ tip: string; box: number[] }[]> {
    return page.evaluate(() => {
      const boxes: { tip: string; box: number[] }[] = [];
      const px = (value: string) => parseFloat(value);
      for (const element of document.querySelectorAll<HTMLElement>('[data-tip]')) {
        element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        const r = element.getBoundingClientRect();
        if (r.width === 0 || r.height === 0) continue;
        element.dispatchEvent(new PointerEvent('pointerover', { bubbles: true, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 }));
        element.dispatchEvent(new TransitionEvent('transitionstart', { bubbles: true, pseudoElement: '::after', propertyName: 'opacity' }));
        const tip = getComputedStyle(element, '::after');
        const shift = new DOMMatrixReadOnly(tip.transform === 'none' ? undefined : tip.transform);
        const padded = tip.boxSizing !== 'border-box';
        const left = r.left + element.clientLeft + px(tip.left) + shift.e;
        const top = r.top + element.clientTop + px(tip.top) + shift.f;
        const width = px(tip.width) + (padded ? px(tip.paddingLeft) + px(tip.paddingRight) : 0);
        const height = px(tip.height) + (padded ? px(tip.paddingTop) + px(tip.paddingBottom) : 0);
        boxes.push({ tip: element.dataset['tip']!, box: [left, top, left + width, top + height].map(Math.round) });
      }
      return boxes;
    });
  }

  /** The views caught up with the editor (they follow it after a paint) and their motion ended. */
  const settle = async (page: Page) => {
    await settled(page);
    await page.evaluate(() => Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => undefined))));
  };

  it('keeps every control’s tip inside the window, near any of its edges', async () => {
    const page = await open();
    const { width, height } = page.viewportSize()!;
    const outside = (boxes: { tip: string; box: number[] }[]) =>
      boxes.filter(({ box: [left, top, right, bottom] }) => left! < 0 || top! < 0 || right! > width || bottom! > height);
    await page.keyboard.press('r');
    await page.mouse.click(640, 360);
    await page.keyboard.press('Control+a');
    await settle(page);
    const withPanels = await tipBoxes(page);
    expect(withPanels.map(({ tip }) => tip)).toEqual(
      expect.arrayContaining([
        'Layers & library  Ctrl+Alt+1',
        'Inspector  Ctrl+Alt+2',
        'Select  V',
        'Eraser  E',
        'Copy SMILES  Ctrl+Alt+C',
        'Flip horizontal  Ctrl+Shift+H',
      ]),
    );
    expect(outside(withPanels)).toEqual([]);
    // The library's tiles, and the bar without the panels.
    await page.getByRole('tab', { name: 'Library' }).click();
    await settle(page);
    expect(outside(await tipBoxes(page))).toEqual([]);
    await page.keyboard.press('Control+.');
    await settle(page);
    const bare = await tipBoxes(page);
    expect(bare.map(({ tip }) => tip)).toContain('Layers & library  Ctrl+Alt+1');
    expect(outside(bare)).toEqual([]);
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
      shifts.push(await page.locator('g.moving').first().evaluate((g) => g.closest<HTMLElement>('.canvas > div')!.style.transform));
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

describe('labels on the canvas in Chromium', () => {
  // The canvas writes a chunk's consecutive labels as positioned runs of one
  // text element (far fewer elements for the browser to lay out). Each run
  // with its own place is a text chunk of its own; this checks, in the
  // browser, that the picture is the one of a text element per label.
  const labelled = JSON.stringify({
    format: 'quorix-document',
    version: 1,
    document: {
      atoms: {
        a1: { x: 0, y: 0, el: 'O' },
        a2: { x: 40, y: 0 },
        a3: { x: 60, y: 34.64, el: 'N' },
        a4: { x: 100, y: 34.64, el: 'O', charge: -1 },
        a5: { x: 112, y: 34.64, label: 'ff' },
        a6: { x: 124, y: 34.64, label: 'i' },
        a7: { x: 150, y: 0, label: 'שלום' },
        a8: { x: 172, y: 0, label: 'Boc' },
        a9: { x: 0, y: 60, el: 'S', isotope: 34, radical: 1 },
        a10: { x: 20, y: 60, el: 'Cl', charge: 2 },
      },
      bonds: { b1: { a: 'a1', b: 'a2' }, b2: { a: 'a2', b: 'a3' }, b3: { a: 'a3', b: 'a4' }, b4: { a: 'a7', b: 'a8' } },
      objects: {
        t1: { type: 'text', x: 0, y: 110, text: 'CH3CO2H\nheat, then cool', size: 14, formula: true },
        t2: { type: 'text', x: 140, y: 110, text: 'bold', size: 12, bold: true, italic: true },
        t3: { type: 'text', x: 175, y: 110, text: '  kept  apart', size: 12 },
      },
    },
  });

  it('draws the labels of a chunk in one text element, pixel for pixel as one text element each', async () => {
    const page = await open();
    const refused = await page.evaluate((text) => {
      const store = window.quorixTest!.store!;
      return store.run((editor) => {
        const answer = editor.openFile('Labels.quorix', text, '', false);
        editor.fitDrawing(1.6);
        return answer;
      });
    }, labelled);
    expect(refused).toBe('');
    await page.mouse.move(5, 5);
    const shared = await page.locator('g.scene text > tspan[x]').count();
    expect(shared).toBeGreaterThan(8);
    // The drawing's part of the canvas (the panels beside it change when the
    // chemistry library's properties arrive), as painted once nothing
    // changes any more (two shots alike).
    const clip = await page.evaluate(() => {
      const boxes = Array.from(document.querySelectorAll('g.scene'), (g) => g.getBoundingClientRect()).filter((r) => r.width > 0);
      const left = Math.min(...boxes.map((r) => r.left)) - 4;
      const top = Math.min(...boxes.map((r) => r.top)) - 4;
      const right = Math.max(...boxes.map((r) => r.right)) + 4;
      const bottom = Math.max(...boxes.map((r) => r.bottom)) + 4;
      return { x: Math.floor(left), y: Math.floor(top), width: Math.ceil(right - left), height: Math.ceil(bottom - top) };
    });
    const settled = async () => {
      let last = await page.screenshot({ clip });
      for (let i = 0; i < 20; i++) {
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const next = await page.screenshot({ clip });
        if (next.equals(last)) return next;
        last = next;
      }
      throw new Error('The canvas kept changing.');
    };
    const merged = await settled();
    mkdirSync(artefacts, { recursive: true });
    await page.screenshot({ path: path.join(artefacts, 'labels.png') });
    // Each positioned run back into a text element of its own, in place.
    const apart = await page.evaluate(() => {
      let made = 0;
      for (const text of Array.from(document.querySelectorAll('g.scene text'))) {
        const runs = Array.from(text.children).filter((child) => child.tagName === 'tspan' && child.hasAttribute('x'));
        if (runs.length === 0) continue;
        for (const run of runs) {
          const own = document.createElementNS('http://www.w3.org/2000/svg', 'text');
          for (const attr of Array.from(run.attributes)) own.setAttribute(attr.name, attr.value);
          own.append(...Array.from(run.childNodes));
          text.before(own);
          made++;
        }
        text.remove();
      }
      return made;
    });
    expect(apart).toBe(shared);
    expect(await page.locator('g.scene text > tspan[x]').count()).toBe(0);
    expect((await settled()).equals(merged)).toBe(true);
  });
});

// --- Tools, keys, labels and annotations ----------------------------------------------

interface DocObjectRecord {
  id: string;
  type: 'arrow' | 'bracket' | 'repeat' | 'orbital' | 'text';
  [field: string]: unknown;
}

async function documentFile(page: Page): Promise<{
  atoms: Record<string, Atom & { label?: string }>;
  bonds: Record<string, Bond>;
  objects: Record<string, DocObjectRecord>;
}> {
  const text = await page.evaluate(() => window.quorixTest!.store!.editor.documentText());
  return (JSON.parse(text) as { document: never }).document;
}

async function objects(page: Page): Promise<DocObjectRecord[]> {
  return Object.values((await documentFile(page)).objects ?? {});
}

/** The screen centres of the handles the canvas shows, in drawing order. */
async function handleCentres(page: Page): Promise<{ x: number; y: number }[]> {
  const centres = await page.locator('g.marks circle.handle').evaluateAll((circles) =>
    circles.map((c) => ({ x: Number(c.getAttribute('cx')), y: Number(c.getAttribute('cy')) })),
  );
  return Promise.all(centres.map((p) => toScreen(page, p)));
}

const dockTools: { name: string; id: string; key: string }[] = [
  { name: 'Select', id: 'select', key: 'v' },
  { name: 'Pan', id: 'hand', key: 'h' },
  { name: 'Bond', id: 'bond', key: 'b' },
  { name: 'Chain', id: 'chain', key: 'c' },
  { name: 'Ring', id: 'ring', key: 'r' },
  { name: 'Element', id: 'atom', key: 'a' },
  { name: 'Charge', id: 'charge', key: '+' },
  { name: 'Arrow', id: 'arrow', key: 'w' },
  { name: 'Orbital', id: 'orbital', key: 'Shift+O' },
  { name: 'Brackets', id: 'bracket', key: '[' },
  { name: 'Text', id: 'text', key: 't' },
  { name: 'Eraser', id: 'eraser', key: 'e' },
];

function dockButton(page: Page, name: string) {
  return page.locator(`.dock button.tool[aria-label="${name}"]`);
}

async function onTools(page: Page): Promise<string[]> {
  return page.locator('.dock button.tool.on').evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label') ?? ''));
}

describe('the editor in a chemist’s hands', () => {
  it('chooses every dock tool by click and by key, marking it on', async () => {
    const page = await open();
    await page.mouse.move(640, 150);
    for (const tool of dockTools) {
      await page.locator('body').press('Escape');
      await page.keyboard.press('Escape');
      await dockButton(page, tool.name === 'Select' ? 'Bond' : 'Select').click();
      await dockButton(page, tool.name).click();
      expect(await onTools(page)).toEqual([tool.name]);
      expect(await page.evaluate(() => window.quorixTest!.store!.editor.tool())).toBe(tool.id);
      // Away from the dock, by its key.
      await dockButton(page, tool.name === 'Select' ? 'Bond' : 'Select').click();
      await page.mouse.move(640, 150);
      await page.keyboard.press(tool.key);
      expect(await onTools(page)).toEqual([tool.name]);
    }
    // The tooltip convention: name, two spaces, key (as Linux names it).
    expect(await dockButton(page, 'Select').getAttribute('data-tip')).toBe('Select  V');
    expect(await dockButton(page, 'Orbital').getAttribute('data-tip')).toBe('Orbital  Shift+O');
  });

  it('sets the element from the periodic table and places it', async () => {
    const page = await open();
    await dockButton(page, 'Element').click();
    const picker = page.locator('.options button.choice[aria-label="Periodic table"]');
    await picker.click();
    await page.locator('.popover-table .ptable-cell[aria-label="Iron"]').hover();
    expect(await page.locator('.ptable-foot').textContent()).toContain('Iron');
    await page.locator('.popover-table .ptable-cell[aria-label="Iron"]').click();
    expect(await page.locator('.popover-table').count()).toBe(0);
    expect(await picker.textContent()).toBe('Fe');
    expect(await picker.getAttribute('class')).toMatch(/\bwide\b.*\bon\b|\bon\b.*\bwide\b/);
    expect(await dockButton(page, 'Element').textContent()).toBe('Fe');
    await page.mouse.click(600, 380);
    expect((await drawing(page)).atoms.map((atom) => atom.el)).toContain('Fe');
  });

  it('types "OH" on an atom in place and gets a hydroxyl', async () => {
    const page = await open();
    await page.mouse.click(500, 400);
    const end = (await drawing(page)).atoms[1]!;
    const at = await toScreen(page, end);
    await page.mouse.move(at.x, at.y);
    await page.keyboard.press('Enter');
    const editor = page.locator('input.inline-edit-atom');
    expect(await editor.inputValue()).toBe('C');
    expect(await editor.evaluate((input) => input === document.activeElement)).toBe(true);
    // Keys typed into the label are the label's: "o" and "h" pick no tools.
    await page.keyboard.type('OH');
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.tool())).toBe('bond');
    await page.keyboard.press('Enter');
    expect(await editor.count()).toBe(0);
    const atom = (await drawing(page)).atoms[1]!;
    expect(atom.el).toBe('O');
    expect(await page.locator('g.scene text').allTextContents()).toEqual(expect.arrayContaining([expect.stringContaining('OH')]));
    // One undo takes the label back.
    await page.keyboard.press('Control+z');
    expect((await drawing(page)).atoms[1]!.el).toBe('C');
    await page.keyboard.press('Control+Shift+z');
    expect((await drawing(page)).atoms[1]!.el).toBe('O');
  });

  it('keeps a curved arrow from an atom to a bond attached when the atom moves', async () => {
    const page = await open();
    await page.mouse.click(420, 420);
    await page.mouse.click(700, 420);
    const [a1, , b1, b2] = (await drawing(page)).atoms;
    await page.mouse.move(640, 200);
    await page.keyboard.press('m');
    const from = await toScreen(page, a1!);
    const mid = await toScreen(page, { x: (b1!.x + b2!.x) / 2, y: (b1!.y + b2!.y) / 2 });
    await drag(page, from, mid, 10);
    const [arrow] = await objects(page);
    expect(arrow).toMatchObject({ type: 'arrow', kind: 'curved', from: { kind: 'atom', id: a1!.id }, to: { kind: 'bond' } });
    const tailOffset = (o: DocObjectRecord, atom: { x: number; y: number }) =>
      Math.hypot((o['x1'] as number) - atom.x, (o['y1'] as number) - atom.y);
    expect(tailOffset(arrow!, a1!)).toBeLessThan(L);
    // Move the atom with the select tool: the arrow stays attached, its tail
    // re-routed beside the atom where it now is.
    await page.keyboard.press('v');
    await page.keyboard.press('Escape');
    // A press where the arrow's press was, within 380 ms, would be a double click.
    await page.waitForTimeout(400);
    await drag(page, from, { x: from.x - 40, y: from.y + 60 });
    const zoom = (await view(page)).zoom;
    const atom = (await drawing(page)).atoms.find((a) => a.id === a1!.id)!;
    expect(atom.x - a1!.x).toBeCloseTo(-40 / zoom, 6);
    expect(atom.y - a1!.y).toBeCloseTo(60 / zoom, 6);
    const moved = (await objects(page))[0]!;
    expect(moved['from']).toEqual(arrow!['from']);
    expect(moved['to']).toEqual(arrow!['to']);
    expect(tailOffset(moved, atom)).toBeLessThan(L);
    expect(tailOffset(moved, a1!)).toBeGreaterThan(L);
  });

  it('draws and reshapes a bracket, a repeat unit and an orbital', async () => {
    const page = await open();
    // Bracket: drawn by a drag, reshaped by its corner.
    await page.mouse.move(640, 150);
    await page.keyboard.press('[');
    await drag(page, { x: 300, y: 250 }, { x: 420, y: 330 });
    let bracket = (await objects(page)).find((o) => o.type === 'bracket')!;
    expect(bracket).toMatchObject({ style: 'square' });
    const corners = await handleCentres(page);
    expect(corners).toHaveLength(4);
    await drag(page, corners[3]!, { x: corners[3]!.x + 50, y: corners[3]!.y + 30 });
    const zoom = (await view(page)).zoom;
    const reshaped = (await objects(page)).find((o) => o.id === bracket.id)!;
    expect(reshaped['w'] as number).toBeCloseTo((bracket['w'] as number) + 50 / zoom, 6);
    expect(reshaped['h'] as number).toBeCloseTo((bracket['h'] as number) + 30 / zoom, 6);
    bracket = reshaped;

    // Repeat unit: two clicks on two bonds of a chain.
    await page.keyboard.press('Escape');
    await page.keyboard.press('c');
    await drag(page, { x: 520, y: 520 }, { x: 760, y: 520 }, 12);
    const chain = await drawing(page);
    expect(chain.bonds.length).toBeGreaterThanOrEqual(4);
    const middleOf = async (bond: Bond) => {
      const a = chain.atoms.find((atom) => atom.id === bond.a)!;
      const b = chain.atoms.find((atom) => atom.id === bond.b)!;
      return toScreen(page, { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
    };
    await page.mouse.move(640, 150);
    await page.keyboard.press('[');
    const first = await middleOf(chain.bonds[0]!);
    const last = await middleOf(chain.bonds[chain.bonds.length - 1]!);
    await page.mouse.click(first.x, first.y);
    expect((await objects(page)).filter((o) => o.type === 'repeat')).toHaveLength(0);
    await page.mouse.click(last.x, last.y);
    const repeat = (await objects(page)).find((o) => o.type === 'repeat')!;
    expect(repeat).toBeDefined();
    // Its first tick turned by its tip: the angle changes, the ends stay on their bonds.
    const handles = await handleCentres(page);
    expect(handles).toHaveLength(6);
    await drag(page, handles[1]!, { x: handles[1]!.x + 25, y: handles[1]!.y - 25 });
    const turned = (await objects(page)).find((o) => o.id === repeat.id)! as unknown as { ends: { angle: number; bond?: string }[] };
    const before = repeat as unknown as { ends: { angle: number; bond?: string }[] };
    expect(turned.ends[0]!.angle).not.toBeCloseTo(before.ends[0]!.angle, 3);
    expect(turned.ends.map((end) => end.bond)).toEqual(before.ends.map((end) => end.bond));

    // Orbital: placed on an atom, stretched by its tip.
    await page.keyboard.press('Escape');
    await page.keyboard.press('Shift+O');
    const atom = await toScreen(page, chain.atoms[2]!);
    await page.mouse.click(atom.x, atom.y);
    const orbital = (await objects(page)).find((o) => o.type === 'orbital')!;
    expect(orbital).toMatchObject({ kind: 'p', at: chain.atoms[2]!.id });
    const [tip] = await handleCentres(page);
    await drag(page, tip!, { x: tip!.x, y: tip!.y - 30 });
    const stretched = (await objects(page)).find((o) => o.id === orbital.id)!;
    expect(stretched['size'] as number).toBeGreaterThan(orbital['size'] as number);
    expect(await page.locator('.cursor-badge').isHidden()).toBe(true);
  });

  it('writes a text box in place, in one undo step, and edits it again', async () => {
    const page = await open();
    await page.mouse.move(640, 150);
    await page.keyboard.press('t');
    await page.mouse.click(400, 300);
    const area = page.locator('textarea.inline-edit-text');
    expect(await area.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.type('Step 1');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('heat');
    await page.keyboard.press('Enter');
    expect(await area.count()).toBe(0);
    const [text] = await objects(page);
    expect(text).toMatchObject({ type: 'text', text: 'Step 1\nheat' });
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.tool())).toBe('select');
    // Enter on the selected text opens it again; Escape leaves it as it was.
    await page.keyboard.press('Enter');
    await page.keyboard.type('!');
    await page.keyboard.press('Escape');
    expect((await objects(page))[0]).toMatchObject({ text: 'Step 1\nheat' });
    // Undo by key removes the box again; redo brings it back.
    await page.keyboard.press('Control+z');
    expect(await objects(page)).toEqual([]);
    await page.keyboard.press('Control+y');
    expect(await objects(page)).toHaveLength(1);
  });

  it('keeps a screenshot of each theme', async () => {
    const page = await open();
    await page.keyboard.press('r');
    await page.mouse.click(560, 380);
    await page.keyboard.press('w');
    await page.mouse.click(700, 380);
    await page.mouse.move(640, 150);
    mkdirSync(artefacts, { recursive: true });
    expect(await page.getAttribute('html', 'data-theme')).toBe('dark');
    await page.screenshot({ path: path.join(artefacts, 'theme-dark.png') });
    await page.keyboard.press('Control+Shift+l');
    expect(await page.getAttribute('html', 'data-theme')).toBe('light');
    // Colours change with a short transition: the picture is taken after it.
    await page.waitForTimeout(400);
    await page.screenshot({ path: path.join(artefacts, 'theme-light.png') });
    expect(await page.evaluate(() => window.localStorage.getItem('quorix.theme'))).toBe('light');
  });
});
