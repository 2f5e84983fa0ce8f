#pragma once

// The figure record: the drawing the page hands to the native side for PDF
// output and the pasteboard, as primitives in one coordinate space with the
// rectangle to show, the scale to points and optional texts.
//
// The reader accepts each record as a JSON object (keys in any order, unknown
// keys skipped, a repeated key refused) or as an array of its fields in
// declaration order, and refuses anything else with a short message that the
// shell puts inside its invalid-argument error.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"

namespace quorix::figures {

/// One piece of a text primitive; `dy` is measured from the baseline, y down.
struct Run {
  std::string text;
  double size = 0;
  double dy = 0;
  bool operator==(const Run&) const = default;
};

struct LinePrim {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double w = 0;
  std::string color;
  std::optional<std::string> cap;
  std::optional<std::string> dash;  // lengths separated by spaces or commas
  bool operator==(const LinePrim&) const = default;
};

struct PolyPrim {
  std::vector<double> pts;  // x1, y1, x2, y2, ...
  std::string fill;
  bool operator==(const PolyPrim&) const = default;
};

struct PathPrim {
  std::string d;
  std::string color;
  double w = 0;
  std::optional<std::string> fill;
  std::optional<double> fillOpacity;
  bool operator==(const PathPrim&) const = default;
};

struct TextPrim {
  double x = 0, y = 0;
  std::string anchor;
  std::vector<Run> runs;
  std::string color;
  bool bold = false;
  bool italic = false;
  bool operator==(const TextPrim&) const = default;
};

/// A primitive, tagged by `t`: "line", "poly", "path" or "text".
using Prim = std::variant<LinePrim, PolyPrim, PathPrim, TextPrim>;

struct Figure {
  std::vector<Prim> prims;
  double x = 0, y = 0;
  double width = 0, height = 0;
  double scale = 0;  // points per drawing unit
  std::optional<std::string> title;
  std::optional<std::string> background;
  std::optional<std::string> document;  // the document file text to embed
  bool operator==(const Figure&) const = default;
};

/// The longest lists a figure record may hold: its primitives, the numbers
/// of one polygon and the runs of one text. A 10,000-atom drawing needs about
/// a tenth of the first.
inline constexpr std::size_t kMaxFigurePrims = 500000;
inline constexpr std::size_t kMaxPolygonNumbers = 100000;
inline constexpr std::size_t kMaxTextRuns = 10000;

/// A value read, or the reader's error text.
template <class T>
struct FigureReadResult {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

/// Reads a `Figure` from its object or array form.
FigureReadResult<Figure> readFigure(const base::Json& value);

/// Reads one `Prim` from its object form or its array form (tag first).
FigureReadResult<Prim> readPrim(const base::Json& value);

/// Reads one `Run` from its object or array form.
FigureReadResult<Run> readRun(const base::Json& value);

}  // namespace quorix::figures
