#!/usr/bin/python3
"""One molecule for the page benchmark, laid out by RDKit.

    /usr/bin/python3 bench/page/molecule.py SMILES > drawing.json

writes a document file of the molecule with RDKit's 2-D coordinates, drawn
as the peptides of peptides.py are (Kekulé bond orders, wedges and hashes,
a bond length of 40).
"""
import json
import sys

from rdkit import Chem
from rdkit.Chem import rdDepictor

from peptides import document_of


def laid_out(smiles):
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        sys.exit(f"RDKit cannot read the SMILES {smiles}")
    Chem.Kekulize(mol, clearAromaticFlags=True)
    rdDepictor.SetPreferCoordGen(False)
    rdDepictor.Compute2DCoords(mol, canonOrient=True)
    Chem.WedgeMolBonds(mol, mol.GetConformer())
    return mol


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: molecule.py SMILES")
    json.dump(document_of([laid_out(sys.argv[1])]), sys.stdout, separators=(",", ":"))
