// The ring icon's polygon, in the icons' 20 by 20 box.

export interface RingGeometry {
  /** The vertices as an SVG points list, two decimals each. */
  points: string;
  /** Inner lines of an aromatic ring: [x1, y1, x2, y2] texts. */
  inner: (readonly [string, string, string, string])[];
  /** The ring size shown inside rings of seven and more that are not aromatic. */
  label: string | null;
}

const fixed = (value: number) => value.toFixed(2);

export function ringGeometry(sides: number, aromatic: boolean): RingGeometry {
  const triangle = sides === 3;
  const radius = triangle ? 7.4 : 7;
  const innerRadius = triangle ? 4.8 : 4.4;
  const cx = 10;
  const cy = triangle ? 11.2 : 10;
  // A vertex on top for odd rings and the hexagon; a flat top edge for the other even rings.
  const first = sides % 2 === 1 || sides === 6 ? -Math.PI / 2 : -Math.PI / 2 + Math.PI / sides;
  const vertex = (k: number, r: number) => {
    const angle = first + (k * 2 * Math.PI) / sides;
    return [cx + r * Math.cos(angle), cy + r * Math.sin(angle)] as const;
  };

  const points = Array.from({ length: sides }, (_, k) => vertex(k, radius).map(fixed).join(',')).join(' ');

  const inner: RingGeometry['inner'] = [];
  if (aromatic) {
    for (let k = 0; k < sides; k += 2) {
      const [ax, ay] = vertex(k, innerRadius);
      const [bx, by] = vertex((k + 1) % sides, innerRadius);
      const [mx, my] = [(ax + bx) / 2, (ay + by) / 2];
      const keep = 0.72;
      inner.push([
        fixed(mx + (ax - mx) * keep),
        fixed(my + (ay - my) * keep),
        fixed(mx + (bx - mx) * keep),
        fixed(my + (by - my) * keep),
      ]);
    }
  }

  return { points, inner, label: sides >= 7 && !aromatic ? String(sides) : null };
}
