// Embedded-document scan: any file, PDF streams included, answers a document
// or nothing; the scan of pieces agrees with the scan of the whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "figures/embedded_document.h"
#include "figures/zlib_inflater.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const quorix::figures::ZlibInflater zlib;
  quorix::figures::findEmbeddedDocument(bytes, &zlib);
  auto whole = quorix::figures::scanDocumentTags(bytes);
  quorix::figures::DocumentTagScanner scanner;
  for (std::size_t at = 0; at < size && !scanner.found(); at += 5)
    scanner.feed(bytes.substr(at, 5));
  if (scanner.result() != whole) std::abort();
  return 0;
}
