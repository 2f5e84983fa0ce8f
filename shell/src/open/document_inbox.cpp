/*
 * Takes in documents that arrive from outside and holds them until the page collects them. Both
 * entry points go through queue, which grants the paths and then appends paths and notices to the
 * shared PendingOpen under its lock; receive also announces them with an event. Each take command
 * empties one of the two lists, so a queued item is given out once. The URL functions stand apart
 * and do not touch the queue.
 */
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

void DocumentInbox::queue(const HandedDocuments& documents) {
  // Grants come before queueing: once a path is in the queue the page may take it and ask to use
  // it at once. Granting may also write to the disk, so it stays outside the queue's lock.
  grants_.grant(documents.paths);
  std::lock_guard<std::mutex> guard(pending_.lock);
  pending_.paths.insert(pending_.paths.end(), documents.paths.begin(), documents.paths.end());
  pending_.problems.insert(pending_.problems.end(), documents.problems.begin(),
                           documents.problems.end());
}

void DocumentInbox::queueAtStart(const HandedDocuments& documents) {
  if (!documents.paths.empty() || !documents.problems.empty()) queue(documents);
}

void DocumentInbox::receive(const HandedDocuments& documents) {
  if (documents.paths.empty() && documents.problems.empty()) return;
  queue(documents);
  // Sent after the lock is released: the page's take may run at once.
  events_.send("open-files", nullptr);
}

namespace {

// A command that moves one of the queue's lists out, answering it.
bridge::Command takeList(std::string name, PendingOpen& pending,
                         std::vector<std::string> PendingOpen::*list) {
  // The command keeps this pointer, so the PendingOpen must outlive it.
  PendingOpen* queue = &pending;
  return {std::move(name), {}, bridge::Execution::Sync, [queue, list](const bridge::Arguments&) {
            std::vector<std::string> taken;
            {
              std::lock_guard<std::mutex> guard(queue->lock);
              // The swap empties the queue in one short step; the answer is built after the lock
              // is released, so new arrivals do not wait for it.
              taken.swap(queue->*list);
            }
            base::Json answer = base::Json::array();
            for (std::string& item : taken) answer.push(std::move(item));
            return bridge::Outcome::success(std::move(answer));
          }};
}

}  // namespace

bridge::Command DocumentInbox::takeCommand() {
  return takeList("take_pending_open", pending_, &PendingOpen::paths);
}

bridge::Command DocumentInbox::takeProblemsCommand() {
  return takeList("take_open_problems", pending_, &PendingOpen::problems);
}

}  // namespace quorix::open
