#pragma once

// The commands the engine runs itself: undo and redo, delete, select all and
// deselect, the zoom and panel commands and every tool command. The page's
// runner sends these back through `runEngineCommand`; the others (files,
// export, clipboard, structure commands) are the page's.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::commands {

class CommandTarget;

inline constexpr std::string_view kUnknownCommand = "Unknown command.";

/// The identifiers of the engine's commands, in registry order.
const std::vector<std::string_view>& engineCommandIds();
bool isEngineCommand(std::string_view id);
/// The same identifiers as a JSON array.
std::string engineCommandsJson();

/// Runs one of the engine's commands; answers "" when it ran, else
/// `kUnknownCommand`.
std::string runEngineCommand(CommandTarget& editor, std::string_view id);

/// The structure and view commands that change the drawing as a whole
/// (brackets, arrange, flips, rotations, hydrogens) and the palette's and the
/// shortcuts sheet's commands: the engine runs them, but they count as
/// registered only once the page registers them, like the page's own.
const std::vector<std::string_view>& structureCommandIds();
/// Runs one of them; answers "" when it ran, else `kUnknownCommand`.
std::string runStructureCommand(CommandTarget& editor, std::string_view id);

/// The commands that have a run: those the page registers, and always the
/// engine's own.
class CommandRuns {
 public:
  /// Replaces the page's list with the identifiers of a JSON array of texts;
  /// anything but such an array registers none.
  void set(std::string_view idsJson);
  bool has(std::string_view id) const;

 private:
  std::set<std::string, std::less<>> ids_;
};

}  // namespace quorix::commands
