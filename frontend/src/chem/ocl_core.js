// The cheminformatics library's side of the bridge: every call builds its
// molecules from structure records (engine/src/interchange/structure_record.h)
// or reads SMILES and Molfile text, and answers records, texts or numbers.
// Plain JavaScript, so that the worker, the tests and the interop check run
// the very same code. `ocl` is the library's module (OpenChemLib).
import { perfectMatching, resolveDelocalizedBonds } from './kekule.js';
import { SmilesWriteError, writeSmiles } from './smiles_writer.js';
import { geometriesOf, layOutKeeping, marksOffWavyBonds, plainLayout } from './layouts.js';
import { lastElement, moleculeFromRecord, moleculeOfRecord, recordFromMolecule } from './records.js';

export { moleculeFromRecord, moleculeOfRecord, recordFromMolecule } from './records.js';
export { changedConfigurations, configurationsOf, geometriesOf, layOutKeeping } from './layouts.js';

/** A failure of the library itself, as opposed to one in loading it. */
export class ChemistryError extends Error {}

/** The user's text of a thrown value, without the library's class prefixes. */
export function toolkitMessage(thrown) {
  let text = thrown instanceof Error ? thrown.message : typeof thrown === 'object' && thrown && typeof thrown.message === 'string' ? thrown.message : String(thrown);
  text = text.replace(/^Class\$\w*:\s*/, '');
  text = text.replace(/^SmilesParser:\s*/, '');
  return text;
}


// --- Placeholders ----------------------------------------------------------------------
//
// The library reads a SMILES "*" and a Molfile's "*" or "A" as a carbon that
// matches any atom (a query feature the library's script interface does not
// show: its SMILES writes such an atom "*"), a Molfile's "Q" and an "L" with
// its list as an atom list, "R#" with an "M  RGP" line as an R-group atom
// (atomic numbers above the elements'), and "R", "R#" and "L" without a list
// as atomic number 0. A record has one placeholder: an atom that is no
// element ("el": ""), atomic number 0 in the library.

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

// Radicals as the text states them. The library reads the aromatic atoms of
// some large rings (porphyrins, phthalocyanines) as radicals where it finds
// no Kekulé structure of its own; then the aromatic bonds take the double
// bonds of the text's own Kekulé structure (`matching`, by the text's graph of
// aromatic atoms). A radical the text does not state is never kept: without
// the text's atoms to hold the library's to, the SMILES is refused.
function statedRadicals(ocl, mol, told, toMol, matching) {
  const { Molecule } = ocl;
  const states = [0, Molecule.cAtomRadicalStateD, Molecule.cAtomRadicalStateT];
  if (!toMol) {
    const stated = told.atoms.some((atom) => atom[4] !== 0);
    for (let i = 0; i < mol.getAllAtoms(); i++) {
      if (mol.getAtomRadical(i) && !stated) throw new ChemistryError(told.refusal ?? 'The SMILES is read with unpaired electrons it does not write.');
    }
    return;
  }
  // An element whose hydrogens the drawing does not count (-1: a metal,
  // tellurium) keeps the library's reading.
  const unstated = told.atoms.some((atom, t) => atom[4] === 0 && mol.getAtomRadical(toMol[t]));
  if (unstated && matching) {
    const partner = new Map();
    matching.forEach((other, i) => partner.set(told.kekuleAtoms[i], told.kekuleAtoms[other]));
    for (const [a, b, order] of told.bonds) {
      if (order !== 0) continue;
      const j = mol.getBond(toMol[a], toMol[b]);
      mol.setBondType(j, partner.get(a) === b ? Molecule.cBondTypeDouble : Molecule.cBondTypeSingle);
    }
  }
  told.atoms.forEach((atom, t) => {
    if (atom[4] < 0) return;
    const state = states[atom[4]] ?? 0;
    if (mol.getAtomRadical(toMol[t]) !== state) mol.setAtomRadical(toMol[t], state);
  });
}

/**
 * Reads SMILES into a record with 2-D coordinates. `reading` is the
 * engine's own reading of the text (JSON, see smiles_text.h): the atoms as
 * written, every double-bond geometry the text states and, when aromatic
 * atoms need double bonds, the graph to match. The library reads aromatic
 * atoms that admit no Kekulé structure as radicals, so such a SMILES is
 * refused before it is read; it charges an atom written with more bonds
 * than its valence, which is put back as written (the drawing shows the
 * valence error); it gives some bracket atoms other unpaired electrons than
 * the hydrogens they state leave them (C[I]C), and aromatic macrocycles
 * radicals, which are put right (see `statedRadicals`); and it misreads
 * geometries marked on hydrogen atoms, so the layout keeps the
 * geometries the text states, and a double bond whose geometry the text
 * leaves open is drawn open.
 */
export function smilesToRecord(ocl, text, reading = '') {
  const told = reading ? JSON.parse(reading) : null;
  const matching = told?.next ? perfectMatching(told.next) : null;
  if (told?.next && !matching) throw new ChemistryError(told.refusal);
  return guarded(() => {
    // Read without the reader's own two layouts, then laid out once: half the time.
    const mol = ocl.Molecule.fromSmiles(told?.text ?? text, { noCoordinates: true });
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
    if (told) statedRadicals(ocl, mol, told, toMol, matching);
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
// the record gives its atoms ("implicitHydrogens", by the record's atoms,
// which the molecule may list in another order); atoms that are no element
// are written "*" (the library writes "?").
function smilesOf(ocl, { mol, atomOf }, record) {
  const hydrogens = [];
  (record.atoms ?? []).forEach((a, i) => {
    hydrogens[atomOf[i]] = a.implicitHydrogens;
  });
  return writeSmiles(ocl, mol, hydrogens);
}

/**
 * Isomeric SMILES of a record that other programs read as drawn (see
 * smiles_writer.js); atoms that are no element are written "*".
 */
export function recordToSmiles(ocl, record) {
  return recordSmiles(ocl, record).smiles;
}

/**
 * The SMILES of a record as `recordToSmiles` writes it, and the elements of
 * the stereocentres drawn with a wedge or hash whose configuration it leaves
 * out: {smiles, leftOut}.
 */
export function recordSmiles(ocl, record) {
  return guarded(() => smilesOf(ocl, moleculeOfRecord(ocl, record), record));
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
    return marksOffWavyBonds(ocl, record, layOutKeeping(ocl, mol, options, geometriesOf(ocl, mol)));
  });
}

/** Molecular properties of a record; the numbers NaN when it holds placeholders. */
export function recordProperties(ocl, record) {
  return guarded(() => {
    const built = moleculeOfRecord(ocl, record);
    const { mol } = built;
    const { smiles } = smilesOf(ocl, built, record);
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
  recordSmiles: (ocl, [record]) => recordSmiles(ocl, JSON.parse(record)),
  layoutRecord: (ocl, [record]) => JSON.stringify(layoutRecord(ocl, JSON.parse(record))),
  recordProperties: (ocl, [record]) => recordProperties(ocl, JSON.parse(record)),
};
