/*
 * Checks how a drawn document becomes a molecular formula: its text, average weight, exact mass,
 * composition and repeat units. The text and ordering helpers are tried first on parts built by
 * hand, then whole small drawings go through analyzeFormula and the fields of the result are
 * compared with values worked out by hand. Partial counts come from passing a list of atom
 * identifiers, and sumFormulas must join such partial results into what one count of the whole
 * document gives. The tests share no state, as they build their own documents from the fixtures.
 */
#include "model/formula.h"

#include <gtest/gtest.h>

#include "chemistry/elements.h"
#include "model/edit_fixtures.h"

namespace quorix::model {
namespace {

using namespace fixtures;

// Three carbons in a row, 40 apart, with hydrogens left implicit, so a1 and a3 count as CH3 and a2
// as CH2.
DocumentPtr propane() {
  return drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}},
                 {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
}

// The box is 10 by 10 and centred on (x, 0). With atoms 40 apart it encloses just the one at x,
// and both of that atom's bonds cross its border.
DocObject bracketAround(const std::string& id, double x, const std::string& sub) {
  BracketObject b;
  b.x = x - 5;
  b.y = -5;
  b.w = 10;
  b.h = 10;
  b.sub = sub;
  return object(id, b);
}

TEST(FormulaText, ChargeAndPartsAsThePageWritesThem) {
  // A charge of one is written without its digit and zero gives no text. The minus is U+2212, not
  // the ASCII hyphen, so a plain "-" would fail here.
  struct Case {
    double charge;
    const char* text;
  } charges[] = {{0, ""}, {1, "+"}, {2, "2+"}, {-1, "\u2212"}, {-3, "3\u2212"}};
  for (const Case& c : charges) EXPECT_EQ(chargeText(c.charge), c.text) << c.charge;

  // Parts are written in the order given and are not merged: plain carbon and carbon-13 stay
  // separate. A count of 1 is left out, and an isotope is put in square brackets.
  std::vector<FormulaPart> parts{{"C", {}, 2}, {"H", {}, 5}, {"C", 13, 1}};
  EXPECT_EQ(formulaText(parts, -1), "C2H5[13C]\u2212");
}

TEST(HillOrder, CarbonFirstThenHydrogenThenAlphabetical) {
  // Renders the sorted parts as isotope number plus symbol, dropping the counts, so that a whole
  // ordering can be compared as one string.
  auto order = [](std::vector<FormulaPart> parts) {
    std::string out;
    for (const FormulaPart& p : hillOrder(std::move(parts)))
      out += (p.isotope ? std::to_string(*p.isotope) : "") + p.el + " ";
    return out;
  };
  // With carbon present, plain C comes first, its isotopes next, then H, and the rest
  // alphabetically.
  EXPECT_EQ(
      order(
          {{"Cl", {}, 1}, {"H", {}, 1}, {"Ca", {}, 1}, {"C", 13, 1}, {"C", {}, 1}, {"Br", {}, 1}}),
      "C 13C H Br Ca Cl ");
  EXPECT_EQ(order({{"O", {}, 1}, {"H", {}, 2}}), "H O ");
  // Without carbon, hydrogen loses its special place and sorts by its letter, so Cl comes before
  // H.
  EXPECT_EQ(order({{"H", {}, 1}, {"Cl", {}, 1}}), "Cl H ");
  // Within one element the unlabelled part leads and isotopes follow by rising mass number,
  // whatever the input order.
  EXPECT_EQ(order({{"H", 3, 1}, {"H", 2, 1}, {"H", {}, 1}, {"O", {}, 1}}), "H 2H 3H O ");
}

TEST(AnalyzeFormula, ParagraphExamples) {
  DocumentPtr ethanol = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0, "O"}},
                                {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  DocumentPtr water = drawing({{"a1", 0, 0, "O"}});
  DocumentPtr hcl = drawing({{"a1", 0, 0, "Cl"}});
  DocumentPtr c13 = withAtom(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}), "a2",
                             [](Atom& a) { a.isotope = 13; });
  // The label takes the place of the second methyl: CH3 plus C6H5 gives C7H8. Both atom counts
  // stay at 2, because a labelled atom counts as one drawn atom however much its label stands for.
  DocumentPtr toluene = withAtom(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}), "a2",
                                 [](Atom& a) { a.label = "Ph"; });
  // A label that can't be read adds nothing to the formula, which leaves the CH3 of a1. The atom
  // still counts as drawn and heavy, and partial tells the caller that the text is incomplete.
  DocumentPtr unreadable = withAtom(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}),
                                    "a2", [](Atom& a) { a.label = "Q?"; });
  // The bracket encloses a2 alone, so its CH2 counts three times: 2 + 3 = 5 carbons and 6 + 3 * 2
  // = 12 hydrogens. The atom counts are multiplied too, giving 2 + 3 = 5.
  DocumentPtr tripled =
      drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}},
              {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}}, {bracketAround("o1", 40, "3")});
  struct Case {
    const char* name;
    DocumentPtr doc;
    const char* text;
    // Counts drawn atoms, not implicit hydrogens: water is a single O and gives 1.
    double atomCount;
    double heavyAtoms;
    bool partial;
    bool multiplied;
  } cases[] = {
      {"ethanol", ethanol, "C2H6O", 3, 3, false, false},
      {"water", water, "H2O", 1, 1, false, false},
      {"hydrogen chloride", hcl, "ClH", 1, 1, false, false},
      {"ethane with a carbon-13", c13, "C[13C]H6", 2, 2, false, false},
      {"phenyl label on a methyl", toluene, "C7H8", 2, 2, false, false},
      {"unreadable label", unreadable, "CH3", 2, 2, true, false},
      {"bracket of three around propane's CH2", tripled, "C5H12", 5, 5, false, true},
  };
  for (const Case& c : cases) {
    std::optional<FormulaAnalysis> f = analyzeFormula(*c.doc);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->text, c.text) << c.name;
    EXPECT_EQ(f->atomCount, c.atomCount) << c.name;
    EXPECT_EQ(f->heavyAtoms, c.heavyAtoms) << c.name;
    EXPECT_EQ(f->partial, c.partial) << c.name;
    EXPECT_EQ(f->multiplied, c.multiplied) << c.name;
  }
  EXPECT_NEAR(analyzeFormula(*ethanol)->weight, 46.07, 0.01);
}

TEST(AnalyzeFormula, NothingCountedGivesNothing) {
  EXPECT_FALSE(analyzeFormula(*newDocument()));
  // Identifiers missing from the document are skipped; when none is left the answer is empty, not
  // a formula with empty text.
  EXPECT_FALSE(analyzeFormula(*propane(), IdList{"zz"}));
  std::optional<FormulaAnalysis> part = analyzeFormula(*propane(), IdList{"a1", "a1", "zz"});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->text, "CH3");  // an atom listed twice counts once
}

TEST(AnalyzeFormula, ChargeMassesAndComposition) {
  DocumentPtr ammonium =
      withAtom(drawing({{"a1", 0, 0, "N"}}), "a1", [](Atom& a) { a.charge = 1; });
  std::optional<FormulaAnalysis> f = analyzeFormula(*ammonium);
  EXPECT_EQ(f->text, "H4N+");
  // The sum for neutral atoms, from nitrogen-14 and four hydrogen-1. The cation has lost one
  // electron, so its exact mass must lie one electron mass below this.
  double neutral = 14.003074 + 4 * 1.00782503;
  EXPECT_NEAR(*f->exact, neutral - 0.00054857991, 1e-9);
  EXPECT_NEAR(neutral - *f->exact, chemistry::electronMass, 1e-12);
  double total = 0;
  for (const ElementShare& s : f->composition) total += s.percent;
  EXPECT_NEAR(total, 100, 1e-9);
  ASSERT_EQ(f->composition.size(), 2u);
  EXPECT_EQ(f->composition[0].el, "H");

  // Isotopes of one element are one share; an element without a
  // monoisotopic mass leaves the exact mass unknown.
  DocumentPtr mixed = withAtom(propane(), "a1", [](Atom& a) { a.isotope = 13; });
  // C, 13C and H are three parts of the formula but two shares, since composition is grouped by
  // element.
  EXPECT_EQ(analyzeFormula(*mixed)->composition.size(), 2u);
  DocumentPtr technetium = drawing({{"a1", 0, 0, "Tc"}});
  EXPECT_FALSE(analyzeFormula(*technetium)->exact);
}

// Molecules counted apart and added up give what counting them together gives.
TEST(SumFormulas, MoleculesAddUpToTheWhole) {
  // Four separate molecules: a1 to a3 with a double bond to O, then N, C and Tc on their own.
  // Technetium has no exact mass, so one unknown mass among the molecules must leave the total
  // unknown as well.
  DocumentPtr base = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0, "O"}, {"x1", 300, 0, "N"},
                              {"y1", 500, 0}, {"z1", 700, 0, "Tc"}},
                             {{"b1", "a1", "a2"}, {"b2", "a2", "a3", 2}});
  struct Case {
    const char* name;
    DocumentPtr doc;
  } cases[] = {
      {"plain", base},
      {"isotope and charge",
       withAtom(withAtom(base, "a1", [](Atom& a) { a.isotope = 13; }), "x1",
                [](Atom& a) { a.charge = 1; })},
      {"label", withAtom(base, "y1", [](Atom& a) { a.label = "CO2Et"; })},
      {"unread label", withAtom(base, "y1", [](Atom& a) { a.label = "Zq"; })},
  };
  for (const Case& c : cases) {
    std::vector<FormulaAnalysis> molecules;
    // These lists must name each atom of the base drawing exactly once. An atom added to the
    // drawing but not here would make the sum fall short of the whole.
    for (const IdList& atoms : std::vector<IdList>{{"a1", "a2", "a3"}, {"x1"}, {"y1"}, {"z1"}})
      molecules.push_back(*analyzeFormula(*c.doc, atoms));
    // Pointers are collected in a second pass, once the vector has stopped growing: a push_back
    // that reallocates would leave earlier pointers dangling.
    std::vector<const FormulaAnalysis*> each;
    for (const FormulaAnalysis& f : molecules) each.push_back(&f);
    std::optional<FormulaAnalysis> sum = sumFormulas(each);
    std::optional<FormulaAnalysis> whole = analyzeFormula(*c.doc);
    ASSERT_TRUE(sum && whole) << c.name;
    EXPECT_EQ(sum->text, whole->text) << c.name;
    EXPECT_EQ(sum->parts, whole->parts) << c.name;
    EXPECT_EQ(sum->charge, whole->charge) << c.name;
    // Compared with a tolerance because the two ways add the same weights in a different order,
    // which may round differently.
    EXPECT_NEAR(sum->weight, whole->weight, 1e-9) << c.name;
    EXPECT_EQ(sum->exact.has_value(), whole->exact.has_value()) << c.name;
    EXPECT_EQ(sum->composition.size(), whole->composition.size()) << c.name;
    EXPECT_EQ(sum->atomCount, whole->atomCount) << c.name;
    EXPECT_EQ(sum->heavyAtoms, whole->heavyAtoms) << c.name;
    EXPECT_EQ(sum->partial, whole->partial) << c.name;
  }
  EXPECT_FALSE(sumFormulas({}));
}

// Compounds of the heavy stable elements have an exact mass: the sum of the
// most abundant isotopes (lanthanum 139, osmium 192, thallium 205 ...).
TEST(AnalyzeFormula, ExactMassOfHeavyStableElements) {
  struct Case {
    const char* name;
    const char* el;
    double mono;
  };
  const Case cases[] = {{"lanthanum", "La", 138.9063533}, {"gadolinium", "Gd", 157.9241039},
                        {"lutetium", "Lu", 174.9407718},  {"hafnium", "Hf", 179.94655},
                        {"osmium", "Os", 191.9614807},    {"iridium", "Ir", 192.9629264},
                        {"thallium", "Tl", 204.9744275}};
  for (const Case& c : cases) {
    std::optional<FormulaAnalysis> f = analyzeFormula(*drawing({{"a1", 0, 0, c.el}}));
    ASSERT_TRUE(f) << c.name;
    ASSERT_TRUE(f->exact) << c.name;
    // The number of implicit hydrogens is read from the result instead of being assumed, so the
    // check is on the element's mass and does not depend on the valence given to each metal.
    double hydrogens = 0;
    for (const FormulaPart& p : f->parts)
      if (p.el == "H") hydrogens = p.n;
    EXPECT_NEAR(*f->exact, c.mono + hydrogens * 1.00782503, 1e-6) << c.name;
  }
}

TEST(AnalyzeFormula, SymbolicRepeatUnitsAreWrittenApart) {
  RepeatObject r;
  // The ends sit at the middles of b1 (x = 20) and b2 (x = 60), so the unit between them is a2
  // alone.
  r.ends[0] = RepeatEnd{20, 0, 0, "b1", 0.5, true, std::nullopt};
  r.ends[1] = RepeatEnd{60, 0, 3.141592653589793, "b2", 0.5, false, std::nullopt};
  r.size = 56;
  r.sub = "n";
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}},
                            {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}}, {object("o1", r)});
  std::optional<FormulaAnalysis> f = analyzeFormula(*doc);
  ASSERT_TRUE(f);
  // The parts hold just the two outer CH3 groups. The CH2 can't be added in because "n" is no
  // number, so it is kept in repeats and appended to the text as (CH2)n, and multiplied stays
  // false.
  EXPECT_EQ(formulaText(f->parts, f->charge), "C2H6");
  ASSERT_EQ(f->repeats.size(), 1u);
  EXPECT_EQ(f->repeats[0].label, "n");
  EXPECT_EQ(f->repeats[0].text, "CH2");
  EXPECT_EQ(f->text, "C2H6(CH2)n");
  EXPECT_FALSE(f->multiplied);
}

TEST(AnalyzeFormula, NestedLargeRepeatCountsDoNotOverflow) {
  // Both brackets have the same box around a2, so their counts multiply: 999999 * 999999 =
  // 999998000001 copies of CH2. Adding two CH3 groups gives 999998000003 C and 2 * 999998000001 +
  // 6 = 1999996000008 H. That is far beyond 32 bits, yet below 2^53, so a double holds it exactly
  // and the text shows each digit.
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}},
                            {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}},
                            {bracketAround("o1", 40, "999999"), bracketAround("o2", 40, "999999")});
  std::optional<FormulaAnalysis> f = analyzeFormula(*doc);
  ASSERT_TRUE(f);
  const double d = 999999.0 * 999999.0;
  EXPECT_EQ(f->atomCount, 2 + d);
  EXPECT_EQ(f->text, "C999998000003H1999996000008");
  EXPECT_GT(f->weight, 1e13);
}

}  // namespace
}  // namespace quorix::model
