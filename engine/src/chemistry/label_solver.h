#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The label solver: decides whether a free atom label (CO2Et, N(CH3)2, NH3+,
// OTBS) describes a definite structure that fits the bonds of its atom, and
// which. A bounded depth-first walk over the ways the label's items can be
// chained, followed by a completion of bond orders checked against the
// valence rules. Answers are cached by label text and bond orders.
namespace quorix::chemistry {

/// One atom of a solved label: an element, or "*" with the generic's text.
struct LabelAtom {
  std::string el;
  int charge = 0;
  std::optional<std::string> label;  ///< the generic with its primes ("R'"), for "*" atoms
  bool operator==(const LabelAtom&) const = default;
};

struct LabelBond {
  int a;
  int b;
  int order;  ///< 1, 2 or 3
  bool operator==(const LabelBond&) const = default;
};

/// The structure a label stands for; atom 0 takes every bond of the labelled
/// atom. Hydrogens written in the label are the atoms' implicit hydrogens.
struct LabelStructure {
  std::vector<LabelAtom> atoms;
  std::vector<LabelBond> bonds;
};

/// Steps of the walk allowed for one solve.
inline constexpr int kLabelSolveSteps = 20000;

/// Work allowed to one solve besides the walk's steps: each bond order tried
/// by a completion, each node or edge a completion sets up or checks, and each
/// atom tried as the next item's partner costs one unit.
inline constexpr long kLabelWorkBudget = 500000;

/// The deepest the walk may go (items, copies and parentheses along one path).
inline constexpr int kLabelSearchDepth = 600;

/// Solves a label for an atom whose bonds have `bondOrders` (in the order of
/// the atom's neighbour list; empty for an atom without bonds). nullptr when
/// the label cannot be read as a structure that fits, or the search runs out
/// of its budget. Equal arguments get the same record while it is cached.
std::shared_ptr<const LabelStructure> solveLabel(std::string_view label,
                                                 const std::vector<int>& bondOrders);

/// Number of answers held by the solver's cache.
std::size_t labelSolutionCacheSize();

/// Empties the solver's cache.
void clearLabelSolutionCache();

}  // namespace quorix::chemistry
