#pragma once

#include <QList>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "bridge/events.h"
#include "files/path_grants.h"
#include "open/pending_open.h"

// Documents that reach the program from outside: named on its command line,
// handed over by a second start of the program, or dropped on its window.
namespace quorix::open {

/// The path of a file URL with no host or the host "localhost": its path with
/// the percent-escapes decoded, every invalid UTF-8 sequence replaced by
/// U+FFFD. Nothing for any other URL.
std::optional<std::string> pathFromFileUrl(const QUrl& url);

/// The paths of those URLs that are file URLs, in order.
std::vector<std::string> pathsFromUrls(const QList<QUrl>& urls);

/// Grants the documents' paths and queues them for the page's
/// `take_pending_open`, and their notices for `take_open_problems`.
class DocumentInbox {
 public:
  DocumentInbox(PendingOpen& pending, files::PathGrants& grants, bridge::EventSink& events);

  /// The command-line documents, queued before the page runs; no event (the
  /// page takes them when it starts listening). Nothing happens for none.
  void queueAtStart(const HandedDocuments& documents);
  /// Documents handed over while the program runs: queued, then announced
  /// with "open-files" (null payload). Nothing happens for none.
  void receive(const HandedDocuments& documents);

  /// The row `take_pending_open` {}: the queued paths, leaving the queue empty.
  bridge::Command takeCommand();
  /// The row `take_open_problems` {}: the queued notices, leaving them empty.
  bridge::Command takeProblemsCommand();

 private:
  void queue(const HandedDocuments& documents);

  PendingOpen& pending_;
  files::PathGrants& grants_;
  bridge::EventSink& events_;
};

}  // namespace quorix::open
