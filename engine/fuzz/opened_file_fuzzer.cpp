// Opening a file: any name and text become a document or a refusal, never a
// crash; an opened document writes a document file that reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "documents/document_file.h"
#include "documents/opened_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::documents;
  if (size == 0) return 0;
  // The first byte picks the file's name and whether the shell read it as a picture.
  static const char* const kNames[] = {"a.quorix", "a.mol", "a.sdf", "a.smi",
                                       "a.txt",    "a.svg", "a.png", "a.pdf"};
  std::string_view name = kNames[data[0] % 8];
  bool picture = (data[0] & 8) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  DecodeResult result = decodeOpenedFile({name, text, picture}, quorix::model::Style{});
  if (!result.ok()) {
    if (result.error.empty()) std::abort();
    return 0;
  }
  if (!parseDocumentFile(serializeDocument(*result.value->doc)).ok()) std::abort();
  return 0;
}
