// The left panel's structure browser over the page's chemistry: the built-in
// templates (read from their SMILES by the worker, on first show) and the
// structures the user saved in the library.
import type { ComponentChildren } from 'preact';
import { useMemo } from 'preact/hooks';
import { useFields } from '../engine/store_hooks';
import { LibraryContext, type LibraryCatalogue, type LibraryTemplate, type SavedStructure, type TemplateGroup } from './library';
import { StructureThumb } from '../palette/StructureThumb';
import { TemplateThumb } from '../palette/InsertPalette';
import type { Chemistry } from '../chem/chemistry';
import { useStructuresRevision } from '../chem/context';

interface CatalogueTemplate extends LibraryTemplate {
  smiles: string;
}

interface LibraryState {
  loaded: boolean;
  problem: string | null;
  renaming: string | null;
  items: { id: string; name: string }[];
}

function isTemplate(item: LibraryTemplate | SavedStructure): item is CatalogueTemplate {
  return 'smiles' in item;
}

function TileThumb({ chemistry, item }: { chemistry: Chemistry; item: LibraryTemplate | SavedStructure }) {
  const store = useFields(['theme']);
  const dark = store.editor.theme() === 'dark';
  // The tile's own box (not the palette's small one), as for a saved structure.
  if (isTemplate(item)) return <TemplateThumb smiles={item.smiles} chemistry={chemistry} dark={dark} maxScale={0.62} className="" />;
  if ('id' in item) return <StructureThumb thumb={chemistry.run((s) => s.libraryThumbnail(item.id, dark))} maxScale={0.62} />;
  return null;
}

/** The built-in template groups, which never change. */
function templateGroupsOf(chemistry: Chemistry): TemplateGroup[] {
  return (
    JSON.parse(chemistry.run((s) => s.templateGroups())) as { id: string; name: string; items: { name: string; smiles: string }[] }[]
  ).map((group) => ({
    key: group.id,
    title: group.name,
    templates: group.items.map((item): CatalogueTemplate => ({ name: item.name, smiles: item.smiles })),
  }));
}

/** The catalogue over the template groups and the library as its JSON text stands. */
function chemistryCatalogue(chemistry: Chemistry, groups: () => readonly TemplateGroup[], libraryText: string): LibraryCatalogue {
  const library = JSON.parse(libraryText) as LibraryState;
  const saved: SavedStructure[] = library.items.map((item) => ({ id: item.id, name: item.name }));
  return {
    groups,
    searchTemplates: (query) =>
      (JSON.parse(chemistry.run((s) => s.searchTemplates(query, 40))) as { name: string; smiles: string }[]).map(
        (row): CatalogueTemplate => ({ name: row.name, smiles: row.smiles }),
      ),
    saved: () => (library.problem ? { problem: library.problem } : library.loaded ? { items: saved, renaming: library.renaming } : null),
    searchSaved: (query) => JSON.parse(chemistry.run((s) => s.searchLibrary(query, 12))) as SavedStructure[],
    placeTemplate: (template) => (isTemplate(template) ? chemistry.placeTemplate(template.smiles, template.name) : Promise.resolve(false)),
    placeSaved: (item) => chemistry.run((s) => s.placeLibraryItem(item.id)),
    placing: () => ({ name: chemistry.structures.placingName(), item: chemistry.structures.placingItem() }),
    drop: (at) => chemistry.run((s) => (at ? s.dropPlacing(at.x, at.y, at.alt) : s.endPlacing())),
    saveSelection: () => chemistry.saveToLibrary(),
    reset: () => chemistry.resetLibrary(),
    startRenaming: (item) => chemistry.run((s) => s.startRenaming(item.id)),
    rename: (item, text) => chemistry.renameLibraryItem(item.id, text),
    remove: async (item) => {
      await chemistry.deleteLibraryItemAfterAsking(item.id, item.name);
    },
    thumbnail: (item): ComponentChildren => <TileThumb chemistry={chemistry} item={item} />,
  };
}

/**
 * Provides the catalogue of the page's chemistry to the left panel: a new
 * one only when the library changed (a SMILES read redraws its own tile).
 */
export function ChemistryCatalogue({ chemistry, children }: { chemistry: Chemistry; children: ComponentChildren }) {
  useStructuresRevision(chemistry);
  // Read when the library is first shown, not at the page's start.
  const groups = useMemo(() => {
    let read: TemplateGroup[] | null = null;
    return () => (read ??= templateGroupsOf(chemistry));
  }, [chemistry]);
  const libraryText = chemistry.run((s) => s.libraryJson());
  const catalogue = useMemo(() => chemistryCatalogue(chemistry, groups, libraryText), [chemistry, groups, libraryText]);
  return <LibraryContext.Provider value={catalogue}>{children}</LibraryContext.Provider>;
}
