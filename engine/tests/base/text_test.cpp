/*
 * UTF-8 strings are checked here for behaving as JavaScript's UTF-16 strings do when they are
 * measured, cut, converted, trimmed and changed in case. Non-ASCII text is spelled as bytes, and a
 * literal is split wherever the next letter would be read as part of a hexadecimal escape. Lone
 * surrogates, which valid UTF-8 cannot hold, must survive conversion both ways.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace quorix::base {
namespace {

// A lone high surrogate as the page may hold it, in three-byte form.
const std::string kLoneHigh = "\xED\xA0\x80";
const std::string kFlask = "\xF0\x9F\xA7\xAA";  // U+1F9EA, two UTF-16 units

TEST(Utf16, CountsCodeUnits) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t length;
  } cases[] = {
      {"ascii", "CH3", 3},
      {"triple bond sign", "\xE2\x89\xA1", 1},
      {"astral", kFlask, 2},
      {"lone surrogate", kLoneHigh, 1},
      {"empty", "", 0},
      {"invalid byte counts one", "\xFF", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.length) << c.name;
}

// The limit is in UTF-16 units, not bytes. With "a" plus the flask, a limit of 2 falls inside the
// pair, so the whole pair goes and one unit is left.
TEST(Utf16, CutsNeverSplitAPair) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t units;
    std::string cut;
  } cases[] = {
      {"shorter text untouched", "abc", 5, "abc"},
      {"plain cut", "abcdef", 3, "abc"},
      {"pair fits", "a" + kFlask, 3, "a" + kFlask},
      {"pair would split", "a" + kFlask, 2, "a"},
      {"zero", "abc", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cutUtf16(c.text, c.units), c.cut) << c.name;
}

TEST(Utf16, RoundTripsLoneSurrogates) {
  std::u16string units = u"a";
  units += static_cast<char16_t>(0xD800);
  units += u"b";
  std::string wtf8 = fromUtf16(units);
  EXPECT_EQ(wtf8, "a" + kLoneHigh + "b");
  EXPECT_EQ(toUtf16(wtf8), units);
  EXPECT_EQ(toUtf16(kFlask).size(), 2u);
  EXPECT_EQ(fromUtf16(toUtf16(kFlask)), kFlask);
  // The three-byte surrogate form converts without loss but is still not valid UTF-8, so the two
  // checks must disagree about this string.
  EXPECT_FALSE(isWellFormedUtf8(wtf8));
  EXPECT_TRUE(isWellFormedUtf8("Cl\xE2\x88\x92"));
}

// The byte order mark counts as white space and the zero width space does not, so a plain ASCII
// trim would miss some rows.
TEST(Trim, UsesThePagesWhiteSpace) {
  struct Case {
    const char* name;
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"ascii", " \t\n OMe \r\n", "OMe"},
      {"no-break space", "\xC2\xA0R\xC2\xA0", "R"},
      {"ideographic space and BOM", "\xE3\x80\x80" "Ph" "\xEF\xBB\xBF", "Ph"},
      {"line separator", "\xE2\x80\xA8" "x", "x"},
      {"zero width space is not white", "\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},
      {"inner space kept", " a b ", "a b"},
      {"all space", "  \t ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimJs(c.text), c.trimmed) << c.name;
  EXPECT_EQ(trimStartJs("  a "), "a ");
  EXPECT_EQ(trimEndJs("  a "), "  a");
}

TEST(Case, LowersLatinGreekAndCyrillic) {
  struct Case {
    const char* name;
    std::string text;
    std::string lower;
  } cases[] = {
      {"ascii", "NaCl OMe", "nacl ome"},
      {"latin-1", "\xC3\x85NGSTR\xC3\x96M", "\xC3\xA5ngstr\xC3\xB6m"},
      {"latin extended", "\xC5\x81\xC3\x93" "D\xC5\xB9", "\xC5\x82\xC3\xB3" "d\xC5\xBA"},
      {"greek", "\xCE\x91\xCE\x92\xCE\x93", "\xCE\xB1\xCE\xB2\xCE\xB3"},
      {"final sigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
      {"sigma alone", "\xCE\xA3", "\xCF\x83"},
      {"cyrillic", "\xD0\x90\xD0\x81\xD0\xAF", "\xD0\xB0\xD1\x91\xD1\x8F"},
      {"dotted capital I", "\xC4\xB0", "i\xCC\x87"},
      {"digits and signs untouched", "C6H5-", "c6h5-"},
  };
  for (const auto& c : cases) EXPECT_EQ(toLowerJs(c.text), c.lower) << c.name;
  // Sharp s grows into two letters, so six characters become seven.
  EXPECT_EQ(toUpperJs("stra\xC3\x9F" "e"), "STRASSE");
  EXPECT_EQ(toUpperJs("\xCF\x82\xCE\xB1"), "\xCE\xA3\xCE\x91");
  EXPECT_EQ(toUpperJs("\xD1\x91"), "\xD0\x81");
}

}  // namespace
}  // namespace quorix::base
