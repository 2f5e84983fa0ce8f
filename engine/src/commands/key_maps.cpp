#include "commands/key_maps.h"

#include <array>
#include <utility>

namespace quorix::commands {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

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

constexpr std::array<Entry, 1> kMenuOnlyKeyMap{{
    {"KeyN", "file.new"},
}};

constexpr std::array<Entry, 6> kAlignKeyMap{{
    {"KeyA", "arrange.left"},
    {"KeyH", "arrange.center"},
    {"KeyD", "arrange.right"},
    {"KeyW", "arrange.top"},
    {"KeyV", "arrange.middle"},
    {"KeyS", "arrange.bottom"},
}};

constexpr std::array<Entry, 2> kDistributeKeyMap{{
    {"KeyH", "arrange.distributeX"},
    {"KeyV", "arrange.distributeY"},
}};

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

template <std::size_t N>
std::string_view lookUp(const std::array<Entry, N>& map, std::string_view key) {
  for (const Entry& entry : map)
    if (entry.first == key) return entry.second;
  return {};
}

}  // namespace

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

std::optional<std::string_view> elementForKey(std::string_view key) {
  std::string_view element = lookUp(kElementKeyMap, key);
  if (element.empty()) return std::nullopt;
  return element;
}

}  // namespace quorix::commands
