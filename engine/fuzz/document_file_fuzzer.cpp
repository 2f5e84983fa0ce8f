// Document file reader: any text is read or refused; a document read writes a
// text that reads back to the very same text. The file reader (off a tape)
// and the reader of parsed values (the library's, the session's) agree on
// every text: the same texts parse, with the same message, and give the same
// document.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/json.h"
#include "documents/document_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quorix::documents::isDocumentText("json", text);
  quorix::base::JsonParseError valueError, tapeError;
  auto value = quorix::base::parseJson(text, &valueError);
  auto tape = quorix::base::parseJsonTape(text, &tapeError);
  if (value.has_value() != tape.has_value() || valueError.message != tapeError.message ||
      valueError.offset != tapeError.offset)
    std::abort();
  if (value) {
    const quorix::base::Json* member = value->find("document");
    auto fromValue = quorix::documents::normalizeDocument(member ? *member : *value);
    auto fromTape = quorix::documents::normalizeDocument(
        member ? tape->root().find("document") : tape->root());
    if (quorix::documents::serializeDocument(*fromValue) !=
        quorix::documents::serializeDocument(*fromTape))
      std::abort();
  }
  auto read = quorix::documents::parseDocumentFile(text);
  if (!read.ok()) return 0;
  if (read.document->seq < 1 || read.document->seq > quorix::model::kMaxSeq) std::abort();
  std::string once = quorix::documents::serializeDocument(*read.document);
  auto again = quorix::documents::parseDocumentFile(once);
  if (!again.ok() || quorix::documents::serializeDocument(*again.document) != once) std::abort();
  return 0;
}
