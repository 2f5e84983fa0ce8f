// Structure records (engine/src/interchange/structure_record.h) and the
// library's molecules made of them and back. Plain JavaScript, so that the
// worker, the tests and the interop check run the very same code.

/** Atomic numbers above this stand for R groups in the library. */
export const lastElement = 118;


const radicals = (ocl) => new Map([
  [ocl.Molecule.cAtomRadicalStateD, 1],
  [ocl.Molecule.cAtomRadicalStateT, 2],
  [ocl.Molecule.cAtomRadicalStateS, 2],
]);

/**
 * Builds the library's molecule of a record. Atom i of the record is atom i
 * of the molecule as long as its helper arrays are not made; making them
 * moves plain hydrogen atoms (and their bonds) behind the others, so a record
 * that lists one before another atom needs `moleculeOfRecord`.
 */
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

/**
 * The library's molecule of a record with its atoms where they stay: the
 * plain hydrogen atoms already moved behind the others (as the library does
 * when a call first needs its neighbour lists), and `atomOf[i]`, the
 * molecule's atom for atom i of the record. Anything indexed by the record's
 * atoms must go through `atomOf` (an H drawn first, a Molfile that lists
 * its H early, Show Explicit Hydrogens followed by more drawing).
 */
export function moleculeOfRecord(ocl, record) {
  const mol = moleculeFromRecord(ocl, record);
  const n = mol.getAllAtoms();
  const moved = n ? mol.getHandleHydrogenMap() : null;
  mol.ensureHelperArrays(ocl.Molecule.cHelperNeighbours);
  const atomOf = [];
  for (let i = 0; i < n; i++) atomOf.push(moved ? moved[i] : i);
  return { mol, atomOf };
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
