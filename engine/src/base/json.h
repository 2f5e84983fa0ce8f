#pragma once

#include <cstddef>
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

}  // namespace quorix::base
