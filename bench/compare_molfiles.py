#!/usr/bin/python3
"""Times our Molfile reader and writer against RDKit and Open Babel on the
same files, in one run.

  bench/compare_molfiles.py [build/native/bench/quorix_bench]

The engine's workloads write their inputs (1,000 drug-sized Molfiles and one
999-atom Molfile) into bench/out/ and report their medians; the same files are
then read and written by RDKit and Open Babel in this process (medians of
several rounds). Reading in RDKit is timed with and without its sanitising
(ring perception, valence checks), Open Babel as it reads by default. Writing
starts from the molecules each toolkit read. Ratios are the fastest other
toolkit's time over ours (above 1: we are faster).

Needs Debian's python3 with python3-rdkit and python3-openbabel.
"""
import os
import re
import statistics
import subprocess
import sys
import time

from openbabel import openbabel as ob
from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
ob.obErrorLog.SetOutputLevel(0)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BENCH = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/native/bench/quorix_bench")
OUT = os.path.join(HERE, "out")
ROUNDS = 5

WORKLOADS = {
    ("read", "drugs"): "formats.molfile.read.drugs1000",
    ("write", "drugs"): "formats.molfile.write.drugs1000",
    ("read", "big"): "formats.molfile.read.999atoms",
    ("write", "big"): "formats.molfile.write.999atoms",
}


def ours():
    os.makedirs(OUT, exist_ok=True)
    env = dict(os.environ, QUORIX_BENCH_DUMP=OUT)
    run = subprocess.run([BENCH, *WORKLOADS.values()], env=env, capture_output=True, text=True,
                         check=True)
    medians = {}
    for line in run.stdout.splitlines():
        m = re.match(r"(\S+)\s+([\d.]+) (us|ms)", line)
        if m:
            medians[m.group(1)] = float(m.group(2)) * (1e-6 if m.group(3) == "us" else 1e-3)
    return {key: medians[name] for key, name in WORKLOADS.items()}


def median_time(action):
    times = []
    for _ in range(ROUNDS):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def blocks(name):
    with open(os.path.join(OUT, name), encoding="utf-8") as f:
        text = f.read()
    if name.endswith(".sdf"):
        return [b for b in text.split("$$$$\n") if b.strip()]
    return [text]


def rdkit(texts):
    mols = [Chem.MolFromMolBlock(t) for t in texts]
    assert all(m is not None for m in mols), "RDKit refused a file"
    return {
        "read": median_time(lambda: [Chem.MolFromMolBlock(t) for t in texts]),
        "read (no sanitising)": median_time(
            lambda: [Chem.MolFromMolBlock(t, sanitize=False, removeHs=False) for t in texts]),
        "write": median_time(lambda: [Chem.MolToMolBlock(m) for m in mols]),
    }


def openbabel(texts):
    reader = ob.OBConversion()
    reader.SetInFormat("mol")
    writer = ob.OBConversion()
    writer.SetOutFormat("mol")

    def read_all():
        out = []
        for t in texts:
            m = ob.OBMol()
            reader.ReadString(m, t)
            out.append(m)
        return out

    mols = read_all()
    assert all(m.NumAtoms() > 0 for m in mols), "Open Babel refused a file"
    return {
        "read": median_time(read_all),
        "write": median_time(lambda: [writer.WriteString(m) for m in mols]),
    }


def main():
    mine = ours()
    print(f"{'workload':<34}{'Quorix':>12}{'RDKit':>12}{'RDKit raw':>12}{'Open Babel':>12}"
          f"{'ratio':>8}")
    for label, name in (("1,000 drug-sized", "drugs"), ("one 999-atom", "big")):
        texts = blocks("drugs.sdf" if name == "drugs" else "big.mol")
        rd, obt = rdkit(texts), openbabel(texts)
        for verb in ("read", "write"):
            our = mine[(verb, name)]
            raw = rd.get("read (no sanitising)") if verb == "read" else None
            fastest = min(t for t in (rd[verb], raw, obt[verb]) if t is not None)
            print(f"{verb + ' ' + label:<34}{our * 1e3:>10.2f}ms{rd[verb] * 1e3:>10.2f}ms"
                  f"{(raw * 1e3 if raw else float('nan')):>10.2f}ms{obt[verb] * 1e3:>10.2f}ms"
                  f"{fastest / our:>7.1f}x")


if __name__ == "__main__":
    main()
