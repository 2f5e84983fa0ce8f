#pragma once

#include <functional>

#include "services/dialogs.h"

class QWidget;

namespace quorix::services {

/// The dialogs as Qt shows them: window-modal over the application's window,
/// opened without a nested event loop.
class QtDialogs : public DialogService {
 public:
  /// `parent` answers the window the dialogs belong to (none before it exists).
  explicit QtDialogs(std::function<QWidget*()> parent);

  void chooseFileToOpen(const OpenDialogRequest& request, PathAnswer done) override;
  void chooseFileToSave(const SaveDialogRequest& request, PathAnswer done) override;
  void showMessage(const MessageRequest& request, ButtonAnswer done) override;

 private:
  std::function<QWidget*()> parent_;
};

}  // namespace quorix::services
