#pragma once

// A document as one ordered list of drawing primitives, with the geometry the
// editor needs besides the picture: the drawing's bounds, the clipping boxes
// of every atom label, the bounds of every annotation object and the atoms
// that break a valence rule. Paint order: all bonds, then all atom labels,
// then all objects, each in document order.

#include <optional>
#include <string>
#include <vector>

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
};

/// Builds the scene of a document; a pure function of its arguments.
/// `labelBoxes`, `objectBounds` and `issues` describe the whole document
/// whatever `options.only` says.
Scene buildScene(const model::Document& doc, const SceneOptions& options);

}  // namespace quorix::scene
