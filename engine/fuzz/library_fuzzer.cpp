// Structure library files: any text is read or refused; what is read has
// unique identifiers, clean names and written again reads back the same.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "documents/library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::documents;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  LibraryRead read = parseLibrary(text);
  if (!read.ok()) return 0;
  std::set<std::string> ids;
  for (const LibraryItem& item : *read.items) {
    if (!ids.insert(item.id).second || item.name.empty() || cleanName(item.name) != item.name) std::abort();
  }
  std::string once = serializeLibrary(*read.items);
  LibraryRead again = parseLibrary(once);
  if (!again.ok() || serializeLibrary(*again.items) != once) std::abort();
  return 0;
}
