import { IconBox } from './Icon';
import { ringGeometry } from './ring_geometry';

/** A drawn ring of `sides` sides, with inner lines when aromatic. */
export function RingIcon({ sides, aromatic = false, size = 20 }: { sides: number; aromatic?: boolean; size?: number }) {
  const ring = ringGeometry(sides, aromatic);
  return (
    <IconBox size={size}>
      <polygon points={ring.points} />
      {ring.inner.map(([x1, y1, x2, y2], i) => (
        <line key={i} x1={x1} y1={y1} x2={x2} y2={y2} />
      ))}
      {ring.label !== null && (
        <text x={10} y={12.6} text-anchor="middle" font-size={7.5} font-weight={700} fill="currentColor" stroke="none">
          {ring.label}
        </text>
      )}
    </IconBox>
  );
}
