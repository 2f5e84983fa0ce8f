/*
 * Compares the shell's table of embedded page files with the build folder at kDist, then tries the
 * functions that look up, decompress and serve its entries. The folder must hold the same build
 * the table was made from, since names and bytes are both compared. Damaged entries are built in
 * local tables or local copies, so the shared table stays as it is and the tests don't depend on
 * each other's order.
 */
#include "embedded_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace quorix::config {
namespace {

namespace fs = std::filesystem;

const fs::path kDist = QUORIX_FRONTEND_DIST;

std::string readFile(const fs::path& path) {
  // Binary mode keeps line endings as they are on disk, which the byte comparisons need. A file
  // that can't be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page's build leaves a Brotli and a gzip copy beside its larger files
// (NAME.br, NAME.gz) for web servers; the shell serves NAME itself.
bool isPrecompressedCopy(const fs::path& file) {
  // Dropping the last extension turns app.js.br into app.js, and only if that file exists is this
  // one a copy. A .gz file with no such neighbour counts as a built file and must be in the table.
  return (file.extension() == ".br" || file.extension() == ".gz") &&
         fs::is_regular_file(fs::path(file).replace_extension());
}

TEST(EmbeddedFiles, HoldExactlyTheFilesOfThePagesBuild) {
  std::set<std::string> built;
  std::size_t copies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kDist)) {
    if (!entry.is_regular_file()) continue;
    if (isPrecompressedCopy(entry.path()))
      ++copies;
    else
      built.insert("/" + fs::relative(entry.path(), kDist).generic_string());
  }
  std::set<std::string> embedded;
  for (const EmbeddedFile& file : embeddedFiles()) embedded.insert(std::string(file.path));
  EXPECT_EQ(embedded, built);
  EXPECT_TRUE(embedded.count("/index.html"));
  // Without this, a build that stopped writing copies would leave the exclusion above untested.
  EXPECT_GT(copies, 0u) << "the page's build leaves copies for web servers, which stay out";
}

TEST(EmbeddedFiles, EveryEntryDecompressesToItsBuiltFileByteForByte) {
  for (const EmbeddedFile& file : embeddedFiles()) {
    SCOPED_TRACE(std::string(file.path));
    std::optional<std::string> bytes = decompressEmbeddedFile(file);
    ASSERT_TRUE(bytes.has_value());
    // The leading slash has to go: joining kDist with an absolute path would discard kDist.
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files whole.
    EXPECT_TRUE(*bytes == readFile(kDist / fs::path(std::string(file.path.substr(1)))));
  }
}

TEST(EmbeddedFiles, AreCompressedAndSortedForExactLookup) {
  std::size_t plain = 0, compressed = 0;
  std::string_view previous;
  for (const EmbeddedFile& file : embeddedFiles()) {
    // Strictly less, so a duplicate path fails as well as a wrong order. The first comparison is
    // against an empty view, which sorts before any path that isn't empty.
    EXPECT_LT(previous, file.path);
    previous = file.path;
    plain += file.originalSize;
    compressed += file.size;
    // Compares addresses: the lookup has to return the entry in the table itself, and separate
    // calls of embeddedFiles() have to refer to the same storage.
    EXPECT_EQ(findEmbeddedFile(embeddedFiles(), file.path), &file);
  }
  // Only the totals are compared, so a small file may grow when compressed.
  EXPECT_LT(compressed, plain);
}

TEST(EmbeddedFiles, LookupIsByExactPath) {
  auto table = embeddedFiles();
  for (const char* path : {"index.html", "/index.html/", "/INDEX.HTML", "/index.htm", "/", "",
                           "/assets", "/assets/", "/../index.html", "/missing.js"}) {
    EXPECT_EQ(findEmbeddedFile(table, path), nullptr) << path;
    EmbeddedResponse response = serveEmbeddedFile(table, path);
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_TRUE(response.contentType.empty()) << path;
    EXPECT_TRUE(response.body.empty()) << path;
  }
}

TEST(EmbeddedFiles, ServeThePageWithItsType) {
  EmbeddedResponse page = serveEmbeddedFile(embeddedFiles(), "/index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html");
  EXPECT_EQ(page.body, readFile(kDist / "index.html"));
}

TEST(EmbeddedFiles, ADamagedEntryIsAnErrorNotAWrongFile) {
  static const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
  const EmbeddedFile table[] = {{"/broken.js", garbage, sizeof garbage, 10}};
  EXPECT_FALSE(decompressEmbeddedFile(table[0]).has_value());
  // The path is found, so the answer is 500 and not the 404 of a missing path.
  EXPECT_EQ(serveEmbeddedFile(table, "/broken.js").status, 500);
}

TEST(EmbeddedFiles, ALengthThatDisagreesWithTheDataIsAnError) {
  // The page's real data, with a length one byte short and one byte long.
  const EmbeddedFile& index = *findEmbeddedFile(embeddedFiles(), "/index.html");
  EmbeddedFile shorter = index;
  shorter.originalSize -= 1;
  EmbeddedFile longer = index;
  longer.originalSize += 1;
  EXPECT_FALSE(decompressEmbeddedFile(shorter).has_value());
  EXPECT_FALSE(decompressEmbeddedFile(longer).has_value());
}

struct TypeCase {
  const char* path;
  const char* type;
};

class ContentTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypes, FollowTheExtension) {
  EXPECT_EQ(contentTypeFor(GetParam().path), GetParam().type);
}

// In /a.d/file the dot belongs to the folder, so the file has no extension and gets the general
// binary type, as an unknown extension does.
INSTANTIATE_TEST_SUITE_P(
    Extensions, ContentTypes,
    ::testing::Values(TypeCase{"/index.html", "text/html"},
                      TypeCase{"/assets/index-CD8_w5-G.js", "text/javascript"},
                      TypeCase{"/assets/quorix_engine-DoO0Is2v.wasm", "application/wasm"},
                      TypeCase{"/assets/index-D0j--B0v.css", "text/css"},
                      TypeCase{"/assets/resources-D5ymtJwZ.json", "application/json"},
                      TypeCase{"/assets/dm-mono-latin-400-normal-x.woff", "font/woff"},
                      TypeCase{"/assets/dm-mono-latin-400-normal-x.woff2", "font/woff2"},
                      TypeCase{"/favicon.svg", "image/svg+xml"},
                      TypeCase{"/icons/32x32.png", "image/png"},
                      TypeCase{"/LICENSE", "application/octet-stream"},
                      TypeCase{"/a.d/file", "application/octet-stream"},
                      TypeCase{"/x.unknown", "application/octet-stream"}));

}  // namespace
}  // namespace quorix::config
