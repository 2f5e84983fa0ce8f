// The library's layouts, read back and checked: every layout keeps the
// configurations it was given, is mended where the library drew them
// otherwise, and is laid out again by CoordGen where it is tangled. Plain
// JavaScript, so that the worker, the tests and the interop check run the
// very same code.
import { coordGenPoints } from './coordgen.js';
import { layOutInPieces, pieceAtoms } from './pieces.js';
import { moleculeFromRecord, recordFromMolecule } from './records.js';

// --- Layouts that keep every configuration -----------------------------------------
//
// The library's layout knows the configurations it was given, but in some
// rings (macrocycles, bridged systems) its coordinates draw a double bond the
// other way, and nothing in the library says so. Every layout is therefore
// read back as a new drawing and compared with the configurations it had to
// keep; a layout that changed one is tried again, and what cannot be drawn is
// counted on the record ("undrawnBonds", "undrawnCentres") for the editor to
// refuse or report. Never a silent change.

const parityKnown = (p) => p === 1 || p === 2;

/**
 * The configurations to keep: the parities of stereo centres by atom index,
 * and the double bonds by bond index, each either with its parity or, where
 * the geometry is stated outright, as {p, q, cis}: neighbour p of the bond's
 * first atom lies on the same side as neighbour q of its second (cis) or on
 * the other. `stated` replaces the library's own double-bond parities.
 */
export function configurationsOf(ocl, mol, stated = null) {
  mol.ensureHelperArrays(ocl.Molecule.cHelperParities);
  const atoms = new Map();
  const bonds = new Map();
  for (let i = 0; i < mol.getAllAtoms(); i++) {
    const p = mol.getAtomParity(i);
    if (parityKnown(p)) atoms.set(i, p);
  }
  if (stated) {
    for (const [j, geometry] of stated) bonds.set(j, geometry);
  } else {
    for (let j = 0; j < mol.getAllBonds(); j++) {
      const p = mol.getBondParity(j);
      if (parityKnown(p) && mol.getBondOrder(j) === 2) bonds.set(j, p);
    }
  }
  return { atoms, bonds };
}

/**
 * The geometry of every double bond as the molecule's own coordinates (a
 * drawing, or 3-D) give it, as stated geometries (see `configurationsOf`):
 * the library misreads a geometry marked on a hydrogen atom, so it is read
 * here from the coordinates. Bonds of small rings and of aromatic ones,
 * bonds left open, and bonds whose neighbours lie on their line are not
 * stated.
 */
export function geometriesOf(ocl, mol) {
  mol.ensureHelperArrays(ocl.Molecule.cHelperRings);
  const out = new Map();
  const point = (i) => [mol.getAtomX(i), mol.getAtomY(i), mol.getAtomZ(i)];
  const aromatic = largeAromaticBonds(ocl, mol, ringDoubleBonds(mol));
  for (let j = 0; j < mol.getAllBonds(); j++) {
    if (mol.getBondOrder(j) !== 2 || mol.isSmallRingBond(j) || aromatic.has(j) || mol.getBondType(j) === ocl.Molecule.cBondTypeCross) continue;
    const a = mol.getBondAtom(0, j), b = mol.getBondAtom(1, j);
    const A = point(a), B = point(b);
    const axis = [0, 1, 2].map((k) => B[k] - A[k]);
    const length2 = axis.reduce((sum, v) => sum + v * v, 0) || 1;
    // A neighbour's offset across the bond's axis.
    const across = (X, from) => {
      const d = [0, 1, 2].map((k) => X[k] - from[k]);
      const t = d.reduce((sum, v, k) => sum + v * axis[k], 0) / length2;
      return d.map((v, k) => v - t * axis[k]);
    };
    // A neighbour of each end that lies off the bond's line (as `drawnSide`
    // sees it), heavy atoms first: where the heavy neighbour is drawn on the
    // line, a drawn hydrogen gives the geometry.
    const neighbour = (end, other, from) => {
      const found = [];
      for (let k = 0; k < mol.getAllConnAtoms(end); k++) {
        const n = mol.getConnAtom(end, k);
        if (n !== other) found.push(n);
      }
      found.sort((x, y) => Number(mol.getAtomicNo(x) === 1) - Number(mol.getAtomicNo(y) === 1));
      for (const n of found) {
        const X = point(n);
        const reach = Math.hypot(...[0, 1, 2].map((k) => X[k] - from[k]));
        const u = across(X, from);
        if (reach > 0 && Math.hypot(...u) >= 0.1 * reach) return [n, u];
      }
      return [-1, null];
    };
    const [p, u] = neighbour(a, b, A), [q, v] = neighbour(b, a, B);
    if (p < 0 || q < 0) continue;
    const dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const size = Math.hypot(...u) * Math.hypot(...v);
    if (size < 1e-9 || Math.abs(dot) < 1e-3 * size) continue;
    out.set(j, { a, p, q, cis: dot > 0 });
  }
  return out;
}

/**
 * Which side of a double bond drawn from A to B a neighbour P of its end
 * `from` (A or B) lies on: 1 or -1, or 0 when it lies on the bond's line or
 * so near it (within about six degrees) that a reader sees no side. The one
 * judgement of the layout check and of the SMILES writer's marks.
 */
export function drawnSide(A, B, from, P) {
  const dx = B.x - A.x, dy = B.y - A.y;
  const ux = P.x - from.x, uy = P.y - from.y;
  const sine = (dx * uy - dy * ux) / (Math.hypot(dx, dy) * Math.hypot(ux, uy) || 1);
  return Math.abs(sine) < 0.1 ? 0 : Math.sign(sine);
}

// Whether a double bond's neighbours p (of a) and q (of b) are drawn on the
// same side of it; null when either shows no side (see `drawnSide`).
function drawnCis(record, a, b, p, q) {
  const A = record.atoms[a], B = record.atoms[b], P = record.atoms[p], Q = record.atoms[q];
  if (!A || !B || !P || !Q) return null;
  const sp = drawnSide(A, B, A, P), sq = drawnSide(A, B, B, Q);
  if (sp === 0 || sq === 0) return null;
  return sp === sq;
}

// Whether a record draws a double bond as stated. The geometry is read, as
// other programs read it, from the heavy neighbours where there are some (a
// stated hydrogen's partner on the same end lies on the other side); a
// neighbour on the bond's line tells nothing, and the end's other one is
// taken instead.
function drawsStated(drawn, record, j, stated) {
  const a = drawn.getBondAtom(0, j), b = drawn.getBondAtom(1, j);
  const [pa, qb] = stated.a === a ? [stated.p, stated.q] : [stated.q, stated.p];
  const choices = (end, other, first) => {
    const out = [];
    for (let k = 0; k < drawn.getAllConnAtoms(end); k++) {
      const n = drawn.getConnAtom(end, k);
      if (n !== other) out.push([n, n !== first]);
    }
    const light = (n) => (drawn.getAtomicNo(n) === 1 ? 1 : 0);
    return out.sort((x, y) => light(x[0]) - light(y[0]) || Number(x[1]) - Number(y[1]));
  };
  for (const [p, turnP] of choices(a, b, pa)) {
    for (const [q, turnQ] of choices(b, a, qb)) {
      const cis = drawnCis(record, a, b, p, q);
      if (cis !== null) return cis === (stated.cis !== (turnP !== turnQ));
    }
  }
  return false;
}

// The atoms of each ring system (atoms joined by ring bonds), by atom.
function ringSystems(mol) {
  const system = new Map();
  for (let i = 0; i < mol.getAllAtoms(); i++) {
    if (system.has(i)) continue;
    const queue = [i];
    system.set(i, i);
    while (queue.length) {
      const atom = queue.pop();
      for (let k = 0; k < mol.getAllConnAtoms(atom); k++) {
        const next = mol.getConnAtom(atom, k);
        if (system.has(next) || !mol.isRingBond(mol.getConnBond(atom, k))) continue;
        system.set(next, i);
        queue.push(next);
      }
    }
  }
  return system;
}

/**
 * The configurations of `wanted` that a record draws otherwise: atom and bond
 * indices. The record must hold the molecule's atoms in the molecule's order.
 * Centres whose configuration only exists relative to others (a 1,4- or
 * 1,3-disubstituted ring: the library's parities of such centres depend on
 * the drawing) are the same molecule when every such centre of a ring
 * system reads the other way round at once.
 */
export function changedConfigurations(ocl, wanted, record) {
  const drawn = moleculeFromRecord(ocl, record);
  drawn.ensureHelperArrays(ocl.Molecule.cHelperParities);
  const atoms = [];
  const bonds = [];
  const relative = new Map();  // ring system -> {count, turned, atoms}
  const system = wanted.atoms.size ? ringSystems(drawn) : null;
  for (const [i, p] of wanted.atoms) {
    // An atom the text marks that is no stereocentre (a bridgehead held by
    // its rings, two like branches): the drawing rightly has none to show.
    if (i < drawn.getAllAtoms() && drawn.getAtomParity(i) === ocl.Molecule.cAtomParityNone) continue;
    const turned = i >= drawn.getAllAtoms() || drawn.getAtomParity(i) !== p;
    if (i < drawn.getAllAtoms() && drawn.isAtomParityPseudo(i) && parityKnown(drawn.getAtomParity(i))) {
      const key = system.get(i);
      const group = relative.get(key) ?? { count: 0, turned: [] };
      group.count++;
      if (turned) group.turned.push(i);
      relative.set(key, group);
    } else if (turned) {
      atoms.push(i);
    }
  }
  for (const group of relative.values()) if (group.turned.length < group.count) atoms.push(...group.turned);
  atoms.sort((x, y) => x - y);
  for (const [j, p] of wanted.bonds) {
    if (j >= drawn.getAllBonds()) {
      bonds.push(j);
    } else if (typeof p === 'object') {
      // A geometry stated for a bond that has none to give (two like
      // neighbours on one end, a ring of up to seven atoms) is no
      // configuration.
      if (drawn.getBondParity(j) === ocl.Molecule.cBondParityNone || drawn.isSmallRingBond(j)) continue;
      if (!drawsStated(drawn, record, j, p)) bonds.push(j);
    } else if (drawn.getBondParity(j) !== p) {
      bonds.push(j);
    }
  }
  return { atoms, bonds };
}

const changeCount = (changed) => changed.atoms.length + changed.bonds.length;

// The atoms reached from `start` without crossing `bond`; null when the bond is in a ring.
function sideOf(mol, bond, start) {
  const other = mol.getBondAtom(0, bond) === start ? mol.getBondAtom(1, bond) : mol.getBondAtom(0, bond);
  const seen = new Set([start]);
  const queue = [start];
  while (queue.length) {
    const atom = queue.pop();
    for (let k = 0; k < mol.getAllConnAtoms(atom); k++) {
      if (mol.getConnBond(atom, k) === bond) continue;
      const next = mol.getConnAtom(atom, k);
      if (next === other) return null;
      if (!seen.has(next)) {
        seen.add(next);
        queue.push(next);
      }
    }
  }
  return seen;
}

// Mirrors atoms across the line through two points.
function reflect(mol, atoms, p, q) {
  const dx = q.x - p.x, dy = q.y - p.y;
  const d2 = dx * dx + dy * dy || 1;
  for (const i of atoms) {
    const x = mol.getAtomX(i) - p.x, y = mol.getAtomY(i) - p.y;
    const t = (x * dx + y * dy) / d2;
    mol.setAtomX(i, p.x + 2 * t * dx - x);
    mol.setAtomY(i, p.y + 2 * t * dy - y);
  }
}

const at = (mol, i) => ({ x: mol.getAtomX(i), y: mol.getAtomY(i) });

// A double bond outside rings drawn the wrong way round: the smaller side of
// it is mirrored across the bond's own line, which turns that bond and no
// other configuration (wedges are drawn afresh afterwards).
function mirrorChainSides(mol, bonds) {
  let moved = false;
  for (const j of bonds) {
    if (mol.isRingBond(j)) continue;
    const a = mol.getBondAtom(0, j), b = mol.getBondAtom(1, j);
    const sideA = sideOf(mol, j, a), sideB = sideOf(mol, j, b);
    if (!sideA || !sideB) continue;
    reflect(mol, sideA.size <= sideB.size ? sideA : sideB, at(mol, a), at(mol, b));
    moved = true;
  }
  return moved;
}

// A double bond in a large ring drawn the wrong way round: a stretch of the
// ring that starts at one of its atoms is mirrored across the line from the
// bond's other atom to the first atom after the stretch, with everything that
// hangs on the stretch. The two ends stay, so every bond keeps its length;
// a stretch is kept only when it mends more than it breaks and puts no atom
// onto another.
function mirrorRingStretches(ocl, mol, wanted, changed) {
  let best = changeCount(changed);
  for (const j of [...changed.bonds]) {
    if (!changed.bonds.includes(j) || !mol.isRingBond(j)) continue;
    const ring = smallestRingThrough(mol, j);
    const n = ring ? ring.length : 0;
    if (n < 8) continue;
    const inRing = new Set(ring);
    // ring[0] and ring[1] are the bond's atoms; a stretch starts at either
    // and runs away from the other.
    const walks = [ring, [ring[1], ring[0], ...ring.slice(2).reverse()]];
    for (const walk of walks) {
      for (let len = 1; len <= n - 3; len++) {
        const stretch = walk.slice(1, 1 + len);
        const moving = hangingOn(mol, stretch, inRing);
        if (!moving) continue;
        const saved = [...moving].map((i) => [i, mol.getAtomX(i), mol.getAtomY(i)]);
        reflect(mol, moving, at(mol, walk[0]), at(mol, walk[1 + len]));
        mol.setStereoBondsFromParity();
        const now = changedConfigurations(ocl, wanted, recordFromMolecule(ocl, mol));
        if (changeCount(now) < best && !crowded(mol, moving)) {
          best = changeCount(now);
          changed = now;
          break;
        }
        for (const [i, x, y] of saved) {
          mol.setAtomX(i, x);
          mol.setAtomY(i, y);
        }
        mol.setStereoBondsFromParity();
      }
      if (!changed.bonds.includes(j)) break;
    }
  }
  return changed;
}

// The atoms of the smallest ring through a bond (the library keeps only rings
// of up to seven atoms) over the atoms `allowed` accepts, starting with the
// bond's two atoms; null when there is none.
function smallestRingThrough(mol, bond, allowed = () => true) {
  const a = mol.getBondAtom(0, bond), b = mol.getBondAtom(1, bond);
  if (!allowed(a) || !allowed(b)) return null;
  const from = new Map([[b, -1]]);
  const queue = [b];
  for (let q = 0; q < queue.length; q++) {
    const atom = queue[q];
    for (let k = 0; k < mol.getAllConnAtoms(atom); k++) {
      const next = mol.getConnAtom(atom, k);
      if (mol.getConnBond(atom, k) === bond || from.has(next) || !allowed(next)) continue;
      from.set(next, atom);
      if (next === a) {
        const path = [];
        for (let x = a; x !== -1; x = from.get(x)) path.push(x);
        // path runs a ... b; the ring is a, b, then b's way round back to a's neighbour.
        path.reverse().pop();
        return [a, ...path];
      }
      queue.push(next);
    }
  }
  return null;
}

// The stretch of ring atoms with every atom hanging on them outside the ring;
// null when something hanging on it reaches the rest of the ring another way.
function hangingOn(mol, stretch, ring) {
  const inStretch = new Set(stretch);
  const seen = new Set(stretch);
  const queue = [...stretch];
  while (queue.length) {
    const atom = queue.pop();
    for (let k = 0; k < mol.getAllConnAtoms(atom); k++) {
      const next = mol.getConnAtom(atom, k);
      if (seen.has(next)) continue;
      if (ring.has(next)) {
        if (inStretch.has(atom)) continue;  // the stretch's own neighbours in the ring stay
        return null;
      }
      seen.add(next);
      queue.push(next);
    }
  }
  return seen;
}

// Whether a moved atom now lies on another atom (closer than a third of a bond).
function crowded(mol, moved) {
  const n = mol.getAllAtoms();
  let sum = 0;
  for (let j = 0; j < mol.getAllBonds(); j++) {
    const p = at(mol, mol.getBondAtom(0, j)), q = at(mol, mol.getBondAtom(1, j));
    sum += Math.hypot(p.x - q.x, p.y - q.y);
  }
  const limit = (sum / Math.max(1, mol.getAllBonds())) / 3;
  for (const i of moved) {
    for (let k = 0; k < n; k++) {
      if (k === i || moved.has(k)) continue;
      if (Math.hypot(mol.getAtomX(i) - mol.getAtomX(k), mol.getAtomY(i) - mol.getAtomY(k)) < limit) return true;
    }
  }
  return false;
}

// --- Tangles ------------------------------------------------------------------------

/** The median of some numbers (the mean of the middle two for an even count); 0 for none. */
function median(values) {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((x, y) => x - y);
  const k = sorted.length >> 1;
  return sorted.length % 2 ? sorted[k] : (sorted[k - 1] + sorted[k]) / 2;
}

/**
 * The bond length a layout is judged by: the median length of the bonds
 * between heavy atoms, else of all bonds; 0 when there are none. (The
 * engine judges Clean Up by the same measure: `tanglesOf`.)
 */
function judgedBondLength(atoms, bonds) {
  const heavy = [], all = [];
  for (const bond of bonds) {
    const p = atoms[bond.a], q = atoms[bond.b];
    const length = Math.hypot(p.x - q.x, p.y - q.y);
    all.push(length);
    if (p.el !== 'H' && q.el !== 'H') heavy.push(length);
  }
  return median(heavy.length ? heavy : all);
}

// Which side of the line p -> q the point r lies on: 1, -1, or 0 when on it
// (within a hair of the bond length, so that touching ends do not count).
function side(p, q, r, hair) {
  const cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  return cross > hair ? 1 : cross < -hair ? -1 : 0;
}

/**
 * What makes a layout hard to read: pairs of bonds that share no atom and
 * whose lines cross, and pairs of atoms closer than 0.3 bond lengths (see
 * `judgedBondLength`).
 * Both are found through a grid of cells one bond long, so that a large
 * molecule costs about as much as its bonds.
 */
export function layoutFlaws(record) {
  const atoms = record.atoms ?? [];
  const bonds = (record.bonds ?? []).filter((b) => atoms[b.a] && atoms[b.b] && b.a !== b.b);
  const length = judgedBondLength(atoms, bonds);
  if (!(length > 0)) return { crossings: 0, close: 0 };
  const cell = (v) => Math.floor(v / length);
  const near = 0.3 * length;
  const hair = 1e-9 * length * length;

  let close = 0;
  const atomCells = new Map();
  atoms.forEach((a, i) => {
    const key = `${cell(a.x)},${cell(a.y)}`;
    const list = atomCells.get(key);
    if (list) list.push(i);
    else atomCells.set(key, [i]);
  });
  atoms.forEach((a, i) => {
    const cx = cell(a.x), cy = cell(a.y);
    for (let dx = -1; dx <= 1; dx++) {
      for (let dy = -1; dy <= 1; dy++) {
        for (const k of atomCells.get(`${cx + dx},${cy + dy}`) ?? []) {
          if (k > i && Math.hypot(atoms[k].x - a.x, atoms[k].y - a.y) < near) close++;
        }
      }
    }
  });

  // Each bond goes into every cell its bounding box touches; a pair is
  // tested once, in the first cell both share.
  let crossings = 0;
  const bondCells = new Map();
  const boxes = bonds.map((b) => {
    const p = atoms[b.a], q = atoms[b.b];
    return [cell(Math.min(p.x, q.x)), cell(Math.min(p.y, q.y)), cell(Math.max(p.x, q.x)), cell(Math.max(p.y, q.y))];
  });
  boxes.forEach(([x0, y0, x1, y1], j) => {
    for (let x = x0; x <= x1; x++) {
      for (let y = y0; y <= y1; y++) {
        const key = `${x},${y}`;
        const list = bondCells.get(key);
        if (list) list.push(j);
        else bondCells.set(key, [j]);
      }
    }
  });
  for (const [key, list] of bondCells) {
    const [x, y] = key.split(',').map(Number);
    for (let s = 0; s < list.length; s++) {
      for (let t = s + 1; t < list.length; t++) {
        const j = list[s], k = list[t];
        const bj = bonds[j], bk = bonds[k];
        if (bj.a === bk.a || bj.a === bk.b || bj.b === bk.a || bj.b === bk.b) continue;
        const [jx0, jy0] = boxes[j], [kx0, ky0] = boxes[k];
        if (Math.max(jx0, kx0) !== x || Math.max(jy0, ky0) !== y) continue;  // counted in an earlier cell
        const p = atoms[bj.a], q = atoms[bj.b], r = atoms[bk.a], u = atoms[bk.b];
        const s1 = side(p, q, r, hair), s2 = side(p, q, u, hair), s3 = side(r, u, p, hair), s4 = side(r, u, q, hair);
        if (s1 && s2 && s3 && s4 && s1 !== s2 && s3 !== s4) crossings++;
      }
    }
  }
  return { crossings, close };
}

/** Whether layout flaws `a` are fewer than `b`: crossings first, then atoms put onto others. */
export function fewerFlaws(a, b) {
  return a.crossings !== b.crossings ? a.crossings < b.crossings : a.close < b.close;
}


// --- The library's layout --------------------------------------------------------------

/**
 * Whether a molecule holds a cage or a bridged ring system (an atom in three
 * of its rings, or two rings that share three atoms or more): the only
 * molecules that the library's templates of polycyclic structures (adamantane,
 * cubane and the like) lay out.
 */
function hasCage(ocl, mol) {
  mol.ensureHelperArrays(ocl.Molecule.cHelperRings);
  const ringSet = mol.getRingSet();
  const rings = [];
  const count = new Map();
  for (let r = 0; r < ringSet.getSize(); r++) {
    const atoms = ringSet.getRingAtoms(r);
    for (const a of atoms) {
      const c = (count.get(a) ?? 0) + 1;
      if (c >= 3) return true;
      count.set(a, c);
    }
    rings.push(new Set(atoms));
  }
  for (let r = 0; r < rings.length; r++) {
    for (let s = r + 1; s < rings.length; s++) {
      let shared = 0;
      for (const a of rings[s]) if (rings[r].has(a)) shared++;
      if (shared >= 3) return true;
    }
  }
  return false;
}

/**
 * The library's layout. Its templates are read the first time they are used,
 * which takes a second; a molecule without a cage, which no template fits,
 * is laid out without them (the same coordinates, without the wait). A large
 * molecule is laid out in pieces (see pieces.js).
 */
function inventCoordinates(ocl, mol, invent) {
  const options = hasCage(ocl, mol) ? invent : { ...invent, skipDefaultTemplates: true };
  if (mol.getAllAtoms() > pieceAtoms && (invent.keepHydrogens || !hasHydrogenAtoms(mol)) && layOutInPieces(ocl, mol, options)) return;
  mol.inventCoordinates(options);
}

function hasHydrogenAtoms(mol) {
  for (let i = 0; i < mol.getAllAtoms(); i++) if (mol.getAtomicNo(i) === 1) return true;
  return false;
}

/** Layouts tried with other starting points before the drawing is mended by hand. */
const otherLayouts = [1, 2, 3, 4];

// The library's layout of a molecule laid out just now, tried again from
// other starting points and mended until it draws the configurations of
// `wanted` (or no try does better): the molecule, its record and what it
// still draws otherwise.
function keptLayout(ocl, mol, invent, wanted) {
  let record = recordFromMolecule(ocl, mol);
  let changed = changedConfigurations(ocl, wanted, record);
  // Seeds after the first cost as much again each; a huge molecule tries fewer.
  const tries = mol.getAllAtoms() > 400 ? otherLayouts.slice(0, 1) : otherLayouts;
  for (let k = 0; k < tries.length && changeCount(changed) > 0; k++) {
    const again = mol.getCompactCopy();
    inventCoordinates(ocl, again, { ...invent, seed: tries[k] });
    const other = recordFromMolecule(ocl, again);
    const otherChanged = changedConfigurations(ocl, wanted, other);
    if (changeCount(otherChanged) < changeCount(changed)) {
      mol = again;
      record = other;
      changed = otherChanged;
    }
  }
  return mended(ocl, { mol, record, changed }, wanted);
}

// A layout whose double bonds are drawn the wrong way round, mended by
// mirroring chain sides and ring stretches where that draws more of them right.
function mended(ocl, laid, wanted) {
  let { mol, record, changed } = laid;
  if (changed.bonds.length > 0 && mirrorChainSides(mol, changed.bonds)) {
    mol.setStereoBondsFromParity();
    const again = recordFromMolecule(ocl, mol);
    const againChanged = changedConfigurations(ocl, wanted, again);
    if (changeCount(againChanged) < changeCount(changed)) {
      record = again;
      changed = againChanged;
    }
  }
  if (changed.bonds.length > 0) {
    const again = mirrorRingStretches(ocl, mol, wanted, changed);
    if (changeCount(again) < changeCount(changed)) {
      record = recordFromMolecule(ocl, mol);
      changed = again;
    }
  }
  return { mol, record, changed };
}

// The library's layout has crossing bonds or atoms on top of each other
// (often so in macrocycles and cyclic peptides): CoordGen lays the molecule
// out again, its drawing goes through the same check and mending of the
// configurations, and it is taken when it has fewer flaws and draws at least
// as many of the configurations as the library's.
function tidierLayout(ocl, laid, wanted) {
  const flaws = layoutFlaws(laid.record);
  if (flaws.crossings === 0 && flaws.close === 0) return laid;
  const points = coordGenPoints(laid.mol);
  if (!points) return laid;
  const mol = laid.mol.getCompactCopy();
  points.forEach((p, i) => {
    mol.setAtomX(i, p.x);
    mol.setAtomY(i, p.y);
  });
  mol.setStereoBondsFromParity();
  const record = recordFromMolecule(ocl, mol);
  const nothingToKeep = wanted.atoms.size + wanted.bonds.size === 0;
  const changed = nothingToKeep ? { atoms: [], bonds: [] } : changedConfigurations(ocl, wanted, record);
  const other = nothingToKeep ? { mol, record, changed } : mended(ocl, { mol, record, changed }, wanted);
  if (changeCount(other.changed) > changeCount(laid.changed)) return laid;
  return fewerFlaws(layoutFlaws(other.record), flaws) ? other : laid;
}

// A layout with no configuration to keep (a drawing without double bonds
// or wedges, a file without coordinates), made as tidy as `layOutKeeping`'s.
export function plainLayout(ocl, mol, invent) {
  inventCoordinates(ocl, mol, invent);
  const laid = { mol, record: recordFromMolecule(ocl, mol), changed: { atoms: [], bonds: [] } };
  if (invent.keepMarkedAtomCoordinates) return laid.record;
  return tidierLayout(ocl, laid, { atoms: new Map(), bonds: new Map() }).record;
}

/**
 * Lays a molecule out with `invent` (options of `inventCoordinates`) so that
 * it draws the configurations it holds now (read from its SMILES, its 3-D
 * geometry or its old drawing; `stated`, when given, holds the double-bond
 * geometries to keep instead of the library's own parities, see
 * `configurationsOf`), and answers its record, with the number of double
 * bonds and stereo centres that no layout drew as they were. A double bond
 * that the drawing gives a geometry but that was not asked for is marked
 * "either" when `openOthers` is set: nothing said which way it goes.
 */
export function layOutKeeping(ocl, mol, invent, stated = null, openOthers = false) {
  const wanted = configurationsOf(ocl, mol, stated);
  const parities = wanted.atoms.size + wanted.bonds.size;
  inventCoordinates(ocl, mol, invent);
  let laid = parities === 0 ? { mol, record: recordFromMolecule(ocl, mol), changed: { atoms: [], bonds: [] } } : keptLayout(ocl, mol, invent, wanted);
  // Atoms marked "keep" stay where they are only in the library's layout.
  if (!invent.keepMarkedAtomCoordinates) laid = tidierLayout(ocl, laid, wanted);
  let { record } = laid;
  const { changed } = laid;
  if (parities === 0) return withoutAromaticEither(ocl, openOthers ? openGeometries(ocl, record, wanted) : record);
  if (openOthers) record = openGeometries(ocl, record, wanted);
  record = withoutAromaticEither(ocl, record);
  // Moving atoms makes the library read centres afresh, and it may then
  // wedge atoms that are none (a hydrogen-bearing carbon of a double bond
  // whose geometry was marked on that hydrogen): only asked-for centres keep
  // a wedge or hash.
  for (const bond of record.bonds) if (bond.stereo && !wanted.atoms.has(bond.a)) delete bond.stereo;
  if (changed.bonds.length) record.undrawnBonds = changed.bonds.length;
  if (changed.atoms.length) record.undrawnCentres = changed.atoms.length;
  return record;
}

// The library leaves open ("either") double bonds whose geometry it has no
// parity for, among them those of an aromatic macrocycle whose double bonds
// were assigned after its reading (a porphyrin written in aromatic SMILES):
// a double bond of an aromatic system has no geometry to leave open.
function withoutAromaticEither(ocl, record) {
  if (!record.bonds.some((bond) => bond.either)) return record;
  const drawn = moleculeFromRecord(ocl, record);
  drawn.ensureHelperArrays(ocl.Molecule.cHelperRings);
  const aromatic = largeAromaticBonds(ocl, drawn, ringDoubleBonds(drawn, (j) => record.bonds[j].either === true));
  for (const j of aromatic) delete record.bonds[j].either;
  return record;
}

// Marks "either" the double bonds that the drawing gives a geometry (the
// library perceives one from the coordinates) though none was asked for.
// Ring bonds in rings of up to seven atoms have none to give.
function openGeometries(ocl, record, wanted) {
  // Reading the drawing's parities is costly on large molecules; only a
  // double bond with another neighbour at each end can have a geometry.
  const degree = new Array(record.atoms.length).fill(0);
  for (const bond of record.bonds) {
    degree[bond.a]++;
    degree[bond.b]++;
  }
  if (!record.bonds.some((bond, j) => bond.order === 2 && !wanted.bonds.has(j) && degree[bond.a] > 1 && degree[bond.b] > 1)) return record;
  const drawn = moleculeFromRecord(ocl, record);
  drawn.ensureHelperArrays(ocl.Molecule.cHelperParities);
  const aromatic = largeAromaticBonds(ocl, drawn, ringDoubleBonds(drawn, (j) => !wanted.bonds.has(j)));
  let ranked = false;
  for (let j = 0; j < drawn.getAllBonds(); j++) {
    if (drawn.getBondOrder(j) !== 2 || wanted.bonds.has(j) || drawn.isSmallRingBond(j) || aromatic.has(j)) continue;
    if (parityKnown(drawn.getBondParity(j))) {
      record.bonds[j].either = true;
    } else if (drawn.getBondParity(j) === ocl.Molecule.cBondParityNone && hydrogenEnd(drawn, j)) {
      // The library passes over a double bond whose end carries a drawn
      // hydrogen atom ([H]N=C): it has a geometry when each end's other
      // neighbours differ.
      if (!ranked) drawn.ensureHelperArrays(ocl.Molecule.cHelperSymmetrySimple);
      ranked = true;
      if (endsDiffer(drawn, j)) record.bonds[j].either = true;
    }
  }
  return record;
}

function hydrogenEnd(mol, j) {
  for (const end of [mol.getBondAtom(0, j), mol.getBondAtom(1, j)])
    for (let k = 0; k < mol.getAllConnAtoms(end); k++) if (mol.getAtomicNo(mol.getConnAtom(end, k)) === 1) return true;
  return false;
}

// Each end of the bond has one other neighbour, or two of different rank
// (an implicit hydrogen counts as a neighbour of its own rank).
function endsDiffer(mol, j) {
  for (const [end, other] of [[mol.getBondAtom(0, j), mol.getBondAtom(1, j)], [mol.getBondAtom(1, j), mol.getBondAtom(0, j)]]) {
    const ranks = [];
    let hydrogens = mol.getImplicitHydrogens(end);
    for (let k = 0; k < mol.getAllConnAtoms(end); k++) {
      const n = mol.getConnAtom(end, k);
      if (n === other) continue;
      ranks.push(mol.getSymmetryRank(n));
      if (mol.getAtomicNo(n) === 1 && !mol.getAtomMass(n)) hydrogens++;
    }
    const count = ranks.length + mol.getImplicitHydrogens(end);
    if (count === 0 || count > 2 || hydrogens > 1) return false;
    if (ranks.length === 2 && ranks[0] === ranks[1]) return false;
  }
  return true;
}

// --- Aromatic rings, as other programs perceive them ---------------------------------
//
// A double bond in an aromatic ring has no geometry, however large the ring:
// RDKit (and the databases that use its model) reads a porphyrin's meso
// bonds, a phthalocyanine's C=N and [18]annulene as aromatic, while the
// library, whose aromaticity stops at seven-membered rings, gives such bonds
// a parity. The ring is judged by Hückel's rule over the electrons each of
// its atoms gives, counted as RDKit counts them.

// Pauling electronegativities of the elements that may be aromatic.
const electronegativity = new Map([[5, 2.04], [6, 2.55], [7, 3.04], [8, 3.44], [15, 2.19], [16, 2.58], [33, 2.18], [34, 2.55], [52, 2.1]]);
const valenceElectrons = new Map([[5, 3], [6, 4], [7, 5], [8, 6], [15, 5], [16, 6], [33, 5], [34, 6], [52, 6]]);

/**
 * The π electrons an atom gives to a ring it is in: 1 for an atom with a
 * double bond in a ring, 0 for one whose exocyclic double bond goes to a more
 * electronegative atom (a ring C=O) or that has an empty orbital, 2 for a
 * lone pair beside single bonds only (pyrrole's NH); -1 when it can be in no
 * aromatic ring (four neighbours, two double bonds, an element that is never
 * aromatic).
 */
function ringElectrons(mol, i) {
  const z = mol.getAtomicNo(i);
  if (!electronegativity.has(z) || mol.getAtomRadical(i)) return -1;
  const count = mol.getAllConnAtoms(i);
  if (count + mol.getImplicitHydrogens(i) > 3) return -1;
  let multiple = 0;
  let exocyclic = -1;
  let inRing = false;
  for (let k = 0; k < count; k++) {
    const order = mol.getConnBondOrder(i, k);
    if (order < 2) continue;
    multiple++;
    if (mol.isRingBond(mol.getConnBond(i, k))) inRing = true;
    else exocyclic = mol.getConnAtom(i, k);
  }
  if (multiple > 1) return -1;
  if (inRing) return 1;
  if (exocyclic >= 0) return (electronegativity.get(mol.getAtomicNo(exocyclic)) ?? 0) > electronegativity.get(z) ? 0 : 1;
  // Single bonds only: what is left of the valence shell is a lone pair or nothing.
  const left = valenceElectrons.get(z) - mol.getAtomCharge(i) - count - mol.getImplicitHydrogens(i);
  if (left === 0) return 0;
  return left >= 2 ? 2 : -1;
}

/** The double bonds in rings of eight atoms or more (and in no smaller ring) that `take` accepts. */
export function ringDoubleBonds(mol, take = () => true) {
  const out = [];
  for (let j = 0; j < mol.getAllBonds(); j++) {
    if (mol.getBondOrder(j) === 2 && mol.isRingBond(j) && !mol.isSmallRingBond(j) && take(j)) out.push(j);
  }
  return out;
}

const huckel = (total) => total >= 2 && total % 4 === 2;

/**
 * The double bonds of `bonds` (indices) that lie in an aromatic ring too
 * large for the library to perceive: a ring of conjugated atoms through the
 * bond that holds 4n + 2 π electrons, alone or fused with the library's
 * small rings that share a bond with it.
 */
export function largeAromaticBonds(ocl, mol, bonds) {
  const out = new Set();
  if (bonds.length === 0) return out;
  mol.ensureHelperArrays(ocl.Molecule.cHelperRings);
  const electrons = [];
  for (let i = 0; i < mol.getAllAtoms(); i++) electrons.push(ringElectrons(mol, i));
  const rings = mol.getRingSet();
  for (const j of bonds) {
    if (out.has(j)) continue;
    const ring = smallestRingThrough(mol, j, (atom) => electrons[atom] >= 0);
    if (!ring) continue;
    const members = new Set(ring);
    let aromatic = huckel(ring.reduce((sum, atom) => sum + electrons[atom], 0));
    // Fused with one small ring of conjugated atoms that shares a bond with it.
    for (let r = 0; !aromatic && r < rings.getSize(); r++) {
      const atoms = rings.getRingAtoms(r);
      if (atoms.some((atom) => electrons[atom] < 0)) continue;
      const shared = atoms.filter((atom) => members.has(atom)).length;
      if (shared < 2) continue;
      const extra = atoms.filter((atom) => !members.has(atom));
      aromatic = huckel([...members, ...extra].reduce((sum, atom) => sum + electrons[atom], 0));
    }
    if (!aromatic) continue;
    // Every double bond of the ring goes with it.
    for (let k = 0; k < ring.length; k++) {
      const bond = mol.getBond(ring[k], ring[(k + 1) % ring.length]);
      if (bond >= 0) out.add(bond);
    }
  }
  return out;
}

// --- Wavy bonds kept through a layout -------------------------------------------------

const isMark = (bond) => bond.order === 1 && (bond.stereo === 'wedge' || bond.stereo === 'hash');
const sameBond = (x, y) => (x.a === y.a && x.b === y.b) || (x.a === y.b && x.b === y.a);

/**
 * A laid-out record whose wedges and hashes stay off the bonds that `given`
 * (the record laid out) draws wavy: the library marks a centre on any of its
 * single bonds, and a mark on a wavy bond would give the double bond the
 * wavy bond leaves open a geometry. Such a mark moves to another bond of its
 * centre that gives the centre the same parity; where none does, it stays,
 * and the caller finds the wavy bond gone.
 */
export function marksOffWavyBonds(ocl, given, laid) {
  const wavy = (given.bonds ?? []).filter((b) => b.order === 1 && b.stereo === 'wavy');
  const hit = laid.bonds.filter((b) => isMark(b) && wavy.some((w) => sameBond(w, b)));
  if (hit.length === 0) return laid;
  const parityOf = (record, atom) => {
    const mol = moleculeFromRecord(ocl, record);
    mol.ensureHelperArrays(ocl.Molecule.cHelperParities);
    return mol.getAtomParity(atom);
  };
  for (const bond of hit) {
    const centre = bond.a;
    const parity = parityOf(laid, centre);
    const stereo = bond.stereo;
    delete bond.stereo;
    // Chain bonds first, then bonds to atoms with fewer neighbours.
    const others = laid.bonds.filter((b) => b !== bond && b.order === 1 && !b.stereo && (b.a === centre || b.b === centre) && !wavy.some((w) => sameBond(w, b)));
    let moved = false;
    for (const other of others) {
      const far = other.a === centre ? other.b : other.a;
      const saved = { a: other.a, b: other.b };
      other.a = centre;
      other.b = far;
      for (const mark of ['wedge', 'hash']) {
        other.stereo = mark;
        if (parityKnown(parity) && parityOf(laid, centre) === parity) {
          moved = true;
          break;
        }
      }
      if (moved) break;
      delete other.stereo;
      other.a = saved.a;
      other.b = saved.b;
    }
    if (!moved) bond.stereo = stereo;
  }
  return laid;
}
