/*
 * Turns doubles into the text that JavaScript would print and reads such text back. numberToText
 * lays out the shortest round-trip digits according to the decimal exponent, while toFixed scales
 * the exact binary mantissa by a power of ten and rounds in integer arithmetic, handing magnitudes
 * from 1e21 to numberToText. The parsers skip white space, take a sign and check which characters
 * are valid before converting them. BigUint carries the integers for toFixed when its 128-bit
 * route does not apply. The mutable state shared here is detail::forceLongToFixed, which selects
 * between those two routes.
 */
#include "base/number_text.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/text.h"

namespace quorix::base {
namespace {

// A small unsigned big integer, little-endian 32-bit limbs; enough for the
// exact decimal expansion that toFixed needs (at most about 1,500 bits).
class BigUint {
 public:
  // Zero is an empty limb vector, and other values keep a nonzero top limb. toDecimal and the
  // shifts rely on that, so an operation that can leave zero limbs on top has to call trim().
  explicit BigUint(std::uint64_t v) {
    while (v != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }
  // Product plus carry is at most (2^32 - 1)^2 + 2^32 - 1, which fits 64 bits. m must not be 0, or
  // untrimmed zero limbs would remain.
  void mulSmall(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      std::uint64_t p = static_cast<std::uint64_t>(limb) * m + carry;
      limb = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }
  void addPowerOfTwo(unsigned bit) {
    std::size_t index = bit / 32;
    if (limbs_.size() <= index) limbs_.resize(index + 1, 0);
    // The bit enters as the carry into its limb, so one loop does both the addition and the
    // ripple: 0xFFFFFFFF plus 1 becomes 0 and passes 1 upward.
    std::uint64_t carry = std::uint64_t{1} << (bit % 32);
    for (std::size_t i = index; carry != 0; ++i) {
      if (i == limbs_.size()) limbs_.push_back(0);
      std::uint64_t s = static_cast<std::uint64_t>(limbs_[i]) + carry;
      limbs_[i] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
  }
  void shiftLeft(unsigned bits) {
    if (limbs_.empty()) return;
    unsigned words = bits / 32, rest = bits % 32;
    // With rest == 0 the expression limb >> 32 would be undefined, so whole-limb shifts are left
    // to the insert below.
    if (rest != 0) {
      std::uint32_t carry = 0;
      for (auto& limb : limbs_) {
        std::uint32_t next = limb >> (32 - rest);
        limb = (limb << rest) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), words, 0);
  }
  void shiftRight(unsigned bits) {
    unsigned words = bits / 32, rest = bits % 32;
    if (words >= limbs_.size()) {
      limbs_.clear();
      return;
    }
    // Whole limbs go first so that the loop pairs neighbours correctly. It runs upward because
    // limbs_[i + 1] must still be unshifted when its low bits are borrowed.
    limbs_.erase(limbs_.begin(), limbs_.begin() + words);
    if (rest != 0) {
      for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::uint32_t hi = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
        limbs_[i] = (limbs_[i] >> rest) | (hi << (32 - rest));
      }
    }
    trim();
  }
  std::string toDecimal() const {
    if (limbs_.empty()) return "0";
    std::vector<std::uint32_t> work = limbs_;
    std::vector<std::uint32_t> chunks;  // base 1e9, least significant first
    // Long division by 1e9 from the top limb down, one pass per nine decimal digits. The remainder
    // stays below 1e9, so the quotient always fits a 32-bit limb.
    while (!work.empty()) {
      std::uint64_t rem = 0;
      for (std::size_t i = work.size(); i-- > 0;) {
        std::uint64_t cur = (rem << 32) | work[i];
        work[i] = static_cast<std::uint32_t>(cur / 1000000000u);
        rem = cur % 1000000000u;
      }
      chunks.push_back(static_cast<std::uint32_t>(rem));
      while (!work.empty() && work.back() == 0) work.pop_back();
    }
    std::string out = std::to_string(chunks.back());
    // Lower chunks need their leading zeros back: 12000000034 splits into 12 and 34, and 34 is
    // padded to 000000034.
    for (std::size_t i = chunks.size() - 1; i-- > 0;) {
      std::string part = std::to_string(chunks[i]);
      out.append(9 - part.size(), '0');
      out += part;
    }
    return out;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// Shortest round-trip digits of a finite positive double, and the decimal
// exponent n such that the value is 0.d1d2...dk x 10^n.
void shortestDigits(double x, std::string& digits, int& n) {
  auto dec = fmt::detail::dragonbox::to_decimal(x);
  std::uint64_t sig = dec.significand;
  int exp = dec.exponent;
  // Trailing zeros would show up in exponent form, as in "1.50e+21". For 1500 the result is "15"
  // with exponent 2, so n = 2 + 2 = 4.
  while (sig != 0 && sig % 10 == 0) {
    sig /= 10;
    ++exp;
  }
  digits = std::to_string(sig);
  n = exp + static_cast<int>(digits.size());
}

// Returns a byte offset, not a character count; decoding is needed because some white space, such
// as U+00A0, takes several bytes.
std::size_t skipLeadingWhitespace(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    char32_t cp = decodeUtf8(text, next);
    if (!isJsWhitespace(cp)) break;
    pos = next;
  }
  return pos;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 exceeds the largest radix, 36, so a plain comparison with the radix also rejects characters
  // that are not digits.
  return 99;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the longest StrUnsignedDecimalLiteral at the start of text
// ("Infinity", digits with an optional fraction and exponent); 0 when none.
std::size_t decimalLiteralLength(std::string_view text) {
  if (text.substr(0, 8) == "Infinity") return 8;
  std::size_t i = 0;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++intDigits;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < text.size() && isDigit(text[j])) ++j, ++fracDigits;
    // A lone "." is not consumed, but "5." and ".5" are, since one digit on either side is enough.
    if (intDigits > 0 || fracDigits > 0) i = j;
  }
  if (intDigits == 0 && fracDigits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < text.size() && isDigit(text[j])) ++j, ++expDigits;
    // The exponent counts only if it has a digit; "1e+" therefore yields length 1, leaving "e+"
    // outside the literal.
    if (expDigits > 0) i = j;
  }
  return i;
}

// Correctly rounded value of a decimal literal already validated above.
double decimalLiteralValue(std::string_view literal) {
  if (literal == "Infinity") return std::numeric_limits<double>::infinity();
  // strtod needs a terminating null, which a string_view into longer text does not provide.
  std::string buffer(literal);
  return std::strtod(buffer.c_str(), nullptr);
}

// Callers have already checked the digits against radix, so digitValue cannot return 99 here.
double integerDigitsValue(std::string_view digits, int radix) {
  if (radix == 10) {
    std::string buffer(digits);
    return std::strtod(buffer.c_str(), nullptr);
  }
  // Radix other than 10: exact while the value stays below 2^53, then the
  // page's own result is only approximate as well.
  double value = 0;
  for (char c : digits) value = value * radix + digitValue(c);
  return value;
}

}  // namespace

std::string numberToText(double x) {
  if (std::isnan(x)) return "NaN";
  if (x == 0) return "0";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  std::string sign = x < 0 ? "-" : "";
  std::string digits;
  int n = 0;
  shortestDigits(std::fabs(x), digits, n);
  int k = static_cast<int>(digits.size());
  std::string out = sign;
  // k is the digit count and n the position of the decimal point. With digits "15", n = 4 gives
  // "1500", n = 1 gives "1.5", n = -3 gives "0.00015" and n = -6 gives "1.5e-7".
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    int e = n - 1;
    out += e < 0 ? '-' : '+';
    out += std::to_string(e < 0 ? -e : e);
  }
  return out;
}

namespace detail {
// Consulted only where the compiler offers 128-bit integers; elsewhere toFixed has just the long
// path.
bool forceLongToFixed = false;
}  // namespace detail

std::string toFixed(double x, int digits) {
  if (digits < 0) digits = 0;
  if (digits > 100) digits = 100;
  if (std::isnan(x)) return "NaN";
  if (std::fabs(x) >= 1e21 || std::isinf(x)) return numberToText(x);
  // The sign is set aside before rounding, so halves move away from zero and a small negative
  // keeps its minus: -0.001 to two places is "-0.00". Negative zero is not below 0 and prints
  // without one.
  std::string sign;
  if (x < 0) {
    sign = "-";
    x = -x;
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int q = 0;
  // From here x equals mantissa * 2^q. Subnormals lack the implicit leading bit and share the
  // exponent -1074; for the others 1075 is the bias 1023 plus 52 fraction bits. 0.5 becomes 2^52 *
  // 2^-53.
  if (biased == 0) {
    q = -1074;
  } else {
    mantissa |= std::uint64_t{1} << 52;
    q = biased - 1075;
  }
#if defined(__SIZEOF_INT128__)
  // Few decimals of a number below 2^53: the same exact arithmetic in 128
  // bits. m * 10^digits < 2^80, so the sum and the shift below never overflow.
  if (digits <= 8 && q < 0 && !detail::forceLongToFixed) {
    static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};
    unsigned s = static_cast<unsigned>(-q);
    unsigned __int128 p = static_cast<unsigned __int128>(mantissa) * kPowers[digits];
    // Adding half of 2^s before the shift rounds halves up. Beyond s = 100 the quotient is under
    // 2^-20 and rounds to 0, and the cutoff also keeps the shift counts below 128.
    unsigned __int128 n = s > 100 ? 0 : (p + (static_cast<unsigned __int128>(1) << (s - 1))) >> s;
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* at = end;
    int written = 0;
    do {
      *--at = static_cast<char>('0' + static_cast<int>(n % 10));
      n /= 10;
      ++written;
      // Digits are written backwards from the buffer's end. The loop runs until digits + 1 are
      // out, so 5 with two decimals becomes "0.05"; with digits == 0 no point is written.
      if (written == digits) *--at = '.';
    } while (n != 0 || written <= digits);
    std::string out = sign;
    out.append(at, end);
    return out;
  }
#endif
  BigUint n(mantissa);
  for (int i = 0; i < digits; ++i) n.mulSmall(10);
  // A nonnegative q means x is a whole number, so there is nothing to round.
  if (q >= 0) {
    n.shiftLeft(static_cast<unsigned>(q));
  } else {
    unsigned s = static_cast<unsigned>(-q);
    n.addPowerOfTwo(s - 1);  // + 1/2, then floor: halves go up
    n.shiftRight(s);
  }
  std::string m = n.toDecimal();
  if (digits != 0) {
    std::size_t need = static_cast<std::size_t>(digits) + 1;
    // Padding guarantees a digit before the point: "50" with three decimals becomes "0050", then
    // "0.050".
    if (m.size() < need) m.insert(0, need - m.size(), '0');
    m.insert(m.size() - static_cast<std::size_t>(digits), 1, '.');
  }
  return sign + m;
}

double roundHalfUp(double x) {
  if (!std::isfinite(x)) return x;
  // Comparing the fraction avoids floor(x + 0.5), whose addition can round the largest double
  // below 0.5 up to 1. The sign test restores -0: -0.3 floors to -1, goes up to 0 and returns -0.
  double r = std::floor(x);
  if (x - r >= 0.5) r += 1;
  if (r == 0 && std::signbit(x)) return -0.0;
  return r;
}

double parseIntJs(std::string_view text, int radix) {
  std::size_t i = skipLeadingWhitespace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool stripPrefix = true;
  if (radix != 0) {
    if (radix < 2 || radix > 36) return std::numeric_limits<double>::quiet_NaN();
    if (radix != 16) stripPrefix = false;
  } else {
    radix = 10;
  }
  // Only radix 0 and 16 accept the prefix. "0x" with no digits after it ends as NaN, because the
  // leading 0 has already been skipped.
  if (stripPrefix && i + 1 < text.size() && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
    radix = 16;
  }
  std::size_t start = i;
  while (i < text.size() && digitValue(text[i]) < radix) ++i;
  if (i == start) return std::numeric_limits<double>::quiet_NaN();
  double value = integerDigitsValue(text.substr(start, i - start), radix);
  return negative ? -value : value;
}

double parseFloatJs(std::string_view text) {
  std::size_t i = skipLeadingWhitespace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string_view rest = text.substr(i);
  std::size_t len = decimalLiteralLength(rest);
  if (len == 0) return std::numeric_limits<double>::quiet_NaN();
  double value = decimalLiteralValue(rest.substr(0, len));
  return negative ? -value : value;
}

double toNumberJs(std::string_view text) {
  std::string trimmed = trimJs(text);
  std::string_view t = trimmed;
  if (t.empty()) return 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Prefixed forms are tested before the sign is taken, so "-0x10" reaches the decimal path and
  // gives NaN. A bare "0x" does too, being too short for this branch.
  if (t.size() > 2 && t[0] == '0') {
    int radix = 0;
    char p = t[1];
    if (p == 'x' || p == 'X') radix = 16;
    if (p == 'o' || p == 'O') radix = 8;
    if (p == 'b' || p == 'B') radix = 2;
    if (radix != 0) {
      std::string_view body = t.substr(2);
      for (char c : body)
        if (digitValue(c) >= radix) return nan;
      return integerDigitsValue(body, radix);
    }
  }
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  std::size_t len = decimalLiteralLength(t);
  // Unlike parseFloatJs, trailing characters are refused; a lone sign leaves t empty and has
  // length 0.
  if (len == 0 || len != t.size()) return nan;
  double value = decimalLiteralValue(t);
  return negative ? -value : value;
}

bool isSafeInteger(double x) {
  return std::isfinite(x) && std::trunc(x) == x && std::fabs(x) <= kMaxSafeInteger;
}

std::string toFixedGrouped(double x, int digits) {
  std::string fixed = toFixed(x, digits);
  std::size_t start = fixed.empty() || fixed[0] != '-' ? 0 : 1;
  std::size_t point = fixed.find('.');
  std::size_t end = point == std::string::npos ? fixed.size() : point;
  // Exponent text such as "1e+21" also leaves here. When there is no non-digit, npos is never
  // below end.
  if (fixed.find_first_not_of("0123456789", start) < end) return fixed;  // NaN, Infinity
  std::string out = fixed.substr(0, start);
  for (std::size_t i = start; i < end; ++i) {
    // The distance to the end of the whole part decides the commas: in 1234567 they fall where 6
    // and 3 digits remain. i > start prevents "-,123".
    if (i > start && (end - i) % 3 == 0) out += ',';
    out += fixed[i];
  }
  return out + fixed.substr(end);
}

}  // namespace quorix::base
