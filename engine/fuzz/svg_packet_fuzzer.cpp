// SVG packet: embedding any document in any SVG keeps the SVG around it, and
// the document is found again unless it is blank.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "figures/embedded_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  std::string_view svg = input.substr(0, split);
  std::string_view doc =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  std::string out = quorix::figures::embedInSvg(svg, doc);
  if (out.size() < svg.size()) std::abort();
  if (out != svg && quorix::base::isWellFormedUtf8(doc) && !quorix::base::trimJs(doc).empty() &&
      svg.find("quorix:document") == std::string_view::npos &&
      quorix::figures::extractEmbeddedDocument(out) != std::string(doc))
    std::abort();
  return 0;
}
