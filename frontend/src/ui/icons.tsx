import type { JSX } from 'preact';
import { arrowHead, bondHash, bondLines, bondWave, bondWedge, sunRays } from './icon_paths';

// The curved arrows share one arc; their heads sit on its end, along its tangent there.
const arcPath = 'M3.5 15 Q9 2.5 15.5 12.5';
const arcTip = [16.1, 13.5] as const;
const arcDirection = [6.5, 10] as const;

/** Bars of the align icons: a guide line and two bars of different length laid along it. */
function alignDrawing(axis: 'x' | 'y', at: 'start' | 'middle' | 'end'): JSX.Element {
  const guide = { start: 3.5, middle: 10, end: 16.5 }[at];
  const bars = [11, 7].map((length, i) => {
    const from = at === 'start' ? 5.5 : at === 'end' ? 14.5 - length : 10 - length / 2;
    const across = i === 0 ? 5 : 11.6;
    return axis === 'x' ? (
      <rect key={i} x={from} y={across} width={length} height={3.4} rx={1} />
    ) : (
      <rect key={i} x={across} y={from} width={3.4} height={length} rx={1} />
    );
  });
  const guidePath = axis === 'x' ? `M${guide} 2.5 V17.5` : `M2.5 ${guide} H17.5`;
  return (
    <>
      <path d={guidePath} />
      {bars}
    </>
  );
}

/** The named drawings of the icon set, in the set's order, each in a 20 by 20 box. */
export const iconSet = {
  select: <path d="M5 3.5 V15.6 L8.4 12.5 L10.7 17.2 L12.8 16.2 L10.5 11.6 L15 11.4 Z" fill="currentColor" />,
  chain: <path d="M2.5 13 L6.25 7 L10 13 L13.75 7 L17.5 13" />,
  eraser: <path d="M11.6 3.4 L16.6 8.4 L10.2 14.8 L5.2 9.8 Z M8.4 6.6 L13.4 11.6 M4 16.8 H16" />,
  text: <path d="M4.5 6 V4 H15.5 V6 M10 4 V16 M7.5 16 H12.5" />,
  hand: (
    <path d="M6.6 10.6 V5.6 a1.1 1.1 0 0 1 2.2 0 V9.5 M8.8 9.5 V4.1 a1.1 1.1 0 0 1 2.2 0 V9.5 M11 9.5 V4.6 a1.1 1.1 0 0 1 2.2 0 V9.5 M13.2 9.8 V6.6 a1.1 1.1 0 0 1 2.2 0 V12.4 C15.4 15.4 13.4 17.5 10.6 17.5 H10.1 C8.3 17.5 7.2 16.8 6.2 15.6 L3.7 12.3 a1.2 1.2 0 0 1 1.8 -1.6 L6.6 11.8 V10.6" />
  ),
  arrow: <path d="M3.5 10 H16.5 M12 5.5 L16.5 10 L12 14.5" />,
  search: (
    <>
      <circle cx={9} cy={9} r={5} />
      <path d="M12.6 12.6 L16.5 16.5" />
    </>
  ),
  sun: (
    <>
      <circle cx={10} cy={10} r={3.2} />
      <path d={sunRays(5.6, 7.4)} />
    </>
  ),
  moon: <path d="M15.6 12.4 A6.2 6.2 0 1 1 8 4.3 A4.9 4.9 0 0 0 15.6 12.4 Z" />,
  panelLeft: (
    <>
      <rect x={2.75} y={4} width={14.5} height={12} rx={2.5} />
      <path d="M7.5 4 V16" />
    </>
  ),
  panelRight: (
    <>
      <rect x={2.75} y={4} width={14.5} height={12} rx={2.5} />
      <path d="M12.5 4 V16" />
    </>
  ),
  plus: <path d="M10 4.5 V15.5 M4.5 10 H15.5" />,
  minus: <path d="M4.5 10 H15.5" />,
  copy: (
    <>
      <rect x={7} y={7} width={9.5} height={9.5} rx={2} />
      <path d="M13 7 V5.5 a2 2 0 0 0 -2 -2 H5.5 a2 2 0 0 0 -2 2 V11 a2 2 0 0 0 2 2 H7" />
    </>
  ),
  check: <path d="M4.5 10.5 L8.3 14 L15.5 6" />,
  pencil: <path d="M13.3 3.8 L16.2 6.7 L7.5 15.4 L3.8 16.2 L4.6 12.5 Z M11.6 5.5 L14.5 8.4" />,
  trash: <path d="M3.8 6 H16.2 M8 6 V4.2 H12 V6 M5.4 6 L6.2 16.1 a1 1 0 0 0 1 0.9 H12.8 a1 1 0 0 0 1 -0.9 L14.6 6 M8.6 9 V14 M11.4 9 V14" />,
  repeat: <path d="M7.2 3.8 Q3.9 10 7.2 16.2 M12.8 3.8 Q16.1 10 12.8 16.2 M2.4 10 H4.9 M15.1 10 H17.6" />,
  bookmark: <path d="M6 3.5 H14 a1 1 0 0 1 1 1 V16.5 L10 13 L5 16.5 V4.5 a1 1 0 0 1 1 -1 Z" />,
  close: <path d="M5.5 5.5 L14.5 14.5 M14.5 5.5 L5.5 14.5" />,
  chevronDown: <path d="M6 8 L10 12 L14 8" />,
  flipH: (
    <>
      <path d="M10 2.5 V17.5" stroke-dasharray="2 2" />
      <path d="M7.5 5.5 V14.5 H3 Z M12.5 5.5 V14.5 H17 Z" />
    </>
  ),
  flipV: (
    <>
      <path d="M2.5 10 H17.5" stroke-dasharray="2 2" />
      <path d="M5.5 7.5 H14.5 V3 Z M5.5 12.5 H14.5 V17 Z" />
    </>
  ),
  rotateCW: <path d="M15.2 13 A6 6 0 1 1 15.2 7 M15.76 3.85 L15.2 7 L12.19 5.91" />,
  rotateCCW: <path d="M4.8 13 A6 6 0 1 0 4.8 7 M4.24 3.85 L4.8 7 L7.81 5.91" />,
  sparkle: (
    <path d="M8.5 5 Q9 10.5 14.5 11 Q9 11.5 8.5 17 Q8 11.5 2.5 11 Q8 10.5 8.5 5 Z M15 2.4 Q15.2 4.6 17.4 4.8 Q15.2 5 15 7.2 Q14.8 5 12.6 4.8 Q14.8 4.6 15 2.4 Z" />
  ),
  layers: <path d="M10 3 L17 6.8 L10 10.6 L3 6.8 Z M3 10 L10 13.8 L17 10 M3 13.2 L10 17 L17 13.2" />,
  grid: (
    <>
      <rect x={3.5} y={3.5} width={5.5} height={5.5} rx={1.5} />
      <rect x={11} y={3.5} width={5.5} height={5.5} rx={1.5} />
      <rect x={3.5} y={11} width={5.5} height={5.5} rx={1.5} />
      <rect x={11} y={11} width={5.5} height={5.5} rx={1.5} />
    </>
  ),
  table: (
    <>
      <rect x={2.5} y={3} width={3.6} height={3.6} rx={0.8} />
      <rect x={13.9} y={3} width={3.6} height={3.6} rx={0.8} />
      <rect x={2.5} y={8.2} width={15} height={3.6} rx={0.8} />
      <path d="M7.5 8.2 V11.8 M12.5 8.2 V11.8" />
      <rect x={5.5} y={14.2} width={9} height={2.6} rx={0.8} />
    </>
  ),
  export: <path d="M10 12.5 V3.5 M6.5 7 L10 3.5 L13.5 7 M4 11 V15 a1.5 1.5 0 0 0 1.5 1.5 H14.5 a1.5 1.5 0 0 0 1.5 -1.5 V11" />,
  command: (
    <path d="M7.5 7.5 V5.25 A2.25 2.25 0 1 0 5.25 7.5 H14.75 A2.25 2.25 0 1 0 12.5 5.25 V14.75 A2.25 2.25 0 1 0 14.75 12.5 H5.25 A2.25 2.25 0 1 0 7.5 14.75 Z" />
  ),
  warning: <path d="M10 3.2 L17.5 16.3 H2.5 Z M10 8 V11.6 M10 14 V14.05" />,
  fit: <path d="M3.5 7.5 V3.5 H7.5 M12.5 3.5 H16.5 V7.5 M16.5 12.5 V16.5 H12.5 M7.5 16.5 H3.5 V12.5" />,
  bondSingle: <path d={bondLines([0])} />,
  bondDouble: <path d={bondLines([-1.5, 1.5])} />,
  bondTriple: <path d={bondLines([-2.6, 0, 2.6], 0.06)} />,
  bondWedge: <path d={bondWedge(1.9)} fill="currentColor" />,
  bondHash: <path d={bondHash(5, 0.5, 2.3)} stroke-linecap="butt" />,
  bondWavy: <path d={bondWave(4, 2.6)} />,
  bondBold: <path d={bondLines([0])} stroke-width={3.6} stroke-linecap="butt" />,
  arrowForward: (
    <>
      <path d="M3 10 H13.5" />
      <path d="M17 10 L12.6 7.4 V12.6 Z" fill="currentColor" />
    </>
  ),
  arrowEquilibrium: <path d="M3 8 H17 L13.5 5 M17 12 H3 L6.5 15" />,
  arrowResonance: <path d="M3.5 10 H16.5 M6.5 7 L3.5 10 L6.5 13 M13.5 7 L16.5 10 L13.5 13" />,
  arrowRetro: <path d="M3 7.8 H14 M3 12.2 H14 M11.5 4.5 L16.8 10 L11.5 15.5" />,
  arrowDashed: (
    <>
      <path d="M3 10 H15" stroke-dasharray="2.2 2" />
      <path d="M12.8 6.5 L16.5 10 L12.8 13.5" />
    </>
  ),
  arrowCurved: (
    <>
      <path d={arcPath} />
      <path d={arrowHead(arcTip, arcDirection[0], arcDirection[1], 4, 2.2, 'both')} fill="currentColor" />
    </>
  ),
  arrowFishhook: <path d={`${arcPath} ${arrowHead(arcTip, arcDirection[0], arcDirection[1], 4.4, 2.6, 'one')}`} />,
  bracket: <path d="M7 3.5 H4.5 V16.5 H7 M13 3.5 H15.5 V16.5 H13" />,
  marquee: <rect x={3} y={4} width={14} height={12} rx={2.5} stroke-dasharray="2.5 2.2" />,
  lasso: (
    <>
      <ellipse cx={10} cy={8.5} rx={7} ry={5} stroke-dasharray="2.5 2.2" />
      <path d="M6.4 12.7 Q5.2 15.6 7.6 17.2" />
    </>
  ),
  alignLeft: alignDrawing('x', 'start'),
  alignCenter: alignDrawing('x', 'middle'),
  alignRight: alignDrawing('x', 'end'),
  alignTop: alignDrawing('y', 'start'),
  alignMiddle: alignDrawing('y', 'middle'),
  alignBottom: alignDrawing('y', 'end'),
  distributeX: (
    <>
      <path d="M3.5 2.5 V17.5 M16.5 2.5 V17.5" />
      <rect x={7.5} y={5.5} width={5} height={9} rx={1} />
    </>
  ),
  distributeY: (
    <>
      <path d="M2.5 3.5 H17.5 M2.5 16.5 H17.5" />
      <rect x={5.5} y={7.5} width={9} height={5} rx={1} />
    </>
  ),
  orbital: (
    <>
      <path d="M10 10 C6 6.5 6.8 2.5 10 2.5 C13.2 2.5 14 6.5 10 10 Z" fill="currentColor" fill-opacity={0.35} />
      <path d="M10 10 C6 13.5 6.8 17.5 10 17.5 C13.2 17.5 14 13.5 10 10 Z" />
    </>
  ),
  flipCurve: (
    <>
      <path d="M3.5 9 Q10 1.5 16.5 9" />
      <path d="M3.5 11 Q10 18.5 16.5 11" stroke-dasharray="2 2.2" />
    </>
  ),
} satisfies Record<string, JSX.Element>;

export type IconName = keyof typeof iconSet;

/** The icon names, in the set's order. */
export const iconNames = Object.keys(iconSet) as IconName[];

export function isIconName(name: string): name is IconName {
  return Object.prototype.hasOwnProperty.call(iconSet, name);
}
