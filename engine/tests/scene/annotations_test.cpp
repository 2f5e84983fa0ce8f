/*
 * Checks the functions that turn arrows, brackets, repeat units, orbitals and text objects into
 * lists of line, polygon, path and text primitives. A test fills a model object, draws it into a
 * vector with a fixed colour, then picks primitives out by index and type, so the drawing order is
 * part of what is tested. Paths are compared as exact strings with two decimals, other lengths
 * with a small tolerance. The y axis points down, so a negative y lies above the origin.
 */
#include "scene/annotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/geometry.h"
#include "scene/path_data.h"
#include "scene/scene_fixtures.h"

namespace quorix::scene {
namespace {

using model::ArrowKind;
using model::BracketStyle;
using model::OrbitalFill;
using model::OrbitalKind;
using testing::kindsText;
using testing::rectNear;
using testing::runsText;

// The expected numbers rest on this style having a line width of 1.7 and a font size of 17; a
// change to either default shifts them.
const model::Style& style() { return model::defaultStyle(); }

// Sets only the end point, so the arrow starts at the model's default start, which the expected
// paths put at 0,0. An empty bend means a straight shaft.
std::vector<Primitive> arrow(ArrowKind kind, double x2, double y2, std::optional<double> bend = {}) {
  model::ArrowObject a;
  a.kind = kind;
  a.x2 = x2;
  a.y2 = y2;
  a.bend = bend;
  std::vector<Primitive> out;
  drawArrow(a, style(), "#000", out);
  return out;
}

// std::get throws when the primitive is not a polygon, so a wrong kind fails the test instead of
// giving bad points.
std::vector<double> pts(const Primitive& p) { return std::get<PolyPrim>(p).pts; }

void expectNear(const std::vector<double>& a, const std::vector<double>& b, const char* name) {
  // Keeps the loop from reading past the shorter list. A failed ASSERT leaves only this helper,
  // and the calling test goes on.
  ASSERT_EQ(a.size(), b.size()) << name;
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << name << " [" << i << "]";
}

TEST(DrawArrow, KindsAndTheirPrimitives) {
  struct Row {
    const char* name;
    ArrowKind kind;
    std::optional<double> bend;
    const char* kinds;
  };
  const Row rows[] = {
      {"forward", ArrowKind::Forward, {}, "line poly"},
      {"dashed", ArrowKind::Dashed, {}, "line poly"},
      {"resonance", ArrowKind::Resonance, {}, "line poly poly"},
      {"equilibrium", ArrowKind::Equilibrium, {}, "line poly line poly"},
      {"retro: open head of two lines", ArrowKind::Retro, {}, "line line line line"},
      {"curved", ArrowKind::Curved, 0.3, "path poly"},
      {"curved without bend is straight", ArrowKind::Curved, {}, "line poly"},
      {"fishhook", ArrowKind::Fishhook, -0.3, "path poly"},
  };
  for (const Row& r : rows) EXPECT_EQ(kindsText(arrow(r.kind, 100, 0, r.bend)), r.kinds) << r.name;
  // An arrow this short has no usable direction, so nothing at all is drawn.
  EXPECT_TRUE(arrow(ArrowKind::Forward, 0, 5e-7).empty());
}

TEST(DrawArrow, ForwardHeadAndShaft) {
  auto prims = arrow(ArrowKind::Forward, 100, 0);
  const double h = 10.54;  // max(8, 6.2 lw)
  const LinePrim& shaft = std::get<LinePrim>(prims[0]);
  // The shaft ends at 100 - 7.378 = 92.622, just past the notch of the head at 92.411, so the two
  // overlap and leave no gap. The butt cap adds no length to that overlap.
  EXPECT_NEAR(shaft.x2, 100 - 0.7 * h, 1e-9);
  EXPECT_EQ(shaft.cap, LineCap::Butt);
  EXPECT_FALSE(shaft.dash);
  expectNear(pts(prims[1]), {100, 0, 100 - h, 0.36 * h, 100 - 0.72 * h, 0, 100 - h, -0.36 * h},
             "full head");
  // Shorter than two heads: the head is half the arrow.
  auto shortArrow = arrow(ArrowKind::Forward, 10, 0);
  // Two full heads would need 21.08, more than the length of 10, so the head becomes 5 long. Its
  // other measures shrink with it: barbs at 0.36 * 5 = 1.8 and the notch 0.72 * 5 = 3.6 before the
  // tip.
  expectNear(pts(shortArrow[1]), {10, 0, 5, 1.8, 10 - 3.6, 0, 5, -1.8}, "half-length head");
  EXPECT_EQ(std::get<LinePrim>(arrow(ArrowKind::Dashed, 100, 0)[0]).dash, "5.44 4.08");
}

TEST(DrawArrow, EquilibriumHalfHeadsPointAway) {
  auto prims = arrow(ArrowKind::Equilibrium, 100, 0);
  // Half the gap between the shafts. Here 0.28 * 10.54 = 2.951 wins over 1.5 line widths = 2.55.
  const double h = 10.54, k = std::max(1.5 * 1.7, 0.28 * h);
  const LinePrim& upper = std::get<LinePrim>(prims[0]);
  const LinePrim& lower = std::get<LinePrim>(prims[2]);
  EXPECT_NEAR(upper.y1, -k, 1e-9);  // upper shaft runs to the end
  EXPECT_LT(upper.x1, upper.x2);
  EXPECT_NEAR(lower.y1, k, 1e-9);  // lower shaft runs back to the start
  EXPECT_GT(lower.x1, lower.x2);
  auto upperHead = pts(prims[1]), lowerHead = pts(prims[3]);
  // Three points make a half head, stored as x, y pairs, so index 3 is the y of the second point,
  // the barb.
  ASSERT_EQ(upperHead.size(), 6u);
  EXPECT_LT(upperHead[3], -k);  // barb above the upper shaft
  EXPECT_GT(lowerHead[3], k);   // barb below the lower shaft
  // The half head is 1.15 times as wide as one side of a full head: 1.15 * 0.36 * 10.54 = 4.364
  // beyond its shaft.
  EXPECT_NEAR(upperHead[3], -k - 1.15 * 0.36 * h, 1e-9);
}

TEST(DrawArrow, RetroHeadIsOpen) {
  auto prims = arrow(ArrowKind::Retro, 100, 0);
  const double h = 10.54;
  // Primitives 0 and 1 are the two shafts, 2 and 3 the barbs. The absolute value below accepts the
  // barbs in either order.
  for (int i : {2, 3}) {
    const LinePrim& barb = std::get<LinePrim>(prims[i]);
    EXPECT_EQ(barb.cap, LineCap::Round);
    EXPECT_NEAR(barb.x1, 100 - h, 1e-9);
    EXPECT_NEAR(std::fabs(barb.y1), 0.72 * h, 1e-9);
    EXPECT_EQ(barb.x2, 100);
  }
  // No filled head covers the shaft ends here, so the shafts stop 0.55 * 10.54 = 5.797 before the
  // tip.
  EXPECT_NEAR(std::get<LinePrim>(prims[0]).x2, 100 - 0.55 * h, 1e-9);
}

TEST(DrawArrow, CurvedShaftStopsBeforeTheTipAndTheHeadFollowsTheChord) {
  auto prims = arrow(ArrowKind::Curved, 100, 0, 0.3);
  // The bend is a fraction of the chord: 0.3 * 100 gives a bow of 30, hence a radius of (50² +
  // 30²) / 60 = 56.67.
  auto arc = *model::arcThrough({0, 0}, {100, 0}, 0.3);
  double length = std::fabs(arc.sweep) * arc.radius;
  // Fraction of the arc that is drawn. With a length of about 122.5 the shaft stops at 1 - 7.378 /
  // 122.5 = 0.94 of the way.
  double part = 1 - 0.7 * 10.54 / length;
  Point g = model::arcPoint(arc, part);
  const PathPrim& path = std::get<PathPrim>(prims[0]);
  // Bowing toward +y (down) from left to right turns counter-clockwise on screen.
  std::string d = "M0.00 0.00A56.67 56.67 0 0 0 " + fixed2(g.x) + " " + fixed2(g.y);
  EXPECT_EQ(path.d, d);
  EXPECT_FALSE(path.fill);
  // The head points from the shaft's end to the tip, not along the tangent at the tip, so that
  // shaft and head line up.
  Point e = model::normalize(model::subPoints({100, 0}, g));
  expectNear(pts(prims[1]), arrowHead({100, 0}, e, 10.54), "head along the chord");

  // Fishhook: the barb lies on the outer side of the curve.
  auto hook = arrow(ArrowKind::Fishhook, 100, 0, 0.3);
  auto barb = pts(hook[1]);
  ASSERT_EQ(barb.size(), 6u);
  Point barbPt{barb[2], barb[3]};
  // Farther from the centre than the radius means outside the curve, whichever way it bows.
  EXPECT_GT(model::distance(barbPt, arc.center), arc.radius);

  // Without a bend a fishhook is straight with its barb on the -1 side (up).
  auto straight = arrow(ArrowKind::Fishhook, 100, 0);
  EXPECT_EQ(kindsText(straight), "line poly");
  EXPECT_LT(pts(straight[1])[3], 0);
}

TEST(DrawArrow, LongArcSetsTheLargeArcFlag) {
  // A bow of 120 on a chord of 100 exceeds half the chord, 50, so the arc is longer than a
  // semicircle. Negating the bend keeps the large-arc flag and flips only the sweep flag after it.
  auto prims = arrow(ArrowKind::Curved, 100, 0, 1.2);
  const std::string& d = std::get<PathPrim>(prims[0]).d;
  EXPECT_NE(d.find(" 0 1 0 "), std::string::npos) << d;
  auto other = arrow(ArrowKind::Curved, 100, 0, -1.2);
  EXPECT_NE(std::get<PathPrim>(other[0]).d.find(" 0 1 1 "), std::string::npos);
}

// One expected drawing with its left and right path. The repeat-unit test shares this type but
// sets h to 0 and doesn't read it, as its size comes from repeatOf.
struct PathRow {
  const char* name;
  BracketStyle style;
  double h;
  std::vector<std::string> paths;
};

// The right path mirrors the left one across the width of 50, which is why the sweep flag of a
// round bracket changes from 0 to 1. The round radius follows from height and arm: (50² + 11²) /
// 22 = 119.14. At height 8 the arm of 4.8 is longer than half the height, 4, so the large-arc flag
// is set and the radius is (4² + 4.8²) / 9.6 = 4.07.
TEST(DrawBracket, ExactPathsPerStyle) {
  const std::vector<PathRow> rows = {
      {"square, arms 0.06 h", BracketStyle::Square, 100,
       {"M6.00 0.00L0.00 0.00L0.00 100.00L6.00 100.00",
        "M44.00 0.00L50.00 0.00L50.00 100.00L44.00 100.00"}},
      {"round", BracketStyle::Round, 100,
       {"M11.00 0.00A119.14 119.14 0 0 0 11.00 100.00",
        "M39.00 0.00A119.14 119.14 0 0 1 39.00 100.00"}},
      {"round and short: the major arc reaches the spine", BracketStyle::Round, 8,
       {"M4.80 0.00A4.07 4.07 0 1 0 4.80 8.00", "M45.20 0.00A4.07 4.07 0 1 1 45.20 8.00"}},
      {"curly", BracketStyle::Curly, 100,
       {"M12.00 0.00Q6.00 0.00 6.00 12.00L6.00 38.00Q6.00 50.00 0.00 50.00Q6.00 50.00 6.00 62.00"
        "L6.00 88.00Q6.00 100.00 12.00 100.00",
        "M38.00 0.00Q44.00 0.00 44.00 12.00L44.00 38.00Q44.00 50.00 50.00 50.00"
        "Q44.00 50.00 44.00 62.00L44.00 88.00Q44.00 100.00 38.00 100.00"}},
  };
  for (const PathRow& r : rows) {
    model::BracketObject b;
    b.style = r.style;
    b.w = 50;
    b.h = r.h;
    std::vector<Primitive> out;
    drawBracket(b, SceneOptions{}, style(), "#000", out);
    ASSERT_EQ(kindsText(out), "path path") << r.name;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(std::get<PathPrim>(out[i]).d, r.paths[i]) << r.name;
    // Each box spans from the spine to the arm ends and grows by half the line width, 0.85, on
    // every side, which adds 1.7 to width and height.
    double arm = bracketArm(b, style());
    EXPECT_TRUE(rectNear(std::get<PathPrim>(out[0]).box, Rect{-0.85, -0.85, arm + 1.7, r.h + 1.7}));
    EXPECT_TRUE(rectNear(std::get<PathPrim>(out[1]).box, Rect{50 - arm - 0.85, -0.85, arm + 1.7, r.h + 1.7}));
  }
}

TEST(DrawBracket, LabelsOnlyWhenSet) {
  model::BracketObject b;
  b.w = 50;
  b.h = 100;
  b.sub = "n";
  // An empty string counts as no label, just like an unset one, so only the subscript is drawn.
  b.sup = "";
  std::vector<Primitive> out;
  drawBracket(b, SceneOptions{}, style(), "#000", out);
  ASSERT_EQ(kindsText(out), "path path text");
  const TextPrim& sub = std::get<TextPrim>(out[2]);
  // Labels use 0.85 of the font size, 14.45. Offsets and boxes scale with it: one character is
  // taken as 0.6 wide and 0.72 high, and the box rises from the baseline.
  const double m = 0.85 * 17;
  EXPECT_NEAR(sub.x, 50 + 0.22 * m, 1e-9);
  EXPECT_NEAR(sub.y, 100 + 0.3 * m, 1e-9);
  EXPECT_EQ(runsText(sub.runs), "n");
  EXPECT_TRUE(rectNear(sub.box, Rect{50 + 0.22 * m, 100 + 0.3 * m - 0.72 * m, 0.6 * m, 0.72 * m}));
  b.sub.reset();
  b.sup = "2+";
  out.clear();
  drawBracket(b, SceneOptions{}, style(), "#000", out);
  ASSERT_EQ(kindsText(out), "path path text");
  EXPECT_NEAR(std::get<TextPrim>(out[2]).y, 0.45 * m, 1e-9);
}

// Two ticks 100 apart, facing each other: an end's angle is the direction its arms point, 0 for
// right and pi for left. Each tick is centred on its end, so size 56 runs from -28 to 28.
model::RepeatObject repeatOf(BracketStyle s) {
  model::RepeatObject r;
  r.style = s;
  r.size = 56;
  r.ends[0] = {0, 0, 0, {}, {}, {}, {}};
  r.ends[1] = {100, 0, std::numbers::pi, {}, {}, {}, {}};
  return r;
}

// The second tick is the first one turned by half a circle, not mirrored. It therefore starts at y
// = 28, and a round tick keeps sweep flag 0 at both ends, unlike a round bracket.
TEST(DrawRepeatUnit, ExactPathsPerStyle) {
  const std::vector<PathRow> rows = {
      {"square", BracketStyle::Square, 0,
       {"M5.60 -28.00L0.00 -28.00L0.00 28.00L5.60 28.00",
        "M94.40 28.00L100.00 28.00L100.00 -28.00L94.40 -28.00"}},
      {"round, arms 0.13 size", BracketStyle::Round, 0,
       {"M7.28 -28.00A57.49 57.49 0 0 0 7.28 28.00", "M92.72 28.00A57.49 57.49 0 0 0 92.72 -28.00"}},
      {"curly", BracketStyle::Curly, 0,
       {"M8.80 -28.00Q4.40 -28.00 4.40 -19.20L4.40 -8.80Q4.40 0.00 0.00 0.00Q4.40 0.00 4.40 8.80"
        "L4.40 19.20Q4.40 28.00 8.80 28.00",
        "M91.20 28.00Q95.60 28.00 95.60 19.20L95.60 8.80Q95.60 0.00 100.00 0.00"
        "Q95.60 0.00 95.60 -8.80L95.60 -19.20Q95.60 -28.00 91.20 -28.00"}},
  };
  for (const PathRow& r : rows) {
    auto repeat = repeatOf(r.style);
    std::vector<Primitive> out;
    drawRepeatUnit(repeat, SceneOptions{}, style(), "#000", out);
    ASSERT_EQ(kindsText(out), "path path") << r.name;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(std::get<PathPrim>(out[i]).d, r.paths[i]) << r.name;
  }
  EXPECT_NEAR(repeatArmLength(repeatOf(BracketStyle::Round), style()), 7.28, 1e-12);
  auto round = repeatOf(BracketStyle::Round);
  std::vector<Primitive> out;
  drawRepeatUnit(round, SceneOptions{}, style(), "#000", out);
  // The box covers the written points and the spine middle.
  EXPECT_TRUE(rectNear(std::get<PathPrim>(out[0]).box, Rect{-0.85, -28.85, 7.28 + 1.7, 57.7}));
}

TEST(DrawRepeatUnit, ShortRoundTicksDrawTheMajorArc) {
  auto repeat = repeatOf(BracketStyle::Round);
  repeat.size = 8;  // arms 4.8, longer than half the tick
  std::vector<Primitive> out;
  drawRepeatUnit(repeat, SceneOptions{}, style(), "#000", out);
  EXPECT_EQ(std::get<PathPrim>(out[0]).d, "M4.80 -4.00A4.07 4.07 0 1 0 4.80 4.00");
}

TEST(DrawRepeatUnit, LabelsAtTheSecondEnd) {
  auto repeat = repeatOf(BracketStyle::Square);
  repeat.sub = "n";
  repeat.sup = "*";
  std::vector<Primitive> out;
  drawRepeatUnit(repeat, SceneOptions{}, style(), "#000", out);
  ASSERT_EQ(kindsText(out), "path path text text");
  // Labels stand outside the tick, on the side its arms point away from. The gap is 0.22 * 14.45 +
  // 1.7 = 4.879, so they start at x = 104.879.
  const double g = 0.85 * 17, k = 0.22 * g + 1.7;
  const TextPrim& sub = std::get<TextPrim>(out[2]);
  const TextPrim& sup = std::get<TextPrim>(out[3]);
  EXPECT_EQ(runsText(sub.runs), "n");
  EXPECT_EQ(sub.anchor, TextAnchor::Start);  // the tick faces left
  EXPECT_NEAR(sub.x, 100 + k, 1e-9);
  EXPECT_NEAR(sub.y, 28 + 0.3 * g, 1e-9);
  EXPECT_NEAR(sup.y, -28 + 0.45 * g, 1e-9);
  EXPECT_DOUBLE_EQ(sub.size, g);

  // Facing right, the labels end at their x; a label size overrides 0.85 fs.
  repeat.ends[1].angle = 0;
  repeat.labelSize = 10;
  repeat.sup.reset();
  out.clear();
  drawRepeatUnit(repeat, SceneOptions{}, style(), "#000", out);
  ASSERT_EQ(kindsText(out), "path path text");
  const TextPrim& end = std::get<TextPrim>(out[2]);
  EXPECT_EQ(end.anchor, TextAnchor::End);
  EXPECT_NEAR(end.x, 100 - (0.22 * 10 + 1.7), 1e-9);
  // With an end anchor the box reaches left from x: one character at size 10 is 6 wide and 7.2
  // high.
  EXPECT_TRUE(rectNear(end.box, Rect{end.x - 6, end.y - 7.2, 6, 7.2}));

  repeat.sub = "";
  out.clear();
  drawRepeatUnit(repeat, SceneOptions{}, style(), "#000", out);
  EXPECT_EQ(kindsText(out), "path path");
}

// Two-lobed kinds fill one phase and leave the other open, and invert swaps them, while a hollow
// fill leaves both open. The d lobes come in quarter turns from the right, by way of down, with
// phases alternating. In dz2 both lobes are filled and the ring, drawn last, is not. The -0.00 in
// the last d lobe counts too, as the strings must match exactly.
TEST(DrawOrbital, ExactPathsAndPhases) {
  struct Row {
    const char* name;
    OrbitalKind kind;
    OrbitalFill fill;
    bool invert;
    std::vector<std::string> paths;
    std::vector<bool> filled;
  };
  const std::string right =
      "M0.00 0.00C8.00 14.40 40.00 14.40 40.00 0.00C40.00 -14.40 8.00 -14.40 0.00 0.00Z";
  const std::string left =
      "M0.00 0.00C-8.00 -14.40 -40.00 -14.40 -40.00 0.00C-40.00 14.40 -8.00 14.40 0.00 0.00Z";
  const std::vector<Row> rows = {
      {"s", OrbitalKind::S, OrbitalFill::Shaded, false,
       {"M-18.00 0.00A18.00 18.00 0 1 0 18.00 0.00A18.00 18.00 0 1 0 -18.00 0.00Z"}, {true}},
      {"p shaded", OrbitalKind::P, OrbitalFill::Shaded, false, {right, left}, {true, false}},
      {"p inverted", OrbitalKind::P, OrbitalFill::Shaded, true, {right, left}, {false, true}},
      {"p hollow", OrbitalKind::P, OrbitalFill::Hollow, false, {right, left}, {false, false}},
      {"hybrid", OrbitalKind::Hybrid, OrbitalFill::Solid, false,
       {right,
        "M0.00 0.00C-3.36 -6.05 -16.80 -6.05 -16.80 0.00C-16.80 6.05 -3.36 6.05 0.00 0.00Z"},
       {true, false}},
      {"lobe", OrbitalKind::Lobe, OrbitalFill::Shaded, false, {right}, {true}},
      {"d", OrbitalKind::D, OrbitalFill::Shaded, false,
       {right,
        "M0.00 0.00C-14.40 8.00 -14.40 40.00 0.00 40.00C14.40 40.00 14.40 8.00 0.00 0.00Z", left,
        "M0.00 0.00C14.40 -8.00 14.40 -40.00 -0.00 -40.00C-14.40 -40.00 -14.40 -8.00 0.00 0.00Z"},
       {true, false, true, false}},
      {"dz2", OrbitalKind::Dz2, OrbitalFill::Shaded, false,
       {right, left, "M0.00 20.00A20.00 6.40 90.00 1 0 0.00 -20.00A20.00 6.40 90.00 1 0 0.00 20.00Z"},
       {true, true, false}},
  };
  for (const Row& r : rows) {
    model::OrbitalObject o;
    o.kind = r.kind;
    o.size = 40;
    o.fill = r.fill;
    o.invert = r.invert;
    std::vector<Primitive> out;
    drawOrbital(o, style(), "#123456", out);
    ASSERT_EQ(out.size(), r.paths.size()) << r.name;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const PathPrim& p = std::get<PathPrim>(out[i]);
      EXPECT_EQ(p.d, r.paths[i]) << r.name << " " << i;
      EXPECT_EQ(p.fill.has_value(), r.filled[i]) << r.name << " " << i;
      EXPECT_NEAR(p.w, 0.85 * 1.7, 1e-12);
      // Only a solid fill is opaque; a shaded one has opacity 0.3. Both use the colour passed in.
      if (p.fill) {
        EXPECT_EQ(*p.fill, "#123456");
        EXPECT_EQ(*p.fillOpacity, r.fill == OrbitalFill::Solid ? 1.0 : 0.3) << r.name;
      }
    }
  }
}

TEST(DrawOrbital, LobeBoxesAreGrownByHalfTheStroke) {
  auto lobe = lobePath({0, 0}, 0, 40);
  // The box follows the curve, not its control points: with those at 14.4 the curve itself reaches
  // only 3/4 * 14.4 = 10.8 to each side. The bare lobe leaves out the stroke, which drawOrbital
  // adds.
  EXPECT_TRUE(rectNear(lobe.box, Rect{0, -10.8, 40, 21.6}));
  model::OrbitalObject o;
  o.kind = OrbitalKind::Lobe;
  o.size = 40;
  std::vector<Primitive> out;
  drawOrbital(o, style(), "#000", out);
  const double s = 0.85 * 1.7 / 2;
  EXPECT_TRUE(rectNear(std::get<PathPrim>(out[0]).box, Rect{-s, -10.8 - s, 40 + 2 * s, 21.6 + 2 * s}));
}

TEST(FormulaRuns, DigitsAfterLettersAndClosingBracketsAreSubscripts) {
  struct Row {
    const char* text;
    const char* runs;
  };
  // In the expected text a space separates runs and an underscore marks a subscript. A digit at
  // the start or after a space stays normal, so "pH 7" gives the runs "pH " and "7", the first
  // ending in its own space.
  const Row rows[] = {
      {"H2O", "H 2_ O"},          {"2H2O", "2 H 2_ O"},     {"(CH3)3N", "(CH 3_ ) 3_ N"},
      {"[Fe]2", "[Fe] 2_"},       {"pH 7", "pH  7"},         {"", ""},
      {"C60", "C 60_"},           {"CO2-", "CO 2_ -"},
  };
  for (const Row& r : rows) EXPECT_EQ(runsText(formulaRuns(r.text)), r.runs) << r.text;
}

TEST(DrawTextObject, LinesBaselinesAndBounds) {
  model::TextObject t;
  t.x = 10;
  t.y = 20;
  t.size = 10;
  // The blank middle line yields no primitive but still takes up a line height, so the baselines
  // are two steps of 12.8 apart.
  t.text = "first\n\nH2O";
  t.formula = true;
  t.bold = true;
  std::vector<Primitive> out;
  Rect bounds = drawTextObject(t, SceneOptions{}, "#000", out);
  ASSERT_EQ(kindsText(out), "text text");
  const TextPrim& a = std::get<TextPrim>(out[0]);
  const TextPrim& b = std::get<TextPrim>(out[1]);
  EXPECT_NEAR(a.y, 28, 1e-9);
  EXPECT_NEAR(b.y - a.y, 2.56 * 10, 1e-9);
  EXPECT_TRUE(a.pre && a.bold && !a.italic);
  EXPECT_EQ(runsText(b.runs), "H 2_ O");
  // H and O are 6 wide each, while the subscript is measured at its smaller size of 6.8, giving
  // 16.08 in all.
  EXPECT_NEAR(b.box.w, 6 + 0.6 * 6.8 + 6, 1e-9);
  EXPECT_TRUE(rectNear(a.box, Rect{10, 20, 30, 12.8}));
  // The bounds take the widest line, five characters of 6 = 30, and the height of all three lines.
  EXPECT_TRUE(rectNear(bounds, Rect{10, 20, 30, 3 * 12.8}));

  model::TextObject empty;
  empty.x = 1;
  empty.y = 2;
  empty.size = 20;
  out.clear();
  // Text with no characters still gets an area, 0.4 of its size wide and one line of 1.28 * 20 =
  // 25.6 high, though nothing is drawn.
  EXPECT_TRUE(rectNear(drawTextObject(empty, SceneOptions{}, "#000", out), Rect{1, 2, 8, 25.6}));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace quorix::scene
