import { render } from 'preact';
import { platform, platformMark } from '../bridge/platform';
import { createPlatformLayer } from '../bridge/platform_layer';
import { EditorStore } from '../engine/editor_store';
import { loadEngine, type Engine, type EngineLoadOptions } from '../engine/engine';
import { EditorContext } from '../engine/store_hooks';
import { canvasMeasure, loadLabelFonts } from '../engine/text_measure';
import { pageStorage, readTheme } from '../engine/theme_preference';
import { App } from './App';
import { CommandRunner, CommandsContext, pageCommands, runsHere } from '../services/commands';
import { detectCompositing, webglRenderer, type Compositing, type ProbeWorker } from './compositing';
import { CrashBoundary, CrashScreen } from './CrashBoundary';
import { DocumentCommands } from '../services/document_commands';
import { ChemBridge } from '../chem/bridge';
import { Chemistry, chemistryCommands } from '../chem/chemistry';
import { ChemistryContext } from '../chem/context';
import { PropertiesContext } from '../panels/properties';
import { ChemistryCatalogue } from '../panels/library_catalogue';
import { FigureCommands } from '../services/figure_commands';
import { ServicesContext, type AppServices } from '../services/services';
import { SessionKeeper } from '../services/session';
import { UpdateClient } from '../services/update_client';
import { nativeUpdates } from '../updates/update_native';

declare global {
  interface Window {
    /** Put on the window by the end-to-end tests and benchmarks before the page starts; the page fills it in. */
    quorixTest?: {
      store?: EditorStore;
      engine?: Engine;
      commands?: CommandRunner;
      services?: AppServices;
      chemistry?: Chemistry;
      /** Set by them to draw the page as if composited so, whatever the browser does. */
      compositing?: Compositing;
    };
  }
}

/**
 * Starts the page: marks the platform, loads the engine, creates the store,
 * restores the last session, renders the root. Until the engine has loaded,
 * the root holds the frame that the page's markup paints at once, in the
 * remembered theme.
 */
export async function startPage(
  root: HTMLElement,
  engineOptions: EngineLoadOptions = { loadWithRequest: platform.isDesktop },
): Promise<Engine | null> {
  document.documentElement.dataset['platform'] = platformMark(platform);
  document.documentElement.dataset['theme'] = readTheme(pageStorage());
  // Key names are longer than the Mac's glyphs: the shortcuts sheet widens its key column for them.
  document.documentElement.dataset['keys'] = platform.macKeyboard ? 'mac' : 'names';
  // Until the answer comes the surfaces keep their backdrop blur. The probe
  // starts the browser's graphics process, which takes a good part of a
  // second: it runs while the engine loads, when nothing waits for input.
  void detectCompositing({
    forced: window.quorixTest?.compositing,
    startWorker: () =>
      new Worker(new URL('./compositing_probe.ts', import.meta.url), { type: 'module', name: 'compositing' }) as unknown as ProbeWorker,
    probeHere: () => webglRenderer(document.createElement('canvas')),
  }).then((compositing) => (document.documentElement.dataset['compositing'] = compositing));
  let engine: Engine;
  let store: EditorStore;
  let commands: CommandRunner;
  let services: AppServices;
  let chemistry: Chemistry;
  // The dialogs ask for the drawing's file only once the store exists.
  const layer = createPlatformLayer(window, platform, { documentPath: () => store.editor.filePath() || null });
  // The desktop shell's copy of the session is read while the engine loads;
  // one that cannot be read restores nothing, as a damaged record does.
  const kept = layer.sessionFile ? layer.sessionFile.read().catch(() => null) : Promise.resolve(null);
  try {
    engine = await loadEngine(engineOptions);
    store = new EditorStore(engine, { storage: pageStorage(), measure: measureLabels(() => store) });
    // Before anything reads a key hint: the command table names keys so.
    store.editor.setMacKeyboard(platform.macKeyboard);
    store.editor.setInBrowser(!platform.isDesktop);
    const session = new SessionKeeper(store, pageStorage(), { file: layer.sessionFile });
    const updates = new UpdateClient({
      supportsUpdates: platform.supportsUpdates,
      native: nativeUpdates(),
      engine: engine.updates,
      store,
      storage: pageStorage(),
    });
    chemistry = new Chemistry(engine, store, new ChemBridge(), layer);
    services = {
      platform: layer,
      session,
      documents: new DocumentCommands(store, layer, session, chemistry),
      figures: new FigureCommands(store, layer, {
        chemistry,
        isInstallingUpdate: () => updates.isInstallingUpdate(),
      }),
      updates,
    };
    commands = new CommandRunner(store, {
      pageCommands: {
        ...pageCommands(store, services.documents, services.figures),
        ...chemistryCommands(chemistry, services.figures),
        'app.checkForUpdates': () => updates.checkForUpdatesCommand(),
      },
      isInstallingUpdate: () => updates.isInstallingUpdate(),
      runsHere: runsHere(platform),
    });
    chemistry.run((s) => s.setPaletteCommands(JSON.stringify(commands.offered.map((command) => command.id))));
    // The first frame already shows the restored drawing.
    if (session.restore(await kept)) store.run((editor) => editor.setTool('select'));
    void chemistry.loadLibrary();
  } catch (error) {
    console.error('Quorix could not start its engine', error);
    root.replaceChildren();
    render(<CrashScreen error={error} />, root);
    return null;
  }
  if (window.quorixTest) Object.assign(window.quorixTest, { store, engine, commands, services, chemistry });
  // The placeholder frame goes in the same task as the first render: no
  // frame is painted in between.
  root.replaceChildren();
  render(
    <CrashBoundary onCrash={() => services.session.writeFromCrash()}>
      <EditorContext.Provider value={store}>
        <CommandsContext.Provider value={commands}>
          <ServicesContext.Provider value={services}>
            <ChemistryContext.Provider value={chemistry}>
              <PropertiesContext.Provider value={chemistry}>
                <ChemistryCatalogue chemistry={chemistry}>
                  <App />
                </ChemistryCatalogue>
              </PropertiesContext.Provider>
            </ChemistryContext.Provider>
          </ServicesContext.Provider>
        </CommandsContext.Provider>
      </EditorContext.Provider>
    </CrashBoundary>,
    root,
  );
  // Marks the page as ready for the end-to-end tests: the engine answered.
  document.documentElement.dataset['engine'] = engine.version();
  return engine;
}

/**
 * The canvas measure of label widths. The label faces (large files) are
 * loaded only once the first label is measured, which a drawing without
 * labels never asks for; the widths measured before they arrive are measured
 * again then.
 */
function measureLabels(store: () => EditorStore | undefined) {
  let loading = false;
  const measure = canvasMeasure();
  if (!measure) return undefined;
  return (text: string, font: string): number => {
    if (!loading) {
      loading = true;
      void loadLabelFonts().then((loaded) => {
        if (loaded) store()?.run((editor) => editor.measureChanged());
      });
    }
    return measure(text, font);
  };
}
