/*
 * Serves the page commands that read, replace and delete one session record on disk. Each command
 * hands its work to start, which runs it on a one-thread queue and replies from there, so a read
 * queued after a write sees that write. The work asks place for the data folder afresh each time
 * and fails with the problem text when the folder is unknown.
 */
#include "files/session_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "files/file_io.h"

namespace quorix::files {

using bridge::Arguments;
using bridge::ArgumentType;
using bridge::Command;
using bridge::Execution;
using bridge::Outcome;
using bridge::Reply;

SessionFile::SessionFile(DataFolderLookup dataFolder) : dataFolder_(std::move(dataFolder)) {
  // One thread: requests are done in the order they were made.
  queue_.setMaxThreadCount(1);
}

SessionFile::~SessionFile() {
  // Queued work captures this, so it has to finish while the members still exist.
  finish();
}

void SessionFile::finish() {
  queue_.waitForDone();
}

SessionFile::Place SessionFile::place() const {
  DataFolder folder = dataFolder_ ? dataFolder_() : DataFolder{};
  if (!folder.path) return {{}, {}, "Couldn't find Quorix's data folder: " + folder.problem};
  return {*folder.path, *folder.path + "/" + kSessionFileName, {}};
}

std::vector<Command> SessionFile::commands() {
  // The bodies begin on the calling thread, so the requests join the queue in
  // the page's order, and answer from the queue.
  return {
      {"read_session",
       {},
       Execution::Later,
       nullptr,
       [this](const Arguments&, Reply reply) { start(reply, [this] { return read(); }); }},
      {"write_session",
       {{"contents", ArgumentType::Text}},
       Execution::Later,
       nullptr,
       [this](const Arguments& a, Reply reply) {
         // The text is taken out of the arguments now, because the work runs after this body may
         // have returned.
         start(reply, [this, contents = a.text("contents")] { return write(contents); });
       }},
      {"remove_session",
       {},
       Execution::Later,
       nullptr,
       [this](const Arguments&, Reply reply) { start(reply, [this] { return remove(); }); }},
  };
}

void SessionFile::start(Reply reply, std::function<Outcome()> work) {
  queue_.start([reply = std::move(reply), work = std::move(work)] { reply(work()); });
}

Outcome SessionFile::read() const {
  Place at = place();
  if (!at.problem.empty()) return Outcome::failure(at.problem);
  struct stat info;
  // Checked apart from the read, whose failure is only a message and could not tell a missing
  // record from a real error. Any other stat failure falls through, and readFileChecked reports
  // it.
  if (::stat(at.file.c_str(), &info) != 0 && errno == ENOENT) return Outcome::success();
  std::string bytes;
  if (std::optional<std::string> problem = readFileChecked(at.file, bytes))
    return Outcome::failure(*problem);
  return Outcome::success(utf8Lossy(bytes));
}

Outcome SessionFile::write(const std::string& contents) const {
  Place at = place();
  if (!at.problem.empty()) return Outcome::failure(at.problem);
  std::error_code error;
  std::filesystem::create_directories(at.folder, error);
  if (error)
    return Outcome::failure("Couldn't save “" + displayName(at.file) +
                            "”: " + systemError(error.value()));
  if (std::optional<std::string> problem = writeFileAtomically(at.file, contents))
    return Outcome::failure(*problem);
  return Outcome::success();
}

Outcome SessionFile::remove() const {
  Place at = place();
  if (!at.problem.empty()) return Outcome::failure(at.problem);
  // A record that is already gone counts as removed, so removing twice succeeds both times.
  if (::unlink(at.file.c_str()) != 0 && errno != ENOENT)
    return Outcome::failure("Couldn't remove “" + displayName(at.file) +
                            "”: " + systemError(errno));
  return Outcome::success();
}

}  // namespace quorix::files
