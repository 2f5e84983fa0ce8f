#pragma once

// SVG markup of scene primitives: element by element for the live canvas,
// the change preview and thumbnails, and as a stand-alone document for the
// exports. The markup has a fixed attribute order and no white space between
// elements, so equal scenes give byte-equal markup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/primitive.h"

namespace quorix::scene {

/// A number as SVG attributes carry it: rounded to hundredths (halves toward
/// +infinity), shortest form, "0" for negative zero and for non-finite values.
std::string svgNumber(double value);
/// Appends `svgNumber(value)` to `out`.
void appendSvgNumber(std::string& out, double value);

/// Text content made safe for XML: "&", "<" and ">" escaped; characters XML
/// cannot carry (control characters other than tab, line feed and carriage
/// return, U+FFFE, U+FFFF) dropped; lone surrogates and undecodable bytes
/// replaced by U+FFFD.
std::string escapeXml(std::string_view text);
/// `escapeXml`, then the double quotation mark as "&quot;".
std::string escapeXmlAttr(std::string_view text);
void appendEscapedXml(std::string& out, std::string_view text, bool attribute = false);

/// The markup of one primitive.
std::string primToSvg(const Primitive& prim);
void appendPrimSvg(std::string& out, const Primitive& prim);
/// The markups of the primitives, in order, with nothing between them.
std::string primsToSvg(const std::vector<Primitive>& prims);
/// The same drawing in fewer elements, for a live view: each run of two or more
/// consecutive solid lines in one opaque colour, width and cap becomes one path
/// of separate segments, each run of two or more consecutive texts whose white
/// space is collapsed and that neither start nor end with any becomes one
/// `<text>` holding each as a `<tspan>` with its own place and look (the
/// browser lays out far fewer elements); everything else is written as
/// `primsToSvg` writes it.
std::string primsToCanvasSvg(const std::vector<Primitive>& prims);
/// The same for the primitives from `from` up to (not including) `to`.
std::string primsToCanvasSvg(const std::vector<Primitive>& prims, std::size_t from, std::size_t to);
/// Appends the path data of one segment: "M" a "L" b, in `svgNumber` form.
void appendSegmentPath(std::string& d, Point a, Point b);

struct FigureSvgOptions {
  std::optional<Rect> bounds;  // absent: an empty drawing at the origin
  double padding = 12;
  std::optional<std::string> background;
  std::optional<std::string> title;
};

struct FigureSvg {
  std::string svg;
  double width = 0;
  double height = 0;
};

/// A stand-alone SVG document of the primitives: the bounds grown by the
/// padding (at least 1 by 1), an optional title and background rectangle.
FigureSvg figureSvg(const std::vector<Primitive>& prims, const FigureSvgOptions& options);

}  // namespace quorix::scene
