/*
 * Reads whole files with a size limit, replaces files through a temporary sibling and a rename,
 * and makes names and system errors fit to show. Failures are returned as finished messages built
 * from displayName and systemError, while an empty optional means success. A write resolves links
 * first, fills and syncs the temporary file, and only then renames it over the target, so a
 * failure before the rename leaves the old contents in place.
 */
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "base/text.h"

namespace quorix::files {

namespace {

// The path's components as the file system reads them: empty ones and "."
// dropped, except a leading ".".
std::vector<std::string_view> components(std::string_view path) {
  // The views point into path, so they are valid only as long as its text. "a//b/./c" gives a, b,
  // c, and "./x" gives ".", "x".
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && (part != "." || (start == 0 && parts.empty()))) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::string openMessage(const std::string& name, int error) {
  return "Couldn't open “" + name + "”: " + systemError(error);
}

// Takes text, not an error number, because a write that makes no progress has no errno to report.
std::string saveMessage(const std::string& name, const std::string& error) {
  return "Couldn't save “" + name + "”: " + error;
}

std::string parentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string lastPart(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A fresh, unguessable part of a temporary file's name.
std::string randomToken() {
  unsigned char raw[8];
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked for or be interrupted by a signal, so it is called
  // until the buffer is full.
  while (got < sizeof raw) {
    ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : raw) {
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

// Continues after partial writes. On false, error holds the errno, or 0 when write accepted
// nothing without reporting an error.
bool writeAll(int fd, std::string_view bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) {
      error = 0;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A path that ends in "/" gives an empty name.
std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Falls back to the whole path when the last component names nothing by itself: "/" stays "/", and
// "a/.." is shown in full.
std::string displayName(std::string_view path) {
  std::vector<std::string_view> parts = components(path);
  std::string_view name = path;
  if (!parts.empty() && parts.back() != ".." && parts.back() != ".") name = parts.back();
  return utf8Lossy(name);
}

std::string systemError(int error) {
  char buffer[256];
  // This form of strerror_r returns the text to use, which need not be in buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error) + ")";
}

// Copies well-formed sequences and replaces each broken one. Text that is already well formed is
// returned unchanged by the first test.
std::string utf8Lossy(std::string_view bytes) {
  if (base::isWellFormedUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = at(i);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // The continuation bytes a lead byte needs, and the range of the first one.
    int need = 0;
    // The narrowed ranges below shut out overlong forms (after E0 and F0), surrogates (after ED)
    // and values above U+10FFFF (after F4). A byte that cannot lead a sequence keeps need at 0 and
    // is replaced alone.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b == 0xE0) {
      need = 2, low = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
      need = 2;
    } else if (b == 0xED) {
      need = 2, high = 0x9F;
    } else if (b == 0xF0) {
      need = 3, low = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
      need = 3;
    } else if (b == 0xF4) {
      need = 3, high = 0x8F;
    }
    std::size_t j = i + 1;
    bool whole = need > 0;
    for (int k = 0; whole && k < need; ++k, ++j) {
      unsigned char lo = k == 0 ? low : 0x80, hi = k == 0 ? high : 0xBF;
      if (j >= bytes.size() || at(j) < lo || at(j) > hi) whole = false;
      if (!whole) break;
    }
    if (whole) {
      out.append(bytes.substr(i, j - i));
    } else {
      out += "\xEF\xBF\xBD";  // one U+FFFD for the longest invalid start
    }
    // After a broken sequence, j stands on the byte that did not fit, which is then read as a new
    // start. E2 82 41 gives one U+FFFD, then "A".
    i = whole ? j : std::max(j, i + 1);
  }
  return out;
}

// Assigns out only on success; after a failure it still holds what the caller put there.
std::optional<std::string> readFileChecked(const std::string& path, std::string& out,
                                           std::uint64_t limit) {
  const std::string name = displayName(path);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return openMessage(name, errno);
  auto notAFile = [&] { return "“" + name + "” isn't a file."; };
  auto tooLarge = [&] { return "“" + name + "” is too large to open."; };
  if (!S_ISREG(info.st_mode)) return notAFile();
  if (static_cast<std::uint64_t>(info.st_size) > limit) return tooLarge();

  // Non-blocking, so that a path swapped for a pipe after the check cannot hang the read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return openMessage(name, errno);
  std::optional<std::string> problem;
  // Checks the opened descriptor again, since the path may name a different file than it did at
  // the first stat.
  if (::fstat(fd, &info) != 0) {
    problem = openMessage(name, errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = notAFile();
  } else {
    // The file may grow after the check: read one byte past the limit at most.
    std::string bytes;
    std::uint64_t cap = limit + 1;
    // One byte more than the reported size leaves room to see the end without growing: a 10-byte
    // file gets 11 bytes, the first read can fill 10 and the next returns 0.
    bytes.resize(static_cast<std::size_t>(
        std::min<std::uint64_t>(cap, static_cast<std::uint64_t>(info.st_size) + 1)));
    std::size_t got = 0;
    while (!problem) {
      if (got == bytes.size()) {
        if (got >= cap) break;
        // Reached when the file holds more than its reported size. A reported size of 0 starts
        // with 1 byte and grows to 4098, never past cap.
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(cap, got * 2 + 4096)));
      }
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        problem = openMessage(name, errno);
      } else if (n == 0) {
        break;
      } else {
        got += static_cast<std::size_t>(n);
      }
    }
    if (!problem) {
      // The extra byte was filled, so the file exceeds the limit.
      if (got > limit) {
        problem = tooLarge();
      } else {
        bytes.resize(got);
        out = std::move(bytes);
      }
    }
  }
  ::close(fd);
  return problem;
}

// The file sits beside its target because rename cannot cross file systems. Cutting the name to
// 200 bytes keeps the result at 222 bytes at most, below the usual limit of 255 for a name.
std::string temporaryPathFor(const std::string& target) {
  const std::string folder = parentOf(target);
  return (folder == "/" ? "" : folder) + "/." + lastPart(target).substr(0, 200) + "." +
         randomToken() + ".tmp";
}

// Finds the path at the end of a chain of links, because a rename onto a link would replace the
// link and not the file it leads to. Returns an errno on failure and sets target only on success.
std::optional<int> followLinks(const std::string& path, std::string& target) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) break;  // a new file: written where the chain ends
      return errno;
    }
    if (!S_ISLNK(info.st_mode)) break;
    // Forty links are followed; a forty-first ends the walk, which also stops loops.
    if (hops == 40) return ELOOP;
    std::string link(PATH_MAX, '\0');
    ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    // readlink cuts long text without an error, so a full buffer may hold only part of the link.
    if (static_cast<std::size_t>(n) >= link.size()) return ENAMETOOLONG;
    link.resize(static_cast<std::size_t>(n));
    // A relative link counts from the folder that holds it: "/a/b" pointing to "../c" becomes
    // "/a/../c".
    current = link.front() == '/' ? link : parentOf(current) + "/" + link;
  }
  target = current;
  return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes,
                                               std::optional<mode_t> mode) {
  const std::string name = displayName(path);
  std::string target;
  if (std::optional<int> error = followLinks(path, target))
    return saveMessage(name, systemError(*error));

  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return saveMessage(name, systemError(EISDIR));
  // A mode from the caller wins; otherwise a replaced file keeps its own permission bits, and a
  // new file is left to the umask.
  if (!mode && exists) mode = old.st_mode & 07777;

  // A random name, created exclusively and never through a link: nothing
  // planted beside the target can be followed or truncated.
  const std::string folder = parentOf(target);
  std::string temporary;
  int fd = -1;
  // Only a name that is already taken is worth another try, with a new token; other errors end the
  // write at once.
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    temporary = temporaryPathFor(target);
    // When a mode is to be set later, the file stays private to its owner until fchmod.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                mode ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return saveMessage(name, systemError(errno));
  }
  if (fd < 0) return saveMessage(name, systemError(EEXIST));

  // Removes the temporary file on every failure from here on. Callers turn errno into text before
  // the call, since close and unlink may change it.
  auto fail = [&](const std::string& error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return saveMessage(name, error);
  };
  int error = 0;
  if (!writeAll(fd, bytes, error))
    return fail(error ? systemError(error) : std::string("failed to write whole buffer"));
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Keeps the owner where the process may (it may not, unless privileged).
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // An owner of -1 leaves the owner alone, so this tries for the group only.
      [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  // Comes after fchown, which can clear the set-user-ID and set-group-ID bits.
  if (mode && ::fchmod(fd, *mode) != 0) return fail(systemError(errno));
  // The data must reach the device before the rename, or a crash could leave the target's name on
  // incomplete contents.
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return fail(systemError(errno));
  }
  int closing = ::close(fd);
  // Keeps fail from closing the descriptor a second time.
  fd = -1;
  if (closing != 0) return fail(systemError(errno));
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(systemError(errno));

  // The rename itself reaches the device with the folder.
  int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target is already replaced, so a folder that cannot be opened does not turn the save into
  // a failure.
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return std::nullopt;
}

}  // namespace quorix::files
