// @vitest-environment happy-dom
// The platform layer over a fake desktop shell, and its browser fallbacks.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { maxOpenBytes } from '../src/bridge/browser_files';
import { createPlatformLayer, libraryStorageKey, type PlatformLayer } from '../src/bridge/platform_layer';
import { detectPlatform } from '../src/bridge/platform';
import { resetShellConnection } from '../src/bridge/shell';
import { installFakeShell, removeFakeShell, type FakeBridge } from './fake_shell';

afterEach(() => {
  removeFakeShell();
  resetShellConnection();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
  window.localStorage.clear();
});

/** A desktop layer over a fake shell that answers by command name; `documentPath`: the drawing's file. */
function desktop(answers: Record<string, unknown> = {}, documentPath: string | null = null): { layer: PlatformLayer; bridge: FakeBridge } {
  const bridge = installFakeShell();
  bridge.respond = (name) => (name in answers ? answers[name] : { ok: true, value: null });
  return { layer: createPlatformLayer(window, detectPlatform(window), { documentPath: () => documentPath }), bridge };
}

function browser(): PlatformLayer {
  return createPlatformLayer(window, detectPlatform(window));
}

const ok = (value: unknown) => ({ ok: true, value });
const failed = (error: unknown) => ({ ok: false, error });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('reading a file by path', () => {
  it.each([
    ['a Molfile', '/home/x/ring.mol', 'read_text_file', { path: '/home/x/ring.mol', name: 'ring.mol', text: 'answer' }],
    ['a figure, whatever the letter case', '/home/x/FIG.PNG', 'read_embedded_document', { path: '/home/x/FIG.PNG', name: 'FIG.PNG', text: 'answer', picture: true }],
    // The extension of the whole path: after the folder's dot, never a picture's.
    ['a file without extension in a folder with a dot', '/data/set.png/notes', 'read_text_file', { path: '/data/set.png/notes', name: 'notes', text: 'answer' }],
  ])('%s', async (_name, path, command, file) => {
    const { layer, bridge } = desktop({ [command]: ok('answer') });
    await expect(layer.readFileAtPath(path)).resolves.toEqual(file);
    expect(bridge.calls).toEqual([{ name: command, args: { path } }]);
  });

  it('reads a figure without a drawing as an empty text, and passes failures on', async () => {
    const { layer } = desktop({ read_embedded_document: ok(null), read_text_file: failed('Couldn\'t open “x.mol”: No such file or directory (os error 2)') });
    await expect(layer.readFileAtPath('/a.svg')).resolves.toEqual({ path: '/a.svg', name: 'a.svg', text: '', picture: true });
    await expect(layer.readFileAtPath('/x.mol')).rejects.toBe('Couldn\'t open “x.mol”: No such file or directory (os error 2)');
  });
});

describe('the open dialog', () => {
  const filters = [{ name: 'MDL Molfile', extensions: ['mol', 'sdf'] }, { name: 'SMILES', extensions: ['smi'] }];

  it('in the desktop shell reads the chosen file, or answers null when cancelled', async () => {
    const chosen = desktop({ open_dialog: ok('/w/a.mol'), read_text_file: ok('text') });
    await expect(chosen.layer.pickAndReadFile(filters)).resolves.toEqual({ path: '/w/a.mol', name: 'a.mol', text: 'text' });
    expect(chosen.bridge.calls[0]).toEqual({ name: 'open_dialog', args: { filters } });
    removeFakeShell();
    resetShellConnection();
    const cancelled = desktop({ open_dialog: ok(null) });
    await expect(cancelled.layer.pickAndReadFile(filters)).resolves.toBeNull();
    expect(cancelled.bridge.calls.map((call) => call.name)).toEqual(['open_dialog']);
  });

  function fileInput(): HTMLInputElement {
    const input = document.querySelector<HTMLInputElement>('input[type=file]');
    if (!input) throw new Error('no file input');
    return input;
  }

  function choose(input: HTMLInputElement, files: File[]) {
    Object.defineProperty(input, 'files', { value: files, configurable: true });
    input.dispatchEvent(new Event('change'));
  }

  it('in a browser offers a file input for one file of the listed types and reads the choice', async () => {
    const picking = browser().pickAndReadFile(filters);
    const input = fileInput();
    expect(input.accept).toBe('.mol,.sdf,.smi');
    expect(input.multiple).toBe(false);
    choose(input, [new File(['C1CC1'], 'ring.smi')]);
    await expect(picking).resolves.toEqual({ path: null, name: 'ring.smi', text: 'C1CC1' });
    expect(document.querySelector('input[type=file]')).toBeNull();
  });

  it('in a browser answers null when cancelled or when nothing was chosen, once', async () => {
    const cancelled = browser().pickAndReadFile(filters);
    const input = fileInput();
    input.dispatchEvent(new Event('cancel'));
    choose(input, [new File(['late'], 'late.mol')]);
    await expect(cancelled).resolves.toBeNull();
    const empty = browser().pickAndReadFile(filters);
    choose(fileInput(), []);
    await expect(empty).resolves.toBeNull();
  });

  it.each([
    ['the desktop shell, whatever the activation', true, false, true],
    ['a browser within the key press’s activation', false, true, true],
    ['a browser once the activation lapsed', false, false, false],
    ['a browser that cannot tell', false, undefined, true],
  ])('can show the dialog: %s', (_name, isDesktop, active, expected) => {
    const layer = createPlatformLayer(window, { isDesktop, isMac: false, macKeyboard: false, hasNativeFigures: false, supportsUpdates: false });
    Object.defineProperty(window.navigator, 'userActivation', {
      value: active === undefined ? undefined : { isActive: active, hasBeenActive: true },
      configurable: true,
    });
    try {
      expect(layer.canPickFile()).toBe(expected);
    } finally {
      delete (window.navigator as { userActivation?: unknown }).userActivation;
    }
  });

  it('in a browser refuses a file over the size limit without reading it', async () => {
    const picking = browser().pickAndReadFile(filters);
    const huge = new File(['x'], 'huge.sdf');
    Object.defineProperty(huge, 'size', { value: maxOpenBytes + 1 });
    const read = vi.spyOn(huge, 'text');
    choose(fileInput(), [huge]);
    await expect(picking).rejects.toThrow('“huge.sdf” is too large to open.');
    expect(read).not.toHaveBeenCalled();
  });
});

describe('where the dialogs start', () => {
  const filters = [{ name: 'Quorix Document', extensions: ['quorix'] }];
  const save = { suggestedName: 'Ring.png', filters };

  it.each([
    ['beside the drawing’s file', '/home/x/work/Ring.quorix', { filters, defaultPath: '/home/x/work/Ring.quorix' }, '/home/x/work/Ring.png'],
    // The shell chooses: the folder last used, else the documents folder.
    ['where the shell says for a drawing without a file', null, { filters }, 'Ring.png'],
  ])('%s', async (_name, documentPath, openArgs, savePath) => {
    const { layer, bridge } = desktop({}, documentPath);
    await layer.pickAndReadFile(filters);
    await layer.saveBinaryFile(save, 'AA==', 'image/png');
    expect(bridge.calls).toEqual([
      { name: 'open_dialog', args: openArgs },
      { name: 'save_dialog', args: { defaultPath: savePath, filters } },
    ]);
  });
});

describe('the session’s file', () => {
  it('is the shell’s in the desktop shell, and there is none in a browser', async () => {
    const { layer, bridge } = desktop({ read_session: ok('{"at":1}') });
    await expect(layer.sessionFile!.read()).resolves.toBe('{"at":1}');
    await layer.sessionFile!.write('{"at":2}');
    await layer.sessionFile!.remove();
    bridge.respond = () => ok(null);
    await expect(layer.sessionFile!.read()).resolves.toBeNull();
    expect(bridge.calls).toEqual([
      { name: 'read_session', args: {} },
      { name: 'write_session', args: { contents: '{"at":2}' } },
      { name: 'remove_session', args: {} },
      { name: 'read_session', args: {} },
    ]);
    bridge.respond = () => failed('Couldn\'t save “Session.json”: No space left on device (os error 28)');
    await expect(layer.sessionFile!.write('{}')).rejects.toBe('Couldn\'t save “Session.json”: No space left on device (os error 28)');
    removeFakeShell();
    resetShellConnection();
    expect(browser().sessionFile).toBeNull();
  });
});

describe('saving a text', () => {
  const request = { suggestedName: 'Ring.quorix', filters: [{ name: 'Quorix Document', extensions: ['quorix'] }] };

  it('writes to a known path without a dialog', async () => {
    const { layer, bridge } = desktop();
    await expect(layer.saveTextFile({ ...request, path: '/w/Ring.quorix' }, 'text')).resolves.toEqual({ path: '/w/Ring.quorix', name: 'Ring.quorix' });
    expect(bridge.calls).toEqual([{ name: 'write_text_file', args: { path: '/w/Ring.quorix', contents: 'text' } }]);
  });

  it('asks for a place otherwise; a cancelled dialog writes nothing', async () => {
    const { layer, bridge } = desktop({ save_dialog: ok('/w/Other.quorix') });
    await expect(layer.saveTextFile(request, 'text')).resolves.toEqual({ path: '/w/Other.quorix', name: 'Other.quorix' });
    expect(bridge.calls[0]).toEqual({ name: 'save_dialog', args: { defaultPath: 'Ring.quorix', filters: request.filters } });
    bridge.respond = () => ok(null);
    bridge.calls.length = 0;
    await expect(layer.saveTextFile(request, 'text')).resolves.toBeNull();
    expect(bridge.calls.map((call) => call.name)).toEqual(['save_dialog']);
  });

  it('passes the shell’s failure on', async () => {
    const { layer } = desktop({ write_text_file: failed('Couldn\'t save “Ring.quorix”: Permission denied (os error 13)') });
    await expect(layer.saveTextFile({ ...request, path: '/w/Ring.quorix' }, 'text')).rejects.toBe(
      'Couldn\'t save “Ring.quorix”: Permission denied (os error 13)',
    );
  });

  it('downloads in a browser under the suggested name, with the type given', async () => {
    const clicks: { name: string; type: string }[] = [];
    const created = vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      clicks.push({ name: '', type: (blob as Blob).type });
      return 'blob:download';
    });
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks[clicks.length - 1]!.name = this.download;
    });
    await expect(browser().saveTextFile({ ...request, path: '/ignored' }, '{}', 'application/json')).resolves.toEqual({ path: null, name: 'Ring.quorix' });
    expect(created).toHaveBeenCalledTimes(1);
    expect(clicks).toEqual([{ name: 'Ring.quorix', type: 'application/json' }]);
    expect(document.querySelector('a')).toBeNull();
  });
});

describe('questions', () => {
  it.each([
    ['Save', ok('save'), 'save'],
    ['Don’t Save', ok('discard'), 'discard'],
    ['Cancel', ok('cancel'), 'cancel'],
    ['an answer the page does not know', ok('maybe'), 'cancel'],
    ['a dialog that cannot be shown', failed('The command “unsaved_changes_dialog” is not allowed in this window.'), 'cancel'],
  ])('the unsaved-changes question in the shell: %s', async (_name, answer, expected) => {
    const { layer, bridge } = desktop({ unsaved_changes_dialog: answer });
    await expect(layer.askToSaveChanges('Ring')).resolves.toBe(expected);
    expect(bridge.calls).toEqual([{ name: 'unsaved_changes_dialog', args: { name: 'Ring' } }]);
  });

  it.each([
    [true, 'discard'],
    [false, 'cancel'],
  ])('the unsaved-changes box of a browser asks whether to discard, what its OK does (OK %s): %s', async (okPressed, expected) => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(okPressed);
    await expect(browser().askToSaveChanges('Ring')).resolves.toBe(expected);
    expect(confirm).toHaveBeenCalledWith(
      'Discard the changes you made to “Ring”?\n\nThey haven’t been saved. To keep them, go back and save the drawing first.\n\nPress OK to discard them, or Cancel to go back.',
    );
  });

  it('a confirmation asks the shell, and the browser when the shell cannot', async () => {
    const options = { title: 'Replace', okLabel: 'Replace' };
    const { layer, bridge } = desktop({ confirm_dialog: ok(true) });
    await expect(layer.confirmDialog('Replace it?', options)).resolves.toBe(true);
    expect(bridge.calls[0]).toEqual({
      name: 'confirm_dialog',
      args: { message: 'Replace it?', title: 'Replace', kind: 'warning', okLabel: 'Replace', cancelLabel: 'Cancel' },
    });
    bridge.respond = () => failed('no dialog');
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    await expect(layer.confirmDialog('Replace it?', options)).resolves.toBe(false);
    expect(confirm).toHaveBeenCalledWith('Replace\n\nReplace it?');
  });
});

describe('events of the shell', () => {
  it('takes the documents queued before the page listened, then each batch announced', async () => {
    let queue: string[] = ['/cli/a.mol', 'b.mol'];
    let problems: string[] = ['Couldn\'t open “c\uFFFD.mol”: its path is not valid UTF-8 text, so Quorix cannot reach the file.'];
    const { layer, bridge } = desktop();
    bridge.respond = (name) => {
      if (name === 'take_pending_open') return ok(queue.splice(0));
      if (name === 'take_open_problems') return ok(problems.splice(0));
      return ok(null);
    };
    const batches: { paths: string[]; problems: string[] }[] = [];
    const stop = await layer.onOpenFiles((batch) => batches.push(batch));
    await settle();
    expect(batches).toEqual([
      {
        paths: ['/cli/a.mol', 'b.mol'],
        problems: ['Couldn\'t open “c\uFFFD.mol”: its path is not valid UTF-8 text, so Quorix cannot reach the file.'],
      },
    ]);
    // An announcement whose queue was already emptied calls nothing.
    bridge.event.emit('open-files', 'null');
    await settle();
    queue = ['/later/c.quorix'];
    bridge.event.emit('open-files', 'null');
    await settle();
    expect(batches.slice(1)).toEqual([{ paths: ['/later/c.quorix'], problems: [] }]);
    // A later start that only named a document it could not hand over.
    problems = ['Couldn\'t open “d\uFFFD.mol”: …'];
    bridge.event.emit('open-files', 'null');
    await settle();
    expect(batches.slice(2)).toEqual([{ paths: [], problems: ['Couldn\'t open “d\uFFFD.mol”: …'] }]);
    stop();
    queue = ['/d.mol'];
    bridge.event.emit('open-files', 'null');
    await settle();
    expect(batches).toHaveLength(3);
  });

  it('delivers menu commands and dropped paths', async () => {
    const { layer, bridge } = desktop();
    const menu: string[] = [];
    const drops: string[][] = [];
    await layer.onMenuCommand((id) => menu.push(id));
    await layer.onFileDrop((paths) => drops.push(paths));
    bridge.event.emit('menu', '"file.save"');
    bridge.event.emit('file-drop', '["/a.mol","/b.sdf"]');
    bridge.event.emit('file-drop', '[]');
    expect(menu).toEqual(['file.save']);
    expect(drops).toEqual([['/a.mol', '/b.sdf']]);
  });

  it('answers each close request with the handler’s decision, and "failed" when it fails', async () => {
    const { layer, bridge } = desktop();
    const decisions: (() => Promise<boolean>)[] = [
      async () => true,
      async () => false,
      async () => {
        throw new Error('the store is gone');
      },
    ];
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await layer.onCloseRequest(() => decisions.shift()!());
    // The shell hears that the page decides only once the page listens.
    expect(bridge.calls.map((call) => call.name)).toEqual(['watch_close_requests']);
    for (const id of [4, 5, 6]) bridge.event.emit('close-requested', JSON.stringify({ id }));
    await settle();
    expect(bridge.calls.slice(1)).toEqual([
      { name: 'answer_close_request', args: { id: 4, answer: 'close' } },
      { name: 'answer_close_request', args: { id: 5, answer: 'stay' } },
      { name: 'answer_close_request', args: { id: 6, answer: 'failed' } },
    ]);
    expect(error).toHaveBeenCalledTimes(1);
  });

  it('in a browser asks the leave prompt only while the unsaved check says so', async () => {
    const layer = browser();
    let edited = false;
    layer.setUnsavedCheck(() => edited);
    const stop = await layer.onCloseRequest(async () => {
      throw new Error('never asked in a browser');
    });
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(leave()).toBe(false);
    edited = true;
    expect(leave()).toBe(true);
    stop();
    expect(leave()).toBe(false);
  });

  it('sets the page’s title, and the window’s once per title', async () => {
    const { layer, bridge } = desktop();
    layer.setWindowTitle('Ring — Edited');
    layer.setWindowTitle('Ring — Edited');
    layer.setWindowTitle('Ring');
    await settle();
    expect(document.title).toBe('Ring');
    expect(bridge.calls).toEqual([
      { name: 'set_window_title', args: { title: 'Ring — Edited' } },
      { name: 'set_window_title', args: { title: 'Ring' } },
    ]);
  });

  it('tells the window the page’s theme once per change', async () => {
    const { layer, bridge } = desktop();
    layer.setWindowTheme('dark');
    layer.setWindowTheme('dark');
    layer.setWindowTheme('light');
    layer.setWindowTheme('dark');
    await settle();
    expect(bridge.calls).toEqual([
      { name: 'set_window_theme', args: { theme: 'dark' } },
      { name: 'set_window_theme', args: { theme: 'light' } },
      { name: 'set_window_theme', args: { theme: 'dark' } },
    ]);
  });

  it('subscribes to nothing in a browser', async () => {
    // A shell's bridge on the window, which a page that knows it runs in a
    // browser must neither call nor listen to.
    const bridge = installFakeShell();
    const layer = createPlatformLayer(window, { isDesktop: false, isMac: false, macKeyboard: false, hasNativeFigures: false, supportsUpdates: false });
    const heard: string[] = [];
    const stops = await Promise.all([
      layer.onMenuCommand((id) => heard.push(`menu ${id}`)),
      layer.onOpenFiles((batch) => heard.push(`open ${batch.paths.join(',')}`)),
      layer.onFileDrop((paths) => heard.push(`drop ${paths.join(',')}`)),
    ]);
    bridge.event.emit('menu', JSON.stringify('file.open'));
    bridge.event.emit('open-files', JSON.stringify(null));
    bridge.event.emit('file-drop', JSON.stringify(['/w/a.mol']));
    layer.setWindowTheme('light');
    await settle();
    expect(heard).toEqual([]);
    expect(bridge.calls).toEqual([]);
    for (const stop of stops) expect(stop()).toBeUndefined();
  });
});

describe('clipboard and library', () => {
  it('reads the clipboard as an empty text on any failure', async () => {
    const { layer } = desktop({ read_clipboard_text: failed('no clipboard') });
    await expect(layer.readClipboardText()).resolves.toBe('');
  });

  it('keeps the library in the shell’s file, or in browser storage', async () => {
    const { layer, bridge } = desktop({ read_library: ok(null) });
    await expect(layer.loadLibraryText()).resolves.toBeNull();
    await layer.storeLibraryText('{"format":"quorix-library"}');
    expect(bridge.calls[1]).toEqual({ name: 'write_library', args: { contents: '{"format":"quorix-library"}' } });
    removeFakeShell();
    resetShellConnection();
    const web = browser();
    await expect(web.loadLibraryText()).resolves.toBeNull();
    await web.storeLibraryText('lib');
    expect(window.localStorage.getItem(libraryStorageKey)).toBe('lib');
    await expect(web.loadLibraryText()).resolves.toBe('lib');
  });
});
