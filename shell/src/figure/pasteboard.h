#pragma once

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The clipboard the figure commands use: several representations of one
// figure at once (a PDF, a PNG and the document), each under its pasteboard
// type, which maps to a MIME type on the system clipboard.
namespace quorix::figure {

inline constexpr const char* kPdfType = "com.adobe.pdf";
inline constexpr const char* kPngType = "public.png";
inline constexpr const char* kDocumentType = "com.quorix.document";

/// The MIME type a pasteboard type is kept under on the system clipboard.
std::string mimeTypeOf(const std::string& pasteboardType);

using PasteboardItems = std::vector<std::pair<std::string, QByteArray>>;

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  /// Replaces the contents by the items, in order; the message on failure.
  virtual std::optional<std::string> write(const PasteboardItems& items) = 0;
  /// The data of a pasteboard type, or nothing.
  virtual std::optional<QByteArray> data(const std::string& type) const = 0;
};

/// The system clipboard (QClipboard), on the GUI thread.
class SystemPasteboard final : public Pasteboard {
 public:
  std::optional<std::string> write(const PasteboardItems& items) override;
  std::optional<QByteArray> data(const std::string& type) const override;
};

/// A pasteboard of the process alone, for tests.
class MemoryPasteboard final : public Pasteboard {
 public:
  std::optional<std::string> write(const PasteboardItems& items) override;
  std::optional<QByteArray> data(const std::string& type) const override;
  /// The types written last, in order.
  std::vector<std::string> types() const;
  /// Refuse the write of this type (a pasteboard that fails part-way).
  std::optional<std::string> refuseType;

 private:
  PasteboardItems items_;
};

/// The pasteboard the figure commands use: with `QUORIX_PASTEBOARD` set to a
/// name that is not blank, a pasteboard of that (trimmed) name that lives in
/// this process only, so that tests never touch the user's clipboard;
/// otherwise the system clipboard.
Pasteboard& figurePasteboard();

/// The trimmed name in `QUORIX_PASTEBOARD`, or nothing when unset or blank.
std::optional<std::string> namedPasteboard(const char* value);

}  // namespace quorix::figure
