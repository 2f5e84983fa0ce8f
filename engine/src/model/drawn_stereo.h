#pragma once

// The handedness that a reader of the drawing gives a tetrahedral centre.
//
// A wedge or hash whose narrow end is at the centre lifts that neighbour in
// front of or behind the paper; how the other neighbours turn around the
// centre then gives the handedness. Readers differ in the detail: some take
// the first marked bond alone and look only at the order of the others
// around the centre, others weigh every bond as a point in space. An edit
// that must keep a configuration asks for the first reading to stay the same
// and for all of them to agree wherever they agreed before.

#include <span>
#include <string>

#include "model/geometry.h"

namespace quorix::model {

/// One bond of a centre as drawn.
struct Spoke {
  std::string atom;  // the neighbour; "" stands for the centre's implicit hydrogen
  Point at;          // the neighbour's position less the centre's
  int mark = 0;      // +1 wedge, -1 hash (narrow end at the centre), 0 otherwise
};

struct Handedness {
  /// +1 or -1, over the spokes' atoms taken in identifier order ("" first);
  /// 0 when no marked bond gives one.
  int sign = 0;
  /// Every marked bond, and the bonds taken together in space, give `sign`.
  bool certain = false;
  bool operator==(const Handedness&) const = default;
};

/// The handedness of a centre drawn with three spokes (and one implicit
/// hydrogen) or four, given in bond order: the first marked bond decides,
/// as a Molfile reader that takes the first wedge does.
Handedness drawnHandedness(std::span<const Spoke> spokes);

}  // namespace quorix::model
