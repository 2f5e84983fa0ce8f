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
  double-bond marks;
- those of the drawings whose SMILES has a double-bond geometry, with a wavy
  bond put on a carbon of each double bond outside rings: SMILES that RDKit reads as another molecule than our
  Molfile of the drawing (where the wavy bond leaves the geometry open);
- sheets of fused rings 20 to 140 atoms wide: SMILES that RDKit cannot read
  back whole, and SMILES refused;
- SMILES opened as files (a table of malformed texts beside well-formed
  neighbours, the real SMILES, and each real SMILES cut short at a fixed
  random point): malformed SMILES (those RDKit refuses) read as a molecule,
  and well-formed ones refused.
"""
import json
import logging
import os
import sys

from rdkit import Chem, RDLogger, rdBase
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../engine/tests/interop"))
from page_files import (ROOT, SMILES_TABLE, canonical, drawn, page_open, real_molecules, real_smiles,  # noqa: E402
                        smiles_verdicts, tautomer, truncations, without_either)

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
        want = Chem.MolFromMolBlock(without_either(Chem.MolToMolBlock(mol)))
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

    geometry = [answer for answer in answers if "/" in answer.get("smiles", "") or "\\" in answer.get("smiles", "")]
    wavy = [with_wavy_bonds(answer["document"]) for answer in geometry]
    wavy = [text for text in wavy if text]
    answers = page_open([{"name": f"wavy{i}.quorix", "text": text} for i, text in enumerate(wavy)])
    differ = sum(canonical(Chem.MolFromSmiles(answer.get("smiles", ""))) != canonical(drawn(TOOL, answer["document"]))
                 for answer in answers)
    print(f"wavy bonds on double bonds: {len(wavy)} drawings; SMILES read by RDKit as another molecule {differ}")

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


if __name__ == "__main__":
    main()
