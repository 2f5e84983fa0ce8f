#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "files/path_grants.h"

// The native file commands: read_text_file, read_embedded_document,
// write_text_file, write_binary_file, read_library and write_library. Paths
// are refused unless granted (or the library file itself).
namespace quorix::files {

inline constexpr char kLibraryFileName[] = "My Structures.json";
inline constexpr char kPreviousLibraryFileName[] = "My Structures (previous).json";

/// The per-user data folder, or the platform's reason when it is unknown.
struct DataFolder {
  std::optional<std::string> path;
  std::string problem;
};
using DataFolderLookup = std::function<DataFolder()>;

struct FileServices {
  PathGrants& grants;
  DataFolderLookup dataFolder;  // where the structure library lives
};

/// The rows of the six file commands.
std::vector<bridge::Command> fileCommands(FileServices services);

}  // namespace quorix::files
