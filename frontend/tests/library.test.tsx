// @vitest-environment happy-dom
// The library tab over the real engine and the real chemistry (the library
// in process): the save tile as the drawing changes, an unreadable library
// and its new start, the tiles of what is being placed, renaming a saved
// structure (its field finishes once and keeps its keys to itself), and
// deleting one only once the user confirmed.
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as OCL from 'openchemlib';
import { ChemBridge, inProcessWorker } from '../src/chem/bridge';
import { Chemistry } from '../src/chem/chemistry';
import { ChemistryCatalogue } from '../src/panels/library_catalogue';
import { createHandler } from '../src/chem/protocol';
import { createPlatformLayer, libraryStorageKey } from '../src/bridge/platform_layer';
import { detectPlatform } from '../src/bridge/platform';
import type { EditorStore } from '../src/engine/editor_store';
import { LibraryBrowser } from '../src/panels/LeftPanel';
import { freshStore, mount, useUiFixture } from './ui_fixture';

useUiFixture({ withEngine: true });

const chemistries: Chemistry[] = [];
afterEach(() => {
  for (const chemistry of chemistries.splice(0)) chemistry.dispose();
  window.localStorage.clear();
  vi.restoreAllMocks();
});

/** Ethanol, C-C-O, as a document file. */
const ethanol = JSON.stringify({
  format: 'quorix-document',
  version: 1,
  document: {
    atoms: {
      a1: { id: 'a1', x: 0, y: 0, el: 'C', charge: 0 },
      a2: { id: 'a2', x: 34.64, y: -20, el: 'C', charge: 0 },
      a3: { id: 'a3', x: 69.28, y: 0, el: 'O', charge: 0 },
    },
    bonds: {
      b4: { id: 'b4', a: 'a1', b: 'a2', order: 1, stereo: 'none' },
      b5: { id: 'b5', a: 'a2', b: 'a3', order: 1, stereo: 'none' },
    },
    objects: {},
    seq: 6,
  },
});

type Drawing = 'empty' | 'drawing' | 'selection';

/** The library tab of a page whose drawing is as asked, its library read (or not) as asked. */
function libraryTab({
  drawing = 'drawing',
  library = 'empty',
  mac = true,
}: { drawing?: Drawing; library?: 'empty' | 'loading' | string; mac?: boolean } = {}) {
  const store = freshStore();
  store.editor.setMacKeyboard(mac);
  const platform = createPlatformLayer(window, detectPlatform(window));
  const chemistry = new Chemistry(store.engine, store, new ChemBridge(inProcessWorker(createHandler(async () => OCL))), platform);
  chemistries.push(chemistry);
  if (drawing !== 'empty') store.run((e) => e.loadDocumentText(ethanol, '', 'Ethanol', true));
  if (drawing === 'selection') store.run((e) => e.runCommand('edit.selectAll'));
  if (library === 'empty') chemistry.run((s) => s.libraryLoaded('', false));
  else if (library !== 'loading') chemistry.run((s) => s.libraryFailed(library));
  const writes = vi.spyOn(platform, 'storeLibraryText');
  const root = mount(
    <ChemistryCatalogue chemistry={chemistry}>
      <LibraryBrowser />
    </ChemistryCatalogue>,
    store,
  );
  const $ = <E extends Element = HTMLElement>(selector: string) => root.querySelector<E>(selector);
  const $$ = (selector: string) => [...root.querySelectorAll<HTMLElement>(selector)];
  return { store, chemistry, root, writes, $, $$ };
}

const names = (tab: ReturnType<typeof libraryTab>) => tab.$$('.template.saved .saved-name').map((name) => name.textContent);

/** Saves the drawing (as the save tile's click does) and waits for the write. */
async function saveDrawing(tab: ReturnType<typeof libraryTab>): Promise<void> {
  act(() => tab.$<HTMLButtonElement>('.save-tile')!.click());
  await tab.chemistry.libraryWritten();
}

function key(target: Element, name: string): void {
  target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
}

describe('the save tile and “My structures”', () => {
  it.each<{ name: string; drawing: Drawing; text: string; disabled: boolean }>([
    { name: 'an empty drawing', drawing: 'empty', text: 'Nothing to save yet', disabled: true },
    { name: 'a drawing with nothing selected', drawing: 'drawing', text: 'Save drawing', disabled: false },
    { name: 'a selection', drawing: 'selection', text: 'Save selection', disabled: false },
  ])('offers to save $name', ({ drawing, text, disabled }) => {
    const tab = libraryTab({ drawing });
    const tile = tab.$<HTMLButtonElement>('.template.save-tile.wide')!;
    expect(tile.querySelector('.save-tile-title')?.textContent).toBe(text);
    expect(tile.disabled).toBe(disabled);
    expect(tile.dataset['tip']).toBe('Save to Library  ⌥⌘L');
    expect(tile.querySelector('.save-tile-note')?.textContent).toBe(
      'Keep what you draw often, with a name. It stays on this Mac, ready to place with a click.',
    );
  });

  it('names the keys and the machine as a system other than a Mac does', () => {
    const tab = libraryTab({ mac: false });
    const tile = tab.$<HTMLButtonElement>('.template.save-tile.wide')!;
    expect(tile.dataset['tip']).toBe('Save to Library  Ctrl+Alt+L');
    expect(tile.querySelector('.save-tile-note')?.textContent).toBe(
      'Keep what you draw often, with a name. It stays on this computer, ready to place with a click.',
    );
    act(() => {
      const search = tab.$<HTMLInputElement>('.search input')!;
      search.value = 'zzqx';
      search.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(tab.$('.panel-empty')?.textContent).toBe('No match in the library.Press Ctrl+K to insert anything by SMILES.');
  });

  it('puts a saved drawing after a narrow save tile, with its name open for editing', async () => {
    const tab = libraryTab();
    await saveDrawing(tab);
    expect(tab.writes).toHaveBeenCalledTimes(1);
    const grid = tab.$$('.template-grid')[0]!;
    expect([...grid.children].map((tile) => tile.className)).toEqual(['template save-tile', 'template saved renaming']);
    expect(tab.$('.save-tile-note')).toBeNull();
    const input = tab.$<HTMLInputElement>('.saved-input')!;
    expect(input.value).toBe('C2H6O');
    expect(document.activeElement).toBe(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 5]);
    expect(input.maxLength).toBe(60);
    expect(input.getAttribute('aria-label')).toBe('Name');
    expect(tab.$('.group-head')!.textContent).toBe('My structures1');
  });

  it.each([
    ['still loading', 'loading', 'Loading your structures…'],
    ['unreadable', 'The structure library could not be read.', 'Your saved structures couldn’t be read.The structure library could not be read.Start a new collection'],
  ])('shows a library %s, and starts a new collection after a problem', async (_name, library, text) => {
    const tab = libraryTab({ library });
    expect(tab.$('.library > div > :nth-child(2)')!.textContent).toBe(text);
    expect(tab.$('.save-tile')).toBeNull();
    const start = tab.$<HTMLButtonElement>('.saved-problem .button');
    if (!start) return;
    act(() => start.click());
    await tab.chemistry.libraryWritten();
    expect(tab.$('.save-tile.wide')).not.toBeNull();
    expect(JSON.parse(window.localStorage.getItem(libraryStorageKey)!)).toEqual({ format: 'quorix-library', version: 1, structures: [] });
  });
});

describe('renaming a saved structure', () => {
  it('renames once when Enter and then the loss of focus both finish the field', async () => {
    const tab = libraryTab();
    await saveDrawing(tab);
    const renames = vi.spyOn(tab.chemistry, 'renameLibraryItem');
    const heard: string[] = [];
    const listen = (event: KeyboardEvent) => heard.push(event.key);
    window.addEventListener('keydown', listen);
    try {
      const input = tab.$<HTMLInputElement>('.saved-input')!;
      // A tool key typed into the name is text, never a shortcut.
      key(input, 'v');
      input.value = 'Ethanol';
      act(() => {
        key(input, 'Enter');
        input.dispatchEvent(new FocusEvent('blur'));
      });
      await tab.chemistry.libraryWritten();
      expect(heard).toEqual([]);
      expect(tab.store.editor.tool()).toBe('bond');
    } finally {
      window.removeEventListener('keydown', listen);
    }
    expect(renames.mock.calls).toEqual([[expect.any(String), 'Ethanol']]);
    expect(tab.writes).toHaveBeenCalledTimes(2);
    expect(names(tab)).toEqual(['Ethanol']);
    expect(tab.$('.saved-input')).toBeNull();
  });

  it.each([
    ['Escape keeps the old name', (input: HTMLInputElement) => key(input, 'Escape')],
    ['an emptied name keeps the old one', (input: HTMLInputElement) => ((input.value = '  '), key(input, 'Enter'))],
  ])('%s', async (_name, finish) => {
    const tab = libraryTab();
    await saveDrawing(tab);
    act(() => key(tab.$('.saved-input')!, 'Enter'));
    // Renaming again, from the tool strip.
    act(() => tab.$<HTMLButtonElement>('.saved-tools [aria-label="Rename C2H6O"]')!.click());
    const input = tab.$<HTMLInputElement>('.saved-input')!;
    input.value = 'Other';
    // The field then loses the focus, as it goes: that finishes nothing more.
    act(() => {
      finish(input);
      input.dispatchEvent(new FocusEvent('blur'));
    });
    await tab.chemistry.libraryWritten();
    expect(names(tab)).toEqual(['C2H6O']);
    expect(tab.writes).toHaveBeenCalledTimes(1);
    expect(tab.$('.template.saved.renaming')).toBeNull();
  });

  it('empties the search and opens “My structures” when a name opens for editing', async () => {
    const tab = libraryTab();
    await saveDrawing(tab);
    act(() => key(tab.$('.saved-input')!, 'Enter'));
    act(() => tab.$<HTMLButtonElement>('.group-head')!.click());
    expect(tab.$('.template.saved')).toBeNull();
    const search = tab.$<HTMLInputElement>('.search input')!;
    act(() => {
      search.value = 'pyr';
      search.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const [item] = JSON.parse(tab.chemistry.structures.libraryJson()).items as { id: string }[];
    act(() => void tab.chemistry.run((s) => s.startRenaming(item!.id)));
    expect(search.value).toBe('');
    expect(tab.$('.template.saved.renaming .saved-input')).not.toBeNull();
  });

  it('starts renaming with a double click on the name', async () => {
    const tab = libraryTab();
    await saveDrawing(tab);
    act(() => key(tab.$('.saved-input')!, 'Enter'));
    const name = tab.$('.saved-name')!;
    expect(name.dataset['tip']).toBe('C2H6O (double-click to rename)');
    act(() => void name.dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
    expect(tab.$<HTMLInputElement>('.saved-input')?.value).toBe('C2H6O');
  });
});

describe('deleting a saved structure', () => {
  it.each([
    ['cancelled', false, ['C2H6O'], 1],
    ['confirmed', true, [], 2],
  ])('asks first; %s', async (_name, answer, left, writes) => {
    const tab = libraryTab();
    await saveDrawing(tab);
    act(() => key(tab.$('.saved-input')!, 'Enter'));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    await act(async () => {
      tab.$<HTMLButtonElement>('.saved-tools [aria-label="Delete C2H6O"]')!.click();
      await Promise.resolve();
    });
    await tab.chemistry.libraryWritten();
    expect(confirm.mock.calls).toEqual([['Delete this structure?\n\n“C2H6O” will be removed from your structures. This can’t be undone.']]);
    expect(names(tab)).toEqual(left);
    expect(tab.writes).toHaveBeenCalledTimes(writes);
  });
});

describe('tiles of what is being placed', () => {
  /** The tiles marked `on`, by label. */
  const onTiles = (tab: ReturnType<typeof libraryTab>) =>
    tab.$$('.template.on').map((tile) => tile.getAttribute('aria-label') ?? tile.querySelector('.saved-name')?.textContent);

  it('marks the template or the saved structure being placed, and none once it was dropped', async () => {
    const tab = libraryTab();
    await saveDrawing(tab);
    act(() => key(tab.$('.saved-input')!, 'Enter'));
    expect(onTiles(tab)).toEqual([]);

    const benzene = tab.$<HTMLButtonElement>('.template[aria-label="Benzene"]')!;
    act(() => benzene.click());
    await act(() => vi.waitFor(() => expect(tab.chemistry.structures.placingName()).toBe('Benzene')));
    expect(onTiles(tab)).toEqual(['Benzene']);

    act(() => tab.$<HTMLButtonElement>('.saved-place')!.click());
    expect(onTiles(tab)).toEqual(['C2H6O']);

    // Dropped at a canvas point: placed there, and no tile is on.
    const before = atomCount(tab.store);
    act(() => void tab.chemistry.run((s) => s.dropPlacing(200, 200, false)));
    expect(atomCount(tab.store)).toBe(before + 3);
    expect(onTiles(tab)).toEqual([]);
  });
});

function atomCount(store: EditorStore): number {
  return Object.keys(JSON.parse(store.editor.documentText()).document.atoms).length;
}
