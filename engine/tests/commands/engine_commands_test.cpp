/*
 * Runs engine commands by id against a small drawing and checks the editor state they leave
 * behind. Most tests are tables of CommandCase rows: runCases builds a new harness for each row,
 * lets prepare set the state, runs the command and hands the result to check. An empty string from
 * runCommand means success and any other text is the error. The last test covers CommandRuns,
 * which joins the engine's own commands with a list supplied by the page.
 */
#include "commands/engine_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_fixtures.h"

namespace quorix::commands {
namespace {

using editor::AppState;
using editor::Tool;
using editor::testing::Harness;
using model::Point;
using model::Selection;

// Two carbons a1 (0, 0) and a2 (40, 0) joined by b1, on a 1200 × 800 canvas
// with both panels open: the free area is 648 × 628 with its centre at (592, 374).
model::DocumentPtr drawing() {
  return editor::testing::documentOf(
      {editor::testing::atomAt("a1", 0, 0), editor::testing::atomAt("a2", 40, 0)},
      {editor::testing::bondOf("b1", "a1", "a2")});
}
const Point kFreeCentre{592, 374};
// Half of 1200 × 800. Zoom steps keep this point fixed, whereas the fit commands centre on
// kFreeCentre, the middle of the area the panels leave free.
const Point kCanvasCentre{600, 400};

// Sets the selection directly in the store, so a case does not depend on another command to
// prepare it.
void select(Harness& h, Selection selection) {
  h.store().setSelection(std::make_shared<const Selection>(std::move(selection)));
}
void setView(Harness& h, editor::View view) {
  h.store().setState([&](AppState& s) { s.view = view; });
}
void setPanels(Harness& h, bool left, bool right) {
  h.store().setState([&](AppState& s) {
    s.leftOpen = left;
    s.rightOpen = right;
  });
}

// Screen and document points pass through scaling and offsets, so a tiny rounding difference is
// allowed.
void expectNear(Point got, Point want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// Both functions receive the same harness, prepare before the command and check after it.
struct CommandCase {
  std::string name;
  std::string id;
  std::function<void(Harness&)> prepare;
  std::function<void(Harness&)> check;
};

void runCases(const std::vector<CommandCase>& cases) {
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness per case keeps changes to the tool, view or history from reaching the next
    // one. Cases start with the bond tool unless prepare changes it.
    Harness h(Tool::Bond, drawing());
    c.prepare(h);
    EXPECT_EQ(h.editor.runCommand(c.id), "");
    c.check(h);
  }
}

const auto nothing = [](Harness&) {};

TEST(RunCommand, UnknownOrPageCommandsAreRefused) {
  // The first three ids belong to the page and the last two match no command; they get the same
  // answer, and the tool stays as it was.
  for (const char* id : {"file.save", "view.toggleTheme", "help.shortcuts", "tool.lassoo", ""}) {
    Harness h(Tool::Bond, drawing());
    EXPECT_EQ(h.editor.runCommand(id), "Unknown command.") << id;
    EXPECT_EQ(h.state().tool, Tool::Bond);
    EXPECT_FALSE(h.state().shortcutsOpen);
  }
}

TEST(RunCommand, EditCommands) {
  // Makes one committed change, adding atom a3 and bond b2, so there is exactly one step to undo:
  // 3 atoms go back to 2.
  auto oneBondAdded = [](Harness& h) {
    h.store().commit(model::editDocument(h.state().doc, [](model::DocumentDraft& d) {
      d.putAtom(editor::testing::atomAt("a3", 80, 0));
      d.putBond(editor::testing::bondOf("b2", "a2", "a3"));
    }));
  };
  runCases({
      {"undo", "edit.undo", oneBondAdded,
       [](Harness& h) {
         EXPECT_EQ(h.doc().atoms.size(), 2u);
         EXPECT_EQ(h.state().future.size(), 1u);
       }},
      {"redo", "edit.redo",
       [&](Harness& h) {
         oneBondAdded(h);
         // Redo needs an undone step, so the change is made and then taken back.
         h.store().undo();
       },
       [](Harness& h) { EXPECT_EQ(h.doc().atoms.size(), 3u); }},
      {"delete the selection", "edit.delete",
       [](Harness& h) {
         // The three lists start with atoms, then bonds, so this selects just the bond b1.
         select(h, {{}, {"b1"}, {}});
       },
       [](Harness& h) { EXPECT_FALSE(h.doc().bonds.contains("b1")); }},
      {"delete the hovered atom", "edit.delete",
       [](Harness& h) {
         // Nothing is selected in this case, so delete falls back to what is under the pointer.
         h.store().setState([](AppState& s) {
           s.hover = editor::HitResult{editor::HitKind::Atom, "a2"};
         });
       },
       [](Harness& h) { EXPECT_FALSE(h.doc().atoms.contains("a2")); }},
      {"select all switches to the select tool and keeps the selection", "edit.selectAll", nothing,
       [](Harness& h) {
         // Switching tools must not clear the selection the same command has just made.
         EXPECT_EQ(h.state().tool, Tool::Select);
         EXPECT_EQ(h.selection(), (Selection{{"a1", "a2"}, {"b1"}, {}}));
       }},
      {"deselect", "edit.deselect",
       [](Harness& h) {
         select(h, {{"a1"}, {}, {}});
       },
       [](Harness& h) {
         EXPECT_TRUE(model::isSelectionEmpty(h.selection()));
         // Unlike select all, deselect leaves the current tool alone.
         EXPECT_EQ(h.state().tool, Tool::Bond);
       }},
  });
}

TEST(RunCommand, ZoomCommands) {
  // The view is x offset, y offset and zoom, with screen = document × zoom + offset. The canvas
  // centre therefore shows ((600 + 100) / 2, (400 - 50) / 2) = (350, 175), the point aboutCentre
  // expects to find there afterwards.
  const auto atZoom2 = [](Harness& h) { setView(h, {-100, 50, 2}); };
  // The document point at the canvas centre stays there.
  auto aboutCentre = [](double zoom) {
    // The zoom is captured by value because the returned check runs after aboutCentre has ended.
    return [zoom](Harness& h) {
      EXPECT_DOUBLE_EQ(h.state().view.zoom, zoom);
      expectNear(h.store().screenToDoc(kCanvasCentre), {350, 175}, "the centre's point");
    };
  };
  runCases({
      {"zoom in by 1.25", "view.zoomIn", atZoom2, aboutCentre(2.5)},
      {"zoom out by 0.8", "view.zoomOut", atZoom2, aboutCentre(1.6)},
      {"zoom to 100%", "view.zoom100", atZoom2, aboutCentre(1)},
      {"zoom in stops at 12", "view.zoomIn",
       [](Harness& h) {
         // A full step would give 11 × 1.25 = 13.75, so the result shows the limit of 12.
         setView(h, {0, 0, 11});
       },
       [](Harness& h) { EXPECT_DOUBLE_EQ(h.state().view.zoom, 12); }},
      {"fit: a small drawing at 1.6 in the free centre", "view.fit", nothing,
       [](Harness& h) {
         // The bond is just 40 long in a free width of 648, so the 1.6 is an upper limit and not
         // the zoom at which the drawing fills the space.
         EXPECT_DOUBLE_EQ(h.state().view.zoom, 1.6);
         // The bounds are an optional value, present here because the drawing has atoms; the empty
         // drawing below is checked by its origin instead.
         model::Rect b = *h.editor.currentScene()->bounds;
         expectNear(h.store().docToScreen({b.x + b.w / 2, b.y + b.h / 2}), kFreeCentre,
                    "the drawing's centre");
       }},
      {"fit: an empty drawing at 1 with the origin in the free centre", "view.fit",
       [](Harness& h) { h.store().loadDocument(model::newDocument(), std::nullopt, "Empty"); },
       [](Harness& h) {
         EXPECT_DOUBLE_EQ(h.state().view.zoom, 1);
         expectNear(h.store().docToScreen({0, 0}), kFreeCentre, "the origin");
       }},
      {"fit with the panels closed uses the whole width", "view.fit",
       [](Harness& h) { setPanels(h, false, false); },
       [](Harness& h) {
         // Closing the panels moves the horizontal centre from 592 to 600, half the canvas width,
         // while the vertical centre stays at 374.
         model::Rect b = *h.editor.currentScene()->bounds;
         expectNear(h.store().docToScreen({b.x + b.w / 2, b.y + b.h / 2}), {600, 374},
                    "the drawing's centre");
       }},
      {"fit the selection: one atom at 3, never further", "view.fitSelection",
       [](Harness& h) {
         select(h, {{"a2"}, {}, {}});
       },
       [](Harness& h) {
         // A single atom has almost no extent, so the selection's own limit of 3 applies, higher
         // than the 1.6 for the whole drawing. With no selection the command falls back to 1.6.
         EXPECT_DOUBLE_EQ(h.state().view.zoom, 3);
         expectNear(h.store().docToScreen({40, 0}), kFreeCentre, "the atom");
       }},
      {"fit the selection with nothing selected fits the drawing", "view.fitSelection", nothing,
       [](Harness& h) { EXPECT_DOUBLE_EQ(h.state().view.zoom, 1.6); }},
  });
}

TEST(RunCommand, PanelCommands) {
  auto panels = [](bool left, bool right) {
    return [left, right](Harness& h) {
      EXPECT_EQ(h.state().leftOpen, left);
      EXPECT_EQ(h.state().rightOpen, right);
    };
  };
  auto opened = [](bool left, bool right) {
    return [left, right](Harness& h) { setPanels(h, left, right); };
  };
  // The interface toggle closes whatever is open, even a single panel, and opens both only when
  // both are closed. It does not flip each side separately, which would swap the panels in the
  // mixed cases.
  runCases({
      {"toggle left", "view.toggleLeft", nothing, panels(false, true)},
      {"toggle right", "view.toggleRight", opened(false, true), panels(false, false)},
      {"interface: both open close both", "view.toggleUI", nothing, panels(false, false)},
      {"interface: the inspector alone closes", "view.toggleUI", opened(false, true),
       panels(false, false)},
      {"interface: the left panel alone closes", "view.toggleUI", opened(true, false),
       panels(false, false)},
      {"interface: both closed open both", "view.toggleUI", opened(false, false),
       panels(true, true)},
  });
}

TEST(RunCommand, ToolCommands) {
  // These 11 commands only choose a tool. The select, lasso and mechanism commands below also
  // change an option, which makes up the 14 tool commands.
  struct Row {
    const char* id;
    Tool tool;
  } plain[] = {
      {"tool.bond", Tool::Bond},   {"tool.chain", Tool::Chain},     {"tool.ring", Tool::Ring},
      {"tool.atom", Tool::Atom},   {"tool.charge", Tool::Charge},   {"tool.eraser", Tool::Eraser},
      {"tool.arrow", Tool::Arrow}, {"tool.orbital", Tool::Orbital}, {"tool.bracket", Tool::Bracket},
      {"tool.text", Tool::Text},   {"tool.hand", Tool::Hand}};
  for (const Row& row : plain) {
    // Starts from the select tool, which none of these rows chooses, so that a command without
    // effect would show.
    Harness h(Tool::Select, drawing());
    // A fragment waiting to be placed must be dropped when a tool is chosen, or the next click
    // could still belong to it.
    h.store().setState([](AppState& s) {
      s.placing = editor::Placing{std::make_shared<const model::Fragment>(), "Benzene"};
    });
    EXPECT_EQ(h.editor.runCommand(row.id), "") << row.id;
    EXPECT_EQ(h.state().tool, row.tool) << row.id;
    EXPECT_FALSE(h.state().placing) << row.id << " ends placing";
    EXPECT_EQ(h.state().options, editor::ToolOptions{}) << row.id << " keeps the options";
  }

  using editor::SelectMode;
  runCases({
      {"select: the marquee", "tool.select",
       [](Harness& h) {
         // Starts from the lasso so that the return to the marquee is a real change.
         h.store().setOptions([](editor::ToolOptions& o) { o.selectMode = SelectMode::Lasso; });
       },
       [](Harness& h) {
         EXPECT_EQ(h.state().tool, Tool::Select);
         EXPECT_EQ(h.state().options.selectMode, SelectMode::Marquee);
       }},
      {"lasso", "tool.lasso", nothing,
       [](Harness& h) {
         EXPECT_EQ(h.state().tool, Tool::Select);
         EXPECT_EQ(h.state().options.selectMode, SelectMode::Lasso);
       }},
      {"mechanism: curved arrows", "tool.mechanism", nothing,
       [](Harness& h) {
         // Mechanism is no tool of its own but the arrow tool with its kind set to curved.
         EXPECT_EQ(h.state().tool, Tool::Arrow);
         EXPECT_EQ(h.state().options.arrowKind, model::ArrowKind::Curved);
       }},
  });
}

TEST(CommandRuns, ThePagesListAndTheEnginesOwn) {
  CommandRuns runs;
  // The engine's commands are known before any list has been set.
  EXPECT_TRUE(runs.has("edit.undo"));
  EXPECT_FALSE(runs.has("file.save"));
  // The number 3 is not a string and is passed over without spoiling the ids around it.
  runs.set(R"(["file.save", 3, "arrange.left"])");
  EXPECT_TRUE(runs.has("file.save"));
  EXPECT_TRUE(runs.has("arrange.left"));
  EXPECT_TRUE(runs.has("tool.hand"));
  EXPECT_FALSE(runs.has("arrange.right"));
  // Text that does not parse counts as an empty list: the page's earlier ids are gone, while the
  // engine's remain.
  runs.set("not json");
  EXPECT_FALSE(runs.has("file.save")) << "a new list replaces the old one";
  EXPECT_TRUE(runs.has("view.fit"));
}

}  // namespace
}  // namespace quorix::commands
