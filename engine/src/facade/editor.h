#pragma once

// The one engine object the canvas page binds. It owns the store, the
// pointer controller, the scene cache and the label measure the page gives,
// and takes one call per user event. Calls answer nothing or a small plain
// record; afterwards the page compares revisions (of store fields and of the
// canvas layers) and fetches only what moved. Every argument and answer is a
// number, a text, a flag or a small record of those.
//
// Field revisions: `revision("doc")`, `revision("selection")`, ... (the
// names of `AppState`), or all at once in `fieldNames()` order. Layer
// revisions: `layerRevision("halos" | "hover" | "scene" | "ghost" | "marks" |
// "frame" | "movingHalos" | "moving" | "dynamic")` moves exactly when that
// layer's markup text changed. Layers showing the same text share its
// revision, so the page can hand one layer's element to another instead of
// writing the markup again.
//
// The halos of the canvas come in two layers: "halos", the selection's, and
// "hover", the hover highlight drawn over them, so that the pointer moving
// about a large selection never writes the selection's halos again.
//
// While a selection is dragged, the drawing comes in three layers (see
// live_move.h): "scene" holds what stays put, "moving" what moves, drawn
// where it was at the press, and "dynamic" what changes its look, redrawn on
// every move; the selection halos move to "movingHalos". The page shows
// "moving" and "movingHalos" shifted by `movingOffset()`, whose revision
// moves on every move while their markups stay the same. On release, on
// cancel and at every other time the three are the plain scene again:
// "scene" holds the whole drawing and the other two are empty.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_target.h"
#include "commands/engine_commands.h"
#include "commands/key_cascade.h"
#include "commands/key_names.h"
#include "documents/session_record.h"
#include "editor/app_state.h"
#include "editor/canvas.h"
#include "editor/controller.h"
#include "editor/inline_editing.h"
#include "editor/live_move.h"
#include "editor/scene_cache.h"
#include "editor/store.h"
#include "figures/export_assembly.h"

namespace quorix::panels {
struct SelectedIds;
}

namespace quorix::facade {

// The editor's core, which the facade wires together and hands out.
using editor::AppState;
using editor::ClickCounter;
using editor::Controller;
using editor::DocumentPtr;
using editor::InlineEditorRecord;
using editor::Insets;
using editor::MarkupPtr;
using editor::MoveSplit;
using editor::Point;
using editor::PointerInput;
using editor::SceneCache;
using editor::SceneMarkupPtr;
using editor::ScenePtr;
using editor::SelectionPtr;
using editor::Store;
using editor::TextBoxSize;
using editor::Theme;
using editor::ToastTimer;
using editor::View;

/// A pointer event as the page reads it.
struct PointerEvent {
  double x = 0;  // canvas pixels from the canvas's top-left corner
  double y = 0;
  int button = 0;  // 0 primary, 1 middle, 2 secondary
  bool shift = false;
  bool alt = false;
  bool pan = false;   // the keyboard's pan flag (space held) when the event came
  double timeMs = 0;  // the page's high-resolution time; read for presses only
};

/// A wheel event: `lines` when the deltas count lines, `zoomKey` when Control
/// or Command is held (a trackpad pinch arrives so).
struct WheelEvent {
  double x = 0;
  double y = 0;
  double deltaX = 0;
  double deltaY = 0;
  bool lines = false;
  bool zoomKey = false;
  bool shift = false;
};

/// The dot grid: tile size and offset, in pixels.
struct GridRecord {
  double tile = 24;
  double x = 0;
  double y = 0;
};

/// The measurement badge: its text and the top-left corner of its box.
struct BadgeRecord {
  bool shown = false;
  std::string text;
  double x = 0;
  double y = 0;
};

/// Where the pointer last was, in both spaces.
struct PointerRecord {
  bool inside = false;
  double x = 0;  // canvas pixels
  double y = 0;
  double docX = 0;  // document units
  double docY = 0;
};

/// How far the moving layers are shown from where their markup draws them,
/// in document units; (0, 0) unless a selection is being dragged.
struct MovingOffset {
  double x = 0;
  double y = 0;
  double revision = 0;
};

/// A layer's markup as a change of the markup shown before: the scene's
/// markup is three groups (bonds, atom labels, objects) of chunk groups (see
/// `SceneMarkup`), and `changes` names the chunks whose contents changed or
/// that are new, with their markup; `counts` are the chunks per group now.
struct LayerPatch {
  struct Change {
    int group = 0;
    std::size_t index = 0;
    MarkupPtr markup;
  };
  std::size_t counts[3] = {0, 0, 0};
  std::vector<Change> changes;
};

/// The current notice.
struct ToastRecord {
  bool shown = false;
  double id = 0;
  std::string text;
  std::string tone;  // "info" or "error"
};

/// A save in progress: the ticket of the held drawing, its document file
/// text, the path to write without asking ("" for none: saving as new, or
/// never saved) and the name to suggest.
/// What a copy puts on the page's clipboard: the Molfile of the copied atoms
/// (or the copied texts) and the copied fragment as JSON text.
struct ClipboardPayload {
  std::string text;
  std::string fragment;  // "" when nothing was copied
};

/// What became of a pasted text: pasted ("done"), nothing to paste
/// ("none"), a SMILES candidate or a Molfile for the library to read
/// ("smiles" or "molfile", in `text`; `ownFallback` when the editor's own
/// reading of the Molfile stands if the library fails), or a failure
/// ("error", in `error`).
struct PasteOutcome {
  std::string kind;
  std::string text;
  std::string error;
  bool ownFallback = false;
};

struct SaveRequest {
  double ticket = 0;
  std::string text;
  std::string path;
  std::string suggestedName;
};

enum class Layer { Halos, Scene, Ghost, Marks, Frame, MovingHalos, Moving, Dynamic, Hover };
inline constexpr std::size_t kLayerCount = 9;
std::string_view toText(Layer layer);
std::optional<Layer> parseLayer(std::string_view text);

class Editor : public commands::CommandTarget {
 public:
  /// An editor over one empty document; without a measure, labels are
  /// measured with the fallback width.
  explicit Editor(Theme theme = Theme::Dark, std::shared_ptr<scene::TextMeasure> measure = nullptr);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // --- Pointer, wheel and size (one call per page event) ------------------------

  /// A press. Answers whether the page captures the pointer (false when the
  /// press only closed the inline editor).
  bool pointerDown(const PointerEvent& event);
  void pointerMove(const PointerEvent& event);
  void pointerUp(const PointerEvent& event);
  /// The system took the pointer: the gesture is cancelled, never completed.
  void pointerCancel(const PointerEvent& event);
  void pointerLeave();
  void wheel(const WheelEvent& event);
  /// A pinch began: the zoom at its start is kept.
  void pinchStart();
  /// The pinch changed: zoom = the start zoom times `scale`, about (x, y).
  void pinchChange(double x, double y, double scale);
  /// The canvas was measured; the first positive width fits the drawing at
  /// zoom 1.25 at most.
  void resize(double width, double height);
  /// The pan key went down or up (only the cursor reads it).
  void setSpaceHeld(bool held) override;

  // --- Commands --------------------------------------------------------------------

  /// Switches tool ("select", "hand", "bond", ...); false for an unknown name.
  bool setTool(std::string_view tool);
  /// Merges tool options given as a JSON object with the fields of
  /// `optionsJson`; answers "" or the reason the patch was refused (then
  /// nothing changes).
  std::string setOptions(std::string_view patchJson);
  /// The tool options as a JSON object.
  std::string optionsJson() const;
  /// "dark" or "light"; false for another text.
  bool setTheme(std::string_view theme);
  void undo();
  void redo();
  /// Escape: cancels a gesture; answers whether there was one to cancel.
  bool cancel();
  /// An update is about to be installed: the gesture is cancelled, the inline
  /// editor closed without applying it, placing ends and the insert palette
  /// and the shortcuts sheet close, so that nothing waits on the user.
  void clearForInstall();
  /// Moves the selection by (dx, dy) document units, one undo entry.
  void nudgeSelection(double dx, double dy);
  /// Deletes the selection, or with nothing selected the hovered item.
  void deleteSelectionOrHover();
  /// Forgets the preview (after a keyboard edit of the hovered atom).
  void clearGhost();
  /// Zooms about the centre of the canvas.
  void zoomBy(double factor);
  /// Fits the whole drawing into the free canvas area, at `maxZoom` at most.
  void fitDrawing(double maxZoom = 1.6) override;
  /// Shows a notice (tone "error", anything else "info"); the page starts a
  /// timer of the answered `ms` and then calls `expireToast` with the id.
  ToastTimer showToast(std::string text, std::string_view tone);
  /// A notice's timer fired: clears the notice only when it is still that one.
  void expireToast(double id);

  // --- Documents ---------------------------------------------------------------------

  /// Opens a document file text ("" path: none); answers "" or the reason it
  /// was refused. `saved` false makes the drawing count as changed.
  std::string loadDocumentText(std::string_view text, std::string_view path, std::string_view name,
                               bool saved = true);
  /// The document file text of the drawing.
  std::string documentText() const;
  /// The drawing has changes that were not saved.
  bool isDirty() const;
  /// Unsaved changes in a drawing that is not empty.
  bool isEdited() const;
  /// The window title: the file name, and " — Edited" while edited.
  std::string windowTitle() const;

  // --- Inline editing of atom labels and text boxes ---------------------------------
  // The page's editors write every keystroke with `setEditBuffer`, commit on
  // Enter and on losing the focus, and cancel on Escape. Whatever reads the
  // drawing as the user sees it (save, export, copy, close) reads
  // `settledDocumentText`, so that an open edit is never lost.

  /// Opens the label editor of the atom (nothing for a missing atom).
  void editAtomLabel(std::string id);
  /// Opens the text editor of a text object.
  void editTextObject(std::string id);
  /// The live text of the open editor.
  void setEditBuffer(std::string text);
  /// Applies and closes the open editor with the live text; `commitEditingText`
  /// with the given text. Nothing when no editor is open.
  void commitEditing();
  void commitEditingText(std::string text);
  /// Closes the open editor without applying it (a new text box goes again).
  void cancelEditing();
  /// The one way to finish an open inline edit: commits it with the live
  /// text; nothing when none is open.
  void finishEditing();
  /// `finishEditing`, then the document file text of the drawing.
  std::string settledDocumentText();
  /// The document file text with an open edit applied as it stands (a blank
  /// new text box left out); the editor stays open and nothing changes.
  std::string documentTextAsShown() const;
  /// Where and how the page draws the open editor.
  InlineEditorRecord inlineEditor() const;
  /// The text editor's size for a value ({0, 0} when none is open).
  TextBoxSize inlineTextSize(std::string_view value) const;

  // --- What the canvas shows -----------------------------------------------------------

  /// A field's revision (-1 for an unknown name); moves when its value changes.
  double revision(std::string_view field) const;
  /// Every field's revision, in `fieldNames()` order.
  std::vector<double> revisions() const;
  static std::vector<std::string> fieldNames();

  /// A layer's revision (-1 for an unknown name); moves when its markup changes.
  double layerRevision(std::string_view layer);
  /// The layer's markup ("" for an unknown name).
  std::string layerMarkup(std::string_view layer);
  /// The layer's markup as a change of the one it showed at `fromRevision`,
  /// when that was the markup just before and the change is small; nothing
  /// otherwise (the page then inserts the whole markup). Only the scene
  /// layer, outside a drag shown in parts, answers changes.
  std::optional<LayerPatch> layerPatch(std::string_view layer, double fromRevision);
  /// The shift of the moving layers, with its revision.
  MovingOffset movingOffset();

  View view() const { return store_.state().view; }
  GridRecord grid() const;
  std::string cursor() const;
  BadgeRecord badge() const;
  bool showEmptyHint() const;
  std::string tool() const;
  std::string theme() const;
  PointerRecord lastPointer() const;
  ToastRecord toast() const;
  /// Screen insets covered by the panels (the root's layout and the fits use them).
  Insets panelInsets() const { return store_.panelInsets(); }
  /// True while a pointer gesture is open.
  bool isGestureActive() const { return controller_.isGestureActive(); }

  // --- Text widths ------------------------------------------------------------------------

  /// Replaces the label measure (every scene is rebuilt with it on demand).
  void setMeasure(std::shared_ptr<scene::TextMeasure> measure);
  /// The measure now answers other widths (a font finished loading).
  void measureChanged();

  // --- Command table, keyboard and tool dock ----------------------------------------------

  /// How the user's keyboard names keys (the Mac's glyphs until told otherwise):
  /// the command table, the palette, the dock and `keyText` name them so.
  void setKeyboard(commands::Keyboard keyboard);
  commands::Keyboard keyboard() const { return keyboard_; }
  /// Where the page runs (the desktop window until told otherwise): in a
  /// browser the hints of keys the browser keeps for itself are not shown.
  void setHost(commands::Host host);
  /// A text written with the Mac's key glyphs, as the keyboard names the keys.
  std::string keyText(std::string_view macText) const;
  /// The command registry as a JSON array of {"id", "title", "group", "keys",
  /// "keywords"}, in registry order.
  std::string commandTable() const;
  /// The identifiers of the commands the engine runs itself, as a JSON array.
  std::string engineCommands() const;
  /// Runs one of the engine's commands; answers "" when it ran, else the
  /// failure's message ("Unknown command." for any other id).
  std::string runCommand(std::string_view id);
  /// The identifiers (a JSON array) of the commands the page can run; keys of
  /// other commands are left to the page and the menu bar.
  void setRegisteredCommands(std::string_view idsJson);
  /// One key-down through the key cascade: the engine's own effects are
  /// applied; a command for the page's runner is answered.
  commands::KeyOutcome keyDown(const commands::KeyInput& input);
  void keyUp(const commands::KeyInput& input);
  /// The window lost the focus: the pan key is let go.
  void windowBlur();
  /// True while the space bar is held: presses pan.
  bool panKey() const { return spaceHeld_; }
  /// The tool dock's view model (see panels/dock.h).
  std::string dockJson();
  /// The periodic-table picker's 118 cells (see panels/periodic_table.h).
  std::string periodicTable() const;

  // --- Files and sessions ----------------------------------------------------------------------
  // New, open and save replace or store the whole drawing; the session record
  // keeps it in the page's storage. The page shows the dialogs, reads and
  // writes the files and the storage; what the drawing becomes is decided here.

  /// A new empty drawing in the current drawing's style, named "Untitled" and
  /// saved; zoom 1 with the origin at the centre of the free area; the bond tool.
  void newDocument();
  /// The drawing's file name as the user sees it (no extension).
  std::string fileName() const { return state().fileName; }
  /// The file the drawing is attached to; "" for none.
  std::string filePath() const { return state().filePath.value_or(""); }
  /// Opens a file as its name and text say (a document file, a figure that
  /// carries a document, a Molfile); answers "" or the reason it cannot be
  /// opened, and then nothing has changed. A document file stays attached to
  /// `path`; anything else opens detached. Either way the drawing is named
  /// after the file, counts as saved, is fitted into view and the select tool
  /// is chosen. `picture`: the shell already took the document out of a figure
  /// (`text` is that document, empty for none).
  std::string openFile(std::string_view name, std::string_view text, std::string_view path,
                       bool picture);
  /// Starts a save: finishes an open inline edit and holds the drawing as it
  /// is now under the answered ticket, until `finishSave` or `dropSave`.
  SaveRequest beginSave(bool asNew);
  /// The held drawing was written to `path` ("" when the page could only
  /// download it) under the file name `name`: it becomes the saved value,
  /// named after the file. Edits made meanwhile keep their unsaved mark.
  void finishSave(double ticket, std::string_view path, std::string_view name);
  /// Forgets a held drawing that was not written.
  void dropSave(double ticket);
  /// The session record (compact JSON) of the drawing as the user sees it, an
  /// open inline edit applied as it stands, written at time `at` (ms since
  /// 1970). While a pointer gesture is open: "" unless `duringGesture`, then
  /// with the drawing from before the gesture.
  std::string sessionRecord(double at, bool duringGesture) const;
  /// `sessionRecord` (outside a gesture) in pieces, so that saving a large
  /// drawing never holds the page up: begins the record of the drawing as it
  /// is now (false, and nothing to write, while a pointer gesture is open) ...
  bool beginSessionRecord(double at);
  /// ... and answers its next piece, of at most `records` atoms, bonds and
  /// objects; "" once it was all answered (or when none was begun). Beginning
  /// again drops what was left of the previous one.
  std::string sessionRecordPiece(double records);
  /// At start: loads a stored session record; answers true when it held a
  /// drawing or a file. A text that is not a record changes nothing.
  bool restoreSession(std::string_view text);
  /// A session handed over by an update: applied only when it is not older
  /// than the one restored at start and the drawing is still the one the
  /// start left. Answers whether it was applied.
  bool restoreHandoffSession(std::string_view text);

  // --- Inspector and left panel ---------------------------------------------------------------
  // View models as JSON (see panels/inspector.h and panels/layers.h), rebuilt
  // only when what they show changed; the edits commit one undo entry each.

  /// The inspector's sections for the document, the selection and the theme.
  std::string inspectorJson();
  /// Applies one inspector edit record; answers "" or why it was refused. A
  /// drawing-style edit that names the bond length fits the view afterwards.
  std::string inspectorEdit(std::string_view recordJson);
  /// The molecular properties as the inspector's rows.
  static std::string propertyRowsJson(std::string_view summaryJson);
  /// The layer entries of the document (rebuilt per document value).
  std::string layersJson() const;
  /// Which entries show as selected, one flag per entry.
  std::string layerStatesJson() const;
  /// The number of layer entries, and the entries first .. first + count - 1
  /// with their states (the rows a scrolled list shows).
  double layerCount() const;
  std::string layerRowsJson(double first, double count) const;
  /// A click on a layer row: the select tool (a plain change: placing and
  /// the preview end), then the row's selection, or with `shift` the union
  /// with the current one. False for an unknown key.
  bool layerClick(std::string_view key, bool shift);
  /// A double click: the row's selection, then the view zoomed to it.
  bool layerOpen(std::string_view key);
  /// Whether the left panel and the inspector are open, and the left panel's tab.
  bool leftOpen() const { return state().leftOpen; }
  bool rightOpen() const { return state().rightOpen; }
  std::string leftTab() const { return state().leftTab; }
  /// Shows "layers" or "library" in the left panel; false for another name.
  bool setLeftTab(std::string_view tab);
  // --- Export, copy and paste ------------------------------------------------------------------
  // Figures, Molfiles and the clipboard's payloads are made here from the
  // drawing as the user sees it (an open inline edit is finished first); the
  // page only moves them to files, the clipboard or the desktop shell. The
  // scope is the selection, or the whole drawing when nothing is selected.

  /// The export bundle of the scope as JSON {svg, width, height, figure,
  /// document} ("figure" the figure record as an object, or null unless
  /// `figure`); "" when nothing would be drawn.
  std::string exportBundle(bool white, std::string_view title, bool figure);
  /// {svg, width, height} of the scope's export picture on a clear
  /// background; "" when nothing would be drawn.
  std::string exportPreview();
  /// True when the drawing has no atoms and no objects.
  bool isDocumentEmpty() const;
  /// True when something is selected.
  bool hasSelection() const;
  /// True when the scope holds atoms (the selected ones and the ends of
  /// selected bonds; every atom when nothing is selected).
  bool scopeHasAtoms() const;
  /// The labels of the scope's atoms that cannot be read as groups, as a
  /// JSON list of texts.
  std::string unreadLabels() const;
  /// The clipboard payload of the selection {text, fragment (JSON text)},
  /// remembered as the last copied one; nothing selected: {text "", fragment ""}.
  ClipboardPayload copySelection();
  /// What a pasted text is, by the first rule that applies: a figure's
  /// embedded document, the page clipboard's fragment, the last copied
  /// payload, a Molfile (left to the page when the library reads it, as it
  /// does when the file is opened), a SMILES candidate (left to the page) or
  /// a text box.
  PasteOutcome pasteText(std::string_view text, std::string_view fragmentJson);
  /// Pastes a V2000 Molfile as the editor's own reader reads it; answers ""
  /// or the reader's reason.
  std::string pasteMolfile(std::string_view text);
  /// Pastes a document file text as a fragment at the paste point; false when
  /// it is not a document or holds nothing.
  bool pasteDocumentText(std::string_view text);
  /// Pastes a fragment (scaled to the drawing's bond length) at the paste
  /// point, selected, with the select tool.
  void pasteFragment(const model::FragmentPtr& fragment);
  /// Adds a pasted text as a text box at the paste point (lines ending in LF,
  /// at most 5,000 UTF-16 units, never half a surrogate pair).
  void pasteTextBox(std::string_view text);
  /// Inserts a copy of the selection beside it and selects the copy.
  void duplicateSelection();
  /// The pixel size of a PNG of the scope's picture at `scale` ({width,
  /// height, factor, lowered}); the picture's own size comes from the preview.
  static figures::RasterSize rasterSize(double width, double height, double scale);

  // --- Engine-side access (other engine parts and tests) -------------------------------------

  Store& store() override { return store_; }
  const Store& store() const { return store_; }
  const AppState& state() const override { return store_.state(); }
  Controller& controller() override { return controller_; }
  const SceneCache& scenes() const { return scenes_; }
  ScenePtr currentScene() const override;
  /// The layer's revision and markup (the markup stays valid until the next call).
  double layerRevision(Layer layer);
  const std::string& layerMarkup(Layer layer);
  /// The split of the drawing while a selection is dragged and shown in
  /// parts; null otherwise.
  const MoveSplit* moveSplit();

 private:
  struct LayerCache {
    std::vector<std::uint64_t> key;
    MarkupPtr markup;  // null until first built
    double revision = 0;
    MarkupPtr previous;  // the markup before, which another layer may take over
    double previousRevision = 0;
  };
  // A drag shown in parts: the split made at its first move, and the
  // dynamic part of the document last shown.
  struct LiveMove {
    std::uint64_t id = 0;
    model::DocumentPtr base;
    SelectionPtr selection;
    bool dark = true;
    std::uint64_t generation = 0;
    std::optional<MoveSplit> split;
    MarkupPtr still, moving, halos;
    model::DocumentPtr doc;
    bool covers = false;
    std::optional<MoveSplit::Dynamic> dynamic;
  };

  // The selection's halos, kept for one document and selection: the halos
  // layer adds the hover to them, and a drag shows them moving.
  MarkupPtr selectionHalos(const DocumentPtr& doc, const SelectionPtr& selection);
  PointerInput input(const PointerEvent& event, int clicks) const;
  void note(const PointerInput& input);
  // After a change of the view (or the canvas size), the hover and preview
  // follow the drawing under the still pointer, unless a gesture is open.
  void followView();
  LiveMove* liveMove();
  const MoveSplit::Dynamic& dynamicPart(LiveMove& live);
  std::vector<std::uint64_t> layerKey(Layer layer);
  void refresh(Layer layer);
  MarkupPtr buildLayer(Layer layer);
  double revisionOf(const MarkupPtr& markup);
  // Loads a read session record; answers whether it held a drawing or a file.
  bool applySession(documents::SessionRead read);
  // The record of the drawing as shown; none during a pointer gesture unless asked.
  std::optional<documents::SessionRecord> sessionSnapshot(double at, bool duringGesture) const;

  Store store_;
  SceneCache scenes_;
  Controller controller_;
  ClickCounter clicks_;
  bool grabbing_ = false;
  bool spaceHeld_ = false;
  bool fitted_ = false;
  double pinchZoom_ = 1;
  LayerCache layers_[kLayerCount];
  // The chunks of the scene layer's latest markups, newest last.
  std::vector<SceneMarkupPtr> sceneMarkups_;
  double layerCounter_ = 0;
  std::optional<LiveMove> live_;
  struct SelectionHalos {
    DocumentPtr doc;
    SelectionPtr selection;
    MarkupPtr markup;
  } selectionHalos_;
  std::uint64_t liveCounter_ = 0;
  Point offset_;
  double offsetRevision_ = 0;

  // The last payload this page put on the clipboard.
  std::optional<std::pair<std::string, model::FragmentPtr>> lastCopied_;
  // Where pasted things go.
  model::Point pastePoint() const;
  std::optional<model::Selection> exportSelection() const;

  // Command table, keyboard and tool dock.
  commands::CommandRuns commandRuns_;
  commands::Keyboard keyboard_ = commands::Keyboard::Mac;
  commands::Host host_ = commands::Host::Desktop;
  std::string dock_;
  std::array<std::uint64_t, 3> dockKey_{};
  std::string inspector_;
  std::array<std::uint64_t, 3> inspectorKey_{};
  model::DocumentPtr inspectorDoc_;  // the document `inspector_` shows
  mutable std::shared_ptr<const panels::SelectedIds> layerSelection_;  // of the selection shown

  // Files and sessions: drawings held by saves in progress, and the session
  // restored at start (its time and the drawing it left).
  std::map<double, DocumentPtr> saves_;
  double saveCounter_ = 0;
  double restoredAt_ = 0;
  DocumentPtr restoredDoc_;
  std::optional<documents::SessionRecordWriter> sessionWriter_;

  // The last pointer event's input, and the view and viewport revisions the
  // hover was last computed under.
  PointerInput lastInput_;
  std::uint64_t seenView_ = 0;
  std::uint64_t seenViewport_ = 0;
};

}  // namespace quorix::facade
