#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace quorix::open {

/// Documents handed to the program in one go: the paths to open, and a
/// notice for each named document that cannot be opened (a command-line path
/// that is not UTF-8 text cannot travel to the page as a path).
struct HandedDocuments {
  std::vector<std::string> paths;
  std::vector<std::string> problems;
  bool operator==(const HandedDocuments&) const = default;
};

/// Paths waiting to be opened by the page, in arrival order, and the notices
/// waiting to be shown. The lock is held only while the lists are appended
/// to or moved out.
struct PendingOpen {
  std::mutex lock;
  std::vector<std::string> paths;
  std::vector<std::string> problems;
};

}  // namespace quorix::open
