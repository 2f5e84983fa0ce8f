// The chemistry's part of the application's wiring: the library is loaded in
// its worker 300 ms after the root mounts (a failure waits for the first real
// use), and Escape cancels work that waits for the library.
import { useEffect } from 'preact/hooks';
import type { Chemistry } from './chemistry';
import { useChemistry } from './context';

/** Milliseconds after mounting at which the library starts loading. */
export const warmUpDelayMs = 300;

export function useChemistryWiring(): void {
  const chemistry = useChemistry();
  useEffect(() => (chemistry ? installChemistryWiring(window, chemistry) : undefined), [chemistry]);
}

export function installChemistryWiring(win: Window, chemistry: Chemistry): () => void {
  const timer = win.setTimeout(() => void chemistry.warmUp(), warmUpDelayMs);
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') chemistry.cancelWork();
  };
  win.addEventListener('keydown', onKey, true);
  return () => {
    win.clearTimeout(timer);
    win.removeEventListener('keydown', onKey, true);
  };
}
