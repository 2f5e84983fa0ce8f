/*
 * Runs the program's start with its steps replaced, and checks their order, the exit code, the
 * thread that builds the configuration and the messages of starts that fail. The default steps
 * write what they see into an Observed, and FakeApp stands in for the built application, so no
 * window or event loop is needed. A test may swap single steps before the run. The steps refer to
 * the Observed, so it must outlive the run. The last two tests call buildApplication and
 * NativeStates directly.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <thread>

#include "app/application.h"
#include "open/pending_open.h"
#include "update/updates.h"

namespace quorix::shell {
namespace {

struct FakeApp : RunningApp {
  // Moves the states out of the builder, so a build step that wants to read `builder.states` must
  // do so before it makes the FakeApp.
  explicit FakeApp(ShellBuilder& builder, std::vector<std::string>* log)
      : states_(std::move(builder.states)), log_(log) {}
  NativeStates& states() override { return states_; }
  int exec() override {
    log_->push_back("exec");
    // Neither zero nor a failure status used in these tests, so a run that ends with 7 took its
    // code from the loop.
    return 7;
  }
  NativeStates states_;
  // Not owned: points at the log of the test's Observed.
  std::vector<std::string>* log_;
};

// What the steps saw, in the order they saw it.
struct Observed {
  std::vector<std::string> log;
  // Starts as the id of no thread, which also differs from the test's own. The stack size below
  // stays zero unless the step ran, which tells the two cases apart.
  std::thread::id configThread;
  std::size_t configStack = 0;
  std::vector<std::string> services;
  std::vector<std::type_index> states;
  std::string invokeAnswer;
};

StartupSteps observingSteps(Observed& seen) {
  StartupSteps steps;
  steps.opener = std::make_shared<bridge::RecordingUrlOpener>();
  // Work runs at once on the calling thread, so it has finished before `tasks` returns.
  steps.tasks = [](std::function<void()> work) { work(); };
  steps.buildConfig = [&seen] {
    seen.log.push_back("config");
    seen.configThread = std::this_thread::get_id();
    pthread_attr_t attributes;
    // Reads the attributes of the running thread, not the defaults for new ones; they must be
    // destroyed after use.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &seen.configStack);
    pthread_attr_destroy(&attributes);
    return config::buildAppConfig(config::embeddedFiles());
  };
  steps.buildApp = [&seen](ShellBuilder& builder, const config::AppConfig& config, int&, char**) {
    seen.log.push_back("build " + config.identity.version);
    // Copied now because the builder is gone by the time the test compares them.
    seen.services = builder.services;
    seen.states = builder.states.order();
    // An empty optional means that no command has this name, which differs from a command that
    // answers with an error.
    std::optional<bridge::Answer> answer = builder.invokeHandler("open_download_page", "{}", {});
    seen.invokeAnswer = answer ? base::stringifyJson(answer->toJson()) : "not handled";
    return std::make_unique<FakeApp>(builder, &seen.log);
  };
  steps.setupHook = [&seen](RunningApp& app) -> std::optional<std::string> {
    seen.log.push_back("setup");
    app.states().get<open::PendingOpen>();  // the states reach the running application
    return std::nullopt;
  };
  return steps;
}

int runObserved(StartupSteps steps) {
  // Writable arrays and a closing null, as `main` gets them; both live until runWith has returned.
  char program[] = "quorix";
  char* argv[] = {program, nullptr};
  return runWith(1, argv, std::move(steps));
}

TEST(Startup, RunsItsStepsInOrderAndEndsWithTheLoopsExitCode) {
  Observed seen;
  EXPECT_EQ(runObserved(observingSteps(seen)), 7);
  // The version comes from the configuration step, so this line also shows that its result reached
  // the build step.
  EXPECT_EQ(seen.log, (std::vector<std::string>{"config", "build 0.3.1", "setup", "exec"}));
  EXPECT_EQ(seen.services, (std::vector<std::string>{"dialog", "clipboard-manager", "updater"}));
  EXPECT_EQ(seen.states,
            (std::vector<std::type_index>{typeid(open::PendingOpen), typeid(update::Updates)}));
  EXPECT_EQ(seen.invokeAnswer, R"({"ok":true,"value":null})");
}

TEST(Startup, BuildsTheConfigurationOnAThreadWithAnEightMebibyteStack) {
  Observed seen;
  runObserved(observingSteps(seen));
  // The run is called on the test's thread, so a different id proves a thread of its own.
  EXPECT_NE(seen.configThread, std::this_thread::get_id());
  EXPECT_GE(seen.configStack, 8u * 1024 * 1024);
}

TEST(Startup, TheInvokeHandlerLeavesUnknownNamesUnhandled) {
  Observed seen;
  StartupSteps steps = observingSteps(seen);
  std::string answer;
  steps.buildApp = [&](ShellBuilder& builder, const config::AppConfig&, int&, char**) {
    // Differs from the known "open_download_page" in the capital D alone, which catches a lookup
    // that ignores case.
    answer = builder.invokeHandler("open_Download_page", "{}", {}) ? "handled" : "not handled";
    return std::make_unique<FakeApp>(builder, &seen.log);
  };
  runObserved(std::move(steps));
  EXPECT_EQ(answer, "not handled");
}

TEST(Startup, TheCommandTableHoldsTheServicesGrantedByTheConfiguration) {
  Observed seen;
  StartupSteps steps = observingSteps(seen);
  std::vector<std::string> answers;
  steps.buildApp = [&](ShellBuilder& builder, const config::AppConfig&, int&, char**) {
    for (auto [name, args] : std::vector<std::pair<const char*, const char*>>{
             {"take_pending_open", "{}"}, {"set_window_title", R"({"title":"Ring"})"}}) {
      std::optional<bridge::Answer> answer = builder.invokeHandler(name, args, {});
      answers.push_back(answer ? base::stringifyJson(answer->toJson()) : "not handled");
    }
    // Both hooks have to be set by the time the application is built.
    EXPECT_TRUE(builder.applicationReady && builder.windowReady);
    return std::make_unique<FakeApp>(builder, &seen.log);
  };
  runObserved(std::move(steps));
  EXPECT_EQ(answers,
            (std::vector<std::string>{R"({"ok":true,"value":[]})", R"({"ok":true,"value":null})"}));
}

TEST(Startup, AStartWhoseDocumentsAnotherProgramTookEndsWithItsCode) {
  Observed seen;
  StartupSteps steps = observingSteps(seen);
  // The return type is spelled out because a lambda that only throws would be deduced to return
  // void.
  steps.buildApp = [](ShellBuilder&, const config::AppConfig&, int&,
                      char**) -> std::unique_ptr<RunningApp> { throw StartEnded{0}; };
  EXPECT_EQ(runObserved(std::move(steps)), 0);
  EXPECT_EQ(seen.log, std::vector<std::string>{"config"}) << "no setup, no event loop";
}

TEST(Startup, ReportsCommandLinePathsThatCannotTravelAsText) {
  Observed seen;
  char program[] = "quorix";
  // In UTF-8 the byte E9 opens a three-byte sequence, so the dot after it makes the name invalid.
  // The message shows U+FFFD in its place, and "ring.mol" adds no line.
  char notText[] = "caf\xE9.mol";
  char fine[] = "ring.mol";
  char* argv[] = {program, notText, fine, nullptr};
  ::testing::internal::CaptureStderr();
  runWith(3, argv, observingSteps(seen));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Quorix: cannot open “caf\xEF\xBF\xBD.mol”: its path is not valid UTF-8 text.\n");
}

using StartupDeathTest = ::testing::Test;

TEST_F(StartupDeathTest, AFailingConfigurationExitsWithStatus101) {
  // The block runs in a child process, so its exit does not end the test program. The pattern
  // allows earlier output but wants this message last.
  EXPECT_EXIT(
      {
        Observed seen;
        StartupSteps steps = observingSteps(seen);
        steps.buildConfig = []() -> config::AppConfig { throw config::ConfigError("bad setting"); };
        runObserved(std::move(steps));
      },
      ::testing::ExitedWithCode(101),
      "(^|\n)creating the generated configuration failed: bad setting\n$");
}

TEST_F(StartupDeathTest, AFailedBuildStopsWithTheErrorAndNeverRunsTheLoop) {
  EXPECT_EXIT(
      {
        Observed seen;
        StartupSteps steps = observingSteps(seen);
        steps.buildApp = [](ShellBuilder&, const config::AppConfig&, int&,
                            char**) -> std::unique_ptr<RunningApp> {
          throw BuildError("no display");
        };
        runObserved(std::move(steps));
      },
      ::testing::KilledBySignal(SIGABRT), "(^|\n)error while building Quorix: no display\n$");
}

TEST_F(StartupDeathTest, AFailedSetupStopsWithTheShellsMessage) {
  EXPECT_EXIT(
      {
        Observed seen;
        StartupSteps steps = observingSteps(seen);
        steps.setupHook = [](RunningApp&) -> std::optional<std::string> {
          // A returned text means failure and becomes the end of the message; an empty optional
          // lets the start go on.
          return "the menu bar cannot be built";
        };
        runObserved(std::move(steps));
      },
      ::testing::KilledBySignal(SIGABRT),
      "(^|\n)error while setting up Quorix: the menu bar cannot be built\n$");
}

TEST(BuildApplication, RefusesAConfigurationWhosePageIsNotEmbedded) {
  config::AppConfig appConfig = config::buildAppConfig({});
  ShellBuilder builder;
  char program[] = "quorix";
  char* argv[] = {program, nullptr};
  int argc = 1;
  try {
    // A plain try block, since the text of the error is compared as well as its type.
    buildApplication(builder, appConfig, argc, argv, {});
    FAIL() << "built without a page";
  } catch (const BuildError& error) {
    EXPECT_STREQ(error.what(), "the page “index.html” is not among the embedded files");
  }
}

TEST(NativeStates, AreLookedUpByTypeAndRegisteredOnce) {
  NativeStates states;
  // `manage` answers a reference to the stored state, so the path added here is seen by the later
  // `get`.
  states.manage(std::make_unique<open::PendingOpen>()).paths.push_back("a.mol");
  EXPECT_EQ(states.get<open::PendingOpen>().paths, std::vector<std::string>{"a.mol"});
  EXPECT_THROW(states.get<update::Updates>(), std::logic_error);
  EXPECT_THROW(states.manage(std::make_unique<open::PendingOpen>()), std::logic_error);
}

}  // namespace
}  // namespace quorix::shell
