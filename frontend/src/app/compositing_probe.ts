// Makes one WebGL context off the page's main thread and posts its
// renderer's name, null when none could be made, or false where a worker
// cannot make WebGL contexts at all (the page then asks on its own thread).
import { webglRenderer } from './compositing';

const canMake = typeof OffscreenCanvas !== 'undefined' && typeof WebGLRenderingContext !== 'undefined';
self.postMessage(canMake ? webglRenderer(new OffscreenCanvas(1, 1)) : false);
