// Isomeric SMILES that other programs read back as the drawing.
//
// The library's writer takes the molecule for what its own chemistry makes
// of it: it writes rings that it perceives as aromatic in lower case (a
// cyclic cumulene becomes benzene, an over-bonded pyrazole a valid one with
// one hydrogen more), mixes aromatic and Kekulé atoms in large fullerenes
// (which other readers refuse), and gives each atom the hydrogens of its own
// valence model. Its text is therefore used only for the order in which the
// atoms are written, the branches, the ring closures and the @ and @@ of the
// stereo centres: the library writes the molecule with every atom numbered
// (by the library's canonical ranking, so that the text stays canonical),
// which tells which atom each token stands for, and every atom and bond is
// then written from the drawing itself. The text is Kekulé (each bond with
// the order drawn), and an atom is written in brackets with its hydrogen
// count wherever the drawing's count is not the one a reader assumes (a
// carbon with a valence warning is "[C]"). Hydrogen atoms that the library
// folds into their neighbour are counted in that neighbour's hydrogens. A
// text that does not hold every atom and bond of the drawing is refused.
//
// The library's writer may mark a double bond's neighbours with
// contradictory / and \ (two neighbours that lie on opposite sides written
// as if on the same side), which other readers refuse, dropping the
// geometry. The marks are worked out again from the drawing's coordinates,
// consistently for all double bonds at once.
//
// It also writes ring closure numbers above 99 as "%100", which other
// readers take for closure 10 followed by closure 0; the form "%(100)" is
// read by other programs but misread by the library itself. Since the writer
// always takes the lowest free number, a text that uses 99 had 99 rings open
// at once and may go on to 100: such a text is refused rather than written.
// Plain JavaScript, run by the worker, the tests and the interop check.
import { drawnSide, largeAromaticBonds, ringDoubleBonds } from './layouts.js';

/** Thrown when the SMILES cannot be written as drawn; its message is the user's. */
export class SmilesWriteError extends Error {}

export const inconsistentGeometryMessage = 'The double-bond geometry of this structure cannot be written as SMILES.';
export const tooManyRingsMessage =
  'This structure has too many rings to write as SMILES that other programs can read back (more than 98 ring closures open at once).';
export const incompleteTextMessage =
  'This structure cannot be written as SMILES: the chemistry library’s text of it leaves out part of the drawing.';
export const centreHydrogensMessage =
  'This structure cannot be written as SMILES: a stereocentre has another number of hydrogens in the drawing than the chemistry library gives it, so its configuration cannot be written as drawn.';

/**
 * The isomeric SMILES of a molecule whose atoms carry their drawing
 * coordinates, written as drawn. `hydrogens[i]` is the number of implicit
 * hydrogens that the drawing gives atom i (the library's own count where it
 * is not a number).
 */
export function writeIsomericSmiles(ocl, mol, hydrogens = []) {
  const n = mol.getAllAtoms();
  const orders = [];
  for (let j = 0; j < mol.getAllBonds(); j++) orders.push(mol.getBondOrder(j));
  const implicit = [];
  for (let i = 0; i < n; i++) implicit.push(Number.isInteger(hydrogens[i]) && hydrogens[i] >= 0 ? hydrogens[i] : mol.getImplicitHydrogens(i));

  const numbers = canonicalNumbers(ocl, mol);
  const maps = [];
  for (let i = 0; i < n; i++) maps.push(mol.getAtomMapNo(i));
  let numbered;
  try {
    for (let i = 0; i < n; i++) mol.setAtomMapNo(i, numbers[i], false);
    numbered = mol.toIsomericSmiles({ includeMapping: true });
  } finally {
    for (let i = 0; i < n; i++) mol.setAtomMapNo(i, maps[i], false);
  }
  if (numbered.includes('%99')) throw new SmilesWriteError(tooManyRingsMessage);
  const atomOf = new Map(numbers.map((number, i) => [number, i]));
  const tokens = tokenize(numbered, atomOf);
  if (!tokens) throw new SmilesWriteError(incompleteTextMessage);
  const written = writtenBonds(tokens);
  const drawing = drawnAs(mol, orders, implicit, tokens, written);
  if (!drawing) throw new SmilesWriteError(incompleteTextMessage);
  const marks = /[/\\]/.test(numbered) ? doubleBondMarks(ocl, mol, tokens, written) : new Map();
  const atomTexts = tokens.filter((token) => token.t === 'atom').map((token) => atomText(mol, token, drawing));
  return render(tokens, atomTexts, bondTexts(written, drawing.orderOf, marks));
}

/**
 * Numbers from 1 for the atoms, by the library's canonical ranking where it
 * gives one, so that the numbered text is written in the canonical order.
 */
function canonicalNumbers(ocl, mol) {
  const n = mol.getAllAtoms();
  let rank = [];
  try {
    rank = new ocl.Canonizer(mol).getFinalRank() ?? [];
  } catch {
    rank = [];
  }
  const used = new Set();
  const out = [];
  for (let i = 0; i < n; i++) {
    const r = rank[i];
    const ok = Number.isInteger(r) && r >= 1 && !used.has(r);
    if (ok) used.add(r);
    out.push(ok ? r : 0);
  }
  let next = 1;
  for (let i = 0; i < n; i++) {
    if (out[i]) continue;
    while (used.has(next)) next++;
    out[i] = next;
    used.add(next);
  }
  return out;
}

// --- Tokens --------------------------------------------------------------------------

// The bracket atom of the numbered text: isotope, symbol, chirality,
// hydrogens, charge and the atom's number.
const bracketAtom = /^\[(\d*)(\?|\*|[A-Z][a-z]?|[a-z][a-z]?)(@@|@)?(?:H(\d*))?((?:\+|-)+\d*)?:(\d+)\]$/;

/**
 * The tokens of the numbered text: atoms (with the molecule's atom, the
 * library's chirality mark and hydrogen count), bond symbols, branches, dots
 * and ring closures (with their numbers, all below 99 here), or null for a
 * text this reader does not follow.
 */
function tokenize(text, atomOf) {
  const tokens = [];
  const seen = new Set();
  let atom = -1;
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (c === '[') {
      const end = text.indexOf(']', i);
      if (end < 0) return null;
      const parts = bracketAtom.exec(text.slice(i, end + 1));
      atom = parts ? atomOf.get(Number(parts[6])) ?? -1 : -1;
      if (atom < 0 || seen.has(atom)) return null;
      seen.add(atom);
      const hydrogens = parts[4] === undefined ? 0 : parts[4] === '' ? 1 : Number(parts[4]);
      tokens.push({ t: 'atom', atom, chirality: parts[3] ?? '', hydrogens });
      i = end + 1;
    } else if ('-=#$:/\\'.includes(c)) {
      tokens.push({ t: 'bond', text: c });
      i++;
    } else if (c === '(' || c === ')' || c === '.') {
      tokens.push({ t: c });
      i++;
    } else if (c >= '1' && c <= '9') {
      tokens.push({ t: 'ring', n: Number(c), atom });
      i++;
    } else if (c === '%' && /^\d\d$/.test(text.slice(i + 1, i + 3))) {
      tokens.push({ t: 'ring', n: Number(text.slice(i + 1, i + 3)), atom });
      i += 3;
    } else {
      return null;
    }
  }
  return tokens;
}

// --- Atoms and bonds as drawn ---------------------------------------------------------

const pairKey = (a, b) => (a < b ? `${a},${b}` : `${b},${a}`);

/**
 * What the text must say of the drawing: each drawn bond's order by its
 * written pair, and each written atom's hydrogens (implicit, and hydrogen
 * atoms that the library left out and folded into it) and the orders of its
 * written bonds; null when the text leaves out an atom or a bond (other than
 * a plain hydrogen atom on a written atom) or writes one that is not drawn.
 */
function drawnAs(mol, orders, implicit, tokens, written) {
  const n = mol.getAllAtoms();
  const isWritten = new Array(n).fill(false);
  for (const token of tokens) if (token.t === 'atom') isWritten[token.atom] = true;
  const hydrogens = [...implicit];
  const valence = new Array(n).fill(0);
  const orderOf = new Map();
  for (let j = 0; j < orders.length; j++) {
    const a = mol.getBondAtom(0, j);
    const b = mol.getBondAtom(1, j);
    if (isWritten[a] && isWritten[b]) {
      const key = pairKey(a, b);
      if (orderOf.has(key) || !written.bonds.has(key)) return null;
      orderOf.set(key, orders[j]);
      valence[a] += orders[j];
      valence[b] += orders[j];
    }
  }
  if (orderOf.size !== written.bonds.size) return null;
  for (let i = 0; i < n; i++) {
    if (isWritten[i]) continue;
    // A hydrogen atom left out stands for one hydrogen of its only neighbour.
    const plain = mol.getAtomicNo(i) === 1 && !mol.getAtomMass(i) && !mol.getAtomCharge(i) && !mol.getAtomRadical(i);
    if (!plain || mol.getAllConnAtoms(i) !== 1) return null;
    const other = mol.getConnAtom(i, 0);
    if (!isWritten[other] || orders[mol.getConnBond(i, 0)] !== 1) return null;
    hydrogens[other]++;
  }
  return { hydrogens, valence, orderOf };
}

// The valences at which readers agree on an unbracketed atom's hydrogens:
// it gets enough to reach the first of them that its bonds do not exceed.
const organicValences = new Map([
  ['B', [3]], ['C', [4]], ['N', [3]], ['O', [2]], ['P', [3, 5]], ['S', [2, 4, 6]],
  ['F', [1]], ['Cl', [1]], ['Br', [1]], ['I', [1]],
]);

function chargeText(charge) {
  if (charge === 0) return '';
  const sign = charge > 0 ? '+' : '-';
  return Math.abs(charge) === 1 ? sign : `${sign}${Math.abs(charge)}`;
}

/** The text of a written atom: unbracketed only where a reader gives it the drawing's hydrogens. */
function atomText(mol, token, drawing) {
  const i = token.atom;
  const symbol = mol.getAtomicNo(i) === 0 ? '*' : mol.getAtomLabel(i);
  const hydrogens = drawing.hydrogens[i];
  // A stereo centre's mark counts its hydrogen among the neighbours: the count must be the library's.
  if (token.chirality && hydrogens !== token.hydrogens) throw new SmilesWriteError(centreHydrogensMessage);
  const charge = mol.getAtomCharge(i);
  const mass = mol.getAtomMass(i);
  const plain = !token.chirality && !charge && !mass && !mol.getAtomRadical(i);
  if (plain && symbol === '*' && hydrogens === 0) return symbol;
  const valences = organicValences.get(symbol);
  if (plain && valences) {
    const valence = drawing.valence[i];
    const fill = valences.find((v) => v >= valence);
    if (fill !== undefined && fill - valence === hydrogens) return symbol;
  }
  const h = hydrogens === 0 ? '' : hydrogens === 1 ? 'H' : `H${hydrogens}`;
  return `[${mass || ''}${symbol}${token.chirality}${h}${chargeText(charge)}]`;
}

/** The text at each bond's slot: its / or \ mark, else the symbol of its drawn order. */
function bondTexts(written, orderOf, marks) {
  const out = new Map();
  for (const [key, bond] of written.bonds) {
    const order = orderOf.get(key);
    const text = marks.get(bond.slot)?.text ?? (order === 3 ? '#' : order === 2 ? '=' : '');
    out.set(bond.slot, { text, insert: bond.insert });
  }
  return out;
}

// --- Marks -------------------------------------------------------------------------

/**
 * The bonds as written: for each pair of atoms, where its bond symbol stands
 * (a token, or the place before a token where one can be put) and the atom
 * that a mark there goes "from": the earlier atom of a chain bond, the atom
 * at whose ring digit the mark stands.
 */
function writtenBonds(tokens) {
  const bonds = new Map();
  const key = pairKey;
  const stack = [];
  const opened = new Map();
  let previous = -1;
  let pendingBond = -1;
  tokens.forEach((token, index) => {
    if (token.t === 'atom') {
      if (previous >= 0) {
        bonds.set(key(previous, token.atom), {
          from: previous,
          slot: pendingBond >= 0 ? pendingBond : index,
          insert: pendingBond < 0,
          closure: false,
        });
      }
      previous = token.atom;
      pendingBond = -1;
    } else if (token.t === 'bond') {
      pendingBond = index;
    } else if (token.t === '(') {
      stack.push(previous);
    } else if (token.t === ')') {
      previous = stack.pop() ?? -1;
    } else if (token.t === '.') {
      previous = -1;
    } else if (token.t === 'ring') {
      const start = opened.get(token.n);
      if (start) {
        opened.delete(token.n);
        // A symbol at the opening digit stays there; otherwise marks go at the closing one.
        const atOpening = start.bond >= 0 && pendingBond < 0;
        bonds.set(key(start.atom, token.atom), {
          from: atOpening ? start.atom : token.atom,
          slot: atOpening ? start.bond : pendingBond >= 0 ? pendingBond : index,
          insert: !atOpening && pendingBond < 0,
          closure: true,
        });
      } else {
        opened.set(token.n, { atom: token.atom, bond: pendingBond });
      }
      pendingBond = -1;
    }
  });
  return { bonds, key };
}

/**
 * The / or \ for each written bond that carries one (by its slot), so that
 * every double bond with a known geometry reads as drawn and no double bond
 * sees contradictory marks.
 */
function doubleBondMarks(ocl, mol, tokens, { bonds, key }) {
  const { Molecule } = ocl;
  mol.ensureHelperArrays(Molecule.cHelperParities);
  const point = (atom) => ({ x: mol.getAtomX(atom), y: mol.getAtomY(atom) });

  // Stereo double bonds in the order written.
  const order = new Map();
  tokens.forEach((token, index) => {
    if (token.t === 'atom' && !order.has(token.atom)) order.set(token.atom, index);
  });
  const stereo = [];
  // A double bond of an aromatic macrocycle (a porphyrin's meso bonds) has no geometry to write.
  const aromatic = largeAromaticBonds(ocl, mol, ringDoubleBonds(mol));
  for (let j = 0; j < mol.getAllBonds(); j++) {
    if (mol.getBondOrder(j) !== 2 || mol.isSmallRingBond(j) || mol.isBINAPChiralityBond(j) || aromatic.has(j)) continue;
    const parity = mol.getBondParity(j);
    if (parity !== Molecule.cBondParityEor1 && parity !== Molecule.cBondParityZor2) continue;
    stereo.push(j);
  }
  stereo.sort((p, q) => Math.max(order.get(mol.getBondAtom(0, p)), order.get(mol.getBondAtom(1, p))) - Math.max(order.get(mol.getBondAtom(0, q)), order.get(mol.getBondAtom(1, q))));

  // Parity union-find over written bonds ("b:" keys) and double bonds ("d:" keys):
  // value(bond) = parity * value(double bond).
  const parent = new Map();
  const parityToParent = new Map();
  const find = (node) => {
    if (!parent.has(node)) {
      parent.set(node, node);
      parityToParent.set(node, 1);
    }
    let p = 1;
    let root = node;
    while (parent.get(root) !== root) {
      p *= parityToParent.get(root);
      root = parent.get(root);
    }
    return { root, parity: p };
  };
  const unite = (u, v, parity) => {
    const a = find(u);
    const b = find(v);
    if (a.root === b.root) return a.parity * b.parity === parity;
    parent.set(a.root, b.root);
    parityToParent.set(a.root, a.parity * b.parity * parity);
    return true;
  };

  // The single bonds beside each end of a double bond, with the side of the
  // axis a -> b each neighbour lies on (0: no side, see `drawnSide`).
  const beside = (j) => {
    const a = mol.getBondAtom(0, j);
    const b = mol.getBondAtom(1, j);
    const out = [];
    for (const end of [a, b]) {
      for (let k = 0; k < mol.getAllConnAtoms(end); k++) {
        const bond = mol.getConnBond(end, k);
        const other = mol.getConnAtom(end, k);
        const written = bonds.get(key(end, other));
        if (bond === j || mol.getBondOrder(bond) !== 1 || mol.isAromaticBond(bond) || !written) continue;
        out.push({ end, id: key(end, other), written, side: drawnSide(point(a), point(b), point(end), point(other)) });
      }
    }
    return out;
  };

  // One marked bond on each side of every double bond: one that is marked
  // already, else a chain bond rather than a ring closure.
  const chosen = new Set();
  for (const j of stereo) {
    const neighbours = beside(j).filter((s) => s.side !== 0);
    const ends = [mol.getBondAtom(0, j), mol.getBondAtom(1, j)].map((end) => neighbours.filter((s) => s.end === end));
    if (ends.some((side) => side.length === 0)) continue;
    for (const side of ends) {
      const pick = side.find((s) => chosen.has(s.id)) ?? side.find((s) => !s.written.closure) ?? side[0];
      chosen.add(pick.id);
    }
  }
  // Every marked bond beside a double bond must agree with its geometry, also
  // one marked for another double bond.
  for (const j of stereo) {
    for (const s of beside(j)) {
      if (!chosen.has(s.id)) continue;
      const orient = s.written.from === s.end ? 1 : -1;
      if (s.side === 0 || !unite(`b:${s.id}`, `d:${j}`, s.side * orient)) throw new SmilesWriteError(inconsistentGeometryMessage);
    }
  }
  const marks = new Map();
  for (const id of chosen) {
    const written = bonds.get(id);
    marks.set(written.slot, { text: find(`b:${id}`).parity > 0 ? '/' : '\\', insert: written.insert });
  }
  return marks;
}

function render(tokens, atomTexts, bonds) {
  let out = '';
  let atomIndex = 0;
  tokens.forEach((token, index) => {
    const bond = bonds.get(index);
    if (bond?.insert) out += bond.text;
    if (token.t === 'atom') {
      out += atomTexts[atomIndex];
      atomIndex++;
    } else if (token.t === 'bond') {
      // A symbol that stands for no bond (a closure's second one) is dropped.
      if (bond && !bond.insert) out += bond.text;
    } else if (token.t === 'ring') {
      out += token.n < 10 ? String(token.n) : `%${token.n}`;
    } else {
      out += token.t;
    }
  });
  return out;
}
