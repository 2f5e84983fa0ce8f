// @vitest-environment happy-dom
// Every layout the library makes keeps the configurations it was asked to
// keep, or says how many it could not: SMILES read in, clean-up of a drawing,
// and 3-D Molfiles laid out in 2-D. Configurations are compared as the
// library reads them (stereo-aware ID codes); the interop layer checks the
// same against RDKit.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import * as OCL from 'openchemlib';
import initRdkit, { type MainModule } from '@rdkit/rdkit';
import { ChemBridge, inProcessWorker } from '../src/chem/bridge';
import { Chemistry } from '../src/chem/chemistry';
import { createHandler, type ChemReply } from '../src/chem/protocol';
import * as core from '../src/chem/ocl_core.js';
import { useRdkit } from '../src/chem/coordgen.js';
import { largeAromaticBonds, layoutFlaws, ringDoubleBonds } from '../src/chem/layouts.js';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { createPlatformLayer } from '../src/bridge/platform_layer';
import { detectPlatform } from '../src/bridge/platform';
import { engineBinary } from './engine_fixture';
import { threeDMolfiles } from './three_d_molfiles';

let engine: Engine;
let rdkit: MainModule;
const disposers: (() => void)[] = [];

// RDKit handed over, as the worker does when a layout first wants CoordGen.
beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
  rdkit = await initRdkit();
  useRdkit(rdkit);
});

afterEach(() => {
  for (const dispose of disposers.splice(0)) dispose();
});

function page(handle = createHandler(async () => OCL)) {
  const store = new EditorStore(engine);
  const chemistry = new Chemistry(engine, store, new ChemBridge(inProcessWorker(handle)), createPlatformLayer(window, detectPlatform(window)));
  disposers.push(() => {
    chemistry.dispose();
    store.dispose();
  });
  return { store, chemistry };
}

/** The molecule a SMILES stands for, stereo included, as the library writes it canonically. */
const idOfSmiles = (smiles: string) => OCL.Molecule.fromSmiles(smiles, { noCoordinates: true }).toIsomericSmiles();
/** The molecule a record draws (its wedges and its double bonds' geometry). */
const idOfDrawing = (record: core.StructureRecord) => core.moleculeFromRecord(OCL, record).toIsomericSmiles();

/** Ring double bonds of each geometry in rings of 8 to 38 atoms, and bridged rings. */
const rings: [string, string][] = [
  ['trans-cyclooctene', 'C1=C/CCCCCC/1'],
  ['cis-cyclooctene', 'C1=C\\CCCCCC/1'],
  ['(E,Z,E)-cyclododecatriene', 'C1/C=C/CC/C=C\\CC/C=C/CC1'],
  ['civetone (Z, 17 atoms)', 'O=C1CCCCCCC/C=C\\CCCCCCC1'],
  ['an E lactone of 16 atoms', 'O=C1CCCCCCC/C=C/CCCCCCO1'],
  ['a 38-atom lactone, E and Z', 'O=C1C/C=C/C=C\\C=C/C=C\\C=C/CCCCCCCCCCCCCCCCCCCCCCCCCO1'],
  [
    'amphotericin B (7 E bonds in a 38-membered ring)',
    'C[C@H]1/C=C/C=C/C=C/C=C/C=C/C=C/C=C/[C@@H](C[C@H]2[C@@H]([C@H](C[C@](O2)(C[C@H](C[C@H]([C@@H](CC[C@H](C[C@H](CC(=O)O[C@H]([C@@H]([C@@H]1O)C)C)O)O)O)O)O)O)O)C(=O)O)O[C@H]3[C@H]([C@H]([C@@H]([C@H](O3)C)O)N)O',
  ],
  ['an E bond across a bridged ring', 'C1CC2CCC1CC/C=C/C2'],
  ['an amidine in a bridged 8-membered ring', 'CNC1=NC(C)(C)C2CCC(C)(CC2)S1'],
];

describe('layouts that keep every configuration', () => {
  it.each(rings)('draws %s as its SMILES gives it, and clean-up keeps it', (_name, smiles) => {
    const read = core.smilesToRecord(OCL, smiles);
    expect(read.undrawnBonds ?? 0).toBe(0);
    // A SMILES without marks leaves the geometry to the drawing.
    if (/[/\\@]/.test(smiles)) expect(idOfDrawing(read)).toBe(idOfSmiles(smiles));
    // Clean-up of that drawing: atoms numbered as the engine numbers them.
    const drawing = { atoms: read.atoms.map((a, i) => ({ ...a, map: i + 1 })), bonds: read.bonds };
    const laid = core.layoutRecord(OCL, drawing);
    expect(laid.undrawnBonds ?? 0).toBe(0);
    expect(laid.undrawnCentres ?? 0).toBe(0);
    expect(idOfDrawing(laid)).toBe(idOfDrawing(read));
  });

  it('tells a double bond or a centre drawn otherwise from those drawn as asked', () => {
    const mol = OCL.Molecule.fromSmiles('C/C=C/[C@H](N)C(=O)O', { noCoordinates: true });
    const record = core.layOutKeeping(OCL, mol, {});
    expect(record.undrawnBonds).toBeUndefined();
    const wanted = OCL.Molecule.fromSmiles('C/C=C/[C@H](N)C(=O)O', { noCoordinates: true });
    const asked = core.configurationsOf(OCL, wanted);
    expect(core.changedConfigurations(OCL, asked, record)).toEqual({ atoms: [], bonds: [] });
    // The first methyl mirrored across the double bond's line: Z.
    const turned = structuredClone(record);
    const [c1, c2] = [turned.atoms[1]!, turned.atoms[2]!];
    const m = turned.atoms[0]!;
    const dx = c2.x - c1.x, dy = c2.y - c1.y, t = ((m.x - c1.x) * dx + (m.y - c1.y) * dy) / (dx * dx + dy * dy);
    [m.x, m.y] = [2 * (c1.x + t * dx) - m.x, 2 * (c1.y + t * dy) - m.y];
    expect(core.changedConfigurations(OCL, asked, turned).bonds).toHaveLength(1);
    // Its wedge made a hash: the other centre.
    const flipped = structuredClone(record);
    for (const b of flipped.bonds) if (b.stereo) b.stereo = b.stereo === 'wedge' ? 'hash' : 'wedge';
    expect(core.changedConfigurations(OCL, asked, flipped)).toEqual({ atoms: [3], bonds: [] });
  });
});

/** A drawing as the engine hands it to clean-up: atoms numbered. */
const numbered = (record: core.StructureRecord) => ({ atoms: record.atoms.map((a, i) => ({ ...a, map: i + 1 })), bonds: record.bonds });

/** The library's own layout, RDKit not handed over. */
function libraryAlone<T>(work: () => T): T {
  useRdkit(null);
  try {
    return work();
  } finally {
    useRdkit(rdkit);
  }
}

// Molecules whose library layout crosses bonds (RDKit's CoordGen draws each
// without a crossing).
const tangled: [string, string][] = [
  [
    'erythromycin (a sugar across its 14-membered lactone)',
    'CC[C@@H]1[C@@]([C@@H]([C@H](C(=O)[C@@H](C[C@@]([C@@H]([C@H]([C@@H]([C@H](C(=O)O1)C)O[C@H]2C[C@@]([C@H]([C@@H](O2)C)O)(C)OC)C)O[C@H]3[C@@H]([C@H](C[C@H](O3)C)N(C)C)O)(C)O)C)C)O)(C)O',
  ],
  [
    'anidulafungin (a cyclic hexapeptide)',
    'CCCCCOC1=CC=C(C=C1)C2=CC=C(C=C2)C3=CC=C(C=C3)C(=O)N[C@H]4C[C@H]([C@H](NC(=O)[C@@H]5[C@H]([C@H](CN5C(=O)[C@@H](NC(=O)[C@@H](NC(=O)[C@@H]6C[C@H](CN6C(=O)[C@@H](NC4=O)[C@@H](C)O)O)[C@@H]([C@H](C7=CC=C(C=C7)O)O)O)[C@@H](C)O)C)O)O)O',
  ],
  [
    'octreotide (a cyclic peptide closed by a disulfide)',
    'C[C@H]([C@H]1C(=O)N[C@@H](CSSC[C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)N[C@H](C(=O)N1)CCCCN)CC2=CNC3=CC=CC=C32)CC4=CC=CC=C4)NC(=O)[C@@H](CC5=CC=CC=C5)N)C(=O)N[C@H](CO)[C@@H](C)O)O',
  ],
  ['a macrolactam with an E bond in its ring', 'CC(C)[C@H]1NC(=O)C[C@@H]2OC(=O)Cc3cc(Br)ccc3CNC(=O)[C@@H](CSSCC\\C=C\\2)NC1=O'],
];
const anidulafungin = tangled[1]![1];

describe('layouts without crossing bonds', () => {
  it.each(tangled)('draws %s without crossings or atoms on each other, read in and cleaned up, configurations kept', (_name, smiles) => {
    const { chemistry } = page();
    const reading = chemistry.structures.smilesReading(smiles);
    const alone = libraryAlone(() => core.smilesToRecord(OCL, smiles, reading));
    expect(layoutFlaws(alone).crossings).toBeGreaterThan(0);
    const read = core.smilesToRecord(OCL, smiles, reading);
    // Clean-up of that drawing, and of the library's tangle.
    const laid = core.layoutRecord(OCL, numbered(read));
    const untangled = core.layoutRecord(OCL, numbered(alone));
    for (const record of [read, laid, untangled]) {
      expect(layoutFlaws(record)).toEqual({ crossings: 0, close: 0 });
      expect(record.undrawnBonds ?? 0).toBe(0);
      expect(record.undrawnCentres ?? 0).toBe(0);
      expect(idOfDrawing(record)).toBe(idOfSmiles(smiles));
    }
  });

  it('leaves atoms marked "keep" where they are', () => {
    const alone = libraryAlone(() => core.smilesToRecord(OCL, anidulafungin));
    const marked = numbered(alone);
    for (const atom of marked.atoms.slice(0, 12)) atom.keep = true;
    const laid = core.layoutRecord(OCL, marked);
    const place = (a: core.RecordAtom) => [a.x.toFixed(6), a.y.toFixed(6)];
    expect(laid.atoms.slice(0, 12).map(place)).toEqual(alone.atoms.slice(0, 12).map(place));
  });

  it('loads RDKit in the worker only when a layout first wants it, and keeps the library’s layout when it cannot', async () => {
    let loads = 0;
    const handle = createHandler(
      async () => OCL,
      async () => {
        loads++;
        return rdkit;
      },
    );
    const offline = createHandler(
      async () => OCL,
      async () => {
        loads++;
        throw new Error('Offline.');
      },
    );
    const flawsOf = (reply: ChemReply) => (reply.ok ? layoutFlaws(reply.value as core.StructureRecord) : null);
    useRdkit(null);
    try {
      expect(flawsOf(await handle({ id: 1, op: 'smilesToRecord', args: ['CC(=O)Oc1ccccc1C(=O)O'] }))).toEqual({ crossings: 0, close: 0 });
      expect(loads).toBe(0);
      // Each failed load is forgotten: the next tangle tries again.
      for (const id of [2, 3]) expect(flawsOf(await offline({ id, op: 'smilesToRecord', args: [anidulafungin] }))?.crossings).toBeGreaterThan(0);
      expect(loads).toBe(2);
      for (const id of [4, 5]) expect(flawsOf(await handle({ id, op: 'smilesToRecord', args: [anidulafungin] }))).toEqual({ crossings: 0, close: 0 });
      expect(loads).toBe(3);
    } finally {
      useRdkit(rdkit);
    }
  });
});

/** The drawing's molecule without its drawn hydrogen atoms, as the library writes it. */
const heavyOfDrawing = (record: core.StructureRecord) => {
  const kept = record.atoms.map((a, i) => (a.el === 'H' ? -1 : i)).filter((i) => i >= 0);
  const index = new Map(kept.map((i, k) => [i, k]));
  const bonds = record.bonds.filter((b) => index.has(b.a) && index.has(b.b)).map((b) => ({ ...b, a: index.get(b.a)!, b: index.get(b.b)! }));
  return idOfDrawing({ atoms: kept.map((i) => record.atoms[i]!), bonds });
};

// Geometries written on hydrogen atoms, isotopes, ring closures and inside
// branches, beside the same molecule written plainly (RDKit reads each pair
// as one molecule; the interop check judges the same against RDKit).
const asWritten: [string, string, string][] = [
  ['E-2-butene, marks on both hydrogens', '[H]\\C(C)=C(/C)[H]', 'C/C=C/C'],
  ['E-2-butene, hydrogens on one side', '[H]/C(C)=C(/[H])C', 'C/C=C/C'],
  ['isocrotonic acid (Z)', '[H]/C(=C/C)C(=O)O', 'C/C=C\\C(=O)O'],
  ['E-2-butene, a hydrogen in a branch', 'C/C(/[H])=C/C', 'C/C=C/C'],
  ['a mark inside a branch', 'C(/F)=C/F', 'F/C=C\\F'],
  ['cis-cyclooctene, the mark on a ring closure', 'C/1=C/CCCCCC1', 'C1=C\\CCCCCC/1'],
];

// Aromatic macrocycles as PubChem writes them (Kekulé).
const porphyrins = {
  porphine: 'C1=CC2=NC1=CC3=CC=C(N3)C=C4C=CC(=N4)C=C5C=CC(=C2)N5',
  tetraphenylporphyrin: 'C1=CC=C(C=C1)C2=C3C=CC(=C(C4=NC(=C(C5=CC=C(N5)C(=C6C=CC2=N6)C7=CC=CC=C7)C8=CC=CC=C8)C=C4)C9=CC=CC=C9)N3',
  protoporphyrin: 'CC1=C(C2=CC3=C(C(=C(N3)C=C4C(=C(C(=N4)C=C5C(=C(C(=N5)C=C1N2)C=C)C)C=C)C)C)CCC(=O)O)CCC(=O)O',
  phthalocyanine: 'C1=CC=C2C(=C1)C3=NC4=C5C=CC=CC5=C(N4)N=C6C7=CC=CC=C7C(=N6)N=C8C9=CC=CC=C9C(=NC2=N3)N8',
  temoporfin: 'C1CC2=NC1=C(C3=CC=C(N3)C(=C4C=CC(=N4)C(=C5C=CC(=C2C6=CC(=CC=C6)O)N5)C7=CC(=CC=C7)O)C8=CC(=CC=C8)O)C9=CC(=CC=C9)O',
  annulene18: 'C1=CC=CC=CC=CC=CC=CC=CC=CC=C1',
};

describe('aromatic rings too large for the library', () => {
  it.each([
    ...Object.entries(porphyrins),
    ['[16]annulene (4n electrons)', 'C1=CC=CC=CC=CC=CC=CC=CC=C1'],
    ['[14]annulene', 'C1=CC=CC=CC=CC=CC=CC=C1'],
    ['a cyclic dodecapentaenone (a carbonyl gives no electron)', 'O=C1C=CC=CC=CC=CC=C1'],
    ['a corrole', 'C1=CC2=NC1=CC3=CC=C(N3)C4=CC=C(N4)C=C5C=CC(=C2)N5'],
    ['a porphyrinogen (sp3 meso carbons)', 'C1CC2=CC=C(N2)CC3=CC=C(N3)CC4=CC=C(N4)CC5=CC=C(N5)C1'],
    ['civetone', 'O=C1CCCCCCC/C=C\\CCCCCCC1'],
  ])('finds the double bonds of %s in rings of 8 atoms or more that RDKit reads as aromatic', (_name, smiles) => {
    const mol = OCL.Molecule.fromSmiles(smiles);
    const read = rdkit.get_mol(smiles)!;
    const json = JSON.parse(read.get_json()) as { molecules: { bonds: { atoms: number[] }[]; extensions?: { name: string; aromaticBonds?: number[] }[] }[] };
    read.delete();
    const [molecule] = json.molecules;
    const pair = (a: number, b: number) => `${Math.min(a, b)}-${Math.max(a, b)}`;
    const theirs = new Set((molecule!.extensions?.find((e) => e.name === 'rdkitRepresentation')?.aromaticBonds ?? []).map((k) => pair(...(molecule!.bonds[k]!.atoms as [number, number]))));
    const large = ringDoubleBonds(mol);
    const ours = largeAromaticBonds(OCL, mol, large);
    for (const j of large) expect(ours.has(j), `bond ${pair(mol.getBondAtom(0, j), mol.getBondAtom(1, j))}`).toBe(theirs.has(pair(mol.getBondAtom(0, j), mol.getBondAtom(1, j))));
  });
});

describe('SMILES read as written', () => {
  it.each(asWritten)('draws %s with the geometry the text states, without a notice', async (_name, smiles, plain) => {
    const { store, chemistry } = page();
    const reading = chemistry.structures.smilesReading(smiles);
    const record = core.smilesToRecord(OCL, smiles, reading);
    expect(record.undrawnBonds ?? 0).toBe(0);
    expect(heavyOfDrawing(record)).toBe(idOfSmiles(plain));
    // Clean-up of that drawing keeps it.
    const laid = core.layoutRecord(OCL, { atoms: record.atoms.map((a, i) => ({ ...a, map: i + 1 })), bonds: record.bonds });
    expect(laid.undrawnBonds ?? 0).toBe(0);
    expect(heavyOfDrawing(laid)).toBe(idOfSmiles(plain));
    // The page's road: a .smi file opens without a word.
    await expect(chemistry.openStructure({ path: null, name: 'x.smi', text: `${smiles}\n` })).resolves.toEqual({ refused: '', notice: '' });
    expect(store.editor.toast().shown).toBe(false);
  });

  it.each([
    ['tranexamic acid (trans)', 'NC[C@@H]1CC[C@@H](C(=O)O)CC1'],
    ['its cis isomer', 'NC[C@H]1CC[C@@H](C(=O)O)CC1'],
    ['trans-1,3-dimethylcyclobutane', 'C[C@H]1C[C@H](C)C1'],
    ['cis-1,3-dimethylcyclopentane', 'C[C@H]1CC[C@@H](C)C1'],
  ])('draws %s, whose centres exist only relative to each other, without a false alarm', (_name, smiles) => {
    const record = core.smilesToRecord(OCL, smiles);
    expect(record.undrawnCentres ?? 0).toBe(0);
    const laid = core.layoutRecord(OCL, { atoms: record.atoms.map((a, i) => ({ ...a, map: i + 1 })), bonds: record.bonds });
    expect(laid.undrawnCentres ?? 0).toBe(0);
    // A drawing that turns one of the two centres is the other isomer, and is caught.
    const asked = core.configurationsOf(OCL, core.moleculeFromRecord(OCL, record));
    const turned = structuredClone(record);
    const marked = turned.bonds.find((b) => b.stereo)!;
    marked.stereo = marked.stereo === 'wedge' ? 'hash' : 'wedge';
    expect(core.changedConfigurations(OCL, asked, turned).atoms.length).toBeGreaterThan(0);
  });

  it.each([
    ['fumaric or maleic acid', 'OC(=O)C=CC(=O)O', 1],
    ['an oxime', 'CC(=O)C=NO', 1],
    ['a triene', 'CC=CC=CC=CC', 3],
    ['a triene marked on its first bond only', 'C/C=C/C=CC=C/C', 2],
    ['a ring too small for a geometry', 'C1CCC=CC1', 0],
    ['an end with two like neighbours', 'CC(C)=CC', 0],
    // Aromatic macrocycles (Kekulé, as PubChem gives them): RDKit perceives
    // no geometry in any of their double bonds.
    ['porphine', porphyrins.porphine, 0],
    ['phthalocyanine', porphyrins.phthalocyanine, 0],
    ['temoporfin (a chlorin)', porphyrins.temoporfin, 0],
    ['[18]annulene', porphyrins.annulene18, 0],
    // The same in aromatic SMILES, whose double bonds are assigned after the
    // library's reading.
    ['porphine, aromatic', 'c1cc2cc3ccc(cc4ccc(cc5ccc(cc1n2)[nH]5)n4)[nH]3', 0],
    ['tetraphenylporphyrin, aromatic', 'c1ccc(cc1)-c1c2ccc(n2)c(-c2ccccc2)c2ccc([nH]2)c(-c2ccccc2)c2ccc(n2)c(-c2ccccc2)c2ccc1[nH]2', 0],
    ['phthalocyanine, aromatic', 'c1ccc2c(c1)c1nc3nc(nc4[nH]c(nc5nc(nc2[nH]1)c1ccccc51)c1ccccc41)c1ccccc31', 0],
    // Not aromatic: RDKit gives [16]annulene's 8 and cyclooctatetraene's 4
    // double bonds a geometry each.
    ['[16]annulene', 'C1=CC=CC=CC=CC=CC=CC=CC=C1', 8],
    ['cyclooctatetraene', 'C1=CC=CC=CC=C1', 4],
    ['an imine whose N carries a drawn hydrogen (RDKit reads a geometry into a drawing of it)', '[H]N=C(C)CC', 1],
  ])('leaves the geometry of %s open where the text leaves it open', (_name, smiles, open) => {
    const { chemistry } = page();
    const record = core.smilesToRecord(OCL, smiles, chemistry.structures.smilesReading(smiles));
    expect(record.bonds.filter((b) => b.either)).toHaveLength(open);
  });

  it('counts a stated geometry whose neighbour lies (nearly) on the bond’s line as not drawn', () => {
    const mol = OCL.Molecule.fromSmiles('C/C=C/C', { noCoordinates: true });
    const record = core.layOutKeeping(OCL, mol, {});
    const asked = core.configurationsOf(OCL, mol, core.geometriesOf(OCL, core.moleculeFromRecord(OCL, record)));
    expect(core.changedConfigurations(OCL, asked, record).bonds).toEqual([]);
    // The first methyl moved onto the double bond's line, 3° off: no side to read.
    const bent = structuredClone(record);
    const [m, c1, c2] = [bent.atoms[0]!, bent.atoms[1]!, bent.atoms[2]!];
    const angle = Math.atan2(c1.y - c2.y, c1.x - c2.x) + (3 * Math.PI) / 180;
    [m.x, m.y] = [c1.x + Math.cos(angle), c1.y + Math.sin(angle)];
    expect(core.changedConfigurations(OCL, asked, bent).bonds).toHaveLength(1);
  });

  it('draws an atom written with more bonds than its valence as written', () => {
    const { chemistry } = page();
    const smiles = 'CCCN(CN)=N';
    const record = core.smilesToRecord(OCL, smiles, chemistry.structures.smilesReading(smiles));
    expect(record.atoms.map((a) => a.charge)).toEqual([0, 0, 0, 0, 0, 0, 0]);
    expect(record.bonds.filter((b) => b.order === 2)).toHaveLength(1);
  });
});

describe('Clean Up keeps what is open and what is stated', () => {
  /** RDKit's canonical reading of the drawing's Molfile: centres, geometries, and double bonds left open. */
  const judged = (chemistry: Chemistry) => {
    const { ticket } = JSON.parse(chemistry.run((s) => s.beginMolfileExport())) as { ticket: number };
    const { text } = JSON.parse(chemistry.run((s) => s.finishMolfileExport(ticket, 'drawing', '[]'))) as { text: string };
    const read = rdkit.get_mol(text)!;
    try {
      return read.get_smiles();
    } finally {
      read.delete();
    }
  };
  const wavyBonds = (store: EditorStore) =>
    (Object.values(JSON.parse(store.editor.documentText()).document.bonds) as { id: string; stereo: string }[]).filter((b) => b.stereo === 'wavy').map((b) => b.id);

  it.each([
    ['an oxime left open beside a centre marked on its hydrogen', '[H][C@]1(CCSC1(C)C)C(O)=NO'],
    ['an E,E ring diene marked on its hydrogens', '[H]\\C1=C(\\[H])/C(/[H])=C([H])/CCCCCCCC1'],
    ['a triene open in its middle', 'C/C=C/C=CC=C/C'],
    ['a centre beside an open C=N in a chain', 'C[C@@H](N)C(C)=NO'],
    ['a Z ring alkene and a centre, every hydrogen written', '[H]/C1=C(/[H])CCCCC[C@@H](C)CC1'],
  ])('cleans up %s keeping every open bond open and every configuration', async (_name, smiles) => {
    const { store, chemistry } = page();
    await expect(chemistry.openStructure({ path: null, name: 'x.smi', text: `${smiles}\n` })).resolves.toEqual({ refused: '', notice: '' });
    const open = wavyBonds(store);
    const before = judged(chemistry);
    await chemistry.cleanUp();
    // Laid out anew, not left as drawn: every one of these has a layout that keeps it.
    expect(store.editor.toast().text).toBe('Cleaned up 1 structure');
    expect(wavyBonds(store)).toEqual(expect.arrayContaining(open));
    expect(judged(chemistry)).toBe(before);
  });
});

describe('3-D Molfiles', () => {
  it.each(threeDMolfiles.map((f) => [f.name, f] as const))('lays out %s in 2-D with the configurations of its geometry', (_name, file) => {
    const record = core.molfileToRecord(OCL, file.molfile);
    expect(record.flattened).toBe(true);
    expect(record.undrawnBonds ?? 0).toBe(0);
    expect(record.undrawnCentres ?? 0).toBe(0);
    // ID codes: the drawing keeps the file's hydrogen atoms, the SMILES has none.
    expect(core.moleculeFromRecord(OCL, record).getIDCode()).toBe(OCL.Molecule.fromSmiles(file.smiles).getIDCode());
    // Flat: no depth left.
    expect(new Set(record.atoms.map((a) => `${a.x.toFixed(2)},${a.y.toFixed(2)}`)).size).toBe(record.atoms.length);
  });

  it('opens a 3-D file laid out, with a notice, and refuses it when the library cannot be loaded', async () => {
    const file = threeDMolfiles.find((f) => f.name === '(-)-menthol')!;
    const { store, chemistry } = page();
    await expect(chemistry.openStructure({ path: null, name: 'menthol.mol', text: file.molfile })).resolves.toEqual({ refused: '', notice: '' });
    expect(store.editor.toast()).toMatchObject({ shown: true, text: 'Laid out in 2-D from the file’s 3-D coordinates', tone: 'info' });
    const doc = JSON.parse(store.editor.documentText()).document as { bonds: Record<string, { stereo: string }> };
    expect(Object.values(doc.bonds).filter((b) => b.stereo === 'wedge' || b.stereo === 'hash')).not.toHaveLength(0);

    const offline = page(async (request) => ({ id: request.id, ok: false, kind: 'load', message: 'Offline.' }));
    // The own reading stands in for the library, and it refuses a file with depth.
    await expect(offline.chemistry.openStructure({ path: null, name: 'menthol.mol', text: file.molfile })).resolves.toBeNull();
    const refused = offline.store.run((editor) => editor.openFile('menthol.mol', file.molfile, '', false));
    expect(refused).toBe('This molfile has 3-D coordinates. Quorix lays it out in 2-D with its chemistry library, which is not available, and taking x and y alone would lose its stereocentres.');
  });
});
