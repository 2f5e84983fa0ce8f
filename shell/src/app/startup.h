#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/shell_builder.h"
#include "app_config.h"
#include "bridge/dispatcher.h"
#include "bridge/url_opener.h"
#include "open/pending_open.h"
#include "services/dialogs.h"
#include "update/updates.h"

namespace quorix::shell {

/// The replaceable steps of start-up; `defaultStartupSteps` gives the real ones.
struct StartupSteps {
  std::function<config::AppConfig()> buildConfig;
  /// Builds the application; throws (std::exception) when it cannot.
  std::function<std::unique_ptr<RunningApp>(ShellBuilder&, const config::AppConfig&, int& argc,
                                            char** argv)>
      buildApp;
  SetupHook setupHook;  // none: the application's own (`setupApp`)
  std::shared_ptr<bridge::UrlOpener> opener;
  std::shared_ptr<services::DialogService> dialogs;  // none: the Qt dialogs
  bridge::TaskRunner tasks;
  std::vector<bridge::Command> extraCommands;  // rows that only a test run adds
};

/// The steps of a normal start (or of the self-test run, when its switch is set).
StartupSteps defaultStartupSteps();

/// The program: starts the shell in its fixed order and runs it; answers the exit code.
int run(int argc, char** argv);

/// `run` with replaceable steps.
int runWith(int argc, char** argv, StartupSteps steps);

class DesktopHost;

/// The setup hook: runs once when the event loop is ready. Installs the menu
/// bar and queues the command-line documents.
std::optional<std::string> setupApp(RunningApp& app, DesktopHost& host,
                                    const open::HandedDocuments& documents);

/// The capability entries the configuration grants to the window the page runs in.
std::set<std::string> grantedPermissions(const config::AppConfig& config);

/// What the updater is built from: the configuration's identity and feed, the
/// Linux platform for the program started as `argv0`, the host's events.
update::UpdateSetup updateSetup(const config::AppConfig& config, DesktopHost& host, std::string argv0);

/// The shell services, in the order start-up registers them.
const std::vector<std::string>& shellServices();

}  // namespace quorix::shell
