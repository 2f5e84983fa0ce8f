// Tangled layouts, before and after CoordGen joined the library's layouts.
//
//   node bench/chem/layout_crossings.mjs [COUNT] [--worst N]
//
// For COUNT molecules of RDKit's data files (the ChEMBL sample, then the NCI
// set; 500 by default) and a few macrocycles, each SMILES is laid out by the
// page's own code (frontend/src/chem/ocl_core.js) twice: with the library
// alone (RDKit not handed over) and as the page does now (CoordGen for the
// layouts the library tangles); the second drawing is cleaned up too. It
// counts the layouts with crossing bonds (two bonds that share no atom and
// whose lines cross) or atoms closer than 0.3 bond lengths, the crossings,
// the configurations drawn otherwise, and the layout times (median and
// worst), beside RDKit's own depictor and CoordGen (Python RDKit) on the same
// molecules. --worst N prints the N molecules with most crossings after.
import { readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const modules = path.join(root, 'frontend/node_modules');
const OCL = await import(pathToFileURL(path.join(modules, 'openchemlib/dist/openchemlib.js')).href);
const core = await import(pathToFileURL(path.join(root, 'frontend/src/chem/ocl_core.js')).href);
const coordgen = await import(pathToFileURL(path.join(root, 'frontend/src/chem/coordgen.js')).href);
const { layoutFlaws } = await import(pathToFileURL(path.join(root, 'frontend/src/chem/layouts.js')).href);
const { default: initRdkit } = await import(pathToFileURL(path.join(modules, '@rdkit/rdkit/dist/RDKit_minimal.js')).href);

const args = process.argv.slice(2);
const worstAt = args.indexOf('--worst');
const worstCount = worstAt >= 0 ? Number(args.splice(worstAt, 2)[1]) : 0;
const count = Number(args[0] ?? 500);

export const macrocycles = {
  erythromycin:
    'CC[C@@H]1[C@@]([C@@H]([C@H](C(=O)[C@@H](C[C@@]([C@@H]([C@H]([C@@H]([C@H](C(=O)O1)C)O[C@H]2C[C@@]([C@H]([C@@H](O2)C)O)(C)OC)C)O[C@H]3[C@@H]([C@H](C[C@H](O3)C)N(C)C)O)(C)O)C)C)O)(C)O',
  cyclosporin:
    'CC[C@H]1C(=O)N(CC(=O)N([C@H](C(=O)N[C@H](C(=O)N([C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N1)[C@@H]([C@H](C)C/C=C/C)O)C)C(C)C)C)CC(C)C)C)CC(C)C)C)C)C)CC(C)C)C)C(C)C)CC(C)C)C)C',
  vancomycin:
    'C[C@H]1[C@H]([C@@](C[C@@H](O1)O[C@@H]2[C@H]([C@@H]([C@H](O[C@H]2OC3=C4C=C5C=C3OC6=C(C=C(C=C6)[C@H]([C@H](C(=O)N[C@H](C(=O)N[C@H]5C(=O)N[C@@H]7C8=CC(=C(C=C8)O)C9=C(C=C(C=C9O)O)[C@H](NC(=O)[C@H]([C@@H](C1=CC(=C(O4)C=C1)Cl)O)NC7=O)C(=O)O)CC(=O)N)NC(=O)[C@@H](CC(C)C)NC)O)Cl)CO)O)O)(C)N)O',
  anidulafungin:
    'CCCCCOC1=CC=C(C=C1)C2=CC=C(C=C2)C3=CC=C(C=C3)C(=O)N[C@H]4C[C@H]([C@H](NC(=O)[C@@H]5[C@H]([C@H](CN5C(=O)[C@@H](NC(=O)[C@@H](NC(=O)[C@@H]6C[C@H](CN6C(=O)[C@@H](NC4=O)[C@@H](C)O)O)[C@@H]([C@H](C7=CC=C(C=C7)O)O)O)[C@@H](C)O)C)O)O)O',
  'amphotericin B':
    'C[C@H]1/C=C/C=C/C=C/C=C/C=C/C=C/C=C/[C@@H](C[C@H]2[C@@H]([C@H](C[C@](O2)(C[C@H](C[C@H]([C@@H](CC[C@H](C[C@H](CC(=O)O[C@H]([C@@H]([C@@H]1O)C)C)O)O)O)O)O)O)O)C(=O)O)O[C@H]3[C@H]([C@H]([C@@H]([C@H](O3)C)O)N)O',
  octreotide:
    'C[C@H]([C@H]1C(=O)N[C@@H](CSSC[C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)N[C@H](C(=O)N1)CCCCN)CC2=CNC3=CC=CC=C32)CC4=CC=CC=C4)NC(=O)[C@@H](CC5=CC=CC=C5)N)C(=O)N[C@H](CO)[C@@H](C)O)O',
};

function dataMolecules(limit) {
  const rows = [];
  const chembl = readFileSync('/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/chembl24_structs_randomtestSample_100.csv', 'utf8');
  for (const line of chembl.split('\n').slice(1)) {
    const [, smiles, name] = line.trim().split(',');
    if (smiles) rows.push([name, smiles]);
  }
  for (const line of readFileSync('/usr/share/RDKit/Data/NCI/first_5K.smi', 'utf8').split('\n')) {
    const [smiles, name] = line.trim().split(/\s+/);
    if (smiles) rows.push([`NCI${name}`, smiles]);
  }
  return rows.slice(0, limit);
}

// RDKit's own depictor and CoordGen on the same SMILES, with the same flaw counts.
function rdkitFlaws(smiles) {
  const script = String.raw`
import json, sys
from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor
RDLogger.DisableLog("rdApp.*")
def flaws(m):
    c = m.GetConformer()
    p = [(c.GetAtomPosition(i).x, c.GetAtomPosition(i).y) for i in range(m.GetNumAtoms())]
    bonds = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in m.GetBonds()]
    if not bonds: return [0, 0]
    L = sum(((p[a][0]-p[b][0])**2 + (p[a][1]-p[b][1])**2) ** 0.5 for a, b in bonds) / len(bonds)
    hair = 1e-9 * L * L
    close = sum(1 for i in range(len(p)) for k in range(i+1, len(p)) if ((p[i][0]-p[k][0])**2 + (p[i][1]-p[k][1])**2) ** 0.5 < 0.3 * L)
    def side(a, b, r):
        x = (b[0]-a[0])*(r[1]-a[1]) - (b[1]-a[1])*(r[0]-a[0])
        return 1 if x > hair else -1 if x < -hair else 0
    cross = 0
    for s in range(len(bonds)):
        for t in range(s+1, len(bonds)):
            (a, b), (r, u) = bonds[s], bonds[t]
            if len({a, b, r, u}) < 4: continue
            s1, s2, s3, s4 = side(p[a], p[b], p[r]), side(p[a], p[b], p[u]), side(p[r], p[u], p[a]), side(p[r], p[u], p[b])
            if s1 and s2 and s3 and s4 and s1 != s2 and s3 != s4: cross += 1
    return [cross, close]
out = []
for line in sys.stdin:
    m = Chem.MolFromSmiles(line.strip())
    row = []
    for coordgen in (False, True):
        if m is None:
            row.append(None)
            continue
        rdDepictor.SetPreferCoordGen(coordgen)
        rdDepictor.Compute2DCoords(m)
        row.append(flaws(m))
    out.append(row)
print(json.dumps(out))
`;
  const run = spawnSync('/usr/bin/python3', ['-c', script], { input: smiles.join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 26 });
  if (run.status !== 0) throw new Error(run.stderr);
  return JSON.parse(run.stdout);
}

function timed(work) {
  const start = performance.now();
  const value = work();
  return [value, performance.now() - start];
}

const rdkit = await initRdkit();
const molecules = [...dataMolecules(count), ...Object.entries(macrocycles)];
const reference = rdkitFlaws(molecules.map(([, smiles]) => smiles));
const rows = [];
for (const [index, [name, smiles]] of molecules.entries()) {
  coordgen.useRdkit(null);
  let before, beforeTime;
  try {
    [before, beforeTime] = timed(() => core.smilesToRecord(OCL, smiles));
  } catch {
    continue;  // refused (the library cannot read it): no layout to judge
  }
  coordgen.useRdkit(rdkit);
  const [after, afterTime] = timed(() => core.smilesToRecord(OCL, smiles));
  const [cleaned, cleanTime] = timed(() => core.layoutRecord(OCL, { atoms: after.atoms.map((a, i) => ({ ...a, map: i + 1 })), bonds: after.bonds }));
  const macro = index >= molecules.length - Object.keys(macrocycles).length;
  rows.push({
    name, smiles, macro,
    before: layoutFlaws(before), after: layoutFlaws(after), cleaned: layoutFlaws(cleaned),
    undrawn: [before, after, cleaned].map((r) => (r.undrawnBonds ?? 0) + (r.undrawnCentres ?? 0)),
    times: [beforeTime, afterTime, cleanTime],
    rdkit: reference[index][0], coordgen: reference[index][1],
  });
}

const flawed = (f) => f && (f[0] > 0 || f[1] > 0);
const flawedOf = (f) => f.crossings > 0 || f.close > 0;
const sum = (list) => list.reduce((s, v) => s + v, 0);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const report = (label, pick) => {
  const picked = rows.map(pick);
  const tangles = picked.filter(Boolean);
  return `${label.padEnd(34)} ${String(tangles.filter((f) => (Array.isArray(f) ? flawed(f) : flawedOf(f))).length).padStart(5)} ` +
    `${String(tangles.filter((f) => (Array.isArray(f) ? f[0] : f.crossings) > 0).length).padStart(5)} ` +
    `${String(sum(tangles.map((f) => (Array.isArray(f) ? f[0] : f.crossings)))).padStart(6)} ` +
    `${String(sum(tangles.map((f) => (Array.isArray(f) ? f[1] : f.close)))).padStart(6)}`;
};
console.log(`${rows.length} molecules laid out (${rows.filter((r) => r.macro).length} macrocycles named in this script)`);
console.log(`${'layout'.padEnd(34)} flawed cross.  bonds  close`);
console.log(report('library alone (before)', (r) => r.before));
console.log(report('library + CoordGen (after)', (r) => r.after));
console.log(report('after, then Clean Up', (r) => r.cleaned));
console.log(report('RDKit depictor (Python)', (r) => r.rdkit));
console.log(report('RDKit CoordGen (Python)', (r) => r.coordgen));
const worseThanCoordGen = rows.filter((r) => flawedOf(r.after) && r.coordgen && !flawed(r.coordgen));
console.log(`after: flawed where CoordGen (Python) is clean: ${worseThanCoordGen.length}${worseThanCoordGen.length ? ' — ' + worseThanCoordGen.map((r) => r.name).join(', ') : ''}`);
const cleanedWorse = rows.filter((r) => flawedOf(r.cleaned) && r.coordgen && !flawed(r.coordgen));
console.log(`clean-up: flawed where CoordGen (Python) is clean: ${cleanedWorse.length}${cleanedWorse.length ? ' — ' + cleanedWorse.map((r) => r.name).join(', ') : ''}`);
console.log(`configurations drawn otherwise (before / after / clean-up): ${[0, 1, 2].map((k) => sum(rows.map((r) => r.undrawn[k]))).join(' / ')}`);
for (const [k, label] of ['before', 'after', 'clean-up'].entries()) {
  const times = rows.map((r) => r.times[k]);
  const worst = rows.reduce((w, r) => (r.times[k] > w.times[k] ? r : w));
  console.log(`layout time ${label.padEnd(9)} median ${median(times).toFixed(1)} ms, worst ${worst.times[k].toFixed(0)} ms (${worst.name})`);
}
for (const r of rows.filter((x) => x.macro)) {
  console.log(`  ${r.name.padEnd(16)} crossings before ${r.before.crossings}, after ${r.after.crossings}, clean-up ${r.cleaned.crossings}; ` +
    `RDKit ${r.rdkit?.[0]}, CoordGen ${r.coordgen?.[0]}; ${r.times[1].toFixed(0)} ms`);
}
if (worstCount) {
  for (const r of [...rows].sort((a, b) => b.after.crossings - a.after.crossings || b.after.close - a.after.close).slice(0, worstCount)) {
    console.log(`worst: ${r.name} after ${JSON.stringify(r.after)} before ${JSON.stringify(r.before)} CoordGen ${JSON.stringify(r.coordgen)} ${r.smiles}`);
  }
}
