#pragma once

// The editor store: one `AppState`, changed only through the operations
// below. Every edit of the document is a `commit` (one undo entry) or a
// gesture (begin, live updates, end: one undo entry). The store decides
// nothing about chemistry or geometry; it keeps document values made by the
// pure edits and compares them by identity.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "editor/app_state.h"

namespace quorix::editor {

inline constexpr std::size_t kHistoryLimit = 300;
inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 12;
inline constexpr double kToastInfoMs = 2600;
inline constexpr double kToastErrorMs = 5200;

/// Screen insets covered by the panels, in pixels.
struct Insets {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

/// A notice that was shown: the page starts a timer of `ms` and then calls
/// `expireToast(id)`.
struct ToastTimer {
  std::int64_t id = 0;
  double ms = 0;
};

class Store {
 public:
  /// Re-anchors attached annotations before a document is stored by `commit`
  /// or `updateGesture`; answers its argument when nothing moves.
  using Normalizer = std::function<DocumentPtr(const DocumentPtr&)>;

  /// A store with one empty document as both the drawing and the saved value.
  explicit Store(Theme theme = Theme::Dark);

  const AppState& state() const { return state_; }

  /// The revision of one field: it changes exactly when the field's value
  /// changes. Revisions only grow.
  std::uint64_t revision(Field field) const { return revisions_[static_cast<std::size_t>(field)]; }
  const std::array<std::uint64_t, kFieldCount>& revisions() const { return revisions_; }

  /// Applies `change` to a copy of the state and stores it; fields whose value
  /// changed get a new revision; every subscriber is told, changed or not.
  template <class Change>
  void setState(Change&& change) {
    AppState next = state_;
    change(next);
    store(std::move(next));
  }

  /// Registers a listener; answers its key for `unsubscribe`.
  int subscribe(std::function<void()> listener);
  void unsubscribe(int key);

  /// Counts changes of the document, and closings of the gesture, that did
  /// not come from `updateGesture`. A pointer gesture that began under another
  /// count has been overtaken (by a commit, an undo, a load, a tool switch) and
  /// must not write its stale base back over the document.
  std::uint64_t documentEpoch() const { return documentEpoch_; }

  void setNormalizer(Normalizer normalizer) { normalizer_ = std::move(normalizer); }
  DocumentPtr normalizeOnCommit(const DocumentPtr& doc) const;

  /// Commits the open inline edit as its editor would (set by the owner of
  /// the editors).
  using EditFinisher = std::function<void()>;
  void setEditFinisher(EditFinisher finisher) { finisher_ = std::move(finisher); }
  /// The one way to finish any open inline edit: whatever reads the drawing
  /// as the user sees it (save, export, copy, close) calls it first, so that
  /// text typed into an editor, a new text box above all, is never lost.
  /// Nothing when no editor is open.
  void finishEditing();

  // --- Edits and history ---------------------------------------------------

  /// One undoable edit; committing the current document only stores a given
  /// selection (unpruned) and makes no entry.
  void commit(const DocumentPtr& doc, std::optional<SelectionPtr> selection = std::nullopt);
  /// Opens a gesture (snapshot of document and selection) unless one is open.
  void beginGesture();
  /// A live change inside a gesture (opens one first when needed).
  void updateGesture(const DocumentPtr& doc, std::optional<SelectionPtr> selection = std::nullopt);
  /// Closes the gesture: one undo entry when the document changed.
  void endGesture(std::optional<SelectionPtr> selection = std::nullopt);
  /// Restores the snapshot and clears the transient previews.
  void cancelGesture();
  void undo();
  void redo();
  bool canUndo() const { return !state_.past.empty(); }
  bool canRedo() const { return !state_.future.empty(); }

  /// Replaces the drawing and clears both stacks; with `saved` false the
  /// drawing counts as changed.
  void loadDocument(const DocumentPtr& doc, std::optional<std::string> path, std::string name,
                    bool saved = true);
  /// Records the value that was written, its path and name.
  void markSaved(const DocumentPtr& doc, std::optional<std::string> path, std::string name);
  bool isDirty() const { return isDirty(state_); }
  static bool isDirty(const AppState& state) { return state.doc != state.savedDoc; }

  // --- Selection, tools, notices, theme ------------------------------------

  void setSelection(const SelectionPtr& selection);
  /// Cancels a gesture and switches tool; closes the inline editor unapplied.
  void setTool(Tool tool);
  /// Replaces the option fields that `patch` changes; clears the preview.
  template <class Patch>
  void setOptions(Patch&& patch) {
    setState([&](AppState& s) {
      patch(s.options);
      s.ghost = nullptr;
    });
  }
  ToastTimer showToast(std::string text, Tone tone = Tone::Info);
  /// A notice timer fired: clears the notice only when it is still that one.
  void expireToast(std::int64_t id);
  void setTheme(Theme theme);

  // --- View ----------------------------------------------------------------

  Point screenToDoc(Point p) const { return screenToDoc(p, state_.view); }
  Point docToScreen(Point p) const { return docToScreen(p, state_.view); }
  static Point screenToDoc(Point p, const View& view);
  static Point docToScreen(Point p, const View& view);
  static double clampZoom(double zoom);
  /// Zooms keeping the document point under `anchor` (screen) in place.
  void zoomAt(Point anchor, double zoom);
  /// Zooms about the centre of the whole canvas.
  void zoomBy(double factor);
  void panBy(double dx, double dy);
  void setViewport(Viewport viewport);
  Insets panelInsets() const { return panelInsets(state_); }
  static Insets panelInsets(const AppState& state);
  /// The document point at the centre of the free canvas area.
  Point visibleCentre() const;
  /// Fits bounds (nothing: an empty drawing) into the free canvas area.
  void fitView(std::optional<Rect> bounds, double maxZoom = 1.6);

 private:
  void store(AppState next, bool gestureUpdate = false);
  // One step of undo (past to future) or redo (future to past).
  void step(std::vector<HistoryEntry> AppState::*from, std::vector<HistoryEntry> AppState::*to);
  void retire(const HistoryEntry& entry) const;
  std::vector<HistoryEntry> pushed(const std::vector<HistoryEntry>& stack,
                                   HistoryEntry entry) const;

  AppState state_;
  std::array<std::uint64_t, kFieldCount> revisions_{};
  std::uint64_t revisionCounter_ = 0;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
  Normalizer normalizer_;
  EditFinisher finisher_;
  std::int64_t toastCounter_ = 0;
  std::uint64_t documentEpoch_ = 0;
};

}  // namespace quorix::editor
