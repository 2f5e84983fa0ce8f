/*
 * Flattens a document into one list of primitives and cuts such a list apart again. Atom labels
 * are laid out first because drawing the bonds takes those layouts; bonds, labels and objects are
 * then emitted in that order. Each item, drawn or not, closes its run with one entry in
 * `itemEnds`, and `splitScene` depends on this when it walks the same three lists to find the
 * runs. The bounds come last, from the finished primitives and the positions of the drawn atoms.
 */
#include "scene/scene.h"

#include <algorithm>

#include "model/atom_graph.h"
#include "model/geometry.h"
#include "scene/annotations.h"
#include "scene/bonds.h"
#include "scene/labels.h"

namespace quorix::scene {

using model::Document;

namespace {

// Without a filter everything is drawn. With one, the id must be in the set the member pointer
// picks, so one test serves bonds, atoms and objects.
bool drawn(const std::optional<SceneFilter>& only,
           const std::unordered_set<std::string> SceneFilter::*set, const std::string& id) {
  return !only || ((*only).*set).count(id) != 0;
}

// An empty range gives no rectangle instead of a zero one, so a caller can put its own anchor
// point in its place.
std::optional<Rect> unionOf(const std::vector<Primitive>& prims, std::size_t from = 0) {
  if (from >= prims.size()) return std::nullopt;
  Rect r = primBounds(prims[from]);
  double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  for (std::size_t i = from + 1; i < prims.size(); ++i) {
    Rect b = primBounds(prims[i]);
    x0 = std::min(x0, b.x);
    y0 = std::min(y0, b.y);
    x1 = std::max(x1, b.x + b.w);
    y1 = std::max(y1, b.y + b.h);
  }
  // Corners go back to a size here: boxes {0, 0, 10, 10} and {5, -5, 10, 10} reach from (0, -5) to
  // (15, 10), giving {0, -5, 15, 15}.
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

Rect pointRect(double x, double y) { return Rect{x, y, 0, 0}; }

// The union of the primitives and of the drawn atoms' positions (hidden
// carbons widen the bounds too).
std::optional<Rect> boundsOf(const std::vector<Primitive>& prims, const Document& doc,
                             const std::optional<SceneFilter>& only) {
  std::optional<Rect> bounds = unionOf(prims);
  bool any = bounds.has_value();
  double x0 = any ? bounds->x : 0, y0 = any ? bounds->y : 0;
  double x1 = any ? bounds->x + bounds->w : 0, y1 = any ? bounds->y + bounds->h : 0;
  for (const auto& atom : doc.atoms) {
    if (!drawn(only, &SceneFilter::atoms, atom->id)) continue;
    // With no primitives the first drawn atom starts the box. Growing from the zeros above would
    // pull the origin into the bounds.
    if (!any) {
      x0 = x1 = atom->x;
      y0 = y1 = atom->y;
      any = true;
      continue;
    }
    x0 = std::min(x0, atom->x);
    y0 = std::min(y0, atom->y);
    x1 = std::max(x1, atom->x);
    y1 = std::max(y1, atom->y);
  }
  if (!any) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Scene buildScene(const Document& doc, const SceneOptions& options) {
  Scene scene;
  const model::Style& style = doc.style;
  BondMetrics metrics = bondMetrics(style);
  const model::AtomGraph& graph = model::atomGraph(doc);
  const std::string& color = inkOf(options);
  const auto& only = options.only;

  KeyedList<LabelLayout> labels;
  for (const auto& atom : doc.atoms) {
    // Filtered-out atoms are laid out too, so a drawn bond meets the same label layouts with or
    // without a filter.
    if (auto layout = layoutAtomLabel(doc, graph, *atom, options, metrics)) {
      // The boxes must be read before the next statement moves the layout away.
      scene.labelBoxes.put(atom->id, layout->boxes);
      labels.put(atom->id, std::move(*layout));
    }
    if (graph.state(atom->id).error) scene.issues.push_back(atom->id);
  }

  scene.prims.reserve(doc.bonds.size() * 2 + labels.size() + doc.objects.size() * 2);
  scene.itemEnds.reserve(doc.bonds.size() + doc.atoms.size() + doc.objects.size());
  // Closes the current item's run. Ends of 2, 2, 5 mean the first item owns primitives 0 and 1,
  // the second none and the third 2 to 4.
  auto endItem = [&] { scene.itemEnds.push_back(static_cast<std::uint32_t>(scene.prims.size())); };
  BondContext context{doc, graph, style, metrics, labels, color, scene.prims};
  for (const auto& bond : doc.bonds) {
    if (drawn(only, &SceneFilter::bonds, bond->id)) drawBond(context, *bond);
    // Runs for a bond the filter left out as well; skipping it would shift the run of every later
    // item.
    endItem();
  }

  // The layouts are not needed after the bonds: their primitives move into the
  // scene. They were made in atom order, so one walk pairs them with the atoms.
  auto layout = labels.mutableEntries().begin();
  for (const auto& atom : doc.atoms) {
    // An atom without a layout does not match, so the iterator waits at the next labelled atom.
    if (layout != labels.mutableEntries().end() && layout->first == atom->id) {
      if (drawn(only, &SceneFilter::atoms, atom->id))
        for (TextPrim& t : layout->second.prims) scene.prims.emplace_back(std::move(t));
      // Advances even when the filter dropped the label. Otherwise the iterator would stay on this
      // atom and no later label would be emitted.
      ++layout;
    }
    endItem();
  }

  std::vector<Primitive> list;
  for (const auto& object : doc.objects) {
    list.clear();
    std::optional<Rect> bounds;
    switch (object->type()) {
      case model::ObjectType::Arrow: {
        const auto& arrow = *object->as<model::ArrowObject>();
        drawArrow(arrow, style, color, list);
        // An arrow that draws nothing still gets a rectangle, of zero size at its first point. The
        // other kinds below fall back on their own anchor in the same way.
        bounds = unionOf(list).value_or(pointRect(arrow.x1, arrow.y1));
        break;
      }
      case model::ObjectType::Text:
        bounds = drawTextObject(*object->as<model::TextObject>(), options, color, list);
        break;
      case model::ObjectType::Repeat: {
        const auto& repeat = *object->as<model::RepeatObject>();
        drawRepeatUnit(repeat, options, style, color, list);
        bounds = unionOf(list).value_or(pointRect(repeat.ends[0].x, repeat.ends[0].y));
        break;
      }
      case model::ObjectType::Bracket: {
        const auto& bracket = *object->as<model::BracketObject>();
        drawBracket(bracket, options, style, color, list);
        bounds = unionOf(list).value_or(pointRect(bracket.x, bracket.y));
        break;
      }
      case model::ObjectType::Orbital: {
        const auto& orbital = *object->as<model::OrbitalObject>();
        drawOrbital(orbital, style, color, list);
        bounds = unionOf(list).value_or(pointRect(orbital.x, orbital.y));
        break;
      }
    }
    // The dereference needs a value, so a new object type needs a case above that sets `bounds`.
    // It is stored before the filter is applied.
    scene.objectBounds.put(object->id, *bounds);
    if (drawn(only, &SceneFilter::objects, object->id))
      for (Primitive& p : list) scene.prims.push_back(std::move(p));
    endItem();
  }

  // Unlike the label boxes and object bounds, these bounds follow the filter and cover just what
  // was drawn.
  scene.bounds = boundsOf(scene.prims, doc, only);
  return scene;
}

std::optional<Rect> drawingBounds(const std::vector<Primitive>& prims, const Document& doc) {
  return boundsOf(prims, doc, std::nullopt);
}

// The scene stays intact, since runs are copied out. New primitives go after whatever a part
// already holds.
void splitScene(const Scene& scene, const Document& doc,
                const std::function<int(ItemKind kind, const std::string& id)>& partOf,
                std::vector<std::vector<Primitive>>& parts) {
  std::size_t item = 0;
  std::uint32_t from = 0;
  auto take = [&](ItemKind kind, const std::string& id) {
    // A scene of another document value has no run for this item.
    if (item >= scene.itemEnds.size()) return;
    std::uint32_t to = scene.itemEnds[item++];
    // `partOf` is not asked about items that drew nothing.
    if (to > from) {
      int part = partOf(kind, id);
      // An index past the end of `parts` drops the run, just as a negative one does.
      if (part >= 0 && static_cast<std::size_t>(part) < parts.size())
        parts[static_cast<std::size_t>(part)].insert(
            parts[static_cast<std::size_t>(part)].end(), scene.prims.begin() + from,
            scene.prims.begin() + to);
    }
    // Moves on even when the run was dropped, so that the next item starts at its own first
    // primitive.
    from = to;
  };
  for (const auto& bond : doc.bonds) take(ItemKind::Bond, bond->id);
  for (const auto& atom : doc.atoms) take(ItemKind::Atom, atom->id);
  for (const auto& object : doc.objects) take(ItemKind::Object, object->id);
}

model::DrawnBounds drawnBounds(const Scene& scene) {
  model::DrawnBounds out;
  // An unknown atom gives an empty list, the same answer as an atom whose label has no boxes.
  out.labelBoxes = [&scene](std::string_view atomId) {
    const std::vector<Rect>* boxes = scene.labelBoxes.find(atomId);
    return boxes ? *boxes : std::vector<Rect>{};
  };
  out.objectBounds = [&scene](std::string_view objectId) -> std::optional<Rect> {
    const Rect* bounds = scene.objectBounds.find(objectId);
    return bounds ? std::optional<Rect>(*bounds) : std::nullopt;
  };
  return out;
}

}  // namespace quorix::scene
