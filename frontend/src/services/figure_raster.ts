// Figures as pictures: the export SVG drawn onto a canvas and read back as a
// PNG, the document it shows then added by the engine. Everything the figure
// holds (its SVG, size and document) comes from the engine's export bundle.
import type { EngineEditor } from '@quorix-wasm/quorix_engine.js';

/** What the engine assembles before a figure leaves the program. */
export interface ExportBundle {
  svg: string;
  width: number;
  height: number;
  /** The figure record the desktop shell draws PDFs and clipboard pictures from. */
  figure: unknown;
  /** The document file text of what is exported. */
  document: string;
}

export const surfaceFailure = 'Could not create a drawing surface.';
export const renderFailure = 'Could not render the image.';

/** Loads an image; rejects with the render failure when it does not load. */
function loadImage(doc: Document, src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new (doc.defaultView?.Image ?? Image)();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(renderFailure));
    image.src = src;
  });
}

/** The bundle's SVG drawn at `scale` pixels per unit (capped at 8,192 per side), as PNG base64. */
export async function rasterizeSvg(
  editor: EngineEditor,
  bundle: Pick<ExportBundle, 'svg' | 'width' | 'height'>,
  scale: number,
  doc: Document = document,
): Promise<string> {
  const image = await loadImage(doc, `data:image/svg+xml;charset=utf-8,${encodeURIComponent(bundle.svg)}`);
  const size = editor.rasterSize(bundle.width, bundle.height, scale);
  const canvas = doc.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error(surfaceFailure);
  context.drawImage(image, 0, 0, size.width, size.height);
  const url = canvas.toDataURL('image/png');
  return url.slice(url.indexOf(',') + 1);
}

/** The PNG of a bundle with its document and its density, as base64. */
export async function exportPng(editor: EngineEditor, bundle: ExportBundle, scale: number, doc: Document = document): Promise<string> {
  const png = await rasterizeSvg(editor, bundle, scale, doc);
  const pixelsWide = editor.rasterSize(bundle.width, bundle.height, scale).width;
  return editor.embedInPng(png, bundle.document, pixelsWide / bundle.width);
}
