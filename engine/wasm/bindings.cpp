// The only code that knows Emscripten: the page's view of the engine.
//
// The page gets one `Editor` per canvas and makes one call per user event;
// every answer is a number, a flag, a text or a small plain record, so the
// page never holds an engine object other than the editor itself, which it
// deletes when the canvas goes away.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "editor/editor.h"
#include "engine_info.h"
#include "scene/text_measure.h"

namespace {

using emscripten::val;
using quorix::editor::Editor;

std::string engineVersion() {
  return quorix::engineVersion();
}

// A notice's timer as the page reads it (its id as a double).
struct TimerRecord {
  double id = 0;
  double ms = 0;
};

// Widths come from the page's canvas (`source(text, font)` answers the width
// at 100 px); a source that answers no usable number falls back to the
// engine's own width. The source must not throw: the page catches inside it.
std::shared_ptr<quorix::scene::TextMeasure> pageMeasure(val source) {
  if (source.isUndefined() || source.isNull()) return nullptr;
  return std::make_shared<quorix::scene::CachedTextMeasure>([source](std::string_view text,
                                                                     bool bold, bool italic) {
    double width = source(std::string(text), quorix::scene::measureFont(bold, italic)).as<double>();
    if (std::isfinite(width) && width >= 0) return width;
    return quorix::scene::fallbackWidthAt100(text);
  });
}

quorix::editor::Theme themeOf(const std::string& theme) {
  return quorix::editor::parseTheme(theme).value_or(quorix::editor::Theme::Dark);
}

class EditorBinding {
 public:
  EditorBinding(const std::string& theme, val measureSource)
      : editor_(themeOf(theme), pageMeasure(std::move(measureSource))) {}

  bool pointerDown(const quorix::editor::PointerEvent& e) { return editor_.pointerDown(e); }
  void pointerMove(const quorix::editor::PointerEvent& e) { editor_.pointerMove(e); }
  void pointerUp(const quorix::editor::PointerEvent& e) { editor_.pointerUp(e); }
  void pointerCancel(const quorix::editor::PointerEvent& e) { editor_.pointerCancel(e); }
  void pointerLeave() { editor_.pointerLeave(); }
  void wheel(const quorix::editor::WheelEvent& e) { editor_.wheel(e); }
  void pinchStart() { editor_.pinchStart(); }
  void pinchChange(double x, double y, double scale) { editor_.pinchChange(x, y, scale); }
  void resize(double width, double height) { editor_.resize(width, height); }
  void setSpaceHeld(bool held) { editor_.setSpaceHeld(held); }

  bool setTool(const std::string& tool) { return editor_.setTool(tool); }
  std::string setOptions(const std::string& patch) { return editor_.setOptions(patch); }
  std::string optionsJson() const { return editor_.optionsJson(); }
  bool setTheme(const std::string& theme) { return editor_.setTheme(theme); }
  void undo() { editor_.undo(); }
  void redo() { editor_.redo(); }
  bool cancel() { return editor_.cancel(); }
  void nudgeSelection(double dx, double dy) { editor_.nudgeSelection(dx, dy); }
  void deleteSelectionOrHover() { editor_.deleteSelectionOrHover(); }
  void clearGhost() { editor_.clearGhost(); }
  void zoomBy(double factor) { editor_.zoomBy(factor); }
  void fitDrawing(double maxZoom) { editor_.fitDrawing(maxZoom); }
  TimerRecord showToast(const std::string& text, const std::string& tone) {
    quorix::editor::ToastTimer timer = editor_.showToast(text, tone);
    return {static_cast<double>(timer.id), timer.ms};
  }
  void expireToast(double id) { editor_.expireToast(id); }

  std::string loadDocumentText(const std::string& text, const std::string& path,
                               const std::string& name, bool saved) {
    return editor_.loadDocumentText(text, path, name, saved);
  }
  std::string documentText() const { return editor_.documentText(); }
  bool isDirty() const { return editor_.isDirty(); }
  bool isEdited() const { return editor_.isEdited(); }
  std::string windowTitle() const { return editor_.windowTitle(); }

  // A view of the revisions in the module's memory: the page copies it at once
  // (the view dies when the memory grows).
  val revisions() {
    revisions_ = editor_.revisions();
    return val(emscripten::typed_memory_view(revisions_.size(), revisions_.data()));
  }
  static val fieldNames() {
    val out = val::array();
    for (const std::string& name : Editor::fieldNames()) out.call<void>("push", name);
    return out;
  }
  double layerRevision(const std::string& layer) {
    return editor_.layerRevision(std::string_view(layer));
  }
  std::string layerMarkup(const std::string& layer) {
    return editor_.layerMarkup(std::string_view(layer));
  }
  // {counts: [bonds, labels, objects], changes: [[group, index, markup], ...]}, or undefined.
  val layerPatch(const std::string& layer, double fromRevision) {
    std::optional<quorix::editor::LayerPatch> patch =
        editor_.layerPatch(std::string_view(layer), fromRevision);
    if (!patch) return val::undefined();
    val counts = val::array();
    for (std::size_t count : patch->counts) counts.call<void>("push", static_cast<double>(count));
    val changes = val::array();
    for (const auto& change : patch->changes) {
      val entry = val::array();
      entry.call<void>("push", change.group);
      entry.call<void>("push", static_cast<double>(change.index));
      entry.call<void>("push", *change.markup);
      changes.call<void>("push", entry);
    }
    val out = val::object();
    out.set("counts", counts);
    out.set("changes", changes);
    return out;
  }
  quorix::editor::MovingOffset movingOffset() { return editor_.movingOffset(); }

  quorix::editor::View view() const { return editor_.view(); }
  quorix::editor::GridRecord grid() const { return editor_.grid(); }
  std::string cursor() const { return editor_.cursor(); }
  quorix::editor::BadgeRecord badge() const { return editor_.badge(); }
  bool showEmptyHint() const { return editor_.showEmptyHint(); }
  std::string tool() const { return editor_.tool(); }
  std::string theme() const { return editor_.theme(); }
  quorix::editor::PointerRecord lastPointer() const { return editor_.lastPointer(); }
  bool isGestureActive() const { return editor_.isGestureActive(); }
  quorix::editor::Insets panelInsets() const { return editor_.panelInsets(); }
  quorix::editor::ToastRecord toast() const { return editor_.toast(); }
  void measureChanged() { editor_.measureChanged(); }

  // Command table, keyboard and tool dock.
  std::string commandTable() const { return editor_.commandTable(); }
  std::string engineCommands() const { return editor_.engineCommands(); }
  std::string runCommand(const std::string& id) { return editor_.runCommand(id); }
  void setRegisteredCommands(const std::string& ids) { editor_.setRegisteredCommands(ids); }
  quorix::commands::KeyOutcome keyDown(const quorix::commands::KeyInput& input) {
    return editor_.keyDown(input);
  }
  void keyUp(const quorix::commands::KeyInput& input) { editor_.keyUp(input); }
  void windowBlur() { editor_.windowBlur(); }
  bool panKey() const { return editor_.panKey(); }
  std::string dockJson() { return editor_.dockJson(); }
  std::string periodicTable() const { return editor_.periodicTable(); }

  // --- Inline editing of atom labels and text boxes ---
  void editAtomLabel(const std::string& id) { editor_.editAtomLabel(id); }
  void editTextObject(const std::string& id) { editor_.editTextObject(id); }
  void setEditBuffer(const std::string& text) { editor_.setEditBuffer(text); }
  void commitEditing() { editor_.commitEditing(); }
  void commitEditingText(const std::string& text) { editor_.commitEditingText(text); }
  void cancelEditing() { editor_.cancelEditing(); }
  void finishEditing() { editor_.finishEditing(); }
  std::string settledDocumentText() { return editor_.settledDocumentText(); }
  std::string documentTextAsShown() const { return editor_.documentTextAsShown(); }
  quorix::editor::InlineEditorRecord inlineEditor() const { return editor_.inlineEditor(); }
  quorix::editor::TextBoxSize inlineTextSize(const std::string& value) const {
    return editor_.inlineTextSize(value);
  }

  // --- Files and sessions ---
  void newDocument() { editor_.newDocument(); }
  std::string fileName() const { return editor_.fileName(); }
  std::string openFile(const std::string& name, const std::string& text, const std::string& path,
                       bool picture) {
    return editor_.openFile(name, text, path, picture);
  }
  quorix::editor::SaveRequest beginSave(bool asNew) { return editor_.beginSave(asNew); }
  void finishSave(double ticket, const std::string& path, const std::string& name) {
    editor_.finishSave(ticket, path, name);
  }
  void dropSave(double ticket) { editor_.dropSave(ticket); }
  std::string sessionRecord(double at, bool duringGesture) const {
    return editor_.sessionRecord(at, duringGesture);
  }
  bool beginSessionRecord(double at) { return editor_.beginSessionRecord(at); }
  std::string sessionRecordPiece(double records) { return editor_.sessionRecordPiece(records); }
  bool restoreSession(const std::string& text) { return editor_.restoreSession(text); }
  bool restoreHandoffSession(const std::string& text) {
    return editor_.restoreHandoffSession(text);
  }

 private:
  Editor editor_;
  std::vector<double> revisions_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(quorix_engine) {
  using namespace emscripten;
  using namespace quorix::editor;

  function("engineVersion", &engineVersion);
  function("numberToText", &quorix::base::numberToText);

  value_object<PointerEvent>("PointerEvent")
      .field("x", &PointerEvent::x)
      .field("y", &PointerEvent::y)
      .field("button", &PointerEvent::button)
      .field("shift", &PointerEvent::shift)
      .field("alt", &PointerEvent::alt)
      .field("pan", &PointerEvent::pan)
      .field("timeMs", &PointerEvent::timeMs);
  value_object<WheelEvent>("WheelEvent")
      .field("x", &WheelEvent::x)
      .field("y", &WheelEvent::y)
      .field("deltaX", &WheelEvent::deltaX)
      .field("deltaY", &WheelEvent::deltaY)
      .field("lines", &WheelEvent::lines)
      .field("zoomKey", &WheelEvent::zoomKey)
      .field("shift", &WheelEvent::shift);
  value_object<View>("View").field("x", &View::x).field("y", &View::y).field("zoom", &View::zoom);
  value_object<GridRecord>("GridRecord")
      .field("tile", &GridRecord::tile)
      .field("x", &GridRecord::x)
      .field("y", &GridRecord::y);
  value_object<BadgeRecord>("BadgeRecord")
      .field("shown", &BadgeRecord::shown)
      .field("text", &BadgeRecord::text)
      .field("x", &BadgeRecord::x)
      .field("y", &BadgeRecord::y);
  value_object<PointerRecord>("PointerRecord")
      .field("inside", &PointerRecord::inside)
      .field("x", &PointerRecord::x)
      .field("y", &PointerRecord::y)
      .field("docX", &PointerRecord::docX)
      .field("docY", &PointerRecord::docY);
  value_object<Insets>("Insets")
      .field("left", &Insets::left)
      .field("right", &Insets::right)
      .field("top", &Insets::top)
      .field("bottom", &Insets::bottom);
  value_object<MovingOffset>("MovingOffset")
      .field("x", &MovingOffset::x)
      .field("y", &MovingOffset::y)
      .field("revision", &MovingOffset::revision);
  value_object<ToastRecord>("ToastRecord")
      .field("shown", &ToastRecord::shown)
      .field("id", &ToastRecord::id)
      .field("text", &ToastRecord::text)
      .field("tone", &ToastRecord::tone);
  value_object<TimerRecord>("TimerRecord")
      .field("id", &TimerRecord::id)
      .field("ms", &TimerRecord::ms);
  value_object<quorix::commands::KeyInput>("KeyInput")
      .field("code", &quorix::commands::KeyInput::code)
      .field("key", &quorix::commands::KeyInput::key)
      .field("meta", &quorix::commands::KeyInput::meta)
      .field("ctrl", &quorix::commands::KeyInput::ctrl)
      .field("alt", &quorix::commands::KeyInput::alt)
      .field("shift", &quorix::commands::KeyInput::shift)
      .field("repeat", &quorix::commands::KeyInput::repeat)
      .field("textEntry", &quorix::commands::KeyInput::textEntry)
      .field("updateSheetOpen", &quorix::commands::KeyInput::updateSheetOpen)
      .field("nativeClipboard", &quorix::commands::KeyInput::nativeClipboard);
  value_object<quorix::commands::KeyOutcome>("KeyOutcome")
      .field("consume", &quorix::commands::KeyOutcome::consume)
      .field("command", &quorix::commands::KeyOutcome::command)
      .field("noteKeyboard", &quorix::commands::KeyOutcome::noteKeyboard)
      .field("clipboard", &quorix::commands::KeyOutcome::clipboard);

  // Inline editing of atom labels and text boxes.
  value_object<InlineEditorRecord>("InlineEditorRecord")
      .field("kind", &InlineEditorRecord::kind)
      .field("id", &InlineEditorRecord::id)
      .field("initial", &InlineEditorRecord::initial)
      .field("x", &InlineEditorRecord::x)
      .field("y", &InlineEditorRecord::y)
      .field("fontSize", &InlineEditorRecord::fontSize)
      .field("bold", &InlineEditorRecord::bold)
      .field("italic", &InlineEditorRecord::italic)
      .field("lineHeight", &InlineEditorRecord::lineHeight);
  value_object<TextBoxSize>("TextBoxSize").field("w", &TextBoxSize::w).field("h", &TextBoxSize::h);

  // Files and sessions.
  value_object<SaveRequest>("SaveRequest")
      .field("ticket", &SaveRequest::ticket)
      .field("text", &SaveRequest::text)
      .field("path", &SaveRequest::path)
      .field("suggestedName", &SaveRequest::suggestedName);

  class_<EditorBinding>("Editor")
      .constructor<const std::string&, val>()
      .function("pointerDown", &EditorBinding::pointerDown)
      .function("pointerMove", &EditorBinding::pointerMove)
      .function("pointerUp", &EditorBinding::pointerUp)
      .function("pointerCancel", &EditorBinding::pointerCancel)
      .function("pointerLeave", &EditorBinding::pointerLeave)
      .function("wheel", &EditorBinding::wheel)
      .function("pinchStart", &EditorBinding::pinchStart)
      .function("pinchChange", &EditorBinding::pinchChange)
      .function("resize", &EditorBinding::resize)
      .function("setSpaceHeld", &EditorBinding::setSpaceHeld)
      .function("setTool", &EditorBinding::setTool)
      .function("setOptions", &EditorBinding::setOptions)
      .function("optionsJson", &EditorBinding::optionsJson)
      .function("setTheme", &EditorBinding::setTheme)
      .function("undo", &EditorBinding::undo)
      .function("redo", &EditorBinding::redo)
      .function("cancel", &EditorBinding::cancel)
      .function("nudgeSelection", &EditorBinding::nudgeSelection)
      .function("deleteSelectionOrHover", &EditorBinding::deleteSelectionOrHover)
      .function("clearGhost", &EditorBinding::clearGhost)
      .function("zoomBy", &EditorBinding::zoomBy)
      .function("fitDrawing", &EditorBinding::fitDrawing)
      .function("showToast", &EditorBinding::showToast)
      .function("expireToast", &EditorBinding::expireToast)
      .function("loadDocumentText", &EditorBinding::loadDocumentText)
      .function("documentText", &EditorBinding::documentText)
      .function("isDirty", &EditorBinding::isDirty)
      .function("isEdited", &EditorBinding::isEdited)
      .function("windowTitle", &EditorBinding::windowTitle)
      .function("revisions", &EditorBinding::revisions)
      .class_function("fieldNames", &EditorBinding::fieldNames)
      .function("layerRevision", &EditorBinding::layerRevision)
      .function("layerMarkup", &EditorBinding::layerMarkup)
      .function("layerPatch", &EditorBinding::layerPatch)
      .function("movingOffset", &EditorBinding::movingOffset)
      .function("view", &EditorBinding::view)
      .function("grid", &EditorBinding::grid)
      .function("cursor", &EditorBinding::cursor)
      .function("badge", &EditorBinding::badge)
      .function("showEmptyHint", &EditorBinding::showEmptyHint)
      .function("tool", &EditorBinding::tool)
      .function("theme", &EditorBinding::theme)
      .function("lastPointer", &EditorBinding::lastPointer)
      .function("isGestureActive", &EditorBinding::isGestureActive)
      .function("panelInsets", &EditorBinding::panelInsets)
      .function("toast", &EditorBinding::toast)
      .function("measureChanged", &EditorBinding::measureChanged)
      .function("commandTable", &EditorBinding::commandTable)
      .function("engineCommands", &EditorBinding::engineCommands)
      .function("runCommand", &EditorBinding::runCommand)
      .function("setRegisteredCommands", &EditorBinding::setRegisteredCommands)
      .function("keyDown", &EditorBinding::keyDown)
      .function("keyUp", &EditorBinding::keyUp)
      .function("windowBlur", &EditorBinding::windowBlur)
      .function("panKey", &EditorBinding::panKey)
      .function("dockJson", &EditorBinding::dockJson)
      .function("periodicTable", &EditorBinding::periodicTable)
      // Inline editing of atom labels and text boxes.
      .function("editAtomLabel", &EditorBinding::editAtomLabel)
      .function("editTextObject", &EditorBinding::editTextObject)
      .function("setEditBuffer", &EditorBinding::setEditBuffer)
      .function("commitEditing", &EditorBinding::commitEditing)
      .function("commitEditingText", &EditorBinding::commitEditingText)
      .function("cancelEditing", &EditorBinding::cancelEditing)
      .function("finishEditing", &EditorBinding::finishEditing)
      .function("settledDocumentText", &EditorBinding::settledDocumentText)
      .function("documentTextAsShown", &EditorBinding::documentTextAsShown)
      .function("inlineEditor", &EditorBinding::inlineEditor)
      .function("inlineTextSize", &EditorBinding::inlineTextSize)
      // Files and sessions.
      .function("newDocument", &EditorBinding::newDocument)
      .function("fileName", &EditorBinding::fileName)
      .function("openFile", &EditorBinding::openFile)
      .function("beginSave", &EditorBinding::beginSave)
      .function("finishSave", &EditorBinding::finishSave)
      .function("dropSave", &EditorBinding::dropSave)
      .function("sessionRecord", &EditorBinding::sessionRecord)
      .function("beginSessionRecord", &EditorBinding::beginSessionRecord)
      .function("sessionRecordPiece", &EditorBinding::sessionRecordPiece)
      .function("restoreSession", &EditorBinding::restoreSession)
      .function("restoreHandoffSession", &EditorBinding::restoreHandoffSession);
}
