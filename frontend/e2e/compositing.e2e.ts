// The translucent surfaces (the side panels, the dock and its options bar,
// the palette button, the palette's and the sheets' backdrops) in Chromium:
// with their backdrop blur where the page is composited on a GPU, without it
// where it is composited in software, both ways forced, in both themes; and
// what the page finds out by itself in this headless Chromium.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Compositing } from '../src/app/compositing';
import { useEditorPages } from './browser';

const pages = useEditorPages();

type Theme = 'dark' | 'light';
/** Every computed property of each surface, by the surface's selector. */
type Styles = Record<string, Record<string, string>>;

const panelLike = ['.panel-left', '.panel-right', '.dock', '.options'];
const backdrops = ['.palette-backdrop', '.sheet-backdrop'];

/**
 * Every computed property of each surface in a theme, once its entrance
 * animation and its colour's transition have ended: the panels, the dock
 * and the options bar of the bond tool, the palette button, then each
 * backdrop with its palette or sheet open. All in the page: with the blur
 * drawn in software each frame is slow, and the page does not wait for frames.
 */
async function surfaceStyles(page: Page, theme: Theme): Promise<Styles> {
  return page.evaluate(
    async ({ chosen, surfaces }) => {
      const { store, chemistry } = window.quorixTest!;
      const appeared = (selector: string) =>
        new Promise<Element>((resolve) => {
          const look = () => {
            const element = document.querySelector(selector);
            if (element) resolve(element);
            else setTimeout(look, 20);
          };
          look();
        });
      const out: Record<string, Record<string, string>> = {};
      const read = async (selector: string) => {
        const element = await appeared(selector);
        await Promise.all(element.getAnimations().map((animation) => animation.finished));
        const style = getComputedStyle(element);
        out[selector] = Object.fromEntries(Array.from(style, (name) => [name, style.getPropertyValue(name)]));
      };
      store!.run((editor) => {
        editor.setTheme(chosen);
        editor.setTool('bond');
      });
      await appeared(`html[data-theme="${chosen}"] .options`);
      for (const selector of surfaces) await read(selector);
      chemistry!.run((s) => s.setPaletteOpen(true));
      await read('.palette-backdrop');
      chemistry!.run((s) => {
        s.setPaletteOpen(false);
        s.setShortcutsOpen(true);
      });
      await read('.sheet-backdrop');
      chemistry!.run((s) => s.setShortcutsOpen(false));
      return out;
    },
    { chosen: theme, surfaces: [...panelLike, '.palette-button'] },
  );
}

async function openDrawn(compositing?: Compositing): Promise<Page> {
  const { page } = await pages.open(compositing ? { compositing } : {});
  await page.waitForSelector('html[data-compositing] .panel-left');
  await page.waitForSelector('.panel-right');
  return page;
}

/** The colour's channels; the alpha is 1 when it has none. */
function rgba(colour: string | undefined): [number, number, number, number] {
  const parts = /^rgba?\(([\d.]+), ([\d.]+), ([\d.]+)(?:, ([\d.]+))?\)$/.exec(colour ?? '');
  if (!parts) throw new Error(`Not a colour: ${colour}`);
  return [Number(parts[1]), Number(parts[2]), Number(parts[3]), parts[4] === undefined ? 1 : Number(parts[4])];
}

// The translucent colours of the two themes and the blur of each surface as the stylesheet draws them on a GPU.
const translucent: Record<Theme, { panel: string; veil: string }> = {
  dark: { panel: 'rgba(24, 24, 29, 0.84)', veil: 'rgba(13, 13, 16, 0.55)' },
  light: { panel: 'rgba(255, 255, 255, 0.86)', veil: 'rgba(246, 245, 242, 0.55)' },
};
const blurs: Record<string, string> = {
  '.panel-left': 'blur(28px) saturate(1.5)',
  '.panel-right': 'blur(28px) saturate(1.5)',
  '.dock': 'blur(28px) saturate(1.5)',
  '.options': 'blur(28px) saturate(1.5)',
  '.palette-button': 'blur(20px) saturate(1.5)',
  '.palette-backdrop': 'blur(3px)',
  '.sheet-backdrop': 'blur(3px)',
};

describe('the translucent surfaces', () => {
  it('lose their backdrop blur where this headless Chromium composites in software, as the page finds out by itself', async () => {
    const page = await openDrawn();
    expect(await page.evaluate(() => document.documentElement.dataset['compositing'])).toBe('software');
    const filters = await page.evaluate(() =>
      ['.panel-left', '.panel-right', '.dock'].map((selector) => getComputedStyle(document.querySelector(selector)!).backdropFilter),
    );
    expect(filters).toEqual(['none', 'none', 'none']);
  });

  // One page per compositing, both themes in each.
  const forced: Partial<Record<Compositing, Record<Theme, Styles>>> = {};
  it.each([['gpu' as const], ['software' as const]])('are drawn for the compositing forced to %s in both themes', async (compositing) => {
    const page = await openDrawn(compositing);
    expect(await page.evaluate(() => document.documentElement.dataset['compositing'])).toBe(compositing);
    const themes = { dark: await surfaceStyles(page, 'dark'), light: await surfaceStyles(page, 'light') };
    forced[compositing] = themes;
    for (const theme of ['dark', 'light'] as const) {
      for (const [selector, blur] of Object.entries(blurs)) {
        const style = themes[theme][selector]!;
        const backdrop = backdrops.includes(selector);
        const colour = backdrop ? translucent[theme].veil : translucent[theme].panel;
        const where = `${selector} (${theme})`;
        if (compositing === 'gpu') {
          // Exactly the stylesheet's look on a GPU.
          expect(style['backdrop-filter'], where).toBe(blur);
          expect(style['background-color'], where).toBe(colour);
        } else {
          expect(style['backdrop-filter'], where).toBe('none');
          // The theme's colour, opaque enough that a drawing under a panel does not show through its text.
          const [r, g, b, alpha] = rgba(style['background-color']);
          const [r0, g0, b0, alpha0] = rgba(colour);
          expect([r, g, b], where).toEqual([r0, g0, b0]);
          expect(alpha, where).toBeGreaterThanOrEqual(backdrop ? alpha0 : 0.95);
        }
      }
    }
  });

  it('differ between the two compositings in their backdrop filter and background colour only', () => {
    const { gpu, software } = forced;
    if (!gpu || !software) throw new Error('The forced pages did not run.');
    const differing = new Set<string>();
    for (const theme of ['dark', 'light'] as const) {
      for (const selector of Object.keys(blurs)) {
        const [onGpu, inSoftware] = [gpu[theme][selector]!, software[theme][selector]!];
        for (const name of Object.keys(onGpu)) if (onGpu[name] !== inSoftware[name]) differing.add(name);
      }
    }
    expect([...differing].sort()).toEqual(['backdrop-filter', 'background-color']);
  });
});
