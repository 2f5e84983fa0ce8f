/*
 * Turns annotation objects into drawing primitives by appending them to the caller's list, so
 * earlier pushes come first in it. Sizes are derived from the object and the style; shapes go out
 * as lines, polygons, texts or path data, and the paths and texts carry a bounding box worked out
 * here. The arrow kinds are built from the shaft and head helpers, brackets and repeat units place
 * their labels through one helper, and most orbitals are made of lobes. Nothing is kept between
 * calls. Coordinates have y growing downwards, so a larger y is lower on the page.
 */
#include "scene/annotations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry.h"
#include "scene/labels.h"
#include "scene/path_data.h"

namespace quorix::scene {

using model::ArrowKind;
using model::BracketStyle;
using model::OrbitalKind;

namespace {

Point add(Point a, Point b) { return model::addPoints(a, b); }
Point sub(Point a, Point b) { return model::subPoints(a, b); }
Point mul(Point a, double s) { return model::scalePoint(a, s); }

// The rectangle covering squares of side `side` centred on each point.
struct BoxOfPoints {
  // The stroke width of the shape being measured: half of it surrounds each point, so the box
  // covers the thickness of the line too.
  double side;
  std::optional<Rect> box;
  void add(Point p) {
    box = model::unionRect(box, Rect{p.x - side / 2, p.y - side / 2, side, side});
  }
  // With no point added this is an empty rectangle at the origin.
  Rect get() const { return box.value_or(Rect{0, 0, 0, 0}); }
};

void pushShaft(std::vector<Primitive>& out, Point a, Point b, double lw, const std::string& color,
               const std::optional<std::string>& dash = std::nullopt) {
  LinePrim line;
  line.x1 = a.x;
  line.y1 = a.y;
  line.x2 = b.x;
  line.y2 = b.y;
  line.w = lw;
  line.color = color;
  line.cap = LineCap::Butt;
  line.dash = dash;
  out.emplace_back(std::move(line));
}

void pushHead(std::vector<Primitive>& out, Point tip, Point dir, double length, int side,
              const std::string& color) {
  PolyPrim poly;
  poly.pts = arrowHead(tip, dir, length, side);
  poly.fill = color;
  out.emplace_back(std::move(poly));
}

void pushLabel(std::vector<Primitive>& out, const std::string& text, double x, double baseline,
               TextAnchor anchor, double size, const std::string& color, TextMeasure& measure) {
  double w = measure.measure(text, size, false, false);
  TextPrim t;
  t.x = x;
  t.y = baseline;
  t.anchor = anchor;
  t.runs = {TextRun{text, RunShift::None}};
  t.size = size;
  t.color = color;
  // The box rises one cap height from the baseline, so descenders lie outside it. For an
  // end-anchored label x is the right edge, hence the shift left by the measured width.
  t.box = Rect{anchor == TextAnchor::End ? x - w : x, baseline - kLabelCapHeight * size, w,
               kLabelCapHeight * size};
  out.emplace_back(std::move(t));
}

// An absent text and an empty one both count as no label.
bool isSet(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// The floor of 8 holds up to a line width of about 1.29; a width of 2 gives 12.4.
double arrowHeadSize(const model::Style& style) { return std::max(8.0, 6.2 * style.lineWidth); }

std::vector<double> arrowHead(Point tip, Point direction, double length, int halfSide) {
  Point n = model::perpendicular(direction);
  Point base = sub(tip, mul(direction, length));
  Point notch = sub(tip, mul(direction, 0.72 * length));
  double half = 0.36 * length;
  if (halfSide == 0) {
    Point b1 = add(base, mul(n, half)), b2 = sub(base, mul(n, half));
    return {tip.x, tip.y, b1.x, b1.y, notch.x, notch.y, b2.x, b2.y};
  }
  // A lone barb is set 15% wider than one of a full head: 4.14 instead of 3.6 for length 10.
  Point barb = add(base, mul(n, 1.15 * half * halfSide));
  return {tip.x, tip.y, barb.x, barb.y, notch.x, notch.y};
}

void drawArrow(const model::ArrowObject& arrow, const model::Style& style,
               const std::string& color, std::vector<Primitive>& out) {
  Point s0{arrow.x1, arrow.y1}, e0{arrow.x2, arrow.y2};
  Point dv = sub(e0, s0);
  double len = model::vectorLength(dv);
  // Coinciding ends have no direction, and dividing by the length below would fail.
  if (len < 1e-6) return;
  double lw = style.lineWidth;
  Point s = mul(dv, 1 / len);
  Point c = model::perpendicular(s);
  double headSize = arrowHeadSize(style);
  // A head takes at most half the arrow, so the two heads of a short resonance arrow meet but do
  // not overlap. With a head size of 8, an arrow 10 long gets heads of 5.
  double h = std::min(headSize, len / 2);
  // Shafts stop 0.7 h before the tip while the notch of the head lies at 0.72 h, so shaft and head
  // overlap slightly and no gap shows between them.
  Point d = mul(s, 0.7 * h);
  Point back = mul(s, -1);
  switch (arrow.kind) {
    case ArrowKind::Forward:
      pushShaft(out, s0, sub(e0, d), lw, color);
      pushHead(out, e0, s, h, 0, color);
      return;
    case ArrowKind::Dashed:
      pushShaft(out, s0, sub(e0, d), lw, color, fixed2(3.2 * lw) + " " + fixed2(2.4 * lw));
      pushHead(out, e0, s, h, 0, color);
      return;
    case ArrowKind::Resonance:
      pushShaft(out, add(s0, d), sub(e0, d), lw, color);
      pushHead(out, e0, s, h, 0, color);
      pushHead(out, s0, back, h, 0, color);
      return;
    case ArrowKind::Equilibrium: {
      // Half the distance between the two shafts; the line width term keeps thick shafts apart
      // when the head is small.
      Point k = mul(c, std::max(1.5 * lw, 0.28 * h));
      pushShaft(out, sub(s0, k), sub(sub(e0, k), d), lw, color);
      pushHead(out, sub(e0, k), s, h, -1, color);
      pushShaft(out, add(e0, k), add(add(s0, k), d), lw, color);
      // The same side value serves both heads: reversing the direction also reverses its
      // perpendicular, so both barbs end up on the outer side of the pair.
      pushHead(out, add(s0, k), back, h, -1, color);
      return;
    }
    case ArrowKind::Retro: {
      Point k = mul(c, std::max(1.6 * lw, 0.3 * h));
      // The shafts end inside the open head, short of its strokes. With h 8 and line width 1 they
      // run 2.4 off the axis and stop 4.4 before the tip, while the head's strokes reach that
      // offset 3.33 before it.
      Point t = sub(e0, mul(s, 0.55 * h));
      pushShaft(out, sub(s0, k), sub(t, k), lw, color);
      pushShaft(out, add(s0, k), add(t, k), lw, color);
      Point b = sub(e0, mul(s, h));
      for (double side : {1.0, -1.0}) {
        LinePrim line;
        Point from = add(b, mul(c, side * 0.72 * h));
        line.x1 = from.x;
        line.y1 = from.y;
        line.x2 = e0.x;
        line.y2 = e0.y;
        line.w = lw;
        line.color = color;
        line.cap = LineCap::Round;
        out.emplace_back(std::move(line));
      }
      return;
    }
    case ArrowKind::Curved:
    case ArrowKind::Fishhook: {
      bool fishhook = arrow.kind == ArrowKind::Fishhook;
      auto arc = model::arcThrough(s0, e0, arrow.bend.value_or(0));
      // Without an arc through the two ends the arrow is drawn straight, and a fishhook still gets
      // its half head.
      if (!arc) {
        pushShaft(out, s0, sub(e0, d), lw, color);
        pushHead(out, e0, s, h, fishhook ? -1 : 0, color);
        return;
      }
      double arcLen = std::fabs(arc->sweep) * arc->radius;
      double m = std::min(headSize, arcLen / 2);
      // The fraction of the arc that is stroked; the rest is left to the head. As the head is at
      // most half the arc length, this never drops below 0.65.
      double part = 1 - 0.7 * m / arcLen;
      Point g = model::arcPoint(*arc, part);
      double sigma = arc->sweep * part;
      PathData pd;
      pd.cmd('M').pt(s0).cmd('A').num(arc->radius).num(arc->radius).lit("0");
      // The large-arc and sweep flags follow the shortened arc, not the whole one: a sweep just
      // over a half turn can fall below it once the head's share is taken off, and the old flag
      // would then select the wrong arc.
      pd.flag(std::fabs(sigma) > std::numbers::pi).flag(sigma > 0).pt(g);
      BoxOfPoints box{lw, std::nullopt};
      // The box is gathered from 17 points along the stroked part, both of its ends included.
      for (int i = 0; i <= 16; ++i) box.add(model::arcPoint(*arc, part * i / 16));
      PathPrim path;
      path.d = pd.take();
      path.color = color;
      path.w = lw;
      path.box = box.get();
      out.emplace_back(std::move(path));
      // The head points along the chord from the end of the stroke to the tip, so it joins the
      // stroke in line although the arc goes on bending.
      Point e = model::normalize(sub(e0, g));
      int side = 0;
      // The barb of a fishhook goes to the side facing away from the arc's centre, whichever way
      // the arrow bends.
      if (fishhook) side = model::dot(model::perpendicular(e), sub(e0, arc->center)) >= 0 ? 1 : -1;
      pushHead(out, e0, e, m, side, color);
      return;
    }
  }
}

// The arm grows with the height between limits set by the bond length. For a square bracket and
// bond length 20 the limits are 2.4 and 6: height 50 gives 3, height 200 would give 12 and is held
// at 6.
double bracketArm(const model::BracketObject& bracket, const model::Style& style) {
  double h = bracket.h, l = style.bondLength;
  switch (bracket.style) {
    case BracketStyle::Square: return std::min(std::max(0.06 * h, 0.12 * l), 0.3 * l);
    case BracketStyle::Round: return std::min(std::max(0.11 * h, 0.12 * l), 0.5 * l);
    case BracketStyle::Curly: break;
  }
  return std::min(std::max(0.12 * h, 0.22 * l), 0.5 * l);
}

void drawBracket(const model::BracketObject& br, const SceneOptions& options,
                 const model::Style& style, const std::string& color,
                 std::vector<Primitive>& out) {
  double l = bracketArm(br, style);
  double lw = style.lineWidth;
  double x = br.x, y = br.y, w = br.w, h = br.h;
  // k is 1 for the left bracket and -1 for the right one; it points inwards, from the spine on the
  // frame's edge to the tips of the arms.
  for (int k : {1, -1}) {
    double spine = k == 1 ? x : x + w;
    double tip = spine + k * l;
    PathData d;
    switch (br.style) {
      case BracketStyle::Square:
        d.cmd('M').pt(tip, y).cmd('L').pt(spine, y).cmd('L').pt(spine, y + h).cmd('L').pt(tip, y + h);
        break;
      case BracketStyle::Round: {
        // The arc over the chord h whose sagitta is the arm; an arm longer
        // than half the chord makes it the major arc.
        double rho = h * h / (8 * l) + l / 2;
        d.cmd('M').pt(tip, y).cmd('A').num(rho).num(rho).lit("0");
        // Both brackets are traced from top to bottom, so the sweep flag has to differ for the
        // left one to bulge left and the right one right.
        d.flag(l > h / 2).flag(k == -1).pt(tip, y + h);
        break;
      }
      case BracketStyle::Curly: {
        // The corner size q is at most a quarter of the height, because each half holds two
        // corners. At h 40 and l 12 it is 10 and the straight pieces shrink to nothing; a larger q
        // would make them run backwards.
        double s = spine + k * l / 2, m = y + h / 2, q = std::min(l, h / 4);
        d.cmd('M').pt(tip, y);
        d.cmd('Q').pt(s, y).pt(s, y + q);
        d.cmd('L').pt(s, m - q);
        d.cmd('Q').pt(s, m).pt(spine, m);
        d.cmd('Q').pt(s, m).pt(s, m + q);
        d.cmd('L').pt(s, y + h - q);
        d.cmd('Q').pt(s, y + h).pt(tip, y + h);
        break;
      }
    }
    PathPrim path;
    path.d = d.take();
    path.color = color;
    path.w = lw;
    // The arms lie inside the frame, so the box reaches inwards by l from the spine and is widened
    // by half a stroke on its outer edges.
    path.box = k == 1 ? Rect{x - lw / 2, y - lw / 2, l + lw, h + lw}
                      : Rect{x + w - l - lw / 2, y - lw / 2, l + lw, h + lw};
    out.emplace_back(std::move(path));
  }
  double m = 0.85 * style.fontSize;
  // Both labels start just right of the closing bracket, the lower one with its baseline below the
  // bottom edge and the upper one with its baseline below the top edge.
  double start = x + w + 0.22 * m;
  TextMeasure& measure = measureOf(options);
  if (isSet(br.sub))
    pushLabel(out, *br.sub, start, y + h + 0.3 * m, TextAnchor::Start, m, color, measure);
  if (isSet(br.sup))
    pushLabel(out, *br.sup, start, y + 0.45 * m, TextAnchor::Start, m, color, measure);
}

// Works like bracketArm with slightly larger shares of the size: a square tick of size 40 at bond
// length 20 gives 4, within the limits 2.4 and 6.
double repeatArmLength(const model::RepeatObject& repeat, const model::Style& style) {
  double a = repeat.size, l = style.bondLength;
  switch (repeat.style) {
    case BracketStyle::Square: return std::min(std::max(0.1 * a, 0.12 * l), 0.3 * l);
    case BracketStyle::Round: return std::min(std::max(0.13 * a, 0.12 * l), 0.5 * l);
    case BracketStyle::Curly: break;
  }
  return std::min(std::max(0.14 * a, 0.22 * l), 0.5 * l);
}

double repeatLabelSize(const model::RepeatObject& repeat, const model::Style& style) {
  return repeat.labelSize.value_or(0.85 * style.fontSize);
}

void drawRepeatUnit(const model::RepeatObject& repeat, const SceneOptions& options,
                    const model::Style& style, const std::string& color,
                    std::vector<Primitive>& out) {
  double a = repeat.size;
  double o = repeatArmLength(repeat, style);
  double lw = style.lineWidth;
  for (const model::RepeatEnd& end : repeat.ends) {
    Point n{std::cos(end.angle), std::sin(end.angle)};
    Point p = model::perpendicular(n);
    // Maps a bracket's own frame to the page: alpha runs from the spine towards the arm tips along
    // the end's angle, beta along the spine, with zero at its middle. The shapes below are written
    // once in this frame and turn with the end.
    auto P = [&](double alpha, double beta) {
      return Point{end.x + n.x * alpha + p.x * beta, end.y + n.y * alpha + p.y * beta};
    };
    PathData d;
    BoxOfPoints box{lw, std::nullopt};
    // Feeds the path and the box together, so a point cannot enter one without the other. Control
    // points of curves are included, which makes the box contain those curves.
    auto pt = [&](Point q) {
      box.add(q);
      d.pt(q);
    };
    switch (repeat.style) {
      case BracketStyle::Square:
        d.cmd('M'), pt(P(o, -a / 2));
        d.cmd('L'), pt(P(0, -a / 2));
        d.cmd('L'), pt(P(0, a / 2));
        d.cmd('L'), pt(P(o, a / 2));
        break;
      case BracketStyle::Round: {
        double rho = a * a / (8 * o) + o / 2;
        d.cmd('M'), pt(P(o, -a / 2));
        // The sweep flag is fixed, unlike in drawBracket, because the frame is rotated and not
        // mirrored between the ends.
        d.cmd('A').num(rho).num(rho).lit("0").flag(o > a / 2).flag(false);
        pt(P(o, a / 2));
        // The arc's end points are both at the arm tips; its apex on the spine is no path point
        // and has to be added by hand.
        box.add(P(0, 0));
        break;
      }
      case BracketStyle::Curly: {
        // As with the curly bracket, t stays within a quarter of the size so the straight pieces
        // never run backwards.
        double e = o / 2, t = std::min(o, a / 4);
        d.cmd('M'), pt(P(o, -a / 2));
        d.cmd('Q'), pt(P(e, -a / 2)), pt(P(e, -a / 2 + t));
        d.cmd('L'), pt(P(e, -t));
        d.cmd('Q'), pt(P(e, 0)), pt(P(0, 0));
        d.cmd('Q'), pt(P(e, 0)), pt(P(e, t));
        d.cmd('L'), pt(P(e, a / 2 - t));
        d.cmd('Q'), pt(P(e, a / 2)), pt(P(o, a / 2));
        break;
      }
    }
    PathPrim path;
    path.d = d.take();
    path.color = color;
    path.w = lw;
    path.box = box.get();
    out.emplace_back(std::move(path));
  }

  if (!isSet(repeat.sub) && !isSet(repeat.sup)) return;
  // Labels go at the second end only, so a unit with a label needs two ends.
  const model::RepeatEnd& e2 = repeat.ends[1];
  Point c{e2.x, e2.y};
  Point u{std::cos(e2.angle), std::sin(e2.angle)};
  Point p = model::perpendicular(u);
  Point q1 = sub(c, mul(p, a / 2)), q2 = add(c, mul(p, a / 2));
  // The subscript belongs to the spine end lower on the page. When the spine is horizontal neither
  // is lower, and the right-hand end takes that role.
  bool firstLower = std::fabs(q1.y - q2.y) <= 1e-6 ? q1.x > q2.x : q1.y > q2.y;
  Point lower = firstLower ? q1 : q2;
  Point upper = firstLower ? q2 : q1;
  double g = repeatLabelSize(repeat, style);
  double k = 0.22 * g + lw;
  // The text lies on the outer side, against u. If the arms point right it must extend leftwards,
  // so it is anchored at its end.
  TextAnchor anchor = u.x > 0.3 ? TextAnchor::End : TextAnchor::Start;
  TextMeasure& measure = measureOf(options);
  auto label = [&](const std::string& text, Point q, double drop) {
    double dist = model::distance(q, c);
    // The horizontal share of the direction from the spine's middle to this corner, from -1 to 1;
    // it nudges the text outwards along the spine. A spine of zero length would divide by zero
    // without the guard.
    double v = (q.x - c.x) / (dist == 0 ? 1 : dist);
    double x = q.x - u.x * k + v * 0.15 * g;
    double baseline = q.y - u.y * k + drop * g;
    pushLabel(out, text, x, baseline, anchor, g, color, measure);
  };
  if (isSet(repeat.sub)) label(*repeat.sub, lower, 0.3);
  if (isSet(repeat.sup)) label(*repeat.sup, upper, 0.45);
}

LobePath lobePath(Point centre, double angle, double length) {
  Point r{std::cos(angle), std::sin(angle)};
  Point i = model::perpendicular(r);
  Point tip = add(centre, mul(r, length));
  Point base = add(centre, mul(r, 0.2 * length));
  Point w = mul(i, kLobeWidthFactor * length);
  Point c1[4] = {centre, add(base, w), add(tip, w), tip};
  Point c2[4] = {tip, sub(tip, w), sub(base, w), centre};
  PathData d;
  d.cmd('M').pt(centre).cmd('C').pt(c1[1]).pt(c1[2]).pt(c1[3]);
  d.cmd('C').pt(c2[1]).pt(c2[2]).pt(c2[3]).cmd('Z');
  double x0 = centre.x, x1 = centre.x, y0 = centre.y, y1 = centre.y;
  // Taking the box from points on the curves, nine on each, keeps it tighter than the control
  // polygon would.
  for (const Point* curve : {c1, c2}) {
    for (int k = 0; k <= 8; ++k) {
      double t = k / 8.0, s = 1 - t;
      double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
      double x = b0 * curve[0].x + b1 * curve[1].x + b2 * curve[2].x + b3 * curve[3].x;
      double y = b0 * curve[0].y + b1 * curve[1].y + b2 * curve[2].y + b3 * curve[3].y;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  return {d.take(), Rect{x0, y0, x1 - x0, y1 - y0}};
}

void drawOrbital(const model::OrbitalObject& orb, const model::Style& style,
                 const std::string& color, std::vector<Primitive>& out) {
  double sw = 0.85 * style.lineWidth;
  Point centre{orb.x, orb.y};
  auto push = [&](std::string d, Rect box, bool phase) {
    PathPrim path;
    path.d = std::move(d);
    path.color = color;
    path.w = sw;
    // An area is filled when its phase differs from the invert flag, so inverting swaps filled and
    // empty lobes. Hollow orbitals get outlines alone.
    if (phase != orb.invert && orb.fill != model::OrbitalFill::Hollow) {
      path.fill = color;
      path.fillOpacity = orb.fill == model::OrbitalFill::Solid ? 1.0 : 0.3;
    }
    path.box = Rect{box.x - sw / 2, box.y - sw / 2, box.w + sw, box.h + sw};
    out.emplace_back(std::move(path));
  };
  auto lobe = [&](double angle, double length, bool phase) {
    LobePath lp = lobePath(centre, angle, length);
    push(std::move(lp.d), lp.box, phase);
  };
  switch (orb.kind) {
    case OrbitalKind::S: {
      double rho = kSOrbitalRadius * orb.size;
      PathData d;
      d.cmd('M').pt(orb.x - rho, orb.y);
      // The circle is made of two half arcs, since an SVG arc whose start and end coincide is not
      // drawn.
      d.cmd('A').num(rho).num(rho).lit("0").flag(true).flag(false).pt(orb.x + rho, orb.y);
      d.cmd('A').num(rho).num(rho).lit("0").flag(true).flag(false).pt(orb.x - rho, orb.y);
      d.cmd('Z');
      push(d.take(), Rect{orb.x - rho, orb.y - rho, 2 * rho, 2 * rho}, true);
      return;
    }
    case OrbitalKind::P:
      lobe(orb.angle, orb.size, true);
      lobe(orb.angle + std::numbers::pi, orb.size, false);
      return;
    case OrbitalKind::Hybrid:
      lobe(orb.angle, orb.size, true);
      lobe(orb.angle + std::numbers::pi, 0.42 * orb.size, false);
      return;
    case OrbitalKind::Lobe: lobe(orb.angle, orb.size, true); return;
    case OrbitalKind::D:
      // Lobes a quarter turn apart alternate in phase, so opposite ones match.
      for (int i = 0; i < 4; ++i) lobe(orb.angle + i * std::numbers::pi / 2, orb.size, i % 2 == 0);
      return;
    case OrbitalKind::Dz2: {
      lobe(orb.angle, orb.size, true);
      lobe(orb.angle + std::numbers::pi, orb.size, true);
      double ra = 0.5 * orb.size, rb = 0.16 * orb.size;
      // SVG takes the ellipse's rotation in degrees. The quarter turn lays its long axis across
      // the lobes, in line with the points k1 and k2.
      std::string psi = fixed2((orb.angle + std::numbers::pi / 2) * 180 / std::numbers::pi);
      Point across = mul(model::perpendicular(Point{std::cos(orb.angle), std::sin(orb.angle)}), ra);
      Point k1 = add(centre, across), k2 = sub(centre, across);
      PathData d;
      d.cmd('M').pt(k1);
      d.cmd('A').num(ra).num(rb).lit(psi).flag(true).flag(false).pt(k2);
      d.cmd('A').num(ra).num(rb).lit(psi).flag(true).flag(false).pt(k1);
      d.cmd('Z');
      // A square of the larger radius encloses the ellipse at whatever angle it is turned. Its
      // phase is opposite to that of the two lobes.
      push(d.take(), Rect{orb.x - ra, orb.y - ra, 2 * ra, 2 * ra}, false);
      return;
    }
  }
}

// Cuts the text where digits and other characters meet. "2H2O" becomes "2", "H", "2", "O", and
// only the second "2" is a subscript, because the first has no run before it.
std::vector<TextRun> formulaRuns(std::string_view text) {
  std::vector<TextRun> runs;
  auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
  std::size_t i = 0;
  while (i < text.size()) {
    bool digits = isDigit(text[i]);
    std::size_t j = i;
    while (j < text.size() && isDigit(text[j]) == digits) ++j;
    RunShift shift = RunShift::None;
    if (digits && !runs.empty()) {
      // Runs hold at least one character, since the scan accepts the one it starts on, so taking
      // the last is valid.
      char last = runs.back().text.back();
      bool letter = (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
      if (letter || last == ')' || last == ']') shift = RunShift::Sub;
    }
    runs.push_back(TextRun{std::string(text.substr(i, j - i)), shift});
    i = j;
  }
  return runs;
}

Rect drawTextObject(const model::TextObject& obj, const SceneOptions& options,
                    const std::string& color, std::vector<Primitive>& out) {
  TextMeasure& measure = measureOf(options);
  double size = obj.size;
  double widest = 0;
  std::size_t lines = 0;
  std::string_view text = obj.text;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    // An empty line draws nothing but still takes a number, which keeps the lines after it at
    // their proper height.
    std::size_t index = lines++;
    if (!line.empty()) {
      std::vector<TextRun> runs =
          obj.formula ? formulaRuns(line) : std::vector<TextRun>{{std::string(line), RunShift::None}};
      double w = 0;
      // Subscripts are measured at their reduced size. This must come before the runs are moved
      // into the primitive.
      for (const TextRun& r : runs)
        w += measure.measure(r.text, r.shift == RunShift::None ? size : kScriptScale * size,
                             obj.bold, obj.italic);
      widest = std::max(widest, w);
      double baseline = obj.y + kTextBaseline * size + index * kTextLineHeight * size;
      TextPrim t;
      t.x = obj.x;
      t.y = baseline;
      t.anchor = TextAnchor::Start;
      t.runs = std::move(runs);
      t.size = size;
      t.color = color;
      t.bold = obj.bold;
      t.italic = obj.italic;
      t.pre = true;
      t.box = Rect{obj.x, baseline - kTextBaseline * size, w, kTextLineHeight * size};
      out.emplace_back(std::move(t));
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  // Even an empty text has bounds: 0.4 of the size wide and one line high. A trailing newline
  // counts as a further line, so "a" plus a newline at size 10 is 25.6 high.
  return Rect{obj.x, obj.y, std::max(widest, 0.4 * size),
              static_cast<double>(std::max<std::size_t>(1, lines)) * kTextLineHeight * size};
}

}  // namespace quorix::scene
