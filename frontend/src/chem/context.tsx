// How components reach the page's chemistry, and the hooks that redraw them
// when a structure they show was read.
import { createContext } from 'preact';
import { useContext, useEffect, useReducer, useRef } from 'preact/hooks';
import type { ThumbnailRecord } from '@quorix-wasm/quorix_engine.js';
import type { Chemistry, SmilesState } from './chemistry';

export const ChemistryContext = createContext<Chemistry | null>(null);

/** The page's chemistry, or null where there is none (tests of other parts). */
export function useChemistry(): Chemistry | null {
  return useContext(ChemistryContext);
}

/** Redraws the component whenever the structures it may show changed. */
export function useStructuresRevision(chemistry: Chemistry | null): number {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => chemistry?.subscribe(() => bump(0)), [chemistry]);
  return chemistry?.structures.revision() ?? 0;
}

/**
 * The state of a SMILES for a component: read already, failed, or pending
 * (its parse is started, and the component redraws when it ends, unless it
 * was removed or asks for another SMILES by then). No SMILES answers "none".
 */
export function useSmilesState(chemistry: Chemistry | null, smiles: string | null, group?: string): SmilesState | 'pending' | 'none' {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  const asked = useRef<string | null>(null);
  asked.current = smiles;
  const state = chemistry && smiles ? chemistry.smilesState(smiles) : null;
  useEffect(() => {
    if (!chemistry || !smiles || chemistry.smilesState(smiles) !== 'unknown') return;
    let live = true;
    void chemistry.parseSmiles(smiles, group).then(() => {
      if (live && asked.current === smiles) bump(0);
    });
    return () => {
      live = false;
    };
  }, [chemistry, smiles, group]);
  if (!state) return 'none';
  return state === 'unknown' ? 'pending' : state;
}

/** What a thumbnail shows: pending, nothing, or a picture. */
export type ThumbContent = 'pending' | null | ThumbnailRecord;
