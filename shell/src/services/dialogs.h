#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The shell's dialogs, behind a small interface: the Qt dialogs in the
// application, a scripted double in tests. Every dialog answers later through
// its callback, on the main thread, exactly once.
namespace quorix::services {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct OpenDialogRequest {
  std::string title;
  std::vector<FileFilter> filters;
  std::string folder;  // the folder the dialog starts in
};

struct SaveDialogRequest {
  std::string title;
  std::string defaultPath;  // the path the dialog starts with: its folder and the name offered
  std::vector<FileFilter> filters;
};

enum class MessageKind { Info, Warning, Error };

struct MessageRequest {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  std::vector<std::string> buttons;  // left to right as the user reads them
  std::size_t defaultButton = 0;     // the one Return presses
  std::size_t cancelButton = 0;      // the one Escape and closing the dialog press
};

class DialogService {
 public:
  /// A chosen path, or nothing when the dialog was cancelled.
  using PathAnswer = std::function<void(std::optional<std::string>)>;
  /// The index of the pressed button.
  using ButtonAnswer = std::function<void(std::size_t)>;

  virtual ~DialogService() = default;
  virtual void chooseFileToOpen(const OpenDialogRequest& request, PathAnswer done) = 0;
  virtual void chooseFileToSave(const SaveDialogRequest& request, PathAnswer done) = 0;
  virtual void showMessage(const MessageRequest& request, ButtonAnswer done) = 0;
};

/// Counts the dialogs that are open, for whoever must not time out on the
/// page while the user is answering one.
class DialogActivity {
 public:
  void onChange(std::function<void(bool open)> listener) { listener_ = std::move(listener); }
  bool open() const { return open_ > 0; }
  void began() {
    if (open_++ == 0 && listener_) listener_(true);
  }
  void ended() {
    if (open_ > 0 && --open_ == 0 && listener_) listener_(false);
  }

 private:
  int open_ = 0;
  std::function<void(bool)> listener_;
};

/// A dialog service that keeps a `DialogActivity` up to date.
class TrackedDialogs : public DialogService {
 public:
  TrackedDialogs(DialogService& inner, DialogActivity& activity)
      : inner_(inner), activity_(activity) {}

  void chooseFileToOpen(const OpenDialogRequest& request, PathAnswer done) override {
    activity_.began();
    inner_.chooseFileToOpen(request, [this, done](std::optional<std::string> path) {
      activity_.ended();
      done(std::move(path));
    });
  }
  void chooseFileToSave(const SaveDialogRequest& request, PathAnswer done) override {
    activity_.began();
    inner_.chooseFileToSave(request, [this, done](std::optional<std::string> path) {
      activity_.ended();
      done(std::move(path));
    });
  }
  void showMessage(const MessageRequest& request, ButtonAnswer done) override {
    activity_.began();
    inner_.showMessage(request, [this, done](std::size_t button) {
      activity_.ended();
      done(button);
    });
  }

 private:
  DialogService& inner_;
  DialogActivity& activity_;
};

}  // namespace quorix::services
