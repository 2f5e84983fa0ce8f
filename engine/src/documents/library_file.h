#pragma once

#include <string_view>

// The structure library file: a JSON object {"format", "version",
// "structures"} whose entries each hold a whole document.
namespace quorix::documents {

inline constexpr std::string_view kLibraryFormat = "quorix-library";

/// True when a text is a structure library file: well-formed UTF-8 JSON whose
/// root is an object naming the library format, with a "structures" list. The
/// version is not looked at: a library from a newer version is still a library
/// worth keeping a copy of, unlike a damaged or foreign file.
bool isLibraryFileText(std::string_view text);

}  // namespace quorix::documents
