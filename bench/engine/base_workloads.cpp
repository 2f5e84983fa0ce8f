// Workloads of the number and text helpers that every format leans on.
#include <string>
#include <vector>

#include "base/json.h"
#include "base/number_text.h"
#include "workload.h"

namespace quorix::bench {
namespace {

// Times two number-to-text conversions over the same 10,000 values, which climb from -4000.25 in
// steps of 1.7320508 to about 13318.53, so negative numbers and long fractions both occur.
std::vector<double> sampleNumbers() {
  std::vector<double> v;
  for (int i = 0; i < 10000; ++i) v.push_back(i * 1.7320508 - 4000.25);
  return v;
}

Register numberText({"base.numberToText.10k", "10,000 coordinates to text", nullptr, [] {
                       static const std::vector<double> numbers = sampleNumbers();
                       // Static, so the list is built during the first run and later runs only
                       // convert.
                       std::size_t total = 0;
                       // Summing the lengths makes the kept total depend on every conversion.
                       for (double d : numbers) total += base::numberToText(d).size();
                       keep(&total);
                     }});

Register fixed({"base.toFixed2.10k", "10,000 coordinates to two decimals", nullptr, [] {
                  static const std::vector<double> numbers = sampleNumbers();
                  std::size_t total = 0;
                  for (double d : numbers) total += base::toFixed(d, 2).size();
                  keep(&total);
                }});

}  // namespace
}  // namespace quorix::bench
