/*
 * Checks the table of commands: their ids, texts and key hints, the JSON made from them, and the
 * key maps and engine list that refer to them by id. The registry's order is part of what is
 * tested, because the JSON rows follow it by position and the engine's ids must appear in the same
 * sequence. Adding, removing or moving a command therefore means updating the counts and the fixed
 * index used here.
 */
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "commands/engine_commands.h"
#include "commands/key_maps.h"

namespace quorix::commands {
namespace {

TEST(CommandTable, SixtyFourUniqueCommandsInKnownGroups) {
  const auto& registry = commandRegistry();
  ASSERT_EQ(registry.size(), 64u);
  std::set<std::string_view> ids;
  const std::set<std::string_view> groups{"File", "Edit", "Structure", "View", "Tools", "Help"};
  for (const Command& c : registry) {
    // The insert reports false when the id is already in the set.
    EXPECT_TRUE(ids.insert(c.id).second) << "repeated " << c.id;
    EXPECT_TRUE(groups.count(c.group)) << c.id << " in " << c.group;
    // Comparing addresses shows that the lookup returns the registry's own entry, not a copy or an
    // earlier one with the same id.
    EXPECT_EQ(commandById(c.id), &c);
  }
  EXPECT_EQ(registry.front().id, "file.new");
  EXPECT_EQ(registry.back().id, "app.checkForUpdates");
  EXPECT_EQ(commandById("file.nothing"), nullptr);
}

TEST(CommandTable, ExactTexts) {
  struct Row {
    std::string_view id, title, group, keys, keywords;
  } rows[] = {
      {"file.open", "Open\u2026", "File", "\u2318O", "import mol sdf smiles"},
      {"file.saveAs", "Save As\u2026", "File", "\u21E7\u2318S", ""},
      {"export.pdf", "Export PDF\u2026", "File", "", "vector figure print word powerpoint keynote"},
      {"edit.delete", "Delete", "Edit", "\u232B", ""},
      {"edit.deselect", "Deselect", "Edit", "Esc", ""},
      {"library.save", "Save to Library", "Structure", "\u2325\u2318L",
       "my structures template favourite favorite custom reuse keep name"},
      {"arrange.center", "Align Horizontal Centres", "Structure", "\u2325H", "line up center"},
      {"arrange.distributeY", "Distribute Vertically", "Structure", "\u2303\u2325V",
       "space evenly spacing"},
      {"structure.rotateCCW", "Rotate 30\u00B0 Counterclockwise", "Structure", "\u2318[", ""},
      {"view.zoomOut", "Zoom Out", "View", "\u2318\u2212", ""},
      {"view.toggleLeft", "Toggle Layers & Library", "View", "\u2325\u23181", ""},
      {"view.toggleTheme", "Switch Light / Dark Appearance", "View", "\u21E7\u2318L", "theme mode"},
      {"tool.orbital", "Orbital Tool", "Tools", "\u21E7O", "s p d hybrid sp3 lobe phase"},
      {"tool.charge", "Charge Tool", "Tools", "+", "plus minus ion"},
      {"help.shortcuts", "Keyboard Shortcuts", "Help", "\u2318/", ""},
      {"app.checkForUpdates", "Check for Updates\u2026", "Help", "", "upgrade new version release"},
  };
  for (const Row& row : rows) {
    const Command* c = commandById(row.id);
    // Stops the test before a missing command is dereferenced below.
    ASSERT_NE(c, nullptr) << row.id;
    EXPECT_EQ(c->title, row.title) << row.id;
    EXPECT_EQ(c->group, row.group) << row.id;
    EXPECT_EQ(c->keys, row.keys) << row.id;
    EXPECT_EQ(c->keywords, row.keywords) << row.id;
  }
}

// Modifier glyphs stand before the key in the order ⌃ ⌥ ⇧ ⌘, each at most once.
TEST(CommandTable, KeyHintsKeepTheGlyphOrder) {
  // The position in this list is the glyph's rank, which the loop below compares.
  const std::vector<std::string> glyphs{"\u2303", "\u2325", "\u21E7", "\u2318"};
  for (const Command& c : commandRegistry()) {
    std::string rest(c.keys);
    std::size_t next = 0;
    while (!rest.empty()) {
      // The list's size stands for no glyph found, which ends the loop at the key itself.
      std::size_t found = glyphs.size();
      for (std::size_t g = 0; g < glyphs.size(); ++g)
        if (rest.rfind(glyphs[g], 0) == 0) found = g;
      if (found == glyphs.size()) break;
      // Since next is one past the last rank, this one check catches both a wrong order and a
      // repeat. A Control, Option, V hint gives ranks 0 and 1 and passes; Command before Shift
      // would give 3 and then 2, below the 4 required.
      EXPECT_GE(found, next) << c.id << " " << c.keys;
      next = found + 1;
      // Erases by the glyph's byte length, as each takes several bytes in UTF-8.
      rest.erase(0, glyphs[found].size());
    }
    for (const std::string& g : glyphs)
      EXPECT_EQ(rest.find(g), std::string::npos) << c.id << ": a modifier after the key";
    // Commands without a shortcut have an empty hint and are exempt.
    if (!c.keys.empty()) {
      EXPECT_FALSE(rest.empty()) << c.id << ": a hint without its key";
    }
  }
}

TEST(CommandTable, JsonRowsFollowTheRegistry) {
  std::optional<base::Json> json = base::parseJson(commandTableJson());
  ASSERT_TRUE(json && json->isArray());
  // The fixed index and the loop below read rows by position, so a wrong size has to stop the test
  // here.
  ASSERT_EQ(json->asArray().size(), 64u);
  const base::Json& zoomOut = json->asArray()[40];
  EXPECT_EQ(zoomOut.find("id")->asString(), "view.zoomOut");
  EXPECT_EQ(zoomOut.find("title")->asString(), "Zoom Out");
  EXPECT_EQ(zoomOut.find("group")->asString(), "View");
  EXPECT_EQ(zoomOut.find("keys")->asString(), "\u2318\u2212");
  // A command without keywords still has the field, as an empty string.
  EXPECT_EQ(zoomOut.find("keywords")->asString(), "");
  for (std::size_t i = 0; i < 64; ++i)
    EXPECT_EQ(json->asArray()[i].find("id")->asString(), commandRegistry()[i].id);
}

TEST(CommandTable, EveryKeyMapCommandIsInTheRegistry) {
  // Collects the ids from the three key maps: 6 for aligning, 2 for distributing and 30 with the
  // modifier key, 38 together. An id renamed in the registry but not in a key map shows up as a
  // failed lookup.
  std::vector<std::string> mapped;
  for (std::string_view code : {"KeyA", "KeyH", "KeyD", "KeyW", "KeyV", "KeyS"})
    mapped.emplace_back(alignKeyCommand(code));
  for (std::string_view code : {"KeyH", "KeyV"}) mapped.emplace_back(distributeKeyCommand(code));
  for (std::string_view key :
       {"KeyZ",        "shift+KeyZ", "KeyY",        "KeyA",       "KeyD",       "KeyS",
        "shift+KeyS",  "KeyO",       "KeyK",        "shift+KeyK", "shift+KeyB", "shift+KeyE",
        "shift+KeyC",  "alt+KeyC",   "alt+KeyL",    "shift+KeyH", "shift+KeyJ", "BracketRight",
        "BracketLeft", "Equal",      "shift+Equal", "Minus",      "Digit0",     "Digit1",
        "Digit2",      "alt+Digit1", "alt+Digit2",  "Period",     "shift+KeyL", "Slash"})
    mapped.emplace_back(modifierKeyCommand(key));
  ASSERT_EQ(mapped.size(), 38u);
  // The quotes make an empty id visible, which is what a key without a command yields.
  for (const std::string& id : mapped) EXPECT_NE(commandById(id), nullptr) << "\"" << id << "\"";
  EXPECT_EQ(modifierKeyCommand("KeyN"), "");
  // With both modifiers held, shift is written before alt; a map entry in the other order would
  // not be found by this key.
  EXPECT_EQ(modifierMapKey("KeyZ", true, true), "shift+alt+KeyZ");
}

TEST(EngineCommands, ListedInRegistryOrder) {
  const std::vector<std::string_view>& ids = engineCommandIds();
  EXPECT_EQ(ids.size(), 27u);
  // Every tool command of the registry is the engine's.
  std::size_t at = 0, tools = 0;
  for (const Command& c : commandRegistry()) {
    if (c.id.substr(0, 5) == "tool.") {
      ++tools;
      EXPECT_TRUE(isEngineCommand(c.id)) << c.id;
    }
    // Walks both lists at once and moves on in ids only when the registry reaches its next entry.
    // Reaching the end of ids proves that the engine's commands occur in the registry in the same
    // order, with others allowed between them.
    if (at < ids.size() && ids[at] == c.id) ++at;
  }
  EXPECT_EQ(tools, 14u);
  // The message is evaluated only on failure, when at is still below the size, so ids[at] is not
  // read past the end.
  EXPECT_EQ(at, ids.size()) << "not a subsequence of the registry at " << ids[at];
  for (std::string_view page :
       {"file.save", "edit.duplicate", "view.toggleTheme", "help.shortcuts"})
    EXPECT_FALSE(isEngineCommand(page)) << page;
  std::optional<base::Json> json = base::parseJson(engineCommandsJson());
  ASSERT_TRUE(json && json->isArray());
  // Holds views instead of copies, so json must stay alive until the comparison.
  std::vector<std::string_view> listed;
  for (const base::Json& id : json->asArray()) listed.push_back(id.asString());
  EXPECT_EQ(listed, ids);
}

}  // namespace
}  // namespace quorix::commands
