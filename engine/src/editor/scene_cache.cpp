/*
 * Keeps the scene and the SVG markup of a document value, one of each per theme, and redoes little
 * when the drawing changes. Results sit in a slot in the document's own caches and count only
 * while their measure generation is current. On a miss the scene is first derived from the last
 * one made for that theme, which also tells which items kept their primitives; the markup step
 * then reuses the text of chunks where all of them did. Separate mutexes guard the slot, the last
 * scene and the selection bounds, and none is held during a build.
 */
#include "editor/scene_cache.h"

#include <atomic>
#include <mutex>

#include "editor/hit_test.h"
#include "editor/scene_update.h"
#include "scene/labels.h"
#include "scene/svg.h"

namespace quorix::editor {
namespace {

// Generations are unique across every cache, so two editors with different
// measures never take each other's scenes for their own.
std::uint64_t nextGeneration() {
  static std::atomic<std::uint64_t> counter{0};
  // The first value handed out is 1, so the 0 of a fresh entry never matches a cache.
  return ++counter;
}

// One document value's scenes: one per theme, each remembering the measure
// generation it was built with.
struct SceneSlot {
  struct Entry {
    std::uint64_t generation = 0;
    ScenePtr scene;
    SceneMarkupPtr markup;
    // A scene made from another: that one's markup and which items kept
    // their primitives (see `UpdatedScene`).
    SceneMarkupPtr baseMarkup;
    std::shared_ptr<const KeptItems> kept;
  };
  // Mutable because the document's caches hand the slot out as const, while its entries are filled
  // in later.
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
  // A new number outdates every stored scene at once, without visiting the documents; each is
  // replaced when next asked for.
  generation_ = nextGeneration();
}

void SceneCache::measureChanged() {
  generation_ = nextGeneration();
}

scene::SceneOptions SceneCache::sceneOptions(bool dark) const {
  scene::SceneOptions options;
  options.ink = std::string(themeInk(dark));
  options.dark = dark;
  // A borrowed pointer: the options must not be used after the measure is gone.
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
  Last last;
  {
    std::lock_guard<std::mutex> lock(lastMutex_);
    last = last_[dark ? 1 : 0];
  }
  ScenePtr built;
  SceneMarkupPtr baseMarkup;
  std::shared_ptr<const KeptItems> kept;
  // The previous document is held weakly, so keeping it as a base does not keep it alive; once it
  // is gone the scene is built in full.
  model::DocumentPtr previous = last.doc.lock();
  if (previous && previous != doc && last.scene && last.generation == generation_) {
    if (auto updated = updateScene(*previous, *last.scene, *doc, sceneOptions(dark), last.graph)) {
      built = std::make_shared<const scene::Scene>(std::move(updated->scene));
      kept = std::make_shared<const KeptItems>(std::move(updated->kept));
      baseMarkup = last.markup;
    }
  }
  // Also reached when the update declined, since it may return nothing.
  if (!built)
    built = std::make_shared<const scene::Scene>(scene::buildScene(*doc, sceneOptions(dark)));
  {
    std::lock_guard<std::mutex> lock(lastMutex_);
    // The markup stays null until sceneMarkupFor writes it; a scene derived before then has no
    // base text to reuse.
    last_[dark ? 1 : 0] = {doc, generation_, built, nullptr, model::builtAtomGraph(*doc)};
  }
  std::lock_guard<std::mutex> lock(slot->mutex);
  // The whole entry is replaced, so markup of an earlier scene cannot remain beside the new one.
  entry = {generation_, built, nullptr, std::move(baseMarkup), std::move(kept)};
  return built;
}

namespace {

// The chunks of a scene's markup; a chunk whose items all kept their
// primitives, and that holds as many items as the base's chunk at its
// place, is the base's very text.
SceneMarkupPtr writeMarkup(const model::Document& doc, const scene::Scene& built,
                           const SceneMarkup* base, const KeptItems* kept) {
  auto out = std::make_shared<SceneMarkup>();
  std::size_t counts[3] = {doc.bonds.size(), doc.atoms.size(), doc.objects.size()};
  std::size_t offset = 0;
  std::size_t length = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t n = counts[k];
    out->items[k] = n;
    for (std::size_t from = 0; from < n; from += kChunkItems) {
      std::size_t to = std::min(n, from + kChunkItems);
      std::size_t c = from / kChunkItems;
      MarkupPtr chunk;
      // Both chunks must end at the same item. With chunks of 4, a base of 6 items and 7 now, the
      // second chunk ended at 6 but ends at 7, so it is written again, while the first can be
      // reused.
      if (base && kept && c < base->chunks[k].size() &&
          std::min(base->items[k], from + kChunkItems) == to && kept->kinds[k].size() == n) {
        bool same = true;
        for (std::size_t i = from; i < to && same; ++i) same = kept->kinds[k][i];
        if (same) chunk = base->chunks[k][c];
      }
      if (!chunk) {
        std::size_t first = offset + from;
        // Item ends run on through bonds, atoms and objects, and an item starts where the one
        // before it ends. After 3 bonds, the first atom is item 3 and starts at the end of item 2.
        std::uint32_t start = first == 0 ? 0 : built.itemEnds[first - 1];
        chunk = std::make_shared<const std::string>(
            scene::primsToCanvasSvg(built.prims, start, built.itemEnds[offset + to - 1]));
      }
      // The 7 is the 3 characters that open a group plus the 4 that close it; the 21 reserved
      // below covers the three outer groups.
      length += chunk->size() + 7;
      out->chunks[k].push_back(std::move(chunk));
    }
    offset += n;
  }
  std::string whole;
  // A scene without primitives gives an empty string, with no empty groups.
  if (!built.prims.empty()) {
    whole.reserve(length + 21);
    for (int k = 0; k < 3; ++k) {
      whole += "<g>";
      for (const MarkupPtr& chunk : out->chunks[k]) {
        whole += "<g>";
        whole += *chunk;
        whole += "</g>";
      }
      whole += "</g>";
    }
  }
  out->whole = std::make_shared<const std::string>(std::move(whole));
  return out;
}

}  // namespace

MarkupPtr SceneCache::markupFor(const model::DocumentPtr& doc, bool dark) const {
  return sceneMarkupFor(doc, dark)->whole;
}

SceneMarkupPtr SceneCache::sceneMarkupFor(const model::DocumentPtr& doc, bool dark) const {
  ScenePtr built = sceneFor(doc, dark);
  auto slot = doc->caches().get<SceneSlot>([] { return std::make_shared<const SceneSlot>(); });
  SceneSlot::Entry& entry = slot->entries[dark ? 1 : 0];
  SceneMarkupPtr base;
  std::shared_ptr<const KeptItems> kept;
  {
    std::lock_guard<std::mutex> lock(slot->mutex);
    // Another caller may have replaced the entry since sceneFor returned, so its markup and base
    // count only if it still holds this very scene.
    if (entry.scene == built && entry.markup) return entry.markup;
    if (entry.scene == built) {
      base = entry.baseMarkup;
      kept = entry.kept;
    }
  }
  // Written outside the lock, so two threads may both do this work for one scene; the later result
  // is the one stored.
  SceneMarkupPtr markup = writeMarkup(*doc, *built, base.get(), kept.get());
  {
    std::lock_guard<std::mutex> lock(lastMutex_);
    Last& last = last_[dark ? 1 : 0];
    if (last.scene == built) last.markup = markup;
  }
  std::lock_guard<std::mutex> lock(slot->mutex);
  if (entry.scene == built) {
    entry.markup = markup;
    // With the markup written, the base has no more use here, and letting go of it frees text
    // nobody else shares.
    entry.baseMarkup = nullptr;
    entry.kept = nullptr;
  }
  return markup;
}

std::optional<model::Rect> SceneCache::selectionBounds(const model::DocumentPtr& doc,
                                                       const model::SelectionPtr& selection,
                                                       bool dark) const {
  ScenePtr scene = sceneFor(doc, dark);
  {
    std::lock_guard<std::mutex> lock(boundsMutex_);
    // Compares pointers, not contents. The scene is part of the key because a change of theme or
    // measure gives another scene for the same document and selection. A stored empty result
    // counts as a hit too.
    if (bounds_.doc == doc && bounds_.selection == selection && bounds_.scene == scene)
      return bounds_.bounds;
  }
  // The qualifier is needed, as the member of the same name hides the free function.
  std::optional<model::Rect> bounds = editor::selectionBounds(*doc, *scene, *selection);
  std::lock_guard<std::mutex> lock(boundsMutex_);
  bounds_ = {doc, selection, scene, bounds};
  return bounds;
}

std::vector<model::Rect> SceneCache::labelBoxes(const model::Document& doc,
                                                std::string_view atomId) const {
  return scene::atomLabelBoxes(doc, atomId, measure());
}

}  // namespace quorix::editor
