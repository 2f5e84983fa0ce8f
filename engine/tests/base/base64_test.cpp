/*
 * Checks the Base64 writer and reader against tables of cases: the first runs each pair in both
 * directions, the second only reads, covering lenient input and refusals, where nullopt stands for
 * a refused text.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorix::base {
namespace {

TEST(Base64, WritesStandardPaddedText) {
  // The bytes fb ff bf split into the six-bit values 62, 63, 62, 63, hence "+/+/". Zero bytes need
  // an explicit length, or the string would end at the first.
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"empty", "", ""},
      {"one byte", "f", "Zg=="},
      {"two bytes", "fo", "Zm8="},
      {"three bytes", "foo", "Zm9v"},
      {"high bytes and both symbols", std::string("\xfb\xff\xbf", 3), "+/+/"},
      {"zero bytes", std::string("\0\0", 2), "AAA="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytesToBase64(c.bytes), c.text) << c.name;
    EXPECT_EQ(base64ToBytes(c.text), c.bytes) << c.name;
  }
}

TEST(Base64, ReadsAsAtobDoes) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"missing padding", "Zm8", "fo"},
      {"missing double padding", "Zg", "f"},
      {"white space anywhere", " Zm\n9v\t\r\f", "foo"},
      {"padding after white space", "Zm8 =", "fo"},
      {"one character left over", "Zm9vZ", std::nullopt},
      {"character outside the alphabet", "Zm-v", std::nullopt},
      {"url alphabet refused", "Zm_v", std::nullopt},
      {"padding in the middle", "Zg==Zg==", std::nullopt},
      {"too much padding", "Zg===", std::nullopt},
      {"single padding on a short group", "Zg=", std::nullopt},
      {"vertical tab is not white space", "Zm9v\v", std::nullopt},
      {"non-zero trailing bits accepted", "Zh==", "f"},
  };
  // "Zh==" carries the bits 011001 100001; the first eight give "f" and the leftover 0001 is
  // dropped.
  for (const Case& c : cases) EXPECT_EQ(base64ToBytes(c.text), c.bytes) << c.name;
}

}  // namespace
}  // namespace quorix::base
