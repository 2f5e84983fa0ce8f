/*
 * Checks the operations on fragments, the loose pieces of a drawing that are cut out, rescaled and
 * put into a document. Input comes from a drawing copied whole or from a straight chain with
 * chosen bond lengths. Scaling and insertion are followed through to the annotations, whose
 * positions and links to atoms and bonds must stay consistent with the atoms. Where nothing has to
 * change, the tests compare pointers: the same fragment or document must come back, not an equal
 * copy.
 */
#include "model/fragments.h"

#include <gtest/gtest.h>

#include "model/edit_fixtures.h"

namespace quorix::model {
namespace {

using namespace fixtures;

// Copies the atoms, bonds and objects by value, keeping their identifiers and order. Bond ends are
// not checked, so a bond to an absent atom reaches insertFragment as it is.
FragmentPtr fragmentOf(const DocumentPtr& doc) {
  auto f = std::make_shared<Fragment>();
  for (const auto& a : doc->atoms) f->atoms.push_back(*a);
  for (const auto& b : doc->bonds) f->bonds.push_back(*b);
  for (const auto& o : doc->objects) f->objects.push_back(*o);
  return f;
}

// Lays atoms a0, a1, ... along the x axis, with bond b0 joining a0 to a1 and so on. The lengths
// are the gaps between neighbours, so n lengths give n + 1 atoms, and an empty list still gives
// one atom.
FragmentPtr chainWithBonds(std::vector<double> lengths) {
  auto f = std::make_shared<Fragment>();
  double x = 0;
  for (std::size_t i = 0; i <= lengths.size(); ++i) {
    Atom a;
    a.id = "a" + std::to_string(i);
    a.x = x;
    f->atoms.push_back(a);
    if (i < lengths.size()) {
      x += lengths[i];
      Bond b;
      b.id = "b" + std::to_string(i);
      b.a = "a" + std::to_string(i);
      b.b = "a" + std::to_string(i + 1);
      f->bonds.push_back(b);
    }
  }
  return f;
}

TEST(NormalizeFragment, ScalesToTheMedianBondOrAnswersTheSameValue) {
  struct Case {
    const char* name;
    // The scale is the target 40 over the median length. For {4, 1, 3, 2} the sorted lengths are
    // 1, 2, 3, 4 and the upper of the two middle ones, 3, is taken, giving 40 / 3. A length of
    // 40.03 would give 0.99925, close enough to 1 to leave the fragment alone; with no bonds, or a
    // median of zero, there is nothing to scale by.
    std::vector<double> lengths;
    double factor;  // 1 means the same fragment value
  } cases[] = {
      {"molfile units", {1.5, 1.5}, 40 / 1.5},
      {"upper middle of an even count", {4, 1, 3, 2}, 40.0 / 3},
      {"within a tenth of a percent", {40.03}, 1},
      {"no bonds", {}, 1},
      {"zero-length bonds", {0, 0}, 1},
  };
  for (const Case& c : cases) {
    FragmentPtr f = chainWithBonds(c.lengths);
    FragmentPtr n = normalizeFragment(f, 40);
    if (c.factor == 1) {
      // Compares the shared pointers, so an equal copy would fail.
      EXPECT_EQ(n, f) << c.name;
      continue;
    }
    ASSERT_NE(n, f) << c.name;
    for (std::size_t i = 0; i < f->atoms.size(); ++i)
      EXPECT_DOUBLE_EQ(n->atoms[i].x, f->atoms[i].x * c.factor) << c.name;
  }
}

TEST(NormalizeFragment, ScalesAnnotationsWithTheAtoms) {
  // A bracket around two atoms must still enclose them after scaling, and
  // arrows, ticks, orbitals and texts keep their places relative to the atoms.
  BracketObject bracket;
  // The box reaches from -0.5 to 2 in x, enclosing the chain's atoms at 0 and 1.5.
  bracket.x = -0.5;
  bracket.y = -0.5;
  bracket.w = 2.5;
  bracket.h = 1;
  RepeatObject repeat;
  repeat.ends[0] = RepeatEnd{0.75, 0, 0, "b0", 0.5, true, std::nullopt};
  repeat.ends[1] = RepeatEnd{2, 1, 3, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  repeat.size = 2.1;
  repeat.labelSize = 1;
  OrbitalObject orbital;
  orbital.x = 1.5;
  orbital.y = 1;
  orbital.size = 0.3;
  orbital.angle = 0.7;
  TextObject text;
  text.x = 3;
  text.y = 3;
  text.size = 17;
  ArrowObject a = arrow(ArrowKind::Curved, 0, 1, 1.5, 1);
  a.bend = 0.3;
  FragmentPtr f = chainWithBonds({1.5});
  auto withObjects = std::make_shared<Fragment>(*f);
  withObjects->objects = {object("o1", bracket), object("o2", repeat), object("o3", orbital),
                          object("o4", text), object("o5", a)};
  FragmentPtr n = normalizeFragment(withObjects, 30);  // factor 20
  const auto* b = n->objects[0].as<BracketObject>();
  // Position and size are both multiplied by 20: -0.5 becomes -10 and 2.5 becomes 50.
  EXPECT_EQ((std::vector<double>{b->x, b->y, b->w, b->h}), (std::vector<double>{-10, -10, 50, 20}));
  const auto* r = n->objects[1].as<RepeatObject>();
  EXPECT_EQ(r->ends[0].x, 15);
  EXPECT_EQ(r->ends[1].y, 20);
  // Angles don't change under scaling; only lengths and positions do. The same holds for the
  // orbital's 0.7 below.
  EXPECT_EQ(r->ends[1].angle, 3);
  EXPECT_EQ(r->size, 42);
  EXPECT_EQ(r->labelSize, 20);
  const auto* o = n->objects[2].as<OrbitalObject>();
  EXPECT_EQ((std::vector<double>{o->x, o->y, o->size, o->angle}),
            (std::vector<double>{30, 20, 6, 0.7}));
  const auto* t = n->objects[3].as<TextObject>();
  // The text moves with the atoms but keeps its size of 17, unlike the repeat unit's label, which
  // grew from 1 to 20.
  EXPECT_EQ((std::vector<double>{t->x, t->y, t->size}), (std::vector<double>{60, 60, 17}));
  const auto* ar = n->objects[4].as<ArrowObject>();
  // The bend is a fraction of the arrow's length, not a distance, so it stays 0.3 while the end
  // points scale.
  EXPECT_EQ((std::vector<double>{ar->x1, ar->y1, ar->x2, ar->y2, *ar->bend}),
            (std::vector<double>{0, 20, 30, 20, 0.3}));
}

TEST(ExtractFragment, TakesBondsBetweenSelectedAtomsAndSelectedObjects) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}, {"a4", 120, 0}},
                            {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}, {"b3", "a3", "a4"}},
                            {object("o1", arrow(ArrowKind::Forward, 0, 0, 1, 1))});
  // The selected bond b1 brings in its unselected end a2, and the unknown object "zz" is passed
  // over.
  FragmentPtr f = extractFragment(*doc, Selection{{"a3", "a1"}, {"b1"}, {"o1", "zz"}});
  std::vector<std::string> atoms, bonds;
  for (const Atom& a : f->atoms) atoms.push_back(a.id);
  for (const Bond& b : f->bonds) bonds.push_back(b.id);
  // Selected atoms come first, in the order of the selection, followed by those added for a bond.
  // b3 is left out because a4 was not taken.
  EXPECT_EQ(atoms, (std::vector<std::string>{"a3", "a1", "a2"}));
  EXPECT_EQ(bonds, (std::vector<std::string>{"b1", "b2"}));  // b2 unselected, both ends taken
  ASSERT_EQ(f->objects.size(), 1u);
  EXPECT_EQ(f->objects[0].id, "o1");
}

TEST(FragmentCenter, ArrowsCountByTheirMidpoint) {
  Fragment f;
  f.objects.push_back(object("o1", arrow(ArrowKind::Forward, 0, 0, 100, 0)));
  Atom a;
  a.x = 0;
  a.y = 20;
  f.atoms.push_back(a);
  // The arrow stands for (50, 0) and the atom is at (0, 20), so the centre lies halfway between
  // them. Counting the arrow's two ends would give x = 50.
  EXPECT_EQ(fragmentCenter(f), (Point{25, 10}));
  EXPECT_EQ(fragmentCenter(Fragment{}), (Point{0, 0}));
}

TEST(InsertFragment, FreshIdentifiersCentredOnThePoint) {
  ArrowObject a = arrow(ArrowKind::Curved, 0, 0, 40, 0);
  a.bend = 0.3;
  a.from = atomTarget("a1");
  // This target is not in the fragment, so the inserted arrow must drop the link instead of
  // keeping a stale identifier.
  a.to = atomTarget("elsewhere");
  OrbitalObject o;
  o.at = "a2";
  RepeatObject r;
  r.ends[0] = RepeatEnd{20, 0, 0, "b1", 0.5, true, std::nullopt};
  r.ends[1] = RepeatEnd{60, 0, 0, "gone", 0.5, true, std::nullopt};
  DocumentPtr source =
      drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}, {"b2", "a1", "zz"}},
              {object("o1", a), object("o2", o), object("o3", r)});
  // The last argument sets the document's next number to 7. One counter serves atoms, bonds and
  // objects, hence a7, a8, b9 and o10 to o12; the skipped bond b2 uses up no number.
  DocumentPtr target = drawing({{"a1", 500, 500}}, {}, {}, 7);
  FragmentInsertion ins = insertFragment(target, *fragmentOf(source), Point{100, 100});
  EXPECT_EQ(ins.added.atoms, (IdList{"a7", "a8"}));
  EXPECT_EQ(ins.added.bonds, (IdList{"b9"}));  // b2 names an atom that is not in the fragment
  EXPECT_EQ(ins.added.objects, (IdList{"o10", "o11", "o12"}));
  // The shift is (70, 100), and the arrow and repeat ends take the same one: the end at x = 60
  // lands on 130.
  EXPECT_EQ(ins.doc->atoms.find("a7")->x, 70);  // centre (30, 0) moved to (100, 100)
  EXPECT_EQ(ins.doc->atoms.find("a7")->y, 100);
  const Bond* b = ins.doc->bonds.find("b9");
  EXPECT_EQ(b->a, "a7");
  EXPECT_EQ(b->b, "a8");
  const auto* arrowIn = ins.doc->objects.find("o10")->as<ArrowObject>();
  EXPECT_EQ(arrowIn->from, atomTarget("a7"));
  EXPECT_FALSE(arrowIn->to);
  EXPECT_EQ(arrowIn->x1, 70);
  EXPECT_EQ(ins.doc->objects.find("o11")->as<OrbitalObject>()->at, "a8");
  const auto* repeatIn = ins.doc->objects.find("o12")->as<RepeatObject>();
  EXPECT_EQ(repeatIn->ends[0].bond, "b9");
  // An end whose bond was not inserted loses both the bond and its position t along it, but keeps
  // its place on the page.
  EXPECT_FALSE(repeatIn->ends[1].bond);
  EXPECT_FALSE(repeatIn->ends[1].t);
  EXPECT_EQ(repeatIn->ends[1].x, 130);
  // The target's own a1 stays where it was, although the fragment also had an atom of that name.
  EXPECT_EQ(ins.doc->atoms.find("a1")->x, 500);
}

TEST(InsertFragment, KeepsOneBondPerPairAndAnEmptyFragmentChangesNothing) {
  // The two bonds join the same pair in opposite directions, and the direction must not make them
  // count as different.
  Fragment f =
      *fragmentOf(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}, {"b2", "a2", "a1"}}));
  DocumentPtr doc = newDocument();
  EXPECT_EQ(insertFragment(doc, f, Point{0, 0}).doc->bonds.size(), 1u);
  FragmentInsertion none = insertFragment(doc, Fragment{}, Point{3, 4});
  // The same document pointer comes back and the added selection is empty, whatever point is
  // given.
  EXPECT_EQ(none.doc, doc);
  EXPECT_EQ(none.added, Selection{});
}

}  // namespace
}  // namespace quorix::model
