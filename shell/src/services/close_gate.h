#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/events.h"
#include "services/dialogs.h"
#include "services/window_control.h"

// Closing the window while a drawing may hold unsaved changes. Once the page
// watches close requests, a close of the window is put to the page as the
// event "close-requested" {id}, and the window stays until the page answers
// "close". Closing fails closed: when the page reports that its handler
// failed, or does not answer within the time limit (which does not run while
// one of the shell's dialogs waits for the user), the window stays and the
// shell asks with its own dialog.
namespace quorix::services {

/// How long the page has to answer a close request, dialogs aside.
inline constexpr int kCloseAnswerMs = 5000;

class CloseGate : public QObject {
 public:
  CloseGate(bridge::EventSink& events, DialogService& dialogs, DialogActivity& activity,
            WindowControl& window, int answerMs = kCloseAnswerMs);

  /// The window's close event: true lets the window close now.
  bool allowClose();
  /// The page takes over close requests (`watch_close_requests`).
  void watch();
  /// The page's answer to request `id`: "close", "stay" or "failed". An
  /// answer to a request that is no longer open is ignored. Answers the
  /// message for an answer that is none of the three.
  std::optional<std::string> answer(double id, const std::string& answer);

  /// The shell's own question when the page cannot answer.
  static MessageRequest fallbackQuestion();

 private:
  void pageFailed();
  void closeNow();
  void dialogsChanged(bool open);

  bridge::EventSink& events_;
  DialogService& dialogs_;
  DialogActivity& activity_;
  WindowControl& window_;
  bool watched_ = false;
  bool approved_ = false;
  bool asking_ = false;  // the shell's own dialog is open
  std::optional<std::uint64_t> pending_;
  std::uint64_t nextId_ = 1;
  QTimer timer_;
};

}  // namespace quorix::services
