/*
 * Runs the self-update as commands that share one stored offer and one stored download. check asks
 * the feeds and stores the offer; download fetches its archive, verifies the signature, unpacks it
 * on trial and stores the bytes; install verifies and unpacks those bytes again, swaps the
 * application by renaming and starts the relauncher. Both stored values are used under lock_ while
 * network and disk work runs outside it, so download compares the offer again before it stores. A
 * handoff file carries the open session across the restart: install writes it, handoff reads it
 * and handoffDone deletes it.
 */
#include "update/updates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "bridge/events.h"
#include "files/file_io.h"
#include "update/minisign.h"
#include "update/versions.h"

namespace quorix::update {

using files::folderOf;

namespace {

constexpr std::uint64_t kDefaultMaxUnpacked = 1024ull * 1024 * 1024;
constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;
// install, handoff and handoffDone all build the path from this name, so a renamed file would hide
// a record that an older copy has just written for the new one.
constexpr std::string_view kHandoffFile = "Update handoff.json";
constexpr std::string_view kPlatformKey = "linux-x86_64";
constexpr auto kProgressInterval = std::chrono::milliseconds(80);

UpdateError unfit(std::string text) { return {UpdateErrorKind::Unfit, std::move(text)}; }

// The system's text of a failed atomic write, without the file-name prefix.
std::string writeProblem(const std::string& message) {
  // Cuts after the first closing quote, colon and space: a message ending in “a.json”: disk full
  // gives "disk full". A message without that mark is returned whole.
  const std::string separator = "”: ";
  const std::size_t at = message.find(separator);
  return at == std::string::npos ? message : message.substr(at + separator.size());
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" in "a" gives "aa" and ends. The searched text must not be empty,
// because an empty one is found at every position and the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A configured endpoint as an address, its placeholders filled; none when it is no URL.
std::optional<QUrl> endpointUrl(const std::string& endpoint, const std::string& version) {
  std::string text = endpoint;
  const std::pair<std::string_view, std::string> fills[] = {
      {"current_version", version}, {"target", "linux"}, {"arch", "x86_64"}, {"bundle_type", "folder"}};
  // Each placeholder is filled both in plain braces and in percent-encoded ones, since a
  // configured address may already be encoded. With version 1.4.0,
  // "{{target}}/{{current_version}}" becomes "linux/1.4.0".
  for (const auto& [name, value] : fills) {
    text = replaceAll(text, "{{" + std::string(name) + "}}", value);
    text = replaceAll(text, "%7B%7B" + std::string(name) + "%7D%7D", value);
  }
  QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return url;
}

// Compares whole path components, so "/x/AppTranslocation/y" matches but "/x/AppTranslocation2/y"
// does not.
bool hasComponent(const std::string& path, std::string_view name) {
  for (const auto& part : std::filesystem::path(path))
    if (part.string() == name) return true;
  return false;
}

// An empty text counts as white space too, so check reports empty notes as null.
bool isWhiteSpaceOnly(const std::string& text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string::npos;
}

// The unpacked application inside `folder`, checked against what was announced.
struct CheckedApp {
  std::string path;
  BundleInfo info;
};

std::optional<std::string> readFirstBytes(const std::string& path, std::size_t count) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.read(static_cast<qint64>(count));
  // A null array alone does not prove a failure, so the file's error state decides. A file shorter
  // than count gives the bytes it has.
  if (bytes.isNull() && file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes.toStdString();
}

}  // namespace

// Has to run before the commands: they dereference setup_.platform without testing it, and they
// read setup_ and overrides_ without taking lock_.
void Updates::configure(UpdateSetup setup, UpdateOverrides overrides) {
  setup_ = std::move(setup);
  overrides_ = std::move(overrides);
}

// --- Location ---

std::optional<std::string> Updates::startingBinary() const {
  // The answer is worked out once and kept for the life of the process, including an empty answer
  // after a refusal. Later calls therefore agree on one path even after install has put another
  // copy there.
  std::call_once(startingOnce_, [this] {
    const std::string raw = setup_.platform->rawExecutablePath();
    // Refused when the path or any folder above it is a link.
    for (std::string at = raw; !at.empty() && at != "/"; at = folderOf(at)) {
      struct stat status {};
      // Returning here leaves starting_ empty, which detectBlocker turns into Linked or
      // Development. For /opt/app/q the walk tests /opt/app/q, /opt/app and /opt. A path that
      // lstat cannot read does not stop the walk; realpath below then decides.
      if (lstat(at.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return;
      // The loop condition ends the walk only at an empty path or the root, so a relative path
      // needs its own end.
      if (at == ".") break;
    }
    if (char* resolved = realpath(raw.c_str(), nullptr)) {
      starting_ = std::string(resolved);
      // realpath allocates the result when its second argument is null, so it has to be released
      // with free.
      std::free(resolved);
    }
  });
  return starting_;
}

namespace {
Blocker classifyLocation(const BundlePlatform& platform, const std::string& executable) {
  // The order matters: the two later tests need a bundle root, and an executable without one is a
  // development copy wherever it lies.
  std::optional<std::string> root = platform.bundleRoot(executable);
  if (!root) return Blocker::Development;
  if (hasComponent(*root, "AppTranslocation")) return Blocker::Translocated;
  if (platform.onReadOnlyVolume(*root)) return Blocker::ReadOnly;
  return Blocker::None;
}
}  // namespace

Blocker Updates::detectBlocker() const {
  if (overrides_.appPath) return classifyLocation(*setup_.platform, *overrides_.appPath);
  if (std::optional<std::string> binary = startingBinary())
    return classifyLocation(*setup_.platform, *binary);
  // No starting binary means a link in the path or a path that could not be resolved. If the raw
  // path still lies in a bundle it is reported as Linked, otherwise as a development copy.
  if (setup_.platform->bundleRoot(setup_.platform->rawExecutablePath())) return Blocker::Linked;
  return Blocker::Development;
}

std::optional<std::string> Updates::runningBundle() const {
  if (overrides_.appPath) return setup_.platform->bundleRoot(*overrides_.appPath);
  if (std::optional<std::string> binary = startingBinary()) return setup_.platform->bundleRoot(*binary);
  return std::nullopt;
}

std::string Updates::runningVersion() const {
  if (std::optional<std::string> bundle = runningBundle()) {
    std::variant<BundleInfo, std::string> info = setup_.platform->readBundleInfo(*bundle);
    // A missing bundle, unreadable bundle information and an empty version all fall through to the
    // configured version. The bundle is read anew on each call.
    if (const auto* found = std::get_if<BundleInfo>(&info); found && !found->version.empty())
      return found->version;
  }
  return setup_.configVersion;
}

base::Json Updates::info() const {
  base::Json answer = base::Json::object();
  answer.add("version", runningVersion());
  answer.add("blocker", blockerJson(detectBlocker()));
  return answer;
}

// --- Check ---

std::variant<std::optional<Offer>, UpdateError> Updates::checkEndpoint(const std::string& endpoint) const {
  // Has three outcomes: an offer, an empty optional when the feed answers properly but has nothing
  // newer, and an error. check relies on the difference, because an empty optional ends its search
  // while an error lets it try the next endpoint.
  const std::string running = runningVersion();
  std::optional<QUrl> url = endpointUrl(endpoint, normalVersion(running));
  if (!url) return UpdateError{UpdateErrorKind::Feed, "The update address is not a URL."};
  FetchLimits limits = overrides_.checkLimits.value_or(FetchLimits{});
  // Set after the overrides are applied, so the manifest bound holds even when checkLimits names
  // another.
  limits.maxBytes = kMaxManifestBytes;
  FetchResult fetched = fetchHttps(*url, limits, setup_.extraTrust, "application/json", nullptr,
                                   "Could not fetch a valid release JSON from the remote (status ");
  if (fetched.error) {
    // Closes the parenthesis that the prefix passed to fetchHttps leaves open, so that the detail
    // ends in "(status 404)." Errors with another beginning stay as they are.
    if (fetched.error->detail.rfind("Could not fetch", 0) == 0) fetched.error->detail += ").";
    return *fetched.error;
  }
  if (fetched.stopped)
    return UpdateError{UpdateErrorKind::Feed, "The update feed answered with far too much."};

  const UpdateError wrongForm{UpdateErrorKind::Feed, "The update feed's release manifest is not valid."};
  std::optional<base::Json> manifest = base::parseJson(fetched.body.toStdString());
  if (!manifest || !manifest->isObject()) return wrongForm;
  const base::Json* version = manifest->find("version");
  if (!version || !version->isString()) return wrongForm;
  std::optional<SemVer> offered = parseSemVer(normalVersion(version->asString()));
  if (!offered)
    return UpdateError{UpdateErrorKind::Feed,
                       "The update feed names a version that is not valid: " + version->asString()};
  // Without a "platforms" member the address and signature are taken from the top level of the
  // manifest; with one, they must come from this system's entry.
  const base::Json* source = &*manifest;
  if (const base::Json* platforms = manifest->find("platforms")) {
    source = platforms->find(kPlatformKey);
    if (!source)
      return UpdateError{UpdateErrorKind::Feed, "The update feed offers nothing for this system."};
  }
  const base::Json* address = source->find("url");
  const base::Json* signature = source->find("signature");
  if (!address || !address->isString() || !signature || !signature->isString()) return wrongForm;
  const QUrl archive(QString::fromStdString(address->asString()), QUrl::StrictMode);
  if (!archive.isValid())
    return UpdateError{UpdateErrorKind::Feed, "The update feed names a download that is not a URL."};
  // The scheme is tested here, at check time, so an offer that is not HTTPS is never stored and
  // download can use the stored address as it stands.
  if (archive.scheme() != QLatin1String("https") || archive.host().isEmpty())
    return UpdateError{UpdateErrorKind::Feed,
                       "The update feed names a download address that is not secure (HTTPS): " +
                           address->asString()};

  std::optional<SemVer> current = parseSemVer(normalVersion(running));
  // Equal or older versions are no offer: running 1.4.0 and offered 1.4.0 compares as 0 and gives
  // an empty optional. If the running version cannot be parsed, there is nothing to compare with
  // and every valid version is offered.
  if (current && compareSemVer(*offered, *current) <= 0) return std::optional<Offer>();
  Offer offer;
  offer.version = version->asString();
  offer.currentVersion = running;
  if (const base::Json* notes = manifest->find("notes"); notes && notes->isString())
    offer.notes = notes->asString();
  if (const base::Json* date = manifest->find("pub_date")) offer.pubDate = *date;
  offer.url = address->asString();
  offer.signature = signature->asString();
  return std::optional<Offer>(std::move(offer));
}

std::variant<base::Json, UpdateError> Updates::check() {
  // Only Linked stops a check. The other blockers still let the user learn of a new version, and
  // download and install refuse them later.
  if (detectBlocker() == Blocker::Linked) return UpdateError{UpdateErrorKind::Location, "Linked"};
  std::optional<UpdateError> failure;
  std::optional<std::optional<Offer>> answer;
  // The first endpoint that answers properly settles the matter, even with nothing newer. If all
  // fail, the first failure is the one reported, and the stored offer and download stay untouched.
  for (const std::string& endpoint : setup_.endpoints) {
    // The empty version serves only to test the form of the address; checkEndpoint fills in the
    // real one.
    if (!endpointUrl(endpoint, "")) continue;  // not a URL: skipped without a message
    std::variant<std::optional<Offer>, UpdateError> result = checkEndpoint(endpoint);
    if (auto* found = std::get_if<std::optional<Offer>>(&result)) {
      answer = std::move(*found);
      break;
    }
    if (!failure) failure = std::get<UpdateError>(result);
  }
  if (!answer) {
    if (failure) return *failure;
    return UpdateError{UpdateErrorKind::Other, "Quorix was built without an update feed."};
  }
  // Nothing newer also withdraws an earlier offer and its bytes, so a later install answers Stale.
  if (!*answer) {
    std::lock_guard guard(lock_);
    offer_.reset();
    downloaded_.reset();
    return base::Json(nullptr);
  }
  Offer offer = std::move(**answer);
  bool kept = false;
  {
    std::lock_guard guard(lock_);
    std::shared_ptr<const QByteArray> bytes;
    // Bytes already fetched survive a repeated check only if version and signature are both
    // unchanged. Otherwise bytes stays null, and the assignment below drops the old download
    // together with the old offer.
    if (offer_ && offer_->sameRelease(offer) && downloaded_) {
      bytes = downloaded_;
      kept = true;
    }
    offer_ = offer;
    downloaded_ = std::move(bytes);
  }
  base::Json record = base::Json::object();
  record.add("version", offer.version);
  record.add("currentVersion", offer.currentVersion);
  record.add("notes", offer.notes && !isWhiteSpaceOnly(*offer.notes) ? base::Json(*offer.notes)
                                                                     : base::Json(nullptr));
  record.add("date", offer.pubDate.isString() ? offer.pubDate : base::Json(nullptr));
  record.add("downloaded", kept);
  return record;
}

// --- Download ---

std::optional<UpdateError> Updates::verify(const QByteArray& bytes, const Offer& offer) const {
  std::string keyText = setup_.configPublicKey;
  if (std::optional<std::string> bundle = runningBundle()) {
    std::variant<BundleInfo, std::string> info = setup_.platform->readBundleInfo(*bundle);
    // The installed copy's key takes precedence over the configured one. If it is present but
    // cannot be parsed, verification fails below; there is no return to the configured key.
    if (const auto* found = std::get_if<BundleInfo>(&info); found && found->updatePublicKey)
      keyText = *found->updatePublicKey;
  }
  std::optional<MinisignKey> key = parseMinisignKey(keyText);
  if (!key)
    return UpdateError{UpdateErrorKind::Signature, "This copy of Quorix has no usable update key."};
  std::variant<VerifiedSignature, std::string> verified =
      verifyMinisign(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                     offer.signature, *key);
  if (const auto* problem = std::get_if<std::string>(&verified))
    return UpdateError{UpdateErrorKind::Signature, *problem};
  std::optional<std::string> named = signedVersion(std::get<VerifiedSignature>(verified).trustedComment);
  // The version comes from the signature's trusted comment, which ties the signed bytes to the
  // announced release: a genuine archive signed as 1.4.0 is refused when the feed announces it as
  // 1.5.0. A signature naming no version passes only when requireSignedVersion is off.
  if (!named) {
    if (setup_.requireSignedVersion)
      return UpdateError{UpdateErrorKind::Signature, "The signature does not name the version it signs."};
  } else if (!sameVersion(*named, offer.version)) {
    return UpdateError{UpdateErrorKind::Signature,
                       "The signature is for version " + *named + ", not " + offer.version + "."};
  }
  return std::nullopt;
}

namespace {

// Shared by the trial in checkDownload and the real unpacking in replaceBundle, so both apply the
// same tests. Whatever was unpacked stays in the folder on failure too; removing it is the
// caller's task.
std::variant<CheckedApp, UpdateError> unpackAndCheck(const BundlePlatform& platform,
                                                     const QByteArray& bytes,
                                                     const std::string& folder,
                                                     const UnpackLimits& limits,
                                                     const std::string& identifier,
                                                     const std::string& version) {
  std::variant<UnpackedArchive, UpdateError> unpacked = unpackArchive(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), folder, limits);
  if (auto* error = std::get_if<UpdateError>(&unpacked)) return *error;
  const std::string top = std::get<UnpackedArchive>(unpacked).topItem;
  const std::string app = folder + "/" + top;
  struct stat status {};
  // The name is tested first, so lstat runs only on a direct child of the folder. lstat does not
  // follow links, so a link to a directory is refused as well.
  if (!isPlainFileName(top) || lstat(app.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return unfit("The download is not an app.");
  std::variant<BundleInfo, std::string> read = platform.readBundleInfo(app);
  if (!std::holds_alternative<BundleInfo>(read)) return unfit("The download is not a complete app.");
  BundleInfo info = std::get<BundleInfo>(read);
  if (info.identifier != identifier)
    return unfit("The download is a different app (" + info.identifier + ").");
  if (!sameVersion(info.version, version))
    return unfit("The download is version " + info.version + ", not the " + version +
                 " that was announced.");
  // The name is joined to the application's path here and again in replaceBundle, where the result
  // is what gets started. A name with a separator in it could point outside the application.
  if (!isPlainFileName(info.executable))
    return unfit(std::string(kOutsideTheApp));
  std::optional<std::string> head = readFirstBytes(app + "/" + info.executable, 1024);
  if (!head) return unfit("The download is not a complete app.");
  if (!platform.runsOnThisProcessor(*head)) return unfit(platform.wrongProcessorMessage());
  return CheckedApp{app, std::move(info)};
}

}  // namespace

std::optional<UpdateError> Updates::checkDownload(const QByteArray& bytes, const std::string& version) const {
  // The folder is deleted when trial goes out of scope, on every return. Only the verdict outlives
  // this method; install unpacks the bytes again beside the installed copy.
  QTemporaryDir trial(QDir::tempPath() + QStringLiteral("/quorix-update-checkXXXXXX"));
  if (!trial.isValid())
    return UpdateError{UpdateErrorKind::Other,
                       "No room to unpack the download: " + trial.errorString().toStdString()};
  const std::string folder = QFileInfo(trial.path()).canonicalFilePath().toStdString();
  UnpackLimits limits;
  limits.maxBytes = overrides_.maxUnpacked.value_or(kDefaultMaxUnpacked);
  std::variant<CheckedApp, UpdateError> checked =
      unpackAndCheck(*setup_.platform, bytes, folder, limits, setup_.identifier, version);
  if (auto* error = std::get_if<UpdateError>(&checked)) return *error;
  return std::nullopt;
}

std::optional<UpdateError> Updates::download() {
  Offer offer;
  {
    std::lock_guard guard(lock_);
    if (!offer_) return UpdateError{UpdateErrorKind::Stale, std::string(kNoLongerOnOffer)};
    // The same offer is not fetched twice: a second call succeeds at once, before the location is
    // looked at.
    if (downloaded_) return std::nullopt;
    offer = *offer_;
  }
  if (Blocker blocker = detectBlocker(); blocker != Blocker::None)
    return UpdateError{UpdateErrorKind::Location, std::string(blockerDisplayName(blocker))};
  const std::uint64_t bound = overrides_.maxDownload.value_or(kDefaultMaxDownload);

  bool oversize = false, sentAny = false;
  auto lastSent = std::chrono::steady_clock::now();
  bridge::EventSink* events = setup_.events;
  auto onPiece = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
    // Stops as soon as the announced total or the received count passes the bound, so a server
    // that announces no size is bounded too. With the default, 209,715,200 bytes still pass and
    // one more stops the transfer.
    if (received > bound || (total && *total > bound)) {
      oversize = true;
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first piece and the one that completes a known total are sent regardless of the
    // interval. Between them events are at least 80 ms apart, so a fast transfer does not flood
    // the receiver.
    if ((total && received == *total) || !sentAny || now - lastSent >= kProgressInterval) {
      sentAny = true;
      lastSent = now;
      if (events) {
        base::Json progress = base::Json::object();
        progress.add("received", static_cast<double>(received));
        progress.add("total", total ? base::Json(static_cast<double>(*total)) : base::Json(nullptr));
        events->send("update-progress", progress);
      }
    }
    return true;
  };
  FetchLimits limits = overrides_.downloadLimits.value_or(FetchLimits{1200 * 1000});
  FetchResult fetched = fetchHttps(QUrl(QString::fromStdString(offer.url), QUrl::StrictMode), limits,
                                   setup_.extraTrust, "application/octet-stream", onPiece);
  // Tested before fetched.error, so that a transfer stopped by onPiece is reported as too large
  // whatever the fetch itself says about the stop.
  if (oversize)
    return UpdateError{UpdateErrorKind::Feed, "The download is far larger than any version of Quorix."};
  if (fetched.error) return fetched.error;
  auto bytes = std::make_shared<const QByteArray>(std::move(fetched.body));
  // The signature comes before the trial unpacking, so the unpacker sees only bytes that passed
  // verification.
  if (std::optional<UpdateError> bad = verify(*bytes, offer)) return bad;
  if (std::optional<UpdateError> unfitDownload = checkDownload(*bytes, offer.version))
    return unfitDownload;
  std::lock_guard guard(lock_);
  // lock_ was free during the transfer, so a check may have changed or withdrawn the offer
  // meanwhile. Storing these bytes then would pair them with another release's signature.
  if (!offer_ || offer_->signature != offer.signature)
    return UpdateError{UpdateErrorKind::Stale, std::string(kNoLongerOnOffer)};
  downloaded_ = std::move(bytes);
  return std::nullopt;
}

// --- Install and handoff ---

std::optional<std::string> Updates::handoffFolder() const {
  if (overrides_.dataDir) return *overrides_.dataDir;
  if (setup_.dataFolder.empty()) return std::nullopt;
  return setup_.dataFolder;
}

std::optional<UpdateError> Updates::replaceBundle(const std::string& bundle, const QByteArray& bytes,
                                                  const Offer& offer, std::string& executable) const {
  // The signature is checked again: these bytes are about to become the application.
  if (std::optional<UpdateError> bad = verify(bytes, offer)) return bad;
  // A staging folder beside the installed copy, so that both renames stay on one volume.
  const std::string parent = folderOf(bundle);
  // The six X characters must end the template: mkdtemp replaces them in place with a unique
  // suffix, and the string then holds the real folder name.
  std::string stagingTemplate = parent + "/.quorix-update-XXXXXX";
  if (!mkdtemp(stagingTemplate.data())) return fileSystemError(errno, "Couldn't prepare the update: ");
  const std::string staging = stagingTemplate;
  auto removeStaging = [&] {
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
  };
  UnpackLimits limits;
  limits.maxBytes = overrides_.maxUnpacked.value_or(kDefaultMaxUnpacked);
  std::variant<CheckedApp, UpdateError> checked =
      unpackAndCheck(*setup_.platform, bytes, staging, limits, setup_.identifier, offer.version);
  if (auto* error = std::get_if<UpdateError>(&checked)) {
    removeStaging();
    return *error;
  }
  const CheckedApp& app = std::get<CheckedApp>(checked);
  const std::string previous = staging + "/previous";
  if (rename(bundle.c_str(), previous.c_str()) != 0) {
    // errno is saved before the clean-up, whose own system calls may overwrite it.
    const int error = errno;
    removeStaging();
    return fileSystemError(error, "Couldn't move the current copy aside: ");
  }
  if (rename(app.path.c_str(), bundle.c_str()) != 0) {
    const int error = errno;
    // The old copy is put back if the new one cannot take its place. If that fails too, the
    // staging folder is deliberately kept, because it holds the old application, and its path
    // becomes the detail of the Interrupted error.
    if (rename(previous.c_str(), bundle.c_str()) != 0)
      return UpdateError{UpdateErrorKind::Interrupted, previous};
    removeStaging();
    return fileSystemError(error, "Couldn't put the new version in place: ");
  }
  // This also deletes the old copy, which was moved into the staging folder as "previous".
  removeStaging();
  executable = bundle + "/" + app.info.executable;
  return std::nullopt;
}

std::optional<UpdateError> Updates::install(const std::optional<std::string>& session) {
  std::optional<std::string> bundle = runningBundle();
  if (!bundle) return UpdateError{UpdateErrorKind::Location, "Development"};
  Offer offer;
  std::shared_ptr<const QByteArray> bytes;
  {
    std::lock_guard guard(lock_);
    if (!offer_ || !downloaded_) return UpdateError{UpdateErrorKind::Stale, std::string(kNoLongerOnOffer)};
    offer = *offer_;
    // Copying the shared pointer keeps the bytes alive through the installation even if a check
    // drops downloaded_ in the meantime.
    bytes = downloaded_;
  }
  if (Blocker blocker = detectBlocker(); blocker != Blocker::None)
    return UpdateError{UpdateErrorKind::Location, std::string(blockerDisplayName(blocker))};
  std::optional<std::string> folder = handoffFolder();
  if (!folder)
    return UpdateError{UpdateErrorKind::Other, "Couldn't find Quorix's data folder: it is not known."};
  std::error_code made;
  std::filesystem::create_directories(*folder, made);
  if (made)
    return UpdateError{UpdateErrorKind::Other,
                       "Couldn't set your drawing aside: " + files::systemError(made.value())};
  base::Json record = base::Json::object();
  record.add("from", offer.currentVersion);
  record.add("to", offer.version);
  record.add("session", session ? base::Json(*session) : base::Json(nullptr));
  // The record is written before the application is touched, so a failure here leaves the
  // installed copy as it was, and the new copy finds the session when it starts.
  const std::string handoffPath = *folder + "/" + std::string(kHandoffFile);
  if (std::optional<std::string> failed =
          files::writeFileAtomically(handoffPath, base::stringifyJson(record)))
    return UpdateError{UpdateErrorKind::Other, "Couldn't set your drawing aside: " + writeProblem(*failed)};
  std::string executable;
  if (std::optional<UpdateError> failed = replaceBundle(*bundle, *bytes, offer, executable)) {
    // Without a replacement there is nothing to hand over, and a leftover record would announce an
    // update that did not happen.
    std::remove(handoffPath.c_str());
    return failed;
  }
  // From here on the new copy is in place. If the relauncher cannot start, the handoff record
  // stays for the next start and quit is not called, so this process keeps running.
  if (std::optional<std::string> failed =
          setup_.platform->spawnRelauncher(executable, setup_.pid, overrides_.relaunchRounds))
    return UpdateError{UpdateErrorKind::Restart, *failed};
  if (setup_.quit) setup_.quit();
  return std::nullopt;
}

// Any unreadable or malformed record gives null instead of an error. Reading does not delete the
// file, so the same answer comes back until handoffDone is called.
base::Json Updates::handoff() const {
  std::optional<std::string> folder = handoffFolder();
  if (!folder) return nullptr;
  std::string text;
  if (files::readFileChecked(*folder + "/" + std::string(kHandoffFile), text)) return nullptr;
  if (files::utf8Lossy(text) != text) return nullptr;  // not UTF-8
  std::optional<base::Json> json = base::parseJson(text);
  if (!json) return nullptr;
  base::Json from, to, session;
  // Two forms are accepted: a list in fixed order, such as ["1.4.0", "1.5.0", null], and the
  // object that install writes. A list of any other length is refused.
  if (json->isArray()) {
    const base::Json::Array& items = json->asArray();
    if (items.size() != 3) return nullptr;
    from = items[0];
    to = items[1];
    session = items[2];
  } else if (json->isObject()) {
    bool seenFrom = false, seenTo = false, seenSession = false;
    for (const auto& [key, value] : json->asObject()) {
      bool* seen = key == "from" ? &seenFrom : key == "to" ? &seenTo : key == "session" ? &seenSession : nullptr;
      // Unknown keys are skipped, so a record with additional members can still be read.
      if (!seen) continue;
      if (*seen) return nullptr;  // a repeated key
      *seen = true;
      (key == "from" ? from : key == "to" ? to : session) = value;
    }
  } else {
    return nullptr;
  }
  if (!from.isString() || !to.isString() || !(session.isString() || session.isNull())) return nullptr;
  base::Json answer = base::Json::object();
  answer.add("from", from);
  answer.add("to", to);
  answer.add("session", session);
  return answer;
}

void Updates::handoffDone() const {
  if (std::optional<std::string> folder = handoffFolder())
    std::remove((*folder + "/" + std::string(kHandoffFile)).c_str());
}

// --- The tests' feed ---

bool applyTestFeed(UpdateSetup& setup) {
  // setup is changed only after every test has passed; each false return leaves the configured
  // endpoints and trust as they were.
  const QByteArray path = qgetenv("QUORIX_UPDATE_TEST_FEED");
  if (path.isEmpty()) return false;
  std::string text;
  if (files::readFileChecked(path.toStdString(), text, 1024 * 1024)) return false;
  std::optional<base::Json> json = base::parseJson(text);
  const base::Json* endpoints = json ? json->find("endpoints") : nullptr;
  const base::Json* certificate = json ? json->find("certificate") : nullptr;
  if (!endpoints || !endpoints->isArray() || !certificate || !certificate->isString()) return false;
  std::vector<std::string> list;
  for (const base::Json& endpoint : endpoints->asArray()) {
    if (!endpoint.isString()) return false;
    const QUrl url(QString::fromStdString(endpoint.asString()));
    const QString host = url.host();
    // The host must equal one of the three loopback names exactly, and a single endpoint that does
    // not match rejects the whole list.
    if (url.scheme() != QLatin1String("https") ||
        (host != QLatin1String("127.0.0.1") && host != QLatin1String("::1") &&
         host != QLatin1String("localhost")))
      return false;
    list.push_back(endpoint.asString());
  }
  const QList<QSslCertificate> trust =
      QSslCertificate::fromData(QByteArray::fromStdString(certificate->asString()), QSsl::Pem);
  // PEM text without a readable certificate gives an empty list, which is refused before the
  // endpoints are replaced.
  if (trust.isEmpty()) return false;
  setup.endpoints = std::move(list);
  setup.extraTrust = trust;
  return true;
}

}  // namespace quorix::update
