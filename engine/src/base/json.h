#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// JSON values as the page's JSON.parse and JSON.stringify see them: object
// members keep their order, and duplicate keys are kept (the last one is the
// one the page would see; readers that must refuse duplicates can find them).
// Strings are UTF-8, with lone surrogates from \u escapes in WTF-8 form.
namespace quorix::base {

class Json {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };
  using Array = std::vector<Json>;
  using Member = std::pair<std::string, Json>;
  using Object = std::vector<Member>;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool b) : value_(b) {}
  Json(double d) : value_(d) {}
  Json(int i) : value_(static_cast<double>(i)) {}
  Json(long long i) : value_(static_cast<double>(i)) {}
  Json(std::string s) : value_(std::move(s)) {}
  Json(std::string_view s) : value_(std::string(s)) {}
  Json(const char* s) : value_(std::string(s)) {}
  Json(Array a) : value_(std::move(a)) {}
  Json(Object o) : value_(std::move(o)) {}

  static Json array() { return Json(Array{}); }
  static Json object() { return Json(Object{}); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }

  /// Accessors; each must only be called on a value of that kind.
  bool asBool() const { return std::get<bool>(value_); }
  double asNumber() const { return std::get<double>(value_); }
  const std::string& asString() const { return std::get<std::string>(value_); }
  const Array& asArray() const { return std::get<Array>(value_); }
  const Object& asObject() const { return std::get<Object>(value_); }
  Array& asArray() { return std::get<Array>(value_); }
  Object& asObject() { return std::get<Object>(value_); }

  /// The last member named `key` (as JSON.parse keeps it), or null pointer;
  /// null pointer too when this is not an object.
  const Json* find(std::string_view key) const;

  /// Appends a member to an object (no check for an earlier one).
  Json& add(std::string key, Json value);
  /// Appends an element to an array.
  Json& push(Json value);

  bool operator==(const Json& other) const { return value_ == other.value_; }
  bool operator!=(const Json& other) const { return !(*this == other); }

 private:
  std::variant<std::monostate, bool, double, std::string, Array, Object> value_;
};

struct JsonParseError {
  std::string message;
  std::size_t offset = 0;  // byte offset in the input
};

/// One member of an object as the page's code sees it after JSON.parse.
struct JsonEntry {
  std::string_view key;
  const Json* value;
};

/// The members of an object in the order Object.entries gives them after
/// JSON.parse: keys that are array indices ("0", "17") first in ascending
/// order, then the other keys in the order they first appear; a key given
/// twice keeps its first position and its last value. Empty when `value` is
/// not an object.
std::vector<JsonEntry> jsObjectEntries(const Json& value);

/// Parses strict JSON (JSON.parse): white space is tab, LF, CR and space;
/// nesting deeper than `maxDepth` is refused rather than risking the stack.
std::optional<Json> parseJson(std::string_view text, JsonParseError* error = nullptr,
                              std::size_t maxDepth = 512);

/// Writes as JSON.stringify(value, null, indent): `indent` spaces per level
/// (0 for the compact form), numbers as the page prints them, non-finite
/// numbers as null, lone surrogates escaped as \udxxx.
std::string stringifyJson(const Json& value, int indent = 0);

/// A JSON string literal for a text, quotes included.
std::string quoteJson(std::string_view text);

/// Appends the JSON string literal of a text (as `quoteJson`) to `out`.
void appendJsonString(std::string& out, std::string_view text);

// --- Tape ---------------------------------------------------------------------

class JsonTape;

/// A value on a `JsonTape`, or nothing (a member that is absent). Reads as
/// `Json` reads; texts are views that live as long as the tape and its text.
class JsonRef {
 public:
  JsonRef() = default;

  explicit operator bool() const { return tape_ != nullptr; }
  Json::Kind kind() const;
  bool isNull() const { return tape_ && kind() == Json::Kind::Null; }
  bool isBool() const { return tape_ && kind() == Json::Kind::Bool; }
  bool isNumber() const { return tape_ && kind() == Json::Kind::Number; }
  bool isString() const { return tape_ && kind() == Json::Kind::String; }
  bool isArray() const { return tape_ && kind() == Json::Kind::Array; }
  bool isObject() const { return tape_ && kind() == Json::Kind::Object; }

  /// Accessors; each must only be called on a value of that kind.
  bool asBool() const;
  double asNumber() const;
  std::string_view asString() const;
  /// Elements of an array, members of an object.
  std::size_t size() const;

  /// The last member named `key` (as JSON.parse keeps it); nothing when
  /// absent or when this is not an object.
  JsonRef find(std::string_view key) const;
  /// The element at `index` of an array (index < size()).
  JsonRef element(std::size_t index) const;

  /// Calls `visit(key, value)` for each member of an object in text order,
  /// duplicates included.
  template <class Visit>
  void forEachMember(Visit&& visit) const;

 private:
  friend class JsonTape;
  JsonRef(const JsonTape* tape, std::uint32_t at) : tape_(tape), at_(at) {}
  const JsonTape* tape_ = nullptr;
  std::uint32_t at_ = 0;
};

/// A JSON text parsed into one flat array of values, for readers that turn a
/// large text into records of their own: no allocation per value, texts are
/// views of the parsed text (or, when they held escapes, of the tape's own
/// store). The text must outlive the tape.
class JsonTape {
 public:
  JsonRef root() const { return JsonRef(this, 0); }

  struct Node {
    Json::Kind kind;
    std::uint32_t size;  // a text's bytes, an array's elements, an object's members
    std::uint32_t next;  // the node after this value and everything inside it
    union {
      double number;
      bool flag;
      const char* chars;
    };
  };

 private:
  friend class JsonRef;
  friend class TapeSink;
  friend std::optional<JsonTape> parseJsonTape(std::string_view, JsonParseError*, std::size_t);
  struct Data {
    std::vector<Node> nodes;
    std::deque<std::string> decoded;  // texts that held escapes
  };
  std::unique_ptr<Data> data_ = std::make_unique<Data>();
};

/// Parses as `parseJson` does (the same texts are accepted and refused, with
/// the same messages), into a tape. Texts of 4 GiB and more are refused.
std::optional<JsonTape> parseJsonTape(std::string_view text, JsonParseError* error = nullptr,
                                      std::size_t maxDepth = 512);

/// One member of an object on a tape, as `JsonEntry`.
struct JsonRefEntry {
  std::string_view key;
  JsonRef value;
};

/// `jsObjectEntries` for a value on a tape.
std::vector<JsonRefEntry> jsObjectEntries(JsonRef value);

inline Json::Kind JsonRef::kind() const { return tape_->data_->nodes[at_].kind; }
inline bool JsonRef::asBool() const { return tape_->data_->nodes[at_].flag; }
inline double JsonRef::asNumber() const { return tape_->data_->nodes[at_].number; }
inline std::string_view JsonRef::asString() const {
  const JsonTape::Node& n = tape_->data_->nodes[at_];
  return std::string_view(n.chars, n.size);
}
inline std::size_t JsonRef::size() const { return tape_->data_->nodes[at_].size; }

template <class Visit>
void JsonRef::forEachMember(Visit&& visit) const {
  if (!isObject()) return;
  const std::vector<JsonTape::Node>& nodes = tape_->data_->nodes;
  std::uint32_t at = at_ + 1;
  for (std::uint32_t i = 0, n = nodes[at_].size; i < n; ++i) {
    const JsonTape::Node& key = nodes[at];
    visit(std::string_view(key.chars, key.size), JsonRef(tape_, at + 1));
    at = nodes[at + 1].next;
  }
}

}  // namespace quorix::base
