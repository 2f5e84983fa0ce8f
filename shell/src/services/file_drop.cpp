/*
 * Takes drags that carry paths away from the widgets of one window: the filter accepts the event
 * when its URLs yield paths, and hands them to the receiver on the drop itself.
 */
#include "services/file_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "open/document_inbox.h"

namespace quorix::services {

namespace {

std::vector<std::string> droppedPaths(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  return open::pathsFromUrls(data->urls());
}

}  // namespace

FileDropFilter::FileDropFilter(QWidget* window, Receiver receiver, QObject* parent)
    : QObject(parent), window_(window), receiver_(std::move(receiver)) {}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
  QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The guarded pointer turns null once the window is destroyed, so later drags pass through
  // untouched.
  if (!window_ || !widget || widget->window() != window_) return false;
  auto* drop = static_cast<QDropEvent*>(event);  // the drag events are drop events too
  std::vector<std::string> paths = droppedPaths(drop->mimeData());
  if (paths.empty()) return false;  // text and the like stay with the page
  // Enter and move are accepted too, since Qt delivers a drop only where the drag was accepted.
  drop->acceptProposedAction();
  if (type == QEvent::Drop) receiver_(std::move(paths));
  return true;
}

}  // namespace quorix::services
