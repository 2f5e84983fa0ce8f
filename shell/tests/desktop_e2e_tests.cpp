// The desktop application end to end, under a real display (Xvfb): it starts,
// loads the page from its embedded files, the page calls a native command
// through the bridge and reports, and the application quits cleanly. The
// second run finds what the first one stored in the page's storage. Then a
// chemist's session driven with real keys (xdotool): a Molfile named on the
// command line is opened, edited, saved through the save dialog, and a later
// start of the program hands its document to the running window. Last, a
// whole update: an installed copy edits a drawing, takes a signed newer
// version from a loopback HTTPS feed, installs it and restarts as it, and the
// new version shows the same drawing and says that the update worked.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app_config.h"
#include "base/json.h"
#include "facade/editor.h"
#include "update_test_support.h"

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

// The application started with its data under `home` on the documents
// named; ended when it goes (asked to quit, then killed).
struct RunningApp {
  QProcess process;
  RunningApp(const QString& home, const QStringList& documents) {
    process.setProcessEnvironment(appEnvironment(home));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QUORIX_APP_BINARY, documents);
  }
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;
  ~RunningApp() {
    process.terminate();
    if (!process.waitForFinished(10000)) process.kill();
    process.waitForFinished(5000);
  }
  bool started() { return process.waitForStarted(10000); }
};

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
  const Json* iconSizes = report.find("windowIconSizes");
  EXPECT_EQ(iconSizes ? quorix::base::stringifyJson(*iconSizes) : "<absent>",
            "[16,24,32,48,64,128,256]")
      << "the window shows the application's icon";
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

// Waits until `probe` answers true, for at most `ms`; a test with an event
// loop (one that serves the update feed) keeps serving meanwhile.
bool waitFor(const std::function<bool()>& probe, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    if (probe()) return true;
    if (QCoreApplication::instance())
      QTest::qWait(50);
    else
      QThread::msleep(50);
  }
  return probe();
}

// The first shown window whose whole title is `title`; "" when none appears
// in time. Only shown ones: the application keeps a hidden window titled
// "Quorix" all along, which a dialog of that title must not be taken for.
std::string waitForWindow(const std::string& title, int ms = 60000) {
  std::string window;
  waitFor(
      [&] {
        std::string found = xdotool(
            {"search", "--onlyvisible", "--name", QString::fromStdString("^" + title + "$")});
        window = found.substr(0, found.find('\n'));
        return !window.empty();
      },
      ms);
  return window;
}

// The one application object of the tests that read the screen or the
// clipboard as another program sees them.
QGuiApplication& screenReader() {
  static int argc = 1;
  static char name[] = "desktop-tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* reader = new QGuiApplication(argc, argv);
  return *reader;
}

bool waitForTitle(const std::string& window, const std::string& title, int ms = 20000) {
  return waitFor([&] { return xdotool({"getwindowname", QString::fromStdString(window)}) == title; },
                 ms);
}

// Gives the window the keyboard and lets it take it before keys are sent.
void focusWindow(const std::string& window) {
  xdotool({"windowfocus", QString::fromStdString(window)});
  QThread::msleep(300);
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

// In the window of the methane Molfile: select all, open the label editor of
// the one atom and make it nitrogen, with real keys (the pointer kept off the
// atom). True once the title says the drawing is edited.
bool makeTheAtomNitrogen(const std::string& window) {
  xdotool({"mousemove", "5", "5"});
  focusWindow(window);
  keys({"ctrl+a", "Return"});
  xdotool({"type", "N"});
  keys({"Return"});
  return waitForTitle(window, "methane — Edited");
}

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

  RunningApp app(home.path(), {molfile});
  ASSERT_TRUE(app.started());

  // The Molfile named on the command line opens at start, named after its file.
  const std::string window = waitForWindow("methane");
  ASSERT_FALSE(window.empty()) << "the window never showed the Molfile";
  ASSERT_TRUE(makeTheAtomNitrogen(window))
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
  quorix::facade::Editor expected;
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
  EXPECT_EQ(app.process.state(), QProcess::Running);
}

// A crash of the whole application a second after an edit: the next start
// shows the edited drawing. The session is on the disk through the shell as
// soon as the autosave writes it, not seconds later with the web view's own
// storage.
TEST(Desktop, AKilledApplicationStartsAgainWithItsLastEdit) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test drives the window with xdotool";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString molfile = home.path() + "/methane.mol";
  writeFile(molfile, kMethane);
  const QString session = home.path() + "/data/com.quorix.desktop/Session.json";
  {
    RunningApp app(home.path(), {molfile});
    ASSERT_TRUE(app.started());
    const std::string window = waitForWindow("methane");
    ASSERT_FALSE(window.empty()) << "the window never showed the Molfile";
    ASSERT_TRUE(makeTheAtomNitrogen(window))
        << xdotool({"getwindowname", QString::fromStdString(window)});
    QThread::msleep(1000);
    ::kill(static_cast<pid_t>(app.process.processId()), SIGKILL);
    ASSERT_TRUE(app.process.waitForFinished(5000));
  }
  const std::string kept = fileText(session);
  EXPECT_NE(kept.find(R"("el":"N")"), std::string::npos) << "the edit is on the disk: " << kept;

  RunningApp again(home.path(), {});
  ASSERT_TRUE(again.started());
  EXPECT_FALSE(waitForWindow("methane — Edited").empty())
      << "the drawing did not come back; the window says "
      << xdotool({"search", "--class", "quorix", "getwindowname"});
  ::kill(static_cast<pid_t>(again.process.processId()), SIGKILL);
}

// The structure library in the desktop window: saving a structure writes
// "My Structures.json" in the per-user data folder; after a restart of the
// window the library is read back (a second save of the same structure takes
// the next name), and the previous copy keeps the first version.
TEST(Desktop, KeepsTheStructureLibraryAcrossARestart) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test drives the window with xdotool";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString molfile = home.path() + "/methane.mol";
  writeFile(molfile, kMethane);
  const QString folder = home.path() + "/data/com.quorix.desktop";
  const QString library = folder + "/My Structures.json";
  const QString previous = folder + "/My Structures (previous).json";

  // Starts the window on the Molfile and saves the drawing to the library (⌥⌘L).
  auto saveOnce = [&](const std::string& until) {
    RunningApp app(home.path(), {molfile});
    if (!app.started()) return std::string("did not start");
    std::string window = waitForWindow("methane");
    std::string found;
    if (!window.empty()) {
      xdotool({"mousemove", "5", "5"});
      xdotool({"windowfocus", QString::fromStdString(window)});
      QThread::msleep(1500);  // the library is read at start
      keys({"ctrl+alt+l"});
      waitFor([&] { return fileText(library).find(until) != std::string::npos; }, 20000);
      found = fileText(library);
    }
    return found;
  };

  std::string first = saveOnce("\"name\": \"CH4\"");
  ASSERT_NE(first.find("\"name\": \"CH4\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"format\": \"quorix-library\""), std::string::npos);

  std::string second = saveOnce("\"name\": \"CH4 2\"");
  EXPECT_NE(second.find("\"name\": \"CH4 2\""), std::string::npos) << second;
  EXPECT_NE(second.find("\"name\": \"CH4\""), std::string::npos) << "the first entry was read back";
  EXPECT_EQ(fileText(previous), first) << "the previous copy holds the library before the last write";
}

// A SMILES file named on the command line is read by the cheminformatics
// library in its worker, loaded from the window's own embedded files.
TEST(Desktop, OpensASmilesFileThroughTheChemistryWorker) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test finds the window with xdotool";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString smiles = home.path() + "/caffeine.smi";
  writeFile(smiles, "# caffeine\nCn1cnc2c1c(=O)n(C)c(=O)n2C\tcaffeine\n");
  RunningApp app(home.path(), {smiles});
  ASSERT_TRUE(app.started());
  EXPECT_FALSE(waitForWindow("caffeine").empty()) << "the SMILES file never opened";
}

// The menus show their shortcuts as text; pressed in the window, Control+N
// starts a new drawing as File ▸ New does: at once for a drawing without
// changes, after the question for an edited one (Cancel keeps it).
TEST(Desktop, ControlNStartsANewDrawing) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test drives the window with xdotool";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString molfile = home.path() + "/methane.mol";
  writeFile(molfile, kMethane);
  RunningApp app(home.path(), {molfile});
  ASSERT_TRUE(app.started());
  const std::string window = waitForWindow("methane");
  ASSERT_FALSE(window.empty()) << "the window never showed the Molfile";
  auto title = [&] { return xdotool({"getwindowname", QString::fromStdString(window)}); };

  // The opened Molfile has no changes: nothing to ask.
  xdotool({"mousemove", "5", "5"});
  focusWindow(window);
  keys({"ctrl+n"});
  ASSERT_TRUE(waitForTitle(window, "Untitled")) << title();

  // A bond drawn in the new drawing (the bond tool is chosen) is a change.
  xdotool({"mousemove", "--window", QString::fromStdString(window), "600", "400"});
  xdotool({"click", "1"});
  ASSERT_TRUE(waitForTitle(window, "Untitled — Edited")) << title();
  keys({"ctrl+n"});
  const std::string question = waitForWindow("Quorix", 20000);
  ASSERT_FALSE(question.empty()) << "no question about the unsaved changes";
  focusWindow(question);
  keys({"Escape"});
  EXPECT_TRUE(waitFor(
      [&] { return xdotool({"search", "--onlyvisible", "--name", "^Quorix$"}).empty(); }, 10000))
      << "the question stays";
  EXPECT_EQ(title(), "Untitled — Edited") << "Cancel keeps the drawing";
}

// Control+Q and Control+W, the desktop's keys for quitting and closing the
// window: on a drawing without changes the application ends at once; on an
// edited one the unsaved-changes question comes first, and Cancel keeps the
// window and the drawing.
TEST(Desktop, ControlQAndControlWQuitAndCloseAfterTheQuestion) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test drives the window with xdotool";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString molfile = home.path() + "/methane.mol";
  writeFile(molfile, kMethane);
  auto ended = [](RunningApp& app) {
    return app.process.waitForFinished(20000) && app.process.exitStatus() == QProcess::NormalExit &&
           app.process.exitCode() == 0;
  };

  {
    RunningApp app(home.path(), {molfile});
    ASSERT_TRUE(app.started());
    const std::string window = waitForWindow("methane");
    ASSERT_FALSE(window.empty()) << "the window never showed the Molfile";
    xdotool({"mousemove", "5", "5"});
    focusWindow(window);
    keys({"ctrl+q"});
    EXPECT_TRUE(ended(app)) << "Control+Q did not quit a drawing without changes";
  }

  RunningApp app(home.path(), {molfile});
  ASSERT_TRUE(app.started());
  const std::string window = waitForWindow("methane");
  ASSERT_FALSE(window.empty()) << "the window never showed the Molfile";
  auto title = [&] { return xdotool({"getwindowname", QString::fromStdString(window)}); };
  ASSERT_TRUE(makeTheAtomNitrogen(window)) << title();
  for (const char* key : {"ctrl+w", "ctrl+q"}) {
    SCOPED_TRACE(key);
    focusWindow(window);
    keys({key});
    const std::string question = waitForWindow("Quorix", 20000);
    ASSERT_FALSE(question.empty()) << "no question about the unsaved changes";
    focusWindow(question);
    keys({"Escape"});
    EXPECT_TRUE(waitFor(
        [&] {
          return xdotool({"search", "--onlyvisible", "--name", "^Quorix$"}).empty();
        },
        10000))
        << "the question stays";
    EXPECT_EQ(title(), "methane — Edited") << "Cancel keeps the drawing";
    EXPECT_EQ(app.process.state(), QProcess::Running) << "Cancel keeps the window";
  }
  // Undone, the drawing has no changes again: Control+W closes the window,
  // the application's one, and so ends it.
  focusWindow(window);
  keys({"ctrl+z"});
  ASSERT_TRUE(waitForTitle(window, "methane")) << title();
  keys({"ctrl+w"});
  EXPECT_TRUE(ended(app)) << "Control+W did not close a drawing without changes";
}

// The window's native parts in the page's theme, as the screen shows them:
// the menu bar and an open menu are dark with the dark page, and turn light
// when the page switches to its light theme (Control+Shift+L).
TEST(Desktop, TheMenusFollowThePagesTheme) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test drives the window with xdotool";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString molfile = home.path() + "/methane.mol";
  writeFile(molfile, kMethane);
  RunningApp app(home.path(), {molfile});
  ASSERT_TRUE(app.started());
  const std::string window = waitForWindow("methane");
  ASSERT_FALSE(window.empty()) << "the window never showed the Molfile";
  QGuiApplication& reader = screenReader();
  const WId id = QString::fromStdString(window).toULongLong();
  // The mean lightness of a patch of the window, in 0 to 1: a patch of the
  // menu bar left of its first title, or of the open File menu right of its
  // first item's title.
  auto lightness = [&](int x, int y) {
    reader.processEvents();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(id).toImage();
    double sum = 0;
    int count = 0;
    for (int dy = 0; dy < 8; ++dy)
      for (int dx = 0; dx < 4; ++dx, ++count) sum += shot.pixelColor(x + dx, y + dy).lightnessF();
    return sum / count;
  };
  auto openFileMenu = [&] {
    xdotool({"mousemove", "--window", QString::fromStdString(window), "72", "8", "click", "1"});
    QThread::msleep(800);
  };
  auto closeMenu = [&] {
    keys({"Escape", "Escape"});
    QThread::msleep(300);
  };
  auto page = [&] {
    xdotool({"mousemove", "--window", QString::fromStdString(window), "700", "450"});
    focusWindow(window);
  };

  // The page tells the window its theme once it shows; until then the window's own colour.
  EXPECT_TRUE(waitFor([&] { return lightness(1, 4) < 0.1; }, 10000)) << lightness(1, 4);
  openFileMenu();
  EXPECT_LT(lightness(160, 26), 0.15) << "the open menu is dark";
  closeMenu();

  page();
  keys({"ctrl+shift+l"});
  EXPECT_TRUE(waitFor([&] { return lightness(1, 4) > 0.9; }, 10000))
      << "the menu bar stays " << lightness(1, 4);
  openFileMenu();
  EXPECT_GT(lightness(160, 26), 0.9) << "the open menu stays dark";
  closeMenu();

  page();
  keys({"ctrl+shift+l"});
  EXPECT_TRUE(waitFor([&] { return lightness(1, 4) < 0.1; }, 10000)) << lightness(1, 4);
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
  writeFile(
      ethane,
      R"({"format":"quorix-document","version":1,"document":{"atoms":{"a1":{"x":0,"y":0},"a2":{"x":40,"y":0}},"bonds":{"b3":{"a":"a1","b":"a2"}},"objects":{"o4":{"type":"text","x":0,"y":60,"text":"Note"}}}})");

  RunningApp app(home.path(), {ethane});
  ASSERT_TRUE(app.started());

  const std::string window = waitForWindow("Ethane");
  ASSERT_FALSE(window.empty()) << "the window never showed the document";
  xdotool({"mousemove", "5", "5"});
  focusWindow(window);

  // Cut everything (the text box too), then paste it back: the clipboard
  // held the document, not only a Molfile of the atoms.
  keys({"ctrl+a", "ctrl+x"});
  ASSERT_TRUE(waitForTitle(window, "Ethane — Edited") || waitForTitle(window, "Ethane"));
  // The system clipboard, as another program sees it: the figure as a PDF
  // and a PNG, and the document with the text box that a Molfile would lose.
  QGuiApplication* reader = &screenReader();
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

// --- A whole update ---------------------------------------------------------------------

// Whether a process runs: one that has ended but was not collected yet (its
// parent ended before it, and nothing here collects orphans) counts as ended.
bool processRuns(qint64 pid) {
  if (pid <= 0 || kill(static_cast<pid_t>(pid), 0) != 0) return false;
  const std::string status = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
  const std::size_t end = status.rfind(')');
  return end == std::string::npos || status.compare(end + 1, 3, " Z ") != 0;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Version 0.3.1 installed as `make install-bundle` lays it out, version 0.3.2
// packed and signed by `make package-update`'s script with a throwaway key and
// offered by a loopback HTTPS feed that only this run's authority vouches for.
// The page's update self-test clicks the pill and "Restart and Update" once
// the drawing is edited and the automatic check has the download ready; the
// new copy reports what it shows.
TEST(Desktop, UpdatesItselfAndTheNewVersionShowsTheSameDrawing) {
  ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run it under xvfb-run -a";
  ASSERT_FALSE(xdotool({"version"}).empty()) << "the test drives the window with xdotool";
  int argc = 1;
  char name[] = "shell_desktop_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication events(argc, argv);  // the feed is served from this thread
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString h = home.path();
  using quorix::update::testing::runTool;
  quorix::update::testing::TestPki pki;
  ASSERT_TRUE(pki.make()) << "openssl could not make the test authority";
  quorix::update::testing::TestServer feed(pki);

  QByteArray said;
  const QString script = QUORIX_PACKAGE_SCRIPT, keyFolder = h + "/keys", installed = h + "/apps/Quorix";
  ASSERT_TRUE(runTool(script, {"bundle", QUORIX_APP_BINARY, installed, "0.3.1", keyFolder}, &said)) << said.data();
  // The installed copy carries the application's icon files beside its program.
  for (const char* icon : {"32x32.png", "128x128.png", "128x128@2x.png", "icon.icns", "icon.ico",
                           "16x16.png", "48x48.png", "256x256.png", "512x512.png", "quorix.svg"})
    EXPECT_GT(QFileInfo(installed + "/icons/" + icon).size(), 0) << icon;
  ASSERT_TRUE(runTool(script, {"bundle", QUORIX_APP_BINARY, h + "/next/Quorix", "0.3.2", keyFolder}, &said))
      << said.data();
  ASSERT_TRUE(runTool(script, {"archive", h + "/next/Quorix", h + "/out", "0.3.2", keyFolder, feed.url("/updates")},
                      &said))
      << said.data();
  feed.set("/updates/latest.json", {200, fileBytes(h + "/out/latest.json"), false, true, "application/json"});
  feed.set("/updates/quorix-0.3.2.tar.gz", {200, fileBytes(h + "/out/quorix-0.3.2.tar.gz")});
  Json feedFile = Json::object();
  Json endpoints = Json::array();
  endpoints.push(feed.url("/updates/latest.json").toStdString());
  feedFile.add("endpoints", std::move(endpoints));
  feedFile.add("certificate", pki.authorityPem.toStdString());
  writeFile(h + "/feed.json", quorix::base::stringifyJson(feedFile));
  const QString molfile = h + "/methane.mol", report = h + "/report.json";
  writeFile(molfile, kMethane);

  QProcessEnvironment env = appEnvironment(h);
  env.insert("QUORIX_UPDATE_TEST_FEED", h + "/feed.json");
  env.insert("QUORIX_SELF_TEST_REPORT", report);
  env.insert("QUORIX_SELF_TEST_SCENARIO", "update");
  QProcess app;
  app.setProcessEnvironment(env);
  // The new copy inherits the error output: the test's own, which outlives the old copy.
  app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  app.start(installed + "/quorix", {molfile});
  ASSERT_TRUE(app.waitForStarted(10000));
  qint64 newPid = 0;
  struct Stop {
    QProcess& app;
    qint64& newPid;
    ~Stop() {
      if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished(5000);
      }
      if (processRuns(newPid)) kill(static_cast<pid_t>(newPid), SIGKILL);
    }
  } stop{app, newPid};

  // The drawing: the one carbon of the Molfile becomes nitrogen, not saved.
  const std::string window = waitForWindow("methane");
  ASSERT_FALSE(window.empty()) << "the window never showed the Molfile";
  ASSERT_TRUE(makeTheAtomNitrogen(window))
      << xdotool({"getwindowname", QString::fromStdString(window)});

  // The old copy checks, downloads, verifies, installs and ends; the new one reports.
  ASSERT_TRUE(waitFor([&] { return app.state() == QProcess::NotRunning; }, 90000))
      << "the old copy did not end";
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_EQ(feed.hits("/updates/quorix-0.3.2.tar.gz"), 1);
  ASSERT_TRUE(waitFor([&] { return QFile::exists(report); }, 60000)) << "the new copy never reported";
  std::optional<Json> found;
  waitFor([&] { return (found = quorix::base::parseJson(fileText(report))).has_value(); }, 5000);
  ASSERT_TRUE(found.has_value()) << fileText(report);
  const Json* page = found->find("page");
  ASSERT_NE(page, nullptr);
  newPid = static_cast<qint64>(found->find("pid")->asNumber());
  EXPECT_NE(newPid, app.processId());
  EXPECT_EQ(text(*found, "page", "role"), R"("new")") << fileText(report);
  EXPECT_EQ(text(*found, "page", "version"), R"("0.3.2")");
  EXPECT_EQ(text(*found, "page", "notice"), R"("Quorix is now on version 0.3.2.")");
  EXPECT_EQ(text(*found, "page", "tone"), R"("info")");
  EXPECT_EQ(text(*found, "page", "title"), R"("methane — Edited")");
  EXPECT_EQ(text(*found, "page", "edited"), "true");
  quorix::facade::Editor expected;
  ASSERT_EQ(expected.openFile("methane.mol", kMethane, molfile.toStdString(), false), "");
  ASSERT_EQ(expected.runCommand("edit.selectAll"), "");
  expected.editAtomLabel("a1");
  expected.commitEditingText("N");
  EXPECT_EQ(text(*found, "page", "document"), quorix::base::quoteJson(expected.settledDocumentText()));
  EXPECT_TRUE(waitFor([&] { return !processRuns(newPid); }, 20000)) << "the new copy did not quit";

  // The folder now holds version 0.3.2, and nothing of the swap is left beside it.
  EXPECT_NE(fileText(installed + "/bundle-info.json").find(R"("version":"0.3.2")"), std::string::npos);
  EXPECT_EQ(QDir(h + "/apps").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Quorix"});
}
