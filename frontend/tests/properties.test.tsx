// @vitest-environment happy-dom
// The molecular properties as the inspector asks for them: 120 ms after the
// last change, never during a gesture, one remembered answer per key; a
// failed request shows as failed and the next change asks again.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandRunner, CommandsContext } from '../src/services/commands';
import type { EditorStore } from '../src/engine/editor_store';
import { EditorContext } from '../src/engine/store_hooks';
import { AnalysisSection } from '../src/panels/AnalysisSection';
import type { AnalysisModel } from '../src/panels/inspector_model';
import { PropertiesContext, useMolecularProperties, type PropertiesSource, type PropertiesState, type PropertySummary } from '../src/panels/properties';
import { freshStore, mount, useUiFixture } from './ui_fixture';

useUiFixture({ withEngine: true });

const benzene: PropertySummary = { smiles: 'c1ccccc1', logP: 1.69, tpsa: 0, donors: 0, acceptors: 0, rotatableBonds: 0, stereoCenters: 0 };

/** A source answering from a script: each call takes the next answer (a summary, null, or a rejection). */
function scripted(answers: (PropertySummary | null | Error)[]): PropertiesSource & { calls: number } {
  const source = {
    calls: 0,
    properties: () => {
      const answer = answers[source.calls++] ?? null;
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    },
  };
  return source;
}

/** Mounts the hook with a key, a flag and a change counter the test moves. */
function mountHook(store: EditorStore, source: PropertiesSource) {
  const seen: PropertiesState[] = [];
  let props = { key: '6:C6H6', change: 0, enabled: true };
  function Probe() {
    seen.push(useMolecularProperties(store, props.enabled, props.key, [props.change]));
    return null;
  }
  const tree = () => (
    <PropertiesContext.Provider value={source}>
      <Probe />
    </PropertiesContext.Provider>
  );
  const root = mount(tree(), store);
  return {
    last: () => seen[seen.length - 1]!,
    set: async (next: Partial<typeof props>) => {
      props = { ...props, ...next };
      await act(async () => render(<EditorContext.Provider value={store}>{tree()}</EditorContext.Provider>, root));
    },
  };
}

async function settle(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe('useMolecularProperties', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('asks 120 ms after the last change and keeps the answer while the key stays', async () => {
    const source = scripted([benzene, benzene]);
    const hook = mountHook(freshStore(), source);
    await settle(119);
    expect(source.calls).toBe(0);
    expect(hook.last()).toEqual({ status: 'waiting' });
    await settle(1);
    expect(hook.last()).toEqual({ status: 'ready', value: benzene });
    // A move changes the drawing but not the key: the answer stays on screen meanwhile.
    await hook.set({ change: 1 });
    expect(hook.last()).toEqual({ status: 'ready', value: benzene });
    // A new formula hides it at once.
    await hook.set({ key: '7:C7H8', change: 2 });
    expect(hook.last()).toEqual({ status: 'waiting' });
  });

  it('shows a failed request as failed, and the next change asks again', async () => {
    const cases: { name: string; answer: null | Error }[] = [
      { name: 'the library has no answer', answer: null },
      { name: 'the request fails', answer: new Error('worker gone') },
    ];
    for (const c of cases) {
      const source = scripted([c.answer, benzene]);
      const hook = mountHook(freshStore(), source);
      await settle(120);
      expect(hook.last(), c.name).toEqual({ status: 'failed' });
      await hook.set({ change: 1 });
      await settle(120);
      expect(source.calls, c.name).toBe(2);
      expect(hook.last(), c.name).toEqual({ status: 'ready', value: benzene });
    }
  });

  it('asks nothing beyond its limit, and a change before the delay cancels the request', async () => {
    const source = scripted([benzene]);
    const hook = mountHook(freshStore(), source);
    await settle(60);
    await hook.set({ change: 1 });
    await settle(60);
    expect(source.calls).toBe(0);
    await hook.set({ enabled: false, change: 2 });
    await settle(500);
    expect(source.calls).toBe(0);
    expect(hook.last()).toEqual({ status: 'waiting' });
  });
});

/** A chain of `n` carbons as a document file. */
function chainDocument(n: number): string {
  const atoms: Record<string, object> = {};
  const bonds: Record<string, object> = {};
  for (let i = 0; i < n; i++) {
    atoms[`a${i}`] = { id: `a${i}`, x: i * 35, y: (i % 2) * 20, el: 'C', charge: 0 };
    if (i > 0) bonds[`b${i}`] = { id: `b${i}`, a: `a${i - 1}`, b: `a${i}`, order: 1, stereo: 'none' };
  }
  return JSON.stringify({ format: 'quorix-document', version: 1, document: { atoms, bonds, objects: {}, seq: n + 1 } });
}

describe('the analysis section’s SMILES and properties', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ['at the limit it asks and shows the answer', 400, benzene.smiles, null],
    [
      'above it says why there is nothing to wait for',
      401,
      '\u2013',
      'SMILES and properties are worked out for at most 400 atoms; this drawing has 401. Select part of it to see them.',
    ],
  ])('%s', async (_name, atoms, smiles, notice) => {
    const store = freshStore();
    store.run((editor) => editor.loadDocumentText(chainDocument(atoms), '', 'Chain', true));
    const analysis = (JSON.parse(store.editor.inspectorJson()) as { analysis: AnalysisModel }).analysis;
    const source = scripted([benzene]);
    const root = mount(
      <CommandsContext.Provider value={new CommandRunner(store)}>
        <PropertiesContext.Provider value={source}>
          <AnalysisSection store={store} analysis={analysis} />
        </PropertiesContext.Provider>
      </CommandsContext.Provider>,
      store,
    );
    await settle(500);
    expect(root.querySelector('.smiles code')?.textContent).toBe(smiles);
    const notices = [...root.querySelectorAll('.notice')].map((element) => element.textContent);
    expect(notices).toEqual(notice === null ? [] : [notice]);
    expect(source.calls).toBe(notice === null ? 1 : 0);
  });
});
