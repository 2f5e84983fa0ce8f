#pragma once

// What a scene is built with, and what one atom's label layout gives.

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "scene/primitive.h"
#include "scene/text_measure.h"

namespace quorix::scene {

/// The items that emit primitives in a partial drawing.
struct SceneFilter {
  std::unordered_set<std::string> atoms;
  std::unordered_set<std::string> bonds;
  std::unordered_set<std::string> objects;
};

struct SceneOptions {
  /// Colour of bonds, annotations and every label not coloured by element.
  std::string ink = "#000000";
  /// When set, every primitive takes this one colour.
  std::optional<std::string> mono;
  /// Chooses the dark-theme element colours.
  bool dark = false;
  /// Text widths; null means the fallback measure.
  TextMeasure* measure = nullptr;
  /// When set, only these items emit primitives.
  std::optional<SceneFilter> only;
};

/// The measure a scene uses: the given one, else the fallback.
inline TextMeasure& measureOf(const SceneOptions& options) {
  return options.measure ? *options.measure : fallbackTextMeasure();
}

/// The colour of everything that is not coloured by element.
inline const std::string& inkOf(const SceneOptions& options) {
  return options.mono ? *options.mono : options.ink;
}

/// One atom's label: its text primitives and the boxes bonds are clipped at.
struct LabelLayout {
  std::vector<TextPrim> prims;
  std::vector<Rect> boxes;
};

}  // namespace quorix::scene
