#pragma once

#include <QThreadPool>

#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "files/file_commands.h"

// The drawing as the user left it, kept by the shell for the desktop window.
// The page hands its session record over at every autosave, and the record is
// on the disk (written with the atomic write, so it is the old record or the
// whole new one) before the command answers: the web view's own storage
// reaches the disk only seconds later, and a process that is killed would
// lose the last edits with it. Requests run one after another, in the order
// the page made them, on a thread of their own, so the window never waits
// for the disk.
namespace quorix::files {

inline constexpr char kSessionFileName[] = "Session.json";

class SessionFile {
 public:
  explicit SessionFile(DataFolderLookup dataFolder);
  /// Waits for the requests under way: the last record reaches the disk.
  ~SessionFile();

  /// `read_session` {} answers the record's text, or null when there is none;
  /// `write_session` {contents} and `remove_session` {} answer null.
  std::vector<bridge::Command> commands();

  /// Waits until every request made so far is done.
  void finish();

  /// The file, or the message when the data folder is unknown.
  struct Place {
    std::string folder;
    std::string file;
    std::string problem;
  };
  Place place() const;

 private:
  void start(bridge::Reply reply, std::function<bridge::Outcome()> work);
  bridge::Outcome read() const;
  bridge::Outcome write(const std::string& contents) const;
  bridge::Outcome remove() const;

  DataFolderLookup dataFolder_;
  QThreadPool queue_;
};

}  // namespace quorix::files
