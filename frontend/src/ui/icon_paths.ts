// Path texts of the icons that are easier to compute than to write out: rays,
// the diagonal bond family and arrow heads. Numbers carry two decimals.

type Point = readonly [number, number];

const n2 = (value: number) => String(Math.round(value * 100) / 100);
const at = ([x, y]: Point) => `${n2(x)} ${n2(y)}`;
const line = (a: Point, b: Point) => `M${at(a)} L${at(b)}`;

/** The sun's eight rays between two radii round (10, 10). */
export function sunRays(inner: number, outer: number): string {
  const rays: string[] = [];
  for (let k = 0; k < 8; k++) {
    const angle = (k * Math.PI) / 4;
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    rays.push(line([10 + inner * c, 10 + inner * s], [10 + outer * c, 10 + outer * s]));
  }
  return rays.join(' ');
}

// The bond icons share one diagonal, rising from lower left to upper right.
const start: Point = [4.5, 15.5];
const end: Point = [15.5, 4.5];
const across: Point = [Math.SQRT1_2, Math.SQRT1_2];

function shifted([x, y]: Point, by: number): Point {
  return [x + across[0] * by, y + across[1] * by];
}

function along(t: number): Point {
  return [start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t];
}

/** Parallel diagonals at the given offsets across the bond, each shortened at both ends. */
export function bondLines(offsets: readonly number[], inset = 0): string {
  return offsets.map((offset) => line(shifted(along(inset), offset), shifted(along(1 - inset), offset))).join(' ');
}

/** The filled wedge: a point at the start, `half` to each side at the end. */
export function bondWedge(half: number): string {
  return `M${at(start)} L${at(shifted(end, -half))} L${at(shifted(end, half))} Z`;
}

/** Hash strokes across the diagonal, growing from `from` to `to` half-lengths. */
export function bondHash(count: number, from: number, to: number): string {
  const strokes: string[] = [];
  for (let i = 0; i < count; i++) {
    const t = (i + 0.5) / count;
    const half = from + ((to - from) * i) / (count - 1);
    const centre = along(t);
    strokes.push(line(shifted(centre, -half), shifted(centre, half)));
  }
  return strokes.join(' ');
}

/** A wave along the diagonal: `waves` quadratic curves bulging `depth` to alternate sides. */
export function bondWave(waves: number, depth: number): string {
  let path = `M${at(start)}`;
  for (let i = 0; i < waves; i++) {
    const control = shifted(along((i + 0.5) / waves), i % 2 === 0 ? depth : -depth);
    path += ` Q${at(control)} ${at(along((i + 1) / waves))}`;
  }
  return path;
}

/** An arrow head at `tip` pointing along (dx, dy): both barbs, or only the one on the left of the shaft. */
export function arrowHead(tip: Point, dx: number, dy: number, length: number, half: number, barbs: 'both' | 'one'): string {
  const norm = Math.hypot(dx, dy) || 1;
  const [ux, uy] = [dx / norm, dy / norm];
  const base: Point = [tip[0] - ux * length, tip[1] - uy * length];
  const left: Point = [base[0] + uy * half, base[1] - ux * half];
  const right: Point = [base[0] - uy * half, base[1] + ux * half];
  return barbs === 'both' ? `M${at(left)} L${at(tip)} L${at(right)} Z` : line(tip, left);
}
