/*
 * Drives a DesktopHost through a real window, a bridge and scripted dialogs, and checks what each
 * start, menu choice or drop leaves behind. Results show up in three places: events on the bridge,
 * recorded by a QSignalSpy as a name and a JSON payload; paths in the shared PendingOpen; and
 * paths the host's grants allow. The fixture configures and binds the host first, and the tests
 * then call setup or claimInstance or send window events.
 */
#include "app/desktop_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "file_test_support.h"
#include "shell_doubles.h"

namespace quorix::shell {
namespace {

using testing_support::ScriptedDialogs;

// A host over a data folder of its own, bound to a real (offscreen) window.
struct HostFixture {
  // Members are built from top to bottom and destroyed in reverse, so pending and dialogs must
  // stay above host, whose initializer uses them.
  QTemporaryDir data;
  open::PendingOpen pending;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  DesktopHost host{pending, dialogs};
  AppWindow window;
  // Answers no command, since these tests watch only the events going out to the page.
  bridge::BridgeObject bridge{[](std::string_view, std::string_view, const bridge::Completion&) {
    return std::optional<bridge::Answer>();
  }};

  // An empty folder means the fixture's own temporary one. Passing the same folder to two fixtures
  // makes them two starts of one program.
  explicit HostFixture(const QString& folder = {}) {
    host.configure(config::buildAppConfig({}).identity,
                   (folder.isEmpty() ? data.path() : folder).toStdString());
    host.bindWindow(window, bridge, true);
  }
  // Copies the paths under the lock, so callers compare them without holding it.
  std::vector<std::string> queued() {
    std::lock_guard<std::mutex> guard(pending.lock);
    return pending.paths;
  }
};

TEST(DesktopHost, SetupInstallsTheMenuBarAndQueuesTheCommandLineWithoutAnEvent) {
  HostFixture f;
  QSignalSpy events(&f.bridge, &bridge::BridgeObject::event);
  ASSERT_EQ(f.host.setup({{"ring.mol", "/data/b.quorix"}, {}}), std::nullopt);
  ASSERT_NE(f.window.menuBar(), nullptr);
  // The loop below follows menu() on each top-level action without a null check, so every entry in
  // the bar needs a submenu.
  EXPECT_EQ(f.window.menuBar()->actions().size(), 7);
  EXPECT_EQ(f.queued(), (std::vector<std::string>{"ring.mol", "/data/b.quorix"}));
  EXPECT_TRUE(f.host.grants().allows("ring.mol"));
  EXPECT_EQ(events.count(), 0);

  // A menu command reaches the page as "menu"; About is the shell's own.
  for (QAction* top : f.window.menuBar()->actions())
    for (QAction* action : top->menu()->actions()) {
      if (action->text().startsWith("Undo")) action->trigger();
      if (action->text() == "About Quorix") action->trigger();
    }
  ASSERT_EQ(events.count(), 1);
  EXPECT_EQ(events[0][0].toString(), "menu");
  // The payload is JSON text, so a string keeps its quotes.
  EXPECT_EQ(events[0][1].toString(), R"("edit.undo")");
  ASSERT_EQ(f.dialogs->messages.size(), 1u);
  EXPECT_EQ(f.dialogs->messages[0].title, "About Quorix");
  EXPECT_EQ(f.dialogs->messages[0].message,
            "Quorix\nVersion 0.3.1\n\nA structure editor for chemists.");
}

TEST(DesktopHost, ASetupWithoutAWindowFails) {
  open::PendingOpen pending;
  DesktopHost host(pending, std::make_shared<ScriptedDialogs>());
  EXPECT_EQ(host.setup({}), "the window is missing");
}

TEST(DesktopHost, DroppedFilesAreGrantedAndReportedToThePage) {
  HostFixture f;
  QSignalSpy events(&f.bridge, &bridge::BridgeObject::event);
  auto* data = new QMimeData;
  data->setUrls({QUrl("file:///home/x/a.mol"), QUrl("file:///home/x/b.sdf")});
  // Drag and drop events don't take ownership of their mime data. This owner is declared before
  // both events and so outlives them.
  std::unique_ptr<QMimeData> owned(data);
  // As a drag arrives: the widget that accepts its entry receives the drop.
  f.window.setAcceptDrops(true);  // as the web view inside it does
  QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(3, 3), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.window, &drop);
  ASSERT_EQ(events.count(), 1);
  EXPECT_EQ(events[0][0].toString(), "file-drop");
  EXPECT_EQ(events[0][1].toString(), R"(["/home/x/a.mol","/home/x/b.sdf"])");
  EXPECT_TRUE(f.host.grants().allows("/home/x/b.sdf"));
  EXPECT_TRUE(f.queued().empty()) << "drops are the page's to open, not queued";
}

TEST(DesktopHost, ASecondStartHandsItsDocumentsOverAndEnds) {
  QTemporaryDir data;
  qunsetenv("XDG_RUNTIME_DIR");  // the socket goes in the data folder
  HostFixture running(data.path());
  // No value means carry on running; a number is the code to exit with, as the second start gets
  // below.
  ASSERT_EQ(running.host.claimInstance({}), std::nullopt) << "the first start runs";
  QSignalSpy events(&running.bridge, &bridge::BridgeObject::event);

  HostFixture second(data.path());
  std::optional<int> exitCode = testing_support::whileServing<std::optional<int>>([&] {
    return second.host.claimInstance({{"ring.mol", "/abs/b.quorix"}, {"Couldn't open “c”: …"}});
  });

  EXPECT_EQ(exitCode, 0);
  // A relative path is queued against the working directory: started in /work, "ring.mol" becomes
  // "/work/ring.mol". The absolute path stays as given.
  const std::string here = QDir::currentPath().toStdString();
  EXPECT_EQ(running.queued(), (std::vector<std::string>{here + "/ring.mol", "/abs/b.quorix"}));
  EXPECT_TRUE(running.host.grants().allows(here + "/ring.mol"));
  {
    // The braces end this lock early. Calling queued() inside them would lock the same mutex
    // twice.
    std::lock_guard<std::mutex> guard(running.pending.lock);
    EXPECT_EQ(running.pending.problems, std::vector<std::string>{"Couldn't open “c”: …"});
  }
  ASSERT_EQ(events.count(), 1);
  EXPECT_EQ(events[0][0].toString(), "open-files");
  // The event is only a notice and carries no paths; those wait in pending.
  EXPECT_EQ(events[0][1].toString(), "null");

  // Another data folder is another program.
  QTemporaryDir otherData;
  HostFixture other(otherData.path());
  EXPECT_EQ(other.host.claimInstance({}), std::nullopt);
}

}  // namespace
}  // namespace quorix::shell
