/*
 * Sends synthetic key events into the editor's keyDown and checks both the returned KeyOutcome and
 * the state left behind. Small builders make the input and the expected outcome, and runCases
 * plays tables of KeyCase rows, each row on a new Harness holding the same small drawing. A row
 * sets up hover, selection or open panels before the key goes down, so the tables show which
 * reading of a key wins. Edits happen inside keyDown, while commands and clipboard actions come
 * back by name in the outcome. Tests that need state to carry over several keys build one Harness
 * themselves.
 */
#include "commands/key_cascade.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "editor/editor_fixtures.h"

namespace quorix::commands {

// Compares the four fields that make up an outcome, so a case fails when the key is consumed
// wrongly even if the right command comes back. It stands outside the unnamed namespace so that
// EXPECT_EQ can find it through argument-dependent lookup.
inline bool operator==(const KeyOutcome& a, const KeyOutcome& b) {
  return a.consume == b.consume && a.command == b.command && a.noteKeyboard == b.noteKeyboard &&
         a.clipboard == b.clipboard;
}
// gtest calls this when a comparison fails. Without it the report would show an outcome as raw
// bytes. The strings are quoted so that an empty command or clipboard action is still visible.
inline void PrintTo(const KeyOutcome& o, std::ostream* os) {
  *os << "{consume " << o.consume << ", command \"" << o.command << "\", noteKeyboard "
      << o.noteKeyboard << ", clipboard \"" << o.clipboard << "\"}";
}

namespace {

using editor::AppState;
using editor::HitKind;
using editor::HitResult;
using editor::Tool;
using editor::testing::Harness;
using model::Selection;

// --- Key events ----------------------------------------------------------------------

KeyInput key(std::string code, std::string value) {
  // The code names the physical key and the value is what that key types under the layout and
  // modifiers in question. The two must be given separately because they can disagree: Shift with
  // Digit2 types "@" on a US keyboard but "2" on AZERTY.
  KeyInput in;
  in.code = std::move(code);
  in.key = std::move(value);
  return in;
}
// The modifier helpers take the event by value and return the changed copy, so they nest, as in
// shift(meta(key("KeyZ", "Z"))). They set a flag and leave the typed value alone, so the caller
// has to pass the character that the modified key would type.
KeyInput shift(KeyInput in) {
  in.shift = true;
  return in;
}
KeyInput alt(KeyInput in) {
  in.alt = true;
  return in;
}
// The Command key, written ⌘ in the case names.
KeyInput meta(KeyInput in) {
  in.meta = true;
  return in;
}
// Control stands in for Command in some shortcuts, such as undo, but combined with Option it
// selects the distribute shortcuts instead.
KeyInput ctrl(KeyInput in) {
  in.ctrl = true;
  return in;
}
// Marks the event as coming from a text field, where plain keys, Escape and Backspace belong to
// the field, while some Command shortcuts such as save still run.
KeyInput inTextEntry(KeyInput in) {
  in.textEntry = true;
  return in;
}
// Marks the event as coming from the desktop window. Shortcuts that a plain browser keeps for
// itself, such as ⌘N and ⌘C, are answered only with this flag in the cases below.
KeyInput inDesktopShell(KeyInput in) {
  in.desktopShell = true;
  return in;
}
// The open update sheet is part of the input, unlike the palette and the shortcuts sheet, which
// the tests open through AppState.
KeyInput underUpdateSheet(KeyInput in) {
  in.updateSheetOpen = true;
  return in;
}

// --- Outcomes --------------------------------------------------------------------------

const KeyOutcome kIgnored{};
// The editor handled the key itself: the page should stop the default action, and there is no
// command or clipboard action left to run.
const KeyOutcome kConsumed{true, "", false, ""};
// Expects a command without the keyboard note, as for zoom and align keys. The zoom cases pass
// false for consume, so there the command id comes back although the key is not consumed.
KeyOutcome command(std::string id, bool consume = true) {
  return {consume, std::move(id), false, ""};
}
// Expects a command reached through ⌘ or Control. It differs from command() in noteKeyboard being
// true, so using the wrong helper makes the comparison fail even when the ids match.
KeyOutcome shortcut(std::string id) {
  return {true, std::move(id), true, ""};
}
// Expects a clipboard action, "copy", "cut" or "paste", in its own field with the command left
// empty.
KeyOutcome clipboard(std::string action) {
  return {true, "", false, std::move(action)};
}

// --- The drawing ---------------------------------------------------------------------------
// Two carbons a1 (0, 0) and a2 (40, 0) joined by b1, and the text object o1.

model::DocumentPtr drawing() {
  // The text sits away from the atoms and the bond, and it gives the Enter and Backspace cases an
  // object that is neither an atom nor a bond.
  model::TextObject text;
  text.x = 100;
  text.y = 100;
  text.text = "Hi";
  text.size = 14;
  // The arguments are atoms, bonds and objects, in that order. Having a1 at the origin lets the
  // nudge test compare its coordinates directly with the expected shift.
  return editor::testing::documentOf(
      {editor::testing::atomAt("a1", 0, 0), editor::testing::atomAt("a2", 40, 0)},
      {editor::testing::bondOf("b1", "a1", "a2")}, {model::DocObject{"o1", text}});
}

// The commands the page registers in these tests beside the engine's own.
constexpr const char* kPageCommands =
    R"(["file.new","file.save","file.saveAs","edit.duplicate","copy.smiles","copy.png","arrange.left",)"
    R"("arrange.distributeX","help.shortcuts","view.toggleTheme"])";

using Prepare = std::function<void(Harness&)>;
using Check = std::function<void(Harness&)>;

// Writes the hover straight into the state without a pointer event, so the id need not exist in
// the drawing. One case uses this to hover an atom "a9" that is not there.
void hover(Harness& h, HitKind kind, const std::string& id) {
  h.store().setState([&](AppState& s) { s.hover = HitResult{kind, id}; });
}
// A selection literal lists atoms, bonds and objects in that order, so {{"a1", "a2"}, {"b1"}, {}}
// takes the whole molecule and leaves the text out.
void select(Harness& h, Selection selection) {
  h.store().setSelection(std::make_shared<const Selection>(std::move(selection)));
}
// Replaces the list that runCases registered, which works because a case's prepare step runs after
// that registration. A command missing from the list has nothing to run it, and its shortcut is
// then ignored.
void onlyPageCommands(Harness& h, const char* json) {
  h.editor.setRegisteredCommands(json);
}

// With a1 hovered, letters and digits act on the atom; the same keys with nothing hovered pick
// tools or do nothing.
const Prepare overA1 = [](Harness& h) { hover(h, HitKind::Atom, "a1"); };
const Prepare overB1 = [](Harness& h) { hover(h, HitKind::Bond, "b1"); };
const Prepare nothing = [](Harness&) {};
// Leaves o1 unselected, so a deletion can be seen to spare what was not selected.
const Prepare bothSelected = [](Harness& h) { select(h, {{"a1", "a2"}, {"b1"}, {}}); };

// The bond added last.
const model::Bond& lastBond(Harness& h) {
  // Needs at least one bond, since the pointer is dereferenced without a test. The callers first
  // assert that the drawing has two bonds.
  const model::Bond* last = nullptr;
  for (const auto& bond : h.doc().bonds) last = bond.get();
  return *last;
}

std::string elementOf(Harness& h, const std::string& id) {
  return editor::testing::atomOf(h.doc(), id).el;
}

// One row of a table: the starting state, the single key pressed, the outcome expected from
// keyDown and a check of the state afterwards.
struct KeyCase {
  std::string name;
  // The tool active before the key. Cases often start from Bond where the key should lead to
  // Select, or the other way round, so that a tool change can be told from no change.
  Tool tool;
  Prepare prepare;
  KeyInput input;
  KeyOutcome want;
  // Runs after the outcome is compared, even when that comparison failed, because EXPECT_EQ does
  // not stop the case.
  Check check;
};

void runCases(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    // Adds the case name to failures inside this iteration, including those raised in prepare and
    // check lambdas, whose own lines are shared between many cases.
    SCOPED_TRACE(c.name);
    // A new harness per row keeps edits, undo history and tool options from leaking into the next
    // row, so rows can be reordered or removed freely.
    Harness h(c.tool, drawing());
    h.editor.setRegisteredCommands(kPageCommands);
    // Must come after the registration above and before the key: some prepare steps replace the
    // command list, and others leave a gesture open for the key to cancel.
    c.prepare(h);
    EXPECT_EQ(h.editor.keyDown(c.input), c.want);
    c.check(h);
  }
}

// The drawing, the selection and the tool as they were prepared.
Check unchanged(Tool tool) {
  // The tool is captured by value because the returned check outlives this call. An empty undo
  // history is the broadest test here, as it also catches an edit that happens to leave two atoms
  // and a carbon at a1.
  return [tool](Harness& h) {
    EXPECT_EQ(h.doc().atoms.size(), 2u);
    EXPECT_EQ(elementOf(h, "a1"), "C");
    EXPECT_TRUE(h.state().past.empty());
    EXPECT_EQ(h.state().tool, tool);
  };
}

// The same key has different meanings depending on what is hovered: 2 grows a double bond from an
// atom, makes a hovered bond double, and otherwise picks the bond tool with double bonds. Case
// matters for elements, so n gives N and Shift+N gives Na. With no usable target, h still finds
// the hand tool while n is ignored.
TEST(KeyCascade, KeysOverTheHoveredAtomOrBond) {
  // The element is captured by value since the check runs long after this factory has returned.
  auto element = [](std::string want) {
    return [want](Harness& h) {
      EXPECT_EQ(elementOf(h, "a1"), want);
      EXPECT_EQ(h.state().past.size(), 1u) << "one undo entry";
    };
  };
  auto charge = [](int want) {
    return [want](Harness& h) { EXPECT_EQ(editor::testing::atomOf(h.doc(), "a1").charge, want); };
  };
  // A bond of the order grown from a1 to a new third atom.
  auto grown = [](int order) {
    return [order](Harness& h) {
      // The counts are asserted, not merely expected, because lastBond below relies on them; a
      // failed assertion leaves only this lambda.
      ASSERT_EQ(h.doc().atoms.size(), 3u);
      ASSERT_EQ(h.doc().bonds.size(), 2u);
      const model::Bond& bond = lastBond(h);
      // The new bond must start at the hovered atom, which also tells it apart from b1 having been
      // changed.
      EXPECT_EQ(bond.a, "a1");
      EXPECT_EQ(bond.order, order);
    };
  };
  auto bondOrder = [](int want) {
    return [want](Harness& h) {
      EXPECT_EQ(h.doc().bonds.find("b1")->order, want);
      // Two atoms and the Select tool show that the digit changed the bond in place, without
      // growing anything or also picking the bond tool.
      EXPECT_EQ(h.doc().atoms.size(), 2u);
      EXPECT_EQ(h.state().tool, Tool::Select);
    };
  };
  auto bondTool = [](int order) {
    return [order](Harness& h) {
      EXPECT_EQ(h.state().tool, Tool::Bond);
      // The extra parentheses keep the preprocessor from splitting the braced BondOption at its
      // comma into separate macro arguments.
      EXPECT_EQ(h.state().options.bond, (editor::BondOption{order, model::BondStereo::None}));
      EXPECT_EQ(h.doc().bonds.size(), 1u);
      EXPECT_TRUE(h.state().past.empty());
    };
  };
  runCases({
      {"n over a carbon makes it nitrogen", Tool::Select, overA1, key("KeyN", "n"), kConsumed,
       element("N")},
      {"N over a carbon makes it sodium", Tool::Select, overA1, shift(key("KeyN", "N")), kConsumed,
       element("Na")},
      {"l over a carbon makes it chlorine", Tool::Select, overA1, key("KeyL", "l"), kConsumed,
       element("Cl")},
      {"h over a carbon makes it hydrogen", Tool::Select, overA1, key("KeyH", "h"), kConsumed,
       element("H")},
      {"M over a carbon makes it magnesium", Tool::Bond, overA1, shift(key("KeyM", "M")), kConsumed,
       element("Mg")},
      {"h away from atoms picks the hand tool", Tool::Bond, nothing, key("KeyH", "h"), kConsumed,
       [](Harness& h) {
         EXPECT_EQ(h.state().tool, Tool::Hand);
         EXPECT_EQ(elementOf(h, "a1"), "C");
       }},
      {"n away from atoms does nothing", Tool::Bond, nothing, key("KeyN", "n"), kIgnored,
       unchanged(Tool::Bond)},
      {"n over a bond does nothing", Tool::Bond, overB1, key("KeyN", "n"), kIgnored,
       unchanged(Tool::Bond)},
      {"a hovered atom that is gone counts as none", Tool::Bond,
       [](Harness& h) { hover(h, HitKind::Atom, "a9"); }, key("KeyN", "n"), kIgnored,
       unchanged(Tool::Bond)},
      {"+ over an atom raises its charge", Tool::Bond, overA1, shift(key("Equal", "+")), kConsumed,
       charge(1)},
      {"= over an atom raises its charge", Tool::Bond, overA1, key("Equal", "="), kConsumed,
       charge(1)},
      {"- over an atom lowers its charge", Tool::Bond, overA1, key("Minus", "-"), kConsumed,
       charge(-1)},
      {"the minus sign over an atom lowers its charge", Tool::Bond, overA1, key("Minus", "\u2212"),
       kConsumed, charge(-1)},
      {"_ over an atom lowers its charge", Tool::Bond, overA1, shift(key("Minus", "_")), kConsumed,
       charge(-1)},
      {"2 over an atom grows a double bond", Tool::Select, overA1, key("Digit2", "2"), kConsumed,
       grown(2)},
      {"2 over a bond makes it double", Tool::Select, overB1, key("Digit2", "2"), kConsumed,
       bondOrder(2)},
      {"2 elsewhere picks the bond tool with double bonds", Tool::Select, nothing,
       key("Digit2", "2"), kConsumed, bondTool(2)},
      {"3 with the bond tool active keeps it and sets triple bonds", Tool::Bond, nothing,
       key("Digit3", "3"), kConsumed, bondTool(3)},
  });
}

// Whether Shift with a digit key zooms depends on the character typed, not on the physical key
// alone. Shift+Digit1 typing "!" fits the drawing even over an atom, while the same key typing "1"
// grows a single bond there. Without Shift, AZERTY types "&" on that key, which is neither a digit
// nor a zoom key, so it is ignored.
TEST(KeyCascade, ShiftWithDigitsZoomsOnlyWhenTheKeyTypesNoDigit) {
  auto grown = [](int order) {
    return [order](Harness& h) {
      ASSERT_EQ(h.doc().bonds.size(), 2u);
      EXPECT_EQ(lastBond(h).order, order);
    };
  };
  auto bondOrder = [](int want) {
    return [want](Harness& h) { EXPECT_EQ(h.doc().bonds.find("b1")->order, want); };
  };
  runCases({
      // United States layout: Shift+1 types "!", Shift+2 "@", Shift+0 ")".
      {"US Shift+1 over an atom fits the drawing", Tool::Bond, overA1, shift(key("Digit1", "!")),
       command("view.fit", false), unchanged(Tool::Bond)},
      {"US Shift+2 fits the selection", Tool::Bond, nothing, shift(key("Digit2", "@")),
       command("view.fitSelection", false), unchanged(Tool::Bond)},
      {"US Shift+0 zooms to 100%", Tool::Bond, nothing, shift(key("Digit0", ")")),
       command("view.zoom100", false), unchanged(Tool::Bond)},
      {"US Shift+3 is no zoom key", Tool::Bond, nothing, shift(key("Digit3", "#")), kIgnored,
       unchanged(Tool::Bond)},
      // French AZERTY: the digits need Shift.
      {"AZERTY Shift+1 over an atom grows a single bond", Tool::Select, overA1,
       shift(key("Digit1", "1")), kConsumed, grown(1)},
      {"AZERTY Shift+2 over an atom grows a double bond", Tool::Select, overA1,
       shift(key("Digit2", "2")), kConsumed, grown(2)},
      {"AZERTY Shift+3 over a bond makes it triple", Tool::Select, overB1,
       shift(key("Digit3", "3")), kConsumed, bondOrder(3)},
      {"AZERTY Shift+2 elsewhere picks double bonds", Tool::Select, nothing,
       shift(key("Digit2", "2")), kConsumed,
       [](Harness& h) {
         EXPECT_EQ(h.state().tool, Tool::Bond);
         EXPECT_EQ(h.state().options.bond.order, 2);
       }},
      {"AZERTY Shift+0 types 0: no zoom and no bond", Tool::Select, nothing,
       shift(key("Digit0", "0")), kIgnored, unchanged(Tool::Select)},
      {"AZERTY 1 without Shift types & and does nothing", Tool::Select, overA1, key("Digit1", "&"),
       kIgnored, unchanged(Tool::Select)},
  });
}

// One Escape cancels one thing. The first four rows combine something open with a selection of a1,
// and the surviving selection shows that the key went no further. Only when nothing is open does
// it empty the selection, and after that return to Select. It is consumed even with nothing left
// to cancel.
TEST(KeyCascade, EscapeTakesTheFirstThingToCancel) {
  const Prepare sheetOpen = [](Harness& h) {
    select(h, {{"a1"}, {}, {}});
    h.store().setState([](AppState& s) { s.shortcutsOpen = true; });
  };
  // The edited atom a2 differs from the selected a1, so the selection check cannot pass merely
  // because the editor's atom was selected.
  const Prepare editing = [](Harness& h) {
    select(h, {{"a1"}, {}, {}});
    h.store().setState([](AppState& s) {
      s.editing = editor::EditingState{editor::EditingState::Kind::Atom, "a2", "C", false};
    });
  };
  // The fragment is empty because only the presence of a placing matters to Escape, not what would
  // be placed.
  const Prepare placing = [](Harness& h) {
    select(h, {{"a1"}, {}, {}});
    h.store().setState([](AppState& s) {
      s.placing = editor::Placing{std::make_shared<const model::Fragment>(), "Benzene"};
    });
  };
  const Prepare dragging = [](Harness& h) {
    select(h, {{"a1"}, {}, {}});
    // There is no up event, so the gesture is still open when Escape arrives. The press at (200,
    // 200) is on empty canvas and draws a bond with two new atoms, which makes four with a1 and
    // a2.
    h.run({editor::testing::down(200, 200), editor::testing::move(240, 200)});
    // These assertions guard the setup: without an open gesture the case would only be testing
    // Escape on a selection.
    ASSERT_TRUE(h.editor.isGestureActive());
    ASSERT_EQ(h.doc().atoms.size(), 4u) << "the bond being drawn";
  };
  const Prepare selected = [](Harness& h) { select(h, {{"a1"}, {}, {}}); };
  auto selectionKept = [](Harness& h) {
    EXPECT_EQ(h.selection().atoms, std::vector<std::string>{"a1"});
  };
  runCases({
      {"the shortcuts sheet closes first", Tool::Bond, sheetOpen, key("Escape", "Escape"),
       kConsumed,
       [&](Harness& h) {
         EXPECT_FALSE(h.state().shortcutsOpen);
         selectionKept(h);
       }},
      {"then the inline editor, the selection kept", Tool::Bond, editing, key("Escape", "Escape"),
       kConsumed,
       [&](Harness& h) {
         selectionKept(h);
         EXPECT_EQ(h.state().tool, Tool::Bond);
       }},
      {"then placing, for the select tool", Tool::Bond, placing, key("Escape", "Escape"), kConsumed,
       [&](Harness& h) {
         EXPECT_FALSE(h.state().placing);
         EXPECT_EQ(h.state().tool, Tool::Select);
         selectionKept(h);
       }},
      {"then the open gesture", Tool::Bond, dragging, key("Escape", "Escape"), kConsumed,
       [&](Harness& h) {
         EXPECT_FALSE(h.editor.isGestureActive());
         // The two atoms of the unfinished bond are gone again and no undo entry remains, so a
         // cancelled gesture leaves no trace in the history.
         EXPECT_EQ(h.doc().atoms.size(), 2u);
         EXPECT_TRUE(h.state().past.empty());
         selectionKept(h);
         EXPECT_EQ(h.state().tool, Tool::Bond);
       }},
      {"then the selection", Tool::Bond, selected, key("Escape", "Escape"), kConsumed,
       [](Harness& h) {
         EXPECT_TRUE(model::isSelectionEmpty(h.selection()));
         EXPECT_EQ(h.state().tool, Tool::Bond);
       }},
      {"then back to the select tool", Tool::Bond, nothing, key("Escape", "Escape"), kConsumed,
       [](Harness& h) { EXPECT_EQ(h.state().tool, Tool::Select); }},
      {"with nothing to cancel it is still consumed", Tool::Select, nothing,
       key("Escape", "Escape"), kConsumed, unchanged(Tool::Select)},
  });
}

// Follows one editor through three presses, which the single-key table cannot do. The sheet
// closes, then the selection empties with the bond tool still active, and only the third press
// changes the tool to Select.
TEST(KeyCascade, EscapeTwiceClosesTheSheetThenEmptiesTheSelection) {
  Harness h(Tool::Bond, drawing());
  select(h, {{"a1"}, {}, {}});
  h.store().setState([](AppState& s) { s.shortcutsOpen = true; });
  h.editor.keyDown(key("Escape", "Escape"));
  EXPECT_FALSE(h.state().shortcutsOpen);
  EXPECT_FALSE(model::isSelectionEmpty(h.selection()));
  h.editor.keyDown(key("Escape", "Escape"));
  EXPECT_TRUE(model::isSelectionEmpty(h.selection()));
  EXPECT_EQ(h.state().tool, Tool::Bond);
  h.editor.keyDown(key("Escape", "Escape"));
  EXPECT_EQ(h.state().tool, Tool::Select);
}

// Arrow steps are fixed on screen and divided by the zoom to get drawing units: at zoom 2 one
// pixel is 1 / 2 = 0.5 units, and with Shift ten pixels are 10 / 2 = 5. Values of y grow
// downwards, so ArrowUp gives -0.5.
TEST(KeyCascade, ArrowsNudgeByScreenPixels) {
  const Prepare atZoom2 = [](Harness& h) {
    select(h, {{"a1", "a2"}, {"b1"}, {}});
    h.store().setState([](AppState& s) { s.view = editor::View{0, 0, 2}; });
  };
  auto movedBy = [](double dx, double dy) {
    return [dx, dy](Harness& h) {
      EXPECT_DOUBLE_EQ(editor::testing::atomOf(h.doc(), "a1").x, dx);
      EXPECT_DOUBLE_EQ(editor::testing::atomOf(h.doc(), "a1").y, dy);
      // a2 started at x = 40, so its shift is added to that. Checking both atoms shows that the
      // selection moved as a whole, under a single undo entry.
      EXPECT_DOUBLE_EQ(editor::testing::atomOf(h.doc(), "a2").x, 40 + dx);
      EXPECT_EQ(h.state().past.size(), 1u);
    };
  };
  runCases({
      {"ArrowRight at zoom 2 moves 0.5 units", Tool::Select, atZoom2,
       key("ArrowRight", "ArrowRight"), kConsumed, movedBy(0.5, 0)},
      {"Shift+ArrowRight at zoom 2 moves 5 units", Tool::Select, atZoom2,
       shift(key("ArrowRight", "ArrowRight")), kConsumed, movedBy(5, 0)},
      {"ArrowLeft", Tool::Select, atZoom2, key("ArrowLeft", "ArrowLeft"), kConsumed,
       movedBy(-0.5, 0)},
      {"ArrowUp moves up", Tool::Select, atZoom2, key("ArrowUp", "ArrowUp"), kConsumed,
       movedBy(0, -0.5)},
      {"ArrowDown moves down", Tool::Select, atZoom2, key("ArrowDown", "ArrowDown"), kConsumed,
       movedBy(0, 0.5)},
      {"with nothing selected the arrow is left to the page", Tool::Select, nothing,
       key("ArrowRight", "ArrowRight"), kIgnored, unchanged(Tool::Select)},
  });
}

// Option alone aligns and Control with Option distributes; A has an align meaning but no
// distribute one, so ⌃⌥A is ignored, and adding Shift rules out align too. Option with B is also
// ignored, so a modified letter does not fall through to the plain tool keys.
TEST(KeyCascade, OptionShortcutsAlignAndDistribute) {
  // Registers a list without arrange.left, so the key must be left unconsumed and not be swallowed
  // for a command that cannot run.
  const Prepare noArrange = [](Harness& h) { onlyPageCommands(h, R"(["file.save"])"); };
  const Prepare paletteOpen = [](Harness& h) {
    h.store().setState([](AppState& s) { s.paletteOpen = true; });
  };
  runCases({
      {"⌥A aligns left", Tool::Select, bothSelected, alt(key("KeyA", "\u00E5")),
       command("arrange.left"), unchanged(Tool::Select)},
      {"⌥A without a run for align left is not consumed", Tool::Select, noArrange,
       alt(key("KeyA", "\u00E5")), kIgnored, unchanged(Tool::Select)},
      {"⌥A in a text field types its character", Tool::Select, nothing,
       inTextEntry(alt(key("KeyA", "\u00E5"))), kIgnored, unchanged(Tool::Select)},
      {"⌥A with the palette open is the palette's", Tool::Select, paletteOpen,
       alt(key("KeyA", "\u00E5")), kIgnored, unchanged(Tool::Select)},
      {"⌃⌥H distributes horizontally", Tool::Select, nothing, ctrl(alt(key("KeyH", "h"))),
       command("arrange.distributeX"), unchanged(Tool::Select)},
      {"⌃⌥A does nothing", Tool::Select, nothing, ctrl(alt(key("KeyA", "a"))), kIgnored,
       unchanged(Tool::Select)},
      {"⌥⇧A is no align key", Tool::Select, nothing, shift(alt(key("KeyA", "\u00C5"))), kIgnored,
       unchanged(Tool::Select)},
      {"Option with a tool letter picks no tool", Tool::Select, nothing, alt(key("KeyB", "b")),
       kIgnored, unchanged(Tool::Select)},
  });
}

TEST(KeyCascade, CommandShortcuts) {
  const Prepare noSave = [](Harness& h) { onlyPageCommands(h, R"(["arrange.left"])"); };
  runCases({
      {"⌘Z undoes", Tool::Bond, nothing, meta(key("KeyZ", "z")), shortcut("edit.undo"),
       unchanged(Tool::Bond)},
      {"Control+Z undoes too", Tool::Bond, nothing, ctrl(key("KeyZ", "z")), shortcut("edit.undo"),
       unchanged(Tool::Bond)},
      {"⇧⌘Z redoes", Tool::Bond, nothing, shift(meta(key("KeyZ", "Z"))), shortcut("edit.redo"),
       unchanged(Tool::Bond)},
      {"⌘S saves", Tool::Bond, nothing, meta(key("KeyS", "s")), shortcut("file.save"),
       unchanged(Tool::Bond)},
      {"⌥⌘1 toggles the left panel", Tool::Bond, nothing, alt(meta(key("Digit1", "\u00A1"))),
       shortcut("view.toggleLeft"), unchanged(Tool::Bond)},
      {"⌘Z in a text field undoes the field's typing", Tool::Bond, nothing,
       inTextEntry(meta(key("KeyZ", "z"))), kIgnored, unchanged(Tool::Bond)},
      {"⌘A in a text field selects the field's text", Tool::Bond, nothing,
       inTextEntry(meta(key("KeyA", "a"))), kIgnored, unchanged(Tool::Bond)},
      {"⌥⌘C in a text field is the field's", Tool::Bond, nothing,
       inTextEntry(alt(meta(key("KeyC", "c")))), kIgnored, unchanged(Tool::Bond)},
      {"⌘S in a text field still saves", Tool::Bond, nothing, inTextEntry(meta(key("KeyS", "s"))),
       shortcut("file.save"), unchanged(Tool::Bond)},
      {"⌘S without a run for save is left alone", Tool::Bond, noSave, meta(key("KeyS", "s")),
       kIgnored, unchanged(Tool::Bond)},
      {"⌘N in a plain browser is left to the browser", Tool::Bond, nothing, meta(key("KeyN", "n")),
       kIgnored, unchanged(Tool::Bond)},
      {"Control+N in the desktop window starts a new document, as its menu shows", Tool::Bond,
       nothing, inDesktopShell(ctrl(key("KeyN", "n"))), shortcut("file.new"),
       unchanged(Tool::Bond)},
      {"⌘N in the desktop window too", Tool::Bond, nothing, inDesktopShell(meta(key("KeyN", "n"))),
       shortcut("file.new"), unchanged(Tool::Bond)},
      {"Control+N from a text field of the desktop window still runs", Tool::Bond, nothing,
       inDesktopShell(inTextEntry(ctrl(key("KeyN", "n")))), shortcut("file.new"),
       unchanged(Tool::Bond)},
      {"Control+Shift+N is no shortcut", Tool::Bond, nothing,
       inDesktopShell(shift(ctrl(key("KeyN", "N")))), kIgnored, unchanged(Tool::Bond)},

      {"⌘/ opens the shortcuts sheet through its command", Tool::Bond, nothing,
       meta(key("Slash", "/")), shortcut("help.shortcuts"),
       [](Harness& h) { EXPECT_FALSE(h.state().shortcutsOpen); }},
      {"⌘ with a letter over an atom edits nothing", Tool::Bond, overA1, meta(key("KeyN", "n")),
       kIgnored, unchanged(Tool::Bond)},
  });
}

// In the desktop window plain ⌘C, ⌘X and ⌘V return a clipboard action, whereas ⇧⌘C is an ordinary
// command shortcut. In a plain browser ⌘C must stay unconsumed, since consuming it would keep the
// browser's own copy event from firing.
TEST(KeyCascade, ClipboardKeysOfTheDesktopShell) {
  runCases({
      {"⌘C copies", Tool::Select, bothSelected, inDesktopShell(meta(key("KeyC", "c"))),
       clipboard("copy"), unchanged(Tool::Select)},
      {"⌘X cuts", Tool::Select, bothSelected, inDesktopShell(meta(key("KeyX", "x"))),
       clipboard("cut"), unchanged(Tool::Select)},
      {"⌘V pastes", Tool::Select, nothing, inDesktopShell(meta(key("KeyV", "v"))),
       clipboard("paste"), unchanged(Tool::Select)},
      {"⇧⌘C is Copy as PNG", Tool::Select, nothing, inDesktopShell(shift(meta(key("KeyC", "C")))),
       shortcut("copy.png"), unchanged(Tool::Select)},
      {"⌘C in a text field is the field's", Tool::Select, nothing,
       inDesktopShell(inTextEntry(meta(key("KeyC", "c")))), kIgnored, unchanged(Tool::Select)},
      {"in a plain browser ⌘C is left to the copy event", Tool::Select, bothSelected,
       meta(key("KeyC", "c")), kIgnored, unchanged(Tool::Select)},
  });
}

TEST(KeyCascade, TextEntriesThePaletteAndTheUpdateSheetKeepTheirKeys) {
  const Prepare paletteOpen = [](Harness& h) {
    // The hovered atom would turn into nitrogen on n, so an unchanged carbon shows that the open
    // palette kept the key.
    hover(h, HitKind::Atom, "a1");
    h.store().setState([](AppState& s) { s.paletteOpen = true; });
  };
  // a1 is both selected and hovered so that a key slipping past the field or the sheet would show:
  // Escape would clear the selection, Backspace would delete the atom and n would change its
  // element.
  const Prepare selectedAndOver = [](Harness& h) {
    select(h, {{"a1"}, {}, {}});
    hover(h, HitKind::Atom, "a1");
  };
  auto selectionKept = [](Harness& h) {
    EXPECT_EQ(h.selection().atoms, std::vector<std::string>{"a1"});
    EXPECT_EQ(elementOf(h, "a1"), "C");
    EXPECT_EQ(h.state().tool, Tool::Bond);
  };
  runCases({
      {"n over an atom types into the field", Tool::Bond, overA1, inTextEntry(key("KeyN", "n")),
       kIgnored, unchanged(Tool::Bond)},
      {"Escape in a field is the field's", Tool::Bond, selectedAndOver,
       inTextEntry(key("Escape", "Escape")), kIgnored, selectionKept},
      {"Backspace in a field deletes typing only", Tool::Bond, selectedAndOver,
       inTextEntry(key("Backspace", "Backspace")), kIgnored, selectionKept},
      {"Space in a field types a space", Tool::Bond, nothing, inTextEntry(key("Space", " ")),
       kIgnored, [](Harness& h) { EXPECT_FALSE(h.editor.panKey()); }},
      {"n with the palette open is the palette's", Tool::Bond, paletteOpen, key("KeyN", "n"),
       kIgnored, unchanged(Tool::Bond)},
      {"the update sheet takes Escape", Tool::Bond, selectedAndOver,
       underUpdateSheet(key("Escape", "Escape")), kIgnored, selectionKept},
      {"the update sheet takes ⌘Z", Tool::Bond, nothing, underUpdateSheet(meta(key("KeyZ", "z"))),
       kIgnored, unchanged(Tool::Bond)},
      {"the update sheet takes element keys", Tool::Bond, selectedAndOver,
       underUpdateSheet(key("KeyN", "n")), kIgnored, selectionKept},
      {"the update sheet takes ⌥A", Tool::Bond, selectedAndOver,
       underUpdateSheet(alt(key("KeyA", "\u00E5"))), kIgnored, selectionKept},
  });
}

// Delete and Backspace act on the selection or, with none, on the hovered item. Enter prefers the
// hovered atom over the selection, and otherwise needs exactly one selected atom or text; a bond
// or several atoms give it nothing to edit, and it is then not consumed.
TEST(KeyCascade, DeleteAndEnter) {
  const Prepare textSelected = [](Harness& h) { select(h, {{}, {}, {"o1"}}); };
  const Prepare bondSelected = [](Harness& h) { select(h, {{}, {"b1"}, {}}); };
  const Prepare atomSelected = [](Harness& h) { select(h, {{"a2"}, {}, {}}); };
  using Kind = editor::EditingState::Kind;
  // The inline editor of that atom or text is open, and nothing else changed.
  auto editorOpen = [](Kind kind, std::string id) {
    return [kind, id](Harness& h) {
      // Asserted because the next lines dereference the editing state.
      ASSERT_TRUE(h.state().editing) << "no editor opened";
      EXPECT_EQ(h.state().editing->kind, kind);
      EXPECT_EQ(h.state().editing->id, id);
      unchanged(Tool::Select)(h);
    };
  };
  const Check noEditor = [](Harness& h) {
    EXPECT_FALSE(h.state().editing);
    unchanged(Tool::Select)(h);
  };
  runCases({
      {"Backspace deletes the selection", Tool::Select, bothSelected, key("Backspace", "Backspace"),
       kConsumed,
       [](Harness& h) {
         EXPECT_EQ(h.doc().atoms.size(), 0u);
         // The text object was not part of the selection, so it must outlive the deletion of both
         // atoms.
         EXPECT_TRUE(h.doc().objects.contains("o1"));
       }},
      {"Delete removes the hovered bond", Tool::Select, overB1, key("Delete", "Delete"), kConsumed,
       [](Harness& h) { EXPECT_FALSE(h.doc().bonds.contains("b1")); }},
      {"Enter over an atom opens its label editor", Tool::Select, overA1, key("Enter", "Enter"),
       kConsumed, editorOpen(Kind::Atom, "a1")},
      {"Enter over an atom opens its editor though another atom is selected", Tool::Select,
       [](Harness& h) {
         // Selecting a2 and hovering a1 makes the two candidates differ, so the id of the opened
         // editor tells which one won.
         select(h, {{"a2"}, {}, {}});
         hover(h, HitKind::Atom, "a1");
       },
       key("Enter", "Enter"), kConsumed, editorOpen(Kind::Atom, "a1")},
      {"Enter with one atom selected opens its label editor", Tool::Select, atomSelected,
       key("Enter", "Enter"), kConsumed, editorOpen(Kind::Atom, "a2")},
      {"Enter with one text selected opens the text editor", Tool::Select, textSelected,
       key("Enter", "Enter"), kConsumed, editorOpen(Kind::Text, "o1")},
      {"Enter with a bond selected has nothing to edit", Tool::Select, bondSelected,
       key("Enter", "Enter"), kIgnored, noEditor},
      {"Enter with two atoms selected has nothing to edit", Tool::Select, bothSelected,
       key("Enter", "Enter"), kIgnored, noEditor},
  });
}

// With nothing hovered, plain keys switch tools and some also set an option. Case counts for some
// letters: O picks the orbital tool while o is ignored, and h and H both pick the hand. The + and
// - keys switch to the charge tool and set its delta, yet their expected outcome is not consumed,
// unlike the same keys over an atom.
TEST(KeyCascade, PlainKeysPickToolsAndOptions) {
  auto tool = [](Tool want) {
    return [want](Harness& h) {
      EXPECT_EQ(h.state().tool, want);
      EXPECT_TRUE(h.state().past.empty());
    };
  };
  // Takes the option test as a function because the keys set different options: an arrow kind, a
  // select mode, a charge delta or a bracket style.
  auto options = [](Tool want, std::function<void(const editor::ToolOptions&)> check) {
    return [want, check](Harness& h) {
      EXPECT_EQ(h.state().tool, want);
      check(h.state().options);
    };
  };
  using editor::ToolOptions;
  runCases({
      {"b bond", Tool::Select, nothing, key("KeyB", "b"), kConsumed, tool(Tool::Bond)},
      {"c chain", Tool::Select, nothing, key("KeyC", "c"), kConsumed, tool(Tool::Chain)},
      {"r ring", Tool::Select, nothing, key("KeyR", "r"), kConsumed, tool(Tool::Ring)},
      {"a element", Tool::Select, nothing, key("KeyA", "a"), kConsumed, tool(Tool::Atom)},
      {"e eraser", Tool::Select, nothing, key("KeyE", "e"), kConsumed, tool(Tool::Eraser)},
      {"w arrow", Tool::Select, nothing, key("KeyW", "w"), kConsumed, tool(Tool::Arrow)},
      {"t text", Tool::Select, nothing, key("KeyT", "t"), kConsumed, tool(Tool::Text)},
      {"H hand, any case", Tool::Select, nothing, shift(key("KeyH", "H")), kConsumed,
       tool(Tool::Hand)},
      {"O orbital", Tool::Select, nothing, shift(key("KeyO", "O")), kConsumed, tool(Tool::Orbital)},
      {"o is no tool key", Tool::Select, nothing, key("KeyO", "o"), kIgnored,
       unchanged(Tool::Select)},
      {"m the curved arrow", Tool::Select, nothing, key("KeyM", "m"), kConsumed,
       options(Tool::Arrow,
               [](const ToolOptions& o) { EXPECT_EQ(o.arrowKind, model::ArrowKind::Curved); })},
      {"L the lasso", Tool::Bond, nothing, shift(key("KeyL", "L")), kConsumed,
       options(Tool::Select,
               [](const ToolOptions& o) { EXPECT_EQ(o.selectMode, editor::SelectMode::Lasso); })},
      {"v the marquee", Tool::Bond,
       [](Harness& h) {
         // Starts from the lasso so that v has to change the mode and not just find the marquee
         // already set.
         h.store().setOptions([](ToolOptions& o) { o.selectMode = editor::SelectMode::Lasso; });
       },
       key("KeyV", "v"), kConsumed,
       options(Tool::Select,
               [](const ToolOptions& o) { EXPECT_EQ(o.selectMode, editor::SelectMode::Marquee); })},
      {"+ the charge tool adding charge", Tool::Select, nothing, shift(key("Equal", "+")), kIgnored,
       options(Tool::Charge, [](const ToolOptions& o) { EXPECT_EQ(o.chargeDelta, 1); })},
      {"- the charge tool taking charge", Tool::Select, nothing, key("Minus", "-"), kIgnored,
       options(Tool::Charge, [](const ToolOptions& o) { EXPECT_EQ(o.chargeDelta, -1); })},
      {"[ square brackets", Tool::Select, nothing, key("BracketLeft", "["), kConsumed,
       options(
           Tool::Bracket,
           [](const ToolOptions& o) { EXPECT_EQ(o.bracketStyle, model::BracketStyle::Square); })},
      {"( parentheses", Tool::Select, nothing, shift(key("Digit9", "(")), kConsumed,
       options(
           Tool::Bracket,
           [](const ToolOptions& o) { EXPECT_EQ(o.bracketStyle, model::BracketStyle::Round); })},
      {"{ braces", Tool::Select, nothing, shift(key("BracketLeft", "{")), kConsumed,
       options(
           Tool::Bracket,
           [](const ToolOptions& o) { EXPECT_EQ(o.bracketStyle, model::BracketStyle::Curly); })},
      {"a tool key ends placing", Tool::Select,
       [](Harness& h) {
         // Sets a pending placement before R is pressed; picking another tool must drop it, with
         // no Escape needed first.
         h.store().setState([](AppState& s) {
           s.placing = editor::Placing{std::make_shared<const model::Fragment>(), "Benzene"};
         });
       },
       key("KeyR", "r"), kConsumed, [](Harness& h) { EXPECT_FALSE(h.state().placing); }},
  });
}

// The key opens and closes the sheet directly in the state, unlike ⌘/, which returns the
// help.shortcuts command. It still depends on that command being registered.
TEST(KeyCascade, QuestionMarkTogglesTheSheetOnlyWithItsCommand) {
  Harness h(Tool::Bond, drawing());
  h.editor.setRegisteredCommands(R"(["help.shortcuts"])");
  h.editor.keyDown(shift(key("Slash", "?")));
  EXPECT_TRUE(h.state().shortcutsOpen);
  h.editor.keyDown(shift(key("Slash", "?")));
  EXPECT_FALSE(h.state().shortcutsOpen);

  // Empties the command list on the same editor while the sheet is closed, so the ignored key must
  // leave it closed.
  h.editor.setRegisteredCommands("[]");
  EXPECT_EQ(h.editor.keyDown(shift(key("Slash", "?"))), kIgnored);
  EXPECT_FALSE(h.state().shortcutsOpen);
  EXPECT_EQ(h.state().tool, Tool::Bond);
}

// Space is remembered between events instead of acting at once, so this test follows one editor
// through press, drag, release and loss of focus.
TEST(KeyCascade, SpaceHoldsThePanKey) {
  Harness h(Tool::Bond, drawing());
  EXPECT_EQ(h.editor.keyDown(key("Space", " ")), kConsumed);
  EXPECT_TRUE(h.editor.panKey());
  EXPECT_EQ(h.editor.cursor(), "grab");

  // A press while the key is held pans, though the event itself says nothing of it.
  h.run({editor::testing::down(300, 300), editor::testing::move(350, 320)});
  // Asserted because the next line dereferences the gesture to read its kind.
  ASSERT_NE(h.editor.controller().gesture(), nullptr);
  EXPECT_EQ(editor::gestureKind(*h.editor.controller().gesture()), "pan");
  // The pointer went from x = 300 to 350, so the view moves by the same 50 pixels, and the atom
  // count shows that no bond was drawn although the bond tool is active.
  EXPECT_EQ(h.state().view.x, 50);
  EXPECT_EQ(h.doc().atoms.size(), 2u);
  // Ends the drag before Space is released, so the cursor checked afterwards belongs to the bond
  // tool and not to a pan still in progress.
  h.run({editor::testing::up(350, 320)});

  h.editor.keyUp(key("Space", " "));
  EXPECT_FALSE(h.editor.panKey());
  EXPECT_EQ(h.editor.cursor(), "crosshair");

  h.editor.keyDown(key("Space", " "));
  // No keyUp follows here: a window that loses focus may never receive the release, and a key
  // still counted as held would turn later presses into pans.
  h.editor.windowBlur();
  EXPECT_FALSE(h.editor.panKey()) << "a lost focus lets the key go";

  h.editor.keyDown(key("Space", " "));
  // The release has to match the held key, otherwise letting go of a letter during a pan would end
  // the hold early.
  h.editor.keyUp(key("KeyA", "a"));
  EXPECT_TRUE(h.editor.panKey()) << "another key's release keeps it";
}

}  // namespace
}  // namespace quorix::commands
