/** Where the page runs, fixed when the page loads. */
export interface PlatformFlags {
  /** Inside the desktop shell (its script bridge is on the window). */
  readonly isDesktop: boolean;
  /** The desktop shell on a Mac with the full desktop feature set, or a Mac browser. */
  readonly isMac: boolean;
  /** The system is a Mac's, whatever the shell offers: keys are named with its glyphs (⇧⌘S), elsewhere in words (Ctrl+Shift+S). */
  readonly macKeyboard: boolean;
  /** PDF figures, vector copy, native PNG copy with the document, native paste. */
  readonly hasNativeFigures: boolean;
  readonly supportsUpdates: boolean;
}

/** The features a shell announces to count as the desktop shell on a Mac. */
export const fullDesktopCapabilities: readonly string[] = ['figures', 'pasteboard', 'updates'];

/** The features behind PDF figures, vector copy and the clipboard with the document. */
export const figureCapabilities: readonly string[] = ['figures', 'pasteboard'];

interface PlatformSource {
  readonly quorixShell?: QuorixShellAnnouncement | undefined;
  readonly navigator: { readonly platform: string; readonly userAgent: string };
}

/** Reads the platform flags from a window. */
export function detectPlatform(win: PlatformSource): PlatformFlags {
  const shell = win.quorixShell;
  const isDesktop = typeof shell === 'object' && shell !== null;
  const text = win.navigator.platform || win.navigator.userAgent;
  const onMac = /Mac|iPhone|iPad/.test(text);
  // The desktop shell is the Mac one (its window frame, its title bar space)
  // when it announces the whole desktop set on a Mac; the shell on another
  // system announces the same set and keeps its own window frame.
  const isMac = isDesktop ? onMac && fullDesktopCapabilities.every((feature) => shell.capabilities.includes(feature)) : onMac;
  // Updates are offered wherever the shell announces its update service; a
  // shell that draws PDF figures and keeps several representations on the
  // clipboard offers them on any system.
  const supportsUpdates = isDesktop && (shell?.capabilities ?? []).includes('updates');
  const hasNativeFigures = isDesktop && (isMac || figureCapabilities.every((feature) => (shell?.capabilities ?? []).includes(feature)));
  return { isDesktop, isMac, macKeyboard: onMac, hasNativeFigures, supportsUpdates };
}

export type PlatformMark = 'mac-app' | 'app' | 'web';

/** The root element's `data-platform` value for a platform. */
export function platformMark(flags: PlatformFlags): PlatformMark {
  if (!flags.isDesktop) return 'web';
  return flags.isMac ? 'mac-app' : 'app';
}

export const platform: PlatformFlags = detectPlatform(window);
