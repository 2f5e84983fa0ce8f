// Puts what the engine computed for the canvas into its elements. Each layer's
// markup is inserted only when the engine's revision of that layer moved, and
// the view, the grid, the tool, the badge and the cursor are written only when
// they changed, so a pointer move touches only what it altered.
//
// While a selection is dragged the engine splits the drawing: "scene" holds
// what stays put, "moving" what moves (drawn where it was at the press) and
// "dynamic" what changes its look; the selection halos go to "movingHalos".
// The moving layers sit in SVG elements of their own, each on a compositing
// layer, and follow the drag by a CSS shift alone: a move then neither
// re-inserts markup nor lays out or paints the moved drawing again.
import type { EditorStore } from '../engine/editor_store';
import type { LayerPatchRecord } from '@quorix-wasm/quorix_engine.js';

/** One SVG element holding one layer under the view transform. */
export interface LayerSlot {
  svg: SVGSVGElement;
  /** The group under the view transform (document units). */
  world: SVGGElement;
  /** The group the layer's markup goes into. */
  layer: SVGGElement;
}

/** The canvas's elements that the engine's output goes into. */
export interface CanvasParts {
  container: HTMLElement;
  /** In stacking order: halos, moving halos, hover, scene, moving scene, dynamic scene. */
  slots: LayerSlot[];
  /** The overlays' group under the view transform, and its layers. */
  overWorld: SVGGElement;
  ghost: SVGGElement;
  marks: SVGGElement;
  /** Outside the transform (screen pixels). */
  frame: SVGGElement;
  badge: HTMLElement;
}

/** The layers held in slots, in stacking order; two families of neighbours. */
export const slotLayers = ['halos', 'movingHalos', 'hover', 'scene', 'moving', 'dynamic'] as const;
type SlotLayer = (typeof slotLayers)[number];
const families: readonly (readonly SlotLayer[])[] = [
  ['halos', 'movingHalos'],
  ['scene', 'moving', 'dynamic'],
];
const movingLayers: readonly SlotLayer[] = ['movingHalos', 'moving'];
const overlayLayers = ['ghost', 'marks', 'frame'] as const;
type OverlayLayer = (typeof overlayLayers)[number];

const svgNamespace = 'http://www.w3.org/2000/svg';

/**
 * Writes a change of the scene's markup into the element that shows the
 * markup before: only the chunks an edit touched are parsed, laid out and
 * painted again. Answers false, having changed nothing, when the element
 * does not hold the scene's three groups.
 */
export function applyPatch(layer: SVGGElement, patch: LayerPatchRecord): boolean {
  const groups = layer.children;
  if (groups.length !== 3) return false;
  for (const [group, index, markup] of patch.changes) {
    const chunks = groups[group]!;
    while (chunks.children.length <= index) chunks.appendChild(document.createElementNS(svgNamespace, 'g'));
    chunks.children[index]!.innerHTML = markup;
  }
  patch.counts.forEach((count, group) => {
    const chunks = groups[group]!;
    while (chunks.children.length > count) chunks.lastElementChild!.remove();
  });
  return true;
}

/** The class of a slot's layer group, which names the layer it shows. */
export function layerClass(layer: SlotLayer): string {
  return layer.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);
}

interface Shown {
  slot: LayerSlot;
  revision: number;
}

export class CanvasLayers {
  private readonly shown = new Map<SlotLayer, Shown>();
  private readonly overlayRevisions = new Map<OverlayLayer, number>();
  private viewRevision = -1;
  private offsetRevision = -1;
  private toolRevision = -1;
  private badgeRevision = -1;
  private cursor = '';

  constructor(
    private readonly parts: CanvasParts,
    private readonly store: EditorStore,
  ) {
    slotLayers.forEach((layer, i) => {
      const slot = parts.slots[i]!;
      slot.layer.setAttribute('class', layerClass(layer));
      this.shown.set(layer, { slot, revision: -1 });
    });
  }

  /** Brings every element up to date with the engine. */
  sync(): void {
    const { editor } = this.store;
    const revisions = new Map<SlotLayer, number>(slotLayers.map((layer) => [layer, editor.layerRevision(layer)]));
    let moved = false;
    for (const family of families) moved = this.handOver(family, revisions) || moved;
    for (const layer of slotLayers) {
      const shown = this.shown.get(layer)!;
      const revision = revisions.get(layer)!;
      if (shown.revision === revision) continue;
      const patch = layer === 'scene' ? editor.layerPatch(layer, shown.revision) : undefined;
      if (!patch || !applyPatch(shown.slot.layer, patch)) shown.slot.layer.innerHTML = editor.layerMarkup(layer);
      shown.revision = revision;
    }
    for (const layer of overlayLayers) {
      const revision = editor.layerRevision(layer);
      if (this.overlayRevisions.get(layer) === revision) continue;
      this.overlayRevisions.set(layer, revision);
      this.parts[layer].innerHTML = editor.layerMarkup(layer);
    }

    const viewRevision = this.store.revision('view');
    const viewMoved = viewRevision !== this.viewRevision;
    const view = editor.view();
    if (viewMoved) {
      this.viewRevision = viewRevision;
      const transform = `translate(${view.x} ${view.y}) scale(${view.zoom})`;
      for (const slot of this.parts.slots) slot.world.setAttribute('transform', transform);
      this.parts.overWorld.setAttribute('transform', transform);
      const grid = editor.grid();
      const style = this.parts.container.style;
      style.backgroundSize = `${grid.tile}px ${grid.tile}px`;
      style.backgroundPosition = `${grid.x}px ${grid.y}px`;
    }
    const offset = editor.movingOffset();
    if (offset.revision !== this.offsetRevision || viewMoved || moved) {
      this.offsetRevision = offset.revision;
      // The shift in screen pixels; the markup stays as the engine wrote it.
      const shift = offset.x === 0 && offset.y === 0 ? '' : `translate(${offset.x * view.zoom}px, ${offset.y * view.zoom}px)`;
      for (const [layer, { slot }] of this.shown) slot.svg.style.transform = movingLayers.includes(layer) ? shift : '';
    }

    const toolRevision = this.store.revision('tool');
    if (toolRevision !== this.toolRevision) {
      this.toolRevision = toolRevision;
      this.parts.container.dataset['tool'] = editor.tool();
    }

    const badgeRevision = this.store.revision('badge');
    if (badgeRevision !== this.badgeRevision) {
      this.badgeRevision = badgeRevision;
      const badge = editor.badge();
      const element = this.parts.badge;
      element.hidden = !badge.shown;
      element.textContent = badge.text;
      element.style.transform = `translate(${badge.x}px, ${badge.y}px)`;
    }

    this.syncCursor();
  }

  /** The cursor also follows the view's own flags (a pan being dragged, space held). */
  syncCursor(): void {
    const cursor = this.store.editor.cursor();
    if (cursor === this.cursor) return;
    this.cursor = cursor;
    this.parts.container.style.cursor = cursor;
  }

  /**
   * A layer that now shows what its neighbour's element already holds takes
   * that element over, and the neighbour takes its (emptied) element: a drag
   * of a whole drawing starts by turning the scene into the moving layer, and
   * a cancel turns it back, without writing the markup again. Only the
   * element that gives up its markup moves in the page, so nothing is laid
   * out anew. Answers whether any element changed hands.
   */
  private handOver(family: readonly SlotLayer[], revisions: Map<SlotLayer, number>): boolean {
    let moved = false;
    for (let i = 0; i + 1 < family.length; i++) {
      const [first, second] = [family[i]!, family[i + 1]!];
      const a = this.shown.get(first)!;
      const b = this.shown.get(second)!;
      const taker = revisions.get(first) === b.revision && revisions.get(second) !== b.revision ? first : revisions.get(second) === a.revision && revisions.get(first) !== a.revision ? second : null;
      if (!taker) continue;
      // The giver's element holds the markup; the taker's element is cleared
      // and moves to the giver's side of it.
      const [give, take] = taker === first ? [b, a] : [a, b];
      if (revisions.get(taker === first ? second : first) !== take.revision) {
        take.slot.layer.innerHTML = '';
        take.revision = -1;
      }
      const holder = give.slot.svg;
      holder.parentNode!.insertBefore(take.slot.svg, taker === first ? holder.nextSibling : holder);
      [a.slot, b.slot] = [b.slot, a.slot];
      [a.revision, b.revision] = [b.revision, a.revision];
      a.slot.layer.setAttribute('class', layerClass(first));
      b.slot.layer.setAttribute('class', layerClass(second));
      moved = true;
    }
    return moved;
  }
}
