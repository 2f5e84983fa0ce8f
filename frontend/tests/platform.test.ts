// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { detectPlatform, platformMark } from '../src/bridge/platform';

const linux = { platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' };
const mac = { platform: 'MacIntel', userAgent: 'Mozilla/5.0 (Macintosh)' };

describe('platform flags', () => {
  it.each([
    ['a browser on Linux', { navigator: linux }, 'web', false, false],
    ['a browser on a Mac', { navigator: mac }, 'web', true, false],
    ['a browser with an empty platform text reads the user agent', { navigator: { platform: '', userAgent: 'Mozilla/5.0 (iPad)' } }, 'web', true, false],
    ['a shell announcing nothing', { navigator: linux, quorixShell: { capabilities: [] } }, 'app', false, false],
    ['a shell announcing part of the desktop set, updates among it', { navigator: mac, quorixShell: { capabilities: ['figures', 'updates'] } }, 'app', false, true],
    ['a shell announcing figures and the clipboard', { navigator: linux, quorixShell: { capabilities: ['figures', 'pasteboard'] } }, 'app', false, false],
    ['a shell on Linux announcing the whole desktop set', { navigator: linux, quorixShell: { capabilities: ['updates', 'pasteboard', 'figures'] } }, 'app', false, true],
    ['a shell on a Mac announcing the whole desktop set', { navigator: mac, quorixShell: { capabilities: ['updates', 'pasteboard', 'figures'] } }, 'mac-app', true, true],
  ])('%s', (_name, source, mark, isMac, updates) => {
    const flags = detectPlatform(source);
    expect(platformMark(flags)).toBe(mark);
    expect(flags.isMac).toBe(isMac);
    // Keys are named as the system names them, whatever the shell announces.
    expect(flags.macKeyboard).toBe(source.navigator === mac || source.navigator.userAgent.includes('iPad'));
    // PDF figures and the clipboard of figures come with their own two announcements.
    const announced = 'quorixShell' in source ? source.quorixShell.capabilities : null;
    const figures = announced !== null && ['figures', 'pasteboard'].every((feature) => announced.includes(feature));
    expect(flags.hasNativeFigures).toBe(figures);
    // Updates follow the shell's announcement of its update service alone.
    expect(flags.supportsUpdates).toBe(updates);
  });
});
