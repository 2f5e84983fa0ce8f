#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/label_tables.h"

// Atom labels read as a row of display tokens: what the label drawing lays
// out, what the formula analysis adds up, and what typing on an atom asks
// ("is this label one element with its hydrogens?"). The grammar shares the
// vocabulary of label_tables.h but keeps bond signs as tokens, knows no
// formula groups and never skips a dash.
namespace quorix::chemistry {

/// One display token of a label.
struct LabelToken {
  std::string text;  ///< what is drawn: "C", "Et", "t-Bu", "R'", "(CH3)", "≡"
  int count = 1;     ///< the number written after it
  /// Composition of one copy; empty for a bond sign; nothing when it cannot
  /// be told (generics, unknown prefixed names, parentheses holding those).
  std::optional<ElementCounts> counts;
  /// A leading "R" with digits: the count is a superscript and multiplies nothing.
  bool superCount = false;
};

/// A label read for display and counting.
struct LabelFormula {
  std::vector<LabelToken> tokens;
  int charge = 0;                       ///< +1, -1 or 0, from a trailing sign
  std::optional<ElementCounts> counts;  ///< the whole label's composition, charge aside
};

/// The display tokens of a label, or nullptr for an empty or unreadable label.
/// Answers are cached by the exact text: the same text gets the same record
/// while it stays in the cache.
std::shared_ptr<const LabelFormula> parseLabelFormula(std::string_view label);

/// The element a label stands for when it is one element atom with at most
/// one hydrogen token ("OH" and "NH2" give "O" and "N"; "H2" gives "H").
std::optional<std::string> labelElement(std::string_view label);

struct LabelTokenRead {
  std::vector<LabelToken> tokens;
  std::size_t next;  ///< the end, or the ")" that closes a nested call
};

/// Splits a label (trailing charge removed) into display tokens from `start`;
/// nothing when it cannot be read.
std::optional<LabelTokenRead> tokenizeLabelFormula(std::string_view text, std::size_t start,
                                                   bool nested);

struct FormulaCountRead {
  int count;
  std::size_t next;
  bool had;  ///< digits were present
  bool operator==(const FormulaCountRead&) const = default;
};

/// `readCount` that also tells whether digits were present; nothing when the
/// number exceeds `kMaxLabelCount`.
std::optional<FormulaCountRead> readFormulaCount(std::string_view text, std::size_t pos);

/// Adds `counts` times `multiplier` into `total`.
void addCounts(ElementCounts& total, const ElementCounts& counts, double multiplier);

/// Number of labels held by the display-token cache.
std::size_t labelFormulaCacheSize();

/// Empties the display-token cache.
void clearLabelFormulaCache();

}  // namespace quorix::chemistry
