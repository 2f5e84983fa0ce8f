/*
 * Checks how atom labels are sorted into placeholders and unread text, how readable ones are
 * expanded into real atoms, and how library coordinates are fitted onto the result. Most tests
 * build a small drawing, pass it through `labelled`, which hands back the changed document, and
 * then inspect what `expandLabels` returns. The ids of new atoms are read from `added`, since the
 * tests do not fix them in advance. The layout test runs the longer chain: the expansion is split
 * into molecules, each is fitted separately, and the fitted points are applied to the expansion.
 */
#include "model/label_expansion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "model/edit_fixtures.h"

namespace quorix::model {
namespace {

using namespace fixtures;
using ::testing::ElementsAre;

// The label is set in the returned document, so calls must be nested or their result assigned
// back.
DocumentPtr labelled(const DocumentPtr& doc, const std::string& id, const std::string& label) {
  return withAtom(doc, id, [&](Atom& a) { a.label = label; });
}

// Rounding to whole degrees lets the tests compare angles with plain equality. The result lies
// between -180 and 180, and both ids must exist in the document because the lookups are
// dereferenced directly.
double angleFrom(const Document& doc, const std::string& from, const std::string& to) {
  const Atom* a = doc.atoms.find(from);
  const Atom* b = doc.atoms.find(to);
  return std::round(degrees(std::atan2(b->y - a->y, b->x - a->x)));
}

// "R1'" loses its prime, then its digit, and leaves "R". In "R'1" the prime is not at the end when
// primes are taken off, so it is still there once the digit goes. Surrounding blanks do not count,
// including the ideographic and no-break spaces.
TEST(IsPlaceholderLabel, PrimesComeOffBeforeDigits) {
  struct Case {
    const char* label;
    bool placeholder;
  } cases[] = {
      {"R", true},       {"R1", true},   {" X ", true},
      {"R\u2032", true}, {"R1'", true},  {"\u3000R2\u00a0", true},
      {"R'1", false},    {"Rx", false},  {"OMe", false},
      {"EWG", true},     {"Ar''", true}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlaceholderLabel(c.label), c.placeholder) << c.label;
}

TEST(ClassifyLabels, PlaceholdersAndUnreadLabelsEachOnce) {
  DocumentPtr doc =
      drawing({{"a1", 0, 0}, {"a2", 50, 0}, {"a3", 100, 0}, {"a4", 150, 0}, {"a5", 200, 0}},
              {{"b1", "a3", "a5"}});
  doc = labelled(doc, "a1", "R");
  doc = labelled(doc, "a2", "R");
  doc = labelled(doc, "a3", "Ph");
  doc = labelled(doc, "a4", "Qq");
  // Two atoms carry "R" but the list names it once. "Ph" can be read, so it appears in neither
  // list.
  LabelClasses all = classifyLabels(*doc);
  EXPECT_EQ(all.placeholders, (std::vector<std::string>{"R"}));
  EXPECT_EQ(all.unread, (std::vector<std::string>{"Qq"}));
  // The id list limits which atoms are looked at, so both "R" atoms drop out, and the unknown id
  // "zz" is passed over.
  LabelClasses some = classifyLabels(*doc, IdList{"a3", "a4", "zz"});
  EXPECT_TRUE(some.placeholders.empty());
  EXPECT_EQ(some.unread, (std::vector<std::string>{"Qq"}));
}

TEST(ExpandLabels, NothingReadableAnswersTheSameDocument) {
  DocumentPtr doc = labelled(drawing({{"a1", 0, 0}, {"a2", 40, 0}}), "a1", "R");
  LabelExpansion e = expandLabels(doc);
  EXPECT_EQ(e.doc, doc);
  // `atoms` covers everything that was asked about, even when nothing was expanded; with no id
  // list that is the whole document.
  EXPECT_EQ(e.atoms, (IdList{"a1", "a2"}));
  EXPECT_TRUE(e.added.empty());
  EXPECT_EQ(e.kept, (std::vector<std::string>{"R"}));
  EXPECT_TRUE(e.unspecified.empty());
  EXPECT_EQ(expandLabels(drawing({{"a1", 0, 0}})).doc->atoms.size(), 1u);
}

TEST(ExpandLabels, LoneLabelPutsItsSecondAtomToTheRight) {
  DocumentPtr doc = withAtom(labelled(drawing({{"a1", 10, 20}}), "a1", "MeOH"), "a1",
                             [](Atom& a) { a.isotope = 17; });
  // "MeOH" is read with its oxygen as the head: a1 itself turns into O, and the methyl carbon is
  // the one new atom.
  LabelExpansion e = expandLabels(doc);
  const Atom* head = e.doc->atoms.find("a1");
  EXPECT_EQ(head->el, "O");
  EXPECT_FALSE(head->label);
  EXPECT_EQ(head->isotope, 17);  // position, isotope and radical stay
  ASSERT_EQ(e.added.size(), 1u);
  ASSERT_EQ(e.added[0].second.size(), 1u);
  const Atom* methyl = e.doc->atoms.find(e.added[0].second[0]);
  EXPECT_EQ(methyl->el, "C");
  // With no neighbour to point away from, the new atom goes one length of 40 to the right: 10 + 40
  // = 50, at the same y.
  EXPECT_NEAR(methyl->x, 50, 1e-9);
  EXPECT_NEAR(methyl->y, 20, 1e-9);
  EXPECT_EQ(e.atoms, (IdList{"a1", methyl->id}));
}

TEST(ExpandLabels, FansOutwardFromTheNeighbours) {
  DocumentPtr doc =
      labelled(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}), "a2", "tBu");
  LabelExpansion e = expandLabels(doc);
  ASSERT_EQ(e.added.size(), 1u);
  std::vector<double> angles;
  for (const std::string& id : e.added[0].second) {
    // Keeps only the atoms bonded directly to a2, as the angles are measured from there.
    if (e.doc->bonds.size() && findBond(*e.doc, "a2", id))
      angles.push_back(angleFrom(*e.doc, "a2", id));
  }
  // The neighbour a1 lies to the left, so outward is 0 degrees and the three methyls spread 60
  // apart around it. The order is checked too, so the new ids must come in rising angle.
  EXPECT_THAT(angles, ElementsAre(-60, 0, 60));
  EXPECT_EQ(e.doc->atoms.find("a1")->x, 0);  // existing atoms never move
}

TEST(ExpandLabels, NitroKeepsChargesAndMarksItsDoubleBond) {
  DocumentPtr doc =
      labelled(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}), "a2", "NO2");
  LabelExpansion e = expandLabels(doc);
  ASSERT_EQ(e.added.size(), 1u);
  EXPECT_EQ(e.doc->atoms.find("a2")->el, "N");
  int charges = 0, doubles = 0;
  // Absolute values are summed because +1 and -1 would otherwise cancel to 0.
  for (const auto& a : e.doc->atoms) charges += std::abs(a->charge);
  for (const auto& b : e.doc->bonds) {
    if (b->order == 2) {
      ++doubles;
      EXPECT_TRUE(e.unspecified.contains(b->id));
    }
  }
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(charges, 2);  // N+ and O-
  // With the double bond already found in the set, a size of 1 means that no single bond was
  // marked.
  EXPECT_EQ(e.unspecified.size(), 1u);
}

TEST(ExpandLabels, DeeperAtomsAlternateSides) {
  // Below the first atom, children turn by 60 degrees, to one side under an
  // odd parent index and to the other under an even one.
  DocumentPtr doc =
      labelled(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}), "a2", "CH2CH2CH3");
  LabelExpansion e = expandLabels(doc);
  ASSERT_EQ(e.added.size(), 1u);
  const IdList& chain = e.added[0].second;
  ASSERT_EQ(chain.size(), 2u);
  // A single child of the head goes straight outward. It has index 1, which is odd, so its own
  // child turns to 0 + 60 = 60.
  EXPECT_EQ(angleFrom(*e.doc, "a2", chain[0]), 0);
  EXPECT_EQ(angleFrom(*e.doc, chain[0], chain[1]), 60);

  // CO2Et: C(=O)O-CH2-CH3; the ester oxygen has index 2 (even).
  DocumentPtr ester =
      labelled(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}), "a2", "CO2Et");
  LabelExpansion x = expandLabels(ester);
  const IdList& made = x.added[0].second;  // O, O, C, C in tree order
  ASSERT_EQ(made.size(), 4u);
  // Two children of the head sit 60 degrees apart around the outward direction, hence -30 and 30.
  EXPECT_EQ(angleFrom(*x.doc, "a2", made[0]), -30);
  EXPECT_EQ(angleFrom(*x.doc, "a2", made[1]), 30);
  EXPECT_EQ(angleFrom(*x.doc, made[1], made[2]), -30);  // 30 - 60 under an even parent
  EXPECT_EQ(angleFrom(*x.doc, made[2], made[3]), 30);   // -30 + 60 under an odd parent
}

TEST(ExpandLabels, GenericsBecomeLabelledCarbons) {
  DocumentPtr doc =
      labelled(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}), "a2", "NR2");
  LabelExpansion e = expandLabels(doc);
  ASSERT_EQ(e.added.size(), 1u);
  EXPECT_EQ(e.doc->atoms.find("a2")->el, "N");
  for (const std::string& id : e.added[0].second) {
    const Atom* r = e.doc->atoms.find(id);
    EXPECT_EQ(r->el, "C");
    EXPECT_EQ(r->label, "R");
  }
  // The new carbons still count as placeholders, and the name they share is reported once.
  EXPECT_EQ(classifyLabels(*e.doc).placeholders, (std::vector<std::string>{"R"}));
}

TEST(ExpandLabels, AnAtomListedTwiceExpandsOnce) {
  DocumentPtr doc = labelled(drawing({{"a1", 0, 0}}), "a1", "MeOH");
  LabelExpansion e = expandLabels(doc, IdList{"a1", "a1", "zz"});
  // One head plus one methyl makes two atoms; expanding a1 again would have added a third.
  EXPECT_EQ(e.doc->atoms.size(), 2u);
  EXPECT_EQ(e.added.size(), 1u);
}

TEST(ExpansionLayout, MoleculesAndTheFitOfTheLibrarysCoordinates) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 500, 0}}, {{"b1", "a1", "a2"}});
  doc = labelled(labelled(doc, "a1", "OMe"), "a2", "OMe");
  doc = labelled(doc, "a3", "MeOH");
  LabelExpansion e = expandLabels(doc);
  std::vector<ExpansionMolecule> molecules = expansionMolecules(e);
  ASSERT_EQ(molecules.size(), 2u);  // a1 and a2 share one molecule
  // Two kept atoms, each of which gains a methyl carbon from its "OMe", give four atoms, two of
  // them fresh.
  EXPECT_EQ(molecules[0].atoms.size(), 4u);
  EXPECT_EQ(molecules[0].fresh.size(), 2u);
  EXPECT_EQ(molecules[1].atoms.size(), 2u);

  // The library drew the second molecule at half size, mirrored nowhere.
  const ExpansionMolecule& m = molecules[1];
  std::string fresh = *m.fresh.begin();
  // Each entry holds an id, the point the library gave and the point in the drawing.
  std::vector<LaidOutAtom> laid{{"a3", Point{1, 1}, Point{500, 0}},
                                {fresh, Point{1, 2}, Point{540, 0}}};
  auto fitted = fitExpandedMolecule(m, laid, 40, 1);
  ASSERT_TRUE(fitted);
  ASSERT_EQ(fitted->size(), 1u);
  // The fresh atom is (0, 1) away from a3 in library units. Scaled by 40 that is (0, 40), and
  // added to a3's drawing point (500, 0) it gives (500, 40). Only fresh atoms are answered, so a3
  // is not in the result.
  EXPECT_EQ(fitted->front().second, (Point{500, 40}));
  LabelExpansion moved = applyExpansionLayout(e, *fitted);
  EXPECT_EQ(moved.doc->atoms.find(fresh)->y, 40);
  EXPECT_EQ(moved.atoms, e.atoms);

  // A lost atom, or no kept atom, gives up.
  EXPECT_FALSE(
      fitExpandedMolecule(m, {{"a3", Point{1, 1}, Point{500, 0}}, {fresh, {}, {}}}, 40, 1));
  EXPECT_FALSE(fitExpandedMolecule(m, {{fresh, Point{1, 2}, Point{540, 0}}}, 40, 1));

  // Kept atoms that would move 5 % of a bond length or more: the fan stays.
  const ExpansionMolecule& pair = molecules[0];
  std::vector<LaidOutAtom> stretched;
  for (const std::string& id : pair.atoms) {
    const Atom* a = e.doc->atoms.find(id);
    Point library{a->x / 40, a->y / 40};
    // The kept atoms are now 1.2 library units apart but 40 in the drawing, so a scale of 40 / 1.2
    // still puts both exactly in place.
    if (id == "a2") library.x += 0.2;  // the kept pair comes back 20 % longer
    stretched.push_back({id, library, Point{a->x, a->y}});
  }
  auto scaled = fitExpandedMolecule(pair, stretched, 40, 1);
  ASSERT_TRUE(scaled);  // two kept atoms: scaled by their spread, both land exactly
  EXPECT_EQ(scaled->size(), 2u);
  // The copy keeps its source's library point but claims (1000, 0) in the drawing, which the scale
  // that suits a1 and a2 cannot reach.
  stretched.push_back(stretched[1]);  // a third kept atom that cannot fit
  stretched.back().id = "a9";
  stretched.back().drawing = Point{1000, 0};
  EXPECT_FALSE(fitExpandedMolecule(pair, stretched, 40, 1));
  // With no fitted points, the expansion keeps the very same document.
  EXPECT_EQ(applyExpansionLayout(e, {}).doc, e.doc);
}

}  // namespace
}  // namespace quorix::model
