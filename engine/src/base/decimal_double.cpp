/*
 * Converts an integer times a power of ten into the nearest double with integer arithmetic alone,
 * or returns nothing when it cannot decide. decimalToDouble shifts the digits up to bit 63,
 * multiplies them by a table entry, and cuts the significand with one rounding bit out of the top
 * of the product. It then rounds and joins sign, exponent and significand into the double's bits.
 * The second half of a table entry is brought in only when it could change the bits kept.
 */
#include "base/decimal_double.h"

#include <cstring>

namespace quorix::base {
namespace {

// A decimal with up to 19 digits is multiplied by the power of five of its
// exponent, known to 128 bits; the top bits of that product are the double's
// significand and, but for a product that sits right at a rounding boundary
// (which is then left to strtod), decide its rounding. The powers of two
// only shift the binary exponent.

constexpr int kSmallestPower = -64;
// The two bounds size the table and index it: entry 0 is 5^-64 and entry 64 is 5^0. Changing a
// bound means adding or removing rows at that end, and checking that the binary exponent formula
// is still exact there.
constexpr int kLargestPower = 64;

// Stands for high × 2^64 + low, both for the table's powers and for products.
struct Uint128 {
  std::uint64_t high;
  std::uint64_t low;
};

// 5^q scaled by a power of two so that its top bit is bit 127, its first 128
// bits (for q < 0, the quotient rounded up).
constexpr Uint128 kPowersOfFive[kLargestPower - kSmallestPower + 1] = {
    {0xa87fea27a539e9a5, 0x3f2398d747b36224},  // 5^-64
    {0xd29fe4b18e88640e, 0x8eec7f0d19a03aad},  // 5^-63
    {0x83a3eeeef9153e89, 0x1953cf68300424ac},  // 5^-62
    {0xa48ceaaab75a8e2b, 0x5fa8c3423c052dd7},  // 5^-61
    {0xcdb02555653131b6, 0x3792f412cb06794d},  // 5^-60
    {0x808e17555f3ebf11, 0xe2bbd88bbee40bd0},  // 5^-59
    {0xa0b19d2ab70e6ed6, 0x5b6aceaeae9d0ec4},  // 5^-58
    {0xc8de047564d20a8b, 0xf245825a5a445275},  // 5^-57
    {0xfb158592be068d2e, 0xeed6e2f0f0d56712},  // 5^-56
    {0x9ced737bb6c4183d, 0x55464dd69685606b},  // 5^-55
    {0xc428d05aa4751e4c, 0xaa97e14c3c26b886},  // 5^-54
    {0xf53304714d9265df, 0xd53dd99f4b3066a8},  // 5^-53
    {0x993fe2c6d07b7fab, 0xe546a8038efe4029},  // 5^-52
    {0xbf8fdb78849a5f96, 0xde98520472bdd033},  // 5^-51
    {0xef73d256a5c0f77c, 0x963e66858f6d4440},  // 5^-50
    {0x95a8637627989aad, 0xdde7001379a44aa8},  // 5^-49
    {0xbb127c53b17ec159, 0x5560c018580d5d52},  // 5^-48
    {0xe9d71b689dde71af, 0xaab8f01e6e10b4a6},  // 5^-47
    {0x9226712162ab070d, 0xcab3961304ca70e8},  // 5^-46
    {0xb6b00d69bb55c8d1, 0x3d607b97c5fd0d22},  // 5^-45
    {0xe45c10c42a2b3b05, 0x8cb89a7db77c506a},  // 5^-44
    {0x8eb98a7a9a5b04e3, 0x77f3608e92adb242},  // 5^-43
    {0xb267ed1940f1c61c, 0x55f038b237591ed3},  // 5^-42
    {0xdf01e85f912e37a3, 0x6b6c46dec52f6688},  // 5^-41
    {0x8b61313bbabce2c6, 0x2323ac4b3b3da015},  // 5^-40
    {0xae397d8aa96c1b77, 0xabec975e0a0d081a},  // 5^-39
    {0xd9c7dced53c72255, 0x96e7bd358c904a21},  // 5^-38
    {0x881cea14545c7575, 0x7e50d64177da2e54},  // 5^-37
    {0xaa242499697392d2, 0xdde50bd1d5d0b9e9},  // 5^-36
    {0xd4ad2dbfc3d07787, 0x955e4ec64b44e864},  // 5^-35
    {0x84ec3c97da624ab4, 0xbd5af13bef0b113e},  // 5^-34
    {0xa6274bbdd0fadd61, 0xecb1ad8aeacdd58e},  // 5^-33
    {0xcfb11ead453994ba, 0x67de18eda5814af2},  // 5^-32
    {0x81ceb32c4b43fcf4, 0x80eacf948770ced7},  // 5^-31
    {0xa2425ff75e14fc31, 0xa1258379a94d028d},  // 5^-30
    {0xcad2f7f5359a3b3e, 0x096ee45813a04330},  // 5^-29
    {0xfd87b5f28300ca0d, 0x8bca9d6e188853fc},  // 5^-28
    {0x9e74d1b791e07e48, 0x775ea264cf55347e},  // 5^-27
    {0xc612062576589dda, 0x95364afe032a819e},  // 5^-26
    {0xf79687aed3eec551, 0x3a83ddbd83f52205},  // 5^-25
    {0x9abe14cd44753b52, 0xc4926a9672793543},  // 5^-24
    {0xc16d9a0095928a27, 0x75b7053c0f178294},  // 5^-23
    {0xf1c90080baf72cb1, 0x5324c68b12dd6339},  // 5^-22
    {0x971da05074da7bee, 0xd3f6fc16ebca5e04},  // 5^-21
    {0xbce5086492111aea, 0x88f4bb1ca6bcf585},  // 5^-20
    {0xec1e4a7db69561a5, 0x2b31e9e3d06c32e6},  // 5^-19
    {0x9392ee8e921d5d07, 0x3aff322e62439fd0},  // 5^-18
    {0xb877aa3236a4b449, 0x09befeb9fad487c3},  // 5^-17
    {0xe69594bec44de15b, 0x4c2ebe687989a9b4},  // 5^-16
    {0x901d7cf73ab0acd9, 0x0f9d37014bf60a11},  // 5^-15
    {0xb424dc35095cd80f, 0x538484c19ef38c95},  // 5^-14
    {0xe12e13424bb40e13, 0x2865a5f206b06fba},  // 5^-13
    {0x8cbccc096f5088cb, 0xf93f87b7442e45d4},  // 5^-12
    {0xafebff0bcb24aafe, 0xf78f69a51539d749},  // 5^-11
    {0xdbe6fecebdedd5be, 0xb573440e5a884d1c},  // 5^-10
    {0x89705f4136b4a597, 0x31680a88f8953031},  // 5^-9
    {0xabcc77118461cefc, 0xfdc20d2b36ba7c3e},  // 5^-8
    {0xd6bf94d5e57a42bc, 0x3d32907604691b4d},  // 5^-7
    {0x8637bd05af6c69b5, 0xa63f9a49c2c1b110},  // 5^-6
    {0xa7c5ac471b478423, 0x0fcf80dc33721d54},  // 5^-5
    {0xd1b71758e219652b, 0xd3c36113404ea4a9},  // 5^-4
    {0x83126e978d4fdf3b, 0x645a1cac083126ea},  // 5^-3
    {0xa3d70a3d70a3d70a, 0x3d70a3d70a3d70a4},  // 5^-2
    {0xcccccccccccccccc, 0xcccccccccccccccd},  // 5^-1
    {0x8000000000000000, 0x0000000000000000},  // 5^0
    {0xa000000000000000, 0x0000000000000000},  // 5^1
    {0xc800000000000000, 0x0000000000000000},  // 5^2
    {0xfa00000000000000, 0x0000000000000000},  // 5^3
    {0x9c40000000000000, 0x0000000000000000},  // 5^4
    {0xc350000000000000, 0x0000000000000000},  // 5^5
    {0xf424000000000000, 0x0000000000000000},  // 5^6
    {0x9896800000000000, 0x0000000000000000},  // 5^7
    {0xbebc200000000000, 0x0000000000000000},  // 5^8
    {0xee6b280000000000, 0x0000000000000000},  // 5^9
    {0x9502f90000000000, 0x0000000000000000},  // 5^10
    {0xba43b74000000000, 0x0000000000000000},  // 5^11
    {0xe8d4a51000000000, 0x0000000000000000},  // 5^12
    {0x9184e72a00000000, 0x0000000000000000},  // 5^13
    {0xb5e620f480000000, 0x0000000000000000},  // 5^14
    {0xe35fa931a0000000, 0x0000000000000000},  // 5^15
    {0x8e1bc9bf04000000, 0x0000000000000000},  // 5^16
    {0xb1a2bc2ec5000000, 0x0000000000000000},  // 5^17
    {0xde0b6b3a76400000, 0x0000000000000000},  // 5^18
    {0x8ac7230489e80000, 0x0000000000000000},  // 5^19
    {0xad78ebc5ac620000, 0x0000000000000000},  // 5^20
    {0xd8d726b7177a8000, 0x0000000000000000},  // 5^21
    {0x878678326eac9000, 0x0000000000000000},  // 5^22
    {0xa968163f0a57b400, 0x0000000000000000},  // 5^23
    {0xd3c21bcecceda100, 0x0000000000000000},  // 5^24
    {0x84595161401484a0, 0x0000000000000000},  // 5^25
    {0xa56fa5b99019a5c8, 0x0000000000000000},  // 5^26
    {0xcecb8f27f4200f3a, 0x0000000000000000},  // 5^27
    {0x813f3978f8940984, 0x4000000000000000},  // 5^28
    {0xa18f07d736b90be5, 0x5000000000000000},  // 5^29
    {0xc9f2c9cd04674ede, 0xa400000000000000},  // 5^30
    {0xfc6f7c4045812296, 0x4d00000000000000},  // 5^31
    {0x9dc5ada82b70b59d, 0xf020000000000000},  // 5^32
    {0xc5371912364ce305, 0x6c28000000000000},  // 5^33
    {0xf684df56c3e01bc6, 0xc732000000000000},  // 5^34
    {0x9a130b963a6c115c, 0x3c7f400000000000},  // 5^35
    {0xc097ce7bc90715b3, 0x4b9f100000000000},  // 5^36
    {0xf0bdc21abb48db20, 0x1e86d40000000000},  // 5^37
    {0x96769950b50d88f4, 0x1314448000000000},  // 5^38
    {0xbc143fa4e250eb31, 0x17d955a000000000},  // 5^39
    {0xeb194f8e1ae525fd, 0x5dcfab0800000000},  // 5^40
    {0x92efd1b8d0cf37be, 0x5aa1cae500000000},  // 5^41
    {0xb7abc627050305ad, 0xf14a3d9e40000000},  // 5^42
    {0xe596b7b0c643c719, 0x6d9ccd05d0000000},  // 5^43
    {0x8f7e32ce7bea5c6f, 0xe4820023a2000000},  // 5^44
    {0xb35dbf821ae4f38b, 0xdda2802c8a800000},  // 5^45
    {0xe0352f62a19e306e, 0xd50b2037ad200000},  // 5^46
    {0x8c213d9da502de45, 0x4526f422cc340000},  // 5^47
    {0xaf298d050e4395d6, 0x9670b12b7f410000},  // 5^48
    {0xdaf3f04651d47b4c, 0x3c0cdd765f114000},  // 5^49
    {0x88d8762bf324cd0f, 0xa5880a69fb6ac800},  // 5^50
    {0xab0e93b6efee0053, 0x8eea0d047a457a00},  // 5^51
    {0xd5d238a4abe98068, 0x72a4904598d6d880},  // 5^52
    {0x85a36366eb71f041, 0x47a6da2b7f864750},  // 5^53
    {0xa70c3c40a64e6c51, 0x999090b65f67d924},  // 5^54
    {0xd0cf4b50cfe20765, 0xfff4b4e3f741cf6d},  // 5^55
    {0x82818f1281ed449f, 0xbff8f10e7a8921a4},  // 5^56
    {0xa321f2d7226895c7, 0xaff72d52192b6a0d},  // 5^57
    {0xcbea6f8ceb02bb39, 0x9bf4f8a69f764490},  // 5^58
    {0xfee50b7025c36a08, 0x02f236d04753d5b4},  // 5^59
    {0x9f4f2726179a2245, 0x01d762422c946590},  // 5^60
    {0xc722f0ef9d80aad6, 0x424d3ad2b7b97ef5},  // 5^61
    {0xf8ebad2b84e0d58b, 0xd2e0898765a7deb2},  // 5^62
    {0x9b934c3b330c8577, 0x63cc55f49f88eb2f},  // 5^63
    {0xc2781f49ffcfa6d5, 0x3cbf6b71c76b25fb},  // 5^64
};

// The full 128-bit product, built from 32-bit halves because each partial product then fits 64
// bits. The middle column adds three numbers below 2^32, so it cannot overflow, and its carry goes
// into the high word. With both factors at 2^64 - 1 the middle is 0x100000000, which gives high
// 2^64 - 2 and low 1.
Uint128 multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highHigh = aHigh * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + (lowHigh & 0xFFFFFFFFu);
  return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

// The value must not be zero, or the loop would find no set bit and run forever. For 15 the answer
// is 60.
int leadingZeros(std::uint64_t v) {
  int n = 0;
  while (!(v & (std::uint64_t{1} << 63))) v <<= 1, ++n;
  return n;
}

}  // namespace

// Computes digits × 10^exponent, with the sign applied at the end. The comments below follow 15
// and -1, that is 1.5, through the steps. Nothing is returned for an exponent outside the table,
// for a product too close to call and for a result outside the normal doubles.
std::optional<double> decimalToDouble(std::uint64_t digits, int exponent, bool negative) {
  // The stored bits only; the leading one of a normal double is implied, so 53 bits take part in
  // rounding.
  constexpr int kSignificandBits = 52;
  constexpr int kExponentBias = 1023;
  // Zero has no leading bit to shift into place and must leave before leadingZeros. Its sign is
  // kept.
  if (digits == 0) return negative ? -0.0 : 0.0;
  if (exponent < kSmallestPower || exponent > kLargestPower) return std::nullopt;

  const int lz = leadingZeros(digits);
  // With the top bit of both factors at bit 63, the product is at least 2^126, so its leading one
  // is at bit 63 or 62 of the high word. For 15 the shift is 60 and w is 0xF000000000000000.
  const std::uint64_t w = digits << lz;
  const Uint128& power = kPowersOfFive[exponent - kSmallestPower];
  // Only the upper half of the power is used at first. The omitted half would add less than 2^64
  // to this product, so it can raise the high word by one at most.
  Uint128 product = multiply(w, power.high);
  // The 55 top bits hold the significand with two bits to round on; when the
  // bits below them are all ones, the low half of the power may carry into them.
  constexpr std::uint64_t kBelowSignificand = ~std::uint64_t{0} >> (kSignificandBits + 3);
  // Only when these nine bits are all ones can such a carry reach the 55 bits above. For 15 and -1
  // the high word is 0xBFFFFFFFFFFFFFFF, so the second multiplication is needed.
  if ((product.high & kBelowSignificand) == kBelowSignificand) {
    const Uint128 second = multiply(w, power.low);
    product.low += second.high;
    // The unsigned sum wrapped if it is smaller than what was added. In the example
    // 0x4000000000000000 + 0xC000000000000000 wraps to 0, and the carry turns the high word into
    // 0xC000000000000000.
    if (second.high > product.low) ++product.high;
    // Still all ones: the truncated power may fall short of deciding.
    if (product.low == ~std::uint64_t{0} && (product.high & kBelowSignificand) == kBelowSignificand)
      return std::nullopt;
  }

  // Tells which of the two places the leading one is in. The shift of 10 or 9 that follows from it
  // leaves 54 bits either way: 53 of significand and one to round on.
  const int upperBit = static_cast<int>(product.high >> 63);
  const int shift = upperBit + 64 - kSignificandBits - 3;
  std::uint64_t significand = product.high >> shift;
  // floor(exponent × log2(10)) + 63, exact over the table's range.
  int binaryExponent = (((152170 + 65536) * exponent) >> 16) + 63 + upperBit - lz + kExponentBias;
  // For 15 and -1 the sum above is -4 + 63 + 1 - 60 + 1023 = 1023, the field of numbers from 1 up
  // to 2. The product of a negative exponent has to be shifted down towards minus infinity, -3.32
  // to -4, not towards zero. A field of 0 would mean zero or a subnormal, which has fewer
  // significand bits and would round at another place.
  if (binaryExponent <= 0) return std::nullopt;  // below the normal doubles

  // A product that dropped nothing but zeros on its way to the rounding bit
  // may be an exact halfway case, rounded to even; that can only happen where
  // 5^|exponent| fits 64 bits exactly.
  if (product.low <= 1 && exponent >= -4 && exponent <= 23 && (significand & 3) == 1 &&
      (significand << shift) == product.high)
    significand &= ~std::uint64_t{1};
  // Adding the lowest bit and halving rounds a half upwards; the step above has already cleared
  // that bit where the even neighbour lies below. So 9007199254740993 arrives as 2^53 and gives
  // 9007199254740992, while 9007199254740995 goes up to 9007199254740996.
  significand += significand & 1;
  significand >>= 1;
  // Rounding up a significand of all ones carries into a 54th bit. The value is then a power of
  // two, so the significand restarts at its lowest and the exponent grows by one:
  // 18014398509481983 becomes 2^54.
  if (significand >= (std::uint64_t{2} << kSignificandBits)) {
    significand = std::uint64_t{1} << kSignificandBits;
    ++binaryExponent;
  }
  // Tested after rounding, since the carry above can raise the exponent. A field of 0x7FF would
  // read as infinity or NaN.
  if (binaryExponent >= 0x7FF) return std::nullopt;  // beyond the largest double
  // The implied leading one has to go, or it would be merged into the lowest bit of the exponent
  // field. For 1.5 this leaves 2^51, the half.
  significand &= ~(std::uint64_t{1} << kSignificandBits);

  std::uint64_t bits =
      significand | (static_cast<std::uint64_t>(binaryExponent) << kSignificandBits);
  if (negative) bits |= std::uint64_t{1} << 63;
  double value;
  // Copying the bytes reads the pattern as a double without breaking the aliasing rules, as a
  // pointer cast would.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace quorix::base
