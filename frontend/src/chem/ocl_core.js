// The cheminformatics library's side of the bridge: every call builds its
// molecules from structure records (engine/src/interchange/structure_record.h)
// or reads SMILES and Molfile text, and answers records, texts or numbers.
// Plain JavaScript, so that the worker, the tests and the interop check run
// the very same code. `ocl` is the library's module (OpenChemLib).
import { hasPerfectMatching, resolveDelocalizedBonds } from './kekule.js';
import { SmilesWriteError, writeIsomericSmiles } from './smiles_writer.js';
import { coordGenPoints, fewerFlaws, layoutFlaws } from './coordgen.js';

/** A failure of the library itself, as opposed to one in loading it. */
export class ChemistryError extends Error {}

/** The user's text of a thrown value, without the library's class prefixes. */
export function toolkitMessage(thrown) {
  let text = thrown instanceof Error ? thrown.message : typeof thrown === 'object' && thrown && typeof thrown.message === 'string' ? thrown.message : String(thrown);
  text = text.replace(/^Class\$\w*:\s*/, '');
  text = text.replace(/^SmilesParser:\s*/, '');
  return text;
}

const radicals = (ocl) => new Map([
  [ocl.Molecule.cAtomRadicalStateD, 1],
  [ocl.Molecule.cAtomRadicalStateT, 2],
  [ocl.Molecule.cAtomRadicalStateS, 2],
]);

// --- Placeholders ----------------------------------------------------------------------
//
// The library reads a SMILES "*" and a Molfile's "*" or "A" as a carbon that
// matches any atom (a query feature the library's script interface does not
// show: its SMILES writes such an atom "*"), a Molfile's "Q" and an "L" with
// its list as an atom list, "R#" with an "M  RGP" line as an R-group atom
// (atomic numbers above the elements'), and "R", "R#" and "L" without a list
// as atomic number 0. A record has one placeholder: an atom that is no
// element ("el": ""), atomic number 0 in the library.

const lastElement = 118;

/** The atoms of a molecule that stand for no one element, by index. */
function placeholderAtoms(ocl, mol) {
  const atoms = new Set();
  const n = mol.getAllAtoms();
  for (let i = 0; i < n; i++) {
    const atomicNo = mol.getAtomicNo(i);
    if (atomicNo === 0 || atomicNo > lastElement || mol.getAtomList(i)) atoms.add(i);
  }
  if (!mol.isFragment()) return atoms;
  // The atoms that match any atom: written "*" when each atom carries its
  // index as its map number.
  const maps = [];
  for (let i = 0; i < n; i++) {
    maps.push(mol.getAtomMapNo(i));
    mol.setAtomMapNo(i, i + 1, false);
  }
  try {
    for (const m of mol.toIsomericSmiles({ includeMapping: true }).matchAll(/\[\d*\*[^\]:]*:(\d+)\]/g)) {
      const i = Number(m[1]) - 1;
      if (i >= 0 && i < n) atoms.add(i);
    }
  } finally {
    for (let i = 0; i < n; i++) mol.setAtomMapNo(i, maps[i], false);
  }
  return atoms;
}

/**
 * Makes every placeholder of a molecule just read an atom of atomic number 0,
 * the molecule that a record of it builds (layouts and configurations are
 * then worked out on that molecule), and answers the placeholders by index,
 * each with the symbol `symbolOf(i)` gives it when the library's reading does
 * not tell it (an R-group atom, or atomic number 0: "R#" and "L" alike), ''
 * otherwise. Atoms that match any atom and atom lists become the record's
 * plain placeholder ("X" in the drawing).
 */
function readPlaceholders(ocl, mol, symbolOf = () => '') {
  const atoms = placeholderAtoms(ocl, mol);
  const symbols = new Map();
  if (atoms.size === 0) return symbols;
  for (const i of atoms) {
    const atomicNo = mol.getAtomicNo(i);
    const told = mol.getAtomList(i) || (atomicNo !== 0 && atomicNo <= lastElement);
    symbols.set(i, told ? '' : symbolOf(i) || (atomicNo > lastElement ? mol.getAtomLabel(i) : ''));
    mol.setAtomicNo(i, 0);
    mol.setAtomList(i, null);
    mol.setAtomQueryFeature(i, ocl.Molecule.cAtomQFAny, false);
  }
  // Without its placeholders' query features the molecule is no query
  // (dropping the fragment flag drops every query feature, which the record
  // does not carry either).
  if (mol.isFragment()) mol.setFragment(false);
  return symbols;
}

/** Gives a record's placeholders the symbols `readPlaceholders` found. */
function withSymbols(record, symbols) {
  for (const [i, symbol] of symbols) if (symbol && record.atoms[i] && !record.atoms[i].el) record.atoms[i].symbol = symbol;
  return record;
}

/**
 * The atom symbols of a Molfile (V2000 or V3000) in the order of its atom
 * lines ("[N,O]" or "NOT" for a V3000 atom list).
 */
function molfileSymbols(text) {
  const lines = text.split(/\r?\n/);
  const counts = v2000CountsLine(lines);
  if (counts >= 0) {
    const natoms = parseInt(lines[counts].slice(0, 3), 10) || 0;
    return lines.slice(counts + 1, counts + 1 + natoms).map((line) => line.slice(31, 34).trim());
  }
  const symbols = [];
  let block = '';
  let continued = false;
  for (const line of lines) {
    const m = /^M {2}V30 (.*)$/.exec(line);
    if (!m) continue;
    const wasContinued = continued;
    continued = /-\s*$/.test(m[1]);
    if (wasContinued) continue;  // the rest of the line before
    const fields = m[1].trim().split(/\s+/);
    if (fields[0] === 'BEGIN' || fields[0] === 'END') {
      block = fields[0] === 'BEGIN' ? fields[1] : '';
      continue;
    }
    if (block === 'ATOM') symbols.push(fields[1] ?? '');
  }
  return symbols;
}

// The library reads no atom at all from a V3000 file whose R# atom names its
// R groups (RGROUPS=(1 1)) without the groups' own blocks; the atom, read
// without them, is an R# like a V2000 file's.
function withoutGroupMembership(text) {
  return /^M {2}V30 .*RGROUPS=/m.test(text) ? text.replace(/^(M {2}V30 .*?) RGROUPS=\([^)]*\)/gm, '$1') : text;
}

/** Builds the library's molecule of a record; atom i of the record is atom i of the molecule. */
export function moleculeFromRecord(ocl, record) {
  const { Molecule } = ocl;
  const atoms = record.atoms ?? [];
  const bonds = record.bonds ?? [];
  const mol = new Molecule(Math.max(atoms.length, 1), Math.max(bonds.length, 1));
  for (const a of atoms) {
    const atomicNo = a.el ? Molecule.getAtomicNoFromLabel(a.el) : 0;
    const i = mol.addAtom(atomicNo);
    mol.setAtomX(i, a.x);
    mol.setAtomY(i, a.y);
    if (a.charge) mol.setAtomCharge(i, a.charge);
    if (a.isotope) mol.setAtomMass(i, a.isotope);
    if (a.radical) mol.setAtomRadical(i, a.radical === 1 ? Molecule.cAtomRadicalStateD : Molecule.cAtomRadicalStateT);
    if (a.map) mol.setAtomMapNo(i, a.map, false);
    if (a.keep) mol.setAtomMarker(i, true);
  }
  // A wavy bond on an atom of a double bond leaves that bond's geometry open.
  const wavy = new Set();
  for (const b of bonds) {
    if (b.order === 1 && b.stereo === 'wavy') wavy.add(b.a).add(b.b);
  }
  for (const b of bonds) {
    const i = mol.addBond(b.a, b.b);
    let type = b.order === 3 ? Molecule.cBondTypeTriple : b.order === 2 ? Molecule.cBondTypeDouble : Molecule.cBondTypeSingle;
    if (b.order === 1 && b.stereo === 'wedge') type = Molecule.cBondTypeUp;
    if (b.order === 1 && b.stereo === 'hash') type = Molecule.cBondTypeDown;
    if (b.order === 2 && (b.either || wavy.has(b.a) || wavy.has(b.b))) type = Molecule.cBondTypeCross;
    mol.setBondType(i, type);
  }
  // Stereo centres are perceived from the coordinates and wedges when a call
  // needs them (perceiving them costs half a minute for 5,000 atoms).
  return mol;
}

/** The record of a molecule, in its own atom order, with map numbers when it has them. */
export function recordFromMolecule(ocl, mol) {
  const { Molecule } = ocl;
  const rad = radicals(ocl);
  const atoms = [];
  const n = mol.getAllAtoms();
  for (let i = 0; i < n; i++) {
    const atomicNo = mol.getAtomicNo(i);
    const atom = {
      el: atomicNo > 0 && atomicNo <= lastElement ? mol.getAtomLabel(i) : '',
      charge: mol.getAtomCharge(i),
      x: mol.getAtomX(i),
      y: mol.getAtomY(i),
    };
    const mass = mol.getAtomMass(i);
    if (mass) atom.isotope = mass;
    const radical = rad.get(mol.getAtomRadical(i));
    if (radical) atom.radical = radical;
    const map = mol.getAtomMapNo(i);
    if (map) atom.map = map;
    atoms.push(atom);
  }
  const bonds = [];
  const m = mol.getAllBonds();
  for (let j = 0; j < m; j++) {
    const type = mol.getBondType(j);
    const order = Math.min(3, Math.max(1, mol.getBondOrder(j)));
    const bond = { a: mol.getBondAtom(0, j), b: mol.getBondAtom(1, j), order };
    if (type === Molecule.cBondTypeUp) bond.stereo = 'wedge';
    else if (type === Molecule.cBondTypeDown) bond.stereo = 'hash';
    else if (type === Molecule.cBondTypeCross && order === 2) bond.either = true;
    bonds.push(bond);
  }
  return { atoms, bonds };
}

function stacked(mol) {
  const n = mol.getAllAtoms();
  if (n < 2) return false;
  const x = mol.getAtomX(0), y = mol.getAtomY(0);
  for (let i = 1; i < n; i++) if (Math.abs(mol.getAtomX(i) - x) > 1e-6 || Math.abs(mol.getAtomY(i) - y) > 1e-6) return false;
  return true;
}

function guarded(work) {
  try {
    return work();
  } catch (thrown) {
    if (thrown instanceof ChemistryError) throw thrown;
    if (thrown instanceof SmilesWriteError) throw new ChemistryError(thrown.message);
    throw new ChemistryError(toolkitMessage(thrown));
  }
}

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
 * here from the coordinates. Bonds of small rings, bonds left open, and
 * bonds whose neighbours lie on their line are not stated.
 */
export function geometriesOf(ocl, mol) {
  mol.ensureHelperArrays(ocl.Molecule.cHelperRings);
  const out = new Map();
  const point = (i) => [mol.getAtomX(i), mol.getAtomY(i), mol.getAtomZ(i)];
  for (let j = 0; j < mol.getAllBonds(); j++) {
    if (mol.getBondOrder(j) !== 2 || mol.isSmallRingBond(j) || mol.getBondType(j) === ocl.Molecule.cBondTypeCross) continue;
    const a = mol.getBondAtom(0, j), b = mol.getBondAtom(1, j);
    // A neighbour of each end, heavy atoms first.
    const neighbour = (end, other) => {
      let pick = -1;
      for (let k = 0; k < mol.getAllConnAtoms(end); k++) {
        const n = mol.getConnAtom(end, k);
        if (n === other) continue;
        if (pick < 0 || (mol.getAtomicNo(pick) === 1 && mol.getAtomicNo(n) !== 1)) pick = n;
      }
      return pick;
    };
    const p = neighbour(a, b), q = neighbour(b, a);
    if (p < 0 || q < 0) continue;
    const A = point(a), B = point(b), P = point(p), Q = point(q);
    const axis = [0, 1, 2].map((k) => B[k] - A[k]);
    const length2 = axis.reduce((sum, v) => sum + v * v, 0) || 1;
    // The neighbours' offsets across the bond's axis.
    const across = (X, from) => {
      const d = [0, 1, 2].map((k) => X[k] - from[k]);
      const t = d.reduce((sum, v, k) => sum + v * axis[k], 0) / length2;
      return d.map((v, k) => v - t * axis[k]);
    };
    const u = across(P, A), v = across(Q, B);
    const dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const size = Math.hypot(...u) * Math.hypot(...v);
    if (size < 1e-9 || Math.abs(dot) < 1e-3 * size) continue;
    out.set(j, { a, p, q, cis: dot > 0 });
  }
  return out;
}

// Whether a double bond's neighbours p (of a) and q (of b) are drawn on the
// same side of it; null when either lies on its line or so near it (within
// about six degrees) that a reader sees no side.
function drawnCis(record, a, b, p, q) {
  const A = record.atoms[a], B = record.atoms[b], P = record.atoms[p], Q = record.atoms[q];
  if (!A || !B || !P || !Q) return null;
  const dx = B.x - A.x, dy = B.y - A.y;
  const side = (X, from) => {
    const ux = X.x - from.x, uy = X.y - from.y;
    const sine = (dx * uy - dy * ux) / (Math.hypot(dx, dy) * Math.hypot(ux, uy) || 1);
    return Math.abs(sine) < 0.1 ? 0 : Math.sign(sine);
  };
  const sp = side(P, A), sq = side(Q, B);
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
// of up to seven atoms), starting with the bond's two atoms.
function smallestRingThrough(mol, bond) {
  const a = mol.getBondAtom(0, bond), b = mol.getBondAtom(1, bond);
  const from = new Map([[b, -1]]);
  const queue = [b];
  for (let q = 0; q < queue.length; q++) {
    const atom = queue[q];
    for (let k = 0; k < mol.getAllConnAtoms(atom); k++) {
      if (mol.getConnBond(atom, k) === bond) continue;
      const next = mol.getConnAtom(atom, k);
      if (from.has(next)) continue;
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
    again.inventCoordinates({ ...invent, seed: tries[k] });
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
function plainLayout(ocl, mol, invent) {
  mol.inventCoordinates(invent);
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
  mol.inventCoordinates(invent);
  let laid = parities === 0 ? { mol, record: recordFromMolecule(ocl, mol), changed: { atoms: [], bonds: [] } } : keptLayout(ocl, mol, invent, wanted);
  // Atoms marked "keep" stay where they are only in the library's layout.
  if (!invent.keepMarkedAtomCoordinates) laid = tidierLayout(ocl, laid, wanted);
  let { record } = laid;
  const { changed } = laid;
  if (parities === 0) return openOthers ? openGeometries(ocl, record, wanted) : record;
  if (openOthers) record = openGeometries(ocl, record, wanted);
  // Moving atoms makes the library read centres afresh, and it may then
  // wedge atoms that are none (a hydrogen-bearing carbon of a double bond
  // whose geometry was marked on that hydrogen): only asked-for centres keep
  // a wedge or hash.
  for (const bond of record.bonds) if (bond.stereo && !wanted.atoms.has(bond.a)) delete bond.stereo;
  if (changed.bonds.length) record.undrawnBonds = changed.bonds.length;
  if (changed.atoms.length) record.undrawnCentres = changed.atoms.length;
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
  let ranked = false;
  for (let j = 0; j < drawn.getAllBonds(); j++) {
    if (drawn.getBondOrder(j) !== 2 || wanted.bonds.has(j) || drawn.isSmallRingBond(j)) continue;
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

// The library's atom for each atom of the text (by the text's index), or
// null when they do not match: the library keeps the text's order, except
// that it moves each plain hydrogen atom ([H]) to the end by trading places
// with the last atom that is not one. The match is checked atom by atom and
// bond by bond.
function textAtoms(mol, atoms, bonds) {
  const n = mol.getAllAtoms();
  if (!Array.isArray(atoms) || !Array.isArray(bonds) || atoms.length !== n || bonds.length !== mol.getAllBonds()) return null;
  const plain = (t) => atoms[t][0] === 1 && !atoms[t][1] && !atoms[t][2];
  const at = [...atoms.keys()];  // place -> text atom
  let last = n - 1;
  while (last >= 0 && plain(at[last])) last--;
  for (let i = 0; i < last; i++) {
    if (!plain(at[i])) continue;
    [at[i], at[last]] = [at[last], at[i]];
    do last--; while (last >= 0 && plain(at[last]));
  }
  const toMol = new Array(n);
  for (let i = 0; i < n; i++) {
    const z = atoms[at[i]][0];
    // "*" is read as some element or other; every other atom must agree.
    if (z !== 0 && mol.getAtomicNo(i) !== z) return null;
    toMol[at[i]] = i;
  }
  for (const [a, b] of bonds) if (mol.getBond(toMol[a], toMol[b]) < 0) return null;
  return toMol;
}

/**
 * Reads SMILES into a record with 2-D coordinates. `reading` is the
 * engine's own reading of the text (JSON, see smiles_text.h): the atoms as
 * written, every double-bond geometry the text states and, when aromatic
 * atoms need double bonds, the graph to match. The library reads aromatic
 * atoms that admit no Kekulé structure as radicals, so such a SMILES is
 * refused before it is read; it charges an atom written with more bonds
 * than its valence, which is put back as written (the drawing shows the
 * valence error); and it misreads geometries marked on hydrogen atoms, so
 * the layout keeps the geometries the text states, and a double bond whose
 * geometry the text leaves open is drawn open.
 */
export function smilesToRecord(ocl, text, reading = '') {
  const told = reading ? JSON.parse(reading) : null;
  if (told?.next && !hasPerfectMatching(told.next)) throw new ChemistryError(told.refusal);
  return guarded(() => {
    // Read without the reader's own two layouts, then laid out once: half the time.
    const mol = ocl.Molecule.fromSmiles(text, { noCoordinates: true });
    readPlaceholders(ocl, mol);
    if (mol.getAllAtoms() === 0) throw new ChemistryError('The SMILES is empty.');
    let stated = null;
    const toMol = told ? textAtoms(mol, told.atoms, told.bonds) : null;
    if (toMol) {
      told.atoms.forEach(([, charge], t) => {
        if (mol.getAtomCharge(toMol[t]) !== charge) mol.setAtomCharge(toMol[t], charge);
      });
      const types = [0, ocl.Molecule.cBondTypeSingle, ocl.Molecule.cBondTypeDouble, ocl.Molecule.cBondTypeTriple];
      for (const [a, b, order] of told.bonds) {
        const j = mol.getBond(toMol[a], toMol[b]);
        if (order > 0 && mol.getBondOrder(j) !== order) mol.setBondType(j, types[order]);
      }
      stated = new Map();
      for (const [a, b, p, q, cis] of told.stated ?? []) {
        const j = mol.getBond(toMol[a], toMol[b]);
        if (j >= 0 && mol.getBondOrder(j) === 2) stated.set(j, { a: toMol[a], p: toMol[p], q: toMol[q], cis });
      }
    }
    // The layout would drop hydrogen atoms written in the SMILES ([H]), and
    // with them the atom order the configurations are checked by; they are
    // drawn instead. (Removing them first would read the configurations again
    // from coordinates the molecule does not have yet.)
    let plainHydrogens = false;
    for (let i = 0; i < mol.getAllAtoms(); i++) if (mol.getAtomicNo(i) === 1 && !mol.getAtomMass(i)) plainHydrogens = true;
    const record = layOutKeeping(ocl, mol, plainHydrogens ? { keepHydrogens: true } : {}, stated, true);
    // The hydrogens a bracket atom states go with it: where its bonds leave
    // no room for them (C=[C@H](O)C, an uncharged =[NH2]) the engine draws
    // them as atoms, with the valence error as written.
    if (toMol) {
      told.atoms.forEach(([, , , hydrogens], t) => {
        if (hydrogens > 0) record.atoms[toMol[t]].hydrogens = hydrogens;
      });
    }
    return record;
  });
}

// Whether a molecule was read with depth (a 3-D file: docking, conformers).
function hasDepth(mol) {
  for (let i = 0; i < mol.getAllAtoms(); i++) if (mol.getAtomZ(i) !== 0) return true;
  return false;
}

/** The index of a V2000 file's counts line (within the header), or -1 for a V3000 file. */
function v2000CountsLine(lines) {
  return lines.findIndex((line, i) => i < 13 && /V2000\s*$/.test(line));
}

// The library reads a wavy bond (V2000 stereo 4, V3000 CFG=2) as a wedge,
// which would give the drawing a configuration its file leaves open. The
// file's own wavy bonds are found by their atoms' coordinates (the library
// keeps x and turns y round, but may reorder the atoms) and put back.
function markWavyBonds(record, text) {
  const key = (x, y) => `${Math.round(x * 1e4)},${Math.round(y * 1e4)}`;
  const atomAt = new Map();
  record.atoms.forEach((atom, i) => {
    const k = key(atom.x, atom.y);
    atomAt.set(k, atomAt.has(k) ? -1 : i);  // two atoms on one spot: neither can be told apart
  });
  for (const [p, q] of wavyBondsOf(text)) {
    const a = atomAt.get(key(p.x, -p.y)) ?? -1;
    const b = atomAt.get(key(q.x, -q.y)) ?? -1;
    if (a < 0 || b < 0) continue;
    const bond = record.bonds.find((x) => x.order === 1 && ((x.a === a && x.b === b) || (x.a === b && x.b === a)));
    if (!bond) continue;
    bond.a = a;
    bond.b = b;
    bond.stereo = 'wavy';
  }
}

/** The single bonds a Molfile marks wavy, as the file's points of their two atoms (narrow end first). */
function wavyBondsOf(text) {
  const lines = text.split(/\r?\n/);
  const out = [];
  const counts = v2000CountsLine(lines);
  if (counts >= 0) {
    const natoms = parseInt(lines[counts].slice(0, 3), 10) || 0;
    const nbonds = parseInt(lines[counts].slice(3, 6), 10) || 0;
    const point = (n) => {
      const line = lines[counts + n] ?? '';
      return { x: parseFloat(line.slice(0, 10)), y: parseFloat(line.slice(10, 20)) };
    };
    for (let k = 0; k < nbonds; k++) {
      const line = lines[counts + 1 + natoms + k] ?? '';
      const a = parseInt(line.slice(0, 3), 10), b = parseInt(line.slice(3, 6), 10);
      if (parseInt(line.slice(6, 9), 10) !== 1 || parseInt(line.slice(9, 12), 10) !== 4) continue;
      if (a >= 1 && a <= natoms && b >= 1 && b <= natoms) out.push([point(a), point(b)]);
    }
    return out.filter(([p, q]) => [p.x, p.y, q.x, q.y].every(Number.isFinite));
  }
  const points = new Map();
  let block = '';
  for (const line of lines) {
    const m = /^M {2}V30 (.*)$/.exec(line);
    if (!m) continue;
    const fields = m[1].trim().split(/\s+/);
    if (fields[0] === 'BEGIN' || fields[0] === 'END') {
      block = fields[0] === 'BEGIN' ? fields[1] : '';
      continue;
    }
    if (block === 'ATOM') points.set(fields[0], { x: parseFloat(fields[2]), y: parseFloat(fields[3]) });
    else if (block === 'BOND' && fields[1] === '1' && fields.slice(4).includes('CFG=2')) {
      const p = points.get(fields[2]), q = points.get(fields[3]);
      if (p && q && [p.x, p.y, q.x, q.y].every(Number.isFinite)) out.push([p, q]);
    }
  }
  return out;
}

// A 3-D file gives each stereo centre as it is in space, whatever its chiral
// flag says (programs that write coordinates from a model write 0): the flag
// is set so that the library reads the centres as given, not as a racemate.
function absoluteFlag(text) {
  const lines = text.split(/\r?\n/);
  const counts = v2000CountsLine(lines);
  if (counts >= 0) {
    const line = lines[counts].padEnd(15);
    lines[counts] = line.slice(0, 12) + '  1' + line.slice(15);
    return lines.join('\n');
  }
  return text.replace(/^(M  V30 COUNTS\s+\d+\s+\d+\s+\d+\s+\d+\s+)\d+/m, '$11');
}

/**
 * Reads a Molfile (V2000 or V3000) into a record, aromatic bonds made into
 * alternating single and double bonds. A molecule whose atoms all lie on one
 * point (a file written without coordinates) is laid out afresh; so is one
 * with 3-D coordinates, whose stereo centres and double bonds are read from
 * its geometry and drawn with wedges, hashes and bond angles (the record then
 * says "flattened").
 */
export function molfileToRecord(ocl, text) {
  return guarded(() => {
    const readable = withoutGroupMembership(text);
    let { molecule: mol, map } = ocl.Molecule.fromMolfileWithAtomMap(readable);
    if (mol.getAllAtoms() === 0) throw new ChemistryError('The molfile contains no atoms.');
    const flat = hasDepth(mol);
    if (flat) ({ molecule: mol, map } = ocl.Molecule.fromMolfileWithAtomMap(absoluteFlag(readable)));
    resolveDelocalizedBonds(ocl, mol);
    // Placeholders after the aromatic bonds: a "*" in an aromatic ring takes
    // its double bond as the carbon the library read.
    const lineOf = new Map();
    for (let k = 0; k < map.length; k++) lineOf.set(map[k], k);
    const fileSymbols = molfileSymbols(text);
    const symbols = readPlaceholders(ocl, mol, (i) => fileSymbols[lineOf.get(i)] ?? '');
    // The file's "either" double bonds (stereo 3, CFG=2): the engine draws
    // them open instead of with the geometry of their coordinates.
    const crossed = new Set();
    for (let j = 0; j < mol.getAllBonds(); j++) if (mol.getBondType(j) === ocl.Molecule.cBondTypeCross) crossed.add(j);
    let record;
    if (flat) {
      record = layOutKeeping(ocl, mol, { keepHydrogens: true }, geometriesOf(ocl, mol));
      record.flattened = true;
    } else {
      const placed = !stacked(mol);
      record = placed ? recordFromMolecule(ocl, mol) : plainLayout(ocl, mol, {});
      if (placed) markWavyBonds(record, text);
    }
    record.bonds.forEach((bond, j) => {
      if (bond.order === 2 && crossed.has(j)) bond.either = true;
    });
    return withSymbols(record, symbols);
  });
}

// The isomeric SMILES of a record's molecule as drawn, with the hydrogens
// the record gives its atoms ("implicitHydrogens"); atoms that are no
// element are written "*" (the library writes "?").
function smilesOf(ocl, mol, record) {
  return writeIsomericSmiles(ocl, mol, (record.atoms ?? []).map((a) => a.implicitHydrogens));
}

/**
 * Isomeric SMILES of a record that other programs read as drawn (see
 * smiles_writer.js); atoms that are no element are written "*".
 */
export function recordToSmiles(ocl, record) {
  return guarded(() => smilesOf(ocl, moleculeFromRecord(ocl, record), record));
}

/**
 * New 2-D coordinates for a record's molecule, explicit hydrogens kept and
 * atoms marked "keep" left where they are; answers the record of the laid-out
 * molecule (its atoms carry the map numbers they were given).
 */
export function layoutRecord(ocl, record) {
  return guarded(() => {
    const mol = moleculeFromRecord(ocl, record);
    // The layout draws stereo centres and double bonds as configured only
    // when their configuration was read from the old drawing first; otherwise
    // it draws them at random and the old wedges end up on new geometry. Only
    // wedges and double bonds carry a configuration, and reading it takes
    // long on large molecules, so a drawing without them skips it.
    const configured = (record.bonds ?? []).some((b) => b.order === 2 || (b.order === 1 && (b.stereo === 'wedge' || b.stereo === 'hash')));
    const keep = (record.atoms ?? []).some((a) => a.keep);
    const options = keep ? { keepMarkedAtomCoordinates: true, keepHydrogens: true } : { keepHydrogens: true };
    if (!configured) return plainLayout(ocl, mol, options);
    return layOutKeeping(ocl, mol, options, geometriesOf(ocl, mol));
  });
}

/** Molecular properties of a record; the numbers NaN when it holds placeholders. */
export function recordProperties(ocl, record) {
  return guarded(() => {
    const mol = moleculeFromRecord(ocl, record);
    const smiles = smilesOf(ocl, mol, record);
    if ((record.atoms ?? []).some((a) => !a.el)) {
      return { smiles, logP: NaN, tpsa: NaN, donors: NaN, acceptors: NaN, rotatableBonds: NaN, stereoCenters: NaN };
    }
    const p = new ocl.MoleculeProperties(mol);
    return {
      smiles,
      logP: p.logP,
      tpsa: p.polarSurfaceArea,
      donors: p.donorCount,
      acceptors: p.acceptorCount,
      rotatableBonds: p.rotatableBondCount,
      stereoCenters: p.stereoCenterCount,
    };
  });
}

/** The calls the worker answers, by name. Arguments and answers are plain values. */
export const operations = {
  smilesToRecord: (ocl, [text, kekule]) => smilesToRecord(ocl, text, kekule),
  molfileToRecord: (ocl, [text]) => molfileToRecord(ocl, text),
  recordToSmiles: (ocl, [record]) => recordToSmiles(ocl, JSON.parse(record)),
  layoutRecord: (ocl, [record]) => JSON.stringify(layoutRecord(ocl, JSON.parse(record))),
  recordProperties: (ocl, [record]) => recordProperties(ocl, JSON.parse(record)),
};
