// Whether the browser composites the page on a graphics processor or in
// software. In software, every backdrop blur under which anything changes is
// computed again on the processor for each frame: the stylesheet then draws
// the translucent surfaces without it (the root's `data-compositing` mark).

export type Compositing = 'gpu' | 'software';

/**
 * WebGL renderers that rasterise on the processor: Chromium's SwiftShader
 * (what it falls back to without a usable graphics processor, and what it
 * runs headless), Mesa's llvmpipe, softpipe and lavapipe, Windows' basic
 * render driver and the renderers that call themselves software. A browser
 * that makes WebGL contexts with one of these composites on the processor
 * too, or on an emulated processor that costs as much.
 */
const softwareRenderer = /swiftshader|llvmpipe|softpipe|lavapipe|software|basic render driver/i;

/** What a WebGL renderer's name says; null (no context could be made) counts as software. */
export function compositingOfRenderer(renderer: string | null): Compositing {
  return renderer === null || softwareRenderer.test(renderer) ? 'software' : 'gpu';
}

/** What makes a WebGL context: a page's canvas, or a worker's offscreen one. */
export interface ContextSource {
  getContext(kind: 'webgl', attributes: WebGLContextAttributes): unknown;
}

/**
 * The renderer of a WebGL context made on `canvas` (its unmasked name where
 * the browser tells it), or null when no context can be made. The context is
 * given back at once: browsers keep only a few alive.
 */
export function webglRenderer(canvas: ContextSource): string | null {
  let gl: WebGLRenderingContext | null;
  try {
    gl = canvas.getContext('webgl', { alpha: false, antialias: false, depth: false, stencil: false }) as WebGLRenderingContext | null;
  } catch {
    return null;
  }
  if (!gl) return null;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return renderer;
}

/** The part of a Worker the probe uses. */
export interface ProbeWorker {
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  terminate(): void;
}

export interface CompositingSources {
  /** Forced by the end-to-end tests and the benchmarks. */
  forced?: Compositing | undefined;
  /**
   * Starts a worker that posts `webglRenderer` of an offscreen canvas, or
   * false where workers cannot make WebGL contexts; throws where there are
   * no workers.
   */
  startWorker: () => ProbeWorker;
  /** The same on the page's main thread, where the worker cannot answer. */
  probeHere: () => string | null;
}

/**
 * How the page is composited. The WebGL context is made in a worker: making
 * it, or failing to, can take a good part of a second while the graphics
 * process starts, and the page's start goes on meanwhile. Only where workers
 * cannot make WebGL contexts at all does the page's own thread try.
 */
export function detectCompositing(sources: CompositingSources): Promise<Compositing> {
  if (sources.forced) return Promise.resolve(sources.forced);
  return new Promise((resolve) => {
    const here = () => resolve(compositingOfRenderer(sources.probeHere()));
    let worker: ProbeWorker;
    try {
      worker = sources.startWorker();
    } catch {
      here();
      return;
    }
    worker.onmessage = (event) => {
      worker.terminate();
      const renderer = event.data;
      if (typeof renderer === 'string' || renderer === null) resolve(compositingOfRenderer(renderer));
      else here();
    };
    worker.onerror = () => {
      worker.terminate();
      here();
    };
  });
}
