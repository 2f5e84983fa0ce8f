/*
 * Keeps the application state as one value and replaces it whole on each change, after which the
 * listeners run. Edits arrive either as a single `commit` or as a gesture, whose updates show at
 * once but reach the undo history as one step when it ends. History entries hold a document and
 * its selection, and documents are compared by pointer, so an edit must come as a new value. The
 * rest handles toasts and the view's zoom and pan.
 */
#include "editor/store.h"

#include <algorithm>

namespace quorix::editor {

// The same pointer serves as current and saved document, so a new store starts without unsaved
// changes.
Store::Store(Theme theme) {
  DocumentPtr initial = model::newDocument();
  state_.doc = initial;
  state_.savedDoc = initial;
  state_.selection = model::emptySelection();
  state_.theme = theme;
}

int Store::subscribe(std::function<void()> listener) {
  int key = nextListener_++;
  listeners_.emplace(key, std::move(listener));
  return key;
}

void Store::unsubscribe(int key) {
  listeners_.erase(key);
}

// Fields that differ get one shared new revision, and the counter moves only if some field did.
// Listeners run even when nothing changed.
void Store::store(AppState next, bool gestureUpdate) {
  std::uint64_t revision = revisionCounter_ + 1;
  bool any = false;
#define QUORIX_FIELD_CHANGED(Name, member, Type)                  \
  if (!(next.member == state_.member)) {                          \
    revisions_[static_cast<std::size_t>(Field::Name)] = revision; \
    any = true;                                                   \
  }
  QUORIX_APP_STATE_FIELDS(QUORIX_FIELD_CHANGED)
#undef QUORIX_FIELD_CHANGED
  if (any) revisionCounter_ = revision;
  // Must be compared before `state_` is replaced. The epoch stands still during a drag's updates
  // and goes up once when the gesture closes.
  bool docChanged = next.doc != state_.doc && !gestureUpdate;
  bool gestureClosed = state_.gesture && !next.gesture;
  if (docChanged || gestureClosed) ++documentEpoch_;
  state_ = std::move(next);
  // A listener may unsubscribe itself (or another) while it runs.
  std::vector<std::function<void()>> listeners;
  // The loop runs over copies, so a listener removed during this round is still called in it.
  listeners.reserve(listeners_.size());
  for (auto& [key, listener] : listeners_) listeners.push_back(listener);
  for (auto& listener : listeners) listener();
}

// Used by `commit` and `updateGesture` alike, so `endGesture` finds a document that is already
// normalized.
DocumentPtr Store::normalizeOnCommit(const DocumentPtr& doc) const {
  return normalizer_ ? normalizer_(doc) : doc;
}

void Store::finishEditing() {
  if (state_.editing && finisher_) finisher_();
}

// The newest entry is at the back. At the limit the oldest one falls off the front, so the result
// never exceeds `kHistoryLimit`.
std::vector<HistoryEntry> Store::pushed(const std::vector<HistoryEntry>& stack,
                                        HistoryEntry entry) const {
  retire(entry);
  std::vector<HistoryEntry> out;
  std::size_t keep = std::min(stack.size(), kHistoryLimit - 1);
  out.reserve(keep + 1);
  out.insert(out.end(), stack.end() - static_cast<std::ptrdiff_t>(keep), stack.end());
  out.push_back(std::move(entry));
  return out;
}

void Store::retire(const HistoryEntry& entry) const {
  // A value that only waits in the history gives up its caches; the saved
  // value keeps them, since it is likely to be shown again after an undo.
  if (entry.doc && entry.doc != state_.savedDoc) entry.doc->caches().clear();
}

void Store::commit(const DocumentPtr& doc, std::optional<SelectionPtr> selection) {
  if (doc == state_.doc) {
    if (selection && *selection != state_.selection)
      setState([&](AppState& s) { s.selection = *selection; });
    return;
  }
  // Inside a gesture the undo step goes back to the state before it began, not to its last update.
  HistoryEntry base = state_.gesture ? *state_.gesture : HistoryEntry{state_.doc, state_.selection};
  DocumentPtr normalized = normalizeOnCommit(doc);
  setState([&](AppState& s) {
    s.doc = normalized;
    // Pruned against the normalized document, since that is the one stored.
    s.selection = model::pruneSelection(*normalized, selection ? *selection : s.selection);
    s.past = pushed(s.past, base);
    s.future.clear();
    s.gesture.reset();
    s.ghost = nullptr;
    s.mergeHints.clear();
  });
}

// A second call keeps the first snapshot, which lets `updateGesture` call this on every move.
void Store::beginGesture() {
  if (state_.gesture) return;
  setState([&](AppState& s) { s.gesture = HistoryEntry{s.doc, s.selection}; });
}

void Store::updateGesture(const DocumentPtr& doc, std::optional<SelectionPtr> selection) {
  beginGesture();
  DocumentPtr normalized = normalizeOnCommit(doc);
  // Copied only after `beginGesture`, or storing the copy would wipe out the snapshot just taken.
  // Calling `store` directly passes the flag that holds the epoch still.
  AppState next = state_;
  next.doc = normalized;
  if (selection) next.selection = *selection;
  store(std::move(next), /*gestureUpdate=*/true);
}

void Store::endGesture(std::optional<SelectionPtr> selection) {
  if (!state_.gesture) {
    if (selection)
      setState([&](AppState& s) { s.selection = model::pruneSelection(*s.doc, *selection); });
    return;
  }
  HistoryEntry snapshot = *state_.gesture;
  // A gesture that left the document alone adds no undo step and keeps the redo stack.
  bool changed = state_.doc != snapshot.doc;
  setState([&](AppState& s) {
    s.selection = model::pruneSelection(*s.doc, selection ? *selection : s.selection);
    if (changed) {
      s.past = pushed(s.past, snapshot);
      s.future.clear();
    }
    s.gesture.reset();
    s.mergeHints.clear();
    s.badge.reset();
  });
}

// Also clears the overlays when no gesture is open; `step` and `setTool` rely on this to start
// from a settled state.
void Store::cancelGesture() {
  setState([&](AppState& s) {
    if (s.gesture) {
      s.doc = s.gesture->doc;
      s.selection = s.gesture->selection;
      s.gesture.reset();
    }
    s.marquee.reset();
    s.lasso.reset();
    s.badge.reset();
    s.ghost = nullptr;
    s.mergeHints.clear();
  });
}

void Store::undo() {
  step(&AppState::past, &AppState::future);
}

void Store::redo() {
  step(&AppState::future, &AppState::past);
}

// With past [A, B] and C shown, undo shows B and leaves past [A] and future [C]; redo swaps the
// stacks' roles and brings C back. An open gesture is dropped first, so its half-made document
// never enters either stack.
void Store::step(std::vector<HistoryEntry> AppState::*from,
                 std::vector<HistoryEntry> AppState::*to) {
  cancelGesture();
  if ((state_.*from).empty()) return;
  setState([&](AppState& s) {
    HistoryEntry e = (s.*from).back();
    (s.*from).pop_back();
    // The current document has to be pushed before the next two lines overwrite it.
    s.*to = pushed(s.*to, {s.doc, s.selection});
    s.doc = e.doc;
    s.selection = model::pruneSelection(*e.doc, e.selection);
    s.hover.reset();
    s.ghost = nullptr;
    s.editing.reset();
  });
}

void Store::loadDocument(const DocumentPtr& doc, std::optional<std::string> path, std::string name,
                         bool saved) {
  setState([&](AppState& s) {
    s.doc = doc;
    s.selection = model::emptySelection();
    s.past.clear();
    s.future.clear();
    s.gesture.reset();
    // An unsaved load gets an empty document as its saved value, so the loaded one does not count
    // as saved.
    s.savedDoc = saved ? doc : model::newDocument();
    s.filePath = std::move(path);
    s.fileName = std::move(name);
    s.hover.reset();
    s.ghost = nullptr;
    s.marquee.reset();
    s.placing.reset();
    s.editing.reset();
    s.badge.reset();
    s.mergeHints.clear();
  });
}

// Takes the document that was written, which may no longer be the current one if edits came in
// meanwhile.
void Store::markSaved(const DocumentPtr& doc, std::optional<std::string> path, std::string name) {
  setState([&](AppState& s) {
    s.savedDoc = doc;
    s.filePath = std::move(path);
    s.fileName = std::move(name);
  });
}

void Store::setSelection(const SelectionPtr& selection) {
  setState([&](AppState& s) { s.selection = selection; });
}

void Store::setTool(Tool tool) {
  cancelGesture();
  setState([&](AppState& s) {
    s.tool = tool;
    s.placing.reset();
    s.hover.reset();
    s.ghost = nullptr;
    s.editing.reset();
  });
}

ToastTimer Store::showToast(std::string text, Tone tone) {
  std::int64_t id = ++toastCounter_;
  setState([&](AppState& s) { s.toast = Toast{id, std::move(text), tone}; });
  return {id, tone == Tone::Error ? kToastErrorMs : kToastInfoMs};
}

// A timer for toast 1 that fires after toast 2 has replaced it finds another id and leaves toast 2
// up.
void Store::expireToast(std::int64_t id) {
  if (!state_.toast || state_.toast->id != id) return;
  setState([](AppState& s) { s.toast.reset(); });
}

void Store::setTheme(Theme theme) {
  setState([&](AppState& s) { s.theme = theme; });
}

// The view's x and y are where the document's origin lies on screen: at zoom 2 and x = 100, screen
// 140 is document 20. The zoom must not be zero.
Point Store::screenToDoc(Point p, const View& view) {
  return {(p.x - view.x) / view.zoom, (p.y - view.y) / view.zoom};
}

Point Store::docToScreen(Point p, const View& view) {
  return {p.x * view.zoom + view.x, p.y * view.zoom + view.y};
}

double Store::clampZoom(double zoom) {
  return std::min(kMaxZoom, std::max(kMinZoom, zoom));
}

// Keeps the document point under the anchor in place. Going from zoom 1 to 2 with x = 100 and the
// anchor at 300, x becomes 300 - 200 * 2 = -100, and document 200 still shows at 300. The factor
// comes from the clamped zoom, so the view does not drift at the limits.
void Store::zoomAt(Point anchor, double zoom) {
  double z = clampZoom(zoom);
  const View& v = state_.view;
  if (z == v.zoom) return;
  double f = z / v.zoom;
  View next{anchor.x - (anchor.x - v.x) * f, anchor.y - (anchor.y - v.y) * f, z};
  setState([&](AppState& s) { s.view = next; });
}

void Store::zoomBy(double factor) {
  zoomAt({state_.viewport.w / 2, state_.viewport.h / 2}, state_.view.zoom * factor);
}

void Store::panBy(double dx, double dy) {
  setState([&](AppState& s) {
    s.view.x += dx;
    s.view.y += dy;
  });
}

void Store::setViewport(Viewport viewport) {
  setState([&](AppState& s) { s.viewport = viewport; });
}

Insets Store::panelInsets(const AppState& state) {
  return {state.leftOpen ? 268.0 : 16.0, state.rightOpen ? 284.0 : 16.0, 60, 112};
}

// The centre of the area the panels leave free: 1000 wide with only the left panel open gives 268
// + 716 / 2 = 626, not 500.
Point Store::visibleCentre() const {
  Insets in = panelInsets();
  const Viewport& vp = state_.viewport;
  return screenToDoc(
      {in.left + (vp.w - in.left - in.right) / 2, in.top + (vp.h - in.top - in.bottom) / 2});
}

void Store::fitView(std::optional<Rect> bounds, double maxZoom) {
  Insets in = panelInsets();
  const Viewport& vp = state_.viewport;
  // The floor of 120 keeps the sizes positive after the 112 of margin is taken off below, however
  // small the window.
  double w = std::max(120.0, vp.w - in.left - in.right);
  double h = std::max(120.0, vp.h - in.top - in.bottom);
  Point c{in.left + w / 2, in.top + h / 2};
  View next;
  if (!bounds) {
    next = {c.x, c.y, 1};
  } else {
    // The tighter side decides: a free area of 812 by 612 and bounds of 350 by 100 allow 2 and 5,
    // so 2 is used if `maxZoom` and the clamp permit. Bounds count as at least 1 wide and high,
    // which avoids dividing by zero for a single point.
    double zoom = clampZoom(std::min(
        {maxZoom, (w - 112) / std::max(bounds->w, 1.0), (h - 112) / std::max(bounds->h, 1.0)}));
    next = {c.x - (bounds->x + bounds->w / 2) * zoom, c.y - (bounds->y + bounds->h / 2) * zoom,
            zoom};
  }
  setState([&](AppState& s) { s.view = next; });
}

}  // namespace quorix::editor
