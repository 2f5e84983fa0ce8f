// The messages between the page and the chemistry worker.
import { operations, toolkitMessage } from './ocl_core.js';

/** A call: its number, the operation's name and its plain arguments. */
export interface ChemRequest {
  id: number;
  op: string;
  args: unknown[];
}

/** "load": the library could not be loaded; "chemistry": the library refused the input. */
export type FailureKind = 'load' | 'chemistry';

export type ChemReply =
  | { id: number; ok: true; value: unknown }
  | { id: number; ok: false; kind: FailureKind; message: string };

type Ocl = typeof import('openchemlib');

/**
 * Answers requests with a library loaded on first use; a failed load is
 * forgotten, so that the next request loads again.
 */
export function createHandler(load: () => Promise<Ocl>): (request: ChemRequest) => Promise<ChemReply> {
  let toolkit: Promise<Ocl> | null = null;
  return async ({ id, op, args }) => {
    let ocl: Ocl;
    try {
      toolkit ??= load();
      ocl = await toolkit;
    } catch (thrown) {
      toolkit = null;
      return { id, ok: false, kind: 'load', message: toolkitMessage(thrown) };
    }
    if (op === 'ready') return { id, ok: true, value: true };
    const run = operations[op];
    if (!run) return { id, ok: false, kind: 'chemistry', message: `Unknown operation ${op}.` };
    try {
      return { id, ok: true, value: run(ocl, args) };
    } catch (thrown) {
      return { id, ok: false, kind: 'chemistry', message: toolkitMessage(thrown) };
    }
  };
}

/** The library as its own piece of the page, fetched the first time it is needed. */
export async function importToolkit(): Promise<Ocl> {
  const module = await import('openchemlib');
  return module;
}
