#pragma once

// What lies under the pointer, what a marquee or lasso encloses, where the
// selection is and where the handles of a selected annotation sit. Answered
// from the document and its built scene, since labels and annotations have
// extents only the scene knows. Everything here is a pure function.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "editor/app_state.h"
#include "model/document.h"
#include "scene/scene.h"

namespace quorix::editor {

using model::Selection;

/// Which kinds a hit test looks at, and what it ignores: one identifier
/// (empty: none) and a set of identifiers (null: none).
struct HitOptions {
  bool atoms = true;
  bool bonds = true;
  bool objects = true;
  std::string exclude;
  const std::unordered_set<std::string>* excludeSet = nullptr;

  static HitOptions atomsOnly() { return {true, false, false, {}, nullptr}; }
  static HitOptions bondsOnly() { return {false, true, false, {}, nullptr}; }
  static HitOptions noObjects() { return {true, true, false, {}, nullptr}; }
  /// True when the identifier is excluded.
  bool matchesId(std::string_view id) const;
};

/// The atom's hit radius in document units at the zoom: 0.3 bond lengths held
/// within 9 to 14 screen pixels, the 9-pixel floor applied last.
double atomHitRadius(const model::Document& doc, double zoom);
/// The bond's hit radius: 7 screen pixels.
double bondHitRadius(double zoom);

/// The item under the point: the nearest atom (label boxes count as the atom's
/// edge; the earlier wins a tie), else the nearest bond within its radius (the
/// later wins a tie), else the topmost object that matches.
std::optional<HitResult> hitTest(const model::Document& doc, const scene::Scene& scene,
                                 model::Point p, double zoom, const HitOptions& options = {});

/// The rectangles that hit and enclose an object: a bracket's two arms, a
/// repeat's two ticks, else the object's scene bounds; none for a missing object.
std::vector<model::Rect> objectHitBoxes(const model::Document& doc, std::string_view id,
                                        const scene::Scene& scene);

/// Atoms inside the rectangle (edges included), bonds with both atoms among
/// them, objects one of whose hit boxes overlaps or touches it.
Selection selectInRect(const model::Document& doc, const scene::Scene& scene, model::Rect r);

/// Atoms inside the outline (even-odd rule), bonds with both atoms inside,
/// objects with the centre of a hit box inside; nothing for under three points.
Selection selectInLasso(const model::Document& doc, const scene::Scene& scene,
                        const std::vector<model::Point>& points);

/// The selection holding just the item.
Selection selectionOfHit(const HitResult& hit);
/// True when the item is in the selection.
bool selectionHas(const Selection& selection, const HitResult& hit);
/// The item removed when present, else appended.
Selection toggleInSelection(const Selection& selection, const HitResult& hit);
/// Each list of `a` followed by what `b` adds, without repeats.
Selection mergeSelections(const Selection& a, const Selection& b);
/// Every atom, bond and object in document order.
Selection selectionOfAll(const model::Document& doc);
/// The atoms in the given order and every bond, in document order, with both
/// atoms among them; no objects.
Selection selectionFromAtoms(const model::Document& doc, const std::vector<std::string>& atoms);

/// The union of the selection's atoms (selected and bond ends) with their label
/// boxes and of its objects' scene bounds; nothing when empty.
std::optional<model::Rect> selectionBounds(const model::Document& doc, const scene::Scene& scene,
                                           const Selection& selection);
/// True when more than one atom, or any object, is selected.
bool isMultiSelection(const model::Document& doc, const Selection& selection);

/// The frame round a selection of several items, in screen pixels, with its
/// rotate handle above the top edge.
struct SelectionFrame {
  double x = 0, y = 0, w = 0, h = 0;
  model::Point handle;
  bool operator==(const SelectionFrame&) const = default;
};
/// With the select tool and a multiple selection, its bounds framed 9 pixels
/// out and the handle 22 pixels above the frame; `scene` is the state's scene.
std::optional<SelectionFrame> selectionFrame(const AppState& state, const scene::Scene& scene);
/// The same with the selection's bounds from `bounds`, asked only when a
/// frame can show.
using BoundsSource = std::function<std::optional<model::Rect>()>;
std::optional<SelectionFrame> selectionFrame(const AppState& state, const BoundsSource& bounds);

/// The handles of a single selected arrow, in document units.
struct ArrowHandles {
  std::string id;
  std::optional<model::Point> start;
  std::optional<model::Point> end;
  bool startAttached = false;
  bool endAttached = false;
  std::optional<model::Point> bend;
  bool operator==(const ArrowHandles&) const = default;
};
/// With the select tool the two ends (and a curved arrow's bend); with the
/// arrow tool only the bend, and nothing for a straight arrow.
std::optional<ArrowHandles> arrowHandles(const AppState& state);

struct ShapeHandle {
  std::string part;  // "nw", "ne", "sw", "se", "mid0", "tip0a", ..., "tip"
  model::Point at;
  bool operator==(const ShapeHandle&) const = default;
};
struct ShapeHandles {
  std::string id;
  std::vector<ShapeHandle> handles;
  bool operator==(const ShapeHandles&) const = default;
};
/// A single selected bracket's corners, repeat's ends and ticks, or
/// orbital's tip, with a tool that edits that object.
std::optional<ShapeHandles> shapeHandles(const AppState& state);

}  // namespace quorix::editor
