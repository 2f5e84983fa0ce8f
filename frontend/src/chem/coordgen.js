// A second layout for the molecules that the library draws in a tangle:
// CoordGen, from RDKit's WebAssembly build. The library's layouts of ring-rich
// molecules (macrocycles, cyclic peptides, sugars on a lactone) often cross
// bonds or put atoms onto each other; CoordGen's templates and minimiser draw
// most of them cleanly. RDKit is 7 MB of WebAssembly, so it is loaded only
// when a layout first needs it, by whoever runs the layouts (the worker's
// handler, a test, a script), and handed over with `useRdkit`; until then a
// layout that would have used it keeps the library's own and says so through
// `coordGenMissed`. Plain JavaScript, like ocl_core.js, so that Node runs it.

let rdkit = null;
let missed = false;

/** Hands over RDKit's loaded module (the resolved value of its module factory). */
export function useRdkit(module) {
  rdkit = module ?? null;
}

/** Whether a layout since the last call wanted CoordGen while RDKit was not loaded; clears the mark. */
export function coordGenMissed() {
  const was = missed;
  missed = false;
  return was;
}

/** The mean length of a record's bonds; 0 when it has none. */
function meanBondLength(atoms, bonds) {
  let sum = 0;
  let count = 0;
  for (const bond of bonds) {
    const p = atoms[bond.a], q = atoms[bond.b];
    if (!p || !q) continue;
    sum += Math.hypot(p.x - q.x, p.y - q.y);
    count++;
  }
  return count ? sum / count : 0;
}

// Which side of the line p -> q the point r lies on: 1, -1, or 0 when on it
// (within a hair of the bond length, so that touching ends do not count).
function side(p, q, r, hair) {
  const cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  return cross > hair ? 1 : cross < -hair ? -1 : 0;
}

/**
 * What makes a layout hard to read: pairs of bonds that share no atom and
 * whose lines cross, and pairs of atoms closer than 0.3 bond lengths.
 * Both are found through a grid of cells one bond long, so that a large
 * molecule costs about as much as its bonds.
 */
export function layoutFlaws(record) {
  const atoms = record.atoms ?? [];
  const bonds = (record.bonds ?? []).filter((b) => atoms[b.a] && atoms[b.b] && b.a !== b.b);
  const length = meanBondLength(atoms, bonds);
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

/**
 * The molecules CoordGen lays out, by heavy atoms. Its minimiser takes
 * seconds on larger ones (2.4 s on a cyclic peptide of 156 atoms, half a
 * minute on one of 234, where it crosses bonds all the same); smaller ones
 * are cages (adamantane, camphor) whose crossing no layout avoids, and a
 * template of the palette should not fetch 7 MB of WebAssembly for nothing.
 */
export const coordGenAtoms = { least: 13, most: 120 };

/**
 * CoordGen's coordinates for the library's molecule `mol` (its atoms, bonds
 * and the configurations its drawing gives), atom by atom, in the library's
 * frame: y pointing down, scaled to the molecule's present bond length and
 * centred where it is drawn now. Null when RDKit is not loaded (the miss is
 * remembered), when it cannot read the molecule, or when the molecule is
 * outside `coordGenAtoms`.
 */
export function coordGenPoints(mol) {
  const n = mol.getAllAtoms();
  let heavy = 0;
  for (let i = 0; i < n; i++) if (mol.getAtomicNo(i) !== 1) heavy++;
  if (heavy < coordGenAtoms.least || heavy > coordGenAtoms.most) return null;
  if (!rdkit) {
    missed = true;
    return null;
  }
  // RDKit reads the molecule from a Molfile, each atom numbered with its
  // index, and lays it out from its own SMILES of it: CoordGen's result
  // depends on the order of the bonds, and in a Molfile's order (the
  // library's) it crosses bonds in rings that it draws cleanly from SMILES.
  const numbered = mol.getCompactCopy();
  for (let i = 0; i < n; i++) numbered.setAtomMapNo(i, i + 1, false);
  const molfile = numbered.toMolfileV3();
  let read = null;
  let rd = null;
  try {
    // Hydrogen atoms kept, so that the atoms stay the library's; a molecule
    // RDKit will not sanitise (an odd valence the editor allows) is still laid out.
    const keepH = JSON.stringify({ removeHs: false });
    read = rdkit.get_mol(molfile, keepH) ?? rdkit.get_mol(molfile, JSON.stringify({ removeHs: false, sanitize: false }));
    if (!read) return null;
    const smiles = read.get_smiles();
    // Every atom is written in brackets with its number, in the order RDKit reads them back.
    const order = [...smiles.matchAll(/:(\d+)\]/g)].map((m) => Number(m[1]) - 1);
    if (order.length !== n || new Set(order).size !== n || order.some((i) => !(i >= 0 && i < n))) return null;
    rd = rdkit.get_mol(smiles, keepH) ?? rdkit.get_mol(smiles, JSON.stringify({ removeHs: false, sanitize: false }));
    if (!rd || rd.get_num_atoms() !== n || !rd.set_new_coords(true)) return null;
    const coords = rd.get_coords();
    if (!Array.isArray(coords) || coords.length !== n) return null;
    const points = new Array(n);
    coords.forEach(([x, y], k) => {
      points[order[k]] = { x, y: -y };
    });
    if (!points.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y))) return null;
    const bonds = [];
    for (let j = 0; j < mol.getAllBonds(); j++) bonds.push({ a: mol.getBondAtom(0, j), b: mol.getBondAtom(1, j) });
    const now = [];
    for (let i = 0; i < n; i++) now.push({ x: mol.getAtomX(i), y: mol.getAtomY(i) });
    const theirs = meanBondLength(points, bonds), ours = meanBondLength(now, bonds);
    const scale = theirs > 0 && ours > 0 ? ours / theirs : 1;
    const centre = (list) => list.reduce((c, p) => ({ x: c.x + p.x / n, y: c.y + p.y / n }), { x: 0, y: 0 });
    const from = centre(points), to = centre(now);
    return points.map((p) => ({ x: to.x + (p.x - from.x) * scale, y: to.y + (p.y - from.y) * scale }));
  } catch {
    return null;
  } finally {
    read?.delete();
    rd?.delete();
  }
}
