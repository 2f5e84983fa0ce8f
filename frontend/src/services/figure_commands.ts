// Export, copy and paste: figures, Molfiles and the selection go to files
// and the clipboard, and structures, fragments and documents come back. The
// engine makes every figure, payload and paste; here they are moved through
// the platform layer (the desktop shell, or the browser's downloads and
// clipboard) and the notices are shown.
import type { PlatformLayer } from '../bridge/platform_layer';
import { ChemCancelled } from '../chem/bridge';
import type { EditorStore } from '../engine/editor_store';
import { isTextField } from './text_field';
import { failureText, reportError } from './notices';
import { exportPng, type ExportBundle } from './figure_raster';

export type ExportFormat = 'pdf' | 'svg' | 'png' | 'mol' | 'smiles';
export type Background = 'transparent' | 'white';

/** The export options the popover and the copy commands share for the page's lifetime. */
export interface ExportDefaults {
  background: Background;
  scale: number;
}

/** The page clipboard's type for the copied fragment. */
export const fragmentMimeType = 'application/x-quorix-fragment';

/** Copies and pastes closer together than this are one key reported twice. */
export const clipboardRepeatMs = 300;

/**
 * What the cheminformatics library does for export, copy and paste (the
 * page's `Chemistry`). Its failures reject; a cancelled call rejects with
 * `ChemCancelled`, which ends the command quietly.
 */
export interface StructureChemistry {
  /** The Molfile of the scope, labels laid out by the library, named; null when the scope holds no atom. */
  molfileOfScope(name: string): Promise<string | null>;
  /**
   * The isomeric SMILES of the scope and the elements of the stereocentres
   * drawn with a wedge or hash that it leaves out; null when the scope holds
   * no atom.
   */
  exportedSmiles(): Promise<{ text: string; leftOut: string[] } | null>;
  /** Reads a pasted SMILES word and pastes it; false when the library cannot read it. */
  pasteSmiles(smiles: string): Promise<boolean>;
  /** Reads a pasted Molfile as opening reads it and pastes it. */
  pasteMolfile(text: string): Promise<void>;
}

/** The message when Molfile or SMILES work has no library to do it. */
const noChemistryMessage = 'The chemistry library is not available.';

const formatNames: Record<ExportFormat, string> = { pdf: 'PDF', svg: 'SVG', png: 'PNG', mol: 'MOL', smiles: 'SMILES' };
const copyWords: Record<ExportFormat, string> = { pdf: 'figure', svg: 'SVG', png: 'PNG', mol: 'Molfile', smiles: 'SMILES' };

/** “a”, “a” and “b”, or “a”, “b” and “c”. */
export function quoteList(names: readonly string[]): string {
  const quoted = names.map((name) => `“${name}”`);
  if (quoted.length <= 2) return quoted.join(' and ');
  return `${quoted.slice(0, -1).join(', ')} and ${quoted[quoted.length - 1]}`;
}

/**
 * The sentence added to SMILES notices when the SMILES leaves out the
 * configuration of stereocentres drawn with a wedge or hash (their elements
 * given, one entry per centre); `after` tells whether a sentence comes before.
 */
export function leftOutSentence(leftOut: readonly string[], after: boolean): string {
  if (leftOut.length === 0) return '';
  const counts = new Map<string, number>();
  for (const element of leftOut) counts.set(element, (counts.get(element) ?? 0) + 1);
  const kinds = [...counts].map(([element, n]) => (n === 1 ? element : `${n} ${element}`));
  const elements = kinds.length <= 2 ? kinds.join(' and ') : `${kinds.slice(0, -1).join(', ')} and ${kinds[kinds.length - 1]}`;
  const one = leftOut.length === 1;
  const sentence = one
    ? `The SMILES leaves out the configuration of 1 stereocentre (${elements}): Quorix cannot write it in SMILES.`
    : `The SMILES leaves out the configurations of ${leftOut.length} stereocentres (${elements}): Quorix cannot write them in SMILES.`;
  return `${after ? ' ' : '. '}${sentence}`;
}

/** The sentence added to Molfile and SMILES notices when labels are written as placeholders. */
export function placeholderSentence(unread: readonly string[]): string {
  if (unread.length === 0) return '';
  const one = unread.length === 1;
  return `. ${quoteList(unread)} ${one ? 'isn’t a group' : 'aren’t groups'} Quorix can read, so ${one ? 'it is' : 'they are'} written as a placeholder.`;
}

export interface FigureCommandOptions {
  /** A monotonic clock in milliseconds. */
  clock?: () => number;
  doc?: Document;
  /** True while an update is being installed: the clipboard is left alone. */
  isInstallingUpdate?: () => boolean;
  /** The library's part: Molfile and SMILES texts, pasted SMILES and Molfiles. */
  chemistry?: StructureChemistry;
}

export class FigureCommands {
  /** Background and PNG scale, shared with the export popover. */
  readonly exportDefaults: ExportDefaults = { background: 'transparent', scale: 3 };
  private lastCopy = Number.NEGATIVE_INFINITY;
  private lastPaste = Number.NEGATIVE_INFINITY;
  private readonly clock: () => number;
  private readonly doc: Document;

  constructor(
    private readonly store: EditorStore,
    private readonly platform: PlatformLayer,
    private readonly options: FigureCommandOptions = {},
  ) {
    this.clock = options.clock ?? (() => performance.now());
    this.doc = options.doc ?? document;
  }

  private get editor() {
    return this.store.editor;
  }

  /** The export bundle; with the figure record only for the desktop shell's PDF and clipboard. */
  private bundle(background: Background, title: string, figure = false): ExportBundle | null {
    const json = this.store.run((editor) => editor.exportBundle(background === 'white', title, figure));
    return json ? (JSON.parse(json) as ExportBundle) : null;
  }

  /** File ▸ Export and the popover's “Export…”. */
  async exportAs(format: ExportFormat, options: ExportDefaults = this.exportDefaults): Promise<void> {
    let leftOut: readonly string[] = [];
    try {
      if (this.documentIsEmpty()) {
        this.store.showToast('There is nothing to export yet.');
        return;
      }
      const name = this.editor.fileName() || 'Untitled';
      const ofSelection = this.hasSelection();
      let saved;
      if (format === 'pdf' || format === 'svg' || format === 'png') {
        if (format === 'pdf' && !this.platform.flags.hasNativeFigures) {
          this.store.showToast('PDF export needs the Quorix desktop app.');
          return;
        }
        const bundle = this.bundle(options.background, name, format === 'pdf');
        if (!bundle) return;
        if (format === 'pdf') {
          const pdf = await this.platform.renderFigurePdf(bundle.figure);
          saved = await this.platform.saveBinaryFile(
            { suggestedName: `${name}.pdf`, filters: [{ name: 'PDF Document', extensions: ['pdf'] }] },
            pdf,
            'application/pdf',
          );
        } else if (format === 'svg') {
          saved = await this.platform.saveTextFile(
            { suggestedName: `${name}.svg`, filters: [{ name: 'SVG Image', extensions: ['svg'] }] },
            this.editor.embedInSvg(bundle.svg, bundle.document),
            'image/svg+xml',
          );
        } else {
          const png = await exportPng(this.editor, bundle, options.scale, this.doc);
          saved = await this.platform.saveBinaryFile(
            { suggestedName: `${name}.png`, filters: [{ name: 'PNG Image', extensions: ['png'] }] },
            png,
            'image/png',
          );
        }
      } else {
        const made = await this.structureText(format, name);
        if (made === null) {
          this.store.showToast('There are no structures to export.');
          return;
        }
        leftOut = made.leftOut;
        const text = made.text;
        saved =
          format === 'mol'
            ? await this.platform.saveTextFile(
                { suggestedName: `${name}.mol`, filters: [{ name: 'MDL Molfile', extensions: ['mol'] }] },
                text,
                'chemical/x-mdl-molfile',
              )
            : await this.platform.saveTextFile(
                { suggestedName: `${name}.smi`, filters: [{ name: 'SMILES', extensions: ['smi'] }] },
                `${text}\t${name}\n`,
                'text/plain',
              );
      }
      if (!saved) return;
      this.store.showToast(`Exported ${formatNames[format]}${ofSelection ? ' of the selection' : ''}${this.structureNote(format, leftOut)}`);
    } catch (failure) {
      if (!(failure instanceof ChemCancelled)) reportError(this.store, 'Export failed', failure);
    }
  }

  /** Edit ▸ Copy as … and the popover's “Copy”. */
  async copyAs(kind: ExportFormat): Promise<void> {
    let leftOut: readonly string[] = [];
    try {
      if (this.documentIsEmpty()) return;
      if (kind === 'pdf') {
        if (!this.platform.flags.hasNativeFigures) {
          this.store.showToast('Copying a vector figure needs the Quorix desktop app.');
          return;
        }
        if (!(await this.copyFigureToClipboard())) return;
      } else if (kind === 'svg' || kind === 'png') {
        const bundle = this.bundle(this.exportDefaults.background, '');
        if (!bundle) return;
        if (kind === 'svg') await this.platform.writeClipboardText(this.editor.embedInSvg(bundle.svg, bundle.document));
        else await this.platform.writeClipboardPng(await exportPng(this.editor, bundle, this.exportDefaults.scale, this.doc), bundle.document);
      } else {
        const made = await this.structureText(kind, '');
        if (made === null) {
          this.store.showToast('Select a structure first.');
          return;
        }
        leftOut = made.leftOut;
        await this.platform.writeClipboardText(made.text);
      }
      this.store.showToast(`Copied ${copyWords[kind]}${this.structureNote(kind, leftOut)}`);
    } catch (failure) {
      if (!(failure instanceof ChemCancelled)) reportError(this.store, 'Couldn’t copy', failure);
    }
  }

  /** The PNG of an export bundle with its document, as base64. */
  pngOf(bundle: ExportBundle, scale: number): Promise<string> {
    return exportPng(this.editor, bundle, scale, this.doc);
  }

  /** A vector figure of the scope with a PNG on the desktop clipboard; false when nothing would be drawn. */
  async copyFigureToClipboard(): Promise<boolean> {
    const bundle = this.bundle(this.exportDefaults.background, '', true);
    if (!bundle) return false;
    let png: string | null = null;
    try {
      png = await exportPng(this.editor, bundle, this.exportDefaults.scale, this.doc);
    } catch {
      png = null; // the figure goes without its picture
    }
    await this.platform.copyFigure(bundle.figure, png);
    return true;
  }

  /** The page's copy and cut events. */
  onCopyEvent(event: ClipboardEvent, cut: boolean): void {
    if (this.leaveToPage(event)) return;
    if (this.platform.flags.isDesktop) {
      if (!this.hasSelection()) return;
      event.preventDefault();
      void this.runClipboard(cut ? 'cut' : 'copy');
      return;
    }
    const payload = this.store.run((editor) => editor.copySelection());
    if (!payload.fragment || !event.clipboardData) return;
    event.preventDefault();
    event.clipboardData.setData('text/plain', payload.text);
    try {
      event.clipboardData.setData(fragmentMimeType, payload.fragment);
    } catch {
      // A browser that refuses the second type still has the text.
    }
    if (cut) this.store.run((editor) => editor.deleteSelectionOrHover());
  }

  /** The page's paste event. */
  onPasteEvent(event: ClipboardEvent): void {
    if (this.leaveToPage(event)) return;
    if (this.platform.flags.isDesktop) {
      event.preventDefault();
      void this.runClipboard('paste');
      return;
    }
    const text = event.clipboardData?.getData('text/plain') ?? '';
    const fragment = event.clipboardData?.getData(fragmentMimeType) ?? '';
    if (!text && !fragment) return;
    event.preventDefault();
    if (this.allow('paste')) void this.pasteText(text, fragment);
  }

  /**
   * The desktop shell's copy, cut and paste (its keys and its menu report the
   * same press; the throttles make it act once). Every desktop gets the
   * figure with the document on its clipboard, so a cut keeps annotations.
   */
  async runClipboard(kind: 'copy' | 'cut' | 'paste'): Promise<void> {
    // Nothing reaches the clipboard or the drawing while an update installs.
    if (this.options.isInstallingUpdate?.()) return;
    try {
      if (kind === 'paste') {
        if (!this.allow('paste')) return;
        const document = await this.platform.pasteNativeDocument();
        if (document && this.store.run((editor) => editor.pasteDocumentText(document))) return;
        const text = await this.platform.readClipboardText();
        if (text) await this.pasteText(text, '');
        return;
      }
      if (!this.hasSelection() || !this.allow('copy')) return;
      const payload = this.store.run((editor) => editor.copySelection());
      if (!payload.fragment) return;
      const figure = this.platform.flags.hasNativeFigures && (await this.copyFigureToClipboard());
      if (!figure) await this.platform.writeClipboardText(payload.text);
      if (kind === 'cut') this.store.run((editor) => editor.deleteSelectionOrHover());
    } catch (failure) {
      reportError(this.store, kind === 'paste' ? 'Couldn’t paste' : 'Couldn’t copy', failure);
    }
  }

  /** Edit ▸ Duplicate. */
  duplicate(): void {
    this.store.run((editor) => editor.duplicateSelection());
  }

  /** Pastes a text: a figure's document, a fragment, a Molfile, SMILES or a text box. */
  async pasteText(text: string, fragment: string): Promise<void> {
    const outcome = this.store.run((editor) => editor.pasteText(text, fragment));
    if (outcome.kind === 'error') {
      reportError(this.store, 'Couldn’t paste', outcome.error);
      return;
    }
    if (outcome.kind === 'molfile') {
      await this.pasteMolfile(outcome.text, outcome.ownFallback);
      return;
    }
    if (outcome.kind !== 'smiles') return;
    try {
      if (this.options.chemistry && (await this.options.chemistry.pasteSmiles(outcome.text))) return;
    } catch {
      // Not read as SMILES: it becomes a text box.
    }
    this.store.run((editor) => editor.pasteTextBox(text));
  }

  // A Molfile that opening hands to the library (V3000, aromatic, or without
  // coordinates) is pasted the same way; a V2000 one as it stands when the
  // library fails.
  private async pasteMolfile(text: string, ownFallback: boolean): Promise<void> {
    try {
      if (!this.options.chemistry) throw new Error(noChemistryMessage);
      await this.options.chemistry.pasteMolfile(text);
    } catch (failure) {
      if (failure instanceof ChemCancelled) return;
      const refused = ownFallback ? this.store.run((editor) => editor.pasteMolfile(text)) : failureText(failure);
      if (refused) reportError(this.store, 'Couldn’t paste', refused);
    }
  }

  // The Molfile or SMILES of the scope from the library, with the
  // stereocentres the SMILES leaves out; null when it holds no atom.
  private async structureText(format: 'mol' | 'smiles', name: string): Promise<{ text: string; leftOut: string[] } | null> {
    const chemistry = this.options.chemistry;
    if (!chemistry) throw new Error(noChemistryMessage);
    if (format === 'smiles') return chemistry.exportedSmiles();
    const text = await chemistry.molfileOfScope(name);
    return text === null ? null : { text, leftOut: [] };
  }

  // What a Molfile or SMILES notice adds: placeholders, then stereocentres left out.
  private structureNote(format: ExportFormat, leftOut: readonly string[]): string {
    const placeholders = this.placeholderNote(format);
    return placeholders + leftOutSentence(leftOut, placeholders !== '');
  }

  private placeholderNote(format: ExportFormat): string {
    if (format !== 'mol' && format !== 'smiles') return '';
    return placeholderSentence(JSON.parse(this.editor.unreadLabels()) as string[]);
  }

  private documentIsEmpty(): boolean {
    this.store.run((editor) => editor.finishEditing());
    return this.editor.isDocumentEmpty();
  }

  private hasSelection(): boolean {
    return this.editor.hasSelection();
  }

  private leaveToPage(event: Event): boolean {
    if (this.options.isInstallingUpdate?.()) return true;
    return isTextField(event.target) || isTextField(this.doc.activeElement);
  }

  private allow(kind: 'copy' | 'paste'): boolean {
    const now = this.clock();
    const last = kind === 'copy' ? this.lastCopy : this.lastPaste;
    if (now - last < clipboardRepeatMs) return false;
    if (kind === 'copy') this.lastCopy = now;
    else this.lastPaste = now;
    return true;
  }
}
