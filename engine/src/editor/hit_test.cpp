/*
 * Answers geometric questions about the editor by testing document atoms, bonds and objects
 * against a point, a rectangle or an outline, and by deriving frames and handles from the
 * selection. Screen tolerances are divided by the zoom, so tests run in document units, and only
 * the selection frame converts back to pixels. Point, marquee and lasso tests share the rectangles
 * of objectHitBoxes for most objects, while arrows and repeats get a finer point test. Bond hits
 * read a segment list cached on the document, so the first test pays for building it. Selections
 * are returned as new values, never edited in place.
 */
#include "editor/hit_test.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "model/atom_graph.h"
#include "model/geometry.h"
#include "model/repeat.h"
#include "scene/annotations.h"

namespace quorix::editor {

using model::Document;
using model::Point;
using model::Rect;

namespace {

constexpr double kSOrbitalRadius = scene::kSOrbitalRadius;

bool contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

std::vector<std::string>& listOf(Selection& s, HitKind kind) {
  return kind == HitKind::Atom ? s.atoms : kind == HitKind::Bond ? s.bonds : s.objects;
}

const std::vector<std::string>& listOf(const Selection& s, HitKind kind) {
  return kind == HitKind::Atom ? s.atoms : kind == HitKind::Bond ? s.bonds : s.objects;
}

// Counting starts at 1 because each step looks back one point; a polyline of no or one point
// therefore matches nothing.
bool segmentNear(const std::vector<Point>& points, Point p, double radius) {
  for (std::size_t i = 1; i < points.size(); ++i)
    if (model::distanceToSegment(p, points[i - 1], points[i]) <= radius) return true;
  return false;
}

bool objectMatches(const Document& doc, const model::DocObject& object, const scene::Scene& scene,
                   Point p, double zoom) {
  // The bond radius is the base, widened by 2 pixels for arrows and 3 for repeats. At zoom 2 an
  // arrow is hit within 3.5 + 1 = 4.5 document units, which is 9 pixels on screen.
  double rB = bondHitRadius(zoom);
  if (const auto* arrow = object.as<model::ArrowObject>()) {
    auto line =
        model::arcPolyline({arrow->x1, arrow->y1}, {arrow->x2, arrow->y2}, arrow->bend.value_or(0));
    return segmentNear(line, p, rB + 2 / zoom);
  }
  if (const auto* repeat = object.as<model::RepeatObject>()) {
    for (const model::RepeatEnd& end : repeat->ends) {
      auto tick = model::repeatEndTick(end, repeat->size);
      if (model::distanceToSegment(p, tick[0], tick[1]) <= rB + 3 / zoom) return true;
    }
    return false;
  }
  // Brackets reach this loop too, so a click in the open middle of a bracket misses and only its
  // two arms respond.
  for (const Rect& box : objectHitBoxes(doc, object.id, scene))
    if (model::rectContains(model::inflateRect(box, 3 / zoom), p)) return true;
  return false;
}

Point boxCentre(const Rect& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// The even-odd test behind a cheap bounding-box rejection.
struct Outline {
  // Borrowed, not copied: the vector must outlive the outline and stay unchanged, or the box no
  // longer fits the points.
  const std::vector<Point>& points;
  Rect box;
  explicit Outline(const std::vector<Point>& pts) : points(pts) {
    // Reads the first point unconditionally, so the list must not be empty; the three-point check
    // in selectInLasso ensures that.
    double x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (const Point& q : pts) {
      x0 = std::min(x0, q.x);
      y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x);
      y1 = std::max(y1, q.y);
    }
    box = {x0, y0, x1 - x0, y1 - y0};
  }
  bool inside(Point p) const {
    // The order matters for cost: the polygon test walks the points, and the box test spares that
    // walk for whatever lies outside.
    return model::rectContains(box, p) && model::pointInPolygon(p, points);
  }
};

// Bonds whose two atoms are both in the set, in document order.
std::vector<std::string> bondsWithin(const Document& doc,
                                     const std::unordered_set<std::string_view>& atoms) {
  std::vector<std::string> out;
  // The set holds views into identifier strings owned elsewhere, so those strings must live until
  // this returns. With no atoms no bond can qualify, and the scan is skipped.
  if (atoms.empty()) return out;
  for (const auto& bond : doc.bonds)
    if (atoms.count(bond->a) && atoms.count(bond->b)) out.push_back(bond->id);
  return out;
}

// Every bond's segment, kept with the document value: hover and drags test the
// same value again and again, and the end atoms need not be looked up each time.
struct BondSegments {
  struct Segment {
    const model::Bond* bond;
    Point a, b;
  };
  std::vector<Segment> list;  // bonds with both atoms, in document order
};

// Coordinates are copied and the bonds are held by raw pointer, so an entry is right only for the
// document value it was built from, with its atoms unmoved and its bonds alive.
std::shared_ptr<const BondSegments> bondSegments(const Document& doc) {
  return doc.caches().get<BondSegments>([&] {
    auto out = std::make_shared<BondSegments>();
    out->list.reserve(doc.bonds.size());
    for (const auto& bond : doc.bonds) {
      const model::Atom* a = doc.atoms.find(bond->a);
      const model::Atom* b = doc.atoms.find(bond->b);
      // A bond naming an atom the document lacks gets no segment, and so can never be hit.
      if (a && b) out->list.push_back({bond.get(), {a->x, a->y}, {b->x, b->y}});
    }
    return std::shared_ptr<const BondSegments>(std::move(out));
  });
}

// Both tests are needed: the total rules out an object selected along with atoms or bonds, and the
// object count rules out a lone atom or bond. The result is also null when the selected identifier
// is no longer in the document, so callers need one null check.
const model::DocObject* singleSelectedObject(const AppState& state) {
  const Selection& sel = *state.selection;
  if (model::selectionSize(sel) != 1 || sel.objects.size() != 1) return nullptr;
  return state.doc->objects.find(sel.objects[0]);
}

}  // namespace

bool HitOptions::matchesId(std::string_view id) const {
  // The emptiness check keeps the default, an empty string, from excluding an item whose
  // identifier is empty.
  if (!exclude.empty() && exclude == id) return true;
  return excludeSet && excludeSet->count(std::string(id)) != 0;
}

double atomHitRadius(const Document& doc, double zoom) {
  // With a bond length of 40 the wish is 12 units. At zoom 1 that stands; at zoom 2 the cap gives
  // 14 / 2 = 7; at zoom 0.5 the floor gives 9 / 0.5 = 18. The zoom must be above zero.
  return std::max(9 / zoom, std::min(0.3 * doc.style.bondLength, 14 / zoom));
}

double bondHitRadius(double zoom) {
  return 7 / zoom;
}

std::optional<HitResult> hitTest(const Document& doc, const scene::Scene& scene, Point p,
                                 double zoom, const HitOptions& options) {
  if (options.atoms) {
    double rA = atomHitRadius(doc, zoom);
    // Labels are few: find those under the point once, not per atom.
    std::vector<std::string_view> inLabel;
    for (const auto& [id, boxes] : scene.labelBoxes)
      for (const Rect& box : boxes)
        if (model::rectContains(box, p)) {
          // One matching box is enough, so the break lists each atom once however many of its
          // boxes overlap.
          inLabel.push_back(id);
          break;
        }
    const model::Atom* best = nullptr;
    double bestDistance = 0;
    for (const auto& atom : doc.atoms) {
      // Far on either axis is farther than the radius: no need for the distance.
      bool far = std::fabs(atom->x - p.x) > rA || std::fabs(atom->y - p.y) > rA;
      // The value rA + 1 is only a marker for out of reach; it sends the atom to the label test
      // below.
      double d = far ? rA + 1 : model::distance(p, {atom->x, atom->y});
      if (d > rA) {
        if (inLabel.empty() || std::find(inLabel.begin(), inLabel.end(), atom->id) == inLabel.end())
          continue;
        // A label hit scores as the full radius, so an atom whose centre is nearer still wins.
        // With a radius of 9, an atom 4 away beats one 20 away whose label covers the point, since
        // that one counts as 9.
        d = rA;
      }
      // Excluded atoms are dropped before the comparison, so they can't hide an allowed atom that
      // lies farther off.
      if (options.matchesId(atom->id)) continue;
      if (!best || d < bestDistance) {
        best = atom.get();
        bestDistance = d;
      }
    }
    if (best) return HitResult{HitKind::Atom, best->id};
  }
  if (options.bonds) {
    // Starts at the hit radius and shrinks with each match, which also tightens the box rejection
    // in the loop.
    double bestDistance = bondHitRadius(zoom);
    const model::Bond* best = nullptr;
    auto segments = bondSegments(doc);
    for (const auto& segment : segments->list) {
      // Outside the segment's box grown by the best distance is farther.
      if (p.x < std::min(segment.a.x, segment.b.x) - bestDistance ||
          p.x > std::max(segment.a.x, segment.b.x) + bestDistance ||
          p.y < std::min(segment.a.y, segment.b.y) - bestDistance ||
          p.y > std::max(segment.a.y, segment.b.y) + bestDistance)
        continue;
      double d = model::distanceToSegment(p, segment.a, segment.b);
      // The exclusion must be tested before the distance is lowered; otherwise an ignored bond
      // would shut out a farther one that is allowed. Accepting an equal distance is what lets the
      // later bond win a tie.
      if (d <= bestDistance && !options.matchesId(segment.bond->id)) {
        bestDistance = d;
        best = segment.bond;
      }
    }
    if (best) return HitResult{HitKind::Bond, best->id};
  }
  if (options.objects && !doc.objects.empty()) {
    // Later objects count as lying above earlier ones, so the walk runs backwards and stops at the
    // first match instead of comparing distances.
    auto objects = doc.objects.values();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      if (options.matchesId((*it)->id)) continue;
      if (objectMatches(doc, **it, scene, p, zoom)) return HitResult{HitKind::Object, (*it)->id};
    }
  }
  return std::nullopt;
}

std::vector<Rect> objectHitBoxes(const Document& doc, std::string_view id,
                                 const scene::Scene& scene) {
  const model::DocObject* object = doc.objects.find(id);
  if (!object) return {};
  double L = doc.style.bondLength;
  if (const auto* bracket = object->as<model::BracketObject>()) {
    // Short arms are widened to 0.15 bond lengths to stay easy to hit: with a bond length of 40,
    // an arm of 4 becomes 6. The right rectangle starts that far inside the right edge, so neither
    // reaches beyond the bracket's width.
    double a = std::max(scene::bracketArm(*bracket, doc.style), 0.15 * L);
    return {Rect{bracket->x, bracket->y, a, bracket->h},
            Rect{bracket->x + bracket->w - a, bracket->y, a, bracket->h}};
  }
  if (const auto* repeat = object->as<model::RepeatObject>()) {
    // Halved because the growth applies on either side of the tick. With a bond length of 40, an
    // arm of 10 grows it by 5 and an arm of 4 by 3, the minimum of 6 halved.
    double grow = std::max(scene::repeatArmLength(*repeat, doc.style), 0.15 * L) / 2;
    std::vector<Rect> out;
    for (const model::RepeatEnd& end : repeat->ends) {
      auto tick = model::repeatEndTick(end, repeat->size);
      out.push_back(model::inflateRect(model::rectFromCorners(tick[0], tick[1]), grow));
    }
    return out;
  }
  // An object the scene has no bounds for yields no rectangles, so it can be neither hit nor
  // enclosed.
  if (const Rect* bounds = scene.objectBounds.find(id)) return {*bounds};
  return {};
}

Selection selectInRect(const Document& doc, const scene::Scene& scene, Rect r) {
  Selection out;
  std::unordered_set<std::string_view> inside;
  for (const auto& atom : doc.atoms)
    if (model::rectContains(r, {atom->x, atom->y})) {
      out.atoms.push_back(atom->id);
      inside.insert(atom->id);
    }
  out.bonds = bondsWithin(doc, inside);
  for (const auto& object : doc.objects)
    for (const Rect& box : objectHitBoxes(doc, object->id, scene))
      if (model::rectsOverlap(box, r)) {
        // The break keeps an object with two matching boxes from being listed twice.
        out.objects.push_back(object->id);
        break;
      }
  return out;
}

Selection selectInLasso(const Document& doc, const scene::Scene& scene,
                        const std::vector<Point>& points) {
  Selection out;
  // Must come before the outline is built, since its constructor reads the first point.
  if (points.size() < 3) return out;
  Outline outline(points);
  std::unordered_set<std::string_view> inside;
  for (const auto& atom : doc.atoms)
    if (outline.inside({atom->x, atom->y})) {
      out.atoms.push_back(atom->id);
      inside.insert(atom->id);
    }
  out.bonds = bondsWithin(doc, inside);
  for (const auto& object : doc.objects)
    for (const Rect& box : objectHitBoxes(doc, object->id, scene))
      if (outline.inside(boxCentre(box))) {
        // For a bracket the centres are those of its arms: with x 0, width 100 and arms of 6 they
        // lie at 3 and 97, so a lasso round the middle alone leaves it out.
        out.objects.push_back(object->id);
        break;
      }
  return out;
}

Selection selectionOfHit(const HitResult& hit) {
  Selection out;
  // The non-const listOf returns a reference into the new selection, so the push lands in the list
  // for the hit's kind.
  listOf(out, hit.kind).push_back(hit.id);
  return out;
}

bool selectionHas(const Selection& selection, const HitResult& hit) {
  return contains(listOf(selection, hit.kind), hit.id);
}

Selection toggleInSelection(const Selection& selection, const HitResult& hit) {
  Selection out = selection;
  auto& list = listOf(out, hit.kind);
  auto it = std::find(list.begin(), list.end(), hit.id);
  // Removes one occurrence only, which relies on a list not holding the same identifier twice.
  if (it != list.end())
    list.erase(it);
  else
    list.push_back(hit.id);
  return out;
}

Selection mergeSelections(const Selection& a, const Selection& b) {
  auto merge = [](const std::vector<std::string>& x, const std::vector<std::string>& y) {
    std::vector<std::string> out;
    // The views point into the two inputs, not into the growing output, so they stay valid.
    // Repeats within one input go as well: 1, 2 and 2, 3 give 1, 2, 3.
    std::unordered_set<std::string_view> seen;
    out.reserve(x.size() + y.size());
    for (const auto* list : {&x, &y})
      for (const std::string& id : *list)
        if (seen.insert(id).second) out.push_back(id);
    return out;
  };
  return {merge(a.atoms, b.atoms), merge(a.bonds, b.bonds), merge(a.objects, b.objects)};
}

Selection selectionOfAll(const Document& doc) {
  Selection out;
  for (const auto& atom : doc.atoms) out.atoms.push_back(atom->id);
  for (const auto& bond : doc.bonds) out.bonds.push_back(bond->id);
  for (const auto& object : doc.objects) out.objects.push_back(object->id);
  return out;
}

Selection selectionFromAtoms(const Document& doc, const std::vector<std::string>& atoms) {
  Selection out;
  // Taken as given: identifiers are not checked against the document and repeats stay.
  out.atoms = atoms;
  std::unordered_set<std::string_view> set(atoms.begin(), atoms.end());
  out.bonds = bondsWithin(doc, set);
  return out;
}

std::optional<Rect> selectionBounds(const Document& doc, const scene::Scene& scene,
                                    const Selection& selection) {
  std::optional<Rect> out;
  for (const std::string& id : model::selectionAtoms(doc, selection)) {
    const model::Atom* atom = doc.atoms.find(id);
    if (!atom) continue;
    // An atom is a point, hence the zero size; it still stretches the union, and starts it when
    // there is none yet.
    out = model::unionRect(out, Rect{atom->x, atom->y, 0, 0});
    if (const auto* boxes = scene.labelBoxes.find(id))
      for (const Rect& box : *boxes) out = model::unionRect(out, box);
  }
  // Objects without scene bounds add nothing, so a selection that isn't empty can still have no
  // bounds.
  for (const std::string& id : selection.objects)
    if (const Rect* bounds = scene.objectBounds.find(id)) out = model::unionRect(out, *bounds);
  return out;
}

bool isMultiSelection(const Document& doc, const Selection& selection) {
  if (model::selectionAtomCount(doc, selection, 2) > 1) return true;
  // Stale identifiers don't count, but one object still in the document is enough.
  for (const std::string& id : selection.objects)
    if (doc.objects.find(id)) return true;
  return false;
}

std::optional<SelectionFrame> selectionFrame(const AppState& state, const scene::Scene& scene) {
  return selectionFrame(state, [&] { return selectionBounds(*state.doc, scene, *state.selection); });
}

std::optional<SelectionFrame> selectionFrame(const AppState& state, const BoundsSource& bounds) {
  // Checked before the source is called, so bounds that may be costly to compute are not asked for
  // in vain.
  if (state.tool != Tool::Select || !isMultiSelection(*state.doc, *state.selection))
    return std::nullopt;
  std::optional<Rect> b = bounds();
  if (!b) return std::nullopt;
  const View& v = state.view;
  SelectionFrame f;
  // The 18 is the 9-pixel margin on both sides. Bounds from 10 to 60 at zoom 2 with a view offset
  // of 100 give a width of 118 and a left edge of 111, so the right edge is 229, 9 past the
  // bound's 220.
  f.w = b->w * v.zoom + 18;
  f.h = b->h * v.zoom + 18;
  f.x = b->x * v.zoom + v.x - 9;
  f.y = b->y * v.zoom + v.y - 9;
  f.handle = {f.x + f.w / 2, f.y - 22};
  return f;
}

std::optional<ArrowHandles> arrowHandles(const AppState& state) {
  if (state.tool != Tool::Select && state.tool != Tool::Arrow) return std::nullopt;
  const model::DocObject* object = singleSelectedObject(state);
  const auto* arrow = object ? object->as<model::ArrowObject>() : nullptr;
  if (!arrow) return std::nullopt;
  ArrowHandles out;
  out.id = object->id;
  Point p{arrow->x1, arrow->y1}, q{arrow->x2, arrow->y2};
  if (model::isCurvedArrowKind(arrow->kind)) {
    auto arc = model::arcThrough(p, q, arrow->bend.value_or(0));
    // When there is no arc to take an apex from, the midpoint stands in, so a curved kind keeps a
    // handle to bend it by.
    out.bend = arc ? arc->apex : model::midpoint(p, q);
  }
  // Comes after the bend is worked out, because the other branch uses its absence to tell that the
  // arrow tool has nothing to show.
  if (state.tool == Tool::Select) {
    out.start = p;
    out.end = q;
  } else if (!out.bend) {
    return std::nullopt;
  }
  out.startAttached = arrow->from.has_value();
  out.endAttached = arrow->to.has_value();
  return out;
}

std::optional<ShapeHandles> shapeHandles(const AppState& state) {
  const model::DocObject* object = singleSelectedObject(state);
  if (!object) return std::nullopt;
  ShapeHandles out;
  out.id = object->id;
  bool bracketTool = state.tool == Tool::Select || state.tool == Tool::Bracket;
  if (const auto* b = object->as<model::BracketObject>()) {
    if (!bracketTool) return std::nullopt;
    out.handles = {{"nw", {b->x, b->y}},
                   {"ne", {b->x + b->w, b->y}},
                   {"sw", {b->x, b->y + b->h}},
                   {"se", {b->x + b->w, b->y + b->h}}};
    return out;
  }
  if (const auto* r = object->as<model::RepeatObject>()) {
    if (!bracketTool) return std::nullopt;
    // The index goes into the part names, so the first end gives mid0, tip0a and tip0b and the
    // second mid1, tip1a and tip1b.
    for (int i = 0; i < 2; ++i) {
      const model::RepeatEnd& end = r->ends[static_cast<std::size_t>(i)];
      auto tick = model::repeatEndTick(end, r->size);
      std::string n = std::to_string(i);
      out.handles.push_back({"mid" + n, {end.x, end.y}});
      out.handles.push_back({"tip" + n + "a", tick[0]});
      out.handles.push_back({"tip" + n + "b", tick[1]});
    }
    return out;
  }
  if (const auto* o = object->as<model::OrbitalObject>()) {
    if (state.tool != Tool::Select && state.tool != Tool::Orbital) return std::nullopt;
    // An S orbital's tip is drawn in by its radius factor, while the other kinds use the size as
    // the distance from the centre.
    double size = o->size * (o->kind == model::OrbitalKind::S ? kSOrbitalRadius : 1);
    out.handles = {{"tip", model::addPoints({o->x, o->y}, model::fromAngle(o->angle, size))}};
    return out;
  }
  return std::nullopt;
}

}  // namespace quorix::editor
