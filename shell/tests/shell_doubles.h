#pragma once

// Test doubles of what the shell's pieces reach: the page's events, the
// window and the dialogs; and a start of the program run beside the test's
// event loop.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "bridge/events.h"
#include "services/close_gate.h"
#include "services/dialogs.h"
#include "services/window_control.h"

namespace quorix::testing_support {

/// Records the events the page would receive: "name payload-json".
struct RecordedEvents : bridge::EventSink {
  std::vector<std::string> sent;
  void send(const std::string& name, const base::Json& payload) override {
    sent.push_back(name + " " + base::stringifyJson(payload));
  }
};

/// A window that records what is done to it; with a gate, closing asks it
/// as the real window's close event does.
struct RecordingWindow : services::WindowControl {
  std::vector<std::string> log;
  services::CloseGate* gate = nullptr;
  bool closed = false;

  void setTitle(const std::string& title) override { log.push_back("title " + title); }
  void setTheme(services::Theme theme) override {
    log.push_back(theme == services::Theme::Dark ? "theme dark" : "theme light");
  }
  void raise() override { log.push_back("raise"); }
  void close() override {
    log.push_back("close");
    if (!gate || gate->allowClose()) closed = true;
  }
  void minimize() override { log.push_back("minimize"); }
  void toggleMaximized() override { log.push_back("maximize"); }
  void toggleFullScreen() override { log.push_back("full screen"); }
  void edit(services::EditAction action) override {
    log.push_back(action == services::EditAction::Cut    ? "cut"
                  : action == services::EditAction::Copy ? "copy"
                                                         : "paste");
  }
};

/// Runs `start` on a thread of its own (as a later start of the program,
/// which waits for the running one) while this thread runs the event loop
/// for the running one; answers what the start answered.
template <class Result>
Result whileServing(std::function<Result()> start) {
  std::atomic<bool> done{false};
  Result result{};
  std::thread later([&] {
    result = start();
    done = true;
  });
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  later.join();
  QCoreApplication::processEvents();
  return result;
}

struct ScriptedDialogs : services::DialogService {
  std::deque<std::optional<std::string>> paths;  // answers of the file dialogs, in order
  std::deque<std::size_t> buttons;               // answers of the messages, in order
  bool hold = false;                             // keep the dialogs open until `release`

  std::vector<services::OpenDialogRequest> opened;
  std::vector<services::SaveDialogRequest> saved;
  std::vector<services::MessageRequest> messages;
  std::deque<std::function<void()>> open;  // the held answers

  void chooseFileToOpen(const services::OpenDialogRequest& request, PathAnswer done) override {
    opened.push_back(request);
    answer([this, done] { done(nextPath()); });
  }
  void chooseFileToSave(const services::SaveDialogRequest& request, PathAnswer done) override {
    saved.push_back(request);
    answer([this, done] { done(nextPath()); });
  }
  void showMessage(const services::MessageRequest& request, ButtonAnswer done) override {
    messages.push_back(request);
    answer([this, done] {
      std::size_t button = buttons.empty() ? 0 : buttons.front();
      if (!buttons.empty()) buttons.pop_front();
      done(button);
    });
  }

  /// Answers the oldest held dialog.
  void release() {
    std::function<void()> next = std::move(open.front());
    open.pop_front();
    next();
  }

 private:
  std::optional<std::string> nextPath() {
    std::optional<std::string> path = paths.empty() ? std::nullopt : paths.front();
    if (!paths.empty()) paths.pop_front();
    return path;
  }
  void answer(std::function<void()> reply) {
    if (hold) {
      open.push_back(std::move(reply));
    } else {
      reply();
    }
  }
};

}  // namespace quorix::testing_support
