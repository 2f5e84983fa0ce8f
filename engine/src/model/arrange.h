#pragma once

// Align and distribute move whole molecules and annotations, never single
// atoms: the selection is cut into arrange groups (a molecule with what hangs
// on it, a bracket with what it encloses, a free annotation), each with its
// drawn bounds, and the groups are moved as wholes.
//
// The drawn bounds (label boxes, the extent of each annotation) come from the
// scene, which the model does not know: the caller hands them in as
// functions, as curved-arrow routing takes its label boxes.

#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"

namespace quorix::model {

/// What align and distribute move as one: atoms, objects and their drawn bounds.
struct ArrangeGroup {
  IdList atoms;
  IdList objects;
  Rect bounds;
  bool operator==(const ArrangeGroup&) const = default;
};

enum class AlignMode { Left, Center, Right, Top, Middle, Bottom };
enum class DistributeAxis { X, Y };

/// What the drawing shows of atoms and objects: the boxes of an atom's label
/// (none for an atom drawn without one) and an object's drawn bounds (nothing
/// for an object that draws nothing).
struct DrawnBounds {
  std::function<std::vector<Rect>(std::string_view atomId)> labelBoxes;
  std::function<std::optional<Rect>(std::string_view objectId)> objectBounds;
};

/// "left", "center", "right", "top", "bottom"; any other text is "middle".
AlignMode alignModeFromText(std::string_view text);
/// "y" is the vertical axis; any other text the horizontal one.
DistributeAxis distributeAxisFromText(std::string_view text);

/// The atoms of an attachment: [the atom], [a, b] of a bond, [] for nothing
/// or a missing bond.
IdList itemAtoms(const Document& doc, const std::optional<AttachTarget>& target);

/// The selection cut into groups: whole molecules of the selected atoms with
/// the annotations that hang on them, then free selected annotations, then
/// brackets merged with what they enclose.
std::vector<ArrangeGroup> arrangeGroups(const Document& doc, const Selection& selection,
                                        const DrawnBounds& drawn);

/// The number of groups `arrangeGroups` makes, or `atMost` when it makes
/// more (then, without a selected bracket, the molecules beyond are not
/// looked at). Label boxes only move a group's bounds, which matter only to
/// a selected bracket taking groups in: without one, they are not asked for.
std::size_t arrangeGroupCount(const Document& doc, const Selection& selection,
                              const DrawnBounds& drawn,
                              std::size_t atMost = std::numeric_limits<std::size_t>::max());

/// Each lone bracket takes in the groups whose bounds centre it encloses,
/// largest brackets first.
std::vector<ArrangeGroup> mergeBracketGroups(const Document& doc,
                                             const std::vector<ArrangeGroup>& groups);

/// Moves the group's atoms and objects; the same document for offsets below 1e-9.
DocumentPtr moveGroup(const DocumentPtr& doc, const ArrangeGroup& group, double dx, double dy);

/// Lines the groups up on one edge or centre of their common bounds.
DocumentPtr alignGroups(const DocumentPtr& doc, const std::vector<ArrangeGroup>& groups,
                        AlignMode mode);

/// Spaces three or more groups evenly along the axis; the outer two stay.
DocumentPtr distributeGroups(const DocumentPtr& doc, const std::vector<ArrangeGroup>& groups,
                             DistributeAxis axis);

}  // namespace quorix::model
