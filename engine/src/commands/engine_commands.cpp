/*
 * Runs user commands by identifier against a CommandTarget. Two fixed tables pair identifiers with
 * functions: runEngineCommand searches one, runStructureCommand the other, and neither falls back
 * to its neighbour. The functions read the editor's state and change it through the store or the
 * controller; those that edit the structure build a new document from the current one and commit
 * it, over the selection or, with nothing selected, over the whole drawing. CommandRuns joins a
 * list of identifiers received as JSON with the engine's own to tell whether a command can run.
 */
#include "commands/engine_commands.h"

#include <array>
#include <functional>
#include <unordered_set>
#include <memory>
#include <utility>

#include "base/json.h"
#include "commands/command_target.h"
#include "editor/hit_test.h"
#include "model/annotation_edits.h"
#include "model/arrange.h"
#include "model/atom_edits.h"
#include "model/atom_graph.h"
#include "model/hydrogen_edits.h"
#include "model/geometry.h"
#include "scene/scene.h"

namespace quorix::commands {

using editor::Store;
using editor::Tool;

namespace {

// The largest zooms of the two fits.
constexpr double kFitMaxZoom = 1.6;
constexpr double kFitSelectionMaxZoom = 3;

void setTool(CommandTarget& e, Tool tool) {
  e.store().setTool(tool);
}

// The selection mode first, then the tool.
void selectWith(CommandTarget& e, editor::SelectMode mode) {
  e.store().setOptions([mode](editor::ToolOptions& o) { o.selectMode = mode; });
  setTool(e, Tool::Select);
}

// The point held still is the middle of the viewport in its own coordinates: a view of 800 by 600
// zooms about (400, 300). zoom is the zoom to reach, not a factor as in zoomBy.
void zoomAtCentre(Store& store, double zoom) {
  const editor::Viewport& v = store.state().viewport;
  store.zoomAt({v.w / 2, v.h / 2}, zoom);
}

void zoomToFit(CommandTarget& e) {
  // The limit matters for small drawings: one that would fit at zoom 4 stops at 1.6.
  e.fitDrawing(kFitMaxZoom);
}

// With nothing selected the whole drawing is fitted.
void zoomToSelection(CommandTarget& e) {
  const editor::AppState& s = e.state();
  // bounds stays unset in two cases, an empty selection and a selection for which selectionBounds
  // finds no extent. Both fall back to the whole drawing, with its lower zoom limit.
  std::optional<model::Rect> bounds;
  if (!model::isSelectionEmpty(*s.selection))
    bounds = editor::selectionBounds(*s.doc, *e.currentScene(), *s.selection);
  if (bounds)
    e.store().fitView(bounds, kFitSelectionMaxZoom);
  else
    zoomToFit(e);
}

// The arguments say which panels to flip, not whether they should end up open; a panel given false
// keeps its state.
void togglePanels(CommandTarget& e, bool left, bool right) {
  e.store().setState([&](editor::AppState& s) {
    if (left) s.leftOpen = !s.leftOpen;
    if (right) s.rightOpen = !s.rightOpen;
  });
}

// Either panel open closes both; both closed opens both.
void toggleInterface(CommandTarget& e) {
  e.store().setState([](editor::AppState& s) {
    bool open = !(s.leftOpen || s.rightOpen);
    s.leftOpen = open;
    s.rightOpen = open;
  });
}

// --- Structure commands over the scope: the selection, or everything ---------

model::Selection scopeOf(const editor::AppState& s) {
  if (!model::isSelectionEmpty(*s.selection)) return *s.selection;
  // The scope is a separate value, so writing every identifier into it leaves the user's selection
  // empty as it was. An empty drawing gives an empty scope, which the callers have to handle.
  model::Selection all;
  for (const auto& a : s.doc->atoms) all.atoms.push_back(a->id);
  for (const auto& b : s.doc->bonds) all.bonds.push_back(b->id);
  for (const auto& o : s.doc->objects) all.objects.push_back(o->id);
  return all;
}

void encloseInBrackets(CommandTarget& e) {
  const editor::AppState& s = e.state();
  std::optional<model::Rect> b = editor::selectionBounds(*s.doc, *e.currentScene(), scopeOf(s));
  if (!b) {
    e.store().showToast("Draw or select something to put in brackets.");
    return;
  }
  // The margin follows the bond length, so the bracket keeps its proportions in any style. With a
  // bond length of 40, m is 12, and bounds with x 100 and width 80 become x 88 and width 104.
  double m = 0.3 * s.doc->style.bondLength;
  model::ObjectAdded added = model::addBracket(
      s.doc, {b->x - m, b->y - m, b->w + 2 * m, b->h + 2 * m}, s.options.bracketStyle);
  // The tool changes before the commit, for the same reason as in edit.selectAll: switching
  // afterwards would lose the selection of the new bracket.
  e.store().setTool(Tool::Select);
  auto selection = std::make_shared<model::Selection>();
  selection->objects.push_back(added.id);
  e.store().commit(added.doc, selection);
}

// kind is the part of the identifier after "arrange.". The two distribute kinds are told apart
// here; the other six must be words that alignModeFromText knows.
void arrange(CommandTarget& e, std::string_view kind) {
  const editor::AppState& s = e.state();
  std::vector<model::ArrangeGroup> groups =
      model::arrangeGroups(*s.doc, scopeOf(s), scene::drawnBounds(*e.currentScene()));
  bool distribute = kind == "distributeX" || kind == "distributeY";
  // Groups are counted, not atoms, so one large molecule is not enough. Aligning needs a second
  // group to line up with; spacing needs a third, since two groups have a single gap and nothing
  // to even out.
  if (groups.size() < (distribute ? 3u : 2u)) {
    e.store().showToast(distribute
                            ? "Select three or more molecules or annotations to space them out."
                            : "Select two or more molecules or annotations to line them up.");
    return;
  }
  e.store().commit(distribute
                       ? model::distributeGroups(s.doc, groups,
                                                 kind == "distributeX" ? model::DistributeAxis::X
                                                                       : model::DistributeAxis::Y)
                       : model::alignGroups(s.doc, groups, model::alignModeFromText(kind)));
}

// map receives a point and the centre of the scope and returns the new place. It is applied to the
// scope's atoms and objects; bonds are not passed themselves. mirror has to agree with map, true
// for a flip and false for a rotation, because the function alone does not reveal whether it
// reverses handedness.
void transformScope(CommandTarget& e,
                    const std::function<model::Point(model::Point, model::Point)>& map,
                    bool mirror) {
  const editor::AppState& s = e.state();
  model::Selection scope = scopeOf(s);
  std::optional<model::Point> c = model::selectionCenter(*s.doc, scope);
  if (!c) return;
  // The centre is fixed before anything moves, so all points turn or flip about the same place.
  model::Point centre = *c;
  e.store().commit(model::transformSelection(
      s.doc, model::selectionAtoms(*s.doc, scope).ids(), scope.objects,
      [&](const model::Point& p) { return map(p, centre); }, mirror));
}

void rotateScope(CommandTarget& e, double degrees) {
  transformScope(
      e,
      [degrees](model::Point p, model::Point c) {
        return model::rotateAround(p, c, degrees * 3.14159265358979323846 / 180);
      },
      false);
}

void setExplicitHydrogens(CommandTarget& e, bool show) {
  const editor::AppState& s = e.state();
  model::IdList atoms = model::selectionAtoms(*s.doc, scopeOf(s)).ids();
  // Each command says what it leaves as it was, and why.
  auto tell = [&](const std::string& notice) {
    if (!notice.empty()) e.store().showToast(notice);
  };
  if (show) {
    model::HydrogensShown shown = model::showHydrogens(s.doc, atoms);
    // The same document pointer coming back means nothing changed, and then nothing is committed.
    // The comparison has to come before the commit, since s refers to the live state and its doc
    // may be replaced. The notice is shown in either case.
    if (shown.doc != s.doc) e.store().commit(shown.doc);
    tell(model::showHydrogensNotice(shown));
    return;
  }
  // Without a selection the scope already holds every atom, hydrogens included, so only a real
  // selection needs widening.
  if (!model::isSelectionEmpty(*s.selection)) {
    // The hydrogens bonded to the chosen atoms go with them (one pass).
    std::unordered_set<std::string> chosen(atoms.begin(), atoms.end());
    // chosen stays as it was while atoms grows, so an added hydrogen does not bring in its own
    // neighbours.
    for (const auto& b : s.doc->bonds) {
      // A hydrogen may be at either end of a bond, so each bond is tried both ways. With only the
      // carbon of a C-H bond chosen, the pass from carbon to hydrogen adds the hydrogen and the
      // reverse pass adds nothing.
      for (auto [from, to] : {std::pair{&b->a, &b->b}, std::pair{&b->b, &b->a}}) {
        const model::Atom* other = s.doc->atoms.find(*to);
        if (chosen.count(*from) && other && other->el == "H" && !chosen.count(*to)) {
          atoms.push_back(*to);
        }
      }
    }
  }
  model::HydrogensHidden hidden = model::hideHydrogens(s.doc, atoms);
  if (hidden.doc != s.doc) e.store().commit(hidden.doc);
  tell(model::hideHydrogensNotice(hidden));
}

using Run = void (*)(CommandTarget&);

// Registry order.
const std::array<std::pair<std::string_view, Run>, 27> kEngineCommands{{
    {"edit.undo", [](CommandTarget& e) { e.store().undo(); }},
    {"edit.redo", [](CommandTarget& e) { e.store().redo(); }},
    {"edit.delete", [](CommandTarget& e) { e.controller().deleteSelectionOrHover(); }},
    // The tool switches first so that the selection survives it.
    {"edit.selectAll",
     [](CommandTarget& e) {
       setTool(e, Tool::Select);
       e.store().setSelection(
           std::make_shared<const model::Selection>(editor::selectionOfAll(*e.state().doc)));
     }},
    {"edit.deselect", [](CommandTarget& e) { e.store().setSelection(model::emptySelection()); }},
    {"view.zoomIn", [](CommandTarget& e) { e.store().zoomBy(1.25); }},
    {"view.zoomOut", [](CommandTarget& e) { e.store().zoomBy(0.8); }},
    {"view.zoom100", [](CommandTarget& e) { zoomAtCentre(e.store(), 1); }},
    {"view.fit", zoomToFit},
    {"view.fitSelection", zoomToSelection},
    {"view.toggleLeft", [](CommandTarget& e) { togglePanels(e, true, false); }},
    {"view.toggleRight", [](CommandTarget& e) { togglePanels(e, false, true); }},
    {"view.toggleUI", toggleInterface},
    {"tool.select", [](CommandTarget& e) { selectWith(e, editor::SelectMode::Marquee); }},
    {"tool.lasso", [](CommandTarget& e) { selectWith(e, editor::SelectMode::Lasso); }},
    {"tool.bond", [](CommandTarget& e) { setTool(e, Tool::Bond); }},
    {"tool.chain", [](CommandTarget& e) { setTool(e, Tool::Chain); }},
    {"tool.ring", [](CommandTarget& e) { setTool(e, Tool::Ring); }},
    {"tool.atom", [](CommandTarget& e) { setTool(e, Tool::Atom); }},
    {"tool.charge", [](CommandTarget& e) { setTool(e, Tool::Charge); }},
    {"tool.eraser", [](CommandTarget& e) { setTool(e, Tool::Eraser); }},
    {"tool.arrow", [](CommandTarget& e) { setTool(e, Tool::Arrow); }},
    {"tool.mechanism",
     [](CommandTarget& e) {
       // Mechanism arrows use the ordinary arrow tool with the kind preset to Curved. The command
       // tool.arrow sets no kind and takes the one in the options.
       e.store().setOptions([](editor::ToolOptions& o) { o.arrowKind = model::ArrowKind::Curved; });
       setTool(e, Tool::Arrow);
     }},
    {"tool.orbital", [](CommandTarget& e) { setTool(e, Tool::Orbital); }},
    {"tool.bracket", [](CommandTarget& e) { setTool(e, Tool::Bracket); }},
    {"tool.text", [](CommandTarget& e) { setTool(e, Tool::Text); }},
    {"tool.hand", [](CommandTarget& e) { setTool(e, Tool::Hand); }},
}};

// Commands the page registers (they belong to its palette and sheets, or to
// the structure commands that share its runner), run by the engine.
const std::array<std::pair<std::string_view, Run>, 17> kStructureCommands{{
    {"insert.palette",
     [](CommandTarget& e) {
       // A drag in progress is dropped before the palette opens over it. The two flags then change
       // in one setState, so the shortcuts sheet closes in the same update.
       e.store().cancelGesture();
       e.store().setState([](editor::AppState& s) {
         s.paletteOpen = true;
         s.shortcutsOpen = false;
       });
     }},
    {"structure.bracket", encloseInBrackets},
    {"arrange.left", [](CommandTarget& e) { arrange(e, "left"); }},
    {"arrange.center", [](CommandTarget& e) { arrange(e, "center"); }},
    {"arrange.right", [](CommandTarget& e) { arrange(e, "right"); }},
    {"arrange.top", [](CommandTarget& e) { arrange(e, "top"); }},
    {"arrange.middle", [](CommandTarget& e) { arrange(e, "middle"); }},
    {"arrange.bottom", [](CommandTarget& e) { arrange(e, "bottom"); }},
    {"arrange.distributeX", [](CommandTarget& e) { arrange(e, "distributeX"); }},
    {"arrange.distributeY", [](CommandTarget& e) { arrange(e, "distributeY"); }},
    {"structure.flipH",
     [](CommandTarget& e) {
       // Mirrors about the vertical line through the centre: with c.x at 50, a point at x 30 goes
       // to 2 * 50 - 30 = 70. A second flip about the same centre brings it back.
       transformScope(e, [](model::Point p, model::Point c) { return model::Point{2 * c.x - p.x, p.y}; },
                      true);
     }},
    {"structure.flipV",
     [](CommandTarget& e) {
       // The same reflection about the horizontal line: with c.y at 50, y 20 goes to 80 and x
       // stays.
       transformScope(e, [](model::Point p, model::Point c) { return model::Point{p.x, 2 * c.y - p.y}; },
                      true);
     }},
    {"structure.rotateCW", [](CommandTarget& e) { rotateScope(e, 30); }},
    {"structure.rotateCCW", [](CommandTarget& e) { rotateScope(e, -30); }},
    {"structure.addHydrogens", [](CommandTarget& e) { setExplicitHydrogens(e, true); }},
    {"structure.removeHydrogens", [](CommandTarget& e) { setExplicitHydrogens(e, false); }},
    {"help.shortcuts",
     [](CommandTarget& e) {
       e.store().setState([](editor::AppState& s) { s.shortcutsOpen = !s.shortcutsOpen; });
     }},
}};

// Searches kEngineCommands only, so a structure command such as "structure.flipH" gives nullptr
// here and isEngineCommand answers false for it.
Run findRun(std::string_view id) {
  for (const auto& [name, run] : kEngineCommands)
    if (name == id) return run;
  return nullptr;
}

}  // namespace

const std::vector<std::string_view>& engineCommandIds() {
  // Built once, on the first call, in table order. The views point at the literals of the table,
  // so the list can be kept without copying its texts.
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

// An empty result means the command was found and called, not that it changed something: a command
// with nothing to act on also returns "".
std::string runEngineCommand(CommandTarget& editor, std::string_view id) {
  Run run = findRun(id);
  if (!run) return std::string(kUnknownCommand);
  run(editor);
  return "";
}

// These identifiers are not among the engine's own, so CommandRuns::has knows them only when the
// list given to set names them.
const std::vector<std::string_view>& structureCommandIds() {
  static const std::vector<std::string_view> ids = [] {
    std::vector<std::string_view> out;
    for (const auto& entry : kStructureCommands) out.push_back(entry.first);
    return out;
  }();
  return ids;
}

std::string runStructureCommand(CommandTarget& editor, std::string_view id) {
  for (const auto& [name, run] : kStructureCommands) {
    if (name != id) continue;
    run(editor);
    return "";
  }
  return std::string(kUnknownCommand);
}

// Each call replaces the earlier list. Clearing comes first, so text that does not parse or is not
// an array leaves the set empty instead of keeping old entries. Elements that are not strings are
// skipped: ["file.new", 3] stores one identifier.
void CommandRuns::set(std::string_view idsJson) {
  ids_.clear();
  std::optional<base::Json> ids = base::parseJson(idsJson);
  if (!ids || !ids->isArray()) return;
  for (const base::Json& id : ids->asArray())
    if (id.isString()) ids_.insert(id.asString());
}

// The engine's commands need not be in the list: after set("[]") the answer for "edit.undo" is
// still true.
bool CommandRuns::has(std::string_view id) const {
  return ids_.find(id) != ids_.end() || isEngineCommand(id);
}

}  // namespace quorix::commands
