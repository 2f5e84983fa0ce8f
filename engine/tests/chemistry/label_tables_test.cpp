/*
 * Checks the tables and readers that turn a chemical label such as "N(CH3)2" into atoms, groups
 * and counts. Structures are parsed from their SMILES text, filled with hydrogens and compared
 * with a composition that formulaCounts reads from a plain formula. Parsed structures and label
 * items are flattened to short strings by describe, describeItem and describeItems, so a table row
 * can state its expected result as text. The tokens helper does this for whole labels and turns a
 * refusal into the word "unreadable", which the rejection tests compare against.
 */
#include "chemistry/label_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "chemistry/elements.h"

namespace quorix::chemistry {
namespace {

// "C3H2Cl3O2" as counts.
ElementCounts formulaCounts(std::string_view formula) {
  ElementCounts counts;
  std::size_t i = 0;
  while (i < formula.size()) {
    // A lower-case letter after the current one belongs to the same symbol, so "Cl" is taken as
    // two characters while the C of "CF3" stands alone.
    std::size_t length =
        i + 1 < formula.size() && formula[i + 1] >= 'a' && formula[i + 1] <= 'z' ? 2 : 1;
    std::string el(formula.substr(i, length));
    i += length;
    int n = 0;
    while (i < formula.size() && formula[i] >= '0' && formula[i] <= '9')
      n = n * 10 + formula[i++] - '0';
    // No digits leave n at 0, which means one atom: "HSO3" gives H 1, S 1 and O 3. A repeated
    // symbol adds to its earlier count.
    counts[el] += n == 0 ? 1 : n;
  }
  return counts;
}

// Every abbreviation's structure, read by the table reader and filled with
// implicit hydrogens, must give the composition chemists know it by.
TEST(Abbreviations, FormulaTableMatchesTheStructures) {
  // The SMILES text starts with the atom that bonds to the rest of the molecule, and the formula
  // leaves out the hydrogen this bond replaces: iPr is a CH with two CH3, hence C3H7.
  struct Row {
    const char* name;
    const char* smiles;
    const char* formula;
  } rows[] = {
      {"Me", "C", "CH3"},
      {"Et", "CC", "C2H5"},
      {"Pr", "CCC", "C3H7"},
      {"nPr", "CCC", "C3H7"},
      {"iPr", "C(C)C", "C3H7"},
      {"Bu", "CCCC", "C4H9"},
      {"nBu", "CCCC", "C4H9"},
      {"iBu", "CC(C)C", "C4H9"},
      {"sBu", "C(C)CC", "C4H9"},
      {"tBu", "C(C)(C)C", "C4H9"},
      {"Ph", "C1=CC=CC=C1", "C6H5"},
      {"Tol", "C1=CC=C(C)C=C1", "C7H7"},
      {"Bn", "CC1=CC=CC=C1", "C7H7"},
      {"Bz", "C(=O)C1=CC=CC=C1", "C7H5O"},
      {"Ac", "C(=O)C", "C2H3O"},
      {"Cy", "C1CCCCC1", "C6H11"},
      {"Mes", "C1=C(C)C=C(C)C=C1C", "C9H11"},
      {"Boc", "C(=O)OC(C)(C)C", "C5H9O2"},
      {"Cbz", "C(=O)OCC1=CC=CC=C1", "C8H7O2"},
      {"Fmoc", "C(=O)OCC1C2=CC=CC=C2C2=CC=CC=C12", "C15H11O2"},
      {"Alloc", "C(=O)OCC=C", "C4H5O2"},
      {"Troc", "C(=O)OCC(Cl)(Cl)Cl", "C3H2Cl3O2"},
      {"Piv", "C(=O)C(C)(C)C", "C5H9O"},
      {"Ts", "S(=O)(=O)C1=CC=C(C)C=C1", "C7H7O2S"},
      {"Ms", "S(=O)(=O)C", "CH3O2S"},
      {"Tf", "S(=O)(=O)C(F)(F)F", "CF3O2S"},
      {"Ns", "S(=O)(=O)C1=CC=CC=C1[N+](=O)[O-]", "C6H4NO4S"},
      {"TMS", "[Si](C)(C)C", "C3H9Si"},
      {"TES", "[Si](CC)(CC)CC", "C6H15Si"},
      {"TBS", "[Si](C)(C)C(C)(C)C", "C6H15Si"},
      {"TBDMS", "[Si](C)(C)C(C)(C)C", "C6H15Si"},
      {"TIPS", "[Si](C(C)C)(C(C)C)C(C)C", "C9H21Si"},
      {"TBDPS", "[Si](C1=CC=CC=C1)(C1=CC=CC=C1)C(C)(C)C", "C16H19Si"},
      {"Tr", "C(C1=CC=CC=C1)(C1=CC=CC=C1)C1=CC=CC=C1", "C19H15"},
      {"Trt", "C(C1=CC=CC=C1)(C1=CC=CC=C1)C1=CC=CC=C1", "C19H15"},
      {"PMB", "CC1=CC=C(OC)C=C1", "C8H9O"},
      {"MOM", "COC", "C2H5O"},
      {"THP", "C1CCCCO1", "C5H9O"},
      {"Bpin", "B1OC(C)(C)C(C)(C)O1", "C6H12BO2"},
  };
  // Stops on a size mismatch, since the loop indexes abbreviations() by row number. A new
  // abbreviation needs its row here at the same position as in the table.
  ASSERT_EQ(abbreviations().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(abbreviations()[i].name, row.name);
    EXPECT_EQ(abbreviations()[i].smiles, row.smiles) << row.name;
    // The 1 is the order of the bond to the rest of the molecule, which takes the place of one
    // hydrogen on the first atom.
    EXPECT_EQ(structureElementCounts(parseGroupSmiles(row.smiles), 1), formulaCounts(row.formula))
        << row.name;
    EXPECT_EQ(abbreviationElementCounts(row.name), formulaCounts(row.formula)) << row.name;
  }
  // An unknown name and a known one in the wrong case both give no value, not empty counts.
  EXPECT_EQ(abbreviationElementCounts("Xyz"), std::nullopt);
  EXPECT_EQ(abbreviationElementCounts("boc"), std::nullopt);
}

// Trying longer names first keeps a short name from taking the start of a longer one, as Me would
// in Mes. Names of one length stay in table order, so Tr, the last two-letter row, ends the list.
TEST(Abbreviations, NamesAreTriedLongestFirst) {
  const auto& names = abbreviationNames();
  ASSERT_EQ(names.size(), 39u);
  EXPECT_EQ(names[0], "Alloc");
  EXPECT_EQ(names[1], "TBDMS");
  EXPECT_EQ(names[2], "TBDPS");
  EXPECT_EQ(names[3], "Fmoc");
  EXPECT_EQ(names.back(), "Tr");
  auto at = [&](std::string_view n) {
    return std::find(names.begin(), names.end(), n) - names.begin();
  };
  EXPECT_LT(at("Mes"), at("Me"));
  EXPECT_LT(at("Troc"), at("Tr"));
  EXPECT_LT(at("Trt"), at("Tr"));
  EXPECT_LT(at("Me"), at("Et")) << "equal lengths keep table order";

  // Formula groups need the same order: SO2H must come before SO2, and SO2 before SO.
  std::vector<std::string_view> groups;
  for (const FormulaGroup& g : formulaGroups()) groups.push_back(g.name);
  EXPECT_EQ(groups, (std::vector<std::string_view>{"PO3H2", "SO2H", "SO3H", "HO3S", "C6H5", "C2H5",
                                                   "NO2", "O2N", "SO2", "SO3", "N3", "SO", "PO"}));
}

// Writes atoms in index order with the sign of their charge, then bonds as index, order sign,
// index. Each entry ends in a space, which the expected strings must include.
std::string describe(const GroupStructure& s) {
  std::string out;
  for (const GroupAtom& a : s.atoms) {
    out += a.el;
    if (a.charge) out += a.charge > 0 ? "+" : "-";
    out += " ";
  }
  // The order picks a character from "-=#", so 1 gives a dash and 3 a hash; an order outside 1 to
  // 3 must not reach this line.
  for (const GroupBond& b : s.bonds)
    out += std::to_string(b.a) + "-=#"[b.order - 1] + std::to_string(b.b) + " ";
  return out;
}

TEST(ParseGroupSmiles, ReadsTheTableNotation) {
  // A ring bond is listed where its digit closes, lower atom index first: in "C1=CC=CC=C1" the
  // second 1 stands on atom 5 and adds 0-5 after 4=5.
  struct Case {
    const char* smiles;
    const char* want;
  } cases[] = {
      {"C", "C "},
      {"C1=CC=CC=C1", "C C C C C C 0=1 1-2 2=3 3-4 4=5 0-5 "},
      {"[N+](=O)[O-]", "N+ O O- 0=1 0-2 "},
      {"N=[N+]=[N-]", "N N+ N- 0=1 1=2 "},
      {"S(=O)(=O)O", "S O O O 0=1 0=2 0-3 "},
      {"C(=O)OCC(Cl)(Cl)Cl", "C O O C C Cl Cl Cl 0=1 0-2 2-3 3-4 4-5 4-6 4-7 "},
      {"B1OC(C)(C)C(C)(C)O1", "B O C C C C C C O 0-1 1-2 2-3 2-4 2-5 5-6 5-7 5-8 0-8 "},
      {"[Si](C)(C)C", "Si C C C 0-1 0-2 0-3 "},
      // Two rings closed on one atom, and a ring digit reused after closing.
      {"CC1C2=CC=CC=C2C2=CC=CC=C12",
       "C C C C C C C C C C C C C C 0-1 1-2 2=3 3-4 4=5 5-6 6=7 2-7 7-8 8=9 9-10 10=11 11-12 "
       "12=13 1-13 8-13 "},
      {"C#N", "C N 0#1 "},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(parseGroupSmiles(c.smiles)), c.want) << c.smiles;
  // Comparing addresses, not contents, shows that a second request returns the structure already
  // read.
  EXPECT_EQ(groupStructure("C(C)C").get(), groupStructure("C(C)C").get()) << "read once and kept";
}

TEST(StructureElementCounts, CountsTheAttachmentBond) {
  // The second argument is the bond order used up outside the group, so carbon keeps four
  // hydrogens at 0 and two at 2.
  EXPECT_EQ(structureElementCounts(parseGroupSmiles("C"), 0), formulaCounts("CH4"));
  EXPECT_EQ(structureElementCounts(parseGroupSmiles("C"), 2), formulaCounts("CH2"));
  EXPECT_EQ(structureElementCounts(parseGroupSmiles("[N+](=O)[O-]"), 1), formulaCounts("NO2"));
  EXPECT_EQ(structureElementCounts(parseGroupSmiles("S(=O)(=O)O"), 1), formulaCounts("HSO3"));
  EXPECT_EQ(structureElementCounts(GroupStructure{}, 1), ElementCounts{});
  // Atoms that are no element count nothing.
  GroupStructure star{{{"*", 0}, {"C", 0}}, {{0, 1, 1}}};
  // The bond to the star still uses one of carbon's four, leaving three hydrogens. The outside
  // bond falls on the first atom, the star, and takes nothing from the carbon.
  EXPECT_EQ(structureElementCounts(star, 1), formulaCounts("CH3"));
}

TEST(ReadCount, ReadsABoundedRunOfDigits) {
  // The wanted pair is the count and the position after the digits, and a zero still moves the
  // position on. Value decides, not length: 300 zeros and a 1 read as 1 and end at 1 + 301 = 302,
  // while 400 nines give no value.
  struct Case {
    const char* name;
    std::string text;
    std::size_t pos;
    std::optional<CountRead> want;
  } cases[] = {
      {"no digits", "CH", 1, CountRead{1, 1}},
      {"end of text", "C", 1, CountRead{1, 1}},
      {"two", "H2O", 1, CountRead{2, 2}},
      {"zero counts one", "H0", 1, CountRead{1, 2}},
      {"several digits", "C12H", 1, CountRead{12, 3}},
      {"leading zeros", "C0007", 1, CountRead{7, 5}},
      {"largest", "C999", 1, CountRead{999, 4}},
      {"too large", "C1000", 1, std::nullopt},
      {"eleven digits", "C99999999999", 1, std::nullopt},
      {"overflowing run", "C" + std::string(400, '9'), 1, std::nullopt},
      {"zeros then one", "C" + std::string(300, '0') + "1", 1, CountRead{1, 302}},
  };
  for (const auto& c : cases) EXPECT_EQ(readCount(c.text, c.pos), c.want) << c.name;
}

// Declared early because describeItem and describeItems call each other for parentheses.
std::string describeItems(const std::vector<LabelItem>& items);

std::string describeItem(const LabelItem& item) {
  std::string out;
  switch (item.kind) {
    case LabelItemKind::Atom:
      out = item.el;
      break;
    case LabelItemKind::Group:
      // A next of zero or more is the index of the atom that carries on the chain: SO3 shows >3,
      // its last oxygen, where SO2 shows >0, the sulfur.
      out = "{" + item.smiles + (item.next >= 0 ? ">" + std::to_string(item.next) : "") + "}";
      break;
    case LabelItemKind::Generic:
      out = "<" + item.text + ">";
      break;
    case LabelItemKind::Paren:
      out = "(" + describeItems(item.items) + ")";
      break;
    case LabelItemKind::Bond:
      return item.order == 2 ? "=" : "#";
  }
  // A count of 1 is not written, so "R1" is expected as plain <R>.
  if (item.count != 1) out += std::to_string(item.count);
  return out;
}

std::string describeItems(const std::vector<LabelItem>& items) {
  std::string out;
  for (const LabelItem& item : items) out += (out.empty() ? "" : " ") + describeItem(item);
  return out;
}

// The tokenized label, or "unreadable".
std::string tokens(std::string_view label) {
  auto result = tokenizeLabel(label, 0, false);
  if (!result) return "unreadable";
  // A successful read must have used the label to its end. A failure here does not leave the
  // helper, so the items are still compared.
  EXPECT_EQ(result->next, label.size()) << label;
  return describeItems(result->items);
}

// Starts at the nitrogen, which bonds onwards, so NO2 and O2N give the same text.
const std::string kNitro = "{[N+](=O)[O-]}";

TEST(TokenizeLabel, SplitsLabelsIntoItems) {
  // O2N is nitro only at the start of a label or parenthesis or after a leading dash; in "CO2N"
  // the O2 stays with the carbon. Abbreviations win over symbols, as in Pr and Ac, but Er is a
  // symbol before it is a generic E. A dash belongs to a listed name such as t-Bu and otherwise
  // just separates.
  struct Case {
    const char* name;
    std::string label;
    std::string want;
  } cases[] = {
      {"condensed formula", "CH2OH", "C H2 O H"},
      {"parenthesised count", "N(CH3)2", "N (C H3)2"},
      {"ester", "CO2Et", "C O2 {CC}"},
      {"formula group then abbreviation", "SO2Ph", "{S(=O)(=O)>0} {C1=CC=CC=C1}"},
      {"prefixed name", "t-Bu", "{C(C)(C)C}"},
      {"joined name", "tBu", "{C(C)(C)C}"},
      {"prefixed count", "n-Bu3Sn", "{CCCC}3 Sn"},
      {"nitro at the start", "O2N", kNitro},
      {"nitro after a leading dash", "-O2N", kNitro},
      {"nitro after an en dash", "\xE2\x80\x93O2N", kNitro},
      {"start-only group later in the list", "CO2N", "C O2 N"},
      {"nitro at the start of a parenthesis", "(O2N)", "(" + kNitro + ")"},
      {"sulfonic acid at the start", "HO3S", "{S(=O)(=O)O}"},
      {"nitro written forward", "NO2", kNitro},
      {"azide", "N3", "{N=[N+]=[N-]}"},
      {"sulfonate keeps its continuation", "SO3Na", "{S(=O)(=O)O>3} Na"},
      {"triple bond sign",
       "HC\xE2\x89\xA1"
       "C",
       "H C # C"},
      {"hash bond", "C#N", "C # N"},
      {"double bond", "CH2=CH", "C H2 = C H"},
      {"plain dash separates", "CH2-OH", "C H2 O H"},
      {"minus sign separates", "CH2\xE2\x88\x92OH", "C H2 O H"},
      {"primed generic", "R'", "<R'>"},
      {"double prime", "R''", "<R''>"},
      {"prime sign", "R\xE2\x80\xB2", "<R\xE2\x80\xB2>"},
      {"numbered generic", "R1", "<R>"},
      {"generic count", "R2", "<R>2"},
      {"generic aryl", "Ar", "<Ar>"},
      {"silver", "Ag", "Ag"},
      {"propyl, not praseodymium", "Pr", "{CCC}"},
      {"acetyl, not actinium", "AcO", "{C(=O)C} O"},
      {"rubidium", "Rb", "Rb"},
      {"xenon", "XeF2", "Xe F2"},
      {"magnesium", "MgBr", "Mg Br"},
      {"erbium, not generic E", "Er", "Er"},
      {"mesityl before methyl", "Mes", "{C1=C(C)C=C(C)C=C1C}"},
      {"trityl before Tr", "Trt", "{C(C1=CC=CC=C1)(C1=CC=CC=C1)C1=CC=CC=C1}"},
      {"generic before a capital", "NuH", "<Nu> H"},
      {"two letters need a symbol", "CO", "C O"},
      {"cobalt", "Co", "Co"},
      {"nested parentheses", "C(C(CH3)3)2", "C (C (C H3)3)2"},
      {"empty label", "", ""},
      {"only dashes", "--", ""},
      {"largest count", "C999", "C999"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.label), c.want) << c.name;
}

TEST(TokenizeLabel, RejectsWhatCannotBeRead) {
  // One unreadable part refuses the whole label. A dash prefix needs a listed name behind it, so
  // t-Pr fails although Pr alone reads.
  struct Case {
    const char* name;
    std::string label;
  } cases[] = {
      {"empty parentheses", "()"},
      {"missing close", "(C"},
      {"stray close", "C)"},
      {"mass number first", "13CH3"},
      {"space", "C H3"},
      {"lower-case start", "cl"},
      {"s-Pr is no abbreviation", "s-Pr"},
      {"t-Pr is no abbreviation", "t-Pr"},
      {"plus sign inside", "N+H"},
      {"bracket", "[CH3]"},
      {"count too large", "C1000"},
      {"huge count", "C99999999999"},
      {"huge count after a parenthesis", "(CH2)123456789012"},
      {"lone surrogate", "C\xED\xA0\x80"},
      {"astral character", "C\xF0\x9F\xA7\xAA"},
      {"invalid byte", "C\xFF"},
      {"too deeply nested",
       std::string(kMaxLabelNesting + 1, '(') + "C" + std::string(kMaxLabelNesting + 1, ')')},
      {"thousands of open parentheses", std::string(10000, '(')},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.label), "unreadable") << c.name;
  // Exactly kMaxLabelNesting levels still read; one more does not.
  std::string deepest =
      std::string(kMaxLabelNesting, '(') + "C" + std::string(kMaxLabelNesting, ')');
  EXPECT_NE(tokens(deepest), "unreadable");
}

TEST(TokenizeLabel, NestedCallsStopAtTheirParenthesis) {
  // Position 2 is just after the opening parenthesis. Reading stops on the closing one at index 5,
  // leaving it and the count 2 to the caller.
  auto inner = tokenizeLabel("N(CH3)2", 2, true);
  ASSERT_TRUE(inner);
  EXPECT_EQ(describeItems(inner->items), "C H3");
  EXPECT_EQ(inner->next, 5u);
  EXPECT_EQ(tokenizeLabel("N(CH3", 2, true), std::nullopt);
  EXPECT_EQ(tokenizeLabel("C", 5, false), std::nullopt);
}

TEST(LabelTables, GenericsHalogensAndChargeOrders) {
  // EWG must come before E, or the single letter would match its start.
  EXPECT_EQ(genericLabels().front(), "EWG");
  EXPECT_EQ(genericLabels().back(), "E");
  EXPECT_TRUE(isHalogen("Cl"));
  EXPECT_FALSE(isHalogen("At"));
  EXPECT_EQ(negativeChargeOrder()[0], "O");
  EXPECT_EQ(positiveChargeOrder()[0], "N");
}

}  // namespace
}  // namespace quorix::chemistry
