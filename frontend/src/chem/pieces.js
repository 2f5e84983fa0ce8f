// Large molecules laid out in pieces. The library's layout takes time that
// grows with the square of a molecule's size and more (a minute and a half
// for a single peptide of 4,000 atoms): a molecule above `pieceAtoms` is cut
// at single bonds outside rings into pieces of at most that many atoms, each
// piece is laid out by the library with the atom across each cut as a stub,
// and the pieces are joined again, each turned so that its cut bond lies on
// the bond its neighbour drew, and mirrored where that puts fewer of its atoms
// onto atoms already placed. Configurations are the molecule's own: every
// piece keeps its atoms' parities, and wedges are drawn afresh from them for
// the whole molecule at the end (the layout is then checked as any other).
// Plain JavaScript, so that the worker, the tests and the interop check run
// the very same code.

/** Atoms of a molecule above which it is laid out in pieces. */
export const pieceAtoms = 800;

/**
 * The most atoms a piece holds: small pieces are quick to lay out, and each
 * joint is a chance to turn away from what is placed already.
 */
const pieceMost = 150;

// Union-find over atoms.
function findRoot(parent, i) {
  while (parent[i] !== i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

/**
 * The pieces of a molecule: lists of atoms, each piece after the one it hangs
 * on, with the cut bond that joins it to that one ({inner, outer}: its own
 * atom and the atom across the cut), or null when the molecule cannot be cut
 * so (several fragments, or a ring system larger than a piece).
 */
export function piecesOf(ocl, mol, most = pieceMost) {
  mol.ensureHelperArrays(ocl.Molecule.cHelperRings);
  const n = mol.getAllAtoms();
  const bonds = mol.getAllBonds();
  // Blocks: atoms joined by bonds that are not cut (ring bonds, multiple
  // bonds, bonds to terminal atoms).
  const cuttable = (j) => {
    if (mol.isRingBond(j) || mol.getBondOrder(j) !== 1) return false;
    const a = mol.getBondAtom(0, j), b = mol.getBondAtom(1, j);
    return mol.getAllConnAtoms(a) > 1 && mol.getAllConnAtoms(b) > 1;
  };
  const parent = [...Array(n).keys()];
  for (let j = 0; j < bonds; j++) {
    if (cuttable(j)) continue;
    const a = findRoot(parent, mol.getBondAtom(0, j)), b = findRoot(parent, mol.getBondAtom(1, j));
    if (a !== b) parent[a] = b;
  }
  const blockOf = new Array(n);
  const blocks = [];
  for (let i = 0; i < n; i++) {
    const r = findRoot(parent, i);
    if (blockOf[r] === undefined) {
      blockOf[r] = blocks.length;
      blocks.push({ atoms: [], edges: [] });
    }
    blockOf[i] = blockOf[r];
    blocks[blockOf[i]].atoms.push(i);
  }
  for (let j = 0; j < bonds; j++) {
    if (!cuttable(j)) continue;
    const a = mol.getBondAtom(0, j), b = mol.getBondAtom(1, j);
    blocks[blockOf[a]].edges.push({ block: blockOf[b], inner: a, outer: b });
    blocks[blockOf[b]].edges.push({ block: blockOf[a], inner: b, outer: a });
  }
  if (blocks.some((block) => block.atoms.length > most)) return null;
  // The tree of blocks from block 0, in breadth-first order.
  const order = [0];
  const up = new Array(blocks.length).fill(undefined);
  up[0] = null;
  for (let k = 0; k < order.length; k++) {
    for (const edge of blocks[order[k]].edges) {
      if (up[edge.block] !== undefined) continue;
      up[edge.block] = { block: order[k], inner: edge.outer, outer: edge.inner };
      order.push(edge.block);
    }
  }
  if (order.length !== blocks.length) return null;  // several fragments
  // Leaves first: a block keeps the smallest of its children's pieces while
  // they fit, and cuts the others off as pieces of their own.
  const size = new Array(blocks.length).fill(0);
  const cutOff = new Array(blocks.length).fill(false);
  const children = blocks.map(() => []);
  for (let k = 1; k < order.length; k++) children[up[order[k]].block].push(order[k]);
  for (let k = order.length - 1; k >= 0; k--) {
    const b = order[k];
    let total = blocks[b].atoms.length;
    for (const c of [...children[b]].sort((x, y) => size[x] - size[y])) {
      if (total + size[c] <= most) total += size[c];
      else cutOff[c] = true;
    }
    size[b] = total;
  }
  // Each piece: the blocks reached from its root without crossing a cut.
  const pieces = [];
  for (const root of order) {
    if (root !== 0 && !cutOff[root]) continue;
    const atoms = [];
    const stack = [root];
    while (stack.length) {
      const b = stack.pop();
      atoms.push(...blocks[b].atoms);
      for (const c of children[b]) if (!cutOff[c]) stack.push(c);
    }
    pieces.push({ atoms, joint: root === 0 ? null : { inner: up[root].inner, outer: up[root].outer } });
  }
  return pieces;
}

/** Starting points of a piece's layout, tried in turn while it crowds what is placed. */
const pieceSeeds = [0, 1, 2];

// The move of a piece's own layout `own` that puts its first atom where
// `target` is (the stub the piece it hangs on drew), the cut bond pointing
// back at `anchor` (the atom it hangs on), mirrored across that bond's line
// or not.
function joined(own, { inner, outer }, anchor, target, mirror) {
  const from = own.get(outer), to = own.get(inner);
  const axis = Math.atan2(to.y - from.y, to.x - from.x);
  const turn = Math.atan2(target.y - anchor.y, target.x - anchor.x) - axis;
  const cos = Math.cos(turn), sin = Math.sin(turn);
  const c = Math.cos(2 * axis), s = Math.sin(2 * axis);
  return (p) => {
    let x = p.x - to.x, y = p.y - to.y;
    if (mirror) [x, y] = [x * c + y * s, x * s - y * c];
    return { x: target.x + x * cos - y * sin, y: target.y + x * sin + y * cos };
  };
}

// A piece's own layout by the library, with a stub for each atom across its
// cuts: its points by the molecule's atom.
function layOutPiece(ocl, mol, piece, stubs, invent) {
  const include = new Array(mol.getAllAtoms()).fill(false);
  for (const i of piece.atoms) include[i] = true;
  for (const i of stubs) include[i] = true;
  const part = new ocl.Molecule(0, 0);
  const map = new Array(mol.getAllAtoms()).fill(-1);
  mol.copyMoleculeByAtoms(part, include, true, map);
  // A stub stands for one neighbour: it is no stereo centre of its own here.
  for (const i of stubs) part.setAtomParity(map[i], ocl.Molecule.cAtomParityNone, false);
  part.setParitiesValid(0);
  part.inventCoordinates(invent);
  const points = new Map();
  for (const i of [...piece.atoms, ...stubs]) points.set(i, { x: part.getAtomX(map[i]), y: part.getAtomY(map[i]) });
  return points;
}

/**
 * Lays a molecule out in pieces (see above), or answers false and leaves it
 * as it is when it cannot be cut into pieces. `invent` are the options of the
 * library's layout; hydrogen atoms are kept as they are.
 */
export function layOutInPieces(ocl, mol, invent) {
  mol.ensureHelperArrays(ocl.Molecule.cHelperParities);
  const pieces = piecesOf(ocl, mol);
  if (!pieces || pieces.length < 2) return false;
  const { keepMarkedAtomCoordinates, ...options } = invent;
  if (keepMarkedAtomCoordinates) return false;
  options.keepHydrogens = true;
  // The atoms across each piece's cuts: the one it hangs on, and those hanging on it.
  const stubs = pieces.map((piece) => (piece.joint ? [piece.joint.outer] : []));
  const pieceOf = new Map();
  pieces.forEach((piece, k) => piece.atoms.forEach((i) => pieceOf.set(i, k)));
  for (const piece of pieces) if (piece.joint) stubs[pieceOf.get(piece.joint.outer)].push(piece.joint.inner);

  const placed = new Map();
  let length = 0;
  // Placed atoms on a grid of cells one bond long, for counting atoms put onto others.
  const grid = new Map();
  const key = (x, y) => `${Math.floor(x / length)},${Math.floor(y / length)}`;
  const place = (i, p) => {
    placed.set(i, p);
    const k = key(p.x, p.y);
    const list = grid.get(k);
    if (list) list.push(p);
    else grid.set(k, [p]);
  };
  const crowding = (points) => {
    let count = 0;
    for (const p of points) {
      const cx = Math.floor(p.x / length), cy = Math.floor(p.y / length);
      for (let dx = -1; dx <= 1; dx++)
        for (let dy = -1; dy <= 1; dy++)
          for (const q of grid.get(`${cx + dx},${cy + dy}`) ?? []) if (Math.hypot(p.x - q.x, p.y - q.y) < 0.6 * length) count++;
    }
    return count;
  };

  // Where each piece's first atom goes: where the piece it hangs on drew it as a stub.
  const stubPlace = new Map();
  pieces.forEach((piece, k) => {
    let own = layOutPiece(ocl, mol, piece, stubs[k], options);
    let map = (p) => p;
    if (k === 0) {
      let sum = 0, count = 0;
      for (let j = 0; j < mol.getAllBonds(); j++) {
        const p = own.get(mol.getBondAtom(0, j)), q = own.get(mol.getBondAtom(1, j));
        if (p && q) {
          sum += Math.hypot(p.x - q.x, p.y - q.y);
          count++;
        }
      }
      length = count ? sum / count : 1;
    } else {
      // The cut bond from the atom this piece hangs on (placed) to its own
      // first atom, turned onto the bond the other piece drew, and mirrored
      // across its own line where that crowds less; a piece that crowds
      // either way is laid out again from other starting points.
      let best = null;
      for (const seed of pieceSeeds) {
        if (seed !== pieceSeeds[0]) own = layOutPiece(ocl, mol, piece, stubs[k], { ...options, seed });
        for (const mirror of [false, true]) {
          const m = joined(own, piece.joint, placed.get(piece.joint.outer), stubPlace.get(piece.joint.inner), mirror);
          const crowded = crowding(piece.atoms.map((i) => m(own.get(i))));
          if (!best || crowded < best.crowded) best = { crowded, map: m, own };
        }
        if (best.crowded === 0) break;
      }
      ({ map, own } = best);
    }
    for (const i of piece.atoms) place(i, map(own.get(i)));
    for (const i of stubs[k]) if (!piece.joint || i !== piece.joint.outer) stubPlace.set(i, map(own.get(i)));
  });
  if (placed.size !== mol.getAllAtoms()) return false;
  for (const [i, p] of placed) {
    mol.setAtomX(i, p.x);
    mol.setAtomY(i, p.y);
  }
  mol.setStereoBondsFromParity();
  return true;
}

