/*
 * Carries the services' requests to the Qt window through a QPointer, which turns null when the
 * window is destroyed. Before bind and after destruction the requests do nothing, except the
 * theme, which belongs to the whole application. WindowLink::close takes the same path as the
 * user's close and ends in closeEvent, where the gate can refuse it.
 */
#include "app/app_window.h"

#include <QCloseEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/app_theme.h"

namespace quorix::shell {

void AppWindow::closeEvent(QCloseEvent* event) {
  if (closeGate && !closeGate()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void WindowLink::setTitle(const std::string& title) {
  if (window_) window_->setWindowTitle(QString::fromStdString(title));
}

void WindowLink::setTheme(services::Theme theme) {
  applyTheme(theme);
}

void WindowLink::raise() {
  if (!window_) return;
  // show() leaves a minimized window minimized, so it is restored first.
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void WindowLink::close() {
  if (window_) window_->close();
}

void WindowLink::minimize() {
  if (window_) window_->showMinimized();
}

void WindowLink::toggleMaximized() {
  if (!window_) return;
  if (window_->isMaximized()) {
    window_->showNormal();
  } else {
    window_->showMaximized();
  }
}

void WindowLink::toggleFullScreen() {
  if (!window_) return;
  if (window_->isFullScreen()) {
    window_->showNormal();
  } else {
    window_->showFullScreen();
  }
}

void WindowLink::edit(services::EditAction action) {
  if (!window_ || !window_->view) return;
  // The page acts on its own focus and selection, so no target is passed.
  QWebEnginePage* page = window_->view->page();
  switch (action) {
    case services::EditAction::Cut:
      page->triggerAction(QWebEnginePage::Cut);
      break;
    case services::EditAction::Copy:
      page->triggerAction(QWebEnginePage::Copy);
      break;
    case services::EditAction::Paste:
      page->triggerAction(QWebEnginePage::Paste);
      break;
  }
}

}  // namespace quorix::shell
