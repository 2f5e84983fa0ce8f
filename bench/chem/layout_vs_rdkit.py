#!/usr/bin/python3
"""Our 2-D layouts of drug-like molecules against RDKit's (default 500 molecules).

  bench/chem/layout_vs_rdkit.py [COUNT]

Needs the native build (the interop tool writes our Molfile of each drawing)
and the WebAssembly build (the page's engine); QUORIX_WASM_DIR and
QUORIX_INTEROP_TOOL name other builds of them (say, of the commit before a
change). Not a test: it counts, and `make test` never runs it.

Molecules: the PubChem examples of the NIBR substructure filters' table
(Contrib/NIBRSubstructureFilters/SubstructureFilter_HitTriaging_wPubChemExamples.csv)
and the ZINC set of the SA score (Contrib/SA_Score/data/zim.100.txt), from
RDKit's data folder; neither is used by the interop checks or the bridge
benchmark. Each molecule's largest fragment, once, of 120 heavy atoms at most:
every one with a ring of 12 atoms or more (macrolides, cyclic peptides), and
the others drawn at random with a fixed seed up to COUNT.

For each way of laying molecules out it counts the molecules drawn with
crossing bonds (two bonds that share no atom and whose segments properly
intersect) and with atoms on top of each other (closer than 0.3 bond
lengths, the median length of the bonds between heavy atoms), over all the
molecules and over those with a ring of 12 atoms or more:

  (a) ours, the SMILES read in (opened as the page opens a .smi file);
  (b) ours, Clean Up of RDKit's own drawing (a Molfile with RDKit's
      coordinates and wedges), and of RDKit's drawing with every hydrogen
      drawn (RDKit's own placing of them, "before" below);
  (c) RDKit's depictor;
  (d) RDKit with CoordGen (rdDepictor.SetPreferCoordGen(True)).

It also counts the Clean Ups that made a drawing worse (more crossing bond
pairs or more atom pairs on top of each other than the drawing had: the goal
is none), those that said a structure stayed as drawn, and those that changed
a configuration (RDKit's reading of our Molfile of the drawing before and
after); and times each layout (median and worst).
"""
import csv
import json
import os
import random
import statistics
import subprocess
import sys
import time

import numpy as np
from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor
from rdkit.Chem.MolStandardize import rdMolStandardize

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../engine/tests/interop"))
from page_files import ROOT, WASM_DIR, stereo_smiles, with_drawn_hydrogens  # noqa: E402

TOOL = os.environ.get("QUORIX_INTEROP_TOOL", os.path.join(ROOT, "build/native/engine/interop_tool"))
NIBR = "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/SubstructureFilter_HitTriaging_wPubChemExamples.csv"
ZINC = "/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt"
MAX_ATOMS = 120
BIG_RING = 12


def source_rows():
    """(name, SMILES) of the data files, in file order."""
    rows = []
    for row in csv.DictReader(open(NIBR)):
        for i in range(1, 6):
            if row.get(f"EX{i}"):
                rows.append((f"CID{row.get(f'CID_Ex{i}')}", row[f"EX{i}"]))
    with open(ZINC) as f:
        rows += [(line.split()[1], line.split()[0]) for line in f if line.strip() and not line.startswith("smiles")]
    return rows


def has_big_ring(mol):
    return any(len(ring) >= BIG_RING for ring in mol.GetRingInfo().AtomRings())


def molecules(count):
    """(name, SMILES, molecule, big ring) of the chosen molecules."""
    chooser = rdMolStandardize.LargestFragmentChooser()
    seen = set()
    big, other = [], []
    for name, smiles in source_rows():
        mol = Chem.MolFromSmiles(smiles)
        if mol is None:
            continue
        mol = chooser.choose(mol)
        key = Chem.MolToSmiles(mol)
        if key in seen or not 2 <= mol.GetNumAtoms() <= MAX_ATOMS:
            continue
        seen.add(key)
        entry = (name, key, mol, has_big_ring(mol))
        (big if entry[3] else other).append(entry)
    random.Random(7).shuffle(other)
    chosen = big[:count] + other[:max(0, count - len(big))]
    return chosen


def tangles(points, bonds, heavy):
    """(crossing bond pairs, atom pairs closer than 0.3 bond lengths) of a drawing."""
    points = np.asarray(points, dtype=float).reshape(-1, 2)
    if len(points) == 0:
        return 0, 0
    lengths = [np.hypot(*(points[a] - points[b])) for a, b in bonds]
    heavy_lengths = [length for (a, b), length in zip(bonds, lengths) if heavy[a] and heavy[b]]
    length = float(np.median(heavy_lengths or lengths)) if lengths else 1.0
    if length <= 1e-9:
        length = 1.0
    d = np.hypot(points[:, None, 0] - points[None, :, 0], points[:, None, 1] - points[None, :, 1])
    overlaps = int(np.sum(np.triu(d < 0.3 * length, k=1)))
    if len(bonds) < 2:
        return 0, overlaps
    ends = np.asarray(bonds)
    p, q = points[ends[:, 0]], points[ends[:, 1]]
    eps = 1e-9 * length * length

    def side(a, b, c):  # a, b: (m, 1, 2) segments; c: (1, m, 2) points
        v = (b[..., 0] - a[..., 0]) * (c[..., 1] - a[..., 1]) - (b[..., 1] - a[..., 1]) * (c[..., 0] - a[..., 0])
        return np.where(v > eps, 1, np.where(v < -eps, -1, 0))

    # s1[i, j], s2[i, j]: the sides of bond i on which bond j's ends lie; the
    # transposes: the sides of bond j on which bond i's ends lie.
    s1, s2 = side(p[:, None, :], q[:, None, :], p[None, :, :]), side(p[:, None, :], q[:, None, :], q[None, :, :])
    s3, s4 = s1.T, s2.T
    a, b = ends[:, 0], ends[:, 1]
    share = (a[:, None] == a[None, :]) | (a[:, None] == b[None, :]) | (b[:, None] == a[None, :]) | (b[:, None] == b[None, :])
    crossing = (s1 * s2 < 0) & (s3 * s4 < 0) & ~share
    return int(np.sum(np.triu(crossing, k=1))), overlaps


def document_tangles(text):
    document = json.loads(text)["document"]
    ids = list(document["atoms"])
    index = {atom_id: i for i, atom_id in enumerate(ids)}
    atoms = [document["atoms"][i] for i in ids]
    points = [(a["x"], a["y"]) for a in atoms]
    heavy = [not (a["el"] == "H" and not a.get("label")) for a in atoms]
    bonds = [(index[b["a"]], index[b["b"]]) for b in document["bonds"].values()]
    return tangles(points, bonds, heavy)


def mol_tangles(mol):
    conf = mol.GetConformer()
    points = [(conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y) for i in range(mol.GetNumAtoms())]
    heavy = [a.GetAtomicNum() != 1 for a in mol.GetAtoms()]
    bonds = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in mol.GetBonds()]
    return tangles(points, bonds, heavy)


def rdkit_layouts(chosen, coordgen):
    """Each molecule laid out by RDKit's depictor (or CoordGen): tangles and seconds."""
    rdDepictor.SetPreferCoordGen(coordgen)
    out = []
    for _, _, mol, _ in chosen:
        copy = Chem.Mol(mol)
        start = time.perf_counter()
        rdDepictor.Compute2DCoords(copy)
        seconds = time.perf_counter() - start
        out.append((mol_tangles(copy), seconds))
    rdDepictor.SetPreferCoordGen(False)
    return out


def rdkit_drawing(mol, hydrogens):
    """RDKit's Molfile of the molecule as its depictor draws it (Kekulé, wedged)."""
    copy = Chem.Mol(mol)
    rdDepictor.Compute2DCoords(copy)
    return with_drawn_hydrogens(copy) if hydrogens else Chem.MolToMolBlock(copy)


def run_page(smiles, drawings):
    run = subprocess.run(["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "layout_bench.mjs"), WASM_DIR],
                         input=json.dumps({"smiles": smiles, "drawings": drawings}).encode(), capture_output=True)
    if run.returncode != 0:
        raise RuntimeError(f"layout_bench.mjs failed: {run.stderr.decode()[-600:]}")
    return json.loads(run.stdout)


def configuration(document):
    """RDKit's reading (stereo SMILES) of our Molfile of a drawing."""
    run = subprocess.run([TOOL, "write-molfile", "drawing"], input=document.encode(), capture_output=True)
    return stereo_smiles(Chem.MolFromMolBlock(run.stdout.decode())) if run.returncode == 0 else None


def summary(rows, big):
    """Molecules with crossing bonds and with atoms on top of each other: all, and with a big ring."""
    def count(selected):
        selected = [r for r in selected if r is not None]
        return {"molecules": len(selected), "crossing": sum(c > 0 for c, _ in selected),
                "on_top": sum(o > 0 for _, o in selected)}
    return {"all": count(rows), "big_ring": count([r for r, b in zip(rows, big) if b])}


def timing(seconds):
    seconds = [s for s in seconds if s is not None]
    return {"median_ms": round(1000 * statistics.median(seconds), 2), "worst_ms": round(1000 * max(seconds), 1)}


def main():
    RDLogger.DisableLog("rdApp.*")
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 500
    chosen = molecules(count)
    big = [entry[3] for entry in chosen]
    print(f"{len(chosen)} molecules ({sum(big)} with a ring of {BIG_RING} atoms or more): "
          f"{os.path.relpath(NIBR, '/usr/share/RDKit')} (PubChem examples), {os.path.relpath(ZINC, '/usr/share/RDKit')}")

    drawings = [rdkit_drawing(mol, False) for _, _, mol, _ in chosen]
    with_h = [rdkit_drawing(mol, True) for _, _, mol, _ in chosen]
    page = run_page([smiles for _, smiles, _, _ in chosen], drawings + with_h)
    results = {}

    smiles_in = [document_tangles(a["document"]) if "document" in a else None for a in page["smiles"]]
    results["ours, SMILES in"] = (summary(smiles_in, big), timing([a.get("ms", 0) / 1000 for a in page["smiles"]
                                                                  if "ms" in a]))
    refused = sum("error" in a for a in page["smiles"])

    # Our layouts that are tangled where one of RDKit's two layouts is clean.
    flawed = lambda t: t is not None and (t[0] > 0 or t[1] > 0)  # noqa: E731
    rdkit_laid = [rdkit_layouts(chosen, coordgen) for coordgen in (False, True)]
    rdkit_clean = [any(laid[k][0] is not None and not flawed(laid[k][0]) for laid in rdkit_laid) for k in range(len(chosen))]
    only_ours = {"SMILES in": [name for k, ((name, _, _, _), ours) in enumerate(zip(chosen, smiles_in))
                               if flawed(ours) and rdkit_clean[k]]}

    clean = {}
    for title, cleanups in (("RDKit's drawing", page["cleanUps"][:len(chosen)]),
                            ("RDKit's drawing, every hydrogen drawn", page["cleanUps"][len(chosen):])):
        before = [document_tangles(c["before"]) if "before" in c else None for c in cleanups]
        after = [document_tangles(c["after"]) if "after" in c else None for c in cleanups]
        worse = [name for (name, _, _, _), b, a in zip(chosen, before, after)
                 if b is not None and a is not None and (a[0] > b[0] or a[1] > b[1])]
        stayed = sum("stay as drawn" in c.get("notice", "") or "stays as drawn" in c.get("notice", "")
                     for c in cleanups)
        changed = [name for (name, _, _, _), c in zip(chosen, cleanups)
                   if "after" in c and c["after"] != c["before"] and configuration(c["before"]) != configuration(c["after"])]
        only_ours[f"Clean Up of {title}"] = [name for k, ((name, _, _, _), ours) in enumerate(zip(chosen, after))
                                             if flawed(ours) and rdkit_clean[k]]
        if title != "RDKit's drawing":
            results[f"{title} (before Clean Up)"] = (summary(before, big), None)
        results[f"ours, Clean Up of {title}"] = (summary(after, big), timing([c["ms"] / 1000 for c in cleanups
                                                                             if "ms" in c]))
        clean[title] = {"drawings": sum("before" in c for c in cleanups), "worse": len(worse),
                        "worse_names": worse[:10], "stayed_as_drawn": stayed,
                        "configuration_changed": len(changed), "changed_names": changed[:10]}

    for title, laid in zip(("RDKit depictor", "RDKit CoordGen"), rdkit_laid):
        results[title] = (summary([t for t, _ in laid], big), timing([s for _, s in laid]))

    width = max(len(title) for title in results)
    print(f"{'layout':<{width}}  {'crossing':>9} {'on top':>7}   {'ring>=12: crossing':>18} {'on top':>7}   "
          f"{'median':>8} {'worst':>9}")
    for title, (counts, times) in results.items():
        a, b = counts["all"], counts["big_ring"]
        time_text = f"{times['median_ms']:>6} ms {times['worst_ms']:>6} ms" if times else ""
        print(f"{title:<{width}}  {a['crossing']:>9} {a['on_top']:>7}   {b['crossing']:>18} {b['on_top']:>7}   {time_text}")
    print(f"SMILES refused: {refused}")
    for title, names in only_ours.items():
        print(f"{title}, tangled where RDKit's depictor or CoordGen is clean: {len(names)} (goal 0)"
              f"{' ' + ', '.join(names[:10]) if names else ''}")
    for title, c in clean.items():
        print(f"Clean Up of {title}: {c['drawings']} drawings; made worse {c['worse']} (goal 0)"
              f"{' ' + ', '.join(c['worse_names']) if c['worse_names'] else ''}; said a structure stayed as drawn "
              f"{c['stayed_as_drawn']}; a configuration changed {c['configuration_changed']}"
              f"{' ' + ', '.join(c['changed_names']) if c['changed_names'] else ''}")

    out = os.path.join(ROOT, "build/bench/layout.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump({"molecules": len(chosen), "big_ring": sum(big),
                   "layouts": {t: {"counts": c, "time": s} for t, (c, s) in results.items()},
                   "clean_up": clean, "tangled_where_rdkit_is_clean": {t: len(n) for t, n in only_ours.items()}},
                  f, indent=1)
    print(f"figures in {os.path.relpath(out, ROOT)}")


if __name__ == "__main__":
    main()
