#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Everything the editor knows about single elements: the periodic table with
// names and masses, isotope masses, the valence rules that give implicit
// hydrogens and valence errors, the symbol colours of both themes, and each
// element's cell and family in the periodic-table picker. Pure data and pure
// functions; the tables are built once on first use.
namespace quorix::chemistry {

/// One element of the periodic table.
struct Element {
  int z;                       ///< atomic number, 1 to 118
  std::string_view symbol;     ///< "H", "Cl", ... (first letter upper case)
  std::string_view name;       ///< English name ("Aluminium", "Caesium", "Sulfur")
  double weight;               ///< standard atomic weight (g/mol), or a mass number
  std::optional<double> mono;  ///< mass of the most abundant isotope (u), when known
};

inline constexpr int kElementCount = 118;

/// Mass of the electron (u); an exact mass loses one per unit of positive charge.
inline constexpr double electronMass = 0.00054857991;

/// The 118 elements in atomic-number order.
const std::array<Element, kElementCount>& elementTable();

/// The element with exactly this symbol (letter case included), or nullptr.
const Element* elementBySymbol(std::string_view symbol);

/// True when the text is exactly one of the 118 symbols ("Cl" yes, "CL" no).
bool isElement(std::string_view symbol);

/// Normalises typed text ("cl", " br ") to an element symbol, or nothing.
std::optional<std::string> parseElementSymbol(std::string_view text);

/// Exact mass of an isotope ("13C"); the mass number itself when not tabulated.
double isotopeMass(std::string_view symbol, int massNumber);

/// A cell of the periodic-table picker: rows 1-7 are the periods, 8 and 9 the
/// lanthanide and actinide rows; columns 1 to 18.
struct PeriodicPosition {
  int row;
  int col;
  bool operator==(const PeriodicPosition&) const = default;
};

/// The picker cell of an element; row 1, column 1 for an unknown atomic number.
PeriodicPosition periodicPosition(int z);

/// The element's family: "nonmetal", "noble", "alkali", "alkaline",
/// "metalloid", "halogen", "lanthanide", "actinide", "post" or "transition".
std::string_view elementCategory(int z);

/// How a formal charge moves the valences of a rule.
enum class ValenceShift {
  Plus,   ///< the charge is added (N, O, S, ...: N+ is tetravalent)
  Minus,  ///< the charge is subtracted (B: B- is tetravalent)
  Abs,    ///< its absolute value is subtracted (C: C+ and C- are trivalent)
};

/// The valences an element may show without an error (`allowed`) and those
/// that implicit hydrogens fill up to (`fill`, ascending).
struct ValenceRule {
  std::string_view element;
  std::array<int, 4> allowed;
  int allowedCount;
  std::array<int, 3> fill;
  int fillCount;
  ValenceShift shift;
};

/// The valence rule of an element, or nullptr for the elements without one.
const ValenceRule* valenceRule(std::string_view el);

/// A valence moved by a formal charge as the rule's shift says.
int shiftValence(int valence, int charge, ValenceShift shift);

/// Implicit hydrogens of an atom and whether it shows a valence error.
struct ImplicitHydrogens {
  int hydrogens;
  bool error;
  bool operator==(const ImplicitHydrogens&) const = default;
};

/// Implicit hydrogens and valence error of an atom of element `el` with a
/// formal charge, the valence units its radical takes (0, 1 or 2) and the sum
/// of its bond orders; {0, false} for elements without a valence rule.
ImplicitHydrogens implicitHydrogens(std::string_view el, int charge, int radical, int bondSum);

/// `implicitHydrogens` with the element's rule already looked up (nullptr for
/// an element without one), for callers that ask many times.
ImplicitHydrogens implicitHydrogens(const ValenceRule* rule, int charge, int radical, int bondSum);

/// The symbol colour of an element on the dark or light theme ("#67DB8E"), or
/// nothing when the element is drawn in the theme's ink.
std::optional<std::string_view> elementColor(std::string_view symbol, bool dark);

}  // namespace quorix::chemistry
