#include "editor/canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "base/number_text.h"
#include "editor/nearby.h"
#include "model/atom_graph.h"
#include "scene/svg.h"

namespace quorix::editor {

using model::Document;

namespace {

// Attributes written in the scene's number form (two decimals at most).
void attr(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  scene::appendSvgNumber(out, value);
  out += '"';
}

void circle(std::string& out, std::string_view cls, Point c, double r) {
  out += "<circle class=\"";
  out += cls;
  out += '"';
  attr(out, "cx", c.x);
  attr(out, "cy", c.y);
  attr(out, "r", r);
  out += "/>";
}

void line(std::string& out, std::string_view cls, Point a, Point b, double width) {
  out += "<line class=\"";
  out += cls;
  out += '"';
  attr(out, "x1", a.x);
  attr(out, "y1", a.y);
  attr(out, "x2", b.x);
  attr(out, "y2", b.y);
  attr(out, "stroke-width", width);
  out += " stroke-linecap=\"round\"/>";
}

void rect(std::string& out, std::string_view cls, const Rect& r, double radius) {
  out += "<rect";
  if (!cls.empty()) {
    out += " class=\"";
    out += cls;
    out += '"';
  }
  attr(out, "x", r.x);
  attr(out, "y", r.y);
  attr(out, "width", r.w);
  attr(out, "height", r.h);
  if (radius > 0) attr(out, "rx", radius);
  out += "/>";
}

// Path data of discs of radius r: each two half arcs, whose text is the same
// for every disc.
std::string discArcs(double r) {
  std::string arcs;
  for (double dx : {2 * r, -2 * r}) {
    arcs += 'a';
    scene::appendSvgNumber(arcs, r);
    arcs += ' ';
    scene::appendSvgNumber(arcs, r);
    arcs += " 0 1 0 ";
    scene::appendSvgNumber(arcs, dx);
    arcs += " 0";
  }
  return arcs;
}

void disc(std::string& d, Point c, double r, const std::string& arcs) {
  d += 'M';
  scene::appendSvgNumber(d, c.x - r);
  d += ' ';
  scene::appendSvgNumber(d, c.y);
  d += arcs;
}

std::optional<Point> atomAt(const Document& doc, std::string_view id) {
  const model::Atom* atom = doc.atoms.find(id);
  if (!atom) return std::nullopt;
  return Point{atom->x, atom->y};
}

bool isCurvedArrow(const Document& doc, std::string_view id) {
  const model::DocObject* object = doc.objects.find(id);
  const auto* arrow = object ? object->as<model::ArrowObject>() : nullptr;
  return arrow && model::isCurvedArrowKind(arrow->kind);
}

// The document's record under the identifier: the one at the walk's position
// when it is that record (the walk then moves on), else looked up.
template <class Map>
const typename Map::Ptr::element_type* recordBefore(const Map& map,
                                                    typename Map::const_iterator& walk,
                                                    const std::string& id) {
  if (walk != map.end() && (*walk)->id == id) {
    const auto* record = walk->get();
    ++walk;
    return record;
  }
  return map.find(id);
}

bool contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

std::string_view ghostInk(bool dark) {
  return dark ? "#FF4FA3" : "#E0218A";
}

int ClickCounter::press(double timeMs, Point at) {
  bool continues =
      any_ && timeMs - at_ < kMultiClickMs && model::distance(at, where_) < kMultiClickPx;
  count_ = continues ? count_ + 1 : 1;
  any_ = true;
  at_ = timeMs;
  where_ = at;
  return count_;
}

double gridTile(double zoom) {
  double tile = 24 * zoom;
  if (!std::isfinite(tile) || tile <= 0) return 24;
  while (tile < 14) tile *= 2;
  while (tile > 44) tile /= 2;
  return tile;
}

void applyWheel(Store& store, const WheelInput& input) {
  double unit = input.lines ? 16 : 1;
  if (input.zoomKey) {
    double d = std::clamp(input.deltaY * unit, -40.0, 40.0);
    store.zoomAt(input.at, store.state().view.zoom * std::exp(-0.012 * d));
  } else if (input.shift && input.deltaX == 0) {
    store.panBy(-input.deltaY * unit, 0);
  } else {
    store.panBy(-input.deltaX * unit, -input.deltaY * unit);
  }
}

std::string_view cursorFor(const AppState& state, bool grabbing, bool spaceHeld) {
  if (grabbing) return "grabbing";
  if (spaceHeld || state.tool == Tool::Hand) return "grab";
  if (state.placing) return "copy";
  if (state.tool == Tool::Select) return state.hover && !state.gesture ? "move" : "default";
  if (state.tool == Tool::Text) return "text";
  return "crosshair";
}

double haloRadius(const model::Style& style) {
  return std::max(0.25 * style.bondLength, 0.66 * style.fontSize);
}

std::string ghostMarkup(const Document& doc, const Document& ghost, bool dark,
                        scene::TextMeasure& measure) {
  scene::SceneFilter only;
  std::vector<const model::Atom*> atoms;
  std::vector<std::string_view> seeds;    // the atoms whose surroundings the drawing reads
  std::vector<const model::Bond*> joins;  // bonds the document's graph does not know
  auto atomChanged = [&](const model::Atom* before, const model::Atom* atom) {
    if (before == atom) return;
    if (!before || before->el != atom->el) {
      only.atoms.insert(atom->id);
      atoms.push_back(atom);
      seeds.push_back(atom->id);
    }
  };
  auto bondChanged = [&](const model::Bond* before, const model::Bond* bond) {
    if (before == bond) return;
    if (!before || before->a != bond->a || before->b != bond->b) joins.push_back(bond);
    if (!before || before->order != bond->order || before->stereo != bond->stereo) {
      only.bonds.insert(bond->id);
      seeds.push_back(bond->a);
      seeds.push_back(bond->b);
    }
  };
  // A preview is an edit of the document: the parts of the maps it left alone
  // are shared and skipped whole, so the cost follows what the preview adds.
  // The record a preview puts at a place may be another than the document's
  // there (after a compaction), so the document's is the one under its key.
  auto sameKey = [](const auto& was, const auto& now, const auto& map) {
    return was && was->id == now->id ? was.get() : map.find(now->id);
  };
  std::size_t limit = 256;
  bool stepped =
      ghost.atoms.forEachChange(doc.atoms, limit, [&](const auto& was, const auto& now) {
        if (now) atomChanged(sameKey(was, now, doc.atoms), now.get());
      }) &&
      ghost.bonds.forEachChange(doc.bonds, limit, [&](const auto& was, const auto& now) {
        if (now) bondChanged(sameKey(was, now, doc.bonds), now.get());
      }) &&
      ghost.objects.forEachChange(doc.objects, limit, [&](const auto&, const auto& now) {
        if (now && !doc.objects.find(now->id)) only.objects.insert(now->id);
      });
  if (!stepped) {
    // Too many changes for that: walk both maps side by side, which finds the
    // changes without a lookup per record (a record out of step is looked up).
    only = {};
    atoms.clear();
    seeds.clear();
    joins.clear();
    auto atomIt = doc.atoms.begin();
    for (const auto& atom : ghost.atoms)
      atomChanged(recordBefore(doc.atoms, atomIt, atom->id), atom.get());
    auto bondIt = doc.bonds.begin();
    for (const auto& bond : ghost.bonds)
      bondChanged(recordBefore(doc.bonds, bondIt, bond->id), bond.get());
    for (const auto& object : ghost.objects)
      if (!doc.objects.find(object->id)) only.objects.insert(object->id);
  }
  if (only.atoms.empty() && only.bonds.empty() && only.objects.empty()) return {};

  // What a preview draws depends only on its surroundings, so it is drawn
  // from the part of the ghost within a few bonds of what it changes, which
  // keeps a hover over a large drawing from laying out the whole drawing.
  detail::ExtraJoins extra;
  for (const model::Bond* bond : joins) {
    extra[bond->a].push_back(bond->b);
    extra[bond->b].push_back(bond->a);
  }
  const model::AtomGraph& graph = model::atomGraph(doc);
  std::unordered_set<std::string_view> near =
      detail::atomsNear(graph, seeds, detail::kDrawingContextBonds, extra);
  model::DocumentPtr local =
      model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
        d.setStyle(ghost.style);
        detail::putNear(d, ghost, graph, near, joins);
        for (const auto& object : ghost.objects)
          if (only.objects.count(object->id)) d.putObject(*object);
      });

  std::string ink(ghostInk(dark));
  scene::SceneOptions options;
  options.ink = ink;
  options.mono = ink;
  options.dark = dark;
  options.measure = &measure;
  options.only = std::move(only);
  scene::Scene built = scene::buildScene(*local, options);
  std::string out = scene::primsToSvg(built.prims);
  // A new bare carbon has no label to show it: it gets a dot.
  std::string r = base::toFixed(1.4 * doc.style.lineWidth, 2);
  for (const model::Atom* atom : atoms) {
    const auto* boxes = built.labelBoxes.find(atom->id);
    if (boxes && !boxes->empty()) continue;
    out += "<circle cx=\"" + base::toFixed(atom->x, 2) + "\" cy=\"" + base::toFixed(atom->y, 2) +
           "\" r=\"" + r + "\" fill=\"" + ink + "\"/>";
  }
  return out;
}

std::string halosMarkup(const AppState& state, bool pointerGesture) {
  return selectionHalosMarkup(*state.doc, *state.selection) + hoverMarkup(state, pointerGesture);
}

std::string selectionHalosMarkup(const Document& doc, const model::Selection& sel) {
  double L = doc.style.bondLength;
  double rho = haloRadius(doc.style);
  // Few elements however large the selection: the bonds' segments in paths
  // and the atoms' discs in others (the group's opacity makes overlaps look
  // alike), each path holding a run of `kHaloRun` items. A run of neighbours
  // in the drawing covers a small part of it, so the browser draws each part
  // of the screen from the few paths that reach it, not from one path as
  // large as the selection.
  std::string halos;
  std::string d;
  std::size_t run = 0;
  auto flush = [&](std::string_view head, std::string_view tail) {
    if (d.empty()) return;
    halos += head;
    halos += d;
    halos += tail;
    d.clear();
    run = 0;
  };
  std::string bondHead = "<path class=\"halo-bond\" d=\"";
  std::string bondTail = "\"";
  attr(bondTail, "stroke-width", 0.36 * L);
  bondTail += " stroke-linecap=\"round\"/>";
  for (const std::string& id : sel.bonds) {
    const model::Bond* bond = doc.bonds.find(id);
    if (!bond) continue;
    auto a = atomAt(doc, bond->a), b = atomAt(doc, bond->b);
    if (!a || !b) continue;
    scene::appendSegmentPath(d, *a, *b);
    if (++run == kHaloRun) flush(bondHead, bondTail);
  }
  flush(bondHead, bondTail);
  std::string arcs = discArcs(rho);
  for (const std::string& id : sel.atoms) {
    auto at = atomAt(doc, id);
    if (!at) continue;
    disc(d, *at, rho, arcs);
    if (++run == kHaloRun) flush("<path class=\"halo-atom\" d=\"", "\"/>");
  }
  flush("<path class=\"halo-atom\" d=\"", "\"/>");
  if (halos.empty()) return {};
  return "<g class=\"halo-selection\">" + halos + "</g>";
}

std::string hoverMarkup(const AppState& state, bool pointerGesture) {
  const Document& doc = *state.doc;
  double L = doc.style.bondLength;
  double rho = haloRadius(doc.style);
  std::string out;
  if (state.hover && !pointerGesture && !state.editing) {
    bool erase = state.tool == Tool::Eraser;
    const HitResult& hover = *state.hover;
    if (hover.kind == HitKind::Bond) {
      if (const model::Bond* bond = doc.bonds.find(hover.id)) {
        auto a = atomAt(doc, bond->a), b = atomAt(doc, bond->b);
        if (a && b) line(out, erase ? "hover-bond erase" : "hover-bond", *a, *b, 0.36 * L);
      }
    } else if (hover.kind == HitKind::Atom) {
      if (auto at = atomAt(doc, hover.id))
        circle(out, erase ? "hover-atom erase" : "hover-atom", *at, rho);
    }
  }
  return out;
}

std::string marksMarkup(const AppState& state, const scene::Scene& scene) {
  return marksMarkup(state, MarksGeometry{scene.issues, [&scene](std::string_view id) {
                                            const Rect* bounds = scene.objectBounds.find(id);
                                            return bounds ? std::optional<Rect>(*bounds)
                                                          : std::nullopt;
                                          }});
}

std::string marksMarkup(const AppState& state, const MarksGeometry& geometry) {
  const Document& doc = *state.doc;
  const model::Selection& sel = *state.selection;
  double z = state.view.zoom;
  double rho = haloRadius(doc.style);
  std::string out;
  for (const std::string& id : geometry.issues)
    if (auto at = atomAt(doc, id)) circle(out, "issue", *at, 1.05 * rho);
  for (const std::string& id : state.mergeHints)
    if (auto at = atomAt(doc, id)) circle(out, "merge-hint", *at, 1.1 * rho);

  bool arrowTool = state.tool == Tool::Arrow;
  for (const std::string& id : sel.objects) {
    if (arrowTool && isCurvedArrow(doc, id)) continue;
    if (!doc.objects.find(id)) continue;
    if (std::optional<Rect> bounds = geometry.objectBounds(id))
      rect(out, "object-outline", model::inflateRect(*bounds, 4 / z), 3 / z);
  }
  if (state.hover && state.hover->kind == HitKind::Object &&
      !contains(sel.objects, state.hover->id) && doc.objects.find(state.hover->id)) {
    if (std::optional<Rect> bounds = geometry.objectBounds(state.hover->id))
      rect(out,
           state.tool == Tool::Eraser ? "object-outline hovering erase" : "object-outline hovering",
           model::inflateRect(*bounds, 4 / z), 3 / z);
  }

  if (!state.gesture) {
    if (auto handles = arrowHandles(state)) {
      if (handles->start)
        circle(out, handles->startAttached ? "handle attached" : "handle", *handles->start,
               4.5 / z);
      if (handles->end)
        circle(out, handles->endAttached ? "handle attached" : "handle", *handles->end, 4.5 / z);
      if (handles->bend) circle(out, "handle bend", *handles->bend, 4 / z);
    }
    if (auto handles = shapeHandles(state))
      for (const ShapeHandle& h : handles->handles) circle(out, "handle", h.at, 4.5 / z);
  }

  if (state.marquee) rect(out, "marquee", *state.marquee, 0);
  if (state.lasso && state.lasso->size() >= 2) {
    out += "<path class=\"marquee lasso\" d=\"";
    bool first = true;
    for (const Point& p : *state.lasso) {
      out += first ? "M" : " L";
      out += base::toFixed(p.x, 1) + " " + base::toFixed(p.y, 1);
      first = false;
    }
    out += " Z\"/>";
  }
  return out;
}

bool frameHidden(const AppState& state) {
  return state.gesture || state.marquee || state.lasso;
}

std::optional<SelectionFrame> shownFrame(const AppState& state, const scene::Scene& scene) {
  return shownFrame(state, [&] { return selectionBounds(*state.doc, scene, *state.selection); });
}

std::optional<SelectionFrame> shownFrame(const AppState& state, const BoundsSource& bounds) {
  if (frameHidden(state)) return std::nullopt;
  if (model::selectionAtomCount(*state.doc, *state.selection, 2) < 2) return std::nullopt;
  return selectionFrame(state, bounds);
}

std::string frameMarkup(const AppState& state, const scene::Scene& scene) {
  return frameMarkup(state, [&] { return selectionBounds(*state.doc, scene, *state.selection); });
}

std::string frameMarkup(const AppState& state, const BoundsSource& bounds) {
  std::optional<SelectionFrame> f = shownFrame(state, bounds);
  if (!f) return {};
  std::string out;
  rect(out, "", Rect{f->x, f->y, f->w, f->h}, 6);
  double mid = f->x + f->w / 2;
  out += "<line";
  attr(out, "x1", mid);
  attr(out, "y1", f->y);
  attr(out, "x2", mid);
  attr(out, "y2", f->handle.y + 5);
  out += "/>";
  circle(out, "rotate-handle", f->handle, 5);
  return out;
}

Point badgePosition(const Badge& badge) {
  return {badge.at.x + 16, badge.at.y + 18};
}

bool showEmptyHint(const AppState& state) {
  return model::isDocumentEmpty(*state.doc) && !state.ghost && !state.editing && !state.gesture;
}

}  // namespace quorix::editor
