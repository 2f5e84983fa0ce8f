// What the library browser shows and places: the built-in templates and the
// user's saved structures. The cheminformatics bridge fills it (templates
// are read from SMILES, saved structures are kept by the structure library);
// without it the browser shows the groups' heads and waits.
import { createContext } from 'preact';
import type { ComponentChildren } from 'preact';

export interface LibraryTemplate {
  name: string;
}

export interface TemplateGroup {
  key: string;
  title: string;
  templates: readonly LibraryTemplate[];
}

export interface SavedStructure {
  id: string;
  name: string;
}

export interface LibraryCatalogue {
  /** The built-in template groups, in their order. */
  groups(): readonly TemplateGroup[];
  /** Templates whose name or alias matches (at most 40). */
  searchTemplates(query: string): readonly LibraryTemplate[];
  /** The saved structures, or null while they load; a problem reading them as its text. */
  saved(): { items: readonly SavedStructure[] } | { problem: string } | null;
  /** Saved structures that match (at most 12). */
  searchSaved(query: string): readonly SavedStructure[];
  /** Starts placing a template or a saved structure on the canvas. */
  placeTemplate(template: LibraryTemplate): void;
  placeSaved(item: SavedStructure): void;
  /** The thumbnail of a template or a saved structure. */
  thumbnail(item: LibraryTemplate | SavedStructure): ComponentChildren;
}

export const LibraryContext = createContext<LibraryCatalogue | null>(null);

/** The groups open at first: "My structures", rings and heterocycles. */
export const initiallyOpen: ReadonlySet<string> = new Set(['mine', 'rings', 'heterocycles']);
