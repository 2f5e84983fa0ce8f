#pragma once

// The window-wide key handler. The page listens and hands every key-down over
// as a `KeyInput`; the cascade below picks the first rule that applies.
// Effects on the editor's own state (tools and options, quick edits of the
// atom or bond under the pointer, nudges, the Escape cascade, the inline
// editors, the pan key, the shortcuts sheet) are applied here; commands are
// answered in the outcome for the page's runner, which sends the engine's own
// back through `runEngineCommand`.
//
// The first rule that applies wins: the update sheet takes every key; Option
// shortcuts; Command or Control shortcuts (a text entry keeps its edit and
// copy keys); a text entry or the palette keeps every plain key; Space; Escape;
// Backspace and Delete; Enter; the arrows; Shift with Digit1, Digit2, Digit0;
// keys over the hovered atom, then the hovered bond; bond orders; charge,
// shortcuts-sheet and bracket keys; the option tools; the tool keys.
//
// Shift with a digit key zooms only when the key types no digit: on layouts
// where the digits need Shift (AZERTY) those presses are the bond-order keys.

#include <string>

namespace quorix::commands {

class CommandRuns;
class CommandTarget;

struct KeyInput {
  std::string code;  // the physical key: "KeyA", "Digit1", "Space", ...
  std::string key;   // the key's value: "a", "A", "!", "Escape", "ArrowLeft", ...
  bool meta = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool repeat = false;
  bool textEntry = false;        // the event's target is a text entry
  bool updateSheetOpen = false;  // the update sheet is showing
  // The page runs in the desktop shell: its clipboard keys run natively, and
  // the shortcuts its menus show (as text only) act through this handler.
  bool desktopShell = false;
};

struct KeyOutcome {
  bool consume = false;       // cancel the page's default action
  std::string command;        // a command for the page's runner, or ""
  bool noteKeyboard = false;  // record the command as the keyboard's before running it
  std::string clipboard;      // "", "copy", "cut" or "paste"
};

/// One key-down, through the cascade.
KeyOutcome keyDown(CommandTarget& editor, const CommandRuns& runs, const KeyInput& input);

/// One key-up: the space bar released lets the pan key go.
void keyUp(CommandTarget& editor, const KeyInput& input);

}  // namespace quorix::commands
