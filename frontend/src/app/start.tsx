import { render } from 'preact';
import { platform, platformMark } from '../bridge/platform';
import { EditorStore } from '../engine/editor_store';
import { loadEngine, type Engine, type EngineLoadOptions } from '../engine/engine';
import { EditorContext } from '../engine/store_hooks';
import { canvasMeasure } from '../engine/text_measure';
import { pageStorage, readTheme } from '../engine/theme_preference';
import { App } from './App';
import { CommandRunner, CommandsContext, pageCommands } from './commands';
import { CrashBoundary, CrashScreen } from './CrashBoundary';

declare global {
  interface Window {
    /** Put on the window by the end-to-end tests and benchmarks before the page starts; the page fills it in. */
    quorixTest?: { store?: EditorStore; engine?: Engine; commands?: CommandRunner };
  }
}

/**
 * Starts the page: marks the platform, loads the engine, creates the store,
 * renders the root. Until the engine has loaded, the root holds the frame that
 * the page's markup paints at once, in the remembered theme.
 */
export async function startPage(
  root: HTMLElement,
  engineOptions: EngineLoadOptions = { loadWithRequest: platform.isDesktop },
): Promise<Engine | null> {
  document.documentElement.dataset['platform'] = platformMark(platform);
  document.documentElement.dataset['theme'] = readTheme(pageStorage());
  let engine: Engine;
  let store: EditorStore;
  let commands: CommandRunner;
  try {
    engine = await loadEngine(engineOptions);
    store = new EditorStore(engine, { storage: pageStorage(), measure: canvasMeasure() });
    commands = new CommandRunner(store, { pageCommands: pageCommands(store) });
  } catch (error) {
    console.error('Quorix could not start its engine', error);
    root.replaceChildren();
    render(<CrashScreen error={error} />, root);
    return null;
  }
  if (window.quorixTest) Object.assign(window.quorixTest, { store, engine, commands });
  // The placeholder frame goes in the same task as the first render: no
  // frame is painted in between.
  root.replaceChildren();
  render(
    <CrashBoundary>
      <EditorContext.Provider value={store}>
        <CommandsContext.Provider value={commands}>
          <App />
        </CommandsContext.Provider>
      </EditorContext.Provider>
    </CrashBoundary>,
    root,
  );
  // Marks the page as ready for the end-to-end tests: the engine answered.
  document.documentElement.dataset['engine'] = engine.version();
  return engine;
}
