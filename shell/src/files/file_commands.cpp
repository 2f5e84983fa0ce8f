/*
 * Carries out the file commands that fileCommands lists, each handler turning a path or contents
 * into an Outcome. Commands that take a path go through usable before they touch the disk; the
 * library commands take no path and build theirs from the data folder. Reading and writing are
 * left to readFileChecked and writeFileAtomically, whose returned text, if any, becomes the
 * failure message. Saving the library first copies the current one aside, then replaces it.
 */
#include "files/file_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "documents/library_file.h"
#include "figures/embedded_document.h"
#include "figures/zlib_inflater.h"
#include "files/base64_decode.h"
#include "files/file_io.h"

namespace quorix::files {

namespace {

using bridge::Arguments;
using bridge::ArgumentType;
using bridge::Command;
using bridge::Execution;
using bridge::Outcome;

// Where the library lives, looked up afresh for each command. file() and previous() dereference
// folder, so callers must check it first.
struct Library {
  std::optional<std::string> folder;
  std::string problem;  // the message when there is no folder

  std::string file() const { return *folder + "/" + kLibraryFileName; }
  std::string previous() const { return *folder + "/" + kPreviousLibraryFileName; }
};

// An unset lookup counts as a default DataFolder, which has no path, so it ends in the same
// failure as a lookup that finds nothing.
Library library(const FileServices& services) {
  DataFolder folder = services.dataFolder ? services.dataFolder() : DataFolder{};
  if (!folder.path)
    return {std::nullopt, "Couldn't find where to keep your structures: " + folder.problem};
  return {folder.path, {}};
}

// The library file needs no grant. Both sides go through grantKey, so the comparison is made on
// the same form that keys use, not on the raw text. The previous copy has no such exception.
bool usable(FileServices& services, const std::string& path) {
  if (services.grants.allows(path)) return true;
  Library lib = library(services);
  return lib.folder && grantKey(path) == grantKey(lib.file());
}

const char kNotGranted[] =
    "Quorix only uses files that you chose in a dialog, dropped on its window or opened with it.";

// Bytes that are not UTF-8 come back as U+FFFD instead of failing the read, so the returned text
// can differ from the file.
Outcome readTextFile(FileServices& services, const std::string& path) {
  if (!usable(services, path))
    return Outcome::failure("Couldn't open “" + displayName(path) + "”: " + kNotGranted);
  std::string bytes;
  if (std::optional<std::string> problem = readFileChecked(path, bytes))
    return Outcome::failure(*problem);
  return Outcome::success(utf8Lossy(bytes));
}

// The document a figure carries (a PDF, SVG or PNG made by the editor), or
// null when it carries none.
Outcome readEmbeddedDocument(FileServices& services, const std::string& path) {
  if (!usable(services, path))
    return Outcome::failure("Couldn't open “" + displayName(path) + "”: " + kNotGranted);
  std::string bytes;
  if (std::optional<std::string> problem = readFileChecked(path, bytes))
    return Outcome::failure(*problem);
  const figures::ZlibInflater inflater;
  std::optional<std::string> document = figures::findEmbeddedDocument(bytes, &inflater);
  // A figure without a document is a success with no value, which keeps it apart from a file that
  // could not be read.
  if (!document) return Outcome::success();
  return Outcome::success(std::move(*document));
}

Outcome writeFile(FileServices& services, const std::string& path, std::string_view bytes) {
  if (!usable(services, path))
    return Outcome::failure("Couldn't save “" + displayName(path) + "”: " + kNotGranted);
  if (std::optional<std::string> problem = writeFileAtomically(path, bytes))
    return Outcome::failure(*problem);
  return Outcome::success();
}

// Decoding comes before the grant check in writeFile, so bad data is reported first, and a file is
// never touched unless the whole text decodes.
Outcome writeBinaryFile(FileServices& services, const std::string& path,
                        const std::string& base64Data) {
  Base64Decoded decoded = decodeStrictBase64(base::trimJs(base64Data));
  if (!decoded.bytes)
    return Outcome::failure("Couldn't decode the exported image: " + decoded.reason);
  return writeFile(services, path, *decoded.bytes);
}

Outcome readLibrary(FileServices& services) {
  Library lib = library(services);
  if (!lib.folder) return Outcome::failure(lib.problem);
  const std::string file = lib.file();
  // Only a missing file means "no library yet"; any other failure is reported,
  // so that nothing is later written over a library that could not be read.
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) {
    if (errno == ENOENT) return Outcome::success();
    return Outcome::failure("Couldn't open “" + displayName(file) + "”: " + systemError(errno));
  }
  std::string bytes;
  if (std::optional<std::string> problem = readFileChecked(file, bytes))
    return Outcome::failure(*problem);
  // Stricter than readTextFile: replacement characters here would go into the library and be kept
  // by the next save.
  if (!base::isWellFormedUtf8(bytes))
    return Outcome::failure("Your structure library could not be read.");
  return Outcome::success(std::move(bytes));
}

// The previous copy is the last good library: it is refreshed only from a
// current file that reads as a library, never from a damaged one.
void keepPreviousLibrary(const Library& lib) {
  const std::string file = lib.file();
  struct stat info;
  std::string bytes;
  // readFileChecked returns a problem on failure, so a true value here means the read failed. With
  // no current file there is nothing to keep, and the older copy stays as it is.
  if (::stat(file.c_str(), &info) != 0 || readFileChecked(file, bytes)) return;
  if (!documents::isLibraryFileText(bytes)) return;
  // Passes on the current library's permission bits, so the copy is no more widely readable than
  // its source.
  writeFileAtomically(lib.previous(), bytes, info.st_mode & 07777);  // a failure is ignored
}

Outcome writeLibrary(FileServices& services, const std::string& contents) {
  Library lib = library(services);
  if (!lib.folder) return Outcome::failure(lib.problem);
  std::error_code error;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(*lib.folder, error);
  if (error)
    return Outcome::failure("Couldn't save your structures: " + systemError(error.value()));
  // Must come before the write below, which replaces the very file this copies.
  keepPreviousLibrary(lib);
  if (std::optional<std::string> problem = writeFileAtomically(lib.file(), contents))
    return Outcome::failure(*problem);
  return Outcome::success();
}

}  // namespace

// The handlers share one FileServices through the shared pointer, so it lives as long as any of
// them. Its grants member is a reference, so the PathGrants object must outlive the returned
// commands. The Task command uses both grants and the folder lookup away from the calling thread.
std::vector<Command> fileCommands(FileServices services) {
  auto shared = std::make_shared<FileServices>(std::move(services));
  return {
      {"read_text_file",
       {{"path", ArgumentType::Text}},
       Execution::Sync,
       [shared](const Arguments& a) { return readTextFile(*shared, a.text("path")); }},
      // Reading and inflating a large figure takes a while: off the calling thread.
      {"read_embedded_document",
       {{"path", ArgumentType::Text}},
       Execution::Task,
       [shared](const Arguments& a) { return readEmbeddedDocument(*shared, a.text("path")); }},
      {"write_text_file",
       {{"path", ArgumentType::Text}, {"contents", ArgumentType::Text}},
       Execution::Sync,
       [shared](const Arguments& a) {
         return writeFile(*shared, a.text("path"), a.text("contents"));
       }},
      {"write_binary_file",
       {{"path", ArgumentType::Text}, {"base64Data", ArgumentType::Text}},
       Execution::Sync,
       [shared](const Arguments& a) {
         return writeBinaryFile(*shared, a.text("path"), a.text("base64Data"));
       }},
      {"read_library",
       {},
       Execution::Sync,
       [shared](const Arguments&) { return readLibrary(*shared); }},
      {"write_library",
       {{"contents", ArgumentType::Text}},
       Execution::Sync,
       [shared](const Arguments& a) { return writeLibrary(*shared, a.text("contents")); }},
  };
}

}  // namespace quorix::files
