#pragma once

// The drawing units of a scene: lines, filled polygons, paths and texts with
// runs. Every view (canvas, preview, thumbnails, SVG, PNG, PDF) replays the
// same list, so these are plain values with every field the backends need.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/flat_index.h"
#include "model/geometry.h"

namespace quorix::scene {

using model::Point;
using model::Rect;

/// Where a run of text sits: on the baseline, as a subscript or a superscript.
enum class RunShift { None, Sub, Sup };

/// One piece of a text primitive; shifted runs are set at `kScriptScale` of the size.
struct TextRun {
  std::string text;
  RunShift shift = RunShift::None;
  bool operator==(const TextRun&) const = default;
};

enum class LineCap { Round, Butt };
enum class TextAnchor { Start, End };

std::string_view toText(RunShift shift);  // "", "sub", "sup"
std::string_view toText(LineCap cap);     // "round", "butt"
std::string_view toText(TextAnchor anchor);  // "start", "end"

struct LinePrim {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double w = 0;
  std::string color;
  LineCap cap = LineCap::Round;
  std::optional<std::string> dash;  // "dash gap", two decimals each
  bool operator==(const LinePrim&) const = default;
};

/// A closed polygon filled with one colour, without a stroke.
struct PolyPrim {
  std::vector<double> pts;  // x0, y0, x1, y1, ...
  std::string fill;
  bool operator==(const PolyPrim&) const = default;
};

struct PathPrim {
  std::string d;  // SVG path data, numbers with two decimals
  std::string color;
  double w = 0;
  std::optional<std::string> fill;
  std::optional<double> fillOpacity;  // only with `fill`
  Rect box;
  bool operator==(const PathPrim&) const = default;
};

struct TextPrim {
  double x = 0, y = 0;  // anchor point; y is the baseline of the plain runs
  TextAnchor anchor = TextAnchor::Start;
  std::vector<TextRun> runs;
  double size = 0;
  std::string color;
  bool bold = false;
  bool italic = false;
  bool pre = false;  // white space kept as typed
  Rect box;
  bool operator==(const TextPrim&) const = default;
};

enum class PrimKind { Line, Poly, Path, Text };

/// One drawing unit; the alternatives are in the order of `PrimKind`.
using Primitive = std::variant<LinePrim, PolyPrim, PathPrim, TextPrim>;

inline PrimKind kindOf(const Primitive& p) { return static_cast<PrimKind>(p.index()); }
std::string_view toText(PrimKind kind);  // "line", "poly", "path", "text"

/// The rectangle a primitive covers: a line with half its width around it, a
/// polygon its points, a path or text its `box`.
Rect primBounds(const Primitive& prim);

/// Values under identifiers, kept in insertion order (document order) with a
/// lookup by identifier.
template <class T>
class KeyedList {
 public:
  using Entry = std::pair<std::string, T>;

  /// Adds a value at the end, or replaces the value already under `id`.
  T& put(std::string id, T value) {
    reserveCells(entries_.size() + 1);
    std::size_t cell = cellOf(id);
    if (places_.holds(cell)) return entries_[places_.placeAt(cell)].second = std::move(value);
    places_.setPlace(cell, static_cast<std::uint32_t>(entries_.size()));
    entries_.emplace_back(std::move(id), std::move(value));
    return entries_.back().second;
  }
  /// The value under `id`, or null.
  const T* find(std::string_view id) const {
    if (places_.empty()) return nullptr;
    std::size_t cell = cellOf(id);
    return places_.holds(cell) ? &entries_[places_.placeAt(cell)].second : nullptr;
  }
  bool contains(std::string_view id) const { return find(id) != nullptr; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(std::size_t n) {
    entries_.reserve(n);
    reserveCells(n);
  }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }
  /// The entries for moving values out; the index stays as it is.
  std::vector<Entry>& mutableEntries() { return entries_; }

  bool operator==(const KeyedList& other) const { return entries_ == other.entries_; }

 private:
  static std::size_t hashOf(std::string_view id) { return std::hash<std::string_view>()(id); }
  // The cell holding `id`, or the free cell where it would go.
  std::size_t cellOf(std::string_view id) const {
    return places_.cellOf(hashOf(id), [&](std::uint32_t at) { return entries_[at].first == id; });
  }
  void reserveCells(std::size_t n) {
    places_.reserve(n, entries_.size(), [&](std::size_t i) { return hashOf(entries_[i].first); });
  }

  std::vector<Entry> entries_;
  // The entries by identifier. A scene keeps one list per kind of box, copied
  // with the scene on every edit: a flat table copies and frees far faster
  // than a node-based map.
  base::PlaceTable places_;
};

}  // namespace quorix::scene
