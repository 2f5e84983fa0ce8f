#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The application's own origin and what the shell enforces on pages from it.
namespace quorix::shell {

/// The scheme and host under which the embedded page is served.
inline constexpr char kAppScheme[] = "quorix";
inline constexpr char kAppHost[] = "app";

/// The address of an embedded file, from its path without the leading "/".
QUrl appUrl(const QString& page);

/// True for addresses of the application's own origin, the only ones the window may show.
bool isAppUrl(const QUrl& url);

/// The page with the policy declared first in its head, before any script can run.
QByteArray withContentSecurityPolicy(const QByteArray& html, const QString& policy);

}  // namespace quorix::shell
