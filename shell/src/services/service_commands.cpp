/*
 * Builds the table of commands through which the page uses the shell's dialogs, window, close gate
 * and clipboard. Each row pairs a name and its arguments with a handler and a capability entry.
 * Dialog rows run as Later and answer through a reply once the user is done, while the others are
 * Sync and return their outcome directly. The handlers that need services share one ServiceHost,
 * and both file dialogs finish through grantAndReply, so a chosen path is granted and remembered
 * the same way.
 */
#include "services/service_commands.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

namespace quorix::services {

namespace {

using bridge::Arguments;
using bridge::ArgumentType;
using bridge::Command;
using bridge::Execution;
using bridge::Outcome;
using bridge::Reply;

constexpr char kDefaultTitle[] = "Quorix";

std::string titleOf(const Arguments& a) {
  return a.optionalText("title").value_or(kDefaultTitle);
}

// The accepted characters keep an extension harmless to the dialog's filter text, where patterns
// are joined by spaces inside parentheses: "png" passes, while "*.png", "a b" and the empty string
// are refused.
bool isExtension(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-' || c == '+'))
      return false;
  return true;
}

// The `filters` argument: [{name, extensions: [text]}]; the problem when it is not one.
std::optional<std::string> readFilters(const Arguments& a, std::vector<FileFilter>& out) {
  const base::Json* list = a.optionalList("filters");
  // An absent list is no problem: the filters stay empty and the file dialogs then set none.
  if (!list) return std::nullopt;
  for (const base::Json& entry : list->asArray()) {
    const base::Json* name = entry.find("name");
    const base::Json* extensions = entry.find("extensions");
    if (!name || !name->isString() || !extensions || !extensions->isArray())
      return std::string("each filter is {name, extensions}");
    FileFilter filter{name->asString(), {}};
    for (const base::Json& extension : extensions->asArray()) {
      // The first bad entry ends the reading. Filters read before it stay in the output, so a
      // caller must drop its request when a problem comes back.
      if (!extension.isString() || !isExtension(extension.asString()))
        return std::string("an extension is letters and digits without the dot");
      filter.extensions.push_back(extension.asString());
    }
    out.push_back(std::move(filter));
  }
  return std::nullopt;
}

// Keeps an absent kind apart from an unknown one: absent gives the fallback, while a text such as
// "fatal" gives an empty result that the callers turn into a failure. The match is exact, so
// "Warning" is unknown too.
std::optional<MessageKind> readKind(const Arguments& a, MessageKind fallback) {
  std::optional<std::string> kind = a.optionalText("kind");
  if (!kind) return fallback;
  if (*kind == "info") return MessageKind::Info;
  if (*kind == "warning") return MessageKind::Warning;
  if (*kind == "error") return MessageKind::Error;
  return std::nullopt;
}

Outcome badKind(const char* command) {
  return Outcome::failure(bridge::invalidArgumentMessage(
      command, "kind", "expected \"info\", \"warning\" or \"error\""));
}

// A chosen path is the user's grant, and the next dialog starts in its
// folder; the answer is the path or null.
DialogService::PathAnswer grantAndReply(std::shared_ptr<ServiceHost> host, Reply reply) {
  // Host and reply are captured by value because the dialog answers after the command's handler
  // has returned.
  return [host, reply](std::optional<std::string> path) {
    if (!path) {
      // Cancelling is a success without a value, so the page can tell it from a failure. Nothing
      // is granted and the last folder stays as it was.
      reply(Outcome::success());
      return;
    }
    // The grant comes before the reply, so a file command the page sends on receiving the path
    // finds it already granted.
    host->grants.grant({*path});
    host->folders.chose(*path);
    reply(Outcome::success(*path));
  };
}

}  // namespace

// The button order is a contract with unsaved_changes_dialog, which turns the index into a word: 0
// is save, 1 discard and 2 cancel. Changing the order here means changing its answer table as
// well. Return saves, and Escape cancels.
MessageRequest unsavedChangesQuestion(const std::string& name) {
  MessageRequest question;
  question.title = kDefaultTitle;
  question.kind = MessageKind::Warning;
  question.message = "Do you want to save the changes you made to “" + name +
                     "”?\n\nYour changes will be lost if you don’t save them.";
  question.buttons = {"Save", "Don’t Save", "Cancel"};
  question.defaultButton = 0;
  question.cancelButton = 2;
  return question;
}

std::vector<Command> serviceCommands(ServiceHost host) {
  // The handlers outlive this call, so they share a heap copy of the host. The copy holds
  // references only: the services behind them must live as long as the commands do.
  auto h = std::make_shared<ServiceHost>(host);
  // In the argument lists, those marked true are read with the optional accessors and may be left
  // out; the others are read directly.
  std::vector<Command> rows;

  // `defaultPath`: a path in the folder to start in (the drawing's file).
  rows.push_back({"open_dialog",
                  {{"title", ArgumentType::Text, true},
                   {"filters", ArgumentType::List, true},
                   {"defaultPath", ArgumentType::Text, true}},
                  Execution::Later,
                  nullptr,
                  [h](const Arguments& a, Reply reply) {
                    OpenDialogRequest request{titleOf(a), {}, {}};
                    // A problem is answered at once and ends the handler before a dialog opens, so
                    // the reply is used a single time on either path.
                    if (std::optional<std::string> problem = readFilters(a, request.filters))
                      return reply(Outcome::failure(
                          bridge::invalidArgumentMessage("open_dialog", "filters", *problem)));
                    // Without a path the empty text matches no folder, and the choice falls to the
                    // last used folder and the ones after it.
                    request.folder =
                        h->folders.openFolder(a.optionalText("defaultPath").value_or(""));
                    h->dialogs.chooseFileToOpen(request, grantAndReply(h, reply));
                  },
                  "plugin:dialog|open"});

  rows.push_back(
      {"save_dialog",
       {{"title", ArgumentType::Text, true},
        {"defaultPath", ArgumentType::Text, true},
        {"filters", ArgumentType::List, true}},
       Execution::Later,
       nullptr,
       [h](const Arguments& a, Reply reply) {
         // `defaultPath`: the name to offer, in the folder to start in when it has one.
         SaveDialogRequest request{
             titleOf(a), h->folders.savePath(a.optionalText("defaultPath").value_or("")), {}};
         // The start path is already worked out here, but that only reads folders and changes
         // nothing, so failing now leaves no trace.
         if (std::optional<std::string> problem = readFilters(a, request.filters))
           return reply(Outcome::failure(
               bridge::invalidArgumentMessage("save_dialog", "filters", *problem)));
         h->dialogs.chooseFileToSave(request, grantAndReply(h, reply));
       },
       "plugin:dialog|save"});

  rows.push_back({"message_dialog",
                  {{"message", ArgumentType::Text},
                   {"title", ArgumentType::Text, true},
                   {"kind", ArgumentType::Text, true}},
                  Execution::Later,
                  nullptr,
                  [h](const Arguments& a, Reply reply) {
                    std::optional<MessageKind> kind = readKind(a, MessageKind::Info);
                    if (!kind) return reply(badKind("message_dialog"));
                    // The single button is both default and cancel, so Return, Escape and closing
                    // the box all give index 0. The reply ignores the index, as there is nothing
                    // to choose.
                    MessageRequest request{titleOf(a), a.text("message"), *kind, {"OK"}, 0, 0};
                    h->dialogs.showMessage(request,
                                           [reply](std::size_t) { reply(Outcome::success()); });
                  },
                  "plugin:dialog|message"});

  rows.push_back({"confirm_dialog",
                  {{"message", ArgumentType::Text},
                   {"title", ArgumentType::Text, true},
                   {"kind", ArgumentType::Text, true},
                   {"okLabel", ArgumentType::Text, true},
                   {"cancelLabel", ArgumentType::Text, true}},
                  Execution::Later,
                  nullptr,
                  [h](const Arguments& a, Reply reply) {
                    std::optional<MessageKind> kind = readKind(a, MessageKind::Info);
                    if (!kind) return reply(badKind("confirm_dialog"));
                    // The accepting button is index 0 and the default, the other is index 1 and
                    // the cancel button. Escape or closing the box therefore answers false, even
                    // when the page supplies its own labels.
                    MessageRequest request{titleOf(a),
                                           a.text("message"),
                                           *kind,
                                           {a.optionalText("okLabel").value_or("OK"),
                                            a.optionalText("cancelLabel").value_or("Cancel")},
                                           0,
                                           1};
                    h->dialogs.showMessage(request, [reply](std::size_t button) {
                      reply(Outcome::success(button == 0));
                    });
                  },
                  "plugin:dialog|message"});

  rows.push_back({"unsaved_changes_dialog",
                  {{"name", ArgumentType::Text}},
                  Execution::Later,
                  nullptr,
                  [h](const Arguments& a, Reply reply) {
                    h->dialogs.showMessage(
                        unsavedChangesQuestion(a.text("name")), [reply](std::size_t button) {
                          static const char* const kAnswers[] = {"save", "discard", "cancel"};
                          // An index outside the table is read as "cancel", the answer that
                          // neither saves nor discards: 1 gives "discard", and 3 would give
                          // "cancel".
                          reply(Outcome::success(kAnswers[button < 3 ? button : 2]));
                        });
                  },
                  "plugin:dialog|message"});

  rows.push_back({"set_window_title",
                  {{"title", ArgumentType::Text}},
                  Execution::Sync,
                  [h](const Arguments& a) {
                    h->window.setTitle(a.text("title"));
                    return Outcome::success();
                  },
                  nullptr,
                  "plugin:window|set_title"});

  rows.push_back({"set_window_theme",
                  {{"theme", ArgumentType::Text}},
                  Execution::Sync,
                  [h](const Arguments& a) {
                    const std::string theme = a.text("theme");
                    // The text is checked before the conversion below, which would otherwise turn
                    // anything but "dark" into the light theme.
                    if (theme != "dark" && theme != "light")
                      return Outcome::failure(bridge::invalidArgumentMessage(
                          "set_window_theme", "theme", "expected \"dark\" or \"light\""));
                    h->window.setTheme(theme == "dark" ? Theme::Dark : Theme::Light);
                    return Outcome::success();
                  },
                  nullptr,
                  "plugin:window|theme"});

  rows.push_back({"watch_close_requests",
                  {},
                  Execution::Sync,
                  [h](const Arguments&) {
                    // From here on a close waits for the page, so the page should be ready to
                    // receive the event when it sends this. Repeating the command changes nothing.
                    h->closeGate.watch();
                    return Outcome::success();
                  },
                  nullptr,
                  "plugin:event|listen"});

  rows.push_back({"answer_close_request",
                  {{"id", ArgumentType::Number}, {"answer", ArgumentType::Text}},
                  Execution::Sync,
                  [h](const Arguments& a) {
                    // Only an unknown answer word is a failure. An answer whose id is no longer
                    // pending is ignored by the gate and still reported as success, so the page
                    // cannot read success as proof that the window will close.
                    if (std::optional<std::string> problem =
                            h->closeGate.answer(a.number("id"), a.text("answer")))
                      return Outcome::failure(*problem);
                    return Outcome::success();
                  },
                  nullptr,
                  "plugin:window|destroy"});

  rows.push_back({"read_clipboard_text",
                  {},
                  Execution::Sync,
                  [](const Arguments&) {
                    QClipboard* clipboard = QGuiApplication::clipboard();
                    // A missing clipboard reads as empty text, the same result as a clipboard
                    // without text. Writing does report it, since there the page's data would be
                    // lost unnoticed.
                    return Outcome::success(clipboard ? clipboard->text().toStdString() : "");
                  },
                  nullptr,
                  "plugin:clipboard-manager|read_text"});

  rows.push_back({"write_clipboard_text",
                  {{"text", ArgumentType::Text}},
                  Execution::Sync,
                  [](const Arguments& a) {
                    QClipboard* clipboard = QGuiApplication::clipboard();
                    if (!clipboard) return Outcome::failure("Couldn't reach the clipboard.");
                    // Text crosses as UTF-8 in both directions, which is what fromStdString and
                    // toStdString convert from and to.
                    clipboard->setText(QString::fromStdString(a.text("text")));
                    return Outcome::success();
                  },
                  nullptr,
                  "plugin:clipboard-manager|write_text"});
  return rows;
}

}  // namespace quorix::services
