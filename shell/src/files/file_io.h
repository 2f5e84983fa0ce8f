#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The shell's own file routines under the native file commands. Contents are
// opaque bytes here; every failure is one sentence for the user that names
// the file by its display name.
namespace quorix::files {

/// The largest file a read accepts (64 MiB; exactly this much is accepted).
inline constexpr std::uint64_t kMaxReadBytes = 64ull * 1024 * 1024;

/// The name of a file as messages show it: the last component of the path, or
/// the whole path when it has none (empty, ending in "..", the root), with
/// every invalid UTF-8 sequence replaced by U+FFFD.
std::string displayName(std::string_view path);

/// The folder a path names its file in: "/" for a file in the root, "." for
/// a bare name.
std::string folderOf(const std::string& path);

/// The part of a path after its last "/" (the whole path when it has none).
std::string fileNameOf(const std::string& path);

/// A system error as messages show it: "No such file or directory (os error 2)".
std::string systemError(int error);

/// The text of some bytes, every invalid UTF-8 sequence (each maximal invalid
/// part) replaced by U+FFFD.
std::string utf8Lossy(std::string_view bytes);

/// A guarded whole-file read: `path` must be a regular file (links followed)
/// of at most `limit` bytes, and no more than limit + 1 bytes are ever read.
/// Answers the failure's message, or nothing with the bytes in `out`.
std::optional<std::string> readFileChecked(const std::string& path, std::string& out,
                                           std::uint64_t limit = kMaxReadBytes);

/// A crash-safe whole-file write. The bytes go to a new hidden file with a
/// random name beside the target, created exclusively and never through a
/// link, flushed to the storage device and then renamed over the target, so
/// the target is either the old file or the complete new one. A target that is
/// a symbolic link stays a link: the file it points to is replaced. The new
/// file keeps the old one's permission bits (and, where the process may, its
/// owner); a new file gets 0666 less the creation mask, unless `mode` says
/// otherwise. Answers the failure's message, or nothing.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes,
                                               std::optional<mode_t> mode = std::nullopt);

/// A fresh temporary path for an atomic write of `target` (a path without
/// links): in the same folder, "." + the file name + "." + 16 random hex
/// digits + ".tmp" (the name cut to 200 bytes, so the whole fits a file name).
std::string temporaryPathFor(const std::string& target);

/// The file a path finally names once its symbolic links are followed (the
/// path itself when it is not a link; the link's destination when that does
/// not exist yet). Answers the errno of a failure, or nothing.
std::optional<int> followLinks(const std::string& path, std::string& target);

}  // namespace quorix::files
