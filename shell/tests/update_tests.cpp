// The updater against loopback HTTPS servers made by the tests: the feed
// check with its failures and the mirror, the download with its signature
// and trial unpacking, the location blockers, the install with the handoff of
// the drawing, and the relauncher.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "bridge/events.h"
#include "update/minisign.h"
#include "update/update_archive.h"
#include "update/updates.h"
#include "update_test_support.h"

namespace quorix::update {
namespace {

using namespace quorix::update::testing;

// Replaces the whole content; the folder must exist already, since the stream makes none.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Gives an empty string when the file cannot be opened, so a comparison with expected text fails
// instead of throwing.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Linux platform with the parts a test cannot arrange on a real system
// (a read-only volume, how the program was started) and the relauncher recorded.
class TestPlatform : public BundlePlatform {
 public:
  std::shared_ptr<BundlePlatform> real = makeLinuxBundlePlatform("quorix");
  // Can only add the read-only answer: while it is false, the real platform decides.
  bool readOnly = false;
  // Takes part when `overrides.appPath` is unset, as the blocker cases with a null path show.
  std::string raw = "/nowhere/quorix";
  std::string relaunched;

  std::optional<std::string> bundleRoot(const std::string& executable) const override {
    return real->bundleRoot(executable);
  }
  bool onReadOnlyVolume(const std::string& folder) const override {
    return readOnly || real->onReadOnlyVolume(folder);
  }
  std::string rawExecutablePath() const override { return raw; }
  std::variant<BundleInfo, std::string> readBundleInfo(const std::string& folder) const override {
    return real->readBundleInfo(folder);
  }
  bool runsOnThisProcessor(std::string_view bytes) const override { return real->runsOnThisProcessor(bytes); }
  std::string wrongProcessorMessage() const override { return real->wrongProcessorMessage(); }
  std::optional<std::string> spawnRelauncher(const std::string& executable, pid_t, int) const override {
    // The interface makes this method const, but the object itself is created non-const, so
    // writing through the cast is defined. The empty result tells the updater that the relauncher
    // started, though no process is made.
    const_cast<TestPlatform*>(this)->relaunched = executable;
    return std::nullopt;
  }
};

class RecordingEvents : public bridge::EventSink {
 public:
  void send(const std::string& name, const base::Json& payload) override {
    // The lock covers the append; the tests read `sent` after the call that sends has returned.
    std::lock_guard guard(lock);
    sent.push_back(name + " " + base::stringifyJson(payload));
  }
  std::mutex lock;
  std::vector<std::string> sent;
};

// Made once: openssl and minisign take a moment.
struct Shared {
  TestPki pki;
  TestSigner signer;
  // Must stay the last member: initializers run in order of declaration, and this one uses both
  // objects above. If the certificates cannot be made, the signer is not tried.
  bool ready = pki.make() && signer.make();
};
Shared& shared() {
  // Built at the first call and kept until the program ends, so the tests share one authority and
  // one key pair along with the temporary folders that hold their files.
  static Shared instance;
  return instance;
}

// Gives each test its own home folder, server and installed copy of version 1.0.0. The usual path
// is `make` for an updater, `offer` for a release on the server, then check, download and install.
// Results are turned into text, so that success and failure can be compared in one table column.
class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp also skips the test body, so no test goes on without keys.
    ASSERT_TRUE(shared().ready) << "openssl and minisign must be installed";
    server = std::make_unique<TestServer>(shared().pki);
    // Links in the temporary folder's path are resolved first. Otherwise the paths compared later
    // could differ from the ones the updater finds, and the linked-copy cases would not be the
    // only ones with links.
    root = QFileInfo(home.path()).canonicalFilePath().toStdString();
    bundle = root + "/Apps/Quorix";
    std::filesystem::create_directories(bundle);
    // The setup in `make` carries no public key; the metadata of the installed copy does.
    writeFile(bundle + "/bundle-info.json",
              bundleInfo("com.quorix.desktop", "1.0.0", "quorix", shared().signer.publicKey()));
    writeFile(bundle + "/quorix", elfHeader());
    overrides.appPath = bundle + "/quorix";
    overrides.dataDir = root + "/data";
    // These limits keep the route that never answers from holding up the test for long.
    overrides.checkLimits = FetchLimits{2000, 2000, 2000};
    overrides.downloadLimits = FetchLimits{5000, 2000, 2000};
  }

  // Replaces the updater under test, so a download held by the earlier one is lost. Settings such
  // as `overrides` and `trustTestAuthority` must be changed before this call, since they are read
  // here.
  Updates& make(std::vector<std::string> endpoints = {}) {
    // The server listens on a port the system picks, so the default address can only be put
    // together at run time.
    if (endpoints.empty()) endpoints = {server->url("/updates/latest.json").toStdString()};
    UpdateSetup setup;
    setup.identifier = "com.quorix.desktop";
    // Differs from the 1.0.0 in the installed metadata, so a reported version tells which of the
    // two sources was used.
    setup.configVersion = "0.0.1";
    setup.endpoints = std::move(endpoints);
    if (trustTestAuthority) setup.extraTrust = {shared().pki.authority};
    setup.platform = platform;
    setup.events = &events;
    // Counts the request to quit instead of ending the test program.
    setup.quit = [this] { ++quits; };
    setup.pid = 1;
    updates = std::make_unique<Updates>();
    updates->configure(std::move(setup), overrides);
    return *updates;
  }

  // A feed at "/updates/latest.json" offering `version` with this archive and signature.
  void offer(const std::string& version, const QByteArray& archive, std::string signature = {},
             const QString& manifestPath = "/updates/latest.json") {
    // An empty signature asks for a good one whose trusted comment names the offered version, such
    // as "version:2.0.0". A test that needs a bad signature passes its own.
    if (signature.empty()) signature = shared().signer.sign(archive, QString::fromStdString("version:" + version));
    // The archive's path is fixed, so a later offer replaces the archive of an earlier one even
    // when the manifest goes elsewhere.
    server->set("/quorix.tar.gz", {200, archive});
    // The JSON is joined by hand without escaping, so versions and signatures must hold no quotes
    // or backslashes; base64 has neither. The doubled backslashes in the notes leave a JSON escape
    // that decodes to a line break.
    const std::string manifest = "{\"version\":\"" + version + "\",\"notes\":\"- Faster\\n- Safer\","
                                 "\"pub_date\":\"2024-05-01T00:00:00Z\",\"platforms\":{\"linux-x86_64\":"
                                 "{\"url\":\"" + server->url("/quorix.tar.gz").toStdString() +
                                 "\",\"signature\":\"" + signature + "\"}}}";
    // The two flags are `hang` and `withLength`: the manifest is answered at once and with its
    // length.
    server->set(manifestPath, {200, QByteArray::fromStdString(manifest), false, true, "application/json"});
  }

  // Also covers success: an answer gets the prefix "answer ", so "answer null" means that the
  // check worked and found nothing newer.
  std::string checkError() {
    std::variant<base::Json, UpdateError> answer = updates->check();
    if (auto* error = std::get_if<UpdateError>(&answer)) return base::stringifyJson(error->toJson());
    return "answer " + base::stringifyJson(std::get<base::Json>(answer));
  }
  static std::string text(const std::optional<UpdateError>& error) {
    return error ? base::stringifyJson(error->toJson()) : "none";
  }

  QTemporaryDir home;
  std::string root, bundle;
  std::unique_ptr<TestServer> server;
  std::shared_ptr<TestPlatform> platform = std::make_shared<TestPlatform>();
  RecordingEvents events;
  UpdateOverrides overrides;
  // Declared after `events`, `platform` and `server`, so it is destroyed before them; it was given
  // a raw pointer to `events`.
  std::unique_ptr<Updates> updates;
  int quits = 0;
  bool trustTestAuthority = true;
};

// --- Signatures ---

TEST_F(UpdateTest, SignaturesVerifyOnlyWithTheRightKeyBytesAndComment) {
  const QByteArray bytes = "the archive";
  std::optional<MinisignKey> key = parseMinisignKey(shared().signer.publicKey());
  ASSERT_TRUE(key);
  const std::string prehashed = shared().signer.sign(bytes, "version:2.0.0 file:quorix.tar.gz");
  // The last argument makes minisign sign the bytes themselves instead of their hash; both forms
  // must verify.
  const std::string legacy = shared().signer.sign(bytes, "version:2.0.0", true);
  // The trusted comment of a good signature, edited after signing.
  std::string tampered = QByteArray::fromBase64(QByteArray::fromStdString(prehashed)).toStdString();
  // "version:2.0.0" has 13 characters and so has its replacement. The signature over the archive
  // still fits, so the refusal must come from the second signature, which covers the trusted
  // comment.
  tampered.replace(tampered.find("version:2.0.0"), 13, "version:9.0.0");
  const std::string tamperedBase64 = QByteArray::fromStdString(tampered).toBase64().toStdString();
  struct Case {
    const char* name;
    QByteArray bytes;
    std::string signature;
    // Holds the trusted comment when the signature is good and the error text when it is not, so
    // one comparison serves both.
    std::string expected;
  } cases[] = {
      {"prehashed (BLAKE2b-512) form", bytes, prehashed, "version:2.0.0 file:quorix.tar.gz"},
      {"legacy form", bytes, legacy, "version:2.0.0"},
      {"other bytes", "the archive!", prehashed, "The signature does not match the download."},
      {"edited trusted comment", bytes, tamperedBase64, "The signature's trusted comment has been altered."},
      {"not base64", bytes, "%%%", "The signature is not valid base64 text."},
      {"not a signature file", bytes, "aGVsbG8=", "The signature is not a minisign signature."},
  };
  for (const Case& c : cases) {
    auto result = verifyMinisign(std::string_view(c.bytes.constData(), c.bytes.size()), c.signature, *key);
    const std::string got = std::holds_alternative<VerifiedSignature>(result)
                                ? std::get<VerifiedSignature>(result).trustedComment
                                : std::get<std::string>(result);
    EXPECT_EQ(got, c.expected) << c.name;
  }
  MinisignKey other = *key;
  // One flipped bit in the key while the key id still matches: the failure shows up in the
  // signature check itself.
  other.publicKey[0] ^= 1;
  EXPECT_EQ(std::get<std::string>(verifyMinisign("the archive", prehashed, other)),
            "The signature does not match the download.");
  other = *key;
  // Here the key bytes are right and the id is not. The different message shows that the id is
  // compared separately.
  other.keyId[0] ^= 1;
  EXPECT_EQ(std::get<std::string>(verifyMinisign("the archive", prehashed, other)),
            "The signature was made with another key.");
  // The version is found among the other words of the comment, and its leading "v" is kept.
  // Without such a word the result is empty, not an error.
  EXPECT_EQ(signedVersion("timestamp:1 version:v2.0.0 file:x"), "v2.0.0");
  EXPECT_EQ(signedVersion("timestamp:1 file:x"), std::nullopt);
}

// --- The archive ---

TEST_F(UpdateTest, UnpackingRefusesEveryWayOutOfTheFolder) {
  const std::string outside = std::string(kOutsideTheApp);
  // A link is judged from the folder it lies in. "Quorix/l" to "lib/a" leads to "Quorix/lib/a" and
  // is accepted; "../Other" leads to "Other", which is still in the unpacking folder but beside
  // the application, and is refused.
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::string expected;
  } cases[] = {
      {"a plain application", {{"Quorix", Entry::Folder}, {"Quorix/lib/a", Entry::File, "x"}, {"Quorix/l", Entry::Link, "lib/a"}}, "Quorix"},
      {"a parent component", {{"Quorix/../../escape", Entry::File, "x"}}, outside},
      {"an absolute path", {{"/tmp/escape", Entry::File, "x"}}, outside},
      {"a link up and out", {{"Quorix", Entry::Folder}, {"Quorix/l", Entry::Link, "../../etc"}}, outside},
      {"a link out of the application", {{"Quorix", Entry::Folder}, {"Quorix/l", Entry::Link, "../Other"}}, outside},
      {"an absolute link", {{"Quorix", Entry::Folder}, {"Quorix/l", Entry::Link, "/etc"}}, outside},
      {"a top item that is a link", {{"Quorix", Entry::Link, "Elsewhere"}, {"Quorix/x", Entry::File, "x"}}, outside},
      {"writing through a link", {{"Quorix", Entry::Folder}, {"Quorix/l", Entry::Link, "."}, {"Quorix/l/x", Entry::File, "x"}},
       "The download could not be unpacked: Cannot extract through symlink " + root + "/t/Quorix/l/x"},
      {"two top items", {{"Quorix/a", Entry::File, "x"}, {"README", Entry::File, "x"}}, "The download holds more than one thing."},
      {"a hard link", {{"Quorix/a", Entry::File, "x"}, {"Quorix/b", Entry::HardLink, "Quorix/a"}},
       "The download could not be unpacked: it holds a hard link"},
      {"more than the bound", {{"Quorix/a", Entry::File, std::string(600, 'x')}, {"Quorix/b", Entry::File, std::string(600, 'x')}},
       std::string(kUnpackedTooLarge)},
      {"no entries", {}, "The download is empty."},
  };
  for (const Case& c : cases) {
    const std::string folder = root + "/t";
    // Files left by the case before must not count for this one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The bound of 1000 applies to the sum: in the case for it each file has 600 bytes and would
    // pass alone, but together they have 1200.
    auto result = unpackArchive(makeArchive(c.entries).toStdString(), folder, UnpackLimits{1000, 100});
    const std::string got = std::holds_alternative<UnpackedArchive>(result)
                                ? std::get<UnpackedArchive>(result).topItem
                                : std::get<UpdateError>(result).detail;
    EXPECT_EQ(got, c.expected) << c.name;
    if (!std::holds_alternative<UnpackedArchive>(result))
      EXPECT_EQ(std::get<UpdateError>(result).kind, UpdateErrorKind::Unfit) << c.name;
    // The archive is unpacked in "t" below the root, so "Quorix/../../escape" would land exactly
    // here if the path were followed.
    EXPECT_FALSE(std::filesystem::exists(root + "/escape")) << c.name;
  }
}

// Hands archives straight to `checkDownload`, so no feed, server or signature takes part.
TEST_F(UpdateTest, TheTrialUnpackingChecksTheApplicationInside) {
  make();
  struct Case {
    const char* name;
    QByteArray archive;
    // The version the feed announced. A leading "v" is ignored, so "v2.0.0" fits 2.0.0, but
    // missing parts are not filled in: "0.4" does not fit "0.4.0".
    std::string offered;
    std::string expected;
  } cases[] = {
      {"the announced version", appArchive("2.0.0"), "2.0.0", "none"},
      {"the version with a leading v", appArchive("2.0.0"), "v2.0.0", "none"},
      {"another application", appArchive("2.0.0", "org.other"), "2.0.0",
       R"({"kind":"unfit","detail":"The download is a different app (org.other)."})"},
      {"another version", appArchive("0.4"), "0.4.0",
       R"({"kind":"unfit","detail":"The download is version 0.4, not the 0.4.0 that was announced."})"},
      {"a program named outside the folder", appArchive("2.0.0", "com.quorix.desktop", "../quorix"), "2.0.0",
       R"({"kind":"unfit","detail":"The download holds a file that points outside the app."})"},
      {"a program for another processor", appArchive("2.0.0", "com.quorix.desktop", "quorix", "#!/bin/sh\n"), "2.0.0",
       R"({"kind":"unfit","detail":"The new version is not built for this computer's processor."})"},
      {"no metadata", makeArchive({{"Quorix/quorix", Entry::File, elfHeader()}}), "2.0.0",
       R"({"kind":"unfit","detail":"The download is not a complete app."})"},
      {"a leading ./", makeArchive({{"./Quorix/quorix", Entry::File, elfHeader()}}), "2.0.0",
       R"({"kind":"unfit","detail":"The download is not an app."})"},
      {"not an archive", "plain text", "2.0.0",
       R"({"kind":"unfit","detail":"The download could not be unpacked: Unrecognized archive format"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(updates->checkDownload(c.archive, c.offered)), c.expected) << c.name;
  // The trial folders are gone afterwards.
  for (const auto& item : std::filesystem::directory_iterator(QDir::tempPath().toStdString()))
    EXPECT_NE(item.path().filename().string().rfind("quorix-update-check", 0), 0u) << item.path();
}

// --- The check ---

TEST_F(UpdateTest, CheckFailuresAreTold) {
  // Uses the same certificate as the main server, which works because the certificate names the
  // address and not the port. Its routes are its own.
  TestServer mirror(shared().pki);
  struct Case {
    const char* name;
    // Status, body and `hang` in this order; the timeout case sets the third. An unsuitable
    // release, such as one whose address is not HTTPS, is already refused by the check, before any
    // download.
    Route primary;
    std::string expected;
  } cases[] = {
      {"not JSON", {200, "<html>"}, R"({"kind":"feed","detail":"The update feed's release manifest is not valid."})"},
      {"no version", {200, R"({"notes":"x"})"}, R"({"kind":"feed","detail":"The update feed's release manifest is not valid."})"},
      {"an invalid version", {200, R"({"version":"two","url":"https://x/a","signature":"s"})"},
       R"({"kind":"feed","detail":"The update feed names a version that is not valid: two"})"},
      {"a failed status", {503, "busy"},
       R"({"kind":"feed","detail":"Could not fetch a valid release JSON from the remote (status 503)."})"},
      {"a download that is not HTTPS", {200, R"({"version":"2.0.0","url":"file:///etc/passwd","signature":"s"})"},
       R"({"kind":"feed","detail":"The update feed names a download address that is not secure (HTTPS): file:///etc/passwd"})"},
      {"nothing for this system", {200, R"({"version":"2.0.0","platforms":{"darwin-aarch64":{"url":"https://x/a","signature":"s"}}})"},
       R"({"kind":"feed","detail":"The update feed offers nothing for this system."})"},
      {"no answer in time", {200, "", true}, R"({"kind":"offline","detail":"The connection timed out."})"},
      {"the same version", {200, R"({"version":"1.0.0","url":"https://x/a","signature":"s"})"}, "answer null"},
  };
  for (const Case& c : cases) {
    server->set("/updates/latest.json", c.primary);
    // A new updater for each case, so no earlier release is carried over.
    make();
    EXPECT_EQ(checkError(), c.expected) << c.name;
  }
  // No server at all on the port.
  make({"https://127.0.0.1:1/updates/latest.json"});
  // The first 19 characters end just after the kind, so the wording of the detail is left open.
  EXPECT_EQ(checkError().substr(0, 19), R"({"kind":"offline",")");
  // A server whose certificate only the system would have to trust is not reached.
  server->set("/updates/latest.json", {200, R"({"version":"1.0.0","url":"https://x/a","signature":"s"})"});
  // Must come before `make`, which hands the authority to the updater.
  trustTestAuthority = false;
  make();
  EXPECT_EQ(checkError().substr(0, 19), R"({"kind":"offline",")");
  trustTestAuthority = true;
  // Only the primary's failure is told when both fail; a mirror that answers wins.
  server->set("/updates/latest.json", {500, "down"});
  mirror.set("/updates/mirror.json", {502, "down"});
  // The malformed address is passed over, so the main server counts as the primary. Its status 500
  // is told, not the mirror's 502.
  make({"not a url", server->url("/updates/latest.json").toStdString(), mirror.url("/updates/mirror.json").toStdString()});
  EXPECT_EQ(checkError(), R"({"kind":"feed","detail":"Could not fetch a valid release JSON from the remote (status 500)."})");
  // No endpoint names this manifest path, so the primary goes on answering 500 and the answer
  // below must come from the mirror.
  offer("2.0.0", appArchive("2.0.0"), {}, "/mirror-copy");
  // Gives the address and signature at the top level instead of under "platforms". Notes of white
  // space alone and a date that is a number become null and do not spoil the release.
  mirror.set("/updates/mirror.json", {200, QByteArray::fromStdString(std::string(R"({"version":"2.0.0","notes":"  \n ","pub_date":5,"url":")") +
                                                                       server->url("/quorix.tar.gz").toStdString() + R"(","signature":"s"})")});
  EXPECT_EQ(checkError(),
            R"(answer {"version":"2.0.0","currentVersion":"1.0.0","notes":null,"date":null,"downloaded":false})");
  // Once the malformed address is dropped no endpoint is left, which is told as a build without a
  // feed.
  make({"not a url"});
  EXPECT_EQ(checkError(), R"({"kind":"other","detail":"Quorix was built without an update feed."})");
}

// --- The download ---

TEST_F(UpdateTest, DownloadFailuresAreToldAndNothingIsKept) {
  const QByteArray good = appArchive("2.0.0");
  // A good signature is not enough by itself: the case for 1.9.0 signs these very bytes, yet it
  // must not pass for 2.0.0, and the archive with the absolute link is signed correctly but still
  // refused for its content.
  struct Case {
    const char* name;
    QByteArray archive;
    std::string signature;  // empty: a good one
    // The value 100 is below the size of the archive, so the bound is met before the signature
    // matters.
    std::uint64_t bound;
    std::string expected;
  } cases[] = {
      {"a signature by another key", good,
       "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUlVRQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBPT0KdHJ1c3RlZCBjb21tZW50OiB4CkFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQT09Cg==",
       kDefaultMaxDownload, R"({"kind":"signature","detail":"The signature is not a minisign signature."})"},
      {"a signature of other bytes", good, shared().signer.sign("other", "version:2.0.0"), kDefaultMaxDownload,
       R"({"kind":"signature","detail":"The signature does not match the download."})"},
      {"a signature for another version", good, shared().signer.sign(good, "version:1.9.0"), kDefaultMaxDownload,
       R"({"kind":"signature","detail":"The signature is for version 1.9.0, not 2.0.0."})"},
      {"a signature naming no version", good, shared().signer.sign(good, "timestamp:1"), kDefaultMaxDownload,
       R"({"kind":"signature","detail":"The signature does not name the version it signs."})"},
      {"far larger than the bound", good, {}, 100,
       R"({"kind":"feed","detail":"The download is far larger than any version of Quorix."})"},
      {"an unsafe archive", makeArchive({{"Quorix", Entry::Folder}, {"Quorix/l", Entry::Link, "/etc"}}), {},
       kDefaultMaxDownload, R"({"kind":"unfit","detail":"The download holds a file that points outside the app."})"},
  };
  for (const Case& c : cases) {
    overrides.maxDownload = c.bound;
    make();
    offer("2.0.0", c.archive, c.signature);
    // The check must succeed in each case, since the signature and the archive are looked at in
    // the download.
    ASSERT_EQ(checkError().substr(0, 25), R"(answer {"version":"2.0.0")") << c.name;
    EXPECT_EQ(text(updates->download()), c.expected) << c.name;
    // Installing without a kept download answers "stale", which shows that the failed one left
    // nothing to install.
    EXPECT_EQ(text(updates->install(std::nullopt)),
              R"({"kind":"stale","detail":"That update is no longer on offer."})") << c.name;
  }
  // Without "Content-Length" the bound is found by counting.
  overrides.maxDownload = 100;
  make();
  offer("2.0.0", good);
  // Set after `offer`, which would put back a route that sends the length.
  server->set("/quorix.tar.gz", {200, good, false, false});
  // Needed although its answer is not used: the download works on the release that the last check
  // found.
  checkError();
  EXPECT_EQ(text(updates->download()),
            R"({"kind":"feed","detail":"The download is far larger than any version of Quorix."})");
}

TEST_F(UpdateTest, AVerifiedDownloadIsKeptForTheSameReleaseOnly) {
  make();
  const QByteArray archive = appArchive("2.0.0");
  // Announced as "v2.0.0" but signed and packed as "2.0.0": the prefix must not matter in either
  // comparison.
  offer("v2.0.0", archive, shared().signer.sign(archive, "version:2.0.0"));
  checkError();
  EXPECT_EQ(text(updates->download()), "none");
  ASSERT_FALSE(events.sent.empty());
  // The last progress event has to report the full size, with received equal to total.
  EXPECT_EQ(events.sent.back(), "update-progress {\"received\":" + std::to_string(archive.size()) +
                                    ",\"total\":" + std::to_string(archive.size()) + "}");
  // The expression runs the check twice; the answers have equal length because nothing changes
  // between them. The version and signature are the same as before, so the held bytes survive both
  // checks.
  EXPECT_EQ(checkError().substr(checkError().size() - 18), "\"downloaded\":true}");
  const int fetched = server->hits("/quorix.tar.gz");
  EXPECT_EQ(text(updates->download()), "none");
  EXPECT_EQ(server->hits("/quorix.tar.gz"), fetched) << "held bytes are not fetched again";
  // A new signature for the same version drops the bytes.
  offer("v2.0.0", archive, shared().signer.sign(archive, "version:2.0.0 again"));
  // Archive and version are unchanged; the trusted comment alone gives a different signature. Held
  // bytes therefore belong to a version together with its signature.
  EXPECT_EQ(checkError().substr(checkError().size() - 19), "\"downloaded\":false}");
}

// --- Where the copy runs ---

TEST_F(UpdateTest, BlockersFollowWhereTheCopyRuns) {
  // Holds a program but no metadata file, so it does not count as an installed copy.
  const std::string build = root + "/build";
  std::filesystem::create_directories(build);
  writeFile(build + "/quorix", elfHeader());
  std::filesystem::create_directory_symlink(root + "/Apps", root + "/Linked");
  std::filesystem::create_symlink(bundle + "/quorix", root + "/quorix-link");
  // The version column shows the source: 1.0.0 is read from the installed metadata, 0.0.1 is the
  // fallback from the setup. A link to the folder is told as "linked", while a link to the program
  // alone lies in a folder without metadata and is told as "development".
  struct Case {
    const char* name;
    std::optional<std::string> appPath;
    std::string raw;
    bool readOnly;
    std::string expected;
  } cases[] = {
      {"an installed copy", bundle + "/quorix", "", false, R"({"version":"1.0.0","blocker":null})"},
      {"a copy in the build folder", build + "/quorix", "", false, R"({"version":"0.0.1","blocker":"development"})"},
      {"a copy on a read-only volume", bundle + "/quorix", "", true, R"({"version":"1.0.0","blocker":"readOnly"})"},
      {"started through a linked folder", std::nullopt, root + "/Linked/Quorix/quorix", false,
       R"({"version":"0.0.1","blocker":"linked"})"},
      {"started through a link to the program", std::nullopt, root + "/quorix-link", false,
       R"({"version":"0.0.1","blocker":"development"})"},
      {"started from the installed folder itself", std::nullopt, bundle + "/quorix", false,
       R"({"version":"1.0.0","blocker":null})"},
  };
  for (const Case& c : cases) {
    overrides.appPath = c.appPath;
    platform->raw = c.raw;
    platform->readOnly = c.readOnly;
    make();
    EXPECT_EQ(base::stringifyJson(updates->info()), c.expected) << c.name;
  }
  // A linked copy does not even check; a read-only one checks but does not download.
  overrides.appPath.reset();
  // Counts because the override was cleared just before.
  platform->raw = root + "/Linked/Quorix/quorix";
  platform->readOnly = false;
  make();
  // Errors spell the blocker "Linked" and "ReadOnly", while `info` spells it "linked" and
  // "readOnly".
  EXPECT_EQ(checkError(), R"({"kind":"location","detail":"Linked"})");
  overrides.appPath = bundle + "/quorix";
  platform->readOnly = true;
  make();
  offer("2.0.0", appArchive("2.0.0"));
  EXPECT_EQ(checkError().substr(0, 25), R"(answer {"version":"2.0.0")");
  EXPECT_EQ(text(updates->download()), R"({"kind":"location","detail":"ReadOnly"})");
}

// --- Install and handoff ---

TEST_F(UpdateTest, InstallReplacesTheCopyAndSetsTheDrawingAside) {
  make();
  offer("2.0.0", appArchive("2.0.0"));
  // The order is fixed: the check finds the release, the download keeps its bytes, and the install
  // uses them.
  checkError();
  ASSERT_EQ(text(updates->download()), "none");
  ASSERT_EQ(text(updates->install(std::string(R"({"doc":1})"))), "none");
  // The new metadata has no public key, since `appArchive` adds none; the old file had one, so a
  // match proves that the file was replaced as a whole.
  EXPECT_EQ(readFile(bundle + "/bundle-info.json"), bundleInfo("com.quorix.desktop", "2.0.0", "quorix"));
  // The session is kept as plain text: its JSON becomes a string with escaped quotes, not a nested
  // object.
  EXPECT_EQ(readFile(root + "/data/Update handoff.json"), R"({"from":"1.0.0","to":"2.0.0","session":"{\"doc\":1}"})");
  EXPECT_EQ(platform->relaunched, bundle + "/quorix");
  EXPECT_EQ(quits, 1);
  // Nothing is left beside the installed copy.
  std::vector<std::string> beside;
  // A leftover of the old copy or of the unpacking would appear here as a second name.
  for (const auto& item : std::filesystem::directory_iterator(root + "/Apps")) beside.push_back(item.path().filename());
  EXPECT_EQ(beside, std::vector<std::string>{"Quorix"});
  // Reading does not use up the record; it stays until `handoffDone`.
  EXPECT_EQ(base::stringifyJson(updates->handoff()), R"({"from":"1.0.0","to":"2.0.0","session":"{\"doc\":1}"})");
  updates->handoffDone();
  EXPECT_EQ(base::stringifyJson(updates->handoff()), "null");
}

TEST_F(UpdateTest, HandoffRecordsAreReadStrictly) {
  // One updater serves all cases, because `handoff` reads the file anew at each call.
  make();
  // Unknown keys are ignored and a missing session becomes null. A repeated key, a version that is
  // not text, a list without its third item or invalid UTF-8 voids the whole record.
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  } cases[] = {
      {"without a session", R"({"from":"1","to":"2"})", R"({"from":"1","to":"2","session":null})"},
      {"with an extra key", R"({"from":"1","to":"2","session":"s","x":1})", R"({"from":"1","to":"2","session":"s"})"},
      {"a list of three", R"(["1","2",null])", R"({"from":"1","to":"2","session":null})"},
      {"a list of two", R"(["1","2"])", "null"},
      {"a repeated key", R"({"from":"1","to":"2","to":"3"})", "null"},
      {"a number for a version", R"({"from":1,"to":"2"})", "null"},
      {"not UTF-8", "{\"from\":\"\xff\",\"to\":\"2\"}", "null"},
  };
  // SetUp names this folder in the overrides but does not make it.
  std::filesystem::create_directories(root + "/data");
  for (const Case& c : cases) {
    writeFile(root + "/data/Update handoff.json", c.file);
    EXPECT_EQ(base::stringifyJson(updates->handoff()), c.expected) << c.name;
  }
}

// Runs the real relaunch script against one process that has ended and one that goes on, with a
// small shell script as the new copy that leaves a marker file when it starts.
TEST_F(UpdateTest, TheRelauncherStartsTheNewCopyOnlyOnceTheOldOneHasEnded) {
  const QString marker = QString::fromStdString(root + "/started");
  const QString program = QString::fromStdString(root + "/new-copy");
  writeFile(program.toStdString(), "#!/bin/sh\ntouch '" + marker.toStdString() + "'\n");
  // A file written by a stream is not executable, and the relauncher could not start it.
  chmod(program.toLocal8Bit().constData(), 0755);
  QProcess running;
  // Sleeps longer than the 10 seconds allowed for the relauncher, so it is still running when the
  // script gives up.
  running.start("/bin/sleep", {"30"});
  ASSERT_TRUE(running.waitForStarted());
  QProcess ended;
  ended.start("/bin/true", {});
  ASSERT_TRUE(ended.waitForStarted());
  // Must be read before the wait, since QProcess answers 0 for a process that has ended.
  const qint64 endedPid = ended.processId();
  // The wait also collects the ended child; until then its id would still belong to a process
  // entry.
  ASSERT_TRUE(ended.waitForFinished());
  struct Case {
    const char* name;
    qint64 pid;
    int exitCode;
    bool started;
  } cases[] = {
      {"the old copy has ended", endedPid, 0, true},
      {"the old copy still runs", running.processId(), 1, false},
  };
  for (const Case& c : cases) {
    // The first case creates the marker, so without this the second would find it and seem to have
    // started the program.
    QFile::remove(marker);
    QByteArray output;
    QProcess relauncher;
    // With "-c" the first word after the script becomes `$0`, so the process id is `$1` and the
    // program is `$3`.
    relauncher.start("/bin/sh", {"-c", relaunchScript(), "quorix-relaunch", QString::number(c.pid), "3", program});
    ASSERT_TRUE(relauncher.waitForFinished(10000)) << c.name;
    EXPECT_EQ(relauncher.exitCode(), c.exitCode) << c.name;
    // Looked for as soon as the relauncher has ended, so the new copy must have done its work by
    // then.
    EXPECT_EQ(QFile::exists(marker), c.started) << c.name;
    if (!c.started)
      EXPECT_TRUE(relauncher.readAllStandardError().contains("the running copy did not end")) << c.name;
  }
  // Ends the sleeping process now, so that it does not outlast the test.
  running.kill();
  running.waitForFinished();
}

}  // namespace
}  // namespace quorix::update
