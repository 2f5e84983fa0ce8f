#pragma once

#include <vector>

#include "bridge/dispatcher.h"
#include "bridge/url_opener.h"

// The application's native commands. A new command is one row here: its
// name, its arguments and a body that lives with the subsystem it belongs to.
namespace quorix::bridge {

/// What the command bodies reach outside themselves.
struct CommandServices {
  UrlOpener& opener;
};

/// The rows of the application's command table.
std::vector<Command> applicationCommands(CommandServices services);

/// The body of `open_download_page`: the download page in the desktop's browser.
Outcome openDownloadPage(UrlOpener& opener);

}  // namespace quorix::bridge
