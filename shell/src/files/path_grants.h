#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Which paths the page may read and write. A path becomes usable only when
// the user named it: chose it in a dialog, dropped it on the window, or
// opened it from the command line or the system. Grants last for the session;
// the most recently granted or used ones are also kept in a file of the
// per-user data folder, so that a drawing restored after a restart can still
// be saved where it came from.
namespace quorix::files {

/// How many grants outlive the session.
inline constexpr std::size_t kRememberedGrants = 64;

/// The form in which paths are compared: absolute (a relative path is taken
/// from the current folder), without empty and "." components. ".." is kept
/// as written: it may cross a symbolic link, so it is never folded away.
std::string grantKey(const std::string& path);

class PathGrants {
 public:
  /// `storeFile` answers the file that keeps grants across restarts; without
  /// one (or when it answers nothing) grants last for the session only.
  explicit PathGrants(std::function<std::optional<std::string>()> storeFile = {});

  void grant(const std::vector<std::string>& paths);
  /// True for a granted path; using it keeps it among the remembered ones.
  bool allows(const std::string& path);
  /// The grants kept across restarts, most recent first.
  std::vector<std::string> remembered();

 private:
  void loadLocked();
  void rememberLocked(const std::string& key);
  void saveLocked();

  std::function<std::optional<std::string>()> storeFile_;
  std::mutex lock_;
  bool loaded_ = false;
  std::set<std::string> session_;
  std::deque<std::string> recent_;
};

}  // namespace quorix::files
