/*
 * Checks how text widths are found: by a fixed estimate, or by asking a source once and scaling
 * its answer. The source measures at 100 px, so a cached width serves any size, and the cache key
 * holds only the style flags and the text.
 */
#include "scene/text_measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix::scene {
namespace {

// The width is units * 0.6 * size, and bold or italic changes nothing. The minus sign takes three
// bytes in UTF-8 but one UTF-16 unit, so it gives 60 at size 100; counting bytes would give 180.
TEST(FallbackTextMeasure, CountsUtf16UnitsAtSixTenthsOfTheSize) {
  struct Row {
    const char* name;
    std::string text;
    double size;
    double width;
  };
  const Row rows[] = {
      {"empty", "", 17, 0},
      {"two characters", "Cl", 10, 12},
      {"two other characters", "WW", 10, 12},
      {"minus sign is one unit", "\u2212", 100, 60},
      {"astral character is two units", "\U0001D400", 100, 120},
      {"scales with the size", "H", 17, 10.2},
  };
  FallbackTextMeasure m;
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(m.measure(r.text, r.size, false, false), r.width) << r.name;
    EXPECT_DOUBLE_EQ(m.measure(r.text, r.size, true, true), r.width) << r.name << " styled";
  }
}

TEST(CachedTextMeasure, AsksTheSourceOncePerKeyAndScales) {
  // Records the key of each request, so the final comparison shows which calls got past the cache.
  // The second N at size 34 does not, and empty text is 0 without asking.
  std::vector<std::string> asked;
  CachedTextMeasure m([&](std::string_view text, bool bold, bool italic) {
    asked.push_back(textWidthKey(text, bold, italic));
    return 50.0;
  });
  EXPECT_DOUBLE_EQ(m.measure("N", 17, false, false), 8.5);
  EXPECT_DOUBLE_EQ(m.measure("N", 34, false, false), 17);
  EXPECT_DOUBLE_EQ(m.measure("N", 10, true, false), 5);
  EXPECT_DOUBLE_EQ(m.measure("N", 10, true, true), 5);
  EXPECT_DOUBLE_EQ(m.measure("", 10, false, false), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"|N", "b|N", "bi|N"}));
}

// The bound is tested on a miss, before the new entry goes in. The cache therefore reaches 5001
// entries, and the next unknown text empties it and remains as the only one.
TEST(CachedTextMeasure, EmptiesTheCacheWholeWhenItPassesItsBound) {
  int calls = 0;
  CachedTextMeasure m([&](std::string_view, bool, bool) { return ++calls, 60.0; });
  for (int i = 0; i < 5001; ++i) m.measure("t" + std::to_string(i), 10, false, false);
  EXPECT_EQ(m.cacheSize(), 5001u);
  m.measure("t0", 10, false, false);  // a hit does not empty it
  EXPECT_EQ(m.cacheSize(), 5001u);
  m.measure("new", 10, false, false);
  EXPECT_EQ(m.cacheSize(), 1u);
  EXPECT_EQ(calls, 5002);
}

// The bar keeps flags and text apart: bold N is "b|N", while a plain "bN" is "|bN".
TEST(TextMeasureTexts, FontAndKeyFollowTheStyleFlags) {
  EXPECT_EQ(measureFont(false, false), "400 100px 'Helvetica Neue', Helvetica, Arial, sans-serif");
  EXPECT_EQ(measureFont(true, true),
            "italic 700 100px 'Helvetica Neue', Helvetica, Arial, sans-serif");
  EXPECT_EQ(textWidthKey("OH", false, false), "|OH");
  EXPECT_EQ(textWidthKey("OH", true, true), "bi|OH");
  EXPECT_EQ(textWidthKey("OH", false, true), "i|OH");
}

}  // namespace
}  // namespace quorix::scene
