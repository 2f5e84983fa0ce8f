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
    mol.inventCoordinates();
    return recordFromMolecule(ocl, mol);
  });
}

/**
 * Reads a Molfile (V2000 or V3000) into a record, aromatic bonds made into
 * alternating single and double bonds. A molecule whose atoms all lie on one
 * point (a file written without coordinates) is laid out afresh.
 */
export function molfileToRecord(ocl, text) {
  return guarded(() => {
    const mol = ocl.Molecule.fromMolfile(text);
    if (mol.getAllAtoms() === 0) throw new ChemistryError('The molfile contains no atoms.');
    resolveDelocalizedBonds(ocl, mol);
    if (stacked(mol)) mol.inventCoordinates();
    const record = recordFromMolecule(ocl, mol);
    // The file's "either" double bonds (stereo 3, CFG=2): the engine draws
    // them open instead of with the geometry of their coordinates.
    record.bonds.forEach((bond, j) => {
      if (bond.order === 2 && mol.getBondType(j) === ocl.Molecule.cBondTypeCross) bond.either = true;
    });
    return record;
  });
}

// The isomeric SMILES of a molecule, atoms that are no element written "*".
function smilesOf(ocl, mol) {
  return writeIsomericSmiles(ocl, mol).replaceAll('[?]', '*');
}

/**
 * Isomeric SMILES of a record that other programs read as drawn (see
 * smiles_writer.js); atoms that are no element are written "*".
 */
export function recordToSmiles(ocl, record) {
  return guarded(() => smilesOf(ocl, moleculeFromRecord(ocl, record)));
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
    if (configured) mol.ensureHelperArrays(ocl.Molecule.cHelperParities);
    const keep = (record.atoms ?? []).some((a) => a.keep);
    mol.inventCoordinates(keep ? { keepMarkedAtomCoordinates: true, keepHydrogens: true } : { keepHydrogens: true });
    return recordFromMolecule(ocl, mol);
  });
}

/** Molecular properties of a record; the numbers NaN when it holds placeholders. */
export function recordProperties(ocl, record) {
  return guarded(() => {
    const mol = moleculeFromRecord(ocl, record);
    const smiles = smilesOf(ocl, mol);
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
