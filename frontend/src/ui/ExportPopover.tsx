// The export popover: a preview of what an export would write, the figure's
// background and PNG size, and the Copy and Export buttons.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { useCommands } from '../services/commands';
import type { Background, ExportFormat } from '../services/figure_commands';
import { placeholderSentence } from '../services/figure_commands';
import { useServices } from '../services/services';
import { useChemistry } from '../chem/context';
import { useFields } from '../engine/store_hooks';
import { SegmentedControl, type SegmentOption } from './controls';
import { Icon } from './Icon';
import { joinClasses } from './join_classes';

interface Preview {
  svg: string;
  width: number;
  height: number;
}

const scales = [1, 2, 3, 4] as const;

export function ExportPopover({ onDone }: { onDone: () => void }) {
  const store = useFields(['doc', 'selection']);
  const commands = useCommands();
  const { platform, figures } = useServices();
  const chemistry = useChemistry();
  const pdf = platform.flags.hasNativeFigures;
  // SMILES comes with the cheminformatics bridge: offered once it runs the export.
  const smiles = commands.command('export.smiles') !== undefined;
  const [format, setFormat] = useState<ExportFormat>(pdf ? 'pdf' : 'svg');
  const [background, setBackground] = useState<Background>(figures.exportDefaults.background);
  const [scale, setScale] = useState<number>(figures.exportDefaults.scale);
  const [text, setText] = useState('');
  const editor = store.editor;
  const doc = store.revision('doc');
  const selection = store.revision('selection');
  const figure = format === 'pdf' || format === 'svg' || format === 'png';
  const hasAtoms = editor.scopeHasAtoms();
  const empty = editor.isDocumentEmpty() || (!figure && !hasAtoms);
  const selected = editor.hasSelection();

  const preview = useMemo<Preview | null>(() => {
    if (!figure) return null;
    const json = editor.exportPreview();
    return json ? (JSON.parse(json) as Preview) : null;
  }, [figure, doc, selection]);

  useEffect(() => {
    setText('');
    if (figure || !hasAtoms || !chemistry) return;
    // Asked for the drawing as it is now; an answer is shown only while the
    // format and the drawing are still those it was asked for (this effect's
    // cleanup cancels it otherwise). A failure leaves the text empty.
    const asked = new AbortController();
    const made = format === 'mol' ? chemistry.molfileOfScope('', asked.signal) : chemistry.smilesOfScope(asked.signal);
    made.then(
      (answer) => {
        if (!asked.signal.aborted) setText(answer ?? '');
      },
      () => undefined,
    );
    return () => asked.abort();
  }, [format, doc, selection, chemistry]);

  const unread = useMemo(() => (figure || empty ? [] : (JSON.parse(editor.unreadLabels()) as string[])), [figure, empty, doc, selection]);

  const formats: SegmentOption<ExportFormat>[] = [
    ...(pdf ? [{ value: 'pdf' as const, label: 'PDF' }] : []),
    { value: 'svg', label: 'SVG' },
    { value: 'png', label: 'PNG' },
    { value: 'mol', label: 'Molfile' },
    ...(smiles ? [{ value: 'smiles' as const, label: 'SMILES' }] : []),
  ];

  const chooseBackground = (value: Background) => {
    setBackground(value);
    figures.exportDefaults.background = value;
  };
  const chooseScale = (value: number) => {
    setScale(value);
    figures.exportDefaults.scale = value;
  };

  const raster = preview && format === 'png' && !empty ? editor.rasterSize(preview.width, preview.height, scale) : null;

  return (
    <div class="export">
      <SegmentedControl options={formats} value={format} onChange={setFormat} />
      <div class={joinClasses('export-preview', figure && (background === 'white' ? 'white' : 'checker'))}>
        {empty ? (
          <span class="export-empty">Nothing to export yet</span>
        ) : figure ? (
          preview ? (
            <img alt="" src={`data:image/svg+xml;charset=utf-8,${encodeURIComponent(preview.svg)}`} />
          ) : (
            <span class="export-empty">…</span>
          )
        ) : (
          <pre>{text || '…'}</pre>
        )}
      </div>
      {!figure && !empty && unread.length > 0 && (
        <div class="notice warn export-note">
          <Icon name="warning" size={15} />
          <span>{placeholderSentence(unread).slice(2).replace(/placeholder\.$/, 'placeholder (*).')}</span>
        </div>
      )}
      {figure && (
        <div class="export-options">
          <div class="export-option">
            <span>Background</span>
            <SegmentedControl
              compact
              options={[
                { value: 'transparent', label: 'Clear' },
                { value: 'white', label: 'White' },
              ]}
              value={background}
              onChange={chooseBackground}
            />
          </div>
          {format === 'png' && (
            <div class="export-option">
              <span>Size</span>
              <SegmentedControl compact options={scales.map((value) => ({ value, label: `${value}×` }))} value={scale} onChange={chooseScale} />
            </div>
          )}
        </div>
      )}
      <div class="export-foot">
        <div class="export-scope">
          <span>{selected ? 'Selection only' : 'Whole document'}</span>
          {raster && (
            <span>
              {raster.width} × {raster.height} px{raster.lowered ? ' (size lowered to fit 8,192 px)' : ''}
            </span>
          )}
        </div>
        <button type="button" class="button" disabled={empty} onClick={() => void figures.copyAs(format)}>
          Copy
        </button>
        <button
          type="button"
          class="button primary"
          disabled={empty}
          onClick={() => {
            onDone();
            void figures.exportAs(format, { background, scale });
          }}
        >
          Export…
        </button>
      </div>
    </div>
  );
}
