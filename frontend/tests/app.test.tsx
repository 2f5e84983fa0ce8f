// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CrashBoundary } from '../src/app/CrashBoundary';
import { startPage } from '../src/app/start';
import { engineBinary } from './engine_fixture';

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

function freshRoot(): HTMLElement {
  const root = document.createElement('div');
  root.id = 'root';
  document.body.append(root);
  return root;
}

describe('page start', () => {
  it('marks a plain browser as "web" and shows the empty editor frame once the engine answered', async () => {
    const root = freshRoot();
    const engine = await startPage(root, { wasmBinary: engineBinary() });
    expect(document.documentElement.dataset['platform']).toBe('web');
    expect(engine?.version()).toBe('0.3.1');
    expect(document.documentElement.dataset['engine']).toBe('0.3.1');
    expect(root.querySelector('.app > .canvas')).not.toBeNull();
  });

  it('shows the crash screen when the engine cannot start', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const root = freshRoot();
    const engine = await startPage(root, { wasmBinary: new Uint8Array([0, 1, 2, 3]) });
    expect(engine).toBeNull();
    expect(root.querySelector('.crash h1')?.textContent).toBe('Something went wrong.');
    expect(root.querySelector('.app')).toBeNull();
  });
});

describe('stacking', () => {
  it('lays the update sheet above the palette and the shortcuts sheet', async () => {
    window.quorixTest = {};
    try {
      const root = freshRoot();
      await startPage(root, { wasmBinary: engineBinary() });
      const { chemistry, services } = window.quorixTest;
      await act(async () => {
        chemistry!.run((s) => {
          s.setPaletteOpen(true);
          s.setShortcutsOpen(true);
        });
        services!.updates.setState({ open: true });
      });
      // The three share one layer, so the later in the tree lies above.
      const overlays = () =>
        [...root.querySelectorAll('.app > .palette-backdrop, .app > .sheet-backdrop')].map((overlay) =>
          overlay.querySelector('.sheet.update') ? 'update' : overlay.className,
        );
      await vi.waitFor(() => expect(overlays()).toEqual(['palette-backdrop', 'sheet-backdrop', 'update']));
    } finally {
      delete window.quorixTest;
    }
  });
});

describe('crash boundary', () => {
  it('replaces the window content by the crash screen with the message', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    function Broken(): never {
      throw new Error('scene exploded');
    }
    const root = freshRoot();
    act(() => {
      render(
        <CrashBoundary>
          <Broken />
        </CrashBoundary>,
        root,
      );
    });
    expect(root.querySelector('.crash pre')?.textContent).toBe('scene exploded');
    expect(root.querySelector('.crash p')?.textContent).toBe('Your drawing was saved a moment ago. Quorix will offer to reopen it.');
    expect(root.querySelector('.crash button')?.textContent).toBe('Reload Quorix');
    expect(logged.mock.calls[0]?.[0]).toBe('Quorix crashed');
  });
});
