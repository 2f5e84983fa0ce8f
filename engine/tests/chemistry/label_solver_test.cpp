/*
 * Condensed chemical labels such as "CO2Et" are solved here against the bonds that reach them from
 * outside, and the result is compared with an expected structure. Most tests turn the structure
 * into one line of text, so a wrong atom, charge or bond shows in the failure message. Solutions
 * are kept in a cache shared by the whole program, so the tests that depend on its state, or need
 * a fresh solve, clear it first. The last tests feed in hostile sizes and malformed text and check
 * the structure itself.
 */
#include "chemistry/label_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chemistry/label_tables.h"

namespace quorix::chemistry {
namespace {

// Atoms in index order ("N+1", "O-1", "*R'"), then the bonds as index pairs
// with "-", "=" or "#"; "null" when the label does not solve.
std::string describe(const std::shared_ptr<const LabelStructure>& s) {
  if (!s) return "null";
  std::string out;
  for (const LabelAtom& a : s->atoms) {
    if (!out.empty()) out += ", ";
    out += a.el;
    if (a.label) out += *a.label;
    // A negative number brings its own minus sign, so only a positive charge needs one added; a
    // zero charge prints nothing.
    if (a.charge) out += (a.charge > 0 ? "+" : "") + std::to_string(a.charge);
  }
  std::string bonds;
  for (const LabelBond& b : s->bonds) {
    bonds += bonds.empty() ? "; " : ", ";
    // The order picks a character from the string: 1 gives "-", 2 gives "=" and 3 gives "#". Other
    // orders would index outside the three signs.
    bonds += std::to_string(b.a) + "-=#"[b.order - 1] + std::to_string(b.b);
  }
  return out + bonds;
}

// The orders list holds one entry for each outside bond, so {1} is one single bond and an empty
// list means the label stands alone.
std::string solved(std::string_view label, std::vector<int> orders) {
  return describe(solveLabel(label, orders));
}

const std::string kPhenyl = "C, C, C, C, C, C; 0=1, 1-2, 2=3, 3-4, 4=5, 0-5";

// Hydrogens are not listed as atoms but must fit the valence exactly. "CH2" on a double bond works
// because 2 + 2 = 4, while "CH" on two single bonds reaches only 3 and gives null. Letters may be
// written from either side, so "F3C" still puts carbon at index 0.
TEST(SolveLabel, WorkedExamples) {
  struct Case {
    std::string label;
    std::vector<int> orders;
    std::string want;
  } cases[] = {
      {"CH2OH", {1}, "C, O; 0-1"},
      {"OH", {1}, "O"},
      {"HO", {1}, "O"},
      {"O", {1}, "null"},
      {"O", {1, 1}, "O"},
      {"CO2H", {1}, "C, O, O; 0=1, 0-2"},
      {"COOH", {1}, "C, O, O; 0=1, 0-2"},
      {"CO2Et", {1}, "C, O, O, C, C; 0=1, 0-2, 3-4, 2-3"},
      {"CN", {1}, "C, N; 0#1"},
      {"NC", {1}, "C, N; 0#1"},
      {"SCN", {1}, "S, C, N; 0-1, 1#2"},
      {"NCS", {1}, "N, C, S; 0=1, 1=2"},
      {"NO2", {1}, "N+1, O, O-1; 0=1, 0-2"},
      {"MeO", {1}, "O, C; 0-1"},
      {"OMe", {1}, "O, C; 0-1"},
      {"F3C", {1}, "C, F, F, F; 0-1, 0-2, 0-3"},
      {"NH3+", {1}, "N+1"},
      {"O-", {1}, "O-1"},
      {"O\xE2\x88\x92", {1}, "O-1"},
      {"CO2-", {1}, "C, O, O-1; 0=1, 0-2"},
      {"NEt3+", {1}, "N+1, C, C, C, C, C, C; 1-2, 0-1, 3-4, 0-3, 5-6, 0-5"},
      {"BF3-", {1}, "B-1, F, F, F; 0-1, 0-2, 0-3"},
      {"SO3H", {1}, "S, O, O, O; 0=1, 0=2, 0-3"},
      {"SO3", {1}, "O, S, O, O; 1=2, 1=3, 1-0"},
      {"C(O)R", {1}, "C, O, *R; 0=1, 0-2"},
      {"Ph", {1}, kPhenyl},
      {"Ph", {2}, "null"},
      {"Ph", {}, "null"},
      {"Me", {}, "null"},
      {"CH4", {}, "C"},
      {"NH4+", {}, "N+1"},
      {"NH4+", {1}, "null"},
      {"CH2CH2", {1, 1}, "null"},
      {"CH2", {2}, "C"},
      {"NH", {1, 1}, "N"},
      {"CO", {1, 1}, "C, O; 0=1"},
      {"SO2", {1, 1}, "S, O, O; 0=1, 0=2"},
      {"CH", {1, 1}, "null"},
      {"P(O)(OEt)2", {1}, "P, O, O, C, C, O, C, C; 0=1, 0-2, 3-4, 2-3, 0-5, 6-7, 5-6"},
      {"N(Me)Ph", {1}, "N, C, C, C, C, C, C, C; 0-1, 2=3, 3-4, 4=5, 5-6, 6=7, 2-7, 0-2"},
      {"R", {1}, "null"},
      {"R'", {1}, "null"},
      {"R1", {1}, "null"},
      {"+", {1}, "null"},
      {"-", {1}, "null"},
      {"s-Pr", {1}, "null"},
  };
  for (const auto& c : cases) {
    std::string orders;
    for (int o : c.orders) orders += std::to_string(o) + " ";
    EXPECT_EQ(solved(c.label, c.orders), c.want) << c.label << " [" << orders << "]";
  }
}

// Common condensed labels: each must give the structure a chemist means.
TEST(SolveLabel, CommonLabels) {
  struct Case {
    std::string label;
    std::vector<int> orders;
    std::string want;
  } cases[] = {
      {"C(=O)OH", {1}, "C, O, O; 0=1, 0-2"},
      {"CH=CH2", {1}, "C, C; 0=1"},
      {"C\xE2\x89\xA1"
       "CH",
       {1},
       "C, C; 0#1"},
      {"NCO", {1}, "N, C, O; 0=1, 1=2"},
      {"CHO", {1}, "C, O; 0=1"},
      {"CONH2", {1}, "C, O, N; 0=1, 0-2"},
      {"SO2NH2", {1}, "S, O, O, N; 0=1, 0=2, 0-3"},
      {"C(CH3)3", {1}, "C, C, C, C; 0-1, 0-2, 0-3"},
      {"(CH2)3CH3", {1}, "C, C, C, C; 0-1, 1-2, 2-3"},
      {"CF3", {1}, "C, F, F, F; 0-1, 0-2, 0-3"},
      {"OAc", {1}, "O, C, O, C; 1=2, 1-3, 0-1"},
      {"OPO3H2", {1}, "O, P, O, O, O; 1=2, 1-3, 1-4, 0-1"},
      {"B(OH)2", {1}, "B, O, O; 0-1, 0-2"},
      {"NMe3+", {1}, "N+1, C, C, C; 0-1, 0-2, 0-3"},
      {"COO-", {1}, "C, O, O-1; 0=1, 0-2"},
      {"N3", {1}, "N, N+1, N-1; 0=1, 1=2"},
      {"OR", {1}, "O, *R; 0-1"},
      {"C(O)OR'", {1}, "C, O, O, *R'; 0=1, 0-2, 2-3"},
      {"t-Bu", {1}, "C, C, C, C; 0-1, 0-2, 0-3"},
      // A start-only group after a leading dash is still at the start.
      {"O2N", {1}, "N+1, O, O-1; 0=1, 0-2"},
      {"-O2N", {1}, "N+1, O, O-1; 0=1, 0-2"},
      {"OCH2O", {1, 1}, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(solved(c.label, c.orders), c.want) << c.label;
}

TEST(SolveLabel, EveryAbbreviationSolvesOnOneSingleBond) {
  for (const Abbreviation& a : abbreviations()) {
    auto s = solveLabel(a.name, {1});
    ASSERT_TRUE(s) << a.name;
    // Equal atom counts show that the name was read as one whole group and nothing was added or
    // lost.
    EXPECT_EQ(s->atoms.size(), groupStructure(a.smiles)->atoms.size()) << a.name;
  }
}

TEST(SolveLabel, SameArgumentsSameRecord) {
  // Holding this pointer keeps the record alive, so its address cannot be reused and the pointer
  // comparisons below mean what they say.
  auto first = solveLabel("CO2Et", {1});
  EXPECT_EQ(solveLabel("CO2Et", {1}).get(), first.get());
  EXPECT_NE(solveLabel("CO2Et ", {1}).get(), first.get()) << "keyed by the untrimmed text";
  EXPECT_EQ(describe(solveLabel("CO2Et ", {1})), describe(first));
}

TEST(SolveLabel, CacheIsEmptiedWholeWhenFull) {
  clearLabelSolutionCache();
  // Each unclosed label is a different key. Failed solutions are cached too, or the count would
  // not reach 4001.
  for (int i = 0; i < 4001; ++i) solveLabel("(" + std::to_string(i), {1});
  EXPECT_EQ(labelSolutionCacheSize(), 4001u);
  solveLabel("OH", {1});
  // The call that finds the cache over its limit empties it before storing its own result, leaving
  // one entry.
  EXPECT_EQ(labelSolutionCacheSize(), 1u);
}

}  // namespace
}  // namespace quorix::chemistry

namespace quorix::chemistry {
namespace {

// A returned structure must be usable as it is: indices in range, orders 1 to
// 3, every atom reachable from atom 0.
bool wellFormed(const LabelStructure& s) {
  int n = static_cast<int>(s.atoms.size());
  if (n == 0) return false;
  std::vector<std::vector<int>> next(n);
  for (const LabelBond& b : s.bonds) {
    // Indices are checked before they are used to fill the neighbour lists, and a bond from an
    // atom to itself is refused.
    if (b.a < 0 || b.a >= n || b.b < 0 || b.b >= n || b.a == b.b) return false;
    if (b.order < 1 || b.order > 3) return false;
    next[b.a].push_back(b.b);
    next[b.b].push_back(b.a);
  }
  std::vector<bool> seen(n, false);
  std::vector<int> stack = {0};
  seen[0] = true;
  // An explicit stack walks the bonds from atom 0. Atoms are marked when pushed, so rings end and
  // no atom is pushed twice.
  while (!stack.empty()) {
    int at = stack.back();
    stack.pop_back();
    for (int to : next[at])
      if (!seen[to]) stack.push_back(to), seen[to] = true;
  }
  return std::find(seen.begin(), seen.end(), false) == seen.end();
}

std::string repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// Labels that once meant billions of placements, millions of completion
// steps, or a stack too deep for WebAssembly answer promptly.
TEST(SolveLabel, BadInputAnswersNullOrAStructure) {
  struct Case {
    const char* name;
    std::string label;
    // False does not promise a solution; it only allows one, which must then be well formed.
    bool mustBeNull;
  } cases[] = {
      {"empty", "", true},
      {"only spaces", "     ", true},
      {"open parenthesis", "(CH2", true},
      {"close parenthesis", "CH2)", true},
      {"empty parentheses", "C()", true},
      {"lone surrogate", "\xED\xA0\x80", true},
      {"lone surrogate after a symbol", "CH\xED\xB0\x80", true},
      {"huge count", "C99999999999", true},
      {"count past the bound", "C1000", true},
      {"iron chain without valence rules", "FeFeFeFeFeFeOH2", true},
      {"longer iron chain", "FeFeFeFeFeFeFeFeOH2", true},
      {"phosphorus chain", repeat("P", 40), true},
      {"largest count", "C999", true},
      {"largest count in parentheses", "(CH2)999", true},
      {"counted metal", "Fe99", false},
      {"long chain", "CH3(CH2)99CH3", false},
      {"ten thousand carbons", repeat("C", 10000), true},
      {"ten thousand open parentheses", repeat("(", 10000), true},
      {"deep parentheses", repeat("C(", 30) + "C" + repeat(")", 30), false},
      {"ten thousand mixed characters", repeat("CH2(OH)-", 1250), true},
  };
  for (const auto& c : cases) {
    // The four lists cover no bond, one single, two single and one double bond. The first is
    // spelled out as a vector because bare braces give no type to deduce.
    for (std::vector<int> orders : {std::vector<int>{}, {1}, {1, 1}, {2}}) {
      // Forces a real solve for each combination, so no earlier answer is reused.
      clearLabelSolutionCache();
      auto s = solveLabel(c.label, orders);
      if (c.mustBeNull) EXPECT_EQ(s, nullptr) << c.name;
      if (s) EXPECT_TRUE(wellFormed(*s)) << c.name;
    }
  }
  // Long chains within the bounds still solve.
  EXPECT_NE(solveLabel("CH3(CH2)30CH3", {}), nullptr);
  // The table row accepts null for this label, so this line makes sure that it does solve when it
  // stands alone.
  EXPECT_NE(solveLabel("Fe99", {}), nullptr);
}

}  // namespace
}  // namespace quorix::chemistry
