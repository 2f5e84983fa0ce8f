/*
 * Narrows three web engine hooks: navigation must pass isAppUrl, requests for new windows get no
 * page, and console errors go to stderr and then to the callback.
 */
#include "app/app_page.h"

#include <cstdio>

#include "app/page_policy.h"

namespace quorix::shell {

AppPage::AppPage(QWebEngineProfile* profile, std::function<void(const std::string&)> onConsoleError,
                 QObject* parent)
    : QWebEnginePage(profile, parent), onConsoleError_(std::move(onConsoleError)) {}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  return isAppUrl(url);
}

QWebEnginePage* AppPage::createWindow(WebWindowType) {
  return nullptr;
}

void AppPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                       int line, const QString& source) {
  if (level != ErrorMessageLevel) return;
  std::string text =
      message.toStdString() + " (" + source.toStdString() + ":" + std::to_string(line) + ")";
  std::fprintf(stderr, "Quorix page: %s\n", text.c_str());
  // Calling an empty std::function would throw.
  if (onConsoleError_) onConsoleError_(text);
}

}  // namespace quorix::shell
