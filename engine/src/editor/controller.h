#pragma once

// The pointer controller: the one place where pointer input becomes editing.
// The canvas hands it a `PointerInput` for every press, move, release and
// leave; it keeps at most one open gesture, dispatches by the active tool, and
// changes the document only through the store's commit and gesture
// operations, so that every press-drag-release lands as one undo entry. Live
// updates always recompute from the document at the press, never from the
// previous frame.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "editor/app_state.h"
#include "editor/scene_cache.h"
#include "editor/store.h"
#include "model/atom_edits.h"
#include "model/attachments.h"
#include "model/bond_edits.h"
#include "model/ids.h"

namespace quorix::editor {

/// One pointer event as the canvas reports it.
struct PointerInput {
  Point screen;  // canvas pixels from the canvas's top-left corner
  Point doc;     // the same point in document units
  bool shift = false;
  bool alt = false;
  int button = 0;    // 0 primary, 1 middle
  int clicks = 1;    // 2 and more for the later presses of a multiple click
  bool pan = false;  // the pan key (space) is held
};

/// Where the pointer last was; `inside` is false once it left the canvas.
struct LastPointer {
  bool inside = false;
  Point doc;
  Point screen;
};

/// A press becomes a drag once the pointer has moved this far (screen pixels).
inline constexpr double kDragThresholdPx = 4;
/// The rotate handle answers presses this close (screen pixels).
inline constexpr double kRotateHandleRadiusPx = 10;
/// A moved atom snaps onto a fixed one this close (screen pixels), or within
/// the merge radius when that is larger.
inline constexpr double kMergeSnapPx = 9;
/// A lasso point is added only this far from the last one (screen pixels).
inline constexpr double kLassoStepPx = 2.5;

// --- Gestures -----------------------------------------------------------------

namespace detail {
class StillAtoms;
}

struct PanGesture {
  Point start;  // screen
  View view;    // at the press
};
struct MarqueeGesture {
  Point start;
  SelectionPtr keep;  // kept under Shift, else null
};
struct LassoGesture {
  std::vector<Point> points;
  SelectionPtr keep;
};
struct MoveGesture {
  Point start;
  Point startScreen;
  DocumentPtr base;
  // The selection's atoms at the press (never null).
  std::shared_ptr<const model::IdSet> atoms;
  model::IdList objects;
  bool moved = false;
  HitResult hit;
  bool wasSelected = false;
  bool shift = false;
  // What the last move made: the offset by which it carries the moved atoms
  // and objects away from `base` (snap included), the document so carried,
  // and the document stored (attachments following their atoms).
  Point offset;
  DocumentPtr carried;
  DocumentPtr shown;
  // The atoms left in place, where merges are looked for.
  std::shared_ptr<const detail::StillAtoms> still;
  // Carries the moved atoms and objects of `base` by each move's offset.
  std::shared_ptr<const model::SelectionCarrier> carrier;
};
struct RotateGesture {
  DocumentPtr base;
  Point center;
  double startAngle = 0;
  model::IdList atoms;
  model::IdList objects;
};
/// Dragging an end or the bend of a selected arrow (the annotation tools).
struct ArrowEndGesture {
  DocumentPtr base;
  std::string id;
  std::string part;  // "start", "end", "bend"
};
/// Dragging a handle of a selected bracket, repeat or orbital (the annotation tools).
struct ShapeGesture {
  DocumentPtr base;
  std::string id;
  std::string part;
};
/// The bond and element tools.
struct BondGesture {
  DocumentPtr base;
  model::EndRef from;
  Point fromPos;
  Point startScreen;
  bool dragged = false;
  std::optional<HitResult> downHit;
};
struct ChainGesture {
  DocumentPtr base;
  model::EndRef from;
  Point fromPos;
  Point startScreen;
  bool dragged = false;
};
struct EraseGesture {};
/// The annotation tools' drawing gestures.
struct ArrowGesture {
  DocumentPtr base;
  Point start;
  model::AttachPoint from;  // a curved arrow's start: an atom, a bond or the free point
  Point startScreen;
  bool dragged = false;
};
struct BracketGesture {
  DocumentPtr base;
  Point start;
  Point startScreen;
  bool dragged = false;
};
struct OrbitalGesture {
  DocumentPtr base;
  Point at;
  std::optional<std::string> atom;
  Point startScreen;
  bool dragged = false;
};

using Gesture = std::variant<PanGesture, MarqueeGesture, LassoGesture, MoveGesture, RotateGesture,
                             ArrowEndGesture, ShapeGesture, BondGesture, ChainGesture, EraseGesture,
                             ArrowGesture, BracketGesture, OrbitalGesture>;

/// "pan", "marquee", "lasso", "move", "rotate", "arrowEnd", "shape", "bond",
/// "chain", "erase", "arrow", "bracket", "orbital".
std::string_view gestureKind(const Gesture& gesture);

// --- The controller ---------------------------------------------------------------

class Controller {
 public:
  Controller(Store& store, const SceneCache& scenes);

  /// A press: aborts a gesture left open, then pans, places or hands the press
  /// to the active tool.
  void pointerDown(const PointerInput& input);
  /// A move: the open gesture, or the hover preview.
  void pointerMove(const PointerInput& input);
  /// A release: completes the open gesture.
  void pointerUp(const PointerInput& input);
  /// The system took the pointer: the open gesture is cancelled, never completed.
  void pointerCancel();
  /// The pointer left the canvas.
  void pointerLeave();
  /// Sets `hover` and `ghost` for the active tool at the pointer.
  void hoverPreview(const PointerInput& input);

  bool isGestureActive() const { return gesture_.has_value(); }
  const Gesture* gesture() const { return gesture_ ? &*gesture_ : nullptr; }
  /// Drops the open gesture and restores the document as it was at the press.
  void abortGesture();
  /// Escape: cancels a gesture (or a pending repeat end); answers whether it did.
  bool cancelInteraction();
  /// Forgets the preview cache and clears `ghost`.
  void clearGhost();
  /// Drops the fragment being placed centred at the point; unless `keep`,
  /// placing ends and the select tool takes over.
  void placeFragment(Point p, bool keep);
  /// Moves the selection by one undoable step (document units).
  void nudgeSelection(double dx, double dy);
  /// Deletes the selection, or with nothing selected the hovered item.
  void deleteSelectionOrHover();

  const LastPointer& lastPointer() const { return lastPointer_; }
  void setLastPointer(const LastPointer& pointer) { lastPointer_ = pointer; }

  // --- Inline editing of atom labels and text boxes ------------------------

  /// Opens the label editor of the atom (nothing for a missing atom); an open
  /// pointer gesture is undone first.
  void editAtomLabel(const std::string& atomId);
  /// Opens the text editor of a text object.
  void editTextObject(const std::string& objectId);
  /// Applies and closes the open editor (the text defaults to `editBuffer`);
  /// nothing when none is open.
  void commitEditing(std::optional<std::string> text = std::nullopt);
  /// Closes the open editor without applying it; a new text box goes again.
  void cancelEditing();
  /// The drawing as the user sees it: the open editor's `editBuffer` applied
  /// as committing would apply it, a blank new text box left out. The state
  /// is not touched.
  DocumentPtr documentAsShown() const;
  /// The live text of the inline editor.
  std::string editBuffer;

 private:
  const AppState& state() const { return store_.state(); }
  ScenePtr currentScene() const;
  double zoom() const { return state().view.zoom; }
  bool pastThreshold(Point screen, Point startScreen) const;
  // A press becomes a drag once past the threshold: sets `dragged` then, and
  // answers whether the gesture is a drag.
  bool becameDrag(bool& dragged, Point screen, Point startScreen) const;
  // Drops a gesture overtaken by a change made elsewhere; answers whether it did.
  bool dropIfOvertaken();
  void dropGesture();
  void remember();
  void clearHoverAndGhost();

  void pressSelect(const PointerInput& input);
  void pressBond(const PointerInput& input);
  void pressChain(const PointerInput& input);
  void pressRing(const PointerInput& input);
  void pressCharge(const PointerInput& input);
  void pressEraser(const PointerInput& input);
  void eraseAt(Point p);

  void moveGesture(MoveGesture& g, const PointerInput& input);
  void moveGesture(RotateGesture& g, const PointerInput& input);
  void moveGesture(BondGesture& g, const PointerInput& input);
  void moveGesture(ChainGesture& g, const PointerInput& input);

  // `to` takes the atom graph of `from`, whose atoms and bonds it shares
  // unchanged in all but their positions.
  static void shareAtomGraph(const DocumentPtr& from, const DocumentPtr& to);
  // The base with the gesture's atoms and objects carried by (dx, dy).
  DocumentPtr carry(MoveGesture& g, double dx, double dy);
  // `findMerges` of the carried document `d`, looking only near the moved atoms.
  model::MergeMap mergesNear(MoveGesture& g, const DocumentPtr& d, double dx, double dy,
                             double radius);
  void releaseMove(const MoveGesture& g);
  void releaseBond(const BondGesture& g, const PointerInput& input);
  void releaseChain(const ChainGesture& g);

  // The annotation tools (annotation_tools.cpp): their presses, moves and
  // releases, the handles of a selected annotation, their previews and the
  // pending first end of a repeat unit.
  bool grabAnnotationHandle(const PointerInput& input);
  void pressAnnotationTool(const PointerInput& input);
  void moveAnnotationGesture(Gesture& g, const PointerInput& input);
  void releaseAnnotationGesture(const Gesture& g, const PointerInput& input);
  DocumentPtr annotationGhost(const PointerInput& input, const std::optional<HitResult>& hover);
  bool hasPendingRepeat() const;
  void forgetPendingRepeat();
  // With a pending repeat end, the preview shows that end alone at the last
  // pointer; answers whether one was pending.
  bool showPendingRepeatAlone();

  bool grabArrowHandle(const PointerInput& input);
  bool grabShapeHandle(const PointerInput& input);
  void pressArrow(const PointerInput& input);
  void pressBracket(const PointerInput& input);
  void pressOrbital(const PointerInput& input);
  void pressText(const PointerInput& input);
  void moveGesture(ArrowGesture& g, const PointerInput& input);
  void moveGesture(BracketGesture& g, const PointerInput& input);
  void moveGesture(OrbitalGesture& g, const PointerInput& input);
  void moveGesture(ArrowEndGesture& g, const PointerInput& input);
  void moveGesture(ShapeGesture& g, const PointerInput& input);
  void releaseArrow(const ArrowGesture& g, const PointerInput& input);
  void releaseBracket(const BracketGesture& g, const PointerInput& input);
  void releaseOrbital(const OrbitalGesture& g, const PointerInput& input);
  // The pending first end while it still holds (bracket tool, same document
  // value); otherwise it is forgotten and the answer is nothing.
  std::optional<model::RepeatEnd> pendingRepeatEnd();
  // The bracket tool's preview at the point with the bond under it.
  DocumentPtr repeatPreview(Point p, const std::optional<std::string>& bond);
  // Stores a live edit of the annotations alone: the document, and the one
  // the store keeps after re-anchoring, share the atom graph of `base`.
  void updateAnnotations(const DocumentPtr& base, const DocumentPtr& doc);
  // Sets `hover` when it changed.
  void setHover(const std::optional<HitResult>& hover);

  Store& store_;
  const SceneCache& scenes_;
  std::optional<Gesture> gesture_;
  std::uint64_t epoch_ = 0;  // the store's document epoch the gesture lives under
  Tool gestureTool_ = Tool::Select;
  std::string ghostKey_;
  DocumentPtr ghostDoc_;
  LastPointer lastPointer_;
  // The first end of a repeat unit placed by a click on a bond, with the
  // revisions of the document and the tool it was placed under: any change of
  // either since (an edit, an undo, a tool switch, even one changed back)
  // drops it.
  struct PendingRepeat {
    model::RepeatEnd end;
    std::uint64_t docRevision = 0;
    std::uint64_t toolRevision = 0;
  };
  std::optional<PendingRepeat> pendingRepeat_;
};

}  // namespace quorix::editor
