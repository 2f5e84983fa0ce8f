#!/usr/bin/python3
"""The page's chemistry against RDKit on many real molecules (default 1,000).

  bench/chem/bridge_vs_rdkit.py [COUNT]

Needs the native build (the interop tool writes our Molfile of each drawing)
and the WebAssembly build (the page's engine). For every molecule of RDKit's
data files (see engine/tests/interop/page_files.py) it counts:

- aromatic Molfiles (bond type 4, as RDKit writes them) that open with
  another formula, or with the same formula but another molecule (stereo,
  E/Z), than RDKit's reading of the same molecule in Kekulé form; molecules
  whose file leaves ring N-H positions open are counted apart when only the
  tautomer differs;
- SMILES exported of the drawing opened from the Kekulé Molfile that RDKit
  reads as another molecule, and those where RDKit reports contradictory
  double-bond marks; the same for each molecule with one bond raised (a
  drawing with a valence warning, compared without sanitizing where RDKit
  refuses our Molfile of it) and for the fullerenes C60 and C240;
- those of the drawings whose SMILES has a double-bond geometry, with a wavy
  bond put on a carbon of each double bond outside rings: SMILES that RDKit reads as another molecule than our
  Molfile of the drawing (where the wavy bond leaves the geometry open);
- double bonds that a Molfile marks "either" (stereo 3) read as a geometry:
  in RDKit's Molfiles of the molecules (Kekulé, and aromatic where they have
  aromatic rings) and in the 2-D files of other programs in RDKit's data
  folder, the double bonds to which RDKit's reading of our Molfile, and of
  our SMILES, of the opened drawing gives an E or Z that its reading of the
  file does not;
- sheets of fused rings 20 to 140 atoms wide: SMILES that RDKit cannot read
  back whole, and SMILES refused;
- SMILES opened as files (a table of malformed texts beside well-formed
  neighbours, the real SMILES, and each real SMILES cut short at a fixed
  random point): malformed SMILES (those RDKit refuses) read as a molecule,
  and well-formed ones refused;
- explicit hydrogens shown and hidden that change a configuration: drawings
  opened from the Kekulé Molfiles that RDKit reads as another molecule after
  Show Explicit Hydrogens, and after Show then Hide; and RDKit's own drawings
  with every hydrogen drawn (its wedges often on a hydrogen) that RDKit reads
  as another molecule after Hide Explicit Hydrogens; hydrogens that Hide
  leaves drawn (on a wedge or hash, say) or Show leaves implicit, and the
  drawings where the command's notice does not say so;
- Show then Hide Explicit Hydrogens that does not give the drawing back
  (atoms, bonds, wedges and hashes and positions compared as our Molfile
  writes them, and RDKit's reading): the drawings opened from the Kekulé
  Molfiles, the same with their atoms and bonds shuffled, and RDKit's
  drawings with every hydrogen drawn, once their hydrogens are hidden;
- 3-D files (the docked ligands and conformers of RDKit's SD files, and each
  molecule with a stereocentre or E/Z embedded by RDKit, stereo marks
  removed): those opened with a configuration lost, silently or with a
  notice that counts it, and those refused;
- layouts by the library, SMILES read in (each molecule's SMILES with a
  stereocentre or E/Z, and double
  bonds in macrocycles and bridged rings) and clean-up of those drawings:
  those that change a configuration silently, and those refused or reported;
- SMILES exports in any atom and bond order (see `export_orders`): each
  molecule's Kekulé Molfile as RDKit lists it, with its atoms and bonds
  shuffled, with every hydrogen drawn (shuffled, and listed first), and the
  flat files of Debian's chemical-structures collection (every hydrogen
  drawn, as Open Babel lists them, and shuffled): SMILES that RDKit reads as
  another molecule than the file, and exports refused;
- exports without a configuration the drawing shows (see
  `export_configurations`): RDKit's reading of our Molfile of each drawing
  (hydrogens kept) against its reading of the SMILES, for the molecules with
  a stereocentre or E/Z (as listed, and every hydrogen drawn, shuffled), ring
  dienes drawn with their hydrogens and metal centres drawn with wedges:
  exports with fewer configurations, silently and with the notice's count;
- wavy bonds that SMILES read in puts on double bonds RDKit perceives as
  having no geometry (aromatic macrocycles among them), and Clean Up that
  changes a configuration or a double bond left open (see `open_and_stated`);
- SMILES as other programs write them (see `as_written`): the same molecules
  written by Open Babel, by RDKit with every hydrogen written (marks on [H])
  and in random atom orders (marks in branches and on ring closures), and the
  small molecules of Debian's chemical-structures collection (CML files, as
  Open Babel writes them as SMILES and as 3-D Molfiles): molecules read
  otherwise, correct drawings reported as not drawn, clean-ups of correct
  drawings refused, double bonds a SMILES left open that come out with a
  geometry, placeholder atoms read as another element, exports whose formula
  differs from the drawing, and exported SMILES RDKit cannot read;
- unstated radicals: SMILES opened as files (the real SMILES, each cut
  short, the chemical-structures collection, aromatic macrocycles such as
  porphyrins and phthalocyanine, and the molecules as other programs write
  them) whose drawing has unpaired electrons that RDKit's reading of the
  text does not; and texts stating radicals drawn as another molecule
  (a bracket atom given hydrogens it does not state).
"""
import json
import logging
import os
import random
import re
import subprocess
import sys

from rdkit import Chem, RDLogger, rdBase
from rdkit.Chem import rdDepictor
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../engine/tests/interop"))
from page_files import (MACROCYCLES, RING_SMILES, ROOT, SMILES_TABLE, canonical, clean_up, clean_up_files,  # noqa: E402
                        drawn, drawn_hydrogens, embedded, idle_wavy_bonds, flat_view, fullerene, geometries,
                        has_either,
                        hydrogen_notices, hydrogens_molfiles, keeps_configurations, molfile_as_written,
                        other_program_files, page_open, reads_as_drawn, real_molecules, real_smiles, same_in_space,
                        shuffled, smiles_as_written, smiles_verdicts, stereo_smiles,
                        tautomer, three_d_records, truncations, with_a_bond_raised, with_drawn_hydrogens,
                        without_either)

TOOL = os.path.join(ROOT, "build/native/engine/interop_tool")


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    molecules = real_molecules(limit=count)

    aromatic = [(name, mol) for name, mol in molecules if any(b.GetIsAromatic() for b in mol.GetBonds())]
    answers = page_open([{"name": f"{name}.mol", "text": Chem.MolToMolBlock(mol, kekulize=False)}
                         for name, mol in aromatic])
    refused = formula = tautomers = other = 0
    for (name, mol), answer in zip(aromatic, answers):
        if "error" in answer:
            refused += 1
            continue
        got = drawn(TOOL, answer["document"])
        want = Chem.MolFromMolBlock(Chem.MolToMolBlock(mol))
        if got is None or CalcMolFormula(got) != CalcMolFormula(want):
            formula += 1
        elif canonical(got) != canonical(want):
            if tautomer(got) == tautomer(want):
                tautomers += 1
            else:
                other += 1
    print(f"aromatic Molfiles: {len(aromatic)} of {len(molecules)} molecules; refused {refused}, "
          f"another formula {formula}, another molecule with the same formula {other}, "
          f"another ring N-H tautomer only {tautomers}")

    answers = page_open([{"name": f"{name}.mol", "text": without_either(Chem.MolToMolBlock(mol))}
                         for name, mol in molecules])
    opened = answers
    differ = conflicts = failed = 0
    # RDKit's warnings, caught as it reads each SMILES.
    warnings = []
    handler = logging.Handler()
    handler.emit = lambda record: warnings.append(record.getMessage())
    logging.getLogger("rdkit").addHandler(handler)
    logging.getLogger("rdkit").propagate = False
    rdBase.LogToPythonLogger()
    RDLogger.EnableLog("rdApp.warning")
    for (name, _), answer in zip(molecules, answers):
        if "error" in answer or "smilesError" in answer:
            failed += 1
            continue
        warnings.clear()
        read = Chem.MolFromSmiles(answer["smiles"])
        conflicts += any("Conflicting single bond directions" in w for w in warnings)
        differ += canonical(read) != canonical(drawn(TOOL, answer["document"]))
    print(f"SMILES export: {len(molecules)} molecules; refused {failed}, read by RDKit as another molecule "
          f"{differ}, with contradictory double-bond marks {conflicts}")
    smiles_as_drawn(molecules)

    geometry = [answer for answer in answers if "/" in answer.get("smiles", "") or "\\" in answer.get("smiles", "")]
    wavy = [with_wavy_bonds(answer["document"]) for answer in geometry]
    wavy = [text for text in wavy if text]
    answers = page_open([{"name": f"wavy{i}.quorix", "text": text} for i, text in enumerate(wavy)])
    differ = sum(canonical(Chem.MolFromSmiles(answer.get("smiles", ""))) != canonical(drawn(TOOL, answer["document"]))
                 for answer in answers)
    print(f"wavy bonds on double bonds: {len(wavy)} drawings; SMILES read by RDKit as another molecule {differ}")

    either = []
    for name, mol in molecules:
        if has_either(Chem.MolToMolBlock(mol)):
            either.append(("molecules", Chem.MolToMolBlock(mol)))
            if any(b.GetIsAromatic() for b in mol.GetBonds()):
                either.append(("molecules", Chem.MolToMolBlock(mol, kekulize=False)))
    others = other_program_files()
    either += [("other programs", text) for _, text in others if has_either(text)]
    answers = page_open([{"name": f"either{i}.mol", "text": text} for i, (_, text) in enumerate(either)])
    for source, total in (("molecules", len(molecules)), ("other programs", len(others))):
        files = bonds = molfile = smiles = 0
        for (kind, text), answer in zip(either, answers):
            if kind != source:
                continue
            files += 1
            RDLogger.DisableLog("rdApp.*")  # RDKit cannot kekulize a few of its own aromatic files
            want = geometries(Chem.MolFromMolBlock(text))
            RDLogger.EnableLog("rdApp.warning")
            bonds += len([line for line in text.splitlines() if has_either(line)])
            if "error" in answer:
                continue
            molfile += max(0, (geometries(drawn(TOOL, answer["document"])) or 0) - (want or 0))
            smiles += max(0, (geometries(Chem.MolFromSmiles(answer.get("smiles", ""))) or 0) - (want or 0))
        print(f'"either" bonds read as a geometry, {source} ({total}): {files} Molfiles with {bonds} such bonds; '
              f"in our Molfile {molfile}, in our SMILES {smiles}")

    sheets = [sheet(width) for width in range(20, 150, 10)]
    answers = page_open([{"name": f"sheet{i}.quorix", "text": text} for i, text in enumerate(sheets)])
    refused = sum("smilesError" in answer for answer in answers)
    unreadable = 0
    for text, answer in zip(sheets, answers):
        if "smiles" not in answer:
            continue
        atoms = len(json.loads(text)["document"]["atoms"])
        read = Chem.MolFromSmiles(answer["smiles"])
        unreadable += read is None or read.GetNumAtoms() != atoms
    print(f"ring closures: {len(sheets)} sheets of fused rings; SMILES RDKit cannot read back whole {unreadable}, "
          f"refused {refused}")

    real = [text for _, text in real_smiles(limit=count)]
    groups = [("table of malformed SMILES and their neighbours", SMILES_TABLE), ("real SMILES", real),
              ("real SMILES cut short", truncations(real))]
    for title, texts in groups:
        verdicts = smiles_verdicts(texts)
        malformed = sum(not theirs for _, theirs, _ in verdicts)
        accepted = sum(not theirs and "error" not in answer for _, theirs, answer in verdicts)
        refused = sum(theirs and "error" in answer for _, theirs, answer in verdicts)
        print(f"SMILES files, {title}: {len(texts)}, {malformed} malformed (RDKit refuses them); "
              f"malformed SMILES accepted {accepted}, well-formed refused {refused}")
    count_hydrogens(molecules, opened)
    count_round_trips(opened)
    three_d(molecules)
    layouts(molecules)
    as_written(molecules)
    export_orders(molecules)
    export_configurations(molecules)
    open_and_stated(molecules)
    unstated_radicals(molecules, count)


def smiles_as_drawn(molecules):
    """SMILES exported of drawings that the library would read otherwise:
    each molecule with a bond raised (a valence warning), and fullerenes."""
    raised = with_a_bond_raised(molecules)
    cages = [fullerene(atoms) for atoms in (60, 240)]
    groups = [("with a bond raised (valence warnings)", [(f"{name}.mol", text) for name, text in raised]),
              ("fullerenes C60 and C240 (2-D, 3-D, SMILES)",
               [(name, text) for atoms, mol in zip((60, 240), cages)
                for name, text in ((f"c{atoms}.mol", flat_view(mol)), (f"c{atoms}-3d.mol", Chem.MolToMolBlock(mol)),
                                   (f"c{atoms}.smi", Chem.MolToSmiles(mol) + "\n"))])]
    for title, files in groups:
        answers = page_open([{"name": name, "text": text} for name, text in files])
        refused = differ = warned = 0
        RDLogger.DisableLog("rdApp.*")  # RDKit reports every over-bonded atom it refuses
        for answer in answers:
            if "error" in answer or "smilesError" in answer:
                refused += 1
                continue
            run = subprocess.run([TOOL, "write-molfile", "drawing"], input=answer["document"].encode(),
                                 capture_output=True)
            block = run.stdout.decode() if run.returncode == 0 else ""
            warned += bool(block) and Chem.MolFromMolBlock(block) is None
            differ += not reads_as_drawn(block, answer["smiles"])
        RDLogger.EnableLog("rdApp.warning")
        print(f"SMILES export, {title}: {len(files)} drawings ({warned} that RDKit refuses to sanitize); refused "
              f"{refused}, read by RDKit as another molecule {differ}")


def count_hydrogens(molecules, answers):
    """Show and Hide Explicit Hydrogens over whole drawings, read by RDKit; and
    the hydrogens that the commands leave alone because no drawing of them
    would keep their centre."""
    def read(block):
        return canonical(Chem.MolFromMolBlock(block)) if block else "refused"

    opened = [(mol, answer["document"]) for (_, mol), answer in zip(molecules, answers) if "error" not in answer]
    documents = [document for _, document in opened]
    before = [read(block) for block in hydrogens_molfiles(TOOL, "none", documents)]
    stereo = sum("@" in (b or "") or "/" in (b or "") or "\\" in (b or "") for b in before)
    shown_blocks = hydrogens_molfiles(TOOL, "show", documents)
    shown = sum(read(block) != b for block, b in zip(shown_blocks, before))
    left_implicit = 0
    for block in shown_blocks:
        mol = Chem.MolFromMolBlock(block, removeHs=False) if block else None
        left_implicit += sum(a.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED and a.GetNumImplicitHs() > 0
                             for a in mol.GetAtoms()) if mol is not None else 0
    round_trip = hydrogens_molfiles(TOOL, "show-hide", documents)
    hidden = sum(read(block) != b for block, b in zip(round_trip, before))
    # Show draws some centres' hydrogens on a wedge or hash, which Hide leaves.
    kept_after_round_trip = unsaid_round_trip = 0
    for block, notices in zip(round_trip, hydrogen_notices(TOOL, "show-hide", documents)):
        kept = drawn_hydrogens(block) if block else 0
        kept_after_round_trip += kept
        unsaid_round_trip += kept > 0 and "stay" not in notices[-1]
    with_h = [without_either(with_drawn_hydrogens(mol)) for mol, _ in opened]
    hidden_blocks = hydrogens_molfiles(TOOL, "hide", with_h)
    drawn_hidden = sum(read(block) != canonical(Chem.MolFromMolBlock(text))
                       for block, text in zip(hidden_blocks, with_h))
    left_drawn = sum(drawn_hydrogens(block) for block in hidden_blocks if block)
    # What stays as it was is said: a drawing whose Hide left hydrogens drawn,
    # or whose Show left a stereocentre's hydrogen implicit, without a notice.
    unsaid = sum(bool(block) and drawn_hydrogens(block) > 0 and "stay" not in notices[-1]
                 for block, notices in zip(hidden_blocks, hydrogen_notices(TOOL, "hide", with_h)))
    unsaid_show = 0
    for block, notices in zip(shown_blocks, hydrogen_notices(TOOL, "show", documents)):
        mol = Chem.MolFromMolBlock(block, removeHs=False) if block else None
        left = mol is not None and any(a.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED and
                                       a.GetNumImplicitHs() > 0 for a in mol.GetAtoms())
        unsaid_show += left and "stay" not in notices[0]
    print(f"explicit hydrogens: {len(documents)} drawings ({stereo} with a configuration); read by RDKit as "
          f"another molecule after Show {shown}, after Show then Hide {hidden} (hydrogens left drawn "
          f"{kept_after_round_trip}, drawings without a notice of them {unsaid_round_trip}), stereocentres whose "
          f"hydrogen was left implicit {left_implicit} (drawings without a notice of it {unsaid_show}); "
          f"RDKit's drawings with every hydrogen drawn: another molecule after Hide {drawn_hidden}, "
          f"hydrogens left drawn {left_drawn} (drawings without a notice of them {unsaid})")


def shuffled_molfile(block, seed):
    """The same V2000 drawing with its atoms, its bond lines and the ends of
    its plain bonds in a random order (None where it holds other properties
    than charges, isotopes and radicals)."""
    rng = random.Random(seed)
    lines = block.split("\n")
    natoms, nbonds = int(lines[3][:3]), int(lines[3][3:6])
    atoms, bonds = lines[4:4 + natoms], lines[4 + natoms:4 + natoms + nbonds]
    props = [line for line in lines[4 + natoms + nbonds:] if line.startswith("M  ") and line != "M  END"]
    if any(line[:6] not in ("M  CHG", "M  ISO", "M  RAD") for line in props):
        return None
    order = list(range(natoms))
    rng.shuffle(order)
    new = {old: i + 1 for i, old in enumerate(order)}
    moved = []
    for line in bonds:
        a, b = new[int(line[:3]) - 1], new[int(line[3:6]) - 1]
        if line[9:12] == "  0" and rng.random() < 0.5:
            a, b = b, a
        moved.append(f"{a:3d}{b:3d}" + line[6:])
    rng.shuffle(moved)
    renumbered = []
    for line in props:
        entries = [line[9 + 8 * i:17 + 8 * i] for i in range(int(line[6:9]))]
        renumbered.append(line[:9] + "".join(f" {new[int(e[:4]) - 1]:3d}" + e[4:] for e in entries))
    return "\n".join(lines[:4] + [atoms[i] for i in order] + moved + renumbered + ["M  END", ""])


def count_round_trips(answers):
    """Show then Hide Explicit Hydrogens over whole drawings: those that do
    not come back as they were, atom for atom and bond for bond, or that
    RDKit reads as another molecule after Show or after Show then Hide."""
    documents = [answer["document"] for answer in answers if "error" not in answer]
    drawings = [block for block in hydrogens_molfiles(TOOL, "none", documents) if block]
    shuffled = [shuffled_molfile(block, seed) for seed in (1, 2) for block in drawings]
    all_h = [without_either(with_drawn_hydrogens(mol)) for mol in
             (Chem.MolFromMolBlock(block) for block in drawings) if mol is not None]
    hidden = [block for block in hydrogens_molfiles(TOOL, "hide", all_h) if block]

    def body(block):
        return block.split("\n", 3)[3] if block else None

    def read(block):
        return canonical(Chem.MolFromMolBlock(block)) if block else None

    for title, texts in (("as opened", drawings), ("atoms and bonds shuffled", [t for t in shuffled if t]),
                         ("every hydrogen drawn by RDKit, hidden", hidden)):
        before = hydrogens_molfiles(TOOL, "none", texts)
        shown = hydrogens_molfiles(TOOL, "show", texts)
        back = hydrogens_molfiles(TOOL, "show-hide", texts)
        other = sum(body(b) != body(a) for a, b in zip(before, back))
        left = sum(drawn_hydrogens(b) > drawn_hydrogens(a) for a, b in zip(before, back) if a and b)
        read_shown = sum(read(s) != read(a) for a, s in zip(before, shown))
        read_back = sum(read(b) != read(a) for a, b in zip(before, back))
        print(f"Show then Hide, {title}: {len(texts)} drawings; not given back {other} (hydrogens left {left}); "
              f"read by RDKit as another molecule after Show {read_shown}, after Show then Hide {read_back}")


def has_stereo(mol):
    text = Chem.MolToSmiles(mol)
    return "@" in text or "/" in text or "\\" in text


def three_d(molecules):
    files = three_d_records()
    for name, mol in molecules:
        if has_stereo(mol):
            text = embedded(Chem.MolToSmiles(mol), hydrogens=False)
            files.append((name, text))
    answers = page_open([{"name": f"{name}.mol", "text": text} for name, text in files])
    stereo = silent = reported = refused = 0
    for (name, text), answer in zip(files, answers):
        want = Chem.MolFromMolBlock(text)
        if want is None:
            continue
        stereo += has_stereo(want)
        if "error" in answer:
            refused += 1
            continue
        if not same_in_space(want, drawn(TOOL, answer["document"])):
            if "could not be drawn" in answer.get("notice", ""):
                reported += 1
            else:
                silent += 1
    print(f"3-D files: {len(files)}, {stereo} with a stereocentre or E/Z; opened with a configuration lost "
          f"silently {silent}, reported {reported}; refused {refused}")


def layouts(molecules):
    cases = [(name, Chem.MolToSmiles(mol)) for name, mol in molecules if has_stereo(mol)] + list(RING_SMILES.items())
    answers = page_open([{"name": f"in{i}.smi", "text": smiles} for i, (_, smiles) in enumerate(cases)])
    silent = reported = 0
    drawings = []
    for (name, smiles), answer in zip(cases, answers):
        if "error" in answer:
            continue
        got = drawn(TOOL, answer["document"])
        if not keeps_configurations(Chem.MolFromSmiles(smiles), got):
            if "could not be drawn" in answer.get("notice", ""):
                reported += 1
            else:
                silent += 1
        run = subprocess.run([TOOL, "write-molfile", name], input=answer["document"].encode(), capture_output=True)
        if run.returncode == 0 and has_stereo(got):
            drawings.append(run.stdout.decode())
    print(f"SMILES in: {len(cases)} molecules; a configuration changed silently {silent}, reported {reported}")
    changed = kept = 0
    for before, after, notice in clean_up(drawings):
        seen = []
        for text in (before, after):
            run = subprocess.run([TOOL, "write-molfile", "drawing"], input=text.encode(), capture_output=True)
            seen.append(stereo_smiles(Chem.MolFromMolBlock(run.stdout.decode())))
        changed += seen[0] != seen[1]
        kept += "stays as drawn" in notice or "stay as drawn" in notice
    print(f"clean-up: {len(drawings)} drawings with stereo; a configuration changed silently {changed}, "
          f"left as drawn and said {kept}")


def with_wavy_bonds(document):
    """The drawing with a wavy bond (narrow end on the double bond's carbon)
    on one single bond of each double bond outside rings; None when it has none."""
    doc = json.loads(document)
    bonds = doc["document"]["bonds"]
    ring = ring_bonds(bonds)
    changed = False
    for bond in list(bonds.values()):
        if bond["order"] != 2 or bond["id"] in ring:
            continue
        for other in bonds.values():
            if other["order"] == 1 and other["stereo"] == "none" and bond["a"] in (other["a"], other["b"]):
                other["stereo"] = "wavy"
                if other["b"] == bond["a"]:
                    other["a"], other["b"] = other["b"], other["a"]
                changed = True
                break
    return json.dumps(doc) if changed else None


def ring_bonds(bonds):
    """Bonds that lie on a ring: those whose removal leaves their ends connected."""
    out = set()
    for bond in bonds.values():
        neighbours = {}
        for other in bonds.values():
            if other is bond:
                continue
            neighbours.setdefault(other["a"], []).append(other["b"])
            neighbours.setdefault(other["b"], []).append(other["a"])
        seen, todo = {bond["a"]}, [bond["a"]]
        while todo:
            for n in neighbours.get(todo.pop(), []):
                if n not in seen:
                    seen.add(n)
                    todo.append(n)
        if bond["b"] in seen:
            out.add(bond["id"])
    return out


def sheet(width):
    """A document of three rows of `width` carbons, each joined to its right and lower neighbour."""
    atoms = {f"a{i}": {"id": f"a{i}", "x": 40 * (i % width), "y": 40 * (i // width), "el": "C", "charge": 0}
             for i in range(3 * width)}
    pairs = [(i, i + 1) for i in range(3 * width) if i % width < width - 1] + [(i, i + width) for i in range(2 * width)]
    bonds = {f"b{k}": {"id": f"b{k}", "a": f"a{a}", "b": f"a{b}", "order": 1, "stereo": "none"}
             for k, (a, b) in enumerate(pairs)}
    return json.dumps({"format": "quorix-document", "version": 1,
                       "document": {"version": 1, "atoms": atoms, "bonds": bonds, "objects": {},
                                    "seq": len(atoms) + len(bonds) + 1}})


CML_FOLDER = "/usr/share/chemical-structures"

# Conjugated polyenes whose double bonds all have a geometry.
POLYENES = {
    "(2E,4E,6E)-octa-2,4,6-triene": "C/C=C/C=C/C=C/C",
    "beta-carotene": "CC1=C(C(CCC1)(C)C)/C=C/C(=C/C=C/C(=C/C=C/C=C(/C=C/C=C(/C=C/C2=C(CCCC2(C)C)C)\\C)\\C)/C)/C",
    "violaxanthin": "CC1(C)CC(O)CC2(C)OC12/C=C/C(C)=C/C=C/C(C)=C/C=C/C=C(C)/C=C/C=C(C)/C=C/C12OC1(C)CC(O)CC2(C)C",
    "retinal": "CC1=C(C(CCC1)(C)C)/C=C/C(=C/C=C/C(=C/C=O)/C)/C",
}


def cml_molecules():
    """(name, SMILES, 3-D Molfile) of the CML collection, both written by Open Babel."""
    from openbabel import pybel
    out = []
    for folder, _, files in sorted(os.walk(CML_FOLDER)):
        for file in sorted(files):
            if not file.endswith(".cml"):
                continue
            try:
                mol = next(pybel.readfile("cml", os.path.join(folder, file)))
            except (StopIteration, OSError):
                continue
            if len(mol.atoms) < 2:
                continue
            out.append((file[:-4], mol.write("can").split()[0], mol.write("mol")))
    return out


def written_forms(molecules):
    """(source, SMILES) of each molecule as other writers write it."""
    from openbabel import pybel
    out = []
    for _, mol in molecules:
        smiles = Chem.MolToSmiles(mol)
        out.append(("Open Babel", pybel.readstring("smi", smiles).write("can").split()[0]))
        if has_stereo(mol):
            with_h = Chem.MolToSmiles(Chem.AddHs(mol))
            out.append(("RDKit, every hydrogen written", with_h))
            out += [("RDKit, random atom orders", text) for text in Chem.MolToRandomSmilesVect(mol, 2, randomSeed=7)]
    return out


def drawn_as(document):
    """RDKit's reading of our Molfile of a drawing, as `smiles_as_written` reads a SMILES."""
    run = subprocess.run([TOOL, "write-molfile", "drawing"], input=document.encode(), capture_output=True)
    return molfile_as_written(run.stdout.decode()) if run.returncode == 0 else None


def formula_of(text):
    mol = Chem.MolFromSmiles(text, sanitize=False) if text is not None else None
    if mol is None:
        return None
    mol.UpdatePropertyCache(strict=False)
    return CalcMolFormula(mol)


def open_geometries(smiles):
    """Double bonds RDKit sees as able to have a geometry that the SMILES leaves open."""
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        return 0
    return sum(x.type == Chem.StereoType.Bond_Double and x.specified != Chem.StereoSpecified.Specified
               for x in Chem.FindPotentialStereo(mol))


def show(line):
    """A case behind a count, with BRIDGE_CASES=1."""
    if os.environ.get("BRIDGE_CASES"):
        print("  " + line)


def as_written(molecules):
    RDLogger.DisableLog("rdApp.*")
    cml = cml_molecules()
    cases = written_forms(molecules) + [("chemical-structures, Open Babel", text) for _, text, _ in cml]
    answers = page_open([{"name": f"w{i}.smi", "text": text + "\n"} for i, (_, text) in enumerate(cases)])
    rows = {}
    opened_open = given_geometry = 0
    exports = unreadable = formulas = 0
    for (source, text), answer in zip(cases, answers):
        row = rows.setdefault(source, {"count": 0, "other": 0, "refused": 0, "false": 0, "on_h": 0, "on_h_other": 0})
        row["count"] += 1
        want = smiles_as_written(text)
        marks_on_h = re.search(r"\[2?H\][/\\]|[/\\]\[2?H\]", text) is not None
        row["on_h"] += marks_on_h
        if "error" in answer:
            row["refused"] += want is not None
            continue
        got = drawn_as(answer["document"])
        if got != want:
            row["other"] += 1
            row["on_h_other"] += marks_on_h
            show(f"read otherwise: {text} drawn as {got}, want {want}")
        elif "could not be drawn" in answer.get("notice", ""):
            row["false"] += 1
            show(f"false alarm: {text}: {answer['notice']}")
        # Double bonds left open by the text.
        left_open = open_geometries(text)
        if left_open:
            opened_open += left_open
            given_geometry += max(0, (geometries(Chem.MolFromSmiles(got)) if got else 0) - (geometries(Chem.MolFromSmiles(want)) or 0))
        if "smiles" in answer:
            exports += 1
            back = smiles_as_written(answer["smiles"])
            unreadable += back is None
            formulas += back is not None and formula_of(answer["smiles"]) != formula_of(got)
    for source, row in rows.items():
        print(f"SMILES as written, {source}: {row['count']} ({row['on_h']} with marks on hydrogens); refused "
              f"{row['refused']}, read as another molecule {row['other']} (of those with marks on hydrogens "
              f"{row['on_h_other']}), correct drawings reported as not drawn {row['false']}")
    print(f"SMILES as written: {opened_open} double bonds left open by the text; drawn with a geometry {given_geometry}")
    print(f"SMILES exports of those drawings: {exports}; RDKit cannot read {unreadable}, another formula {formulas}")

    # "Either" double bonds between double bonds that keep their geometry
    # (no single bond beside them is free for a wavy bond): every double
    # bond with a geometry in each molecule made "either" in turn, in RDKit's
    # Molfile. Counted: such bonds given a geometry without a word.
    either = []
    for name, mol in molecules + [(name, Chem.MolFromSmiles(text)) for name, text in POLYENES.items()]:
        mol = Chem.Mol(mol)
        if mol is None:
            continue
        rdDepictor.Compute2DCoords(mol)
        for bond in mol.GetBonds():
            if bond.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
                copy = Chem.Mol(mol)
                copy.GetBondWithIdx(bond.GetIdx()).SetStereo(Chem.BondStereo.STEREOANY)
                either.append((name, Chem.MolToMolBlock(copy)))
    answers = page_open([{"name": f"either{i}.mol", "text": text} for i, (_, text) in enumerate(either)])
    silent = said = 0
    for (name, text), answer in zip(either, answers):
        if "error" in answer:
            continue
        extra = (geometries(drawn(TOOL, answer["document"])) or 0) - (geometries(Chem.MolFromMolBlock(text)) or 0)
        if extra > 0:
            said += "drawn as one isomer" in answer.get("notice", "")
            silent += "drawn as one isomer" not in answer.get("notice", "")
    print(f'"either" double bonds, each geometry of the molecules and of {len(POLYENES)} polyenes made "either" in turn: '
          f"{len(either)} Molfiles; given a geometry without a word {silent}, said {said}")

    # Placeholder atoms: the first terminal heavy atom of each of 200
    # molecules made a dummy atom, as SMILES and as V2000 and V3000 Molfiles
    # (Kekulé and aromatic). Counted: placeholders read as another element.
    forms = []
    for _, mol in molecules[:200]:
        ends = [a.GetIdx() for a in mol.GetAtoms() if a.GetDegree() == 1]
        if not ends:
            continue
        copy = Chem.RWMol(mol)
        copy.GetAtomWithIdx(ends[0]).SetAtomicNum(0)
        copy.GetAtomWithIdx(ends[0]).SetNoImplicit(True)
        copy = copy.GetMol()
        Chem.SanitizeMol(copy, catchErrors=True)
        forms += [("SMILES", "p.smi", Chem.MolToSmiles(copy) + "\n"),
                  ("V2000", "p.mol", Chem.MolToMolBlock(copy)),
                  ("V3000", "p.mol", Chem.MolToV3KMolBlock(copy))]
        if any(b.GetIsAromatic() for b in copy.GetBonds()):
            forms.append(("aromatic V2000", "p.mol", Chem.MolToMolBlock(copy, kekulize=False)))
    answers = page_open([{"name": name, "text": text} for _, name, text in forms])
    wrong = {}
    for (kind, _, _), answer in zip(forms, answers):
        got = drawn(TOOL, answer["document"]) if "error" not in answer else None
        dummies = sum(a.GetAtomicNum() == 0 for a in got.GetAtoms()) if got is not None else 0
        wrong[kind] = wrong.get(kind, 0) + (dummies != 1)
    print(f"placeholder atoms: {len(forms)} files ({', '.join(f'{k} {v}' for k, v in sorted(wrong.items()))} "
          f"read as another element or refused)")

    # Clean-up of RDKit's own drawings of every stereo molecule: refused or changed.
    drawings = []
    for _, mol in molecules:
        if has_stereo(mol):
            copy = Chem.Mol(mol)
            Chem.Kekulize(copy, clearAromaticFlags=True)
            drawings.append(Chem.MolToMolBlock(copy, kekulize=True))
    refused = changed = 0
    for before, after, notice in clean_up(drawings):
        refused += "stays as drawn" in notice or "stay as drawn" in notice
        changed += drawn_as(before) != drawn_as(after)
    print(f"clean-up of RDKit's drawings of {len(drawings)} stereo molecules: refused {refused}, "
          f"a configuration changed {changed}")

    # 3-D Molfiles of the collection as Open Babel writes them: RDKit reads
    # their configurations from the coordinates.
    answers = page_open([{"name": f"{name}.mol", "text": block} for name, _, block in cml])
    lost = said = 0
    for (name, _, block), answer in zip(cml, answers):
        want = Chem.MolFromMolBlock(block)
        if "error" in answer or want is None:
            continue
        if not same_in_space(want, drawn(TOOL, answer["document"])):
            show(f"3-D {name}: drawn as {drawn_as(answer['document'])}, want {canonical(want)}")
            said += "could not be drawn" in answer.get("notice", "")
            lost += "could not be drawn" not in answer.get("notice", "")
    print(f"3-D Molfiles of the chemical-structures collection (Open Babel): {len(cml)}; read as another molecule "
          f"silently {lost}, reported {said}")


def flat_cml_files():
    """(name, Molfile) of the chemical-structures collection's molecules that
    lie in a plane (Open Babel writes them flat, every hydrogen drawn)."""
    out = []
    for name, _, block in cml_molecules():
        lines = block.split("\n")
        atoms = int(lines[3][:3])
        if all(abs(float(line[20:30])) < 1e-4 for line in lines[4:4 + atoms]):
            out.append((name, block))
    return out


def export_orders(molecules):
    """Export SMILES of the same drawings listed in other orders: the text
    must not depend on the order of the drawing's atoms and bonds. Counted,
    each 0: SMILES that RDKit reads as another molecule than the file, and
    exports refused of files that RDKit reads."""
    import random
    rng = random.Random(17)
    groups = {}
    for name, mol in molecules:
        block = Chem.MolToMolBlock(mol)
        with_h = Chem.MolToMolBlock(Chem.AddHs(mol, addCoords=True))
        groups.setdefault("as listed", []).append((name, block))
        groups.setdefault("shuffled", []).append((name, shuffled(block, rng)))
        groups.setdefault("every H drawn, shuffled", []).append((name, shuffled(with_h, rng)))
        groups.setdefault("every H drawn, H first", []).append((name, shuffled(with_h, rng, hydrogens_first=True)))
    for name, block in flat_cml_files():
        groups.setdefault("chemical-structures flat files", []).append((name, block))
        groups.setdefault("chemical-structures flat files, shuffled", []).append((name, shuffled(block, rng)))
    RDLogger.DisableLog("rdApp.*")
    first = {}
    for title, files in groups.items():
        answers = page_open([{"name": f"{name}.mol", "text": text} for name, text in files])
        differ = refused = texts = 0
        for (name, text), answer in zip(files, answers):
            # The same drawing in another order, hydrogens drawn or not, is written alike.
            family = (title.startswith("chemical"), name)
            if "smiles" in answer:
                texts += first.setdefault(family, answer["smiles"]) != answer["smiles"]
            want = canonical(Chem.MolFromMolBlock(text))
            if want is None or "error" in answer:
                continue
            if "smilesError" in answer:
                refused += 1
                show(f"export refused, {title}, {name}: {answer['smilesError']}")
                continue
            got = canonical(Chem.MolFromSmiles(answer["smiles"]))
            if got != want:
                differ += 1
                show(f"SMILES differs, {title}, {name}: {answer['smiles']} reads as {got}, want {want}")
        print(f"SMILES export in any order, {title}: {len(files)}; read by RDKit as another molecule {differ}, "
              f"refused {refused}, another text than the first order's {texts}")
    RDLogger.EnableLog("rdApp.warning")


# Configurations that the library's reading, layout or writer once dropped:
# ring dienes whose geometry is marked on drawn hydrogens, and metal centres.
CONFIGURED_SMILES = {
    "an E,E ring diene, marks on hydrogens": "[H]\\C1=C(\\[H])/C(/[H])=C([H])/CCCCCCCC1",
    "an E,Z ring diene, marks on hydrogens": "[H]\\C1=C(\\[H])/C(/[H])=C([H])\\CCCCCCCC1",
    "an E,E ring diene": "C1CCC/C=C/C=C/CCCC1",
    "a zinc centre": "C[Zn@](Cl)(Br)N",
    "a copper centre": "F[Cu@@](Cl)(Br)N",
    "a tin centre": "C[Sn@](CC)(Cl)c1ccccc1",
}


def configurations(mol):
    """The stereocentres and double-bond geometries RDKit reads in a molecule."""
    if mol is None:
        return None
    Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    centres = sum(a.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED for a in mol.GetAtoms())
    bonds = sum(b.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ,
                                  Chem.BondStereo.STEREOCIS, Chem.BondStereo.STEREOTRANS) for b in mol.GetBonds())
    return centres + bonds


def export_configurations(molecules):
    """Exports that write fewer configurations than the drawing shows,
    judged by RDKit on our Molfile of the drawing (hydrogens kept, so that a
    geometry marked on a drawn hydrogen counts) and on the SMILES. Counted,
    each 0 where nothing is said: exports without a configuration the
    drawing shows and no notice of it; and, apart, those the notice names."""
    import random
    rng = random.Random(23)
    files = []
    for name, mol in molecules:
        if has_stereo(mol):
            files.append((name, f"{name}.mol", Chem.MolToMolBlock(mol)))
            files.append((name + ", every H drawn", f"{name}-h.mol",
                          shuffled(Chem.MolToMolBlock(Chem.AddHs(mol, addCoords=True)), rng)))
    files += [(name, f"c{i}.smi", smiles + "\n") for i, (name, smiles) in enumerate(CONFIGURED_SMILES.items())]
    answers = page_open([{"name": file, "text": text} for _, file, text in files])
    RDLogger.DisableLog("rdApp.*")
    silent = said = refused = 0
    for (name, _, _), answer in zip(files, answers):
        if "error" in answer:
            continue
        if "smilesError" in answer:
            refused += 1
            show(f"export refused, {name}: {answer['smilesError']}")
            continue
        run = subprocess.run([TOOL, "write-molfile", "drawing"], input=answer["document"].encode(), capture_output=True)
        shown = configurations(Chem.MolFromMolBlock(run.stdout.decode(), removeHs=False)) if run.returncode == 0 else None
        written = configurations(Chem.MolFromSmiles(answer["smiles"]))
        if shown is None or written is None or written >= shown:
            continue
        if len(answer.get("leftOut", [])) >= shown - written:
            said += 1
        else:
            silent += 1
            show(f"configuration left out, {name}: {answer['smiles']} ({written} of {shown})")
    RDLogger.EnableLog("rdApp.warning")
    print(f"SMILES export of configured drawings: {len(files)}; without a configuration the drawing shows "
          f"silently {silent}, named in the notice {said}; refused {refused}")
# Aromatic macrocycles, in the Kekulé form PubChem gives and in RDKit's
# aromatic form: none of their double bonds has a geometry.
KEKULE_MACROCYCLES = {
    "porphine": "C1=CC2=NC1=CC3=CC=C(N3)C=C4C=CC(=N4)C=C5C=CC(=C2)N5",
    "tetraphenylporphyrin": "C1=CC=C(C=C1)C2=C3C=CC(=C(C4=NC(=C(C5=CC=C(N5)C(=C6C=CC2=N6)C7=CC=CC=C7)"
                            "C8=CC=CC=C8)C=C4)C9=CC=CC=C9)N3",
    "protoporphyrin IX": "CC1=C(C2=CC3=C(C(=C(N3)C=C4C(=C(C(=N4)C=C5C(=C(C(=N5)C=C1N2)C=C)C)C=C)C)C)CCC(=O)O)CCC(=O)O",
    "phthalocyanine": "C1=CC=C2C(=C1)C3=NC4=C5C=CC=CC5=C(N4)N=C6C7=CC=CC=C7C(=N6)N=C8C9=CC=CC=C9C(=NC2=N3)N8",
    "temoporfin": "C1CC2=NC1=C(C3=CC=C(N3)C(=C4C=CC(=N4)C(=C5C=CC(=C2C6=CC(=CC=C6)O)N5)C7=CC(=CC=C7)O)"
                  "C8=CC(=CC=C8)O)C9=CC(=CC=C9)O",
    "[18]annulene": "C1=CC=CC=CC=CC=CC=CC=CC=CC=C1",
}


# Drawings that Clean Up once changed: an oxime left open beside a centre
# marked on its hydrogen (the library's wedge went onto the wavy bond), and an
# E,E ring diene whose geometry only its hydrogens gave; each also written in
# random atom orders.
CLEAN_UP_CASES = [r"[H][C@]1(CCSC1(C)C)C(O)=NO", r"[H]\C1=C(\[H])/C(/[H])=C([H])/CCCCCCCC1"]


def molfile_of(document):
    run = subprocess.run([TOOL, "write-molfile", "drawing"], input=document.encode(), capture_output=True)
    return run.stdout.decode() if run.returncode == 0 else None


def wavy_count(document):
    return sum(b["stereo"] == "wavy" for b in json.loads(document)["document"]["bonds"].values())


def open_and_stated(molecules):
    """Wavy bonds on double bonds that RDKit perceives as having no geometry,
    over SMILES read in, and Clean Up that changes a configuration or a double
    bond left open (wavy), each judged by RDKit's reading of our Molfiles."""
    RDLogger.DisableLog("rdApp.*")
    macro = []
    for name, text in KEKULE_MACROCYCLES.items():
        macro += [(f"{name}, Kekulé", text), (f"{name}, aromatic", Chem.MolToSmiles(Chem.MolFromSmiles(text)))]
    sets = {
        "real molecules": [(name, Chem.MolToSmiles(mol)) for name, mol in molecules],
        "aromatic macrocycles": macro,
        "as written": [(source, text) for source, text in written_forms(molecules)]
                      + [(name, text) for name, text, _ in cml_molecules()],
    }
    params = Chem.SmilesParserParams()
    params.removeHs = False
    sets["drawings Clean Up once changed"] = [
        ("", text) for smiles in CLEAN_UP_CASES
        for text in [smiles] + list(Chem.MolToRandomSmilesVect(Chem.MolFromSmiles(smiles, params), 4, randomSeed=5))]
    documents = {}
    for title, cases in sets.items():
        answers = page_open([{"name": f"s{i}.smi", "text": text + "\n"} for i, (_, text) in enumerate(cases)])
        wavy = idle = 0
        documents[title] = []
        for (name, text), answer in zip(cases, answers):
            if "error" in answer:
                continue
            documents[title].append(answer["document"])
            block = molfile_of(answer["document"])
            if not block:
                continue
            at_double, not_stereo = idle_wavy_bonds(block)
            wavy += at_double
            idle += not_stereo
            if not_stereo:
                show(f"wavy bond on a bond that is not stereogenic: {name}: {text}")
        print(f"wavy bonds on bonds that are not stereogenic, {title} ({len(cases)} SMILES): "
              f"{idle} of {wavy} wavy bonds at double bonds")

    # Clean Up: RDKit's drawings (wedges) of the real molecules, the drawings
    # their SMILES open as (wavy bonds where a geometry is left open), RDKit's
    # drawings with every hydrogen drawn, and the drawings of the as-written SMILES.
    stated = [m for m in molecules if has_stereo(m[1])
              or any(x.type == Chem.StereoType.Bond_Double for x in Chem.FindPotentialStereo(m[1]))]
    drawings = {
        "RDKit's drawings": [("d.mol", Chem.MolToMolBlock(mol)) for _, mol in stated],
        "read from SMILES": [("d.quorix", text) for text in documents["real molecules"]],
        "every hydrogen drawn": [("d.mol", with_drawn_hydrogens(mol)) for _, mol in stated],
        "as written": [("d.quorix", text) for text in documents["as written"]],
        "drawings Clean Up once changed": [("d.quorix", text) for text in documents["drawings Clean Up once changed"]],
    }
    for title, files in drawings.items():
        changed = dropped = refused = 0
        results = clean_up_files([{"name": name, "text": text} for name, text in files])
        for before, after, notice in results:
            refused += "stays as drawn" in notice or "stay as drawn" in notice
            lost = max(0, wavy_count(before) - wavy_count(after))
            dropped += lost
            if lost or drawn_as(before) != drawn_as(after):
                changed += 1
                show(f"Clean Up changed {drawn_as(before)} into {drawn_as(after)} ({notice})")
        print(f"Clean Up changes, {title}: {len(files)} drawings; a configuration or an open double bond "
              f"changed {changed} (wavy bonds dropped {dropped}); left as drawn and said {refused}")
def radicals_of(mol):
    """The unpaired electrons of each element in a molecule: {element: count}."""
    out = {}
    for atom in mol.GetAtoms() if mol is not None else []:
        if atom.GetNumRadicalElectrons():
            out[atom.GetSymbol()] = out.get(atom.GetSymbol(), 0) + atom.GetNumRadicalElectrons()
    return out


def stated_radicals(text):
    """RDKit's radical electrons of a SMILES as written, by element (None when it refuses the text)."""
    mol = Chem.MolFromSmiles(text, sanitize=False)
    if mol is None:
        return None
    mol.UpdatePropertyCache(strict=False)
    Chem.AssignRadicals(mol)
    return radicals_of(mol)


def unstated_radicals(molecules, count):
    """SMILES opened as files whose drawing has unpaired electrons the text
    does not state (RDKit's reading of the text as written is the judge):
    the real SMILES, the chemical-structures collection, the aromatic
    macrocycles, and the molecules as other programs write them."""
    real = [text for _, text in real_smiles(limit=count)]
    groups = [("real SMILES", real), ("real SMILES cut short", truncations(real)),
              ("chemical-structures collection (Open Babel)", [text for _, text, _ in cml_molecules()]),
              ("aromatic macrocycles", list(MACROCYCLES.values())),
              ("as other programs write them", [text for _, text in written_forms(molecules)])]
    total = 0
    for title, texts in groups:
        answers = page_open([{"name": f"r{i}.smi", "text": text + "\n"} for i, text in enumerate(texts)])
        unstated = refused = other = 0
        for text, answer in zip(texts, answers):
            want = stated_radicals(text)
            if "error" in answer:
                refused += want is not None
                continue
            run = subprocess.run([TOOL, "write-molfile", "drawing"], input=answer["document"].encode(),
                                 capture_output=True)
            block = run.stdout.decode() if run.returncode == 0 else ""
            # Read without sanitizing: a drawing with a valence warning keeps its radicals.
            got = radicals_of(Chem.MolFromMolBlock(block, sanitize=False) if block else None)
            if any(n > (want or {}).get(el, 0) for el, n in got.items()):
                unstated += 1
                show(f"unstated radicals: {text} drawn with {got}, the text states {want}")
            # A bracket atom's hydrogens added, or its radical lost: another molecule.
            if want and molfile_as_written(block) != smiles_as_written(text):
                other += 1
                show(f"radicals read otherwise: {text} drawn as {molfile_as_written(block)}")
        total += unstated
        print(f"unstated radicals, {title}: {len(texts)} SMILES; drawn with radicals the text does not state "
              f"{unstated}, texts with radicals read as another molecule {other}, refused {refused}")
    print(f"unstated radicals: {total}")


if __name__ == "__main__":
    main()
