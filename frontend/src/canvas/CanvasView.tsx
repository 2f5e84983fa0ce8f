import { useLayoutEffect, useRef } from 'preact/hooks';
import { useEditorStore } from '../engine/store_hooks';
import { installCanvasEvents } from './canvas_events';
import { CanvasLayers, type CanvasParts } from './canvas_layers';
import { EmptyCanvasHint } from './EmptyCanvasHint';

/** The label font of the drawing (labels are measured in it too). */
export const labelFontFamily = "'Helvetica Neue', Helvetica, Arial, sans-serif";

/**
 * The drawing surface behind the panels: the dot grid, the SVG layers the
 * engine writes (halos, scene, preview, marks, and the selection frame in
 * screen pixels), the measurement badge and the empty-canvas hint.
 *
 * The scene has an SVG element of its own between the halos below and the
 * overlays above: a hover or a preview then repaints only the small overlay
 * elements, never the drawing.
 */
export function CanvasView() {
  const store = useEditorStore();
  const container = useRef<HTMLDivElement>(null);
  const underWorld = useRef<SVGGElement>(null);
  const sceneWorld = useRef<SVGGElement>(null);
  const overWorld = useRef<SVGGElement>(null);
  const halos = useRef<SVGGElement>(null);
  const scene = useRef<SVGGElement>(null);
  const ghost = useRef<SVGGElement>(null);
  const marks = useRef<SVGGElement>(null);
  const frame = useRef<SVGGElement>(null);
  const badge = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const parts = {
      container: container.current,
      underWorld: underWorld.current,
      sceneWorld: sceneWorld.current,
      overWorld: overWorld.current,
      halos: halos.current,
      scene: scene.current,
      ghost: ghost.current,
      marks: marks.current,
      frame: frame.current,
      badge: badge.current,
    };
    if (!isComplete(parts)) return;
    const layers = new CanvasLayers(parts, store);
    const stopListening = store.subscribe(null, () => layers.sync());
    const removeEvents = installCanvasEvents(parts.container, store, () => layers.syncCursor());
    layers.sync();
    return () => {
      removeEvents();
      stopListening();
    };
  }, [store]);

  return (
    <div class="canvas" ref={container}>
      <svg class="canvas-svg" xmlns="http://www.w3.org/2000/svg">
        <g ref={underWorld}>
          <g class="halos" ref={halos} />
        </g>
      </svg>
      <svg class="canvas-svg canvas-scene" xmlns="http://www.w3.org/2000/svg">
        <g ref={sceneWorld}>
          <g class="scene" ref={scene} font-family={labelFontFamily} />
        </g>
      </svg>
      <svg class="canvas-svg" xmlns="http://www.w3.org/2000/svg">
        <g ref={overWorld}>
          <g class="ghost" ref={ghost} font-family={labelFontFamily} />
          <g class="marks" ref={marks} />
        </g>
        <g class="frame" ref={frame} />
      </svg>
      <div class="cursor-badge" ref={badge} hidden />
      <EmptyCanvasHint />
    </div>
  );
}

function isComplete(parts: { [K in keyof CanvasParts]: CanvasParts[K] | null }): parts is CanvasParts {
  return Object.values(parts).every((part) => part !== null);
}
