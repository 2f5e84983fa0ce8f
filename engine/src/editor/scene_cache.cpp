#include "editor/scene_cache.h"

#include <atomic>
#include <mutex>

#include "scene/labels.h"
#include "scene/svg.h"

namespace quorix::editor {
namespace {

// Generations are unique across every cache, so two editors with different
// measures never take each other's scenes for their own.
std::uint64_t nextGeneration() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// One document value's scenes: one per theme, each remembering the measure
// generation it was built with.
struct SceneSlot {
  struct Entry {
    std::uint64_t generation = 0;
    ScenePtr scene;
    MarkupPtr markup;
  };
  mutable std::mutex mutex;
  mutable Entry entries[2];  // light, dark
};

}  // namespace

std::string_view themeInk(bool dark) {
  return dark ? "#EDEDF2" : "#16161B";
}

SceneCache::SceneCache(std::shared_ptr<scene::TextMeasure> measure)
    : measure_(std::move(measure)), generation_(nextGeneration()) {}

scene::TextMeasure& SceneCache::measure() const {
  return measure_ ? *measure_ : scene::fallbackTextMeasure();
}

void SceneCache::setMeasure(std::shared_ptr<scene::TextMeasure> measure) {
  measure_ = std::move(measure);
  generation_ = nextGeneration();
}

void SceneCache::measureChanged() {
  generation_ = nextGeneration();
}

scene::SceneOptions SceneCache::sceneOptions(bool dark) const {
  scene::SceneOptions options;
  options.ink = std::string(themeInk(dark));
  options.dark = dark;
  options.measure = &measure();
  return options;
}

ScenePtr SceneCache::sceneFor(const model::DocumentPtr& doc, bool dark) const {
  auto slot = doc->caches().get<SceneSlot>([] { return std::make_shared<const SceneSlot>(); });
  SceneSlot::Entry& entry = slot->entries[dark ? 1 : 0];
  {
    std::lock_guard<std::mutex> lock(slot->mutex);
    if (entry.scene && entry.generation == generation_) return entry.scene;
  }
  auto built = std::make_shared<const scene::Scene>(scene::buildScene(*doc, sceneOptions(dark)));
  std::lock_guard<std::mutex> lock(slot->mutex);
  entry = {generation_, built, nullptr};
  return built;
}

MarkupPtr SceneCache::markupFor(const model::DocumentPtr& doc, bool dark) const {
  ScenePtr built = sceneFor(doc, dark);
  auto slot = doc->caches().get<SceneSlot>([] { return std::make_shared<const SceneSlot>(); });
  SceneSlot::Entry& entry = slot->entries[dark ? 1 : 0];
  std::lock_guard<std::mutex> lock(slot->mutex);
  if (entry.scene == built && entry.markup) return entry.markup;
  auto markup = std::make_shared<const std::string>(scene::primsToCanvasSvg(built->prims));
  if (entry.scene == built) entry.markup = markup;
  return markup;
}

std::vector<model::Rect> SceneCache::labelBoxes(const model::Document& doc,
                                                std::string_view atomId) const {
  return scene::atomLabelBoxes(doc, atomId, measure());
}

}  // namespace quorix::editor
