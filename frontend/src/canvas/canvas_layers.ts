// Puts what the engine computed for the canvas into its elements. Each layer's
// markup is inserted only when the engine's revision of that layer moved, and
// the view, the grid, the tool, the badge and the cursor are written only when
// they changed, so a pointer move touches only what it altered.
import type { EditorStore } from '../engine/editor_store';

/** The canvas's elements that the engine's output goes into. */
export interface CanvasParts {
  container: HTMLElement;
  /** The groups under the view transform (document units), below, with and above the scene. */
  underWorld: SVGGElement;
  sceneWorld: SVGGElement;
  overWorld: SVGGElement;
  halos: SVGGElement;
  scene: SVGGElement;
  ghost: SVGGElement;
  marks: SVGGElement;
  /** Outside the transform (screen pixels). */
  frame: SVGGElement;
  badge: HTMLElement;
}

const layerNames = ['halos', 'scene', 'ghost', 'marks', 'frame'] as const;
type LayerName = (typeof layerNames)[number];

export class CanvasLayers {
  private readonly layerRevisions = new Map<LayerName, number>();
  private viewRevision = -1;
  private toolRevision = -1;
  private badgeRevision = -1;
  private cursor = '';

  constructor(
    private readonly parts: CanvasParts,
    private readonly store: EditorStore,
  ) {}

  /** Brings every element up to date with the engine. */
  sync(): void {
    const { editor } = this.store;
    for (const name of layerNames) {
      const revision = editor.layerRevision(name);
      if (this.layerRevisions.get(name) === revision) continue;
      this.layerRevisions.set(name, revision);
      this.parts[name].innerHTML = editor.layerMarkup(name);
    }

    const viewRevision = this.store.revision('view');
    if (viewRevision !== this.viewRevision) {
      this.viewRevision = viewRevision;
      const view = editor.view();
      const transform = `translate(${view.x} ${view.y}) scale(${view.zoom})`;
      for (const world of [this.parts.underWorld, this.parts.sceneWorld, this.parts.overWorld])
        world.setAttribute('transform', transform);
      const grid = editor.grid();
      const style = this.parts.container.style;
      style.backgroundSize = `${grid.tile}px ${grid.tile}px`;
      style.backgroundPosition = `${grid.x}px ${grid.y}px`;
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
}
