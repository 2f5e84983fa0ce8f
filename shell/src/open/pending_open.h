#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace quorix::open {

/// Paths waiting to be opened by the page, in arrival order. The lock is
/// held only while the list is appended to or moved out.
struct PendingOpen {
  std::mutex lock;
  std::vector<std::string> paths;
};

}  // namespace quorix::open
