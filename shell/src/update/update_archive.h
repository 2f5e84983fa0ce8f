#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "update/update_error.h"

// Unpacking an update archive (tar with gzip) into a folder of our own. The
// archive is signed, but its paths are still treated as untrusted: nothing it
// holds may land outside the folder, point outside the application, or grow
// without bound.
namespace quorix::update {

struct UnpackLimits {
  std::uint64_t maxBytes = 1024ull * 1024 * 1024;  // the unpacked total
  std::uint64_t maxEntries = 100000;
};

struct UnpackedArchive {
  std::string topItem;  // the first component of every entry's path
};

/// Unpacks `bytes` inside `folder` (a canonical path: no link anywhere on it).
/// Every entry must share one top item; entries with an absolute path or a
/// ".." component, links that leave the top item, a top item that is itself a
/// link, hard links and special files are refused, and so is an unpacked total
/// above the bound. Failures have kind "unfit".
std::variant<UnpackedArchive, UpdateError> unpackArchive(std::string_view bytes,
                                                         const std::string& folder,
                                                         const UnpackLimits& limits);

inline constexpr std::string_view kOutsideTheApp =
    "The download holds a file that points outside the app.";
inline constexpr std::string_view kUnpackedTooLarge =
    "The download unpacks to far more than any version of Quorix.";

}  // namespace quorix::update
