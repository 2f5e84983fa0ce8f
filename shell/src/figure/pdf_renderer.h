#pragma once

#include <QByteArray>
#include <QPointF>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure.h"

// A figure drawn into a one-page PDF in memory with QPdfWriter and QPainter,
// the document it shows embedded as the PDF's XMP metadata. Labels are set in
// Liberation Sans, the face the page measures labels with, so that every
// label fits the box the page made for it.
//
// Safe to call on any thread once `registerFigureFonts` has run on the GUI
// thread.
namespace quorix::figure {

/// A parsed colour; r, g and b are byte values over 255, a is as given.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Rgba&) const = default;
};

/// "#rgb", "#rrggbb", "#rrggbbaa", "rgb(...)" or "rgba(...)"; nothing otherwise.
std::optional<Rgba> parseColor(std::string_view text);

/// The dash lengths of a dash text: pieces between spaces and commas that read
/// as finite numbers that are not negative.
std::vector<double> dashLengths(std::string_view text);

struct PathSegment {
  enum class Kind { Move, Line, Quad, Cubic, Close };
  Kind kind = Kind::Move;
  QPointF p1, p2, p3;  // the end point is the last one the kind uses
  bool operator==(const PathSegment&) const = default;
};

/// Path data (M, L, H, V, C, Q, A, Z and their relative forms) as segments;
/// arcs become cubic curves. Numbers with no command to take them (after Z,
/// or after a command that is not read) are skipped up to the next command.
std::vector<PathSegment> parsePathData(std::string_view d);

/// The largest side of a PDF page, in points (the PDF format's limit).
inline constexpr double kMaxPageSide = 14400;

struct PdfResult {
  std::optional<QByteArray> pdf;
  std::string error;  // when there is no PDF
};

/// The PDF of a figure, or "There is nothing to draw.", "Couldn't create the
/// PDF." or the refusal of a page that the PDF format cannot hold.
PdfResult renderFigurePdf(const figures::Figure& figure);

/// Makes the label faces known to Qt from the page's own font files; runs
/// once, on the GUI thread. False when they are missing (Qt's default face
/// is then used).
bool registerFigureFonts();

/// The family the label faces are registered under.
inline constexpr const char* kFigureFontFamily = "Liberation Sans";

}  // namespace quorix::figure
