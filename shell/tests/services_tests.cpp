/*
 * Runs the dialog, window, clipboard and close commands the way the page does, through a
 * dispatcher holding the application's own permissions, and compares the JSON that comes back.
 * ServiceFixture joins the commands to scripted dialogs, a recording window and a CloseGate, with
 * one DialogActivity shared between the dialogs and the gate. Its call returns the immediate
 * answer, while ask goes on to a dialog's completion. The Qt file dialogs, the clipboard and the
 * file drop filter are tested on real Qt objects, so they need a running QApplication.
 */
#include "services/service_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include "app/startup.h"
#include "app_config.h"
#include "base/json.h"
#include "file_test_support.h"
#include "services/close_gate.h"
#include "services/file_drop.h"
#include "services/qt_dialogs.h"
#include "shell_doubles.h"

namespace quorix::services {
namespace {

using base::Json;
using testing_support::ScriptedDialogs;

using testing_support::RecordedEvents;
using testing_support::RecordingWindow;

// The service commands over a scripted dialog service, granted as the
// application's configuration grants them.
struct ServiceFixture {
  // Members are built from top to bottom, and later ones are given earlier ones: dialogs takes
  // scripted and activity, gate takes events, dialogs, activity and window, and documents takes
  // its path from home. Keep this order when adding a member.
  ScriptedDialogs scripted;
  DialogActivity activity;
  TrackedDialogs dialogs{scripted, activity};
  files::PathGrants grants;
  RecordedEvents events;
  RecordingWindow window;
  CloseGate gate{events, dialogs, activity, window, 1};
  // The user's documents folder is one of the test's own.
  testing_support::TempFolder home;
  std::string documents = home.path("Documents");
  // The function reads documents at the time it is called, not when the fixture is built.
  DialogFolders folders{[this] { return documents; }};
  // The function given to the dispatcher drops any work handed to it, so the commands tested here
  // have to answer without it.
  bridge::Dispatcher dispatcher{[](std::function<void()>) {}};
  std::vector<std::pair<std::uint64_t, std::string>> completions;

  ServiceFixture() {
    std::filesystem::create_directories(documents);
    // The window and the gate refer to each other. The gate gets the window when it is built, so
    // the way back can be set only here, and window.close() needs it to consult the gate.
    window.gate = &gate;
    dispatcher.add(serviceCommands({dialogs, grants, window, gate, folders}));
    dispatcher.grant(shell::grantedPermissions(config::buildAppConfig({})));
  }

  // The JSON the page receives at once, then (for dialogs) its completion.
  std::string call(const char* name, Json::Object args = {}) {
    // A command answers in one of two ways: at once through the return value, or with a pending id
    // now and the outcome later through this callback. No value at all means that no command took
    // the name.
    std::optional<bridge::Answer> answer = dispatcher.dispatch(
        name, base::stringifyJson(Json(std::move(args))),
        [this](std::uint64_t id, bridge::Outcome outcome) {
          completions.emplace_back(id, base::stringifyJson(bridge::outcomeJson(outcome)));
        });
    return answer ? base::stringifyJson(answer->toJson()) : "not handled";
  }
  // The answer of a dialog command that the scripted dialogs answer at once.
  std::string ask(const char* name, Json::Object args = {}) {
    std::string first = call(name, std::move(args));
    // A refusal or a plain result comes back directly and never reaches completions. Only a
    // pending answer is followed up, and as the scripted dialogs answer at once unless held, its
    // completion is already the last one in the list.
    if (first.find("pending") == std::string::npos) return first;
    return completions.empty() ? "no answer" : completions.back().second;
  }
};

Json filtersJson() {
  return Json(Json::Array{
      Json(Json::Object{{"name", "Structures and figures"},
                        {"extensions", Json(Json::Array{"quorix", "mol", "sdf"})}}),
      Json(Json::Object{{"name", "SMILES"}, {"extensions", Json(Json::Array{"smi", "smiles"})}})});
}

TEST(OpenDialog, AnswersTheChosenPathAndGrantsIt) {
  ServiceFixture f;
  // One entry is used up per dialog: the first request gets the path, the second gets nullopt,
  // which stands for the user cancelling.
  f.scripted.paths = {"/home/x/Ring.quorix", std::nullopt};
  EXPECT_EQ(f.ask("open_dialog", {{"filters", filtersJson()}}),
            R"({"ok":true,"value":"/home/x/Ring.quorix"})");
  ASSERT_EQ(f.scripted.opened.size(), 1u);
  const OpenDialogRequest& request = f.scripted.opened[0];
  // No title was passed, so the application's name is used. The second request below passes one
  // and gets it unchanged.
  EXPECT_EQ(request.title, "Quorix");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].name, "Structures and figures");
  EXPECT_EQ(request.filters[0].extensions, (std::vector<std::string>{"quorix", "mol", "sdf"}));
  EXPECT_EQ(request.filters[1].extensions, (std::vector<std::string>{"smi", "smiles"}));
  EXPECT_TRUE(f.grants.allows("/home/x/Ring.quorix"));

  EXPECT_EQ(f.ask("open_dialog", {{"title", "Open a structure"}}), R"({"ok":true,"value":null})")
      << "a cancelled dialog answers null";
  EXPECT_EQ(f.scripted.opened[1].title, "Open a structure");
  EXPECT_TRUE(f.scripted.opened[1].filters.empty());
}

TEST(SaveDialog, StartsWithTheSuggestedNameAndGrantsTheAnswer) {
  ServiceFixture f;
  f.scripted.paths = {"/home/x/Ring.quorix"};
  EXPECT_EQ(
      f.ask("save_dialog",
            {{"defaultPath", "Ring.quorix"},
             {"filters",
              Json(Json::Array{Json(Json::Object{{"name", "Quorix Document"},
                                                 {"extensions", Json(Json::Array{"quorix"})}})})}}),
      R"({"ok":true,"value":"/home/x/Ring.quorix"})");
  ASSERT_EQ(f.scripted.saved.size(), 1u);
  EXPECT_EQ(f.scripted.saved[0].defaultPath, f.documents + "/Ring.quorix")
      << "the suggested name in the user's documents folder";
  EXPECT_EQ(f.scripted.saved[0].filters[0].name, "Quorix Document");
  // Choosing the path is what grants it. The test never creates the file, as a save usually names
  // one that doesn't exist yet.
  EXPECT_TRUE(f.grants.allows("/home/x/Ring.quorix"));
  EXPECT_FALSE(f.grants.allows("/home/x/Other.quorix"));
}

// Where the dialogs start: never in the process's working folder.
TEST(DialogFolders, StartBesideTheDrawingElseWhereTheUserLastChoseElseInDocuments) {
  ServiceFixture f;
  const std::string work = f.home.path("work"), other = f.home.path("other");
  std::filesystem::create_directories(work);
  std::filesystem::create_directories(other);
  // Both helpers return where the dialog started, not what was chosen in it. That is taken from
  // the last recorded request, so they work whether the dialog is answered or cancelled.
  auto open = [&](Json::Object args) {
    f.ask("open_dialog", std::move(args));
    return f.scripted.opened.back().folder;
  };
  auto save = [&](const std::string& defaultPath) {
    f.ask("save_dialog", {{"defaultPath", defaultPath}});
    return f.scripted.saved.back().defaultPath;
  };

  // Nothing chosen yet and a drawing without a file: the documents folder.
  EXPECT_EQ(open({}), f.documents);
  EXPECT_EQ(save("Ring.quorix"), f.documents + "/Ring.quorix");
  // The drawing's file: its folder, with the name offered.
  EXPECT_EQ(open({{"defaultPath", work + "/Ring.quorix"}}), work);
  EXPECT_EQ(save(work + "/Ring.png"), work + "/Ring.png");
  // A folder that is gone counts as none; a relative path would be the working folder's.
  EXPECT_EQ(open({{"defaultPath", f.home.path("gone/Ring.quorix")}}), f.documents);
  EXPECT_EQ(save(f.home.path("gone/Ring.quorix")), f.documents + "/Ring.quorix");
  // Only the file name survives from a relative path: work/Ring.quorix becomes Ring.quorix in the
  // documents folder, although a folder called work exists in the test's home.
  EXPECT_EQ(save("work/Ring.quorix"), f.documents + "/Ring.quorix");

  // A file chosen in a dialog (open or save): its folder is the one last used.
  f.scripted.paths = {other + "/Caffeine.mol"};
  open({});
  EXPECT_EQ(open({}), other);
  EXPECT_EQ(save("Ring.quorix"), other + "/Ring.quorix");
  EXPECT_EQ(open({{"defaultPath", work + "/Ring.quorix"}}), work) << "the drawing's folder first";
  // The save dialog now moves the folder last used from "other" to "work", which the open dialog
  // then starts in. Both dialogs share one memory.
  f.scripted.paths = {work + "/Ring.svg"};
  save("Ring.svg");
  EXPECT_EQ(open({}), work);
  // A cancelled dialog changes nothing.
  EXPECT_EQ(open({}), work);

  // Without a documents folder (and with the last one gone): the home folder.
  std::filesystem::remove_all(work);
  // With the last used folder and the documents folder both removed, each earlier choice fails the
  // check that the folder exists, and the home folder is what remains.
  std::filesystem::remove_all(f.documents);
  EXPECT_EQ(open({}), QDir::homePath().toStdString());
}

// The Qt dialogs open in the folder asked for, the save dialog with the name offered.
TEST(QtFileDialogs, OpenInTheFolderAsked) {
  testing_support::TempFolder home;
  const std::string folder = home.path("work");
  std::filesystem::create_directories(folder);
  // The function supplies the parent widget for the dialogs. Here there is none, so they stand
  // alone.
  QtDialogs dialogs([]() -> QWidget* { return nullptr; });
  // Looks for the dialog among the widgets on screen, because the service doesn't hand it out. The
  // visibility check matters for the second search: the rejected open dialog is hidden but may
  // still exist.
  auto shownDialog = []() -> QFileDialog* {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
        return dialog;
    return nullptr;
  };

  bool answered = false;
  std::optional<std::string> chosen;
  auto answer = [&](std::optional<std::string> path) {
    answered = true;
    chosen = std::move(path);
  };
  // The call returns while the dialog is still showing, and the answer arrives through the
  // callback. That is why the test can find the dialog and act on it in the lines below.
  dialogs.chooseFileToOpen({"Quorix", {}, folder}, answer);
  QFileDialog* open = shownDialog();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->directory().absolutePath().toStdString(), folder);
  // Rejecting is what the Cancel button does. The callback still has to run, with no path, or the
  // page would wait for its answer forever.
  open->reject();
  EXPECT_TRUE(answered);
  EXPECT_EQ(chosen, std::nullopt);

  // Reset so that the check after the save dialog can't pass on the open dialog's answer.
  answered = false;
  // The two requests order their fields differently: the open request has the filters second and
  // the folder last, the save request has the full default path second and the filters last.
  dialogs.chooseFileToSave({"Quorix", folder + "/Ring.quorix", {}}, answer);
  QFileDialog* save = shownDialog();
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->directory().absolutePath().toStdString(), folder);
  EXPECT_EQ(save->selectedFiles(), QStringList{QString::fromStdString(folder + "/Ring.quorix")});
  // QFileDialog declares accept as protected, so it is called by name through the meta-object. No
  // file Ring.quorix exists in the folder, so there is nothing to confirm replacing.
  QMetaObject::invokeMethod(save, "accept");
  EXPECT_TRUE(answered);
  EXPECT_EQ(chosen, folder + "/Ring.quorix");
  // Lets events that the dialogs left in the queue run while the service and the temporary folder
  // still exist.
  QApplication::processEvents();
}

TEST(DialogCommands, AnswerWhenTheUserDoesUnderTheirRequestId) {
  ServiceFixture f;
  // While held, the dialogs stay unanswered, so two requests can be open together. They get the
  // ids 1 and 2, and each release answers one of them, the oldest first.
  f.scripted.hold = true;
  f.scripted.paths = {"/a.mol"};
  EXPECT_EQ(f.call("open_dialog"), R"({"pending":1})");
  EXPECT_EQ(f.call("message_dialog", {{"message", "Hello"}}), R"({"pending":2})");
  EXPECT_TRUE(f.completions.empty());
  f.scripted.release();
  f.scripted.release();
  EXPECT_EQ(f.completions,
            (std::vector<std::pair<std::uint64_t, std::string>>{
                {1, R"({"ok":true,"value":"/a.mol"})"}, {2, R"({"ok":true,"value":null})"}}));
}

TEST(MessageDialogs, ShowTheTextsAndButtonsAsked) {
  // Each row gives the command's arguments, the index of the button pressed, the JSON value the
  // page gets and the request the dialog service must have seen. Pressing 1 answers false in a
  // confirm dialog but "discard" in the unsaved changes dialog, so the meaning of the index
  // belongs to the command. A kind of null counts as left out and gives Info.
  struct Case {
    const char* name;
    const char* command;
    Json::Object args;
    std::size_t pressed;
    const char* answer;
    MessageRequest shown;
  } cases[] = {
      {"message",
       "message_dialog",
       {{"message", "Saved."}},
       0,
       "null",
       {"Quorix", "Saved.", MessageKind::Info, {"OK"}, 0, 0}},
      {"error message",
       "message_dialog",
       {{"message", "Broken."}, {"title", "Problem"}, {"kind", "error"}},
       0,
       "null",
       {"Problem", "Broken.", MessageKind::Error, {"OK"}, 0, 0}},
      {"confirm",
       "confirm_dialog",
       {{"message", "Replace it?"}, {"kind", "warning"}},
       0,
       "true",
       {"Quorix", "Replace it?", MessageKind::Warning, {"OK", "Cancel"}, 0, 1}},
      {"confirm refused",
       "confirm_dialog",
       {{"message", "Start a new collection?"},
        {"okLabel", "Start Over"},
        {"cancelLabel", "Keep"},
        {"kind", nullptr}},
       1,
       "false",
       {"Quorix", "Start a new collection?", MessageKind::Info, {"Start Over", "Keep"}, 0, 1}},
      {"unsaved: Save",
       "unsaved_changes_dialog",
       {{"name", "Benzene"}},
       0,
       R"("save")",
       unsavedChangesQuestion("Benzene")},
      {"unsaved: Don’t Save",
       "unsaved_changes_dialog",
       {{"name", "Benzene"}},
       1,
       R"("discard")",
       unsavedChangesQuestion("Benzene")},
      {"unsaved: Cancel",
       "unsaved_changes_dialog",
       {{"name", "Benzene"}},
       2,
       R"("cancel")",
       unsavedChangesQuestion("Benzene")},
  };
  for (const Case& c : cases) {
    // A new fixture for each row keeps the recorded messages apart, so exactly one is expected and
    // it is at index 0.
    ServiceFixture f;
    f.scripted.buttons = {c.pressed};
    EXPECT_EQ(f.ask(c.command, c.args), std::string(R"({"ok":true,"value":)") + c.answer + "}")
        << c.name;
    ASSERT_EQ(f.scripted.messages.size(), 1u) << c.name;
    const MessageRequest& shown = f.scripted.messages[0];
    EXPECT_EQ(shown.title, c.shown.title) << c.name;
    EXPECT_EQ(shown.message, c.shown.message) << c.name;
    EXPECT_EQ(shown.kind, c.shown.kind) << c.name;
    EXPECT_EQ(shown.buttons, c.shown.buttons) << c.name;
    EXPECT_EQ(shown.defaultButton, c.shown.defaultButton) << c.name;
    EXPECT_EQ(shown.cancelButton, c.shown.cancelButton) << c.name;
  }
}

TEST(MessageDialogs, TheUnsavedChangesQuestionReadsExactly) {
  MessageRequest question = unsavedChangesQuestion("Benzene");
  EXPECT_EQ(question.title, "Quorix");
  EXPECT_EQ(question.kind, MessageKind::Warning);
  EXPECT_EQ(question.message,
            "Do you want to save the changes you made to “Benzene”?\n\n"
            "Your changes will be lost if you don’t save them.");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Save", "Don’t Save", "Cancel"}));
  // Looks the button up through the index instead of comparing numbers, so reordering the buttons
  // without moving cancelButton fails here.
  EXPECT_EQ(question.buttons[question.cancelButton], "Cancel");
}

TEST(DialogCommands, RefuseMalformedArgumentsBeforeShowingAnything) {
  // The rows cover a filter that isn't an object, a wildcard extension, a wrong type, an unknown
  // word, a missing argument and a number in place of text. Each error names both the argument and
  // the command.
  struct Case {
    const char* command;
    Json::Object args;
    const char* error;
  } cases[] = {
      {"open_dialog",
       {{"filters", Json(Json::Array{"quorix"})}},
       "Invalid argument “filters” for the command “open_dialog”: each filter is {name, "
       "extensions}."},
      {"save_dialog",
       {{"filters", Json(Json::Array{Json(
                        Json::Object{{"name", "Any"}, {"extensions", Json(Json::Array{"*"})}})})}},
       "Invalid argument “filters” for the command “save_dialog”: an extension is letters and "
       "digits without the dot."},
      {"open_dialog",
       {{"filters", "quorix"}},
       "Invalid argument “filters” for the command “open_dialog”: expected an array, found text."},
      {"message_dialog",
       {{"message", "x"}, {"kind", "loud"}},
       "Invalid argument “kind” for the command “message_dialog”: expected \"info\", \"warning\" "
       "or "
       "\"error\"."},
      {"confirm_dialog",
       {},
       "Invalid argument “message” for the command “confirm_dialog”: it is missing."},
      {"unsaved_changes_dialog",
       {{"name", 3}},
       "Invalid argument “name” for the command “unsaved_changes_dialog”: expected text, found a "
       "number."},
  };
  for (const Case& c : cases) {
    ServiceFixture f;
    // The expected text goes through quoteJson because some messages contain double quotes, which
    // are escaped in the JSON answer.
    EXPECT_EQ(f.ask(c.command, c.args), R"({"ok":false,"error":)" + base::quoteJson(c.error) + "}")
        << c.command;
    EXPECT_TRUE(f.scripted.opened.empty() && f.scripted.saved.empty() &&
                f.scripted.messages.empty())
        << c.command;
  }
}

TEST(ServiceCommands, EachNeedsItsCapabilityEntry) {
  const std::set<std::string> granted = shell::grantedPermissions(config::buildAppConfig({}));
  ServiceFixture f;
  std::map<std::string, std::string> needs;
  // Builds the command list afresh, just to read each row's name and permission. Nothing is run
  // from it.
  for (const bridge::Command& row :
       serviceCommands({f.dialogs, f.grants, f.window, f.gate, f.folders})) {
    needs[row.name] = row.permission;
    EXPECT_TRUE(granted.count(row.permission)) << row.name << " needs " << row.permission;
  }
  // The whole map is compared, so a command that is added, renamed or given another permission
  // fails until its row here is changed too. Several commands may share a permission, as the
  // message, confirm and unsaved changes dialogs do.
  EXPECT_EQ(needs, (std::map<std::string, std::string>{
                       {"open_dialog", "plugin:dialog|open"},
                       {"save_dialog", "plugin:dialog|save"},
                       {"message_dialog", "plugin:dialog|message"},
                       {"confirm_dialog", "plugin:dialog|message"},
                       {"unsaved_changes_dialog", "plugin:dialog|message"},
                       {"set_window_title", "plugin:window|set_title"},
                       {"set_window_theme", "plugin:window|theme"},
                       {"watch_close_requests", "plugin:event|listen"},
                       {"answer_close_request", "plugin:window|destroy"},
                       {"read_clipboard_text", "plugin:clipboard-manager|read_text"},
                       {"write_clipboard_text", "plugin:clipboard-manager|write_text"}}));

  // A configuration without the dialog group: refused before anything shows.
  config::AppConfig narrow = config::buildAppConfig({});
  // rfind with position 0 can match only at the start, so it tests for the prefix. This removes
  // the open, save and message permissions and leaves the others.
  std::erase_if(narrow.capability.permissions,
                [](const std::string& p) { return p.rfind("plugin:dialog|", 0) == 0; });
  // The new set takes the place of the one granted in the fixture and isn't added to it, otherwise
  // open_dialog would still be allowed. The title command shows that the rest keeps working.
  f.dispatcher.grant(shell::grantedPermissions(narrow));
  EXPECT_EQ(f.call("open_dialog"),
            R"({"ok":false,"error":"The command “open_dialog” is not allowed in this window."})");
  EXPECT_TRUE(f.scripted.opened.empty());
  EXPECT_EQ(f.call("set_window_title", {{"title", "Ring"}}), R"({"ok":true,"value":null})");

  // Granted to another window only: nothing is granted to the page's.
  config::AppConfig elsewhere = config::buildAppConfig({});
  // The permissions stay complete and only the window list changes, which shows that a permission
  // counts only together with the page's window.
  elsewhere.capability.windows = {"other"};
  EXPECT_TRUE(shell::grantedPermissions(elsewhere).empty());
}

TEST(WindowTitle, IsSetAsGiven) {
  ServiceFixture f;
  EXPECT_EQ(f.call("set_window_title", {{"title", "Benzene — Edited"}}),
            R"({"ok":true,"value":null})");
  // The whole log is compared, so the title has to be set once, with its dash intact, and nothing
  // else may happen to the window.
  EXPECT_EQ(f.window.log, std::vector<std::string>{"title Benzene — Edited"});
}

// The page says which theme it shows; anything but its two themes is refused
// before the window changes.
TEST(WindowTheme, IsTheOnePageThemeNamed) {
  struct Case {
    const char* name;
    Json::Object args;
    bool ok;
    std::vector<std::string> log;
  };
  // The names are matched exactly, so "Dark" is refused like an empty name. A refused row expects
  // an empty log.
  const Case cases[] = {
      {"dark", {{"theme", "dark"}}, true, {"theme dark"}},
      {"light", {{"theme", "light"}}, true, {"theme light"}},
      {"a name in capitals", {{"theme", "Dark"}}, false, {}},
      {"an empty name", {{"theme", ""}}, false, {}},
      {"no theme", {}, false, {}},
      {"a number", {{"theme", 1.0}}, false, {}},
  };
  for (const Case& c : cases) {
    ServiceFixture f;
    const std::string answer = f.call("set_window_theme", c.args);
    if (c.ok) {
      EXPECT_EQ(answer, R"({"ok":true,"value":null})") << c.name;
    } else {
      // Only the start of a refusal is compared, as the reason differs between a wrong word, a
      // missing argument and a wrong type.
      EXPECT_EQ(answer.rfind(R"({"ok":false,"error":)", 0), 0u) << c.name << ": " << answer;
      EXPECT_NE(answer.find("theme"), std::string::npos) << c.name << ": " << answer;
    }
    EXPECT_EQ(f.window.log, c.log) << c.name;
  }
}

TEST(ClipboardText, IsWrittenAndReadBack) {
  ServiceFixture f;
  // The clipboard belongs to the whole process, so text left by something else would spoil the
  // first read. An empty clipboard answers empty text, not null.
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(f.call("read_clipboard_text"), R"({"ok":true,"value":""})");
  EXPECT_EQ(f.call("write_clipboard_text", {{"text", "c1ccccc1 benzène"}}),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "c1ccccc1 benzène");
  // Set through Qt and not through the command, so the next read has to come from the clipboard
  // itself and can't be a remembered copy of what was written.
  QGuiApplication::clipboard()->setText("CCO");
  EXPECT_EQ(f.call("read_clipboard_text"), R"({"ok":true,"value":"CCO"})");
}

// --- closing the window --------------------------------------------------------------

TEST(CloseGate, ClosesAtOnceWhileThePageDoesNotWatch) {
  // Nothing has called watch_close_requests, so there is nobody to ask: the window closes and no
  // event is sent.
  ServiceFixture f;
  f.window.close();
  EXPECT_TRUE(f.window.closed);
  EXPECT_TRUE(f.events.sent.empty());
}

TEST(CloseGate, ThePageDecides) {
  ServiceFixture f;
  // From here on a click on close only sends a request with an id. The window stays open until an
  // answer with that id says close.
  EXPECT_EQ(f.call("watch_close_requests"), R"({"ok":true,"value":null})");
  f.window.close();
  EXPECT_FALSE(f.window.closed);
  f.window.close();  // a second click while the page decides asks nothing new
  EXPECT_EQ(f.events.sent, std::vector<std::string>{R"(close-requested {"id":1})"});

  // "stay" ends request 1, so the next click is a new question and gets id 2. While request 1 was
  // still open, the second click sent nothing.
  EXPECT_EQ(f.call("answer_close_request", {{"id", 1}, {"answer", "stay"}}),
            R"({"ok":true,"value":null})");
  EXPECT_FALSE(f.window.closed);
  f.window.close();
  EXPECT_EQ(f.events.sent.back(), R"(close-requested {"id":2})");
  // Ids keep an old answer from deciding a newer question: 1 no longer matches the open request 2
  // and is ignored, though it says close.
  f.call("answer_close_request", {{"id", 1}, {"answer", "close"}});  // a stale answer
  EXPECT_FALSE(f.window.closed);
  f.call("answer_close_request", {{"id", 2}, {"answer", "close"}});
  EXPECT_TRUE(f.window.closed);
  // The page answered both times, so the shell had no reason to ask the user itself.
  EXPECT_TRUE(f.scripted.messages.empty());
}

TEST(CloseGate, AFailedHandlerKeepsTheWindowAndTheShellAsks) {
  ServiceFixture f;
  // The first question is answered with index 1 and the window stays. The second close request
  // gets id 2, fails in the same way, and index 0 then closes the window.
  f.scripted.buttons = {1, 0};  // Cancel, then Close Anyway
  f.call("watch_close_requests");
  f.window.close();
  f.call("answer_close_request", {{"id", 1}, {"answer", "failed"}});
  EXPECT_FALSE(f.window.closed);
  ASSERT_EQ(f.scripted.messages.size(), 1u);
  const MessageRequest& question = f.scripted.messages[0];
  // The text has to say that the state of the drawing is unknown, since the page failed before it
  // could tell, and that closing may lose changes.
  EXPECT_EQ(question.message,
            "Quorix couldn’t find out whether your drawing has unsaved changes.\n\n"
            "If you close the window now, changes you haven’t saved will be lost.");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Close Anyway", "Cancel"}));
  EXPECT_EQ(question.defaultButton, 1u) << "the safe answer is the default";

  f.window.close();
  f.call("answer_close_request", {{"id", 2}, {"answer", "failed"}});
  EXPECT_TRUE(f.window.closed);
}

TEST(CloseGate, APageThatDoesNotAnswerKeepsTheWindowAndTheShellAsks) {
  ServiceFixture f;
  // Index 1 is Cancel, so the window must still be open after the shell's question.
  f.scripted.buttons = {1};
  f.call("watch_close_requests");
  f.window.close();
  // The page never answers, so only the gate's own time limit can bring up the question. qWaitFor
  // keeps the event loop running meanwhile and gives up after 5000 ms, so a gate that never asks
  // fails the test and doesn't hang it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.scripted.messages.empty(); }, 5000));
  EXPECT_FALSE(f.window.closed);
  EXPECT_EQ(f.scripted.messages[0].buttons[0], "Close Anyway");
  // The late answer of the page changes nothing any more.
  f.call("answer_close_request", {{"id", 1}, {"answer", "close"}});
  EXPECT_FALSE(f.window.closed);
}

TEST(CloseGate, TheUserAnsweringAPageDialogIsNotThePageFailingToAnswer) {
  ServiceFixture f;
  // Holding the dialog keeps the page's question on screen past the time limit, like a user who
  // takes a while to decide.
  f.scripted.hold = true;
  f.call("watch_close_requests");
  f.window.close();
  f.call("unsaved_changes_dialog", {{"name", "Benzene"}});  // the page asks the user
  QTest::qWait(50);                                         // many times the page's time limit
  // The one message is the page's own question. If the gate didn't see through the shared
  // DialogActivity that a dialog is open, its fallback would be a second one.
  EXPECT_EQ(f.scripted.messages.size(), 1u) << "no fallback while the question is open";
  f.scripted.buttons = {1};
  f.scripted.release();  // "Don’t Save": the page answers at once
  f.call("answer_close_request", {{"id", 1}, {"answer", "close"}});
  EXPECT_TRUE(f.window.closed);
  EXPECT_EQ(f.scripted.messages.size(), 1u);
}

TEST(CloseGate, RefusesAnAnswerItDoesNotKnow) {
  ServiceFixture f;
  // No close request is open here, so the unknown word is refused for itself and not because the
  // id doesn't match.
  EXPECT_EQ(f.call("answer_close_request", {{"id", 1}, {"answer", "maybe"}}),
            R"({"ok":false,"error":"The answer “maybe” is not one of close, stay or failed."})");
  EXPECT_EQ(
      f.call("answer_close_request", {{"id", "1"}, {"answer", "close"}}),
      R"({"ok":false,"error":"Invalid argument “id” for the command “answer_close_request”: expected a number, found text."})");
}

// --- dropped files --------------------------------------------------------------------------

TEST(FileDrop, TakesDragsOfLocalFilesAndReportsTheirPaths) {
  // The view is a child of the window, so its events belong to the filter. "elsewhere" has no tie
  // to the window. The window owns the view and deletes it.
  QWidget window;
  QWidget* view = new QWidget(&window);
  QWidget elsewhere;
  std::vector<std::vector<std::string>> dropped;
  FileDropFilter filter(&window, [&](std::vector<std::string> paths) { dropped.push_back(paths); });

  // The data is returned as a bare pointer and the caller takes ownership. Drag events only refer
  // to their data, so the unique_ptrs below are declared before the events and outlive them.
  auto mime = [](QList<QUrl> urls, QString text = {}) {
    auto* data = new QMimeData;
    if (!urls.isEmpty()) data->setUrls(urls);
    if (!text.isEmpty()) data->setText(text);
    return data;
  };
  // The mix shows the filtering: the https address in the middle is left out, the two local files
  // keep their order, and %20 becomes a space in the path.
  std::unique_ptr<QMimeData> files(mime(
      {QUrl("file:///home/x/a.mol"), QUrl("https://x/b.mol"), QUrl("file:///home/x/c%20d.sdf")}));
  std::unique_ptr<QMimeData> text(mime({}, "CCO"));
  std::unique_ptr<QMimeData> remote(mime({QUrl("https://x/b.mol")}));

  // The events are passed to the filter directly, without a real drag. Returning true tells Qt
  // that the event is dealt with and must not go on to the widget.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(filter.eventFilter(view, &enter));
  // Qt sends a drop only to a target that accepted the drag on entering, so without this the files
  // could never be dropped.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(filter.eventFilter(view, &drop));
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0], (std::vector<std::string>{"/home/x/a.mol", "/home/x/c d.sdf"}));

  // Text, remote addresses and other windows are left to whoever else handles them.
  QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(filter.eventFilter(view, &textDrop));
  QDropEvent remoteDrop(QPointF(5, 5), Qt::CopyAction, remote.get(), Qt::LeftButton,
                        Qt::NoModifier);
  // With no local file among the addresses nothing is taken, unlike the mixed drag above, where
  // the local files were enough.
  EXPECT_FALSE(filter.eventFilter(view, &remoteDrop));
  QDropEvent otherWindow(QPointF(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton,
                         Qt::NoModifier);
  // These are the same files that were taken above, so only the widget they land on makes the
  // difference.
  EXPECT_FALSE(filter.eventFilter(&elsewhere, &otherWindow));
  // Still only the first drop: a refused event must not call the handler either, not even with an
  // empty list.
  EXPECT_EQ(dropped.size(), 1u);
}

}  // namespace
}  // namespace quorix::services
