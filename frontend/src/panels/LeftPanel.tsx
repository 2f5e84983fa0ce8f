import type { JSX } from 'preact';
import { useContext, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { EditorStore } from '../engine/editor_store';
import { shownRevisions, useFields, useFieldsAfterPaint } from '../engine/store_hooks';
import { FormulaText, type FormulaRecord } from '../ui/FormulaText';
import { Icon } from '../ui/Icon';
import { RingIcon } from '../ui/RingIcon';
import { joinClasses } from '../ui/join_classes';
import { useKeyText, useThisMachine } from '../ui/key_text';
import { usePlacingDrag } from '../canvas/placing_drag';
import { initiallyOpen, LibraryContext, type LibraryCatalogue, type LibraryTemplate, type SavedLibrary, type SavedStructure } from './library';

interface LayerEntry {
  key: string;
  kind: string;
  title: string;
  formula: FormulaRecord | null;
  detail: string | null;
  /** The entry shows as selected. */
  on: boolean;
}

/** The left panel: the layers of the drawing, or the library of structures. */
export function LeftPanel() {
  const store = useFields(['leftOpen', 'leftTab']);
  if (!store.editor.leftOpen()) return null;
  const tab = store.editor.leftTab();
  const choose = (next: string) => store.run((editor) => editor.setLeftTab(next));
  return (
    <aside class="panel panel-left" aria-label="Layers and library">
      <div class="tabs" role="tablist">
        <button type="button" role="tab" class={joinClasses('tab', tab === 'layers' && 'on')} aria-selected={tab === 'layers'} onClick={() => choose('layers')}>
          <Icon name="layers" size={16} />
          Layers
        </button>
        <button type="button" role="tab" class={joinClasses('tab', tab === 'library' && 'on')} aria-selected={tab === 'library'} onClick={() => choose('library')}>
          <Icon name="grid" size={16} />
          Library
        </button>
      </div>
      <div class="panel-scroll">{tab === 'library' ? <LibraryBrowser /> : <LayersList />}</div>
    </aside>
  );
}

/** The height of a layer row (the stylesheet's `.layer`), and the rows drawn beyond each edge of the view. */
const rowHeight = 32;
const spareRows = 8;
/** The list's padding above its first row (the stylesheet's `.layers`). */
const listPadding = 6;
const listFields = ['doc', 'selection'] as const;

/**
 * Every molecule and annotation of the drawing; a click selects it, a double
 * click zooms to it. Only the rows in view (and a few beyond) are drawn: the
 * list of a large drawing is as long as all its rows, but holds a screenful.
 * It follows edits after the canvas has painted them.
 */
export function LayersList() {
  const store = useFieldsAfterPaint(listFields);
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 800 });
  const count = store.editor.layerCount();
  useLayoutEffect(() => {
    const scroller = list.current?.parentElement;
    if (!scroller) return;
    const measure = () => {
      const top = scroller.scrollTop;
      const height = scroller.clientHeight || 800;
      setView((v) => (v.top === top && v.height === height ? v : { top, height }));
    };
    measure();
    scroller.addEventListener('scroll', measure, { passive: true });
    const resizes = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    resizes?.observe(scroller);
    return () => {
      scroller.removeEventListener('scroll', measure);
      resizes?.disconnect();
    };
  }, [count > 0]);
  if (count === 0) {
    return (
      <div class="panel-empty" data-shows={shownRevisions(store, listFields)}>
        <p>Nothing on the canvas yet.</p>
        <p>Every molecule, arrow and note you draw is listed here.</p>
      </div>
    );
  }
  const first = Math.max(0, Math.floor((view.top - listPadding) / rowHeight) - spareRows);
  const shown = Math.ceil(view.height / rowHeight) + 2 * spareRows;
  const rows = JSON.parse(store.editor.layerRowsJson(first, shown)) as LayerEntry[];
  return (
    <div class="layers" ref={list} role="list" data-shows={shownRevisions(store, listFields)} style={{ height: `${count * rowHeight + 2 * listPadding}px` }}>
      {rows.map((entry, i) => (
        <LayerRow key={entry.key} store={store} entry={entry} position={first + i} count={count} />
      ))}
    </div>
  );
}

function LayerRow({ store, entry, position, count }: { store: EditorStore; entry: LayerEntry; position: number; count: number }) {
  const onClick = (event: JSX.TargetedMouseEvent<HTMLButtonElement>) =>
    store.run((editor) => editor.layerClick(entry.key, event.shiftKey));
  return (
    <div class="layer-slot" role="listitem" aria-posinset={position + 1} aria-setsize={count} style={{ top: `${listPadding + position * rowHeight}px` }}>
      <button
        type="button"
        class={joinClasses('layer', entry.on && 'on')}
        onClick={onClick}
        onDblClick={() => store.run((editor) => editor.layerOpen(entry.key))}
      >
        <span class="layer-icon">{entry.kind === 'molecule' ? <RingIcon sides={6} size={16} /> : <Icon name={entry.kind} size={16} />}</span>
        <span class="layer-title">{entry.formula ? <FormulaText analysis={entry.formula} /> : entry.title}</span>
        {entry.detail !== null && <span class="layer-detail">{entry.detail}</span>}
      </button>
    </div>
  );
}

/** The structure browser: one search over the saved structures and the templates, and their groups. */
export function LibraryBrowser() {
  // The tiles show what is being placed.
  useFields(['placing']);
  const catalogue = useContext(LibraryContext);
  const keys = useKeyText();
  const [query, setQuery] = useState('');
  const [open, setOpen] = useState<ReadonlySet<string>>(initiallyOpen);
  const toggle = (key: string) => {
    const next = new Set(open);
    if (!next.delete(key)) next.add(key);
    setOpen(next);
  };
  const library = catalogue?.saved() ?? null;
  const renaming = library && 'items' in library ? library.renaming : null;
  // The structure whose name opens for editing is shown: no search, "My structures" open.
  useLayoutEffect(() => {
    if (!renaming) return;
    setQuery('');
    setOpen((now) => (now.has('mine') ? now : new Set([...now, 'mine'])));
  }, [renaming]);
  const placing = catalogue?.placing() ?? { name: '', item: '' };
  const trimmed = query.trim();
  const saved = trimmed && catalogue ? catalogue.searchSaved(trimmed) : [];
  const templates = trimmed && catalogue ? catalogue.searchTemplates(trimmed) : [];
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') {
      setQuery('');
      event.currentTarget.blur();
    } else if (event.key === 'Enter' && catalogue) {
      if (saved[0]) catalogue.placeSaved(saved[0]);
      else if (templates[0]) void catalogue.placeTemplate(templates[0]);
    }
  };
  const savedTile = (item: SavedStructure) => (
    <SavedTile key={item.id} catalogue={catalogue!} item={item} on={placing.item === item.id} renaming={renaming === item.id} />
  );
  const templateTile = (template: LibraryTemplate) => (
    <TemplateTile key={template.name} catalogue={catalogue!} template={template} on={placing.name === template.name} />
  );
  return (
    <div class="library">
      <label class="search">
        <Icon name="search" size={15} />
        <input type="text" spellcheck={false} placeholder="Search structures" value={query} onInput={(e) => setQuery(e.currentTarget.value)} onKeyDown={onKeyDown} />
      </label>
      {trimmed ? (
        saved.length + templates.length === 0 ? (
          <div class="panel-empty">
            <p>No match in the library.</p>
            <p>Press {keys('⌘K')} to insert anything by SMILES.</p>
          </div>
        ) : (
          <div class="template-grid">
            {saved.map(savedTile)}
            {templates.map(templateTile)}
          </div>
        )
      ) : (
        <>
          <MyStructuresGroup catalogue={catalogue} library={library} closed={!open.has('mine')} toggle={() => toggle('mine')} savedTile={savedTile} />
          {(catalogue?.groups() ?? []).map((group) => (
            <div key={group.key}>
              <GroupHead title={group.title} count={group.templates.length} closed={!open.has(group.key)} toggle={() => toggle(group.key)} />
              {open.has(group.key) && <div class="template-grid">{group.templates.map(templateTile)}</div>}
            </div>
          ))}
        </>
      )}
    </div>
  );
}

function GroupHead({ title, count, closed, toggle }: { title: string; count: number | null; closed: boolean; toggle: () => void }) {
  return (
    <button type="button" class={joinClasses('group-head', closed && 'closed')} onClick={toggle}>
      <Icon name="chevronDown" size={14} />
      <span>{title}</span>
      <span>{count ?? ''}</span>
    </button>
  );
}

interface MyStructuresProps {
  catalogue: LibraryCatalogue | null;
  library: SavedLibrary | { problem: string } | null;
  closed: boolean;
  toggle: () => void;
  savedTile: (item: SavedStructure) => JSX.Element;
}

function MyStructuresGroup({ catalogue, library, closed, toggle, savedTile }: MyStructuresProps) {
  const items = library && 'items' in library ? library.items : null;
  return (
    <div>
      <GroupHead title="My structures" count={items ? items.length : null} closed={closed} toggle={toggle} />
      {!closed &&
        (library && 'problem' in library ? (
          <div class="panel-empty saved-problem">
            <p>Your saved structures couldn’t be read.</p>
            <p>{library.problem}</p>
            <button type="button" class="button" onClick={() => catalogue?.reset()}>
              Start a new collection
            </button>
          </div>
        ) : items && catalogue ? (
          <div class="template-grid">
            <SaveTile catalogue={catalogue} wide={items.length === 0} />
            {items.map(savedTile)}
          </div>
        ) : (
          <p class="panel-empty">Loading your structures…</p>
        ))}
    </div>
  );
}

const saveTileFields = ['doc', 'selection'] as const;

/** Saves the selection, or the whole drawing, as a new structure. */
function SaveTile({ catalogue, wide }: { catalogue: LibraryCatalogue; wide: boolean }) {
  const store = useFieldsAfterPaint(saveTileFields);
  const keys = useKeyText();
  const thisMachine = useThisMachine();
  const empty = store.editor.isDocumentEmpty();
  return (
    <button
      type="button"
      class={joinClasses('template save-tile', wide && 'wide')}
      disabled={empty}
      data-tip={keys('Save to Library  ⌥⌘L')}
      data-shows={shownRevisions(store, saveTileFields)}
      onClick={() => catalogue.saveSelection()}
    >
      <span class="save-tile-icon">
        <Icon name="plus" size={18} />
      </span>
      <span class="save-tile-title">{empty ? 'Nothing to save yet' : store.editor.hasSelection() ? 'Save selection' : 'Save drawing'}</span>
      {wide && <span class="save-tile-note">Keep what you draw often, with a name. It stays on {thisMachine}, ready to place with a click.</span>}
    </button>
  );
}

function TemplateTile({ catalogue, template, on }: { catalogue: LibraryCatalogue; template: LibraryTemplate; on: boolean }) {
  const drag = usePlacingDrag({ begin: () => catalogue.placeTemplate(template), drop: catalogue.drop });
  return (
    <button
      type="button"
      class={joinClasses('template', on && 'on')}
      data-tip={template.name}
      aria-label={template.name}
      onPointerDown={drag.onPointerDown}
      onClick={drag.onClick(() => void catalogue.placeTemplate(template))}
    >
      <span class="thumb">{catalogue.thumbnail(template)}</span>
      <span class="template-name">{template.name}</span>
    </button>
  );
}

interface SavedTileProps {
  catalogue: LibraryCatalogue;
  item: SavedStructure;
  on: boolean;
  renaming: boolean;
}

function SavedTile({ catalogue, item, on, renaming }: SavedTileProps) {
  const drag = usePlacingDrag({ begin: () => catalogue.placeSaved(item), drop: catalogue.drop });
  return (
    <div class={joinClasses('template saved', on && 'on', renaming && 'renaming')}>
      <button
        type="button"
        class="saved-place"
        data-tip={`Place ${item.name}`}
        aria-label={`Place ${item.name}`}
        onPointerDown={drag.onPointerDown}
        onClick={drag.onClick(() => catalogue.placeSaved(item))}
      >
        <span class="thumb">{catalogue.thumbnail(item)}</span>
      </button>
      {!renaming && (
        <div class="saved-tools">
          <button type="button" class="icon-button" data-tip="Rename" aria-label={`Rename ${item.name}`} onClick={() => catalogue.startRenaming(item)}>
            <Icon name="pencil" size={13} />
          </button>
          <button type="button" class="icon-button" data-tip="Delete" aria-label={`Delete ${item.name}`} onClick={() => void catalogue.remove(item)}>
            <Icon name="trash" size={13} />
          </button>
        </div>
      )}
      {renaming ? (
        <SavedNameInput catalogue={catalogue} item={item} />
      ) : (
        <span
          class="saved-name"
          data-tip={`${item.name} (double-click to rename)`}
          onClick={() => catalogue.placeSaved(item)}
          onDblClick={() => catalogue.startRenaming(item)}
        >
          <span class="template-name">{item.name}</span>
        </span>
      )}
    </div>
  );
}

/**
 * The name of a saved structure being edited, focused with its text
 * selected. Its keys reach no shortcut of the editor. It finishes once:
 * Enter or leaving it renames to the text typed, Escape to the old name.
 */
function SavedNameInput({ catalogue, item }: { catalogue: LibraryCatalogue; item: SavedStructure }) {
  const input = useRef<HTMLInputElement>(null);
  const finished = useRef(false);
  useLayoutEffect(() => {
    const field = input.current;
    if (!field) return;
    field.value = item.name;
    field.focus();
    field.select();
  }, []);
  const finish = (text: string) => {
    if (finished.current) return;
    finished.current = true;
    catalogue.rename(item, text);
  };
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    event.stopPropagation();
    // Keys of an input method's composition belong to it.
    if (event.isComposing) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      finish(event.currentTarget.value);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      finish(item.name);
    }
  };
  return (
    <input
      ref={input}
      type="text"
      class="saved-input"
      aria-label="Name"
      maxLength={60}
      spellcheck={false}
      onKeyDown={onKeyDown}
      onKeyUp={(event) => event.stopPropagation()}
      onBlur={(event) => finish(event.currentTarget.value)}
    />
  );
}
