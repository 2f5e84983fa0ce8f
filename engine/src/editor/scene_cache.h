#pragma once

// The scene of each document value, built at most once per theme and label
// measure, and the SVG markup of that scene. Both live in the document's own
// cache slot, so they go with the value: an edit is a new value with a new
// entry, and a value that only waits in the history has given its up.
//
// The cache also keeps the last scene it made per theme: the scene of the
// next document, most often that one edited, is made from it
// (`updateScene`), and so is its markup, which comes in chunks of items so
// that the chunks an edit left alone are the very texts shown before.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/atom_graph.h"
#include "model/document.h"
#include "scene/scene.h"
#include "scene/text_measure.h"

namespace quorix::editor {

/// The ink of the canvas scene: "#EDEDF2" on the dark theme, "#16161B" on the light one.
std::string_view themeInk(bool dark);

using ScenePtr = std::shared_ptr<const scene::Scene>;
using MarkupPtr = std::shared_ptr<const std::string>;

/// Items per chunk of a scene's markup.
inline constexpr std::size_t kChunkItems = 256;

/// The canvas markup of a scene in chunks: per kind of item (bonds, atom
/// labels, objects, in paint order) the markup of each run of `kChunkItems`
/// items in document order. `whole` is the three kinds' groups, each holding
/// one group per chunk: "<g><g>bonds 0-255</g>...</g><g>...</g><g>...</g>",
/// or empty when the scene draws nothing.
struct SceneMarkup {
  std::vector<MarkupPtr> chunks[3];
  std::size_t items[3] = {0, 0, 0};
  MarkupPtr whole;
};
using SceneMarkupPtr = std::shared_ptr<const SceneMarkup>;

/// Scenes of documents as the canvas shows them, measured with one label measure.
class SceneCache {
 public:
  /// With no measure, the fallback width is used.
  explicit SceneCache(std::shared_ptr<scene::TextMeasure> measure = nullptr);

  /// The label text measure every scene, label box and preview is built with.
  scene::TextMeasure& measure() const;
  /// Replaces the measure; scenes built with the old one are rebuilt on demand.
  void setMeasure(std::shared_ptr<scene::TextMeasure> measure);
  /// The measure now answers other widths (a font finished loading): every
  /// scene is rebuilt on demand.
  void measureChanged();
  /// Changes whenever the widths may have changed.
  std::uint64_t generation() const { return generation_; }

  /// The options every canvas scene of the theme is built with.
  scene::SceneOptions sceneOptions(bool dark) const;
  /// The scene of the document in the theme, built with `themeInk`.
  ScenePtr sceneFor(const model::DocumentPtr& doc, bool dark) const;
  /// The canvas markup of that scene (`SceneMarkup::whole`).
  MarkupPtr markupFor(const model::DocumentPtr& doc, bool dark) const;
  /// The same in its chunks.
  SceneMarkupPtr sceneMarkupFor(const model::DocumentPtr& doc, bool dark) const;
  /// `selectionBounds` of the selection in the document's scene of the
  /// theme. The last answer is kept: the frame is drawn and then a press looks
  /// for its rotate handle with the same document and selection.
  std::optional<model::Rect> selectionBounds(const model::DocumentPtr& doc,
                                             const model::SelectionPtr& selection,
                                             bool dark) const;
  /// The boxes of an atom's label with this cache's measure (the label-box
  /// source of attachment routing).
  std::vector<model::Rect> labelBoxes(const model::Document& doc, std::string_view atomId) const;

 private:
  std::shared_ptr<scene::TextMeasure> measure_;
  std::uint64_t generation_ = 0;
  // The last scene made per theme (light, dark), and its markup once written.
  struct Last {
    std::weak_ptr<const model::Document> doc;
    std::uint64_t generation = 0;
    ScenePtr scene;
    SceneMarkupPtr markup;
    // The document's atom graph, which the next one is derived from (the
    // history drops what it holds of a value it keeps for undo).
    std::shared_ptr<const model::AtomGraph> graph;
  };
  mutable std::mutex lastMutex_;
  mutable Last last_[2];
  struct Bounds {
    model::DocumentPtr doc;
    model::SelectionPtr selection;
    ScenePtr scene;
    std::optional<model::Rect> bounds;
  };
  mutable std::mutex boundsMutex_;
  mutable Bounds bounds_;
};

}  // namespace quorix::editor
