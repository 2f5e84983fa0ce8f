/*
 * Supplies the command row that opens the configured download page and turns an opener's error
 * text into a failed outcome.
 */
#include "bridge/commands.h"

#include "app_config.h"

namespace quorix::bridge {

std::vector<Command> applicationCommands(CommandServices services) {
  // Points at the caller's opener, not into the by-value services, so it must outlive the rows.
  UrlOpener* opener = &services.opener;
  return {
      {"open_download_page",
       {},
       Execution::Sync,
       [opener](const Arguments&) { return openDownloadPage(*opener); }},
  };
}

Outcome openDownloadPage(UrlOpener& opener) {
  if (std::optional<std::string> error = opener.open(config::downloadPageUrl()))
    return Outcome::failure("Couldn't open the download page: " + *error);
  return Outcome::success();
}

}  // namespace quorix::bridge
