import { useLayoutEffect, useRef } from 'preact/hooks';
import { useEditorStore } from '../engine/store_hooks';
import { installCanvasEvents } from './canvas_events';
import { CanvasLayers, LayerSlot, layerClass, slotLayers, type CanvasParts } from './canvas_layers';
import { EmptyCanvasHint } from './EmptyCanvasHint';
import { InlineEditor } from './InlineEditor';

/** The label font of the drawing (labels are measured in it too). */
export const labelFontFamily = "'Helvetica Neue', Helvetica, Arial, sans-serif";

/** The layers that hold drawing, with labels in the label font. */
const sceneLayers = new Set<string>(['scene', 'moving', 'dynamic']);

/**
 * The drawing surface behind the panels: the dot grid, the SVG layers the
 * engine writes (halos, scene, preview, marks, and the selection frame in
 * screen pixels), the measurement badge and the empty-canvas hint.
 *
 * Each drawing layer has an element of its own: the halos followed by their
 * moving part for a drag and the hover highlight, the scene followed by its
 * moving part, then the scene's dynamic part and the overlays. A layer draws
 * in SVG elements inside it, the scene one per chunk (see `LayerSlot`), so an
 * edit rewrites only the chunks it changed, and a drag only shifts the moving
 * elements (composited on their own while it lasts, see `CanvasLayers`).
 * Over them lies the surface that takes the wheel and touches (see
 * `installCanvasEvents`), under the inline editor, the badge and the hint.
 */
export function CanvasView() {
  const store = useEditorStore();
  const container = useRef<HTMLDivElement>(null);
  const slotElements = useRef<(HTMLDivElement | null)[]>([]);
  const overWorld = useRef<SVGGElement>(null);
  const ghost = useRef<SVGGElement>(null);
  const marks = useRef<SVGGElement>(null);
  const frame = useRef<SVGGElement>(null);
  const badge = useRef<HTMLDivElement>(null);
  const surface = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const holders = slotElements.current;
    const parts = {
      container: container.current,
      overWorld: overWorld.current,
      ghost: ghost.current,
      marks: marks.current,
      frame: frame.current,
      badge: badge.current,
    };
    const input = surface.current;
    if (!isComplete(parts) || !input || holders.length !== slotLayers.length || holders.some((holder) => !holder)) return;
    const slots = slotLayers.map((layer, i) => new LayerSlot(holders[i]!, sceneLayers.has(layer) ? labelFontFamily : undefined));
    const layers = new CanvasLayers({ ...parts, slots }, store);
    const stopListening = store.subscribe(null, () => layers.sync());
    const removeEvents = installCanvasEvents(parts.container, input, store, () => layers.syncCursor());
    layers.sync();
    return () => {
      removeEvents();
      stopListening();
    };
  }, [store]);

  return (
    <div class="canvas" ref={container}>
      {slotLayers.map((layer, i) => (
        <div
          key={layer}
          class="canvas-svg canvas-slot"
          ref={(holder) => {
            slotElements.current[i] = holder;
          }}
        >
          <svg class="canvas-svg" xmlns="http://www.w3.org/2000/svg">
            <g>
              <g class={layerClass(layer)} font-family={sceneLayers.has(layer) ? labelFontFamily : undefined} />
            </g>
          </svg>
        </div>
      ))}
      <svg class="canvas-svg" xmlns="http://www.w3.org/2000/svg">
        <g ref={overWorld}>
          <g class="ghost" ref={ghost} font-family={labelFontFamily} />
          <g class="marks" ref={marks} />
        </g>
        <g class="frame" ref={frame} />
      </svg>
      <div class="canvas-input" ref={surface} />
      <InlineEditor />
      <div class="cursor-badge" ref={badge} hidden />
      <EmptyCanvasHint />
    </div>
  );
}

type OtherParts = Omit<CanvasParts, 'slots'>;

function isComplete(parts: { [K in keyof OtherParts]: OtherParts[K] | null }): parts is OtherParts {
  return Object.values(parts).every((part) => part !== null);
}
