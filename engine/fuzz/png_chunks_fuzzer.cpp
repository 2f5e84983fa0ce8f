// PNG chunks: any bytes are read as chunks or refused; embedding into a PNG
// gives a PNG whose packet reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "figures/embedded_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto chunks = quorix::figures::readPngChunks(bytes);
  quorix::figures::pngSize(bytes);
  quorix::figures::extractEmbeddedDocument(bytes);
  std::string out = quorix::figures::embedInPng(bytes, {std::string("{\"x\":1}"), 2.5});
  if (chunks) {
    bool hasEnd = false;
    for (const auto& c : *chunks) {
      if (c.end > size || c.start > c.end) std::abort();
      hasEnd = hasEnd || c.type == "IEND";
    }
    bool clean = bytes.find("quorix:document") == std::string_view::npos;
    if (hasEnd && clean && quorix::figures::extractEmbeddedDocument(out) != "{\"x\":1}")
      std::abort();
  } else if (out != bytes) {
    std::abort();
  }
  return 0;
}
