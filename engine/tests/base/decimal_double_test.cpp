#include "base/decimal_double.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/json.h"
#include "base/number_text.h"

namespace quorix::base {
namespace {

std::uint64_t bitsOf(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// The decimal digits × 10^exponent as a literal strtod reads.
std::string literalOf(std::uint64_t digits, int exponent, bool negative) {
  return (negative ? "-" : "") + std::to_string(digits) + "e" + std::to_string(exponent);
}

// Where the reckoning answers, it answers strtod's double, to the last bit.
void expectStrtod(std::uint64_t digits, int exponent, bool negative, const std::string& name) {
  std::string literal = literalOf(digits, exponent, negative);
  std::optional<double> got = decimalToDouble(digits, exponent, negative);
  if (!got) return;
  EXPECT_EQ(bitsOf(*got), bitsOf(std::strtod(literal.c_str(), nullptr))) << name << ": " << literal;
}

TEST(DecimalToDouble, AgreesWithStrtodOnHardCases) {
  struct Case {
    const char* name;
    std::uint64_t digits;
    int exponent;
    bool answered;  // whether the quick reckoning must answer at all
  };
  const Case cases[] = {
      {"zero", 0, 5, true},
      {"one", 1, 0, true},
      {"a tenth", 1, -1, true},
      {"ten to the 23rd (past the exact powers)", 1, 23, true},
      {"2^53 + 1: halfway, to even below", 9007199254740993, 0, true},
      {"2^53 + 3: halfway, to even above", 9007199254740995, 0, true},
      {"2^52 + 1/2: halfway, to even", 45035996273704965, -1, true},
      {"19 nines", 9999999999999999999u, -3, true},
      {"0.1 + 0.2", 30000000000000004, -17, true},
      {"a ring coordinate", 3464101615137754, -14, true},
      {"a shifted ring coordinate", 20000000000000004, -15, true},
      {"7.038531e-26", 7038531, -32, true},
      {"the largest double's digits", 17976931348623157, 292, false},
      {"beyond the range covered", 1, 65, false},
      {"below the range covered", 1, -65, false},
      {"the last power covered", 123456789, 64, true},
      {"the first power covered", 123456789, -64, true},
      {"2^53 + 1 with a tenth: halfway, to even", 90071992547409930, -1, true},
      {"just above halfway", 9007199254740993001, -3, true},
  };
  for (const Case& c : cases) {
    for (bool negative : {false, true}) {
      std::optional<double> got = decimalToDouble(c.digits, c.exponent, negative);
      if (c.answered) EXPECT_TRUE(got.has_value()) << c.name;
      expectStrtod(c.digits, c.exponent, negative, c.name);
    }
  }
}

TEST(DecimalToDouble, AgreesWithStrtodOnManyDecimals) {
  // Fixed seeds: the same decimals each run.
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<int> exponents(-70, 70);
  std::uniform_int_distribution<int> lengths(1, 19);
  int answered = 0;
  const int kCount = 200000;
  for (int i = 0; i < kCount; ++i) {
    // Digits of every length up to 19.
    int length = lengths(random);
    std::uint64_t limit = 1;
    for (int k = 0; k < length; ++k) limit *= 10;
    std::uint64_t digits = random() % limit;
    int exponent = exponents(random);
    expectStrtod(digits, exponent, i % 2 == 1, "random digits");
    answered += decimalToDouble(digits, exponent, false).has_value();
  }
  // The doubles as the page prints them (shortest round trip, as coordinates
  // are saved) and with 17 digits, read back.
  std::uniform_real_distribution<double> coordinates(-5000, 5000);
  for (int i = 0; i < kCount; ++i) {
    double x = coordinates(random);
    for (std::string text : {numberToText(x), fmt::format("{:.17g}", x)}) {
      std::optional<Json> value = parseJson(text);
      ASSERT_TRUE(value && value->isNumber()) << text;
      EXPECT_EQ(bitsOf(value->asNumber()), bitsOf(std::strtod(text.c_str(), nullptr))) << text;
    }
  }
  // Nearly all of them are answered without strtod.
  EXPECT_GT(answered, kCount * 8 / 10);
}

}  // namespace
}  // namespace quorix::base
