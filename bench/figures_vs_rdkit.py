#!/usr/bin/env python3
"""Figure export of the 10,000-atom drawing against RDKit's Cairo drawers, same run.

Quorix: the export bundle with its SVG (engine, native), the PNG at scale 3
(the built page in Chromium: bundle, canvas raster, document added) and the
PDF (the desktop shell's renderer, from the figure record the export makes).
RDKit: the same molecule, same coordinates, drawn by MolDraw2DCairo to a PNG
and by its Cairo canvas to a PDF.

Needs python3-rdkit and python3-cairo (scripts/setup); `make test` never runs
this. Usage: /usr/bin/python3 bench/figures_vs_rdkit.py BUILD_DIR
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
sys.path.insert(0, HERE)
from scene_vs_rdkit import parse_time, to_rdkit  # noqa: E402

RUNS = 7
# RDKit takes seconds (PNG) and minutes (PDF) for this drawing: fewer runs.
RDKIT_PNG_RUNS = 3
RDKIT_PDF_RUNS = 1
GOALS_MS = {"svg": 50, "png": 1000, "pdf": 500}


def quorix_engine(build, dump):
    env = dict(os.environ, QUORIX_SCENE_BENCH_DUMP=dump)
    out = subprocess.run([os.path.join(build, "bench", "quorix_bench"), "figures.svg.10k", "figures.export.10k", "scene.svg.10k"],
                         env=env, check=True, capture_output=True, text=True).stdout
    medians = {}
    for line in out.splitlines():
        m = re.match(r"^(\S+)\s+([\d.]+ (?:us|ms))\s+([\d.]+ (?:us|ms))\s+(\d+)$", line)
        if m:
            medians[m.group(1)] = parse_time(m.group(2)) * 1000
    return medians


def quorix_pdf(build, figure):
    out = subprocess.run([os.path.join(build, "shell", "figure_pdf_bench"), figure, str(RUNS)],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def quorix_png(document):
    out = subprocess.run(["node", os.path.join(HERE, "figures", "png_bench.mjs"), document, str(RUNS)],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def median_ms(draw, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        draw()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def rdkit_times(molecule_json, width, height, folder):
    from rdkit.Chem import Draw
    from rdkit.Chem.Draw import rdMolDraw2D
    mol = to_rdkit(molecule_json)

    def png():
        drawer = rdMolDraw2D.MolDraw2DCairo(width, height)
        drawer.DrawMolecule(mol)
        drawer.FinishDrawing()
        return drawer.GetDrawingText()

    def pdf():
        # RDKit's PDF output: its Cairo canvas (MolToFile reaches it for
        # "pdf", then refuses the format for its newer drawers).
        Draw._legacyMolToFile(mol, os.path.join(folder, "rdkit.pdf"), (width, height), True, True, "pdf",
                              False, None)

    return {"png": median_ms(png, RDKIT_PNG_RUNS), "pdf": median_ms(pdf, RDKIT_PDF_RUNS)}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "native")
    with tempfile.TemporaryDirectory() as dump:
        engine = quorix_engine(build, dump)
        pdf = quorix_pdf(build, os.path.join(dump, "big10k.figure.json"))
        png = quorix_png(os.path.join(dump, "big10k.quorix"))
        with open(os.path.join(dump, "big10k.jsonl")) as f:
            molecule = json.loads(f.readline())
        figure = json.load(open(os.path.join(dump, "big10k.figure.json")))
        # RDKit draws on a canvas the size of Quorix's PDF page, in points.
        width, height = int(figure["width"] * 0.75), int(figure["height"] * 0.75)
        rdkit = rdkit_times(molecule, width, height, dump)
    quorix = {"svg": engine["figures.svg.10k"], "png": png["median_ms"], "pdf": pdf["median_ms"]}
    print(f"10,000-atom drawing, page {width} x {height} pt; medians of {RUNS} runs "
          f"(RDKit: {RDKIT_PNG_RUNS} PNG runs, {RDKIT_PDF_RUNS} PDF run)")
    print(f"{'export':<8}{'Quorix ms':>12}{'goal ms':>10}{'RDKit ms':>12}{'RDKit / Quorix':>16}")
    for kind in ("svg", "png", "pdf"):
        theirs = rdkit.get(kind)  # RDKit's Cairo drawers make no SVG
        ratio = f"{theirs / quorix[kind]:.1f}x" if theirs else "-"
        theirs_text = f"{theirs:.1f}" if theirs else "-"
        print(f"{kind:<8}{quorix[kind]:>12.1f}{GOALS_MS[kind]:>10}{theirs_text:>12}{ratio:>16}")
    results = {"quorix_ms": quorix, "rdkit_ms": rdkit, "goals_ms": GOALS_MS,
               "pdf_bytes": pdf["bytes"], "png_bytes": png["bytes"]}
    out = os.path.join(HERE, "..", "build", "bench")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "figures.json"), "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
