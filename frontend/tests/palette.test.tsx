// @vitest-environment happy-dom
// The insert palette's choice of a saved structure, over the real engine and
// the real chemistry library (in process): it goes in at once, as a template
// or a typed SMILES does, where a tile of the library tab would start placing.
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import * as OCL from 'openchemlib';
import { CommandRunner, CommandsContext } from '../src/services/commands';
import { createPlatformLayer } from '../src/bridge/platform_layer';
import { detectPlatform } from '../src/bridge/platform';
import { ChemBridge, inProcessWorker } from '../src/chem/bridge';
import { Chemistry } from '../src/chem/chemistry';
import { createHandler } from '../src/chem/protocol';
import { InsertPalette } from '../src/palette/InsertPalette';
import { freshStore, mount, useUiFixture } from './ui_fixture';

useUiFixture({ withEngine: true });

const chemistries: Chemistry[] = [];
afterEach(() => {
  for (const chemistry of chemistries.splice(0)) chemistry.dispose();
});

/** Cyclopropane, as a document file. */
const ring = JSON.stringify({
  format: 'quorix-document',
  version: 1,
  document: {
    atoms: {
      a1: { id: 'a1', x: 0, y: 0, el: 'C', charge: 0 },
      a2: { id: 'a2', x: 40, y: 0, el: 'C', charge: 0 },
      a3: { id: 'a3', x: 20, y: -34.64, el: 'C', charge: 0 },
    },
    bonds: {
      b4: { id: 'b4', a: 'a1', b: 'a2', order: 1, stereo: 'none' },
      b5: { id: 'b5', a: 'a2', b: 'a3', order: 1, stereo: 'none' },
      b6: { id: 'b6', a: 'a3', b: 'a1', order: 1, stereo: 'none' },
    },
    objects: {},
    seq: 7,
  },
});

describe('the insert palette', () => {
  it('inserts a saved structure chosen there at the centre of the view, selected, without placing it', async () => {
    const store = freshStore();
    store.run((editor) => editor.resize(1200, 800));
    const chemistry = new Chemistry(store.engine, store, new ChemBridge(inProcessWorker(createHandler(async () => OCL))), createPlatformLayer(window, detectPlatform(window)));
    chemistries.push(chemistry);
    store.run((editor) => editor.loadDocumentText(ring, '', 'Ring', true));
    chemistry.run((s) => {
      s.libraryLoaded('', false);
      s.saveSelectionToLibrary(1000, 0.5);
      s.setPaletteOpen(true);
    });
    const root = mount(
      <CommandsContext.Provider value={new CommandRunner(store)}>
        <InsertPalette chemistry={chemistry} />
      </CommandsContext.Provider>,
      store,
    );
    const field = root.querySelector<HTMLInputElement>('.palette-input input')!;
    act(() => {
      field.value = 'C3H6';
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(root.querySelector('.palette-item.on')?.className).toContain('is-saved');
    act(() => {
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    });
    const { document: drawing } = JSON.parse(store.editor.documentText()) as { document: { atoms: Record<string, { x: number; y: number }> } };
    const added = Object.entries(drawing.atoms).filter(([id]) => !['a1', 'a2', 'a3'].includes(id));
    expect(added).toHaveLength(3);
    expect(chemistry.structures.placingName()).toBe('');
    expect(chemistry.structures.paletteOpen()).toBe(false);
    expect(store.editor.tool()).toBe('select');
    expect(store.editor.hasSelection()).toBe(true);
    // Centred where the free canvas area has its middle.
    const view = store.editor.view();
    const insets = store.editor.panelInsets();
    const middle = { x: (insets.left + (1200 - insets.left - insets.right) / 2 - view.x) / view.zoom, y: (insets.top + (800 - insets.top - insets.bottom) / 2 - view.y) / view.zoom };
    const centre = added.reduce((sum, [, atom]) => ({ x: sum.x + atom.x / 3, y: sum.y + atom.y / 3 }), { x: 0, y: 0 });
    expect(Math.abs(centre.x - middle.x)).toBeLessThan(20);
    expect(Math.abs(centre.y - middle.y)).toBeLessThan(20);
  });

  it('offers no SMILES entry for a malformed string, and one for each well-formed neighbour', async () => {
    const store = freshStore();
    const chemistry = new Chemistry(store.engine, store, new ChemBridge(inProcessWorker(createHandler(async () => OCL))), createPlatformLayer(window, detectPlatform(window)));
    chemistries.push(chemistry);
    chemistry.run((s) => s.setPaletteOpen(true));
    const root = mount(
      <CommandsContext.Provider value={new CommandRunner(store)}>
        <InsertPalette chemistry={chemistry} />
      </CommandsContext.Provider>,
      store,
    );
    const field = root.querySelector<HTMLInputElement>('.palette-input input')!;
    const cases: [string, boolean][] = [
      ['CC(=O)Oc1ccccc1C(=O', false],
      ['CC(=O)Oc1ccccc1C(=O)O', true],
      ['C1CC(C1', false],
      ['C1CC(C)C1', true],
      ['C==C', false],
      ['C=C', true],
      // Read by the library as a radical; five aromatic atoms have no Kekulé structure.
      ['c1cccc1', false],
      ['c1cc[nH]c1', true],
      ['[cH-]1cccc1', true],
    ];
    for (const [query, wellFormed] of cases) {
      act(() => {
        field.value = query;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      });
      await chemistry.parseSmiles(query);
      await act(async () => {
        await new Promise((r) => setTimeout(r, 0));
      });
      const smilesEntry = root.querySelector('.palette-item.is-smiles');
      expect(smilesEntry !== null, query).toBe(wellFormed);
      if (!wellFormed) expect(root.querySelector('.palette-note')?.textContent, query).toBe('That isn’t a name Quorix knows, and it doesn’t parse as SMILES.');
    }
  });
});
