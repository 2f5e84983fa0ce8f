// What the library browser shows and places: the built-in templates and the
// user's saved structures. The cheminformatics bridge fills it (templates
// are read from SMILES, saved structures are kept by the structure library);
// without it the browser shows the groups' heads and waits.
import { createContext } from 'preact';
import type { ComponentChildren } from 'preact';
import type { DropPoint } from '../canvas/placing_drag';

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

/** The saved structures as loaded, and the one whose name is being edited. */
export interface SavedLibrary {
  items: readonly SavedStructure[];
  renaming: string | null;
}

/** What is being placed on the canvas: its name, and the saved structure's id ("" for none). */
export interface PlacingState {
  name: string;
  item: string;
}

export interface LibraryCatalogue {
  /** The built-in template groups, in their order. */
  groups(): readonly TemplateGroup[];
  /** Templates whose name or alias matches (at most 40). */
  searchTemplates(query: string): readonly LibraryTemplate[];
  /** The saved structures, or null while they load; a problem reading them as its text. */
  saved(): SavedLibrary | { problem: string } | null;
  /** Saved structures that match (at most 12). */
  searchSaved(query: string): readonly SavedStructure[];
  /** Starts placing a template or a saved structure on the canvas; answers whether it started. */
  placeTemplate(template: LibraryTemplate): Promise<boolean>;
  placeSaved(item: SavedStructure): boolean;
  /** What is being placed now (read live). */
  placing(): PlacingState;
  /** Ends a drag from the library: dropped over the canvas at a point, or away from it (null). */
  drop(at: DropPoint | null): void;
  /** Saves the selection, or the whole drawing, as a new structure. */
  saveSelection(): void;
  /** Starts a new, empty collection after the saved structures could not be read. */
  reset(): void;
  startRenaming(item: SavedStructure): void;
  /** Renames the structure to the text (its old name keeps it); renaming ends. */
  rename(item: SavedStructure, text: string): void;
  /** Asks first, then deletes the structure. */
  remove(item: SavedStructure): Promise<void>;
  /** The thumbnail of a template or a saved structure. */
  thumbnail(item: LibraryTemplate | SavedStructure): ComponentChildren;
}

export const LibraryContext = createContext<LibraryCatalogue | null>(null);

/** The groups open at first: "My structures", rings and heterocycles. */
export const initiallyOpen: ReadonlySet<string> = new Set(['mine', 'rings', 'heterocycles']);
