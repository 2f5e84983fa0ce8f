/*
 * Normalizes, parses and orders version texts. sameVersion compares the normal forms as plain
 * text, while parseSemVer takes its text as given, so a leading "v" must already have been removed
 * by normalVersion. compareSemVer works on the parsed parts and relies on the parser having
 * refused empty identifiers and leading zeros.
 */
#include "update/versions.h"

#include <algorithm>

namespace quorix::update {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Keeps empty parts, so "1..2" gives "1", "" and "2", and an empty text gives one empty part; the
// callers refuse malformed texts because of this. The parts are views into `text`.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The empty check is needed because all_of is true for an empty range.
bool isNumeric(std::string_view part) {
  return !part.empty() && std::all_of(part.begin(), part.end(), isDigit);
}

// 19 digits at most reach 9999999999999999999, which still fits 64 bits, so the loop cannot
// overflow.
std::optional<std::uint64_t> readNumber(std::string_view part) {
  if (!isNumeric(part) || (part.size() > 1 && part[0] == '0') || part.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : part) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

bool validIdentifiers(std::string_view text) {
  for (std::string_view part : splitAt(text, '.')) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), isIdentifierChar)) return false;
  }
  return true;
}

}  // namespace

std::string normalVersion(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  return std::string(text);
}

bool sameVersion(std::string_view a, std::string_view b) { return normalVersion(a) == normalVersion(b); }

std::optional<SemVer> parseSemVer(std::string_view text) {
  std::string_view core = text;
  // Build metadata is cut off first, so the dash in "1.0.0+a-b" does not start a pre-release.
  if (std::size_t plus = core.find('+'); plus != std::string_view::npos) {
    if (!validIdentifiers(core.substr(plus + 1))) return std::nullopt;
    core = core.substr(0, plus);
  }
  std::string_view pre;
  // Tells "1.0.0-", refused later for its empty identifier, from "1.0.0", which has no
  // pre-release.
  bool hasPre = false;
  if (std::size_t dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    hasPre = true;
    core = core.substr(0, dash);
  }
  std::vector<std::string_view> numbers = splitAt(core, '.');
  if (numbers.size() != 3) return std::nullopt;
  SemVer version;
  std::optional<std::uint64_t> major = readNumber(numbers[0]), minor = readNumber(numbers[1]),
                                patch = readNumber(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  if (hasPre) {
    if (!validIdentifiers(pre)) return std::nullopt;
    for (std::string_view part : splitAt(pre, '.')) {
      if (isNumeric(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
      version.preRelease.emplace_back(part);
    }
  }
  return version;
}

int compareSemVer(const SemVer& a, const SemVer& b) {
  auto order = [](std::uint64_t x, std::uint64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = order(a.major, b.major)) return c;
  if (int c = order(a.minor, b.minor)) return c;
  if (int c = order(a.patch, b.patch)) return c;
  // A pre-release is below its release.
  if (a.preRelease.empty() || b.preRelease.empty())
    return a.preRelease.empty() == b.preRelease.empty() ? 0 : (a.preRelease.empty() ? 1 : -1);
  const std::size_t common = std::min(a.preRelease.size(), b.preRelease.size());
  // The first differing identifier decides: "alpha.2" is below "alpha.10", and "alpha.1" below
  // "alpha.beta".
  for (std::size_t i = 0; i < common; ++i) {
    const std::string& x = a.preRelease[i];
    const std::string& y = b.preRelease[i];
    const bool xNumeric = isNumeric(x), yNumeric = isNumeric(y);
    if (xNumeric && yNumeric) {
      // Without leading zeros the longer number is the larger, and equal lengths compare as text.
      // Nothing is converted, so identifiers of any length are ordered without overflow.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (int c = x.compare(y)) return c < 0 ? -1 : 1;
    } else if (xNumeric != yNumeric) {
      return xNumeric ? -1 : 1;  // numeric identifiers come first
    } else if (int c = x.compare(y)) {
      return c < 0 ? -1 : 1;
    }
  }
  // With all shared identifiers equal, the shorter list is lower: "alpha" is below "alpha.1".
  return order(a.preRelease.size(), b.preRelease.size());
}

}  // namespace quorix::update
