/*
 * Reads a JSON figure record into Figure, Prim and Run values, or into an error message. The
 * public readers run inside guarded, which turns a thrown ReadError into the result's error. The
 * work is driven by tables: readRecord matches a JSON object or array against a list of fields,
 * and each field's function checks and stores one value. The tables for figures and text call back
 * into readPrimValue and readRunValue for their nested lists, so a fault at any depth ends the
 * whole read.
 */
#include "figures/figure.h"

#include <array>
#include <cmath>
#include <string_view>

#include "base/number_text.h"

namespace quorix::figures {
namespace {

using base::Json;

// The reader stops at the first fault; the message travels up as an
// exception and is caught at the public entry points, never beyond them.
struct ReadError {
  std::string message;
};

// Being noreturn, this and invalidType can end a function that returns a value without a return
// after them. Calls must happen under guarded, or the exception escapes.
[[noreturn]] void fail(std::string message) {
  throw ReadError{std::move(message)};
}

// How a JSON value shows in a message: the unexpected side of a type error.
std::string describe(const Json& v) {
  switch (v.kind()) {
    case Json::Kind::Null:
      return "null";
    case Json::Kind::Bool:
      return std::string("boolean `") + (v.asBool() ? "true" : "false") + "`";
    case Json::Kind::Number: {
      double d = v.asNumber();
      // Numbers are held as doubles, so 3 and 3.0 are both called an integer. Fractions,
      // infinities and whole numbers from 9.2e18 up are called floating point.
      bool integral = std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18;
      return (integral ? "integer `" : "floating point `") + base::numberToText(d) + "`";
    }
    case Json::Kind::String:
      return "string " + base::quoteJson(v.asString());
    case Json::Kind::Array:
      return "sequence";
    case Json::Kind::Object:
      return "map";
  }
  return "value";
}

// A null where a number belongs gives "invalid type: null, expected f64".
[[noreturn]] void invalidType(const Json& v, std::string_view expected) {
  fail("invalid type: " + describe(v) + ", expected " + std::string(expected));
}

double readFloat(const Json& v) {
  if (!v.isNumber()) invalidType(v, "f64");
  // The JSON parser turns literals such as 1e999 into infinity; nothing
  // downstream can draw with it.
  if (!std::isfinite(v.asNumber())) fail("number out of range");
  return v.asNumber();
}

std::string readText(const Json& v) {
  if (!v.isString()) invalidType(v, "a string");
  return v.asString();
}

bool readBool(const Json& v) {
  if (!v.isBool()) invalidType(v, "a boolean");
  return v.asBool();
}

// An explicit null means the same as leaving the key out. Fields read with readFloat, readText or
// readBool reject null instead, even when they may be left out.
std::optional<std::string> readOptionalText(const Json& v) {
  if (v.isNull()) return std::nullopt;
  return readText(v);
}

std::optional<double> readOptionalFloat(const Json& v) {
  if (v.isNull()) return std::nullopt;
  return readFloat(v);
}

// Returns a reference into `v`, so the list is usable only as long as `v` lives.
const Json::Array& readList(const Json& v) {
  if (!v.isArray()) invalidType(v, "a sequence");
  return v.asArray();
}

// Declared early because the field tables below call these two, while their definitions need the
// tables.
Run readRunValue(const Json& v);
Prim readPrimValue(const Json& v);

// One field of a record: its name, whether it may be left out, and how its
// value is stored.
enum class Presence { Required, Optional, Defaulted };

// The reader is a plain function pointer, so the lambdas in the tables cannot capture anything.
// Optional and Defaulted differ only in the array form, where an Optional field still counts
// towards the least length.
template <class T>
struct Field {
  std::string_view name;
  Presence presence;
  void (*read)(T&, const Json&);
};

// Reads a record from an object (by key) or an array (by position, from
// `first`). `form` names the record in messages ("struct Run").
template <class T, std::size_t N>
T readRecord(const Json& v, const std::array<Field<T>, N>& fields, std::string_view form,
             std::string_view tagKey = {}, std::size_t first = 0) {
  // Value-initialised, so a field that is left out keeps the default it has here.
  T record{};
  if (v.isObject()) {
    std::array<bool, N> seen{};
    for (const auto& [key, value] : v.asObject()) {
      if (!tagKey.empty() && key == tagKey) continue;
      // A key that matches no field falls through this loop and is ignored.
      for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].name != key) continue;
        // Checked before the value is read, so a repeated key fails instead of overwriting the
        // earlier value.
        if (seen[i]) fail("duplicate field `" + key + "`");
        seen[i] = true;
        fields[i].read(record, value);
        break;
      }
    }
    // Runs once all keys were seen and reports in table order: a line without `x1` and `w` is
    // reported for `x1`.
    for (std::size_t i = 0; i < N; ++i)
      if (!seen[i] && fields[i].presence == Presence::Required)
        fail("missing field `" + std::string(fields[i].name) + "`");
    return record;
  }
  if (v.isArray()) {
    const Json::Array& items = v.asArray();
    // Unsigned, so `first` must not exceed the array's size. readPrimValue passes 1 only after
    // ruling out an empty array.
    std::size_t given = items.size() - first;
    // The least length reaches to the last field that is not Defaulted. A run needs 2 items
    // because `dy` may be dropped, while a line needs all 8, with null standing for an absent cap
    // or dash.
    std::size_t least = 0;
    for (std::size_t i = 0; i < N; ++i)
      if (fields[i].presence != Presence::Defaulted) least = i + 1;
    if (given < least)
      fail("invalid length " + std::to_string(given) + ", expected " + std::string(form) +
           " with " + std::to_string(N) + " elements");
    // Extra items are an error here, unlike unknown keys in an object.
    if (given > N)
      fail("invalid length " + std::to_string(given) + ", expected fewer elements in array");
    // `given` is at most N by now, so the table index stays in range; trailing fields without an
    // item keep their defaults.
    for (std::size_t i = 0; i < given; ++i) fields[i].read(record, items[first + i]);
    return record;
  }
  invalidType(v, form);
}

// A list longer than the figure record allows stops the reader before it
// holds the list, so that no figure can keep the shell busy for long.
void checkCount(std::size_t count, std::size_t limit, std::string_view what) {
  // A list of exactly `limit` items still passes.
  if (count > limit)
    fail("too many " + std::string(what) + ": " + std::to_string(count) + ", at most " +
         std::to_string(limit));
}

// The order of the entries is the order of items in the array form, so in this and the other
// tables moving an entry changes what such input means.
const std::array<Field<Run>, 3> kRunFields{{
    {"text", Presence::Required, [](Run& r, const Json& v) { r.text = readText(v); }},
    {"size", Presence::Required, [](Run& r, const Json& v) { r.size = readFloat(v); }},
    {"dy", Presence::Defaulted, [](Run& r, const Json& v) { r.dy = readFloat(v); }},
}};

// The cap and dash are kept as text; their wording is not checked at this stage.
const std::array<Field<LinePrim>, 8> kLineFields{{
    {"x1", Presence::Required, [](LinePrim& p, const Json& v) { p.x1 = readFloat(v); }},
    {"y1", Presence::Required, [](LinePrim& p, const Json& v) { p.y1 = readFloat(v); }},
    {"x2", Presence::Required, [](LinePrim& p, const Json& v) { p.x2 = readFloat(v); }},
    {"y2", Presence::Required, [](LinePrim& p, const Json& v) { p.y2 = readFloat(v); }},
    {"w", Presence::Required, [](LinePrim& p, const Json& v) { p.w = readFloat(v); }},
    {"color", Presence::Required, [](LinePrim& p, const Json& v) { p.color = readText(v); }},
    {"cap", Presence::Optional, [](LinePrim& p, const Json& v) { p.cap = readOptionalText(v); }},
    {"dash", Presence::Optional, [](LinePrim& p, const Json& v) { p.dash = readOptionalText(v); }},
}};

const std::array<Field<PolyPrim>, 2> kPolyFields{{
    {"pts", Presence::Required,
     [](PolyPrim& p, const Json& v) {
       const Json::Array& items = readList(v);
       // The count is checked before the reserve, so an oversized list fails before memory is set
       // aside for its numbers.
       checkCount(items.size(), kMaxPolygonNumbers, "polygon numbers");
       p.pts.reserve(items.size());
       for (const Json& item : items) p.pts.push_back(readFloat(item));
     }},
    {"fill", Presence::Required, [](PolyPrim& p, const Json& v) { p.fill = readText(v); }},
}};

// A fillOpacity is accepted even without a fill, although appendNativePrim writes it only beside
// one.
const std::array<Field<PathPrim>, 5> kPathFields{{
    {"d", Presence::Required, [](PathPrim& p, const Json& v) { p.d = readText(v); }},
    {"color", Presence::Required, [](PathPrim& p, const Json& v) { p.color = readText(v); }},
    {"w", Presence::Required, [](PathPrim& p, const Json& v) { p.w = readFloat(v); }},
    {"fill", Presence::Optional, [](PathPrim& p, const Json& v) { p.fill = readOptionalText(v); }},
    {"fillOpacity", Presence::Optional,
     [](PathPrim& p, const Json& v) { p.fillOpacity = readOptionalFloat(v); }},
}};

// Bold and italic may be left out, but a null for either is a type error.
const std::array<Field<TextPrim>, 7> kTextFields{{
    {"x", Presence::Required, [](TextPrim& p, const Json& v) { p.x = readFloat(v); }},
    {"y", Presence::Required, [](TextPrim& p, const Json& v) { p.y = readFloat(v); }},
    {"anchor", Presence::Required, [](TextPrim& p, const Json& v) { p.anchor = readText(v); }},
    {"runs", Presence::Required,
     [](TextPrim& p, const Json& v) {
       const Json::Array& items = readList(v);
       checkCount(items.size(), kMaxTextRuns, "text runs");
       p.runs.reserve(items.size());
       for (const Json& item : items) p.runs.push_back(readRunValue(item));
     }},
    {"color", Presence::Required, [](TextPrim& p, const Json& v) { p.color = readText(v); }},
    {"bold", Presence::Defaulted, [](TextPrim& p, const Json& v) { p.bold = readBool(v); }},
    {"italic", Presence::Defaulted, [](TextPrim& p, const Json& v) { p.italic = readBool(v); }},
}};

const std::array<Field<Figure>, 9> kFigureFields{{
    {"prims", Presence::Required,
     [](Figure& f, const Json& v) {
       const Json::Array& items = readList(v);
       checkCount(items.size(), kMaxFigurePrims, "primitives");
       f.prims.reserve(items.size());
       // Each primitive finds its own type from its tag, so objects and arrays may be mixed in one
       // list.
       for (const Json& item : items) f.prims.push_back(readPrimValue(item));
     }},
    {"x", Presence::Required, [](Figure& f, const Json& v) { f.x = readFloat(v); }},
    {"y", Presence::Required, [](Figure& f, const Json& v) { f.y = readFloat(v); }},
    {"width", Presence::Required, [](Figure& f, const Json& v) { f.width = readFloat(v); }},
    {"height", Presence::Required, [](Figure& f, const Json& v) { f.height = readFloat(v); }},
    {"scale", Presence::Required, [](Figure& f, const Json& v) { f.scale = readFloat(v); }},
    {"title", Presence::Optional, [](Figure& f, const Json& v) { f.title = readOptionalText(v); }},
    {"background", Presence::Optional,
     [](Figure& f, const Json& v) { f.background = readOptionalText(v); }},
    {"document", Presence::Optional,
     [](Figure& f, const Json& v) { f.document = readOptionalText(v); }},
}};

// Runs carry no tag, so the array form starts at item 0.
Run readRunValue(const Json& v) {
  return readRecord(v, kRunFields, "struct Run");
}

// Used only for the error message below. A new variant needs an entry here as well as a branch in
// readPrimTagged.
constexpr std::array<std::string_view, 4> kTags{"line", "poly", "path", "text"};

// Picks the table by tag. The object form passes the tag's key so that readRecord skips it; the
// array form passes no key and starts at 1, past the tag.
Prim readPrimTagged(const std::string& tag, const Json& v, std::string_view tagKey,
                    std::size_t first) {
  if (tag == "line") return readRecord(v, kLineFields, "struct variant Prim::Line", tagKey, first);
  if (tag == "poly") return readRecord(v, kPolyFields, "struct variant Prim::Poly", tagKey, first);
  if (tag == "path") return readRecord(v, kPathFields, "struct variant Prim::Path", tagKey, first);
  if (tag == "text") return readRecord(v, kTextFields, "struct variant Prim::Text", tagKey, first);
  // Builds the quoted list, as in "unknown variant `arc`, expected one of `line`, `poly`, `path`,
  // `text`".
  std::string expected;
  for (std::string_view t : kTags)
    expected += (expected.empty() ? "`" : ", `") + std::string(t) + "`";
  fail("unknown variant `" + tag + "`, expected one of " + expected);
}

const std::string& readTag(const Json& v) {
  if (!v.isString()) invalidType(v, "variant identifier");
  return v.asString();
}

Prim readPrimValue(const Json& v) {
  if (v.isObject()) {
    const Json* tag = nullptr;
    // Goes through all keys instead of stopping at the tag, since the tag may stand anywhere and a
    // second one must be refused.
    for (const auto& [key, value] : v.asObject()) {
      if (key != "t") continue;
      if (tag) fail("duplicate field `t`");
      tag = &value;
    }
    if (!tag) fail("missing field `t`");
    return readPrimTagged(readTag(*tag), v, "t", 0);
  }
  if (v.isArray()) {
    if (v.asArray().empty()) fail("missing field `t`");
    // For example, ["poly", [0,0,4,0,4,3], "#000000"] has its tag at item 0 and leaves 2 items for
    // the 2 polygon fields.
    return readPrimTagged(readTag(v.asArray()[0]), v, {}, 1);
  }
  invalidType(v, "internally tagged enum Prim");
}

// The value is set only when the read finishes, so a failed read never hands out a half-filled
// record. Only ReadError is caught; other exceptions, such as a failed allocation, pass through. T
// does not appear in the argument, so callers must name it.
template <class T, class Read>
FigureReadResult<T> guarded(Read&& read) {
  FigureReadResult<T> result;
  try {
    result.value = read();
  } catch (const ReadError& e) {
    result.error = e.message;
  }
  return result;
}

}  // namespace

// The lambda may capture by reference because guarded runs it before returning.
FigureReadResult<Figure> readFigure(const Json& value) {
  return guarded<Figure>([&] { return readRecord(value, kFigureFields, "struct Figure"); });
}

// Reads a single primitive by the same path as one inside a figure, so both give the same
// messages.
FigureReadResult<Prim> readPrim(const Json& value) {
  return guarded<Prim>([&] { return readPrimValue(value); });
}

FigureReadResult<Run> readRun(const Json& value) {
  return guarded<Run>([&] { return readRunValue(value); });
}

}  // namespace quorix::figures
