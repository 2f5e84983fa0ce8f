/*
 * Converts text between UTF-8, code points and UTF-16, and trims, measures and changes case by
 * JavaScript's rules. Code that reads UTF-8 steps through it with decodeUtf8, which moves the
 * position forward on bad input too, and appendUtf8 is the encoder for the way back. Lower case
 * comes from the rules in simpleLower; upper case is looked up in a sorted table built from those
 * same rules on first use, so a change to simpleLower affects both directions. toLowerJs and
 * toUpperJs add the cases that depend on neighbours or produce more than one code point.
 */
#include "base/text.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace quorix::base {
namespace {

// Stands in for undecodable input, but it can also occur as genuine text, which is why
// isWellFormedUtf8 has to tell the two apart.
constexpr char32_t kReplacement = 0xFFFD;

bool inRange(char32_t cp, char32_t lo, char32_t hi) { return cp >= lo && cp <= hi; }

// Pairs where the upper case is at an even (or odd) code point and the lower
// case right after it.
char32_t pairLower(char32_t cp, char32_t lo, char32_t hi, bool upperEven) {
  // 0 means "outside this block", letting simpleLower try the next one. A lower-case letter inside
  // the block returns itself, which ends the search: with upperEven, 0x100 gives 0x101 and 0x101
  // stays 0x101.
  if (!inRange(cp, lo, hi)) return 0;
  bool even = (cp % 2) == 0;
  return even == upperEven ? cp + 1 : cp;
}

// simpleLower searches kSpecialLower by upper, whereas the kSpecialUpper pairs are only added to
// upperTable, keyed by lower. The latter therefore never influence lower-casing.
struct Special {
  char32_t upper;
  char32_t lower;
};

// One-to-one mappings outside the regular blocks (Latin Extended-B, Greek).
constexpr Special kSpecialLower[] = {
    {0x178, 0xFF},   {0x181, 0x253},  {0x186, 0x254},  {0x189, 0x256},  {0x18A, 0x257},
    {0x18E, 0x1DD},  {0x18F, 0x259},  {0x190, 0x25B},  {0x193, 0x260},  {0x194, 0x263},
    {0x196, 0x269},  {0x197, 0x268},  {0x19C, 0x26F},  {0x19D, 0x272},  {0x19F, 0x275},
    {0x1A6, 0x280},  {0x1A9, 0x283},  {0x1AE, 0x288},  {0x1B1, 0x28A},  {0x1B2, 0x28B},
    {0x1B7, 0x292},  {0x1C4, 0x1C6},  {0x1C5, 0x1C6},  {0x1C7, 0x1C9},  {0x1C8, 0x1C9},
    {0x1CA, 0x1CC},  {0x1CB, 0x1CC},  {0x1F1, 0x1F3},  {0x1F2, 0x1F3},  {0x1F6, 0x195},
    {0x1F7, 0x1BF},  {0x220, 0x19E},  {0x23A, 0x2C65}, {0x23D, 0x19A},  {0x23E, 0x2C66},
    {0x243, 0x180},  {0x244, 0x289},  {0x245, 0x28C},  {0x37F, 0x3F3},  {0x386, 0x3AC},
    {0x38C, 0x3CC},  {0x3CF, 0x3D7},  {0x3F4, 0x3B8},  {0x3F9, 0x3F2},  {0x1E9E, 0xDF},
    {0x2126, 0x3C9}, {0x212A, 0x6B},  {0x212B, 0xE5},  {0x4C0, 0x4CF},
};

// Lower-case letters whose upper case is not found by inverting the table.
constexpr Special kSpecialUpper[] = {
    {0x53, 0x17F}, {0x3A3, 0x3C2}, {0x392, 0x3D0}, {0x398, 0x3D1}, {0x3A6, 0x3D5}, {0x3A0, 0x3D6},
    {0x39A, 0x3F0}, {0x3A1, 0x3F1}, {0x395, 0x3F5}, {0x39C, 0xB5}, {0x49, 0x131}, {0x1C4, 0x1C5},
    {0x1C7, 0x1C8}, {0x1CA, 0x1CB}, {0x1F1, 0x1F2},
};

char32_t simpleLower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no case.
  if (inRange(cp, 0xC0, 0xDE) && cp != 0xD7) return cp + 32;
  for (const auto& s : kSpecialLower)
    if (s.upper == cp) return s.lower;
  // Latin Extended-A and -B.
  if (char32_t r = pairLower(cp, 0x100, 0x12F, true)) return r;
  // 0x130 and 0x131 are left out because they are not a pair: toLowerJs expands 0x130 itself, and
  // kSpecialUpper maps 0x131 to "I".
  if (char32_t r = pairLower(cp, 0x132, 0x137, true)) return r;
  // Capitals sit on odd code points from here to 0x148, so the parity flag flips: 0x139 lowers to
  // 0x13A.
  if (char32_t r = pairLower(cp, 0x139, 0x148, false)) return r;
  if (char32_t r = pairLower(cp, 0x14A, 0x177, true)) return r;
  if (char32_t r = pairLower(cp, 0x179, 0x17E, false)) return r;
  for (char32_t u : {0x182, 0x184, 0x18B, 0x191, 0x198, 0x1A0, 0x1A2, 0x1A4, 0x1AC, 0x1B8, 0x1BC,
                     0x1F4, 0x23B, 0x241, 0x370, 0x372, 0x376, 0x3F7, 0x3FA})
    if (cp == u) return cp + 1;
  for (char32_t u : {0x187, 0x1A7, 0x1AF, 0x1B3, 0x1B5})
    if (cp == u) return cp + 1;
  if (char32_t r = pairLower(cp, 0x1CD, 0x1DC, false)) return r;
  if (char32_t r = pairLower(cp, 0x1DE, 0x1EF, true)) return r;
  if (char32_t r = pairLower(cp, 0x1F8, 0x21F, true)) return r;
  if (char32_t r = pairLower(cp, 0x222, 0x233, true)) return r;
  if (char32_t r = pairLower(cp, 0x246, 0x24F, true)) return r;
  // Greek.
  if (inRange(cp, 0x388, 0x38A)) return cp + 37;
  if (inRange(cp, 0x38E, 0x38F)) return cp + 63;
  // Capital sigma 0x3A3 gets its ordinary form 0x3C3 here; toLowerJs picks the word-final form
  // before it would call this.
  if (inRange(cp, 0x391, 0x3A1) || inRange(cp, 0x3A3, 0x3AB)) return cp + 32;
  if (char32_t r = pairLower(cp, 0x3D8, 0x3EF, true)) return r;
  // These three lower-case forms precede their capitals, so the offset is negative: 0x3FD becomes
  // 0x37B.
  if (inRange(cp, 0x3FD, 0x3FF)) return cp - 130;
  // Cyrillic.
  if (inRange(cp, 0x400, 0x40F)) return cp + 80;
  if (inRange(cp, 0x410, 0x42F)) return cp + 32;
  if (char32_t r = pairLower(cp, 0x460, 0x481, true)) return r;
  if (char32_t r = pairLower(cp, 0x48A, 0x4BF, true)) return r;
  if (char32_t r = pairLower(cp, 0x4C1, 0x4CE, false)) return r;
  if (char32_t r = pairLower(cp, 0x4D0, 0x52F, true)) return r;
  // Armenian, Latin Extended Additional, letter-like and fullwidth forms.
  if (inRange(cp, 0x531, 0x556)) return cp + 48;
  if (char32_t r = pairLower(cp, 0x1E00, 0x1E95, true)) return r;
  if (char32_t r = pairLower(cp, 0x1EA0, 0x1EFF, true)) return r;
  if (inRange(cp, 0x2160, 0x216F)) return cp + 16;
  if (inRange(cp, 0x24B6, 0x24CF)) return cp + 26;
  if (inRange(cp, 0xFF21, 0xFF3A)) return cp + 32;
  // Returning cp unchanged means "no lower case"; upperTable and isCased depend on that
  // comparison.
  return cp;
}

// Upper-case table: the inverse of the lower-case rules (first upper case
// wins where several map to one lower case), plus the extra lower-case forms.
const std::vector<std::pair<char32_t, char32_t>>& upperTable() {
  // The static local is initialised once, even with concurrent first calls. The initialiser must
  // keep to simpleLower, since reaching upperCodePoint from it would re-enter its own
  // initialisation.
  static const std::vector<std::pair<char32_t, char32_t>> table = [] {
    std::vector<std::pair<char32_t, char32_t>> t;  // lower -> upper
    auto scan = [&](char32_t lo, char32_t hi) {
      for (char32_t cp = lo; cp <= hi; ++cp) {
        char32_t l = simpleLower(cp);
        if (l != cp) t.emplace_back(l, cp);
      }
    };
    // Scans run in ascending order because the earlier entry wins. A capital outside these ranges
    // is not inverted, so a new block in simpleLower needs a scan here as well.
    scan(0x41, 0x5A);
    scan(0xC0, 0x556);
    scan(0x1E00, 0x1EFF);
    scan(0x2160, 0x216F);
    scan(0x24B6, 0x24CF);
    scan(0xFF21, 0xFF3A);
    for (const auto& s : kSpecialUpper) t.emplace_back(s.lower, s.upper);
    // Stability matters: 0x1C4 and 0x1C5 both lower to 0x1C6, and unique keeps the first of equal
    // keys, so 0x1C6 must still find 0x1C4 in front.
    std::stable_sort(t.begin(), t.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    t.erase(std::unique(t.begin(), t.end(),
                        [](const auto& a, const auto& b) { return a.first == b.first; }),
            t.end());
    return t;
  }();
  return table;
}

bool isCased(char32_t cp) { return lowerCodePoint(cp) != cp || upperCodePoint(cp) != cp; }

// toLowerJs looks past these marks when it searches for the letters around a sigma, so an
// apostrophe or a combining accent does not count as the end of a word.
bool isCaseIgnorable(char32_t cp) {
  return cp == 0x27 || cp == 0x2E || cp == 0x3A || cp == 0x5E || cp == 0x60 || cp == 0xA8 ||
         cp == 0xAD || cp == 0xAF || cp == 0xB4 || cp == 0xB7 || cp == 0xB8 || cp == 0x2019 ||
         inRange(cp, 0x300, 0x36F) || inRange(cp, 0x2B0, 0x2FF);
}

}  // namespace

// pos must be less than text.size(), as the first byte is read unchecked. On return pos has
// advanced by at least one byte, which is what ends the callers' loops.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int need = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // Starting at 0xC2 leaves out 0xC0 and 0xC1, which could only encode ASCII in two bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  std::size_t i = pos + 1;
  for (int k = 0; k < need; ++k, ++i) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) {
      // The offending byte is not consumed, so it gets decoded on its own next: E2 82 41 yields
      // U+FFFD and then "A".
      pos = i;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // min catches overlong forms such as E0 80 80, and the upper bound catches F4 90 80 80, which
  // would be 0x110000. Surrogates are let through; isWellFormedUtf8 tests for them.
  if (cp < min || cp > 0x10FFFF) {
    pos = i;
    return kReplacement;
  }
  pos = i;
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For 0x20AC the three parts are 0x2, 0x02 and 0x2C, giving E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // The recursion is one level deep, because U+FFFD takes the three-byte branch.
    appendUtf8(out, kReplacement);
  }
}

std::vector<char32_t> codePoints(std::string_view text) {
  std::vector<char32_t> out;
  // The byte count is an upper bound, since a code point uses at least one byte.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(decodeUtf8(text, pos));
  return out;
}

std::string fromCodePoints(const std::vector<char32_t>& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) appendUtf8(out, cp);
  return out;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size();) n += decodeUtf8(text, pos) >= 0x10000 ? 2 : 1;
  return n;
}

std::string cutUtf16(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    char32_t cp = decodeUtf8(text, next);
    std::size_t width = cp >= 0x10000 ? 2 : 1;
    // A surrogate pair is never split: limiting "ab" followed by U+1F600 to 3 units keeps just
    // "ab".
    if (units + width > maxUnits) break;
    units += width;
    pos = next;
  }
  // Bytes that decoded as U+FFFD are kept as they were; callers that need
  // well-formed text sanitise separately.
  return std::string(text.substr(0, pos));
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = decodeUtf8(text, pos);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose top ten bits 0x3D and low ten bits 0x200 give the pair D83D
      // DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      appendUtf8(out, cp);
      // The low surrogate is already used, so it is skipped. An unpaired surrogate goes to the
      // other branch and is written as three bytes.
      ++i;
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

// Shared with the number parsers, so trimming and parsing agree on what counts as blank.
bool isJsWhitespace(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

std::string trimStartJs(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!isJsWhitespace(decodeUtf8(text, next))) break;
    pos = next;
  }
  return std::string(text.substr(pos));
}

std::string trimEndJs(std::string_view text) {
  // UTF-8 is decoded forwards, so end records the position after the latest non-blank character.
  // Inner blanks survive once more text follows, and all-blank input leaves end at 0.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = decodeUtf8(text, pos);
    if (!isJsWhitespace(cp)) end = pos;
  }
  return std::string(text.substr(0, end));
}

std::string trimJs(std::string_view text) { return trimEndJs(trimStartJs(text)); }

char32_t lowerCodePoint(char32_t cp) { return simpleLower(cp); }

char32_t upperCodePoint(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  const auto& table = upperTable();
  auto it = std::lower_bound(table.begin(), table.end(), cp,
                             [](const auto& entry, char32_t key) { return entry.first < key; });
  // lower_bound yields the first key not less than cp, so equality must still be checked.
  if (it != table.end() && it->first == cp) return it->second;
  return cp;
}

std::string toLowerJs(std::string_view text) {
  // The whole text is decoded first because a sigma has to look at neighbours in both directions.
  std::vector<char32_t> cps = codePoints(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < cps.size(); ++i) {
    char32_t cp = cps[i];
    if (cp == 0x130) {  // capital I with dot above: "i" and a combining dot
      appendUtf8(out, 0x69);
      appendUtf8(out, 0x307);
      continue;
    }
    if (cp == 0x3A3) {
      // Final sigma: after a cased letter and not before one.
      bool before = false, after = false;
      for (std::size_t j = i; j-- > 0;) {
        if (isCaseIgnorable(cps[j])) continue;
        before = isCased(cps[j]);
        break;
      }
      for (std::size_t j = i + 1; j < cps.size(); ++j) {
        if (isCaseIgnorable(cps[j])) continue;
        after = isCased(cps[j]);
        break;
      }
      // A sigma ending a word after a cased letter becomes 0x3C2; one standing alone has no letter
      // before it and becomes 0x3C3.
      appendUtf8(out, before && !after ? 0x3C2 : 0x3C3);
      continue;
    }
    appendUtf8(out, lowerCodePoint(cp));
  }
  return out;
}

std::string toUpperJs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = decodeUtf8(text, pos);
    // This must precede the table lookup, which would turn 0xDF into the single capital 0x1E9E.
    if (cp == 0xDF) {
      out += "SS";
      continue;
    }
    appendUtf8(out, upperCodePoint(cp));
  }
  return out;
}

bool isWellFormedUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    char32_t cp = decodeUtf8(text, pos);
    // Length alone is not enough: the cut-off sequence F0 9F 98 before an ASCII byte also consumes
    // three bytes, but its lead byte is not EF.
    if (cp == kReplacement) {
      // A real U+FFFD takes three bytes EF BF BD; anything else was a bad byte.
      if (pos - start != 3 || static_cast<unsigned char>(text[start]) != 0xEF) return false;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  }
  return true;
}

}  // namespace quorix::base
