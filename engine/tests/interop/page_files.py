"""Real molecules through the page's chemistry, for the interop check and the
bridge benchmark (bench/chem/bridge_vs_rdkit.py).

Molecules come from RDKit's data files (Debian's rdkit-data): a random sample
of 100 ChEMBL structures and the NCI set. Files are written by RDKit as a
chemist would receive them (2-D coordinates, wedges); they are opened the
way the page opens them (page_chemistry.mjs), and what opened is compared
with RDKit's own reading through the Molfile our engine writes of it.
"""
import csv
import json
import os
import re
import subprocess

from rdkit import Chem
from rdkit.Chem import AllChem, rdDepictor
from rdkit.Chem.MolStandardize import rdMolStandardize

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "../../.."))
WASM_DIR = os.environ.get("QUORIX_WASM_DIR", os.path.join(ROOT, "build/wasm/wasm"))
CHEMBL = "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/chembl24_structs_randomtestSample_100.csv"
NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"


# Double bonds in rings of 8 to 38 atoms and bridged rings, each geometry:
# the library's layout must draw each as given (the 38-atom rings among them
# once came out with some bonds the other way).
RING_SMILES = {
    "trans-cyclooctene": "C1=C/CCCCCC/1",
    "cis-cyclooctene": "C1=C\\CCCCCC/1",
    "(E,Z,E)-cyclododecatriene": "C1/C=C/CC/C=C\\CC/C=C/CC1",
    "civetone": "O=C1CCCCCCC/C=C\\CCCCCCC1",
    "an E lactone of 16 atoms": "O=C1CCCCCCC/C=C/CCCCCCO1",
    "a 38-atom lactone": "O=C1C/C=C/C=C\\C=C/C=C\\C=C/CCCCCCCCCCCCCCCCCCCCCCCCCO1",
    "amphotericin B": "C[C@H]1/C=C/C=C/C=C/C=C/C=C/C=C/C=C/[C@@H](C[C@H]2[C@@H]([C@H](C[C@](O2)(C[C@H](C[C@H]("
                      "[C@@H](CC[C@H](C[C@H](CC(=O)O[C@H]([C@@H]([C@@H]1O)C)C)O)O)O)O)O)O)O)C(=O)O)O[C@H]3[C@H]("
                      "[C@H]([C@@H]([C@H](O3)C)O)N)O",
    "an E bond across a bridged ring": "C1CC2CCC1CC/C=C/C2",
    "an amidine in a bridged 8-membered ring": "CNC1=NC(C)(C)C2CCC(C)(CC2)S1",
}


def real_molecules(limit=None, names=None):
    """(name, RDKit molecule) of the ChEMBL sample, then of the NCI set: only
    those RDKit reads with two atoms or more, at most `limit`, or those named."""
    rows = [(row["chemblid"], row["smiles"]) for row in csv.DictReader(open(CHEMBL))]
    with open(NCI) as f:
        rows += [("NCI" + line.split()[1], line.split()[0]) for line in f if line.strip()]
    out = []
    for name, smiles in rows:
        if names is not None and name not in names:
            continue
        mol = Chem.MolFromSmiles(smiles)
        if mol is None or mol.GetNumAtoms() < 2:
            continue
        rdDepictor.Compute2DCoords(mol)
        out.append((name, mol))
        if limit and len(out) == limit:
            break
    return out


def page_open(files):
    """Each file {name, text} opened as the page opens it: {document, smiles}
    (or {smilesError}), or {error}."""
    run = subprocess.run(["node", os.path.join(HERE, "page_chemistry.mjs"), WASM_DIR],
                         input=json.dumps(files).encode(), capture_output=True)
    if run.returncode != 0:
        raise RuntimeError(f"page_chemistry.mjs failed: {run.stderr.decode()[-600:]}")
    return json.loads(run.stdout)


def without_either(block):
    """The Molfile as the editor draws it: a double bond of either geometry
    (stereo code 3) shows the geometry of its coordinates."""
    return re.sub(r"^([ \d]{3}[ \d]{3}  2)  3", r"\1  0", block, flags=re.M)


def canonical(mol):
    return Chem.MolToSmiles(mol) if mol is not None else None


def tautomer(mol):
    """The canonical SMILES of RDKit's canonical tautomer: an aromatic Molfile
    holds no hydrogen counts, so where a ring N-H goes is the reader's choice."""
    return Chem.MolToSmiles(rdMolStandardize.TautomerEnumerator().Canonicalize(mol)) if mol is not None else None


def drawn(tool, document):
    """RDKit's reading of the Molfile our engine writes of an opened drawing."""
    run = subprocess.run([tool, "write-molfile", "drawing"], input=document.encode(), capture_output=True)
    if run.returncode != 0:
        return None
    return Chem.MolFromMolBlock(run.stdout.decode())


# 3-D files as docking and conformer programs write them: RDKit's SD files of
# docked ligands and conformers (no wedges; each configuration is in the
# coordinates).
THREE_D_FILES = [
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
]


def three_d_records():
    """(name, Molfile text) of every record of the 3-D SD files."""
    out = []
    for path in THREE_D_FILES:
        with open(path) as f:
            records = [r.strip("\n") + "\n" for r in f.read().split("$$$$") if r.strip()]
        for i, text in enumerate(records):
            out.append((f"{os.path.basename(path)}#{i + 1}", text))
    return out


def embedded(smiles, hydrogens=True, seed=42):
    """A 3-D Molfile of the molecule as a docking program writes it: RDKit's
    embedding, with no wedge, no atom parity and chiral flag 0."""
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(mol, randomSeed=seed)
    if not hydrogens:
        mol = Chem.RemoveHs(mol)
    lines = Chem.MolToMolBlock(mol, kekulize=True).split("\n")
    atoms, bonds = int(lines[3][:3]), int(lines[3][3:6])
    lines[3] = lines[3][:12] + "  0" + lines[3][15:]
    for i in range(4, 4 + atoms):
        lines[i] = lines[i][:39] + "  0" + lines[i][42:]
    for i in range(4 + atoms, 4 + atoms + bonds):
        lines[i] = lines[i][:9] + "  0" + lines[i][12:]
    return "\n".join(lines)


def stereo_smiles(mol):
    """Canonical SMILES with the tetrahedral centres and double-bond geometry
    that `mol` states, hydrogens removed; a bridgehead nitrogen's
    configuration, which its rings decide, is left out."""
    if mol is None:
        return None
    mol = Chem.RemoveHs(mol)
    for atom in mol.GetAtoms():
        if atom.GetSymbol() == "N" and atom.IsInRing() and atom.GetDegree() == 3:
            atom.SetChiralTag(Chem.ChiralType.CHI_UNSPECIFIED)
    return Chem.MolToSmiles(mol)


def keeps_configurations(want, got):
    """Whether `got` states every centre (R/S) and double-bond geometry (E/Z)
    that `want` states; geometry that `got` gives a double bond `want` leaves
    open is the drawing's convention, not a change."""
    if want is None or got is None:
        return False
    want, got = Chem.RemoveHs(want), Chem.RemoveHs(got)
    if stereo_smiles(want) == stereo_smiles(got):
        return True
    match = got.GetSubstructMatch(want, useChirality=False)
    if not match:
        return False
    for mol in (want, got):
        Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    for atom in want.GetAtoms():
        if atom.HasProp("_CIPCode"):
            other = got.GetAtomWithIdx(match[atom.GetIdx()])
            if not other.HasProp("_CIPCode") or other.GetProp("_CIPCode") != atom.GetProp("_CIPCode"):
                return False
    for bond in want.GetBonds():
        if bond.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
            other = got.GetBondBetweenAtoms(match[bond.GetBeginAtomIdx()], match[bond.GetEndAtomIdx()])
            if other is None or other.GetStereo() != bond.GetStereo():
                return False
    return True


def clean_up(drawings):
    """Molfiles cleaned up as the page cleans up (clean_up_documents.mjs):
    [document before, document after, notice] for each."""
    run = subprocess.run(["node", os.path.join(HERE, "clean_up_documents.mjs"), WASM_DIR],
                         input=json.dumps([{"molfile": text, "flip": False} for text in drawings]).encode(),
                         capture_output=True)
    if run.returncode != 0:
        raise RuntimeError(f"clean_up_documents.mjs failed: {run.stderr.decode()[-600:]}")
    return json.loads(run.stdout)
