/*
 * Performs one blocking HTTPS GET and turns its outcome into a FetchResult. A local event loop
 * runs until the reply finishes; meanwhile the readyRead handler gathers the body and asks the
 * piece callback, and two timers can abort the reply. An abort also finishes the reply, so the
 * checks after the loop run in a fixed order: stopped, timed out, HTTP status, network error,
 * length.
 */
#include "update/feed_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>
#include <mutex>

namespace quorix::update {

namespace {

// Errors listed here are reported as Offline, the others as Feed. When Qt's own transfer timeout
// (readMs) aborts a reply, timedOut stays false and the error arrives as OperationCanceledError,
// which is why that one is listed.
bool isOfflineError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return true;
    default:
      return false;
  }
}

// Nineteen digits is the longest length that cannot overflow: 9999999999999999999 is still below
// 2^64. An empty header, a sign, a space or a list such as "12, 12" gives none, and the length is
// then not checked.
std::optional<std::uint64_t> plainLength(const QByteArray& header) {
  if (header.isEmpty() || header.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : header) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

FetchResult fetchHttps(const QUrl& url, const FetchLimits& limits, const ExtraTrust& trust,
                       const QByteArray& accept, const PieceCallback& onPiece,
                       const std::string& statusPrefix) {
  FetchResult result;
  if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    result.error = UpdateError{UpdateErrorKind::Feed,
                               "The update address is not a secure (HTTPS) address: " +
                                   url.toString().toStdString()};
    return result;
  }
  // The proxy setting is process-wide, so it is made once, however many requests run at the same
  // time.
  static std::once_flag proxies;
  std::call_once(proxies, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });

  QNetworkAccessManager network;
  QNetworkRequest request(url);
  request.setRawHeader("Accept", accept);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(limits.readMs);
  if (!trust.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(trust);
    request.setSslConfiguration(tls);
  }

  QEventLoop loop;
  // Declared after the manager, so it is deleted first. The manager is the reply's QObject parent
  // and would otherwise delete it before this pointer does.
  std::unique_ptr<QNetworkReply> reply(network.get(request));
  bool timedOut = false;
  QTimer whole, connecting;
  whole.setSingleShot(true);
  connecting.setSingleShot(true);
  auto expire = [&] {
    timedOut = true;
    reply->abort();
  };
  QObject::connect(&whole, &QTimer::timeout, &loop, expire);
  QObject::connect(&connecting, &QTimer::timeout, &loop, expire);
  // Either signal ends the connect limit; the limit for the whole request keeps running.
  QObject::connect(reply.get(), &QNetworkReply::encrypted, &connecting, &QTimer::stop);
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &connecting, &QTimer::stop);

  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
    if (result.stopped) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300) return;  // the body of a failure is not wanted
    total = plainLength(reply->rawHeader("Content-Length"));
    const QByteArray piece = reply->readAll();
    received += static_cast<std::uint64_t>(piece.size());
    // Tested before appending: with maxBytes 1000, 900 bytes held and a piece of 200, the count
    // becomes 1100 and the body stays at 900.
    if (limits.maxBytes && received > limits.maxBytes) {
      result.stopped = true;
      reply->abort();
      return;
    }
    result.body.append(piece);
    if (onPiece && !onPiece(received, total)) {
      result.stopped = true;
      reply->abort();
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  whole.start(limits.totalMs);
  connecting.start(limits.connectMs);
  // A reply that has already finished will not emit finished again, so entering the loop then
  // would leave nothing to quit it.
  if (!reply->isFinished()) loop.exec();

  // A stop carries no error, and the body is partial, so callers must look at the flag. Returning
  // first keeps the deliberate abort from being reported as a lost connection.
  if (result.stopped) return result;
  if (timedOut) {
    result.error = UpdateError{UpdateErrorKind::Offline, "The connection timed out."};
    return result;
  }
  // Status 0 means that no HTTP answer came, and the network error below then decides. A failed
  // status goes first because Qt reports it as an error too, which would hide the prefixed
  // message.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 0 && (status < 200 || status >= 300)) {
    result.error = UpdateError{UpdateErrorKind::Feed, statusPrefix + std::to_string(status)};
    return result;
  }
  if (reply->error() != QNetworkReply::NoError) {
    const std::string text = reply->errorString().toStdString();
    result.error = UpdateError{isOfflineError(reply->error()) ? UpdateErrorKind::Offline
                                                              : UpdateErrorKind::Feed,
                               text};
    return result;
  }
  // Takes what is still buffered. These bytes did not pass through the handler, so the bound is
  // tested again.
  result.body.append(reply->readAll());
  if (limits.maxBytes && static_cast<std::uint64_t>(result.body.size()) > limits.maxBytes) {
    result.stopped = true;
    return result;
  }
  if (total && static_cast<std::uint64_t>(result.body.size()) != *total)
    result.error = UpdateError{UpdateErrorKind::Offline, "The connection broke off."};
  return result;
}

}  // namespace quorix::update
