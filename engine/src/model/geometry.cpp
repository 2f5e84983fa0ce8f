/*
 * Provides plane geometry for the drawing: vectors, angles in radians, rectangles, regular rings,
 * bent arrows as circular arcs, and the direction in which a new bond should leave an atom. The y
 * axis points down, as a rectangle's top is its smaller y, so growing angles turn clockwise on
 * screen and -30 degrees points up to the right. The functions keep no state and build on each
 * other: the ring and arc functions on the vector helpers, newBondAngle on largestGap and
 * wrapAngle.
 */
#include "model/geometry.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "model/atom_graph.h"

namespace quorix::model {

Point addPoints(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
Point subPoints(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
Point scalePoint(Point a, double s) {
  return {a.x * s, a.y * s};
}
double dot(Point a, Point b) {
  return a.x * b.x + a.y * b.y;
}
// Positive when b lies clockwise from a on screen: (1, 0) and (0, 1) give 1. The ring, arc and
// bond functions below read sides and turning directions from this sign.
double cross(Point a, Point b) {
  return a.x * b.y - a.y * b.x;
}
double vectorLength(Point a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}
double distance(Point a, Point b) {
  return vectorLength(subPoints(a, b));
}
Point fromAngle(double angle, double length) {
  return {std::cos(angle) * length, std::sin(angle) * length};
}
double angleOf(Point a) {
  return std::atan2(a.y, a.x);
}
// A quarter turn towards growing angles: (1, 0) becomes (0, 1). The meaning of side in ringOnBond
// and of the sign of a bend rests on this direction.
Point perpendicular(Point a) {
  return {-a.y, a.x};
}
Point midpoint(Point a, Point b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

Point normalize(Point a) {
  double len = vectorLength(a);
  // A vector too short to have a direction yields the x axis, so callers get a unit vector without
  // dividing by almost zero.
  if (len < 1e-9) return {1, 0};
  return {a.x / len, a.y / len};
}

Point rotateAround(Point p, Point c, double angle) {
  double dx = p.x - c.x;
  double dy = p.y - c.y;
  double cs = std::cos(angle);
  double sn = std::sin(angle);
  return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

double distanceToSegment(Point p, Point a, Point b) {
  Point ab = subPoints(b, a);
  double len2 = dot(ab, ab);
  // Ends that nearly coincide make a point of the segment, and the division below would be by
  // almost zero.
  if (len2 < 1e-12) return distance(p, a);
  // The clamp keeps the foot on the segment. From (0, 0) to (10, 0), the point (13, 4) gives 1.3,
  // cut to 1, and so a distance of 5 to the end.
  double t = std::clamp(dot(subPoints(p, a), ab) / len2, 0.0, 1.0);
  return distance(p, addPoints(a, scalePoint(ab, t)));
}

Point centroid(std::span<const Point> points) {
  if (points.empty()) return {0, 0};
  Point sum;
  for (Point p : points) sum = addPoints(sum, p);
  return scalePoint(sum, 1.0 / static_cast<double>(points.size()));
}

// The result lies above -pi and up to pi inclusive: 270 degrees becomes -90, and -180 becomes 180.
// fmod leaves less than one full turn, so a single correction is enough.
double wrapAngle(double a) {
  double r = std::fmod(a, kTau);
  if (r > std::numbers::pi) r -= kTau;
  if (r <= -std::numbers::pi) r += kTau;
  return r;
}

// With a step of 15 degrees, 50 becomes 45. The step must not be 0.
double snapAngle(double a, double step) {
  return base::roundHalfUp(a / step) * step;
}

// The shorter way round: 350 and 10 degrees are 20 apart, not 340.
double angleDistance(double a, double b) {
  return std::fabs(wrapAngle(a - b));
}

Rect inflateRect(Rect r, double m) {
  return {r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
}

bool rectContains(Rect r, Point p) {
  return r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

// Rectangles that only touch count as overlapping, and so do those of zero size.
bool rectsOverlap(Rect a, Rect b) {
  return a.x <= b.x + b.w && a.x + a.w >= b.x && a.y <= b.y + b.h && a.y + a.h >= b.y;
}

Rect rectFromCorners(Point p, Point q) {
  return {std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(p.x - q.x), std::fabs(p.y - q.y)};
}

// An absent rectangle adds nothing, so a box can start out empty and grow point by point; two
// absent ones give nothing.
std::optional<Rect> unionRect(std::optional<Rect> a, std::optional<Rect> b) {
  if (!a) return b;
  if (!b) return a;
  double left = std::min(a->x, b->x);
  double top = std::min(a->y, b->y);
  double right = std::max(a->x + a->w, b->x + b->w);
  double bottom = std::max(a->y + a->h, b->y + b->h);
  return Rect{left, top, right - left, bottom - top};
}

// Even-odd rule: each edge crossed by a ray from p towards larger x flips the result.
bool pointInPolygon(Point p, std::span<const Point> v) {
  bool inside = false;
  if (v.empty()) return false;
  // j trails i by one and starts at the last corner, which closes the polygon.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    // Only edges with one end strictly below p on screen and the other not are tested. A corner
    // shared by two edges is thus not counted twice where the outline passes through the ray, and
    // horizontal edges never reach the division.
    if ((v[i].y > p.y) != (v[j].y > p.y) &&
        p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside;
}

// A side is a chord over an angle of 2 pi / n. For n = 6 the sine is 0.5 and the radius equals the
// side; n should be at least 3.
double ringCircumradius(int n, double s) {
  return s / (2 * std::sin(std::numbers::pi / n));
}

std::vector<Point> ringAtPoint(Point center, int n, double s) {
  double radius = ringCircumradius(n, s);
  double start = -std::numbers::pi / 2;
  // The first corner is at the top. Even rings other than six are turned by half a step, so a
  // square starts at -45 degrees and stands on a flat side.
  if (n % 2 == 0 && n != 6) start += std::numbers::pi / n;
  std::vector<Point> out;
  out.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k)
    out.push_back(addPoints(center, fromAngle(start + k * kTau / n, radius)));
  return out;
}

std::vector<Point> ringFromAtom(Point p, double direction, int n, double s) {
  double radius = ringCircumradius(n, s);
  Point center = addPoints(p, fromAngle(direction, radius));
  std::vector<Point> out;
  out.reserve(static_cast<std::size_t>(std::max(n, 0)));
  // Corner 0 looks back from the centre against direction, so it falls on p itself.
  for (int k = 0; k < n; ++k)
    out.push_back(
        addPoints(center, fromAngle(direction + std::numbers::pi + k * kTau / n, radius)));
  return out;
}

RingOnBond ringOnBond(Point a, Point b, int n, int side) {
  // The distance from the centre to the bond: a square on a bond of length 10 gets 5.
  double apothem = distance(a, b) / (2 * std::tan(std::numbers::pi / n));
  Point center = addPoints(midpoint(a, b),
                           scalePoint(normalize(perpendicular(subPoints(b, a))), side * apothem));
  // Finds which way round the centre leads from a to b, so that corner 0 is a and corner 1 is b on
  // either side of the bond.
  double turn = cross(subPoints(a, center), subPoints(b, center));
  double winding = turn < 0 ? -1 : 1;
  RingOnBond ring{{}, center};
  ring.points.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k)
    ring.points.push_back(rotateAround(a, center, winding * k * kTau / n));
  return ring;
}

// The bend is the height of the arc's apex above the chord as a fraction of the chord's length,
// and its sign picks the side. A bend under 0.004 counts as straight and gives nothing, since the
// radius would grow without limit.
std::optional<Arc> arcThrough(Point p, Point q, double bend) {
  double d = distance(q, p);
  double h = bend * d;
  if (d < 1e-6 || !std::isfinite(h) || std::fabs(h) < 0.004 * d) return std::nullopt;
  Point u = perpendicular(normalize(subPoints(q, p)));
  Point apex = addPoints(midpoint(p, q), scalePoint(u, h));
  // Radius from chord and height: a chord of 10 with bend 0.5 has height 5, so 100 / 40 + 2.5 = 5,
  // a half circle.
  double radius = d * d / (8 * std::fabs(h)) + std::fabs(h) / 2;
  Point center = subPoints(apex, scalePoint(u, (h > 0 ? 1 : -1) * radius));
  double start = angleOf(subPoints(p, center));
  // The turn from p over the apex to q fixes the sign of the sweep. The corrections below add or
  // remove a full turn, so that the arc passes through the apex and not round the other side.
  bool clockwise = cross(subPoints(apex, p), subPoints(q, apex)) > 0;
  double sweep = std::fmod(angleOf(subPoints(q, center)) - start, kTau);
  if (clockwise && sweep <= 0) sweep += kTau;
  if (!clockwise && sweep >= 0) sweep -= kTau;
  return Arc{center, radius, start, sweep, apex};
}

// t = 0 is the start p, 0.5 the apex and 1 the end q.
Point arcPoint(const Arc& arc, double t) {
  return addPoints(arc.center, fromAngle(arc.start + arc.sweep * t, arc.radius));
}

std::vector<Point> arcPolyline(Point p, Point q, double bend, int segments) {
  std::optional<Arc> arc = arcThrough(p, q, bend);
  // A straight arrow needs only its two ends; callers must not count on segments + 1 points.
  if (!arc || segments < 1) return {p, q};
  std::vector<Point> out;
  out.reserve(static_cast<std::size_t>(segments) + 1);
  for (int i = 0; i <= segments; ++i)
    out.push_back(arcPoint(*arc, static_cast<double>(i) / segments));
  return out;
}

double bendFromPointer(Point p, Point q, Point pointer) {
  double d = distance(q, p);
  if (d < 1e-6) return 0;
  // Only the offset across the chord matters; moving the pointer along the chord changes nothing.
  // An offset of 5 on a chord of 10 gives 0.5, the value arcThrough takes back.
  double h = dot(subPoints(pointer, midpoint(p, q)), perpendicular(normalize(subPoints(q, p))));
  return std::clamp(h / d, -2.5, 2.5);
}

AngleGap largestGap(std::span<const double> angles) {
  if (angles.empty()) return {-30 * kRadiansPerDegree, kTau};
  std::vector<double> sorted;
  sorted.reserve(angles.size());
  for (double a : angles) sorted.push_back(wrapAngle(a));
  std::sort(sorted.begin(), sorted.end());
  double bestAngle = 0;
  double bestSize = -1;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // The last direction is paired with the first one a full turn later. A single direction thus
    // has a gap of a whole turn, whose middle is the opposite direction.
    double next = i + 1 < sorted.size() ? sorted[i + 1] : sorted[0] + kTau;
    double gap = next - sorted[i];
    // The margin keeps rounding from deciding between equal gaps; the first in sorted order wins.
    if (gap > bestSize + 1e-9) {
      bestSize = gap;
      bestAngle = sorted[i];
    }
  }
  return {wrapAngle(bestAngle + bestSize / 2), bestSize};
}

namespace {

int signOf(double v) {
  return (v > 0) - (v < 0);
}

}  // namespace

// Without neighbours the bond goes up to the right; with two or more it takes the middle of the
// widest gap. A single neighbour leads to a straight or a 120 degree continuation.
double newBondAngle(const Document& doc, std::string_view atomId, int order) {
  const Atom* atom = doc.atoms.find(atomId);
  std::span<const Neighbor> neighbors = neighborsOf(doc, atomId);
  if (!atom || neighbors.empty()) return -30 * kRadiansPerDegree;
  Point at{atom->x, atom->y};
  auto positionOf = [&](const std::string& id) {
    // The result is dereferenced unchecked, so every neighbour listed for an atom must exist in
    // the document.
    const Atom* a = doc.atoms.find(id);
    return Point{a->x, a->y};
  };
  std::vector<double> directions;
  directions.reserve(neighbors.size());
  for (const Neighbor& n : neighbors)
    directions.push_back(angleOf(subPoints(positionOf(n.atom), at)));
  if (neighbors.size() >= 2) return largestGap(directions).angle;

  const Neighbor& only = neighbors.front();
  const Bond* bond = doc.bonds.find(only.bond);
  double o = directions.front();
  int existing = bond ? bond->order : 1;
  // A triple bond, or two double bonds in a row, makes the atom linear.
  if (existing == 3 || order == 3 || (existing == 2 && order == 2))
    return wrapAngle(o + std::numbers::pi);
  double c0 = wrapAngle(o + 120 * kRadiansPerDegree);
  double c1 = wrapAngle(o - 120 * kRadiansPerDegree);

  // On a chain end, go to the side away from most of the neighbour's other
  // bonds, so that chains grow as a zigzag.
  Point n = positionOf(only.atom);
  // v runs from the neighbour to the atom. The sum below tells on which side of this line most of
  // the neighbour's other bonds lie.
  Point v = subPoints(at, n);
  int sum = 0;
  for (const Neighbor& other : neighborsOf(doc, only.atom))
    if (other.atom != atom->id) sum += signOf(cross(v, subPoints(positionOf(other.atom), n)));
  if (sum != 0) {
    // The two candidates lie 60 degrees to either side of v, so exactly one has the opposite sign.
    for (double candidate : {c0, c1})
      if (signOf(cross(v, fromAngle(candidate))) == -signOf(sum)) return candidate;
  }
  // Otherwise the more horizontal candidate, then the one pointing right.
  auto score = [](double a) { return 10 * std::fabs(std::cos(a)) + std::cos(a); };
  // With the neighbour straight above, 30 degrees scores 9.5 and 150 only 7.8, so the bond goes
  // right. The margin gives near ties to c0.
  return score(c0) >= score(c1) - 1e-9 ? c0 : c1;
}

}  // namespace quorix::model
