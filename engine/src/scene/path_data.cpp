#include "scene/path_data.h"

#include <cmath>
#include <cstdint>

#include "base/number_text.h"

namespace quorix::scene {

void appendFixed2(std::string& out, double x) {
  double a = std::fabs(x);
  // Fast path: far from a half-hundredth the product a * 100 rounds the same
  // way as the exact binary value; near one (or for huge values) the exact
  // rule decides.
  if (a < 1e9) {
    double y = a * 100;
    double whole = std::floor(y);
    double frac = y - whole;
    if (std::fabs(frac - 0.5) > 1e-4) {
      std::uint64_t n = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
      if (x < 0) out += '-';
      std::uint64_t ip = n / 100;
      char buf[24];
      int k = 0;
      do {
        buf[k++] = static_cast<char>('0' + ip % 10);
        ip /= 10;
      } while (ip != 0);
      while (k > 0) out += buf[--k];
      out += '.';
      out += static_cast<char>('0' + (n % 100) / 10);
      out += static_cast<char>('0' + n % 10);
      return;
    }
  }
  out += base::toFixed(x, 2);
}

std::string fixed2(double x) {
  std::string out;
  appendFixed2(out, x);
  return out;
}

}  // namespace quorix::scene
