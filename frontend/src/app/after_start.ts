// Work that the page's start does not wait for (the compositing probe, the
// chemistry library): it runs once the page has a quiet moment, so that it
// never competes with loading the engine, the first render or the first
// clicks for the processor.

/** The part of a window these helpers use. */
export interface IdleHost {
  setTimeout(work: () => void, ms: number): number;
  clearTimeout(id: number): void;
  requestAnimationFrame?(work: () => void): number;
  cancelAnimationFrame?(id: number): void;
  requestIdleCallback?(work: () => void, options: { timeout: number }): number;
  cancelIdleCallback?(id: number): void;
}

/** How long work waits for a quiet moment at most. */
export const idleWaitMs = 2000;

/**
 * Runs `work` once, in the page's next idle period (between frames, with no
 * input waiting), or after `timeoutMs` whatever happens; a task of its own
 * where the browser has no idle callbacks. Answers the cancellation.
 */
export function whenIdle(host: IdleHost, work: () => void, timeoutMs = idleWaitMs): () => void {
  if (typeof host.requestIdleCallback === 'function') {
    const id = host.requestIdleCallback(() => work(), { timeout: timeoutMs });
    return () => host.cancelIdleCallback?.(id);
  }
  const id = host.setTimeout(work, 0);
  return () => host.clearTimeout(id);
}

/**
 * Runs `work` once, after the next frame has been produced and then in an
 * idle period, or after `timeoutMs` whatever happens (a hidden page produces
 * no frames). Answers the cancellation.
 */
export function afterFirstFrame(host: IdleHost, work: () => void, timeoutMs = idleWaitMs): () => void {
  let done = false;
  let cancelIdle = () => {};
  let frame: number | null = null;
  const run = () => {
    if (done) return;
    cancel();
    work();
  };
  const fallback = host.setTimeout(run, timeoutMs);
  const cancel = () => {
    done = true;
    host.clearTimeout(fallback);
    if (frame !== null) host.cancelAnimationFrame?.(frame);
    cancelIdle();
  };
  if (typeof host.requestAnimationFrame === 'function') {
    frame = host.requestAnimationFrame(() => {
      frame = null;
      if (!done) cancelIdle = whenIdle(host, run, timeoutMs);
    });
  } else {
    cancelIdle = whenIdle(host, run, timeoutMs);
  }
  return cancel;
}
