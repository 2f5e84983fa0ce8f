// The command runner: every action that is more than a pointer gesture runs
// here by its dotted identifier, from a key, a menu, a button or the palette.
// The table of commands (titles, groups, key hints, search words) is the
// engine's; a command is registered once something runs it, either the
// engine itself (tools, undo, zoom, panels) or the page (work that awaits:
// storage, files, the clipboard). The engine is told which ids are
// registered, so keys of commands nobody runs yet stay with the browser.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { PlatformFlags } from '../bridge/platform';
import type { EditorStore } from '../engine/editor_store';
import type { Theme } from '../engine/theme_preference';
import { isTextField } from './text_field';
import type { DocumentCommands } from './document_commands';
import type { FigureCommands } from './figure_commands';
import { reportError } from './notices';

/** One row of the engine's command table. */
export interface CommandInfo {
  id: string;
  title: string;
  group: string;
  keys: string;
  keywords: string;
}

/** What a command does: nothing to wait for, or an operation that finishes later. */
export type CommandRun = () => unknown;

export interface Command extends CommandInfo {
  run: CommandRun;
}

/** Commands the page runs itself, by id. */
export type PageCommands = Readonly<Record<string, CommandRun>>;

/** A monotonic clock in milliseconds. */
export type Clock = () => number;

/** A menu choice that repeats a keyboard command within this time was already run by the key. */
export const menuRepeatMs = 250;

export interface CommandRunnerOptions {
  /** Commands of the page, beside the engine's own. */
  pageCommands?: PageCommands;
  /** True while an update is being installed: no command runs then. */
  isInstallingUpdate?: () => boolean;
  clock?: Clock;
  /** The document whose focused element the menu's text commands act on. */
  doc?: Document;
  /** False for a command that cannot do its work on this platform (see `runsHere`); all run by default. */
  runsHere?: (id: string) => boolean;
}

/** What a command needs of the platform beyond the page itself. */
const platformNeeds: Readonly<Record<string, 'hasNativeFigures' | 'supportsUpdates'>> = {
  'export.pdf': 'hasNativeFigures',
  'copy.figure': 'hasNativeFigures',
  'app.checkForUpdates': 'supportsUpdates',
};

/**
 * Whether a command can do its work on this platform: PDF figures need the
 * desktop shell's figures, updates its update service. Such a command stays
 * registered (run anyway, it says what it needs) but is not offered.
 */
export function runsHere(flags: PlatformFlags): (id: string) => boolean {
  return (id) => {
    const need = platformNeeds[id];
    return need === undefined || flags[need];
  };
}

export class CommandRunner {
  /** The registered commands, in the table's order. */
  readonly registry: readonly Command[];
  /** The registered commands that can do their work here: the ones the palette offers. */
  readonly offered: readonly Command[];
  private readonly byId: ReadonlyMap<string, Command>;
  private readonly isInstallingUpdate: () => boolean;
  private readonly clock: Clock;
  private readonly doc: Document | undefined;
  private lastKeyboard = { id: '', at: 0 };

  constructor(
    private readonly store: EditorStore,
    options: CommandRunnerOptions = {},
  ) {
    const editor = store.editor;
    const table = JSON.parse(editor.commandTable()) as CommandInfo[];
    const engineIds = new Set(JSON.parse(editor.engineCommands()) as string[]);
    const pageCommands = options.pageCommands ?? {};
    const registry: Command[] = [];
    for (const info of table) {
      const pageRun = pageCommands[info.id];
      if (pageRun) registry.push({ ...info, run: pageRun });
      else if (engineIds.has(info.id)) registry.push({ ...info, run: () => this.runInEngine(info.id) });
    }
    this.registry = registry;
    const runsHere = options.runsHere ?? (() => true);
    this.offered = registry.filter((command) => runsHere(command.id));
    this.byId = new Map(registry.map((command) => [command.id, command]));
    this.isInstallingUpdate = options.isInstallingUpdate ?? (() => false);
    this.clock = options.clock ?? (() => performance.now());
    this.doc = options.doc ?? (typeof document === 'undefined' ? undefined : document);
    store.run((e) => e.setRegisteredCommands(JSON.stringify(registry.map((command) => command.id))));
  }

  /** The registered command with that id. */
  command(id: string): Command | undefined {
    return this.byId.get(id);
  }

  /**
   * Runs a command; an unknown id does nothing. A failure, at once or later,
   * becomes an error notice headed by the command's title.
   */
  run(id: string): void {
    const command = this.byId.get(id);
    if (!command || this.isInstallingUpdate()) return;
    let result: unknown;
    try {
      result = command.run();
    } catch (failure) {
      reportError(this.store, command.title, failure);
      return;
    }
    if (isThenable(result)) result.then(undefined, (failure: unknown) => reportError(this.store, command.title, failure));
  }

  /** Remembers the command a modifier shortcut is about to run (the menu may report the same key). */
  noteKeyboardCommand(id: string): void {
    this.lastKeyboard = { id, at: this.clock() };
  }

  /** A choice of the native menu bar. */
  runMenuCommand(id: string): void {
    if (this.lastKeyboard.id === id && this.clock() - this.lastKeyboard.at < menuRepeatMs) return;
    const focused = this.doc?.activeElement ?? null;
    if (focused && isTextField(focused)) {
      switch (id) {
        case 'edit.undo':
        case 'edit.redo':
          // The field's own typing history, through the page's editing commands.
          this.doc?.execCommand(id === 'edit.undo' ? 'undo' : 'redo');
          return;
        case 'edit.selectAll':
          if (focused instanceof HTMLInputElement || focused instanceof HTMLTextAreaElement) focused.select();
          else this.doc?.execCommand('selectAll');
          return;
        case 'edit.delete':
        case 'edit.duplicate':
          return;
      }
    }
    this.run(id);
  }

  private runInEngine(id: string): void {
    const failure = this.store.run((editor) => editor.runCommand(id));
    if (failure) throw new Error(failure);
  }
}

/** The commands the page runs itself (the rest run in the engine). */
export function pageCommands(store: EditorStore, documents: DocumentCommands, figures?: FigureCommands): PageCommands {
  return {
    ...(figures ? figureCommandRuns(figures) : {}),
    'file.new': () => documents.newDocument(),
    'file.open': () => documents.open(),
    'file.save': () => documents.save(false),
    'file.saveAs': () => documents.save(true),
    'view.toggleTheme': () => {
      const next: Theme = store.editor.theme() === 'dark' ? 'light' : 'dark';
      store.setTheme(next);
    },
  };
}

/** Export and copy of figures and Molfiles (SMILES comes with the cheminformatics bridge). */
function figureCommandRuns(figures: FigureCommands): PageCommands {
  return {
    'export.pdf': () => figures.exportAs('pdf'),
    'export.svg': () => figures.exportAs('svg'),
    'export.png': () => figures.exportAs('png'),
    'export.mol': () => figures.exportAs('mol'),
    'copy.figure': () => figures.copyAs('pdf'),
    'copy.svg': () => figures.copyAs('svg'),
    'copy.png': () => figures.copyAs('png'),
    'copy.mol': () => figures.copyAs('mol'),
    'edit.duplicate': () => figures.duplicate(),
  };
}

function isThenable(value: unknown): value is PromiseLike<unknown> {
  return typeof value === 'object' && value !== null && typeof (value as { then?: unknown }).then === 'function';
}

/** The page's command runner, for components that run commands by id. */
export const CommandsContext = createContext<CommandRunner | null>(null);

/** The command runner of the page. */
export function useCommands(): CommandRunner {
  const runner = useContext(CommandsContext);
  if (!runner) throw new Error('The command runner is not available here.');
  return runner;
}
