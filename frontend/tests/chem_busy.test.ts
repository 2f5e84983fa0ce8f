// @vitest-environment happy-dom
// Chemistry that keeps the user waiting says so once it has taken a second,
// until it ends; the user's cancel ends the wait and the notice with it.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import * as OCL from 'openchemlib';
import { ChemBridge, inProcessWorker } from '../src/chem/bridge';
import { Chemistry, busyNoticeMs } from '../src/chem/chemistry';
import { createHandler, type ChemReply, type ChemRequest } from '../src/chem/protocol';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { createPlatformLayer } from '../src/bridge/platform_layer';
import { detectPlatform } from '../src/bridge/platform';
import { engineBinary } from './engine_fixture';

let engine: Engine;
const disposers: (() => void)[] = [];
beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});
afterEach(() => {
  for (const dispose of disposers.splice(0)) dispose();
});

const propane = JSON.stringify({
  format: 'quorix-document',
  version: 1,
  document: {
    atoms: { a1: { id: 'a1', x: 0, y: 0, el: 'C', charge: 0 }, a2: { id: 'a2', x: 40, y: 0, el: 'C', charge: 0 }, a3: { id: 'a3', x: 80, y: 0, el: 'C', charge: 0 } },
    bonds: { b4: { id: 'b4', a: 'a1', b: 'a2', order: 1, stereo: 'none' }, b5: { id: 'b5', a: 'a2', b: 'a3', order: 1, stereo: 'none' } },
    objects: {},
    seq: 6,
  },
});

/** A page whose library answers layouts only after `delayMs`. */
function page(delayMs: number) {
  const real = createHandler(async () => OCL);
  const slow = async (request: ChemRequest): Promise<ChemReply> => {
    if (request.op === 'layoutRecord') await new Promise((resolve) => setTimeout(resolve, delayMs));
    return real(request);
  };
  const store = new EditorStore(engine);
  const chemistry = new Chemistry(engine, store, new ChemBridge(inProcessWorker(slow)), createPlatformLayer(window, detectPlatform(window)));
  disposers.push(() => {
    chemistry.dispose();
    store.dispose();
  });
  store.run((e) => e.loadDocumentText(propane, '', 'Propane', true));
  return { store, chemistry };
}

const toast = (store: EditorStore) => {
  const t = store.editor.toast();
  return t.shown ? t.text : '';
};
const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

describe('chemistry that keeps the user waiting', () => {
  it('says so after a second, then gives its result', async () => {
    const { store, chemistry } = page(busyNoticeMs + 300);
    const done = chemistry.cleanUp();
    await wait(busyNoticeMs / 2);
    expect(toast(store)).toBe('');
    await wait(busyNoticeMs / 2 + 150);
    expect(toast(store)).toBe('Cleaning up… Press Esc to cancel.');
    await done;
    expect(toast(store)).toBe('Cleaned up 1 structure');
  });

  it('says nothing when it is quick, and takes the notice away when the user cancels', async () => {
    const quick = page(0);
    await quick.chemistry.cleanUp();
    expect(toast(quick.store)).toBe('Cleaned up 1 structure');

    const { store, chemistry } = page(busyNoticeMs * 5);
    const done = chemistry.cleanUp();
    await wait(busyNoticeMs + 150);
    expect(toast(store)).toBe('Cleaning up… Press Esc to cancel.');
    chemistry.cancelWork();
    await done;
    expect(toast(store)).toBe('');
  });
});

describe('the order in which SMILES are read', () => {
  it('reads a structure the chemist waits for before the thumbnails that wait', async () => {
    const real = createHandler(async () => OCL);
    const seen: string[] = [];
    const recording = async (request: ChemRequest): Promise<ChemReply> => {
      if (request.op === 'smilesToRecord') seen.push(request.args[0] as string);
      return real(request);
    };
    const store = new EditorStore(engine);
    const chemistry = new Chemistry(engine, store, new ChemBridge(inProcessWorker(recording)), createPlatformLayer(window, detectPlatform(window)));
    disposers.push(() => {
      chemistry.dispose();
      store.dispose();
    });
    const thumbnails = ['CC', 'CCC', 'CCCC', 'CCCCC'].map((smiles) => chemistry.parseSmiles(smiles));
    // Asked for again by the chemist: one of those still waiting, and a new one.
    const placed = chemistry.parseSmiles('CCCC', 'structures', true);
    const pasted = chemistry.parseSmiles('c1ccccc1', 'structures', true);
    await Promise.all([...thumbnails, placed, pasted]);
    expect(seen).toEqual(['CC', 'c1ccccc1', 'CCCC', 'CCC', 'CCCCC']);
  });
});
