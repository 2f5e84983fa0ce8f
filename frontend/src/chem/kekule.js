// Delocalized (aromatic) bonds made into alternating single and double bonds.
//
// The library reads bond type 4 of a Molfile as a delocalized bond whose
// order is 1; the drawing has no such bond. Every atom of a delocalized
// system that has room for one more bond takes exactly one double bond,
// except those that can do without one: a neutral nitrogen-like atom with
// two bonds (it becomes N-H, as in pyrrole), and charged carbons (the
// cyclopentadienide anion, the tropylium cation) and boron. Which bonds
// become double is a matching in the graph of the atoms with room: it is
// found by augmenting paths (Edmonds' blossoms, since five-membered rings
// make the graph non-bipartite). A Molfile holds no hydrogen counts, so
// which nitrogen-like atoms keep an N-H is chosen so that the most rings
// get 4n + 2 π electrons (a pyridone keeps its N-H beside the ring C=O, a
// tetrazole only one). Only bond types change: atoms, charges, coordinates
// and stereo bonds stay as read, so wedges keep their meaning.
// Plain JavaScript, run by the worker, the tests and the interop check.

// The valences an element may show when neutral, smallest first.
const valences = new Map([
  [5, [3]], // B
  [6, [4]], // C
  [7, [3]], // N
  [8, [2]], // O
  [14, [4]], // Si
  [15, [3, 5]], // P
  [16, [2, 4, 6]], // S
  [32, [4]], // Ge
  [33, [3, 5]], // As
  [34, [2, 4, 6]], // Se
  [51, [3, 5]], // Sb
  [52, [2, 4, 6]], // Te
]);
const tetravalent = new Set([6, 14, 32]);
const pnictogens = new Set([7, 15, 33, 51]);
const chalcogens = new Set([8, 16, 34, 52]);

// The valences of an atom with a charge: carbon-like atoms lose one per
// charge either way, boron gains one per negative charge, the others gain
// one per positive charge.
function allowedValences(atomicNo, charge) {
  const neutral = valences.get(atomicNo);
  if (!neutral) return [];
  if (tetravalent.has(atomicNo)) return neutral.map((v) => v - Math.abs(charge));
  if (atomicNo === 5) return neutral.map((v) => v - charge);
  return neutral.map((v) => v + charge);
}

/**
 * Turns every delocalized bond of the molecule into a single or a double
 * bond. A system without any Kekulé structure (a damaged file) gets the
 * largest matching found: some of its atoms then carry one more hydrogen.
 */
export function resolveDelocalizedBonds(ocl, mol) {
  const { Molecule } = ocl;
  const bondCount = mol.getAllBonds();
  const delocalized = [];
  for (let j = 0; j < bondCount; j++) if (mol.getBondType(j) === Molecule.cBondTypeDelocalized) delocalized.push(j);
  if (delocalized.length === 0) return;
  const isDelocalized = new Set(delocalized);

  // Valence used by each atom (a delocalized bond counts as single), and
  // whether it has a double bond outside the system (a ring C=O).
  const used = new Map();
  const doubled = new Set();
  for (let j = 0; j < bondCount; j++) {
    const order = isDelocalized.has(j) ? 1 : mol.getBondOrder(j);
    for (const end of [0, 1]) {
      const atom = mol.getBondAtom(end, j);
      used.set(atom, (used.get(atom) ?? 0) + order);
      if (order === 2) doubled.add(atom);
    }
  }
  const systemNeighbours = new Map();
  for (const j of delocalized) {
    const a = mol.getBondAtom(0, j);
    const b = mol.getBondAtom(1, j);
    for (const [x, y] of [[a, b], [b, a]]) {
      if (!systemNeighbours.has(x)) systemNeighbours.set(x, []);
      systemNeighbours.get(x).push([y, j]);
    }
  }

  // What each atom can be: it takes a double bond ("required"), it may do
  // without one ("lone pair": N-H or a carbanion, "empty": a cation or
  // boron), or it has no room and gives the ring a fixed count of π electrons.
  const role = new Map();
  const fixedElectrons = new Map();
  for (const atom of systemNeighbours.keys()) {
    const atomicNo = mol.getAtomicNo(atom);
    const charge = mol.getAtomCharge(atom);
    const radical = mol.getAtomRadical(atom);
    const unpaired = radical === Molecule.cAtomRadicalStateD ? 1 : radical ? 2 : 0;
    const valence = used.get(atom) ?? 0;
    const target = allowedValences(atomicNo, charge)
      .map((v) => v - unpaired)
      .find((v) => v >= valence);
    if (target !== undefined && target - valence >= 1) {
      if (pnictogens.has(atomicNo) && charge === 0 && valence === 2) role.set(atom, 'lone pair');
      else if (tetravalent.has(atomicNo) && charge < 0) role.set(atom, 'lone pair');
      else if ((tetravalent.has(atomicNo) && charge > 0) || atomicNo === 5) role.set(atom, 'empty');
      else role.set(atom, 'required');
    } else {
      const lonePair = !doubled.has(atom) && (chalcogens.has(atomicNo) || (pnictogens.has(atomicNo) && charge <= 0) || (tetravalent.has(atomicNo) && charge < 0));
      fixedElectrons.set(atom, lonePair ? 2 : 0);
    }
  }

  // The small rings made of delocalized bonds only: a good reading gives
  // each of them 4n + 2 π electrons. Found only when a choice is to be made
  // (finding them takes seconds for thousands of atoms).
  let rings = null;
  const smallRings = () => {
    if (rings) return rings;
    rings = [];
    const ringSet = mol.getRingSet();
    for (let r = 0; r < ringSet.getSize(); r++) {
      if (ringSet.getRingBonds(r).every((j) => isDelocalized.has(j))) rings.push(ringSet.getRingAtoms(r));
    }
    return rings;
  };

  const double = new Set();
  for (const component of systems(systemNeighbours)) {
    const candidates = component.filter((atom) => role.has(atom));
    const local = new Map(candidates.map((atom, i) => [atom, i]));
    const neighbours = candidates.map((atom) =>
      systemNeighbours.get(atom).map(([other]) => local.get(other)).filter((i) => i !== undefined),
    );
    const optional = candidates.map((atom) => role.get(atom) !== 'required');
    const electrons = (atom, match) => {
      const i = local.get(atom);
      if (i === undefined) return fixedElectrons.get(atom) ?? 0;
      if (match[i] >= 0) return 1;
      return role.get(atom) === 'lone pair' ? 2 : role.get(atom) === 'empty' ? 0 : 1;
    };
    const ownRings = () => {
      const inComponent = new Set(component);
      return smallRings().filter((ring) => inComponent.has(ring[0]));
    };
    const match = bestMatching(neighbours, optional, (matches) => {
      const own = ownRings();
      return matches.map((m) => own.filter((ring) => ring.reduce((sum, atom) => sum + electrons(atom, m), 0) % 4 === 2).length);
    });
    for (let i = 0; i < candidates.length; i++) {
      if (match[i] <= i) continue;
      const partner = candidates[match[i]];
      const [, bond] = systemNeighbours.get(candidates[i]).find(([other]) => other === partner);
      double.add(bond);
    }
  }
  for (const j of delocalized) mol.setBondType(j, double.has(j) ? Molecule.cBondTypeDouble : Molecule.cBondTypeSingle);
}

// The connected systems of delocalized bonds, each as a list of atoms.
function systems(neighbours) {
  const seen = new Set();
  const out = [];
  for (const start of neighbours.keys()) {
    if (seen.has(start)) continue;
    const component = [start];
    seen.add(start);
    for (let k = 0; k < component.length; k++) {
      for (const [other] of neighbours.get(component[k])) {
        if (seen.has(other)) continue;
        seen.add(other);
        component.push(other);
      }
    }
    out.push(component);
  }
  return out;
}

/**
 * The partner of each atom of a graph in one perfect matching, or null when
 * there is none: `next[i]` lists the neighbours of atom i, and each atom
 * takes exactly one double bond to a neighbour (a Kekulé structure). This is
 * the test a SMILES's aromatic atoms must pass (the engine lists those that
 * need a double bond); c1cccc1, five of them in a ring, fails it.
 */
export function perfectMatching(next) {
  if (next.length % 2 !== 0) return null;
  const match = matchRequired(next, next.map(() => false));
  return match.every((partner) => partner >= 0) ? match : null;
}

/** Optional atoms beyond which their subsets are not tried one by one. */
const maxOptionalTried = 10;

/**
 * The matching of a system. With no optional atom, or too many to try, it
 * is the largest matching that covers the required atoms. Otherwise every
 * subset of the optional atoms is tried as the atoms left without a double
 * bond, fewest first; among the perfect matchings of the other atoms, the
 * first that gives the most rings a Hückel count wins (`score` counts them
 * for each of a list of matchings).
 */
function bestMatching(neighbours, optional, score) {
  const optionalIndices = [];
  optional.forEach((o, i) => {
    if (o) optionalIndices.push(i);
  });
  if (optionalIndices.length === 0 || optionalIndices.length > maxOptionalTried) return matchRequired(neighbours, optional);
  const masks = [...Array(1 << optionalIndices.length).keys()].sort((x, y) => bits(x) - bits(y) || x - y);
  const perfect = [];
  for (const mask of masks) {
    if ((neighbours.length - bits(mask)) % 2 !== 0) continue;
    const left = new Set(optionalIndices.filter((_, k) => mask & (1 << k)));
    const kept = neighbours.map((list, i) => (left.has(i) ? [] : list.filter((j) => !left.has(j))));
    const match = matchRequired(
      kept,
      kept.map((_, i) => left.has(i)),
    );
    if (match.every((m, i) => m >= 0 || left.has(i))) perfect.push(match);
  }
  if (perfect.length === 0) return matchRequired(neighbours, optional);
  const aromatic = score(perfect);
  let best = 0;
  aromatic.forEach((count, k) => {
    if (count > aromatic[best]) best = k;
  });
  return perfect[best];
}

function bits(x) {
  let n = 0;
  for (; x; x &= x - 1) n++;
  return n;
}

/**
 * A largest matching of the graph among those that cover every vertex not
 * marked optional, when there is one: a greedy start, an augmenting search
 * (with blossoms) from each uncovered vertex that must be covered, which
 * may end at a free vertex or take an optional vertex's partner from it,
 * then plain augmenting searches from the uncovered optional vertices.
 */
function matchRequired(neighbours, optional) {
  const n = neighbours.length;
  const match = new Array(n).fill(-1);
  // Greedy: vertices with fewer choices first, required partners preferred.
  const order = [...Array(n).keys()].sort((x, y) => neighbours[x].length - neighbours[y].length);
  for (const v of order) {
    if (match[v] >= 0 || optional[v]) continue;
    let best = -1;
    for (const w of neighbours[v]) {
      if (match[w] >= 0) continue;
      if (best < 0 || (optional[best] && !optional[w])) best = w;
    }
    if (best >= 0) {
      match[v] = best;
      match[best] = v;
    }
  }
  for (let root = 0; root < n; root++) if (match[root] < 0 && !optional[root]) augmentFrom(root, neighbours, optional, match);
  // Then as many optional vertices as can be: each one left over keeps a
  // hydrogen (N-H) or a charge without a double bond. Covered vertices stay so.
  const none = optional.map(() => false);
  for (let root = 0; root < n; root++) if (match[root] < 0 && optional[root]) augmentFrom(root, neighbours, none, match);
  return match;
}

// One search of Edmonds' algorithm from a free root.
function augmentFrom(root, neighbours, optional, match) {
  const n = neighbours.length;
  const parent = new Array(n).fill(-1);
  const base = [...Array(n).keys()];
  const used = new Array(n).fill(false);
  const queue = [root];
  used[root] = true;

  const lca = (a, b) => {
    const seen = new Array(n).fill(false);
    for (;;) {
      a = base[a];
      seen[a] = true;
      if (match[a] < 0) break;
      a = parent[match[a]];
    }
    for (;;) {
      b = base[b];
      if (seen[b]) return b;
      b = parent[match[b]];
    }
  };
  const markPath = (v, b, child, blossom) => {
    while (base[v] !== b) {
      blossom[base[v]] = blossom[base[match[v]]] = true;
      parent[v] = child;
      child = match[v];
      v = parent[match[v]];
    }
  };
  const flip = (v) => {
    while (v >= 0) {
      const pv = parent[v];
      const next = match[pv];
      match[v] = pv;
      match[pv] = v;
      v = next;
    }
  };

  for (let head = 0; head < queue.length; head++) {
    const v = queue[head];
    for (const to of neighbours[v]) {
      if (base[v] === base[to] || match[v] === to) continue;
      if (to === root || (match[to] >= 0 && parent[match[to]] >= 0)) {
        const current = lca(v, to);
        const blossom = new Array(n).fill(false);
        markPath(v, current, to, blossom);
        markPath(to, current, v, blossom);
        for (let i = 0; i < n; i++) {
          if (!blossom[base[i]]) continue;
          base[i] = current;
          if (!used[i]) {
            used[i] = true;
            queue.push(i);
          }
        }
      } else if (parent[to] < 0) {
        parent[to] = v;
        if (match[to] < 0) {
          flip(to);
          return true;
        }
        const partner = match[to];
        if (optional[partner]) {
          // The optional partner gives its double bond up.
          match[partner] = -1;
          match[to] = -1;
          flip(to);
          return true;
        }
        used[partner] = true;
        queue.push(partner);
      }
    }
  }
  return false;
}
