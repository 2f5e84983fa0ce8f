/*
 * Checks the application icon as the QIcon a window shows and as the PNG, .ico and .icns files in
 * QUORIX_ICON_DIR. icoEntries() and icnsEntries() walk the containers byte by byte and give each
 * embedded image to config::pngImage, so the packers are judged by a separate reader of their
 * layout. png() makes tiny images with little more than a header for the packer tests. The last
 * test reads real files, so the build's icon step must have run before it.
 */
#include "app/app_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icon_containers.h"

namespace quorix::shell {
namespace {

// A file that cannot be opened gives an empty string, which then fails the caller's own check.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads count bytes, at most 4, lowest byte first, by starting from the highest: the bytes 00 01
// give 1, then 1 * 256 + 0 = 256. The cast keeps bytes from 0x80 up from being sign-extended. The
// caller must know that the bytes exist.
std::uint32_t little(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The same for .icns numbers, which store the highest byte first.
std::uint32_t big32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A PNG of the given size, as the packer reads it (only the header counts).
config::PngImage png(unsigned size, char fill = 'x') {
  // The explicit lengths keep the zero bytes: read as a C string, the second literal would be
  // empty.
  std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0d", 4) + "IHDR";
  for (unsigned value : {size, size})
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes += static_cast<char>((value >> shift) & 0xff);
  // The filler varies the length, so mixed-up offsets show: after 24 header bytes, size 16 adds 5
  // bytes (29 in all), 24 adds 6 (30) and 256 adds 7 (31).
  return *config::pngImage(bytes + std::string(size % 7 + 3, fill));
}

// The images of an .ico file: {width, the PNG's own width} per entry.
std::vector<std::pair<unsigned, unsigned>> icoEntries(const std::string& ico) {
  std::vector<std::pair<unsigned, unsigned>> entries;
  if (ico.size() < 6 || little(ico, 0, 2) != 0 || little(ico, 2, 2) != 1) return entries;
  for (std::uint32_t i = 0; i < little(ico, 4, 2); ++i) {
    // The directory follows the 6-byte header with 16 bytes per image; the length is at 8 and the
    // file offset at 12 within an entry.
    const std::size_t at = 6 + 16 * i;
    const std::uint32_t length = little(ico, at + 8, 4), offset = little(ico, at + 12, 4);
    std::optional<config::PngImage> image =
        offset + length <= ico.size() ? config::pngImage(ico.substr(offset, length)) : std::nullopt;
    const unsigned width = static_cast<unsigned char>(ico[at]);
    // The width field is one byte, so 256 is stored as 0. An image that pngImage refuses is listed
    // with width 0, which no expected entry has.
    entries.emplace_back(width == 0 ? 256 : width, image ? image->width : 0);
  }
  return entries;
}

// The entries of an .icns file: {type, the PNG's width}; empty when the lengths do not add up.
std::vector<std::pair<std::string, unsigned>> icnsEntries(const std::string& icns) {
  std::vector<std::pair<std::string, unsigned>> entries;
  if (icns.size() < 8 || icns.compare(0, 4, "icns") != 0 || big32(icns, 4) != icns.size())
    return entries;
  for (std::size_t at = 8; at + 8 <= icns.size();) {
    const std::uint32_t length = big32(icns, at + 4);
    // A length counts its own 8-byte header. Refusing less than 8 keeps length - 8 from wrapping
    // and the walk from standing still on a length of 0.
    if (length < 8 || at + length > icns.size()) return {};
    std::optional<config::PngImage> image = config::pngImage(icns.substr(at + 8, length - 8));
    entries.emplace_back(icns.substr(at, 4), image ? image->width : 0);
    at += length;
  }
  return entries;
}

TEST(ApplicationIcon, IsCarriedAtEverySizeADesktopShows) {
  QIcon icon = applicationIcon();
  std::vector<int> sizes;
  for (const QSize& size : icon.availableSizes()) sizes.push_back(size.width());
  EXPECT_EQ(sizes, windowIconSizes());
  for (int size : windowIconSizes()) {
    QImage image = icon.pixmap(QSize(size, size)).toImage();
    // Fatal, since QIcon may answer with a smaller pixmap than asked for and the pixel positions
    // below would then lie outside it.
    ASSERT_EQ(image.size(), QSize(size, size)) << size;
    // A rounded tile: its corners are clear, its middle is drawn.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
  }
}

TEST(IconContainers, HoldThePngsAsTheyAre) {
  const std::vector<config::PngImage> images = {png(16), png(24), png(32), png(256), png(512)};
  // The 512-pixel image is left out because icoFile refuses it, as the next test shows.
  std::optional<std::string> ico = config::icoFile({images[0], images[1], images[3]});
  ASSERT_TRUE(ico);
  EXPECT_EQ(icoEntries(*ico),
            (std::vector<std::pair<unsigned, unsigned>>{{16, 16}, {24, 24}, {256, 256}}));
  // 6 + 48 + 29 + 30 + 31 = 144 bytes: nothing is padded or re-encoded.
  EXPECT_EQ(ico->size(),
            6 + 3 * 16 + images[0].bytes.size() + images[1].bytes.size() + images[3].bytes.size());

  std::optional<std::string> icns = config::icnsFile(images);
  ASSERT_TRUE(icns);
  // 24 pixels has no type of its own; 32, 256 and 512 serve a Retina size too.
  EXPECT_EQ(icnsEntries(*icns), (std::vector<std::pair<std::string, unsigned>>{{"icp4", 16},
                                                                               {"icp5", 32},
                                                                               {"ic11", 32},
                                                                               {"ic08", 256},
                                                                               {"ic13", 256},
                                                                               {"ic09", 512},
                                                                               {"ic14", 512}}));
}

TEST(IconContainers, RefuseWhatDoesNotFit) {
  EXPECT_FALSE(config::icoFile({png(512)})) << "an .ico entry is at most 256 pixels";
  EXPECT_FALSE(config::icoFile({})) << "no image";
  EXPECT_FALSE(config::icnsFile({png(24)})) << "no size of the .icns types";
  // This text is longer than the 24 bytes of a PNG's start, so its content and not its length is
  // what gets refused.
  EXPECT_FALSE(config::pngImage("GIF89a and more bytes after it")) << "not a PNG";
  EXPECT_FALSE(config::pngImage(std::string("\x89PNG\r\n\x1a\n", 8))) << "a PNG cut short";
}

// The build renders and packs the icon files an installed copy carries.
TEST(ApplicationIcon, TheBuildMakesTheFilesOfAnInstalledCopy) {
  const std::string folder = QUORIX_ICON_DIR;
  for (const char* name : {"16x16.png", "24x24.png", "32x32.png", "48x48.png", "64x64.png",
                           "128x128.png", "128x128@2x.png", "256x256.png", "512x512.png"}) {
    const std::string file = folder + "/" + name;
    std::optional<config::PngImage> image = config::pngImage(fileBytes(file));
    ASSERT_TRUE(image) << name;
    const unsigned size =
        std::stoul(name) * (std::string(name).find("@2x") == std::string::npos ? 1 : 2);
    EXPECT_EQ(image->width, size) << name;
    EXPECT_EQ(image->height, size) << name;
  }
  EXPECT_EQ(icoEntries(fileBytes(folder + "/icon.ico")),
            (std::vector<std::pair<unsigned, unsigned>>{
                {16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  // icnsEntries() answers an empty list when the lengths do not add up, so this count checks the
  // structure too.
  EXPECT_EQ(icnsEntries(fileBytes(folder + "/icon.icns")).size(), 10u);
  EXPECT_NE(fileBytes(folder + "/quorix.svg").find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace quorix::shell
