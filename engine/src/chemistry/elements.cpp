/*
 * Answers questions about single elements from constant tables of names, weights, masses, valences
 * and colours. The element table is joined from two of them on the first request, and the symbol
 * index is then built as pointers into that finished table, so looking up a symbol triggers both
 * steps in the right order. Isotope masses, valence rules and colours are short lists scanned
 * directly at each call. Picker cells and families are computed from the atomic number alone.
 * Hydrogen counting takes an element's rule, shifts its valences by the charge and compares them
 * with the valence units in use.
 */
#include "chemistry/elements.h"

#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "base/text.h"

namespace quorix::chemistry {
namespace {

// A row carries no atomic number: its position supplies it, so rows must stay in atomic-number
// order with none left out. Inserting or swapping rows would renumber elements and move their
// picker cells and families.
struct ElementRow {
  std::string_view symbol;
  std::string_view name;
  double weight;
};

// IUPAC standard atomic weights, the conventional value where IUPAC gives an
// interval, a few abridged; elements without a standard weight carry the mass
// number of their best-known isotope.
constexpr ElementRow kElementRows[kElementCount] = {
    {"H", "Hydrogen", 1.008},
    {"He", "Helium", 4.0026},
    {"Li", "Lithium", 6.94},
    {"Be", "Beryllium", 9.0122},
    {"B", "Boron", 10.81},
    {"C", "Carbon", 12.011},
    {"N", "Nitrogen", 14.007},
    {"O", "Oxygen", 15.999},
    {"F", "Fluorine", 18.998403},
    {"Ne", "Neon", 20.18},
    {"Na", "Sodium", 22.989769},
    {"Mg", "Magnesium", 24.305},
    {"Al", "Aluminium", 26.981538},
    {"Si", "Silicon", 28.085},
    {"P", "Phosphorus", 30.973762},
    {"S", "Sulfur", 32.06},
    {"Cl", "Chlorine", 35.45},
    {"Ar", "Argon", 39.95},
    {"K", "Potassium", 39.0983},
    {"Ca", "Calcium", 40.078},
    {"Sc", "Scandium", 44.955907},
    {"Ti", "Titanium", 47.867},
    {"V", "Vanadium", 50.9415},
    {"Cr", "Chromium", 51.9961},
    {"Mn", "Manganese", 54.938043},
    {"Fe", "Iron", 55.845},
    {"Co", "Cobalt", 58.933194},
    {"Ni", "Nickel", 58.6934},
    {"Cu", "Copper", 63.546},
    {"Zn", "Zinc", 65.38},
    {"Ga", "Gallium", 69.723},
    {"Ge", "Germanium", 72.63},
    {"As", "Arsenic", 74.921595},
    {"Se", "Selenium", 78.971},
    {"Br", "Bromine", 79.904},
    {"Kr", "Krypton", 83.798},
    {"Rb", "Rubidium", 85.4678},
    {"Sr", "Strontium", 87.62},
    {"Y", "Yttrium", 88.905838},
    {"Zr", "Zirconium", 91.224},
    {"Nb", "Niobium", 92.90637},
    {"Mo", "Molybdenum", 95.95},
    {"Tc", "Technetium", 97},
    {"Ru", "Ruthenium", 101.07},
    {"Rh", "Rhodium", 102.90549},
    {"Pd", "Palladium", 106.42},
    {"Ag", "Silver", 107.8682},
    {"Cd", "Cadmium", 112.414},
    {"In", "Indium", 114.818},
    {"Sn", "Tin", 118.71},
    {"Sb", "Antimony", 121.76},
    {"Te", "Tellurium", 127.6},
    {"I", "Iodine", 126.90447},
    {"Xe", "Xenon", 131.293},
    {"Cs", "Caesium", 132.90545},
    {"Ba", "Barium", 137.327},
    {"La", "Lanthanum", 138.90547},
    {"Ce", "Cerium", 140.116},
    {"Pr", "Praseodymium", 140.90766},
    {"Nd", "Neodymium", 144.242},
    {"Pm", "Promethium", 145},
    {"Sm", "Samarium", 150.36},
    {"Eu", "Europium", 151.964},
    {"Gd", "Gadolinium", 157.25},
    {"Tb", "Terbium", 158.925354},
    {"Dy", "Dysprosium", 162.5},
    {"Ho", "Holmium", 164.930329},
    {"Er", "Erbium", 167.259},
    {"Tm", "Thulium", 168.934219},
    {"Yb", "Ytterbium", 173.045},
    {"Lu", "Lutetium", 174.9668},
    {"Hf", "Hafnium", 178.486},
    {"Ta", "Tantalum", 180.94788},
    {"W", "Tungsten", 183.84},
    {"Re", "Rhenium", 186.207},
    {"Os", "Osmium", 190.23},
    {"Ir", "Iridium", 192.217},
    {"Pt", "Platinum", 195.084},
    {"Au", "Gold", 196.96657},
    {"Hg", "Mercury", 200.592},
    {"Tl", "Thallium", 204.38},
    {"Pb", "Lead", 207.2},
    {"Bi", "Bismuth", 208.9804},
    {"Po", "Polonium", 209},
    {"At", "Astatine", 210},
    {"Rn", "Radon", 222},
    {"Fr", "Francium", 223},
    {"Ra", "Radium", 226},
    {"Ac", "Actinium", 227},
    {"Th", "Thorium", 232.0377},
    {"Pa", "Protactinium", 231.03588},
    {"U", "Uranium", 238.02891},
    {"Np", "Neptunium", 237},
    {"Pu", "Plutonium", 244},
    {"Am", "Americium", 243},
    {"Cm", "Curium", 247},
    {"Bk", "Berkelium", 247},
    {"Cf", "Californium", 251},
    {"Es", "Einsteinium", 252},
    {"Fm", "Fermium", 257},
    {"Md", "Mendelevium", 258},
    {"No", "Nobelium", 259},
    {"Lr", "Lawrencium", 266},
    {"Rf", "Rutherfordium", 267},
    {"Db", "Dubnium", 268},
    {"Sg", "Seaborgium", 269},
    {"Bh", "Bohrium", 270},
    {"Hs", "Hassium", 277},
    {"Mt", "Meitnerium", 278},
    {"Ds", "Darmstadtium", 281},
    {"Rg", "Roentgenium", 282},
    {"Cn", "Copernicium", 285},
    {"Nh", "Nihonium", 286},
    {"Fl", "Flerovium", 289},
    {"Mc", "Moscovium", 290},
    {"Lv", "Livermorium", 293},
    {"Ts", "Tennessine", 294},
    {"Og", "Oganesson", 294},
};

// Kept apart from the element rows because not every element has such a mass. Rows are joined by
// symbol, so their order is free, but a symbol that matches no element row is silently ignored.
struct MassRow {
  std::string_view symbol;
  double mass;
};

// Mass of the most abundant isotope of every element that has a stable one
// (hydrogen to bismuth, less technetium and promethium), so that the formula
// analysis reports an exact mass for any compound of stable elements.
constexpr MassRow kMonoisotopicMasses[] = {
    {"H", 1.00782503},   {"He", 4.00260325}, {"Li", 7.01600455}, {"Be", 9.0121822},
    {"B", 11.0093054},   {"C", 12},          {"N", 14.003074},   {"O", 15.9949146},
    {"F", 18.9984032},   {"Ne", 19.9924402}, {"Na", 22.9897693}, {"Mg", 23.9850417},
    {"Al", 26.9815386},  {"Si", 27.9769265}, {"P", 30.973762},   {"S", 31.9720712},
    {"Cl", 34.9688527},  {"Ar", 39.9623831}, {"K", 38.9637065},  {"Ca", 39.962591},
    {"Sc", 44.9559119},  {"Ti", 47.9479463}, {"V", 50.9439595},  {"Cr", 51.9405075},
    {"Mn", 54.9380451},  {"Fe", 55.9349375}, {"Co", 58.933195},  {"Ni", 57.9353429},
    {"Cu", 62.9295975},  {"Zn", 63.9291422}, {"Ga", 68.9255736}, {"Ge", 73.9211778},
    {"As", 74.9215965},  {"Se", 79.9165213}, {"Br", 78.9183371}, {"Kr", 83.911507},
    {"Rb", 84.9117897},  {"Sr", 87.9056121}, {"Y", 88.9058483},  {"Zr", 89.9047044},
    {"Nb", 92.9063781},  {"Mo", 97.9054082}, {"Ru", 101.904349}, {"Rh", 102.905504},
    {"Pd", 105.903486},  {"Ag", 106.905097}, {"Cd", 113.903358}, {"In", 114.903878},
    {"Sn", 119.902195},  {"Sb", 120.903816}, {"Te", 129.906224}, {"I", 126.904473},
    {"Xe", 131.904154},  {"Cs", 132.905452}, {"Ba", 137.905247}, {"La", 138.9063533},
    {"Ce", 139.9054387}, {"Pr", 140.9076528}, {"Nd", 141.9077233}, {"Sm", 151.9197324},
    {"Eu", 152.9212303}, {"Gd", 157.9241039}, {"Tb", 158.9253468}, {"Dy", 163.9291748},
    {"Ho", 164.9303221}, {"Er", 165.9302931}, {"Tm", 168.9342133}, {"Yb", 173.9388621},
    {"Lu", 174.9407718}, {"Hf", 179.94655},   {"Ta", 180.9479958}, {"W", 183.950931},
    {"Re", 186.9557531}, {"Os", 191.9614807}, {"Ir", 192.9629264}, {"Pt", 194.9647911},
    {"Au", 196.966569},  {"Hg", 201.970643},  {"Tl", 204.9744275}, {"Pb", 207.976652},
    {"Bi", 208.980399},
};

// Mass number and symbol together form the key, since neither is enough alone: 11 occurs for both
// B and C, and C occurs with 11, 12, 13 and 14.
struct IsotopeRow {
  int massNumber;
  std::string_view symbol;
  double mass;
};

// The most abundant isotope of each element here (1H, 7Li, 11B, 12C, 14N,
// 16O, 19F, 28Si, 31P, 32S, 35Cl, 80Se, 79Br, 127I) repeats its monoisotopic
// mass, so an explicit isotope label never changes an exact mass.
constexpr IsotopeRow kIsotopeMasses[] = {
    {1, "H", 1.00782503},   {2, "H", 2.01410178},   {3, "H", 3.0160493},    {10, "B", 10.012937},
    {11, "B", 11.0093054},  {11, "C", 11.0114336},  {12, "C", 12},          {13, "C", 13.0033548},
    {14, "C", 14.003242},   {13, "N", 13.0057386},  {14, "N", 14.003074},   {15, "N", 15.0001089},
    {15, "O", 15.0030656},  {16, "O", 15.9949146},  {17, "O", 16.9991317},  {18, "O", 17.9991596},
    {18, "F", 18.0009373},  {19, "F", 18.9984032},  {31, "P", 30.973762},   {32, "P", 31.9739073},
    {33, "P", 32.9717255},  {32, "S", 31.9720712},  {33, "S", 32.9714588},  {34, "S", 33.9678669},
    {35, "S", 34.9690322},  {35, "Cl", 34.9688527}, {36, "Cl", 35.968307},  {37, "Cl", 36.9659026},
    {79, "Br", 78.9183371}, {81, "Br", 80.9162897}, {123, "I", 122.905589}, {125, "I", 124.9046294},
    {127, "I", 126.904473}, {131, "I", 130.906125}, {28, "Si", 27.9769265}, {29, "Si", 28.9764947},
    {77, "Se", 76.919914},  {80, "Se", 79.9165213}, {6, "Li", 6.0151228},   {7, "Li", 7.01600455},
};

// Each count says how many leading entries of the list before it are in use; the rest of the array
// is zero-filled and must not be read as a valence. Fill values must ascend because the first one
// large enough wins. The two lists may differ: neutral N is accepted with a bond sum of 5 but is
// filled with hydrogens only up to 3, and Ge has an empty fill list, so it never receives any.
constexpr ValenceRule kValenceRules[] = {
    {"H", {1}, 1, {1}, 1, ValenceShift::Abs},
    {"B", {3}, 1, {3}, 1, ValenceShift::Minus},
    {"C", {4}, 1, {4}, 1, ValenceShift::Abs},
    {"Si", {4}, 1, {4}, 1, ValenceShift::Abs},
    {"Ge", {4}, 1, {}, 0, ValenceShift::Abs},
    {"N", {3, 5}, 2, {3}, 1, ValenceShift::Plus},
    {"P", {3, 5}, 2, {3, 5}, 2, ValenceShift::Plus},
    {"As", {3, 5}, 2, {3, 5}, 2, ValenceShift::Plus},
    {"O", {2}, 1, {2}, 1, ValenceShift::Plus},
    {"S", {2, 4, 6}, 3, {2, 4, 6}, 3, ValenceShift::Plus},
    {"Se", {2, 4, 6}, 3, {2, 4, 6}, 3, ValenceShift::Plus},
    {"F", {1}, 1, {1}, 1, ValenceShift::Plus},
    {"Cl", {1, 3, 5, 7}, 4, {1}, 1, ValenceShift::Plus},
    {"Br", {1, 3, 5, 7}, 4, {1}, 1, ValenceShift::Plus},
    {"I", {1, 3, 5, 7}, 4, {1}, 1, ValenceShift::Plus},
};

// One row holds both theme variants, so an element that has a colour on one theme has one on the
// other too.
struct ColorRow {
  std::string_view symbol;
  std::string_view light;
  std::string_view dark;
};

// C and H have no row, so a lookup for them yields nothing and the caller draws them in the
// theme's ink.
constexpr ColorRow kElementColors[] = {
    {"N", "#2E4FD6", "#86A6FF"},  {"O", "#D62B2B", "#FF7373"},  {"S", "#A87C00", "#F2C84B"},
    {"P", "#D4700A", "#FFA052"},  {"F", "#1B9447", "#67DB8E"},  {"Cl", "#1B9447", "#67DB8E"},
    {"Br", "#A3412B", "#E58B6C"}, {"I", "#7A3EB4", "#C39BF7"},  {"B", "#B85F43", "#F2A48E"},
    {"Si", "#84704F", "#CBB493"}, {"Se", "#B56A00", "#F0B24A"},
};

// Joins the element rows with the monoisotopic masses by symbol. It compares every pair of rows,
// which is acceptable because the result is kept in a static and built once.
std::array<Element, kElementCount> buildTable() {
  std::array<Element, kElementCount> table{};
  for (int i = 0; i < kElementCount; ++i) {
    const ElementRow& row = kElementRows[i];
    // Index 0 becomes atomic number 1, and index 16 (Cl) becomes 17. The mass starts empty and
    // stays so for elements without a mass row, such as Tc, so readers must test it before use.
    table[i] = Element{i + 1, row.symbol, row.name, row.weight, std::nullopt};
    for (const MassRow& m : kMonoisotopicMasses)
      if (m.symbol == row.symbol) table[i].mono = m.mass;
  }
  return table;
}

// The keys view string literals and the values point into the static element table, so both stay
// valid without the map owning anything. Calling elementTable() inside the initialiser guarantees
// that the table is complete before its addresses are taken.
const std::unordered_map<std::string_view, const Element*>& symbolMap() {
  static const std::unordered_map<std::string_view, const Element*> map = [] {
    std::unordered_map<std::string_view, const Element*> m;
    for (const Element& e : elementTable()) m.emplace(e.symbol, &e);
    return m;
  }();
  return map;
}

bool contains(std::initializer_list<int> list, int z) {
  for (int v : list)
    if (v == z) return true;
  return false;
}

}  // namespace

// The atomic number z sits at index z - 1. The array never moves or changes after it is built, so
// pointers to its entries can be kept.
const std::array<Element, kElementCount>& elementTable() {
  static const std::array<Element, kElementCount> table = buildTable();
  return table;
}

const Element* elementBySymbol(std::string_view symbol) {
  const auto& map = symbolMap();
  auto it = map.find(symbol);
  return it == map.end() ? nullptr : it->second;
}

bool isElement(std::string_view symbol) {
  return elementBySymbol(symbol) != nullptr;
}

// Trims, checks the length, then forces the case to upper for the first letter and lower for the
// second before the exact lookup. Both "cl" and "CL" become "Cl", and "CO" becomes "Co", which is
// cobalt.
std::optional<std::string> parseElementSymbol(std::string_view text) {
  std::string trimmed = base::trimJs(text);
  std::size_t length = base::utf16Length(trimmed);
  // Rejects empty or blank input, and anything longer than the longest symbol, before any case
  // conversion. The length is in UTF-16 units, so one character outside the basic plane counts as
  // two and passes here, then fails the symbol lookup.
  if (length == 0 || length > 2) return std::nullopt;
  std::vector<char32_t> cps = base::codePoints(trimmed);
  std::string symbol;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    char32_t cp = i == 0 ? base::upperCodePoint(cps[i]) : base::lowerCodePoint(cps[i]);
    base::appendUtf8(symbol, cp);
  }
  if (!isElement(symbol)) return std::nullopt;
  return symbol;
}

// Carbon 13 gives 13.0033548, while an unlisted pair such as iron 56 gives plain 56. The return
// value does not tell the caller which of the two happened.
double isotopeMass(std::string_view symbol, int massNumber) {
  for (const IsotopeRow& row : kIsotopeMasses)
    if (row.massNumber == massNumber && row.symbol == symbol) return row.mass;
  return massNumber;
}

// The two f-block rows must be handled before the period loop, because 57 to 71 and 89 to 103 also
// lie inside the ranges of periods 6 and 7.
PeriodicPosition periodicPosition(int z) {
  if (z == 1) return {1, 1};
  if (z == 2) return {1, 18};
  // Columns run from 3 for element 57 to 17 for element 71; the actinide row below uses the same
  // layout.
  if (z >= 57 && z <= 71) return {8, z - 57 + 3};
  if (z >= 89 && z <= 103) return {9, z - 89 + 3};
  struct Period {
    int row, first, last;
  };
  constexpr Period kPeriods[] = {{2, 3, 10},  {3, 11, 18}, {4, 19, 36},
                                 {5, 37, 54}, {6, 55, 86}, {7, 87, 118}};
  for (const Period& p : kPeriods) {
    if (z < p.first || z > p.last) continue;
    int col = z - p.first + 1;
    // Periods 2 and 3 have no d block, so everything after the second element skips ten columns:
    // Cl (17) is at 17 - 11 + 1 = 7 and moves to column 17.
    if ((p.row == 2 || p.row == 3) && col > 2) col += 10;
    // Past the f block, its 14 extra places are taken out again: Hf (72) gives 72 - 55 + 1 - 14 =
    // 4, directly after column 3.
    if ((p.row == 6 || p.row == 7) && z > p.first + 16) col = z - p.first + 1 - 14;
    return {p.row, col};
  }
  return {1, 1};
}

// The lists and ranges do not overlap, so the order of the tests does not affect the answer. Only
// the final fallback must stay last: it takes whatever is left, which includes atomic numbers
// outside the table.
std::string_view elementCategory(int z) {
  if (contains({1, 6, 7, 8, 15, 16, 34}, z)) return "nonmetal";
  if (contains({2, 10, 18, 36, 54, 86, 118}, z)) return "noble";
  if (contains({3, 11, 19, 37, 55, 87}, z)) return "alkali";
  if (contains({4, 12, 20, 38, 56, 88}, z)) return "alkaline";
  if (contains({5, 14, 32, 33, 51, 52}, z)) return "metalloid";
  if (contains({9, 17, 35, 53, 85, 117}, z)) return "halogen";
  if (z >= 57 && z <= 71) return "lanthanide";
  if (z >= 89 && z <= 103) return "actinide";
  if (contains({13, 31, 49, 50, 81, 82, 83, 84, 113, 114, 115, 116}, z)) return "post";
  return "transition";
}

// The pointer refers to a constant table and stays valid for the whole run, so callers can store
// it, as the label solver does in its nodes.
const ValenceRule* valenceRule(std::string_view el) {
  for (const ValenceRule& rule : kValenceRules)
    if (rule.element == el) return &rule;
  return nullptr;
}

// The result can be negative, for example 1 + (-2) = -1 for a halogen with charge -2;
// implicitHydrogens discards such values.
int shiftValence(int valence, int charge, ValenceShift shift) {
  switch (shift) {
    case ValenceShift::Plus:
      return valence + charge;
    case ValenceShift::Minus:
      return valence - charge;
    case ValenceShift::Abs:
      return valence - (charge < 0 ? -charge : charge);
  }
  return valence;
}

ImplicitHydrogens implicitHydrogens(std::string_view el, int charge, int radical, int bondSum) {
  return implicitHydrogens(valenceRule(el), charge, radical, bondSum);
}

// First looks for the lowest shifted fill valence that covers the units in use and fills the gap
// with hydrogens. N with charge +1 and one single bond has 3 + 1 = 4 against 1 in use, giving 3
// hydrogens; neutral S with a bond sum of 3 skips 2 and fills 4 with one. Only when no fill value
// is large enough is the allowed list consulted, and then no hydrogens are added.
ImplicitHydrogens implicitHydrogens(const ValenceRule* rule, int charge, int radical, int bondSum) {
  if (rule == nullptr) return {0, false};
  // Radical units occupy valence just as bonds do: neutral C with a bond sum of 3 and one radical
  // unit uses 4 and gets no hydrogens.
  int used = bondSum + radical;
  // Shifted values below zero drop out of both lists; the order is kept.
  for (int i = 0; i < rule->fillCount; ++i) {
    int v = shiftValence(rule->fill[i], charge, rule->shift);
    if (v >= 0 && v >= used) return {v - used, false};
  }
  bool allowed = false;
  for (int i = 0; i < rule->allowedCount; ++i) {
    int v = shiftValence(rule->allowed[i], charge, rule->shift);
    // The match must be exact here, since nothing can fill a gap any more. Neutral Cl with a bond
    // sum of 3 passes, while a sum of 2 is an error.
    if (v >= 0 && v == used) allowed = true;
  }
  // An atom with nothing in use is never an error, so a bare neutral Ge passes although 0 is not
  // among its allowed valences.
  return {0, used > 0 && !allowed};
}

// The symbol must match exactly, letter case included. The returned view points to a string
// literal, so it outlives the call.
std::optional<std::string_view> elementColor(std::string_view symbol, bool dark) {
  for (const ColorRow& row : kElementColors)
    if (row.symbol == symbol) return dark ? row.dark : row.light;
  return std::nullopt;
}

}  // namespace quorix::chemistry
