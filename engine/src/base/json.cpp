#include "base/json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/decimal_double.h"
#include "base/flat_index.h"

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

// Bytes that stand for themselves in a string literal: ASCII other than the
// control characters, the quotation mark and the backslash.
constexpr std::array<bool, 256> kPlainAscii = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

// What a parsed string's text is: a view of the input itself when the string
// held no escape and its bytes are its own UTF-8, else of the parser's buffer
// (valid only until the next string is read).
struct ParsedText {
  std::string_view text;
  bool inInput = false;
};

// The one JSON grammar of the engine (JSON.parse's), handing what it reads to
// a sink: `parseJson` builds values from it, `parseJsonTape` a flat tape.
// Both therefore accept and refuse exactly the same texts.
template <class Sink>
class Parser {
 public:
  Parser(std::string_view text, std::size_t maxDepth, Sink& sink)
      : text_(text), maxDepth_(maxDepth), sink_(sink) {}

  bool run(JsonParseError* error) {
    skipSpace();
    bool ok = parseValue(0);
    if (ok) {
      skipSpace();
      if (pos_ != text_.size()) ok = fail("Unexpected non-whitespace character after JSON");
    }
    if (!ok && error) *error = error_;
    return ok;
  }

 private:
  bool fail(const char* message) {
    if (!failed_) {
      failed_ = true;
      error_.message = message;
      error_.offset = pos_;
    }
    return false;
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

  bool parseValue(std::size_t depth) {
    if (pos_ >= text_.size()) return fail("Unexpected end of JSON input");
    char c = text_[pos_];
    switch (c) {
      case '{':
        return parseObject(depth + 1);
      case '[':
        return parseArray(depth + 1);
      case '"': {
        ParsedText s;
        if (!parseString(s)) return false;
        sink_.string(s.text, s.inInput);
        return true;
      }
      case 't':
        if (consume("true")) return sink_.boolean(true), true;
        break;
      case 'f':
        if (consume("false")) return sink_.boolean(false), true;
        break;
      case 'n':
        if (consume("null")) return sink_.null(), true;
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return parseNumber();
    }
    return fail("Unexpected token in JSON");
  }

  bool parseNumber() {
    std::size_t start = pos_;
    // The significant digits as an integer while there are at most 19 of
    // them (leading zeros left out), with the power of ten they are scaled
    // by. Up to 2^53 with a power of ten up to 10^22, both exact, one
    // rounding of the product or quotient gives the correctly rounded value,
    // which is what strtod answers; other such decimals go through
    // `decimalToDouble`, and the rest (more digits, or what that leaves
    // open) to strtod.
    std::uint64_t mantissa = 0;
    int significant = 0;
    int scale = 0;  // decimal exponent of the digits read
    auto digits = [&](bool fraction) {
      std::size_t n = 0;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
        if (mantissa != 0 || digit != 0) ++significant;
        if (significant <= 19) mantissa = mantissa * 10 + digit;
        if (fraction) --scale;
        ++pos_, ++n;
      }
      return n;
    };
    bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (digits(false) == 0) {
      return fail("No number after minus sign in JSON");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits(true) == 0) return fail("Unterminated fractional number in JSON");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      bool negativeExponent = false;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
        negativeExponent = text_[pos_++] == '-';
      std::size_t n = 0;
      int exponent = 0;  // held below a bound far past any double's
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        exponent = std::min(exponent * 10 + (text_[pos_] - '0'), 100000);
        ++pos_, ++n;
      }
      if (n == 0) return fail("Exponent part is missing a number in JSON");
      scale += negativeExponent ? -exponent : exponent;
    }
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (significant <= 19) {
      if (mantissa <= (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
        double value = static_cast<double>(mantissa);
        if (scale < 0) value /= kPowers[-scale];
        if (scale > 0) value *= kPowers[scale];
        sink_.number(negative ? -value : value);
        return true;
      }
      if (std::optional<double> value = decimalToDouble(mantissa, scale, negative)) {
        sink_.number(*value);
        return true;
      }
    }
    std::string_view literal = text_.substr(start, pos_ - start);
    char small[64];
    if (literal.size() < sizeof small) {
      std::memcpy(small, literal.data(), literal.size());
      small[literal.size()] = '\0';
      sink_.number(std::strtod(small, nullptr));
    } else {
      sink_.number(std::strtod(std::string(literal).c_str(), nullptr));
    }
    return true;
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

  // Reads a string literal. Its text is a view of the input for as long as
  // the literal holds plain ASCII or well-formed UTF-8 (which decodes to the
  // very same bytes); from the first escape or malformed byte on it is
  // decoded into the buffer.
  bool parseString(ParsedText& out) {
    ++pos_;  // opening quote
    const std::size_t begin = pos_;
    bool copying = false;
    while (true) {
      if (pos_ >= text_.size()) return fail("Unterminated string in JSON");
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        out.inInput = !copying;
        out.text = copying ? std::string_view(buffer_) : text_.substr(begin, pos_ - begin);
        ++pos_;
        return true;
      }
      if (c < 0x20) return fail("Bad control character in string literal in JSON");
      if (c < 0x80 && c != '\\') {
        // A run of plain ASCII stands as it is.
        std::size_t end = pos_ + 1;
        while (end < text_.size() && kPlainAscii[static_cast<unsigned char>(text_[end])]) ++end;
        if (copying) buffer_.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        continue;
      }
      auto startCopy = [&] {
        if (copying) return;
        copying = true;
        buffer_.assign(text_.substr(begin, pos_ - begin));
      };
      if (c != '\\') {
        // One code point; bytes that are not UTF-8 become U+FFFD.
        std::size_t from = pos_;
        char32_t cp = decodeUtf8(text_, pos_);
        if (!copying) {
          std::string encoded;
          appendUtf8(encoded, cp);
          if (encoded == text_.substr(from, pos_ - from)) continue;
          pos_ = from;
          startCopy();
          decodeUtf8(text_, pos_);
        }
        appendUtf8(buffer_, cp);
        continue;
      }
      startCopy();
      ++pos_;
      if (pos_ >= text_.size()) return fail("Unterminated string in JSON");
      char e = text_[pos_++];
      switch (e) {
        case '"':
          buffer_ += '"';
          break;
        case '\\':
          buffer_ += '\\';
          break;
        case '/':
          buffer_ += '/';
          break;
        case 'b':
          buffer_ += '\b';
          break;
        case 'f':
          buffer_ += '\f';
          break;
        case 'n':
          buffer_ += '\n';
          break;
        case 'r':
          buffer_ += '\r';
          break;
        case 't':
          buffer_ += '\t';
          break;
        case 'u': {
          std::optional<char32_t> unit = parseHex4();
          if (!unit) return fail("Bad Unicode escape in JSON");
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
          appendUtf8(buffer_, cp);
          break;
        }
        default:
          --pos_;
          return fail("Bad escaped character in JSON");
      }
    }
  }

  bool parseArray(std::size_t depth) {
    if (depth > maxDepth_) return fail("JSON nested too deeply");
    ++pos_;
    sink_.beginArray();
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      sink_.endArray();
      return true;
    }
    while (true) {
      skipSpace();
      if (!parseValue(depth)) return false;
      skipSpace();
      if (pos_ >= text_.size()) return fail("Unexpected end of JSON input");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == ']') {
        ++pos_;
        sink_.endArray();
        return true;
      }
      return fail("Expected ',' or ']' after array element in JSON");
    }
  }

  bool parseObject(std::size_t depth) {
    if (depth > maxDepth_) return fail("JSON nested too deeply");
    ++pos_;
    sink_.beginObject();
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      sink_.endObject();
      return true;
    }
    while (true) {
      skipSpace();
      if (pos_ >= text_.size()) return fail("Unexpected end of JSON input");
      if (text_[pos_] != '"') return fail("Expected double-quoted property name in JSON");
      ParsedText key;
      if (!parseString(key)) return false;
      sink_.key(key.text, key.inInput);
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':')
        return fail("Expected ':' after property name in JSON");
      ++pos_;
      skipSpace();
      if (!parseValue(depth)) return false;
      skipSpace();
      if (pos_ >= text_.size()) return fail("Unexpected end of JSON input");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == '}') {
        ++pos_;
        sink_.endObject();
        return true;
      }
      return fail("Expected ',' or '}' after property value in JSON");
    }
  }

  std::string_view text_;
  std::size_t maxDepth_;
  Sink& sink_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  JsonParseError error_;
  std::string buffer_;
};

// Builds `Json` values: each value goes where the innermost open container
// takes it (a container stays the last element of its parent while it is
// open, so the pointers to the open ones stay valid).
class ValueSink {
 public:
  void null() { place(Json()); }
  void boolean(bool b) { place(Json(b)); }
  void number(double d) { place(Json(d)); }
  void string(std::string_view s, bool) { place(Json(std::string(s))); }
  void key(std::string_view k, bool) { key_.assign(k.data(), k.size()); }
  void beginArray() { open_.push_back(&place(Json::array())); }
  void beginObject() {
    Json& object = place(Json::object());
    // Most objects are small records: one allocation holds their members.
    object.asObject().reserve(8);
    open_.push_back(&object);
  }
  void endArray() { open_.pop_back(); }
  void endObject() { open_.pop_back(); }

  Json root;

 private:
  Json& place(Json value) {
    if (open_.empty()) return root = std::move(value);
    Json& parent = *open_.back();
    if (parent.isArray()) return parent.push(std::move(value));
    return parent.add(std::move(key_), std::move(value));
  }

  std::vector<Json*> open_;
  std::string key_;
};

}  // namespace

// Lays values out on a tape in text order: a container's node, then its
// contents (an object's as key, value, key, value...), each node knowing
// where the value after it starts.
class TapeSink {
 public:
  explicit TapeSink(JsonTape::Data& data) : data_(data) {}

  void null() { push(Json::Kind::Null); }
  void boolean(bool b) { push(Json::Kind::Bool).flag = b; }
  void number(double d) { push(Json::Kind::Number).number = d; }
  void string(std::string_view s, bool inInput) { text(push(Json::Kind::String), s, inInput); }
  void key(std::string_view k, bool inInput) {
    ++data_.nodes[open_.back()].size;
    text(node(Json::Kind::String), k, inInput);
  }
  void beginArray() { open(Json::Kind::Array); }
  void beginObject() { open(Json::Kind::Object); }
  void endArray() { close(); }
  void endObject() { close(); }

 private:
  JsonTape::Node& node(Json::Kind kind) {
    auto at = static_cast<std::uint32_t>(data_.nodes.size());
    JsonTape::Node& n = data_.nodes.emplace_back();
    n.kind = kind;
    n.size = 0;
    n.next = at + 1;
    n.number = 0;
    return n;
  }
  // A value: counted as an element when it sits in an array.
  JsonTape::Node& push(Json::Kind kind) {
    if (!open_.empty() && data_.nodes[open_.back()].kind == Json::Kind::Array)
      ++data_.nodes[open_.back()].size;
    return node(kind);
  }
  void text(JsonTape::Node& n, std::string_view s, bool inInput) {
    if (!inInput) s = data_.decoded.emplace_back(s);
    n.chars = s.data();
    n.size = static_cast<std::uint32_t>(s.size());
  }
  void open(Json::Kind kind) {
    push(kind);
    open_.push_back(static_cast<std::uint32_t>(data_.nodes.size() - 1));
  }
  void close() {
    data_.nodes[open_.back()].next = static_cast<std::uint32_t>(data_.nodes.size());
    open_.pop_back();
  }

  JsonTape::Data& data_;
  std::vector<std::uint32_t> open_;
};

namespace {

void appendHex4(std::string& out, unsigned v) {
  static const char* digits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(v >> shift) & 0xF];
}

void writeString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    // Runs of plain ASCII, most of any document's text, are copied whole.
    std::size_t run = pos;
    while (run < text.size() && kPlainAscii[static_cast<unsigned char>(text[run])]) ++run;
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

namespace {

// Object.entries order over `members(visit)`, which calls visit(key, value)
// for each member in text order.
template <class Entry, class Members>
std::vector<Entry> entriesInJsOrder(std::size_t count, Members&& members) {
  std::vector<Entry> entries;
  entries.reserve(count);
  FlatIndex<std::string_view> position(count);
  bool anyIndex = false;
  members([&](std::string_view key, auto value) {
    auto [at, fresh] = position.insert(key, static_cast<std::uint32_t>(entries.size()));
    if (fresh) {
      entries.push_back({key, value});
      anyIndex = anyIndex || arrayIndex(key).has_value();
    } else {
      entries[at].value = value;
    }
  });
  if (anyIndex) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      auto ia = arrayIndex(a.key);
      auto ib = arrayIndex(b.key);
      if (ia && ib) return *ia < *ib;
      return ia.has_value() && !ib.has_value();
    });
  }
  return entries;
}

}  // namespace

std::vector<JsonEntry> jsObjectEntries(const Json& value) {
  if (!value.isObject()) return {};
  const Json::Object& members = value.asObject();
  return entriesInJsOrder<JsonEntry>(members.size(), [&](auto&& visit) {
    for (const auto& [key, member] : members) visit(key, &member);
  });
}

std::vector<JsonRefEntry> jsObjectEntries(JsonRef value) {
  if (!value.isObject()) return {};
  return entriesInJsOrder<JsonRefEntry>(
      value.size(), [&](auto&& visit) { value.forEachMember(visit); });
}

JsonRef JsonRef::find(std::string_view key) const {
  JsonRef found;
  forEachMember([&](std::string_view name, JsonRef value) {
    if (name == key) found = value;
  });
  return found;
}

JsonRef JsonRef::element(std::size_t index) const {
  const std::vector<JsonTape::Node>& nodes = tape_->data_->nodes;
  std::uint32_t at = at_ + 1;
  for (std::size_t i = 0; i < index; ++i) at = nodes[at].next;
  return JsonRef(tape_, at);
}

std::optional<JsonTape> parseJsonTape(std::string_view text, JsonParseError* error,
                                      std::size_t maxDepth) {
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    if (error) *error = {"JSON text too long", 0};
    return std::nullopt;
  }
  JsonTape tape;
  // A document's text holds about one value per six bytes.
  tape.data_->nodes.reserve(text.size() / 6 + 16);
  TapeSink sink(*tape.data_);
  if (!Parser<TapeSink>(text, maxDepth, sink).run(error)) return std::nullopt;
  return tape;
}

std::optional<Json> parseJson(std::string_view text, JsonParseError* error, std::size_t maxDepth) {
  ValueSink sink;
  if (!Parser<ValueSink>(text, maxDepth, sink).run(error)) return std::nullopt;
  return std::move(sink.root);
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
