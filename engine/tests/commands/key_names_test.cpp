#include "commands/key_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json.h"
#include "commands/command_table.h"

namespace quorix::commands {
namespace {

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
  EXPECT_EQ(table->asArray()[3].find("keys")->asString(), "Ctrl+Shift+S") << "Save As…";
  std::optional<base::Json> mac = base::parseJson(commandTableJson());
  EXPECT_EQ(mac->asArray()[3].find("keys")->asString(), "\u21E7\u2318S") << "a Mac's, by default";
}

}  // namespace
}  // namespace quorix::commands
