// @vitest-environment happy-dom
// Export, copy and paste over the real engine, in a browser and over a fake
// desktop shell that draws PDF figures and keeps the clipboard.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { FigureCommands, placeholderSentence, quoteList } from '../src/services/figure_commands';
import { createPlatformLayer } from '../src/bridge/platform_layer';
import { detectPlatform } from '../src/bridge/platform';
import { resetShellConnection } from '../src/bridge/shell';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { engineBinary } from './engine_fixture';
import { installFakeShell, removeFakeShell, type FakeBridge } from './fake_shell';
import { ethanolMolfile } from './molfiles';

// No canvas draws pictures here: every raster fails, as it may in a real page.
vi.mock('../src/services/figure_raster', async (original) => ({
  ...(await original<typeof import('../src/services/figure_raster')>()),
  exportPng: () => Promise.reject(new Error('Could not render the image.')),
}));

let engine: Engine;
const stores: EditorStore[] = [];

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});
afterAll(() => {
  for (const store of stores.splice(0)) store.dispose();
});
afterEach(() => {
  removeFakeShell();
  resetShellConnection();
  vi.restoreAllMocks();
});

function storeWithEthanol(): EditorStore {
  const store = new EditorStore(engine);
  stores.push(store);
  store.run((editor) => editor.openFile('Ethanol.mol', ethanolMolfile, '', false));
  return store;
}

/** Figure commands over a fake shell that announces figures and the clipboard. */
function desktop(store: EditorStore, clock = () => 0): { figures: FigureCommands; bridge: FakeBridge } {
  const bridge = installFakeShell(['figures', 'pasteboard']);
  bridge.respond = () => ({ ok: true, value: null });
  const layer = createPlatformLayer(window, detectPlatform(window));
  return { figures: new FigureCommands(store, layer, { clock }), bridge };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('notice texts', () => {
  it.each([
    [['A'], '“A”'],
    [['A', 'B'], '“A” and “B”'],
    [['A', 'B', 'C'], '“A”, “B” and “C”'],
  ])('quotes %j', (names, text) => {
    expect(quoteList(names)).toBe(text);
  });

  it('says which labels are written as placeholders', () => {
    expect(placeholderSentence([])).toBe('');
    expect(placeholderSentence(['A', 'B'])).toBe(
      '. “A” and “B” aren’t groups Quorix can read, so they are written as a placeholder.',
    );
  });
});

describe('in a browser', () => {
  it('refuses PDF and vector copies, and says when there is nothing to export', async () => {
    const empty = new EditorStore(engine);
    stores.push(empty);
    const layer = createPlatformLayer(window, detectPlatform(window));
    await new FigureCommands(empty, layer).exportAs('svg');
    expect(empty.editor.toast().text).toBe('There is nothing to export yet.');

    const store = storeWithEthanol();
    const figures = new FigureCommands(store, layer);
    await figures.exportAs('pdf');
    expect(store.editor.toast().text).toBe('PDF export needs the Quorix desktop app.');
    await figures.copyAs('pdf');
    expect(store.editor.toast().text).toBe('Copying a vector figure needs the Quorix desktop app.');
  });
});

describe('over the desktop shell', () => {
  it('exports a PDF drawn by the shell from the figure record, written where the user chose', async () => {
    const store = storeWithEthanol();
    const { figures, bridge } = desktop(store);
    bridge.respond = (name) =>
      name === 'figure_pdf' ? { ok: true, value: 'JVBERg==' } : name === 'save_dialog' ? { ok: true, value: '/w/Ethanol.pdf' } : { ok: true, value: null };
    await figures.exportAs('pdf');
    const [pdf, dialog, write] = bridge.calls;
    expect(pdf!.name).toBe('figure_pdf');
    const figure = (pdf!.args as { figure: { scale: number; title: string; document: string } }).figure;
    expect(figure.scale).toBe(0.75);
    expect(figure.title).toBe('Ethanol');
    expect(figure.document).toBe(store.editor.documentText());
    expect(dialog!.args).toMatchObject({ defaultPath: 'Ethanol.pdf', filters: [{ name: 'PDF Document', extensions: ['pdf'] }] });
    expect(write).toMatchObject({ name: 'write_binary_file', args: { path: '/w/Ethanol.pdf', base64Data: 'JVBERg==' } });
    expect(store.editor.toast().text).toBe('Exported PDF');
  });

  it('puts a PNG on the clipboard as the bytes it is, with the document', async () => {
    const store = storeWithEthanol();
    const { bridge } = desktop(store);
    const layer = createPlatformLayer(window, detectPlatform(window));
    await layer.writeClipboardPng('iVBORw0KGgo=', '{"doc":1}');
    expect(bridge.calls).toEqual([{ name: 'copy_png', args: { png: 'iVBORw0KGgo=', document: '{"doc":1}' } }]);
  });

  it('a cut puts the figure with its document on the clipboard and acts once for a key the menu repeats', async () => {
    const store = storeWithEthanol();
    let now = 1000;
    const { figures, bridge } = desktop(store, () => now);
    store.run((editor) => editor.runCommand('edit.selectAll'));
    // The picture cannot be drawn here (no canvas): the figure goes without it.
    await figures.runClipboard('cut');
    now += 100;
    await figures.runClipboard('cut');
    const copies = bridge.calls.filter((call) => call.name === 'copy_figure');
    expect(copies).toHaveLength(1);
    const args = copies[0]!.args as { figure: { document: string }; png: string | null };
    expect(args.png).toBeNull();
    expect(args.figure.document).toContain('"atoms"');
    expect(store.editor.isDocumentEmpty()).toBe(true);
  });

  it('pastes the document the clipboard holds before its text', async () => {
    const source = storeWithEthanol();
    const document = source.editor.documentText();
    const store = new EditorStore(engine);
    stores.push(store);
    const { figures, bridge } = desktop(store);
    bridge.respond = (name) => (name === 'paste_document' ? { ok: true, value: document } : { ok: true, value: 'CCO' });
    await figures.runClipboard('paste');
    await settle();
    expect(bridge.calls.map((call) => call.name)).toEqual(['paste_document']);
    expect(JSON.parse(store.editor.documentText()).document.atoms).toHaveProperty('a1');
    expect(store.editor.hasSelection()).toBe(true);
  });

  it('leaves the clipboard and the drawing alone while an update installs', async () => {
    const store = storeWithEthanol();
    const bridge = installFakeShell(['figures', 'pasteboard']);
    bridge.respond = () => ({ ok: true, value: null });
    const layer = createPlatformLayer(window, detectPlatform(window));
    let installing = true;
    const figures = new FigureCommands(store, layer, { isInstallingUpdate: () => installing });
    store.run((editor) => editor.runCommand('edit.selectAll'));
    const before = store.editor.documentText();
    for (const kind of ['copy', 'cut', 'paste'] as const) await figures.runClipboard(kind);
    expect(bridge.calls).toEqual([]);
    expect(store.editor.documentText()).toBe(before);
    installing = false;
    await figures.runClipboard('cut');
    expect(bridge.calls.map((call) => call.name)).toContain('copy_figure');
  });

  it('hands a pasted SMILES word to the chemistry, and pastes it as text when that cannot read it', async () => {
    const store = new EditorStore(engine);
    stores.push(store);
    const bridge = installFakeShell(['figures', 'pasteboard']);
    bridge.respond = (name) => (name === 'paste_document' ? { ok: true, value: null } : { ok: true, value: 'CCO' });
    const asked: string[] = [];
    let reads = true;
    const layer = createPlatformLayer(window, detectPlatform(window));
    const unused = () => Promise.reject(new Error('not asked here'));
    const figures = new FigureCommands(store, layer, {
      clock: (() => { let t = 0; return () => (t += 1000); })(),
      chemistry: {
        pasteSmiles: async (smiles) => {
          asked.push(smiles);
          return reads;
        },
        pasteMolfile: unused,
        molfileOfScope: unused,
        exportedSmiles: unused,
      },
    });
    await figures.runClipboard('paste');
    await settle();
    expect(asked).toEqual(['CCO']);
    expect(store.editor.isDocumentEmpty()).toBe(true);
    reads = false;
    await figures.runClipboard('paste');
    await settle();
    expect(asked).toEqual(['CCO', 'CCO']);
    expect(JSON.parse(store.editor.documentText()).document.objects).not.toEqual({});
  });

  it('pastes a malformed SMILES as the text it is, without handing it to the chemistry', async () => {
    // Each of these the library would read as another molecule.
    const malformed = ['CC(=O)Oc1ccccc1C(=O', 'C(C', 'C1CC(C1', 'C==C', 'CC=', 'C%1'];
    const store = new EditorStore(engine);
    stores.push(store);
    const bridge = installFakeShell(['figures', 'pasteboard']);
    let clipboard = '';
    bridge.respond = (name) => (name === 'paste_document' ? { ok: true, value: null } : { ok: true, value: clipboard });
    const asked: string[] = [];
    const layer = createPlatformLayer(window, detectPlatform(window));
    const unused = () => Promise.reject(new Error('not asked here'));
    const figures = new FigureCommands(store, layer, {
      clock: (() => { let t = 0; return () => (t += 1000); })(),
      chemistry: {
        pasteSmiles: async (smiles) => {
          asked.push(smiles);
          return true;
        },
        pasteMolfile: unused,
        molfileOfScope: unused,
        exportedSmiles: unused,
      },
    });
    for (const text of [...malformed, 'C(C)']) {
      clipboard = text;
      await figures.runClipboard('paste');
      await settle();
    }
    expect(asked).toEqual(['C(C)']);
    const { document } = JSON.parse(store.editor.documentText()) as { document: { atoms: object; objects: Record<string, { text?: string }> } };
    expect(Object.values(document.objects).map((o) => o.text)).toEqual(malformed);
    expect(document.atoms).toEqual({});
  });
});
