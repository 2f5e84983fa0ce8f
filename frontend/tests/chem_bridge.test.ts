// @vitest-environment happy-dom
// The chemistry bridge: calls one at a time, cancelled by a newer call, a
// signal or the user, a worker ended and started again when a running call is
// cancelled; and the real library behind it, with the real engine.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import * as OCL from 'openchemlib';
import { FigureCommands } from '../src/services/figure_commands';
import type { PlatformLayer } from '../src/bridge/platform_layer';
import { ChemBridge, ChemCancelled, ChemFailure, inProcessWorker } from '../src/chem/bridge';
import { Chemistry } from '../src/chem/chemistry';
import { createHandler, type ChemReply, type ChemRequest } from '../src/chem/protocol';
import * as core from '../src/chem/ocl_core.js';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { createPlatformLayer } from '../src/bridge/platform_layer';
import { detectPlatform } from '../src/bridge/platform';
import { aromaticMolfiles } from './aromatic_molfiles';
import { engineBinary } from './engine_fixture';
import { stereoMolfiles } from './stereo_molfiles';

let engine: Engine;
const disposers: (() => void)[] = [];

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});

afterEach(() => {
  for (const dispose of disposers.splice(0)) dispose();
});

/** A worker whose answers the test releases by hand, recording what it was asked. */
function heldWorker() {
  const asked: string[] = [];
  const release = new Map<number, (reply: ChemReply) => void>();
  const factory = inProcessWorker(
    (request: ChemRequest) =>
      new Promise<ChemReply>((resolve) => {
        asked.push(`${request.op}:${String(request.args[0])}`);
        release.set(request.id, resolve);
      }),
  );
  const answer = (value: unknown) => {
    const [id, resolve] = [...release.entries()].at(-1)!;
    release.delete(id);
    resolve({ id, ok: true, value });
  };
  return { factory, asked, answer };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

/** Files saved and texts copied by the page, and the platform layer that records them. */
function recordingPlatform() {
  const saved: { name: string; text: string }[] = [];
  const copied: string[] = [];
  const layer: PlatformLayer = {
    ...createPlatformLayer(window, detectPlatform(window)),
    saveTextFile: async (request, text) => {
      saved.push({ name: request.suggestedName, text });
      return { path: null, name: request.suggestedName };
    },
    writeClipboardText: async (text) => {
      copied.push(text);
    },
  };
  return { layer, saved, copied };
}

/** A page over the real engine whose chemistry worker runs the handler in this thread. */
function page(handle = createHandler(async () => OCL)) {
  const store = new EditorStore(engine);
  const { layer, saved, copied } = recordingPlatform();
  const bridge = new ChemBridge(inProcessWorker(handle));
  const chemistry = new Chemistry(engine, store, bridge, layer);
  const figures = new FigureCommands(store, layer, { chemistry });
  disposers.push(() => {
    chemistry.dispose();
    store.dispose();
  });
  return { store, chemistry, bridge, figures, saved, copied };
}

/** A drawing of the given atoms {id, x, y, el?, label?, charge?, radical?} and bonds [a, b, order?, stereo?]. */
function drawing(atoms: { id: string; x: number; y: number; el?: string; label?: string; charge?: number; radical?: number }[], bonds: [string, string, number?, string?][]) {
  const doc = { atoms: {} as Record<string, object>, bonds: {} as Record<string, object>, objects: {}, seq: atoms.length + bonds.length + 1 };
  for (const a of atoms) doc.atoms[a.id] = { el: 'C', charge: 0, ...a };
  bonds.forEach(([a, b, order = 1, stereo = 'none'], i) => (doc.bonds[`b${i}`] = { id: `b${i}`, a, b, order, stereo }));
  return JSON.stringify({ format: 'quorix-document', version: 1, document: doc });
}

/** The atoms {x, y, el} and bonds [a, b, order] of a V2000 Molfile, counting atoms from 0. */
function molfileContents(text: string) {
  const lines = text.split('\n');
  const counts = lines.findIndex((line) => line.trimEnd().endsWith('V2000'));
  const atomCount = Number(lines[counts]!.slice(0, 3));
  const bondCount = Number(lines[counts]!.slice(3, 6));
  const atoms = lines.slice(counts + 1, counts + 1 + atomCount).map((line) => ({ x: Number(line.slice(0, 10)), y: Number(line.slice(10, 20)), el: line.slice(31, 34).trim() }));
  const bonds = lines
    .slice(counts + 1 + atomCount, counts + 1 + atomCount + bondCount)
    .map((line) => [Number(line.slice(0, 3)) - 1, Number(line.slice(3, 6)) - 1, Number(line.slice(6, 9))] as const);
  return { atoms, bonds };
}

/** The orders of the drawing's bonds, counted. */
function bondOrders(store: EditorStore): Record<number, number> {
  const counts: Record<number, number> = {};
  for (const bond of Object.values(JSON.parse(store.editor.documentText()).document.bonds) as { order: number }[]) counts[bond.order] = (counts[bond.order] ?? 0) + 1;
  return counts;
}

/** A V3000 Molfile of ethanol whose atoms all lie on one point. */
const stackedV3000 = [
  '', '  none', '', '  0  0  0     0  0            999 V3000',
  'M  V30 BEGIN CTAB', 'M  V30 COUNTS 3 2 0 0 0', 'M  V30 BEGIN ATOM',
  'M  V30 1 C 0 0 0 0', 'M  V30 2 C 0 0 0 0', 'M  V30 3 O 0 0 0 0', 'M  V30 END ATOM',
  'M  V30 BEGIN BOND', 'M  V30 1 1 1 2', 'M  V30 2 1 2 3', 'M  V30 END BOND', 'M  V30 END CTAB', 'M  END', '',
].join('\n');


describe('bridge calls', () => {
  it('runs calls one at a time, in order', async () => {
    const w = heldWorker();
    const bridge = new ChemBridge(w.factory);
    const first = bridge.call('op', ['one']);
    const second = bridge.call('op', ['two']);
    await tick();
    expect(w.asked).toEqual(['op:one']);
    w.answer(1);
    await expect(first).resolves.toBe(1);
    await tick();
    expect(w.asked).toEqual(['op:one', 'op:two']);
    w.answer(2);
    await expect(second).resolves.toBe(2);
    expect(bridge.workersStarted).toBe(1);
  });

  it.each([
    ['a newer call on the channel', 'channel'],
    ['its signal', 'signal'],
    ['the user', 'all'],
  ])('cancels a waiting call by %s without ending the worker', async (_name, how) => {
    const w = heldWorker();
    const bridge = new ChemBridge(w.factory);
    const controller = new AbortController();
    const running = bridge.call('op', ['running']).catch((e: unknown) => e);
    const waiting = bridge.call('op', ['waiting'], { channel: 'c', signal: controller.signal });
    if (how === 'channel') void bridge.call('op', ['newer'], { channel: 'c' }).catch(() => undefined);
    if (how === 'signal') controller.abort();
    if (how === 'all') bridge.cancelAll();
    await expect(waiting).rejects.toBeInstanceOf(ChemCancelled);
    await tick();
    if (how !== 'all') {
      w.answer('done');
      await expect(running).resolves.toBe('done');
    } else {
      expect(await running).toBeInstanceOf(ChemCancelled);
    }
    expect(w.asked).not.toContain('op:waiting');
  });

  it('ends the worker when the running call is cancelled and starts another for the next', async () => {
    const w = heldWorker();
    const bridge = new ChemBridge(w.factory);
    const controller = new AbortController();
    const running = bridge.call('op', ['slow'], { signal: controller.signal });
    await tick();
    controller.abort();
    await expect(running).rejects.toBeInstanceOf(ChemCancelled);
    const next = bridge.call('op', ['next']);
    await tick();
    expect(bridge.workersStarted).toBe(2);
    w.answer('fresh');
    await expect(next).resolves.toBe('fresh');
  });

  it('loads the library again after a failed load', async () => {
    let loads = 0;
    const handler = createHandler(async () => {
      loads++;
      if (loads === 1) throw new Error('Failed to fetch dynamically imported module');
      return OCL;
    });
    const bridge = new ChemBridge(inProcessWorker(handler));
    const failure = await bridge.call('smilesToRecord', ['CCO']).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ChemFailure);
    expect((failure as ChemFailure).kind).toBe('load');
    await expect(bridge.call('recordToSmiles', [JSON.stringify(core.smilesToRecord(OCL, 'CCO'))])).resolves.toBe('CCO');
    expect(loads).toBe(2);
  });
});

describe('the library through the bridge', () => {
  const bridge = () => new ChemBridge(inProcessWorker(createHandler(async () => OCL)));

  it.each([
    ['a class and parser prefix', 'Class$S18: SmilesParser: dangling ring closure: 1', 'dangling ring closure: 1'],
    ['a parser prefix alone', 'SmilesParser:  unexpected character', 'unexpected character'],
    ['a plain message', 'Something else', 'Something else'],
  ])('shows %s without it', (_name, thrown, shown) => {
    expect(core.toolkitMessage(new Error(thrown))).toBe(shown);
  });

  it('reads SMILES into records and refuses bad SMILES with the library’s words', async () => {
    const b = bridge();
    const record = await b.call<core.StructureRecord>('smilesToRecord', ['C[N+](C)(C)[13CH3].[Cl-]']);
    expect(record.atoms.map((a) => a.el).sort()).toEqual(['C', 'C', 'C', 'C', 'Cl', 'N']);
    expect(record.atoms.find((a) => a.el === 'N')?.charge).toBe(1);
    expect(record.atoms.some((a) => a.isotope === 13)).toBe(true);
    const failure = await b.call('smilesToRecord', ['C1CC']).catch((e: unknown) => e as ChemFailure);
    expect(failure).toMatchObject({ kind: 'chemistry', message: 'dangling ring closure: 1; position:4' });
  });

  it('lays out a Molfile whose atoms have no coordinates', async () => {
    const record = await bridge().call<core.StructureRecord>('molfileToRecord', [stackedV3000]);
    const places = new Set(record.atoms.map((a) => `${a.x.toFixed(3)},${a.y.toFixed(3)}`));
    expect(places.size).toBe(3);
  });
});

describe('chemistry of the editor', () => {
  it('opens SMILES files and Molfiles of more atoms than a V2000 file holds', async () => {
    const { store, chemistry } = page();
    const opened = await chemistry.openStructure({ path: null, name: 'caffeine.smi', text: '# caffeine\nCn1cnc2c1c(=O)n(C)c(=O)n2C caffeine\n' });
    expect(opened).toEqual({ refused: '', notice: '' });
    expect(store.editor.fileName()).toBe('caffeine');
    expect(JSON.parse(store.editor.documentText()).document.atoms).toSatisfy((atoms: object) => Object.keys(atoms).length === 14);

    // 5,000 atoms go to the library and come back whole.
    const atoms: core.RecordAtom[] = [];
    const bonds: core.RecordBond[] = [];
    for (let i = 0; i < 5000; i++) {
      atoms.push({ el: i % 7 === 3 ? 'N' : 'C', charge: 0, x: i * 0.866, y: (i % 2) * 0.5 });
      if (i > 0) bonds.push({ a: i - 1, b: i, order: 1 });
    }
    const molecule = core.moleculeFromRecord(OCL, { atoms, bonds });
    expect(molecule.getAllAtoms()).toBe(5000);
    const back = JSON.stringify(core.recordFromMolecule(OCL, molecule));
    expect(chemistry.run((s) => s.openRecord('big.mol', 'molfile', back))).toBe('');
    const doc = JSON.parse(store.editor.documentText()).document;
    expect(Object.keys(doc.atoms)).toHaveLength(5000);
    expect(Object.keys(doc.bonds)).toHaveLength(4999);
  });

  it('reads and draws every built-in template', async () => {
    const { chemistry } = page();
    const groups = JSON.parse(chemistry.structures.templateGroups()) as { items: { name: string; smiles: string }[] }[];
    const templates = groups.flatMap((group) => group.items);
    expect(templates).toHaveLength(115);
    const states = await Promise.all(templates.map((t) => chemistry.parseSmiles(t.smiles)));
    const unread = templates.filter((_, i) => states[i] !== 'ready').map((t) => t.name);
    expect(unread).toEqual([]);
    const undrawn = templates.filter((t) => {
      const thumb = chemistry.smilesThumbnail(t.smiles, false);
      return !thumb.shown || !thumb.markup.includes('<');
    });
    expect(undrawn.map((t) => t.name)).toEqual([]);
    // Every fifth parse lets the page have a turn; all were read once.
    expect(chemistry.parseCount).toBe(new Set(templates.map((t) => t.smiles)).size);
  });

  it('falls back to its own reading of a V2000 Molfile when the library fails, but not for V3000', async () => {
    const { chemistry } = page(async (request) => ({ id: request.id, ok: false, kind: 'load', message: 'Offline.' }));
    const aromatic = 'ring\n\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 C   0  0\n    1.5000    0.0000    0.0000 C   0  0\n  1  2  4  0\nM  END\n';
    await expect(chemistry.openStructure({ path: null, name: 'ring.mol', text: aromatic })).resolves.toBeNull();
    const v3000 = '\n  x\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  END\n';
    await expect(chemistry.openStructure({ path: null, name: 'big.mol', text: v3000 })).rejects.toThrow('Offline.');
  });

  it('reads an aromatic SMILES only when its aromatic atoms have a Kekulé structure', async () => {
    const { chemistry } = page();
    // The library reads those refused here as radicals.
    const cases: [string, 'ready' | 'failed'][] = [
      ['c1cccc1', 'failed'],
      ['c1ccnc1', 'failed'],
      ['c1ccc2cc1', 'failed'],
      ['c1ccccc1', 'ready'],
      ['n1ccccc1', 'ready'],
      ['s1cccc1', 'ready'],
      ['o1cccc1', 'ready'],
      ['c1cc[nH]c1', 'ready'],
      ['[nH]1cccc1', 'ready'],
      ['[cH-]1cccc1', 'ready'],
      ['c1ccc2ccccc2c1', 'ready'],
      ['O=c1cccc[nH]1', 'ready'],
      ['[O-][n+]1ccccc1', 'ready'],
      ['c1nc[nH]c1', 'ready'],
    ];
    for (const [smiles, state] of cases) expect(await chemistry.parseSmiles(smiles), smiles).toBe(state);
    expect(() => core.smilesToRecord(OCL, 'c1cccc1', chemistry.structures.smilesReading('c1cccc1'))).toThrow(
      'The aromatic atoms of this SMILES cannot be given a Kekulé structure.',
    );
  });

  // RDKit's readings: its Kekulé structure's double bonds and its radical
  // electrons by atom. The library reads the aromatic macrocycles with
  // radicals on meso carbons and nitrogens, and fills the bracket atoms'
  // valences with hydrogens.
  it.each([
    ['porphine', 'c1cc2cc3ccc(cc4ccc(cc5ccc(cc1n2)[nH]5)n4)[nH]3', 11, []],
    ['porphine as RDKit writes it', 'C1=Cc2cc3ccc(cc4nc(cc5ccc(cc1n2)[nH]5)C=C4)[nH]3', 11, []],
    ['tetraphenylporphyrin', 'c1ccc(cc1)-c1c2ccc(n2)c(-c2ccccc2)c2ccc([nH]2)c(-c2ccccc2)c2ccc(n2)c(-c2ccccc2)c2ccc1[nH]2', 23, []],
    ['protoporphyrin IX', 'C=Cc1c(C)c2cc3nc(cc4[nH]c(cc5nc(cc1[nH]2)c(C)c5C=C)c(C)c4CCC(=O)O)c(CCC(=O)O)c3C', 15, []],
    ['phthalocyanine', 'c1ccc2c(c1)c1nc3nc(nc4[nH]c(nc5nc(nc2[nH]1)c1ccccc51)c1ccccc41)c1ccccc31', 19, []],
    ['ethyl radical', 'CC[CH2]', 0, [[2, 1]]],
    ['methylnitrene', 'C[N]', 0, [[1, 2]]],
    ['dimethylsilylene', 'C[Si]C', 0, [[1, 2]]],
    ['phenyl radical', '[c]1ccccc1', 3, [[0, 1]]],
    ['an iodine radical', 'C[I]C', 0, [[1, 1]]],
    ['thiepine with an aromatic sulfur', 'CC1=CsC=CC=C1', 3, []],
  ])('reads %s as written: its double bonds and only the radicals it states', (_name, smiles, doubles, radicals) => {
    const { chemistry } = page();
    const record = core.smilesToRecord(OCL, smiles, chemistry.structures.smilesReading(smiles));
    expect(record.bonds.filter((b) => b.order === 2)).toHaveLength(doubles);
    expect(record.atoms.flatMap((a, i) => (a.radical ? [[i, a.radical]] : []))).toEqual(radicals);
    // Every atom has its valence: no aromatic atom is left without its double bond.
    const opened = chemistry.run((s) => s.openRecord('read.smi', 'smiles', JSON.stringify(record)));
    expect(opened).toBe('');
  });

  it.each([
    ['propylidyne', 'CC[C]', 'with 3 unpaired electrons'],
    ['a carbon atom', '[C]', 'with 4 unpaired electrons'],
    ['ethylsilylidyne', 'CC[Si]', 'with 3 unpaired electrons'],
    ['a marked centre with one bond', 'CC[C@@]', '“[C@@]” with 3 unpaired electrons'],
    ['contradictory double-bond marks', 'CC\\C/1=C\\CCCCCCCC1', 'marks contradict each other'],
  ])('refuses %s with its reason, in a SMILES file and in the palette', async (_name, smiles, reason) => {
    const { store, chemistry } = page();
    // The engine refuses it before the library sees it.
    expect(await chemistry.openStructure({ path: null, name: 'read.smi', text: `${smiles}\n` })).toBeNull();
    expect(store.editor.openFile('read.smi', `${smiles}\n`, '', false)).toContain(reason);
    expect(chemistry.structures.smilesReading(smiles)).toBe('');
    expect(chemistry.smilesState(smiles)).toBe('failed');
  });

  it('caches only real parse failures: a failed load is read again', async () => {
    let offline = true;
    const online = createHandler(async () => OCL);
    const { chemistry } = page(async (request) => (offline ? { id: request.id, ok: false, kind: 'load', message: 'Offline.' } : online(request)));
    await expect(chemistry.parseSmiles('c1ccccc1')).resolves.toBe('unknown');
    expect(chemistry.smilesState('c1ccccc1')).toBe('unknown');
    offline = false;
    await expect(chemistry.parseSmiles('c1ccccc1')).resolves.toBe('ready');
    await expect(chemistry.parseSmiles('C1CC')).resolves.toBe('failed');
    expect(chemistry.smilesState('C1CC')).toBe('failed');
  });

  it('shares one parse per SMILES, runs them in order, and drops older palette queries', async () => {
    const seen: string[] = [];
    const real = createHandler(async () => OCL);
    const { chemistry } = page(async (request) => {
      seen.push(String(request.args[0]));
      return real(request);
    });
    const a = chemistry.parseSmiles('C', 'palette');
    const again = chemistry.parseSmiles('C', 'palette');
    const b = chemistry.parseSmiles('CC', 'palette');
    const c = chemistry.parseSmiles('CCC', 'palette');
    chemistry.dropPending('palette', 'CCC');
    expect(await Promise.all([a, again, b, c])).toEqual(['ready', 'ready', 'unknown', 'ready']);
    expect(seen).toEqual(['C', 'CCC']);
    expect(chemistry.parseCount).toBe(2);
  });

  it('expands a label laid out by the library, keeping the drawn atoms in place, and computes properties', async () => {
    const { store, chemistry } = page();
    // A carbon with an OMe label on its right.
    store.run((e) => e.loadDocumentText(JSON.stringify({ format: 'quorix-document', version: 1, document: {
      atoms: { a1: { id: 'a1', x: 0, y: 0, el: 'C', charge: 0 }, a2: { id: 'a2', x: 40, y: 0, el: 'C', charge: 0, label: 'OMe' } },
      bonds: { b3: { id: 'b3', a: 'a1', b: 'a2', order: 1, stereo: 'none' } }, objects: {}, seq: 4 } }), '', 'Ether', true));
    await chemistry.expandLabels();
    expect(store.editor.toast().text).toBe('Expanded 1 label');
    const atoms = Object.values(JSON.parse(store.editor.documentText()).document.atoms) as { id: string; x: number; y: number; el: string }[];
    expect(atoms.map((a) => a.el).sort()).toEqual(['C', 'C', 'O']);
    expect(atoms.find((a) => a.id === 'a1')).toMatchObject({ x: 0, y: 0 });
    expect(atoms.find((a) => a.id === 'a2')).toMatchObject({ x: 40, y: 0, el: 'O' });
    const methyl = atoms.find((a) => a.id !== 'a1' && a.id !== 'a2')!;
    expect(Math.hypot(methyl.x - 40, methyl.y)).toBeCloseTo(40, 0);

    // The expanded atoms stay selected; the whole drawing counts once nothing is.
    expect((await chemistry.properties())?.smiles).toBe('CO');
    store.run((e) => e.runCommand('edit.deselect'));
    const properties = await chemistry.properties();
    expect(properties).toMatchObject({ smiles: 'COC', donors: 0, acceptors: 1, rotatableBonds: 0, stereoCenters: 0 });
    store.run((e) => e.loadDocumentText(JSON.stringify({ format: 'quorix-document', version: 1, document: {
      atoms: { a1: { id: 'a1', x: 0, y: 0, el: 'C', charge: 0, label: 'R' }, a2: { id: 'a2', x: 40, y: 0, el: 'O', charge: 0 } },
      bonds: { b3: { id: 'b3', a: 'a1', b: 'a2', order: 1, stereo: 'none' } }, objects: {}, seq: 4 } }), '', 'Placeholder', true));
    const open = await chemistry.properties();
    expect(open?.smiles).toBe('*O');
    expect(open?.logP).toBeNaN();
  });

  // Real molecules drawn as another program lays them out, with wedges on
  // chain and ring bonds and double bonds of both geometries; each also
  // flipped first, so that the library's layout is fitted on mirrored.
  it.each(stereoMolfiles.flatMap((m) => [[m.name, m, false] as const, [`${m.name}, flipped`, m, true] as const]))(
    'keeps every stereo centre and double-bond geometry of %s through a clean-up',
    async (_name, molecule, flipped) => {
      const { store, chemistry } = page();
      expect(store.run((e) => e.openFile(`${molecule.name}.mol`, molecule.molfile, '', false))).toBe('');
      if (flipped) expect(chemistry.run((s) => s.runCommand('structure.flipH'))).toBe('');
      // The library's canonical form of a SMILES, stereo included.
      const canonical = (smiles = '') => OCL.Molecule.fromSmiles(smiles).getIDCode();
      const drawn = (await chemistry.properties())?.smiles;
      expect(canonical(drawn), `drawn as ${drawn}`).toBe(canonical(molecule.smiles));
      const before = store.editor.documentText();
      await chemistry.cleanUp();
      // A layout that would cross more bonds or stack more atoms than the
      // drawing (the library's cages of strychnine and artemisinin) is not
      // applied, and the notice says so.
      const notice = store.editor.toast().text;
      if (notice.startsWith('The structure stays as drawn')) {
        expect(notice).toBe('The structure stays as drawn: a new layout would cross bonds or put atoms on top of each other.');
        expect(store.editor.documentText()).toBe(before);
      } else {
        expect(notice).toBe('Cleaned up 1 structure');
        expect(store.editor.documentText()).not.toBe(before);
      }
      const cleaned = (await chemistry.properties())?.smiles;
      expect(canonical(cleaned), `${drawn} became ${cleaned}`).toBe(canonical(drawn));
    },
  );

  it('drops a clean-up when the drawing changes while the library works', async () => {
    let held = true;
    const real = createHandler(async () => OCL);
    const { store, chemistry, bridge } = page(async (request) => {
      // The first layout never ends by itself.
      if (held) await new Promise<void>(() => {});
      return real(request);
    });
    store.run((e) => e.loadDocumentText(JSON.stringify({ format: 'quorix-document', version: 1, document: {
      atoms: { a1: { id: 'a1', x: 0, y: 0, el: 'C', charge: 0 }, a2: { id: 'a2', x: 90, y: 0, el: 'C', charge: 0 } },
      bonds: { b3: { id: 'b3', a: 'a1', b: 'a2', order: 1, stereo: 'none' } }, objects: {}, seq: 4 } }), '', 'Two', true));
    const cleanUp = chemistry.cleanUp();
    await tick();
    chemistry.run((s) => s.runCommand('structure.rotateCW'));
    const edited = store.editor.documentText();
    await cleanUp;
    expect(store.editor.documentText()).toBe(edited);
    // The running layout ended its worker; the next call has a new one.
    held = false;
    await expect(chemistry.parseSmiles('CO')).resolves.toBe('ready');
    expect(bridge.workersStarted).toBe(2);
  });
});

describe('aromatic Molfiles', () => {
  it.each(aromaticMolfiles.map((file) => [file.name, file] as const))('%s: read as alternating single and double bonds, stereo kept', (_name, file) => {
    const record = core.molfileToRecord(OCL, file.molfile);
    // The canonical code holds atoms, bonds, charges, hydrogens, stereocentres and E/Z.
    expect(core.moleculeFromRecord(OCL, record).getIDCode()).toBe(OCL.Molecule.fromSmiles(file.smiles).getIDCode());
    expect(record.atoms.filter((atom) => atom.radical)).toEqual([]);
  });

  // Files whose wavy bond leaves a centre open: the library reads a wavy bond
  // as a wedge, and the centre would open with a configuration.
  const wavyPhenylethanol = [
    '', '     RDKit          2D', '',
    '  9  9  0  0  0  0  0  0  0  0999 V2000',
    '    2.5833   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
    '    1.8333    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
    '    2.5833    1.2990    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0',
    '    0.3333   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
    '   -0.4167   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
    '   -1.9167   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
    '   -2.6667    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
    '   -1.9167    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
    '   -0.4167    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
    '  1  2  1  0', '  2  3  1  4', '  2  4  1  0', '  4  5  4  0', '  5  6  4  0', '  6  7  4  0', '  7  8  4  0', '  8  9  4  0', '  9  4  4  0',
    'M  END', '',
  ].join('\n');
  const wavyHexenol = [
    '', '     RDKit          2D', '',
    '  0  0  0  0  0  0  0  0  0  0999 V3000',
    'M  V30 BEGIN CTAB', 'M  V30 COUNTS 6 5 0 0 0', 'M  V30 BEGIN ATOM',
    'M  V30 1 C 2.268912 0.956315 0.000000 0', 'M  V30 2 C 1.089319 0.029730 0.000000 0', 'M  V30 3 O 1.301969 -1.455121 0.000000 0',
    'M  V30 4 C -0.302924 0.587994 0.000000 0', 'M  V30 5 C -1.482517 -0.338591 0.000000 0', 'M  V30 6 C -2.874760 0.219673 0.000000 0',
    'M  V30 END ATOM', 'M  V30 BEGIN BOND',
    'M  V30 1 1 1 2', 'M  V30 2 1 2 3 CFG=2', 'M  V30 3 1 2 4', 'M  V30 4 2 4 5', 'M  V30 5 1 5 6',
    'M  V30 END BOND', 'M  V30 END CTAB', 'M  END', '',
  ].join('\n');
  it.each([
    ['an aromatic V2000 file', wavyPhenylethanol, 'CC(O)c1ccccc1'],
    ['a V3000 file', wavyHexenol, 'CC(O)/C=C/C'],
  ])('%s keeps its wavy bond wavy, narrow end at the centre', (_name, molfile, smiles) => {
    const record = core.molfileToRecord(OCL, molfile);
    const marked = record.bonds.filter((bond) => bond.stereo);
    expect(marked).toHaveLength(1);
    const [bond] = marked;
    expect(bond!.stereo).toBe('wavy');
    expect([record.atoms[bond!.a]!.el, record.atoms[bond!.b]!.el]).toEqual(['C', 'O']);
    // No stereocentre: the same molecule as the SMILES without one.
    const read = core.moleculeFromRecord(OCL, record);
    read.ensureHelperArrays(OCL.Molecule.cHelperParities);
    const parities = Array.from({ length: read.getAllAtoms() }, (_, i) => read.getAtomParity(i));
    expect(parities.filter((p) => p === 1 || p === 2)).toEqual([]);
    expect(read.getIDCode()).toBe(OCL.Molecule.fromSmiles(smiles).getIDCode());
  });

  it('opens and pastes through the library as Open reads, and as they stand when it fails', async () => {
    const phenothiazine = aromaticMolfiles[0]!.molfile;
    const { store, chemistry, figures } = page();
    expect(await chemistry.openStructure({ path: null, name: 'phenothiazine.mol', text: phenothiazine })).toEqual({ refused: '', notice: '' });
    expect(bondOrders(store)).toEqual({ 1: 11, 2: 6 });
    store.run((e) => e.newDocument());
    await figures.pasteText(phenothiazine, '');
    expect(bondOrders(store)).toEqual({ 1: 11, 2: 6 });
    expect(store.editor.hasSelection()).toBe(true);
    await figures.pasteText(stackedV3000, '');
    expect(Object.keys(JSON.parse(store.editor.documentText()).document.atoms)).toHaveLength(18);

    const offline = page(async (request) => ({ id: request.id, ok: false, kind: 'load', message: 'Offline.' }));
    await offline.figures.pasteText(phenothiazine, '');
    expect(bondOrders(offline.store)).toEqual({ 1: 17 });
    await offline.figures.pasteText(stackedV3000, '');
    expect(offline.store.editor.toast()).toMatchObject({ text: 'Couldn’t paste: Offline.', tone: 'error' });
    expect(Object.keys(JSON.parse(offline.store.editor.documentText()).document.atoms)).toHaveLength(15);
  });
});

describe('SMILES written', () => {
  // Each read back by RDKit with the geometry drawn (the library's own text
  // marked these double bonds both ways, and RDKit dropped their geometry).
  it.each([
    ['an oxime on a ring', 'C/C(=N\\O)c1ccc(O)cc1O', 'C/C(c(ccc(c1)O)c1O)=N\\O'],
    ['a tetrasubstituted alkene', 'CC/C(=C(\\c1ccccc1)c1ccc(OCC[N+](C)(C)C(C)C)cc1)c1ccccc1', 'CC/C(c1ccccc1)=C(\\c1ccccc1)c(cc1)ccc1OCC[N+](C)(C)C(C)C'],
    ['two oximes sharing a bond', 'CC(=N/O)/C(C)=N/O', 'CC(/C(C)=N\\O)=N\\O'],
    ['a diene, E and Z', 'C/C=C/C=C\\C', 'C/C=C/C=C\\C'],
  ])('%s keeps one mark per side of each double bond', (_name, drawn, written) => {
    const record = core.smilesToRecord(OCL, drawn);
    const smiles = core.recordToSmiles(OCL, record);
    expect(smiles).toBe(written);
    expect(OCL.Molecule.fromSmiles(smiles).getIDCode()).toBe(OCL.Molecule.fromSmiles(drawn).getIDCode());
  });

  it('writes a double bond that a wavy bond touches without geometry', () => {
    // trans-but-2-ene, drawn; then with a wavy bond on a carbon of its double bond.
    const atoms = [[0, 0], [0.866, -0.5], [1.732, 0], [2.598, -0.5]].map(([x, y]) => ({ el: 'C', charge: 0, x: x!, y: y! }));
    const bonds = (stereo?: 'wavy'): core.RecordBond[] => [{ a: 1, b: 0, order: 1, ...(stereo ? { stereo } : {}) }, { a: 1, b: 2, order: 2 }, { a: 2, b: 3, order: 1 }];
    expect(core.recordToSmiles(OCL, { atoms, bonds: bonds() })).toBe('C/C=C/C');
    expect(core.recordToSmiles(OCL, { atoms, bonds: bonds('wavy') })).toBe('CC=CC');
  });

  it('writes the hydrogens the record gives, in brackets where a reader would give others', () => {
    const atoms = [{ el: 'C', charge: 0, x: 0, y: 0 }, { el: 'C', charge: 0, x: 1, y: 0 }];
    const bonds = [{ a: 0, b: 1, order: 1 }];
    expect(core.recordToSmiles(OCL, { atoms, bonds })).toBe('CC');
    expect(core.recordToSmiles(OCL, { atoms: atoms.map((a, i) => ({ ...a, implicitHydrogens: i === 0 ? 3 : 1 })), bonds })).toBe('C[CH]');
  });

  it('refuses a stereocentre whose hydrogens the drawing counts otherwise than the library', () => {
    const record = core.smilesToRecord(OCL, 'N[C@@H](C)C(=O)O');
    const centre = record.atoms.findIndex((_, i) => record.bonds.filter((b) => b.a === i || b.b === i).length === 3 && record.atoms[i]!.el === 'C');
    const counted = { ...record, atoms: record.atoms.map((a, i) => (i === centre ? { ...a, implicitHydrogens: 0 } : a)) };
    expect(() => core.recordToSmiles(OCL, counted)).toThrow(
      'This structure cannot be written as SMILES: a stereocentre has an unusual number of hydrogens for its bonds, so its configuration cannot be written as drawn.',
    );
    expect(core.recordToSmiles(OCL, record)).toContain('@');
  });

  it('refuses a hydrogen atom drawn with a radical, saying so', () => {
    // The library leaves such an atom out of its text as if it were implicit.
    const atoms = [{ el: 'C', charge: 0, x: 0, y: 0 }, { el: 'H', charge: 0, x: 1, y: 0, radical: 1 }];
    expect(() => core.recordToSmiles(OCL, { atoms, bonds: [{ a: 0, b: 1, order: 1 }] })).toThrow(
      'This structure cannot be written as SMILES: a hydrogen atom drawn with a radical has no SMILES form that reads back as drawn.',
    );
  });

  it('refuses a structure whose SMILES would need ring closures above 99', async () => {
    // A sheet of fused four-membered rings, 105 atoms wide: 100 rings stay open at once.
    const atoms: core.RecordAtom[] = [];
    const bonds: core.RecordBond[] = [];
    const width = 105;
    for (let row = 0; row < 3; row++) {
      for (let column = 0; column < width; column++) {
        const i = row * width + column;
        atoms.push({ el: 'C', charge: 0, x: column, y: row });
        if (column + 1 < width) bonds.push({ a: i, b: i + 1, order: 1 });
        if (row < 2) bonds.push({ a: i, b: i + width, order: 1 });
      }
    }
    const b = new ChemBridge(inProcessWorker(createHandler(async () => OCL)));
    const failure = await b.call('recordToSmiles', [JSON.stringify({ atoms, bonds })]).catch((e: unknown) => e);
    expect(failure).toMatchObject({
      kind: 'chemistry',
      message: 'This structure has too many rings to write as SMILES that other programs can read back (more than 98 ring closures open at once).',
    });
  });
});

/** Atoms a1..an of a ring of n around (cx, cy), and bonds of the given orders round it (a1-a2 first). */
function ringOf(n: number, orders: number[], first = 1, cx = 0, cy = 0) {
  const atoms: { id: string; x: number; y: number; el?: string }[] = Array.from({ length: n }, (_, k) => ({
    id: `a${first + k}`,
    x: cx + 40 * Math.cos((2 * Math.PI * k) / n),
    y: cy + 40 * Math.sin((2 * Math.PI * k) / n),
  }));
  const bonds = orders.map((order, k) => [`a${first + k}`, `a${first + ((k + 1) % n)}`, order] as [string, string, number]);
  return { atoms, bonds };
}

/** A centre a1 with n carbons round it, bonded by single bonds. */
function star(n: number, el = 'C', charge = 0) {
  const atoms = [{ id: 'a1', x: 0, y: 0, el, charge }, ...Array.from({ length: n }, (_, k) => ({ id: `a${k + 2}`, x: 40 * Math.cos((2 * Math.PI * k) / n), y: 40 * Math.sin((2 * Math.PI * k) / n) }))];
  return drawing(atoms, atoms.slice(1).map((a) => ['a1', a.id] as [string, string]));
}

const cumulene = ringOf(6, [2, 2, 2, 1, 2, 1], 5);
const pyrazole = ringOf(5, [2, 1, 1, 2, 3]);
pyrazole.atoms[1]!.el = 'N';
pyrazole.atoms[2]!.el = 'N';

describe('SMILES exported as drawn', () => {
  // Each as the export writes it: every atom and bond as drawn (aromatic
  // where a reader makes of the text the drawing's hydrogens and one of its
  // Kekulé structures, Kekulé otherwise), and an atom in brackets with its
  // hydrogens where the drawing's count is not the one a reader assumes.
  it.each([
    ['a cyclic cumulene, not benzene', drawing([{ id: 'a1', x: -160, y: 0, el: 'N' }, { id: 'a2', x: -120, y: 0, el: 'N' }, { id: 'a3', x: -80, y: 0 }, { id: 'a4', x: -40, y: 0 }, ...cumulene.atoms], [['a1', 'a2'], ['a2', 'a3'], ['a3', 'a4'], ['a4', 'a5'], ...cumulene.bonds]), 'NNCCC1=C=C=CC=C1'],
    ['an over-bonded pyrazole, not a valid one', drawing(pyrazole.atoms, pyrazole.bonds), 'C1=[C]#[C]=NN1'],
    ['benzene drawn in Kekulé form, written aromatic', drawing(ringOf(6, [2, 1, 2, 1, 2, 1]).atoms, ringOf(6, [2, 1, 2, 1, 2, 1]).bonds), 'c1ccccc1'],
    ['a carbon with five bonds', star(5), 'C[C](C)(C)(C)C'],
    ['a nitrogen with four bonds and no charge', star(4, 'N'), 'C[N](C)(C)C'],
    ['an ammonium ion', star(4, 'N', 1), 'C[N+](C)(C)C'],
    ['a lone nitrogen with a charge', drawing([{ id: 'a1', x: 0, y: 0, el: 'N', charge: 1 }], []), '[NH4+]'],
    ['a methyl radical', drawing([{ id: 'a1', x: 0, y: 0, radical: 1 }], []), '[CH3]'],
    ['a sulfoxide at a valence a reader fills', drawing([{ id: 'a1', x: 0, y: 0 }, { id: 'a2', x: 40, y: 0, el: 'S' }, { id: 'a3', x: 80, y: 0 }, { id: 'a4', x: 40, y: 40, el: 'O' }], [['a1', 'a2'], ['a2', 'a3'], ['a2', 'a4', 2]]), 'CS(C)=O'],
    ['a sulfur with three bonds, its hydrogen the one readers give it', star(3, 'S'), 'CS(C)C'],
    ['a drawn hydrogen counted on its carbon', drawing([{ id: 'a1', x: 0, y: 0 }, { id: 'a2', x: 40, y: 0, el: 'O' }, { id: 'a3', x: 0, y: 40, el: 'H' }], [['a1', 'a2'], ['a1', 'a3']]), 'CO'],
  ])('%s', async (_name, text, written) => {
    const { store, figures, copied } = page();
    store.run((e) => e.loadDocumentText(text, '', 'Drawing', true));
    await figures.copyAs('smiles');
    expect(copied).toEqual([written]);
  });
});

describe('aromatic macrocycles exported', () => {
  // Their double bonds have no geometry: no / or \ in the text, whichever
  // way the SMILES was written (aromatic, its double bonds assigned after
  // the library's reading, or Kekulé).
  it.each([
    ['porphine, aromatic', 'c1cc2cc3ccc(cc4ccc(cc5ccc(cc1n2)[nH]5)n4)[nH]3'],
    ['porphine, Kekulé', 'C1=CC2=NC1=CC3=CC=C(N3)C=C4C=CC(=N4)C=C5C=CC(=C2)N5'],
    ['tetraphenylporphyrin, aromatic', 'c1ccc(cc1)-c1c2ccc(n2)c(-c2ccccc2)c2ccc([nH]2)c(-c2ccccc2)c2ccc(n2)c(-c2ccccc2)c2ccc1[nH]2'],
    ['[18]annulene', 'C1=CC=CC=CC=CC=CC=CC=CC=CC=C1'],
  ])('%s', (_name, smiles) => {
    const { chemistry } = page();
    const record = core.smilesToRecord(OCL, smiles, chemistry.structures.smilesReading(smiles));
    expect(core.recordToSmiles(OCL, record)).not.toMatch(/[/\\]/);
  });
});

/** A record's drawing as a document, its atoms listed in the order given and its bonds in `bondOrder`. */
function documentOf(record: core.StructureRecord, atomOrder: number[], bondOrder: number[]) {
  const place = new Map(atomOrder.map((i, k) => [i, k]));
  const atoms = atomOrder.map((i, k) => {
    const a = record.atoms[i]!;
    return { id: `a${k + 1}`, x: a.x * 40, y: a.y * 40, el: a.el, charge: a.charge };
  });
  const bonds = bondOrder.map((j) => {
    const b = record.bonds[j]!;
    return [`a${place.get(b.a)! + 1}`, `a${place.get(b.b)! + 1}`, b.order, b.stereo ?? 'none'] as [string, string, number, string];
  });
  return drawing(atoms, bonds);
}

/** 0..n-1 in a fixed shuffled order. */
function shuffledIndices(n: number, seed: number) {
  const out = Array.from({ length: n }, (_, i) => i);
  let state = seed;
  for (let i = n - 1; i > 0; i--) {
    state = (state * 1103515245 + 12345) % 2147483648;
    const k = state % (i + 1);
    [out[i], out[k]] = [out[k]!, out[i]!];
  }
  return out;
}

describe('SMILES in any order of the drawing', () => {
  // One drawing listed in several orders, with and without its hydrogens
  // drawn as atoms (shuffled, and listed first): each order is copied as the
  // same text, the one RDKit reads as the molecule. An H listed early once
  // took the hydrogens away from the atoms after it (ethanol came out CC[O]),
  // or had the export refused.
  it.each([
    ['ethanol', 'CCO', 'CCO'],
    ['4-aminobenzoic acid', 'Nc1ccc(cc1)C(=O)O', 'Nc(cc1)ccc1C(O)=O'],
    ['benzene', 'c1ccccc1', 'c1ccccc1'],
    ['indole', 'c1ccc2[nH]ccc2c1', 'c1c(cccc2)c2[nH]c1'],
    ['2-pyridone, not aromatic to the library', 'O=c1cccc[nH]1', 'O=C1NC=CC=C1'],
    ['N-methylpyridinium', 'C[n+]1ccccc1', 'C[n+]1ccccc1'],
    ['L-alanine', 'C[C@H](N)C(=O)O', 'C[C@@H](C(O)=O)N'],
    ['(E)-2-butenoic acid', 'C/C=C/C(=O)O', 'C/C=C/C(O)=O'],
    ['ethanolammonium chloride (two molecules)', 'OCC[NH3+].[Cl-]', '[Cl-].[NH3+]CCO'],
    ['(S)-alanine sodium salt (two molecules)', '[Na+].C[C@H](N)C(=O)[O-]', 'C[C@@H](C([O-])=O)N.[Na+]'],
  ])('%s', async (_name, smiles, written) => {
    const plain = core.smilesToRecord(OCL, smiles);
    const full = OCL.Molecule.fromSmiles(smiles);
    full.addImplicitHydrogens();
    const withH = core.recordFromMolecule(OCL, full);
    const hFirst = (record: core.StructureRecord) => {
      const order = shuffledIndices(record.atoms.length, 3);
      return [...order.filter((i) => record.atoms[i]!.el === 'H'), ...order.filter((i) => record.atoms[i]!.el !== 'H')];
    };
    const documents = [
      documentOf(plain, plain.atoms.map((_, i) => i), plain.bonds.map((_, j) => j)),
      documentOf(plain, shuffledIndices(plain.atoms.length, 1), shuffledIndices(plain.bonds.length, 2)),
      documentOf(withH, shuffledIndices(withH.atoms.length, 5), shuffledIndices(withH.bonds.length, 6)),
      documentOf(withH, hFirst(withH), shuffledIndices(withH.bonds.length, 7)),
    ];
    const { store, figures, copied } = page();
    for (const text of documents) {
      store.run((e) => e.loadDocumentText(text, '', 'Drawing', true));
      await figures.copyAs('smiles');
    }
    expect(copied).toEqual(documents.map(() => written));
  });
});

describe('configurations exported', () => {
  // What the drawing shows is written, or the notice says what is left out:
  // the library writes no @ or @@ for a metal or an aziridine nitrogen.
  it.each([
    ['a stereocentre', 'C[C@H](N)C(=O)O', 'C[C@@H](C(O)=O)N', 'Copied SMILES'],
    ['an E,E ring diene drawn with its hydrogens', '[H]\\C1=C(\\[H])/C(/[H])=C([H])/CCCCCCCC1', 'C1CCC/C=C/C=C/CCCC1', 'Copied SMILES'],
    ['a zinc centre', 'C[Zn@](Cl)(Br)N', 'C[Zn](N)(Cl)Br', 'Copied SMILES. The SMILES leaves out the configuration of 1 stereocentre (Zn): Quorix cannot write it in SMILES.'],
    [
      'a copper centre, two zinc centres and a carbon centre',
      'F[Cu@@](Cl)(Br)N.C[Zn@](Cl)(Br)N.C[Zn@@](Cl)(Br)N.C[C@H](N)C(=O)O',
      'C[C@@H](C(O)=O)N.C[Zn](N)(Cl)Br.C[Zn](N)(Cl)Br.N[Cu](F)(Cl)Br',
      'Copied SMILES. The SMILES leaves out the configurations of 3 stereocentres (2 Zn and Cu): Quorix cannot write them in SMILES.',
    ],
  ])('%s', async (_name, smiles, written, notice) => {
    const { store, chemistry, figures, copied } = page();
    expect(await chemistry.pasteSmiles(smiles)).toBe(true);
    await figures.copyAs('smiles');
    expect(copied).toEqual([written]);
    expect(store.editor.toast().text).toBe(notice);
  });
});

describe('Molfiles and SMILES exported and copied', () => {
  it('lays out an expanded label with the library before the Molfile is written', async () => {
    const { store, figures, saved } = page();
    store.run((e) => e.loadDocumentText(drawing([{ id: 'a1', x: 0, y: 0 }, { id: 'a2', x: 40, y: 0, label: 'Ph' }], [['a1', 'a2']]), '', 'Toluene', true));
    await figures.exportAs('mol');
    expect(saved.map((file) => file.name)).toEqual(['Toluene.mol']);
    const { atoms, bonds } = molfileContents(saved[0]!.text);
    expect(atoms).toHaveLength(7);
    // A regular ring: every bond 1.5 units long (the fan layout leaves a long closing bond).
    for (const [a, b] of bonds) expect(Math.hypot(atoms[a]!.x - atoms[b]!.x, atoms[a]!.y - atoms[b]!.y)).toBeCloseTo(1.5, 1);
    expect(bonds.filter(([, , order]) => order === 2)).toHaveLength(3);
    expect(store.editor.toast().text).toBe('Exported MOL');
  });

  it('says why a drawing of more than 999 atoms cannot be a Molfile', async () => {
    const { store, figures, copied } = page();
    const atoms = Array.from({ length: 1000 }, (_, i) => ({ id: `a${i}`, x: i * 35, y: (i % 2) * 20 }));
    const bonds = atoms.slice(1).map((atom, i) => [`a${i}`, atom.id] as [string, string]);
    store.run((e) => e.loadDocumentText(drawing(atoms, bonds), '', 'Chain', true));
    const reason = 'A V2000 molfile holds at most 999 atoms and 999 bonds; this structure has 1000 atoms and 999 bonds.';
    await figures.exportAs('mol');
    expect(store.editor.toast()).toMatchObject({ text: `Export failed: ${reason}`, tone: 'error' });
    await figures.copyAs('mol');
    expect(store.editor.toast()).toMatchObject({ text: `Couldn’t copy: ${reason}`, tone: 'error' });
    expect(copied).toEqual([]);
  });

  it('exports and copies the SMILES of the scope as the other formats', async () => {
    const { store, figures, saved, copied } = page();
    store.run((e) =>
      e.loadDocumentText(drawing([{ id: 'a1', x: 0, y: 0 }, { id: 'a2', x: 40, y: 0, el: 'O' }, { id: 'a3', x: 100, y: 0, label: 'Foo' }], [['a1', 'a2']]), '', 'Methanol', true),
    );
    await figures.exportAs('smiles');
    // Molecules in the order of their texts, as RDKit writes them: not the drawing's order.
    expect(saved).toEqual([{ name: 'Methanol.smi', text: '*.CO\tMethanol\n' }]);
    expect(store.editor.toast().text).toBe('Exported SMILES. “Foo” isn’t a group Quorix can read, so it is written as a placeholder.');
    await figures.copyAs('smiles');
    expect(copied).toEqual(['*.CO']);
    expect(store.editor.toast().text).toBe('Copied SMILES. “Foo” isn’t a group Quorix can read, so it is written as a placeholder.');
    store.run((e) =>
      e.loadDocumentText(drawing([{ id: 'a3', x: 100, y: 0, label: 'Foo' }, { id: 'a2', x: 40, y: 0, el: 'O' }, { id: 'a1', x: 0, y: 0 }], [['a2', 'a1']]), '', 'Methanol', true),
    );
    await figures.copyAs('smiles');
    expect(copied).toEqual(['*.CO', '*.CO']);
  });
});

describe('placeholders', () => {
  // A V2000 Molfile of X-CH2-C(=O)-OH whose first atom has the given symbol
  // (2-D, 3-D with a z coordinate, or aromatic: a phenyl in place of CH2), and
  // a V3000 one; property lines go before "M  END".
  const v2000 = (symbol: string, { depth = false, extra = '' } = {}) =>
    [
      'placeholder', '  test', '',
      '  4  3  0  0  0  0  0  0  0  0999 V2000',
      `    0.0000    0.0000    ${depth ? '0.5000' : '0.0000'} ${symbol.padEnd(3)} 0  0  0  0  0  0  0  0  0  0  0  0`,
      '    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0',
      `    2.5981    0.0000    ${depth ? '-0.4000' : '0.0000'} C   0  0  0  0  0  0  0  0  0  0  0  0`,
      '    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0',
      '  1  2  1  0  0  0  0', '  2  3  1  0  0  0  0', '  3  4  2  0  0  0  0',
      ...(extra ? [extra] : []), 'M  END', '',
    ].join('\n');
  const aromatic = (symbol: string) =>
    [
      'placeholder', '  test', '',
      '  7  7  0  0  0  0  0  0  0  0999 V2000',
      `    3.0000    0.0000    0.0000 ${symbol.padEnd(3)} 0  0  0  0  0  0  0  0  0  0  0  0`,
      ...[[1.5, 0], [0.75, -1.299], [-0.75, -1.299], [-1.5, 0], [-0.75, 1.299], [0.75, 1.299]].map(
        ([x, y]) => `${x!.toFixed(4).padStart(10)}${y!.toFixed(4).padStart(10)}    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0`,
      ),
      '  1  2  1  0  0  0  0', '  2  3  4  0  0  0  0', '  3  4  4  0  0  0  0', '  4  5  4  0  0  0  0',
      '  5  6  4  0  0  0  0', '  6  7  4  0  0  0  0', '  7  2  4  0  0  0  0', 'M  END', '',
    ].join('\n');
  const v3000 = (symbol: string) =>
    [
      '', '  test', '', '  0  0  0     0  0            999 V3000',
      'M  V30 BEGIN CTAB', 'M  V30 COUNTS 4 3 0 0 0', 'M  V30 BEGIN ATOM',
      `M  V30 1 ${symbol} 0 0 0 0`, 'M  V30 2 C 1.299 0.75 0 0', 'M  V30 3 C 2.598 0 0 0', 'M  V30 4 O 2.598 -1.5 0 0',
      'M  V30 END ATOM', 'M  V30 BEGIN BOND', 'M  V30 1 1 1 2', 'M  V30 2 1 2 3', 'M  V30 3 2 3 4',
      'M  V30 END BOND', 'M  V30 END CTAB', 'M  END', '',
    ].join('\n');

  // Read by ocl_core.js: the placeholder is an atom that is no element, with
  // the file's own symbol where the library's reading does not tell it; the
  // SMILES written of the record has "*" there (RDKit's dummy atom).
  it.each([
    ['SMILES *', 'smiles', '*CC(=O)O', [''], '*CC(O)=O'],
    ['SMILES [*] on a ring', 'smiles', 'c1ccccc1[*]', [''], '*c1ccccc1'],
    ['SMILES *C', 'smiles', '*C', [''], '*C'],
    ['SMILES [1*]', 'smiles', '[1*]C', [''], '*C'],
    ['SMILES [*:1]', 'smiles', '[*:1]C', [''], '*C'],
    ['SMILES with two', 'smiles', '*c1ccc(*)cc1', ['', ''], '*c1ccc(*)cc1'],
    ['SMILES * on a stereocentre', 'smiles', '*[C@@H](N)C(=O)O', [''], '*[C@H](C(O)=O)N'],
    ['V2000 2-D *', 'molfile', v2000('*'), [''], '*CC=O'],
    ['V2000 2-D A', 'molfile', v2000('A'), [''], '*CC=O'],
    ['V2000 2-D Q', 'molfile', v2000('Q'), [''], '*CC=O'],
    ['V2000 2-D L', 'molfile', v2000('L'), ['L'], '*CC=O'],
    ['V2000 2-D L with its list', 'molfile', v2000('L', { extra: 'M  ALS   1  2 F N   O   ' }), [''], '*CC=O'],
    ['V2000 2-D R#', 'molfile', v2000('R#'), ['R#'], '*CC=O'],
    ['V2000 2-D R# of R group 1', 'molfile', v2000('R#', { extra: 'M  RGP  1   1   1' }), ['R#'], '*CC=O'],
    ['V2000 3-D *', 'molfile', v2000('*', { depth: true }), [''], '*CC=O'],
    ['V2000 3-D R#', 'molfile', v2000('R#', { depth: true }), ['R#'], '*CC=O'],
    ['V2000 aromatic *', 'molfile', aromatic('*'), [''], '*c1ccccc1'],
    ['V2000 aromatic A', 'molfile', aromatic('A'), [''], '*c1ccccc1'],
    ['V2000 aromatic R#', 'molfile', aromatic('R#'), ['R#'], '*c1ccccc1'],
    ['V3000 *', 'molfile', v3000('*'), [''], '*CC=O'],
    ['V3000 A', 'molfile', v3000('A'), [''], '*CC=O'],
    ['V3000 Q', 'molfile', v3000('Q'), [''], '*CC=O'],
    ['V3000 L', 'molfile', v3000('L'), ['L'], '*CC=O'],
    ['V3000 atom list', 'molfile', v3000('[N,O]'), [''], '*CC=O'],
    ['V3000 R#', 'molfile', v3000('R#'), ['R#'], '*CC=O'],
    ['V3000 R# of R group 1', 'molfile', v3000('R# RGROUPS=(1 1)'), ['R#'], '*CC=O'],
  ])('%s: read as a placeholder and written "*"', (_name, kind, text, symbols, smiles) => {
    const record = kind === 'smiles' ? core.smilesToRecord(OCL, text) : core.molfileToRecord(OCL, text);
    const placeholders = record.atoms.filter((a) => !a.el);
    expect(placeholders.map((a) => a.symbol ?? '')).toEqual(symbols);
    expect(record.atoms.filter((a) => a.el).every((a) => a.el === 'C' || a.el === 'O' || a.el === 'N')).toBe(true);
    expect(core.recordToSmiles(OCL, record)).toBe(smiles);
  });

  // Through the engine, on every road: carbon labelled "X" ("R" for R#), no
  // hydrogens on it, no carbon in the formula, and "*" in the exported SMILES.
  const atomsOf = (store: EditorStore) => Object.values(JSON.parse(store.editor.documentText()).document.atoms) as { el: string; label?: string }[];
  const formulaOf = (store: EditorStore) => {
    const analysis = (JSON.parse(store.editor.inspectorJson()) as { analysis: { formula: { text: string }; partialNotice: boolean } }).analysis;
    return [analysis.formula.text, analysis.partialNotice];
  };
  type Road = (p: ReturnType<typeof page>, text: string) => Promise<unknown>;
  // DocumentCommands' opening: the library's reading, else the engine's own.
  const open: Road = async (p, text) => {
    const file = { path: null, name: text.includes('M  END') ? 'p.mol' : 'p.smi', text };
    if (!(await p.chemistry.openStructure(file))) expect(p.store.run((e) => e.openFile(file.name, file.text, '', false))).toBe('');
  };
  const paste: Road = (p, text) => p.figures.pasteText(text, '');
  const palette: Road = (p, text) => p.chemistry.placeSmiles(text);
  it.each([
    ['opened SMILES', open, '*CC(=O)O', ['X'], 'C2H3O2', '*CC(O)=O'],
    ['opened SMILES [*:1] on a ring', open, 'c1ccccc1[*:1]', ['X'], 'C6H5', '*c1ccccc1'],
    ['pasted SMILES', paste, '*CC(=O)O', ['X'], 'C2H3O2', '*CC(O)=O'],
    ['the palette’s SMILES', palette, '[1*]C', ['X'], 'CH3', '*C'],
    ['an opened 2-D Molfile (the engine’s own reader)', open, v2000('A'), ['X'], 'C2H3O', '*CC=O'],
    ['an opened 3-D Molfile', open, v2000('*', { depth: true }), ['X'], 'C2H3O', '*CC=O'],
    ['an opened 3-D Molfile with R#', open, v2000('R#', { depth: true }), ['R'], 'C2H3O', '*CC=O'],
    ['an opened aromatic Molfile', open, aromatic('Q'), ['X'], 'C6H5', '*c1ccccc1'],
    ['an opened V3000 Molfile', open, v3000('*'), ['X'], 'C2H3O', '*CC=O'],
    ['an opened V3000 Molfile with R#', open, v3000('R# RGROUPS=(1 1)'), ['R'], 'C2H3O', '*CC=O'],
    ['a pasted V3000 Molfile with L', paste, v3000('L'), ['X'], 'C2H3O', '*CC=O'],
  ])('%s: the placeholder stays one', async (_name, road, text, labels, formula, smiles) => {
    const p = page();
    await road(p, text);
    const atoms = atomsOf(p.store);
    expect(atoms.filter((a) => a.label).map((a) => `${a.el}:${a.label}`)).toEqual(labels.map((label) => `C:${label}`));
    expect(formulaOf(p.store)).toEqual([formula, true]);
    await p.figures.copyAs('smiles');
    expect(p.copied).toEqual([smiles]);
  });
});
