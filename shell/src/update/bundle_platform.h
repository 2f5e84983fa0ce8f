#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "update/update_error.h"

// What the updater needs to know about an installed copy of the application
// and the system it runs on. On Linux an installed copy is a folder holding
// the executable and the metadata file that the build writes beside it.
namespace quorix::update {

/// The metadata of an installed copy.
struct BundleInfo {
  std::string identifier;
  std::string version;
  std::string executable;  // file name of the program inside the folder
  std::optional<std::string> updatePublicKey;  // the key later updates must be signed with
};

/// The metadata file inside an installed copy's folder.
inline constexpr std::string_view kBundleInfoFile = "bundle-info.json";

class BundlePlatform {
 public:
  virtual ~BundlePlatform() = default;

  /// The installed copy's folder that holds an executable, or none.
  virtual std::optional<std::string> bundleRoot(const std::string& executable) const = 0;
  /// Whether a folder lies on a volume mounted read-only (false when unknown).
  virtual bool onReadOnlyVolume(const std::string& folder) const = 0;
  /// The executable path of this process as it was started (links not followed).
  virtual std::string rawExecutablePath() const = 0;
  /// The metadata of an installed copy, or the reason it cannot be read.
  virtual std::variant<BundleInfo, std::string> readBundleInfo(const std::string& folder) const = 0;
  /// Whether the first bytes of an executable show a program for this processor.
  virtual bool runsOnThisProcessor(std::string_view firstBytes) const = 0;
  /// What a download that fails the processor test is told.
  virtual std::string wrongProcessorMessage() const = 0;
  /// Starts the relauncher: it waits, for at most `rounds` tenths of a second,
  /// for process `pid` to end, and then starts `executable`; when the process
  /// is still running then, it starts nothing and says so on standard error.
  virtual std::optional<std::string> spawnRelauncher(const std::string& executable, pid_t pid,
                                                     int rounds) const = 0;
};

/// The Linux implementation; `argv0` is the program path as the process was started.
std::shared_ptr<BundlePlatform> makeLinuxBundlePlatform(std::string argv0);

/// Reads the metadata text of an installed copy.
std::variant<BundleInfo, std::string> parseBundleInfo(std::string_view text);

/// The relauncher's shell script: parameters pid, rounds, then the command to start.
const char* relaunchScript();

/// Whether a program name stays inside its folder: no separator, not "." or "..", not empty.
bool isPlainFileName(std::string_view name);

}  // namespace quorix::update
