/*
 * Runs structure, arrange and panel commands by id against an editor harness and checks what they
 * leave in the document, the selection, the tool and the toast. A test builds a small document,
 * sets a selection where the scope matters, runs the command and reads the harness state back. A
 * command that finds nothing to do has to explain itself in a toast and leave the document as it
 * was. Positions are compared with a small tolerance because they come out of floating-point
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/engine_commands.h"
#include "editor/editor_fixtures.h"
#include "editor/hit_test.h"

namespace quorix::commands {
namespace {

using editor::Tool;
using editor::testing::atomAt;
using editor::testing::bondOf;
using editor::testing::documentOf;
using editor::testing::Harness;

// Replaces the whole selection. Bonds are left empty, so a command has to work out its molecules
// from the atoms given here.
void select(Harness& h, std::vector<std::string> atoms, std::vector<std::string> objects = {}) {
  auto s = std::make_shared<model::Selection>();
  s->atoms = std::move(atoms);
  s->objects = std::move(objects);
  h.store().setSelection(s);
}

std::string run(Harness& h, std::string_view id) {
  return runStructureCommand(h.editor, id);
}

// Without a toast this gives an empty string, so a missing notice shows up as a failed comparison
// and not as a bad dereference.
std::string toast(const Harness& h) {
  return h.state().toast ? h.state().toast->text : "";
}

TEST(StructureCommands, NoticesWhenThereIsNothingToDo) {
  struct Case {
    const char* name;
    std::string id;
    std::vector<std::string> selected;
    std::string notice;
  } cases[] = {
      {"align with one molecule", "arrange.left", {"a1"}, "Select two or more molecules or annotations to line them up."},
      {"distribute with two", "arrange.distributeX", {"a1", "a3"},
       "Select three or more molecules or annotations to space them out."},
      {"hide without explicit hydrogens", "structure.removeHydrogens", {}, "No explicit hydrogens to hide."},
  };
  for (const Case& c : cases) {
    // The bond joins a1 and a2, so the three atoms make two molecules. Selecting a1 therefore
    // covers one molecule, too few to align, and a1 with a3 covers two, too few to distribute. A
    // new harness for each case keeps an earlier toast from satisfying a later one.
    Harness h(Tool::Select, documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 200, 0)},
                                       {bondOf("b4", "a1", "a2")}));
    select(h, c.selected);
    model::DocumentPtr before = h.state().doc;
    EXPECT_EQ(run(h, c.id), "") << c.name;
    EXPECT_EQ(toast(h), c.notice) << c.name;
    // The pointers are compared, not the contents, so a command that commits an identical copy
    // fails too.
    EXPECT_EQ(h.state().doc, before) << c.name;
  }
  Harness empty;
  EXPECT_EQ(run(empty, "structure.bracket"), "");
  EXPECT_EQ(toast(empty), "Draw or select something to put in brackets.");
}

TEST(StructureCommands, BracketsEncloseTheScopeWithAMargin) {
  Harness h(Tool::Bond, documentOf({atomAt("a1", 10, 20), atomAt("a2", 110, 70)}, {bondOf("b3", "a1", "a2")}));
  // The bounds are measured before the command runs, because it adds an object and changes the
  // selection.
  auto bounds = editor::selectionBounds(h.doc(), *h.editor.currentScene(), model::Selection{{"a1", "a2"}, {"b3"}, {}});
  ASSERT_TRUE(bounds);
  run(h, "structure.bracket");
  ASSERT_EQ(h.selection().objects.size(), 1u);
  const auto* bracket = h.doc().objects.find(h.selection().objects[0])->as<model::BracketObject>();
  ASSERT_TRUE(bracket);
  EXPECT_NEAR(bracket->x, bounds->x - 12, 1e-9);
  EXPECT_NEAR(bracket->y, bounds->y - 12, 1e-9);
  // A margin of 12 on both sides makes the box 24 wider and 24 higher, while its corner moves by
  // 12.
  EXPECT_NEAR(bracket->w, bounds->w + 24, 1e-9);
  EXPECT_NEAR(bracket->h, bounds->h + 24, 1e-9);
  // The harness starts with the Bond tool, so this shows that the command switches tools, leaving
  // the new bracket selected and ready to move.
  EXPECT_EQ(h.state().tool, Tool::Select);
}

TEST(StructureCommands, RotateAndFlipTheScopeAboutItsCentre) {
  Harness h(Tool::Select, documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b3", "a1", "a2")}));
  // Two steps clockwise and one back leave a single step of 30°, which exercises both directions
  // in one result. The second atom starts 20 to the right of the centre and ends near (37.32, 10).
  run(h, "structure.rotateCW");
  run(h, "structure.rotateCW");
  run(h, "structure.rotateCCW");
  // 30° clockwise on screen (y down) about (20, 0).
  EXPECT_NEAR(h.doc().atoms.find("a2")->x, 20 + 20 * std::cos(M_PI / 6), 1e-9);
  EXPECT_NEAR(h.doc().atoms.find("a2")->y, 20 * std::sin(M_PI / 6), 1e-9);

  model::Bond wedge = bondOf("b3", "a1", "a2");
  wedge.stereo = model::BondStereo::Wedge;
  Harness f(Tool::Select, documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 10)}, {wedge}));
  // Mirroring the positions alone would draw the opposite stereocentre, so the wedge has to become
  // a hash to keep the molecule the same. The centre lies at x = 20, which sends a1 from 0 to 40.
  run(f, "structure.flipH");
  EXPECT_EQ(f.doc().bonds.find("b3")->stereo, model::BondStereo::Hash);
  EXPECT_NEAR(f.doc().atoms.find("a1")->x, 40, 1e-9);
}

TEST(StructureCommands, ExplicitHydrogensShownAndHidden) {
  Harness h(Tool::Select, documentOf({atomAt("a1", 0, 0)}, {}));
  run(h, "structure.addHydrogens");
  EXPECT_EQ(h.doc().atoms.size(), 5u);  // methane
  run(h, "structure.addHydrogens");
  EXPECT_EQ(toast(h), "No implicit hydrogens to show.");

  // Two carbons with their hydrogens; hiding with one carbon selected keeps the other's.
  Harness two(Tool::Select, documentOf({atomAt("a1", 0, 0), atomAt("a2", 200, 0)}, {}));
  run(two, "structure.addHydrogens");
  ASSERT_EQ(two.doc().atoms.size(), 10u);
  select(two, {"a1"});
  run(two, "structure.removeHydrogens");
  // Ten atoms less the four hydrogens of a1 leave six: both carbons and the hydrogens of a2.
  EXPECT_EQ(two.doc().atoms.size(), 6u);
  EXPECT_TRUE(two.doc().atoms.contains("a2"));
}

TEST(StructureCommands, HydrogenCommandsSayWhatStaysAndWhy) {
  // Ethane's first carbon with a plain hydrogen and one on a wedge.
  model::Bond wedged = bondOf("b5", "a1", "h1");
  wedged.stereo = model::BondStereo::Wedge;
  Harness h(Tool::Select, documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("h1", 0, 30, "H"),
                                      atomAt("h2", -30, 0, "H")},
                                     {bondOf("b4", "a1", "a2"), wedged, bondOf("b6", "a1", "h2")}));
  // Nothing is selected here, so the command considers both hydrogens. It removes h2 and keeps h1,
  // since dropping h1 would lose the stereo mark on its bond.
  run(h, "structure.removeHydrogens");
  EXPECT_EQ(toast(h), "Hid 1 hydrogen. 1 hydrogen stays drawn: its bond carries a wedge or hash.");
  EXPECT_TRUE(h.doc().atoms.contains("h1"));
  EXPECT_FALSE(h.doc().atoms.contains("h2"));
  model::DocumentPtr before = h.state().doc;
  // With just the wedged hydrogen left there is nothing to hide, so the notice changes its wording
  // and the document pointer stays the same.
  run(h, "structure.removeHydrogens");
  EXPECT_EQ(toast(h), "The hydrogen stays drawn: its bond carries a wedge or hash.");
  EXPECT_EQ(h.state().doc, before);
}

TEST(StructureCommands, PaletteAndShortcutsSheet) {
  Harness h;
  run(h, "help.shortcuts");
  EXPECT_TRUE(h.state().shortcutsOpen);
  // The sheet is still open at this point, and opening the palette has to close it.
  run(h, "insert.palette");
  EXPECT_TRUE(h.state().paletteOpen);
  EXPECT_FALSE(h.state().shortcutsOpen);
}

}  // namespace
}  // namespace quorix::commands
