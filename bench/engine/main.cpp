// quorix_bench: runs named engine workloads and prints their timings.
//
//   quorix_bench                 run every workload
//   quorix_bench NAME...         run the named workloads
//   quorix_bench --list          list the workloads
//
// Each workload runs until it has taken at least the minimum time and at
// least the minimum number of runs; the median and the 95th percentile of the
// single runs are printed. No test depends on these numbers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "workload.h"

int main(int argc, char** argv) {
  std::vector<std::string> names;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else {
      names.emplace_back(argv[i]);
    }
  }
  return quorix::bench::runWorkloads(names, list);
}
