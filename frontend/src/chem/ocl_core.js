// The cheminformatics library's side of the bridge: every call builds its
// molecules from structure records (engine/src/interchange/structure_record.h)
// or reads SMILES and Molfile text, and answers records, texts or numbers.
// Plain JavaScript, so that the worker, the tests and the interop check run
// the very same code. `ocl` is the library's module (OpenChemLib).
import { hasPerfectMatching, resolveDelocalizedBonds } from './kekule.js';
import { SmilesWriteError, writeIsomericSmiles } from './smiles_writer.js';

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
      el: atomicNo > 0 ? mol.getAtomLabel(i) : '',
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

/** The stereo centres and double bonds (by index) whose configuration is known, with their parities. */
export function configurationsOf(ocl, mol) {
  mol.ensureHelperArrays(ocl.Molecule.cHelperParities);
  const atoms = new Map();
  const bonds = new Map();
  for (let i = 0; i < mol.getAllAtoms(); i++) {
    const p = mol.getAtomParity(i);
    if (parityKnown(p)) atoms.set(i, p);
  }
  for (let j = 0; j < mol.getAllBonds(); j++) {
    const p = mol.getBondParity(j);
    if (parityKnown(p) && mol.getBondOrder(j) === 2) bonds.set(j, p);
  }
  return { atoms, bonds };
}

/**
 * The configurations of `wanted` that a record draws otherwise: atom and bond
 * indices. The record must hold the molecule's atoms in the molecule's order.
 */
export function changedConfigurations(ocl, wanted, record) {
  const drawn = moleculeFromRecord(ocl, record);
  drawn.ensureHelperArrays(ocl.Molecule.cHelperParities);
  const atoms = [];
  const bonds = [];
  for (const [i, p] of wanted.atoms) if (i >= drawn.getAllAtoms() || drawn.getAtomParity(i) !== p) atoms.push(i);
  for (const [j, p] of wanted.bonds) if (j >= drawn.getAllBonds() || drawn.getBondParity(j) !== p) bonds.push(j);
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

/**
 * Lays a molecule out with `invent` (options of `inventCoordinates`) so that
 * it draws the configurations it holds now (read from its SMILES, its 3-D
 * geometry or its old drawing), and answers its record, with the number of
 * double bonds and stereo centres that no layout drew as they were.
 */
export function layOutKeeping(ocl, mol, invent) {
  const wanted = configurationsOf(ocl, mol);
  const parities = wanted.atoms.size + wanted.bonds.size;
  mol.inventCoordinates(invent);
  let record = recordFromMolecule(ocl, mol);
  if (parities === 0) return record;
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
  if (changed.bonds.length > 0 && mirrorChainSides(mol, changed.bonds)) {
    mol.setStereoBondsFromParity();
    const mended = recordFromMolecule(ocl, mol);
    const mendedChanged = changedConfigurations(ocl, wanted, mended);
    if (changeCount(mendedChanged) < changeCount(changed)) {
      record = mended;
      changed = mendedChanged;
    }
  }
  if (changed.bonds.length > 0) {
    const mended = mirrorRingStretches(ocl, mol, wanted, changed);
    if (changeCount(mended) < changeCount(changed)) {
      record = recordFromMolecule(ocl, mol);
      changed = mended;
    }
  }
  if (changed.bonds.length) record.undrawnBonds = changed.bonds.length;
  if (changed.atoms.length) record.undrawnCentres = changed.atoms.length;
  return record;
}

/**
 * Reads SMILES into a record with 2-D coordinates. `kekule` is the engine's
 * list of the aromatic atoms that need a double bond (JSON text, empty when
 * none do): the library reads aromatic atoms that admit no Kekulé structure
 * as radicals, so such a SMILES is refused before it is read.
 */
export function smilesToRecord(ocl, text, kekule = '') {
  if (kekule) {
    const { next, refusal } = JSON.parse(kekule);
    if (!hasPerfectMatching(next)) throw new ChemistryError(refusal);
  }
  return guarded(() => {
    // Read without the reader's own two layouts, then laid out once: half the time.
    const mol = ocl.Molecule.fromSmiles(text, { noCoordinates: true });
    if (mol.getAllAtoms() === 0) throw new ChemistryError('The SMILES is empty.');
    // The layout would drop hydrogen atoms written in the SMILES ([H]), and
    // with them the atom order the configurations are checked by; they are
    // drawn instead. (Removing them first would read the configurations again
    // from coordinates the molecule does not have yet.)
    let plainHydrogens = false;
    for (let i = 0; i < mol.getAllAtoms(); i++) if (mol.getAtomicNo(i) === 1 && !mol.getAtomMass(i)) plainHydrogens = true;
    return layOutKeeping(ocl, mol, plainHydrogens ? { keepHydrogens: true } : {});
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
    let mol = ocl.Molecule.fromMolfile(text);
    if (mol.getAllAtoms() === 0) throw new ChemistryError('The molfile contains no atoms.');
    const flat = hasDepth(mol);
    if (flat) mol = ocl.Molecule.fromMolfile(absoluteFlag(text));
    resolveDelocalizedBonds(ocl, mol);
    // The file's "either" double bonds (stereo 3, CFG=2): the engine draws
    // them open instead of with the geometry of their coordinates.
    const crossed = new Set();
    for (let j = 0; j < mol.getAllBonds(); j++) if (mol.getBondType(j) === ocl.Molecule.cBondTypeCross) crossed.add(j);
    let record;
    if (flat) {
      record = layOutKeeping(ocl, mol, { keepHydrogens: true });
      record.flattened = true;
    } else {
      const placed = !stacked(mol);
      if (!placed) mol.inventCoordinates();
      record = recordFromMolecule(ocl, mol);
      if (placed) markWavyBonds(record, text);
    }
    record.bonds.forEach((bond, j) => {
      if (bond.order === 2 && crossed.has(j)) bond.either = true;
    });
    return record;
  });
}

// The isomeric SMILES of a record's molecule as drawn, with the hydrogens
// the record gives its atoms ("implicitHydrogens"); atoms that are no element are
// written "*".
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
    if (!configured) {
      mol.inventCoordinates(options);
      return recordFromMolecule(ocl, mol);
    }
    return layOutKeeping(ocl, mol, options);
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
