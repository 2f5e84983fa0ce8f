// The application services of a test page: the platform layer of the test's
// window (a plain browser unless a fake shell is installed), the document
// commands and a session kept in a storage of the test's own.
import { FigureCommands } from '../src/services/figure_commands';
import { createPlatformLayer } from '../src/bridge/platform_layer';
import { detectPlatform } from '../src/bridge/platform';
import { DocumentCommands } from '../src/services/document_commands';
import type { AppServices } from '../src/services/services';
import { SessionKeeper, type SessionStorage } from '../src/services/session';
import type { EditorStore } from '../src/engine/editor_store';
import { UpdateClient, type UpdateNative } from '../src/services/update_client';

/** Browser storage in memory; `full` makes every write fail as a full quota does. */
export class MemoryStorage implements SessionStorage {
  readonly items = new Map<string, string>();
  full = false;
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.full) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.items.set(key, value);
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
}

/** The services of a page over `store`, for the platform the window shows now. */
export function servicesFor(store: EditorStore, storage: SessionStorage = new MemoryStorage(), now?: () => number): AppServices {
  const platform = createPlatformLayer(window, detectPlatform(window));
  const session = new SessionKeeper(store, storage, now ? { now } : {});
  const updates = new UpdateClient({ supportsUpdates: false, native: noUpdateShell, engine: store.engine.updates, store, storage });
  return { platform, session, documents: new DocumentCommands(store, platform, session), figures: new FigureCommands(store, platform), updates };
}

/** The update commands of a page without a shell: every call fails. */
const noUpdateShell: UpdateNative = {
  getUpdateInfo: () => Promise.reject(new Error('no shell')),
  checkUpdate: () => Promise.reject(new Error('no shell')),
  downloadUpdate: () => Promise.reject(new Error('no shell')),
  installUpdate: () => Promise.reject(new Error('no shell')),
  takeHandoff: () => Promise.reject(new Error('no shell')),
  handoffDone: () => Promise.reject(new Error('no shell')),
  openDownloadPage: () => Promise.reject(new Error('no shell')),
};
