// Isomeric SMILES that other programs read back as written.
//
// The library's writer may mark a double bond's neighbours with
// contradictory / and \ (two neighbours that lie on opposite sides written
// as if on the same side), which other readers refuse, dropping the
// geometry. The marks are rewritten: the library writes the molecule a
// second time with every atom numbered by its index, which tells which atom
// each token of its text stands for, and the marks are worked out from the
// drawing's coordinates, consistently for all double bonds at once.
//
// It also writes ring closure numbers above 99 as "%100", which other
// readers take for closure 10 followed by closure 0; the form "%(100)" is
// read by other programs but misread by the library itself. Since the writer
// always takes the lowest free number, a text that uses 99 had 99 rings open
// at once and may go on to 100: such a text is refused rather than written.
// Plain JavaScript, run by the worker, the tests and the interop check.

/** Thrown when the marks cannot be made consistent; its message is the user's. */
export class SmilesWriteError extends Error {}

export const inconsistentGeometryMessage = 'The double-bond geometry of this structure cannot be written as SMILES.';
export const tooManyRingsMessage =
  'This structure has too many rings to write as SMILES that other programs can read back (more than 98 ring closures open at once).';

/** The isomeric SMILES of a molecule whose atoms carry their drawing coordinates. */
export function writeIsomericSmiles(ocl, mol) {
  const plain = mol.toIsomericSmiles();
  if (plain.includes('%99')) throw new SmilesWriteError(tooManyRingsMessage);
  if (!/[/\\]/.test(plain)) return plain;

  const maps = [];
  const n = mol.getAllAtoms();
  for (let i = 0; i < n; i++) {
    maps.push(mol.getAtomMapNo(i));
    mol.setAtomMapNo(i, i + 1, false);
  }
  let numbered;
  try {
    numbered = mol.toIsomericSmiles({ includeMapping: true });
  } finally {
    for (let i = 0; i < n; i++) mol.setAtomMapNo(i, maps[i], false);
  }
  const tokens = tokenize(numbered);
  if (!tokens) return plain;
  return render(tokens, alignAtoms(tokens, plain), doubleBondMarks(ocl, mol, tokens));
}

// --- Tokens --------------------------------------------------------------------------

const organic = /^(Br|Cl|[BCNOPSFI]|[bcnops])/;

/**
 * The tokens of the numbered text: atoms (with the molecule's atom), bond
 * symbols, branches, dots and ring closures (with their numbers, all below
 * 99 here), or null for a text this reader does not follow.
 */
function tokenize(text) {
  const tokens = [];
  let atom = -1;
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (c === '[') {
      const end = text.indexOf(']', i);
      if (end < 0) return null;
      const body = text.slice(i, end + 1);
      const map = /:(\d+)\]$/.exec(body);
      if (!map) return null;
      atom = Number(map[1]) - 1;
      tokens.push({ t: 'atom', text: body.slice(0, map.index) + ']', atom });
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

/**
 * The atom texts of the library's plain SMILES, one per atom token, when
 * the plain text follows the numbered one token for token (the same
 * traversal); null otherwise, and the numbered atoms are written instead.
 */
function alignAtoms(tokens, plain) {
  const out = [];
  let i = 0;
  for (const token of tokens) {
    if (token.t === 'atom') {
      let text;
      if (plain[i] === '[') {
        const end = plain.indexOf(']', i);
        if (end < 0) return null;
        text = plain.slice(i, end + 1);
        if (text !== token.text) return null;
      } else {
        const m = organic.exec(plain.slice(i));
        if (!m) return null;
        text = m[0];
        // The numbered text brackets every atom: the same element, nothing more.
        if (!new RegExp(`^\\[${text}H?\\d*\\]$`).test(token.text)) return null;
      }
      out.push(text);
      i += text.length;
    } else if (token.t === 'bond') {
      const c = plain[i];
      const directional = (x) => x === '/' || x === '\\';
      if (!(c === token.text || (directional(c) && directional(token.text)))) return null;
      i++;
    } else if (token.t === 'ring') {
      const text = token.n < 10 ? String(token.n) : `%${token.n}`;
      if (!plain.startsWith(text, i)) return null;
      i += text.length;
    } else {
      if (plain[i] !== token.t) return null;
      i++;
    }
  }
  return i === plain.length ? out : null;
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
  const key = (a, b) => (a < b ? `${a},${b}` : `${b},${a}`);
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
function doubleBondMarks(ocl, mol, tokens) {
  const { Molecule } = ocl;
  const { bonds, key } = writtenBonds(tokens);
  mol.ensureHelperArrays(Molecule.cHelperParities);
  const x = (atom) => mol.getAtomX(atom);
  const y = (atom) => mol.getAtomY(atom);

  // Stereo double bonds in the order written.
  const order = new Map();
  tokens.forEach((token, index) => {
    if (token.t === 'atom' && !order.has(token.atom)) order.set(token.atom, index);
  });
  const stereo = [];
  for (let j = 0; j < mol.getAllBonds(); j++) {
    if (mol.getBondOrder(j) !== 2 || mol.isSmallRingBond(j) || mol.isBINAPChiralityBond(j)) continue;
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
  // axis a -> b each neighbour lies on (0: on the axis, no side).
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
        const cross = (x(b) - x(a)) * (y(other) - y(end)) - (y(b) - y(a)) * (x(other) - x(end));
        out.push({ end, id: key(end, other), written, side: Math.abs(cross) < 1e-9 ? 0 : Math.sign(cross) });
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

function render(tokens, plainAtoms, marks) {
  let out = '';
  let atomIndex = 0;
  tokens.forEach((token, index) => {
    const mark = marks.get(index);
    if (mark?.insert) out += mark.text;
    if (token.t === 'atom') {
      out += plainAtoms ? plainAtoms[atomIndex] : token.text;
      atomIndex++;
    } else if (token.t === 'bond') {
      if (mark && !mark.insert) out += mark.text;
      else if (token.text !== '/' && token.text !== '\\') out += token.text;
    } else if (token.t === 'ring') {
      out += token.n < 10 ? String(token.n) : `%${token.n}`;
    } else {
      out += token.t;
    }
  });
  return out;
}
