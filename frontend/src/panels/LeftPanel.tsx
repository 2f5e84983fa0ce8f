import type { JSX } from 'preact';
import { useContext, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { EditorStore } from '../engine/editor_store';
import { shownRevisions, useFields, useFieldsAfterPaint } from '../engine/store_hooks';
import { FormulaText, type FormulaRecord } from '../ui/FormulaText';
import { Icon } from '../ui/Icon';
import { RingIcon } from '../ui/RingIcon';
import { joinClasses } from '../ui/join_classes';
import { initiallyOpen, LibraryContext, type LibraryCatalogue, type LibraryTemplate, type SavedStructure } from './library';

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
  const catalogue = useContext(LibraryContext);
  const [query, setQuery] = useState('');
  const [open, setOpen] = useState<ReadonlySet<string>>(initiallyOpen);
  const toggle = (key: string) => {
    const next = new Set(open);
    if (!next.delete(key)) next.add(key);
    setOpen(next);
  };
  const trimmed = query.trim();
  const saved = trimmed && catalogue ? catalogue.searchSaved(trimmed) : [];
  const templates = trimmed && catalogue ? catalogue.searchTemplates(trimmed) : [];
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') {
      setQuery('');
      event.currentTarget.blur();
    } else if (event.key === 'Enter' && catalogue) {
      if (saved[0]) catalogue.placeSaved(saved[0]);
      else if (templates[0]) catalogue.placeTemplate(templates[0]);
    }
  };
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
            <p>Press ⌘K to insert anything by SMILES.</p>
          </div>
        ) : (
          <div class="template-grid">
            {saved.map((item) => (
              <SavedTile key={item.id} catalogue={catalogue!} item={item} />
            ))}
            {templates.map((template) => (
              <TemplateTile key={template.name} catalogue={catalogue!} template={template} />
            ))}
          </div>
        )
      ) : (
        <>
          <MyStructuresGroup catalogue={catalogue} closed={!open.has('mine')} toggle={() => toggle('mine')} />
          {(catalogue?.groups() ?? []).map((group) => (
            <div key={group.key}>
              <GroupHead title={group.title} count={group.templates.length} closed={!open.has(group.key)} toggle={() => toggle(group.key)} />
              {open.has(group.key) && (
                <div class="template-grid">
                  {group.templates.map((template) => (
                    <TemplateTile key={template.name} catalogue={catalogue!} template={template} />
                  ))}
                </div>
              )}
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

function MyStructuresGroup({ catalogue, closed, toggle }: { catalogue: LibraryCatalogue | null; closed: boolean; toggle: () => void }) {
  const saved = catalogue?.saved() ?? null;
  const items = saved && 'items' in saved ? saved.items : null;
  return (
    <div>
      <GroupHead title="My structures" count={items ? items.length : null} closed={closed} toggle={toggle} />
      {!closed &&
        (saved && 'problem' in saved ? (
          <div class="panel-empty saved-problem">
            <p>Your saved structures couldn’t be read.</p>
            <p>{saved.problem}</p>
          </div>
        ) : items ? (
          <div class="template-grid">
            {items.map((item) => (
              <SavedTile key={item.id} catalogue={catalogue!} item={item} />
            ))}
          </div>
        ) : (
          <p class="panel-empty">Loading your structures…</p>
        ))}
    </div>
  );
}

function TemplateTile({ catalogue, template }: { catalogue: LibraryCatalogue; template: LibraryTemplate }) {
  return (
    <button type="button" class="template" data-tip={template.name} aria-label={template.name} onClick={() => catalogue.placeTemplate(template)}>
      <span class="thumb">{catalogue.thumbnail(template)}</span>
      <span>{template.name}</span>
    </button>
  );
}

function SavedTile({ catalogue, item }: { catalogue: LibraryCatalogue; item: SavedStructure }) {
  return (
    <div class="template saved">
      <button type="button" class="saved-place" data-tip={`Place ${item.name}`} aria-label={`Place ${item.name}`} onClick={() => catalogue.placeSaved(item)}>
        <span class="thumb">{catalogue.thumbnail(item)}</span>
      </button>
      <span>{item.name}</span>
    </div>
  );
}
