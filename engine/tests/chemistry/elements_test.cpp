/*
 * The element data and the rules built on it are checked in two ways. The first tests compare
 * valences, symbols, masses, table positions, families and colours with values written out here.
 * The last two read XML files installed on the system, cut them up with small string helpers and
 * compare the masses with the same element and isotope lookups. Those two fail, and are not
 * skipped, when a data file cannot be read.
 */
#include "chemistry/elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace quorix::chemistry {
namespace {

// Each row gives an element, its charge, its radical count and the sum of its bond orders, then
// the hydrogens to add and whether the valence is wrong. Neutral phosphorus with bond sum 4 is
// past 3, so it fills to 5 and gets one hydrogen. Radical electrons use up valence like bonds:
// oxygen with one radical and one bond is already full. An element without a rule gets no
// hydrogens and is never flagged, even at bond sum 9.
TEST(ImplicitHydrogens, FollowTheValenceRules) {
  struct Case {
    const char* name;
    std::string el;
    int charge, radical, bondSum;
    ImplicitHydrogens want;
  } cases[] = {
      {"bare carbon", "C", 0, 0, 0, {4, false}},
      {"saturated carbon", "C", 0, 0, 4, {0, false}},
      {"pentavalent carbon", "C", 0, 0, 5, {0, true}},
      {"carbocation fills to 3", "C", 1, 0, 0, {3, false}},
      {"carbanion fills to 3", "C", -1, 0, 1, {2, false}},
      {"tetravalent neutral nitrogen", "N", 0, 0, 4, {0, true}},
      {"ammonium nitrogen", "N", 1, 0, 4, {0, false}},
      {"ammonium fills to 4", "N", 1, 0, 0, {4, false}},
      {"pentavalent nitrogen", "N", 0, 0, 5, {0, false}},
      {"hydroxide", "O", -1, 0, 0, {1, false}},
      {"alkoxide", "O", -1, 0, 1, {0, false}},
      {"oxonium fills to 3", "O", 1, 0, 2, {1, false}},
      {"oxygen radical", "O", 0, 1, 1, {0, false}},
      {"oxygen diradical takes two units", "O", 0, 2, 0, {0, false}},
      {"borate", "B", -1, 0, 4, {0, false}},
      {"borenium", "B", 1, 0, 2, {0, false}},
      {"phosphorus fills to 5 past 3", "P", 0, 0, 4, {1, false}},
      {"arsenic like phosphorus", "As", 0, 0, 2, {1, false}},
      {"sulfur bond sum 3", "S", 0, 0, 3, {1, false}},
      {"sulfur bond sum 5", "S", 0, 0, 5, {1, false}},
      {"selenium bond sum 6", "Se", 0, 0, 6, {0, false}},
      {"divalent chlorine", "Cl", 0, 0, 2, {0, true}},
      {"trivalent chlorine", "Cl", 0, 0, 3, {0, false}},
      {"heptavalent iodine", "I", 0, 0, 7, {0, false}},
      {"divalent germanium", "Ge", 0, 0, 2, {0, true}},
      {"lone germanium", "Ge", 0, 0, 0, {0, false}},
      {"tetravalent germanium", "Ge", 0, 0, 4, {0, false}},
      {"silicon fills to 4", "Si", 0, 0, 1, {3, false}},
      {"fluorine dianion unbonded", "F", -2, 0, 0, {0, false}},
      {"fluorine dianion bonded", "F", -2, 0, 1, {0, true}},
      {"iron has no rule", "Fe", 0, 0, 6, {0, false}},
      {"unknown text has no rule", "Xx", 0, 0, 9, {0, false}},
      {"lower-case text has no rule", "c", 0, 0, 0, {0, false}},
      {"lone hydrogen", "H", 0, 0, 0, {1, false}},
      {"proton", "H", 1, 0, 0, {0, false}},
      {"hydride", "H", -1, 0, 0, {0, false}},
      {"hydrogen with two bonds", "H", 0, 0, 2, {0, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(implicitHydrogens(c.el, c.charge, c.radical, c.bondSum), c.want) << c.name;
}

// Plus adds the charge, Minus subtracts it and Abs subtracts its size. So 3 with charge -1 under
// Minus gives 4, and 4 with charge -1 under Abs gives 3.
TEST(ShiftValence, MovesByTheCharge) {
  EXPECT_EQ(shiftValence(3, 1, ValenceShift::Plus), 4);
  EXPECT_EQ(shiftValence(3, -1, ValenceShift::Minus), 4);
  EXPECT_EQ(shiftValence(4, -1, ValenceShift::Abs), 3);
  EXPECT_EQ(shiftValence(4, 2, ValenceShift::Abs), 2);
  // Stops the test before the next line would dereference a null rule.
  ASSERT_NE(valenceRule("Ge"), nullptr);
  // Germanium has a rule but is not filled, which is why the lone germanium row above gets no
  // hydrogens while silicon is filled to 4.
  EXPECT_EQ(valenceRule("Ge")->fillCount, 0);
  EXPECT_EQ(valenceRule("Fe"), nullptr);
}

TEST(ElementTable, HoldsTheTelltaleRows) {
  const auto& table = elementTable();
  // The size has to be right before the loop below indexes 118 rows.
  ASSERT_EQ(table.size(), 118u);
  // Row i holds atomic number i + 1. The comparison with the installed data relies on this order
  // when it looks up an element as row z - 1.
  for (int i = 0; i < 118; ++i) EXPECT_EQ(table[i].z, i + 1);
  EXPECT_EQ(table.front().symbol, "H");
  EXPECT_EQ(table.back().symbol, "Og");
  EXPECT_EQ(elementBySymbol("Al")->name, "Aluminium");
  EXPECT_EQ(elementBySymbol("Cs")->name, "Caesium");
  EXPECT_EQ(elementBySymbol("S")->name, "Sulfur");
  EXPECT_EQ(elementBySymbol("Nh")->name, "Nihonium");
  EXPECT_EQ(elementBySymbol("Mc")->name, "Moscovium");
  EXPECT_EQ(elementBySymbol("Ts")->name, "Tennessine");
  EXPECT_EQ(elementBySymbol("Og")->name, "Oganesson");

  // Weights are compared exactly, not within a tolerance. This works because the same decimal
  // literal gives the same double in the table and here, so any changed digit fails.
  std::map<std::string, double> weights = {
      {"H", 1.008},      {"He", 4.0026}, {"Li", 6.94},     {"Be", 9.0122},   {"B", 10.81},
      {"C", 12.011},     {"N", 14.007},  {"O", 15.999},    {"F", 18.998403}, {"Ne", 20.18},
      {"Na", 22.989769}, {"Mg", 24.305}, {"Si", 28.085},   {"P", 30.973762}, {"S", 32.06},
      {"Cl", 35.45},     {"Ar", 39.95},  {"K", 39.0983},   {"Fe", 55.845},   {"Cu", 63.546},
      {"Zn", 65.38},     {"Br", 79.904}, {"Pd", 106.42},   {"I", 126.90447}, {"Pt", 195.084},
      {"Au", 196.96657}, {"Pb", 207.2},  {"Bi", 208.9804}, {"Th", 232.0377}, {"Pa", 231.03588},
      {"U", 238.02891},
  };
  for (const auto& [symbol, weight] : weights)
    EXPECT_EQ(elementBySymbol(symbol)->weight, weight) << symbol;

  std::map<std::string, int> massNumbers = {
      {"Tc", 97},  {"Pm", 145}, {"Po", 209}, {"At", 210}, {"Rn", 222}, {"Fr", 223}, {"Ra", 226},
      {"Ac", 227}, {"Np", 237}, {"Pu", 244}, {"Am", 243}, {"Cm", 247}, {"Bk", 247}, {"Cf", 251},
      {"Es", 252}, {"Fm", 257}, {"Md", 258}, {"No", 259}, {"Lr", 266}, {"Rf", 267}, {"Db", 268},
      {"Sg", 269}, {"Bh", 270}, {"Hs", 277}, {"Mt", 278}, {"Ds", 281}, {"Rg", 282}, {"Cn", 285},
      {"Nh", 286}, {"Fl", 289}, {"Mc", 290}, {"Lv", 293}, {"Ts", 294}, {"Og", 294},
  };
  // A map silently drops repeated keys, so a symbol entered twice would leave a gap that only this
  // count shows.
  ASSERT_EQ(massNumbers.size(), 34u);
  for (const auto& [symbol, mass] : massNumbers)
    EXPECT_EQ(elementBySymbol(symbol)->weight, mass) << symbol;
  int whole = 0;
  // A weight equal to its own floor is taken as a mass number. Each such comparison adds 0 or 1,
  // and the total of 34 leaves 118 - 34 = 84 fractional weights.
  for (const Element& e : table) whole += e.weight == std::floor(e.weight);
  EXPECT_EQ(whole, 34) << "only the elements without a standard weight carry a mass number";

  // These masses belong to one isotope, not to the natural mixture: boron has 11.0093054 here but
  // a weight of 10.81 above.
  std::map<std::string, double> mono = {
      {"H", 1.00782503},   {"B", 11.0093054},  {"C", 12},          {"N", 14.003074},
      {"O", 15.9949146},   {"F", 18.9984032},  {"Na", 22.9897693}, {"Si", 27.9769265},
      {"P", 30.973762},    {"S", 31.9720712},  {"Cl", 34.9688527}, {"K", 38.9637065},
      {"Fe", 55.9349375},  {"Cu", 62.9295975}, {"Br", 78.9183371}, {"I", 126.904473},
      {"Pt", 194.9647911},
  };
  for (const auto& [symbol, mass] : mono) EXPECT_EQ(elementBySymbol(symbol)->mono, mass) << symbol;

  const std::set<std::string> withMono = {
      "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al",
      "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe",
      "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",
      "Zr", "Nb", "Mo", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",
      "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho",
      "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",
      "Tl", "Pb", "Bi"};
  // Every element with a stable isotope: hydrogen to bismuth but technetium
  // and promethium.
  ASSERT_EQ(withMono.size(), 81u);
  // Checked in both directions: a listed element without a mass fails, and so does an unlisted
  // element that has one.
  for (const Element& e : table)
    EXPECT_EQ(e.mono.has_value(), withMono.count(std::string(e.symbol)) == 1) << e.symbol;
}

// No trimming or change of case happens in these lookups, so "CL" and "C " both fail. The two
// functions must also agree on every row.
TEST(ElementTable, SymbolsMatchExactly) {
  struct Case {
    const char* text;
    bool element;
  } cases[] = {{"Cl", true}, {"CL", false}, {"cl", false}, {"Og", true},  {"Xx", false},
               {"", false},  {"C ", false}, {"*", false},  {"Uuo", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(isElement(c.text), c.element) << c.text;
    EXPECT_EQ(elementBySymbol(c.text) != nullptr, c.element) << c.text;
  }
}

// White space is trimmed first, then the length and case are dealt with. "Cla" must not be
// shortened to Cl, and " uuo " is still too long after trimming. The flask is two UTF-16 units, as
// long as a valid symbol, so it has to fail for another reason than its length.
TEST(ParseElementSymbol, NormalisesTypedText) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> want;
  } cases[] = {
      {"lower case", "cl", "Cl"},
      {"upper case", "CL", "Cl"},
      {"white space around", "  br\t", "Br"},
      {"one letter", "n", "N"},
      {"not an element", "Xx", std::nullopt},
      {"empty", "", std::nullopt},
      {"blank", "   ", std::nullopt},
      {"three characters", "Cla", std::nullopt},
      {"three after trimming", " uuo ", std::nullopt},
      {"no-break space trimmed",
       "\xC2\xA0"
       "fe",
       "Fe"},
      {"two UTF-16 units of one symbol fails", "\xF0\x9F\xA7\xAA", std::nullopt},
      {"lone surrogate", "\xED\xA0\x80", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseElementSymbol(c.text), c.want) << c.name;
}

// A pair that is not in the isotope table returns the bare mass number, so a missing entry gives a
// plausible but less exact mass and no error. Carbon 13 gives 13.0033548, while carbon 15 gives
// just 15.
TEST(IsotopeMass, TabulatedOrMassNumber) {
  EXPECT_EQ(isotopeMass("C", 13), 13.0033548);
  EXPECT_EQ(isotopeMass("C", 15), 15);
  EXPECT_EQ(isotopeMass("H", 2), 2.01410178);
  EXPECT_EQ(isotopeMass("I", 125), 124.9046294);
  EXPECT_EQ(isotopeMass("Cl", 37), 36.9659026);
  EXPECT_EQ(isotopeMass("c", 13), 13) << "symbols match exactly";
  EXPECT_EQ(isotopeMass("Fe", 56), 56);
}

// An explicit most-abundant isotope must weigh exactly what the plain element
// contributes to an exact mass (1H, 28Si and 80Se were once missing and fell
// back to their bare mass numbers).
TEST(IsotopeMass, MostAbundantIsotopesRepeatTheMonoisotopicMass) {
  struct Case {
    const char* symbol;
    int massNumber;
  } cases[] = {{"H", 1},   {"Li", 7}, {"B", 11}, {"C", 12},  {"N", 14},  {"O", 16},  {"F", 19},
               {"Si", 28}, {"P", 31}, {"S", 32}, {"Cl", 35}, {"Se", 80}, {"Br", 79}, {"I", 127}};
  for (const auto& c : cases)
    EXPECT_EQ(isotopeMass(c.symbol, c.massNumber), *elementBySymbol(c.symbol)->mono) << c.symbol;
  // The loop compares two results with each other; this fixed number also catches both being wrong
  // in the same way.
  EXPECT_EQ(isotopeMass("H", 1), 1.00782503);
}

// The f-block is moved to rows 8 and 9, where 57 to 71 fill columns 3 to 17 and 89 to 103 do the
// same one row lower. Numbers outside 1 to 118 fall back to hydrogen's cell, so a caller cannot
// tell them from hydrogen by the position alone.
TEST(PeriodicPosition, PlacesEveryElementInItsCell) {
  struct Case {
    int z;
    PeriodicPosition want;
  } cases[] = {{1, {1, 1}},   {2, {1, 18}},   {3, {2, 1}},   {5, {2, 13}},  {10, {2, 18}},
               {13, {3, 13}}, {21, {4, 3}},   {36, {4, 18}}, {56, {6, 2}},  {57, {8, 3}},
               {71, {8, 17}}, {72, {6, 4}},   {86, {6, 18}}, {89, {9, 3}},  {103, {9, 17}},
               {104, {7, 4}}, {118, {7, 18}}, {0, {1, 1}},   {119, {1, 1}}, {-5, {1, 1}}};
  for (const auto& c : cases) EXPECT_EQ(periodicPosition(c.z), c.want) << "z " << c.z;
  // Collecting the cells in a set merges any two elements placed together, which would bring the
  // final count below 118.
  std::set<std::pair<int, int>> cells;
  for (int z = 1; z <= 118; ++z) {
    PeriodicPosition p = periodicPosition(z);
    cells.insert({p.row, p.col});
    EXPECT_TRUE(p.col >= 1 && p.col <= 18 && p.row >= 1 && p.row <= 9) << z;
    // Barium is in column 2 and hafnium in column 4 of row 6, so column 3 stays empty there for
    // the elements moved below.
    EXPECT_FALSE((p.row == 6 || p.row == 7) && p.col == 3) << "the f-block gap, z " << z;
  }
  EXPECT_EQ(cells.size(), 118u) << "no two elements share a cell";
}

// The rows sit at the edges of the families, for example 116, 117 and 118, which are post, halogen
// and noble. Transition is also the answer for 0, so it works as the fallback.
TEST(ElementCategory, NamesTheFamily) {
  struct Case {
    int z;
    const char* want;
  } cases[] = {{1, "nonmetal"},    {34, "nonmetal"},   {2, "noble"},       {118, "noble"},
               {3, "alkali"},      {87, "alkali"},     {4, "alkaline"},    {88, "alkaline"},
               {5, "metalloid"},   {52, "metalloid"},  {9, "halogen"},     {117, "halogen"},
               {57, "lanthanide"}, {71, "lanthanide"}, {89, "actinide"},   {103, "actinide"},
               {13, "post"},       {116, "post"},      {26, "transition"}, {104, "transition"},
               {0, "transition"}};
  for (const auto& c : cases) EXPECT_EQ(elementCategory(c.z), c.want) << "z " << c.z;
}

// The flag picks between two shades of the same element. Carbon and hydrogen have no colour of
// their own and return nothing, which the caller has to handle.
TEST(ElementColor, OnlyTheColouredElements) {
  EXPECT_EQ(elementColor("C", false), std::nullopt);
  EXPECT_EQ(elementColor("H", true), std::nullopt);
  EXPECT_EQ(elementColor("Cl", true), "#67DB8E");
  EXPECT_EQ(elementColor("Cl", false), "#1B9447");
  EXPECT_EQ(elementColor("N", false), "#2E4FD6");
  EXPECT_EQ(elementColor("Se", true), "#F0B24A");
  EXPECT_EQ(elementColor("O", true), "#FF7373");
  int coloured = 0;
  for (const Element& e : elementTable()) coloured += elementColor(e.symbol, false).has_value();
  EXPECT_EQ(coloured, 11);
  EXPECT_EQ(electronMass, 0.00054857991);
}

// --- Cross-check against the Blue Obelisk data that Debian ships (bodr) ----

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The text of `attribute="..."` inside `tag`, or "".
std::string attributeOf(const std::string& tag, const std::string& attribute) {
  std::size_t at = tag.find(attribute + "=\"");
  if (at == std::string::npos) return "";
  // Moves past the name, the equals sign and the opening quote. For number="13" that is 6 + 2 = 8
  // characters, which lands on the 1.
  at += attribute.size() + 2;
  return tag.substr(at, tag.find('"', at) - at);
}

// The text content of the first element in `block` with dictRef="ref".
std::string scalarOf(const std::string& block, const std::string& ref) {
  std::size_t at = block.find("dictRef=\"" + ref + "\"");
  if (at == std::string::npos) return "";
  // The match lies inside an opening tag, so the search goes back to its start and forward to its
  // end.
  std::size_t open = block.rfind('<', at);
  std::size_t close = block.find('>', at);
  // A self-closing tag has no text content, so its value is read from the value attribute.
  if (block[close - 1] == '/') return attributeOf(block.substr(open, close - open), "value");
  return block.substr(close + 1, block.find('<', close) - close - 1);
}

// Splits a file into the blocks between `<tag ` and `</tag>`.
std::vector<std::string> blocks(const std::string& text, const std::string& tag) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // The space after the tag name keeps a longer name with the same start from matching, so "atom"
  // does not find "atomArray".
  while ((at = text.find("<" + tag + " ", at)) != std::string::npos) {
    std::size_t end = text.find("</" + tag + ">", at);
    if (end == std::string::npos) break;
    out.push_back(text.substr(at, end - at));
    // Continues from the closing tag, so every block is found once. The opening tag stays in the
    // block because its attributes are needed later.
    at = end;
  }
  return out;
}

const char* const kBodrElements = "/usr/share/bodr/elements.xml";
const char* const kBodrIsotopes = "/usr/share/bodr/isotopes.xml";

TEST(ElementTableAgainstBodr, NamesWeightsAndExactMasses) {
  std::string xml = readFile(kBodrElements);
  ASSERT_FALSE(xml.empty()) << kBodrElements << " is missing: run scripts/setup (package bodr)";
  int compared = 0;
  for (const std::string& block : blocks(xml, "atom")) {
    int z = std::stoi(scalarOf(block, "bo:atomicNumber"));
    // Keeps z - 1 inside the table on the next line and skips entries that have no element here.
    if (z < 1 || z > 118) continue;
    const Element& e = elementTable()[z - 1];
    std::string symbol = scalarOf(block, "bo:symbol");
    // bodr predates the 2016 names of elements 113, 115, 117 and 118.
    if (symbol.rfind("Uu", 0) != 0) {
      EXPECT_EQ(e.symbol, symbol) << "z " << z;
      EXPECT_EQ(e.name, scalarOf(block, "bo:name")) << "z " << z;
    }
    double weight = std::stod(scalarOf(block, "bo:mass"));
    // Whole weights are mass numbers, a matter of choice between isotopes, so they are not
    // compared. For a weight of 12.011 the tolerance is about 0.0024.
    if (e.weight != std::floor(e.weight)) {
      // bodr holds the 2009-2011 values; later IUPAC revisions (Se 78.971 in
      // 2013, the largest) stay within 2e-4 of them, any typing slip does not.
      EXPECT_NEAR(e.weight, weight, weight * 2e-4) << e.symbol;
      ++compared;
    }
    if (e.mono) {
      EXPECT_NEAR(*e.mono, std::stod(scalarOf(block, "bo:exactMass")), 1e-6) << e.symbol;
      ++compared;
    }
  }
  // Proves that the loop really compared something: 84 fractional weights and 81 exact masses.
  // Lost or unread atoms would lower the sum without failing any other check.
  EXPECT_EQ(compared, 84 + 81);
}

TEST(ElementTableAgainstBodr, IsotopeMasses) {
  std::string xml = readFile(kBodrIsotopes);
  ASSERT_FALSE(xml.empty()) << kBodrIsotopes << " is missing: run scripts/setup (package bodr)";
  // Keys join the mass number and the symbol, as in "13C", to match the list below.
  std::map<std::string, double> bodr;
  for (const std::string& block : blocks(xml, "isotope")) {
    // Only the opening tag is searched for attributes, so those of nested elements cannot be
    // picked up by mistake.
    std::string tag = block.substr(0, block.find('>'));
    std::string mass = scalarOf(block, "bo:exactMass");
    // Entries without a mass are left out, because std::stod throws on empty text.
    if (!mass.empty())
      bodr[attributeOf(tag, "number") + attributeOf(tag, "elementType")] = std::stod(mass);
  }
  const char* keys[] = {"1H",   "2H",   "3H",   "10B",  "11B",  "11C",  "12C",  "13C",
                        "14C",  "13N",  "14N",  "15N",  "15O",  "16O",  "17O",  "18O",
                        "18F",  "19F",  "31P",  "32P",  "33P",  "32S",  "33S",  "34S",
                        "35S",  "35Cl", "36Cl", "37Cl", "79Br", "81Br", "123I", "125I",
                        "127I", "131I", "28Si", "29Si", "77Se", "80Se", "6Li",  "7Li"};
  for (std::string key : keys) {
    // The first non-digit splits the key: "13C" gives mass number 13 and symbol C.
    std::size_t digits = key.find_first_not_of("0123456789");
    int massNumber = std::stoi(key.substr(0, digits));
    std::string symbol = key.substr(digits);
    // Checked first because operator[] on a missing key would insert a mass of 0.
    ASSERT_TRUE(bodr.count(key)) << key;
    double mass = isotopeMass(symbol, massNumber);
    // A result equal to the mass number would mean the fallback was used. Carbon-12 is exempt
    // because its mass is exactly 12 by definition.
    if (key != "12C") EXPECT_NE(mass, massNumber) << key << " is tabulated";
    EXPECT_NEAR(mass, bodr[key], 2e-6) << key;
  }
}

}  // namespace
}  // namespace quorix::chemistry
