#pragma once

#include <string>
#include <string_view>

// Numbers as the page prints and parses them. Every format that the page
// writes (documents, SVG, Molfiles, messages) goes through these helpers so
// that native and WebAssembly builds produce the page's exact text.
namespace quorix::base {

/// Formats a number exactly as the page's Number#toString(10) does: shortest
/// round-trip digits, exponent form below 1e-6 and from 1e21, "-0" as "0".
std::string numberToText(double x);

/// Formats with `digits` decimals (0 to 100) exactly as Number#toFixed does:
/// the exact binary value is rounded, halves away from zero, so 1.005 gives
/// "1.00" and 0.03125 to four places gives "0.0313".
std::string toFixed(double x, int digits);

/// Rounds halves toward +infinity, as Math.round: -0.5 -> -0, -1.5 -> -1.
double roundHalfUp(double x);

/// parseInt(text, radix): leading white space, a sign and the longest run of
/// digits; radix 0 means 10, or 16 after a "0x" prefix. NaN when no digit.
double parseIntJs(std::string_view text, int radix = 0);

/// parseFloat(text): the longest decimal literal (or "Infinity") after leading
/// white space; NaN when there is none. "0x10" reads as 0.
double parseFloatJs(std::string_view text);

/// Number(text): the whole trimmed text must be a numeric literal; empty text
/// is 0; "0x", "0o" and "0b" prefixes are read; anything else is NaN.
double toNumberJs(std::string_view text);

/// True when x is an integer in the range where doubles count exactly.
bool isSafeInteger(double x);

inline constexpr double kMaxSafeInteger = 9007199254740991.0;

/// `toFixed` with "," between groups of three digits of the whole part, as
/// the English (United States) number format writes it: 1234.5 with three
/// decimals gives "1,234.500".
std::string toFixedGrouped(double x, int digits);

namespace detail {
/// Test hook: true makes `toFixed` take its long-hand path always, so that a
/// test can compare the quick path for few decimals against it.
extern bool forceLongToFixed;
}  // namespace detail

}  // namespace quorix::base
