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
  double-bond marks.
"""
import io
import os
import sys
from contextlib import redirect_stderr

from rdkit import Chem, RDLogger
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../engine/tests/interop"))
from page_files import ROOT, canonical, drawn, page_open, real_molecules, tautomer, without_either  # noqa: E402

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
    RDLogger.EnableLog("rdApp.*")
    for (name, _), answer in zip(molecules, answers):
        if "error" in answer or "smilesError" in answer:
            failed += 1
            continue
        log = io.StringIO()
        with redirect_stderr(log):
            Chem.WrapLogs()
            read = Chem.MolFromSmiles(answer["smiles"])
        conflicts += "Conflicting single bond directions" in log.getvalue()
        differ += canonical(read) != canonical(drawn(TOOL, answer["document"]))
    print(f"SMILES export: {len(molecules)} molecules; refused {failed}, read by RDKit as another molecule "
          f"{differ}, with contradictory double-bond marks {conflicts}")


if __name__ == "__main__":
    main()
