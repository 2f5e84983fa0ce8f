/*
 * Puts a watched window close to the page as a numbered request and keeps the window open until it
 * is settled. allowClose opens the request; the page's answer, the timer or the shell's own
 * question then moves it on. The pending id and the asking flag keep two decisions from
 * overlapping, and approval is what lets the final close through.
 */
#include "services/close_gate.h"

namespace quorix::services {

CloseGate::CloseGate(bridge::EventSink& events, DialogService& dialogs, DialogActivity& activity,
                     WindowControl& window, int answerMs)
    : events_(events), dialogs_(dialogs), activity_(activity), window_(window) {
  timer_.setSingleShot(true);
  timer_.setInterval(answerMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // The request is dropped before the question opens, so a late answer is ignored and the
    // question's own dialog activity cannot restart the timer.
    pending_.reset();
    pageFailed();
  });
  activity_.onChange([this](bool open) { dialogsChanged(open); });
}

bool CloseGate::allowClose() {
  if (approved_ || !watched_) return true;
  if (pending_ || asking_) return false;  // already being decided
  pending_ = nextId_++;
  if (!activity_.open()) timer_.start();
  base::Json payload = base::Json::object();
  payload.add("id", static_cast<double>(*pending_));
  events_.send("close-requested", payload);
  return false;
}

void CloseGate::watch() {
  watched_ = true;
}

std::optional<std::string> CloseGate::answer(double id, const std::string& answer) {
  if (answer != "close" && answer != "stay" && answer != "failed")
    return "The answer “" + answer + "” is not one of close, stay or failed.";
  if (!pending_ || static_cast<double>(*pending_) != id) return std::nullopt;
  pending_.reset();
  timer_.stop();
  if (answer == "close") {
    closeNow();
  } else if (answer == "failed") {
    pageFailed();
  }
  return std::nullopt;
}

MessageRequest CloseGate::fallbackQuestion() {
  MessageRequest question;
  question.title = "Quorix";
  question.kind = MessageKind::Warning;
  question.message =
      "Quorix couldn’t find out whether your drawing has unsaved changes.\n\n"
      "If you close the window now, changes you haven’t saved will be lost.";
  question.buttons = {"Close Anyway", "Cancel"};
  question.defaultButton = 1;
  question.cancelButton = 1;
  return question;
}

void CloseGate::pageFailed() {
  asking_ = true;
  dialogs_.showMessage(fallbackQuestion(), [this](std::size_t button) {
    asking_ = false;
    if (button == 0) closeNow();
  });
}

void CloseGate::closeNow() {
  // Approval comes first because the close goes back through the gate, which would otherwise open
  // a new request.
  approved_ = true;
  window_.close();
}

void CloseGate::dialogsChanged(bool open) {
  // The user is answering a dialog the page opened: not the page's delay.
  if (!pending_) return;
  if (open) {
    timer_.stop();
  } else {
    // This runs the full interval again: with 5000 ms, time used before the dialog opened is not
    // counted.
    timer_.start();
  }
}

}  // namespace quorix::services
