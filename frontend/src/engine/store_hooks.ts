// How components reach the editor store: one context, and hooks that redraw a
// component only when a field it shows has moved.
import { createContext } from 'preact';
import { useContext, useEffect, useReducer, useRef } from 'preact/hooks';
import type { EditorStore, FieldName } from './editor_store';

export const EditorContext = createContext<EditorStore | null>(null);

/** The page's editor store. */
export function useEditorStore(): EditorStore {
  const store = useContext(EditorContext);
  if (!store) throw new Error('The editor store is not available here.');
  return store;
}

/** Redraws the component whenever one of the fields moves; answers the store. */
export function useFields(fields: readonly FieldName[]): EditorStore {
  const store = useEditorStore();
  const [, bump] = useReducer((n: number) => n + 1, 0);
  const redraw = () => bump(0);
  const seen = fields.map((field) => store.revision(field)).join();
  const seenRef = useRef(seen);
  seenRef.current = seen;
  const key = fields.join();
  useEffect(() => {
    const remove = store.subscribe(fields, redraw);
    // A change between the render and this subscription would be lost.
    if (fields.map((field) => store.revision(field)).join() !== seenRef.current) redraw();
    return remove;
    // The field list counts by its names, not by the array's identity.
  }, [store, key]);
  return store;
}

/** Runs `effect` now and again whenever one of the fields moves, without redrawing. */
export function useStoreEffect(fields: readonly FieldName[], effect: (store: EditorStore) => void): void {
  const store = useEditorStore();
  const effectRef = useRef(effect);
  effectRef.current = effect;
  const key = fields.join();
  useEffect(() => {
    effectRef.current(store);
    return store.subscribe(fields, () => effectRef.current(store));
  }, [store, key]);
}
