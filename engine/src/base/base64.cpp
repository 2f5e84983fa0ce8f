/*
 * Turns bytes into base64 text and back, six bits to a character. Writing takes three bytes at a
 * time and pads a shorter tail; reading strips white space and padding, then shifts the characters
 * through a bit buffer that gives out a byte once eight bits are there. The decode table is
 * derived from the writer's alphabet at compile time, so the two directions cannot disagree.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>

namespace quorix::base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  // -1 marks a character outside the alphabet, '=' included, so padding left in the text is
  // refused by the reader.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr std::array<std::int8_t, 256> kDecode = makeDecodeTable();

bool isAsciiWhitespace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

std::string bytesToBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  // One byte fills two characters: "M" is 0x4D, whose bits 010011 and 01, filled up with 0000,
  // give "TQ".
  if (rest == 1) {
    std::uint32_t v = at(i) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = at(i) << 16 | at(i + 1) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> base64ToBytes(std::string_view text) {
  // White space is dropped first; what remains is counted as atob counts it.
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!isAsciiWhitespace(static_cast<unsigned char>(c))) clean += c;
  // Padding is taken off only when the length is a multiple of four: "TQ==" loses both signs,
  // while "TQ=" keeps its one and is refused in the loop.
  if (clean.size() % 4 == 0) {
    if (!clean.empty() && clean.back() == '=') clean.pop_back();
    if (!clean.empty() && clean.back() == '=') clean.pop_back();
  }
  // A lone last character carries six bits, too few for a byte.
  if (clean.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(clean.size() / 4 * 3 + 2);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : clean) {
    std::int8_t v = kDecode[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  // The two or four bits left over from a short tail are dropped, whatever they hold.
  return out;
}

}  // namespace quorix::base
