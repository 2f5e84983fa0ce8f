#pragma once

#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include <span>

#include "embedded_files.h"

class QWebEngineUrlRequestJob;

namespace quorix::shell {

/// Declares the application scheme to the web engine; must run before the QApplication exists.
void registerAppScheme();

/// Serves the embedded page files on the application scheme: exact paths
/// only, each decompressed when asked for; the page's HTML carries the
/// shell's content-security policy.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  AppSchemeHandler(std::span<const config::EmbeddedFile> files, QString contentSecurityPolicy,
                   QObject* parent = nullptr);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::span<const config::EmbeddedFile> files_;
  QString policy_;
};

}  // namespace quorix::shell
