#pragma once

#include <optional>
#include <string>
#include <vector>

// The icon containers of other desktops, made of PNG renderings of the
// application's icon: a Windows icon (.ico) and a macOS icon set (.icns).
// Both hold the PNG files as they are.
namespace quorix::config {

struct PngImage {
  std::string bytes;
  unsigned width = 0;
  unsigned height = 0;
};

/// A PNG file with its size read from its header; nothing when the bytes are
/// not a PNG.
std::optional<PngImage> pngImage(std::string bytes);

/// An .ico file of the square images up to 256 pixels, in the order given;
/// nothing when one is larger or not square.
std::optional<std::string> icoFile(const std::vector<PngImage>& images);

/// An .icns file with every square image whose size has a type there (16,
/// 32, 64, 128, 256, 512 and 1024 pixels; the sizes of the Retina types count
/// too), in the order given; other sizes are left out. Nothing when no image
/// fits.
std::optional<std::string> icnsFile(const std::vector<PngImage>& images);

}  // namespace quorix::config
