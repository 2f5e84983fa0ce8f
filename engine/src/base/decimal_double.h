#pragma once

#include <cstdint>
#include <optional>

namespace quorix::base {

/// The double nearest to `digits` × 10^`exponent` (halfway cases to even),
/// negated when `negative`: the value strtod gives for the same decimal.
/// `digits` must be the decimal's significant digits exactly, so at most 19
/// of them. Answers nothing where the quick reckoning cannot be sure of the
/// rounding or the exponent lies outside the range it covers (about ±64);
/// the caller then reads the literal with strtod.
std::optional<double> decimalToDouble(std::uint64_t digits, int exponent, bool negative);

}  // namespace quorix::base
