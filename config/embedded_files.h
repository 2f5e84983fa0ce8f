#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The built page, carried inside the executable: one entry per file of the
// page's build, each compressed whole with Brotli, sorted by path so that a
// lookup is a binary search on the exact path.
namespace quorix::config {

/// One file of the built page.
struct EmbeddedFile {
  std::string_view path;      // as the page requests it, with a leading "/"
  const unsigned char* data;  // Brotli-compressed bytes
  std::size_t size;           // compressed length
  std::size_t originalSize;   // length after decompression
};

/// The table generated from the page's build (sorted by path).
std::span<const EmbeddedFile> embeddedFiles();

/// The entry whose path equals `path` byte for byte, or null.
const EmbeddedFile* findEmbeddedFile(std::span<const EmbeddedFile> table, std::string_view path);

/// The file's bytes; nothing when the compressed data is damaged.
std::optional<std::string> decompressEmbeddedFile(const EmbeddedFile& file);

/// The content type served for a path, chosen by its extension.
std::string_view contentTypeFor(std::string_view path);

/// What the application scheme answers for one request.
struct EmbeddedResponse {
  int status = 404;         // 200, 404 (no such file) or 500 (damaged entry)
  std::string contentType;  // empty unless status is 200
  std::string body;         // empty unless status is 200
};

/// Looks a request path up in the table and decompresses the entry.
EmbeddedResponse serveEmbeddedFile(std::span<const EmbeddedFile> table, std::string_view path);

}  // namespace quorix::config
