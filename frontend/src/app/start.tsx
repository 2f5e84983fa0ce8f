import { render } from 'preact';
import { platform, platformMark } from '../bridge/platform';
import { loadEngine, type Engine, type EngineLoadOptions } from '../engine/engine';
import { App } from './App';
import { CrashBoundary, CrashScreen } from './CrashBoundary';

/** Starts the page: marks the platform, loads the engine, renders the root. */
export async function startPage(
  root: HTMLElement,
  engineOptions: EngineLoadOptions = { loadWithRequest: platform.isDesktop },
): Promise<Engine | null> {
  document.documentElement.dataset['platform'] = platformMark(platform);
  let engine: Engine;
  try {
    engine = await loadEngine(engineOptions);
  } catch (error) {
    console.error('Quorix could not start its engine', error);
    render(<CrashScreen error={error} />, root);
    return null;
  }
  render(
    <CrashBoundary>
      <App />
    </CrashBoundary>,
    root,
  );
  // Marks the page as ready for the end-to-end tests: the engine answered.
  document.documentElement.dataset['engine'] = engine.version();
  return engine;
}
