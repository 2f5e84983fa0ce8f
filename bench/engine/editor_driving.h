#pragma once

// What the editor's workloads share: pointer events at a point, a view in
// which screen pixels are document units, and fetching the canvas's layers
// the way the page does after each event.

#include <array>
#include <cstddef>
#include <memory>

#include "facade/editor.h"
#include "workload.h"

namespace quorix::bench {

inline facade::PointerEvent at(double x, double y) {
  return facade::PointerEvent{x, y, 0, false, false, false, 0};
}

/// A view in which screen pixels are document units.
inline void identityView(facade::Editor& e) {
  e.store().setState([](editor::AppState& s) { s.view = editor::View{0, 0, 1}; });
}

/// What the page fetches after an event: every layer whose revision moved.
struct Fetcher {
  std::array<double, facade::kLayerCount> seen{};
  std::size_t bytes = 0;
  void fetch(facade::Editor& e) {
    for (std::size_t i = 0; i < facade::kLayerCount; ++i) {
      auto layer = static_cast<facade::Layer>(i);
      double revision = e.layerRevision(layer);
      if (revision == seen[i]) continue;
      seen[i] = revision;
      bytes += e.layerMarkup(layer).size();
    }
  }
};

/// An editor that a workload drives run after run.
struct EditorRun {
  std::unique_ptr<facade::Editor> editor;
  Fetcher fetcher;
  int step = 0;
};

}  // namespace quorix::bench
