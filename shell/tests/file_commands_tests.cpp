/*
 * Runs the file commands against real files in a temporary folder and compares their answers,
 * messages and effects on disk with the expected ones. Most tests arrange files, grant a path,
 * then send a command through the fixture's dispatcher, which turns JSON arguments into an outcome
 * the fixture flattens to success plus a value. The library commands take no path: they find their
 * folder through the fixture's data folder, which a test may change before the call. Other tests
 * call the reading, atomic writing, naming and decoding functions directly, mainly for limits,
 * permissions and odd input. Failure tests compare whole messages, so rewording one breaks them.
 */
#include "files/file_commands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "base/json.h"
#include "file_test_support.h"
#include "files/base64_decode.h"
#include "files/file_io.h"
#include "figures/embedded_document.h"

#include <zlib.h>

namespace quorix::files {
namespace {

using base::Json;
using namespace quorix::testing_support;

// A command's outcome in a form that is easy to compare: on failure `value` holds the message, on
// success the result, which may be null.
struct Answer {
  bool ok = false;
  Json value;
  // Gives the string value whatever `ok` says; the embedded-document test also reads successful
  // answers with it. A value of another kind yields a fixed text that no expected message matches.
  std::string error() const { return value.isString() ? value.asString() : "not a message"; }
};

// The five commands over a temporary folder whose "data" folder holds the
// structure library; every test grants what it uses.
struct FileFixture {
  // Must stay ahead of `dataFolder`: members are initialised in declaration order, and the
  // constructor builds that path from this folder.
  TempFolder folder;
  // Tests add grants after the commands are built, and those grants must count. Declared before
  // the dispatcher, so it is destroyed after it.
  PathGrants grants;
  // Looked up again whenever a command asks for it, so a test can point it elsewhere or empty it
  // after construction. Empty stands for a system that names no data folder.
  std::optional<std::string> dataFolder;
  // Commands that run as tasks run at once, on this thread.
  bridge::Dispatcher dispatcher{[](std::function<void()> work) { work(); }};

  // Only names the data folder and creates nothing, so a test starts without one. The lambda keeps
  // `this`, so a fixture must stay where it was built; copying or moving it would leave the
  // commands looking at the old object.
  FileFixture() : dataFolder(folder.path("data/com.quorix.desktop")) {
    dispatcher.add(fileCommands(
        {grants, [this] {
           // The second member is the reason given when there is no folder; “no home” comes back
           // at the end of the library commands' messages.
           return dataFolder ? DataFolder{dataFolder, {}} : DataFolder{std::nullopt, "no home"};
         }}));
  }

  std::string path(const std::string& relative = {}) const { return folder.path(relative); }
  // Grants the path and returns it without touching the disk, so the case tables can also grant
  // files that don't exist.
  std::string granted(const std::string& relative) {
    grants.grant({path(relative)});
    return path(relative);
  }
  // Needs a data folder: once a test has reset `dataFolder`, neither this nor `previous()` may be
  // called.
  std::string library() const { return *dataFolder + "/My Structures.json"; }
  std::string previous() const { return *dataFolder + "/My Structures (previous).json"; }

  // Sends one command and waits for nothing. An outcome arrives either inside the returned answer
  // or through the callback; since tasks run at once on this thread, the callback has already
  // fired when `dispatch` returns. With a dispatcher that ran tasks later, this would report “not
  // answered”, and the callback would write to a local that is gone.
  Answer call(const char* name, Json::Object args = {}) {
    std::optional<bridge::Outcome> completed;
    std::optional<bridge::Answer> answer = dispatcher.dispatch(
        name, base::stringifyJson(Json(std::move(args))),
        [&](std::uint64_t, bridge::Outcome outcome) { completed = std::move(outcome); });
    if (answer && answer->outcome) completed = answer->outcome;
    // A call without any outcome becomes an ordinary failure, so a test reports a mismatch instead
    // of reading an empty optional.
    if (!answer || !completed) return {false, "not answered"};
    return {completed->ok, completed->value};
  }
  Answer read(const std::string& p) { return call("read_text_file", {{"path", p}}); }
  Answer write(const std::string& p, const std::string& contents) {
    return call("write_text_file", {{"path", p}, {"contents", contents}});
  }
  Answer writeLibrary(const std::string& contents) {
    return call("write_library", {{"contents", contents}});
  }
};

// Two valid libraries with different contents, so a test can tell which one ended up in which
// file.
const std::string kLibraryA = R"({"format":"quorix-library","version":1,"structures":[]})";
const std::string kLibraryB =
    R"({"format":"quorix-library","version":1,"structures":[{"id":"s1","name":"C6H6"}]})";

// --- display names and text -------------------------------------------------

TEST(DisplayName, IsTheLastComponentOrTheWholePath) {
  // A trailing slash or “.” is skipped, so “/a/b/.” gives “b”. Where no usable last component is
  // left, as in “/a/..” or “/”, the whole path is the name. Bytes that aren't UTF-8 are replaced,
  // since the name goes into messages.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{"/Users/x/Benzene.quorix", "Benzene.quorix"},
               {"Benzene.quorix", "Benzene.quorix"},
               {"/a/b/", "b"},
               {"/a/b/.", "b"},
               {"/a/..", "/a/.."},
               {"/", "/"},
               {"", ""},
               {".", "."},
               {"/x/caf\xE9.mol", "caf\xEF\xBF\xBD.mol"}};
  for (const Case& c : cases) EXPECT_EQ(displayName(c.path), c.name) << c.path;
}

// The number of replacements depends on how far a sequence was valid. E2 82 is a proper start that
// “z” cuts short, so both bytes become one replacement. ED can't be followed by A0, so the
// surrogate's three bytes fail one by one and give three; F4 90 80 80 gives four for the same
// reason.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidPart) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"valid", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"latin1", "caf\xE9!", "caf\xEF\xBF\xBD!"},
      {"lone continuation", "a\x80z", "a\xEF\xBF\xBDz"},
      {"cut three-byte sequence", "\xE2\x82z", "\xEF\xBF\xBDz"},
      {"overlong lead", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut at the end", "ok\xF0\x9F\x98", "ok\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8Lossy(c.bytes), c.text) << c.name;
}

// The expected messages further down that end in “(os error N)” have this form: the system's text,
// then the number in decimal.
TEST(SystemError, ReadsAsTheSystemWithItsNumber) {
  EXPECT_EQ(systemError(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(systemError(EACCES), "Permission denied (os error 13)");
}

// --- read_text_file ------------------------------------------------------------

TEST(ReadTextFile, AnswersTheTextOfAGrantedFile) {
  FileFixture f;
  writeBytes(f.path("caffeine.smi"), "# caffeine\nCN1C=NC2=C1C(=O)N(C(=O)N2C)C caffeine\n");
  Answer answer = f.read(f.granted("caffeine.smi"));
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value.asString(), "# caffeine\nCN1C=NC2=C1C(=O)N(C(=O)N2C)C caffeine\n");
}

// EF could begin a three-byte sequence, but the “v” after it doesn't continue one, so only that
// single byte is replaced and the letters around it survive.
TEST(ReadTextFile, ReplacesInvalidBytesInsteadOfFailing) {
  FileFixture f;
  writeBytes(f.path("latin1.txt"), "Na\xEFve caf\xE9");
  Answer answer = f.read(f.granted("latin1.txt"));
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value.asString(), "Na\xEF\xBF\xBDve caf\xEF\xBF\xBD");
}

TEST(ReadTextFile, Failures) {
  FileFixture f;
  fs::create_directories(f.path("folder.mol"));
  // Serves two cases: as the parent of a granted path, where a file in a folder's place gives
  // error 20, and as a path of its own. The second shows that granting a path below it doesn't
  // grant the file itself.
  writeBytes(f.path("ungranted.mol"), "x");
  struct Case {
    const char* name;
    std::string path;
    std::string message;
  } cases[] = {
      {"missing", f.granted("missing.mol"),
       "Couldn't open “missing.mol”: No such file or directory (os error 2)"},
      {"folder", f.granted("folder.mol"), "“folder.mol” isn't a file."},
      {"under a file", f.granted("ungranted.mol/inner.mol"),
       "Couldn't open “inner.mol”: Not a directory (os error 20)"},
      {"not granted", f.path("ungranted.mol"),
       "Couldn't open “ungranted.mol”: Quorix only uses files that you chose in a dialog, "
       "dropped on its window or opened with it."},
  };
  for (const Case& c : cases) {
    Answer answer = f.read(c.path);
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.error(), c.message) << c.name;
  }
}

TEST(ReadTextFile, AFileTheUserMayNotReadFailsWithTheSystemsReason) {
  FileFixture f;
  writeBytes(f.path("secret.mol"), "x");
  ::chmod(f.path("secret.mol").c_str(), 0);
  std::string message = asUnprivileged([&] {
    std::string bytes;
    // `readFileChecked` answers nothing on success, so an unexpected success shows up as “read” in
    // the comparison.
    return readFileChecked(f.path("secret.mol"), bytes).value_or("read");
  });
  EXPECT_EQ(message, "Couldn't open “secret.mol”: Permission denied (os error 13)");
}

// Only the link's path is granted, not its target's, and that is enough to read through it.
TEST(ReadTextFile, FollowsSymbolicLinksAndAlwaysReachesTheLibrary) {
  FileFixture f;
  writeBytes(f.path("real.mol"), "linked");
  fs::create_symlink(f.path("real.mol"), f.path("link.mol"));
  Answer linked = f.read(f.granted("link.mol"));
  ASSERT_TRUE(linked.ok);
  EXPECT_EQ(linked.value.asString(), "linked");

  // No grant is made here: the library's own path can be read without one.
  writeBytes(f.library(), kLibraryA);
  Answer library = f.read(f.library());
  ASSERT_TRUE(library.ok) << library.error();
  EXPECT_EQ(library.value.asString(), kLibraryA);
  // The previous copy is not the library file.
  writeBytes(f.previous(), kLibraryA);
  EXPECT_FALSE(f.read(f.previous()).ok);
}

// --- the read limit ------------------------------------------------------------

TEST(ReadFileChecked, AcceptsExactlyTheLimit) {
  TempFolder folder;
  const std::string at = folder.path("at.bin"), over = folder.path("over.bin");
  // The comma expression creates the empty file first, because `truncate` only resizes a file that
  // exists. Growing it this way sets the size without writing the contents out.
  ASSERT_EQ(::truncate((writeBytes(at, ""), at).c_str(), kMaxReadBytes), 0);
  ASSERT_EQ(::truncate((writeBytes(over, ""), over).c_str(), kMaxReadBytes + 1), 0);
  std::string bytes;
  EXPECT_EQ(readFileChecked(at, bytes), std::nullopt);
  EXPECT_EQ(bytes.size(), kMaxReadBytes);
  // One byte more than the limit is enough to be refused.
  EXPECT_EQ(readFileChecked(over, bytes), "“over.bin” is too large to open.");
}

TEST(ReadFileChecked, NeverReadsMoreThanOneBytePastTheLimit) {
  // The system's files report no size and yield text when read: the size
  // check passes, and only the bounded read can catch what comes.
  std::string bytes = "untouched";
  EXPECT_EQ(readFileChecked("/proc/self/status", bytes, 10), "“status” is too large to open.");
  // The caller's buffer is left as it was when the read fails; text read before the limit was hit
  // must not leak into it.
  EXPECT_EQ(bytes, "untouched");
  EXPECT_EQ(readFileChecked("/proc/self/status", bytes, 1 << 20), std::nullopt);
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

// Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
// here, so a plain blocking open would hang the test instead of failing it.
TEST(ReadFileChecked, RefusesAPipeWithoutWaitingForIt) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo(folder.path("pipe.mol").c_str(), 0600), 0);
  std::string bytes;
  EXPECT_EQ(readFileChecked(folder.path("pipe.mol"), bytes), "“pipe.mol” isn't a file.");
}

// --- atomic writes -----------------------------------------------------------------

// --- documents inside figures --------------------------------------------------

// A PDF whose only copy of the document is its metadata stream, compressed.
std::string pdfWithCompressedMetadata(const std::string& documentText) {
  std::string packet = figures::xmpPacket(documentText);
  // `compressBound` gives the largest size the result can have, and `compress` then overwrites
  // `size` with the real one. The string is cut to that, so /Length and the bytes between stream
  // and endstream agree.
  uLongf size = compressBound(packet.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size,
           reinterpret_cast<const Bytef*>(packet.data()), packet.size());
  packed.resize(size);
  return "%PDF-1.4\n1 0 obj\n<< /Type /Metadata /Subtype /XML /Filter /FlateDecode /Length " +
         std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n%%EOF\n";
}

// A picture that carries no document is a success with null; only a file that can't be opened is a
// failure.
TEST(ReadEmbeddedDocument, AnswersTheDocumentAFigureCarriesOrNull) {
  FileFixture f;
  const std::string document = R"({"format":"quorix-document","version":1,"document":{}})";
  writeBytes(f.path("figure.svg"),
             figures::embedInSvg("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", document));
  // The capital extension checks that the document is found however the extension is spelled.
  writeBytes(f.path("figure.PDF"), pdfWithCompressedMetadata(document));
  writeBytes(f.path("plain.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>");
  // The file exists, so the refusal can only come from the missing grant.
  writeBytes(f.path("ungranted.png"), "x");
  struct Case {
    const char* name;
    std::string path;
    bool ok;
    std::string answer;  // the document, "null", or the message
  } cases[] = {
      {"an SVG", f.granted("figure.svg"), true, document},
      {"a PDF with compressed metadata", f.granted("figure.PDF"), true, document},
      {"a picture made elsewhere", f.granted("plain.svg"), true, "null"},
      {"missing", f.granted("missing.png"), false,
       "Couldn't open “missing.png”: No such file or directory (os error 2)"},
      {"not granted", f.path("ungranted.png"), false,
       "Couldn't open “ungranted.png”: Quorix only uses files that you chose in a dialog, "
       "dropped on its window or opened with it."},
  };
  for (const Case& c : cases) {
    Answer answer = f.call("read_embedded_document", {{"path", c.path}});
    EXPECT_EQ(answer.ok, c.ok) << c.name;
    // On success `error()` returns the document's text, on failure the message; null is written
    // out so that one column covers the three.
    EXPECT_EQ(answer.value.isNull() ? "null" : answer.error(), c.answer) << c.name;
  }
}

TEST(WriteTextFile, WritesTheWholeTextAndLeavesOnlyTheTarget) {
  FileFixture f;
  // Much longer than the new text, so any of the old contents left behind the new would show.
  writeBytes(f.path("doc/Ring.quorix"), std::string(5000, 'x'));
  Answer answer = f.write(f.granted("doc/Ring.quorix"), "{\"format\":\"quorix-document\"}\n");
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_TRUE(answer.value.isNull());
  EXPECT_EQ(readBytes(f.path("doc/Ring.quorix")), "{\"format\":\"quorix-document\"}\n");
  // The temporary file used for writing must be gone as well.
  EXPECT_EQ(listing(f.path("doc")), "Ring.quorix");
}

TEST(WriteTextFile, ANewFileGetsTheUsualPermissions) {
  FileFixture f;
  // Pinned so that the result doesn't depend on who runs the tests: 0666 without the bits of 022
  // is 0644.
  mode_t previous = ::umask(022);
  ASSERT_TRUE(f.write(f.granted("new.mol"), "x").ok);
  ::umask(previous);
  EXPECT_EQ(modeOf(f.path("new.mol")), 0644u);
}

TEST(WriteTextFile, KeepsTheOriginalFilesPermissions) {
  FileFixture f;
  // 0444 is among them: a target marked read-only is still replaced, and comes out read-only
  // again.
  for (unsigned mode : {0600u, 0640u, 0755u, 0444u}) {
    // The mode is written in decimal, so 0600 gives “kept384.mol”; it only has to differ from case
    // to case.
    std::string name = "kept" + std::to_string(mode) + ".mol";
    writeBytes(f.path(name), "old");
    ::chmod(f.path(name).c_str(), mode);
    ASSERT_TRUE(f.write(f.granted(name), "new").ok) << mode;
    EXPECT_EQ(modeOf(f.path(name)), mode);
    EXPECT_EQ(readBytes(f.path(name)), "new");
  }
}

TEST(WriteTextFile, WritesTheFileALinkPointsToAndKeepsTheLink) {
  FileFixture f;
  writeBytes(f.path("store/real.quorix"), "old");
  ::chmod(f.path("store/real.quorix").c_str(), 0600);
  fs::create_directories(f.path("desk"));
  // A relative target counts from the link's own folder, desk, and not from the current one.
  // Resolving it any other way would miss store/real.quorix.
  fs::create_symlink("../store/real.quorix", f.path("desk/link.quorix"));
  // Its target doesn't exist yet; writing through the link has to create store/later.quorix rather
  // than replace the link with a file.
  fs::create_symlink(f.path("store/later.quorix"), f.path("desk/dangling.quorix"));

  ASSERT_TRUE(f.write(f.granted("desk/link.quorix"), "new").ok);
  EXPECT_TRUE(fs::is_symlink(f.path("desk/link.quorix")));
  EXPECT_EQ(readBytes(f.path("store/real.quorix")), "new");
  EXPECT_EQ(modeOf(f.path("store/real.quorix")), 0600u);

  ASSERT_TRUE(f.write(f.granted("desk/dangling.quorix"), "created").ok);
  EXPECT_TRUE(fs::is_symlink(f.path("desk/dangling.quorix")));
  EXPECT_EQ(readBytes(f.path("store/later.quorix")), "created");
  // Both folders are listed, because a temporary file could be left beside the link as well as
  // beside its target.
  EXPECT_EQ(listing(f.path("store")), "later.quorix real.quorix");
  EXPECT_EQ(listing(f.path("desk")), "dangling.quorix link.quorix");
}

// The process id is easy to learn, so a link can be waiting at such a name before the write
// begins. A writer that opened that name and followed the link would overwrite victim.txt.
TEST(WriteTextFile, APlantedLinkAtThePredictableTemporaryNameIsNeverFollowed) {
  FileFixture f;
  writeBytes(f.path("victim.txt"), "precious");
  // The name a predictable scheme would use: "." + name + "." + process id + ".tmp".
  fs::create_symlink(f.path("victim.txt"),
                     f.path(".Benzene.quorix." + std::to_string(::getpid()) + ".tmp"));
  ASSERT_TRUE(f.write(f.granted("Benzene.quorix"), "drawing").ok);
  EXPECT_EQ(readBytes(f.path("victim.txt")), "precious");
  EXPECT_EQ(readBytes(f.path("Benzene.quorix")), "drawing");
}

// Sixteen hexadecimal digits are 64 bits, so a repeat among fifty names would point to a broken
// source of randomness, not to bad luck.
TEST(WriteFileAtomically, TemporaryNamesAreRandomAndBesideTheTarget) {
  std::set<std::string> names;
  const std::regex form(R"(/x/y/\.Benzene\.quorix\.[0-9a-f]{16}\.tmp)");
  for (int i = 0; i < 50; ++i) {
    std::string name = temporaryPathFor("/x/y/Benzene.quorix");
    EXPECT_TRUE(std::regex_match(name, form)) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 50u);
  // A path without a folder gets “./”, which keeps the temporary file in the target's folder; a
  // rename can only replace a file within one file system.
  EXPECT_EQ(temporaryPathFor("plain.mol").rfind("./.plain.mol.", 0), 0u);
  // File systems commonly allow 255 bytes for a name. The two dots, sixteen digits and “.tmp” add
  // 22, so a 255-byte name would grow to 277 and must be shortened for its temporary file.
  EXPECT_LE(fs::path(temporaryPathFor("/x/" + std::string(255, 'n'))).filename().string().size(),
            255u);
}

TEST(WriteTextFile, Failures) {
  FileFixture f;
  writeBytes(f.path("plain.txt"), "keep");
  fs::create_directories(f.path("folder.quorix"));
  struct Case {
    const char* name;
    std::string path;
    std::string message;
  } cases[] = {
      {"under a file", f.granted("plain.txt/a.mol"),
       "Couldn't save “a.mol”: Not a directory (os error 20)"},
      {"onto a folder", f.granted("folder.quorix"),
       "Couldn't save “folder.quorix”: Is a directory (os error 21)"},
      {"missing folder", f.granted("nowhere/a.mol"),
       "Couldn't save “a.mol”: No such file or directory (os error 2)"},
      {"not granted", f.path("plain.txt"),
       "Couldn't save “plain.txt”: Quorix only uses files that you chose in a dialog, dropped "
       "on its window or opened with it."},
  };
  for (const Case& c : cases) {
    Answer answer = f.write(c.path, "new");
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.error(), c.message) << c.name;
  }
  // Neither the refused write nor the attempt to use this file as a folder changed it. The listing
  // then shows that no temporary file was left and that the missing folder wasn't created.
  EXPECT_EQ(readBytes(f.path("plain.txt")), "keep");
  EXPECT_EQ(listing(f.path()), "folder.quorix plain.txt");
}

TEST(WriteTextFile, AReadOnlyFolderFailsAndLeavesTheTargetAndNoTemporaryFile) {
  TempFolder folder;
  writeBytes(folder.path("locked/a.mol"), "old");
  ::chmod(folder.path("locked").c_str(), 0555);
  // Creating a file needs write permission on its folder, so the write fails before the target is
  // touched. “written” stands for an unexpected success.
  std::string message = asUnprivileged(
      [&] { return writeFileAtomically(folder.path("locked/a.mol"), "new").value_or("written"); });
  ::chmod(folder.path("locked").c_str(), 0755);
  EXPECT_EQ(message, "Couldn't save “a.mol”: Permission denied (os error 13)");
  EXPECT_EQ(readBytes(folder.path("locked/a.mol")), "old");
  EXPECT_EQ(listing(folder.path("locked")), "a.mol");
}

TEST(WriteTextFile, APathWithoutAFolderIsWrittenInTheCurrentFolder) {
  FileFixture f;
  fs::path before = fs::current_path();
  fs::current_path(f.path());
  // Granted directly, because `granted()` would turn the name into an absolute path and the case
  // without a folder would go untested.
  f.grants.grant({"relative.mol"});
  Answer answer = f.write("relative.mol", "here");
  // The current folder belongs to the whole process, so it is put back before the first assertion,
  // which may leave the test early.
  fs::current_path(before);
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(readBytes(f.path("relative.mol")), "here");
  EXPECT_EQ(listing(f.path()), "relative.mol");
}

// --- write_binary_file -------------------------------------------------------------

TEST(WriteBinaryFile, DecodesTrimmedBase64) {
  // The decoder itself refuses white space, as the table for it below shows, so the command has to
  // trim the text first.
  FileFixture f;
  Answer answer = f.call("write_binary_file",
                         {{"path", f.granted("image.png")}, {"base64Data", "\n iVBORw0KGgo=\r\n"}});
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(readBytes(f.path("image.png")), "\x89PNG\r\n\x1a\n");
}

// Without its “=” the text has eleven symbols, which isn't a multiple of four. Decoding must come
// before writing, or a failed export would leave an empty or partial image.
TEST(WriteBinaryFile, RefusesWhatDoesNotDecodeAndWritesNothing) {
  FileFixture f;
  Answer answer = f.call("write_binary_file",
                         {{"path", f.granted("image.png")}, {"base64Data", "iVBORw0KGgo"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(), "Couldn't decode the exported image: Invalid padding");
  EXPECT_FALSE(fs::exists(f.path("image.png")));
}

TEST(StrictBase64, DecodesOrNamesTheReason) {
  // Symbols are named by their decimal character code and offsets count from zero, so “*” in
  // “QU*D” is symbol 42 at offset 2. Lengths are given without the padding: “QUJDR===” has 5, and
  // one symbol left over can't make a byte. In “QR==”, two symbols carry 12 bits for one byte, so
  // the last four must be zero; R is 17, or 010001, and is refused, while Q is 16 and passes.
  struct Case {
    const char* text;
    // An empty string is a successful decoding of nothing; nullopt is a refusal, with its reason
    // beside it.
    std::optional<std::string> bytes;
    const char* reason;
  } cases[] = {
      {"", std::string(), ""},
      {"QQ==", std::string("A"), ""},
      {"QUI=", std::string("AB"), ""},
      {"QUJD", std::string("ABC"), ""},
      {"+/+/", std::string("\xFB\xFF\xBF"), ""},
      {"QQ", std::nullopt, "Invalid padding"},
      {"QUI", std::nullopt, "Invalid padding"},
      {"QUJD=", std::nullopt, "Invalid padding"},
      {"QQ===", std::nullopt, "Invalid padding"},
      {"Q", std::nullopt, "Invalid input length: 1"},
      {"QUJDR===", std::nullopt, "Invalid input length: 5"},
      {"QU*D", std::nullopt, "Invalid symbol 42, offset 2."},
      {"QUJD QQ==", std::nullopt, "Invalid symbol 32, offset 4."},
      {"QQ=A", std::nullopt, "Invalid symbol 61, offset 2."},
      {"QQ= =", std::nullopt, "Invalid symbol 32, offset 3."},
      {"QUJD-_==", std::nullopt, "Invalid symbol 45, offset 4."},
      {"QR==", std::nullopt, "Invalid last symbol 82, offset 1."},
      {"QUJ=", std::nullopt, "Invalid last symbol 74, offset 2."},
  };
  for (const Case& c : cases) {
    Base64Decoded decoded = decodeStrictBase64(c.text);
    EXPECT_EQ(decoded.bytes, c.bytes) << c.text;
    EXPECT_EQ(decoded.reason, c.reason) << c.text;
  }
}

// --- the structure library -----------------------------------------------------------

TEST(ReadLibrary, IsNullOnlyWhenThereIsNoLibraryFile) {
  FileFixture f;
  // Not even the data folder exists at this point, and that still counts as having no library
  // rather than as a failure.
  Answer none = f.call("read_library");
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(none.value.isNull());
  EXPECT_FALSE(fs::exists(*f.dataFolder)) << "reading creates nothing";

  writeBytes(f.library(), kLibraryB);
  Answer some = f.call("read_library");
  ASSERT_TRUE(some.ok);
  EXPECT_EQ(some.value.asString(), kLibraryB);
}

// Only a file that isn't there counts as no library; an obstacle on the way to it, such as error
// 20, is reported. Invalid UTF-8 is refused here, although `read_text_file` would replace the
// bytes.
TEST(ReadLibrary, Failures) {
  struct Case {
    const char* name;
    // Run on a fresh fixture before the command, so it can change the disk or the data folder
    // itself.
    std::function<void(FileFixture&)> arrange;
    std::string message;
  } cases[] = {
      {"folder in its place", [](FileFixture& f) { fs::create_directories(f.library()); },
       "“My Structures.json” isn't a file."},
      {"not UTF-8", [](FileFixture& f) { writeBytes(f.library(), "{\"name\":\"caf\xE9\"}"); },
       "Your structure library could not be read."},
      {"data folder is a file",
       [](FileFixture& f) {
         writeBytes(f.path("blocker"), "");
         f.dataFolder = f.path("blocker/com.quorix.desktop");
       },
       "Couldn't open “My Structures.json”: Not a directory (os error 20)"},
      {"no data folder", [](FileFixture& f) { f.dataFolder.reset(); },
       "Couldn't find where to keep your structures: no home"},
  };
  for (const Case& c : cases) {
    FileFixture f;
    c.arrange(f);
    Answer answer = f.call("read_library");
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.error(), c.message) << c.name;
  }
}

TEST(ReadLibrary, AnUnreadableLibraryIsAFailureNotAnEmptyLibrary) {
  FileFixture f;
  writeBytes(f.library(), kLibraryB);
  ::chmod(f.library().c_str(), 0);
  ::chmod(f.path("data").c_str(), 0755);
  ::chmod(f.dataFolder->c_str(), 0755);
  // The folders above were opened to everyone, so the refusal comes from the file alone. Only text
  // returns from the child process, so success and value are packed into one string; as JSON, the
  // message keeps its quotes.
  std::string answer = asUnprivileged([&] {
    Answer read = f.call("read_library");
    return std::string(read.ok ? "ok: " : "error: ") + base::stringifyJson(read.value);
  });
  EXPECT_EQ(answer,
            "error: \"Couldn't open “My Structures.json”: Permission denied (os error 13)\"");
}

// The first write has to make the data folder and has nothing to keep. The second moves library
// A's contents to the previous copy before B takes its place.
TEST(WriteLibrary, CreatesTheFolderThenKeepsThePreviousCopy) {
  FileFixture f;
  ASSERT_TRUE(f.writeLibrary(kLibraryA).ok);
  EXPECT_EQ(readBytes(f.library()), kLibraryA);
  EXPECT_FALSE(fs::exists(f.previous()));

  ASSERT_TRUE(f.writeLibrary(kLibraryB).ok);
  EXPECT_EQ(readBytes(f.library()), kLibraryB);
  EXPECT_EQ(readBytes(f.previous()), kLibraryA);
  EXPECT_EQ(listing(*f.dataFolder), "My Structures (previous).json My Structures.json");
}

// Saving succeeds in each case; what varies is whether the old contents are worth keeping. A
// damaged library must not replace the last good copy, which may be the only one left. An unknown
// version number doesn't count as damage.
TEST(WriteLibrary, ThePreviousCopyIsRefreshedOnlyFromAReadableLibrary) {
  struct Case {
    const char* name;
    std::string current;
    bool copied;
  } cases[] = {
      {"library", kLibraryB, true},
      {"library of a newer version", R"({"format":"quorix-library","version":9,"structures":[]})",
       true},
      {"damaged", R"({"format":"quorix-library","structures":[{"id")", false},
      {"empty file", "", false},
      {"other JSON", R"({"format":"quorix-document","version":1})", false},
      {"not UTF-8", "{\"format\":\"quorix-library\",\"structures\":[],\"n\":\"\xE9\"}", false},
  };
  for (const Case& c : cases) {
    FileFixture f;
    // Starts as library A, which no case uses as the current contents, so a refreshed copy can't
    // be mistaken for an untouched one.
    writeBytes(f.previous(), kLibraryA);
    writeBytes(f.library(), c.current);
    ASSERT_TRUE(f.writeLibrary(R"({"format":"quorix-library","version":1,"structures":[1]})").ok);
    EXPECT_EQ(readBytes(f.previous()), c.copied ? c.current : kLibraryA) << c.name;
  }
}

// A library its owner made private must not become readable to others through its copy.
TEST(WriteLibrary, ThePreviousCopyTakesTheCurrentFilesPermissions) {
  FileFixture f;
  writeBytes(f.library(), kLibraryA);
  ::chmod(f.library().c_str(), 0600);
  ASSERT_TRUE(f.writeLibrary(kLibraryB).ok);
  EXPECT_EQ(modeOf(f.previous()), 0600u);
  EXPECT_EQ(modeOf(f.library()), 0600u);
}

TEST(WriteLibrary, Failures) {
  FileFixture f;
  writeBytes(f.path("blocker"), "");
  // The folder would have to be created under a regular file, so saving fails before there is a
  // file to name; the message speaks of “your structures” instead.
  f.dataFolder = f.path("blocker/com.quorix.desktop");
  Answer blocked = f.writeLibrary(kLibraryA);
  EXPECT_FALSE(blocked.ok);
  EXPECT_EQ(blocked.error(), "Couldn't save your structures: Not a directory (os error 20)");

  f.dataFolder.reset();
  EXPECT_EQ(f.writeLibrary(kLibraryA).error(),
            "Couldn't find where to keep your structures: no home");

  FileFixture g;
  // Here the data folder is fine and the library's own place is taken by a folder, so the message
  // names the file.
  fs::create_directories(g.library());
  Answer onFolder = g.writeLibrary(kLibraryA);
  EXPECT_FALSE(onFolder.ok);
  EXPECT_EQ(onFolder.error(), "Couldn't save “My Structures.json”: Is a directory (os error 21)");
}

}  // namespace
}  // namespace quorix::files
