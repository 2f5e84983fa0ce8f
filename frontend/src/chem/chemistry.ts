// The page's chemistry: the engine's structures (SMILES cache, templates,
// library, palette, jobs) joined to the library's worker through the bridge,
// and the commands that wait for it. The engine decides what a structure
// becomes; here records are carried to the worker and back, and every wait
// can be cancelled without leaving half an edit behind: an answer reaches the
// drawing only through the engine, which drops it when the drawing changed.
import type { EngineStructures, ThumbnailRecord } from '@quorix-wasm/quorix_engine.js';
import type { OpenedFile } from '../bridge/files';
import type { PlatformLayer } from '../bridge/platform_layer';
import type { EditorStore } from '../engine/editor_store';
import type { Engine } from '../engine/engine';
import { ChemBridge, ChemCancelled, ChemFailure } from './bridge';
import type { PropertySummary } from './ocl_core.js';

export type SmilesState = 'ready' | 'failed' | 'unknown';

/** A notice the engine answered. */
interface Notice {
  notice?: string;
  tone?: 'info' | 'error';
  dropped?: boolean;
}

interface ParseJob {
  smiles: string;
  group: string;
  promise: Promise<SmilesState>;
  resolve: (state: SmilesState) => void;
}

/** Parses between which the page gets a turn of its own. */
const parseBurst = 5;

/** What the warm-up reads and draws on the page's side: rings, labels, a charge. */
const warmUpSmiles = 'C[N+](C)(C)CC1=CC=C(O)C=C1';

/** How long work that waits for the library runs before the page says so. */
export const busyNoticeMs = 1000;

export class Chemistry {
  readonly structures: EngineStructures;
  private readonly listeners = new Set<() => void>();
  private seen = 0;
  private readonly parses = new Map<string, ParseJob>();
  private readonly parseQueue: ParseJob[] = [];
  private parsing = false;
  /** Parses started so far. */
  parseCount = 0;
  private libraryWrites: Promise<void> = Promise.resolve();
  private readonly work = new Set<AbortController>();

  constructor(
    engine: Engine,
    private readonly store: EditorStore,
    readonly bridge: ChemBridge,
    private readonly platform: PlatformLayer,
  ) {
    this.structures = engine.createStructures(store.editor);
    this.seen = this.structures.revision();
  }

  /** Runs engine calls of the structures, then tells the store's and this object's listeners. */
  run<T>(action: (structures: EngineStructures) => T): T {
    try {
      return this.store.run(() => action(this.structures));
    } finally {
      const now = this.structures.revision();
      if (now !== this.seen) {
        this.seen = now;
        for (const listener of [...this.listeners]) listener();
      }
    }
  }

  /** Listens to changes of what the palette and the library show. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  dispose(): void {
    this.cancelWork();
    this.bridge.dispose();
    this.structures.delete();
  }

  /**
   * Loads the library in its worker and runs it once ahead of use, then
   * reads one SMILES with rings and labels through the engine and draws its
   * thumbnail, so that the engine's code for a structure (compiled on its
   * first call) is ready too. A failure waits for the first real use.
   */
  warmUp(): Promise<void> {
    return this.bridge
      .warmUp()
      .then(() => this.parseSmiles(warmUpSmiles, 'warm-up'))
      .then((state) => {
        if (state === 'ready') this.smilesThumbnail(warmUpSmiles, false);
      })
      .then(() => undefined, () => undefined);
  }

  /** The user's cancel: every call that waits for the library ends, and nothing is applied. */
  cancelWork(): void {
    for (const controller of [...this.work]) controller.abort();
  }

  // --- SMILES read once, one at a time -------------------------------------------

  smilesState(smiles: string): SmilesState {
    return this.structures.smilesState(smiles);
  }

  /**
   * Reads a SMILES through the cache: a text read before answers at once,
   * one being read shares that parse, and others wait their turn. Answers
   * "unknown" when the library could not be loaded (nothing is remembered, so
   * the next request tries again) or when the parse was dropped. `first`: a
   * structure the chemist is waiting for (placed, pasted), read before the
   * thumbnails that wait.
   */
  parseSmiles(smiles: string, group = 'structures', first = false): Promise<SmilesState> {
    const known = this.smilesState(smiles);
    if (known !== 'unknown') return Promise.resolve(known);
    const pending = this.parses.get(smiles);
    if (pending) {
      const waiting = this.parseQueue.indexOf(pending);
      if (first && waiting > 0) this.parseQueue.unshift(...this.parseQueue.splice(waiting, 1));
      return pending.promise;
    }
    let resolve: (state: SmilesState) => void = () => {};
    const promise = new Promise<SmilesState>((r) => (resolve = r));
    const job: ParseJob = { smiles, group, promise, resolve };
    this.parses.set(smiles, job);
    if (first) this.parseQueue.unshift(job);
    else this.parseQueue.push(job);
    void this.drain();
    return promise;
  }

  /** Drops the parses of a group that have not started, except the one kept (a newer query). */
  dropPending(group: string, keep?: string): void {
    for (const job of [...this.parseQueue]) {
      if (job.group !== group || job.smiles === keep) continue;
      this.parseQueue.splice(this.parseQueue.indexOf(job), 1);
      this.parses.delete(job.smiles);
      job.resolve('unknown');
    }
  }

  smilesThumbnail(smiles: string, dark: boolean): ThumbnailRecord {
    return this.structures.smilesThumbnail(smiles, dark);
  }

  private async drain(): Promise<void> {
    if (this.parsing) return;
    this.parsing = true;
    try {
      for (let job = this.parseQueue.shift(); job; job = this.parseQueue.shift()) {
        this.parseCount++;
        if (this.parseCount % parseBurst === 0) await new Promise((r) => setTimeout(r, 0));
        let state: SmilesState = 'unknown';
        try {
          const reading = this.run((s) => s.smilesReading(job.smiles));
          const record = JSON.stringify(await this.bridge.call('smilesToRecord', [job.smiles, reading]));
          state = this.run((s) => s.putSmilesRecord(job.smiles, record));
        } catch (failure) {
          // Only the library's own refusal is remembered; a failed load is not.
          if (failure instanceof ChemFailure && failure.kind === 'chemistry') {
            this.run((s) => s.putSmilesFailure(job.smiles));
            state = 'failed';
          }
        }
        this.parses.delete(job.smiles);
        job.resolve(state);
      }
    } finally {
      this.parsing = false;
    }
  }

  // --- Opening SMILES and Molfiles that need the library ------------------------------

  /**
   * Opens a file through the library when it needs it: answers null when it
   * does not (the engine reads it alone), else the reason it cannot be opened
   * ("" when it opened or the user cancelled) and the notice to show once it
   * opened ("" for none).
   */
  async openStructure(file: OpenedFile): Promise<{ refused: string; notice: string } | null> {
    const request = this.structures.openRequest(file.name, file.text, file.picture === true);
    if (!request) return null;
    const { kind, text, ownReading, refusal, notice, reading } = JSON.parse(request) as {
      kind: string;
      text: string;
      ownReading: boolean;
      refusal: string;
      notice: string;
      reading: string;
    };
    try {
      const record = await this.withWork(
        (signal) =>
          this.bridge.call<object>(kind === 'smiles' ? 'smilesToRecord' : 'molfileToRecord', kind === 'smiles' ? [text, reading] : [text], { signal, channel: 'open' }),
        false,
        undefined,
        'Reading structure…',
      );
      // The engine tells the opening's notice with what the layout could not keep, in one.
      const refused = this.run((s) => s.openRecord(file.name, kind, JSON.stringify({ ...record, notice })));
      return { refused, notice: '' };
    } catch (failure) {
      if (failure instanceof ChemCancelled) return { refused: '', notice: '' };
      // A V2000 Molfile is read as it stands when the library fails (one with
      // 3-D coordinates is then refused, with the reason).
      if (ownReading) return null;
      // The library refused the text itself (not its own start).
      if (refusal && failure instanceof ChemFailure && failure.kind === 'chemistry') {
        // Aromatic rings without a Kekulé structure are refused with that reason.
        const aromatic = reading ? ((JSON.parse(reading) as { refusal?: string }).refusal ?? '') : '';
        return { refused: failure.message === aromatic ? aromatic : refusal, notice: '' };
      }
      throw failure;
    }
  }

  // --- Commands ----------------------------------------------------------------------

  /** Clean Up Structure. */
  async cleanUp(): Promise<void> {
    const begun = JSON.parse(this.run((s) => s.beginCleanUp())) as { ticket: number; records: string[] };
    if (!begun.ticket) return;
    try {
      const answers = await this.withWork(
        (signal) => Promise.all(begun.records.map((record) => this.layout(record, signal, true))),
        true,
        undefined,
        'Cleaning up…',
      );
      this.show(this.run((s) => s.finishCleanUp(begun.ticket, JSON.stringify(answers))));
    } catch (failure) {
      this.run((s) => s.dropJob(begun.ticket));
      if (failure instanceof ChemCancelled) return;
      this.store.showToast(`Couldn’t clean up: ${failure instanceof Error ? failure.message : String(failure)}`, 'error');
    }
  }

  /** Expand Labels: laid out by the library when it can, else fanned out as expanded. */
  async expandLabels(): Promise<void> {
    const begun = JSON.parse(this.run((s) => s.beginExpandLabels())) as { ticket?: number; records?: string[] } & Notice;
    if (begun.notice !== undefined || !begun.ticket) {
      this.show(JSON.stringify(begun));
      return;
    }
    const ticket = begun.ticket;
    try {
      const answers = await this.withWork(
        (signal) => Promise.all((begun.records ?? []).map((record) => this.layout(record, signal, false))),
        true,
        undefined,
        'Laying out the labels…',
      );
      this.show(this.run((s) => s.finishExpandLabels(ticket, JSON.stringify(answers))));
    } catch (failure) {
      this.run((s) => s.dropJob(ticket));
      if (failure instanceof ChemCancelled) return;
      this.store.showToast(`Couldn’t expand the label: ${failure instanceof Error ? failure.message : String(failure)}`, 'error');
    }
  }

  /** Reads a SMILES (once) and places the structure in the free canvas area, selected. */
  async placeSmiles(smiles: string): Promise<void> {
    if ((await this.parseSmiles(smiles, 'structures', true)) === 'ready') this.run((s) => s.placeSmiles(smiles));
  }

  /**
   * Reads a template's SMILES (once) and starts placing it on the canvas's
   * next click; a SMILES that cannot be read gives the error notice. Answers
   * whether placing started.
   */
  async placeTemplate(smiles: string, name: string): Promise<boolean> {
    await this.parseSmiles(smiles, 'structures', true);
    const failure = this.run((s) => s.placeTemplate(smiles, name));
    if (failure) this.store.showToast(failure, 'error');
    return !failure;
  }

  /**
   * A pasted SMILES word: read by the library, then pasted at the paste
   * point. False when the library cannot read it (the text is then pasted
   * as text).
   */
  async pasteSmiles(smiles: string): Promise<boolean> {
    try {
      if ((await this.parseSmiles(smiles, 'structures', true)) !== 'ready') return false;
    } catch {
      return false;
    }
    return this.run((s) => s.pasteSmiles(smiles));
  }

  /**
   * The isomeric SMILES of the scope (labels expanded) for the export
   * popover's preview, cancelled by its signal; null when it holds no atom.
   */
  async smilesOfScope(signal: AbortSignal): Promise<string | null> {
    const record = this.run((s) => s.smilesRecord());
    if (!record) return null;
    return this.withWork((work) => this.bridge.call<string>('recordToSmiles', [record], { signal: work }), false, signal);
  }

  /**
   * The isomeric SMILES of the scope for Export and Copy, and the elements of
   * the stereocentres drawn with a wedge or hash that it leaves out; null
   * when it holds no atom. A newer request cancels this one.
   */
  async exportedSmiles(): Promise<{ text: string; leftOut: string[] } | null> {
    const record = this.run((s) => s.smilesRecord());
    if (!record) return null;
    const written = await this.withWork(
      (work) => this.bridge.call<{ smiles: string; leftOut: string[] }>('recordSmiles', [record], { signal: work, channel: 'smiles-out' }),
      false,
      undefined,
      'Writing SMILES…',
    );
    return { text: written.smiles, leftOut: written.leftOut };
  }

  /**
   * The Molfile of the scope as it is now, named `name`, its expanded labels
   * laid out by the library (the plain expansion stands where the library
   * cannot); null when the scope holds no atom. Rejects with the writer's
   * reason when the structure does not fit a Molfile.
   */
  async molfileOfScope(name: string, signal?: AbortSignal): Promise<string | null> {
    const begun = JSON.parse(this.run((s) => s.beginMolfileExport())) as { ticket: number; records: string[] };
    if (!begun.ticket) return null;
    let answers: (string | null)[];
    try {
      answers = await this.withWork((work) => Promise.all(begun.records.map((record) => this.layout(record, work, false))), false, signal, signal ? '' : 'Writing the molfile…');
    } catch (failure) {
      this.run((s) => s.dropJob(begun.ticket));
      throw failure;
    }
    const written = JSON.parse(this.run((s) => s.finishMolfileExport(begun.ticket, name, JSON.stringify(answers)))) as { text?: string; error?: string };
    if (written.text === undefined) throw new Error(written.error ?? 'The molfile could not be written.');
    return written.text;
  }

  /**
   * A pasted Molfile read by the library, as opening reads it (V3000,
   * aromatic bonds, atoms without coordinates), and pasted at the paste
   * point. Rejects with the library's or the reader's reason.
   */
  async pasteMolfile(text: string): Promise<void> {
    const record = await this.withWork((signal) => this.bridge.call<object>('molfileToRecord', [text], { signal }));
    const refused = this.run((s) => s.pasteRecord(JSON.stringify(record)));
    if (refused) throw new Error(refused);
  }

  /** Molecular properties of the scope; null when there is no atom or the library refuses. */
  async properties(): Promise<PropertySummary | null> {
    const record = this.structures.propertiesRecord();
    if (!record) return null;
    try {
      return await this.bridge.call<PropertySummary>('recordProperties', [record], { channel: 'properties' });
    } catch (failure) {
      if (failure instanceof ChemFailure && failure.kind === 'chemistry') return null;
      throw failure;
    }
  }

  // --- The structure library ---------------------------------------------------------

  /** Reads the library once at start; a failure leaves it unloaded, so nothing overwrites it. */
  async loadLibrary(): Promise<void> {
    try {
      const text = await this.platform.loadLibraryText();
      this.run((s) => s.libraryLoaded(text ?? '', text !== null));
    } catch (failure) {
      this.run((s) => s.libraryFailed(failure instanceof Error ? failure.message : String(failure)));
    }
  }

  /** Save to Library. */
  saveToLibrary(): void {
    const answer = JSON.parse(this.run((s) => s.saveSelectionToLibrary(Date.now(), Math.random()))) as Notice & { write?: string };
    if (answer.notice !== undefined) this.store.showToast(answer.notice, answer.tone ?? 'info');
    if (answer.write) this.writeLibrary(answer.write);
  }

  renameLibraryItem(id: string, text: string): void {
    this.writeLibrary(this.run((s) => s.renameLibraryItem(id, text)));
  }

  deleteLibraryItem(id: string): void {
    this.writeLibrary(this.run((s) => s.deleteLibraryItem(id)));
  }

  /** Deletes a saved structure once the user confirmed it; answers whether it was deleted. */
  async deleteLibraryItemAfterAsking(id: string, name: string): Promise<boolean> {
    const sure = await this.platform.confirmDialog(`“${name}” will be removed from your structures. This can’t be undone.`, {
      title: 'Delete this structure?',
      okLabel: 'Delete',
    });
    if (sure) this.deleteLibraryItem(id);
    return sure;
  }

  /** "Start a new collection" after an unreadable library. */
  resetLibrary(): void {
    this.writeLibrary(this.run((s) => s.libraryReset()));
  }

  /** Resolves once every write asked for so far has finished. */
  libraryWritten(): Promise<void> {
    return this.libraryWrites;
  }

  // Writes go one after another, each with the whole text made when it was asked for.
  private writeLibrary(text: string): void {
    if (!text) return;
    this.libraryWrites = this.libraryWrites
      .then(() => this.platform.storeLibraryText(text))
      .catch((failure: unknown) => {
        this.store.showToast(`Couldn’t save your structures: ${failure instanceof Error ? failure.message : String(failure)}`, 'error');
      });
  }

  // --- Helpers -----------------------------------------------------------------------

  // One molecule laid out; a refusal of the library skips that molecule.
  // Clean-up passes on a failed load; label expansion keeps its fan layout.
  private async layout(record: string, signal: AbortSignal, loadFails: boolean): Promise<string | null> {
    try {
      return await this.bridge.call<string>('layoutRecord', [record], { signal });
    } catch (failure) {
      if (failure instanceof ChemFailure && (failure.kind === 'chemistry' || !loadFails)) return null;
      throw failure;
    }
  }

  /**
   * Runs work that waits for the library under a signal that the user's
   * cancel aborts, and the caller's own signal, and, when `tiedToDocument`,
   * any change of the drawing. Work that takes longer than `busyNoticeMs`
   * says so while it lasts with `busy` (none when empty), and how to cancel it.
   */
  private async withWork<T>(work: (signal: AbortSignal) => Promise<T>, tiedToDocument = false, outer?: AbortSignal, busy = ''): Promise<T> {
    const controller = new AbortController();
    this.work.add(controller);
    const unsubscribe = tiedToDocument ? this.store.subscribe(['doc'], () => controller.abort()) : () => {};
    const abort = () => controller.abort();
    if (outer?.aborted) controller.abort();
    outer?.addEventListener('abort', abort, { once: true });
    let held = 0;
    const timer = busy ? setTimeout(() => (held = this.store.holdToast(`${busy} Press Esc to cancel.`)), busyNoticeMs) : undefined;
    try {
      const result = await work(controller.signal);
      if (controller.signal.aborted) throw new ChemCancelled();
      return result;
    } finally {
      clearTimeout(timer);
      if (held) this.store.releaseToast(held);
      unsubscribe();
      outer?.removeEventListener('abort', abort);
      this.work.delete(controller);
    }
  }

  private show(answer: string): void {
    const notice = JSON.parse(answer) as Notice;
    if (notice.dropped || notice.notice === undefined) return;
    this.store.showToast(notice.notice, notice.tone ?? 'info');
  }
}

/** The export and copy commands, which the chemistry lends SMILES. */
export interface ExportCommands {
  exportAs(format: 'smiles'): Promise<void>;
  copyAs(kind: 'smiles'): Promise<void>;
}

/**
 * The commands of the chemistry: those that wait for the library, the
 * library's, and the structure, palette and sheet commands the engine runs.
 * SMILES export and copy run as the other formats do, through `figures`.
 */
export function chemistryCommands(chemistry: Chemistry, figures: ExportCommands): Record<string, () => unknown> {
  const engineRun: Record<string, () => unknown> = {};
  for (const id of JSON.parse(chemistry.structures.commandIds()) as string[]) {
    engineRun[id] = () => {
      const failure = chemistry.run((s) => s.runCommand(id));
      if (failure) throw new Error(failure);
    };
  }
  return {
    ...engineRun,
    'structure.cleanUp': () => chemistry.cleanUp(),
    'structure.expandLabels': () => chemistry.expandLabels(),
    'export.smiles': () => figures.exportAs('smiles'),
    'copy.smiles': () => figures.copyAs('smiles'),
    'library.save': () => chemistry.saveToLibrary(),
  };
}
