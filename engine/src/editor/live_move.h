#pragma once

// What the canvas draws while a selection is dragged. A drag carries the
// moved atoms and objects rigidly by one offset (the merge snap only changes
// the offset), so most of the drawing looks the same on every frame: either
// exactly as at the press, or as at the press shifted by the offset. Only
// what straddles the edge of the moved part can change its look: a bond
// between a moved and an unmoved atom, the labels at its ends (hydrogens
// turn to the free side), the bonds at those atoms (clipped at the labels,
// their double lines set by their neighbours), double bonds whose ring
// crosses the edge, and annotations that hang on both sides or on an atom
// at the edge (they are routed round the labels again).
//
// So the drawing is split once per drag, from the document at the press:
//   still    items that do not move and touch nothing that does;
//   moving   moved items that touch nothing unmoved, drawn where they were
//            at the press and shown shifted by the offset;
//   dynamic  the rest, redrawn on every frame from the current document.
// The still and moving parts are cut out of the scene that was already built
// for the document at the press, without laying anything out again; the
// dynamic part is built from the few atoms around it.
//
// The canvas markup writes two decimals, so a moving part shifted by the
// offset may differ from a fresh drawing of the current document by less
// than 0.01 units; on release the whole scene is drawn afresh.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/scene_cache.h"
#include "model/atom_graph.h"
#include "model/document.h"
#include "model/ids.h"
#include "scene/scene.h"

namespace quorix::editor {

/// The parts of a drawing while part of it is dragged.
enum class MovePart { Still = 0, Moving = 1, Dynamic = 2 };

/// One drag's split of the drawing, made from the document at the press.
class MoveSplit {
 public:
  /// Splits `base`, whose scene (built without a filter) is `baseScene`, for
  /// a drag of the `atoms` and `objects`; `options` are the scene's options
  /// (their filter is ignored). `settled` is the base with its attachments
  /// brought up to date: objects that this changes (a document as opened may
  /// not be) change on the first move whatever moves, so they are dynamic.
  MoveSplit(model::DocumentPtr base, ScenePtr baseScene,
            std::shared_ptr<const model::IdSet> atoms, const model::IdList& objects,
            const scene::SceneOptions& options, const model::Document& settled);

  const model::DocumentPtr& base() const { return base_; }
  const ScenePtr& baseScene() const { return baseScene_; }

  /// The part an item belongs to.
  MovePart partOf(scene::ItemKind kind, const std::string& id) const;

  /// The still items' primitives, as the scene at the press draws them.
  const std::vector<scene::Primitive>& stillPrims() const { return primsOf(MovePart::Still); }
  /// The moving items' primitives, where they were at the press.
  const std::vector<scene::Primitive>& movingPrims() const { return primsOf(MovePart::Moving); }
  /// True when every primitive of the scene at the press moves.
  bool movesEverything() const { return movingCount_ == baseScene_->prims.size(); }

  /// Whether a stored document looks as the still and moving parts say, given
  /// `carried`, the base with the moved atoms and objects carried by the
  /// offset from which it was stored: every still object is the base's very
  /// record and every moving object the carried one, so that only dynamic
  /// objects followed their atoms. (Anchors decide which objects are dynamic;
  /// this catches anything they miss.)
  bool covers(const model::Document& doc, const model::Document& carried) const;

  /// The dynamic part of a carried document: its primitives in paint order and
  /// the bounds of the dynamic objects.
  struct Dynamic {
    std::vector<scene::Primitive> prims;
    scene::KeyedList<model::Rect> objectBounds;
  };
  Dynamic dynamicPart(const model::Document& doc) const;

 private:
  model::DocumentPtr base_;
  ScenePtr baseScene_;
  scene::SceneOptions options_;  // with the dynamic items as the filter
  std::shared_ptr<const model::IdSet> moved_;
  std::unordered_set<std::string> movingObjects_;
  // The scene's primitives by part, in runs; the lists of the still and the
  // moving ones are gathered when first asked for (a drag of everything
  // shows the scene's own markup and needs neither).
  struct Run {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    MovePart part = MovePart::Still;
  };
  std::vector<Run> runs_;
  std::size_t movingCount_ = 0;
  const std::vector<scene::Primitive>& primsOf(MovePart part) const;
  mutable std::optional<std::vector<scene::Primitive>> still_;
  mutable std::optional<std::vector<scene::Primitive>> moving_;
  // The document the dynamic part is drawn from: these atoms, bonds and
  // objects of the current document, in document order.
  std::vector<std::string> localAtoms_;
  std::vector<std::string> localBonds_;
  std::vector<std::string> dynamicObjects_;
};

}  // namespace quorix::editor
