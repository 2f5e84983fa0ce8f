/*
 * Measures registered workloads and prints a table of their timings. Register objects append to
 * one shared list, and runWorkloads sorts that list, rejects unknown names, then either lists the
 * selected workloads or sets up and times each in name order.
 */
#include "workload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace quorix::bench {
namespace {

// A function-local static is built on first use, so a Register object in another source file can
// append during static initialisation whatever order the files initialise in.
std::vector<Workload>& registry() {
  static std::vector<Workload> workloads;
  return workloads;
}

constexpr double kMinSeconds = 0.5;
constexpr int kMinRuns = 5;
constexpr int kMaxRuns = 100000;

}  // namespace

Register::Register(Workload workload) {
  registry().push_back(std::move(workload));
}

void keep(const void* p) {
  static const void* volatile sink;
  sink = p;
}

int runWorkloads(const std::vector<std::string>& names, bool listOnly) {
  auto& all = registry();
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  int status = 0;
  for (const auto& name : names) {
    bool known = std::any_of(all.begin(), all.end(), [&](const auto& w) { return w.name == name; });
    if (!known) {
      std::fprintf(stderr, "unknown workload: %s\n", name.c_str());
      status = 2;
    }
  }
  if (status != 0) return status;
  std::printf("%-44s %12s %12s %8s\n", "workload", "median", "p95", "runs");
  for (auto& w : all) {
    if (!names.empty() && std::find(names.begin(), names.end(), w.name) == names.end()) continue;
    if (listOnly) {
      std::printf("%-44s %s\n", w.name.c_str(), w.description.c_str());
      continue;
    }
    if (w.setup) w.setup();
    std::vector<double> times;
    double total = 0;
    // Sampling goes on until both minimums are met, or the cap is reached. A 200 ms workload gets
    // 5 runs (1 s), a 1 ms one about 500.
    while ((total < kMinSeconds || static_cast<int>(times.size()) < kMinRuns) &&
           static_cast<int>(times.size()) < kMaxRuns) {
      auto start = std::chrono::steady_clock::now();
      w.run();
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      times.push_back(seconds);
      total += seconds;
    }
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    // With 5 samples the index is 5 * 95 / 100 = 4, the slowest run; with 200 it is 190.
    double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    auto show = [](double s) {
      char buf[32];
      if (s < 1e-3) {
        std::snprintf(buf, sizeof buf, "%.2f us", s * 1e6);
      } else {
        std::snprintf(buf, sizeof buf, "%.3f ms", s * 1e3);
      }
      return std::string(buf);
    };
    std::printf("%-44s %12s %12s %8zu\n", w.name.c_str(), show(median).c_str(), show(p95).c_str(),
                times.size());
  }
  return 0;
}

}  // namespace quorix::bench
