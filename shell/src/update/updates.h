#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"
#include "update/bundle_platform.h"
#include "update/feed_client.h"
#include "update/update_archive.h"
#include "update/update_error.h"

namespace quorix::bridge {
class EventSink;
}

// The native side of the self-update: the state kept for the life of the
// process and the steps of the update commands (check, download with a trial
// unpacking, install with the handoff of the open drawing, relaunch).
namespace quorix::update {

/// The release that the last successful check found.
struct Offer {
  std::string version;         // as the release manifest gives it
  std::string currentVersion;  // the running version the check compared with
  std::optional<std::string> notes;
  base::Json pubDate;          // the manifest's "pub_date" as it came
  std::string url;             // the archive
  std::string signature;       // base64 of the minisign signature file

  bool sameRelease(const Offer& other) const {
    return version == other.version && signature == other.signature;
  }
};

/// What the updater is built from at start-up.
struct UpdateSetup {
  std::string identifier;      // the application identifier the download must carry
  std::string configVersion;   // the version of a copy that is not an installed one
  std::string configPublicKey; // used when the installed copy names none
  bool requireSignedVersion = true;
  std::vector<std::string> endpoints;  // release manifests, tried in order
  ExtraTrust extraTrust;               // the tests' own certificate authority
  std::shared_ptr<BundlePlatform> platform;
  std::string dataFolder;              // the per-user data folder
  bridge::EventSink* events = nullptr; // "update-progress"
  std::function<void()> quit;          // ends the application with status 0
  pid_t pid = 0;                       // this process, for the relauncher
};

/// Overrides that start-up leaves empty (the tests set them).
struct UpdateOverrides {
  std::optional<std::uint64_t> maxDownload;  // default 209,715,200 bytes
  std::optional<std::uint64_t> maxUnpacked;  // default 1 GiB
  std::optional<std::string> appPath;        // stands for the running executable
  std::optional<std::string> dataDir;        // stands for the data folder
  int relaunchRounds = 150;                  // tenths of a second the relauncher waits
  std::optional<FetchLimits> checkLimits;    // default: 20 s in all, 10 s to connect, 30 s between reads
  std::optional<FetchLimits> downloadLimits; // default: 1,200 s in all
};

inline constexpr std::uint64_t kDefaultMaxDownload = 209715200;

class Updates {
 public:
  Updates() = default;
  void configure(UpdateSetup setup, UpdateOverrides overrides = {});

  // --- Location ---
  Blocker detectBlocker() const;
  std::optional<std::string> runningBundle() const;
  /// The installed copy's version, or the configuration's for any other copy.
  std::string runningVersion() const;
  /// {"version", "blocker"}.
  base::Json info() const;

  // --- Commands ---
  /// The offer (UpdateOffer JSON) or null.
  std::variant<base::Json, UpdateError> check();
  std::optional<UpdateError> download();
  /// Replaces the installed copy, sets the session aside and starts the
  /// relauncher; then asks the application to end.
  std::optional<UpdateError> install(const std::optional<std::string>& session);
  /// The handoff record, or null.
  base::Json handoff() const;
  void handoffDone() const;

  /// The unpacked size bound and the trial unpacking, for the tests.
  std::optional<UpdateError> checkDownload(const QByteArray& bytes, const std::string& version) const;

 private:
  std::optional<std::string> startingBinary() const;
  std::optional<std::string> handoffFolder() const;
  std::optional<UpdateError> verify(const QByteArray& bytes, const Offer& offer) const;
  std::variant<std::optional<Offer>, UpdateError> checkEndpoint(const std::string& endpoint) const;
  std::optional<UpdateError> replaceBundle(const std::string& bundle, const QByteArray& bytes,
                                           const Offer& offer, std::string& executable) const;

  UpdateSetup setup_;
  UpdateOverrides overrides_;
  mutable std::once_flag startingOnce_;
  mutable std::optional<std::string> starting_;

  std::mutex lock_;  // guards the two below; never held across a wait
  std::optional<Offer> offer_;
  std::shared_ptr<const QByteArray> downloaded_;
};

/// The endpoints and extra trust of a test feed named by the environment
/// (QUORIX_UPDATE_TEST_FEED: a JSON file {"endpoints": [...], "certificate": PEM}),
/// honoured only when every endpoint is an HTTPS address on the loopback interface.
bool applyTestFeed(UpdateSetup& setup);

}  // namespace quorix::update
