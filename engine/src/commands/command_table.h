#pragma once

// The command registry: every user action that is more than a pointer
// gesture, with its dotted identifier, its title (shown in the palette and
// used as the prefix of its error notices), its group, its key hint and its
// extra search words. The table is fixed; the order is the palette's order
// among equal matches. Key hints are for display only: the keys themselves
// are the key maps of key_maps.h.

#include <array>
#include <string>
#include <string_view>

#include "commands/key_names.h"

namespace quorix::commands {

struct Command {
  std::string_view id;        // group word, ".", action word
  std::string_view title;     // "Save As…"
  std::string_view group;     // "File", "Edit", "Structure", "View", "Tools" or "Help"
  std::string_view keys;      // "⇧⌘S" (glyph order ⌃ ⌥ ⇧ ⌘), or empty
  std::string_view keywords;  // extra search words separated by spaces, or empty
};

inline constexpr std::size_t kCommandCount = 64;

/// The 64 commands in registry order.
const std::array<Command, kCommandCount>& commandRegistry();

/// The command with this identifier, or nullptr.
const Command* commandById(std::string_view id);

/// The registry as a JSON array of {"id", "title", "group", "keys", "keywords"},
/// the keys named as `keyboard` names them, and empty where the key does not
/// reach the page in `host` (New Document's in a browser).
std::string commandTableJson(Keyboard keyboard = Keyboard::Mac, Host host = Host::Desktop);

}  // namespace quorix::commands
