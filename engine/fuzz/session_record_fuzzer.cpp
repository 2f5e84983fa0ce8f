// Session record reader: any text is read or refused; a record read and
// written again reads back to the very same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "documents/session_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::documents;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = readSessionRecord(text);
  if (!read) return 0;
  if (read->fileName.empty()) std::abort();
  SessionRecord record{read->doc, read->filePath, read->fileName, !read->saved, read->at};
  std::string once = sessionRecordText(record);
  auto again = readSessionRecord(once);
  if (!again || sessionRecordText({again->doc, again->filePath, again->fileName, !again->saved,
                                   again->at}) != once)
    std::abort();
  return 0;
}
