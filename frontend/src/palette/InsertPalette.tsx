// The insert palette (⌘K): one field that finds templates, saved structures
// and commands by name, and reads a typed SMILES. The engine makes the list;
// this view shows it, keeps the highlighted row, and waits for the SMILES.
import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useCommands } from '../services/commands';
import type { Chemistry } from '../chem/chemistry';
import { useChemistry, useSmilesState, useStructuresRevision, type ThumbContent } from '../chem/context';
import { useFields } from '../engine/store_hooks';
import { FormulaText, type FormulaRecord } from '../ui/FormulaText';
import { Icon } from '../ui/Icon';
import { joinClasses } from '../ui/join_classes';
import { StructureThumb } from './StructureThumb';

/** One row of the palette, as the engine lists it. */
export interface PaletteEntry {
  key: string;
  kind: 'smiles' | 'saved' | 'template' | 'command';
  title: string;
  subtitle: string;
  keys?: string;
  smiles?: string;
  id?: string;
  formula?: FormulaRecord;
  weight?: string;
}

export interface PaletteList {
  candidate: string;
  candidateState: '' | 'pending' | 'failed' | 'ready';
  heading: string;
  entries: PaletteEntry[];
  note: string;
}

/** The palette's parses: a newer query drops the older ones still waiting. */
const paletteGroup = 'palette';

/** Shows the palette while the store says it is open. */
export function PaletteHost() {
  useFields(['paletteOpen']);
  const chemistry = useChemistry();
  if (!chemistry?.structures.paletteOpen()) return null;
  return <InsertPalette chemistry={chemistry} />;
}

export function InsertPalette({ chemistry }: { chemistry: Chemistry }) {
  const store = useFields(['theme']);
  const commands = useCommands();
  const revision = useStructuresRevision(chemistry);
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const dark = store.editor.theme() === 'dark';

  const trimmed = query.trim();
  // Made again whenever the query or the structures (a parse, the library) changed.
  const palette = useMemo(() => JSON.parse(chemistry.structures.paletteJson(trimmed)) as PaletteList, [chemistry, trimmed, revision]);
  // Reading the typed SMILES: the palette redraws when its parse ends.
  useSmilesState(chemistry, palette.candidate || null, paletteGroup);
  const count = palette.entries.length;

  useEffect(() => {
    chemistry.dropPending(paletteGroup, palette.candidate || undefined);
  }, [chemistry, palette.candidate]);
  // Closing the palette drops the readings of its queries still waiting.
  useEffect(() => () => chemistry.dropPending(paletteGroup), [chemistry]);
  useEffect(() => setActive(0), [trimmed, count]);
  // Focused before the next frame, so that no key typed right after ⌘K is lost.
  useLayoutEffect(() => input.current?.focus(), []);
  useLayoutEffect(() => {
    list.current?.querySelector('.palette-item.on')?.scrollIntoView({ block: 'nearest' });
  }, [active, trimmed]);

  const close = () => chemistry.run((s) => s.setPaletteOpen(false));
  const choose = async (entry: PaletteEntry | undefined) => {
    if (!entry) return;
    close();
    if (entry.kind === 'command' && entry.id) {
      commands.run(entry.id);
      return;
    }
    if (entry.kind === 'saved' && entry.id) {
      const item = entry.id;
      chemistry.run((s) => s.insertLibraryItem(item));
      return;
    }
    const smiles = entry.smiles;
    if (!smiles) return;
    await chemistry.placeSmiles(smiles);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setActive((i) => Math.min(i + 1, Math.max(count - 1, 0)));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setActive((i) => Math.max(i - 1, 0));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      void choose(palette.entries[active]);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  };

  return (
    <div class="palette-backdrop" onPointerDown={close}>
      <div class="palette" role="dialog" aria-label="Insert structure or run a command" onPointerDown={(event) => event.stopPropagation()}>
        <div class="palette-input">
          <Icon name="search" size={18} />
          <input
            ref={input}
            value={query}
            placeholder="Type a name, a SMILES string, or a command"
            spellcheck={false}
            autocapitalize="off"
            autocomplete="off"
            {...{ autocorrect: 'off' }}
            onInput={(event) => setQuery((event.currentTarget as HTMLInputElement).value)}
            onKeyDown={onKeyDown}
          />
          <span class="kbd">esc</span>
        </div>
        <div class="palette-list" ref={list}>
          {palette.heading ? <div class="palette-heading">{palette.heading}</div> : null}
          {palette.entries.map((entry, i) => (
            <button
              type="button"
              key={entry.key}
              class={joinClasses('palette-item', `is-${entry.kind}`, i === active && 'on')}
              onPointerMove={() => i !== active && setActive(i)}
              onClick={() => void choose(entry)}
            >
              <EntryPicture entry={entry} chemistry={chemistry} dark={dark} />
              <div class="palette-text">
                <div>{entry.title}</div>
                <div>{entry.kind === 'smiles' ? <Summary entry={entry} /> : entry.subtitle}</div>
              </div>
              {entry.kind === 'smiles' ? <span class="kbd">{store.editor.keyText('↵')}</span> : null}
              {entry.kind === 'command' && entry.keys ? <span class="palette-keys">{entry.keys}</span> : null}
            </button>
          ))}
          {palette.note ? <div class="palette-note">{palette.note}</div> : null}
        </div>
      </div>
    </div>
  );
}

function Summary({ entry }: { entry: PaletteEntry }): ComponentChildren {
  if (!entry.formula) return entry.subtitle;
  return (
    <>
      <FormulaText analysis={entry.formula} /> · {entry.weight}
    </>
  );
}

function EntryPicture({ entry, chemistry, dark }: { entry: PaletteEntry; chemistry: Chemistry; dark: boolean }) {
  if (entry.kind === 'command')
    return (
      <div class="palette-thumb icon">
        <Icon name="command" size={16} />
      </div>
    );
  if (entry.kind === 'saved') return <StructureThumb thumb={chemistry.run((s) => s.libraryThumbnail(entry.id ?? '', dark))} maxScale={0.4} className="palette-thumb" />;
  if (entry.kind === 'smiles') return <StructureThumb thumb={chemistry.smilesThumbnail(entry.smiles ?? '', dark)} maxScale={0.55} className="palette-thumb large" />;
  return <TemplateThumb smiles={entry.smiles ?? ''} chemistry={chemistry} dark={dark} />;
}

export function TemplateThumb({ smiles, chemistry, dark, maxScale = 0.4, className = 'palette-thumb' }: { smiles: string; chemistry: Chemistry; dark: boolean; maxScale?: number; className?: string }) {
  const state = useSmilesState(chemistry, smiles);
  const thumb: ThumbContent = state === 'pending' ? 'pending' : state === 'ready' ? chemistry.smilesThumbnail(smiles, dark) : null;
  return <StructureThumb thumb={thumb} maxScale={maxScale} className={className} />;
}
