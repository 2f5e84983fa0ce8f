#pragma once

// Atom labels as structures: which labels can be read as a structure, which
// are placeholders and which cannot be read, and the expansion of readable
// labels into real atoms and bonds fanned out around the labelled atom.
//
// The Expand Labels command then asks the cheminformatics library for a
// cleaner layout of the new atoms; that step is asynchronous and lives in the
// page. What the engine computes before it (the molecules to lay out, and
// which of their atoms stay where they are) and after it (fitting the
// library's coordinates onto the drawing, and the edit that moves the new
// atoms) is here.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chemistry/label_solver.h"
#include "model/atom_graph.h"
#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"

namespace quorix::model {

/// The structure the atom's label stands for, given the orders of the atom's
/// bonds; nothing for an atom without a label or a label that cannot be read.
std::shared_ptr<const chemistry::LabelStructure> labelStructure(const Document& doc,
                                                                std::string_view atomId);

/// True for a generic placeholder ("R", "R1", "X", "R′", "R1'"): after trimming,
/// removing trailing primes and then trailing digits, one of the generic labels.
bool isPlaceholderLabel(std::string_view label);

struct LabelClasses {
  std::vector<std::string> placeholders;  // each text once, first-seen order
  std::vector<std::string> unread;
};

/// The labels of the given atoms (all when none) that cannot be expanded,
/// sorted into placeholders and labels that cannot be read.
LabelClasses classifyLabels(const Document& doc,
                            const std::optional<IdList>& atomIds = std::nullopt);

struct LabelExpansion {
  DocumentPtr doc;
  IdList atoms;  // the atoms given (or all) that exist, then every new atom
  std::vector<std::pair<std::string, IdList>> added;  // labelled atom -> its new atoms
  std::vector<std::string> kept;  // labels that could not be expanded, each once
  IdSet unspecified;              // the new double bonds (no cis or trans meant)
};

/// Replaces the readable labels of the given atoms (all when none) by the
/// atoms and bonds they stand for, fanned out from the labelled atom.
LabelExpansion expandLabels(const DocumentPtr& doc,
                            const std::optional<IdList>& atomIds = std::nullopt);

// --- The library's layout of an expansion -------------------------------------

/// One molecule of an expansion to hand to the library: its atoms (breadth
/// first from a formerly labelled atom) and which of them are new. The others
/// keep their coordinates.
struct ExpansionMolecule {
  IdList atoms;
  IdSet fresh;
};

/// The molecules holding the expansion's new atoms, each once.
std::vector<ExpansionMolecule> expansionMolecules(const LabelExpansion& expansion);

/// An atom as the library laid it out (its y growing downward, as in the
/// drawing), and where the drawing has it.
struct LaidOutAtom {
  std::string id;
  std::optional<Point> library;  // nothing when the library lost the atom
  Point drawing;
};

/// Fits the library's layout of one molecule onto the drawing: scaled (by the
/// kept atoms' spread, else to the bond length) and moved so that the first
/// kept atom stays put, never turned. Answers the new atoms' places, or nothing
/// when an atom is missing, nothing is kept, or a kept atom would move by 5 %
/// of a bond length or more.
std::optional<std::vector<std::pair<std::string, Point>>> fitExpandedMolecule(
    const ExpansionMolecule& molecule, const std::vector<LaidOutAtom>& atoms, double bondLength,
    double libraryBondLength);

/// The expansion with its new atoms moved to the fitted places, in one edit.
LabelExpansion applyExpansionLayout(const LabelExpansion& expansion,
                                    const std::vector<std::pair<std::string, Point>>& places);

}  // namespace quorix::model
