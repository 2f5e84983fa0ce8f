// The desktop application end to end, under a real display (Xvfb): it starts,
// loads the page from its embedded files, the page calls a native command
// through the bridge and reports, and the application quits cleanly. The
// second run finds what the first one stored in the page's storage.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>

#include "app_config.h"
#include "base/json.h"

namespace {

using quorix::base::Json;

struct RunResult {
  int exitCode = -1;
  bool crashed = true;
  std::string stderrText;
  std::optional<Json> report;
};

RunResult runSelfTest(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString report = home + "/report.json";
  QFile::remove(report);
  env.insert("QUORIX_SELF_TEST_REPORT", report);
  env.insert("XDG_DATA_HOME", home + "/data");
  env.insert("XDG_CACHE_HOME", home + "/cache");
  env.insert("XDG_CONFIG_HOME", home + "/config");
  env.remove("QT_QPA_PLATFORM");
  env.remove("QT_LOGGING_RULES");
  QProcess app;
  app.setProcessEnvironment(env);
  app.start(QUORIX_APP_BINARY, {});
  RunResult result;
  if (!app.waitForStarted(10000)) {
    result.stderrText = app.errorString().toStdString();
    return result;
  }
  if (!app.waitForFinished(90000)) {
    app.kill();
    app.waitForFinished(5000);
  }
  result.crashed = app.exitStatus() != QProcess::NormalExit;
  result.exitCode = app.exitCode();
  result.stderrText = app.readAllStandardError().toStdString();
  std::ifstream in(report.toStdString());
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  result.report = quorix::base::parseJson(text);
  return result;
}

std::string text(const Json& report, const char* section, const char* key) {
  const Json* part = report.find(section);
  const Json* value = part ? part->find(key) : nullptr;
  if (!value) return "<absent>";
  return quorix::base::stringifyJson(*value);
}

TEST(Desktop, StartsServesThePageAnswersItAndQuits) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
      << "the desktop test needs a display: run it under xvfb-run -a";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());

  RunResult first = runSelfTest(home.path());
  ASSERT_FALSE(first.crashed) << first.stderrText;
  ASSERT_EQ(first.exitCode, 0) << first.stderrText;
  ASSERT_TRUE(first.report.has_value()) << "no report; the application said:\n" << first.stderrText;
  const Json& report = *first.report;
  EXPECT_EQ(text(report, "page", "href"), R"("quorix://app/index.html")");
  EXPECT_EQ(text(report, "page", "platform"), R"("app")");
  EXPECT_EQ(text(report, "page", "engineVersion"), R"("0.3.1")");
  EXPECT_EQ(text(report, "page", "downloadAnswer"), "null");
  EXPECT_EQ(text(report, "page", "wrongCaseError"),
            R"("The command “Open_Download_Page” was not found.")");
  EXPECT_EQ(text(report, "page", "evalBlocked"), "true")
      << "the content-security policy is in force";
  EXPECT_EQ(text(report, "page", "previousRuns"), "null");
  EXPECT_EQ(quorix::base::stringifyJson(*report.find("openedUrls")),
            "[" + quorix::base::quoteJson(quorix::config::downloadPageUrl()) + "]");
  EXPECT_EQ(quorix::base::stringifyJson(*report.find("consoleErrors")), "[]");
  // A start that goes well leaves the terminal quiet: none of the web engine's
  // set-up reaches it.
  for (const char* setUp : {"qt.webenginecontext", "Init Parameters", "GL Type", "Sandboxing"})
    EXPECT_EQ(first.stderrText.find(setUp), std::string::npos) << setUp << " in:\n"
                                                               << first.stderrText;

  RunResult second = runSelfTest(home.path());
  ASSERT_EQ(second.exitCode, 0) << second.stderrText;
  ASSERT_TRUE(second.report.has_value()) << second.stderrText;
  EXPECT_EQ(text(*second.report, "page", "previousRuns"), R"("1")")
      << "the page's storage survives a restart";
}

}  // namespace
