// Label widths for the engine, measured with a canvas in the label font. The
// engine asks only for widths it has not cached, at 100 px, with the CSS font
// text it wants.
import type { MeasureSource } from '@quorix-wasm/quorix_engine.js';

/** A canvas measure, or undefined where the page has no 2D canvas (the engine then uses its fallback). */
export function canvasMeasure(doc: Document = document): MeasureSource | undefined {
  let context: CanvasRenderingContext2D | null = null;
  try {
    context = doc.createElement('canvas').getContext('2d');
  } catch {
    context = null;
  }
  if (!context) return undefined;
  const ctx = context;
  let font = '';
  return (text, wanted) => {
    // The engine cannot recover from a throw inside its call: answer NaN instead.
    try {
      if (wanted !== font) {
        ctx.font = wanted;
        font = wanted;
      }
      return ctx.measureText(text).width;
    } catch {
      return Number.NaN;
    }
  };
}

/** The CSS fonts of the four label faces. */
export const labelFaces = ['400 100px "Helvetica Neue"', '700 100px "Helvetica Neue"', 'italic 400 100px "Helvetica Neue"', 'italic 700 100px "Helvetica Neue"'];

/**
 * Loads the label faces (a canvas measures with a face only once it has
 * loaded); answers whether any face arrived, after which the widths measured
 * so far are stale.
 */
export async function loadLabelFonts(doc: Document = document): Promise<boolean> {
  const fonts = doc.fonts as FontFaceSet | undefined;
  if (!fonts) return false;
  const loaded = await Promise.all(labelFaces.map((face) => fonts.load(face).catch(() => [])));
  return loaded.some((faces) => faces.length > 0);
}
