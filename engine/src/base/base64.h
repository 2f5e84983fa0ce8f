#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 as the page's btoa/atob see it. The writer uses the standard
// alphabet with "=" padding on one line. The reader follows the forgiving
// rule of atob (ASCII white space removed, padding optional, any other
// character refused), and the native side uses the very same reader so that
// a figure opens in both or in neither.
namespace quorix::base {

/// Standard base64 of the bytes, padded, on one line.
std::string bytesToBase64(std::string_view bytes);

/// The bytes of a base64 text under atob's forgiving rule, or nothing.
std::optional<std::string> base64ToBytes(std::string_view text);

}  // namespace quorix::base
