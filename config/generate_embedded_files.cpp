// Generates the table of embedded page files from the page's build folder.
//
//   quorix_embed_frontend DIST_DIR OUTPUT.cpp [DEPFILE]
//
// Every regular file under DIST_DIR becomes one entry: its path below the
// folder with a leading "/", its bytes compressed with Brotli at the highest
// quality. The page's build leaves a Brotli copy (NAME.br) and a gzip copy
// (NAME.gz) beside its larger files for web servers; those copies are no
// entries of their own, and a Brotli copy that decodes to its file exactly is
// taken as that file's compressed bytes instead of compressing it again.
//
// The output is rewritten only when its text changes, so that an unchanged
// page does not rebuild the shell. DEPFILE, when given, receives the build
// rule's dependencies (every file and folder read), so that the build runs
// the generator again exactly when the page's build changed.
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string path;
  std::string original;
  std::string compressed;
};

bool readFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool compress(const std::string& input, std::string& out) {
  std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
  if (size == 0) size = input.size() + 1024;  // only for very large inputs
  out.assign(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             input.size(), reinterpret_cast<const std::uint8_t*>(input.data()),
                             &size, reinterpret_cast<std::uint8_t*>(out.data())))
    return false;
  out.resize(size);
  return true;
}

// Whether `compressed` is a Brotli stream that decodes to exactly `original`.
bool decodesTo(const std::string& compressed, const std::string& original) {
  std::string out(original.size() + 1, '\0');
  std::size_t size = out.size();
  return BrotliDecoderDecompress(compressed.size(),
                                 reinterpret_cast<const std::uint8_t*>(compressed.data()), &size,
                                 reinterpret_cast<std::uint8_t*>(out.data())) ==
             BROTLI_DECODER_RESULT_SUCCESS &&
         size == original.size() && out.compare(0, size, original) == 0;
}

// A copy that a web server sends in place of its file: NAME.br or NAME.gz
// beside a file NAME.
bool isPrecompressedCopy(const fs::path& file) {
  const fs::path extension = file.extension();
  if (extension != ".br" && extension != ".gz") return false;
  std::error_code error;
  return fs::is_regular_file(fs::path(file).replace_extension(), error);
}

// A path as a Makefile-style dependency list writes it.
std::string depfilePath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// A C++ string literal for arbitrary bytes: printable characters as they are,
// everything else as a three-digit octal escape (so that a following digit
// never joins the escape), in lines of bounded length.
void writeLiteral(std::ostream& out, const std::string& bytes) {
  constexpr std::size_t kLineWidth = 120;
  std::size_t column = 0;
  out << "\n    \"";
  for (unsigned char c : bytes) {
    if (column >= kLineWidth) {
      out << "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out << static_cast<char>(c);
      column += 1;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out << escape;
      column += 4;
    }
  }
  out << '"';
}

std::string quote(const std::string& text) {
  std::ostringstream out;
  writeLiteral(out, text);
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s DIST_DIR OUTPUT.cpp [DEPFILE]\n", argv[0]);
    return 2;
  }
  const fs::path dist = fs::absolute(argv[1]).lexically_normal();
  const fs::path output = fs::absolute(argv[2]).lexically_normal();
  std::error_code error;
  if (!fs::is_regular_file(dist / "index.html", error)) {
    std::fprintf(stderr,
                 "quorix_embed_frontend: no built page in %s (build the page first: make page)\n",
                 dist.string().c_str());
    return 1;
  }

  std::vector<Entry> entries;
  std::vector<std::string> read = {dist.string()};  // files and folders, for the depfile
  for (fs::recursive_directory_iterator it(dist, error), end; !error && it != end;
       it.increment(error)) {
    read.push_back(it->path().string());
    if (!it->is_regular_file() || isPrecompressedCopy(it->path())) continue;
    Entry entry;
    entry.path = "/" + fs::relative(it->path(), dist).generic_string();
    if (!readFile(it->path(), entry.original)) {
      std::fprintf(stderr, "quorix_embed_frontend: cannot read %s\n", it->path().string().c_str());
      return 1;
    }
    std::string copy;
    fs::path brotliCopy = it->path();
    brotliCopy += ".br";
    std::error_code missing;  // not `error`, which ends the listing
    if (fs::is_regular_file(brotliCopy, missing) && readFile(brotliCopy, copy) &&
        decodesTo(copy, entry.original)) {
      entry.compressed = std::move(copy);
    } else if (!compress(entry.original, entry.compressed)) {
      std::fprintf(stderr, "quorix_embed_frontend: cannot compress %s\n", entry.path.c_str());
      return 1;
    }
    entries.push_back(std::move(entry));
  }
  if (error) {
    std::fprintf(stderr, "quorix_embed_frontend: cannot list %s: %s\n", dist.string().c_str(),
                 error.message().c_str());
    return 1;
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.path < b.path; });

  std::ostringstream text;
  text << "// Generated by quorix_embed_frontend from the page's build. Do not edit.\n"
       << "#include \"embedded_files.h\"\n\n"
       << "namespace quorix::config {\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text << "// " << entries[i].path << ": " << entries[i].original.size() << " bytes, "
         << entries[i].compressed.size() << " compressed\n"
         << "const unsigned char kFile" << i << "[] =";
    writeLiteral(text, entries[i].compressed);
    text << ";\n\n";
  }
  text << "const EmbeddedFile kFiles[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text << "    {" << quote(entries[i].path) << ",\n     kFile" << i << ", "
         << entries[i].compressed.size() << ", " << entries[i].original.size() << "},\n";
  }
  text << "};\n\n}  // namespace\n\n"
       << "std::span<const EmbeddedFile> embeddedFiles() { return kFiles; }\n\n"
       << "}  // namespace quorix::config\n";

  std::string previous;
  if (!(fs::exists(output, error) && readFile(output, previous) && previous == text.str())) {
    fs::create_directories(output.parent_path(), error);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out.flush()) {
      std::fprintf(stderr, "quorix_embed_frontend: cannot write %s\n", output.string().c_str());
      return 1;
    }
  }

  if (argc == 4) {
    std::sort(read.begin(), read.end());
    std::ofstream deps(argv[3], std::ios::binary | std::ios::trunc);
    deps << depfilePath(output.string()) << ":";
    for (const std::string& path : read) deps << " \\\n  " << depfilePath(path);
    deps << "\n";
    if (!deps.flush()) {
      std::fprintf(stderr, "quorix_embed_frontend: cannot write %s\n", argv[3]);
      return 1;
    }
  }
  return 0;
}
