/*
 * Finds the command, tool or element of a key by scanning small constant tables, with an empty
 * view or `nullopt` when there is no entry. Modifier presses are first joined into one string and
 * matched whole, so the tables must spell their prefixes as `modifierMapKey` builds them.
 * `shortcutCommand` chooses between the tables by host, and `shortcutReachesPage` puts a written
 * hint through the same lookups, which keeps hints and key handling in step. The command and
 * element views returned point at string literals and stay valid for the whole run.
 */
#include "commands/key_maps.h"

#include <array>
#include <utility>

#include "base/text.h"

namespace quorix::commands {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// The array size must be changed along with the list. The first match wins, so a second entry with
// the same key would never be found. With both modifiers the prefix is "shift+alt+", in that
// order.
constexpr std::array<Entry, 30> kModifierKeyMap{{
    {"KeyZ", "edit.undo"},
    {"shift+KeyZ", "edit.redo"},
    {"KeyY", "edit.redo"},
    {"KeyA", "edit.selectAll"},
    {"KeyD", "edit.duplicate"},
    {"KeyS", "file.save"},
    {"shift+KeyS", "file.saveAs"},
    {"KeyO", "file.open"},
    {"KeyK", "insert.palette"},
    {"shift+KeyK", "structure.cleanUp"},
    {"shift+KeyB", "structure.bracket"},
    {"shift+KeyE", "export.svg"},
    {"shift+KeyC", "copy.png"},
    {"alt+KeyC", "copy.smiles"},
    {"alt+KeyL", "library.save"},
    {"shift+KeyH", "structure.flipH"},
    {"shift+KeyJ", "structure.flipV"},
    {"BracketRight", "structure.rotateCW"},
    {"BracketLeft", "structure.rotateCCW"},
    {"Equal", "view.zoomIn"},
    {"shift+Equal", "view.zoomIn"},
    {"Minus", "view.zoomOut"},
    {"Digit0", "view.zoom100"},
    {"Digit1", "view.fit"},
    {"Digit2", "view.fitSelection"},
    {"alt+Digit1", "view.toggleLeft"},
    {"alt+Digit2", "view.toggleRight"},
    {"Period", "view.toggleUI"},
    {"shift+KeyL", "view.toggleTheme"},
    {"Slash", "help.shortcuts"},
}};

// Read only for the desktop host and only after `kModifierKeyMap`, so the same key in that map
// would win.
constexpr std::array<Entry, 1> kMenuOnlyKeyMap{{
    {"KeyN", "file.new"},
}};

// The presses Chrome and Firefox reserve: a page sees them, if at all, only
// after the browser has opened or closed its window or tab.
constexpr std::array<std::string_view, 11> kBrowserKeys{{
    "KeyN",
    "shift+KeyN",
    "KeyT",
    "shift+KeyT",
    "KeyW",
    "shift+KeyW",
    "KeyQ",
    "shift+KeyQ",
    "shift+KeyP",
    "Tab",
    "shift+Tab",
}};

// The codes carry no prefix: callers check the modifiers before looking here.
constexpr std::array<Entry, 6> kAlignKeyMap{{
    {"KeyA", "arrange.left"},
    {"KeyH", "arrange.center"},
    {"KeyD", "arrange.right"},
    {"KeyW", "arrange.top"},
    {"KeyV", "arrange.middle"},
    {"KeyS", "arrange.bottom"},
}};

// Both codes are in the align map too; Control decides which of the two maps is read.
constexpr std::array<Entry, 2> kDistributeKeyMap{{
    {"KeyH", "arrange.distributeX"},
    {"KeyV", "arrange.distributeY"},
}};

// Holds lower-case values only, so the caller lower-cases first; "B" would find nothing.
constexpr std::array<std::pair<std::string_view, editor::Tool>, 9> kToolKeyMap{{
    {"v", editor::Tool::Select},
    {"b", editor::Tool::Bond},
    {"c", editor::Tool::Chain},
    {"r", editor::Tool::Ring},
    {"a", editor::Tool::Atom},
    {"e", editor::Tool::Eraser},
    {"w", editor::Tool::Arrow},
    {"t", editor::Tool::Text},
    {"h", editor::Tool::Hand},
}};

// Shares letters with the tool map, such as "c" for carbon here and Chain there. The key handler
// asks this map only while an atom is hovered.
constexpr std::array<Entry, 16> kElementKeyMap{{
    {"c", "C"},
    {"n", "N"},
    {"o", "O"},
    {"s", "S"},
    {"p", "P"},
    {"f", "F"},
    {"i", "I"},
    {"h", "H"},
    {"b", "Br"},
    {"l", "Cl"},
    {"k", "K"},
    {"S", "Si"},
    {"B", "B"},
    {"N", "Na"},
    {"L", "Li"},
    {"M", "Mg"},
}};

// The physical key a hint's key character stands for, as the US layout
// places it; empty for a character that names no key of the maps.
std::string keyCode(char32_t key) {
  if (key >= U'A' && key <= U'Z') return std::string("Key") + static_cast<char>(key);
  // Key codes are upper-case, so a small letter is shifted up: 'v' gives "KeyV", the same as 'V'.
  if (key >= U'a' && key <= U'z') return std::string("Key") + static_cast<char>(key - U'a' + U'A');
  if (key >= U'0' && key <= U'9') return std::string("Digit") + static_cast<char>(key);
  switch (key) {
    case U'+':
    case U'=':
      return "Equal";
    case U'-':
    case U'\u2212':  // the minus sign of the hints
      return "Minus";
    case U'.':
      return "Period";
    case U'/':
      return "Slash";
    case U'[':
      return "BracketLeft";
    case U']':
      return "BracketRight";
    // Also the answer for 0, which is what a hint of modifiers alone passes in.
    default:
      return {};
  }
}

template <std::size_t N>
std::string_view lookUp(const std::array<Entry, N>& map, std::string_view key) {
  for (const Entry& entry : map)
    if (entry.first == key) return entry.second;
  return {};
}

}  // namespace

// Command and Control leave no mark in the string, so either one finds the same entry. Shift and
// Option with KeyC give "shift+alt+KeyC".
std::string modifierMapKey(std::string_view code, bool shift, bool alt) {
  std::string key;
  if (shift) key += "shift+";
  if (alt) key += "alt+";
  key += code;
  return key;
}

std::string_view modifierKeyCommand(std::string_view mapKey) {
  return lookUp(kModifierKeyMap, mapKey);
}

std::string_view menuOnlyKeyCommand(std::string_view mapKey) {
  return lookUp(kMenuOnlyKeyMap, mapKey);
}

bool browserKeepsKey(std::string_view mapKey) {
  for (std::string_view key : kBrowserKeys)
    if (key == mapKey) return true;
  return false;
}

// In a browser the reserved list is asked first, so a reserved key gives nothing even if a map
// names it. "KeyN" is empty there, while on the desktop it misses the modifier map and finds
// "file.new" in the menu map.
std::string_view shortcutCommand(std::string_view mapKey, Host host) {
  if (host == Host::Browser)
    return browserKeepsKey(mapKey) ? std::string_view() : modifierKeyCommand(mapKey);
  std::string_view command = modifierKeyCommand(mapKey);
  return command.empty() ? menuOnlyKeyCommand(mapKey) : command;
}

bool shortcutReachesPage(std::string_view macHint, Host host) {
  bool command = false, control = false, option = false, shift = false;
  std::size_t pos = 0;
  char32_t key = 0;
  while (pos < macHint.size()) {
    // Decoding moves `pos` past the character, which is what ends the loop.
    char32_t cp = base::decodeUtf8(macHint, pos);
    if (cp == U'\u2318')  // ⌘
      command = true;
    else if (cp == U'\u2303')  // ⌃
      control = true;
    else if (cp == U'\u2325')  // ⌥
      option = true;
    else if (cp == U'\u21E7')  // ⇧
      shift = true;
    else if (key == 0)
      key = cp;
    else
      return true;  // a word, not one key: nothing the maps name
  }
  if (!command && !control && !option) return true;
  const std::string code = keyCode(key);
  // A key that the maps cannot name counts as reaching the page, so its hint is kept.
  if (code.empty()) return true;
  // The same order of tests as the key handler's.
  if (option && !command && !shift) {
    // "⌃⌥V" is found here. "⌃⌥C" is not, and goes on to be matched as "alt+KeyC".
    std::string_view found = control ? distributeKeyCommand(code) : alignKeyCommand(code);
    if (!found.empty()) return true;
  }
  // Option without Command or Control has only the align map, so "⌥B" ends here as not reaching
  // the page.
  if (!command && !control) return false;
  // "⌘N" becomes "KeyN", which gives true on the desktop and false in a browser.
  return !shortcutCommand(modifierMapKey(code, shift, option), host).empty();
}

std::string_view alignKeyCommand(std::string_view code) {
  return lookUp(kAlignKeyMap, code);
}

std::string_view distributeKeyCommand(std::string_view code) {
  return lookUp(kDistributeKeyMap, code);
}

std::optional<editor::Tool> toolForKey(std::string_view lowerKey) {
  for (const auto& [key, tool] : kToolKeyMap)
    if (key == lowerKey) return tool;
  return std::nullopt;
}

// Turns the empty view into `nullopt`, so the caller can test the result directly as a condition.
std::optional<std::string_view> elementForKey(std::string_view key) {
  std::string_view element = lookUp(kElementKeyMap, key);
  if (element.empty()) return std::nullopt;
  return element;
}

}  // namespace quorix::commands
