#!/usr/bin/python3
"""Large drawings for the page benchmark: peptides laid out by RDKit.

    /usr/bin/python3 bench/page/peptides.py ATOMS > drawing.json

writes a document file of about ATOMS heavy atoms: peptides of 14 to 26
residues (sequences from a fixed seed, so every run writes the same file),
each laid out in 2-D by RDKit, Kekulé bond orders, wedges and hashes where
RDKit puts them, scaled to a bond length of 40 and set on shelves, row by
row.

RDKit's layout slows down sharply with the size of one molecule (about 10 s
for a single 900-atom peptide here), so a large drawing is many short
peptides rather than one long one.
"""
import json
import math
import sys

from rdkit import Chem
from rdkit.Chem import rdDepictor

RESIDUES = "ACDEFGHIKLMNPQRSTVWY"
BOND_LENGTH = 40.0
GAP = 60.0


class Lcg:
    """A small fixed generator: the same sequences on every machine."""

    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return (self.state >> 8) % n


def peptide(sequence):
    mol = Chem.MolFromSequence(sequence)
    Chem.Kekulize(mol, clearAromaticFlags=True)
    rdDepictor.SetPreferCoordGen(False)
    rdDepictor.Compute2DCoords(mol, canonOrient=True)
    Chem.WedgeMolBonds(mol, mol.GetConformer())
    return mol


def layout(mols):
    """Places the molecules on shelves; answers (mol, dx, dy, scale) per molecule."""
    boxes = []
    for mol in mols:
        pos = mol.GetConformer().GetPositions()
        scale = BOND_LENGTH / 1.5
        xs = pos[:, 0] * scale
        ys = -pos[:, 1] * scale
        boxes.append((xs.min(), ys.min(), xs.max() - xs.min(), ys.max() - ys.min()))
    area = sum((w + GAP) * (h + GAP) for _, _, w, h in boxes)
    row_width = math.sqrt(area * 1.6)
    placed = []
    x = y = row_height = 0.0
    for mol, (bx, by, w, h) in zip(mols, boxes):
        if x > 0 and x + w > row_width:
            x = 0.0
            y += row_height + GAP
            row_height = 0.0
        placed.append((mol, x - bx, y - by))
        x += w + GAP
        row_height = max(row_height, h)
    return placed


def document(target):
    rng = Lcg(20240515)
    mols = []
    total = 0
    while total < target:
        n = 14 + rng.next(13)
        sequence = "".join(RESIDUES[rng.next(len(RESIDUES))] for _ in range(n))
        mol = peptide(sequence)
        # The last peptide only when it brings the count nearer the target.
        if mols and total + mol.GetNumAtoms() - target > target - total:
            break
        mols.append(mol)
        total += mol.GetNumAtoms()
    return document_of(mols)


def document_of(mols):
    """The document file of molecules laid out by RDKit, set on shelves."""
    atoms = {}
    bonds = {}
    seq = 0
    scale = BOND_LENGTH / 1.5
    for mol, dx, dy in layout(mols):
        pos = mol.GetConformer().GetPositions()
        ids = []
        for atom in mol.GetAtoms():
            seq += 1
            aid = f"a{seq}"
            p = pos[atom.GetIdx()]
            record = {
                "id": aid,
                "x": round(p[0] * scale + dx, 3),
                "y": round(-p[1] * scale + dy, 3),
                "el": atom.GetSymbol(),
                "charge": atom.GetFormalCharge(),
            }
            atoms[aid] = record
            ids.append(aid)
        for bond in mol.GetBonds():
            seq += 1
            bid = f"b{seq}"
            direction = bond.GetBondDir()
            stereo = {Chem.BondDir.BEGINWEDGE: "wedge", Chem.BondDir.BEGINDASH: "hash"}.get(direction, "none")
            bonds[bid] = {
                "id": bid,
                "a": ids[bond.GetBeginAtomIdx()],
                "b": ids[bond.GetEndAtomIdx()],
                "order": int(bond.GetBondTypeAsDouble()),
                "stereo": stereo,
            }
    return {
        "format": "quorix-document",
        "version": 1,
        "document": {
            "version": 1,
            "atoms": atoms,
            "bonds": bonds,
            "objects": {},
            "style": {
                "bondLength": BOND_LENGTH,
                "lineWidth": 1.7,
                "fontSize": 17,
                "bondSpacing": 0.15,
                "colorAtoms": True,
                "terminalCarbons": False,
            },
            "seq": seq + 1,
        },
    }


if __name__ == "__main__":
    if len(sys.argv) != 2 or not sys.argv[1].isdigit():
        sys.exit("usage: peptides.py ATOMS")
    json.dump(document(int(sys.argv[1])), sys.stdout, separators=(",", ":"))
