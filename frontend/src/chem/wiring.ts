// The chemistry's part of the application's wiring: the library is loaded in
// its worker 300 ms after the root mounts, in the first quiet moment after
// that (a failure waits for the first real use), and Escape cancels work that
// waits for the library.
import { useEffect } from 'preact/hooks';
import type { Chemistry } from './chemistry';
import { useChemistry } from './context';

/** Milliseconds after mounting at which the library starts loading. */
export const warmUpDelayMs = 300;

/**
 * How long the load then waits at most for the page to be idle. Reading the
 * library's script takes a processor for a good part of a second; started
 * while the first clicks are handled and drawn, it would slow them down.
 */
export const warmUpIdleWaitMs = 2000;

export function useChemistryWiring(): void {
  const chemistry = useChemistry();
  useEffect(() => (chemistry ? installChemistryWiring(window, chemistry) : undefined), [chemistry]);
}

/** The part of a window the wiring uses. */
export type WiringWindow = Pick<Window, 'setTimeout' | 'clearTimeout' | 'addEventListener' | 'removeEventListener'> &
  Partial<Pick<Window, 'requestIdleCallback' | 'cancelIdleCallback'>>;

export function installChemistryWiring(win: WiringWindow, chemistry: Chemistry): () => void {
  let cancelIdle = () => {};
  const timer = win.setTimeout(() => {
    if (typeof win.requestIdleCallback === 'function') {
      const idle = win.requestIdleCallback(() => void chemistry.warmUp(), { timeout: warmUpIdleWaitMs });
      cancelIdle = () => win.cancelIdleCallback?.(idle);
    } else {
      void chemistry.warmUp();
    }
  }, warmUpDelayMs);
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') chemistry.cancelWork();
  };
  win.addEventListener('keydown', onKey, true);
  return () => {
    win.clearTimeout(timer);
    cancelIdle();
    win.removeEventListener('keydown', onKey, true);
  };
}
