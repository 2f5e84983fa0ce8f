/*
 * Stores several representations of one figure side by side, either on the system clipboard under
 * MIME types or in a list in memory. A write replaces the old contents, data is looked up by
 * pasteboard type, and figurePasteboard picks the board from the environment at each call.
 */
#include "figure/pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <mutex>

#include "base/text.h"

namespace quorix::figure {

std::string mimeTypeOf(const std::string& type) {
  if (type == kPdfType) return "application/pdf";
  if (type == kPngType) return "image/png";
  if (type == kDocumentType) return "application/x-quorix-document";
  return type;
}

std::optional<std::string> SystemPasteboard::write(const PasteboardItems& items) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return std::string("Couldn't put the figure on the clipboard.");
  auto* mime = new QMimeData();
  // All types go into one QMimeData, because each setMimeData call replaces the clipboard's whole
  // contents.
  for (const auto& [type, bytes] : items) mime->setData(QString::fromStdString(mimeTypeOf(type)), bytes);
  clipboard->setMimeData(mime);  // the clipboard owns it
  return std::nullopt;
}

std::optional<QByteArray> SystemPasteboard::data(const std::string& type) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
  const QString mimeType = QString::fromStdString(mimeTypeOf(type));
  if (!mime || !mime->hasFormat(mimeType)) return std::nullopt;
  return mime->data(mimeType);
}

std::optional<std::string> MemoryPasteboard::write(const PasteboardItems& items) {
  // Cleared before the refusal check, so a refused write loses the old contents and keeps the
  // items before the refused one: refusing the PNG of PDF, PNG, document leaves just the PDF.
  items_.clear();
  for (const auto& item : items) {
    if (refuseType && item.first == *refuseType)
      return std::string("Couldn't put the figure on the clipboard.");
    items_.push_back(item);
  }
  return std::nullopt;
}

std::optional<QByteArray> MemoryPasteboard::data(const std::string& type) const {
  for (const auto& [t, bytes] : items_)
    if (t == type) return bytes;
  return std::nullopt;
}

std::vector<std::string> MemoryPasteboard::types() const {
  std::vector<std::string> out;
  for (const auto& item : items_) out.push_back(item.first);
  return out;
}

std::optional<std::string> namedPasteboard(const char* value) {
  if (!value || !base::isWellFormedUtf8(value)) return std::nullopt;
  std::string name = base::trimJs(value);
  if (name.empty()) return std::nullopt;
  return name;
}

Pasteboard& figurePasteboard() {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<MemoryPasteboard>> named;
  static SystemPasteboard system;
  std::optional<std::string> name = namedPasteboard(std::getenv("QUORIX_PASTEBOARD"));
  if (!name) return system;
  std::lock_guard<std::mutex> guard(lock);
  // Boards are never removed from the map, so a returned reference stays valid and the same name
  // finds its earlier contents again. The lock guards the map, not the items of a board.
  std::unique_ptr<MemoryPasteboard>& board = named[*name];
  if (!board) board = std::make_unique<MemoryPasteboard>();
  return *board;
}

}  // namespace quorix::figure
