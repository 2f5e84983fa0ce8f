#pragma once

// Annotations that hang on atoms and bonds: mechanism arrows whose ends are
// attached to an atom or a bond, orbitals sitting on an atom, and repeat
// ticks anchored on bonds. Arrow ends are routed to leave and arrive beside
// the atom's label or beside the bond, bowing to the less crowded side.
// `syncAttachments` brings every attached annotation up to date with its
// atoms after any edit, and drops attachments whose target is gone.
//
// The label boxes of an atom come from the label layout of the scene, which
// the model does not know: they are handed in as a function.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/geometry.h"

namespace quorix::model {

/// A point that moved less than this on both axes counts as unmoved.
inline constexpr double kSyncTolerance = 1e-6;

/// The boxes of an atom's drawn label; none for an atom drawn without one.
using LabelBoxes = std::function<std::vector<Rect>(const Document& doc, std::string_view atomId)>;

enum class AttachPointKind { Atom, Bond, Free };

/// A resolved or picked end of a curved arrow: an atom (its position and,
/// when known, its label boxes), a bond (its midpoint) or a free point.
struct AttachPoint {
  AttachPointKind kind = AttachPointKind::Free;
  std::string id;  // with Atom and Bond
  Point at;
  std::vector<Rect> boxes;  // with Atom
  bool operator==(const AttachPoint&) const = default;
};

/// The routed tail and head of an arrow.
struct ArrowEnds {
  Point from;
  Point to;
  bool operator==(const ArrowEnds&) const = default;
};

/// A new curved arrow's tail, head and bend.
struct CurvedArrowRoute {
  Point from;
  Point to;
  double bend = 0;
};

/// The target of an atom or bond point; nothing for a free point.
std::optional<AttachTarget> toAttachTarget(const AttachPoint& point);

/// The atom's position (with its label boxes when `boxes` is given) or the
/// bond's midpoint; nothing when the atom, the bond or one of its atoms is
/// missing.
std::optional<AttachPoint> resolveAttachment(const Document& doc, const AttachTarget& target,
                                             const LabelBoxes& boxes = nullptr);

/// [the atom] for an atom target, [a, b] for a bond, [] for a missing bond.
std::vector<std::string> attachmentAtoms(const Document& doc, const AttachTarget& target);

/// Distance along the direction from the point to the rectangle's edge; 0
/// when the point lies outside the rectangle.
double rayExitFromBox(Point p, Point direction, Rect box);

/// The direction nearest to `preferred` (in 10-degree steps up to 90 degrees
/// either way) that keeps at least 32 degrees from every bond of the atom;
/// else the widest gap between its bonds.
double freeDirection(const Document& doc, std::string_view atomId, double preferred);

/// The side an arrow from p to q bows to (+1 toward perpendicular(q - p)),
/// away from nearby atoms; a balanced arrow bows upward on screen, or, when
/// vertical, to the +1 side.
int arrowBendSide(const Document& doc, Point p, Point q);

/// The arrow's tail and head routed beside their atoms or bonds on the side
/// of the bend's sign; nothing when the two targets' points coincide.
std::optional<ArrowEnds> routeCurvedArrow(const Document& doc, const AttachPoint& from,
                                          const AttachPoint& to, double bend);

/// A new curved arrow between two targets, bowing away from nearby atoms (to
/// the other side with `flip`), short arrows bowing more; nothing when the
/// targets coincide.
std::optional<CurvedArrowRoute> curvedArrowBetween(const Document& doc, const AttachPoint& from,
                                                   const AttachPoint& to, bool flip = false);

/// The document with every attached annotation following its atoms: repeat
/// ticks on their bonds, orbitals on their atoms, curved arrows re-routed.
/// Attachments whose target is gone are dropped, as are those of straight
/// arrows and of arrows whose two ends can no longer be told apart (their
/// stored points are kept). Answers the same document when nothing changes,
/// so a second sync always answers its input.
DocumentPtr syncAttachments(const DocumentPtr& doc, const LabelBoxes& boxes);

}  // namespace quorix::model
