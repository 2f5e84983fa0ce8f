#pragma once

#include <vector>

#include "bridge/dispatcher.h"
#include "files/path_grants.h"
#include "services/close_gate.h"
#include "services/dialog_folders.h"
#include "services/dialogs.h"
#include "services/window_control.h"

// The platform services the page needs from its host, as commands with the
// same calling convention as the application's own: dialogs, the window's
// title and theme, close requests and the clipboard's text. Each names the capability
// entry that the configuration must grant. Paths the user chooses in a dialog
// are granted to the file commands, and the dialogs start where `DialogFolders`
// says.
namespace quorix::services {

struct ServiceHost {
  DialogService& dialogs;
  files::PathGrants& grants;
  WindowControl& window;
  CloseGate& closeGate;
  DialogFolders& folders;
};

std::vector<bridge::Command> serviceCommands(ServiceHost host);

/// The unsaved-changes question for a drawing named `name`, with the buttons
/// "Save", "Don’t Save" and "Cancel".
MessageRequest unsavedChangesQuestion(const std::string& name);

}  // namespace quorix::services
