#pragma once

// The document file: a small JSON envelope {"format", "version", "document"}
// around a `Document`. The same text is a saved .quorix file, the document
// that every exported figure embeds and what the pasteboard carries.
//
// The writer lays the text out exactly as the page's JSON.stringify with an
// indent of one space does. The reader repairs what it can: every number is
// clamped to its range, unknown values fall back to defaults and references
// to records it dropped are dropped; it refuses a text that is not a
// document at all, one from a newer version, and a damaged one (maps that do
// not hold records, a bond to an atom the file does not hold), which would
// open with parts silently missing.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "model/document.h"

namespace quorix::documents {

inline constexpr std::string_view kDocumentFormat = "quorix-document";

inline constexpr std::string_view kNotADocumentMessage = "This file is not a Quorix document.";
inline constexpr std::string_view kNewerVersionMessage =
    "This document was made with a newer version of Quorix.";
// A document file whose maps do not hold what the format keeps there is
// refused rather than opened as a drawing with parts missing.
inline constexpr std::string_view kDamagedAtomsMessage =
    "This document is damaged, and its atoms can’t be read.";
inline constexpr std::string_view kDamagedBondsMessage =
    "This document is damaged, and its bonds can’t be read.";
inline constexpr std::string_view kDamagedObjectsMessage =
    "This document is damaged, and its arrows, brackets and other objects can’t be read.";
inline constexpr std::string_view kDamagedBondEndMessage =
    "This document is damaged: one of its bonds joins an atom it doesn’t hold.";

/// Largest identifier number a read document keeps; larger ones are given
/// fresh identifiers so that `seq` (at most this plus one) stays a number the
/// page counts exactly.
inline constexpr std::int64_t kMaxIdNumber = model::kMaxSeq - 1;

/// The document file text of a document: one-space indentation, the page's
/// number text, fields in record order, a final line feed.
std::string serializeDocument(const model::Document& doc);

/// The document record alone as compact JSON (no white space), as the
/// session record holds it.
std::string documentRecordJson(const model::Document& doc);

/// `documentRecordJson` a few records at a time, so that a large drawing is
/// written in pieces between which other work can run. The writer holds the
/// document value, so later edits do not reach it.
class DocumentRecordWriter {
 public:
  explicit DocumentRecordWriter(model::DocumentPtr doc);
  ~DocumentRecordWriter();
  DocumentRecordWriter(DocumentRecordWriter&&) noexcept;
  DocumentRecordWriter& operator=(DocumentRecordWriter&&) noexcept;

  /// The next piece: at most `records` more atoms, bonds and objects, with
  /// the text around them; "" once everything was written.
  std::string next(std::size_t records);
  bool done() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

/// What `parseDocumentFile` answers: a document, or the message of the refusal.
struct DocumentFileRead {
  model::DocumentPtr document;  // empty on failure
  std::string error;
  bool ok() const { return document != nullptr; }
};

/// Reads a document file text; refuses a non-document, a newer version and a
/// damaged document.
DocumentFileRead parseDocumentFile(std::string_view text);

/// Turns any parsed JSON value into a valid document (never fails).
model::DocumentPtr normalizeDocument(const base::Json& value);
/// The same for a value on a tape (the same value gives an equal document).
model::DocumentPtr normalizeDocument(base::JsonRef value);

/// True when an opened file is to be read as a document: its extension is
/// "quorix" in any letter case, or its first 400 UTF-16 units begin with "{"
/// after white space and name the format in double quotes after that brace.
bool isDocumentText(std::string_view extension, std::string_view text);

// Primitive readers, shared with the other readers of stored documents.

/// `v` clamped into [min, max] when it is a finite JSON number, else `fallback`.
double readNumber(const base::Json* v, double fallback, double min = -INFINITY,
                  double max = INFINITY);

/// `v` when it is a JSON object (not an array), else a shared empty object.
const base::Json& asRecord(const base::Json* v);

/// A complete style from a stored one: six fields, each clamped or defaulted.
model::Style readStyle(const base::Json* v);

}  // namespace quorix::documents
