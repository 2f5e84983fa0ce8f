/*
 * Unpacks a zlib stream through a 64 KiB buffer and hands each piece to the caller's sink,
 * stopping at the stream's end, an error, maxOutput bytes or a sink that returns false.
 */
#if !defined(__EMSCRIPTEN__)

#include "figures/zlib_inflater.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace quorix::figures {

void ZlibInflater::inflate(std::string_view data, std::uint64_t maxOutput,
                           const std::function<bool(std::string_view)>& sink) const {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return;
  std::array<unsigned char, 65536> buffer;
  std::uint64_t produced = 0;
  std::size_t offset = 0;
  int status = Z_OK;
  while (status == Z_OK && produced < maxOutput) {
    if (stream.avail_in == 0 && offset < data.size()) {
      // zlib counts waiting input in a uInt, so longer data goes in as slices, the next one only
      // when the last is used up.
      std::size_t take = std::min<std::size_t>(data.size() - offset, UINT_MAX);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offset));
      stream.avail_in = static_cast<uInt>(take);
      offset += take;
    }
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = ::inflate(&stream, Z_NO_FLUSH);
    // Output made before an error still counts, as the data it came from was read.
    std::uint64_t got = buffer.size() - stream.avail_out;
    // The last piece is cut to the limit: with 100 bytes left, a full buffer passes on only 100.
    got = std::min(got, maxOutput - produced);
    if (got > 0) {
      produced += got;
      if (!sink(std::string_view(reinterpret_cast<const char*>(buffer.data()), got))) break;
    } else if (status == Z_BUF_ERROR || (stream.avail_in == 0 && offset >= data.size())) {
      break;  // no progress: the input ran out before the stream ended
    }
  }
  inflateEnd(&stream);
}

}  // namespace quorix::figures

#endif
