/*
 * Writes a session record as compact JSON, whole or in pieces, and reads it back with its drawing
 * normalized. Both writing routes close the object with the same tail helper, so their layouts
 * cannot drift apart. The reader replaces metadata of the wrong type with defaults instead of
 * rejecting the record.
 */
#include "documents/session_record.h"

#include <cmath>
#include <utility>

#include "base/json.h"
#include "base/number_text.h"
#include "documents/document_file.h"
#include "documents/opened_file.h"

namespace quorix::documents {

namespace {

// What follows the drawing: its file, its mark and the time.
std::string recordTail(const SessionRecord& record) {
  std::string out = ",\"filePath\":";
  if (record.filePath) {
    base::appendJsonString(out, *record.filePath);
  } else {
    out += "null";
  }
  out += ",\"fileName\":";
  base::appendJsonString(out, record.fileName);
  out += ",\"dirty\":";
  out += record.dirty ? "true" : "false";
  out += ",\"at\":";
  // JSON has no infinity or NaN, so such a time is written as null, which the reader turns into 0.
  out += std::isfinite(record.at) ? base::numberToText(record.at) : "null";
  out += '}';
  return out;
}

}  // namespace

std::string sessionRecordText(const SessionRecord& record) {
  return "{\"doc\":" + documentRecordJson(*record.doc) + recordTail(record);
}

SessionRecordWriter::SessionRecordWriter(const SessionRecord& record)
    : record_(record), doc_(record.doc) {}

std::string SessionRecordWriter::next(std::size_t records) {
  std::string piece;
  if (stage_ == Stage::Head) {
    piece = "{\"doc\":";
    stage_ = Stage::Doc;
  }
  // Not an else branch: the first call falls through from Head and returns the opening together
  // with drawing records. The call that finishes the drawing also appends the tail.
  if (stage_ == Stage::Doc) {
    piece += doc_.next(records);
    if (doc_.done()) {
      piece += recordTail(record_);
      stage_ = Stage::Done;
    }
  }
  return piece;
}

std::optional<SessionRead> readSessionRecord(std::string_view text) {
  // A tape: the drawing of a large session is read without an allocation per member.
  std::optional<base::JsonTape> parsed = base::parseJsonTape(text);
  if (!parsed || parsed->root().isNull()) return std::nullopt;
  base::JsonRef record = parsed->root();
  SessionRead read;
  read.doc = normalizeDocument(record.find("doc"));
  base::JsonRef at = record.find("at");
  read.at = at.isNumber() && std::isfinite(at.asNumber()) ? at.asNumber() : 0;
  base::JsonRef path = record.find("filePath");
  if (path.isString() && !path.asString().empty()) read.filePath = std::string(path.asString());
  base::JsonRef name = record.find("fileName");
  std::string_view named = read.filePath ? baseName(fileNameOf(*read.filePath)) : "";
  if (!named.empty()) {
    read.fileName = std::string(named);
  } else if (name.isString() && !name.asString().empty()) {
    read.fileName = std::string(name.asString());
  } else {
    read.fileName = std::string(kUntitledName);
  }
  base::JsonRef dirty = record.find("dirty");
  // A missing or non-boolean flag leaves this false, so the drawing counts as unsaved.
  read.saved = dirty.isBool() && !dirty.asBool();
  read.restores = !model::isDocumentEmpty(*read.doc) || read.filePath.has_value();
  // This overrides what was read above: an empty drawing stored as dirty under another name still
  // loads as saved and untitled.
  if (!read.restores) {
    read.fileName = std::string(kUntitledName);
    read.saved = true;
  }
  return read;
}

}  // namespace quorix::documents
