#pragma once

// The molecular formula of a set of atoms: explicit atoms with their
// isotopes, implicit hydrogens, the element counts of atom labels, repeat
// units with a numeric count multiplied out and those with a symbolic count
// ("n") written as bracketed sub-formulas; in Hill order, with average and
// exact masses and the elemental composition.
//
// Counts are doubles: nested repeat counts of up to 999,999 each multiply
// far beyond 32 bits.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/ids.h"

namespace quorix::model {

struct FormulaPart {
  std::string el;
  std::optional<int> isotope;  // mass number; absent for the natural element
  double n = 0;
  bool operator==(const FormulaPart&) const = default;
};

/// The key of a part: the mass number (or nothing), "|" and the symbol.
std::string formulaPartKey(std::string_view el, std::optional<int> isotope);

/// Adds up parts and a charge.
class FormulaCounter {
 public:
  /// Adds n of the element (with its isotope); 0 does nothing.
  void add(std::string_view el, double n, std::optional<int> isotope = std::nullopt);
  /// The parts with n > 0, in Hill order.
  std::vector<FormulaPart> parts() const;
  double charge = 0;

 private:
  // One per element and isotope, in the order first added: a formula has few.
  std::vector<FormulaPart> counted_;
};

struct FormulaMasses {
  double weight = 0;            // g/mol
  std::optional<double> exact;  // monoisotopic, less the charge's electrons
  std::map<std::string, double> byElement;
};

/// Average and exact masses of the parts; the exact mass is nothing when an
/// element has no monoisotopic mass.
FormulaMasses formulaMasses(const std::vector<FormulaPart>& parts, double charge);

/// Carbon, then hydrogen, then the rest alphabetically (all alphabetically
/// without carbon); the natural element before its isotopes.
std::vector<FormulaPart> hillOrder(std::vector<FormulaPart> parts);

/// "" for 0, else the size when above 1 and "+" or the minus sign U+2212.
std::string chargeText(double charge);

/// The parts as text ("C2H5[13C]") followed by the charge text.
std::string formulaText(const std::vector<FormulaPart>& parts, double charge);

struct ElementShare {
  std::string el;
  double percent = 0;
  bool operator==(const ElementShare&) const = default;
};

/// The formula of one repeat unit with a symbolic count.
struct RepeatFormula {
  std::string label;  // the count text ("n")
  std::vector<FormulaPart> parts;
  double charge = 0;
  double weight = 0;
  std::optional<double> exact;
  std::string text;
};

struct FormulaAnalysis {
  std::vector<FormulaPart> parts;  // outside symbolic repeat units
  std::string text;
  double charge = 0;
  double weight = 0;
  std::optional<double> exact;
  std::vector<ElementShare> composition;
  double atomCount = 0;   // atoms counted, times their numeric repeat factor
  double heavyAtoms = 0;  // the same without hydrogens (a labelled atom counts one)
  bool partial = false;   // some atom could not be counted
  std::vector<RepeatFormula> repeats;
  bool multiplied = false;  // some atom lies in a numeric unit other than 1
};

/// The formula of the given atoms (every atom when none are given), or
/// nothing when no atom was counted.
std::optional<FormulaAnalysis> analyzeFormula(const Document& doc,
                                              const std::optional<IdList>& atomIds = std::nullopt);

/// The formula of atoms counted apart, added up: the same as counting them
/// together when none lies in a repeat unit (none of the formulas has
/// repeats or is multiplied). Nothing when no atom was counted.
std::optional<FormulaAnalysis> sumFormulas(const std::vector<const FormulaAnalysis*>& formulas);

}  // namespace quorix::model
