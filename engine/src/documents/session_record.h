#pragma once

// The session record: the drawing as the user left it, with its file path,
// its name and whether it had unsaved changes, kept in the page's storage so
// that a reload, a crash or an update brings it back. Stored as compact JSON
// {"doc", "filePath", "fileName", "dirty", "at"}.

#include <optional>
#include <string>
#include <string_view>

#include "documents/document_file.h"
#include "model/document.h"

namespace quorix::documents {

inline constexpr std::string_view kUntitledName = "Untitled";

struct SessionRecord {
  model::DocumentPtr doc;
  std::optional<std::string> filePath;
  std::string fileName;
  bool dirty = false;
  double at = 0;  // milliseconds since 1970
};

/// The record's compact JSON text (the document record as it is held).
std::string sessionRecordText(const SessionRecord& record);

/// `sessionRecordText` a few drawing records at a time (see
/// `DocumentRecordWriter`): a large drawing is saved in pieces, between which
/// the page stays responsive.
class SessionRecordWriter {
 public:
  explicit SessionRecordWriter(const SessionRecord& record);

  /// The next piece, with at most `records` more atoms, bonds and objects;
  /// "" once the whole record was written.
  std::string next(std::size_t records);
  bool done() const { return stage_ == Stage::Done; }

 private:
  enum class Stage { Head, Doc, Done };
  SessionRecord record_;
  DocumentRecordWriter doc_;
  Stage stage_ = Stage::Head;
};

/// A stored record read back. Every reader limit of a document file applies
/// to its drawing; `at` is 0 unless it was a finite number; a path that is
/// not a text, or an empty one, is none. The name is the path's file name
/// without its extension whenever there is a path (a stored name that
/// disagrees with the path is not believed), else the stored name, else
/// "Untitled". `saved` only when the record said `dirty` false.
struct SessionRead {
  model::DocumentPtr doc;
  std::optional<std::string> filePath;
  std::string fileName;
  bool saved = false;
  double at = 0;
  /// Holds a drawing or a file: an empty drawing without a path restores
  /// nothing (it loads as a saved "Untitled").
  bool restores = false;
};

/// Nothing when the text is not JSON or its root is null.
std::optional<SessionRead> readSessionRecord(std::string_view text);

}  // namespace quorix::documents
