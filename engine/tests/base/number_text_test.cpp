/*
 * Number formatting and parsing are pinned here to JavaScript's rules. Tables pair each input with
 * its exact result and a name that is printed when the row fails. One test also calls toFixed
 * twice per value, flipping a global flag between the calls, to compare its two paths. The parser
 * tests share one checking helper because NaN is an expected answer in each of them.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <limits>

namespace quorix::base {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct TextCase {
  const char* name;
  double value;
  const char* text;
};

// The digits are the fewest that read back as the same double, so 0.1 + 0.2 needs seventeen of
// them. Plain notation runs from 1e-6 to just below 1e21, with rows on both sides of each limit.
TEST(NumberToText, PrintsAsThePageDoes) {
  const TextCase cases[] = {
      {"zero", 0, "0"},
      {"negative zero", -0.0, "0"},
      {"integer", 40, "40"},
      {"negative", -1.5, "-1.5"},
      {"shortest digits", 0.1 + 0.2, "0.30000000000000004"},
      {"one third", 1.0 / 3.0, "0.3333333333333333"},
      {"1e20 stays plain", 1e20, "100000000000000000000"},
      {"1e21 goes exponential", 1e21, "1e+21"},
      {"1.5e21", 1.5e21, "1.5e+21"},
      {"1e-6 stays plain", 1e-6, "0.000001"},
      {"1e-7 goes exponential", 1e-7, "1e-7"},
      {"1.25e-7", 1.25e-7, "1.25e-7"},
      {"large integer", 123456789012345680000.0, "123456789012345680000"},
      {"max safe integer", 9007199254740991.0, "9007199254740991"},
      {"smallest subnormal", 5e-324, "5e-324"},
      {"largest double", 1.7976931348623157e308, "1.7976931348623157e+308"},
      {"nan", kNaN, "NaN"},
      {"infinity", kInf, "Infinity"},
      {"negative infinity", -kInf, "-Infinity"},
      {"fraction", 12.34, "12.34"},
      {"bond length", 1.7, "1.7"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberToText(c.value), c.text) << c.name;
}

struct FixedCase {
  const char* name;
  double value;
  int digits;
  const char* text;
};

// Rounding looks at the stored binary value, not the decimal literal. 0.03125 is exactly 1/32, a
// true tie at four digits, and gives 0.0313; 1.005 is stored slightly below its tie and gives
// 1.00. Ties round by magnitude, so -2.5 gives -3.
TEST(ToFixed, RoundsTheExactValueHalvesUp) {
  const FixedCase cases[] = {
      {"exact half rounds up", 0.03125, 4, "0.0313"},
      {"1.005 is below the half", 1.005, 2, "1.00"},
      {"2.5 to integer", 2.5, 0, "3"},
      {"negative half rounds away from zero", -2.5, 0, "-3"},
      {"negative exact half", -0.03125, 4, "-0.0313"},
      {"tiny negative keeps its sign", -0.0001, 2, "-0.00"},
      {"negative zero has no sign", -0.0, 2, "0.00"},
      {"pads zeros", 1, 3, "1.000"},
      {"leading zeros", 0.000123, 5, "0.00012"},
      {"large integer", 123456789.0, 2, "123456789.00"},
      {"1e21 falls back to toString", 1e21, 2, "1e+21"},
      {"nan", kNaN, 2, "NaN"},
      {"mass", 180.15588, 4, "180.1559"},
      {"precision beyond the digits", 0.1, 20, "0.10000000000000000555"},
      {"1.45 is below the half", 1.45, 1, "1.4"},
      {"8.345 is below the half", 8.345, 2, "8.35"},
  };
  for (const auto& c : cases) EXPECT_EQ(toFixed(c.value, c.digits), c.text) << c.name;
}

// Commas have to be placed after rounding: 999.9996 first becomes 1000.000 and only then needs a
// separator.
TEST(ToFixedGrouped, GroupsTheWholePartInThrees) {
  const FixedCase cases[] = {
      {"below a thousand", 78.11184, 3, "78.112"},
      {"a thousand and more", 1234.5678, 3, "1,234.568"},
      {"rounding carries into a new group", 999.9996, 3, "1,000.000"},
      {"millions", 1234567.0, 0, "1,234,567"},
      {"negative", -12345.5, 1, "-12,345.5"},
      {"exactly three digits", 100, 2, "100.00"},
      {"nan stays", kNaN, 2, "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(toFixedGrouped(c.value, c.digits), c.text) << c.name;
}

TEST(NumberText, ToFixedQuickPathAgreesWithTheLongHand) {
  // Halves, values near them, tiny and large magnitudes, both signs.
  std::vector<double> values = {0.03125,
                                0.00005,
                                1.00005,
                                2.5,
                                1e-7,
                                4.9e-324,
                                123456789.123456,
                                9007199254740991.0,
                                1e20,
                                0.1,
                                0.7,
                                1.0000500000000001};
  // i / 32.0 is exact in binary, so odd i gives true ties at four digits. The second formula lands
  // close to ties, and the other two bring in long fractions such as 1/3.
  for (int i = 1; i < 4000; ++i) {
    values.push_back(i / 32.0);
    values.push_back(i * 0.0001 + 0.00005);
    values.push_back(i * 37.1234567 / 7.0);
    values.push_back(1.0 / i);
  }
  for (double v : values) {
    for (double x : {v, -v}) {
      for (int digits : {0, 1, 2, 4, 8}) {
        std::string quick = toFixed(x, digits);
        detail::forceLongToFixed = true;
        std::string longHand = toFixed(x, digits);
        // Reset before the assertion, because a failing ASSERT_EQ returns at once and would leave
        // later toFixed calls on the long path.
        detail::forceLongToFixed = false;
        ASSERT_EQ(quick, longHand) << x << " to " << digits;
      }
    }
  }
}

struct RoundCase {
  const char* name;
  double value;
  double rounded;
};

// Two rows rule out floor(x + 0.5): with 0.49999999999999994 that sum rounds to 1, and with
// 4503599627370497 it rounds to the even neighbour 4503599627370498.
TEST(RoundHalfUp, RoundsHalvesTowardPositiveInfinity) {
  const RoundCase cases[] = {
      {"-0.5 goes to zero", -0.5, 0},
      {"-1.5 goes to -1", -1.5, -1},
      {"0.5 goes to 1", 0.5, 1},
      {"2.5 goes to 3", 2.5, 3},
      {"just below a half", 0.49999999999999994, 0},
      {"-2.6", -2.6, -3},
      {"large odd", 4503599627370497.0, 4503599627370497.0},
  };
  for (const auto& c : cases) EXPECT_EQ(roundHalfUp(c.value), c.rounded) << c.name;
  // Zero and negative zero compare equal, so the table cannot check the sign of the result.
  EXPECT_TRUE(std::signbit(roundHalfUp(-0.5)));
  EXPECT_TRUE(std::isnan(roundHalfUp(kNaN)));
}

struct ParseCase {
  const char* name;
  const char* text;
  double value;  // NaN means NaN expected
};

// NaN is unequal even to itself, so a plain equality check would fail when NaN is the right
// answer.
void expectParsed(double got, double want, const char* name) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << name << " gave " << got;
  } else {
    EXPECT_EQ(got, want) << name;
  }
}

// Reading stops at the first character that is no digit, so 1e3 gives 1. The no-break space row
// uses two literals because the hexadecimal escape would swallow the 5.
TEST(ParseIntJs, ReadsTheLeadingInteger) {
  const ParseCase cases[] = {
      {"trailing text", "12px", 12},
      {"leading space and sign", "  -7", -7},
      {"plus sign", "+3", 3},
      {"hex prefix", "0x10", 16},
      {"fraction cut", "3.9", 3},
      {"no digits", "px", kNaN},
      {"empty", "", kNaN},
      {"only sign", "-", kNaN},
      {"unicode space",
       "\xC2\xA0"
       "5",
       5},
      {"exponent not read", "1e3", 1},
  };
  for (const auto& c : cases) expectParsed(parseIntJs(c.text), c.value, c.name);
  EXPECT_EQ(parseIntJs("ff", 16), 255);
  EXPECT_EQ(parseIntJs("0x1f", 16), 31);
  expectParsed(parseIntJs("12", 1), kNaN, "radix one");
}

// An incomplete exponent is given back: 2e reads as 2, while 2e3x reads as 2000.
TEST(ParseFloatJs, ReadsTheLongestDecimalPrefix) {
  const ParseCase cases[] = {
      {"hex is zero", "0x10", 0},
      {"trailing text", "1.5kg", 1.5},
      {"exponent", "2e3x", 2000},
      {"dangling exponent", "2e", 2},
      {"leading point", ".5", 0.5},
      {"trailing point", "5.", 5},
      {"infinity", "-Infinity", -kInf},
      {"lone point", ".", kNaN},
      {"empty", "", kNaN},
      {"white space", " \t\n 42", 42},
  };
  for (const auto& c : cases) expectParsed(parseFloatJs(c.text), c.value, c.name);
}

// Unlike in parseFloatJs, one stray character spoils the whole text, and blank text is 0 instead
// of NaN. A radix prefix after a minus sign is refused.
TEST(ToNumberJs, NeedsTheWholeText) {
  const ParseCase cases[] = {
      {"empty is zero", "", 0},
      {"spaces are zero", "   ", 0},
      {"trimmed", " 12 ", 12},
      {"trailing text", "12px", kNaN},
      {"hex", "0x1F", 31},
      {"binary", "0b101", 5},
      {"octal", "0o17", 15},
      {"signed hex refused", "-0x10", kNaN},
      {"infinity", "+Infinity", kInf},
      {"exponent", "1e999", kInf},
      {"fraction", "-.5", -0.5},
  };
  for (const auto& c : cases) expectParsed(toNumberJs(c.text), c.value, c.name);
}

}  // namespace
}  // namespace quorix::base
