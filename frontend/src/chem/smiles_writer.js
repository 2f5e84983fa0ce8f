// Isomeric SMILES that other programs read back as drawn.
//
// The library's writer takes the molecule for what its own chemistry makes
// of it: it gives each atom the hydrogens of its own valence model, writes
// rings that it perceives as aromatic in lower case (a cyclic cumulene
// becomes benzene, an over-bonded pyrazole a valid one with one hydrogen
// more), and mixes aromatic and Kekulé atoms in large fullerenes (which
// other readers refuse). Its text is therefore used for the order in which
// the atoms are written, the branches, the ring closures, the @ and @@ of
// the stereo centres and which atoms it writes in lower case: the library
// writes the molecule with every atom numbered by its index, which tells
// which atom each token stands for, and every atom and bond is then written
// from the drawing itself.
//
// A molecule keeps the library's lower case where a reader makes of it what
// is drawn: each aromatic atom unbracketed only where a reader gives it the
// drawing's hydrogens (else in brackets with its count, [nH]), and the
// drawing's double bonds one Kekulé structure of the aromatic atoms that a
// reader gives a double bond. Elsewhere (an over-bonded ring, a cyclic
// cumulene, a fullerene the library writes half aromatic) the molecule is
// written Kekulé, each bond with the order drawn and an atom in brackets
// wherever the drawing's count of hydrogens is not the one a reader assumes
// (a carbon with a valence warning is "[C]"). Hydrogen atoms that the
// library folds into their neighbour are counted in that neighbour's
// hydrogens. A structure whose text would not hold every atom and bond of
// the drawing is refused.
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
  'This structure cannot be written as SMILES: some of its atoms or bonds have no SMILES form that reads back as drawn.';
export const hydrogenAtomMessage =
  'This structure cannot be written as SMILES: a hydrogen atom drawn with a radical has no SMILES form that reads back as drawn.';
export const centreHydrogensMessage =
  'This structure cannot be written as SMILES: a stereocentre has an unusual number of hydrogens for its bonds, so its configuration cannot be written as drawn.';

/**
 * The isomeric SMILES of a molecule whose atoms carry their drawing
 * coordinates, written as drawn. `hydrogens[i]` is the number of implicit
 * hydrogens that the drawing gives atom i of the molecule as it stands once
 * its helper arrays are made (`moleculeOfRecord`); the library's own count
 * where it is not a number.
 */
export function writeIsomericSmiles(ocl, drawn, hydrogens = []) {
  return writeSmiles(ocl, drawn, hydrogens).smiles;
}

/**
 * As `writeIsomericSmiles`, with the stereocentres that the drawing shows
 * (a wedge or hash starting at them) and the text leaves out: {smiles,
 * leftOut}, `leftOut` holding the element of each such centre. The library
 * writes @ and @@ only for centres it perceives, a metal with four or more
 * ligands or a nitrogen of an aziridine not among them.
 */
export function writeSmiles(ocl, drawn, hydrogens = []) {
  drawn.ensureHelperArrays(ocl.Molecule.cHelperNeighbours);
  const parts = fragmentsOf(ocl, drawn);
  if (parts) {
    // Each molecule written on its own: ranking a drawing of many molecules
    // at once costs far more than ranking each (seconds for a few thousand
    // atoms), and the texts in sorted order do not depend on the drawing's.
    const texts = parts.map(({ mol, atoms }) => writeSmiles(ocl, mol, atoms.map((i) => hydrogens[i])));
    texts.sort((a, b) => (a.smiles < b.smiles ? -1 : a.smiles > b.smiles ? 1 : 0));
    return { smiles: texts.map((t) => t.smiles).join('.'), leftOut: texts.flatMap((t) => t.leftOut) };
  }
  const own = [];
  for (let i = 0; i < drawn.getAllAtoms(); i++) own.push(Number.isInteger(hydrogens[i]) && hydrogens[i] >= 0 ? hydrogens[i] : drawn.getImplicitHydrogens(i));
  // A double bond of an aromatic macrocycle (a porphyrin's meso bonds) has no
  // geometry to write. Judged on the drawing: the copy's small aromatic
  // rings are delocalized, which hides the electrons they give.
  drawn.ensureHelperArrays(ocl.Molecule.cHelperRings);
  const bigAromatic = largeAromaticBonds(ocl, drawn, ringDoubleBonds(drawn));
  const { mol, implicit, orderOf, copyAtom } = canonicalCopy(ocl, drawn, own);
  const noGeometry = new Set([...bigAromatic].map((j) => pairKey(copyAtom(drawn.getBondAtom(0, j)), copyAtom(drawn.getBondAtom(1, j)))));
  const n = mol.getAllAtoms();
  let numbered;
  try {
    for (let i = 0; i < n; i++) mol.setAtomMapNo(i, i + 1, false);
    numbered = mol.toIsomericSmiles({ includeMapping: true });
  } finally {
    for (let i = 0; i < n; i++) mol.setAtomMapNo(i, 0, false);
  }
  if (numbered.includes('%99')) throw new SmilesWriteError(tooManyRingsMessage);
  const tokens = tokenize(numbered, n);
  if (!tokens) throw new SmilesWriteError(incompleteTextMessage);
  const written = writtenBonds(tokens);
  const drawing = drawnAs(mol, implicit, orderOf, tokens, written);
  if (drawing.missing !== undefined) {
    const radicalHydrogen = drawing.missing >= 0 && mol.getAtomicNo(drawing.missing) === 1 && mol.getAtomRadical(drawing.missing);
    throw new SmilesWriteError(radicalHydrogen ? hydrogenAtomMessage : incompleteTextMessage);
  }
  const aromatic = aromaticAtoms(mol, tokens, written, drawing);
  const marks = /[/\\]/.test(numbered) ? doubleBondMarks(ocl, mol, tokens, written, noGeometry) : new Map();
  const atomTexts = tokens.filter((token) => token.t === 'atom').map((token) => atomText(mol, token, drawing, aromatic));
  const smiles = render(tokens, atomTexts, bondTexts(written, drawing.orderOf, marks, aromatic));
  return { smiles, leftOut: leftOutCentres(ocl, mol, tokens, drawing) };
}

/**
 * The molecules of a drawing of more than one, each as a molecule of its own
 * with the drawing's atoms it holds (by index, in order); null for one.
 */
function fragmentsOf(ocl, drawn) {
  const n = drawn.getAllAtoms();
  const fragmentOf = new Array(n).fill(-1);
  let count = drawn.getFragmentNumbers(fragmentOf, false, false);
  // The library numbers the fragments of the heavy atoms: a hydrogen atom
  // goes with its neighbour, and one on its own is a molecule of its own.
  for (let i = 0; i < n; i++) {
    if (fragmentOf[i] >= 0) continue;
    const other = drawn.getAllConnAtoms(i) > 0 ? drawn.getConnAtom(i, 0) : -1;
    fragmentOf[i] = other >= 0 && fragmentOf[other] >= 0 ? fragmentOf[other] : count++;
  }
  if (count < 2) return null;
  // Copied atom by atom (the library's own copy leaves its hydrogen atoms
  // out), bonds with their drawn types: wedges keep their narrow ends.
  const parts = [];
  const place = new Array(n);
  for (let f = 0; f < count; f++) {
    const atoms = [];
    for (let i = 0; i < n; i++) if (fragmentOf[i] === f) atoms.push(i);
    const mol = new ocl.Molecule(atoms.length, atoms.length);
    for (const i of atoms) {
      const a = (place[i] = mol.addAtom(drawn.getAtomicNo(i)));
      mol.setAtomX(a, drawn.getAtomX(i));
      mol.setAtomY(a, drawn.getAtomY(i));
      if (drawn.getAtomCharge(i)) mol.setAtomCharge(a, drawn.getAtomCharge(i));
      if (drawn.getAtomMass(i)) mol.setAtomMass(a, drawn.getAtomMass(i));
      if (drawn.getAtomRadical(i)) mol.setAtomRadical(a, drawn.getAtomRadical(i));
    }
    parts.push({ mol, atoms });
  }
  for (let j = 0; j < drawn.getAllBonds(); j++) {
    const a = drawn.getBondAtom(0, j), b = drawn.getBondAtom(1, j);
    const { mol } = parts[fragmentOf[a]];
    mol.setBondType(mol.addBond(place[a], place[b]), drawn.getBondType(j));
  }
  return parts;
}

/**
 * The elements of the atoms that the drawing shows as stereocentres and the
 * text writes without @ or @@: a wedge or hash starts at the atom, whose
 * neighbours (a hydrogen counted as one) are four or more and all of
 * different kinds, or three in a three-membered ring.
 */
function leftOutCentres(ocl, mol, tokens, drawing) {
  const { Molecule } = ocl;
  const wedged = new Set();
  for (let j = 0; j < mol.getAllBonds(); j++) {
    const type = mol.getBondType(j);
    if (type === Molecule.cBondTypeUp || type === Molecule.cBondTypeDown) wedged.add(mol.getBondAtom(0, j));
  }
  const out = [];
  if (wedged.size === 0) return out;
  const unmarked = tokens.filter((token) => token.t === 'atom' && !token.chirality && wedged.has(token.atom));
  if (unmarked.length === 0) return out;
  mol.ensureHelperArrays(Molecule.cHelperSymmetrySimple);
  for (const { atom } of unmarked) {
    const ranks = [];
    const hydrogens = drawing.hydrogens[atom];
    for (let k = 0; k < mol.getAllConnAtoms(atom); k++) {
      const other = mol.getConnAtom(atom, k);
      if (mol.getAtomicNo(other) === 1 && !mol.getAtomMass(other) && !mol.getAtomCharge(other)) continue;
      ranks.push(mol.getSymmetryRank(other));
    }
    if (hydrogens > 1 || new Set(ranks).size !== ranks.length) continue;
    const neighbours = ranks.length + hydrogens;
    if (neighbours >= 4 || (neighbours === 3 && mol.getAtomRingSize(atom) === 3)) out.push(mol.getAtomLabel(atom));
  }
  return out;
}

/**
 * The molecule with its atoms in the library's canonical order (and its
 * bonds by their atoms), and the drawing's hydrogens of each. The library
 * writes atoms that its ranking cannot tell apart (the two rings of
 * anthracene) in the order it finds them, and numbers in its text break
 * such ties too: written in canonical order, the text does not depend on
 * the order in which the atoms and bonds were drawn.
 */
function canonicalCopy(ocl, drawn, hydrogens) {
  const { Molecule } = ocl;
  const n = drawn.getAllAtoms();
  let rank = [];
  try {
    rank = new ocl.Canonizer(drawn).getFinalRank() ?? [];
  } catch {
    rank = [];
  }
  // Ranks from 1; atoms the ranking leaves out (plain hydrogen atoms) follow in their order.
  const place = new Array(n).fill(-1);
  const taken = new Set();
  for (let i = 0; i < n; i++) {
    const r = rank[i];
    if (Number.isInteger(r) && r >= 1 && r <= n && !taken.has(r - 1)) {
      place[i] = r - 1;
      taken.add(r - 1);
    }
  }
  let next = 0;
  for (let i = 0; i < n; i++) {
    if (place[i] >= 0) continue;
    while (taken.has(next)) next++;
    place[i] = next;
    taken.add(next);
  }
  const order = new Array(n);
  for (let i = 0; i < n; i++) order[place[i]] = i;
  const mol = new Molecule(Math.max(n, 1), Math.max(drawn.getAllBonds(), 1));
  for (const i of order) {
    const a = mol.addAtom(drawn.getAtomicNo(i));
    mol.setAtomX(a, drawn.getAtomX(i));
    mol.setAtomY(a, drawn.getAtomY(i));
    if (drawn.getAtomCharge(i)) mol.setAtomCharge(a, drawn.getAtomCharge(i));
    if (drawn.getAtomMass(i)) mol.setAtomMass(a, drawn.getAtomMass(i));
    if (drawn.getAtomRadical(i)) mol.setAtomRadical(a, drawn.getAtomRadical(i));
  }
  const bonds = [];
  for (let j = 0; j < drawn.getAllBonds(); j++) bonds.push(j);
  const low = (j) => Math.min(place[drawn.getBondAtom(0, j)], place[drawn.getBondAtom(1, j)]);
  const high = (j) => Math.max(place[drawn.getBondAtom(0, j)], place[drawn.getBondAtom(1, j)]);
  bonds.sort((p, q) => low(p) - low(q) || high(p) - high(q));
  // The library's text also follows where the drawing puts the double bonds
  // of an aromatic ring (anthracene drawn with its rings swapped would come
  // out otherwise): the copy has them delocalized, and the drawn orders are
  // kept apart.
  const delocalized = kekuleAromaticBonds(ocl, drawn);
  const drawnOrders = [];
  for (const j of bonds) {
    const b = mol.addBond(place[drawn.getBondAtom(0, j)], place[drawn.getBondAtom(1, j)]);
    mol.setBondType(b, delocalized.has(j) ? Molecule.cBondTypeDelocalized : drawn.getBondType(j));
    drawnOrders.push([place[drawn.getBondAtom(0, j)], place[drawn.getBondAtom(1, j)], drawn.getBondOrder(j)]);
  }
  // Should the ranking have put a plain hydrogen atom before another atom,
  // the library moves it once more.
  const moved = n ? mol.getHandleHydrogenMap() : null;
  mol.ensureHelperArrays(Molecule.cHelperRings);
  const at = (i) => (moved ? moved[i] : i);
  const implicit = new Array(n);
  for (let i = 0; i < n; i++) implicit[at(place[i])] = hydrogens[i];
  const orderOf = new Map(drawnOrders.map(([a, b, order]) => [pairKey(at(a), at(b)), order]));
  return { mol, implicit, orderOf, copyAtom: (i) => at(place[i]) };
}

/**
 * The bonds of the library's aromatic ring systems that the drawing gives
 * a Kekulé structure: no atom of the system with more than one double bond
 * in it, no triple bond. A system it does not (a cyclic cumulene, which the
 * library takes for benzene) keeps its drawn bonds, so that what tells its
 * atoms apart from a real ring's stays in the copy.
 */
function kekuleAromaticBonds(ocl, drawn) {
  drawn.ensureHelperArrays(ocl.Molecule.cHelperRings);
  const parent = new Map();
  const find = (x) => {
    while (parent.get(x) !== x) x = parent.get(x);
    return x;
  };
  const aromatic = [];
  for (let j = 0; j < drawn.getAllBonds(); j++) {
    if (!drawn.isAromaticBond(j)) continue;
    aromatic.push(j);
    const a = drawn.getBondAtom(0, j);
    const b = drawn.getBondAtom(1, j);
    if (!parent.has(a)) parent.set(a, a);
    if (!parent.has(b)) parent.set(b, b);
    parent.set(find(a), find(b));
  }
  const doubles = new Map();
  const broken = new Set();
  for (const j of aromatic) {
    const order = drawn.getBondOrder(j);
    if (order > 2) broken.add(find(drawn.getBondAtom(0, j)));
    if (order !== 2) continue;
    for (const end of [drawn.getBondAtom(0, j), drawn.getBondAtom(1, j)]) doubles.set(end, (doubles.get(end) ?? 0) + 1);
  }
  for (const [atom, count] of doubles) if (count > 1) broken.add(find(atom));
  return new Set(aromatic.filter((j) => !broken.has(find(drawn.getBondAtom(0, j)))));
}

// --- Tokens --------------------------------------------------------------------------

// The bracket atom of the numbered text: isotope, symbol, chirality,
// hydrogens, charge and the atom's number.
const bracketAtom = /^\[(\d*)(\?|\*|[A-Z][a-z]?|[a-z][a-z]?)(@@|@)?(?:H(\d*))?((?:\+|-)+\d*)?:(\d+)\]$/;

/**
 * The tokens of the numbered text: atoms (with the molecule's atom, whether
 * the library wrote it in lower case, its chirality mark and hydrogen
 * count), bond symbols, branches, dots and ring closures (with their
 * numbers, all below 99 here), or null for a text this reader does not
 * follow.
 */
function tokenize(text, atoms) {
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
      atom = parts ? Number(parts[6]) - 1 : -1;
      if (atom < 0 || atom >= atoms || seen.has(atom)) return null;
      seen.add(atom);
      const hydrogens = parts[4] === undefined ? 0 : parts[4] === '' ? 1 : Number(parts[4]);
      const aromatic = parts[2] >= 'a' && parts[2] <= 'z';
      tokens.push({ t: 'atom', atom, aromatic, chirality: parts[3] ?? '', hydrogens });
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
 * a plain hydrogen atom on a written atom) or writes one that is not drawn:
 * {missing} then names the atom left out (-1 for a bond).
 */
function drawnAs(mol, implicit, drawnOrders, tokens, written) {
  const n = mol.getAllAtoms();
  const isWritten = new Array(n).fill(false);
  for (const token of tokens) if (token.t === 'atom') isWritten[token.atom] = true;
  const hydrogens = [...implicit];
  const valence = new Array(n).fill(0);
  const orderOf = new Map();
  for (let j = 0; j < mol.getAllBonds(); j++) {
    const a = mol.getBondAtom(0, j);
    const b = mol.getBondAtom(1, j);
    const order = drawnOrders.get(pairKey(a, b));
    if (isWritten[a] && isWritten[b]) {
      const key = pairKey(a, b);
      if (orderOf.has(key) || !written.bonds.has(key)) return { missing: -1 };
      orderOf.set(key, order);
      valence[a] += order;
      valence[b] += order;
    }
  }
  if (orderOf.size !== written.bonds.size) return { missing: -1 };
  for (let i = 0; i < n; i++) {
    if (isWritten[i]) continue;
    // A hydrogen atom left out stands for one hydrogen of its only neighbour.
    const plain = mol.getAtomicNo(i) === 1 && !mol.getAtomMass(i) && !mol.getAtomCharge(i) && !mol.getAtomRadical(i);
    if (!plain || mol.getAllConnAtoms(i) !== 1) return { missing: i };
    const other = mol.getConnAtom(i, 0);
    if (!isWritten[other] || drawnOrders.get(pairKey(i, other)) !== 1) return { missing: i };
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

// The elements a reader takes in lower case, by their column, and the
// valences of each column, for a bracket atom (whose charge moves it by as
// many columns: [n+] is counted as carbon, [c-] as nitrogen, [o+] as
// nitrogen).
const aromaticColumns = new Map([
  ['B', 13], ['C', 14], ['Si', 14], ['N', 15], ['P', 15], ['As', 15], ['O', 16], ['S', 16], ['Se', 16], ['Te', 16],
]);
const columnValences = new Map([[13, [3]], [14, [4]], [15, [3, 5]], [16, [2, 4, 6]]]);
const unbracketedAromatic = new Set(['B', 'C', 'N', 'O', 'P', 'S']);

function chargeText(charge) {
  if (charge === 0) return '';
  const sign = charge > 0 ? '+' : '-';
  return Math.abs(charge) === 1 ? sign : `${sign}${Math.abs(charge)}`;
}

/** Whether an atom is written with no charge, isotope, radical or chirality to state. */
function isPlain(mol, token) {
  const i = token.atom;
  return !token.chirality && !mol.getAtomCharge(i) && !mol.getAtomMass(i) && !mol.getAtomRadical(i);
}

/**
 * How each atom that the library writes in lower case is to be written so
 * that a reader makes of it what is drawn: by atom, whether it goes in
 * brackets (with its hydrogens) or not. An atom missing from the answer is
 * written Kekulé; the atoms of a molecule (a part between dots) are written
 * in lower case all or none.
 *
 * A reader gives an aromatic atom one double bond among its aromatic bonds
 * when its valence (the first of its element's, after its charge, that its
 * bonds and stated hydrogens reach) leaves room for one; an unbracketed atom
 * then gets the hydrogens that fill the rest. The drawing reads back as
 * drawn when every aromatic atom has one drawn double bond among its
 * aromatic bonds exactly where a reader gives it one, and nothing is left
 * over: the drawn double bonds are then one Kekulé structure of the text.
 */
function aromaticAtoms(mol, tokens, written, drawing) {
  const out = new Map();
  const aromatic = new Set();
  for (const token of tokens) if (token.t === 'atom' && token.aromatic) aromatic.add(token.atom);
  if (aromatic.size === 0) return out;
  // Per atom: the sum of its other bonds' drawn orders, its aromatic bonds and the drawn double ones among them.
  const other = new Map();
  const bonds = new Map();
  const doubles = new Map();
  let fits = true;
  for (const [key, bond] of written.bonds) {
    const [a, b] = key.split(',').map(Number);
    const order = drawing.orderOf.get(key);
    bond.aromatic = isAromaticBond(mol, a, b, bond, aromatic);
    if (bond.aromatic) {
      if (order > 2) fits = false;
      for (const end of [a, b]) {
        bonds.set(end, (bonds.get(end) ?? 0) + 1);
        if (order === 2) doubles.set(end, (doubles.get(end) ?? 0) + 1);
      }
    } else {
      for (const end of [a, b]) if (aromatic.has(end)) other.set(end, (other.get(end) ?? 0) + order);
    }
  }
  // Molecules by their dots, and whether each fits.
  const part = new Map();
  const partFits = [];
  let current = 0;
  partFits.push(true);
  for (const token of tokens) {
    if (token.t === '.') {
      current++;
      partFits.push(true);
    } else if (token.t === 'atom') {
      part.set(token.atom, current);
    }
  }
  for (const token of tokens) {
    if (token.t !== 'atom') continue;
    const i = token.atom;
    // A reader refuses a molecule with an over-bonded atom; read as it
    // stands (without its checks) it takes lower case for what it is, with
    // no Kekulé structure: such a molecule is written Kekulé.
    if (overBonded(mol, i, drawing)) partFits[part.get(i)] = false;
    if (!token.aromatic) continue;
    const form = aromaticForm(mol, token, drawing.hydrogens[i], other.get(i) ?? 0, bonds.get(i) ?? 0, doubles.get(i) ?? 0);
    if (form === null || !fits) partFits[part.get(i)] = false;
    else out.set(i, form);
  }
  for (const i of [...out.keys()]) if (!partFits[part.get(i)]) out.delete(i);
  return out;
}

/** Whether an atom has more bonds and hydrogens than the highest valence of its element (after its charge). */
function overBonded(mol, i, drawing) {
  const symbol = mol.getAtomLabel(i);
  const charge = mol.getAtomCharge(i);
  const valences = charge === 0 ? organicValences.get(symbol) : aromaticColumns.has(symbol) ? columnValences.get(aromaticColumns.get(symbol) - charge) : undefined;
  if (!valences) return false;
  return drawing.valence[i] + drawing.hydrogens[i] > valences[valences.length - 1];
}

/**
 * A bond that a reader takes as aromatic: written without a symbol between
 * two atoms in lower case, in a ring (a reader takes one between two rings
 * as single, so it is written "-").
 */
function isAromaticBond(mol, a, b, bond, aromatic) {
  if (!aromatic.has(a) || !aromatic.has(b) || !bond.insert) return false;
  const j = mol.getBond(a, b);
  return j >= 0 && mol.isRingBond(j);
}

/**
 * "plain" when an aromatic atom is written unbracketed, "bracket" when in
 * brackets with its hydrogens, null when neither reads back as drawn.
 */
function aromaticForm(mol, token, hydrogens, otherOrders, aromaticBonds, drawnDoubles) {
  if (drawnDoubles > 1) return null;
  const i = token.atom;
  const symbol = mol.getAtomLabel(i);
  const column = aromaticColumns.get(symbol);
  if (column === undefined) return null;
  const used = otherOrders + aromaticBonds;
  if (isPlain(mol, token) && unbracketedAromatic.has(symbol)) {
    const fill = organicValences.get(symbol).find((v) => v >= used);
    if (fill !== undefined) {
      const double = fill - used >= 1 ? 1 : 0;
      if (double === drawnDoubles && fill - used - double === hydrogens) return 'plain';
    }
  }
  if (mol.getAtomRadical(i)) return null;
  const valences = columnValences.get(column - mol.getAtomCharge(i));
  if (!valences) return null;
  const fill = valences.find((v) => v >= used + hydrogens);
  if (fill === undefined) return null;
  const double = fill - used - hydrogens >= 1 ? 1 : 0;
  return double === drawnDoubles && fill - used - hydrogens - double === 0 ? 'bracket' : null;
}

/** The text of a written atom: unbracketed only where a reader gives it the drawing's hydrogens. */
function atomText(mol, token, drawing, aromatic) {
  const i = token.atom;
  const form = aromatic.get(i);
  const label = mol.getAtomicNo(i) === 0 ? '*' : mol.getAtomLabel(i);
  const symbol = form ? label.toLowerCase() : label;
  const hydrogens = drawing.hydrogens[i];
  // A stereo centre's mark counts its hydrogen among the neighbours: the count must be the library's.
  if (token.chirality && hydrogens !== token.hydrogens) throw new SmilesWriteError(centreHydrogensMessage);
  const charge = mol.getAtomCharge(i);
  const mass = mol.getAtomMass(i);
  const plain = isPlain(mol, token);
  if (form === 'plain') return symbol;
  if (!form && plain && symbol === '*' && hydrogens === 0) return symbol;
  const valences = organicValences.get(symbol);
  if (!form && plain && valences) {
    const valence = drawing.valence[i];
    const fill = valences.find((v) => v >= valence);
    if (fill !== undefined && fill - valence === hydrogens) return symbol;
  }
  const h = hydrogens === 0 ? '' : hydrogens === 1 ? 'H' : `H${hydrogens}`;
  return `[${mass || ''}${symbol}${token.chirality}${h}${chargeText(charge)}]`;
}

/**
 * The text at each bond's slot: its / or \ mark, else the symbol of its
 * drawn order; nothing for a bond between aromatic atoms that a reader takes
 * as aromatic, "-" for a single bond between them that it would.
 */
function bondTexts(written, orderOf, marks, aromatic) {
  const out = new Map();
  for (const [key, bond] of written.bonds) {
    const order = orderOf.get(key);
    const [a, b] = key.split(',').map(Number);
    const between = aromatic.has(a) && aromatic.has(b);
    let text = marks.get(bond.slot)?.text;
    if (text === undefined) {
      if (between && bond.aromatic) text = '';
      else text = order === 3 ? '#' : order === 2 ? '=' : between ? '-' : '';
    }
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
 * sees contradictory marks; none for the double bonds of `noGeometry` (by
 * their atoms, see `pairKey`).
 */
function doubleBondMarks(ocl, mol, tokens, { bonds, key }, noGeometry) {
  const { Molecule } = ocl;
  mol.ensureHelperArrays(Molecule.cHelperParities);
  const point = (atom) => ({ x: mol.getAtomX(atom), y: mol.getAtomY(atom) });

  // Stereo double bonds in the order written.
  const order = new Map();
  tokens.forEach((token, index) => {
    if (token.t === 'atom' && !order.has(token.atom)) order.set(token.atom, index);
  });
  const stereo = [];
  for (let j = 0; j < mol.getAllBonds(); j++) {
    if (mol.getBondOrder(j) !== 2 || mol.isSmallRingBond(j) || mol.isBINAPChiralityBond(j)) continue;
    if (noGeometry.has(pairKey(mol.getBondAtom(0, j), mol.getBondAtom(1, j)))) continue;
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
  // axis a -> b each neighbour lies on (0: no side, see `drawnSide`). A
  // neighbour drawn on the bond's line lies opposite the end's other
  // neighbour when that one shows a side: a drawn hydrogen atom, which the
  // text leaves out, then gives the geometry its mark.
  const beside = (j) => {
    const a = mol.getBondAtom(0, j);
    const b = mol.getBondAtom(1, j);
    const out = [];
    for (const end of [a, b]) {
      const around = [];
      for (let k = 0; k < mol.getAllConnAtoms(end); k++) {
        const bond = mol.getConnBond(end, k);
        const other = mol.getConnAtom(end, k);
        if (bond === j) continue;
        around.push({ bond, other, side: drawnSide(point(a), point(b), point(end), point(other)) });
      }
      for (const { bond, other, side } of around) {
        const written = bonds.get(key(end, other));
        if (mol.getBondOrder(bond) !== 1 || mol.isAromaticBond(bond) || !written) continue;
        const opposite = around.length === 2 && side === 0 ? -around.find((n) => n.other !== other).side : 0;
        out.push({ end, id: key(end, other), written, side: side || opposite });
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
      side.sort((p, q) => p.written.slot - q.written.slot);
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
  // Turning every mark of a group round says the same: the first mark
  // written in each group is "/", so that the text does not depend on the
  // drawing's order.
  const flip = new Map();
  const marks = new Map();
  for (const id of [...chosen].sort((p, q) => bonds.get(p).slot - bonds.get(q).slot)) {
    const written = bonds.get(id);
    const { root, parity } = find(`b:${id}`);
    if (!flip.has(root)) flip.set(root, parity);
    marks.set(written.slot, { text: parity * flip.get(root) > 0 ? '/' : '\\', insert: written.insert });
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
