#pragma once

#include <QWebEnginePage>

#include <functional>
#include <string>

namespace quorix::shell {

/// The window's page: it shows only the application's own origin, opens no
/// other windows, and reports the page's console errors.
class AppPage : public QWebEnginePage {
 public:
  AppPage(QWebEngineProfile* profile, std::function<void(const std::string&)> onConsoleError,
          QObject* parent = nullptr);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;

 private:
  std::function<void(const std::string&)> onConsoleError_;
};

}  // namespace quorix::shell
