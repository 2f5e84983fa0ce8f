// The canvas's event wiring: pointer, wheel, pinch, space key and size, each
// turned into one engine call, and the clipboard's checks. Positions are
// taken relative to the canvas's top-left corner.
import type { PointerEventRecord } from '@quorix-wasm/quorix_engine.js';
import type { EditorStore } from '../engine/editor_store';
import { isTextField } from '../services/text_field';
import { watchPanKey } from './pan_key';

/** WebKit's pinch gesture events (Chromium sends Control+wheel instead). */
interface GestureEventLike extends UIEvent {
  readonly scale: number;
  readonly clientX: number;
  readonly clientY: number;
}

const lineDeltaMode = 1;

/**
 * Installs the listeners; `afterEvent` runs after every handled event (the
 * cursor depends on flags that are no store fields). Answers the removal.
 *
 * The wheel and pinch listeners, which cancel the page's own handling, go on
 * `surface`, an element laid over the drawing's layers inside the container
 * (which keeps the pointer listeners). An element with such a listener, or
 * with a touch action of its own, makes the browser note that region for
 * every element inside it on every frame it paints; with the drawing outside
 * it, a frame of a drawing of thousands of elements costs no more than one of
 * a few.
 */
export function installCanvasEvents(
  container: HTMLElement,
  surface: HTMLElement,
  store: EditorStore,
  afterEvent: () => void,
): () => void {
  const removals: (() => void)[] = [];
  function listen<E extends Event>(
    target: EventTarget,
    type: string,
    handler: (event: E) => void,
    options?: AddEventListenerOptions,
  ): void {
    const listener = handler as EventListener;
    target.addEventListener(type, listener, options);
    removals.push(() => target.removeEventListener(type, listener, options));
  }

  removals.push(watchPanKey(window, afterEvent));

  const at = (event: { clientX: number; clientY: number }) => {
    const box = container.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };
  const pointer = (event: PointerEvent): PointerEventRecord => ({
    ...at(event),
    button: Math.max(0, event.button),
    shift: event.shiftKey,
    alt: event.altKey,
    // The engine's keyboard holds the pan key; its flag counts at every press.
    pan: false,
    timeMs: event.timeStamp,
  });

  const blurFocused = () => {
    const focused = document.activeElement;
    if (focused instanceof HTMLElement || focused instanceof SVGElement) focused.blur();
  };
  listen<PointerEvent>(container, 'pointerdown', (event) => {
    // A press while a label or text is being edited only applies the edit
    // (the engine does that); the editor losing the focus then changes nothing.
    if (store.editor.inlineEditor().kind !== '') {
      store.run((editor) => editor.pointerDown(pointer(event)));
      blurFocused();
      afterEvent();
      return;
    }
    // An inspector field commits when it loses the focus, before the press acts.
    blurFocused();
    const capture = store.run((editor) => editor.pointerDown(pointer(event)));
    if (capture) {
      try {
        container.setPointerCapture(event.pointerId);
      } catch {
        // The pointer is already gone; the gesture goes on without capture.
      }
    }
    afterEvent();
  });
  // A press on the canvas must not move the focus: the browser would take it
  // from an editor that the press itself has just opened (a new text box).
  // Presses inside the inline editors keep their default (caret, selection).
  listen<MouseEvent>(container, 'mousedown', (event) => {
    if (!(event.target instanceof Element && event.target.closest('.inline-edit'))) event.preventDefault();
  });
  listen<PointerEvent>(container, 'pointermove', (event) => {
    store.run((editor) => editor.pointerMove(pointer(event)));
    afterEvent();
  });
  const release = (event: PointerEvent) => {
    try {
      if (container.hasPointerCapture(event.pointerId)) container.releasePointerCapture(event.pointerId);
    } catch {
      // Released already.
    }
  };
  listen<PointerEvent>(container, 'pointerup', (event) => {
    store.run((editor) => editor.pointerUp(pointer(event)));
    release(event);
    afterEvent();
  });
  listen<PointerEvent>(container, 'pointercancel', (event) => {
    store.run((editor) => editor.pointerCancel(pointer(event)));
    release(event);
    afterEvent();
  });
  listen<PointerEvent>(container, 'pointerleave', () => {
    store.run((editor) => editor.pointerLeave());
    afterEvent();
  });
  listen<MouseEvent>(container, 'contextmenu', (event) => event.preventDefault());

  listen<WheelEvent>(
    surface,
    'wheel',
    (event) => {
      event.preventDefault();
      store.run((editor) =>
        editor.wheel({
          ...at(event),
          deltaX: event.deltaX,
          deltaY: event.deltaY,
          lines: event.deltaMode === lineDeltaMode,
          zoomKey: event.ctrlKey || event.metaKey,
          shift: event.shiftKey,
        }),
      );
      afterEvent();
    },
    { passive: false },
  );

  listen<GestureEventLike>(
    surface,
    'gesturestart',
    (event) => {
      event.preventDefault();
      store.run((editor) => editor.pinchStart());
    },
    { passive: false },
  );
  listen<GestureEventLike>(
    surface,
    'gesturechange',
    (event) => {
      event.preventDefault();
      const p = at(event);
      store.run((editor) => editor.pinchChange(p.x, p.y, event.scale));
      afterEvent();
    },
    { passive: false },
  );
  listen<GestureEventLike>(surface, 'gestureend', (event) => event.preventDefault(), { passive: false });

  // The web view asks these before it offers Cut, Copy and Paste (its edit
  // menu, the desktop window's Edit items): prevented, they are offered with
  // no text selected too, so that the copy, cut and paste events reach the
  // drawing. A text field keeps its own answer.
  const offerClipboard = (event: Event) => {
    if (!isTextField(document.activeElement)) event.preventDefault();
  };
  for (const type of ['beforecopy', 'beforecut', 'beforepaste']) listen(document, type, offerClipboard);

  const measure = (width: number, height: number) => {
    store.run((editor) => editor.resize(width, height));
  };
  const box = container.getBoundingClientRect();
  measure(box.width, box.height);
  if (typeof ResizeObserver !== 'undefined') {
    const observer = new ResizeObserver((entries) => {
      for (const entry of entries) measure(entry.contentRect.width, entry.contentRect.height);
    });
    observer.observe(container);
    removals.push(() => observer.disconnect());
  }

  return () => {
    for (const remove of removals.splice(0)) remove();
  };
}
