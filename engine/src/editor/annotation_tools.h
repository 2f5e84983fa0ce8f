#pragma once

// The pure rules of the annotation tools: what a curved arrow's end attaches
// to under the pointer, directions snapped to 15 degrees, the ends and the
// preview of a repeat unit, the shape of a dragged orbital, and the texts of
// the badges shown while a repeat tick or an orbital is turned. The pointer
// controller applies them (annotation_tools.cpp).

#include <optional>
#include <string>
#include <string_view>

#include "editor/app_state.h"
#include "model/annotation_edits.h"
#include "model/attachments.h"
#include "model/document.h"
#include "scene/scene.h"

namespace quorix::editor {

/// A press this close to an annotation handle grabs it (screen pixels).
inline constexpr double kHandleGrabPx = 9;
/// A click with a straight arrow kind draws an arrow this long to the right
/// (bond lengths); a curved one ends this far right of its start.
inline constexpr double kClickArrowLength = 2.6;
inline constexpr double kClickCurvedArrowReach = 1.5;
/// Drags shorter than these add nothing (screen pixels): a straight arrow, a
/// curved arrow's routed ends, a bracket's width or height.
inline constexpr double kMinArrowDragPx = 6;
inline constexpr double kMinCurvedArrowPx = 5;
inline constexpr double kMinBracketPx = 10;
/// A new text box sits this far (in text sizes) above the press, so that its
/// first line's baseline lands near the pointer.
inline constexpr double kNewTextRise = 0.62;
/// A turned repeat tick keeps its size unless the new one differs by this part.
inline constexpr double kTickResizeFraction = 0.08;

/// What a curved arrow's end attaches to at the point: the atom under it
/// (with its label boxes from the scene), else the bond (its midpoint), else
/// the free point. Objects never count; `exclude` names an atom or bond that
/// does not count either.
model::AttachPoint attachTarget(const model::Document& doc, const scene::Scene& scene,
                                model::Point p, double zoom, std::string_view exclude = {});

/// The point at the same distance from the origin in a direction rounded to
/// 15 degrees; the point itself when free or when it lies on the origin.
model::Point snapDirection(model::Point origin, model::Point p, bool free);

/// A repeat end at the pointer: in the middle of the bond facing the other
/// end (or the pointer when there is none), else a free end at the pointer
/// facing the other end (angle 0 when there is none or it lies on the point).
model::RepeatEnd repeatEndAtPointer(const model::Document& doc, model::Point p,
                                    const std::optional<std::string>& bond,
                                    const model::RepeatEnd* other);

/// The bracket tool's preview: with a pending end and another bond (or none)
/// under the pointer, the whole repeat unit; otherwise the pending end, or
/// the end a click on the bond would place, shown alone as a preview object
/// "~repeat"; nothing when there is neither.
model::DocumentPtr repeatPreviewDocument(const model::DocumentPtr& doc, model::Point p,
                                         const std::optional<std::string>& bond,
                                         const std::optional<model::RepeatEnd>& pending,
                                         model::BracketStyle style);

/// The identifier of the one-tick preview object.
inline constexpr std::string_view kRepeatPreviewId = "~repeat";

struct OrbitalShape {
  double angle = 0;
  double size = 0;
};
/// An orbital dragged from its centre to the pointer: pointing at the pointer
/// (rounded to 15 degrees unless free; straight up when on the centre), an s
/// orbital's edge under the pointer and other kinds as long as the drag, but
/// at least 0.3 bond lengths.
OrbitalShape orbitalFromDrag(const model::Document& doc, model::OrbitalKind kind,
                             model::Point centre, model::Point pointer, bool free);

/// The orbital the tool adds at the centre (on the atom, if any): shaped by
/// the drag to `pointer`, else at the default angle, 0.8 bond lengths for an
/// s orbital and 0.9 for the others.
model::OrbitalSpec orbitalPlacement(const model::Document& doc, const ToolOptions& options,
                                    model::Point centre, const std::optional<std::string>& atom,
                                    std::optional<model::Point> pointer, bool free);

/// A repeat tick's turn: whole degrees folded into (-90, 90], then "°".
std::string tickAngleBadge(double radians);
/// An orbital's direction: whole degrees counter-clockwise on screen from the
/// right, 0 up to 360, then "°" (an orbital pointing straight up reads 90°).
std::string orbitalAngleBadge(double radians);

}  // namespace quorix::editor
