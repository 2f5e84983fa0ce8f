#pragma once

// The scene of each document value, built at most once per theme and label
// measure, and the SVG markup of that scene. Both live in the document's own
// cache slot, so they go with the value: an edit is a new value with a new
// entry, and a value that only waits in the history has given its up.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "scene/scene.h"
#include "scene/text_measure.h"

namespace quorix::editor {

/// The ink of the canvas scene: "#EDEDF2" on the dark theme, "#16161B" on the light one.
std::string_view themeInk(bool dark);

using ScenePtr = std::shared_ptr<const scene::Scene>;
using MarkupPtr = std::shared_ptr<const std::string>;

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
  /// The canvas markup of that scene (`primsToCanvasSvg`).
  MarkupPtr markupFor(const model::DocumentPtr& doc, bool dark) const;
  /// The boxes of an atom's label with this cache's measure (the label-box
  /// source of attachment routing).
  std::vector<model::Rect> labelBoxes(const model::Document& doc, std::string_view atomId) const;

 private:
  std::shared_ptr<scene::TextMeasure> measure_;
  std::uint64_t generation_ = 0;
};

}  // namespace quorix::editor
