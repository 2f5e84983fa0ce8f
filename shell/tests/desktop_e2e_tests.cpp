// The desktop application end to end, under a real display (Xvfb): it starts,
// loads the page from its embedded files, the page calls a native command
// through the bridge and reports, and the application quits cleanly. The
// second run finds what the first one stored in the page's storage. Then a
// chemist's session driven with real keys (xdotool): a Molfile named on the
// command line is opened, edited, saved through the save dialog, and a later
// start of the program hands its document to the running window.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app_config.h"
#include "base/json.h"
#include "editor/editor.h"

namespace {

using quorix::base::Json;

struct RunResult {
  int exitCode = -1;
  bool crashed = true;
  std::string stderrText;
  std::optional<Json> report;
};

// The environment of a run whose data lives under `home`.
QProcessEnvironment appEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", home + "/data");
  env.insert("XDG_CACHE_HOME", home + "/cache");
  env.insert("XDG_CONFIG_HOME", home + "/config");
  env.remove("QT_QPA_PLATFORM");
  env.remove("QT_LOGGING_RULES");
  return env;
}

RunResult runSelfTest(const QString& home) {
  QProcessEnvironment env = appEnvironment(home);
  const QString report = home + "/report.json";
  QFile::remove(report);
  env.insert("QUORIX_SELF_TEST_REPORT", report);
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

// --- A chemist's session, driven with real keys --------------------------------------

// Runs xdotool and answers what it printed (trimmed); "" when it failed.
std::string xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start("xdotool", arguments);
  if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return "";
  return tool.readAllStandardOutput().trimmed().toStdString();
}

// Waits until `probe` answers true, for at most `ms`.
bool waitFor(const std::function<bool()>& probe, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    if (probe()) return true;
    QThread::msleep(50);
  }
  return probe();
}

// The first window whose whole title is `title`; "" when none appears in time.
std::string waitForWindow(const std::string& title, int ms = 60000) {
  std::string window;
  waitFor(
      [&] {
        std::string found = xdotool({"search", "--name", QString::fromStdString("^" + title + "$")});
        window = found.substr(0, found.find('\n'));
        return !window.empty();
      },
      ms);
  return window;
}

bool waitForTitle(const std::string& window, const std::string& title, int ms = 20000) {
  return waitFor([&] { return xdotool({"getwindowname", QString::fromStdString(window)}) == title; },
                 ms);
}

void keys(const QStringList& names) {
  for (const QString& name : names) {
    xdotool({"key", name});
    QThread::msleep(150);
  }
}

std::string fileText(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const QString& path, const std::string& text) {
  std::ofstream(path.toStdString(), std::ios::binary) << text;
}

const char kMethane[] =
    "methane\n  Quorix          2D\n\n"
    "  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "M  END\n";

TEST(Desktop, OpensEditsAndSavesAMolfileAndTakesTheDocumentOfALaterStart) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test drives the window with xdotool";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString molfile = home.path() + "/methane.mol";
  const QString saved = home.path() + "/Ammonia.quorix";
  const QString later = home.path() + "/Ethane.quorix";
  writeFile(molfile, kMethane);
  writeFile(later,
            R"({"format":"quorix-document","version":1,"document":{"atoms":{"a1":{"x":0,"y":0},"a2":{"x":40,"y":0}},"bonds":{"b3":{"a":"a1","b":"a2"}}}})");

  QProcess app;
  app.setProcessEnvironment(appEnvironment(home.path()));
  app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  app.start(QUORIX_APP_BINARY, {molfile});
  ASSERT_TRUE(app.waitForStarted(10000));
  struct Stop {
    QProcess& app;
    ~Stop() {
      app.terminate();
      if (!app.waitForFinished(10000)) app.kill();
      app.waitForFinished(5000);
    }
  } stop{app};

  // The Molfile named on the command line opens at start, named after its file.
  const std::string window = waitForWindow("methane");
  ASSERT_FALSE(window.empty()) << "the window never showed the Molfile";
  xdotool({"mousemove", "5", "5"});  // no atom under the pointer
  xdotool({"windowfocus", QString::fromStdString(window)});
  QThread::msleep(300);

  // Select all, open the label editor of the one atom, make it nitrogen.
  keys({"ctrl+a", "Return"});
  xdotool({"type", "N"});
  keys({"Return"});
  ASSERT_TRUE(waitForTitle(window, "methane — Edited"))
      << xdotool({"getwindowname", QString::fromStdString(window)});

  // Save: an imported Molfile has no file of its own yet, so the dialog asks for one.
  keys({"ctrl+s"});
  const std::string dialog = waitForWindow("Quorix", 20000);
  ASSERT_FALSE(dialog.empty()) << "no save dialog";
  xdotool({"type", saved});
  keys({"Return"});
  ASSERT_TRUE(waitForTitle(window, "Ammonia"))
      << xdotool({"getwindowname", QString::fromStdString(window)});

  // The bytes on disk are the document the engine makes of the same steps.
  quorix::editor::Editor expected;
  ASSERT_EQ(expected.openFile("methane.mol", kMethane, molfile.toStdString(), false), "");
  ASSERT_EQ(expected.runCommand("edit.selectAll"), "");
  expected.editAtomLabel("a1");
  expected.commitEditingText("N");
  EXPECT_EQ(fileText(saved), expected.settledDocumentText());
  EXPECT_NE(fileText(saved).find("\"el\": \"N\""), std::string::npos);

  // A later start hands its document to the running window and ends.
  QProcess second;
  second.setProcessEnvironment(appEnvironment(home.path()));
  second.start(QUORIX_APP_BINARY, {later});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(waitForTitle(window, "Ethane"))
      << xdotool({"getwindowname", QString::fromStdString(window)});
  EXPECT_EQ(app.state(), QProcess::Running);
}

// A figure copied in the window goes onto the system clipboard as a PDF, a
// PNG and the document (under their MIME types), and pastes back into the
// window as the drawing it shows.
TEST(Desktop, PastesAFigureItCopiedBackIntoTheWindow) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test drives the window with xdotool";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString ethane = home.path() + "/Ethane.quorix";
  writeFile(ethane,
            R"({"format":"quorix-document","version":1,"document":{"atoms":{"a1":{"x":0,"y":0},"a2":{"x":40,"y":0}},"bonds":{"b3":{"a":"a1","b":"a2"}},"objects":{"o4":{"type":"text","x":0,"y":60,"text":"Note"}}}})");

  QProcess app;
  app.setProcessEnvironment(appEnvironment(home.path()));
  app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  app.start(QUORIX_APP_BINARY, {ethane});
  ASSERT_TRUE(app.waitForStarted(10000));
  struct Stop {
    QProcess& app;
    ~Stop() {
      app.terminate();
      if (!app.waitForFinished(10000)) app.kill();
      app.waitForFinished(5000);
    }
  } stop{app};

  const std::string window = waitForWindow("Ethane");
  ASSERT_FALSE(window.empty()) << "the window never showed the document";
  xdotool({"mousemove", "5", "5"});
  xdotool({"windowfocus", QString::fromStdString(window)});
  QThread::msleep(300);

  // Cut everything (the text box too), then paste it back: the clipboard
  // held the document, not only a Molfile of the atoms.
  keys({"ctrl+a", "ctrl+x"});
  ASSERT_TRUE(waitForTitle(window, "Ethane — Edited") || waitForTitle(window, "Ethane"));
  // The system clipboard, as another program sees it: the figure as a PDF
  // and a PNG, and the document with the text box that a Molfile would lose.
  static int argc = 1;
  static char name[] = "desktop-tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* reader = new QGuiApplication(argc, argv);
  const QMimeData* held = nullptr;
  ASSERT_TRUE(waitFor(
      [&] {
        reader->processEvents();
        held = QGuiApplication::clipboard()->mimeData();
        return held && held->hasFormat("application/x-quorix-document");
      },
      20000));
  EXPECT_TRUE(held->data("application/pdf").startsWith("%PDF"));
  EXPECT_TRUE(held->data("image/png").startsWith("\x89PNG"));
  const std::string document = held->data("application/x-quorix-document").toStdString();
  EXPECT_NE(document.find("\"Note\""), std::string::npos) << document;
  keys({"ctrl+v"});
  QThread::msleep(1500);
  keys({"ctrl+s"});
  ASSERT_TRUE(waitFor(
      [&] {
        std::optional<Json> saved = quorix::base::parseJson(fileText(ethane));
        const Json* doc = saved ? saved->find("document") : nullptr;
        const Json* objects = doc ? doc->find("objects") : nullptr;
        const Json* atoms = doc ? doc->find("atoms") : nullptr;
        // Pasted records take fresh identifiers: none of the file's first ones is left.
        return atoms && objects && atoms->isObject() && atoms->asObject().size() == 2 &&
               !atoms->find("a1") && objects->isObject() && objects->asObject().size() == 1 &&
               !objects->find("o4");
      },
      20000))
      << fileText(ethane);
  EXPECT_NE(fileText(ethane).find("\"Note\""), std::string::npos);
}

}  // namespace
