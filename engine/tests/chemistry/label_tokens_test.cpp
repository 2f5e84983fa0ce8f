/*
 * Checks how a label is split into display tokens with a composition for each and a total for the
 * whole. The describe helper writes a parsed label as one line of text, which the tables compare,
 * with "null" for a label that cannot be read. An unknown composition is kept apart from an empty
 * one throughout: one unknown token makes the total unknown, while a bond sign adds nothing.
 * Parsed labels are kept in a cache shared by the tests, so the cache test clears it before
 * relying on its size.
 */
#include "chemistry/label_tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::chemistry {
namespace {

std::string describeCounts(const std::optional<ElementCounts>& counts) {
  // A question mark means the composition is unknown, whereas a known but empty one prints as {}.
  if (!counts) return "?";
  std::string out;
  for (const auto& [el, n] : *counts) {
    // Counts are floating point, and std::to_string would print 2 as "2.000000", so whole numbers
    // go through long long. The value must fit that type; the huge count in the nesting test is
    // compared directly instead.
    std::string number = n == static_cast<long long>(n) ? std::to_string(static_cast<long long>(n))
                                                        : std::to_string(n);
    out += (out.empty() ? "" : " ") + el + number;
  }
  return "{" + out + "}";
}

// Tokens as text[count][^ for a superscript]{composition}, then the charge and
// the label's composition; "null" when the label does not parse.
std::string describe(std::string_view label) {
  auto formula = parseLabelFormula(label);
  if (!formula) return "null";
  std::string out;
  for (const LabelToken& t : formula->tokens) {
    out += t.text;
    // A superscript is written even when it is 1, so "R1" stays distinct from "R".
    if (t.count != 1 || t.superCount) out += std::to_string(t.count);
    if (t.superCount) out += "^";
    // A token's composition is for one unit, before its count: "(CH3)2" shows C1 H3, and the
    // doubling appears only in the total.
    out += describeCounts(t.counts) + " ";
  }
  if (formula->charge) out += formula->charge > 0 ? "charge+ " : "charge- ";
  return out + "= " + describeCounts(formula->counts);
}

TEST(ParseLabelFormula, ReadsDisplayTokens) {
  // A number after a leading R is a superscript label, but in "OR2", after an atom, it is a count.
  // For nested groups, "C(C(CH3)3)2" has C4 H9 inside the outer parenthesis, doubled to C8 H18,
  // plus the first carbon: C9 H18.
  struct Case {
    const char* name;
    std::string label;
    std::string want;
  } cases[] = {
      {"condensed formula", "CH2OH", "C{C1} H2{H1} O{O1} H{H1} = {C1 H3 O1}"},
      {"parenthesised group", "N(CH3)2", "N{N1} (CH3)2{C1 H3} = {C2 H6 N1}"},
      {"no formula groups", "NO2", "N{N1} O2{O1} = {N1 O2}"},
      {"ester", "CO2Et", "C{C1} O2{O1} Et{C2 H5} = {C3 H5 O2}"},
      {"prefixed abbreviation", "t-Bu", "t-Bu{C4 H9} = {C4 H9}"},
      {"prefixed name without abbreviation", "s-Pr", "s-Pr? = ?"},
      {"numbered R", "R1", "R1^? = ?"},
      {"R count after an atom", "OR2", "O{O1} R2? = ?"},
      {"R count inside parentheses", "(R2)", "(R2)? = ?"},
      {"primed generic", "R'3", "R'3^? = ?"},
      {"charge", "NH3+", "N{N1} H3{H1} charge+ = {H3 N1}"},
      {"minus sign charge", "O\xE2\x88\x92", "O{O1} charge- = {O1}"},
      {"hyphen charge", "CO2-", "C{C1} O2{O1} charge- = {C1 O2}"},
      {"hash drawn as triple sign", "C#N", "C{C1} \xE2\x89\xA1{} N{N1} = {C1 N1}"},
      {"double bond sign", "CH2=CH2", "C{C1} H2{H1} ={} C{C1} H2{H1} = {C2 H4}"},
      {"empty parentheses", "()", "(){} = {}"},
      {"abbreviation count", "Me3Si", "Me3{C1 H3} Si{Si1} = {C3 H9 Si1}"},
      {"nested parentheses", "C(C(CH3)3)2", "C{C1} (C(CH3)3)2{C4 H9} = {C9 H18}"},
      {"white space trimmed", "  OH ", "O{O1} H{H1} = {H1 O1}"},
      {"largest count", "C999", "C999{C1} = {C999}"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.label), c.want) << c.name;
}

TEST(ParseLabelFormula, UnreadableLabelsAreNull) {
  // One trailing sign is taken as the charge and something readable must remain, so "+" leaves
  // nothing and "++" leaves a bare sign. Dashes do not separate here, unlike in tokenizeLabel.
  struct Case {
    const char* name;
    std::string label;
  } cases[] = {
      {"empty", ""},
      {"blank", "   "},
      {"plus alone", "+"},
      {"minus sign alone", "\xE2\x88\x92"},
      {"only a sign after trimming", "++"},
      {"dash inside", "CH2-OH"},
      {"space inside", "C H3"},
      {"leading digit", "2H"},
      {"missing close", "(CH3"},
      {"stray close", "CH3)"},
      {"count too large", "C1000"},
      {"eleven-digit count", "C99999999999"},
      {"lone surrogate", "\xED\xA0\x80"},
      {"lone surrogate after a symbol", "C\xED\xA0\x80"},
      {"too deeply nested",
       std::string(kMaxLabelNesting + 1, '(') + "C" + std::string(kMaxLabelNesting + 1, ')')},
      {"ten thousand characters", std::string(10000, '(')},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.label), "null") << c.name;
}

TEST(ParseLabelFormula, LongLabelsStillParse) {
  std::string label;
  for (int i = 0; i < 2500; ++i) label += "CH2";
  auto formula = parseLabelFormula(label);
  ASSERT_TRUE(formula);
  // Two tokens, C and H2, for each of the 2500 repeats.
  EXPECT_EQ(formula->tokens.size(), 5000u);
  EXPECT_EQ(formula->counts->at("C"), 2500);
  // Counts multiply through nesting without overflowing.
  std::string nested = "C999";
  // The 30 levels must stay within kMaxLabelNesting, or the label would be refused.
  for (int i = 0; i < 30; ++i) nested = "(" + nested + ")999";
  auto deep = parseLabelFormula(nested);
  ASSERT_TRUE(deep);
  // The innermost 999 is multiplied by 999 thirty times, giving 999 to the power 31, about 9.7e92,
  // far beyond any 64-bit integer.
  EXPECT_GT(deep->counts->at("C"), 1e90);
}

TEST(ParseLabelFormula, SameTextSameRecordAndBoundedCache) {
  clearLabelFormulaCache();
  auto first = parseLabelFormula("CH2OH");
  EXPECT_EQ(parseLabelFormula("CH2OH").get(), first.get());
  EXPECT_NE(parseLabelFormula(" CH2OH").get(), first.get()) << "keyed by the untrimmed text";
  EXPECT_EQ(parseLabelFormula("x+").get(), parseLabelFormula("x+").get());
  clearLabelFormulaCache();
  // Remainder and quotient make 2001 different labels with counts no larger than 999: i = 1234
  // gives "C234H1" and i = 2000 gives "C0H2".
  for (int i = 0; i < 2001; ++i)
    parseLabelFormula("C" + std::to_string(i % 1000) + "H" + std::to_string(i / 1000));
  EXPECT_EQ(labelFormulaCacheSize(), 2001u);
  parseLabelFormula("OH");
  // The size is tested before a new entry goes in. The 2001st label found 2000 entries and was
  // added; this one finds 2001, so the cache is emptied and then holds "OH" alone.
  EXPECT_EQ(labelFormulaCacheSize(), 1u) << "emptied whole once past 2,000 entries";
}

TEST(LabelElement, OneElementWithItsHydrogens) {
  // Hydrogens may stand before or after the element but not on both sides, and a charge, a count
  // on the element or a parenthesis rules the label out. Hydrogen itself is allowed up to H2.
  struct Case {
    const char* label;
    std::optional<std::string> want;
  } cases[] = {
      {"OH", "O"},
      {"HO", "O"},
      {"NH2", "N"},
      {"CH3", "C"},
      {"Cl", "Cl"},
      {"H", "H"},
      {"H2", "H"},
      {"H3", std::nullopt},
      {"HOH", std::nullopt},
      {"CH2OH", std::nullopt},
      {"NH4+", std::nullopt},
      {"O-", std::nullopt},
      {"Ph", std::nullopt},
      {"C2", std::nullopt},
      {"(OH)", std::nullopt},
      {"R", std::nullopt},
      // Abbreviations whose names are also symbols are groups, not elements.
      {"Pr", std::nullopt},
      {"PrH", std::nullopt},
      {"AcH", std::nullopt},
      {"Ac", std::nullopt},
      {"Ts", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(labelElement(c.label), c.want) << c.label;
}

TEST(ReadFormulaCount, TellsWhetherDigitsWerePresent) {
  EXPECT_EQ(readFormulaCount("C", 1), (FormulaCountRead{1, 1, false}));
  // A zero counts as one, yet the flag still records that a digit was written.
  EXPECT_EQ(readFormulaCount("R0", 1), (FormulaCountRead{1, 2, true}));
  EXPECT_EQ(readFormulaCount("C12", 1), (FormulaCountRead{12, 3, true}));
  EXPECT_EQ(readFormulaCount("C1000", 1), std::nullopt);
  ElementCounts total{{"C", 1}};
  addCounts(total, {{"C", 2}, {"H", 5}}, 3);
  // The added counts are multiplied by 3 first: C is 1 + 2 × 3 = 7, and H, absent before, becomes
  // 5 × 3 = 15.
  EXPECT_EQ(total, (ElementCounts{{"C", 7}, {"H", 15}}));
}

TEST(TokenizeLabelFormula, NestedCallStopsAtItsParenthesis) {
  auto inner = tokenizeLabelFormula("N(CH3)2", 2, true);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->tokens.size(), 2u);
  // Index 5 is the closing parenthesis itself, which the nested call does not consume.
  EXPECT_EQ(inner->next, 5u);
  EXPECT_FALSE(inner->tokens[0].superCount);
}

}  // namespace
}  // namespace quorix::chemistry
