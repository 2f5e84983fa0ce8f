#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

#include "services/window_control.h"

class QWebEngineView;

namespace quorix::shell {

/// The application's one window: a close goes through its close gate first.
class AppWindow : public QMainWindow {
 public:
  /// Answers whether the window may close now; none lets it close.
  std::function<bool()> closeGate;
  QWebEngineView* view = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

/// The window as the services see it, before and after it exists.
class WindowLink : public services::WindowControl {
 public:
  void bind(AppWindow* window) { window_ = window; }
  AppWindow* window() const { return window_; }

  void setTitle(const std::string& title) override;
  void setTheme(services::Theme theme) override;
  void raise() override;
  void close() override;
  void minimize() override;
  void toggleMaximized() override;
  void toggleFullScreen() override;
  void edit(services::EditAction action) override;

 private:
  QPointer<AppWindow> window_;
};

}  // namespace quorix::shell
