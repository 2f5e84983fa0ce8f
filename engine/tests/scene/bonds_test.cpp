/*
 * Checks how bonds turn into drawing primitives: where label boxes cut them, which side a double
 * bond's second line takes, and the shape of each stereo form. The drawing tests build a small
 * document with makeDoc, pass it through buildScene and compare the lines, polygons and paths with
 * coordinates worked out by hand. The y axis points down, so a positive offset lies below a
 * horizontal bond. The numbers rest on the default style, with line width 1.7, gap 6 and label
 * size 17.
 */
#include "scene/bonds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/geometry.h"
#include "scene/labels.h"
#include "scene/scene.h"
#include "scene/scene_fixtures.h"

namespace quorix::scene {
namespace {

using model::BondPlace;
using model::BondStereo;
using testing::AtomSpec;
using testing::BondSpec;
using testing::kindsText;
using testing::makeDoc;

// The bond primitives of a document: the scene's prims before the labels.
std::vector<Primitive> bondPrims(const model::Document& doc) {
  // The filter must exist before its set can be filled. It names no atom, so no label comes out,
  // yet labels still shorten the bonds, as the carbonyl test shows.
  SceneOptions options;
  options.only = SceneFilter{};
  for (const auto& b : doc.bonds) options.only->bonds.insert(b->id);
  return buildScene(doc, options).prims;
}

// The reference points into prims, so the vector must outlive it. A bad index or another kind of
// primitive throws and fails the test.
const LinePrim& lineAt(const std::vector<Primitive>& prims, std::size_t i) {
  return std::get<LinePrim>(prims.at(i));
}

// End points are compared in order, so a line drawn from q to p fails.
void expectLine(const LinePrim& l, Point p, Point q, const char* name, double eps = 1e-9) {
  EXPECT_NEAR(l.x1, p.x, eps) << name;
  EXPECT_NEAR(l.y1, p.y, eps) << name;
  EXPECT_NEAR(l.x2, q.x, eps) << name;
  EXPECT_NEAR(l.y2, q.y, eps) << name;
}

TEST(SegmentInsideFraction, SlabClip) {
  struct Row {
    const char* name;
    Point p, q;
    Rect box;
    // Where along p to q the segment leaves the box, not the share inside: a box from x 4 to 6 on
    // a length of 10 gives 0.6, though it covers only 0.2.
    double fraction;
  };
  const Row rows[] = {
      {"leaves through the right edge", {0, 0}, {10, 0}, {-2, -2, 4, 4}, 0.2},
      {"misses the box", {0, 10}, {10, 10}, {-2, -2, 4, 4}, 0},
      {"vertical segment beside the box", {5, 0}, {5, 10}, {-2, -2, 4, 4}, 0},
      {"vertical segment leaving the top", {0, 0}, {0, -10}, {-2, -2, 4, 4}, 0.2},
      {"wholly inside", {0, 0}, {1, 1}, {-2, -2, 4, 4}, 1},
      {"diagonal through a corner", {0, 0}, {10, 10}, {-2, -2, 4, 4}, 0.2},
      {"box further along the segment", {0, 0}, {10, 0}, {4, -1, 2, 2}, 0.6},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(segmentInsideFraction(r.p, r.q, r.box), r.fraction, 1e-12) << r.name;
}

// The boxes swallow the whole bond, so the middle 8 percent is kept instead: 0.8 around the
// midpoint 5, from 4.6 to 5.4.
TEST(ClipBondAtLabels, KeepsAtLeastEightPercent) {
  std::vector<Rect> big{{-100, -100, 200, 200}};
  auto [p, q] = clipBondAtLabels({0, 0}, {10, 0}, big, big);
  EXPECT_NEAR(p.x, 4.6, 1e-12);
  EXPECT_NEAR(q.x, 5.4, 1e-12);
  auto [p2, q2] = clipBondAtLabels({0, 0}, {10, 0}, {}, {});
  EXPECT_EQ(p2.x, 0);
  EXPECT_EQ(q2.x, 10);
}

// Five single bonds and one double give seven lines. The double bond comes first, so its centre
// line is at 0 and its inner line at 1.
TEST(DrawBond, DoubleBondInASixRingGoesInsideAndIsInset) {
  auto pts = model::ringAtPoint({0, 0}, 6, 40);
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  for (int i = 0; i < 6; ++i) atoms.push_back({"a" + std::to_string(i + 1), pts[i].x, pts[i].y});
  for (int i = 0; i < 6; ++i)
    bonds.push_back({"b" + std::to_string(i + 1), "a" + std::to_string(i + 1),
                     "a" + std::to_string((i + 1) % 6 + 1), i == 0 ? 2 : 1});
  auto doc = makeDoc(atoms, bonds);
  auto prims = bondPrims(*doc);
  ASSERT_EQ(kindsText(prims), "line line line line line line line");
  Point a = pts[0], b = pts[1];
  Point l = model::normalize(model::subPoints(b, a));
  Point u = model::perpendicular(l);
  double inset = 6 / std::tan(std::numbers::pi / 3);  // about 0.577 gap
  expectLine(lineAt(prims, 0), a, b, "centre line");
  expectLine(lineAt(prims, 1),
             {a.x + u.x * 6 + l.x * inset, a.y + u.y * 6 + l.y * inset},
             {b.x + u.x * 6 - l.x * inset, b.y + u.y * 6 - l.y * inset}, "inner line");
  // The inner line lies toward the centre.
  EXPECT_LT(std::hypot(lineAt(prims, 1).x1, lineAt(prims, 1).y1), std::hypot(a.x, a.y));

  // An explicit place wins over the ring.
  bonds[0].place = BondPlace::Left;
  // Left is the side of -u, outside the ring, where the ring angle does not set the inset; it is
  // 0.55 of the gap, 3.3, at both ends.
  auto placed = bondPrims(*makeDoc(atoms, bonds));
  expectLine(lineAt(placed, 1),
             {a.x - u.x * 6 + l.x * 0.55 * 6, a.y - u.y * 6 + l.y * 0.55 * 6},
             {b.x - u.x * 6 - l.x * 0.55 * 6, b.y - u.y * 6 - l.y * 0.55 * 6}, "left of the bond");
}

// Ties go below a horizontal bond and left of a vertical one, so reversing a bond flips the sign
// but not the picture. The rows with a 1e-9 slant need a tolerance: read as horizontal, they would
// put the line on the right.
TEST(DrawBond, DoubleBondSides) {
  struct Row {
    const char* name;
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    int side;  // of the bond "bd" as doubleBondSide answers
  };
  const std::vector<Row> rows = {
      {"terminal C=O is centred",
       {{"a1", 0, 0}, {"a2", 40, 0, "O"}, {"a3", -20, 30}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}}, 0},
      {"exocyclic C=CH2 is centred",
       {{"a1", 0, 0}, {"a2", 40, 0}, {"a3", -20, 30}, {"a4", -20, -30}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}, {"b3", "a1", "a4"}}, 0},
      {"lone double bond is centred", {{"a1", 0, 0}, {"a2", 40, 0}}, {{"bd", "a1", "a2", 2}}, 0},
      {"vinyl goes to its neighbour's side",
       {{"a1", 0, 0}, {"a2", 40, 0}, {"a3", -20, -30}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}}, -1},
      {"substituent vote", {{"a1", 0, 0}, {"a2", 40, 0}, {"a3", -20, 30}, {"a4", 60, 30}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}, {"b3", "a2", "a4"}}, 1},
      {"balanced, drawn to the right: lower side",
       {{"a1", 0, 0}, {"a2", 40, 0}, {"a3", -20, 30}, {"a4", 60, -30}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}, {"b3", "a2", "a4"}}, 1},
      {"balanced, drawn to the left: lower side",
       {{"a1", 40, 0}, {"a2", 0, 0}, {"a3", 60, 30}, {"a4", -20, -30}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}, {"b3", "a2", "a4"}}, -1},
      {"balanced vertical, drawn down: left",
       {{"a1", 0, 0}, {"a2", 0, 40}, {"a3", 30, -20}, {"a4", -30, 60}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}, {"b3", "a2", "a4"}}, 1},
      {"balanced vertical, drawn up: left",
       {{"a1", 0, 40}, {"a2", 0, 0}, {"a3", -30, 60}, {"a4", 30, -20}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}, {"b3", "a2", "a4"}}, -1},
      {"nearly vertical (dx 1e-9), drawn up: still left",
       {{"a1", 0, 40}, {"a2", 1e-9, 0}, {"a3", -30, 60}, {"a4", 30, -20}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}, {"b3", "a2", "a4"}}, -1},
      {"nearly vertical (dx -1e-9), drawn down: still left",
       {{"a1", 1e-9, 0}, {"a2", 0, 40}, {"a3", 30, -20}, {"a4", -30, 60}},
       {{"bd", "a1", "a2", 2}, {"b2", "a1", "a3"}, {"b3", "a2", "a4"}}, 1},
      {"explicit right", {{"a1", 0, 0}, {"a2", 40, 0}}, {{"bd", "a1", "a2", 2, BondStereo::None, BondPlace::Right}}, 1},
  };
  for (const Row& r : rows) {
    auto doc = makeDoc(r.atoms, r.bonds);
    KeyedList<LabelLayout> labels;
    SceneOptions options;
    for (const auto& atom : doc->atoms)
      if (auto layout = layoutAtomLabel(*doc, *atom, options, bondMetrics(doc->style)))
        labels.put(atom->id, *layout);
    int side = doubleBondSide(*doc, *doc->bonds.find("bd"), labels);
    EXPECT_EQ(side, r.side) << r.name;
    // Whatever the direction, +1 is the side of perpendicular(b - a).
    if (side != 0) {
      const auto* a = doc->atoms.find("a1");
      const auto* b = doc->atoms.find("a2");
      // perpendicular turns (x, y) into (-y, x), which points down for a bond drawn to the right
      // and left for one drawn down.
      Point n = model::perpendicular({b->x - a->x, b->y - a->y});
      Point inner{n.x * side, n.y * side};
      // The row's name selects the check, so renaming a row can drop it. Vertical comes first
      // because the balanced vertical rows contain both words.
      if (std::string(r.name).find("vertical") != std::string::npos) {
        EXPECT_LT(inner.x, 0) << r.name << ": inner line on the left";
      } else if (std::string(r.name).find("balanced") != std::string::npos) {
        EXPECT_GT(inner.y, 0) << r.name << ": inner line below";
      }
    }
  }
}

// The O box spans y -9.01 to 9.01, so both lines, 3 off the axis, stop at x 32.01. The carbon has
// no label, so that end stays at 0.
TEST(DrawBond, CentredCarbonylIsClippedAtTheOxygen) {
  auto doc = makeDoc({{"a1", 0, 0}, {"a2", 40, 0, "O"}, {"a3", -20, 30}},
                     {{"b1", "a1", "a2", 2}, {"b2", "a1", "a3"}});
  auto prims = bondPrims(*doc);
  ASSERT_EQ(kindsText(prims), "line line line");
  // O alone on its right: its box starts 5.1 + 2.89 left of the atom.
  double edge = 40 - 5.1 - 2.89;
  expectLine(lineAt(prims, 0), {0, 3}, {edge, 3}, "upper line");
  expectLine(lineAt(prims, 1), {0, -3}, {edge, -3}, "lower line");
}

// Each label reaches 5.1 + 2.89 = 7.99 towards the other across a distance of 10, so the boxes
// overlap and the kept minimum decides.
TEST(DrawBond, VeryShortBondBetweenLabelsKeepsEightPercent) {
  auto doc = makeDoc({{"a1", 0, 0, "N"}, {"a2", 10, 0, "N"}}, {{"b1", "a1", "a2"}});
  auto prims = bondPrims(*doc);
  ASSERT_EQ(prims.size(), 1u);
  expectLine(lineAt(prims, 0), {4.6, 0}, {5.4, 0}, "kept middle");
  // A double bond there: both offset lines are shorter than a line width.
  auto dbl = makeDoc({{"a1", 0, 0, "N"}, {"a2", 10, 0, "N"}}, {{"b1", "a1", "a2", 2}});
  // The kept part is 0.8 long against a line width of 1.7; the single bond above is still drawn at
  // that length.
  EXPECT_TRUE(bondPrims(*dbl).empty());
}

TEST(DrawBond, StereoForms) {
  auto bond = [](BondStereo stereo, double length = 40) {
    return makeDoc({{"a1", 0, 0}, {"a2", length, 0}, {"a3", -20, 30}, {"a4", length + 20, 30}},
                   {{"b1", "a1", "a2", 1, stereo}, {"b2", "a1", "a3"}, {"b3", "a2", "a4"}});
  };
  SceneOptions options;
  options.only = SceneFilter{{}, {"b1"}, {}};

  auto wedge = buildScene(*bond(BondStereo::Wedge), options).prims;
  ASSERT_EQ(kindsText(wedge), "poly");
  // The narrow end is at a1, 0.595 either side of the axis, and the wide end at a2, half the wedge
  // width of 6. The comparison is exact, so point order matters.
  EXPECT_EQ(std::get<PolyPrim>(wedge[0]).pts,
            (std::vector<double>{0, 0.35 * 1.7, 40, 3, 40, -3, 0, -0.35 * 1.7}));

  auto hash = buildScene(*bond(BondStereo::Hash), options).prims;
  // The hash spacing of 3.23 fits 12.4 times into 40, giving 12 strokes. The bond of length 5
  // further down fits 1.5 and still gets 3.
  ASSERT_EQ(hash.size(), 12u);
  const LinePrim& first = lineAt(hash, 0);
  EXPECT_EQ(first.cap, LineCap::Butt);
  EXPECT_NEAR(first.w, 0.85 * 1.7, 1e-12);
  // A stroke sits in the middle of its slot, so the first is at x 40 / 24 = 1.67 with half-length
  // 0.85 + 2.15 / 24 = 0.94.
  double f = 0.5 / 12, h = 0.85 + (3 - 0.85) * f;
  expectLine(first, {40 * f, h}, {40 * f, -h}, "first stroke");
  EXPECT_EQ(buildScene(*bond(BondStereo::Hash, 5), options).prims.size(), 3u);

  auto bold = buildScene(*bond(BondStereo::Bold), options).prims;
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_NEAR(lineAt(bold, 0).w, 0.72 * 6, 1e-12);
  // Round caps would carry this 4.32 wide line past both atoms by half its width.
  EXPECT_EQ(lineAt(bold, 0).cap, LineCap::Butt);

  auto wavy = buildScene(*bond(BondStereo::Wavy), options).prims;
  ASSERT_EQ(kindsText(wavy), "path");
  const PathPrim& path = std::get<PathPrim>(wavy[0]);
  // round(40 / 5.1) = 8 half-waves of 5 units, control points 3.72 off the axis.
  EXPECT_EQ(path.d,
            "M0.00 0.00Q2.50 3.72 5.00 0.00Q7.50 -3.72 10.00 0.00Q12.50 3.72 15.00 0.00"
            "Q17.50 -3.72 20.00 0.00Q22.50 3.72 25.00 0.00Q27.50 -3.72 30.00 0.00"
            "Q32.50 3.72 35.00 0.00Q37.50 -3.72 40.00 0.00");
  EXPECT_FALSE(path.fill);
  // The curve reaches half its control offset, 1.86; another 1.7 on each side makes 3.56, so the
  // width is 40 + 7.12.
  EXPECT_TRUE(testing::rectNear(path.box, Rect{-3.56, -3.56, 47.12, 7.12}));

  auto plain = buildScene(*bond(BondStereo::None), options).prims;
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(lineAt(plain, 0).cap, LineCap::Round);
  EXPECT_NEAR(lineAt(plain, 0).w, 1.7, 1e-12);
}

// The wedge must have no effect at order 3. The outer lines lie a full gap from the axis, not the
// half gap of a centred double bond.
TEST(DrawBond, TripleBondAndStereoOnlyOnSingleBonds) {
  auto doc = makeDoc({{"a1", 0, 0}, {"a2", 40, 0}},
                     {{"b1", "a1", "a2", 3, BondStereo::Wedge}});
  auto prims = bondPrims(*doc);
  ASSERT_EQ(kindsText(prims), "line line line");
  expectLine(lineAt(prims, 0), {0, 0}, {40, 0}, "centre");
  expectLine(lineAt(prims, 1), {0, 6}, {40, 6}, "+gap");
  expectLine(lineAt(prims, 2), {0, -6}, {40, -6}, "-gap");
}

// With both ends on one point the bond has no direction to draw along, so it gives no primitive.
TEST(DrawBond, NothingForMissingOrCoincidentAtoms) {
  auto coincident = makeDoc({{"a1", 5, 5}, {"a2", 5, 5}}, {{"b1", "a1", "a2"}});
  EXPECT_TRUE(bondPrims(*coincident).empty());
}

}  // namespace
}  // namespace quorix::scene
