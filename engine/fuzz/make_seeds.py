#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

Run once with Debian's python3 (python3-rdkit, python3-openbabel) when the
formats change; the seeds are committed.
"""
import base64
import json
import os
import struct
import zlib

from openbabel import pybel
from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))


def save(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


DOCUMENT = {
    "format": "quorix-document", "version": 1,
    "document": {
        "version": 1,
        "atoms": {
            "a1": {"id": "a1", "x": 100, "y": 200, "el": "C", "charge": 0},
            "a2": {"id": "a2", "x": 134.64, "y": 180, "el": "O", "charge": -1, "isotope": 18,
                   "radical": 1},
            "a3": {"id": "a3", "x": 100, "y": 240, "el": "C", "charge": 0, "label": "Ph"},
        },
        "bonds": {
            "b4": {"id": "b4", "a": "a1", "b": "a2", "order": 1, "stereo": "wedge"},
            "b5": {"id": "b5", "a": "a1", "b": "a3", "order": 2, "stereo": "none",
                   "place": "left"},
        },
        "objects": {
            "o6": {"id": "o6", "type": "arrow", "kind": "curved", "x1": 0, "y1": 0, "x2": 10,
                   "y2": 10, "bend": 0.3, "from": {"kind": "atom", "id": "a1"},
                   "to": {"kind": "bond", "id": "b4"}},
            "o7": {"id": "o7", "type": "repeat", "style": "round",
                   "ends": [{"x": 1, "y": 2, "angle": 0.5, "bond": "b5", "t": 0.25,
                             "forward": False, "turn": -0.1}, {"x": 3, "y": 4, "angle": -1}],
                   "size": 56, "sub": "n", "labelSize": 14},
            "o8": {"id": "o8", "type": "bracket", "style": "curly", "x": 1, "y": 2, "w": 30,
                   "h": 40, "sup": "+"},
            "o9": {"id": "o9", "type": "orbital", "kind": "dz2", "x": 5, "y": 6, "angle": -1.57,
                   "size": 36, "fill": "solid", "invert": True, "at": "a2"},
            "o10": {"id": "o10", "type": "text", "x": 7, "y": 8, "text": "CH\u2083 \U0001F9EA",
                    "size": 17, "bold": True, "formula": True},
        },
        "style": {"bondLength": 40, "lineWidth": 1.7, "fontSize": 17, "bondSpacing": 0.15,
                  "colorAtoms": True, "terminalCarbons": False},
        "seq": 11,
    },
}
DOC_TEXT = json.dumps(DOCUMENT, indent=1, ensure_ascii=False) + "\n"

# Document files.
save("document_file", "full.quorix", DOC_TEXT)
save("document_file", "empty.quorix", '{"format":"quorix-document","version":1,"document":{}}')
save("document_file", "newer.quorix", '{"format":"quorix-document","version":2,"document":{}}')
save("document_file", "odd-keys.quorix",
     '{"format":"quorix-document","document":{"atoms":{"10":{"x":1,"y":2},"a99999999999999999999":'
     '{"x":0,"y":0},"a\\ud800":{"x":3,"y":1e999}},"bonds":{"b":{"a":"10","b":"a99999999999999999999"}},'
     '"seq":1e300}}')

# Figures.
figure = {"prims": [
    {"t": "line", "x1": 1, "y1": 2, "x2": 3, "y2": 4, "w": 1.5, "color": "#000", "dash": "2 3"},
    {"t": "poly", "pts": [0, 0, 1, 0, 1, 1], "fill": "red"},
    {"t": "path", "d": "M0 0L1 1", "color": "blue", "w": 2, "fill": None, "fillOpacity": 0.5},
    {"t": "text", "x": 5, "y": 6, "anchor": "middle", "color": "#111",
     "runs": [{"text": "CH", "size": 17}, {"text": "3", "size": 12, "dy": 4}], "italic": True}],
    "x": 0, "y": -5.5, "width": 100, "height": 50, "scale": 0.75, "document": "{}"}
save("figure", "object.json", json.dumps(figure))
save("figure", "array.json", json.dumps(
    [[["line", 1, 2, 3, 4, 1.5, "#000", None, "2 3"], ["poly", [0, 0, 1, 1], "red"],
      ["path", "M0 0", "blue", 2, None, 0.5], ["text", 5, 6, "end", [["CH", 17], ["3", 12, 4]], "#111"]],
     0, 0, 1, 1, 0.75, "title", "#fff", None]))
save("figure", "bad.json", '{"prims":[{"t":"Line"}],"x":1,"x":2}')

# Molfiles.
for name, smiles in {"charged": "C[NH3+].CC(=O)[O-]", "isotopes": "[13CH3][2H]",
                     "radical": "[CH2]C[C]C", "wedges": "C[C@H](N)C(=O)O",
                     "rgroups": "[*:1]c1ccc([2*])cc1"}.items():
    m = Chem.MolFromSmiles(smiles)
    rdDepictor.Compute2DCoords(m)
    save("molfile", f"rdkit-{name}.mol", Chem.MolToMolBlock(m))
    pm = pybel.readstring("smi", smiles)
    pm.make2D()
    save("molfile", f"openbabel-{name}.mol", pm.write("mol"))
save("molfile", "ours.mol",
     "Example\n  Quorix          2D\n\n  3  2  0  0  1  0  0  0  0  0999 V2000\n"
     "    0.0000    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.2990    2.2500    0.0000 O   0  5  0  0  0  0  0  0  0  2  0  0\n"
     "    0.0000    0.0000    0.0000 R#  0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  1  2  1  1  0  0  0\n  1  3  4  6  0  0  0\n"
     "M  CHG  1   2  -1\nM  ISO  1   1  13\nM  RAD  1   3   2\nM  END\n$$$$\nnext\n")
save("molfile", "v3000.mol", "\n  x\n\n  0  0  0     0  0            999 V3000\nM  END\n")

# PNG.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

rows = b"".join(b"\x00" + bytes(8) for _ in range(2))
plain_png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0)) +
             chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
def packet(text):
    b64 = base64.b64encode(text.encode()).decode()
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n<x:xmpmeta xmlns:x="adobe:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
            'xmlns:quorix="https://quorix.app/ns/1.0/"><quorix:document>' + b64 +
            '</quorix:document></rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end="w"?>')
itxt = b"XML:com.adobe.xmp\0\0\0\0\0" + packet(DOC_TEXT).encode()
doc_png = plain_png[:-12] + chunk(b"pHYs", struct.pack(">IIB", 3780, 3780, 1)) + chunk(b"iTXt", itxt) + plain_png[-12:]
save("png_chunks", "plain.png", plain_png)
save("png_chunks", "document.png", doc_png)
save("png_chunks", "truncated.png", doc_png[:60])

# Embedded documents: a PDF with a compressed metadata stream, an SVG, a PNG.
meta = zlib.compress(packet(DOC_TEXT).encode())
pdf = (b"%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Metadata 2 0 R >>\nendobj\n"
       b"2 0 obj\n<< /Type /Metadata /Subtype /XML /Length " + str(len(meta)).encode() +
       b" /Filter /FlateDecode >>\nstream\r\n" + meta + b"\nendstream\nendobj\ntrailer\n%%EOF\n")
save("embedded_document", "compressed.pdf", pdf)
save("embedded_document", "plain.pdf", pdf.replace(b" /Filter /FlateDecode", b"").replace(meta, packet(DOC_TEXT).encode()))
save("embedded_document", "document.png", doc_png)
svg = '<svg xmlns="http://www.w3.org/2000/svg"><metadata>' + packet(DOC_TEXT).split("\n", 1)[1].rsplit("\n", 1)[0] + '\n</metadata></svg>'
save("embedded_document", "document.svg", svg)

# SVG packet: the SVG, a zero byte, the document.
save("svg_packet", "plain", '<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="3"><g/></svg>\0' + DOC_TEXT)
save("svg_packet", "no-svg", "<html></html>\0{}")
save("svg_packet", "svgx", '<svgx a="1"><svg b=">"></svg>\0 x ')

# Session records: a whole one, one with a path and no name, one that is no object.
save("session_record", "record.json", json.dumps(
    {"doc": DOCUMENT["document"], "filePath": "/home/x/Ring.quorix", "fileName": "Benzene",
     "dirty": True, "at": 1700000000000}, separators=(",", ":")))
save("session_record", "path-only.json", '{"doc":{},"filePath":"C:\\\\w\\\\Empty.quorix","dirty":false}')
save("session_record", "array.json", "[1,2]")

# Opened files: the first byte picks the name (its low three bits: quorix, mol, sdf,
# smi, txt, svg, png, pdf) and whether the shell read it as a picture (bit 3).
save("opened_file", "document", b"\x00" + DOC_TEXT.encode())
save("opened_file", "molfile", b"\x01" + open(os.path.join(HERE, "corpus", "molfile", "ours.mol"), "rb").read())
save("opened_file", "smiles", b"\x03# caffeine\nCN1C=NC2=C1C(=O)N(C(=O)N2C)C caffeine\n")
save("opened_file", "svg", b"\x05" + svg.encode())
save("opened_file", "picture", b"\x0f" + DOC_TEXT.encode())

# SMILES texts: well formed (ring numbers reused and written with %, stereo,
# bracket atoms, aromatic rings with N-H) and one cut short.
for name, text in [("aspirin", "CC(=O)Oc1ccccc1C(=O)O"), ("alanine", "C[C@H](N)C(=O)O"),
                   ("salt", "[Na+].[Cl-]"), ("ring_numbers", "C%10CCCCC%10C1CC1C1CC1"),
                   ("aromatic", "c1cc[nH]c1-c1ccc2ccccc2c1"), ("marks", "F/C=C/F.[13CH4:2].[Fe+2]"),
                   ("cut_short", "CC(=O)Oc1ccccc1C(=")]:
    save("smiles", name, text)
