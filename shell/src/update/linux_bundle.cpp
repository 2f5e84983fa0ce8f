/*
 * Finds out which installed copy an executable belongs to, whether its volume can be written,
 * whether a downloaded program fits this processor, and starts the shell that relaunches the
 * application. An installed copy is recognised by its metadata file, which readBundleInfo loads
 * and parseBundleInfo decodes. The platform object keeps just the program path from start-up, and
 * its methods change nothing in it. The script and the parsing functions are also reachable
 * without the class.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/json.h"
#include "files/file_io.h"
#include "update/bundle_platform.h"

// Handed to posix_spawn, so the relauncher, and through its exec the new copy, start with this
// process's environment.
extern char** environ;

namespace quorix::update {

using files::fileNameOf;
using files::folderOf;

namespace {

// Waits for the process, then starts the new copy; refuses to start a second
// copy beside one that is still running.
constexpr const char* kRelaunchScript = R"(
pid=$1; rounds=$2; shift 2; n=0
while kill -0 "$pid" 2>/dev/null; do
  if [ "$n" -ge "$rounds" ]; then
    echo "Quorix: the update is installed, but the running copy did not end, so the new one was not started. Quit Quorix and open it again to finish." >&2
    exit 1
  fi
  sleep 0.1; n=$((n+1))
done
exec "$@"
)";

class LinuxBundlePlatform : public BundlePlatform {
 public:
  explicit LinuxBundlePlatform(std::string argv0) : argv0_(std::move(argv0)) {}

  // A folder counts as an installed copy when its metadata can be read and names this very file.
  // If the metadata in /opt/app names "quorix", then /opt/app/quorix gives /opt/app, while
  // /opt/app/helper gives none.
  std::optional<std::string> bundleRoot(const std::string& executable) const override {
    const std::string folder = folderOf(executable);
    std::variant<BundleInfo, std::string> info = readBundleInfo(folder);
    if (const auto* found = std::get_if<BundleInfo>(&info);
        found && found->executable == fileNameOf(executable))
      return folder;
    return std::nullopt;
  }

  bool onReadOnlyVolume(const std::string& folder) const override {
    struct statvfs status {};
    return statvfs(folder.c_str(), &status) == 0 && (status.f_flag & ST_RDONLY) != 0;
  }

  std::string rawExecutablePath() const override {
    // A path with a slash is kept as given, or joined to the current directory at the time of this
    // call, so a change of directory after start-up would alter the answer. A bare name is looked
    // up in PATH. An empty argv0_ has no slash, so front() is not reached on it.
    if (argv0_.find('/') != std::string::npos) {
      if (argv0_.front() == '/') return argv0_;
      return QDir::currentPath().toStdString() + "/" + argv0_;
    }
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(argv0_));
    if (!found.isEmpty()) return found.toStdString();
    char buffer[4096];
    // The last resort gives the resolved file, with links followed. readlink writes no terminating
    // zero, hence the explicit length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : argv0_;
  }

  std::variant<BundleInfo, std::string> readBundleInfo(const std::string& folder) const override {
    std::string text;
    // A true result from the read means failure; the reason is replaced by one fixed sentence.
    if (files::readFileChecked(folder + "/" + std::string(kBundleInfoFile), text, 64 * 1024))
      return std::string("no readable metadata");
    return parseBundleInfo(text);
  }

  bool runsOnThisProcessor(std::string_view bytes) const override {
    // An ELF file of 64-bit class, little-endian, for this machine.
#if defined(__x86_64__)
    constexpr unsigned kMachine = 62;
#elif defined(__aarch64__)
    constexpr unsigned kMachine = 183;
#else
    constexpr unsigned kMachine = 0xFFFF;
#endif
    // Twenty bytes are needed because the last one read below is at offset 19. The literal is
    // split so that the "E" is not taken as another digit of the hex escape.
    if (bytes.size() < 20 || bytes.substr(0, 4) != std::string_view("\x7f" "ELF", 4)) return false;
    if (bytes[4] != 2 || bytes[5] != 1) return false;
    // Joins two bytes, low one first: 0xB7 and 0x00 give 183. Without the unsigned char casts,
    // 0xB7 could be sign-extended and never match.
    const unsigned machine = static_cast<unsigned char>(bytes[18]) |
                             (static_cast<unsigned>(static_cast<unsigned char>(bytes[19])) << 8);
    return machine == kMachine;
  }

  std::string wrongProcessorMessage() const override {
    return "The new version is not built for this computer's processor.";
  }

  std::optional<std::string> spawnRelauncher(const std::string& executable, pid_t pid,
                                             int rounds) const override {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    // Standard input and output go to /dev/null, but standard error is inherited, because the
    // script reports there when the old process does not end.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attributes);
    // A session of its own, so that it outlives the application.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // Named variables, because the argument list points into them until posix_spawn returns.
    const std::string pidText = std::to_string(pid), roundsText = std::to_string(rounds);
    // The word after the script becomes $0, so pid is $1 and rounds is $2; after "shift 2" the
    // executable is all of "$@". Passing it as a parameter keeps spaces and quotes in the path
    // from being read as shell code. Rounds of 300 means about 30 seconds.
    std::vector<char*> arguments = {
        const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
        const_cast<char*>(kRelaunchScript), const_cast<char*>("quorix-relaunch"),
        const_cast<char*>(pidText.c_str()), const_cast<char*>(roundsText.c_str()),
        const_cast<char*>(executable.c_str()), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself instead of setting errno. Success says that the
    // shell was started, not that the new copy was.
    if (error != 0) return files::systemError(error);
    return std::nullopt;
  }

 private:
  std::string argv0_;
};

}  // namespace

const char* relaunchScript() { return kRelaunchScript; }

// A zero byte is refused as well, since C file functions would cut the name there. "quorix" and
// "..x" pass; "bin/quorix" does not.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::variant<BundleInfo, std::string> parseBundleInfo(std::string_view text) {
  std::optional<base::Json> json = base::parseJson(text);
  if (!json || !json->isObject()) return std::string("the metadata is not a JSON object");
  // A missing key or a value that is not a string becomes an empty string, not an error, so
  // callers must test the fields they need. For the public key, absence stays distinguishable from
  // an empty string.
  auto textOf = [&](const char* key) -> std::string {
    const base::Json* value = json->find(key);
    return value && value->isString() ? value->asString() : std::string();
  };
  BundleInfo info{textOf("identifier"), textOf("version"), textOf("executable"), std::nullopt};
  if (const base::Json* key = json->find("updatePublicKey"); key && key->isString())
    info.updatePublicKey = key->asString();
  return info;
}

std::shared_ptr<BundlePlatform> makeLinuxBundlePlatform(std::string argv0) {
  return std::make_shared<LinuxBundlePlatform>(std::move(argv0));
}

}  // namespace quorix::update
