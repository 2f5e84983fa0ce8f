#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_window.h"
#include "app/menu_bar.h"
#include "app_config.h"
#include "bridge/bridge_object.h"
#include "bridge/dispatcher.h"
#include "bridge/events.h"
#include "files/path_grants.h"
#include "files/session_file.h"
#include "open/document_inbox.h"
#include "open/pending_open.h"
#include "open/single_instance.h"
#include "services/close_gate.h"
#include "services/dialog_folders.h"
#include "services/dialogs.h"
#include "services/file_drop.h"

// What the shell's commands, its window and its menu share: the path grants,
// the documents from outside, the page's events, the dialogs and the close
// gate. It exists before the window (the command table is made first) and is
// bound to the window once that is built.
namespace quorix::shell {

/// The per-user data folder: the shell's data location joined with the
/// application identifier (the web view's storage, the structure library).
QString dataFolder(const config::Identity& identity);

class DesktopHost {
 public:
  /// `dialogs`: the dialogs to show; the Qt dialogs when none is given.
  explicit DesktopHost(open::PendingOpen& pending,
                       std::shared_ptr<services::DialogService> dialogs = nullptr);
  ~DesktopHost();

  /// What the host needs from the configuration: the identity (for the data
  /// folder and the About item).
  void configure(const config::Identity& identity, const std::string& dataFolder);

  /// The file commands, the session's file, the platform services,
  /// `take_pending_open` and `take_open_problems`.
  std::vector<bridge::Command> commands();

  /// Binds the built window: its events, its close gate and, when the
  /// configuration allows drops, the files dropped on it.
  void bindWindow(AppWindow& window, bridge::BridgeObject& bridge, bool dropsEnabled);

  /// Makes this start the running program of its data folder, or hands the
  /// documents to the program that runs; answers the exit code when this
  /// start is to end.
  std::optional<int> claimInstance(const open::HandedDocuments& documents);

  /// The setup when the event loop is ready: the menu bar, then the
  /// command-line documents (queued and granted, no event).
  std::optional<std::string> setup(const open::HandedDocuments& documents);

  files::PathGrants& grants() { return grants_; }
  open::DocumentInbox& inbox() { return inbox_; }
  bridge::EventChannel& events() { return events_; }
  services::CloseGate& closeGate() { return *closeGate_; }
  services::DialogService& dialogs() { return tracked_; }
  WindowLink& window() { return window_; }

 private:
  void droppedFiles(std::vector<std::string> paths);
  void showAbout();
  files::DataFolder dataFolderOrProblem() const;

  config::Identity identity_;
  std::string dataFolder_;
  std::shared_ptr<services::DialogService> dialogs_;
  services::DialogActivity activity_;
  services::TrackedDialogs tracked_;
  files::PathGrants grants_;
  services::DialogFolders folders_;
  bridge::EventChannel events_;
  WindowLink window_;
  open::DocumentInbox inbox_;
  std::unique_ptr<services::CloseGate> closeGate_;
  std::unique_ptr<services::FileDropFilter> drops_;
  std::unique_ptr<open::InstanceServer> instance_;
  // Last: its destruction waits for the session's writes under way.
  files::SessionFile session_;
};

}  // namespace quorix::shell
