// Packs PNG renderings of the application's icon into the icon container of
// another desktop, chosen by the output's extension:
//   quorix_pack_icons OUT.ico|OUT.icns IMAGE.png...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icon_containers.h"

namespace {

bool endsWith(const std::string& text, const std::string& end) {
  // The length test comes first because the subtraction is unsigned and would wrap for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quorix_pack_icons: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: quorix_pack_icons OUT.ico|OUT.icns IMAGE.png...");
  const std::string out = argv[1];
  std::vector<quorix::config::PngImage> images;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::optional<quorix::config::PngImage> image = quorix::config::pngImage(std::move(bytes));
    // The buffer iterators leave the stream's state alone, so a failed open still shows here. This
    // test precedes the next one so that a file that cannot be opened, whose bytes come out empty,
    // is not reported as a non-PNG.
    if (!in.good() && !in.eof()) return fail(std::string("cannot read ") + argv[i]);
    if (!image) return fail(std::string(argv[i]) + " is not a PNG file");
    images.push_back(std::move(*image));
  }
  std::optional<std::string> packed;
  if (endsWith(out, ".ico")) {
    packed = quorix::config::icoFile(images);
  } else if (endsWith(out, ".icns")) {
    packed = quorix::config::icnsFile(images);
  } else {
    return fail("the output must end in .ico or .icns: " + out);
  }
  if (!packed) return fail("these images do not fit in " + out);
  // The output is opened only once packing has succeeded, so refused images leave an existing file
  // untouched.
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << *packed;
  // Closing flushes the buffered bytes, so a write that fails late still shows in the test that
  // follows.
  file.close();
  if (!file) return fail("cannot write " + out);
  return 0;
}
