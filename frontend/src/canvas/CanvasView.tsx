/** The drawing area. Empty until the editor has something to draw. */
export function CanvasView() {
  return <div class="canvas" data-testid="canvas" />;
}
