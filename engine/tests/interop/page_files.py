"""Real molecules through the page's chemistry, for the interop check and the
bridge benchmark (bench/chem/bridge_vs_rdkit.py).

Molecules come from RDKit's data files (Debian's rdkit-data): a random sample
of 100 ChEMBL structures and the NCI set. Files are written by RDKit as a
chemist would receive them (2-D coordinates, wedges); they are opened the
way the page opens them (page_chemistry.mjs), and what opened is compared
with RDKit's own reading through the Molfile our engine writes of it.
"""
import csv
import itertools
import json
import math
import os
import random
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


# Aromatic macrocycles as databases and toolkits write them, fully aromatic
# and as RDKit writes them: the library reads them with radicals on meso
# carbons and nitrogens.
MACROCYCLES = {
    "porphine": "c1cc2cc3ccc(cc4ccc(cc5ccc(cc1n2)[nH]5)n4)[nH]3",
    "porphine as RDKit writes it": "C1=Cc2cc3ccc(cc4nc(cc5ccc(cc1n2)[nH]5)C=C4)[nH]3",
    "tetraphenylporphyrin": "c1ccc(cc1)-c1c2ccc(n2)c(-c2ccccc2)c2ccc([nH]2)c(-c2ccccc2)c2ccc(n2)c(-c2ccccc2)c2ccc1[nH]2",
    "tetraphenylporphyrin as RDKit writes it": "C1=Cc2nc1c(-c1ccccc1)c1ccc([nH]1)c(-c1ccccc1)c1nc(c(-c3ccccc3)c3ccc([nH]3)"
                                               "c2-c2ccccc2)C=C1",
    "protoporphyrin IX": "C=Cc1c(C)c2cc3nc(cc4[nH]c(cc5nc(cc1[nH]2)c(C)c5C=C)c(C)c4CCC(=O)O)c(CCC(=O)O)c3C",
    "protoporphyrin IX as RDKit writes it": "C=CC1=C(C)c2cc3[nH]c(cc4[nH]c(cc5nc(cc1n2)C(C)=C5C=C)c(C)c4CCC(=O)O)"
                                            "c(CCC(=O)O)c3C",
    "phthalocyanine": "c1ccc2c(c1)c1nc3nc(nc4[nH]c(nc5nc(nc2[nH]1)c1ccccc51)c1ccccc41)c1ccccc31",
    "phthalocyanine as RDKit writes it": "c1ccc2c(c1)-c1nc3nc(nc4[nH]c(nc5[nH]c(nc-2n1)c1ccccc51)c1ccccc41)-c1ccccc1-3",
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


def real_smiles(limit=None):
    """(name, SMILES text as the data file writes it) of the rows that
    `real_molecules` keeps, at most `limit`."""
    rows = [(row["chemblid"], row["smiles"]) for row in csv.DictReader(open(CHEMBL))]
    with open(NCI) as f:
        rows += [("NCI" + line.split()[1], line.split()[0]) for line in f if line.strip()]
    out = []
    for name, smiles in rows:
        mol = Chem.MolFromSmiles(smiles)
        if mol is None or mol.GetNumAtoms() < 2:
            continue
        out.append((name, smiles))
        if limit and len(out) == limit:
            break
    return out


# Malformed SMILES of the kinds a chemist meets (a copy cut short, a typing
# slip), each beside well-formed near neighbours; RDKit refuses the first
# kind and reads the second.
SMILES_TABLE = [
    "CC(=O)Oc1ccccc1C(=O", "CC(=O)Oc1ccccc1C(=O)O",
    "CC(C)c1c(C(=O)Nc2ccccc2)c(-c2ccccc2)c(-c2ccc(F)cc2)n1CC[C@@H](O)C[C@@H](O",
    "CC(C)c1c(C(=O)Nc2ccccc2)c(-c2ccccc2)c(-c2ccc(F)cc2)n1CC[C@@H](O)C[C@@H](O)CC(=O)O",
    "C(C", "C(C)", "C1CC(C1", "C1CC(C)C1", "C1CCC", "C%10CCCCC%10", "C%1", "C1CC1C1CC1", "C11", "C1C1",
    "C12CC12", "1CC", "C==C", "C=C", "C-=C", "F//C=C/F", "F/C=C/F", "CC=", "=CC", "C(C=)C", "C=.C",
    "C()C", "(C)C", "CC)C", "C..C", "CC.", "C(.C)", "[Na+].[Cl-]", "C1.C1", "C[C@H](N)C(=O)O",
    "F[C@@@H](Cl)Br", "C[C@@H", "CC]", "[C+-]", "C+", "[Fe+2]", "[13CH4:2]", "[D]", "CX", "[Xx]", "Na",
    "Br", "ClCCl", "H", "[H][H]", "se1cccc1", "[se]1cccc1", "Bn", "CCc", "c1cccc1", "c1ccccc1",
    "c1ccnc1", "c1cc[nH]c1", "[nH]1cccc1", "[cH-]1cccc1", "c1ccc2ccccc2c1", "c1ccc2cc1", "n1ccccc1",
    "s1cccc1", "o1cccc1", "O=c1cccc[nH]1", "c1ccccc1c1ccccc1", "Cn1cccc1", "C[n+]1ccccc1",
    "[O-][n+]1ccccc1", "c1ccc2[nH]ccc2c1", "c1nc[nH]c1", "c1ccc2c(c1)-c1ccccc1-2",
    "CCC(C.)S(N)(=O)=O", "CCC(C).S", "C(C.C)C", "CCN((C)C)C", "C((C))C", "CC[N+](C)(C)C",
    "CC(C(N)=O)(1CCCCC1)C", "CC(=1CCCC1)C", "C1CC(1)", "CC(C(N)=O)(C1CCCCC1)C", "C(C1)CC1",
    "C(C)1CC1", "*CC(=O)O", "c1ccccc1[*]", "[1*]C", "[*:1]C",
]


def truncations(texts, seed=31):
    """Each text cut at a random but fixed point (at least one character kept, one dropped)."""
    rng = random.Random(seed)
    return [text[:rng.randrange(1, len(text))] for text in texts if len(text) > 1]


def holds_as_written(text):
    """Whether RDKit reads a SMILES as a molecule a drawing holds as written:
    it reads the text, no atom has more than two unpaired electrons (a
    cut-short "[N+]" or "[C]"), and it finds no contradictory double-bond
    marks, which it drops."""
    import logging
    from rdkit import RDLogger, rdBase
    RDLogger.DisableLog("rdApp.*")
    if Chem.MolFromSmiles(text) is None:
        return False
    warnings = []
    handler = logging.Handler()
    handler.emit = lambda record: warnings.append(record.getMessage())
    logger = logging.getLogger("rdkit")
    logger.addHandler(handler)
    propagate, logger.propagate = logger.propagate, False
    rdBase.LogToPythonLogger()
    RDLogger.EnableLog("rdApp.warning")
    try:
        mol = Chem.MolFromSmiles(text)
    finally:
        RDLogger.DisableLog("rdApp.*")
        logger.removeHandler(handler)
        logger.propagate = propagate
    return (mol is not None and all(a.GetNumRadicalElectrons() <= 2 for a in mol.GetAtoms())
            and not any("Conflicting single bond directions" in w for w in warnings))


def smiles_verdicts(texts):
    """For each text: whether RDKit reads it, and the page's answer when the
    text is opened as a .smi file ({error} when refused). A text RDKit reads
    but no drawing holds as written (see `holds_as_written`) counts as one
    RDKit refuses: the page refuses it with its reason."""
    from rdkit import RDLogger
    RDLogger.DisableLog("rdApp.*")
    theirs = [holds_as_written(text) for text in texts]
    ours = page_open([{"name": f"line{i}.smi", "text": text + "\n"} for i, text in enumerate(texts)])
    return list(zip(texts, theirs, ours))


def page_script(script, payload):
    """The JSON answer of one of the page's scripts here (run with the
    engine's WebAssembly build) to a JSON payload on its standard input."""
    run = subprocess.run(["node", os.path.join(HERE, script), WASM_DIR],
                         input=json.dumps(payload).encode(), capture_output=True)
    if run.returncode != 0:
        raise RuntimeError(f"{script} failed: {run.stderr.decode()[-600:]}")
    return json.loads(run.stdout)


def page_open(files):
    """Each file {name, text} opened as the page opens it: {document, smiles}
    (or {smilesError}), or {error}."""
    return page_script("page_chemistry.mjs", files)


def without_either(block):
    """The Molfile as the editor draws it: a double bond of either geometry
    (stereo code 3) shows the geometry of its coordinates."""
    return re.sub(r"^([ \d]{3}[ \d]{3}  2)  3", r"\1  0", block, flags=re.M)


# 2-D Molfiles written by other programs, from RDKit's data folder.
OTHER_FILES = [
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
    "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol",
]


def sd_records(paths):
    """(name, Molfile text) of every record of the SD files, named FILE#N."""
    out = []
    for path in paths:
        with open(path) as f:
            records = f.read().split("$$$$\n")
        for i, text in enumerate(records):
            if "M  END" in text:
                out.append((f"{os.path.basename(path)}#{i + 1}", text))
    return out


def other_program_files():
    """(name, Molfile text) of every record of the 2-D files other programs wrote."""
    return sd_records(OTHER_FILES)


def has_either(block):
    """True when a double bond of the Molfile is marked "either" (stereo 3)."""
    return re.search(r"^[ \d]{3}[ \d]{3}  2  3", block, flags=re.M) is not None


def geometries(mol):
    """How many double bonds of RDKit's reading have a geometry (E or Z)."""
    if mol is None:
        return None
    Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    return sum(b.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ,
                                 Chem.BondStereo.STEREOCIS, Chem.BondStereo.STEREOTRANS)
               for b in mol.GetBonds())


def folded(mol):
    """The molecule without its hydrogen atoms, as RDKit's own removal makes
    it, except that the hydrogens of an atom with more bonds than its valence
    (which that removal drops) are counted on the atom."""
    mol = Chem.RWMol(mol)
    mol.UpdatePropertyCache(strict=False)
    table = Chem.GetPeriodicTable()
    for atom in sorted((a for a in mol.GetAtoms() if a.GetAtomicNum() == 1 and a.GetIsotope() == 0
                        and a.GetFormalCharge() == 0 and a.GetDegree() == 1), key=lambda a: -a.GetIdx()):
        other = atom.GetNeighbors()[0]
        most = max(table.GetValenceList(other.GetAtomicNum()))
        if other.GetAtomicNum() == 1 or most < 0 or other.GetExplicitValence() <= most + abs(other.GetFormalCharge()):
            continue
        other.SetNumExplicitHs(other.GetNumExplicitHs() + 1)
        mol.RemoveAtom(atom.GetIdx())
    mol = mol.GetMol()
    mol.UpdatePropertyCache(strict=False)
    return Chem.RemoveHs(mol, sanitize=False)


def smiles_as_written(text):
    """RDKit's canonical reading of a SMILES as written, without its valence
    check (an over-bonded atom stays as it is); None when it refuses it."""
    return as_written(Chem.MolFromSmiles(text, sanitize=False) if text is not None else None)


def molfile_as_written(block):
    """RDKit's reading of a Molfile (wedges included), as `smiles_as_written`."""
    mol = Chem.MolFromMolBlock(block, sanitize=False, removeHs=False) if block else None
    if mol is not None:
        Chem.AssignChiralTypesFromBondDirs(mol)
    return as_written(mol)


def as_written(mol):
    if mol is None:
        return None
    try:
        Chem.SanitizeMol(mol, Chem.SANITIZE_ALL ^ Chem.SANITIZE_PROPERTIES)
    except Exception:  # noqa: BLE001 (RDKit refuses some aromatic systems)
        return None
    Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    return Chem.MolToSmiles(folded(mol))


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


def hydrogens_merged(mol):
    """A copy of an RDKit molecule read without sanitizing, its plain hydrogen
    atoms merged into their neighbours: every atom's total hydrogen count in
    its int property "h"."""
    mol = Chem.RWMol(mol)
    mol.UpdatePropertyCache(strict=False)
    count = {atom.GetIdx(): atom.GetTotalNumHs() for atom in mol.GetAtoms()}
    plain = [atom.GetIdx() for atom in mol.GetAtoms()
             if atom.GetAtomicNum() == 1 and atom.GetIsotope() == 0 and atom.GetFormalCharge() == 0
             and atom.GetDegree() == 1 and atom.GetNeighbors()[0].GetAtomicNum() != 1]
    for i in plain:
        count[mol.GetAtomWithIdx(i).GetNeighbors()[0].GetIdx()] += 1
    for atom in mol.GetAtoms():
        atom.SetIntProp("h", count[atom.GetIdx()])
    for i in sorted(plain, reverse=True):
        mol.RemoveAtom(i)
    out = mol.GetMol()
    out.UpdatePropertyCache(strict=False)
    return out


def same_as_drawn(want, got):
    """Whether two molecules read without sanitizing have the same atoms
    (element, charge, isotope, hydrogens) joined by bonds of the same orders:
    one match of either onto the other that keeps every atom's hydrogens."""
    if want is None or got is None:
        return False
    want, got = hydrogens_merged(want), hydrogens_merged(got)
    if (want.GetNumAtoms(), want.GetNumBonds()) != (got.GetNumAtoms(), got.GetNumBonds()):
        return False
    key = lambda atom: (atom.GetAtomicNum(), atom.GetFormalCharge(), atom.GetIsotope(), atom.GetIntProp("h"))
    for match in want.GetSubstructMatches(got, uniquify=False, maxMatches=5000, useChirality=False):
        if all(key(got.GetAtomWithIdx(i)) == key(want.GetAtomWithIdx(j)) for i, j in enumerate(match)):
            return True
    return False


def reads_as_drawn(block, smiles):
    """Whether RDKit reads our SMILES of a drawing as it reads our Molfile of
    it: the same canonical SMILES, configurations included, where RDKit
    accepts the Molfile; where it refuses it (an over-bonded atom, a drawing
    with a valence warning), RDKit must refuse the SMILES too, and read
    without sanitizing both hold the same atoms, bonds, charges, isotopes and
    hydrogen counts."""
    if not block or smiles is None:
        return False
    want, got = Chem.MolFromMolBlock(block), Chem.MolFromSmiles(smiles)
    if want is not None:
        return got is not None and Chem.MolToSmiles(want) == Chem.MolToSmiles(got)
    if got is not None:
        return False
    # Molecule by molecule: one that RDKit refuses (over-bonded) read without
    # sanitizing, the others (which the SMILES may write aromatic) as RDKit
    # reads them.
    wants = Chem.GetMolFrags(Chem.MolFromMolBlock(block, sanitize=False, removeHs=False), asMols=True, sanitizeFrags=False)
    gots = Chem.GetMolFrags(Chem.MolFromSmiles(smiles, sanitize=False), asMols=True, sanitizeFrags=False)
    if len(wants) != len(gots):
        return False
    left = list(gots)
    for part in wants:
        match = next((other for other in left if same_part(part, other)), None)
        if match is None:
            return False
        left.remove(match)
    return True


def same_part(want, got):
    """Whether two molecules read without sanitizing are the same: as RDKit
    reads them where it accepts both, else atom by atom (`same_as_drawn`)."""
    clean = []
    for mol in (want, got):
        copy = Chem.Mol(mol)
        try:
            Chem.SanitizeMol(copy)
            clean.append(Chem.MolToSmiles(Chem.RemoveHs(copy)))
        except Exception:  # noqa: BLE001 - RDKit refuses over-bonded atoms in many ways
            clean.append(None)
    if clean[0] is not None and clean[1] is not None:
        return clean[0] == clean[1]
    return same_as_drawn(want, got)


def with_a_bond_raised(molecules, seed=5):
    """(name, Kekulé Molfile) of each molecule with one bond between two
    neutral carbon, nitrogen or oxygen atoms, chosen at random but fixed, one
    order higher: drawings with a valence warning (or an unusual valence).
    Only those elements, where RDKit and the editor fill the same valence: a
    Molfile states no hydrogen count, and RDKit gives phosphorus a valence of
    7 where the editor warns of an over-bonded atom without hydrogens."""
    rng = random.Random(seed)
    out = []
    for name, mol in molecules:
        mol = Chem.RWMol(mol)
        Chem.Kekulize(mol, clearAromaticFlags=True)
        bonds = [b for b in mol.GetBonds() if b.GetBondType() in (Chem.BondType.SINGLE, Chem.BondType.DOUBLE)
                 and all(a.GetSymbol() in "CNO" and a.GetFormalCharge() == 0 for a in (b.GetBeginAtom(), b.GetEndAtom()))]
        if not bonds:
            continue
        bond = rng.choice(bonds)
        bond.SetBondType(Chem.BondType.DOUBLE if bond.GetBondType() == Chem.BondType.SINGLE else Chem.BondType.TRIPLE)
        bond.SetStereo(Chem.BondStereo.STEREONONE)
        mol.UpdatePropertyCache(strict=False)
        out.append((name, Chem.MolToMolBlock(mol, kekulize=False)))
    return out


def fullerene(atoms):
    """C60 (the truncated icosahedron) or C240 (C60 chamfered: each bond
    becomes a hexagon), as RDKit's molecule with 3-D coordinates on a sphere
    and a Kekulé structure."""
    phi = (1 + 5 ** 0.5) / 2
    ico = [p for a, b in itertools.product((1, -1), repeat=2) for p in ((0, a, b * phi), (a, b * phi, 0), (b * phi, 0, a))]
    adjacent = {u: {v for v in range(12) if v != u and abs(math.dist(ico[u], ico[v]) - 2) < 1e-6} for u in range(12)}
    # C60: a point a third of the way along each edge of the icosahedron, from each end.
    near, points = {}, []
    for u in range(12):
        for v in sorted(adjacent[u]):
            near[(u, v)] = len(points)
            points.append(tuple(ico[u][k] + (ico[v][k] - ico[u][k]) / 3 for k in range(3)))
    bonds = {tuple(sorted((near[(u, v)], near[(v, u)]))) for u in range(12) for v in adjacent[u]}
    faces = []
    for u in range(12):
        faces.append({near[(u, v)] for v in adjacent[u]})
        for v, w in itertools.combinations(sorted(adjacent[u]), 2):
            if w in adjacent[v]:
                bonds.add(tuple(sorted((near[(u, v)], near[(u, w)]))))
    for u, v, w in itertools.combinations(range(12), 3):
        if v in adjacent[u] and w in adjacent[u] and w in adjacent[v]:
            faces.append({near[(x, y)] for x in (u, v, w) for y in (u, v, w) if x != y})
    if atoms == 240:
        corner, chamfered = {}, list(points)
        for f, face in enumerate(faces):
            centre = [sum(points[i][k] for i in face) / len(face) for k in range(3)]
            for i in face:
                corner[(f, i)] = len(chamfered)
                chamfered.append(tuple(points[i][k] + 0.45 * (centre[k] - points[i][k]) for k in range(3)))
        new = set()
        for f, face in enumerate(faces):
            new |= {tuple(sorted((i, corner[(f, i)]))) for i in face}
            new |= {tuple(sorted((corner[(f, a)], corner[(f, b)]))) for a, b in bonds if a in face and b in face}
        radius = max(math.dist(p, (0, 0, 0)) for p in chamfered)
        points = [tuple(c * radius / math.dist(p, (0, 0, 0)) for c in p) for p in chamfered]
        bonds = new
    mol = Chem.RWMol()
    for _ in points:
        atom = Chem.Atom(6)
        atom.SetIsAromatic(True)
        mol.AddAtom(atom)
    for a, b in sorted(bonds):
        mol.AddBond(a, b, Chem.BondType.AROMATIC)
    mol = mol.GetMol()
    Chem.SanitizeMol(mol)
    Chem.Kekulize(mol, clearAromaticFlags=True)
    conformer = Chem.Conformer(len(points))
    for i, p in enumerate(points):
        conformer.SetAtomPosition(i, p)
    mol.AddConformer(conformer)
    return mol


def flat_view(mol):
    """The Molfile of a 3-D molecule seen from a slant: its coordinates
    turned a little and their depth dropped, as a 2-D drawing."""
    mol = Chem.Mol(mol)
    conformer = mol.GetConformer()
    for i in range(mol.GetNumAtoms()):
        p = conformer.GetAtomPosition(i)
        conformer.SetAtomPosition(i, (p.x * 0.9 + p.z * 0.31, p.y * 0.95 + p.x * 0.1, 0))
    return Chem.MolToMolBlock(mol)


def with_hydrogens(tool, mode, texts):
    """RDKit's readings of our Molfiles of drawings (document files or
    Molfile texts) after Show or Hide Explicit Hydrogens over each whole
    drawing (mode "show", "hide" or "show-hide"; "none" for the drawing as it is)."""
    return [Chem.MolFromMolBlock(block) if block else None for block in hydrogens_molfiles(tool, mode, texts)]


def hydrogens_molfiles(tool, mode, texts):
    """Our Molfiles of the drawings after the hydrogen command ("" where refused)."""
    data = "".join(text + ("" if text.endswith("\n") else "\n") + "$$$$\n" for text in texts)
    run = subprocess.run([tool, "hydrogens", mode], input=data.encode(), capture_output=True, check=True)
    return run.stdout.decode().split("$$$$\n")[:len(texts)]


def hydrogen_notices(tool, mode, texts):
    """The notices of the hydrogen commands on each drawing: a list (show's, then hide's)."""
    data = "".join(text + ("" if text.endswith("\n") else "\n") + "$$$$\n" for text in texts)
    run = subprocess.run([tool, "hydrogen-notices", mode], input=data.encode(), capture_output=True, check=True)
    return [json.loads(line) for line in run.stdout.decode().splitlines()][:len(texts)]


def drawn_hydrogens(block):
    """The number of "H" atoms (no isotope) of a V2000 Molfile."""
    lines = block.split("\n")
    isotopes = {int(line[7 + 8 * i:10 + 8 * i]) for line in lines if line.startswith("M  ISO")
                for i in range(int(line[6:9]))}
    return sum(lines[4 + i][31:34].strip() == "H" and i + 1 not in isotopes for i in range(int(lines[3][:3])))


def with_drawn_hydrogens(mol):
    """RDKit's Molfile of the molecule with its hydrogens drawn as atoms, laid
    out and wedged by RDKit (which often puts a centre's wedge on its H)."""
    mol = Chem.AddHs(mol, addCoords=True)
    Chem.Kekulize(mol, clearAromaticFlags=True)
    return Chem.MolToMolBlock(mol, kekulize=True)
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
    return sd_records(THREE_D_FILES)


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


def same_in_space(want, got):
    """Whether two molecules state the same configurations. Where their
    canonical SMILES differ, each is embedded in 3-D from its own centres and
    read again from the coordinates: RDKit's reading of a cage (an adamantane
    substituted at a bridgehead) marks some of its atoms as centres one way or
    the other while both stand for the one cage there is. A molecule RDKit
    cannot embed is not the same."""
    if want is None or got is None:
        return False
    if stereo_smiles(want) == stereo_smiles(got):
        return True
    readings = []
    for mol in (want, got):
        mol = Chem.AddHs(Chem.RemoveHs(mol))
        if AllChem.EmbedMolecule(mol, randomSeed=7) != 0:
            return False
        mol = Chem.RemoveHs(mol)
        Chem.AssignStereochemistryFrom3D(mol)
        readings.append(stereo_smiles(mol))
    return readings[0] == readings[1]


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


def clean_up_files(files):
    """Files {name, text} (document files, say) cleaned up as the page cleans
    up: [document before, document after, notice] for each."""
    return page_script("clean_up_documents.mjs", files)


def wavy_bonds_of(block):
    """The single bonds a V2000 Molfile draws wavy (stereo 4), as pairs of
    atom indices from 0, narrow end first."""
    lines = block.split("\n")
    atoms, bonds = int(lines[3][:3]), int(lines[3][3:6])
    out = []
    for line in lines[4 + atoms:4 + atoms + bonds]:
        if line[6:9].strip() == "1" and line[9:12].strip() == "4":
            out.append((int(line[:3]) - 1, int(line[3:6]) - 1))
    return out


def idle_wavy_bonds(block):
    """The wavy bonds of a Molfile that open a double bond where no double
    bond at their narrow end can have a geometry, as RDKit perceives it
    (aromatic rings of any size, like ends): neither its search for
    potential stereo nor its reading of the drawing without the wavy bonds
    (CIP ranks, hydrogen atoms kept) finds one. (wavy bonds at double
    bonds, those of them idle)."""
    mol = Chem.MolFromMolBlock(block, removeHs=False)
    plain = Chem.MolFromMolBlock(re.sub(r"^([ \d]{3}[ \d]{3}  1)  4", r"\1  0", block, flags=re.M), removeHs=False)
    if mol is None or plain is None:
        return 0, 0
    stereogenic = {x.centeredOn for x in Chem.FindPotentialStereo(mol) if x.type == Chem.StereoType.Bond_Double}
    Chem.AssignStereochemistry(plain, cleanIt=True, force=True)
    stereogenic |= {b.GetIdx() for b in plain.GetBonds() if b.GetStereo() != Chem.BondStereo.STEREONONE}
    at_double = idle = 0
    for narrow, _ in wavy_bonds_of(block):
        # Drawn double, whatever RDKit's aromaticity made of them.
        doubles = [b.GetIdx() for b in mol.GetAtomWithIdx(narrow).GetBonds()
                   if (b.GetIntProp("_MolFileBondType") if b.HasProp("_MolFileBondType")
                       else int(b.GetBondTypeAsDouble())) == 2]
        if not doubles:
            continue
        at_double += 1
        idle += not any(d in stereogenic for d in doubles)
    return at_double, idle


def clean_up(drawings, flips=None):
    """Molfiles cleaned up as the page cleans up (clean_up_documents.mjs),
    each mirrored left to right first where `flips` says so:
    [document before, document after, notice] for each."""
    flips = flips or [False] * len(drawings)
    return page_script("clean_up_documents.mjs", [{"molfile": text, "flip": flip} for text, flip in zip(drawings, flips)])


def shuffled(block, rng, hydrogens_first=False):
    """A V2000 Molfile with its atoms (or only its heavy atoms, hydrogens
    moved first) and its bonds listed in a random order; wedges keep their
    narrow end."""
    lines = block.split("\n")
    atoms, bonds = int(lines[3][:3]), int(lines[3][3:6])
    atom_lines = lines[4:4 + atoms]
    order = list(range(atoms))
    rng.shuffle(order)
    if hydrogens_first:
        order.sort(key=lambda i: atom_lines[i][31:34].strip() != "H")
    new = {old: k + 1 for k, old in enumerate(order)}
    bond_lines = []
    for line in lines[4 + atoms:4 + atoms + bonds]:
        a, b = new[int(line[:3]) - 1], new[int(line[3:6]) - 1]
        if line[9:12].strip() in ("", "0") and rng.random() < 0.5:
            a, b = b, a
        bond_lines.append(f"{a:>3}{b:>3}{line[6:]}")
    rng.shuffle(bond_lines)
    rest = []
    for line in lines[4 + atoms + bonds:]:
        if line[:6] in ("M  CHG", "M  ISO", "M  RAD"):
            n = int(line[6:9])
            pairs = [(new[int(line[10 + 8 * k:13 + 8 * k]) - 1], line[14 + 8 * k:17 + 8 * k]) for k in range(n)]
            line = line[:9] + "".join(f" {a:>3} {v}" for a, v in pairs)
        rest.append(line)
    return "\n".join(lines[:4] + [atom_lines[i] for i in order] + bond_lines + rest)

