// Document file reader: any text is read or refused; a document read writes a
// text that reads back to the very same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "documents/document_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quorix::documents::isDocumentText("json", text);
  auto read = quorix::documents::parseDocumentFile(text);
  if (!read.ok()) return 0;
  if (read.document->seq < 1 || read.document->seq > quorix::model::kMaxSeq) std::abort();
  std::string once = quorix::documents::serializeDocument(*read.document);
  auto again = quorix::documents::parseDocumentFile(once);
  if (!again.ok() || quorix::documents::serializeDocument(*again.document) != once) std::abort();
  return 0;
}
