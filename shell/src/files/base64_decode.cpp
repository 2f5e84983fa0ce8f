/*
 * Decodes base64 text in passes: find where the symbols end, check every byte, check length and
 * padding, then pack the symbols into bytes. Nothing is decoded until the text has passed all but
 * the last-symbol check, so the packing loop can use symbolValue without testing for -1. Empty
 * text passes and gives empty bytes.
 */
#include "files/base64_decode.h"

#include <cstdint>

namespace quorix::files {

namespace {

int symbolValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Base64Decoded refuse(std::string reason) {
  return {std::nullopt, std::move(reason)};
}

std::string symbolAt(const char* what, unsigned char byte, std::size_t offset) {
  return std::string(what) + " " + std::to_string(byte) + ", offset " + std::to_string(offset) +
         ".";
}

}  // namespace

Base64Decoded decodeStrictBase64(std::string_view text) {
  // The symbols end at the first "="; everything after it must be padding.
  std::size_t symbols = text.find('=');
  if (symbols == std::string_view::npos) symbols = text.size();
  for (std::size_t i = 0; i < symbols; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (symbolValue(c) < 0) return refuse(symbolAt("Invalid symbol", c, i));
  }
  for (std::size_t i = symbols; i < text.size(); ++i) {
    if (text[i] != '=') {
      // A symbol after padding makes the padding the stray byte.
      unsigned char c = static_cast<unsigned char>(text[i]);
      // "QQ=A" is reported as byte 61 at offset 2, the "=", not as the "A".
      if (symbolValue(c) >= 0) return refuse(symbolAt("Invalid symbol", '=', symbols));
      return refuse(symbolAt("Invalid symbol", c, i));
    }
  }
  std::size_t rest = symbols % 4;
  // One leftover symbol holds 6 bits, too few for a byte.
  if (rest == 1) return refuse("Invalid input length: " + std::to_string(symbols));
  std::size_t padding = text.size() - symbols;
  // A rest of 0, 2 or 3 needs 0, 2 or 1 padding bytes; the outer % 4 turns 4 into 0.
  if (padding != (4 - rest) % 4) return refuse("Invalid padding");

  std::string bytes;
  bytes.reserve(symbols / 4 * 3 + 2);
  std::uint32_t group = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    group =
        (group << 6) | static_cast<std::uint32_t>(symbolValue(static_cast<unsigned char>(text[i])));
    if (i % 4 == 3) {
      // Each cast keeps the low 8 bits of the shifted group.
      bytes += static_cast<char>(group >> 16);
      bytes += static_cast<char>(group >> 8);
      bytes += static_cast<char>(group);
      group = 0;
    }
  }
  if (rest != 0) {
    // Two symbols carry one byte (4 bits unused), three carry two (2 unused).
    unsigned unused = rest == 2 ? 4 : 2;
    // "QQ==" gives group 1040, whose low 4 bits are zero, and 1040 >> 4 is 65, "A". "QR==" gives
    // 1041 and is refused.
    if (group & ((1u << unused) - 1)) {
      std::size_t last = symbols - 1;
      return refuse(symbolAt("Invalid last symbol", static_cast<unsigned char>(text[last]), last));
    }
    group >>= unused;
    if (rest == 2) {
      bytes += static_cast<char>(group);
    } else {
      bytes += static_cast<char>(group >> 8);
      bytes += static_cast<char>(group);
    }
  }
  return {std::move(bytes), {}};
}

}  // namespace quorix::files
