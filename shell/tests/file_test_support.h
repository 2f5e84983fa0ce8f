#pragma once

// Helpers of the file tests: real files in a temporary folder, and running a
// piece of a test as a user without privileges (the tests may run as root,
// for whom permission bits mean nothing).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace quorix::testing_support {

namespace fs = std::filesystem;

/// A temporary folder that every user may enter (the unprivileged runs must).
class TempFolder {
 public:
  TempFolder() { ::chmod(dir_.path().toLocal8Bit().constData(), 0755); }
  std::string path(const std::string& relative = {}) const {
    std::string root = dir_.path().toStdString();
    return relative.empty() ? root : root + "/" + relative;
  }

 private:
  QTemporaryDir dir_;
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline unsigned modeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0u;
}

/// The names in a folder, sorted.
inline std::string listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

/// Runs `work` as a user without privileges and answers its text: in a child
/// process that became "nobody" when the tests run as root, in place otherwise.
inline std::string asUnprivileged(const std::function<std::string()>& work) {
  if (::geteuid() != 0) return work();
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::string answer =
        ::setgid(65534) == 0 && ::setuid(65534) == 0 ? work() : "cannot drop privileges";
    [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string answer;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return answer;
}

}  // namespace quorix::testing_support
