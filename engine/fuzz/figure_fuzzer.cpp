// Figure record reader: any JSON value is read or refused with a message.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "figures/figure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = quorix::base::parseJson(text);
  if (!value) return 0;
  auto figure = quorix::figures::readFigure(*value);
  if (!figure.ok() && figure.error.empty()) std::abort();
  quorix::figures::readPrim(*value);
  quorix::figures::readRun(*value);
  return 0;
}
