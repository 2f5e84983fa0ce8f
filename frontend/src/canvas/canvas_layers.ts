// Puts what the engine computed for the canvas into its elements. Each layer's
// markup is inserted only when the engine's revision of that layer moved, and
// the view, the grid, the tool, the badge and the cursor are written only when
// they changed, so a pointer move touches only what it altered.
//
// While a selection is dragged the engine splits the drawing: "scene" holds
// what stays put, "moving" what moves (drawn where it was at the press) and
// "dynamic" what changes its look; the selection halos go to "movingHalos".
// The moving layers sit in elements of their own, each on a compositing
// layer, and follow the drag by a CSS shift alone: a move then neither
// re-inserts markup nor lays out or paints the moved drawing again.
import type { EditorStore } from '../engine/editor_store';
import type { LayerPatchRecord } from '@quorix-wasm/quorix_engine.js';

/** One SVG element under the view transform. */
interface Root {
  svg: SVGSVGElement;
  /** The group under the view transform (document units). */
  world: SVGGElement;
  /** The group the markup goes into, named after the layer. */
  layer: SVGGElement;
}

/**
 * What shows one layer: an element holding SVG elements, each with the view
 * transform. A layer's markup usually goes whole into the first of them. The
 * scene's markup (three groups, of bonds, labels and objects, each of chunk
 * groups) goes one chunk to an SVG element: the browser paints each SVG
 * element apart and keeps what it painted for those that did not change, so
 * an edit that writes one chunk paints that chunk alone, not the whole
 * drawing.
 */
export class LayerSlot {
  private readonly base: Root;
  /** The scene's chunks, by group and index; null while the markup is whole. */
  private chunks: Root[][] | null = null;
  private world = '';
  private name = '';

  constructor(
    /** The element the layer's SVG elements lie in (moved about whole, shifted during a drag). */
    readonly holder: HTMLElement,
    private readonly fontFamily: string | undefined,
  ) {
    const svg = holder.firstElementChild;
    const world = svg?.firstElementChild;
    const layer = world?.firstElementChild;
    if (!(svg instanceof SVGSVGElement && world instanceof SVGGElement && layer instanceof SVGGElement)) throw new Error('A canvas layer needs its SVG element.');
    this.base = { svg, world, layer };
    this.name = layer.getAttribute('class') ?? '';
  }

  /** The layer shown: the class of every group the markup goes into. */
  setName(name: string): void {
    this.name = name;
    for (const root of this.roots()) root.layer.setAttribute('class', name);
  }

  /** The view transform, as an SVG transform. */
  setWorld(transform: string): void {
    this.world = transform;
    for (const root of this.roots()) root.world.setAttribute('transform', transform);
  }

  /** Shows the markup, replacing what was shown. */
  write(markup: string): void {
    const scratch = document.createElementNS(svgNamespace, 'g');
    scratch.innerHTML = markup;
    if (!isChunked(scratch)) {
      this.dropChunks();
      this.base.layer.replaceChildren(...scratch.childNodes);
      return;
    }
    this.base.layer.replaceChildren();
    const groups = Array.from(scratch.children, (group) => Array.from(group.children));
    this.fit(groups.map((chunks) => chunks.length));
    groups.forEach((chunks, g) => chunks.forEach((chunk, i) => this.chunks![g]![i]!.layer.replaceChildren(chunk)));
  }

  /**
   * Writes a change of the scene's markup over the markup shown before: only
   * the chunks an edit touched are parsed, laid out and painted again.
   * Answers false, having changed nothing, when the slot does not show the
   * scene's chunks.
   */
  patch(patch: LayerPatchRecord): boolean {
    if (!this.chunks) return false;
    this.fit(patch.counts);
    for (const [group, index, markup] of patch.changes) {
      const layer = this.chunks[group]![index]!.layer;
      let chunk = layer.firstElementChild;
      if (!chunk) chunk = layer.appendChild(document.createElementNS(svgNamespace, 'g'));
      chunk.innerHTML = markup;
    }
    return true;
  }

  /** Every group the markup goes into, in paint order. */
  layers(): SVGGElement[] {
    return this.roots().map((root) => root.layer);
  }

  private roots(): Root[] {
    return [this.base, ...(this.chunks ?? []).flat()];
  }

  /** As many chunk elements per group as counted, in paint order after the first element. */
  private fit(counts: readonly number[]): void {
    this.chunks ??= [[], [], []];
    let after: Element = this.base.svg;
    this.chunks.forEach((roots, g) => {
      const count = counts[g] ?? 0;
      while (roots.length > count) roots.pop()!.svg.remove();
      while (roots.length < count) {
        const root = this.makeRoot();
        root.svg.dataset['group'] = String(g);
        const last = roots[roots.length - 1];
        (last?.svg ?? after).after(root.svg);
        roots.push(root);
      }
      after = roots[roots.length - 1]?.svg ?? after;
    });
  }

  private dropChunks(): void {
    for (const root of (this.chunks ?? []).flat()) root.svg.remove();
    this.chunks = null;
  }

  private makeRoot(): Root {
    const svg = document.createElementNS(svgNamespace, 'svg');
    svg.setAttribute('class', 'canvas-svg');
    const world = svg.appendChild(document.createElementNS(svgNamespace, 'g'));
    if (this.world) world.setAttribute('transform', this.world);
    const layer = world.appendChild(document.createElementNS(svgNamespace, 'g'));
    layer.setAttribute('class', this.name);
    if (this.fontFamily) layer.setAttribute('font-family', this.fontFamily);
    return { svg, world, layer };
  }
}

/** The scene's shape: three groups holding only chunk groups, none with attributes. */
function isChunked(markup: Element): boolean {
  const plain = (g: Element) => g.tagName === 'g' && g.attributes.length === 0;
  const groups = Array.from(markup.children);
  return groups.length === 3 && markup.childNodes.length === 3 && groups.every((g) => plain(g) && Array.from(g.children).every(plain));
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
export type SlotLayer = (typeof slotLayers)[number];
const families: readonly (readonly SlotLayer[])[] = [
  ['halos', 'movingHalos'],
  ['scene', 'moving', 'dynamic'],
];
const movingLayers: readonly SlotLayer[] = ['movingHalos', 'moving'];
const overlayLayers = ['ghost', 'marks', 'frame'] as const;
type OverlayLayer = (typeof overlayLayers)[number];

const svgNamespace = 'http://www.w3.org/2000/svg';

/** The class of a slot's layer group, which names the layer it shows. */
export function layerClass(layer: string): string {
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
      slot.setName(layerClass(layer));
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
      if (!patch || !shown.slot.patch(patch)) shown.slot.write(editor.layerMarkup(layer));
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
      for (const slot of this.parts.slots) slot.setWorld(transform);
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
      // A shifted layer is composited on its own for the drag, so that each
      // step only moves it; never otherwise, since Chromium then paints all
      // of a composited layer's labels again at each zoom (on a large drawing
      // zoomed in, a minute a step).
      for (const [layer, { slot }] of this.shown) {
        const own = movingLayers.includes(layer) ? shift : '';
        slot.holder.style.transform = own;
        slot.holder.style.willChange = own ? 'transform' : '';
      }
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
        take.slot.write('');
        take.revision = -1;
      }
      const holder = give.slot.holder;
      holder.parentNode!.insertBefore(take.slot.holder, taker === first ? holder.nextSibling : holder);
      [a.slot, b.slot] = [b.slot, a.slot];
      [a.revision, b.revision] = [b.revision, a.revision];
      a.slot.setName(layerClass(first));
      b.slot.setName(layerClass(second));
      moved = true;
    }
    return moved;
  }
}
