#pragma once

// The scene of an edited document, made from the scene of the document
// before the edit. An edit changes a few records and shares every other, and
// what an item draws depends only on the items a few bonds round it (see
// nearby.h): so only the changed items and the items whose look can read
// them are drawn again, from a small document of the atoms round them, and
// every other item keeps the primitives the scene before drew for it. The
// result is the very scene `buildScene` makes of the edited document.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/atom_graph.h"
#include "model/document.h"
#include "scene/options.h"
#include "scene/scene.h"

namespace quorix::editor {

/// Per kind (bonds, atoms, objects), one flag per item of an edited
/// document in its order: true when the item stands at the same position in
/// the document before and draws the same primitives as there.
struct KeptItems {
  std::vector<bool> kinds[3];
};

/// A scene made from an earlier one, and which of its items kept their
/// primitives.
struct UpdatedScene {
  scene::Scene scene;
  KeptItems kept;
};

/// The scene of `after` made from `was`, the scene of `before` built with
/// the same `options` (which must have no filter). Nothing when the two
/// documents differ in their style, or in so many items that drawing
/// `after` whole is as quick. The atom graph of `after` is derived from
/// `graph`, the one of `before` (when not given, the one kept with it).
std::optional<UpdatedScene> updateScene(const model::Document& before, const scene::Scene& was,
                                        const model::Document& after,
                                        const scene::SceneOptions& options,
                                        std::shared_ptr<const model::AtomGraph> graph = nullptr);

/// Keeps with `after` the atom graph derived from the one of `before`, when
/// that one is built and the edit between them is small; never builds a
/// graph afresh (a large edit leaves `after` without one, built when first
/// asked for). An edit's next steps (routing attached arrows round the
/// labels, the scene) then read the graph without a build of the whole.
void deriveAtomGraph(const model::Document& before, const model::Document& after);

}  // namespace quorix::editor
