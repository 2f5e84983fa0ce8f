/*
 * Checks the JSON model from which the tool dock is drawn: the tool list with tips and pictures,
 * and the option bar of the active tool. Most tests build an AppState, turn it into JSON, parse it
 * back and look entries up through small helpers. Those helpers return references into the parsed
 * value, so it has to outlive their use. The tests with a facade::Editor close the loop: a patch
 * read from the dock goes back into the editor, and the next dock must show it, which also proves
 * that a kept model is rebuilt.
 */
#include "panels/dock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "facade/editor.h"

namespace quorix::panels {
namespace {

using base::Json;
using editor::AppState;
using editor::Tool;

// Text that does not parse records a failure and yields a default Json, so the helper itself never
// dereferences an empty optional.
Json dockOf(const AppState& state) {
  std::optional<Json> json = base::parseJson(dockJson(state));
  EXPECT_TRUE(json.has_value());
  return json.value_or(Json());
}

// Everything but the tool keeps its default, and the expected values rely on that: a ring is
// six-membered and aromatic, and the arrow is the reaction arrow.
AppState withTool(Tool tool) {
  AppState s;
  s.tool = tool;
  return s;
}

// Returns a reference into dock, so the caller must keep dock alive. Gap entries have no id and
// are passed over.
const Json& toolEntry(const Json& dock, std::string_view id) {
  for (const Json& t : dock.find("tools")->asArray())
    if (const Json* tid = t.find("id"); tid && tid->asString() == id) return t;
  // Static so that the reference stays valid after the return when no tool matches.
  static const Json none;
  ADD_FAILURE() << "no dock tool " << id;
  return none;
}

// Only usable when the active tool has a bar, since options is null for the others.
const Json::Array& items(const Json& dock) {
  return dock.find("options")->find("items")->asArray();
}

// The choices of the bar with their "on" flags, as "tip" or "tip*" when on.
std::vector<std::string> choices(const Json& dock) {
  // One string per item in bar order, so a single comparison covers order, dividers and flags. An
  // item with none of the four known keys adds nothing.
  std::vector<std::string> out;
  for (const Json& item : items(dock)) {
    if (const Json* c = item.find("choice"))
      out.push_back(c->find("tip")->asString() + (c->find("on")->asBool() ? "*" : ""));
    else if (item.find("divider"))
      out.push_back("|");
    else if (const Json* hint = item.find("hint"))
      out.push_back("hint: " + hint->asString());
    else if (const Json* p = item.find("periodic"))
      out.push_back("periodic " + p->find("symbol")->asString() +
                    (p->find("outside")->asBool() ? " outside" : ""));
  }
  return out;
}

// A missing key shows up as "(none)" in the failure message instead of being dereferenced.
std::string stringify(const Json* json) {
  return json ? base::stringifyJson(*json) : "(none)";
}

TEST(Dock, ToolsInOrderWithGapsAndTips) {
  Json dock = dockOf(withTool(Tool::Ring));
  std::vector<std::string> tips;
  // A gap entry separates groups of tools and is read as "|" without looking for a tip.
  for (const Json& t : dock.find("tools")->asArray())
    tips.push_back(t.find("gap") ? "|" : t.find("tip")->asString());
  EXPECT_EQ(tips,
            (std::vector<std::string>{"Select  V", "Pan  H", "|", "Bond  B", "Chain  C", "Ring  R",
                                      "Element  A", "Charge  +", "|", "Arrow  W",
                                      "Orbital  \u21E7O", "Brackets  [", "Text  T", "Eraser  E"}));
  // Compares the whole entry as text, so key order matters and an added or dropped key fails the
  // test.
  EXPECT_EQ(stringify(&toolEntry(dock, "ring")),
            R"({"id":"ring","name":"Ring","tip":"Ring  R","on":true,"pressed":true,)"
            R"("picture":{"ring":6,"aromatic":true}})");
  EXPECT_EQ(toolEntry(dock, "bond").find("on")->asBool(), false);
  // The key is present with a null value when nothing is being placed. Leaving it out would break
  // this dereference.
  EXPECT_TRUE(dock.find("placing")->isNull());
}

TEST(Dock, NamesTheToolKeysAsTheKeyboardDoes) {
  facade::Editor editor;
  auto orbitalTip = [&] {
    // The parsed dock is a temporary that lives until the end of this statement, long enough for
    // the tip to be copied into the result.
    return toolEntry(*base::parseJson(editor.dockJson()), "orbital").find("tip")->asString();
  };
  // This first read matters: it gives the editor a dock to keep, which the keyboard change must
  // then replace.
  EXPECT_EQ(orbitalTip(), "Orbital  \u21E7O");
  editor.setKeyboard(commands::Keyboard::Other);
  EXPECT_EQ(orbitalTip(), "Orbital  Shift+O") << "the dock made for the Mac's keys is not kept";
}

TEST(Dock, PlacingMarksNoToolOnButKeepsItPressed) {
  AppState s = withTool(Tool::Bond);
  // An empty fragment is enough, because the dock shows only the name.
  s.placing = editor::Placing{std::make_shared<const model::Fragment>(), "Benzene"};
  Json dock = dockOf(s);
  EXPECT_EQ(dock.find("placing")->asString(), "Benzene");
  const Json& bond = toolEntry(dock, "bond");
  // For an active tool the two flags normally agree, as in the ring entry above. While something
  // is being placed, only pressed still tells which tool is selected.
  EXPECT_FALSE(bond.find("on")->asBool());
  EXPECT_TRUE(bond.find("pressed")->asBool());
}

TEST(Dock, PicturesMirrorTheOptions) {
  struct Case {
    const char* name;
    std::function<void(editor::ToolOptions&)> set;
    const char* tool;
    const char* picture;
  } cases[] = {
      {"bond: the double icon",
       [](auto& o) {
         o.bond = {2, model::BondStereo::None};
       },
       "bond", R"({"icon":"bondDouble"})"},
      {"bond: hashed",
       [](auto& o) {
         o.bond = {1, model::BondStereo::Hash};
       },
       "bond", R"({"icon":"bondHash"})"},
      {"bond: a pair no icon covers",
       [](auto& o) {
         // Order 2 with a wedge matches no icon, and the fallback is the single bond, not the
         // double bond its order might suggest.
         o.bond = {2, model::BondStereo::Wedge};
       },
       "bond", R"({"icon":"bondSingle"})"},
      {"ring: a plain five-ring",
       [](auto& o) {
         o.ringSize = 5;
         o.ringAromatic = false;
       },
       "ring", R"({"ring":5,"aromatic":false})"},
      {"atom: the element's symbol", [](auto& o) { o.element = "Fe"; }, "atom", R"({"text":"Fe"})"},
      {"charge: plus", [](auto&) {}, "charge", R"({"charge":"plus"})"},
      {"charge: minus", [](auto& o) { o.chargeDelta = -1; }, "charge", R"({"charge":"minus"})"},
      {"arrow: the kind's icon", [](auto& o) { o.arrowKind = model::ArrowKind::Retro; }, "arrow",
       R"({"icon":"arrowRetro"})"},
      {"arrow: fishhook", [](auto& o) { o.arrowKind = model::ArrowKind::Fishhook; }, "arrow",
       R"({"icon":"arrowFishhook"})"},
      {"select: its own icon", [](auto& o) { o.selectMode = editor::SelectMode::Lasso; }, "select",
       R"({"icon":"select"})"},
      {"orbital: its own icon", [](auto&) {}, "orbital", R"({"icon":"orbital"})"},
      {"eraser: its own icon", [](auto&) {}, "eraser", R"({"icon":"eraser"})"},
  };
  for (const Case& c : cases) {
    // The tool stays at its default for the whole table, which shows that pictures follow the
    // options and not the active tool.
    AppState s;
    c.set(s.options);
    Json dock = dockOf(s);
    EXPECT_EQ(stringify(toolEntry(dock, c.tool).find("picture")), c.picture) << c.name;
  }
}

TEST(Dock, ToolsWithoutOptionsShowNoBar) {
  // The options key is still there, holding null, for tools that have nothing to set.
  for (Tool tool : {Tool::Hand, Tool::Chain, Tool::Text, Tool::Eraser})
    EXPECT_TRUE(dockOf(withTool(tool)).find("options")->isNull()) << editor::toText(tool);
  EXPECT_EQ(dockOf(withTool(Tool::Select)).find("options")->find("tool")->asString(), "select");
}

TEST(Dock, OptionBars) {
  struct Case {
    const char* name;
    Tool tool;
    std::function<void(editor::ToolOptions&)> set;
    // Written as choices() returns it: a star marks a choice that is on, and "|" is a divider.
    std::vector<std::string> want;
  } cases[] = {
      {"select", Tool::Select, [](auto&) {}, {"Marquee  V*", "Lasso  L"}},
      {"bond: order and stereo must both match",
       Tool::Bond,
       [](auto& o) {
         // The order is 1, yet Single is not marked, because its stereo has to match as well.
         o.bond = {1, model::BondStereo::Wavy};
       },
       {"Single  1", "Double  2", "Triple  3", "|", "Wedge", "Hashed wedge", "Wavy*", "Bold"}},
      {"bond: no choice for a pair no icon covers",
       Tool::Bond,
       [](auto& o) {
         // Triple matches the order and Bold the stereo, but neither matches both, so nothing is
         // marked.
         o.bond = {3, model::BondStereo::Bold};
       },
       {"Single  1", "Double  2", "Triple  3", "|", "Wedge", "Hashed wedge", "Wavy", "Bold"}},
      {"ring: Benzene marks no size",
       Tool::Ring,
       [](auto&) {},
       {"Benzene*", "|", "Cyclopropane", "Cyclobutane", "Cyclopentane", "Cyclohexane",
        "Cycloheptane", "Cyclooctane"}},
      {"ring: size 6 not aromatic is Cyclohexane",
       Tool::Ring,
       [](auto& o) { o.ringAromatic = false; },
       {"Benzene", "|", "Cyclopropane", "Cyclobutane", "Cyclopentane", "Cyclohexane*",
        "Cycloheptane", "Cyclooctane"}},
      {"ring: an aromatic five-ring marks nothing",
       Tool::Ring,
       [](auto& o) { o.ringSize = 5; },
       {"Benzene", "|", "Cyclopropane", "Cyclobutane", "Cyclopentane", "Cyclohexane",
        "Cycloheptane", "Cyclooctane"}},
      {"atom: a quick element",
       Tool::Atom,
       [](auto& o) { o.element = "Cl"; },
       {"C", "N", "O", "S", "P", "F", "Cl*", "Br", "I", "H", "|", "periodic Cl"}},
      {"atom: iron from the periodic table",
       Tool::Atom,
       [](auto& o) { o.element = "Fe"; },
       {"C", "N", "O", "S", "P", "F", "Cl", "Br", "I", "H", "|", "periodic Fe outside"}},
      {"charge",
       Tool::Charge,
       [](auto& o) { o.chargeDelta = -1; },
       {"Add positive charge  +", "Add negative charge  \u2212*"}},
      {"orbital",
       Tool::Orbital,
       [](auto& o) { o.orbitalKind = model::OrbitalKind::Dz2; },
       {"s orbital", "p orbital", "Hybrid (sp, sp\u00B2, sp\u00B3)", "Single lobe",
        "d orbital (four lobes)", "d z\u00B2 orbital*", "|", "Outline only", "Shaded phase*",
        "Solid phase"}},
      {"bracket",
       Tool::Bracket,
       [](auto& o) { o.bracketStyle = model::BracketStyle::Curly; },
       {"Square brackets  [", "Parentheses  (", "Braces  {*",
        "hint: Click a bond, then another, for a repeat unit \u00B7 Drag to bracket a region"}},
      {"arrow",
       Tool::Arrow,
       [](auto&) {},
       {"Electron pair  M", "Single electron", "|", "Reaction*", "Equilibrium", "Resonance",
        "Retrosynthesis", "Dashed"}},
  };
  for (const Case& c : cases) {
    AppState s = withTool(c.tool);
    c.set(s.options);
    // A ring choice also needs both its values to match: size 6 is Benzene or Cyclohexane
    // depending on the aromatic flag, and an aromatic five-ring is neither listed form. Cl is a
    // quick element and gets the star. Fe is not, so the periodic item reports it as outside.
    EXPECT_EQ(choices(dockOf(s)), c.want) << c.name;
  }
}

// What a click applies, and what it shows.
TEST(Dock, ChoicesCarryTheirPatchAndPicture) {
  // The index counts every item, dividers included. In the bond bar the divider is item 3, so
  // Hashed wedge is item 5. An index that lands on a divider has no choice to dereference.
  auto choiceAt = [](Tool tool, std::size_t i) {
    Json dock = dockOf(withTool(tool));
    return base::stringifyJson(*items(dock)[i].find("choice"));
  };
  // The patch is JSON text held in a string, hence the escaped quotes. It can be handed to
  // setOptions unchanged.
  EXPECT_EQ(
      choiceAt(Tool::Bond, 5),
      R"({"tip":"Hashed wedge","on":false,"wide":false,)"
      R"("patch":"{\"bond\":{\"order\":1,\"stereo\":\"hash\"}}","picture":{"icon":"bondHash"}})");
  // Ring patches set the size and the aromatic flag together. With the size alone, picking
  // Cyclobutane after Benzene would leave the ring aromatic.
  EXPECT_EQ(
      choiceAt(Tool::Ring, 0),
      R"({"tip":"Benzene","on":true,"wide":false,)"
      R"("patch":"{\"ringSize\":6,\"ringAromatic\":true}","picture":{"ring":6,"aromatic":true}})");
  EXPECT_EQ(
      choiceAt(Tool::Ring, 3),
      R"({"tip":"Cyclobutane","on":false,"wide":false,)"
      R"("patch":"{\"ringSize\":4,\"ringAromatic\":false}","picture":{"ring":4,"aromatic":false}})");
  EXPECT_EQ(
      choiceAt(Tool::Atom, 6),
      R"({"tip":"Cl","on":false,"wide":false,"patch":"{\"element\":\"Cl\"}","picture":{"text":"Cl"}})");
  // Escapes are not processed inside raw strings, so the minus sign sits in an ordinary literal
  // between two raw ones. The tip uses that sign, while the patch has a plain hyphen, as JSON
  // numbers require.
  EXPECT_EQ(choiceAt(Tool::Charge, 1),
            R"({"tip":"Add negative charge  )"
            "\u2212"
            R"(","on":false,"wide":false,)"
            R"("patch":"{\"chargeDelta\":-1}","picture":{"icon":"minus"}})");
  EXPECT_EQ(choiceAt(Tool::Orbital, 7),
            R"({"tip":"Outline only","on":false,"wide":false,)"
            R"("patch":"{\"orbitalFill\":\"hollow\"}","picture":{"fill":"hollow"}})");
  // The text "( )" contains a parenthesis followed by a quote, which would end a plain raw string
  // early, hence the x delimiter.
  EXPECT_EQ(choiceAt(Tool::Bracket, 1),
            R"({"tip":"Parentheses  (","on":false,"wide":false,)"
            R"x("patch":"{\"bracketStyle\":\"round\"}","picture":{"text":"( )"}})x");
  EXPECT_EQ(choiceAt(Tool::Arrow, 0),
            R"({"tip":"Electron pair  M","on":false,"wide":false,)"
            R"("patch":"{\"arrowKind\":\"curved\"}","picture":{"icon":"arrowCurved"}})");
  EXPECT_EQ(choiceAt(Tool::Select, 1),
            R"({"tip":"Lasso  L","on":false,"wide":false,)"
            R"("patch":"{\"selectMode\":\"lasso\"}","picture":{"icon":"lasso"}})");
}

// Every patch the bar offers is one the editor takes, and taking it marks
// that choice on.
TEST(Dock, EveryPatchIsAcceptedAndTurnsItsChoiceOn) {
  for (Tool tool : {Tool::Select, Tool::Bond, Tool::Ring, Tool::Atom, Tool::Charge, Tool::Orbital,
                    Tool::Bracket, Tool::Arrow}) {
    // A new editor for each tool keeps the patches of one bar from affecting the next.
    facade::Editor editor;
    editor.store().setTool(tool);
    // Read once, so the loop relies on the number of items staying the same as the options change.
    std::size_t count = items(dockOf(editor.state())).size();
    for (std::size_t i = 0; i < count; ++i) {
      // Read again on each pass because the previous patch changed the state. The choice pointer
      // refers into this value, which must last until the failure message below.
      Json before = dockOf(editor.state());
      const Json* choice = items(before)[i].find("choice");
      // Dividers, the hint and the periodic item carry no patch.
      if (!choice) continue;
      // An empty string means the patch was accepted.
      EXPECT_EQ(editor.setOptions(choice->find("patch")->asString()), "");
      // Goes through the editor this time, so a kept dock that missed the change would fail here.
      Json after = base::parseJson(editor.dockJson()).value();
      EXPECT_TRUE(items(after)[i].find("choice")->find("on")->asBool())
          << editor::toText(tool) << " " << choice->find("tip")->asString();
    }
  }
}

TEST(Dock, TheEditorRebuildsTheModelWhenTheOptionsChange) {
  facade::Editor editor;
  std::string first = editor.dockJson();
  EXPECT_EQ(editor.dockJson(), first);
  // The two reads above leave a kept dock behind, and changing the element must make the editor
  // drop it.
  editor.setOptions(R"({"element":"Fe"})");
  EXPECT_NE(editor.dockJson().find(R"("picture":{"text":"Fe"})"), std::string::npos);
  // The periodic item belongs to the atom bar, so it needs this tool to be active. The switch must
  // also refresh the dock, with the element set earlier still in place.
  editor.setTool("atom");
  EXPECT_NE(editor.dockJson().find(R"({"periodic":{"symbol":"Fe","outside":true}})"),
            std::string::npos);
}

}  // namespace
}  // namespace quorix::panels
