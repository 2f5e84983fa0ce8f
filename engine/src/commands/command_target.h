#pragma once

// What the engine's commands and the key cascade act on: the editor's store
// and pointer controller, the scene of the drawing shown, the fit of the view
// and the pan key. The editor the page binds implements it, so that the
// commands need nothing above the editor's core.

#include "editor/app_state.h"
#include "editor/controller.h"
#include "editor/store.h"

namespace quorix::commands {

class CommandTarget {
 public:
  virtual editor::Store& store() = 0;
  virtual const editor::AppState& state() const = 0;
  virtual editor::Controller& controller() = 0;
  /// The scene of the drawing in the current theme.
  virtual editor::ScenePtr currentScene() const = 0;
  /// Fits the whole drawing into the free canvas area, at `maxZoom` at most.
  virtual void fitDrawing(double maxZoom) = 0;
  /// The pan key (the space bar) went down or up.
  virtual void setSpaceHeld(bool held) = 0;

 protected:
  ~CommandTarget() = default;
};

}  // namespace quorix::commands
