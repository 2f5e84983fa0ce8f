#pragma once

// Key hints as the user's keyboard names its keys. Every hint of the command
// table, the tool dock, the tooltips and the shortcuts sheet is written once,
// with the Mac's glyphs ("⇧⌘S", "⌥ drag", "⌫"); a keyboard of another system
// reads them in the words its own menus use ("Ctrl+Shift+S", "Alt drag",
// "Backspace"). Command and Control are both Ctrl there: the key handler takes
// either for the other.

#include <string>
#include <string_view>

#include "commands/key_maps.h"

namespace quorix::commands {

enum class Keyboard { Mac, Other };

/// `macText` with its key glyphs named as `keyboard` names them: unchanged on
/// a Mac. Elsewhere a run of modifier glyphs before a key becomes the
/// modifiers' names in the order Ctrl, Alt, Shift joined to the key by "+"
/// ("⌃⌥H" reads "Ctrl+Alt+H"); before a space or at the end, the names alone
/// ("⇧ drag" reads "Shift drag"); ⌫ reads "Backspace" and ↵ "Enter".
///
/// A shortcut whose key never reaches the page where it runs
/// (`shortcutReachesPage`: ⌘N in a browser) is left out with the spaces
/// before it: "New Document  ⌘N" reads "New Document" there, and "⌘N" alone
/// reads "". A hint is shown only where pressing it works.
std::string keyText(std::string_view macText, Keyboard keyboard, Host host = Host::Desktop);

}  // namespace quorix::commands
