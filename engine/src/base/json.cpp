#include "base/json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "base/number_text.h"
#include "base/text.h"

namespace quorix::base {

const Json* Json::find(std::string_view key) const {
  if (!isObject()) return nullptr;
  const Object& members = asObject();
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

Json& Json::add(std::string key, Json value) {
  Object& members = asObject();
  members.emplace_back(std::move(key), std::move(value));
  return members.back().second;
}

Json& Json::push(Json value) {
  Array& items = asArray();
  items.push_back(std::move(value));
  return items.back();
}

namespace {

class Parser {
 public:
  Parser(std::string_view text, std::size_t maxDepth) : text_(text), maxDepth_(maxDepth) {}

  std::optional<Json> run(JsonParseError* error) {
    skipSpace();
    std::optional<Json> value = parseValue(0);
    if (value) {
      skipSpace();
      if (pos_ != text_.size()) value = fail("Unexpected non-whitespace character after JSON");
    }
    if (!value && error) *error = error_;
    return value;
  }

 private:
  std::optional<Json> fail(std::string message) {
    if (!failed_) {
      failed_ = true;
      error_.message = std::move(message);
      error_.offset = pos_;
    }
    return std::nullopt;
  }

  void skipSpace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool consume(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<Json> parseValue(std::size_t depth) {
    if (pos_ >= text_.size()) return fail("Unexpected end of JSON input");
    char c = text_[pos_];
    switch (c) {
      case '{':
        return parseObject(depth + 1);
      case '[':
        return parseArray(depth + 1);
      case '"': {
        std::optional<std::string> s = parseString();
        if (!s) return std::nullopt;
        return Json(std::move(*s));
      }
      case 't':
        if (consume("true")) return Json(true);
        break;
      case 'f':
        if (consume("false")) return Json(false);
        break;
      case 'n':
        if (consume("null")) return Json(nullptr);
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return parseNumber();
    }
    return fail("Unexpected token in JSON");
  }

  std::optional<Json> parseNumber() {
    std::size_t start = pos_;
    auto digits = [&] {
      std::size_t n = 0;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_, ++n;
      return n;
    };
    if (text_[pos_] == '-') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (digits() == 0) {
      return fail("No number after minus sign in JSON");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) return fail("Unterminated fractional number in JSON");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) return fail("Exponent part is missing a number in JSON");
    }
    std::string literal(text_.substr(start, pos_ - start));
    return Json(std::strtod(literal.c_str(), nullptr));
  }

  int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::optional<char32_t> parseHex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      int h = hexValue(text_[pos_ + i]);
      if (h < 0) return std::nullopt;
      v = v * 16 + static_cast<char32_t>(h);
    }
    pos_ += 4;
    return v;
  }

  std::optional<std::string> parseString() {
    ++pos_;  // opening quote
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) {
        fail("Unterminated string in JSON");
        return std::nullopt;
      }
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) {
        fail("Bad control character in string literal in JSON");
        return std::nullopt;
      }
      if (c < 0x80 && c != '\\') {
        // A run of plain ASCII is copied as it stands.
        std::size_t end = pos_ + 1;
        while (end < text_.size()) {
          unsigned char d = static_cast<unsigned char>(text_[end]);
          if (d >= 0x80 || d < 0x20 || d == '"' || d == '\\') break;
          ++end;
        }
        out.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        continue;
      }
      if (c != '\\') {
        // Copy one code point, replacing bytes that are not UTF-8.
        appendUtf8(out, decodeUtf8(text_, pos_));
        continue;
      }
      ++pos_;
      if (pos_ >= text_.size()) {
        fail("Unterminated string in JSON");
        return std::nullopt;
      }
      char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::optional<char32_t> unit = parseHex4();
          if (!unit) {
            fail("Bad Unicode escape in JSON");
            return std::nullopt;
          }
          char32_t cp = *unit;
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            std::size_t save = pos_;
            pos_ += 2;
            std::optional<char32_t> low = parseHex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
            } else {
              pos_ = save;  // a lone high surrogate; the next escape stands alone
            }
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          --pos_;
          fail("Bad escaped character in JSON");
          return std::nullopt;
      }
    }
  }

  std::optional<Json> parseArray(std::size_t depth) {
    if (depth > maxDepth_) return fail("JSON nested too deeply");
    ++pos_;
    Json::Array items;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return Json(std::move(items));
    }
    while (true) {
      skipSpace();
      std::optional<Json> item = parseValue(depth);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      skipSpace();
      if (pos_ >= text_.size()) return fail("Unexpected end of JSON input");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == ']') {
        ++pos_;
        return Json(std::move(items));
      }
      return fail("Expected ',' or ']' after array element in JSON");
    }
  }

  std::optional<Json> parseObject(std::size_t depth) {
    if (depth > maxDepth_) return fail("JSON nested too deeply");
    ++pos_;
    Json::Object members;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return Json(std::move(members));
    }
    // Most objects are small records: one allocation holds their members.
    members.reserve(8);
    while (true) {
      skipSpace();
      if (pos_ >= text_.size()) return fail("Unexpected end of JSON input");
      if (text_[pos_] != '"') return fail("Expected double-quoted property name in JSON");
      std::optional<std::string> key = parseString();
      if (!key) return std::nullopt;
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':')
        return fail("Expected ':' after property name in JSON");
      ++pos_;
      skipSpace();
      std::optional<Json> value = parseValue(depth);
      if (!value) return std::nullopt;
      members.emplace_back(std::move(*key), std::move(*value));
      skipSpace();
      if (pos_ >= text_.size()) return fail("Unexpected end of JSON input");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == '}') {
        ++pos_;
        return Json(std::move(members));
      }
      return fail("Expected ',' or '}' after property value in JSON");
    }
  }

  std::string_view text_;
  std::size_t maxDepth_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  JsonParseError error_;
};

void appendHex4(std::string& out, unsigned v) {
  static const char* digits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(v >> shift) & 0xF];
}

// ASCII that goes into a string literal as it is.
bool plainAscii(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

void writeString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    // Runs of plain ASCII, most of any document's text, are copied whole.
    std::size_t run = pos;
    while (run < text.size() && plainAscii(text[run])) ++run;
    if (run > pos) {
      out.append(text.data() + pos, run - pos);
      pos = run;
      continue;
    }
    char32_t cp = decodeUtf8(text, pos);
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (cp < 0x20 || (cp >= 0xD800 && cp <= 0xDFFF)) {
          appendHex4(out, static_cast<unsigned>(cp));
        } else {
          appendUtf8(out, cp);
        }
    }
  }
  out += '"';
}

void writeValue(std::string& out, const Json& value, int indent, int level) {
  auto newline = [&](int lvl) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent * lvl), ' ');
  };
  switch (value.kind()) {
    case Json::Kind::Null:
      out += "null";
      break;
    case Json::Kind::Bool:
      out += value.asBool() ? "true" : "false";
      break;
    case Json::Kind::Number: {
      double d = value.asNumber();
      out += std::isfinite(d) ? numberToText(d) : "null";
      break;
    }
    case Json::Kind::String:
      writeString(out, value.asString());
      break;
    case Json::Kind::Array: {
      const auto& items = value.asArray();
      if (items.empty()) {
        out += "[]";
        break;
      }
      out += '[';
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        if (indent > 0) newline(level + 1);
        writeValue(out, items[i], indent, level + 1);
      }
      if (indent > 0) newline(level);
      out += ']';
      break;
    }
    case Json::Kind::Object: {
      const auto& members = value.asObject();
      if (members.empty()) {
        out += "{}";
        break;
      }
      out += '{';
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        if (indent > 0) newline(level + 1);
        writeString(out, members[i].first);
        out += indent > 0 ? ": " : ":";
        writeValue(out, members[i].second, indent, level + 1);
      }
      if (indent > 0) newline(level);
      out += '}';
      break;
    }
  }
}

}  // namespace

namespace {

// An array index: "0", or digits without a leading zero, at most 2^32 - 2.
std::optional<std::uint32_t> arrayIndex(std::string_view key) {
  if (key.empty() || key.size() > 10) return std::nullopt;
  if (key.size() > 1 && key[0] == '0') return std::nullopt;
  std::uint64_t v = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > 4294967294ULL) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::vector<JsonEntry> jsObjectEntries(const Json& value) {
  std::vector<JsonEntry> entries;
  if (!value.isObject()) return entries;
  const Json::Object& members = value.asObject();
  entries.reserve(members.size());
  std::unordered_map<std::string_view, std::size_t> position;
  position.reserve(members.size());
  bool anyIndex = false;
  for (const auto& [key, member] : members) {
    auto [it, fresh] = position.emplace(key, entries.size());
    if (fresh) {
      entries.push_back({key, &member});
      anyIndex = anyIndex || arrayIndex(key).has_value();
    } else {
      entries[it->second].value = &member;
    }
  }
  if (anyIndex) {
    std::stable_sort(entries.begin(), entries.end(), [](const JsonEntry& a, const JsonEntry& b) {
      auto ia = arrayIndex(a.key);
      auto ib = arrayIndex(b.key);
      if (ia && ib) return *ia < *ib;
      return ia.has_value() && !ib.has_value();
    });
  }
  return entries;
}

std::optional<Json> parseJson(std::string_view text, JsonParseError* error, std::size_t maxDepth) {
  return Parser(text, maxDepth).run(error);
}

std::string stringifyJson(const Json& value, int indent) {
  if (indent > 10) indent = 10;
  if (indent < 0) indent = 0;
  std::string out;
  writeValue(out, value, indent, 0);
  return out;
}

std::string quoteJson(std::string_view text) {
  std::string out;
  writeString(out, text);
  return out;
}

void appendJsonString(std::string& out, std::string_view text) {
  writeString(out, text);
}

}  // namespace quorix::base
