#pragma once

// Key hints as the user's keyboard names its keys. Every hint of the command
// table, the tool dock, the tooltips and the shortcuts sheet is written once,
// with the Mac's glyphs ("⇧⌘S", "⌥ drag", "⌫"); a keyboard of another system
// reads them in the words its own menus use ("Ctrl+Shift+S", "Alt drag",
// "Backspace"). Command and Control are both Ctrl there: the key handler takes
// either for the other.

#include <string>
#include <string_view>

namespace quorix::commands {

enum class Keyboard { Mac, Other };

/// `macText` with its key glyphs named as `keyboard` names them: unchanged on
/// a Mac. Elsewhere a run of modifier glyphs before a key becomes the
/// modifiers' names in the order Ctrl, Alt, Shift joined to the key by "+"
/// ("⌃⌥H" reads "Ctrl+Alt+H"); before a space or at the end, the names alone
/// ("⇧ drag" reads "Shift drag"); ⌫ reads "Backspace" and ↵ "Enter".
std::string keyText(std::string_view macText, Keyboard keyboard);

}  // namespace quorix::commands
