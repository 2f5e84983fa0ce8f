// The page's side of the editor store. The engine holds the state; the page
// runs one engine call per user event through `run`, then compares the
// fields' revisions with the ones it saw last and tells only the listeners of
// the fields that moved. Components read what they show from the engine when
// they render.
import type { EngineEditor, MeasureSource } from '@quorix-wasm/quorix_engine.js';
import type { Engine } from './engine';
import { readTheme, writeTheme, type Theme, type ThemeStorage } from './theme_preference';

/** The store's fields, as the engine names them. */
export const fieldNames = [
  'doc',
  'selection',
  'past',
  'future',
  'gesture',
  'savedDoc',
  'filePath',
  'fileName',
  'tool',
  'options',
  'view',
  'viewport',
  'hover',
  'ghost',
  'marquee',
  'lasso',
  'mergeHints',
  'placing',
  'editing',
  'badge',
  'theme',
  'leftOpen',
  'rightOpen',
  'leftTab',
  'paletteOpen',
  'shortcutsOpen',
  'toast',
] as const;
export type FieldName = (typeof fieldNames)[number];

type Listener = () => void;

/** How long notices stay, as the engine's own `showToast` answers. */
const infoToastMs = 2600;
const errorToastMs = 5200;

interface Subscription {
  /** Indices of the fields listened to; null for every field. */
  fields: readonly number[] | null;
  listener: Listener;
}

export interface EditorStoreOptions {
  /** Where the theme preference lives; absent or failing storage reads as "dark". */
  storage?: ThemeStorage | null | undefined;
  /** The label text measure; absent, the engine's fallback widths are used. */
  measure?: MeasureSource | undefined;
}

export class EditorStore {
  /** The engine editor, for reading. Changes go through `run`. */
  readonly editor: EngineEditor;
  /** The engine the editor belongs to, for its free functions. */
  readonly engine: Engine;
  private readonly storage: ThemeStorage | null;
  private seen: Float64Array;
  private readonly subscriptions = new Set<Subscription>();
  private toastTimer: ReturnType<typeof setTimeout> | undefined;
  /** The notice whose timer runs. */
  private timedToast = 0;
  private disposed = false;

  constructor(engine: Engine, options: EditorStoreOptions = {}) {
    const names = engine.fieldNames();
    if (names.length !== fieldNames.length || names.some((name, i) => name !== fieldNames[i]))
      throw new Error(`The engine's store fields are not the page's: ${names.join(', ')}.`);
    this.engine = engine;
    this.storage = options.storage ?? null;
    this.editor = engine.createEditor(readTheme(this.storage), options.measure);
    this.seen = this.editor.revisions().slice();
  }

  /** Runs engine calls that may change the state, then tells whom it concerns. */
  run<T>(action: (editor: EngineEditor) => T): T {
    if (this.disposed) throw new Error('The editor is closed.');
    try {
      return action(this.editor);
    } finally {
      this.publish();
    }
  }

  /** Listens to changes of the named fields (every field when null); answers the removal. */
  subscribe(fields: readonly FieldName[] | null, listener: Listener): () => void {
    const subscription: Subscription = {
      fields: fields ? fields.map((name) => fieldIndex(name)) : null,
      listener,
    };
    this.subscriptions.add(subscription);
    return () => {
      this.subscriptions.delete(subscription);
    };
  }

  /** The revision of a field as last published. */
  revision(field: FieldName): number {
    return this.seen[fieldIndex(field)] ?? 0;
  }

  /** Switches the theme and remembers it; a failing write is ignored. */
  setTheme(theme: Theme): void {
    this.run((editor) => editor.setTheme(theme));
    writeTheme(this.storage, theme);
  }

  /** Shows a notice and starts its timer, replacing the previous notice's timer. */
  showToast(text: string, tone: 'info' | 'error' = 'info'): void {
    const timer = this.run((editor) => editor.showToast(text, tone));
    this.timeToast(timer.id, timer.ms);
  }

  /**
   * Shows a notice that stays until `releaseToast` (or until another notice
   * replaces it); answers its id.
   */
  holdToast(text: string): number {
    const timer = this.run((editor) => editor.showToast(text, 'info'));
    this.timedToast = timer.id;
    clearTimeout(this.toastTimer);
    this.toastTimer = undefined;
    return timer.id;
  }

  /** Takes a held notice away, unless another notice has replaced it. */
  releaseToast(id: number): void {
    if (!this.disposed && this.timedToast === id && this.toastTimer === undefined) this.run((editor) => editor.expireToast(id));
  }

  private timeToast(id: number, ms: number): void {
    this.timedToast = id;
    clearTimeout(this.toastTimer);
    this.toastTimer = setTimeout(() => {
      this.toastTimer = undefined;
      if (!this.disposed) this.run((editor) => editor.expireToast(id));
    }, ms);
  }

  /** Frees the engine editor; the store answers nothing afterwards. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    clearTimeout(this.toastTimer);
    this.subscriptions.clear();
    this.editor.delete();
  }

  private publish(): void {
    if (this.disposed) return;
    const now = this.editor.revisions().slice();
    const before = this.seen;
    this.seen = now;
    let moved = false;
    for (let i = 0; i < now.length; i++) if (now[i] !== before[i]) moved = true;
    if (!moved) return;
    // A notice the engine showed by itself (a command's) gets its timer here.
    const toast = fieldIndex('toast');
    if (now[toast] !== before[toast]) {
      const shown = this.editor.toast();
      if (shown.shown && shown.id !== this.timedToast) this.timeToast(shown.id, shown.tone === 'error' ? errorToastMs : infoToastMs);
    }
    for (const subscription of [...this.subscriptions]) {
      if (!this.subscriptions.has(subscription)) continue;
      const fields = subscription.fields;
      if (fields === null || fields.some((i) => now[i] !== before[i])) subscription.listener();
    }
  }
}

function fieldIndex(name: FieldName): number {
  return fieldNames.indexOf(name);
}
