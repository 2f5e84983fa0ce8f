import { describe, expect, it, vi } from 'vitest';
import {
  compositingOfRenderer,
  detectCompositing,
  webglRenderer,
  type CompositingSources,
  type ContextSource,
  type ProbeWorker,
} from '../src/app/compositing';

describe('what a WebGL renderer says about compositing', () => {
  it.each([
    ['Chromium without a usable GPU (SwiftShader on Vulkan through ANGLE)', 'ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', 'software'],
    ['older Chromium’s SwiftShader', 'Google SwiftShader', 'software'],
    ['Mesa’s llvmpipe through ANGLE (a Linux machine whose GL is emulated)', 'ANGLE (Mesa/X.org, llvmpipe (LLVM 15.0.6 256 bits), OpenGL 4.5)', 'software'],
    ['Mesa’s llvmpipe named by Firefox', 'llvmpipe, or similar', 'software'],
    ['Mesa’s softpipe', 'softpipe', 'software'],
    ['Mesa’s Vulkan rasteriser', 'ANGLE (Mesa, lavapipe (LLVM 15.0.6 256 bits), Vulkan 1.3)', 'software'],
    ['Windows without a display driver', 'ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)', 'software'],
    ['a renderer that calls itself software', 'Apple Software Renderer', 'software'],
    ['no context could be made', null, 'software'],
    ['an NVIDIA card under Windows', 'ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)', 'gpu'],
    ['an Intel GPU under Linux', 'ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)', 'gpu'],
    ['an AMD GPU on an Intel Mac', 'ANGLE (ATI Technologies Inc., AMD Radeon Pro 5500M OpenGL Engine, OpenGL 4.1)', 'gpu'],
    ['Apple silicon', 'ANGLE (Apple, ANGLE Metal Renderer: Apple M1, Unspecified Version)', 'gpu'],
    ['Safari’s masked name', 'Apple GPU', 'gpu'],
  ])('%s', (_name, renderer, compositing) => {
    expect(compositingOfRenderer(renderer)).toBe(compositing);
  });
});

/** A canvas whose WebGL context answers these parameters; `lost` counts the contexts given back. */
function fakeCanvas(options: { unmasked?: string; plain: string; refuses?: 'null' | 'throws' }): ContextSource & { lost: number } {
  const canvas = {
    lost: 0,
    getContext(): unknown {
      if (options.refuses === 'throws') throw new Error('WebGL is disabled');
      if (options.refuses === 'null') return null;
      const debug = { UNMASKED_RENDERER_WEBGL: 0x9246 };
      return {
        RENDERER: 0x1f01,
        getExtension(name: string) {
          if (name === 'WEBGL_debug_renderer_info') return options.unmasked === undefined ? null : debug;
          if (name === 'WEBGL_lose_context') return { loseContext: () => (canvas.lost += 1) };
          return null;
        },
        getParameter(parameter: number) {
          return parameter === debug.UNMASKED_RENDERER_WEBGL ? options.unmasked : options.plain;
        },
      };
    },
  };
  return canvas;
}

describe('the renderer of a WebGL context', () => {
  it.each([
    ['the unmasked name where the browser tells it', { unmasked: 'Google SwiftShader', plain: 'WebKit WebGL' }, 'Google SwiftShader', 1],
    ['the plain name where it does not', { plain: 'Mozilla' }, 'Mozilla', 1],
    ['nothing when no context can be made', { plain: '', refuses: 'null' as const }, null, 0],
    ['nothing when making one throws', { plain: '', refuses: 'throws' as const }, null, 0],
  ])('%s', (_name, options, renderer, lost) => {
    const canvas = fakeCanvas(options);
    expect(webglRenderer(canvas)).toBe(renderer);
    // The context is given back at once: browsers keep only a few.
    expect(canvas.lost).toBe(lost);
  });
});

/** A worker that answers as told once the probe has listened to it. */
function fakeWorker(answer: { data: unknown } | 'error'): ProbeWorker & { terminated: boolean } {
  const worker = {
    onmessage: null as ProbeWorker['onmessage'],
    onerror: null as ProbeWorker['onerror'],
    terminated: false,
    terminate: () => (worker.terminated = true),
  };
  queueMicrotask(() => (answer === 'error' ? worker.onerror?.(new Event('error')) : worker.onmessage?.(answer)));
  return worker;
}

describe('how the page finds out its compositing', () => {
  const llvmpipe = 'ANGLE (Mesa/X.org, llvmpipe (LLVM 15.0.6 256 bits), OpenGL 4.5)';
  const nvidia = 'ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)';

  it.each([
    ['the worker’s software renderer', { data: llvmpipe }, nvidia, 'software', false],
    ['the worker’s GPU renderer', { data: nvidia }, llvmpipe, 'gpu', false],
    // Failing to make a context can take as long as making one: never on the page's thread.
    ['software when the worker could make no context', { data: null }, nvidia, 'software', false],
    // A browser may make WebGL contexts on its main thread only.
    ['the page’s own renderer where workers cannot make WebGL contexts', { data: false }, nvidia, 'gpu', true],
    ['software where neither can make one', { data: false }, null, 'software', true],
    ['the page’s own renderer when the worker fails', 'error' as const, nvidia, 'gpu', true],
  ])('answers %s', async (_name, answer, here, compositing, askedHere) => {
    const worker = fakeWorker(answer);
    const probeHere = vi.fn(() => here);
    expect(await detectCompositing({ startWorker: () => worker, probeHere })).toBe(compositing);
    expect(probeHere).toHaveBeenCalledTimes(askedHere ? 1 : 0);
    expect(worker.terminated).toBe(true);
  });

  it('asks on the page’s own thread where no worker can start', async () => {
    const sources: CompositingSources = {
      startWorker: () => {
        throw new ReferenceError('Worker is not defined');
      },
      probeHere: () => llvmpipe,
    };
    expect(await detectCompositing(sources)).toBe('software');
  });

  it.each([['gpu' as const], ['software' as const]])('takes the compositing forced to %s without making a context', async (forced) => {
    const startWorker = vi.fn(() => fakeWorker({ data: forced === 'gpu' ? llvmpipe : nvidia }));
    const probeHere = vi.fn(() => null);
    expect(await detectCompositing({ forced, startWorker, probeHere })).toBe(forced);
    expect(startWorker).not.toHaveBeenCalled();
    expect(probeHere).not.toHaveBeenCalled();
  });
});
