/*
 * Checks how a shortcut hint written with Mac glyphs becomes the text shown for a given keyboard
 * and host, and which mapped keys run a command. Tables of cases pass hint strings through
 * keyText, first by keyboard and then by host, and two tests hold the serialized command table and
 * the command registry to the same rules. The host matters because a browser keeps some keys to
 * itself, and a hint for such a key is removed, not translated. The last test covers the key maps,
 * where keys are written as "shift+KeyN" and not as glyphs.
 */
#include "commands/key_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json.h"
#include "commands/command_table.h"

namespace quorix::commands {
namespace {

// Command and Control both turn into Ctrl, and modifiers come out in a fixed order: Shift then
// Command in the glyphs reads Ctrl+Shift. A modifier directly before a key is joined to it with a
// plus sign, while one before a space or at the end stands bare, as in "Alt drag on canvas". The
// text around the keys passes through unchanged.
TEST(KeyNames, OtherKeyboardsNameTheKeysInWords) {
  struct Case {
    const char* name;
    const char* mac;
    const char* other;
  } cases[] = {
      {"a plain letter", "V", "V"},
      {"Command", "\u2318K", "Ctrl+K"},
      {"Shift and Command, in the order Ctrl, Shift", "\u21E7\u2318Z", "Ctrl+Shift+Z"},
      {"Option and Command", "\u2325\u23181", "Ctrl+Alt+1"},
      {"Control and Option", "\u2303\u2325H", "Ctrl+Alt+H"},
      {"Option alone", "\u2325A", "Alt+A"},
      {"Shift alone", "\u21E7O", "Shift+O"},
      {"a plus key", "\u2318+", "Ctrl++"},
      {"the minus sign key", "\u2318\u2212", "Ctrl+\u2212"},
      {"a bracket key", "\u2318[", "Ctrl+["},
      {"delete", "\u232B", "Backspace"},
      {"return", "\u21B5", "Enter"},
      {"escape stays", "Esc", "Esc"},
      {"alternatives keep their two spaces", "\u2318Z  \u21E7\u2318Z", "Ctrl+Z  Ctrl+Shift+Z"},
      {"three alternatives", "\u2325A  \u2325H  \u2325D", "Alt+A  Alt+H  Alt+D"},
      {"a modifier before a word", "\u2325 drag on canvas", "Alt drag on canvas"},
      {"a modifier inside a sentence", "Nudge (\u21E7 for 10\u00D7)", "Nudge (Shift for 10\u00D7)"},
      {"a modifier alone on a key cap", "\u2318", "Ctrl"},
      {"a tooltip: the name is kept", "Light appearance  \u21E7\u2318L",
       "Light appearance  Ctrl+Shift+L"},
      {"text without keys", "Rotate \u221230\u00B0", "Rotate \u221230\u00B0"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyText(c.mac, Keyboard::Other), c.other) << c.name;
    // On a Mac the expected text is the input itself, so the mac column serves as both.
    EXPECT_EQ(keyText(c.mac, Keyboard::Mac), c.mac) << c.name << ": a Mac keeps its glyphs";
  }
}

// No key of the command table reaches another keyboard as a Mac glyph.
TEST(KeyNames, TheCommandTableOfAnotherKeyboardHasNoMacGlyph) {
  std::optional<base::Json> table = base::parseJson(commandTableJson(Keyboard::Other));
  ASSERT_TRUE(table && table->isArray());
  ASSERT_EQ(table->asArray().size(), kCommandCount);
  for (const base::Json& row : table->asArray()) {
    std::string keys = row.find("keys")->asString();
    for (const char* glyph : {"\u2318", "\u2325", "\u21E7", "\u2303", "\u232B"})
      EXPECT_EQ(keys.find(glyph), std::string::npos) << row.find("id")->asString() << ": " << keys;
  }
  // Row 3 is found by position, so moving Save As within the command table breaks this line and
  // the one for the Mac below.
  EXPECT_EQ(table->asArray()[3].find("keys")->asString(), "Ctrl+Shift+S") << "Save As…";
  std::optional<base::Json> mac = base::parseJson(commandTableJson());
  EXPECT_EQ(mac->asArray()[3].find("keys")->asString(), "\u21E7\u2318S") << "a Mac's, by default";
}

// A hint is shown where its key works: the desktop window gets every key, a
// browser keeps New Document's ⌘N (it opens a window) and so it is not shown.
TEST(KeyNames, ABrowserShowsNoHintOfAKeyItKeeps) {
  // A hint that holds a modifier stays in a browser when it names a key the page can act on, so
  // Option with Q goes because the maps have no entry for it. A plain letter, or Shift with a
  // letter, stays. A removed hint takes its two separating spaces along, so "⌘N  ⌘O" leaves just
  // "Ctrl+O".
  struct Case {
    const char* name;
    const char* mac;
    const char* browser;  // as a keyboard of another system names it in a browser
  } cases[] = {
      {"a tooltip loses the key and its two spaces", "New Document  \u2318N", "New Document"},
      {"a hint alone becomes empty", "\u2318N", ""},
      {"Shift and the same key is no shortcut of the maps either", "\u21E7\u2318N", ""},
      {"a key the page takes stays", "Save As\u2026  \u21E7\u2318S", "Save As\u2026  Ctrl+Shift+S"},
      {"of two alternatives only the lost one goes", "\u2318N  \u2318O", "Ctrl+O"},
      {"the other way round", "\u2318O  \u2318N", "Ctrl+O"},
      {"Option shortcuts are the align keys", "\u2325A  \u2325H", "Alt+A  Alt+H"},
      {"Control and Option, the distribute keys", "\u2303\u2325V", "Ctrl+Alt+V"},
      {"Option without an entry", "\u2325Q", ""},
      {"the minus sign stands for the minus key", "Zoom out  \u2318\u2212",
       "Zoom out  Ctrl+\u2212"},
      {"plain keys are always the page's", "Marquee  V", "Marquee  V"},
      {"Shift and a letter is a plain key", "Orbital  \u21E7O", "Orbital  Shift+O"},
      {"a modifier before a word is no shortcut", "\u2318 scroll", "Ctrl scroll"},
      {"words and spaces are kept as written", "Rotate +30\u00B0  \u2318]",
       "Rotate +30\u00B0  Ctrl+]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyText(c.mac, Keyboard::Other, Host::Browser), c.browser) << c.name;
    // The call without a host is the reference here, which also fixes that leaving the host out
    // means the desktop window.
    EXPECT_EQ(keyText(c.mac, Keyboard::Other, Host::Desktop), keyText(c.mac, Keyboard::Other))
        << c.name << ": the desktop window shows every hint";
  }
  EXPECT_EQ(keyText("New Document  \u2318N", Keyboard::Mac, Host::Browser), "New Document")
      << "a Mac's browser too";
}

// Every hint of the command table names a key the key handler acts on in the
// desktop window; in a browser every one but New Document's.
TEST(KeyNames, EveryCommandHintIsAKeyOfTheMapsWhereItIsShown) {
  for (const Command& c : commandRegistry()) {
    if (c.keys.empty()) continue;
    EXPECT_TRUE(shortcutReachesPage(c.keys, Host::Desktop)) << c.id;
    // The expectation turns around for file.new: its hint must not reach the page in a browser,
    // and any other hint must. A new command with a hint the browser keeps fails here under its
    // own id.
    EXPECT_EQ(shortcutReachesPage(c.keys, Host::Browser), c.id != "file.new") << c.id;
  }
  std::optional<base::Json> browser =
      base::parseJson(commandTableJson(Keyboard::Other, Host::Browser));
  std::optional<base::Json> desktop =
      base::parseJson(commandTableJson(Keyboard::Other, Host::Desktop));
  ASSERT_TRUE(browser && desktop);
  EXPECT_EQ(browser->asArray()[0].find("id")->asString(), "file.new");
  // The browser's table keeps the row and empties its keys, so New Document is still listed first.
  EXPECT_EQ(browser->asArray()[0].find("keys")->asString(), "");
  EXPECT_EQ(desktop->asArray()[0].find("keys")->asString(), "Ctrl+N");
}

// The keys a browser keeps run nothing there, even were they mapped; the
// desktop window adds the menu's own shortcuts.
TEST(KeyMaps, ShortcutCommandByHost) {
  // An empty string means that no command runs. KeyT is empty for both hosts, while KeyN differs
  // between them.
  struct Case {
    const char* mapKey;
    const char* desktop;
    const char* browser;
  } cases[] = {
      {"KeyS", "file.save", "file.save"},
      {"KeyN", "file.new", ""},
      {"shift+KeyN", "", ""},
      {"KeyT", "", ""},
      {"alt+Digit1", "view.toggleLeft", "view.toggleLeft"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortcutCommand(c.mapKey, Host::Desktop), c.desktop) << c.mapKey;
    EXPECT_EQ(shortcutCommand(c.mapKey, Host::Browser), c.browser) << c.mapKey;
  }
  // T, W and Q count as kept whether or not they are mapped, so mapping one of them later would
  // still run nothing in a browser.
  for (const char* kept :
       {"KeyN", "shift+KeyN", "KeyT", "shift+KeyT", "KeyW", "shift+KeyW", "KeyQ"})
    EXPECT_TRUE(browserKeepsKey(kept)) << kept;
  EXPECT_FALSE(browserKeepsKey("KeyK"));
}

}  // namespace
}  // namespace quorix::commands
