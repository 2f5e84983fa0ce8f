/*
 * Checks the plane geometry under the drawing code: vectors, angles, rectangles, polygons, rings,
 * arcs and the free space around an atom. Most tests run a table of named cases through a function
 * and compare with numbers worked out by hand. Two conventions run through them: y grows downward,
 * and angles are in radians although the tables write them in degrees. Degenerate input such as a
 * zero vector, an empty list or a chord without length has a defined answer, and these tests fix
 * what it is.
 */
#include "model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace quorix::model {
namespace {

constexpr double kPi = std::numbers::pi;
// Multiplying by this turns degrees into radians, so 90 * kDeg reads as 90 degrees.
constexpr double kDeg = kRadiansPerDegree;

// Compares each coordinate with an absolute tolerance. A failure is reported at the lines in here,
// not at the caller, so the name is what tells which check went wrong.
void expectNear(Point actual, Point expected, const char* name, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol) << name;
  EXPECT_NEAR(actual.y, expected.y, tol) << name;
}

// y grows downward, so +90 degrees is straight down and a positive turn is
// clockwise on screen; the left-hand normal of a direction is (-dy, dx).
TEST(Geometry, SignConventions) {
  expectNear(fromAngle(90 * kDeg), {0, 1}, "+90 degrees points down");
  expectNear(fromAngle(-90 * kDeg), {0, -1}, "-90 degrees points up");
  expectNear(fromAngle(0, 5), {5, 0}, "length");
  expectNear(perpendicular({1, 0}), {0, 1}, "perpendicular turns right into down");
  // The offset from the centre, (1, 0), turns to (0, 1), and adding the centre (1, 0) back gives
  // (1, 1).
  expectNear(rotateAround({2, 0}, {1, 0}, 90 * kDeg), {1, 1}, "rotation is clockwise on screen");
  EXPECT_GT(cross({1, 0}, {0, 1}), 0) << "cross is positive for a clockwise turn";
  EXPECT_LT(cross({0, 1}, {1, 0}), 0);
  EXPECT_NEAR(angleOf({0, -1}), -kPi / 2, 1e-12);
  // Straight left is +pi, not -pi, matching the range that wrapAngle keeps to.
  EXPECT_NEAR(angleOf({-1, 0}), kPi, 1e-12);
}

TEST(Geometry, VectorHelpers) {
  struct Case {
    const char* name;
    Point in;
    // A vector shorter than 1e-9 has no usable direction, so (1, 0) is returned in place of a
    // division by almost zero. Callers thus get a unit vector even for two points that coincide.
    Point normalized;
  } cases[] = {
      {"zero vector", {0, 0}, {1, 0}},
      {"shorter than 1e-9", {1e-10, 0}, {1, 0}},
      {"just long enough", {0, 2e-9}, {0, 1}},
      {"3-4-5", {3, 4}, {0.6, 0.8}},
  };
  for (const auto& c : cases) expectNear(normalize(c.in), c.normalized, c.name);

  expectNear(addPoints({1, 2}, {3, 5}), {4, 7}, "add");
  expectNear(subPoints({1, 2}, {3, 5}), {-2, -3}, "sub");
  expectNear(scalePoint({1, -2}, 3), {3, -6}, "scale");
  EXPECT_EQ(dot({1, 2}, {3, 4}), 11);
  EXPECT_EQ(vectorLength({3, 4}), 5);
  EXPECT_EQ(distance({1, 1}, {4, 5}), 5);
  expectNear(midpoint({0, 0}, {4, -2}), {2, -1}, "midpoint");

  std::vector<Point> none;
  // An empty list gives the origin, where dividing by the count would give NaN.
  expectNear(centroid(none), {0, 0}, "centroid of nothing");
  std::vector<Point> tri{{0, 0}, {3, 0}, {0, 6}};
  expectNear(centroid(tri), {1, 2}, "centroid");
}

TEST(Geometry, DistanceToSegment) {
  struct Case {
    const char* name;
    Point p, a, b;
    // Past an end the nearest point is that end: from (13, 4) to b at (10, 0) the offset is (3,
    // 4), so 5, while the endless line would be only 4 away. When a and b coincide, the distance
    // is to that one point.
    double expected;
  } cases[] = {
      {"above the middle", {5, 3}, {0, 0}, {10, 0}, 3},
      {"beyond b: distance to b", {13, 4}, {0, 0}, {10, 0}, 5},
      {"before a: distance to a", {-3, -4}, {0, 0}, {10, 0}, 5},
      {"degenerate segment", {3, 4}, {0, 0}, {0, 0}, 5},
      {"on the segment", {4, 0}, {0, 0}, {10, 0}, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(distanceToSegment(c.p, c.a, c.b), c.expected, 1e-12) << c.name;
}

TEST(Geometry, WrapSnapAndAngleDistance) {
  struct Wrap {
    const char* name;
    double in, out;
  } wraps[] = {
      {"pi stays", kPi, kPi},
      {"-pi becomes pi", -kPi, kPi},
      {"3 pi becomes pi", 3 * kPi, kPi},
      {"2 pi becomes 0", 2 * kPi, 0},
      {"-3/2 pi becomes pi/2", -1.5 * kPi, 0.5 * kPi},
      {"small negative kept", -0.25, -0.25},
  };
  // The result lies in (-pi, pi], so the two names for straight left become one. For instance,
  // -3/2 pi gains a full turn and becomes pi/2.
  for (const auto& w : wraps) EXPECT_NEAR(wrapAngle(w.in), w.out, 1e-12) << w.name;

  struct Snap {
    const char* name;
    double in, step, out;
  } snaps[] = {
      {"7.5 degrees rounds up to 15", 7.5 * kDeg, 15 * kDeg, 15 * kDeg},
      {"-7.5 degrees rounds up to 0", -7.5 * kDeg, 15 * kDeg, 0},
      {"-22.5 degrees rounds up to -15", -22.5 * kDeg, 15 * kDeg, -15 * kDeg},
      {"22 degrees to 15", 22 * kDeg, 15 * kDeg, 15 * kDeg},
      {"67.5 degrees to 90 with a 45 step", 67.5 * kDeg, 45 * kDeg, 90 * kDeg},
  };
  // Halfway values go up toward positive, not away from zero: -22.5 / 15 = -1.5 rounds to -1,
  // giving -15 degrees, and -0.5 rounds to 0.
  for (const auto& s : snaps) EXPECT_NEAR(snapAngle(s.in, s.step), s.out, 1e-12) << s.name;
  EXPECT_NEAR(snapAngle(7.5 * kDeg), 15 * kDeg, 1e-12) << "default step is 15 degrees";

  // The plain difference is 340 degrees; the shorter way round is 20.
  EXPECT_NEAR(angleDistance(170 * kDeg, -170 * kDeg), 20 * kDeg, 1e-12) << "across the seam";
  EXPECT_NEAR(angleDistance(-170 * kDeg, 170 * kDeg), 20 * kDeg, 1e-12) << "either order";
}

TEST(Geometry, Rectangles) {
  Rect r{0, 0, 10, 5};
  // Containment includes the edges.
  EXPECT_TRUE(rectContains(r, {10, 5}));
  EXPECT_TRUE(rectContains(r, {0, 0}));
  EXPECT_FALSE(rectContains(r, {10.001, 2}));

  struct Overlap {
    const char* name;
    Rect a, b;
    bool overlap;
  } overlaps[] = {
      {"touching edges count", {0, 0, 10, 5}, {10, 5, 3, 3}, true},
      {"inside", {0, 0, 10, 5}, {2, 2, 1, 1}, true},
      {"apart on x", {0, 0, 10, 5}, {10.5, 0, 3, 3}, false},
      {"apart on y", {0, 0, 10, 5}, {0, -4, 3, 3}, false},
  };
  for (const auto& o : overlaps) {
    EXPECT_EQ(rectsOverlap(o.a, o.b), o.overlap) << o.name;
    // Overlap must not depend on which rectangle comes first.
    EXPECT_EQ(rectsOverlap(o.b, o.a), o.overlap) << o.name << " (swapped)";
  }

  // Each side moves out by 2, so the width and height grow by 4: 10 to 14 and 5 to 9.
  EXPECT_EQ(inflateRect(r, 2), (Rect{-2, -2, 14, 9}));
  EXPECT_EQ(rectFromCorners({5, 1}, {2, 7}), (Rect{2, 1, 3, 6}));
  EXPECT_FALSE(unionRect(std::nullopt, std::nullopt));
  // A missing rectangle leaves the other one unchanged, so a union over many can start from
  // nothing.
  EXPECT_EQ(unionRect(r, std::nullopt), r);
  EXPECT_EQ(unionRect(std::nullopt, r), r);
  // The x range runs from -1 to 10 and the y range from 0 to 13, giving a width of 11 and a height
  // of 13.
  EXPECT_EQ(unionRect(r, Rect{-1, 3, 2, 10}), (Rect{-1, 0, 11, 13}));
}

TEST(Geometry, PointInPolygonEvenOdd) {
  // A "U" shape: the notch between its arms is outside.
  std::vector<Point> u{{0, 0}, {3, 0}, {3, 10}, {7, 10}, {7, 0}, {10, 0}, {10, 12}, {0, 12}};
  struct Case {
    const char* name;
    Point p;
    // Inside means an odd number of edge crossings. Going right from (1, 5) a ray meets the edges
    // at x = 3, 7 and 10, so it is inside; from the notch at (5, 5) it meets those at 7 and 10, so
    // it is outside.
    bool inside;
  } cases[] = {
      {"left arm", {1, 5}, true},
      {"notch", {5, 5}, false},
      {"base", {5, 11}, true},
      {"outside", {11, 5}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(pointInPolygon(c.p, u), c.inside) << c.name;
  EXPECT_FALSE(pointInPolygon({0, 0}, std::vector<Point>{}));
}

TEST(Geometry, RingVertices) {
  struct Case {
    const char* name;
    int n;
    // True when the ring stands with a single vertex uppermost, false when it has a level edge
    // there, as the square and the octagon do.
    bool vertexOnTop;
  } cases[] = {
      {"hexagon", 6, true},  {"square", 4, false},  {"octagon", 8, false},
      {"pentagon", 5, true}, {"heptagon", 7, true},
  };
  Point c{100, 50};
  for (const auto& k : cases) {
    std::vector<Point> v = ringAtPoint(c, k.n, 40);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(k.n)) << k.name;
    // The top is the smallest y because y grows downward. One vertex at that height means a point
    // on top, two mean a level edge; the tolerance absorbs rounding in the sines and cosines.
    double top = v[0].y;
    for (Point p : v) top = std::min(top, p.y);
    int onTop = 0;
    for (Point p : v) onTop += std::fabs(p.y - top) < 1e-9;
    EXPECT_EQ(onTop, k.vertexOnTop ? 1 : 2) << k.name;
    for (int i = 0; i < k.n; ++i)
      EXPECT_NEAR(distance(v[i], v[(i + 1) % k.n]), 40, 1e-9) << k.name << " side " << i;
    EXPECT_NEAR(distance(v[0], c), ringCircumradius(k.n, 40), 1e-9) << k.name;
  }
  // A hexagon's circumradius equals its side, which is also why the centre below lies exactly 40
  // from the atom.
  EXPECT_NEAR(ringCircumradius(6, 40), 40, 1e-12);

  // From an atom: vertex 0 is the atom, the centre lies in the given direction.
  std::vector<Point> hex = ringFromAtom({0, 0}, 0, 6, 40);
  expectNear(hex[0], {0, 0}, "vertex 0 at the atom");
  expectNear(centroid(hex), {40, 0}, "centre toward the direction");
}

TEST(Geometry, RingOnBondSides) {
  Point a{0, 0}, b{40, 0};
  RingOnBond plus = ringOnBond(a, b, 6, 1);
  RingOnBond minus = ringOnBond(a, b, 6, -1);
  // The bond's atoms come first, in the order a then b, on either side, so the index of a ring
  // vertex tells which existing atom it falls on.
  expectNear(plus.points[0], a, "a first");
  expectNear(plus.points[1], b, "b second");
  expectNear(minus.points[1], b, "b second on the other side");
  // perpendicular(b - a) is (0, 40): side +1 puts the ring below the bond on screen.
  EXPECT_GT(plus.center.y, 0);
  EXPECT_LT(minus.center.y, 0);
  for (const RingOnBond* r : {&plus, &minus}) {
    ASSERT_EQ(r->points.size(), 6u);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(distance(r->points[i], r->points[(i + 1) % 6]), 40, 1e-9);
    expectNear(centroid(r->points), r->center, "centre");
  }
}

TEST(Geometry, ArcsBowToTheLeftHandNormal) {
  Point p{0, 0}, q{10, 0};
  // A bend of 0.003 would move the middle by 0.03 on a chord of 10. An arc that flat has a huge
  // radius, so none is returned and the line is treated as straight.
  EXPECT_FALSE(arcThrough(p, q, 0.003)) << "below 0.4 % of the chord is straight";
  EXPECT_FALSE(arcThrough(p, p, 0.3)) << "no chord";
  EXPECT_FALSE(arcThrough(p, q, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(arcThrough(p, q, std::numeric_limits<double>::infinity()));

  // The chord points along +x; its normal (-dy, dx) is +y, down on screen.
  std::optional<Arc> down = arcThrough(p, q, 0.3);
  ASSERT_TRUE(down);
  // The bend is the height of the arc as a fraction of the chord: 0.3 * 10 puts the apex 3 away
  // from the chord's middle (5, 0).
  expectNear(down->apex, {5, 3}, "positive bend: apex on the (-dy, dx) side");
  expectNear(arcPoint(*down, 0), p, "t 0 is p");
  expectNear(arcPoint(*down, 1), q, "t 1 is q");
  expectNear(arcPoint(*down, 0.5), down->apex, "middle of the arc is the apex");
  EXPECT_LT(down->sweep, 0) << "p to q through a lower apex turns counter-clockwise on screen";

  std::optional<Arc> up = arcThrough(p, q, -0.3);
  ASSERT_TRUE(up);
  expectNear(up->apex, {5, -3}, "negative bend");
  EXPECT_GT(up->sweep, 0);

  // The height here is 8 on a chord of 10, so the radius is (25 + 64) / 16 = 5.5625 and the apex
  // lies beyond the circle's centre. A half circle has a height of half its chord, which is a bend
  // of 0.5.
  std::optional<Arc> big = arcThrough(p, q, 0.8);
  ASSERT_TRUE(big);
  EXPECT_GT(std::fabs(big->sweep), kPi) << "a bend above 0.5 is more than a half circle";
  expectNear(arcPoint(*big, 1), q, "big arc ends at q");

  std::vector<Point> line = arcPolyline(p, q, 0.3);
  // The default is 24 segments, which makes 25 points, just as 4 segments make 5 points below. A
  // straight line needs no more than its two ends.
  ASSERT_EQ(line.size(), 25u);
  expectNear(line.front(), p, "first point");
  expectNear(line.back(), q, "last point");
  EXPECT_EQ(arcPolyline(p, q, 0), (std::vector<Point>{p, q}));
  EXPECT_EQ(arcPolyline(p, q, 0.3, 4).size(), 5u);
}

TEST(Geometry, BendFromPointer) {
  struct Case {
    const char* name;
    Point pointer;
    // The pointer's signed distance from the chord over the chord's length, held within 2.5 either
    // way. The place along the chord doesn't matter: (2, -1) gives -1 / 10.
    double bend;
  } cases[] = {
      {"level with the apex", {5, 3}, 0.3},
      {"other side", {2, -1}, -0.1},
      {"far below: clamped", {5, 1000}, 2.5},
      {"far above: clamped", {5, -1000}, -2.5},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(bendFromPointer({0, 0}, {10, 0}, c.pointer), c.bend, 1e-12) << c.name;
  EXPECT_EQ(bendFromPointer({1, 1}, {1, 1}, {5, 5}), 0) << "no chord";
}

TEST(Geometry, LargestGap) {
  struct Case {
    const char* name;
    std::vector<double> angles;
    // The angle is the middle of the widest gap and the size its width. Bonds at -150, 90 and 150
    // degrees leave gaps of 240, 60 and 60; the widest runs from -150 to 90, so its middle is -30.
    // Without bonds the whole circle is free and the fixed direction of -30 degrees is returned.
    double angle, size;
  } cases[] = {
      {"none", {}, -30 * kDeg, 2 * kPi},
      {"single direction: the opposite", {0}, kPi, 2 * kPi},
      {"right and down: up-left", {0, 90 * kDeg}, -135 * kDeg, 270 * kDeg},
      {"equal gaps: first in sorted order", {kPi, 0}, kPi / 2, kPi},
      {"three bonds of a ring atom", {-150 * kDeg, 150 * kDeg, 90 * kDeg}, -30 * kDeg, 240 * kDeg},
      {"unwrapped input", {2 * kPi + 0.5}, 0.5 - kPi, 2 * kPi},
  };
  for (const auto& c : cases) {
    AngleGap g = largestGap(c.angles);
    // The results are compared directly, not modulo a full turn, so the returned angle must
    // already be wrapped: the gap from 90 round to 360 degrees has its middle at 225, which must
    // come back as -135.
    EXPECT_NEAR(g.angle, c.angle, 1e-9) << c.name;
    EXPECT_NEAR(g.size, c.size, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace quorix::model
