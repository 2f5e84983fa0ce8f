#pragma once

// The key maps of the window-wide key handler. Shortcuts with Command or
// Control and the Option shortcuts are looked up by physical key code ("KeyA",
// "Digit1", "BracketLeft": the key's place, whatever the layout); tool keys
// and element keys by the key's value (the character it types).

#include <optional>
#include <string>
#include <string_view>

#include "editor/app_state.h"

namespace quorix::commands {

/// The lookup key of a Command or Control press: "shift+" when Shift is held,
/// then "alt+" when Option is held, then the key code.
std::string modifierMapKey(std::string_view code, bool shift, bool alt);

/// The command of a Command or Control press, by its `modifierMapKey`; empty
/// when none (there is no entry for KeyN: New Document is the menu's).
std::string_view modifierKeyCommand(std::string_view mapKey);

/// The shortcuts that only the menu bar shows (KeyN, New Document). The
/// desktop window's menus show their shortcuts as text and take no key, so
/// there the key handler acts on these too; a browser keeps them.
std::string_view menuOnlyKeyCommand(std::string_view mapKey);

/// Where the page runs. The desktop window hands the page every key; a
/// browser keeps some for itself (new window, new tab, close, quit) and never
/// lets the page have them.
enum class Host { Desktop, Browser };

/// True for the Command or Control presses, by `modifierMapKey`, that a
/// browser acts on itself whatever the page does (Ctrl+N, Ctrl+T, Ctrl+W,
/// Ctrl+Q and their Shift forms, Ctrl+Shift+P, Ctrl+Tab).
bool browserKeepsKey(std::string_view mapKey);

/// The command a Command or Control press runs where the page runs: the
/// modifier map, and in the desktop window the menu's shortcuts too. A key a
/// browser keeps runs nothing there. The key handler matches with this and
/// the key hints are shown by it (`shortcutReachesPage`), so a hint is shown
/// exactly where its key works.
std::string_view shortcutCommand(std::string_view mapKey, Host host);

/// Whether the key handler acts on the one shortcut a key hint names ("⇧⌘S",
/// "⌥A", "⌃⌥H") where the page runs. Hints without Command, Control or
/// Option ("V", "⇧O", "Esc") are the handler's plain keys and always reach it.
bool shortcutReachesPage(std::string_view macHint, Host host);

/// Option alone: the align commands (KeyA, KeyH, KeyD, KeyW, KeyV, KeyS).
std::string_view alignKeyCommand(std::string_view code);

/// Control and Option: the distribute commands (KeyH, KeyV).
std::string_view distributeKeyCommand(std::string_view code);

/// The tool of a lower-case key value (v, b, c, r, a, e, w, t, h).
std::optional<editor::Tool> toolForKey(std::string_view lowerKey);

/// The element a key value sets on the atom under the pointer; the lookup is
/// case-sensitive ("n" N, "N" Na, "l" Cl, "L" Li).
std::optional<std::string_view> elementForKey(std::string_view key);

}  // namespace quorix::commands
