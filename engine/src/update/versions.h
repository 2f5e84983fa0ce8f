#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Version texts as the update feed, the downloaded application and the
// handoff record write them. Every comparison goes through one normal form, so
// "v2.0.0" announced by the feed and "2.0.0" inside the download are the same.
namespace quorix::update {

/// The normal form of a version text: white space around it trimmed and every
/// leading "v" or "V" removed ("v2.0.0" and " 2.0.0" both give "2.0.0").
std::string normalVersion(std::string_view text);

/// Whether two version texts name the same version once both are in normal form.
bool sameVersion(std::string_view a, std::string_view b);

/// A semantic version: MAJOR.MINOR.PATCH, an optional pre-release after "-"
/// and optional build metadata after "+" (ignored in comparisons).
struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> preRelease;
};

/// The semantic version of a text in normal form; nothing when it is not one
/// (numbers with leading zeros, empty or non-alphanumeric identifiers).
std::optional<SemVer> parseSemVer(std::string_view text);

/// Semantic-version order: negative, zero or positive as a is below, equal to
/// or above b.
int compareSemVer(const SemVer& a, const SemVer& b);

}  // namespace quorix::update
