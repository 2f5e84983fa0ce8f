// A structure dragged from the library onto the canvas. The tile keeps the
// pointer from the press; once it has moved a few pixels the structure
// starts being placed, and every move over the drawing reaches the canvas as
// its own pointer move (the engine shows where the structure would land),
// every move off it as the pointer leaving. Let go over the drawing, the
// structure is dropped there, as a click there would drop it; let go anywhere
// else, placing ends and nothing is added. A press that does not move stays a
// click.
import type { JSX } from 'preact';
import { useRef } from 'preact/hooks';
import type { EditorStore } from '../engine/editor_store';
import { useEditorStore } from '../engine/store_hooks';

/** How far (pixels) a press moves before it drags instead of clicking. */
export const dragThreshold = 4;

/** Where a drag was let go over the drawing: canvas pixels, and whether Alt was held. */
export interface DropPoint {
  x: number;
  y: number;
  alt: boolean;
}

export interface PlacingDrag {
  /** Starts placing the dragged structure; answers whether it started. */
  begin: () => boolean | Promise<boolean>;
  /** Drops the structure being placed at a canvas point, or (null) ends placing. */
  drop: (at: DropPoint | null) => void;
}

/**
 * The canvas point under a pointer (canvas pixels); null where no drawing
 * shows there: off the canvas, or over a panel or a bar that lies on it.
 */
export function canvasPointAt(doc: Document, clientX: number, clientY: number): { x: number; y: number } | null {
  const canvas = doc.elementFromPoint(clientX, clientY)?.closest('.canvas');
  if (!canvas) return null;
  const box = canvas.getBoundingClientRect();
  return { x: clientX - box.left, y: clientY - box.top };
}

export interface PlacingDragHandlers {
  onPointerDown: (event: JSX.TargetedPointerEvent<HTMLElement>) => void;
  /** The tile's click handler: `place` runs unless the click ends a drag. */
  onClick: (place: () => void) => (event: MouseEvent) => void;
}

/** Makes a tile draggable onto the canvas; `drag` is read at the press. */
export function usePlacingDrag(drag: PlacingDrag): PlacingDragHandlers {
  const store = useEditorStore();
  const current = useRef(drag);
  current.current = drag;
  // The click that ends a drag is not a click on the tile.
  const dragged = useRef(false);
  return {
    onPointerDown: (event) => {
      dragged.current = false;
      if (event.button !== 0 || !event.isPrimary) return;
      followPress(event.currentTarget, event, store, current.current, () => (dragged.current = true));
    },
    onClick: (place) => (event) => {
      // A click from the keyboard (no pointer: detail 0) always places.
      const endsDrag = dragged.current && event.detail !== 0;
      dragged.current = false;
      if (!endsDrag) place();
    },
  };
}

function followPress(tile: HTMLElement, press: PointerEvent, store: EditorStore, drag: PlacingDrag, dragEnded: () => void): void {
  const doc = tile.ownerDocument;
  let started: Promise<boolean> | null = null;
  let ready = false;
  let done = false;
  let over = false;
  let latest: PointerEvent = press;

  // The latest move goes to the canvas once placing has started.
  const forward = () => {
    if (!ready || done) return;
    const at = canvasPointAt(doc, latest.clientX, latest.clientY);
    if (at) {
      over = true;
      store.run((editor) =>
        editor.pointerMove({ ...at, button: 0, shift: latest.shiftKey, alt: latest.altKey, pan: false, timeMs: latest.timeStamp }),
      );
    } else if (over) {
      over = false;
      store.run((editor) => editor.pointerLeave());
    }
  };
  const move = (event: PointerEvent) => {
    if (event.pointerId !== press.pointerId) return;
    latest = event;
    if (!started) {
      if (Math.hypot(event.clientX - press.clientX, event.clientY - press.clientY) < dragThreshold) return;
      tile.classList.add('dragging');
      started = Promise.resolve(drag.begin()).then(
        (ok) => (ready = ok),
        () => false,
      );
      void started.then(forward);
      return;
    }
    forward();
  };
  const finish = (event: PointerEvent, dropped: boolean) => {
    if (event.pointerId !== press.pointerId || done) return;
    done = true;
    tile.removeEventListener('pointermove', move);
    tile.removeEventListener('pointerup', up);
    tile.removeEventListener('pointercancel', cancel);
    tile.removeEventListener('lostpointercapture', cancel);
    tile.classList.remove('dragging');
    try {
      if (tile.hasPointerCapture(event.pointerId)) tile.releasePointerCapture(event.pointerId);
    } catch {
      // Released already.
    }
    if (!started) return;
    dragEnded();
    const at = dropped ? canvasPointAt(doc, event.clientX, event.clientY) : null;
    void started.then((ok) => {
      if (ok) drag.drop(at ? { ...at, alt: event.altKey } : null);
    });
  };
  const up = (event: PointerEvent) => finish(event, true);
  const cancel = (event: PointerEvent) => finish(event, false);

  // The tile keeps the pointer: the canvas under it hears nothing of the drag.
  try {
    tile.setPointerCapture(press.pointerId);
  } catch {
    return;
  }
  tile.addEventListener('pointermove', move);
  tile.addEventListener('pointerup', up);
  tile.addEventListener('pointercancel', cancel);
  tile.addEventListener('lostpointercapture', cancel);
}
