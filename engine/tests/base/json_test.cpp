/*
 * Pins down the JSON reader and writer to the behaviour of JSON.parse and JSON.stringify, and the
 * tape reader to the value reader. The first tests parse or build Json values and compare them
 * with literal results. The tape tests then run the same text through parseJson and parseJsonTape
 * and demand equal outcomes, with fromTape rebuilding a Json value so that whole trees can be
 * compared. Number reading is checked against strtod to the last bit.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace quorix::base {
namespace {

TEST(Json, ParsesAndKeepsMemberOrderAndDuplicates) {
  auto value = parseJson(R"({"b":1,"a":[true,null,"x"],"b":2})");
  ASSERT_TRUE(value);
  const auto& members = value->asObject();
  // All three members stay in the list, including both "b" entries; only the lookup by key settles
  // on one.
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].first, "b");
  EXPECT_EQ(members[1].first, "a");
  EXPECT_EQ(value->find("b")->asNumber(), 2);  // the last one wins, as JSON.parse
  EXPECT_EQ(value->find("missing"), nullptr);
}

// Each text breaks one rule of the grammar, such as a raw line feed inside a string, text after
// the value, or a vertical tab, which JSON does not count as white space.
TEST(Json, RefusesWhatJsonParseRefuses) {
  const char* bad[] = {
      "",    "{",        "[1,]",  "{\"a\" 1}", "01",        "1.",    ".5",  "+1",  "NaN",
      "'x'", "\"a\nb\"", "[1] x", "\"\\x\"",   "\"\\u12\"", "{a:1}", "tru", "\v1",
  };
  for (const char* text : bad) EXPECT_FALSE(parseJson(text)) << text;
  JsonParseError error;
  EXPECT_FALSE(parseJson("[1,2", &error));
  EXPECT_EQ(error.message, "Unexpected end of JSON input");
}

TEST(Json, DecodesEscapesAndKeepsLoneSurrogates) {
  auto value = parseJson(R"(["\u00e9\ud83e\uddea","\ud800x","\/\b\f\n\r\t"])");
  ASSERT_TRUE(value);
  const auto& items = value->asArray();
  // The pair d83e, ddea joins into the one code point U+1F9EA, written as four UTF-8 bytes. The
  // unpaired d800 in the next item has no partner and is kept as the three bytes ED A0 80.
  EXPECT_EQ(items[0].asString(), "\xC3\xA9\xF0\x9F\xA7\xAA");
  EXPECT_EQ(items[1].asString(), "\xED\xA0\x80x");
  EXPECT_EQ(items[2].asString(), "/\b\f\n\r\t");
}

TEST(Json, RefusesNestingBeyondTheLimit) {
  // The brackets are balanced, so depth is the only reason for a refusal.
  std::string deep(600, '[');
  deep += std::string(600, ']');
  JsonParseError error;
  EXPECT_FALSE(parseJson(deep, &error));
  EXPECT_EQ(error.message, "JSON nested too deeply");
  std::string fine(100, '[');
  fine += std::string(100, ']');
  EXPECT_TRUE(parseJson(fine));
}

TEST(Json, WritesAsJsonStringify) {
  Json doc = Json::object();
  doc.add("format", "quorix-document");
  doc.add("version", 1);
  // add returns a reference to the stored member, so what is added through `inner` and `list` ends
  // up inside `doc`.
  Json& inner = doc.add("document", Json::object());
  inner.add("atoms", Json::object());
  Json& list = inner.add("list", Json::array());
  list.push(1.5);
  list.push(-0.0);
  list.push(1e21);
  // An indent of 1 means one space per level; the empty object stays "{}" without a line break,
  // and -0.0 is written as 0.
  EXPECT_EQ(stringifyJson(doc, 1),
            "{\n \"format\": \"quorix-document\",\n \"version\": 1,\n \"document\": {\n"
            "  \"atoms\": {},\n  \"list\": [\n   1.5,\n   0,\n   1e+21\n  ]\n }\n}");
  EXPECT_EQ(
      stringifyJson(doc),
      R"({"format":"quorix-document","version":1,"document":{"atoms":{},"list":[1.5,0,1e+21]}})");
}

TEST(Json, EscapesAsJsonStringify) {
  struct Case {
    const char* name;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"quote and backslash", "a\"b\\", R"("a\"b\\")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other control", std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"lone surrogate", "\xED\xB0\x80", R"("\udc00")"},
      {"non-ascii raw", "\xE2\x88\x92", "\"\xE2\x88\x92\""},
      {"slash not escaped", "a/b", R"("a/b")"},
      {"delete raw", "\x7f", "\"\x7f\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteJson(c.text), c.quoted) << c.name;
  // JSON has no notation for NaN, so it is written as null.
  Json nan = Json(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(stringifyJson(nan), "null");
}

TEST(Json, RoundTripsText) {
  // The texts are already in the writer's own form, without spaces and with the shortest numbers,
  // so they must come back unchanged. The escaped zero character shows that a string is not cut at
  // a zero byte.
  const char* texts[] = {
      R"({"a":[1,2.5,-3e-7,"x"],"b":{"c":null,"d":false}})",
      R"([[],{},"\u0000"])",
  };
  for (const char* text : texts) {
    auto value = parseJson(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(stringifyJson(*value), text);
  }
}

}  // namespace
}  // namespace quorix::base

namespace quorix::base {
namespace {

// Keys that are array indices come first in ascending order, then the others as inserted. The
// largest index is 4294967294 (2^32 - 2), so "4294967295" counts as an ordinary key and stays
// behind "x".
TEST(Json, EntriesFollowObjectEntriesOrder) {
  struct Case {
    const char* name;
    const char* json;
    const char* order;  // key=value pairs as the page's Object.entries gives them
  } cases[] = {
      {"insertion order", R"({"b":1,"a":2})", "b=1 a=2"},
      {"duplicate keeps first place and last value", R"({"a":1,"b":2,"a":3})", "a=3 b=2"},
      {"array indices first, ascending", R"({"x":1,"10":2,"2":3,"y":4})", "2=3 10=2 x=1 y=4"},
      {"leading zero is not an index", R"({"x":1,"01":2,"0":3})", "0=3 x=1 01=2"},
      {"beyond the largest index", R"({"x":1,"4294967295":2,"4294967294":3})",
       "4294967294=3 x=1 4294967295=2"},
      {"not an object", "[1,2]", ""},
  };
  for (const Case& c : cases) {
    auto value = parseJson(c.json);
    ASSERT_TRUE(value) << c.name;
    std::string got;
    for (const JsonEntry& e : jsObjectEntries(*value)) {
      if (!got.empty()) got += ' ';
      got += std::string(e.key) + "=" + stringifyJson(*e.value);
    }
    EXPECT_EQ(got, c.order) << c.name;
    // The same order for the same object on a tape.
    auto tape = parseJsonTape(c.json);
    ASSERT_TRUE(tape) << c.name;
    std::string onTape;
    for (const JsonRefEntry& e : jsObjectEntries(tape->root())) {
      if (!onTape.empty()) onTape += ' ';
      // Every member value in the table is a number, so asNumber is enough here; wrapping it in
      // Json sends both results through the same writer.
      onTape += std::string(e.key) + "=" + stringifyJson(Json(e.value.asNumber()));
    }
    EXPECT_EQ(onTape, c.order) << c.name;
  }
}

// A value on a tape as a `Json` value, through the tape's own accessors.
Json fromTape(JsonRef v) {
  switch (v.kind()) {
    case Json::Kind::Null:
      return Json();
    case Json::Kind::Bool:
      return Json(v.asBool());
    case Json::Kind::Number:
      return Json(v.asNumber());
    case Json::Kind::String:
      return Json(v.asString());
    case Json::Kind::Array: {
      Json out = Json::array();
      // Elements are rebuilt recursively, so the call depth follows the nesting of the text.
      for (std::size_t i = 0; i < v.size(); ++i) out.push(fromTape(v.element(i)));
      return out;
    }
    case Json::Kind::Object: {
      Json out = Json::object();
      v.forEachMember([&](std::string_view key, JsonRef member) {
        out.add(std::string(key), fromTape(member));
      });
      return out;
    }
  }
  // Reached only for a kind outside the cases above, since each of them returns.
  return Json();
}

TEST(JsonTape, AcceptsAndRefusesWhatParseJsonDoesWithTheSameMessage) {
  // 600 levels are far past the nesting limit, while 512 and 513 probe the two readers on
  // neighbouring depths, where an off-by-one between them would show.
  std::string deep = std::string(600, '[') + std::string(600, ']');
  std::string limit = std::string(512, '[') + std::string(512, ']');
  std::string beyond = std::string(513, '[') + std::string(513, ']');
  const std::string texts[] = {
      "", "{", "[1,]", "{\"a\" 1}", "01", "1.", ".5", "+1", "NaN", "'x'", "\"a\nb\"", "[1] x",
      "\"\\x\"", "\"\\u12\"", "{a:1}", "tru", "\v1", "[1,2", "-", "1e", "1e+", "{\"a\":}",
      "[\"\x01\"]", "\"abc", deep, beyond, limit, "  [ 1 , {\"a\" : [ ] } ]  ", "null", "-0",
  };
  for (const std::string& text : texts) {
    JsonParseError valueError, tapeError;
    auto value = parseJson(text, &valueError);
    auto tape = parseJsonTape(text, &tapeError);
    ASSERT_EQ(value.has_value(), tape.has_value()) << text.substr(0, 40);
    // Message and offset are compared for accepted texts too, so neither reader may leave a
    // differing error behind after a success. The texts are cut to 40 characters to keep failure
    // output short for the deep ones.
    EXPECT_EQ(valueError.message, tapeError.message) << text.substr(0, 40);
    EXPECT_EQ(valueError.offset, tapeError.offset) << text.substr(0, 40);
  }
}

TEST(JsonTape, HoldsWhatParseJsonReads) {
  const char* texts[] = {
      R"({"b":1,"a":[true,null,"x",false],"b":2,"":{}})",
      "[\"\\u00e9\\ud83e\\uddea\",\"\\ud800x\",\"\\/\\b\\f\\n\\r\\t\",\"plain\",\"caf\xC3\xA9\"]",
      "[\"bad \xFF" " byte\", \"cut \xE2\x88\", \"\xED\xA0\x80 lone\"]",
      R"({"k\u0065y":{"in":[[],[{}],{"x":[1,[2,[3]]]}]}})",
      R"([0,-0,1.5,-3e-7,1e21,1E+2,0.1,20.000000000000004,4.898587196589413e-15,1e400,-1e400])",
      R"([9007199254740993,9007199254740992,123456789012345678901234567890,0.30000000000000004])",
      R"([1e-22,1e22,1e23,5e-324,2.2250738585072011e-308,0.0000000000000000000001])",
  };
  for (const char* text : texts) {
    auto value = parseJson(text);
    auto tape = parseJsonTape(text);
    ASSERT_TRUE(value && tape) << text;
    EXPECT_EQ(fromTape(tape->root()), *value) << text;
  }
}

TEST(JsonTape, FindsTheLastMemberAndNothingOutsideObjects) {
  auto tape = parseJsonTape(R"({"a":1,"b":{"c":[5,6]},"a":3})");
  ASSERT_TRUE(tape);
  JsonRef root = tape->root();
  // size counts the repeated "a" as well, while find returns its last value.
  EXPECT_EQ(root.size(), 3u);
  EXPECT_EQ(root.find("a").asNumber(), 3);
  EXPECT_FALSE(root.find("missing"));
  JsonRef list = root.find("b").find("c");
  ASSERT_TRUE(list.isArray());
  EXPECT_EQ(list.element(1).asNumber(), 6);
  EXPECT_FALSE(list.find("c"));        // an array has no members
  // A failed find gives an empty reference that can itself be searched, so a chain of lookups
  // needs just one check at its end.
  EXPECT_FALSE(root.find("missing").find("c"));
  EXPECT_FALSE(JsonRef().isObject());
}

TEST(Json, ReadsNumbersAsStrtodDoes) {
  // The quick path (up to 2^53 with a power of ten up to 10^22) and strtod
  // must agree to the last bit on either side of its limits.
  const char* literals[] = {
      "0",        "-0",          "7",          "0.1",         "0.2",          "123.456",
      "-40.5",    "1e5",         "2.5E-3",     "9007199254740992",           "9007199254740993",
      "0.9007199254740993",       "1.0000000000000000000000001",               "3.0000000000000000000001",
      "0.000000000000000000001",  "0.0000000000000000000001",                  "17976931348623157e292",
      "118.669",  "402.354",     "-19.999999999999993",                       "34.64101615137755",
  };
  // For example, 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even
  // one, 9007199254740992.
  for (const char* literal : literals) {
    auto value = parseJson(literal);
    ASSERT_TRUE(value && value->isNumber()) << literal;
    double expected = std::strtod(literal, nullptr);
    double got = value->asNumber();
    // Comparing the bytes tells -0 from 0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(&expected, &got, sizeof expected), 0) << literal;
  }
}

}  // namespace
}  // namespace quorix::base
