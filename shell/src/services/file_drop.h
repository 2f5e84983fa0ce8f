#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// Files dropped on the window. The web view would hand them to the page as
// browser drops, without their paths; the shell takes drags that carry local
// files first, and reports the dropped paths instead.
namespace quorix::services {

class FileDropFilter : public QObject {
 public:
  using Receiver = std::function<void(std::vector<std::string> paths)>;

  /// Watches drags over `window` and its children; install on the application.
  FileDropFilter(QWidget* window, Receiver receiver, QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  Receiver receiver_;
};

}  // namespace quorix::services
