#pragma once

// Plain 2-D geometry in drawing units, shared by the edits, the scene and the
// tools. Coordinates grow to the right and DOWNWARD; angles are radians from
// +x toward +y, so a positive angle turns clockwise on screen and -90 degrees
// points up. The "left-hand" normal of a direction (dx, dy) is (-dy, dx).
//
// Tolerances: a vector shorter than 1e-9 has no direction; a chord or
// distance below 1e-6 counts as zero; two gap sizes within 1e-9 are equal.

#include <array>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorix::model {

struct Document;

/// A point or a vector in drawing units.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

/// Left, top, width and height; width and height are not negative.
struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const Rect&) const = default;
};

/// A circular arc from p to q: `start` is the angle of p seen from the centre,
/// `sweep` the signed angle on to q (positive turns clockwise on screen), and
/// `apex` the arc's point farthest from its chord.
struct Arc {
  Point center;
  double radius = 0;
  double start = 0;
  double sweep = 0;
  Point apex;
};

/// The widest empty sector between some directions: its bisector and width.
struct AngleGap {
  double angle = 0;
  double size = 0;
};

/// A ring drawn on a bond: the vertices (the bond's atoms first) and the centre.
struct RingOnBond {
  std::vector<Point> points;
  Point center;
};

inline constexpr double kTau = 2 * std::numbers::pi;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// --- Vectors ---------------------------------------------------------------

/// a + b.
Point addPoints(Point a, Point b);
/// a - b.
Point subPoints(Point a, Point b);
/// a scaled by s.
Point scalePoint(Point a, double s);
/// a.x * b.x + a.y * b.y.
double dot(Point a, Point b);
/// a.x * b.y - a.y * b.x: positive when b lies clockwise of a on screen.
double cross(Point a, Point b);
/// Euclidean length of a.
double vectorLength(Point a);
/// Length of a - b.
double distance(Point a, Point b);
/// (cos angle, sin angle) times length.
Point fromAngle(double angle, double length = 1);
/// atan2(a.y, a.x).
double angleOf(Point a);
/// (-a.y, a.x): a turned by +90 degrees (clockwise on screen).
Point perpendicular(Point a);
/// (a + b) / 2.
Point midpoint(Point a, Point b);
/// a of length 1; (1, 0) when a is shorter than 1e-9.
Point normalize(Point a);
/// p turned about c by angle.
Point rotateAround(Point p, Point c, double angle);
/// Distance from p to the segment a-b (to a when the segment is a point).
double distanceToSegment(Point p, Point a, Point b);
/// Mean of the points; (0, 0) for none.
Point centroid(std::span<const Point> points);

// --- Angles ----------------------------------------------------------------

/// The angle brought into (-pi, pi].
double wrapAngle(double a);
/// The nearest multiple of step, halves rounding toward +infinity.
double snapAngle(double a, double step = 15 * kRadiansPerDegree);
/// |wrapAngle(a - b)|.
double angleDistance(double a, double b);

// --- Rectangles and polygons -------------------------------------------------

/// r grown by m on every side.
Rect inflateRect(Rect r, double m);
/// True when p lies in r, edges included.
bool rectContains(Rect r, Point p);
/// True when a and b overlap or touch.
bool rectsOverlap(Rect a, Rect b);
/// The rectangle with p and q at opposite corners.
Rect rectFromCorners(Point p, Point q);
/// The smallest rectangle covering both; either may be absent.
std::optional<Rect> unionRect(std::optional<Rect> a, std::optional<Rect> b);
/// Even-odd rule; a point on an edge may fall either way.
bool pointInPolygon(Point p, std::span<const Point> vertices);

// --- Ring vertices -----------------------------------------------------------

/// Circumradius of a regular n-gon with side s.
double ringCircumradius(int n, double s);
/// n vertices of side s around a centre: a vertex at the top for 6 and odd n,
/// a flat top edge for other even n.
std::vector<Point> ringAtPoint(Point center, int n, double s);
/// n vertices of side s with vertex 0 at p and the centre in `direction` from p.
std::vector<Point> ringFromAtom(Point p, double direction, int n, double s);
/// The ring with a-b as one side, its centre on the side of perpendicular(b - a)
/// for side +1 and opposite for -1; points[0] is a and points[1] is b.
RingOnBond ringOnBond(Point a, Point b, int n, int side);

// --- Arcs for curved arrows ----------------------------------------------------

/// The arc from p to q whose apex lies bend x chord from the chord's midpoint
/// on the (-dy, dx) side for a positive bend; nothing when it is drawn straight.
std::optional<Arc> arcThrough(Point p, Point q, double bend);
/// The arc's point at fraction t (0 is the start, 1 the end).
Point arcPoint(const Arc& arc, double t);
/// segments + 1 points along the arc from p to q; [p, q] when it is straight.
std::vector<Point> arcPolyline(Point p, Point q, double bend, int segments = 24);
/// The bend whose apex lies level with the pointer, within -2.5 to 2.5.
double bendFromPointer(Point p, Point q, Point pointer);

// --- Bond directions -----------------------------------------------------------

/// Bisector and width of the widest empty sector between the directions;
/// {-30 degrees, 2 pi} for none; among equal gaps the first in sorted order.
AngleGap largestGap(std::span<const double> angles);

/// The direction for a new bond of the given order (stereo bonds count as 1)
/// from the atom: -30 degrees for a bare or unknown atom, straight through
/// for triple and cumulated double bonds, a zigzag away from the neighbour's
/// other bonds on a chain end, else the widest gap between its bonds.
double newBondAngle(const Document& doc, std::string_view atomId, int order = 1);

}  // namespace quorix::model
