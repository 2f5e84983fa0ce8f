#!/usr/bin/env python3
"""Scene + SVG of Quorix against RDKit's SVG depiction, same molecules, same run.

Runs the engine benchmark driver on the scene workloads with
QUORIX_SCENE_BENCH_DUMP set, so that it writes the molecules it draws; then
draws the very same molecules (same coordinates) with RDKit's MolDraw2DSVG and
prints the per-molecule times and the ratios.

Needs Debian's python3-rdkit (installed by scripts/setup); `make test` never
runs this. Usage: /usr/bin/python3 bench/scene_vs_rdkit.py [path/to/quorix_bench]
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DRIVER = os.path.join(HERE, "..", "build", "native", "bench", "quorix_bench")

WORKLOADS = [
    # workload, dump file, molecules per run, canvas size for RDKit
    ("scene.svg.10k", "big10k", 1, (6000, 6000)),
    ("scene.svg.drugs1000", "drug1000", 1000, (300, 300)),
    ("scene.svg.mol50", "mol50", 1, (400, 400)),
]


def need_rdkit():
    try:
        from rdkit import Chem  # noqa: F401
        from rdkit.Chem.Draw import rdMolDraw2D  # noqa: F401
    except ImportError:
        sys.exit("RDKit is missing: run scripts/setup (Debian package python3-rdkit)")


def parse_time(text):
    value, unit = text.split()
    return float(value) * (1e-6 if unit == "us" else 1e-3)


def run_quorix(driver, dump_dir):
    env = dict(os.environ, QUORIX_SCENE_BENCH_DUMP=dump_dir)
    names = [w[0] for w in WORKLOADS]
    out = subprocess.run([driver] + names, env=env, check=True, capture_output=True, text=True)
    medians = {}
    for line in out.stdout.splitlines():
        m = re.match(r"^(\S+)\s+([\d.]+ (?:us|ms))\s+([\d.]+ (?:us|ms))\s+(\d+)$", line)
        if m:
            medians[m.group(1)] = parse_time(m.group(2))
    return medians, out.stdout


def to_rdkit(record):
    from rdkit import Chem
    from rdkit.Geometry import Point3D

    mol = Chem.RWMol()
    for el, x, y, charge, isotope, label in record["atoms"]:
        atom = Chem.Atom(el)
        atom.SetFormalCharge(charge)
        if isotope:
            atom.SetIsotope(isotope)
        if label:
            atom.SetProp("atomLabel", label)
            atom.SetNoImplicit(True)
        mol.AddAtom(atom)
    orders = {1: Chem.BondType.SINGLE, 2: Chem.BondType.DOUBLE, 3: Chem.BondType.TRIPLE}
    dirs = {"wedge": Chem.BondDir.BEGINWEDGE, "hash": Chem.BondDir.BEGINDASH}
    for a, b, order, stereo in record["bonds"]:
        mol.AddBond(a, b, orders[order])
        if stereo in dirs:
            mol.GetBondBetweenAtoms(a, b).SetBondDir(dirs[stereo])
    conf = Chem.Conformer(mol.GetNumAtoms())
    # Same coordinates; RDKit's y axis points up.
    for i, (_, x, y, *_rest) in enumerate(record["atoms"]):
        conf.SetAtomPosition(i, Point3D(x / 40 * 1.5, -y / 40 * 1.5, 0))
    mol.AddConformer(conf, assignId=True)
    m = mol.GetMol()
    m.UpdatePropertyCache(strict=False)
    Chem.FastFindRings(m)
    return m


def time_rdkit(mols, size, repeats):
    from rdkit.Chem.Draw import rdMolDraw2D

    totals = []
    for _ in range(repeats):
        start = time.perf_counter()
        for m in mols:
            d = rdMolDraw2D.MolDraw2DSVG(size[0], size[1])
            d.DrawMolecule(m)
            d.FinishDrawing()
            d.GetDrawingText()
        totals.append(time.perf_counter() - start)
    return statistics.median(totals)


def show(seconds):
    return f"{seconds * 1e6:.1f} us" if seconds < 1e-3 else f"{seconds * 1e3:.3f} ms"


def main():
    need_rdkit()
    driver = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_DRIVER
    if not os.path.exists(driver):
        sys.exit(f"no benchmark driver at {driver}: run `make native` first")
    with tempfile.TemporaryDirectory() as dump:
        medians, raw = run_quorix(driver, dump)
        print(raw.rstrip())
        print()
        print(f"{'workload':24} {'molecules':>9} {'atoms':>7} {'Quorix/mol':>12} {'RDKit/mol':>12} {'ratio':>8}")
        for name, file, per_run, size in WORKLOADS:
            with open(os.path.join(dump, file + ".jsonl")) as f:
                records = [json.loads(line) for line in f]
            mols = [to_rdkit(r) for r in records]
            atoms = sum(m.GetNumAtoms() for m in mols)
            repeats = 3 if per_run == 1 and atoms > 1000 else 5
            rd = time_rdkit(mols, size, repeats) / len(mols)
            q = medians[name] / per_run
            print(f"{name:24} {len(mols):>9} {atoms:>7} {show(q):>12} {show(rd):>12} {rd / q:>7.1f}x")


if __name__ == "__main__":
    main()
