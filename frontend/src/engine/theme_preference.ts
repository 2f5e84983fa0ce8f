// The colour theme preference, kept in browser storage under "quorix.theme".
// Storage may be missing or refuse access (private windows, a full quota):
// reading then answers the default and writing is skipped.

export type Theme = 'dark' | 'light';

/** The part of the browser's storage the preference uses. */
export interface ThemeStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export const themeKey = 'quorix.theme';

/** The stored theme when it is exactly "dark" or "light", else "dark". */
export function readTheme(storage: ThemeStorage | null): Theme {
  try {
    const stored = storage?.getItem(themeKey);
    return stored === 'light' ? 'light' : 'dark';
  } catch {
    return 'dark';
  }
}

/** Remembers the theme; a failing write is ignored. */
export function writeTheme(storage: ThemeStorage | null, theme: Theme): void {
  try {
    storage?.setItem(themeKey, theme);
  } catch {
    // The preference is only a convenience; the theme itself has switched.
  }
}

/** The page's local storage, or null where touching it throws. */
export function pageStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
