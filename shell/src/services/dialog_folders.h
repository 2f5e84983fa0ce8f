#pragma once

#include <functional>
#include <string>

// Where the open and save dialogs start. Never in the process's working
// folder, which means nothing to the user: in the folder of the drawing's own
// file when the page names one, else in the folder where the user last chose
// a file in a dialog, else in the user's documents folder.
namespace quorix::services {

class DialogFolders {
 public:
  /// `documents` answers the user's documents folder; by default the
  /// desktop's documents folder, or the home folder when that is missing.
  explicit DialogFolders(std::function<std::string()> documents = {});

  /// The folder an open dialog starts in; `near` is a path in the drawing's
  /// folder ("" when the drawing has no file).
  std::string openFolder(const std::string& near) const;

  /// The path a save dialog starts with: `suggested` as it is when it names
  /// an existing folder, else its file name in the folder `openFolder` would
  /// choose.
  std::string savePath(const std::string& suggested) const;

  /// A path the user chose in a dialog: its folder is the one last used.
  void chose(const std::string& path);

 private:
  std::function<std::string()> documents_;
  std::string lastFolder_;
};

}  // namespace quorix::services
