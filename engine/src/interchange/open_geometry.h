#pragma once

// Files mark a double bond whose geometry is left open ("either cis or
// trans") on the double bond itself; the drawing has no such mark and says
// it the way chemists draw it: a wavy bond on a single bond at one of the
// double bond's atoms. Without it the plain double bond would show, and be
// written as, the geometry of its coordinates.

#include <string>
#include <unordered_set>

#include "model/document.h"

namespace quorix::interchange {

/// Puts a wavy bond (narrow end on the double bond) next to each listed
/// double bond whose geometry is open. Nothing is marked for a double bond
/// that cannot have a geometry (in a ring of fewer than eight atoms, or an
/// end without another neighbour), nor for one already next to a wavy bond.
/// The single bond chosen is not a wedge, hash or bold bond, and not one
/// whose far end holds a double bond of its own that keeps its geometry (the
/// wavy bond would open that one too); among the rest a chain bond goes
/// before a ring bond, a bond to carbon before one to another element, and
/// then the earlier bond. With no such bond the double bond stays plain,
/// drawn with the geometry of its coordinates: answers how many did, so
/// that the caller says so.
int markOpenGeometry(model::Fragment& fragment, const std::unordered_set<std::string>& either);

/// What to tell when `markOpenGeometry` left double bonds plain ("" for none).
std::string unopenedNote(int unopened);

}  // namespace quorix::interchange
