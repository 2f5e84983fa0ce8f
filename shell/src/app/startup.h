#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/shell_builder.h"
#include "app_config.h"
#include "bridge/dispatcher.h"
#include "bridge/url_opener.h"

namespace quorix::shell {

/// The replaceable steps of start-up; `defaultStartupSteps` gives the real ones.
struct StartupSteps {
  std::function<config::AppConfig()> buildConfig;
  /// Builds the application; throws (std::exception) when it cannot.
  std::function<std::unique_ptr<RunningApp>(ShellBuilder&, const config::AppConfig&, int& argc,
                                            char** argv)>
      buildApp;
  SetupHook setupHook;
  std::shared_ptr<bridge::UrlOpener> opener;
  bridge::TaskRunner tasks;
  std::vector<bridge::Command> extraCommands;  // rows that only a test run adds
};

/// The steps of a normal start (or of the self-test run, when its switch is set).
StartupSteps defaultStartupSteps();

/// The program: starts the shell in its fixed order and runs it; answers the exit code.
int run(int argc, char** argv);

/// `run` with replaceable steps.
int runWith(int argc, char** argv, StartupSteps steps);

/// The setup hook: runs once when the event loop is ready.
std::optional<std::string> setupApp(RunningApp& app);

/// The shell services, in the order start-up registers them.
const std::vector<std::string>& shellServices();

}  // namespace quorix::shell
