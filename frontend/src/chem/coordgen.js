// A second layout for the molecules that the library draws in a tangle:
// CoordGen, from RDKit's WebAssembly build. The library's layouts of ring-rich
// molecules (macrocycles, cyclic peptides, sugars on a lactone) often cross
// bonds or put atoms onto each other; CoordGen's templates and minimiser draw
// most of them cleanly. RDKit is 7 MB of WebAssembly, so it is loaded only
// when a layout first needs it or in the worker's warm-up, by whoever runs
// the layouts (the worker's handler, a test, a script), and handed over with
// `useRdkit`; until then a layout that would have used it keeps the library's
// own and says so through `coordGenMissed`. Plain JavaScript, like
// ocl_core.js, so that Node runs it.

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
