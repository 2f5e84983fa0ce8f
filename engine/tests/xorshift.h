#pragma once

#include <cstdint>

namespace quorix {

// The randomised tests' generator: small, and the same steps from the same
// seed on every platform and standard library (the standard distributions
// are not). `next()` gives the next 64 bits, `next(n)` a number below n.
struct XorShift {
  std::uint64_t state;

  std::uint64_t operator()() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  std::uint64_t operator()(std::uint64_t n) { return (*this)() % n; }
};

}  // namespace quorix
