/*
 * Holds the state that the bridge commands, the window and the menu work on together, and routes
 * documents from outside into it. Documents named at the start or handed over by a later start go
 * into the inbox, while dropped files are granted and announced to the page directly. The data
 * folder is read through callbacks, so the host can be built before configure supplies it;
 * claimInstance reads it at once and needs configure first. bindWindow has to come before setup,
 * which answers a problem when there is no window.
 */
#include "app/desktop_host.h"

#include <QApplication>
#include <QMenuBar>
#include <QStandardPaths>

#include <cstdio>

#include "figure/figure_commands.h"
#include "figure/pdf_renderer.h"
#include "files/file_commands.h"
#include "services/qt_dialogs.h"
#include "services/service_commands.h"

namespace quorix::shell {

QString dataFolder(const config::Identity& identity) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
         QString::fromStdString(identity.identifier);
}

namespace {

std::shared_ptr<services::DialogService> qtDialogs(WindowLink& window) {
  return std::make_shared<services::QtDialogs>([&window]() -> QWidget* { return window.window(); });
}

}  // namespace

// Members are initialised in the order of the header, not of this list, so dialogs_ is made while
// window_ does not exist yet: qtDialogs may only keep the reference and read it when a parent is
// asked for. The inbox and the close gate are handed members that the header therefore declares
// above them.
DesktopHost::DesktopHost(open::PendingOpen& pending,
                         std::shared_ptr<services::DialogService> dialogs)
    : dialogs_(dialogs ? std::move(dialogs) : qtDialogs(window_)),
      tracked_(*dialogs_, activity_),
      grants_([this]() -> std::optional<std::string> {
        // Without this test an unknown folder would give "/Granted Files.json", a path in the root
        // of the file system.
        if (dataFolder_.empty()) return std::nullopt;
        return dataFolder_ + "/Granted Files.json";
      }),
      inbox_(pending, grants_, events_),
      closeGate_(std::make_unique<services::CloseGate>(events_, tracked_, activity_, window_)),
      session_([this] { return dataFolderOrProblem(); }) {}

DesktopHost::~DesktopHost() {
  if (drops_ && qApp) qApp->removeEventFilter(drops_.get());
}

void DesktopHost::configure(const config::Identity& identity, const std::string& dataFolder) {
  identity_ = identity;
  dataFolder_ = dataFolder;
}

files::DataFolder DesktopHost::dataFolderOrProblem() const {
  if (dataFolder_.empty()) return files::DataFolder{std::nullopt, "the home folder is unknown"};
  return files::DataFolder{dataFolder_, {}};
}

std::vector<bridge::Command> DesktopHost::commands() {
  std::vector<bridge::Command> rows =
      files::fileCommands({grants_, [this] { return dataFolderOrProblem(); }});
  for (bridge::Command& row : session_.commands()) rows.push_back(std::move(row));
  for (bridge::Command& row :
       services::serviceCommands({tracked_, grants_, window_, *closeGate_, folders_}))
    rows.push_back(std::move(row));
  for (bridge::Command& row : figure::figureCommands()) rows.push_back(std::move(row));
  rows.push_back(inbox_.takeCommand());
  rows.push_back(inbox_.takeProblemsCommand());
  return rows;
}

void DesktopHost::bindWindow(AppWindow& window, bridge::BridgeObject& bridge, bool dropsEnabled) {
  window_.bind(&window);
  events_.bind(&bridge);
  window.closeGate = [this] { return closeGate_->allowClose(); };
  // The last session written before the application quits reaches the disk
  // while the application still exists to answer it.
  if (qApp)
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [this] { session_.finish(); });
  if (dropsEnabled && qApp) {
    drops_ = std::make_unique<services::FileDropFilter>(
        &window, [this](std::vector<std::string> paths) { droppedFiles(std::move(paths)); });
    qApp->installEventFilter(drops_.get());
  }
}

// The grant comes first for two reasons: the page may ask for a file as soon as the event arrives,
// and the loop below moves the texts out of paths.
void DesktopHost::droppedFiles(std::vector<std::string> paths) {
  grants_.grant(paths);
  base::Json list = base::Json::array();
  for (std::string& path : paths) list.push(std::move(path));
  events_.send("file-drop", list);
}

// Each round first tries to hand over and then to listen. When two starts both find nobody
// running, one gets the socket; the other sees AnotherAnswers, drops its server and in the next
// round gets Taken, so it ends with code 0. After three rounds without a result the start goes on
// without a server.
std::optional<int> DesktopHost::claimInstance(const open::HandedDocuments& documents) {
  const QString socket = open::instanceSocketPath(QString::fromStdString(dataFolder_));
  // The receiving program may have another working directory, so relative paths are resolved here.
  const open::HandedDocuments absolute{open::absolutePaths(documents.paths), documents.problems};
  for (int attempt = 0; attempt < 3; ++attempt) {
    switch (open::handOffDocuments(socket, absolute)) {
      case open::HandOff::Taken:
        return 0;
      case open::HandOff::NoAnswer:
        std::fprintf(stderr, "Quorix: another Quorix is running but did not answer.\n");
        return 1;
      case open::HandOff::NoneRunning:
        break;
    }
    instance_ = std::make_unique<open::InstanceServer>([this](open::HandedDocuments handed) {
      inbox_.receive(handed);
      window_.raise();
    });
    std::string problem;
    switch (instance_->listen(socket, &problem)) {
      case open::InstanceServer::Listen::Listening:
        return std::nullopt;
      case open::InstanceServer::Listen::AnotherAnswers:
        instance_.reset();  // started at the same moment: hand over to it
        break;
      case open::InstanceServer::Listen::Failed:
        // Running without the hand-over is better than not running.
        instance_.reset();
        std::fprintf(stderr, "Quorix: later starts cannot hand their files over: %s\n",
                     problem.c_str());
        return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> DesktopHost::setup(const open::HandedDocuments& documents) {
  AppWindow* window = window_.window();
  if (!window) return std::string("the window is missing");
  MenuActions actions;
  actions.command = [this](const std::string& id) { forwardMenuEvent(events_, id); };
  actions.standard = [this](StandardItem item) {
    runStandardItem(item, window_, [this] { showAbout(); });
  };
  window->setMenuBar(buildMenuBar(actions, window));
  // The label faces of figures, known to Qt before any figure is drawn off this thread.
  figure::registerFigureFonts();
  inbox_.queueAtStart(documents);
  return std::nullopt;
}

// Goes through tracked_, which shares activity_ with the close gate, instead of through dialogs_
// directly.
void DesktopHost::showAbout() {
  services::MessageRequest about;
  about.title = "About " + identity_.productName;
  about.message = identity_.productName + "\nVersion " + identity_.version +
                  "\n\nA structure editor for chemists.";
  about.buttons = {"OK"};
  tracked_.showMessage(about, [](std::size_t) {});
}

}  // namespace quorix::shell
