// Mounting interface components in the tests: each mount gets a root of its
// own in the page, stores run over the real engine, and every root and store
// goes away after each test.
import { render, type ComponentChildren } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll } from 'vitest';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { EditorContext } from '../src/engine/store_hooks';
import { engineBinary } from './engine_fixture';

let engine: Engine | null = null;
const roots: HTMLElement[] = [];
const stores: EditorStore[] = [];

/** Registers the fixture's set-up and clean-up for the calling test file. */
export function useUiFixture({ withEngine }: { withEngine: boolean }): void {
  if (withEngine)
    beforeAll(async () => {
      engine ??= await loadEngine({ wasmBinary: engineBinary() });
    });
  afterEach(() => {
    for (const root of roots.splice(0)) {
      act(() => render(null, root));
      root.remove();
    }
    for (const store of stores.splice(0)) store.dispose();
  });
}

/** A new editor store over the real engine (the file asked for the engine). */
export function freshStore(): EditorStore {
  if (!engine) throw new Error('This test file did not ask for the engine.');
  const store = new EditorStore(engine);
  stores.push(store);
  return store;
}

/** Renders the children into a new root, inside the store's context when one is given. */
export function mount(children: ComponentChildren, store?: EditorStore): HTMLElement {
  const root = document.createElement('div');
  document.body.append(root);
  roots.push(root);
  act(() => render(store ? <EditorContext.Provider value={store}>{children}</EditorContext.Provider> : <>{children}</>, root));
  return root;
}
