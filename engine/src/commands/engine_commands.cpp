#include "commands/engine_commands.h"

#include <array>
#include <memory>
#include <utility>

#include "base/json.h"
#include "editor/editor.h"
#include "editor/hit_test.h"

namespace quorix::commands {

using editor::Editor;
using editor::Store;
using editor::Tool;

namespace {

// The largest zooms of the two fits.
constexpr double kFitMaxZoom = 1.6;
constexpr double kFitSelectionMaxZoom = 3;

void setTool(Editor& e, Tool tool) {
  e.store().setTool(tool);
}

// The selection mode first, then the tool.
void selectWith(Editor& e, editor::SelectMode mode) {
  e.store().setOptions([mode](editor::ToolOptions& o) { o.selectMode = mode; });
  setTool(e, Tool::Select);
}

void zoomAtCentre(Store& store, double zoom) {
  const editor::Viewport& v = store.state().viewport;
  store.zoomAt({v.w / 2, v.h / 2}, zoom);
}

void zoomToFit(Editor& e) {
  e.fitDrawing(kFitMaxZoom);
}

// With nothing selected the whole drawing is fitted.
void zoomToSelection(Editor& e) {
  const editor::AppState& s = e.state();
  std::optional<model::Rect> bounds;
  if (!model::isSelectionEmpty(*s.selection))
    bounds = editor::selectionBounds(*s.doc, *e.currentScene(), *s.selection);
  if (bounds)
    e.store().fitView(bounds, kFitSelectionMaxZoom);
  else
    zoomToFit(e);
}

void togglePanels(Editor& e, bool left, bool right) {
  e.store().setState([&](editor::AppState& s) {
    if (left) s.leftOpen = !s.leftOpen;
    if (right) s.rightOpen = !s.rightOpen;
  });
}

// Either panel open closes both; both closed opens both.
void toggleInterface(Editor& e) {
  e.store().setState([](editor::AppState& s) {
    bool open = !(s.leftOpen || s.rightOpen);
    s.leftOpen = open;
    s.rightOpen = open;
  });
}

using Run = void (*)(Editor&);

// Registry order.
const std::array<std::pair<std::string_view, Run>, 27> kEngineCommands{{
    {"edit.undo", [](Editor& e) { e.store().undo(); }},
    {"edit.redo", [](Editor& e) { e.store().redo(); }},
    {"edit.delete", [](Editor& e) { e.controller().deleteSelectionOrHover(); }},
    // The tool switches first so that the selection survives it.
    {"edit.selectAll",
     [](Editor& e) {
       setTool(e, Tool::Select);
       e.store().setSelection(
           std::make_shared<const model::Selection>(editor::selectionOfAll(*e.state().doc)));
     }},
    {"edit.deselect", [](Editor& e) { e.store().setSelection(model::emptySelection()); }},
    {"view.zoomIn", [](Editor& e) { e.store().zoomBy(1.25); }},
    {"view.zoomOut", [](Editor& e) { e.store().zoomBy(0.8); }},
    {"view.zoom100", [](Editor& e) { zoomAtCentre(e.store(), 1); }},
    {"view.fit", zoomToFit},
    {"view.fitSelection", zoomToSelection},
    {"view.toggleLeft", [](Editor& e) { togglePanels(e, true, false); }},
    {"view.toggleRight", [](Editor& e) { togglePanels(e, false, true); }},
    {"view.toggleUI", toggleInterface},
    {"tool.select", [](Editor& e) { selectWith(e, editor::SelectMode::Marquee); }},
    {"tool.lasso", [](Editor& e) { selectWith(e, editor::SelectMode::Lasso); }},
    {"tool.bond", [](Editor& e) { setTool(e, Tool::Bond); }},
    {"tool.chain", [](Editor& e) { setTool(e, Tool::Chain); }},
    {"tool.ring", [](Editor& e) { setTool(e, Tool::Ring); }},
    {"tool.atom", [](Editor& e) { setTool(e, Tool::Atom); }},
    {"tool.charge", [](Editor& e) { setTool(e, Tool::Charge); }},
    {"tool.eraser", [](Editor& e) { setTool(e, Tool::Eraser); }},
    {"tool.arrow", [](Editor& e) { setTool(e, Tool::Arrow); }},
    {"tool.mechanism",
     [](Editor& e) {
       e.store().setOptions([](editor::ToolOptions& o) { o.arrowKind = model::ArrowKind::Curved; });
       setTool(e, Tool::Arrow);
     }},
    {"tool.orbital", [](Editor& e) { setTool(e, Tool::Orbital); }},
    {"tool.bracket", [](Editor& e) { setTool(e, Tool::Bracket); }},
    {"tool.text", [](Editor& e) { setTool(e, Tool::Text); }},
    {"tool.hand", [](Editor& e) { setTool(e, Tool::Hand); }},
}};

Run findRun(std::string_view id) {
  for (const auto& [name, run] : kEngineCommands)
    if (name == id) return run;
  return nullptr;
}

}  // namespace

const std::vector<std::string_view>& engineCommandIds() {
  static const std::vector<std::string_view> ids = [] {
    std::vector<std::string_view> out;
    for (const auto& entry : kEngineCommands) out.push_back(entry.first);
    return out;
  }();
  return ids;
}

bool isEngineCommand(std::string_view id) {
  return findRun(id) != nullptr;
}

std::string engineCommandsJson() {
  base::Json out = base::Json::array();
  for (std::string_view id : engineCommandIds()) out.push(id);
  return base::stringifyJson(out);
}

std::string runEngineCommand(Editor& editor, std::string_view id) {
  Run run = findRun(id);
  if (!run) return std::string(kUnknownCommand);
  run(editor);
  return "";
}

void CommandRuns::set(std::string_view idsJson) {
  ids_.clear();
  std::optional<base::Json> ids = base::parseJson(idsJson);
  if (!ids || !ids->isArray()) return;
  for (const base::Json& id : ids->asArray())
    if (id.isString()) ids_.insert(id.asString());
}

bool CommandRuns::has(std::string_view id) const {
  return ids_.find(id) != ids_.end() || isEngineCommand(id);
}

}  // namespace quorix::commands
