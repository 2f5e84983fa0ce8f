// @vitest-environment happy-dom
// New, open and save with the real engine, over a fake desktop shell and in a
// plain browser.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import * as OCL from 'openchemlib';
import { maxOpenBytes } from '../src/bridge/browser_files';
import { resetShellConnection } from '../src/bridge/shell';
import { DocumentCommands } from '../src/services/document_commands';
import { ChemBridge, inProcessWorker } from '../src/chem/bridge';
import { Chemistry } from '../src/chem/chemistry';
import { createHandler } from '../src/chem/protocol';
import { sessionStorageKey } from '../src/services/session';
import { EditorStore } from '../src/engine/editor_store';
import { loadEngine, type Engine } from '../src/engine/engine';
import { MemoryStorage, servicesFor } from './app_fixture';
import { engineBinary } from './engine_fixture';
import { installFakeShell, removeFakeShell, type FakeBridge } from './fake_shell';
import { ethanolMolfile } from './molfiles';

let engine: Engine;
const stores: EditorStore[] = [];

beforeAll(async () => {
  engine = await loadEngine({ wasmBinary: engineBinary() });
});

afterEach(() => {
  for (const store of stores.splice(0)) store.dispose();
  removeFakeShell();
  resetShellConnection();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});


const ok = (value: unknown) => ({ ok: true, value });
const failed = (error: unknown) => ({ ok: false, error });

/** A shell whose answers the test scripts; a dialog can be held open until the test answers it. */
class ScriptedShell {
  readonly bridge: FakeBridge = installFakeShell();
  readonly files = new Map<string, string>();
  readonly held = new Map<string, number>();
  answers: Record<string, unknown> = {};
  private nextId = 1;

  constructor() {
    this.bridge.respond = (name, args) => {
      const a = args as { path?: string; contents?: string };
      if (this.holding.has(name)) {
        const id = this.nextId++;
        this.held.set(name, id);
        return { pending: id };
      }
      if (name in this.answers) return this.answers[name];
      if (name === 'read_text_file') {
        const text = this.files.get(a.path!);
        return text === undefined ? failed(`Couldn't open “${a.path}”: No such file or directory (os error 2)`) : ok(text);
      }
      if (name === 'write_text_file') {
        this.files.set(a.path!, a.contents!);
        return ok(null);
      }
      return ok(null);
    };
  }

  private readonly holding = new Set<string>();
  /** The next calls of this command wait until `answer`. */
  hold(name: string): void {
    this.holding.add(name);
  }
  answer(name: string, value: unknown): void {
    this.holding.delete(name);
    const id = this.held.get(name);
    if (id === undefined) throw new Error(`${name} was not called`);
    this.held.delete(name);
    this.bridge.completed.emit(id, JSON.stringify(ok(value)));
  }
  called(): string[] {
    return this.bridge.calls.map((call) => call.name);
  }
}

interface Page {
  store: EditorStore;
  documents: DocumentCommands;
  storage: MemoryStorage;
}

function page(): Page {
  const store = new EditorStore(engine);
  stores.push(store);
  store.run((editor) => editor.resize(1200, 800));
  const storage = new MemoryStorage();
  const { documents } = servicesFor(store, storage);
  return { store, documents, storage };
}

function toastText(store: EditorStore): string {
  const toast = store.editor.toast();
  return toast.shown ? `${toast.tone}: ${toast.text}` : '';
}

/** Draws a bond with the bond tool: the drawing is edited. */
function edit(store: EditorStore, x = 500, y = 400): void {
  store.run((editor) => {
    editor.setTool('bond');
    const event = { x, y, button: 0, shift: false, alt: false, pan: false, timeMs: 0 };
    editor.pointerDown(event);
    editor.pointerUp(event);
  });
}

function atoms(store: EditorStore): number {
  return Object.keys((JSON.parse(store.editor.documentText()) as { document: { atoms: object } }).document.atoms).length;
}

describe('opening', () => {
  it('opens a Molfile detached and a document file attached to its path', async () => {
    const shell = new ScriptedShell();
    const { store, documents } = page();
    shell.files.set('/w/ethanol.mol', ethanolMolfile);
    shell.answers['open_dialog'] = ok('/w/ethanol.mol');
    await documents.open();
    expect(shell.called()).toEqual(['open_dialog', 'read_text_file']);
    expect(atoms(store)).toBe(3);
    expect(store.editor.windowTitle()).toBe('ethanol');
    expect(store.editor.tool()).toBe('select');

    // Saving the import asks for a place; the document it became is then attached.
    shell.answers['save_dialog'] = ok('/w/ethanol.quorix');
    await documents.save(false);
    expect(shell.called().slice(2)).toEqual(['save_dialog', 'write_text_file']);
    shell.files.set('/w/copy.quorix', shell.files.get('/w/ethanol.quorix')!);
    shell.answers['open_dialog'] = ok('/w/copy.quorix');
    await documents.open();
    expect(store.editor.fileName()).toBe('copy');
    shell.bridge.calls.length = 0;
    await documents.save(false);
    expect(shell.called()).toEqual(['write_text_file']);
    expect(shell.bridge.calls[0]?.args).toMatchObject({ path: '/w/copy.quorix' });
  });

  it.each([
    ['a file in no format', 'notes.txt', 'Hello, colleague.\n', 'error: Couldn’t open “notes.txt”: This file is not a format Quorix can read.'],
    ['a SMILES file', 'caffeine.smi', '# caffeine\nCN1C=NC2=C1C(=O)N(C(=O)N2C)C caffeine\n', 'error: Couldn’t open “caffeine.smi”: Reading SMILES needs the chemistry library, which is not available.'],
    ['a document from a newer version', 'new.quorix', '{"format":"quorix-document","version":2,"document":{}}', 'error: Couldn’t open “new.quorix”: This document was made with a newer version of Quorix.'],
  ])('refuses %s with the open notice and leaves the drawing', async (_name, fileName, text, notice) => {
    const shell = new ScriptedShell();
    const { store, documents } = page();
    edit(store);
    store.run((editor) => editor.finishSave(editor.beginSave(false).ticket, '/w/Mine.quorix', 'Mine.quorix'));
    const before = store.editor.documentText();
    shell.files.set(`/w/${fileName}`, text);
    shell.answers['open_dialog'] = ok(`/w/${fileName}`);
    await documents.open();
    expect(toastText(store)).toBe(notice);
    expect(store.editor.documentText()).toBe(before);
    expect(store.editor.fileName()).toBe('Mine');
  });

  it.each([
    ['a file in no format, then one by the open dialog', '/w/notes.txt', (d: DocumentCommands) => d.open()],
    ['a file that cannot be read, then one handed over', '/w/gone.mol', (d: DocumentCommands) => d.openPaths(['/w/ethanol.mol'])],
    ['a file handed over in no format, then one by the open dialog', '/w/notes.txt', (d: DocumentCommands) => d.open(), true],
  ])('a document that opens ends the notice of the open that failed: %s', async (_name, failing, openNext, handed = false) => {
    const shell = new ScriptedShell();
    const { store, documents } = page();
    shell.files.set('/w/notes.txt', 'Hello, colleague.\n');
    shell.files.set('/w/ethanol.mol', ethanolMolfile);
    shell.answers['open_dialog'] = ok(failing);
    await (handed ? documents.openPaths([failing]) : documents.open());
    expect(toastText(store)).toMatch(/^error: Couldn’t open/);
    shell.answers['open_dialog'] = ok('/w/ethanol.mol');
    await openNext(documents);
    expect(atoms(store)).toBe(3);
    expect(toastText(store)).toBe('');
  });

  it('a document that opens leaves a notice shown after the failed open', async () => {
    const shell = new ScriptedShell();
    const { store, documents } = page();
    shell.files.set('/w/notes.txt', 'Hello, colleague.\n');
    shell.files.set('/w/ethanol.mol', ethanolMolfile);
    await documents.openPaths(['/w/notes.txt']);
    store.showToast('Copied SMILES');
    await documents.openPaths(['/w/ethanol.mol']);
    expect(atoms(store)).toBe(3);
    expect(toastText(store)).toBe('info: Copied SMILES');
  });

  it('reports a file that cannot be read with the shell’s message', async () => {
    new ScriptedShell().answers['open_dialog'] = ok('/w/gone.mol');
    const { store, documents } = page();
    await documents.open();
    expect(toastText(store)).toBe('error: Couldn’t open the file: Couldn\'t open “/w/gone.mol”: No such file or directory (os error 2)');
  });

  it('opens only the first of several documents, and says so', async () => {
    const shell = new ScriptedShell();
    const { store, documents } = page();
    shell.files.set('/w/ethanol.mol', ethanolMolfile);
    await documents.openPaths(['/w/ethanol.mol', '/w/b.mol', '/w/c.mol']);
    expect(shell.called()).toEqual(['read_text_file']);
    expect(atoms(store)).toBe(3);
    expect(toastText(store)).toBe('info: Only “ethanol.mol” was opened: Quorix opens one file at a time.');
    await documents.openPaths(['/w/ethanol.mol']);
    expect(toastText(store)).toBe('info: Only “ethanol.mol” was opened: Quorix opens one file at a time.');
  });

  it('tells of documents the shell could not hand over in the same notice as the open', async () => {
    const shell = new ScriptedShell();
    const { store, documents } = page();
    shell.files.set('/w/ethanol.mol', ethanolMolfile);
    const problem = 'Couldn\'t open “c\uFFFD.mol”: its path is not valid UTF-8 text, so Quorix cannot reach the file.';
    await documents.openPaths(['/w/ethanol.mol', '/w/b.mol'], [problem]);
    expect(toastText(store)).toBe(`error: Only “ethanol.mol” was opened: Quorix opens one file at a time. ${problem}`);
    await documents.openPaths(['/w/gone.mol'], [problem]);
    expect(toastText(store)).toBe(
      `error: Couldn’t open the file: Couldn't open “/w/gone.mol”: No such file or directory (os error 2) ${problem}`,
    );
    await documents.openPaths([], [problem]);
    expect(toastText(store)).toBe(`error: ${problem}`);
    expect(atoms(store)).toBe(3);
  });

  it('in a browser opens a dropped file and refuses one over the size limit before asking anything', async () => {
    const { store, documents } = page();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    edit(store);
    const huge = new File(['x'], 'huge.mol');
    Object.defineProperty(huge, 'size', { value: maxOpenBytes + 1 });
    await documents.openDroppedFiles([huge]);
    expect(toastText(store)).toBe('error: Couldn’t open the file: “huge.mol” is too large to open.');
    expect(confirm).not.toHaveBeenCalled();
    await documents.openDroppedFiles([new File([ethanolMolfile], 'ethanol.mol'), new File(['x'], 'other.mol')]);
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(atoms(store)).toBe(3);
    expect(toastText(store)).toBe('info: Only “ethanol.mol” was opened: Quorix opens one file at a time.');
  });
});

describe('opening SMILES files', () => {
  /** A browser page whose document commands read structures with the real library, in process. */
  function chemistryPage(handle = createHandler(async () => OCL)) {
    const { store, storage } = page();
    const { platform, session } = servicesFor(store, storage);
    const chemistry = new Chemistry(engine, store, new ChemBridge(inProcessWorker(handle)), platform);
    disposers.push(() => chemistry.dispose());
    return { store, documents: new DocumentCommands(store, platform, session, chemistry) };
  }
  const disposers: (() => void)[] = [];
  afterEach(() => {
    for (const dispose of disposers.splice(0)) dispose();
  });

  it.each([
    ['one structure', 'ethanol.smi', 'CCO ethanol\n', 3, ''],
    [
      'several structures: the first, and how many were left out',
      'mix.smi',
      '# three\nCCO ethanol\n\nc1ccccc1 benzene\nCC(=O)O acetic acid\n',
      3,
      'info: Only the first structure in “mix.smi” was opened; 2 others were left out.',
    ],
    ['two structures', 'pair.smi', 'CCO\nCC\n', 3, 'info: Only the first structure in “pair.smi” was opened; 1 other was left out.'],
  ])('%s', async (_name, fileName, text, atomCount, notice) => {
    const { store, documents } = chemistryPage();
    await documents.openDroppedFiles([new File([text], fileName)]);
    expect(atoms(store)).toBe(atomCount);
    expect(store.editor.fileName()).toBe(fileName.replace('.smi', ''));
    expect(toastText(store)).toBe(notice);
  });

  it.each([
    // The library's own words ("unknown element label found…") mean nothing to the user.
    ['prose whose first word may be SMILES', 'notes.txt', 'Hello colleague\n', 'error: Couldn’t open “notes.txt”: This file is not a format Quorix can read.'],
    // A malformed SMILES is refused with the reason, never read as a smaller molecule.
    ['an unclosed ring', 'bad.smi', 'C1CC\n', 'error: Couldn’t open “bad.smi”: The SMILES leaves ring bond 1 open.'],
    ['a SMILES cut short', 'aspirin.smi', 'CC(=O)Oc1ccccc1C(=O aspirin\n', 'error: Couldn’t open “aspirin.smi”: The SMILES opens a parenthesis that is never closed.'],
    ['aromatic atoms without a Kekulé structure', 'ring.smi', 'c1cccc1\n', 'error: Couldn’t open “ring.smi”: The aromatic atoms of this SMILES cannot be given a Kekulé structure.'],
  ])('refuses %s with the open notice', async (_name, fileName, text, notice) => {
    const { store, documents } = chemistryPage();
    await documents.openDroppedFiles([new File([text], fileName)]);
    expect(toastText(store)).toBe(notice);
    expect(atoms(store)).toBe(0);
  });

  it('passes on a library that cannot start', async () => {
    const { store, documents } = chemistryPage(async (request) => ({ id: request.id, ok: false, kind: 'load', message: 'Offline.' }));
    await documents.openDroppedFiles([new File(['CCO\n'], 'ethanol.smi')]);
    expect(toastText(store)).toBe('error: Couldn’t open “ethanol.smi”: Offline.');
  });
});

describe('the browser’s file chooser', () => {
  /** A browser page whose platform can be told that the key press's activation has lapsed. */
  function browserPage() {
    const store = new EditorStore(engine);
    stores.push(store);
    store.run((editor) => editor.resize(1200, 800));
    const services = servicesFor(store);
    let activation = true;
    vi.spyOn(services.platform, 'canPickFile').mockImplementation(() => activation);
    return { store, documents: services.documents, lapse: (lapsed: boolean) => (activation = !lapsed) };
  }
  const chooser = () => document.querySelector<HTMLInputElement>('input[type=file]');
  function choose(file: File) {
    const input = chooser()!;
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    input.dispatchEvent(new Event('change'));
  }

  it('says so when it is too late to show it, and the next open does not ask again', async () => {
    const { store, documents, lapse } = browserPage();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    edit(store);
    // The question took longer than the browser allows.
    lapse(true);
    await documents.open();
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(chooser()).toBeNull();
    expect(toastText(store)).toBe(
      'info: The browser shows its file chooser only right after a key press or a click. Choose Open again to pick the file.',
    );
    expect(atoms(store)).toBe(2);

    // Opening again right away: the answer given holds, the chooser shows.
    lapse(false);
    const opening = documents.open();
    await vi.waitFor(() => expect(chooser()).not.toBeNull());
    expect(confirm).toHaveBeenCalledTimes(1);
    choose(new File([ethanolMolfile], 'ethanol.mol'));
    await opening;
    expect(store.editor.fileName()).toBe('ethanol');
  });

  it('asks again when the drawing changed since the answer', async () => {
    const { store, documents, lapse } = browserPage();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    edit(store);
    lapse(true);
    await documents.open();
    edit(store, 300, 300);
    lapse(false);
    confirm.mockReturnValue(false);
    await documents.open();
    expect(confirm).toHaveBeenCalledTimes(2);
    expect(chooser()).toBeNull();
    expect(atoms(store)).toBe(4);
  });
});

describe('the unsaved-changes question', () => {
  it.each([
    ['Cancel keeps everything', 'cancel', null, 2, 'Untitled — Edited'],
    ['Don’t Save starts anew', 'discard', null, 0, 'Untitled'],
    ['Save with a cancelled dialog keeps everything', 'save', null, 2, 'Untitled — Edited'],
    ['Save, then a new drawing', 'save', '/w/Kept.quorix', 0, 'Untitled'],
  ])('on New with an edited drawing: %s', async (_name, answer, savedTo, atomsAfter, title) => {
    const shell = new ScriptedShell();
    shell.answers['unsaved_changes_dialog'] = ok(answer);
    shell.answers['save_dialog'] = ok(savedTo);
    const { store, documents } = page();
    edit(store);
    await documents.newDocument();
    expect(shell.bridge.calls[0]).toEqual({ name: 'unsaved_changes_dialog', args: { name: 'Untitled' } });
    expect(atoms(store)).toBe(atomsAfter);
    expect(store.editor.windowTitle()).toBe(title);
    if (savedTo) expect(shell.files.has(savedTo)).toBe(true);
    if (atomsAfter === 0) expect(store.editor.tool()).toBe('bond');
  });

  it('is not asked for a saved or an empty drawing', async () => {
    const shell = new ScriptedShell();
    const { store, documents } = page();
    await documents.newDocument();
    edit(store);
    store.run((editor) => editor.finishSave(editor.beginSave(false).ticket, '/w/Ring.quorix', 'Ring.quorix'));
    await documents.newDocument();
    expect(shell.called()).toEqual([]);
  });

  it('in a browser offers only to discard', async () => {
    const { store, documents } = page();
    edit(store);
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    await documents.newDocument();
    expect(atoms(store)).toBe(2);
    await documents.newDocument();
    expect(atoms(store)).toBe(0);
    expect(confirm).toHaveBeenCalledTimes(2);
  });
});

describe('saving', () => {
  it('writes a saved drawing again without a dialog and says so', async () => {
    const shell = new ScriptedShell();
    shell.answers['save_dialog'] = ok('/w/Ring.quorix');
    const { store, documents } = page();
    edit(store);
    expect(await documents.save(false)).toBe(true);
    expect(toastText(store)).toBe('info: Saved');
    expect(store.editor.windowTitle()).toBe('Ring');
    edit(store, 300, 300);
    expect(await documents.save(false)).toBe(true);
    expect(shell.called()).toEqual(['save_dialog', 'write_text_file', 'write_text_file']);
    expect(JSON.parse(shell.files.get('/w/Ring.quorix')!)).toMatchObject({ format: 'quorix-document', version: 1 });
    expect(shell.files.get('/w/Ring.quorix')).toBe(store.editor.documentText());
    // Save As asks again.
    shell.answers['save_dialog'] = ok(null);
    expect(await documents.save(true)).toBe(false);
    expect(shell.called()).toEqual(['save_dialog', 'write_text_file', 'write_text_file', 'save_dialog']);
  });

  it('reports a failed write and keeps the edited mark', async () => {
    const shell = new ScriptedShell();
    shell.answers['save_dialog'] = ok('/ro/Ring.quorix');
    shell.answers['write_text_file'] = failed('Couldn\'t save “Ring.quorix”: Read-only file system (os error 30)');
    const { store, documents } = page();
    edit(store);
    expect(await documents.save(false)).toBe(false);
    expect(toastText(store)).toBe('error: Couldn’t save: Couldn\'t save “Ring.quorix”: Read-only file system (os error 30)');
    expect(store.editor.windowTitle()).toBe('Untitled — Edited');
  });

  it('keeps the edited mark of an edit made while the dialog was open', async () => {
    const shell = new ScriptedShell();
    shell.hold('save_dialog');
    const { store, documents } = page();
    edit(store);
    const saving = documents.save(false);
    await new Promise((resolve) => setTimeout(resolve, 0));
    edit(store, 300, 300);
    shell.answer('save_dialog', '/w/Ring.quorix');
    expect(await saving).toBe(true);
    expect(store.editor.windowTitle()).toBe('Ring — Edited');
    expect(Object.keys(JSON.parse(shell.files.get('/w/Ring.quorix')!).document.atoms)).toHaveLength(2);
  });

  it('in a browser downloads the document under its name', async () => {
    const { store, documents } = page();
    const names: string[] = [];
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x');
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    edit(store);
    expect(await documents.save(false)).toBe(true);
    expect(names).toEqual(['Untitled.quorix']);
    expect(store.editor.windowTitle()).toBe('Untitled');
  });
});

describe('file commands one at a time', () => {
  it('an Open asked for while a Save dialog waits runs once the save has finished', async () => {
    const shell = new ScriptedShell();
    shell.hold('save_dialog');
    const { store, documents } = page();
    edit(store);
    const saving = documents.save(true);
    shell.answers['open_dialog'] = ok('/w/ethanol.mol');
    shell.files.set('/w/ethanol.mol', ethanolMolfile);
    const opening = documents.open();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(shell.called()).toEqual(['save_dialog']);
    shell.answer('save_dialog', '/w/Old.quorix');
    await saving;
    await opening;
    expect(shell.called()).toEqual(['save_dialog', 'write_text_file', 'open_dialog', 'read_text_file']);
    // The opened import is not tied to the file the save wrote.
    expect(store.editor.fileName()).toBe('ethanol');
    shell.answers['save_dialog'] = ok(null);
    shell.bridge.calls.length = 0;
    await documents.save(false);
    expect(shell.called()).toEqual(['save_dialog']);
  });
});

describe('the close request', () => {
  it.each([
    ['Cancel refuses', 'cancel', null, false, true],
    ['Don’t Save closes and forgets the session', 'discard', null, true, false],
    ['Save with a cancelled dialog refuses', 'save', null, false, true],
    ['Save closes and keeps the session', 'save', '/w/Ring.quorix', true, true],
  ])('%s', async (_name, answer, savedTo, closes, sessionKept) => {
    const shell = new ScriptedShell();
    shell.answers['unsaved_changes_dialog'] = ok(answer);
    shell.answers['save_dialog'] = ok(savedTo);
    const store = new EditorStore(engine);
    stores.push(store);
    const storage = new MemoryStorage();
    const { documents, session } = servicesFor(store, storage);
    edit(store);
    session.writeNow();
    expect(await documents.closeRequest()).toBe(closes);
    expect(storage.getItem(sessionStorageKey) !== null).toBe(sessionKept);
    session.writeNow();
    expect(storage.getItem(sessionStorageKey) !== null).toBe(sessionKept);
  });

  it('after Save the session stays even when an edit made during the dialog leaves the drawing edited', async () => {
    const shell = new ScriptedShell();
    shell.answers['unsaved_changes_dialog'] = ok('save');
    shell.hold('save_dialog');
    const store = new EditorStore(engine);
    stores.push(store);
    const storage = new MemoryStorage();
    const { documents, session } = servicesFor(store, storage);
    edit(store);
    const closing = documents.closeRequest();
    await new Promise((resolve) => setTimeout(resolve, 0));
    edit(store, 300, 300);
    shell.answer('save_dialog', '/w/Ring.quorix');
    expect(await closing).toBe(true);
    expect(store.editor.isDirty()).toBe(true);
    session.writeNow();
    expect(storage.getItem(sessionStorageKey)).not.toBeNull();
  });

  it('closes an unedited drawing without asking', async () => {
    const shell = new ScriptedShell();
    const { documents } = page();
    expect(await documents.closeRequest()).toBe(true);
    expect(shell.called()).toEqual([]);
  });
});
