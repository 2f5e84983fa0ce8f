#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/shell_builder.h"
#include "app_config.h"
#include "bridge/bridge_script.h"

namespace quorix::shell {

/// Choices of a run that are not part of the configuration.
struct AppOptions {
  bridge::ShellAnnouncement announcement;
  std::function<void(const std::string&)> onConsoleError;
};

/// A start-up failure with its description.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Builds the application: the web engine with its persistent profile and
/// application scheme, the one window with the page and the bridge; throws BuildError.
std::unique_ptr<RunningApp> buildApplication(ShellBuilder& builder, const config::AppConfig& config,
                                             int& argc, char** argv, const AppOptions& options);

}  // namespace quorix::shell
