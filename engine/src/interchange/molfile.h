#pragma once

// MDL Molfiles in the V2000 connection-table format: the one way structures
// leave the editor as chemistry, and the way they come back from other
// programs and from the cheminformatics library.
//
// The writer puts one drawn bond at 1.5 Molfile units with y pointing up, the
// leftmost atom at x 0 and the lowest at y 0; charges, isotopes and radicals
// go in "M  CHG", "M  ISO" and "M  RAD" lines; atoms without an element are
// written as "R". The reader never trusts its input: counts that do not match
// the lines are refused, numbers are clamped to the document's ranges, and
// bad bond lines are skipped.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/document.h"

namespace quorix::interchange {

/// Molfile units per drawn bond length.
inline constexpr double kMolfileBondLength = 1.5;

/// The second header line: the product word and the dimension code.
extern const std::string_view kMolfileProgramLine;

/// The most atoms, and the most bonds, a V2000 file can count.
inline constexpr std::size_t kMaxMolfileCount = 999;

struct MolfileOptions {
  std::string name;                             // first header line
  bool mapAtoms = false;                        // write each atom's line number as its map number
  std::unordered_set<std::string> unspecified;  // double bonds written as either cis or trans
};

struct MolfileWrite {
  std::string text;
  std::vector<std::string> order;  // the atom on line i (from 1) is order[i - 1]
  int placeholders = 0;            // atoms written as "R"
};

/// A written Molfile, or the reason it cannot be written.
struct MolfileWriteResult {
  std::optional<MolfileWrite> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

/// Writes every atom of the document, in its order, and the bonds among them.
MolfileWriteResult writeMolfile(const model::Document& doc, const MolfileOptions& options = {});

/// Writes the named atoms in the order given (unknown identifiers skipped) and
/// the document's bonds whose two atoms are both written.
MolfileWriteResult writeMolfile(const model::Document& doc, const std::vector<std::string>& atomIds,
                                const MolfileOptions& options = {});

/// What the reader answers: atoms "m1", "m2"... in Molfile units with y
/// pointing down, bonds "mb1"... by their line, the name, the map numbers
/// above 0 and whether any bond was aromatic (type 4).
struct MolfileRead {
  model::Fragment fragment;
  std::string name;
  std::map<std::string, int> maps;
  bool aromatic = false;
  bool depth = false;  // some atom's z coordinate is not zero
  int unopened = 0;    // "either" double bonds no wavy bond could leave open
};

struct MolfileReadResult {
  std::optional<MolfileRead> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

/// Reads a V2000 Molfile (or the first record of an SD file).
MolfileReadResult readMolfile(std::string_view text);

/// What an atom symbol of a Molfile stands for: an element, a hydrogen
/// isotope ("D", "T"), or a carbon carrying a label: the placeholder "R" for
/// "R" and "R#", the placeholder "X" for "*", "A", "Q" and "L" (any atom, an
/// atom list), and the symbol itself for any other text ("Pol").
struct MolfileSymbol {
  std::string el = "C";
  std::optional<std::string> label;
  std::optional<int> isotope;
};
MolfileSymbol readMolfileSymbol(std::string_view symbol);

/// True when one of the first five lines ends with "V3000" (white space may follow).
bool isV3000(std::string_view text);

/// True when "V2000" or "V3000" occurs in the first 600 UTF-16 units and the
/// text holds an "M", white space and "END" in a row.
bool looksLikeMolfile(std::string_view text);

/// The whole number at the start of the trimmed field, or 0 when there is none.
std::int64_t parseIntOrZero(std::string_view field);

}  // namespace quorix::interchange
