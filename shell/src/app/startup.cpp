#include "app/startup.h"

#include <pthread.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>
#include <variant>

#include "app/application.h"
#include "app/desktop_host.h"
#include "app/self_test.h"
#include "bridge/commands.h"
#include "open/command_line.h"
#include "open/pending_open.h"
#include "update/update_commands.h"
#include "update/updates.h"

namespace quorix::shell {

namespace {

constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;

/// Ends the process at once with a message: no unwinding, no exit handlers.
[[noreturn]] void abnormalStop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

struct ConfigJob {
  std::function<config::AppConfig()> build;
  std::variant<std::monostate, config::AppConfig, std::string> result;
};

void* buildConfigOnThread(void* raw) {
  auto* job = static_cast<ConfigJob*>(raw);
  try {
    job->result = job->build();
  } catch (const std::exception& error) {
    job->result = std::string(error.what());
  } catch (...) {
    job->result = std::string("unknown error");
  }
  return nullptr;
}

// The configuration is built on a thread of its own with a large stack, and
// the main thread waits for it.
config::AppConfig buildConfiguration(std::function<config::AppConfig()> build) {
  ConfigJob job{std::move(build), {}};
  pthread_attr_t attributes;
  pthread_t thread;
  bool created = pthread_attr_init(&attributes) == 0 &&
                 pthread_attr_setstacksize(&attributes, kConfigStackBytes) == 0 &&
                 pthread_create(&thread, &attributes, &buildConfigOnThread, &job) == 0;
  if (!created) abnormalStop("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  if (auto* problem = std::get_if<std::string>(&job.result)) {
    std::fprintf(stderr, "creating the generated configuration failed: %s\n", problem->c_str());
    std::fflush(stderr);
    std::exit(101);
  }
  return std::move(std::get<config::AppConfig>(job.result));
}

}  // namespace

update::UpdateSetup updateSetup(const config::AppConfig& config, DesktopHost& host,
                                std::string argv0) {
  update::UpdateSetup setup;
  setup.identifier = config.identity.identifier;
  setup.configVersion = config.identity.version;
  setup.configPublicKey = config.updater.pubkey;
  setup.requireSignedVersion = config.updater.requireSignedVersion;
  setup.endpoints = config.updater.endpoints;
  if (update::applyTestFeed(setup))
    std::fprintf(stderr, "Quorix: checking the test update feed given by QUORIX_UPDATE_TEST_FEED.\n");
  setup.platform = update::makeLinuxBundlePlatform(std::move(argv0));
  setup.dataFolder = dataFolder(config.identity).toStdString();
  setup.events = &host.events();
  // Straight out of the event loop: the drawing is already set aside, so the
  // window is not asked whether it may close.
  setup.quit = [] {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                              Qt::QueuedConnection);
  };
  setup.pid = getpid();
  return setup;
}

const std::vector<std::string>& shellServices() {
  static const std::vector<std::string> kServices = {"dialog", "clipboard-manager", "updater"};
  return kServices;
}

std::optional<std::string> setupApp(RunningApp&, DesktopHost& host,
                                    const open::HandedDocuments& documents) {
  return host.setup(documents);
}

std::set<std::string> grantedPermissions(const config::AppConfig& config) {
  const std::vector<std::string>& windows = config.capability.windows;
  if (std::find(windows.begin(), windows.end(), "main") == windows.end()) return {};
  return {config.capability.permissions.begin(), config.capability.permissions.end()};
}

StartupSteps defaultStartupSteps() {
  StartupSteps steps;
  steps.buildConfig = [] { return config::buildAppConfig(config::embeddedFiles()); };
  steps.tasks = [](std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
  };
  AppOptions options;
  options.announcement.capabilities << QStringLiteral("updates");
  // PDF figures and the clipboard with several representations of a figure.
  options.announcement.capabilities << QStringLiteral("figures") << QStringLiteral("pasteboard");
  if (std::shared_ptr<SelfTest> selfTest = SelfTest::fromEnvironment()) {
    steps.opener = selfTest->opener();
    steps.extraCommands.push_back(selfTest->reportCommand());
    options.announcement.selfTest = true;
    options.announcement.selfTestScenario = qEnvironmentVariable("QUORIX_SELF_TEST_SCENARIO");
    options.onConsoleError = [selfTest](const std::string& message) {
      selfTest->noteConsoleError(message);
    };
  } else {
    steps.opener = bridge::makeDesktopUrlOpener();
  }
  steps.buildApp = [options](ShellBuilder& builder, const config::AppConfig& config, int& argc,
                             char** argv) {
    return buildApplication(builder, config, argc, argv, options);
  };
  return steps;
}

int run(int argc, char** argv) {
  return runWith(argc, argv, defaultStartupSteps());
}

int runWith(int argc, char** argv, StartupSteps steps) {
  // The arguments as the system gave them, before the application object
  // takes its own options out of them.
  const std::vector<std::string> arguments(argv, argv + argc);
  const open::CommandLineDocuments documents = open::documentArguments(arguments);
  for (const std::string& argument : documents.notText)
    std::fprintf(stderr, "%s\n", open::notTextReport(argument).c_str());

  // 1. A fresh builder.
  ShellBuilder builder;
  // 2. The shell services, in this order.
  for (const std::string& service : shellServices()) builder.services.push_back(service);
  // 3. The native states: the pending-open queue first, then the update state.
  open::PendingOpen& pending = builder.states.manage(std::make_unique<open::PendingOpen>());
  update::Updates& updates = builder.states.manage(std::make_unique<update::Updates>());
  // 4. The invoke handler: every call goes to the command dispatcher.
  auto host = std::make_shared<DesktopHost>(pending, steps.dialogs);
  auto dispatcher = std::make_shared<bridge::Dispatcher>(steps.tasks);
  dispatcher->add(bridge::applicationCommands({*steps.opener}));
  dispatcher->add(host->commands());
  dispatcher->add(update::updateCommands(updates));
  dispatcher->add(std::move(steps.extraCommands));
  // The handler keeps the opener and the host alive: the command rows refer to them.
  builder.invokeHandler = [dispatcher, opener = steps.opener, host](
                              std::string_view name, std::string_view argsJson,
                              const bridge::Completion& done) {
    return dispatcher->dispatch(name, argsJson, done);
  };
  // 5. The setup hook.
  builder.setupHook = steps.setupHook;
  if (!builder.setupHook) {
    builder.setupHook = [host, handed = open::handedDocuments(documents)](RunningApp& app) {
      return setupApp(app, *host, handed);
    };
  }
  // 6. The configuration, built on its own thread.
  config::AppConfig config = buildConfiguration(steps.buildConfig);
  host->configure(config.identity, dataFolder(config.identity).toStdString());
  dispatcher->grant(grantedPermissions(config));
  updates.configure(updateSetup(config, *host, argc > 0 ? argv[0] : ""));
  builder.applicationReady = [host, handed = open::handedDocuments(documents)] {
    return host->claimInstance(handed);
  };
  const bool drops = config.mainWindow().dragDropEnabled;
  builder.windowReady = [host, drops](AppWindow& window, bridge::BridgeObject& bridge) {
    host->bindWindow(window, bridge, drops);
  };
  // 7. The application, unless another running program took this start's documents.
  std::unique_ptr<RunningApp> app;
  try {
    app = steps.buildApp(builder, config, argc, argv);
  } catch (const StartEnded& ended) {
    return ended.exitCode;
  } catch (const std::exception& error) {
    abnormalStop(std::string("error while building Quorix: ") + error.what());
  }
  // 8. The event loop, once the setup hook has run.
  if (builder.setupHook) {
    if (std::optional<std::string> error = builder.setupHook(*app))
      abnormalStop("error while setting up Quorix: " + *error);
  }
  return app->exec();
}

}  // namespace quorix::shell
