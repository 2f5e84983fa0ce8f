#include "app/page_policy.h"

#include <QRegularExpression>

namespace quorix::shell {

QUrl appUrl(const QString& page) {
  QUrl url;
  url.setScheme(QString::fromLatin1(kAppScheme));
  url.setHost(QString::fromLatin1(kAppHost));
  url.setPath(QLatin1Char('/') + page);
  return url;
}

bool isAppUrl(const QUrl& url) {
  return url.isValid() && url.scheme() == QLatin1String(kAppScheme) &&
         url.host() == QLatin1String(kAppHost) && url.port() == -1 && url.userInfo().isEmpty();
}

QByteArray withContentSecurityPolicy(const QByteArray& html, const QString& policy) {
  QByteArray meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                    policy.toHtmlEscaped().toUtf8() + "\">";
  // Right after the opening head tag; a page without one gets it first.
  static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"),
                                       QRegularExpression::CaseInsensitiveOption);
  QRegularExpressionMatch match = head.match(QString::fromUtf8(html));
  if (!match.hasMatch()) return meta + html;
  // The match's offsets count UTF-16 units; the head tag's end in bytes is
  // the UTF-8 length of everything up to it.
  qsizetype end = QString::fromUtf8(html).left(match.capturedEnd()).toUtf8().size();
  QByteArray out = html;
  out.insert(end, meta);
  return out;
}

}  // namespace quorix::shell
