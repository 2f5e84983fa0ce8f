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
  return useRedrawOn(fields, false);
}

/**
 * Like `useFields`, but the redraw waits until the canvas's next frame has been
 * painted and then yields to waiting input: the panels never hold the canvas
 * up. Moves before the redraw make one redraw, which reads the latest state.
 */
export function useFieldsAfterPaint(fields: readonly FieldName[]): EditorStore {
  return useRedrawOn(fields, true);
}

function useRedrawOn(fields: readonly FieldName[], afterPaint: boolean): EditorStore {
  const store = useEditorStore();
  const [, bump] = useReducer((n: number) => n + 1, 0);
  const seen = fields.map((field) => store.revision(field)).join();
  const seenRef = useRef(seen);
  seenRef.current = seen;
  const key = fields.join();
  useEffect(() => {
    let cancel: (() => void) | null = null;
    const redraw = afterPaint
      ? () => {
          cancel ??= afterNextPaint(() => {
            cancel = null;
            bump(0);
          });
        }
      : () => bump(0);
    const remove = store.subscribe(fields, redraw);
    // A change between the render and this subscription would be lost.
    if (fields.map((field) => store.revision(field)).join() !== seenRef.current) redraw();
    return () => {
      remove();
      cancel?.();
    };
    // The field list counts by its names, not by the array's identity.
  }, [store, key, afterPaint]);
  return store;
}

/**
 * The revisions a view drawn after the paint shows, as "field=revision,…": put
 * in its `data-shows`, it tells tests when the view has caught up.
 */
export function shownRevisions(store: EditorStore, fields: readonly FieldName[]): string {
  return fields.map((field) => `${field}=${store.revision(field)}`).join(',');
}

interface TaskScheduler {
  postTask(task: () => void, options: { priority: 'background'; signal?: AbortSignal }): Promise<unknown>;
}

/**
 * Runs `task` once the next frame has been painted, as a background task (after
 * input and the tasks already waiting); answers a cancellation.
 */
export function afterNextPaint(task: () => void): () => void {
  let cancelled = false;
  const run = () => {
    if (!cancelled) task();
  };
  const scheduler = (globalThis as { scheduler?: TaskScheduler }).scheduler;
  const later = () => {
    if (cancelled) return;
    if (scheduler) scheduler.postTask(run, { priority: 'background' }).catch(() => {});
    else setTimeout(run, 0);
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(later);
  else setTimeout(later, 0);
  return () => {
    cancelled = true;
  };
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
