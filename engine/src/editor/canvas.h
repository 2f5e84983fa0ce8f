#pragma once

// What the canvas view computes besides drawing itself: click counting, the
// wheel and pinch maths, the dot grid, the cursor, and the SVG markup of each
// overlay layer (halos and hover, the change preview, the marks, the
// selection frame), so that the page only inserts markup and forwards events.
//
// Layer markups are the contents of the page's groups: `halos`, `ghost` and
// `marks` in document units inside the view transform, the frame in screen
// pixels outside it. Their look comes from the stylesheet through the classes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/app_state.h"
#include "editor/hit_test.h"
#include "editor/store.h"
#include "model/document.h"
#include "scene/scene.h"
#include "scene/text_measure.h"

namespace quorix::editor {

/// A press this soon after the previous one (milliseconds) and this close to it
/// (pixels) continues a multiple click.
inline constexpr double kMultiClickMs = 380;
inline constexpr double kMultiClickPx = 6;

/// The ink of previews: "#FF4FA3" on the dark theme, "#E0218A" on the light one.
std::string_view ghostInk(bool dark);

/// Counts the presses of a multiple click from their times and positions.
class ClickCounter {
 public:
  /// The count of a press at `timeMs` (the page's clock) and `at`: one more than
  /// the previous press when less than 380 ms and 6 pixels from it, else 1.
  int press(double timeMs, Point at);

 private:
  bool any_ = false;
  double at_ = 0;
  Point where_;
  int count_ = 0;
};

/// The dot grid's tile size in pixels: 24 x zoom, doubled while below 14 and
/// halved while above 44.
double gridTile(double zoom);

/// A wheel event: where it happened (canvas pixels), its deltas, whether they
/// are in lines, and the keys held (`zoomKey` is Control or Command: a trackpad
/// pinch arrives that way).
struct WheelInput {
  Point at;
  double deltaX = 0;
  double deltaY = 0;
  bool lines = false;
  bool zoomKey = false;
  bool shift = false;
};
/// Zooms about the pointer (the delta held within 40 pixels) or pans.
void applyWheel(Store& store, const WheelInput& input);

/// The cursor: "grabbing", "grab", "copy", "move", "default", "text" or "crosshair".
std::string_view cursorFor(const AppState& state, bool grabbing, bool spaceHeld);

/// Selected bonds (or atoms) per path of the selection halos.
inline constexpr std::size_t kHaloRun = 256;

/// Radius of selection halos and hover discs: max(0.25 L, 0.66 x font size).
double haloRadius(const model::Style& style);

/// The markup of what the ghost adds or changes (new atoms, atoms of another
/// element, new or changed bonds, new objects) in the ghost ink, with a dot on
/// each new bare carbon; empty when the ghost changes nothing.
std::string ghostMarkup(const model::Document& doc, const model::Document& ghost, bool dark,
                        scene::TextMeasure& measure);

/// Selection halos, then the hover highlight (only with no pointer gesture
/// and no inline editor open).
std::string halosMarkup(const AppState& state, bool pointerGesture);
/// The two parts of `halosMarkup`: the selection's halos, which stay while
/// the pointer hovers about, and the hover highlight.
std::string selectionHalosMarkup(const model::Document& doc, const model::Selection& selection);
std::string hoverMarkup(const AppState& state, bool pointerGesture);

/// What the marks read from the state's scene: the atoms with a valence
/// error, and the bounds of an object (none when it has none).
struct MarksGeometry {
  const std::vector<std::string>& issues;
  std::function<std::optional<Rect>(std::string_view objectId)> objectBounds;
};

/// Valence issues, merge hints, object outlines, annotation handles, the
/// marquee and the lasso; `scene` is the state's scene.
std::string marksMarkup(const AppState& state, const scene::Scene& scene);
std::string marksMarkup(const AppState& state, const MarksGeometry& geometry);

/// True while no frame can show whatever the selection: during a gesture, a
/// marquee or a lasso.
bool frameHidden(const AppState& state);
/// The frame shown round the selection, or nothing: none while a gesture,
/// marquee or lasso runs, nor for a selection of fewer than two atoms.
std::optional<SelectionFrame> shownFrame(const AppState& state, const scene::Scene& scene);
std::optional<SelectionFrame> shownFrame(const AppState& state, const BoundsSource& bounds);
/// The markup of the shown frame with its rotate handle, in screen pixels.
std::string frameMarkup(const AppState& state, const scene::Scene& scene);
std::string frameMarkup(const AppState& state, const BoundsSource& bounds);

/// Where the badge's box goes: 16 and 18 pixels beside the pointer.
Point badgePosition(const Badge& badge);

/// True when the empty-canvas hint shows: no atoms, no objects, no preview, no
/// inline editor and no gesture.
bool showEmptyHint(const AppState& state);

}  // namespace quorix::editor
