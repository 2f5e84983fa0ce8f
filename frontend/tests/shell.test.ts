// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { invokeNative, listenNative, resetShellConnection } from '../src/bridge/shell';
import { installFakeShell, removeFakeShell } from './fake_shell';

afterEach(() => {
  removeFakeShell();
  resetShellConnection();
});

describe('native calls', () => {
  it('sends the named arguments as one JSON object and resolves with the value', async () => {
    const bridge = installFakeShell();
    bridge.respond = () => ({ ok: true, value: ['a.mol'] });
    await expect(invokeNative('take_pending_open')).resolves.toEqual(['a.mol']);
    await invokeNative('write_text_file', { path: '/tmp/x', contents: 'é' });
    expect(bridge.calls).toEqual([
      { name: 'take_pending_open', args: {} },
      { name: 'write_text_file', args: { path: '/tmp/x', contents: 'é' } },
    ]);
  });

  it.each([
    ['a sentence', 'Couldn’t open the download page: no opener.'],
    ['an update failure record', { kind: 'offline', detail: 'no network' }],
  ])('rejects with the error value unchanged: %s', async (_name, error) => {
    installFakeShell().respond = () => ({ ok: false, error });
    await expect(invokeNative('open_download_page')).rejects.toEqual(error);
  });

  it('rejects when the shell answers something unreadable', async () => {
    installFakeShell().respond = () => 'not json';
    await expect(invokeNative('x')).rejects.toBe('The desktop shell answered something unreadable: not json');
  });

  it('waits for the completion of a long command', async () => {
    const bridge = installFakeShell();
    bridge.respond = () => ({ pending: 7 });
    const call = invokeNative('update_check');
    await new Promise((resolve) => setTimeout(resolve, 0));
    bridge.completed.emit(8, JSON.stringify({ ok: true, value: 'other request' }));
    bridge.completed.emit(7, JSON.stringify({ ok: false, error: { kind: 'feed', detail: 'bad' } }));
    await expect(call).rejects.toEqual({ kind: 'feed', detail: 'bad' });
  });

  it('keeps a completion that arrives before the call was answered', async () => {
    const bridge = installFakeShell();
    bridge.respond = () => {
      bridge.completed.emit(3, JSON.stringify({ ok: true, value: { version: '0.4.0' } }));
      return { pending: 3 };
    };
    await expect(invokeNative('update_check')).resolves.toEqual({ version: '0.4.0' });
  });

  it('refuses outside the desktop shell', async () => {
    await expect(invokeNative('open_download_page')).rejects.toThrow('The desktop shell is not available.');
  });
});

describe('native events', () => {
  it('delivers each event to the listeners of its name until they stop', async () => {
    const bridge = installFakeShell();
    const menu: unknown[] = [];
    const files: unknown[] = [];
    const stopMenu = await listenNative('menu', (payload) => menu.push(payload));
    await listenNative('open-files', (payload) => files.push(payload));
    bridge.event.emit('menu', '"edit.undo"');
    bridge.event.emit('open-files', 'null');
    stopMenu();
    bridge.event.emit('menu', '"edit.redo"');
    expect(menu).toEqual(['edit.undo']);
    expect(files).toEqual([null]);
  });
});
