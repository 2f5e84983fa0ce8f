/*
 * Gives the drawing enums their text names and computes the rectangle a primitive covers. Lines
 * and polygons are measured from their coordinates, while paths and texts return the box stored
 * when they were built.
 */
#include "scene/primitive.h"

#include <algorithm>
#include <cmath>

namespace quorix::scene {

std::string_view toText(RunShift shift) {
  switch (shift) {
    case RunShift::Sub: return "sub";
    case RunShift::Sup: return "sup";
    case RunShift::None: break;
  }
  return "";
}

std::string_view toText(LineCap cap) { return cap == LineCap::Butt ? "butt" : "round"; }

std::string_view toText(TextAnchor anchor) { return anchor == TextAnchor::End ? "end" : "start"; }

std::string_view toText(PrimKind kind) {
  switch (kind) {
    case PrimKind::Line: return "line";
    case PrimKind::Poly: return "poly";
    case PrimKind::Path: return "path";
    case PrimKind::Text: return "text";
  }
  return "";
}

Rect primBounds(const Primitive& prim) {
  switch (kindOf(prim)) {
    case PrimKind::Line: {
      const auto& l = std::get<LinePrim>(prim);
      // The stroke widens both axes: a line from (0, 0) to (10, 0) of width 2 gives x -1, y -1,
      // width 12, height 2.
      return Rect{std::min(l.x1, l.x2) - l.w / 2, std::min(l.y1, l.y2) - l.w / 2,
                  std::fabs(l.x2 - l.x1) + l.w, std::fabs(l.y2 - l.y1) + l.w};
    }
    case PrimKind::Poly: {
      const auto& p = std::get<PolyPrim>(prim);
      if (p.pts.size() < 2) return Rect{0, 0, 0, 0};
      double x0 = p.pts[0], x1 = p.pts[0], y0 = p.pts[1], y1 = p.pts[1];
      // Coordinates are read in pairs, so an odd trailing value is ignored.
      for (std::size_t i = 2; i + 1 < p.pts.size(); i += 2) {
        x0 = std::min(x0, p.pts[i]);
        x1 = std::max(x1, p.pts[i]);
        y0 = std::min(y0, p.pts[i + 1]);
        y1 = std::max(y1, p.pts[i + 1]);
      }
      return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // The stored box is returned unchanged, without adding the stroke width.
    case PrimKind::Path: return std::get<PathPrim>(prim).box;
    case PrimKind::Text: return std::get<TextPrim>(prim).box;
  }
  return Rect{0, 0, 0, 0};
}

}  // namespace quorix::scene
