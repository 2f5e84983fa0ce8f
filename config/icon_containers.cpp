/*
 * Checks PNG bytes and packs them, without decoding a pixel, behind the headers of two icon
 * formats. pngImage supplies the width and height by which both packers judge an image, and
 * refuses a zero size, so they do not test for one. Numbers in .ico are little-endian, those in
 * .icns big-endian as in PNG. An unsuitable image makes icoFile give up on the whole set, while
 * icnsFile skips it.
 */
#include "icon_containers.h"

#include <cstdint>
#include <utility>

namespace quorix::config {

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// The caller makes sure that four bytes exist at the offset. The cast to unsigned char keeps a
// byte such as 0x89 from being sign-extended over the upper bits.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void appendLittle(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

void appendBig32(std::string& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// The .icns types that hold a PNG of a given size: the plain one and the
// Retina one of half the size.
std::vector<const char*> icnsTypes(unsigned size) {
  switch (size) {
    case 16:
      return {"icp4"};
    case 32:
      return {"icp5", "ic11"};
    case 64:
      return {"icp6", "ic12"};
    case 128:
      return {"ic07"};
    case 256:
      return {"ic08", "ic13"};
    case 512:
      return {"ic09", "ic14"};
    case 1024:
      return {"ic10"};
    default:
      return {};
  }
}

}  // namespace

std::optional<PngImage> pngImage(std::string bytes) {
  // The signature, then the header chunk: length 13, "IHDR", width, height.
  if (bytes.size() < 24 || bytes.compare(0, 8, kPngSignature, 8) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  PngImage image;
  image.width = bigEndian32(bytes, 16);
  image.height = bigEndian32(bytes, 20);
  if (image.width == 0 || image.height == 0) return std::nullopt;
  image.bytes = std::move(bytes);
  return image;
}

std::optional<std::string> icoFile(const std::vector<PngImage>& images) {
  if (images.empty()) return std::nullopt;
  std::string out;
  appendLittle(out, 0, 2);  // reserved
  appendLittle(out, 1, 2);  // an icon
  appendLittle(out, static_cast<std::uint32_t>(images.size()), 2);
  // Image data starts after the 6-byte header and one 16-byte entry per image: with two images, at
  // 38. The second loop must keep the order of the entries, or the offsets point at the wrong
  // image.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const PngImage& image : images) {
    if (image.width != image.height || image.width > 256) return std::nullopt;
    appendLittle(out, image.width % 256, 1);  // 0 stands for 256
    appendLittle(out, image.height % 256, 1);
    appendLittle(out, 0, 1);   // no palette
    appendLittle(out, 0, 1);   // reserved
    appendLittle(out, 1, 2);   // planes
    appendLittle(out, 32, 2);  // bits per pixel
    appendLittle(out, static_cast<std::uint32_t>(image.bytes.size()), 4);
    appendLittle(out, offset, 4);
    offset += static_cast<std::uint32_t>(image.bytes.size());
  }
  for (const PngImage& image : images) out += image.bytes;
  return out;
}

std::optional<std::string> icnsFile(const std::vector<PngImage>& images) {
  std::string entries;
  for (const PngImage& image : images) {
    if (image.width != image.height) continue;
    for (const char* type : icnsTypes(image.width)) {
      entries.append(type, 4);
      // The length counts the entry's own 8 bytes of type and length. A 32-pixel PNG of 1000 bytes
      // becomes two entries of 1008, and the file's total is 8 + 2016 = 2024.
      appendBig32(entries, static_cast<std::uint32_t>(8 + image.bytes.size()));
      entries += image.bytes;
    }
  }
  if (entries.empty()) return std::nullopt;
  std::string out = "icns";
  appendBig32(out, static_cast<std::uint32_t>(8 + entries.size()));
  return out + entries;
}

}  // namespace quorix::config
