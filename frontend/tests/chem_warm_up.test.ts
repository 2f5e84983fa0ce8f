// The chemistry library's warm-up, which the page's start does not wait for:
// it comes after its delay and in a quiet moment. A scripted window decides
// when frames, idle periods and timers come.
import { describe, expect, it } from 'vitest';
import type { Chemistry } from '../src/chem/chemistry';
import { installChemistryWiring, warmUpDelayMs, warmUpIdleWaitMs, type WiringWindow } from '../src/chem/wiring';

interface Pending {
  kind: 'frame' | 'idle' | 'timer';
  id: number;
  work: () => void;
  ms: number;
}

/** The part of a window the scripted one plays. */
interface IdleHost {
  setTimeout(work: () => void, ms: number): number;
  clearTimeout(id: number): void;
  requestAnimationFrame?(work: () => void): number;
  cancelAnimationFrame?(id: number): void;
  requestIdleCallback?(work: () => void, options: { timeout: number }): number;
  cancelIdleCallback?(id: number): void;
}

/** A window whose frames, idle periods and timers run only when the test says so. */
class ScriptedWindow implements IdleHost {
  private next = 1;
  pending: Pending[] = [];
  now = 0;
  constructor(readonly has: { frames: boolean; idle: boolean }) {
    if (!has.frames) {
      delete (this as Partial<IdleHost>).requestAnimationFrame;
      delete (this as Partial<IdleHost>).cancelAnimationFrame;
    }
    if (!has.idle) {
      delete (this as Partial<IdleHost>).requestIdleCallback;
      delete (this as Partial<IdleHost>).cancelIdleCallback;
    }
  }
  private add(kind: Pending['kind'], work: () => void, ms = 0): number {
    const id = this.next++;
    this.pending.push({ kind, id, work, ms: this.now + ms });
    return id;
  }
  private drop(kind: Pending['kind'], id: number): void {
    this.pending = this.pending.filter((p) => !(p.kind === kind && p.id === id));
  }
  setTimeout = (work: () => void, ms: number) => this.add('timer', work, ms);
  clearTimeout = (id: number) => this.drop('timer', id);
  requestAnimationFrame? = (work: () => void) => this.add('frame', work);
  cancelAnimationFrame? = (id: number) => this.drop('frame', id);
  requestIdleCallback? = (work: () => void, options: { timeout: number }) => this.add('idle', work, options.timeout);
  cancelIdleCallback? = (id: number) => this.drop('idle', id);
  addEventListener = () => {};
  removeEventListener = () => {};

  /** Runs what waits for a frame, or for an idle period. */
  run(kind: 'frame' | 'idle'): void {
    const due = this.pending.filter((p) => p.kind === kind);
    this.pending = this.pending.filter((p) => p.kind !== kind);
    for (const p of due) p.work();
  }
  /** Moves the clock on, running the timers (and idle waits) that fall due, in order. */
  advance(ms: number): void {
    const until = this.now + ms;
    for (;;) {
      const due = this.pending.filter((p) => p.kind !== 'frame' && p.ms <= until).sort((a, b) => a.ms - b.ms)[0];
      if (!due) break;
      this.pending = this.pending.filter((p) => p !== due);
      this.now = due.ms;
      due.work();
    }
    this.now = until;
  }
}

type Step = ['frame' | 'idle'] | ['advance', number];

function play(host: ScriptedWindow, steps: Step[]): void {
  for (const step of steps) {
    if (step[0] === 'advance') host.advance(step[1]);
    else host.run(step[0]);
  }
}

describe('the chemistry library warm-up', () => {
  function wired(has: { frames: boolean; idle: boolean }) {
    const host = new ScriptedWindow(has);
    let warmUps = 0;
    const chemistry = { warmUp: () => (warmUps++, Promise.resolve()), cancelWork: () => {} } as unknown as Chemistry;
    const remove = installChemistryWiring(host as unknown as WiringWindow, chemistry);
    return { host, remove, warmUps: () => warmUps };
  }

  it('starts after its delay, in the first idle period after it', () => {
    const { host, warmUps } = wired({ frames: true, idle: true });
    play(host, [['frame'], ['idle'], ['advance', warmUpDelayMs - 1], ['idle']]);
    expect(warmUps(), 'before the delay').toBe(0);
    host.advance(1);
    expect(warmUps(), 'the delay passed, the page busy').toBe(0);
    host.run('idle');
    expect(warmUps()).toBe(1);
  });

  it('starts when the page stays busy, after the longest wait', () => {
    const { host, warmUps } = wired({ frames: true, idle: true });
    host.advance(warmUpDelayMs + warmUpIdleWaitMs - 1);
    expect(warmUps()).toBe(0);
    host.advance(1);
    expect(warmUps()).toBe(1);
  });

  it('starts after its delay where there are no idle callbacks', () => {
    const { host, warmUps } = wired({ frames: true, idle: false });
    host.advance(warmUpDelayMs - 1);
    expect(warmUps()).toBe(0);
    host.advance(1);
    expect(warmUps()).toBe(1);
  });

  it.each([
    ['during the delay', warmUpDelayMs - 1],
    ['while it waits for an idle period', warmUpDelayMs + 1],
  ])('does not start when the wiring goes %s', (_, ms) => {
    const { host, remove, warmUps } = wired({ frames: true, idle: true });
    host.advance(ms);
    remove();
    play(host, [['idle'], ['advance', 10 * warmUpIdleWaitMs]]);
    expect(warmUps()).toBe(0);
  });
});
