/*
 * Registers the application scheme, then answers its requests from the embedded files. A request
 * is checked for method and URL, looked up by path, and ends in exactly one fail or reply. HTML
 * gets the policy added before it is sent; other types go out as they are.
 */
#include "app/app_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "app/page_policy.h"

namespace quorix::shell {

void registerAppScheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  // A host makes the scheme an origin of its own, which module scripts need.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Host syntax leaves no port in the URL, so there is no default to give.
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                  QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

AppSchemeHandler::AppSchemeHandler(std::span<const config::EmbeddedFile> files,
                                   QString contentSecurityPolicy, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      files_(files),
      policy_(std::move(contentSecurityPolicy)) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (!isAppUrl(url)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // Escapes are decoded before the lookup: /a%20b.js looks for "/a b.js".
  config::EmbeddedResponse response =
      config::serveEmbeddedFile(files_, url.path(QUrl::FullyDecoded).toStdString());
  if (response.status == 404) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  if (response.status != 200) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  QByteArray body = QByteArray::fromStdString(response.body);
  if (response.contentType == "text/html") body = withContentSecurityPolicy(body, policy_);
  // The body is read after this method returns, so the buffer lives on the heap and the job, as
  // its parent, deletes it.
  auto* device = new QBuffer(job);
  device->setData(body);
  device->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(response.contentType), device);
}

}  // namespace quorix::shell
