// Makes one WebGL context off the page's main thread and posts its
// renderer's name (null when none could be made); a worker without offscreen
// canvases fails, and the page then asks on its own thread.
import { webglRenderer } from './compositing';

self.postMessage(webglRenderer(new OffscreenCanvas(1, 1)));
