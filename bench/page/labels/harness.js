// The canvas's scene slot as the page builds it (see
// frontend/src/canvas/canvas_layers.ts): a holder on a compositing layer, its
// first SVG element, then one SVG element per chunk, each with the view
// transform and the layer group carrying the label font. A variant's markup
// goes in the way LayerSlot.write puts it: parsed into a scratch group, then
// each chunk moved into its own SVG element.
const svgNamespace = 'http://www.w3.org/2000/svg';
const params = new URLSearchParams(location.search);
const variant = await (await fetch(`/labels/variant/${params.get('v')}.json`)).json();
document.getElementById('page-style').href = variant.stylesheet;
await new Promise((resolve) => (document.getElementById('page-style').sheet ? resolve() : document.getElementById('page-style').addEventListener('load', resolve)));

const canvas = document.querySelector('.canvas');
const holder = canvas.appendChild(document.createElement('div'));
holder.className = 'canvas-svg';

function makeRoot() {
  const svg = document.createElementNS(svgNamespace, 'svg');
  svg.setAttribute('class', 'canvas-svg');
  if (variant.chunkStyle) Object.assign(svg.style, variant.chunkStyle);
  const world = svg.appendChild(document.createElementNS(svgNamespace, 'g'));
  world.setAttribute('transform', variant.world);
  const layer = world.appendChild(document.createElementNS(svgNamespace, 'g'));
  layer.setAttribute('class', 'scene');
  layer.setAttribute('font-family', variant.fontFamily);
  return { svg, world, layer };
}
const base = makeRoot();
holder.appendChild(base.svg);
const roots = [base];

// The label fonts are loaded before the page draws a document.
await Promise.all(['400', '700'].map((w) => document.fonts.load(`${w} 16px 'Helvetica Neue'`)));
await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));

function insert() {
  const scratch = document.createElementNS(svgNamespace, 'g');
  scratch.innerHTML = variant.markup;
  const parsed = performance.now();
  if (variant.defs) {
    const defs = makeRoot();
    defs.layer.innerHTML = variant.defs;
    holder.appendChild(defs.svg);
    roots.push(defs);
  }
  let after = holder.lastElementChild;
  for (const group of Array.from(scratch.children))
    for (const chunk of Array.from(group.children)) {
      const root = makeRoot();
      after.after(root.svg);
      after = root.svg;
      root.layer.replaceChildren(chunk);
      roots.push(root);
    }
  return parsed;
}

/** Inserts the markup and answers the times to the next painted frame (as the page benchmark counts it). */
window.runInsert = () =>
  new Promise((resolve) => {
    performance.mark('labels.start');
    const start = performance.now();
    const parsed = insert();
    const inserted = performance.now();
    // Images load apart from the frame: their own painted frame is noted too.
    const images = Array.from(holder.querySelectorAll('image'), (image) => new Promise((r) => {
      image.addEventListener('load', r, { once: true });
      image.addEventListener('error', r, { once: true });
    }));
    const loaded = images.length ? Promise.all(images).then(nextPaint) : Promise.resolve(NaN);
    nextPaint().then(async (painted) => {
      performance.mark('labels.end');
      const imagesPainted = await loaded;
      resolve({ parse: parsed - start, insert: inserted - start, total: painted - start, imagesPainted: imagesPainted - start });
    });
  });

/** The time of the end of the next painted frame. */
const nextPaint = () =>
  new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(0);
    }),
  );

/** Times a change of the view transform (a zoom step) to the next painted frame. */
window.timeWorld = (transform) => {
  const start = performance.now();
  for (const root of roots) root.world.setAttribute('transform', transform);
  return nextPaint().then((painted) => painted - start);
};

/** Sets every SVG element's view transform. */
window.setWorld = (transform) => {
  for (const root of roots) root.world.setAttribute('transform', transform);
  return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
};

/** For the shapes step: each distinct label drawn once as today, measured by Chromium. */
window.measureLabels = (labels) => {
  const root = makeRoot();
  // Chromium lays SVG text out in the font at its size on screen: measured
  // tiny (the fitted view), the advances come rounded. Large, they are the
  // font's own.
  root.world.setAttribute('transform', 'scale(20)');
  holder.appendChild(root.svg);
  root.layer.innerHTML = labels.map((l) => `<text x="0" y="0"${l.attrs}>${l.inner}</text>`).join('');
  return Array.from(root.layer.children, (text) => {
    const b = text.getBBox();
    const chars = [];
    const n = text.getNumberOfChars();
    const content = text.textContent;
    // Characters are UTF-16 units here; labels are in the Basic Multilingual Plane.
    for (let i = 0; i < n; i++) {
      const p = text.getStartPositionOfChar(i);
      let node = text;
      // The element that holds the i-th character gives its size and face.
      let count = 0;
      const walker = document.createTreeWalker(text, NodeFilter.SHOW_TEXT);
      while (walker.nextNode()) {
        const len = walker.currentNode.data.length;
        if (i < count + len) {
          node = walker.currentNode.parentElement;
          break;
        }
        count += len;
      }
      const style = getComputedStyle(node);
      chars.push({ ch: content[i], x: p.x, y: p.y, size: parseFloat(style.fontSize), face: `${style.fontWeight >= 600 ? 'bold' : 'regular'}${style.fontStyle === 'italic' ? 'Italic' : ''}`, fill: getComputedStyle(text).fill });
    }
    return { box: { x: b.x, y: b.y, width: b.width, height: b.height }, chars };
  });
};

window.harnessReady = true;
