#pragma once

// A document as one ordered list of drawing primitives, with the geometry the
// editor needs besides the picture: the drawing's bounds, the clipping boxes
// of every atom label, the bounds of every annotation object and the atoms
// that break a valence rule. Paint order: all bonds, then all atom labels,
// then all objects, each in document order.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/arrange.h"
#include "model/document.h"
#include "scene/options.h"
#include "scene/primitive.h"

namespace quorix::scene {

struct Scene {
  std::vector<Primitive> prims;
  /// Union of every emitted primitive and every drawn atom position; absent when none.
  std::optional<Rect> bounds;
  /// Clipping boxes per atom that has a label layout (a hidden carbon with
  /// only a charge or radical mark has an empty list).
  KeyedList<std::vector<Rect>> labelBoxes;
  /// One rectangle per object of the document.
  KeyedList<Rect> objectBounds;
  /// Atoms with a valence error, in document order.
  std::vector<std::string> issues;
  /// Where each item's primitives end in `prims`: one entry per bond, then
  /// one per atom (its label), then one per object, each in document order.
  /// An item's primitives run from the previous entry (0 for the first) to
  /// its own; an item that drew nothing, or that `only` left out, has an
  /// empty run. With it a part of a drawing can be cut out of a built scene
  /// without laying anything out again.
  std::vector<std::uint32_t> itemEnds;
};

/// Builds the scene of a document; a pure function of its arguments.
/// `labelBoxes`, `objectBounds` and `issues` describe the whole document
/// whatever `options.only` says.
Scene buildScene(const model::Document& doc, const SceneOptions& options);

/// The bounds `buildScene` gives a scene of `doc` with these primitives and
/// no filter: their union with every atom position.
std::optional<Rect> drawingBounds(const std::vector<Primitive>& prims, const model::Document& doc);

/// The kinds of items that emit primitives.
enum class ItemKind { Bond, Atom, Object };

/// Cuts a scene that `buildScene` made of `doc` into parts: `partOf` names the
/// list (an index into `parts`) each item's primitives go to, or a negative
/// number to leave them out. Every list gets its items' primitives exactly as
/// `buildScene` with those items as `only` would emit them, in paint order.
void splitScene(const Scene& scene, const model::Document& doc,
                const std::function<int(ItemKind kind, const std::string& id)>& partOf,
                std::vector<std::vector<Primitive>>& parts);

/// The scene's label boxes and object bounds in the shape that align and
/// distribute take. The scene must outlive the answer.
model::DrawnBounds drawnBounds(const Scene& scene);

}  // namespace quorix::scene
