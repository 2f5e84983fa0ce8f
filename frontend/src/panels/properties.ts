// The molecular properties of the analysed structure, from the
// cheminformatics bridge. The bridge computes them off the main thread; the
// panel asks 120 ms after the last change, never during a gesture, and keeps
// one answer with the key (atom count and formula) it was asked for.
import { createContext } from 'preact';
import { useContext, useEffect, useRef, useState } from 'preact/hooks';
import type { PropertySummary } from '../chem/ocl_core.js';
import type { EditorStore } from '../engine/editor_store';

/** The properties as the bridge answers them. */
export type { PropertySummary };

/**
 * Where the properties come from: the bridge's properties of the current
 * scope (the selection's atoms, else every atom). Null when the library has
 * no answer for it; a newer call cancels an older one, which then rejects.
 */
export interface PropertiesSource {
  properties(): Promise<PropertySummary | null>;
}

export const PropertiesContext = createContext<PropertiesSource | null>(null);

/** The delay after the last change before the properties are asked for. */
export const propertiesDelayMs = 120;

/** What the panel shows: an answer, a failure, or nothing yet (waiting). */
export type PropertiesState = { status: 'ready'; value: PropertySummary } | { status: 'failed' } | { status: 'waiting' };

interface Remembered {
  key: string;
  state: PropertiesState;
}

/**
 * The properties for `key` while enabled. Every change of the document,
 * the scope, the flag, the key or the gesture cancels what is pending; a new
 * request starts 120 ms after the last change when no gesture is open. A
 * failed request is remembered as failed (shown as such), and the next
 * change asks again.
 */
export function useMolecularProperties(
  store: EditorStore,
  enabled: boolean,
  key: string,
  changes: readonly unknown[],
): PropertiesState {
  const source = useContext(PropertiesContext);
  const [remembered, setRemembered] = useState<Remembered | null>(null);
  const generation = useRef(0);
  const gestureOpen = store.editor.isGestureActive();

  useEffect(() => {
    const mine = ++generation.current;
    if (!enabled || gestureOpen || !source) return;
    const timer = setTimeout(() => {
      source.properties().then(
        (value) => {
          if (generation.current !== mine) return;
          setRemembered({ key, state: value ? { status: 'ready', value } : { status: 'failed' } });
        },
        () => {
          // A cancelled request was overtaken by a newer change; a failure is shown.
          if (generation.current !== mine) return;
          setRemembered({ key, state: { status: 'failed' } });
        },
      );
    }, propertiesDelayMs);
    return () => {
      clearTimeout(timer);
      if (generation.current === mine) generation.current++;
    };
  }, [source, enabled, key, gestureOpen, ...changes]);

  if (!enabled || !remembered || remembered.key !== key) return { status: 'waiting' };
  return remembered.state;
}
