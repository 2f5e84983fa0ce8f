/*
 * Draws a bond as lines, a polygon or a path, cut back where atom labels stand. drawBond finds
 * both atoms, clips the centre line at their label boxes and then branches on order and stereo;
 * orders other than 1 and 3 take the double-bond route, which first settles the side of the second
 * line and then how far its ends are drawn in. Sides are relative to the direction from a to b: 1
 * is along the perpendicular, -1 against it and 0 means centred. Results go to the context's
 * output list, while the side and the inset can also be asked for separately.
 */
#include "scene/bonds.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/number_text.h"
#include "model/atom_graph.h"
#include "model/geometry.h"
#include "scene/path_data.h"

namespace quorix::scene {

using model::Atom;
using model::Bond;
using model::Document;

namespace {

// A static list, so that boxesOf can return a reference that stays valid; an atom without a label
// then looks like one whose label has no boxes.
const std::vector<Rect>& noBoxes() {
  static const std::vector<Rect> none;
  return none;
}

const std::vector<Rect>& boxesOf(const KeyedList<LabelLayout>& labels, const std::string& id) {
  const LabelLayout* l = labels.find(id);
  return l ? l->boxes : noBoxes();
}

Point at(const Atom& a) { return Point{a.x, a.y}; }

int signOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A line parallel to the bond at distance t, stopped short by i1 at a and i2
// at b, clipped at both labels; drawn only when something is left of it.
void offsetLine(BondContext& ctx, Point a, Point b, Point l, Point u, double t, double i1,
                double i2, const std::vector<Rect>& boxesA, const std::vector<Rect>& boxesB) {
  Point start{a.x + u.x * t + l.x * i1, a.y + u.y * t + l.y * i1};
  Point end{b.x + u.x * t - l.x * i2, b.y + u.y * t - l.y * i2};
  auto [p, q] = clipBondAtLabels(start, end, boxesA, boxesB);
  // The length is taken along the bond with its sign, so ends that had passed each other would
  // count as negative and not as a line.
  if (model::dot(model::subPoints(q, p), l) > ctx.style.lineWidth) pushLine(ctx, p, q);
}

}  // namespace

void pushLine(BondContext& ctx, Point p, Point q, double width, LineCap cap) {
  LinePrim line;
  line.x1 = p.x;
  line.y1 = p.y;
  line.x2 = q.x;
  line.y2 = q.y;
  // A negative width stands for the style's line width.
  line.w = width < 0 ? ctx.style.lineWidth : width;
  line.color = ctx.color;
  line.cap = cap;
  ctx.out.emplace_back(std::move(line));
}

// Intersects the segment with the box one axis at a time and returns the fraction from p at which
// it leaves the box, or 0 if it misses. From (0,0) to (10,0) with a box spanning x -2 to 3 and y
// -2 to 2 the result is 0.3. A box that begins some way after p also yields its exit point, so the
// part before it is cut as well.
double segmentInsideFraction(Point p, Point q, const Rect& box) {
  double lo = 0, hi = 1;
  const double d[2] = {q.x - p.x, q.y - p.y};
  const double s[2] = {p.x, p.y};
  const double mins[2] = {box.x, box.y};
  const double maxs[2] = {box.x + box.w, box.y + box.h};
  for (int axis = 0; axis < 2; ++axis) {
    // Parallel to this axis's edges the segment is either outside throughout or not limited by
    // them; dividing would blow up.
    if (std::fabs(d[axis]) < 1e-9) {
      if (s[axis] < mins[axis] || s[axis] > maxs[axis]) return 0;
      continue;
    }
    double t1 = (mins[axis] - s[axis]) / d[axis];
    double t2 = (maxs[axis] - s[axis]) / d[axis];
    lo = std::max(lo, std::min(t1, t2));
    hi = std::min(hi, std::max(t1, t2));
    if (lo > hi) return 0;
  }
  return hi;
}

std::pair<Point, Point> clipBondAtLabels(Point p, Point q, const std::vector<Rect>& boxesAtP,
                                         const std::vector<Rect>& boxesAtQ) {
  // The box reaching furthest decides at each end. Both fractions are measured on the unclipped
  // segment from their own end, so neither cut affects the other, and both are capped.
  double fp = 0, fq = 0;
  for (const Rect& b : boxesAtP) fp = std::max(fp, segmentInsideFraction(p, q, b));
  for (const Rect& b : boxesAtQ) fq = std::max(fq, segmentInsideFraction(q, p, b));
  fp = std::min(fp, kMaxClipFraction);
  fq = std::min(fq, kMaxClipFraction);
  Point d{q.x - p.x, q.y - p.y};
  return {Point{p.x + d.x * fp, p.y + d.y * fp}, Point{q.x - d.x * fq, q.y - d.y * fq}};
}

namespace {

// The side rule with both atoms and their label boxes at hand.
int sideOf(const Document& doc, const model::AtomGraph& graph, const Bond& bond, const Atom& a,
           const Atom& b, const std::vector<Rect>& boxesA, const std::vector<Rect>& boxesB) {
  // An explicit placement overrides everything that follows. After it come the ring, the bare
  // ends, the vote of the neighbours and the tie rule, in that order.
  if (bond.place) {
    switch (*bond.place) {
      case model::BondPlace::Center: return 0;
      case model::BondPlace::Right: return 1;
      case model::BondPlace::Left: return -1;
    }
  }
  Point n = model::perpendicular(Point{b.x - a.x, b.y - a.y});
  Point mid = model::midpoint(at(a), at(b));
  auto na = graph.neighbors(bond.a);
  auto nb = graph.neighbors(bond.b);

  // A ring through the bond needs another neighbour at both ends; skipping
  // the search otherwise answers the same and saves it for most bonds.
  if (na.size() >= 2 && nb.size() >= 2) {
    std::vector<std::string_view> ring;
    if (graph.ringThrough(bond, 8, ring)) {
      std::vector<Point> pts;
      pts.reserve(ring.size());
      for (std::string_view id : ring)
        if (const Atom* r = doc.atoms.find(id)) pts.push_back(at(*r));
      // The second line goes to the side of the ring's centre. If the centre falls on the bond
      // itself, the rules below decide.
      double t = model::dot(model::subPoints(model::centroid(pts), mid), n);
      if (std::fabs(t) > 1e-6) return signOf(t);
    }
  }

  std::size_t otherA = 0, otherB = 0;
  for (const auto& e : na) otherA += e.atom != bond.b;
  for (const auto& e : nb) otherB += e.atom != bond.a;
  if (otherA == 0 && otherB == 0) return 0;
  if (otherA == 0 || otherB == 0) {
    // A bare end: centred when its label shows (C=O) or when the other end
    // branches (ketones, exocyclic methylene).
    const std::vector<Rect>& bareBoxes = otherA == 0 ? boxesA : boxesB;
    std::size_t otherCount = otherA == 0 ? otherB : otherA;
    if (!bareBoxes.empty() || otherCount >= 2) return 0;
  }
  // Each neighbour counts one vote for its side, however far off it is, and none if it is in line
  // with the bond. Two on the same side give 2 or -2; one on either side gives 0.
  int vote = 0;
  auto count = [&](std::span<const model::Neighbor> list, const std::string& skip) {
    for (const auto& e : list) {
      if (e.atom == skip) continue;
      if (const Atom* q = doc.atoms.find(e.atom))
        vote += signOf(model::dot(model::subPoints(at(*q), mid), n));
    }
  };
  count(na, bond.b);
  count(nb, bond.a);
  if (vote > 0) return 1;
  if (vote < 0) return -1;
  // Balanced: the lower side of a slanted bond, the left of a vertical one,
  // whichever end is `a`. Nearly equal x counts as vertical, so that the side
  // does not flip with the bond's direction.
  double dx = b.x - a.x;
  // Swapping the ends also turns the perpendicular round, so the opposite sign names the same side
  // on the page.
  if (dx > 1e-6) return 1;
  if (std::fabs(dx) <= 1e-6 && a.y < b.y) return 1;
  return -1;
}

// The inset rule with both atoms and the label boxes of `t` at hand.
double insetAt(const BondContext& ctx, const Atom& t, const Atom& o,
               const std::vector<Rect>& boxesT, int side) {
  // At a labelled atom the clipping already shortens the line.
  if (!boxesT.empty()) return 0;
  Point s = model::normalize(Point{o.x - t.x, o.y - t.y});
  double sAngle = model::angleOf(s);
  bool anyOther = false, anyOnSide = false;
  double theta = 0;
  for (const auto& e : ctx.graph.neighbors(t.id)) {
    if (e.atom == o.id) continue;
    const Atom* q = ctx.doc.atoms.find(e.atom);
    if (!q) continue;
    anyOther = true;
    Point d{q->x - t.x, q->y - t.y};
    int c = signOf(s.x * d.y - s.y * d.x);
    // Only neighbours on the side of the inner line matter; of those, the one at the smallest
    // angle to the bond is kept.
    if (c == 0 || c != side) continue;
    double a = model::angleDistance(sAngle, model::angleOf(d));
    if (!anyOnSide || a < theta) theta = a;
    anyOnSide = true;
  }
  double gap = ctx.m.gap;
  if (!anyOther) return 0;
  if (!anyOnSide) return 0.55 * gap;
  // The inner line is cut where it meets the bisector of the angle to that neighbour: 0.58 of the
  // gap at 120 degrees, one gap at 90. The floor of 0.35 keeps the tangent away from zero, and the
  // clamp bounds very sharp and very flat angles.
  double inset = gap / std::tan(std::max(0.35, theta / 2));
  return std::clamp(inset, 0.45 * gap, 2.4 * gap);
}

}  // namespace

// Builds its graph from the document, where drawBond uses the one in its context. A missing atom
// gives 0, the same answer as a centred bond.
int doubleBondSide(const Document& doc, const Bond& bond, const KeyedList<LabelLayout>& labels) {
  const Atom* a = doc.atoms.find(bond.a);
  const Atom* b = doc.atoms.find(bond.b);
  if (!a || !b) return 0;
  return sideOf(doc, model::atomGraph(doc), bond, *a, *b, boxesOf(labels, bond.a),
                boxesOf(labels, bond.b));
}

// Gives the inset before drawBond's cap at 0.3 of the bond length. The side is seen from atomId
// towards otherId.
double innerLineInset(const BondContext& ctx, const std::string& atomId,
                      const std::string& otherId, int side) {
  const Atom* t = ctx.doc.atoms.find(atomId);
  const Atom* o = ctx.doc.atoms.find(otherId);
  if (!t || !o) return 0;
  return insetAt(ctx, *t, *o, boxesOf(ctx.labels, atomId), side);
}

void drawBond(BondContext& ctx, const Bond& bond) {
  const Atom* atomA = ctx.doc.atoms.find(bond.a);
  const Atom* atomB = ctx.doc.atoms.find(bond.b);
  if (!atomA || !atomB) return;
  Point a = at(*atomA), b = at(*atomB);
  double c = model::distance(a, b);
  // Atoms at the same spot give no direction to draw along.
  if (c < 1e-6) return;
  Point l{(b.x - a.x) / c, (b.y - a.y) / c};
  Point u = model::perpendicular(l);
  const std::vector<Rect>& boxesA = boxesOf(ctx.labels, bond.a);
  const std::vector<Rect>& boxesB = boxesOf(ctx.labels, bond.b);
  auto [p, q] = clipBondAtLabels(a, b, boxesA, boxesB);
  double lw = ctx.style.lineWidth;
  const BondMetrics& m = ctx.m;

  if (bond.order == 1) {
    // Where the visible part begins and ends as fractions of the whole bond. Wedges and hashes
    // take their width from these, so a label hides part of the shape without changing its slope.
    double fa = model::distance(p, a) / c;
    double fb = 1 - model::distance(b, q) / c;
    switch (bond.stereo) {
      case model::BondStereo::Wedge: {
        // Half the width at fraction f, narrow at a and wide at b. With line width 1 and wedge 6
        // it grows from 0.35 to 3, and a start clipped to 0.25 has about 1.01.
        auto w = [&](double f) { return 0.35 * lw + (m.wedge / 2 - 0.35 * lw) * f; };
        double wa = w(fa), wb = w(fb);
        PolyPrim poly;
        poly.pts = {p.x + u.x * wa, p.y + u.y * wa, q.x + u.x * wb, q.y + u.y * wb,
                    q.x - u.x * wb, q.y - u.y * wb, p.x - u.x * wa, p.y - u.y * wa};
        poly.fill = ctx.color;
        ctx.out.emplace_back(std::move(poly));
        return;
      }
      case model::BondStereo::Hash: {
        double visible = model::distance(p, q);
        int k = std::max(3, static_cast<int>(base::roundHalfUp(visible / m.hash)));
        for (int i = 0; i < k; ++i) {
          // Strokes sit in the middle of equal slots: a visible part from 0.25 to 1 with three
          // strokes puts them at 0.375, 0.625 and 0.875.
          double f = fa + (i + 0.5) / k * (fb - fa);
          Point centre{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
          double h = 0.5 * lw + (m.wedge / 2 - 0.5 * lw) * f;
          pushLine(ctx, Point{centre.x + u.x * h, centre.y + u.y * h},
                   Point{centre.x - u.x * h, centre.y - u.y * h}, 0.85 * lw, LineCap::Butt);
        }
        return;
      }
      case model::BondStereo::Wavy: {
        double visible = model::distance(p, q);
        int k = std::max(3, static_cast<int>(base::roundHalfUp(visible / (0.85 * m.wedge))));
        double amp = 0.62 * m.wedge;
        PathData d;
        d.cmd('M').pt(p);
        for (int i = 0; i < k; ++i) {
          double mid = (i + 0.5) / k * visible;
          // Control points alternate sides while the curves join on the centre line, which forms
          // the wave.
          double off = i % 2 == 0 ? amp : -amp;
          double end = static_cast<double>(i + 1) / k * visible;
          d.cmd('Q')
              .pt(p.x + l.x * mid + u.x * off, p.y + l.y * mid + u.y * off)
              .pt(p.x + l.x * end, p.y + l.y * end);
        }
        PathPrim path;
        path.d = d.take();
        path.color = ctx.color;
        path.w = lw;
        // A quadratic curve rises to half the offset of its control point, so the wave reaches amp
        // / 2 and the line width is added on top.
        double grow = amp / 2 + lw;
        path.box = Rect{std::min(p.x, q.x) - grow, std::min(p.y, q.y) - grow,
                        std::fabs(q.x - p.x) + 2 * grow, std::fabs(q.y - p.y) + 2 * grow};
        ctx.out.emplace_back(std::move(path));
        return;
      }
      case model::BondStereo::Bold: pushLine(ctx, p, q, 0.72 * m.wedge, LineCap::Butt); return;
      case model::BondStereo::None: pushLine(ctx, p, q); return;
    }
    pushLine(ctx, p, q);
    return;
  }
  if (bond.order == 3) {
    pushLine(ctx, p, q);
    // The outer lines are clipped on their own, as a label can cut them at other points than the
    // middle one.
    offsetLine(ctx, a, b, l, u, m.gap, 0, 0, boxesA, boxesB);
    offsetLine(ctx, a, b, l, u, -m.gap, 0, 0, boxesA, boxesB);
    return;
  }
  int v = sideOf(ctx.doc, ctx.graph, bond, *atomA, *atomB, boxesA, boxesB);
  if (v == 0) {
    offsetLine(ctx, a, b, l, u, m.gap / 2, 0, 0, boxesA, boxesB);
    offsetLine(ctx, a, b, l, u, -m.gap / 2, 0, 0, boxesA, boxesB);
    return;
  }
  pushLine(ctx, p, q);
  double ia = std::min(insetAt(ctx, *atomA, *atomB, boxesA, v), 0.3 * c);
  // Seen from b the bond runs the other way, so the same side has the opposite sign. The caps
  // leave at least 40% of the bond length to the inner line before clipping.
  double ib = std::min(insetAt(ctx, *atomB, *atomA, boxesB, -v), 0.3 * c);
  offsetLine(ctx, a, b, l, u, v * m.gap, ia, ib, boxesA, boxesB);
}

}  // namespace quorix::scene
