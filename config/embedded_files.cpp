/*
 * Answers page requests from a table of Brotli-compressed files held in memory. serveEmbeddedFile
 * finds the entry by exact path, decompresses it into a fresh string and adds the content type; a
 * missing entry leaves the default 404, and a failed decompression gives 500 with an empty body.
 */
#include "embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace quorix::config {

const EmbeddedFile* findEmbeddedFile(std::span<const EmbeddedFile> table, std::string_view path) {
  // lower_bound gives the first entry not less than `path`, which may be the end or a different
  // file, hence the check after it. In an unsorted table the search could miss a file that is
  // there.
  auto it =
      std::lower_bound(table.begin(), table.end(), path,
                       [](const EmbeddedFile& file, std::string_view p) { return file.path < p; });
  if (it == table.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> decompressEmbeddedFile(const EmbeddedFile& file) {
  // One byte of room more than expected, so that data longer than the table
  // says is caught instead of cut short.
  std::string out(file.originalSize + 1, '\0');
  // Goes in as the buffer's capacity and comes back as the number of bytes written. For an
  // original size of 100 the capacity is 101, so a stream of 101 bytes decodes but fails the size
  // comparison.
  std::size_t decodedSize = out.size();
  BrotliDecoderResult result = BrotliDecoderDecompress(file.size, file.data, &decodedSize,
                                                       reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != file.originalSize)
    return std::nullopt;
  out.resize(decodedSize);
  return out;
}

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
  }};
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: "/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string_view extension = path.substr(dot);
  for (const auto& [known, type] : kTypes)
    if (known == extension) return type;
  return "application/octet-stream";
}

EmbeddedResponse serveEmbeddedFile(std::span<const EmbeddedFile> table, std::string_view path) {
  EmbeddedResponse response;
  const EmbeddedFile* file = findEmbeddedFile(table, path);
  if (!file) return response;
  std::optional<std::string> body = decompressEmbeddedFile(*file);
  if (!body) {
    response.status = 500;
    return response;
  }
  response.status = 200;
  response.contentType = std::string(contentTypeFor(path));
  response.body = std::move(*body);
  return response;
}

}  // namespace quorix::config
