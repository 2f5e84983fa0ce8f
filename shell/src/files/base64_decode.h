#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorix::files {

/// The bytes of a text, or why it is not strict standard base64.
struct Base64Decoded {
  std::optional<std::string> bytes;
  std::string reason;  // set when `bytes` is empty
};

/// Decodes strict standard base64: the alphabet A-Z a-z 0-9 + /, "=" padding
/// that completes the last group of four (required, and only at the end), and
/// the unused low bits of the last symbol zero. The reasons, checked in this
/// order: "Invalid symbol {byte}, offset {offset}." for a byte outside the
/// alphabet or a "=" before a symbol; "Invalid input length: {symbols}" when
/// the last group holds a single symbol; "Invalid padding" for missing or
/// surplus padding; "Invalid last symbol {byte}, offset {offset}." for unused
/// bits that are set.
Base64Decoded decodeStrictBase64(std::string_view text);

}  // namespace quorix::files
