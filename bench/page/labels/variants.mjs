// Ways of writing the scene's atom labels, made from the engine's real scene
// markup by rewriting its <text> elements. Each variant answers
// { markup, defs }: `markup` takes the place of the scene layer's markup (the
// same three groups of chunk groups), `defs` (or '') goes into an SVG element
// of its own before the chunks, as shared definitions.

const textPattern = /<text x="([^"]*)" y="([^"]*)"([^>]*)>([\s\S]*?)<\/text>/g;

/**
 * The markup with each label a text element of its own: the canvas writes
 * consecutive labels as positioned runs (`<tspan x y>`) of one text element,
 * and only those runs carry an x.
 */
export function separate(markup) {
  return markup.replace(/<text>(<tspan x="[\s\S]*?)<\/text>/g, (_m, runs) =>
    runs
      .split('<tspan x="')
      .slice(1)
      .map((run) => `<text x="${run.slice(0, -'</tspan>'.length)}</text>`)
      .join(''),
  );
}

/** The label's look without its place: what a shared definition stands for. */
export const labelKey = (attrs, inner) => `${attrs}>${inner}`;

/** Every label of the markup: its place, attributes and content. */
export function labels(markup) {
  return Array.from(markup.matchAll(textPattern), (m) => ({ x: Number(m[1]), y: Number(m[2]), attrs: m[3], inner: m[4], key: labelKey(m[3], m[4]) }));
}

/** The distinct labels, numbered in order of first appearance. */
export function distinct(markup) {
  const ids = new Map();
  for (const label of labels(markup)) if (!ids.has(label.key)) ids.set(label.key, { id: ids.size, attrs: label.attrs, inner: label.inner });
  return ids;
}

const replaceTexts = (markup, write) => markup.replace(textPattern, (_m, x, y, attrs, inner) => write({ x, y, attrs, inner, key: labelKey(attrs, inner) }));

/** The chunk groups of the scene's markup, each rewritten by `rewrite`. */
function rewriteChunks(markup, rewrite) {
  // The scene is <g>(<g>chunk</g>)*</g> three times; chunks hold no groups
  // of their own but may hold other elements (checked by the caller).
  return markup.replace(/<g>((?:(?!<\/?g[ >])[\s\S])*?)<\/g>/g, (_m, chunk) => `<g>${rewrite(chunk)}</g>`);
}


/**
 * A chunk's labels gathered by `key` (in order of first appearance) after the
 * chunk's other elements: each label written by `item`, each gathering by `wrap`.
 */
function gathered(chunk, key, item, wrap) {
  const groups = new Map();
  const rest = replaceTexts(chunk, (label) => {
    const k = key(label);
    if (!groups.has(k)) groups.set(k, []);
    groups.get(k).push(item(label));
    return '';
  });
  return rest + Array.from(groups, ([k, items]) => wrap(k, items.join(''))).join('');
}

export const variants = {
  /** Today's markup: one <text> per label. */
  a_text: (markup) => ({ markup, defs: '' }),

  /** One <text> per chunk, each label a positioned <tspan x y> run. */
  b_tspans: (markup) => ({
    markup: rewriteChunks(markup, (chunk) => {
      const runs = [];
      const rest = replaceTexts(chunk, ({ x, y, attrs, inner }) => {
        runs.push(`<tspan x="${x}" y="${y}"${attrs}>${inner}</tspan>`);
        return '';
      });
      return runs.length ? `${rest}<text>${runs.join('')}</text>` : rest;
    }),
    defs: '',
  }),

  /** One <text> per look in each chunk (the look's attributes on it), each label a positioned <tspan x y>. */
  b_tspansGrouped: (markup) => ({
    markup: rewriteChunks(markup, (chunk) =>
      gathered(chunk, (l) => l.attrs, ({ x, y, inner }) => `<tspan x="${x}" y="${y}">${inner}</tspan>`, (attrs, runs) => `<text${attrs}>${runs}</text>`),
    ),
    defs: '',
  }),

  /** A definition per distinct label and a <use x y> per atom. */
  c_use: (markup) => {
    const ids = distinct(markup);
    const defs = Array.from(ids.values(), ({ id, attrs, inner }) => `<text id="L${id}" x="0" y="0"${attrs}>${inner}</text>`).join('');
    return { markup: replaceTexts(markup, ({ x, y, key }) => `<use href="#L${ids.get(key).id}" x="${x}" y="${y}"/>`), defs: `<defs>${defs}</defs>` };
  },

  /** Labels grouped by look in each chunk: the <text> keeps x, y and its runs. */
  e_grouped: (markup) => ({
    markup: rewriteChunks(markup, (chunk) => gathered(chunk, (l) => l.attrs, ({ x, y, inner }) => `<text x="${x}" y="${y}">${inner}</text>`, (attrs, texts) => `<g${attrs}>${texts}</g>`)),
    defs: '',
  }),
};

/**
 * Variants that need the labels' measured shapes: `shapes` maps each distinct
 * label's key to { box: {x, y, width, height} (from its origin), d (its glyph
 * outlines as path data from its origin), fill }.
 */
export const shapedVariants = {
  /** An <image> per atom whose href is a small SVG document of the label (one data: URL per distinct label). */
  d_image: (markup, shapes, fontFamily) => {
    const hrefs = new Map();
    for (const [key, shape] of shapes) {
      const { box } = shape;
      const [attrs, inner] = [key.slice(0, key.indexOf('>')), key.slice(key.indexOf('>') + 1)];
      const doc = `<svg xmlns="http://www.w3.org/2000/svg" width="${box.width}" height="${box.height}" viewBox="${box.x} ${box.y} ${box.width} ${box.height}" font-family="${fontFamily.replaceAll("'", '&apos;')}"><text x="0" y="0"${attrs}>${inner}</text></svg>`;
      hrefs.set(key, `data:image/svg+xml,${encodeURIComponent(doc)}`);
    }
    return {
      markup: replaceTexts(markup, ({ x, y, key }) => {
        const { box } = shapes.get(key);
        return `<image href="${hrefs.get(key)}" x="${round(Number(x) + box.x)}" y="${round(Number(y) + box.y)}" width="${box.width}" height="${box.height}"/>`;
      }),
      defs: '',
    };
  },

  /** The label as a <path> of its glyph outlines per atom, moved into place. */
  e_path: (markup, shapes) => ({
    markup: replaceTexts(markup, ({ x, y, key }) => `<path transform="translate(${x} ${y})" d="${shapes.get(key).d}" fill="${shapes.get(key).fill}"/>`),
    defs: '',
  }),

  /** The same, with the path data moved into place (its first, absolute, point): no transform. */
  e_pathXY: (markup, shapes) => ({
    markup: replaceTexts(markup, ({ x, y, key }) => `<path d="${moved(shapes.get(key).d, Number(x), Number(y))}" fill="${shapes.get(key).fill}"/>`),
    defs: '',
  }),

  /** One <path> per colour in each chunk holding the outlines of all its labels in that colour. */
  e_pathMerged: (markup, shapes) => ({
    markup: rewriteChunks(markup, (chunk) =>
      gathered(chunk, (l) => shapes.get(l.key).fill, ({ x, y, key }) => moved(shapes.get(key).d, Number(x), Number(y)), (fill, d) => `<path d="${d}" fill="${fill}"/>`),
    ),
    defs: '',
  }),

  /** The glyph outlines defined once per distinct label, a <use x y> per atom. */
  e_pathUse: (markup, shapes) => {
    const ids = new Map(Array.from(shapes.keys(), (key, i) => [key, i]));
    const defs = Array.from(shapes, ([key, shape]) => `<path id="P${ids.get(key)}" d="${shape.d}" fill="${shape.fill}"/>`).join('');
    return { markup: replaceTexts(markup, ({ x, y, key }) => `<use href="#P${ids.get(key)}" x="${x}" y="${y}"/>`), defs: `<defs>${defs}</defs>` };
  },
};

const round = (v) => Math.round(v * 100) / 100;

/** Path data whose first command is an absolute move and the rest relative, moved by (x, y). */
const moved = (d, x, y) => d.replace(/^M([-\d.]+) ([-\d.]+)/, (_m, a, b) => `M${round(Number(a) + x)} ${round(Number(b) + y)}`);
