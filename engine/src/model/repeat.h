#pragma once

// Polymer repeat units: a repeat object's two ticks stay anchored on the
// bonds they cross (bond, fraction along it, facing, extra turn), and their
// place is recomputed from the bond whenever the atoms move. From the ticks,
// and from counted brackets, come the repeat units: which atoms each encloses
// and how often they repeat, kept per document value.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/atom_graph.h"
#include "model/document.h"
#include "model/geometry.h"

namespace quorix::model {

/// A new repeat object's tick length, in bond lengths.
inline constexpr double kRepeatSizeFactor = 1.4;
/// The shortest tick a drag may give, in bond lengths (the longest is 8).
inline constexpr double kRepeatMinSizeFactor = 0.35;
/// Ticks stay within this part of their bond.
inline constexpr double kMinBondFraction = 0.15;
inline constexpr double kMaxBondFraction = 0.85;

/// Where a tick lies and the direction it faces.
struct RepeatEndPlace {
  double x = 0;
  double y = 0;
  double angle = 0;
  bool operator==(const RepeatEndPlace&) const = default;
};

enum class RepeatCountKind { Number, Symbol };

/// How often a unit repeats: a number of at least 1, or a symbol such as "n".
struct RepeatCount {
  RepeatCountKind kind = RepeatCountKind::Symbol;
  int value = 0;     // with Number
  std::string text;  // with Symbol
  bool operator==(const RepeatCount&) const = default;
};

/// The atoms a repeat object or a counted bracket encloses.
struct RepeatUnit {
  std::string id;
  IdSet atoms;
  RepeatCount count;
};

/// The unit vector the tick faces.
Point repeatEndDirection(const RepeatEnd& end);
/// The tick's two ends, centred on the end point, across its direction.
std::array<Point, 2> repeatEndTick(const RepeatEnd& end, double size);
/// The angle brought into (-pi, pi].
double wrapEndAngle(double angle);

/// The place of a bond-anchored end, from its bond, fraction (0.5 when absent,
/// kept within 0.15 to 0.85), facing and turn; nothing when the end has no
/// bond or the bond or one of its atoms is missing.
std::optional<RepeatEndPlace> resolveRepeatEnd(const Document& doc, const RepeatEnd& end);

/// The fraction of the way along the bond nearest to the point, within 0.15
/// to 0.85; 0.5 when the bond is missing or has no length.
double bondFraction(const Document& doc, std::string_view bondId, Point p);

/// An end anchored on the bond at fraction t (stored as given), facing along
/// the bond toward `toward` (from a to b when absent); nothing when the bond or
/// an atom is missing or the bond has no length.
std::optional<RepeatEnd> repeatEndOnBond(const Document& doc, std::string_view bondId,
                                         std::optional<Point> toward = std::nullopt, double t = 0.5,
                                         double turn = 0);

/// A free end at the point, facing the (wrapped) angle.
RepeatEnd freeRepeatEnd(Point p, double angle);
/// The same place and direction without the anchor.
RepeatEnd detachRepeatEnd(const RepeatEnd& end);

/// Both ends made to face each other, each computed from the ends as given:
/// anchored ends re-anchored toward their partner (or detached when their
/// bond is gone), free ends turned toward their partner unless they lie on it.
std::array<RepeatEnd, 2> repeatEndsFor(const Document& doc, const RepeatEnd& end1,
                                       const RepeatEnd& end2);

/// A repeat object with these ends.
DocObject makeRepeat(std::string id, const RepeatEnd& end1, const RepeatEnd& end2,
                     BracketStyle style, double size);

struct AddedRepeat {
  DocumentPtr doc;
  std::string id;
};
/// The document with a new repeat object whose ends face each other; the
/// size is 1.4 bond lengths when not given.
AddedRepeat addRepeat(const DocumentPtr& doc, const RepeatEnd& end1, const RepeatEnd& end2,
                      BracketStyle style, std::optional<double> size = std::nullopt);

/// The repeat's ends brought up to date with their bonds (an end whose bond
/// is gone becomes free where it was), or nothing when both are current.
std::optional<std::array<RepeatEnd, 2>> refreshRepeatEnds(const Document& doc,
                                                          const RepeatObject& repeat,
                                                          double tolerance = 1e-6);

/// The document with end `index` (0 or 1) of the repeat object replaced.
DocumentPtr setRepeatEnd(const DocumentPtr& doc, std::string_view objectId, int index,
                         const RepeatEnd& end);

/// The document with end `index` of the repeat object facing `angle` (an
/// anchored end keeps the difference from its bond as its turn) and the
/// object's tick length set to `size`.
DocumentPtr turnRepeatEnd(const DocumentPtr& doc, std::string_view objectId, int index,
                          double angle, double size);

/// A count from the text under a bracket: one to six digits give a number
/// (nothing for 0), other non-blank text a symbol; nothing for blank text.
std::optional<RepeatCount> parseRepeatCount(std::optional<std::string_view> text);

/// The atoms between the repeat's two ticks, flooding from the side the first
/// tick faces without crossing either ticked bond; nothing when the ticks do
/// not cut out a closed unit.
std::optional<IdSet> repeatUnitAtoms(const Document& doc, const RepeatObject& repeat);

/// The atoms whose centre lies in the rectangle, edges included, in map order.
IdSet atomsInRect(const Document& doc, Rect rect);

/// The document's counted repeat objects and brackets with their atoms, in
/// object order; built once per document value.
const std::vector<RepeatUnit>& repeatUnits(const Document& doc);

}  // namespace quorix::model
