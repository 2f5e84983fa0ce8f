#!/usr/bin/python3
"""Checks the engine's file formats against other programs.

  check_interop.py PATH/TO/interop_tool

1. Molfiles we write are read by RDKit and by Open Babel with the same atoms,
   bonds, charges, isotopes, radicals, stereo marks and coordinates.
2. Molfiles that RDKit and Open Babel write for varied molecules (charged,
   isotopic, radicals, wedges, rings, R groups) are read by us with the same
   content.
3. SMILES we write (labels expanded, through the cheminformatics library as
   the page runs it) are read by RDKit as the same molecules: the same
   canonical isomeric SMILES as RDKit's reading of our Molfile of the
   drawing, or as a SMILES written by hand where labels are expanded; for
   real molecules (stereocentres, E/Z) too, and a wavy bond leaves a double
   bond's geometry open. Every SMILES is the drawing as drawn: a cyclic
   cumulene, an over-bonded pyrazole, real molecules with a bond raised to a
   valence warning or with every hydrogen drawn, and the fullerenes C60 and
   C240 read back in RDKit as our Molfile of the drawing does (without
   sanitizing where RDKit refuses an over-bonded atom: the same atoms,
   bonds, charges and hydrogen counts). SMILES files are read exactly when
   RDKit reads them: malformed texts, real SMILES and real SMILES cut short;
   a text RDKit reads that no drawing holds as written (an atom with three
   or more unpaired electrons, double-bond marks that contradict each other)
   is refused with its reason. SMILES as written draw as RDKit reads them:
   bracket atoms with the hydrogens they state and no more (radicals where
   RDKit finds them), aromatic macrocycles without radicals.
4. Aromatic Molfiles (bond type 4, V2000 and V3000) that RDKit writes of real
   molecules open, through the library as the page opens them, as the same
   molecules, stereocentres and E/Z included.
5. Double bonds that a Molfile leaves open ("either", stereo 3), in files
   RDKit writes of real molecules (Kekulé and aromatic V2000, V3000) and in
   files of other programs, open without a geometry: RDKit reads our
   Molfile and our SMILES of each drawing as it reads the file.
6. Clean-up, run as the page runs it on drawings laid out by RDKit, keeps
   every stereo centre and double-bond geometry: RDKit reads our Molfile of
   each drawing as the same molecule before and after.
7. Show and Hide Explicit Hydrogens keep every stereocentre and double-bond
   geometry of real molecules laid out by RDKit, with the wedges RDKit puts,
   with a wedge moved in turn to each single bond of every centre (ring
   bonds, bonds to another centre), mirrored, and with every hydrogen drawn
   by RDKit (its wedge often on the hydrogen): RDKit reads our Molfile the
   same before and after, and Show then Hide gives the drawing back. Hide
   leaves exactly the hydrogens drawn on a wedge or hash, and its notice says
   how many and why.
8. Placeholders: a SMILES "*" ([*], [1*], [*:1]) and a Molfile's "*", "A",
   "Q", "L" and "R#" (V2000 and V3000, 2-D, 3-D and aromatic) open as a
   placeholder, not as carbon: RDKit reads a dummy atom there in our Molfile
   of the drawing and in our SMILES; so does a 3-D file's ring centroid "*".
9. PNG files we rewrite pass a full decode: every chunk's CRC, the image data
   inflated, and the embedded packet parsed as XML; SVG files parse as XML.

Runs with Debian's python3 (python3-rdkit, python3-openbabel).
"""
import base64
import json
import os
import random
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

from openbabel import openbabel as ob
from openbabel import pybel
from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor

from page_files import (MACROCYCLES, RING_SMILES, SMILES_TABLE, canonical, clean_up, drawn, drawn_hydrogens, embedded,
                        flat_view, fullerene, geometries, has_either, hydrogen_notices, hydrogens_molfiles,
                        keeps_configurations, molfile_as_written, other_program_files, page_open, reads_as_drawn,
                        real_molecules, real_smiles, same_in_space, shuffled, smiles_as_written, smiles_verdicts, stereo_smiles, tautomer, three_d_records, truncations, with_a_bond_raised,
                        with_drawn_hydrogens, with_hydrogens, without_either)

RDLogger.DisableLog("rdApp.*")
ob.obErrorLog.SetOutputLevel(0)

TOOL = sys.argv[1]
passed = 0
failed = 0


def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL:", what)


def tool(*args, data=b""):
    run = subprocess.run([TOOL, *args], input=data, capture_output=True)
    if run.returncode != 0:
        raise RuntimeError(f"interop_tool {args[0]} failed: {run.stderr.decode()}")
    return run.stdout


# --- 1. Our Molfiles, read by RDKit and Open Babel ---------------------------------

BOND_LENGTH = 40.0


def document_text(atoms, bonds):
    """A document file from atom dicts and bonds (a, b, order, stereo)."""
    doc_atoms, doc_bonds = {}, {}
    for i, a in enumerate(atoms):
        rec = {"id": f"a{i + 1}", "x": a["x"], "y": a["y"], "el": a.get("el", "C"),
               "charge": a.get("charge", 0)}
        for key in ("isotope", "radical", "label"):
            if key in a:
                rec[key] = a[key]
        doc_atoms[rec["id"]] = rec
    for j, (a, b, order, stereo) in enumerate(bonds):
        bid = f"b{len(atoms) + j + 1}"
        doc_bonds[bid] = {"id": bid, "a": f"a{a + 1}", "b": f"a{b + 1}", "order": order,
                          "stereo": stereo}
    return json.dumps({"format": "quorix-document", "version": 1,
                       "document": {"version": 1, "atoms": doc_atoms, "bonds": doc_bonds,
                                    "objects": {}, "seq": len(atoms) + len(bonds) + 1}})


def ring(n, cx, cy, r=BOND_LENGTH / 1.2):
    import math
    return [(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n))
            for k in range(n)]


def our_documents():
    docs = {}
    docs["charged zwitterion"] = (
        [{"el": "N", "x": 0, "y": 0, "charge": 1}, {"x": 40, "y": 0}, {"x": 80, "y": 0},
         {"el": "O", "x": 120, "y": 0, "charge": -1}, {"el": "O", "x": 80, "y": -40}],
        [(0, 1, 1, "none"), (1, 2, 1, "none"), (2, 3, 1, "none"), (2, 4, 2, "none")])
    docs["isotopes"] = (
        [{"x": 0, "y": 0, "isotope": 13}, {"el": "H", "x": 40, "y": 0, "isotope": 2},
         {"el": "O", "x": -40, "y": 0, "isotope": 18}, {"el": "Cl", "x": 0, "y": 40, "isotope": 37}],
        [(0, 1, 1, "none"), (0, 2, 1, "none"), (0, 3, 1, "none")])
    docs["radicals"] = (
        [{"x": 0, "y": 0, "radical": 1}, {"x": 40, "y": 0}, {"x": 80, "y": 0, "radical": 2},
         {"el": "O", "x": 120, "y": 0, "radical": 1, "charge": 1}],
        [(0, 1, 1, "none"), (1, 2, 1, "none"), (2, 3, 1, "none")])
    docs["wedges"] = (
        [{"x": 0, "y": 0}, {"el": "N", "x": 40, "y": 0}, {"el": "F", "x": -40, "y": 0},
         {"el": "Br", "x": 0, "y": 40}, {"el": "I", "x": 0, "y": -40}, {"x": 80, "y": 40}],
        [(0, 1, 1, "wedge"), (0, 2, 1, "hash"), (0, 3, 1, "wavy"), (0, 4, 1, "bold"),
         (1, 5, 1, "none")])
    benzene = ring(6, 0, 0)
    cyclohexane = ring(6, 120, 0)
    atoms = [{"x": x, "y": y} for x, y in benzene + cyclohexane]
    bonds = [(k, (k + 1) % 6, 2 if k % 2 == 0 else 1, "none") for k in range(6)]
    bonds += [(6 + k, 6 + (k + 1) % 6, 1, "none") for k in range(6)]
    bonds.append((0, 9, 1, "none"))
    docs["rings"] = (atoms, bonds)
    docs["R groups and labels"] = (
        [{"x": 0, "y": 0, "label": "R1"}, {"x": 40, "y": 0}, {"el": "O", "x": 80, "y": 0},
         {"x": 120, "y": 0, "label": "OMe", "charge": -1}, {"x": 160, "y": 0, "label": "Ph"}],
        [(0, 1, 1, "none"), (1, 2, 1, "none"), (2, 3, 1, "none"), (3, 4, 1, "none")])
    chain = [{"el": ["C", "N", "O", "S", "P"][k % 5], "x": 40 * k, "y": 20 * (k % 2),
              "charge": [0, 1, -1, 0, 2][k % 5]} for k in range(60)]
    docs["long chain with charges"] = (
        chain, [(k, k + 1, 1 + (k % 3 == 2), "none") for k in range(59)])
    return docs


STEREO_CODE = {"wedge": 1, "hash": 6, "wavy": 4}


def expected_atoms(atoms):
    xs = [a["x"] for a in atoms]
    ys = [a["y"] for a in atoms]
    min_x, max_y = min(xs), max(ys)
    out = []
    for a in atoms:
        placeholder = "label" in a
        out.append({
            "symbol": "R" if placeholder else a.get("el", "C"),
            "charge": a.get("charge", 0),
            "isotope": 0 if placeholder else a.get("isotope", 0),
            "radical": a.get("radical", 0),
            "x": (a["x"] - min_x) * 1.5 / BOND_LENGTH,
            "y": (max_y - a["y"]) * 1.5 / BOND_LENGTH,
        })
    return out


def rdkit_view(block):
    m = Chem.MolFromMolBlock(block, sanitize=False, removeHs=False, strictParsing=True)
    if m is None:
        return None
    conf = m.GetConformer()
    atoms = [{"symbol": a.GetSymbol(), "charge": a.GetFormalCharge(), "isotope": a.GetIsotope(),
              "radical": a.GetNumRadicalElectrons(), "x": conf.GetAtomPosition(i).x,
              "y": conf.GetAtomPosition(i).y} for i, a in enumerate(m.GetAtoms())]
    bonds = []
    for b in m.GetBonds():
        props = b.GetPropsAsDict()
        bonds.append((b.GetBeginAtomIdx(), b.GetEndAtomIdx(), props.get("_MolFileBondType"),
                      props.get("_MolFileBondStereo", 0)))
    return atoms, bonds


def openbabel_view(block):
    m = pybel.readstring("mol", block).OBMol
    atoms = []
    for a in ob.OBMolAtomIter(m):
        spin = a.GetSpinMultiplicity()
        atoms.append({"symbol": "R" if a.GetAtomicNum() == 0 else ob.GetSymbol(a.GetAtomicNum()),
                      "charge": a.GetFormalCharge(), "isotope": a.GetIsotope(),
                      "radical": {2: 1, 3: 2}.get(spin, 0), "x": a.GetX(), "y": a.GetY()})
    bonds = []
    for b in ob.OBMolBondIter(m):
        stereo = 1 if b.IsWedge() else 6 if b.IsHash() else 4 if b.IsWedgeOrHash() else 0
        bonds.append((b.GetBeginAtomIdx() - 1, b.GetEndAtomIdx() - 1, b.GetBondOrder(), stereo))
    return atoms, bonds


def same_atoms(got, want):
    if len(got) != len(want):
        return False
    for g, w in zip(got, want):
        if any(g[k] != w[k] for k in ("symbol", "charge", "isotope", "radical")):
            return False
        if abs(g["x"] - w["x"]) > 1e-4 or abs(g["y"] - w["y"]) > 1e-4:
            return False
    return True


def check_our_molfiles():
    for name, (atoms, bonds) in our_documents().items():
        block = tool("write-molfile", name, data=document_text(atoms, bonds).encode()).decode()
        want_atoms = expected_atoms(atoms)
        # Radicals are written as spin multiplicities: doublet 1 electron, triplet 2.
        want_bonds = sorted((a, b, order, STEREO_CODE.get(stereo, 0))
                            for a, b, order, stereo in bonds)
        for reader, view in (("RDKit", rdkit_view), ("Open Babel", openbabel_view)):
            seen = view(block)
            check(seen is not None, f"{reader} reads our '{name}'")
            if seen is None:
                continue
            got_atoms, got_bonds = seen
            check(same_atoms(got_atoms, want_atoms),
                  f"{reader} atoms of our '{name}': {got_atoms} != {want_atoms}")
            check(sorted(got_bonds) == want_bonds,
                  f"{reader} bonds of our '{name}': {sorted(got_bonds)} != {want_bonds}")


# --- 2. Their Molfiles, read by us ----------------------------------------------------

THEIR_SMILES = {
    "charged": "C[NH3+].CC(=O)[O-]",
    "charged aromatic": "[O-][n+]1ccccc1",
    "ions": "[Fe+2].[Cl-].[Cl-]",
    "isotopic": "[13CH3]C([2H])([2H])[18OH]",
    "radical": "[CH2]CC",
    "carbene": "C[C]C",
    "wedges": "C[C@H](N)C(=O)O",
    "four wedges": "F[C@](Cl)(Br)I",
    "two centres": "C[C@@H]1CC[C@H](O)CC1",
    "rings": "c1ccc2c(c1)CCC2C1CC1",
    "R group": "[*:1]CCO",
    "R groups on a ring": "[1*]c1ccc([2*])cc1",
    "double bond": "C/C=C/C",
    "triple": "CC#N",
}


def ours_view(block):
    out = json.loads(tool("read-molfile", data=block.encode()))
    index = {a["id"]: i for i, a in enumerate(out["atoms"])}
    atoms = []
    for a in out["atoms"]:
        label = a.get("label")
        atoms.append({"symbol": "R" if label in ("R", "X") else (label or a["el"]),
                      "charge": a["charge"], "isotope": a.get("isotope", 0),
                      "radical": a.get("radical", 0), "x": a["x"], "y": -a["y"]})
    code = {"wedge": 1, "hash": 6, "wavy": 4, "none": 0}
    bonds = sorted((index[b["a"]], index[b["b"]], b["order"], code[b["stereo"]])
                   for b in out["bonds"])
    return atoms, bonds


def normalise(view):
    atoms, bonds = view
    for a in atoms:
        if a["symbol"] in ("*", "R#", "R"):
            a["symbol"] = "R"
    # Our reader keeps stereo marks on single bonds only; aromatic type 4 reads as 1.
    out = []
    for a, b, order, stereo in bonds:
        order = 1 if order in (4, 1.5) else int(order)
        out.append((a, b, order, stereo if order == 1 else 0))
    return atoms, sorted(out)


def rdkit_block(smiles):
    m = Chem.MolFromSmiles(smiles)
    rdDepictor.Compute2DCoords(m)
    return Chem.MolToMolBlock(m)


def openbabel_block(smiles):
    m = pybel.readstring("smi", smiles)
    m.make2D()
    return m.write("mol")


def check_their_molfiles():
    wedges = 0
    for writer, make, view in (("RDKit", rdkit_block, rdkit_view),
                               ("Open Babel", openbabel_block, openbabel_view)):
        for name, smiles in THEIR_SMILES.items():
            block = make(smiles)
            want_atoms, want_bonds = normalise(view(block))
            got_atoms, got_bonds = normalise(ours_view(block))
            wedges += sum(1 for b in want_bonds if b[3] in (1, 6))
            check(same_atoms(got_atoms, want_atoms),
                  f"our atoms of {writer}'s '{name}': {got_atoms} != {want_atoms}")
            check(got_bonds == want_bonds,
                  f"our bonds of {writer}'s '{name}': {got_bonds} != {want_bonds}")
    check(wedges > 0, "the other programs wrote wedges or hashes to compare")


def check_damaged_molfiles():
    # Copies of their files cut short inside a bond line or inside the entries
    # of a charge, isotope or radical line, or with a stray character after a
    # count: each either fails or reads as the whole file does, never as
    # another structure. (A cut between lines, or inside a property line's
    # tag, leaves a file without "M  END", which stays readable by design.)
    for name in ("charged", "isotopic", "two centres", "double bond", "radical"):
        block = rdkit_block(THEIR_SMILES[name])
        whole = normalise(ours_view(block))
        lines = block.split("\n")
        counts = next(i for i, line in enumerate(lines) if line.rstrip().endswith("V2000"))
        first_bond = counts + 1 + int(lines[counts][0:3])
        start = len("\n".join(lines[:first_bond])) + 1
        cuts = []
        at = start
        for line in lines[first_bond:]:
            if line.startswith("M  END"):
                break
            entries_from = 9 if line[:6] in ("M  CHG", "M  ISO", "M  RAD") else 0
            if line.startswith("M  ") and not entries_from:
                at += len(line) + 1
                continue
            cuts.extend(range(at + max(1, entries_from), at + len(line)))
            at += len(line) + 1
        check(len(cuts) > 20, f"cuts to try in RDKit's '{name}'")
        wrong = []
        for cut in cuts:
            damaged = block[:cut]
            result = subprocess.run([TOOL, "read-molfile"], input=damaged.encode(), capture_output=True)
            if result.returncode == 0 and normalise(ours_view(damaged)) != whole:
                wrong.append(cut)
        check(not wrong, f"damaged copies of RDKit's '{name}' read as another structure at {wrong[:5]}")
        line = lines[counts]
        for column in (2, 5):
            stray = line[:column] + "~" + line[column + 1:]
            damaged = "\n".join(lines[:counts] + [stray] + lines[counts + 1:])
            result = subprocess.run([TOOL, "read-molfile"], input=damaged.encode(), capture_output=True)
            check(result.returncode != 0, f"a stray character in the counts of '{name}' is refused")


# --- 3. Pictures ---------------------------------------------------------------------------

DOCUMENT = document_text(*our_documents()["wedges"]) + "\n"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def make_png(width, height):
    rows = b"".join(b"\x00" + bytes((x * 40 + y * 7) % 256 for x in range(width * 4))
                    for y in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"pHYs", b"\0" * 9) +
            chunk(b"tEXt", b"Software\0test") + chunk(b"IDAT", zlib.compress(rows)) +
            chunk(b"IEND", b"")), rows


def decode_png(data):
    """Every chunk with its CRC checked; answers (chunks, raw image rows)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
    pos, chunks = 8, []
    while pos < len(data):
        length, = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"CRC of {kind}"
        chunks.append((kind, body))
        pos += 12 + length
    assert pos == len(data), "bytes after the last chunk"
    assert chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND", "IHDR first, IEND last"
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    return chunks, raw


def packet_document(packet):
    root = ET.fromstring(packet)
    found = root.find(".//{https://quorix.app/ns/1.0/}document")
    return base64.b64decode(found.text, validate=True).decode("utf-8")


def check_png():
    original, rows = make_png(5, 3)
    doc_path = "/tmp/quorix_interop_document.quorix"
    with open(doc_path, "w", encoding="utf-8") as f:
        f.write(DOCUMENT)
    once = tool("embed-png", doc_path, "3", data=original)
    twice = tool("embed-png", doc_path, "2", data=once)
    for label, data, ppm in (("first embedding", once, 11339), ("second embedding", twice, 7559)):
        try:
            chunks, raw = decode_png(data)
        except AssertionError as e:
            check(False, f"PNG {label} decodes: {e}")
            continue
        check(raw == rows, f"PNG {label}: image data unchanged")
        kinds = [k for k, _ in chunks]
        check(kinds == [b"IHDR", b"pHYs", b"tEXt", b"IDAT", b"iTXt", b"IEND"],
              f"PNG {label}: chunk order {kinds}")
        phys = dict(chunks)[b"pHYs"]
        check(struct.unpack(">IIB", phys) == (ppm, ppm, 1), f"PNG {label}: pHYs {phys!r}")
        itxt = dict(chunks)[b"iTXt"]
        keyword, rest = itxt.split(b"\0", 1)
        check(keyword == b"XML:com.adobe.xmp" and rest[:4] == b"\0\0\0\0",
              f"PNG {label}: iTXt header")
        check(packet_document(rest[4:].decode("utf-8")) == DOCUMENT,
              f"PNG {label}: the packet parses as XML and holds the document")
    check(tool("extract", data=twice).decode() == DOCUMENT, "PNG: our reader finds the document")


def check_svg():
    doc_path = "/tmp/quorix_interop_document.quorix"
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">'
           '<path d="M0 0L10 10" stroke="#000"/></svg>')
    out = tool("embed-svg", doc_path, data=svg.encode()).decode()
    try:
        root = ET.fromstring(out)
    except ET.ParseError as e:
        check(False, f"SVG parses as XML: {e}")
        return
    first = list(root)[0]
    check(first.tag == "{http://www.w3.org/2000/svg}metadata", f"SVG: metadata first ({first.tag})")
    meta = first.find("{adobe:ns:meta/}xmpmeta")
    check(meta is not None, "SVG: the metadata holds the XMP element")
    found = first.find(".//{https://quorix.app/ns/1.0/}document")
    check(found is not None and base64.b64decode(found.text).decode() == DOCUMENT,
          "SVG: the document decodes")
    check(tool("extract", data=out.encode()).decode() == DOCUMENT, "SVG: our reader finds it")


# --- 3. Our SMILES, read by RDKit -------------------------------------------------


def smiles_documents():
    """(name, atoms, bonds, expected SMILES or None to compare with our Molfile)."""
    docs = []
    # Wedges and hashes on stereocentres, in both senses.
    for name, stereo in (("alanine wedged", "wedge"), ("alanine hashed", "hash")):
        docs.append((name,
                     [{"x": 0, "y": 0}, {"el": "N", "x": -34.6, "y": -20}, {"x": 0, "y": 40},
                      {"x": 34.6, "y": -20}, {"el": "O", "x": 69.3, "y": 0},
                      {"el": "O", "x": 34.6, "y": -60}],
                     [(0, 1, 1, "none"), (0, 2, 1, stereo), (0, 3, 1, "none"), (3, 4, 1, "none"),
                      (3, 5, 2, "none")], None))
    docs.append(("trans double bond",
                 [{"x": 0, "y": 0}, {"x": 34.6, "y": -20}, {"x": 69.3, "y": 0},
                  {"x": 103.9, "y": -20}],
                 [(0, 1, 1, "none"), (1, 2, 2, "none"), (2, 3, 1, "none")], None))
    docs.append(("cis double bond",
                 [{"x": 0, "y": 0}, {"x": 34.6, "y": -20}, {"x": 69.3, "y": 0},
                  {"x": 69.3, "y": -60}],
                 [(0, 1, 1, "none"), (1, 2, 2, "none"), (1, 3, 1, "none")], None))
    for name, (atoms, bonds) in our_documents().items():
        if name in ("charged zwitterion", "isotopes", "rings"):
            docs.append((name, atoms, bonds, None))
    # Labels expanded into atoms before the SMILES is written.
    docs.append(("methoxy and carboxyl labels on a ring",
                 [{"x": x, "y": y} for x, y in ring(6, 0, 0)] +
                 [{"x": 80, "y": 0, "label": "OMe"}, {"x": -80, "y": 0, "label": "CO2H"}],
                 [(k, (k + 1) % 6, 2 if k % 2 == 0 else 1, "none") for k in range(6)] +
                 [(0, 6, 1, "none"), (3, 7, 1, "none")],
                 "COc1ccc(C(=O)O)cc1"))
    docs.append(("nitro and tert-butyl labels",
                 [{"x": 0, "y": 0, "label": "NO2"}, {"x": 40, "y": 0}, {"x": 80, "y": 0, "label": "tBu"}],
                 [(0, 1, 1, "none"), (1, 2, 1, "none")],
                 "CC(C)(C)C[N+](=O)[O-]"))
    docs.append(("a label that stays a placeholder",
                 [{"x": 0, "y": 0, "label": "R1"}, {"x": 40, "y": 0}, {"el": "O", "x": 80, "y": 0}],
                 [(0, 1, 1, "none"), (1, 2, 1, "none")],
                 "*CO"))
    # trans-But-2-ene with a wavy bond on a carbon of its double bond: geometry unknown.
    docs.append(("a wavy bond on a double bond",
                 [{"x": 0, "y": 0}, {"x": 34.6, "y": -20}, {"x": 69.3, "y": 0}, {"x": 103.9, "y": -20}],
                 [(1, 0, 1, "wavy"), (1, 2, 2, "none"), (2, 3, 1, "none")],
                 "CC=CC"))
    return docs


def smiles_of(text):
    mol = Chem.MolFromSmiles(text)
    return canonical(mol)


def opened(texts, suffix):
    """The page's answers for document or Molfile texts, or None when it did not run."""
    try:
        return page_open([{"name": f"file{i}{suffix}", "text": text} for i, text in enumerate(texts)])
    except RuntimeError as e:
        check(False, f"the page's chemistry ran: {e}")
        return None


def check_our_smiles():
    docs = smiles_documents()
    texts = [document_text(atoms, bonds) for _, atoms, bonds, _ in docs]
    answers = opened(texts, ".quorix")
    if answers is None:
        return
    written = [answer.get("smiles", "") for answer in answers]
    for (name, atoms, bonds, expected), ours, text in zip(docs, written, texts):
        got = smiles_of(ours)
        if expected is None:
            block = tool("write-molfile", name, data=text.encode()).decode()
            want = canonical(Chem.MolFromMolBlock(block))
        else:
            want = smiles_of(expected)
        check(got is not None and got == want, f"SMILES {name}: ours {ours} reads as {got}, want {want}")
    # Stereo was written, not lost.
    check("@" in written[0] and "@" in written[1] and written[0] != written[1],
          f"SMILES: the wedged and hashed centres differ ({written[0]}, {written[1]})")
    check("/" in written[2] or "\\" in written[2], f"SMILES: the double bond keeps its geometry ({written[2]})")
    check(written[-1] == "CC=CC", f"SMILES: a wavy bond leaves the geometry open ({written[-1]})")


def check_smiles_as_drawn():
    # The library reads a cyclic cumulene as benzene and an over-bonded ring
    # as a valid aromatic one with a hydrogen more, and writes large
    # fullerenes with aromatic and Kekulé atoms mixed, which RDKit refuses:
    # our SMILES says what is drawn, bracket atoms with their hydrogens where
    # a reader would give another count.
    pyrazole = document_text([{"x": x, "y": y, "el": el} for (x, y), el in zip(ring(5, 0, 0), "CNNCC")],
                             [(0, 1, 2, "none"), (1, 2, 1, "none"), (2, 3, 1, "none"), (3, 4, 2, "none"),
                              (4, 0, 3, "none")])
    files = [("a cyclic cumulene", "cumulene.smi", "NNCCC1=C=C=CC=C1\n"),
             ("an over-bonded pyrazole", "pyrazole.quorix", pyrazole)]
    for atoms in (60, 240):
        mol = fullerene(atoms)
        files += [(f"C{atoms} from a 2-D Molfile", f"c{atoms}.mol", flat_view(mol)),
                  (f"C{atoms} from a 3-D Molfile", f"c{atoms}-3d.mol", Chem.MolToMolBlock(mol)),
                  (f"C{atoms} from SMILES", f"c{atoms}.smi", Chem.MolToSmiles(mol) + "\n")]
    molecules = real_molecules(limit=100)
    files += [(f"{name} with a bond raised", f"{name}.mol", text) for name, text in with_a_bond_raised(molecules)]
    files += [(f"{name} with every hydrogen drawn", f"{name}-h.mol", without_either(with_drawn_hydrogens(mol)))
              for name, mol in molecules[:40]]
    try:
        answers = page_open([{"name": file, "text": text} for _, file, text in files])
    except RuntimeError as e:
        check(False, f"the page's chemistry ran: {e}")
        return
    warned = 0
    for (name, _, _), answer in zip(files, answers):
        if "error" in answer or "smilesError" in answer:
            check(False, f"SMILES as drawn, {name}: {answer.get('error') or answer.get('smilesError')}")
            continue
        block = tool("write-molfile", name, data=answer["document"].encode()).decode()
        warned += Chem.MolFromMolBlock(block) is None
        check(reads_as_drawn(block, answer["smiles"]), f"SMILES as drawn, {name}: ours {answer['smiles'][:120]}")
    texts = {name: answer.get("smiles", "") for (name, _, _), answer in zip(files, answers)}
    check(texts["a cyclic cumulene"] == "NNCCC1=C=C=CC=C1", f"the cumulene is written as drawn ({texts['a cyclic cumulene']})")
    check(texts["an over-bonded pyrazole"].count("[C]") == 2,
          f"the over-bonded carbons are written without hydrogens ({texts['an over-bonded pyrazole']})")
    check(warned >= 50, f"drawings with a valence warning that RDKit refuses to sanitize ({warned})")


# Drug-like molecules of the ChEMBL sample, and NCI molecules whose double
# bonds the library's writer used to mark both ways.
SMILES_NCI = {"NCI9", "NCI38", "NCI23", "NCI30"}


def check_real_smiles():
    molecules = real_molecules(names=None, limit=100) + real_molecules(names=SMILES_NCI)
    blocks = [without_either(Chem.MolToMolBlock(mol)) for _, mol in molecules]
    answers = opened(blocks, ".mol")
    if answers is None:
        return
    stereo = 0
    for (name, _), answer in zip(molecules, answers):
        if "error" in answer or "smilesError" in answer:
            check(False, f"SMILES of {name}: {answer}")
            continue
        want = canonical(drawn(TOOL, answer["document"]))
        got = smiles_of(answer["smiles"])
        stereo += "@" in want or "/" in want or "\\" in want
        check(got == want, f"SMILES of {name}: ours {answer['smiles']} reads as {got}, want {want}")
    check(stereo >= 30, f"real molecules with stereocentres or E/Z to compare ({stereo})")


# Drawings whose SMILES once depended on the order of their atoms: an H
# listed early took the hydrogens away from the atoms after it (ethanol came
# out CC[O]) or had the export refused, and symmetric molecules came out in
# orders that followed the drawing's.
ANY_ORDER_SMILES = {
    "ethanol": "CCO",
    "4-aminobenzoic acid": "Nc1ccc(cc1)C(=O)O",
    "benzene": "c1ccccc1",
    "anthracene": "c1ccc2cc3ccccc3cc2c1",
    "2,2'-dithiobis(benzothiazole)": "c1ccc2sc(SSc3nc4ccccc4s3)nc2c1",
    "L-tryptophan": "N[C@@H](Cc1c[nH]c2ccccc12)C(=O)O",
    "caffeine": "Cn1cnc2c1c(=O)n(C)c(=O)n2C",
    "quinine": "COc1ccc2nccc([C@@H](O)[C@@H]3C[C@@H]4CCN3C[C@@H]4C=C)c2c1",
    "(E)-stilbene": "C(=C/c1ccccc1)\\c1ccccc1",
    "an E,Z ring diene": "C1CCC/C=C/C=C\\CCCC1",
}


def check_smiles_in_any_order():
    """Each drawing as RDKit writes its Molfile, listed in other orders and
    with every hydrogen drawn (shuffled, and listed first): one text, which
    RDKit reads as the file (Open Babel's InChI where a geometry is marked on
    a drawn hydrogen)."""
    rng = random.Random(11)
    cases = []
    for name, smiles in ANY_ORDER_SMILES.items():
        mol = Chem.MolFromSmiles(smiles)
        rdDepictor.Compute2DCoords(mol)
        block = Chem.MolToMolBlock(mol)
        with_h = Chem.MolToMolBlock(Chem.AddHs(mol, addCoords=True))
        cases += [(name, "as listed", block), (name, "shuffled", shuffled(block, rng)),
                  (name, "every H drawn, shuffled", shuffled(with_h, rng)),
                  (name, "every H drawn, H first", shuffled(with_h, rng, hydrogens_first=True))]
    answers = opened([text for _, _, text in cases], ".mol")
    if answers is None:
        return
    first = {}
    for (name, order, text), answer in zip(cases, answers):
        if "smiles" not in answer:
            check(False, f"SMILES in any order, {name}, {order}: {answer.get('smilesError') or answer.get('error')}")
            continue
        ours = answer["smiles"]
        want = inchi(text, "mol") if "/" in ANY_ORDER_SMILES[name] else canonical(Chem.MolFromMolBlock(text))
        got = inchi(ours, "smi") if "/" in ANY_ORDER_SMILES[name] else smiles_of(ours)
        check(got == want, f"SMILES in any order, {name}, {order}: ours {ours} reads as {got}, want {want}")
        check(first.setdefault(name, ours) == ours, f"SMILES in any order, {name}, {order}: {ours}, as listed {first[name]}")


def inchi(text, kind):
    """Open Babel's InChI of a text (it reads a geometry marked on a drawn hydrogen as written)."""
    mol = pybel.readstring(kind, text)
    return mol.write("inchi").strip()


def check_ring_closures():
    # Sheets of fused four-membered rings: 60 atoms wide writes ring closures
    # up to 62, which RDKit reads back; 105 wide would need more than 99, and
    # the page refuses to write that SMILES.
    texts = []
    for width in (60, 105):
        atoms = [{"x": 40 * (i % width), "y": 40 * (i // width)} for i in range(3 * width)]
        bonds = [(i, i + 1, 1, "none") for i in range(3 * width) if i % width < width - 1]
        bonds += [(i, i + width, 1, "none") for i in range(2 * width)]
        texts.append(document_text(atoms, bonds))
    answers = opened(texts, ".quorix")
    if answers is None:
        return
    sheet = Chem.MolFromSmiles(answers[0].get("smiles", ""))
    check(sheet is not None and (sheet.GetNumAtoms(), sheet.GetNumBonds()) == (180, 297),
          f"a sheet with ring closures up to 62 reads back whole ({answers[0].get('smiles', '')[:80]})")
    check(answers[1].get("smilesError", "").startswith("This structure has too many rings"),
          f"a sheet that needs ring closures above 99 is refused ({answers[1]})")


def check_malformed_smiles():
    # A SMILES file is read as RDKit reads it or refused: the table of
    # malformed texts and their neighbours, real SMILES, and each real one
    # cut short at a fixed random point (most of them malformed).
    real = [text for _, text in real_smiles(limit=1000)]
    texts = SMILES_TABLE + real + truncations(real)
    try:
        verdicts = smiles_verdicts(texts)
    except RuntimeError as e:
        check(False, f"the page's chemistry ran: {e}")
        return
    accepted = [text for text, theirs, answer in verdicts if not theirs and "error" not in answer]
    refused = [(text, answer["error"]) for text, theirs, answer in verdicts if theirs and "error" in answer]
    malformed = sum(not theirs for _, theirs, _ in verdicts)
    check(not accepted, f"malformed SMILES read as a molecule: {len(accepted)} of {malformed} {accepted[:4]}")
    check(not refused, f"well-formed SMILES refused: {len(refused)} {refused[:4]}")
    check(malformed >= 500, f"malformed SMILES to compare ({malformed})")
    reasons = {answer["error"] for _, theirs, answer in verdicts if not theirs and "error" in answer}
    check(all(r.endswith(".") and "\n" not in r for r in reasons), f"each refusal is one sentence {sorted(reasons)[:3]}")


# --- 4. Aromatic Molfiles of real molecules, opened ------------------------------------

# Real molecules whose aromatic Molfile needs each ring's hydrogen placed:
# ring C=O or C=S beside ring N-H, purines, triazoles, tetrazoles, oximes.
AROMATIC_NCI = {"NCI4", "NCI303", "NCI677", "NCI681", "NCI744", "NCI838"}


def aromatic_files():
    """(name, molecule, Molfile text) of real molecules with aromatic rings:
    V2000, and for those with stereocentres V3000 and V2000 with the
    hydrogens of their stereocentres drawn."""
    files = []
    for name, mol in real_molecules(limit=100) + real_molecules(names=AROMATIC_NCI):
        if not any(b.GetIsAromatic() for b in mol.GetBonds()):
            continue
        files.append((name, mol, Chem.MolToMolBlock(mol, kekulize=False)))
        centres = [i for i, _ in Chem.FindMolChiralCenters(mol)]
        if centres:
            files.append((name + " V3000", mol, Chem.MolToV3KMolBlock(mol, kekulize=False)))
            with_h = Chem.AddHs(mol, onlyOnAtoms=centres)
            rdDepictor.Compute2DCoords(with_h)
            files.append((name + " with H", with_h, Chem.MolToMolBlock(with_h, kekulize=False)))
    return files


def check_aromatic_molfiles():
    files = aromatic_files()
    answers = opened([text for _, _, text in files], ".mol")
    if answers is None:
        return
    kinds = {"stereocentres": 0, "E/Z": 0, "charged": 0, "fused": 0}
    for (name, mol, text), answer in zip(files, answers):
        if "error" in answer:
            check(False, f"aromatic {name} opens: {answer['error']}")
            continue
        got = drawn(TOOL, answer["document"])
        # RDKit's reading of the same molecule in Kekulé form, double bonds left open included.
        want = Chem.MolFromMolBlock(Chem.MolToMolBlock(mol), removeHs=True)
        if Chem.MolFromMolBlock(text) is None:
            # RDKit itself cannot place the ring N-H of this file: any tautomer it allows will do.
            check(tautomer(got) == tautomer(want), f"aromatic {name}: {canonical(got)} is no tautomer of {canonical(want)}")
        else:
            check(canonical(got) == canonical(want), f"aromatic {name}: opens as {canonical(got)}, want {canonical(want)}")
        smiles = canonical(want)
        kinds["stereocentres"] += "@" in smiles
        kinds["E/Z"] += "/" in smiles or "\\" in smiles
        kinds["charged"] += "+" in smiles or "-]" in smiles
        kinds["fused"] += any(mol.GetRingInfo().NumAtomRings(a.GetIdx()) > 1 and a.GetIsAromatic() for a in mol.GetAtoms())
    check(all(count >= 5 for count in kinds.values()), f"aromatic files of each kind: {kinds}")


# --- Double bonds left open --------------------------------------------------------

def either_files():
    """(name, Molfile text, the Molfile RDKit reads as wanted) of files with a
    double bond marked "either": RDKit's files of real molecules (Kekulé
    V2000; aromatic V2000 and V3000, which the library reads, where they have
    aromatic rings; compared with the Kekulé file, as RDKit cannot read a few
    of its aromatic ones) and other programs' files."""
    files = []
    for name, mol in real_molecules(limit=300):
        block = Chem.MolToMolBlock(mol)
        if not has_either(block):
            continue
        files.append((name, block, block))
        if any(b.GetIsAromatic() for b in mol.GetBonds()):
            files.append((name + " aromatic", Chem.MolToMolBlock(mol, kekulize=False), block))
            files.append((name + " V3000", Chem.MolToV3KMolBlock(mol, kekulize=False), block))
    return files + [(name, text, text) for name, text in other_program_files() if has_either(text)]


def check_either_bonds():
    files = either_files()
    answers = opened([text for _, text, _ in files], ".mol")
    if answers is None:
        return
    library = 0
    for (name, _, reference), answer in zip(files, answers):
        if "error" in answer or "smilesError" in answer:
            check(False, f"{name} with an either double bond opens: {answer}")
            continue
        library += "aromatic" in name or "V3000" in name
        want = Chem.MolFromMolBlock(reference)
        for what, got in (("Molfile", drawn(TOOL, answer["document"])),
                          ("SMILES", Chem.MolFromSmiles(answer["smiles"]))):
            same = canonical(got) == canonical(want) or (
                tautomer(got) == tautomer(want) and geometries(got) == geometries(want))
            check(same, f"{name}: RDKit reads our {what} as {canonical(got)}, the file as {canonical(want)}")
    check(len(files) >= 40 and library >= 10, f"files with either double bonds to open ({len(files)}, {library} "
          "through the library)")
    # A SMILES without marks says nothing of the geometry: the double bond is
    # drawn open (a wavy bond), and both exports leave it open.
    answers = page_open([{"name": "plain.smi", "text": "CCC=CC\n"}])
    check(geometries(drawn(TOOL, answers[0].get("document", ""))) == 0
          and geometries(Chem.MolFromSmiles(answers[0].get("smiles", ""))) == 0
          and '"wavy"' in answers[0].get("document", ""),
          f"a double bond of SMILES without marks is drawn open ({answers[0].get('smiles')})")


# --- Clean-up keeps the stereochemistry -----------------------------------------

# Real molecules with several stereo centres, wedges that RDKit puts on ring
# bonds, and double bonds of both geometries.
STEREO_SMILES = {
    "ephedrine": "CN[C@@H](C)[C@H](O)c1ccccc1",
    "pseudoephedrine": "CN[C@@H](C)[C@@H](O)c1ccccc1",
    "quinine": "COc1ccc2nccc([C@@H](O)[C@@H]3C[C@@H]4CCN3C[C@@H]4C=C)c2c1",
    "codeine": "CN1CC[C@]23[C@@H]4[C@H]1CC5=C2C(=C(C=C5)OC)O[C@H]3[C@H](C=C4)O",
    "morphine": "CN1CC[C@]23[C@@H]4[C@H]1CC5=C2C(=C(C=C5)O)O[C@H]3[C@H](C=C4)O",
    "strychnine": "O=C1C[C@H]2OCC=C3CN4CC[C@@]56[C@@H]4C[C@H]3[C@H]2[C@H]5N1c1ccccc16",
    "cholesterol": "C[C@H](CCCC(C)C)[C@H]1CC[C@@H]2[C@@]1(CC[C@H]3[C@H]2CC=C4[C@@]3(CC[C@@H](C4)O)C)C",
    "testosterone": "C[C@]12CC[C@H]3[C@H]([C@@H]1CC[C@@H]2O)CCC4=CC(=O)CC[C@]34C",
    "artemisinin": "C[C@@H]1CC[C@H]2[C@H](C(=O)O[C@H]3[C@@]24[C@H]1CC[C@](O3)(OO4)C)C",
    "beta-D-glucose": "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
    "penicillin G": "CC1([C@@H](N2[C@H](S1)[C@@H](C2=O)NC(=O)Cc3ccccc3)C(=O)O)C",
    "oseltamivir": "CCC(CC)O[C@@H]1C=C(C[C@@H]([C@H]1NC(C)=O)N)C(=O)OCC",
    "menthol": "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O",
    "trans-decalin": "C1CC[C@H]2CCCC[C@@H]2C1",
    "L-threonine": "C[C@@H](O)[C@H](N)C(=O)O",
    "tamoxifen": "CC/C(=C(\\c1ccccc1)/c1ccc(OCCN(C)C)cc1)/c1ccccc1",
    "retinol": "CC1=C(C(CCC1)(C)C)/C=C/C(=C/C=C/C(=C/CO)/C)/C",
    "oleic acid": "CCCCCCCC/C=C\\CCCCCCCC(=O)O",
    "maleic acid": "OC(=O)/C=C\\C(=O)O",
    "fumaric acid": "OC(=O)/C=C/C(=O)O",
}


def check_clean_up():
    """Drawings laid out by RDKit, as they are and mirrored, cleaned up as the
    page does: RDKit reads our Molfile of each as the same molecule after as
    before, and before as the SMILES it was drawn from; each is laid out, or
    stays as it was drawn because the library's layout crosses more bonds or
    stacks more atoms (the cages of strychnine and artemisinin)."""
    cases = []
    for name, smiles in STEREO_SMILES.items():
        m = Chem.MolFromSmiles(smiles)
        rdDepictor.Compute2DCoords(m)
        Chem.Kekulize(m, clearAromaticFlags=True)
        block = Chem.MolToMolBlock(m, kekulize=True)
        for flip in (False, True):
            cases.append((name + (", mirrored" if flip else ""), smiles, block, flip))
    try:
        cleaned = clean_up([c[2] for c in cases], [c[3] for c in cases])
    except RuntimeError as failure:
        check(False, f"clean-up: the page's code ran ({failure})")
        return
    moved = 0
    tangled = "The structure stays as drawn: a new layout would cross bonds or put atoms on top of each other."
    for (name, smiles, _, _), (before, after, notice) in zip(cases, cleaned):
        check(notice == "Cleaned up 1 structure" and before != after or notice == tangled and before == after,
              f"clean-up of {name}: {notice}")
        seen = []
        for text in (before, after):
            mol = Chem.MolFromMolBlock(tool("write-molfile", name, data=text.encode()).decode())
            seen.append(Chem.MolToSmiles(mol) if mol is not None else None)
        moved += before != after
        want = canonical(Chem.MolFromSmiles(smiles))
        check(seen[0] == want, f"clean-up of {name}: drawn as {seen[0]}, want {want}")
        check(seen[1] == seen[0], f"clean-up of {name}: {seen[0]} became {seen[1]}")
    check(moved >= len(cases) * 3 // 4, f"clean-up moved most drawings ({moved} of {len(cases)})")


HYDROGEN_SMILES = {
    "L-alanine": "C[C@H](N)C(=O)O",
    "L-threonine": "C[C@@H](O)[C@H](N)C(=O)O",
    "trans-decalin": "C1CC[C@H]2CCCC[C@@H]2C1",
    "cis-decalin": "C1CC[C@H]2CCCC[C@H]2C1",
    "ephedrine": "CN[C@@H](C)[C@H](O)c1ccccc1",
    "quinine": "COc1ccc2nccc([C@@H](O)[C@@H]3C[C@@H]4CCN3C[C@@H]4C=C)c2c1",
    "trans-2-methylcyclohexanol": "C[C@@H]1CCCC[C@H]1O",
    "menthol": "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O",
    "glucose": "OC[C@H]1OC(O)[C@H](O)[C@@H](O)[C@@H]1O",
    "cholesterol": "CC(C)CCC[C@@H](C)[C@H]1CC[C@H]2[C@@H]3CC=C4C[C@@H](O)CC[C@]4(C)[C@H]3CC[C@]12C",
    "ibuprofen": "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O",
    "crotonic acid": "C/C=C/C(=O)O",
    "oleic acid": "CCCCCCCC/C=C\\CCCCCCCC(=O)O",
}


def stereo_variants(name, smiles):
    """(name, Kekulé Molfile) of the molecule laid out by RDKit: with RDKit's
    wedges; with one wedge or hash per centre, put on the k-th single bond of
    every centre (its narrow end at the centre); the same mirrored."""
    want = canonical(Chem.MolFromSmiles(smiles))
    mol = Chem.MolFromSmiles(smiles)
    rdDepictor.Compute2DCoords(mol)
    Chem.Kekulize(mol, clearAromaticFlags=True)
    block = Chem.MolToMolBlock(mol, kekulize=True)
    out = [(name, block)]
    centres = [a.GetIdx() + 1 for a in mol.GetAtoms() if a.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED]
    lines = block.split("\n")
    natoms, nbonds = int(lines[3][:3]), int(lines[3][3:6])
    rows = range(4 + natoms, 4 + natoms + nbonds)
    plain = [line[:9] + "  0" + line[12:] for line in lines[4 + natoms:4 + natoms + nbonds]]
    for k in range(4 if centres else 0):
        chosen = {}  # bond row -> the centre it is drawn from
        for centre in centres:
            single = [i for i, line in enumerate(plain) if line[6:9] == "  1" and i not in chosen
                      and centre in (int(line[:3]), int(line[3:6]))]
            if single:
                chosen[single[k % len(single)]] = centre
        # The wedge or hash of each centre, whichever gives the molecule.
        for mask in range(2 ** len(chosen)):
            new = lines[:4 + natoms] + list(plain) + lines[4 + natoms + nbonds:]
            for bit, (i, centre) in enumerate(chosen.items()):
                a, b = int(plain[i][:3]), int(plain[i][3:6])
                if a != centre:
                    a, b = b, a
                code = 6 if mask >> bit & 1 else 1
                new[rows[i]] = f"{a:3d}{b:3d}" + plain[i][6:9] + f"{code:3d}" + plain[i][12:]
            if canonical(Chem.MolFromMolBlock("\n".join(new))) == want:
                out.append((f"{name}, wedge on bond {k + 1} of each centre", "\n".join(new)))
                break
    mirrored = []
    for label, text in out:
        rows_m = text.split("\n")
        for i in range(4, 4 + natoms):
            rows_m[i] = f"{-float(rows_m[i][:10]):10.4f}" + rows_m[i][10:]
        mirrored.append((label + ", mirrored", "\n".join(rows_m)))
    return out + mirrored


def check_hydrogens():
    """Show and Hide Explicit Hydrogens over whole drawings keep every
    configuration as RDKit reads our Molfile."""
    variants = []  # (label, Molfile, what RDKit reads of it)
    for name, smiles in HYDROGEN_SMILES.items():
        want = canonical(Chem.MolFromSmiles(smiles))
        for label, block in stereo_variants(name, smiles):
            before = canonical(Chem.MolFromMolBlock(block))
            if not label.endswith("mirrored"):
                check(before == want, f"hydrogens, {label}: RDKit's drawing reads {before}, want {want}")
            variants.append((label, block, before))
    for mode in ("show", "show-hide"):
        for (label, _, before), got in zip(variants, with_hydrogens(TOOL, mode, [v[1] for v in variants])):
            check(canonical(got) == before, f"hydrogens, {label}: {mode} turned {before} into {canonical(got)}")
    # Show then Hide gives the drawing back: atoms, bonds, wedges and hashes where they were.
    texts = [v[1] for v in variants]
    for (label, _, _), drawing, back in zip(variants, hydrogens_molfiles(TOOL, "none", texts),
                                            hydrogens_molfiles(TOOL, "show-hide", texts)):
        check(back.split("\n")[3:] == drawing.split("\n")[3:], f"hydrogens, {label}: show then hide changed the drawing")

    drawn_h = []
    for name, smiles in HYDROGEN_SMILES.items():
        mol = Chem.MolFromSmiles(smiles)
        rdDepictor.Compute2DCoords(mol)
        drawn_h.append((name, without_either(with_drawn_hydrogens(mol)), canonical(mol)))
    wedges_on_h = sum(any(line[9:12] in ("  1", "  6") and "H" in atom_symbols(block, line)
                          for line in bond_block(block)) for _, block, _ in drawn_h)
    check(wedges_on_h >= 5, f"hydrogens: RDKit's drawings put a wedge on a hydrogen ({wedges_on_h})")
    for (name, _, want), got in zip(drawn_h, with_hydrogens(TOOL, "hide", [v[1] for v in drawn_h])):
        check(canonical(got) == want,
              f"hydrogens, {name} with its hydrogens drawn: hide turned {want} into {canonical(got)}")
    # A hydrogen drawn on a wedge or hash stays, and the notice says how many and why.
    texts = [v[1] for v in drawn_h]
    for (name, block, _), after, notices in zip(drawn_h, hydrogens_molfiles(TOOL, "hide", texts),
                                                hydrogen_notices(TOOL, "hide", texts)):
        marked = sum(line[9:12] in ("  1", "  6") and "H" in atom_symbols(block, line) for line in bond_block(block))
        check(drawn_hydrogens(after) == marked,
              f"hydrogens, {name} with its hydrogens drawn: {drawn_hydrogens(after)} left drawn, {marked} on wedges")
        if marked:
            count = f"{marked} hydrogen{'s' if marked > 1 else ''} stay{'s' if marked == 1 else ''} drawn"
            check(f"{count}: {'its bond carries' if marked == 1 else 'their bonds carry'} a wedge or hash." in notices[0],
                  f"hydrogens, {name} with its hydrogens drawn: hide said {notices}")


def check_clean_up_hydrogens():
    """RDKit's drawings with every hydrogen drawn (its wedges often on a
    hydrogen), as they are and mirrored, cleaned up as the page does: RDKit
    reads our Molfile of each as the same molecule after as before, every
    hydrogen is still drawn, each under its own identifier, and the drawing
    is laid out or stays as drawn for a reason the notice gives."""
    cases = []
    for name, smiles in HYDROGEN_SMILES.items():
        mol = Chem.MolFromSmiles(smiles)
        rdDepictor.Compute2DCoords(mol)
        block = without_either(with_drawn_hydrogens(mol))
        for flip in (False, True):
            cases.append((name + ", every hydrogen drawn" + (", mirrored" if flip else ""), canonical(mol), block, flip))
    try:
        cleaned = clean_up([c[2] for c in cases], [c[3] for c in cases])
    except RuntimeError as failure:
        check(False, f"clean-up with hydrogens: the page's code ran ({failure})")
        return
    laid = 0
    for (name, want, _, flip), (before, after, notice) in zip(cases, cleaned):
        seen = [canonical(Chem.MolFromMolBlock(tool("write-molfile", name, data=text.encode()).decode()))
                for text in (before, after)]
        if not flip:
            check(seen[0] == want, f"clean-up of {name}: drawn as {seen[0]}, want {want}")
        check(seen[1] == seen[0], f"clean-up of {name}: {seen[0]} became {seen[1]}")
        hydrogens = [sorted(k for k, a in json.loads(text)["document"]["atoms"].items() if a["el"] == "H")
                     for text in (before, after)]
        check(hydrogens[0] and hydrogens[1] == hydrogens[0], f"clean-up of {name}: hydrogens {hydrogens}")
        laid += notice == "Cleaned up 1 structure" and after != before
        check(notice == "Cleaned up 1 structure" or "stays as drawn" in notice, f"clean-up of {name}: {notice}")
    # Most are laid out (the rest would cross bonds or stack atoms where
    # RDKit's drawing does not).
    check(laid >= len(cases) * 2 // 3, f"clean-up with hydrogens laid out {laid} of {len(cases)} drawings")


def bond_block(block):
    lines = block.split("\n")
    natoms, nbonds = int(lines[3][:3]), int(lines[3][3:6])
    return lines[4 + natoms:4 + natoms + nbonds]


def atom_symbols(block, bond_line):
    lines = block.split("\n")
    return [lines[3 + int(bond_line[k:k + 3])][31:34].strip() for k in (0, 3)]
# 3-D files hold each configuration in their coordinates alone: opened, they
# are laid out in 2-D with wedges and bond angles that state the same molecule.
THREE_D_SMILES = {
    "L-alanine": "C[C@H](N)C(=O)O",
    "(-)-menthol": "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O",
    "trans-decalin": "C1CC[C@H]2CCCC[C@@H]2C1",
    "cis-1,4-dimethylcyclohexane": "C[C@H]1CC[C@@H](C)CC1",
    "(S)-lorazepam": "O[C@H]1N=C(c2ccccc2Cl)c2cc(Cl)ccc2NC1=O",
    "(E)-stilbene": "C(=C/c1ccccc1)\\c1ccccc1",
    "isocrotonic acid": "C/C=C\\C(=O)O",
}


def check_three_d_molfiles():
    table = {**THREE_D_SMILES, **{n: STEREO_SMILES[n] for n in ("ephedrine", "quinine", "codeine", "tamoxifen", "retinol")}}
    cases = [(f"{name}{' with hydrogens' if h else ''}", smiles, embedded(smiles, h))
             for name, smiles in table.items() for h in (True, False)]
    answers = page_open([{"name": f"file{i}.mol", "text": text} for i, (_, _, text) in enumerate(cases)])
    for (name, smiles, _), answer in zip(cases, answers):
        if "error" in answer:
            check(False, f"3-D {name}: refused ({answer['error']})")
            continue
        got = stereo_smiles(drawn(TOOL, answer["document"]))
        want = stereo_smiles(Chem.MolFromSmiles(smiles))
        check(got == want, f"3-D {name}: drawn as {got}, want {want}")
        check(answer.get("notice") == "Laid out in 2-D from the file\u2019s 3-D coordinates",
              f"3-D {name}: notice {answer.get('notice')!r}")
    # Docked ligands from a public set: every configuration RDKit reads from
    # the coordinates is drawn, or the notice counts what is not.
    records = [r for r in three_d_records() if r[0].startswith("cdk2")]
    answers = page_open([{"name": f"{name}.mol", "text": text} for name, text in records])
    lost = 0
    for (name, text), answer in zip(records, answers):
        want = Chem.MolFromMolBlock(text)
        if "error" in answer or want is None:
            check(False, f"3-D {name}: {answer.get('error')}")
            continue
        kept = same_in_space(want, drawn(TOOL, answer["document"]))
        lost += not kept and "could not be drawn" not in answer.get("notice", "")
    check(lost == 0, f"3-D docked ligands: {lost} of {len(records)} opened with a configuration silently lost")


# --- Placeholders ---------------------------------------------------------------------
#
# A SMILES "*" (also [*], [1*], [*:1]) and a Molfile's "*", "A", "Q", "L" and
# "R#" open as a placeholder on every road (the engine's reader for 2-D Kekulé
# V2000 files, the library for SMILES, aromatic, 3-D and V3000 files): RDKit
# reads a dummy atom there in our Molfile of the drawing and in our SMILES.

PLACEHOLDER_SMILES = ["*CC(=O)O", "c1ccccc1[*]", "*C", "[1*]C", "[*:1]C", "*c1ccc(*)cc1",
                      "*[C@@H](N)C(=O)O"]


def with_symbol(block, index, symbol):
    """The Molfile with the symbol of atom `index` (from 0) replaced, V2000 or V3000."""
    lines = block.split("\n")
    if "V3000" in lines[3]:
        return re.sub(rf"^(M  V30 {index + 1} )\S+", lambda m: m.group(1) + symbol, block, count=1, flags=re.M)
    line = lines[4 + index]
    lines[4 + index] = line[:31] + symbol.ljust(3) + line[34:]
    return "\n".join(lines)


def with_line(block, line):
    """The V2000 Molfile with a property line put before "M  END"."""
    return block.replace("M  END", line + "\nM  END", 1)


def centroid_file(bonded_to_ring):
    """A 3-D Molfile of a cyclopentadienyl iron chloride whose ring centroid is
    a "*", bonded to the iron and to the five ring carbons (each C-H then
    saturated) or to the iron alone beside a Kekulé ring anion."""
    import math
    atoms = [("Fe", 0, 0, 0), ("Cl", 0, 0, -2.2), ("*", 0, 0, 1.65)]
    for k in range(5):
        a = 2 * math.pi * k / 5
        atoms.append(("C", 1.2 * math.cos(a), 1.2 * math.sin(a), 1.65))
    for k in range(5):
        a = 2 * math.pi * k / 5
        atoms.append(("H", 2.27 * math.cos(a), 2.27 * math.sin(a), 1.75))
    bonds = [(1, 2, 1), (1, 3, 1)]
    for k in range(5):
        order = 1 if bonded_to_ring or k in (1, 3, 4) else 2
        bonds += [(4 + k, 4 + (k + 1) % 5, order), (4 + k, 9 + k, 1)]
        if bonded_to_ring:
            bonds.append((3, 4 + k, 1))
    lines = ["cyclopentadienyl", " OpenBabel          3D", "",
             f"{len(atoms):3d}{len(bonds):3d}  0  0  0  0  0  0  0  0999 V2000"]
    lines += [f"{x:10.4f}{y:10.4f}{z:10.4f} {el:<3} 0  0  0  0  0  0  0  0  0  0  0  0" for el, x, y, z in atoms]
    lines += [f"{a:3d}{b:3d}{o:3d}  0  0  0  0" for a, b, o in bonds]
    if not bonded_to_ring:
        lines.append("M  CHG  1   8  -1")
    return "\n".join(lines + ["M  END", ""])


def placeholder_files():
    """(name, file name, text, RDKit's canonical SMILES of what it stands for, label)."""
    from rdkit.Chem import AllChem
    files = [(f"SMILES {s}", "p.smi", s, placeholder_view(Chem.MolFromSmiles(s)), "X") for s in PLACEHOLDER_SMILES]
    acid = Chem.MolFromSmiles("*CC(=O)O")
    want = canonical(acid)
    rdDepictor.Compute2DCoords(acid)
    kekule = Chem.MolToMolBlock(acid)
    v3000 = Chem.MolToV3KMolBlock(acid)
    solid = Chem.AddHs(acid)
    AllChem.EmbedMolecule(solid, randomSeed=42)
    three_d = Chem.MolToMolBlock(solid)
    aryl = Chem.MolFromSmiles("*c1ccccc1C(=O)O")
    rdDepictor.Compute2DCoords(aryl)
    aromatic = Chem.MolToMolBlock(aryl, kekulize=False)
    for symbol in ("*", "A", "Q", "L", "R#"):
        label = "R" if symbol == "R#" else "X"
        files += [(f"V2000 {symbol}", "p.mol", with_symbol(kekule, 0, symbol), want, label),
                  (f"V2000 aromatic {symbol}", "p.mol", with_symbol(aromatic, 0, symbol),
                   canonical(aryl), label),
                  (f"V2000 3-D {symbol}", "p.mol", with_symbol(three_d, 0, symbol), want, label),
                  (f"V3000 {symbol}", "p.mol", with_symbol(v3000, 0, symbol), want, label)]
    files += [("V2000 L with its list", "p.mol", with_line(with_symbol(kekule, 0, "L"), "M  ALS   1  2 F N   O   "),
               want, "X"),
              ("V2000 R# of R group 1", "p.mol", with_line(with_symbol(kekule, 0, "R#"), "M  RGP  1   1   1"),
               want, "R"),
              ("V3000 R# of R group 1", "p.mol",
               re.sub(r"^(M  V30 1 R# .*)$", r"\1 RGROUPS=(1 1)", with_symbol(v3000, 0, "R#"), flags=re.M), want, "R"),
              ("V3000 atom list", "p.mol", with_symbol(v3000, 0, "[N,O]"), want, "X")]
    for bonded in (True, False):
        text = centroid_file(bonded)
        files.append((f"3-D ring centroid bonded to {'the ring' if bonded else 'the metal'}", "p.mol", text,
                      flat(Chem.MolFromMolBlock(text)), "X"))
    return files


def placeholder_view(mol):
    """The canonical SMILES of a molecule whose dummy atoms carry no isotope
    and no map number (a placeholder has neither)."""
    if mol is None:
        return None
    mol = Chem.Mol(mol)
    for atom in mol.GetAtoms():
        if atom.GetAtomicNum() == 0:
            atom.SetIsotope(0)
            atom.SetAtomMapNum(0)
    return canonical(mol)


def flat(mol):
    """The canonical SMILES without configurations. The ring carbons bonded to
    a centroid are centres of a cage whose configurations RDKit reads from the
    coordinates; the library's drawing of that cage is not judged here."""
    if mol is None:
        return None
    mol = Chem.Mol(mol)
    Chem.RemoveStereochemistry(mol)
    return canonical(mol)


def check_placeholders():
    files = placeholder_files()
    answers = page_open([{"name": f"file{i}{name[1:]}", "text": text}
                         for i, (_, name, text, _, _) in enumerate(files)])
    for (what, _, _, want, label), answer in zip(files, answers):
        if "error" in answer:
            check(False, f"placeholder, {what}: refused ({answer['error']})")
            continue
        atoms = json.loads(answer["document"])["document"]["atoms"].values()
        labels = {a["label"] for a in atoms if "label" in a}
        view = flat if what.startswith("3-D ring centroid") else placeholder_view
        got = view(drawn(TOOL, answer["document"]))
        theirs = view(Chem.MolFromSmiles(answer.get("smiles", "")))
        check(want is not None and "*" in want, f"placeholder, {what}: RDKit reads a dummy atom ({want})")
        check(got == want, f"placeholder, {what}: drawn as {got}, want {want}")
        check(theirs == want, f"placeholder, {what}: our SMILES {answer.get('smiles')} reads as {theirs}, want {want}")
        check(labels == {label}, f"placeholder, {what}: labelled {sorted(labels)}, want {label}")


# Double bonds in macrocycles and bridged rings (RING_SMILES): SMILES read in
# draws them as given, and clean-up of that drawing keeps them.
def check_ring_layouts():
    names = list(RING_SMILES)
    answers = page_open([{"name": f"ring{i}.smi", "text": RING_SMILES[n]} for i, n in enumerate(names)])
    drawings = []
    for name, answer in zip(names, answers):
        if "error" in answer:
            check(False, f"ring layout of {name}: {answer['error']}")
            continue
        got = drawn(TOOL, answer["document"])
        check(keeps_configurations(Chem.MolFromSmiles(RING_SMILES[name]), got),
              f"ring layout of {name}: drawn as {canonical(got)}")
        check("notice" not in answer, f"ring layout of {name}: {answer.get('notice')}")
        drawings.append((name, tool("write-molfile", name, data=answer["document"].encode()).decode()))
    for (name, _), (before, after, notice) in zip(drawings, clean_up([text for _, text in drawings])):
        seen = [stereo_smiles(Chem.MolFromMolBlock(tool("write-molfile", name, data=t.encode()).decode()))
                for t in (before, after)]
        check(notice == "Cleaned up 1 structure", f"clean-up of {name}: {notice}")
        check(seen[0] == seen[1], f"clean-up of {name}: {seen[0]} became {seen[1]}")


# SMILES read as written, judged by RDKit: geometries marked on explicit
# hydrogens, isotopes, ring closures and inside branches; double bonds the
# text leaves open; both diastereomers of rings whose centres exist only
# relative to each other (no notice for them); atoms written with more bonds
# than their valence, drawn as written. Each drawing is then cleaned up,
# which keeps it and does not refuse it.
AS_WRITTEN = {
    "E-2-butene, marks on both hydrogens": "[H]\\C(C)=C(/C)[H]",
    "E-2-butene, hydrogens on one side": "[H]/C(C)=C(/[H])C",
    "isocrotonic acid": "[H]/C(=C/C)C(=O)O",
    "E-2-butene, a hydrogen in a branch": "C/C(/[H])=C/C",
    "Z-2-butene, a hydrogen at the end": "C/C=C(/[H])C",
    "deuterium marks the geometry": "[2H]/C=C/C",
    "a mark inside a branch": "C(/F)=C/F",
    "cis-cyclooctene, mark on a ring closure": "C/1=C/CCCCCC1",
    "a centre on an explicit hydrogen": "[H][C@@](C)(N)O",
    "fumaric or maleic acid (open)": "OC(=O)C=CC(=O)O",
    "an oxime (open)": "CC(=O)C=NO",
    "a triene (open)": "CC=CC=CC=CC",
    "a triene, middle bond open": "C/C=C/C=CC=C/C",
    "cis-4-(aminomethyl)cyclohexanecarboxylic acid": "NC[C@H]1CC[C@@H](C(=O)O)CC1",
    "tranexamic acid (trans)": "NC[C@@H]1CC[C@@H](C(=O)O)CC1",
    "trans-4-aminocyclohexanol": "N[C@H]1CC[C@H](O)CC1",
    "cis-4-aminocyclohexanol": "N[C@@H]1CC[C@H](O)CC1",
    "trans-1,3-dimethylcyclobutane": "C[C@H]1C[C@H](C)C1",
    "cis-1,3-dimethylcyclobutane": "C[C@H]1C[C@@H](C)C1",
    "trans-1,3-dimethylcyclopentane": "C[C@H]1CC[C@H](C)C1",
    "cis-1,3-dimethylcyclopentane": "C[C@H]1CC[C@@H](C)C1",
    "cis-1,4-dimethylcyclohexane": "C[C@H]1CC[C@@H](C)CC1",
    "trans-1,4-dimethylcyclohexane": "C[C@H]1CC[C@H](C)CC1",
    "atovaquone": "OC1=C(C(=O)c2ccccc2C1=O)[C@H]1CC[C@H](CC1)c1ccc(Cl)cc1",
    "quinuclidine": "C1CN2CCC1CC2",
    "norbornane, bridgeheads marked": "C1C[C@H]2CC[C@@H]1C2",
    "DABCO, nitrogens marked": "C1C[N@@]2CC[N@]1CC2",
    "2-norbornanol (exo)": "O[C@@H]1C[C@@H]2CC[C@H]1C2",
    "an over-bonded nitrogen": "CCCN(CN)=N",
    "a nitro group written without charges": "ON(=O)CP(O)(O)=O",
    "a hydrogen on a double-bond carbon with three bonds more": "C=[CH](OP(=O)(O)O)C",
    "an uncharged iminium": "CN(C)c1ccc(cc1)C(=C1C=CC(=[NH2])C=C1)c1ccc(cc1)N(C)C",
    "a cyclic cumulene": "NNCCC1=C=C=CC=C1",
    "an ethyl radical": "CC[CH2]",
    "methylnitrene": "C[N]",
    "dimethylsilylene": "C[Si]C",
    "a phenyl radical": "[c]1ccccc1",
    "a thiepine with an aromatic sulfur": "CC1=CsC=CC=C1",
    **MACROCYCLES,
}

# Texts RDKit reads that no drawing holds as written: an atom with three or
# more unpaired electrons, and double-bond marks that contradict each other
# (RDKit drops them). Each is refused with its reason.
REFUSED_AS_WRITTEN = {
    "propylidyne": "CC[C]",
    "ethylsilylidyne": "CC[Si]",
    "a marked centre with one bond": "CC[C@@]",
    "contradictory marks at a ring closure": "CC\\C/1=C\\CCCCCCCC1",
    "contradictory marks in a branch": "F/C(\\Cl)=C/F",
}


def check_smiles_as_written():
    names = list(AS_WRITTEN)
    answers = page_open([{"name": f"w{i}.smi", "text": AS_WRITTEN[n] + "\n"} for i, n in enumerate(names)])
    drawings = []
    for name, answer in zip(names, answers):
        if "error" in answer:
            check(False, f"SMILES as written, {name}: refused ({answer['error']})")
            continue
        block = tool("write-molfile", name, data=answer["document"].encode()).decode()
        check(molfile_as_written(block) == smiles_as_written(AS_WRITTEN[name]),
              f"SMILES as written, {name}: drawn as {molfile_as_written(block)}, want {smiles_as_written(AS_WRITTEN[name])}")
        check("could not be drawn" not in answer.get("notice", ""), f"SMILES as written, {name}: {answer.get('notice')}")
        drawings.append((name, block))
    names = list(REFUSED_AS_WRITTEN)
    answers = page_open([{"name": f"r{i}.smi", "text": REFUSED_AS_WRITTEN[n] + "\n"} for i, n in enumerate(names)])
    for name, answer in zip(names, answers):
        mol = Chem.MolFromSmiles(REFUSED_AS_WRITTEN[name])
        unholdable = mol is not None and (max(a.GetNumRadicalElectrons() for a in mol.GetAtoms()) > 2
                                          or geometries(mol) == 0)
        check(unholdable, f"RDKit reads {name} with more than two unpaired electrons or no geometry")
        reason = answer.get("error", "")
        check(reason.endswith(".") and "not a format" not in reason, f"{name} refused with its reason: {answer}")
    for (name, block), (before, after, notice) in zip(drawings, clean_up([b for _, b in drawings])):
        seen = [molfile_as_written(tool("write-molfile", name, data=t.encode()).decode()) for t in (before, after)]
        check(notice.startswith("Cleaned up"), f"clean-up of {name} as written: {notice}")
        check(seen[0] == seen[1], f"clean-up of {name} as written: {seen[0]} became {seen[1]}")


# Bridged bicycles and ring cis/trans isomers as 3-D files (a docking
# program's output: no wedges): laid out in 2-D with their configurations and
# no notice that any could not be drawn.
BRIDGED_3D = ["C1CN2CCC1CC2", "C1CC2CCC1C2", "O[C@@H]1C[C@@H]2CC[C@H]1C2", "NC[C@@H]1CC[C@@H](C(=O)O)CC1",
              "C[C@H]1C[C@H](C)C1", "C[C@H]1CC[C@@H](C)C1"]


def check_bridged_three_d():
    answers = page_open([{"name": f"b{i}.mol", "text": embedded(s)} for i, s in enumerate(BRIDGED_3D)])
    for smiles, answer in zip(BRIDGED_3D, answers):
        if "error" in answer:
            check(False, f"3-D {smiles}: refused ({answer['error']})")
            continue
        got = drawn(TOOL, answer["document"])
        check(same_in_space(Chem.MolFromSmiles(smiles), got), f"3-D {smiles}: drawn as {canonical(got)}")
        check("could not be drawn" not in answer.get("notice", ""), f"3-D {smiles}: {answer.get('notice')}")


check_our_molfiles()
check_smiles_as_written()
check_bridged_three_d()
check_hydrogens()
check_our_smiles()
check_smiles_as_drawn()
check_smiles_in_any_order()
check_real_smiles()
check_ring_closures()
check_malformed_smiles()
check_aromatic_molfiles()
check_either_bonds()
check_clean_up()
check_clean_up_hydrogens()
check_three_d_molfiles()
check_placeholders()
check_ring_layouts()
check_their_molfiles()
check_damaged_molfiles()
check_png()
check_svg()
print(f"interop: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
