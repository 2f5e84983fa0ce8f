#pragma once

// Bonds as primitives: single bonds in their five stereo forms, double bonds
// with the inner line on the side that reads best, triple bonds, all clipped
// where they meet a shown atom label.

#include <string>
#include <vector>

#include "model/atom_graph.h"
#include "model/document.h"
#include "scene/labels.h"
#include "scene/options.h"
#include "scene/primitive.h"

namespace quorix::scene {

/// What the bond drawer works with; `labels` holds only atoms that have a layout.
struct BondContext {
  const model::Document& doc;
  const model::AtomGraph& graph;
  const model::Style& style;
  BondMetrics m;
  const KeyedList<LabelLayout>& labels;
  std::string color;
  std::vector<Primitive>& out;
};

/// Largest share of a bond that clipping may remove at each end.
inline constexpr double kMaxClipFraction = 0.46;

/// Appends the primitives of one bond to `context.out`; nothing for a bond
/// whose atom is missing or whose atoms coincide.
void drawBond(BondContext& context, const model::Bond& bond);

/// Appends a line from p to q in the context's colour (width lw when `width` < 0).
void pushLine(BondContext& context, Point p, Point q, double width = -1,
              LineCap cap = LineCap::Round);

/// The fraction of the segment p -> q, from p, up to where it leaves the box;
/// 0 when the segment misses the box.
double segmentInsideFraction(Point p, Point q, const Rect& box);

/// The end points of p -> q shortened where they lie inside the label boxes
/// of either end (at most 46 % of the length at each end).
std::pair<Point, Point> clipBondAtLabels(Point p, Point q, const std::vector<Rect>& boxesAtP,
                                         const std::vector<Rect>& boxesAtQ);

/// The side of a double bond's inner line: +1 toward perpendicular(b - a), -1
/// the other way, 0 centred.
int doubleBondSide(const model::Document& doc, const model::Bond& bond,
                   const KeyedList<LabelLayout>& labels);

/// How far the inner line of a double bond stops short of atom `atomId`.
double innerLineInset(const BondContext& context, const std::string& atomId,
                      const std::string& otherId, int side);

}  // namespace quorix::scene
