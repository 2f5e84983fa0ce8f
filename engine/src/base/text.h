#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text as the page counts it. Strings are UTF-8; a lone surrogate, which a
// page string may hold, is kept in its three-byte generalized form (WTF-8) so
// that nothing the page hands over is lost. Invalid bytes decode as U+FFFD.
namespace quorix::base {

/// Decodes one code point at `pos` and advances it; U+FFFD for a bad byte.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

/// Appends a code point (surrogates included) in UTF-8 / WTF-8 form.
void appendUtf8(std::string& out, char32_t cp);

/// All code points of a text.
std::vector<char32_t> codePoints(std::string_view text);

/// Text from code points.
std::string fromCodePoints(const std::vector<char32_t>& cps);

/// The page's string length: UTF-16 code units.
std::size_t utf16Length(std::string_view text);

/// The first `maxUnits` UTF-16 units of a text; a surrogate pair that would be
/// cut in half is left out whole.
std::string cutUtf16(std::string_view text, std::size_t maxUnits);

/// Conversions to and from UTF-16 (lone surrogates survive both ways).
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);

/// The page's white space (String#trim): tab, line feed, vertical tab, form
/// feed, carriage return, space, U+00A0, U+1680, U+2000-200A, U+2028, U+2029,
/// U+202F, U+205F, U+3000 and U+FEFF.
bool isJsWhitespace(char32_t cp);

std::string trimJs(std::string_view text);
std::string trimStartJs(std::string_view text);
std::string trimEndJs(std::string_view text);

/// String#toLowerCase for Latin, Greek (final sigma included) and Cyrillic
/// letters, and other letters with a simple one-to-one lower case.
std::string toLowerJs(std::string_view text);

/// String#toUpperCase for the same scripts (U+00DF becomes "SS").
std::string toUpperJs(std::string_view text);

/// Lower / upper case of one code point under the same tables.
char32_t lowerCodePoint(char32_t cp);
char32_t upperCodePoint(char32_t cp);

/// True when a text is valid UTF-8 without surrogates.
bool isWellFormedUtf8(std::string_view text);

}  // namespace quorix::base
