// Drawings the benchmarks open, as document file texts.

// One molecule of ten atoms: a benzene ring with a four-carbon chain ending in
// an OMe label; `count` of them on a grid, `perRow` to a row.
export function drawingText(count, perRow, shift = 0) {
  const atoms = {};
  const bonds = {};
  let seq = 0;
  const atom = (x, y, label) => {
    const id = `a${++seq}`;
    atoms[id] = { id, x, y, el: 'C', charge: 0, ...(label ? { label } : {}) };
    return id;
  };
  const bond = (a, b, order) => {
    const id = `b${++seq}`;
    bonds[id] = { id, a, b, order, stereo: 'none' };
  };
  const L = 40;
  const h = L * Math.cos(Math.PI / 6);
  for (let k = 0; k < count; k++) {
    const ox = (k % perRow) * 260 + shift;
    const oy = Math.floor(k / perRow) * 160;
    const ring = [];
    for (let i = 0; i < 6; i++) ring.push(atom(ox + L * Math.cos((i * Math.PI) / 3), oy + L * Math.sin((i * Math.PI) / 3)));
    for (let i = 0; i < 6; i++) bond(ring[i], ring[(i + 1) % 6], i % 2 ? 1 : 2);
    let previous = ring[0];
    for (let i = 1; i <= 4; i++) {
      const next = atom(ox + L + i * h, oy + (i % 2 ? -L / 2 : 0), i === 4 ? 'OMe' : undefined);
      bond(previous, next, 1);
      previous = next;
    }
  }
  return JSON.stringify({
    format: 'quorix-document',
    version: 1,
    document: {
      version: 1,
      atoms,
      bonds,
      objects: {},
      style: { bondLength: 40, lineWidth: 1.7, fontSize: 17, bondSpacing: 0.15, colorAtoms: true, terminalCarbons: false },
      seq: seq + 1,
    },
  });
}

/**
 * A structure library of `count` saved copies of one benzene ring under many
 * names (eight words in pairs, and a number), as the library file's text.
 */
export function libraryText(count) {
  const doc = { version: 1, atoms: {}, bonds: {}, objects: {}, seq: 13 };
  for (let i = 0; i < 6; i++) {
    const a = (Math.PI / 3) * i;
    doc.atoms[`a${i + 1}`] = { id: `a${i + 1}`, x: 40 * Math.cos(a), y: 40 * Math.sin(a), el: 'C', charge: 0 };
    doc.bonds[`b${i + 7}`] = { id: `b${i + 7}`, a: `a${i + 1}`, b: `a${((i + 1) % 6) + 1}`, order: 1 + (i % 2), stereo: 'none' };
  }
  const words = ['benzoate', 'ring', 'acid', 'ester', 'phenyl', 'amide', 'nitrile', 'ketone'];
  const structures = [];
  for (let i = 0; i < count; i++) structures.push({ id: `s${i}`, name: `${words[i % 8]} ${words[(i * 3) % 8]} ${i}`, saved: i, document: doc });
  return JSON.stringify({ format: 'quorix-library', version: 1, structures });
}
