#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorix::bench {

/// One named workload. `setup` runs once, untimed; `run` is timed per call.
struct Workload {
  std::string name;
  std::string description;
  std::function<void()> setup;
  std::function<void()> run;
};

/// Registers a workload at static-initialisation time.
struct Register {
  explicit Register(Workload workload);
};

/// Runs the named workloads (all when `names` is empty); answers the exit code.
int runWorkloads(const std::vector<std::string>& names, bool listOnly);

/// Keeps the optimiser from dropping a computed value.
void keep(const void* p);

}  // namespace quorix::bench
