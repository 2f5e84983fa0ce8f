#include "open/document_inbox.h"

#include <mutex>

#include "files/file_io.h"

namespace quorix::open {

std::optional<std::string> pathFromFileUrl(const QUrl& url) {
  if (!url.isValid() || url.scheme() != QLatin1String("file")) return std::nullopt;
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return std::nullopt;
  // Decoded as bytes, so that an escaped byte that is not UTF-8 becomes U+FFFD.
  QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (bytes.isEmpty()) return std::nullopt;
  return files::utf8Lossy(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::vector<std::string> pathsFromUrls(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& url : urls)
    if (std::optional<std::string> path = pathFromFileUrl(url)) paths.push_back(std::move(*path));
  return paths;
}

DocumentInbox::DocumentInbox(PendingOpen& pending, files::PathGrants& grants,
                             bridge::EventSink& events)
    : pending_(pending), grants_(grants), events_(events) {}

void DocumentInbox::queue(const std::vector<std::string>& paths) {
  grants_.grant(paths);
  std::lock_guard<std::mutex> guard(pending_.lock);
  pending_.paths.insert(pending_.paths.end(), paths.begin(), paths.end());
}

void DocumentInbox::queueAtStart(const std::vector<std::string>& paths) {
  if (!paths.empty()) queue(paths);
}

void DocumentInbox::receive(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  queue(paths);
  // Sent after the lock is released: the page's take may run at once.
  events_.send("open-files", nullptr);
}

bridge::Command DocumentInbox::takeCommand() {
  PendingOpen* pending = &pending_;
  return {"take_pending_open", {}, bridge::Execution::Sync, [pending](const bridge::Arguments&) {
            std::vector<std::string> taken;
            {
              std::lock_guard<std::mutex> guard(pending->lock);
              taken.swap(pending->paths);
            }
            base::Json list = base::Json::array();
            for (std::string& path : taken) list.push(std::move(path));
            return bridge::Outcome::success(std::move(list));
          }};
}

}  // namespace quorix::open
