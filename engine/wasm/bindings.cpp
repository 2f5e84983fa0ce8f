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
#include "facade/editor.h"
#include "facade/structures.h"
#include "engine_info.h"
#include "base/base64.h"
#include "figures/embedded_document.h"
#include "scene/text_measure.h"
#include "update/update_client.h"

namespace {

using emscripten::val;
using quorix::facade::Editor;

std::string engineVersion() {
  return quorix::engineVersion();
}

// A page text as UTF-8, written by the browser's TextEncoder straight into
// the string's own buffer. Embind's conversion of a std::string argument
// encodes in a script loop, then copies once more: some 30 ms for the text of
// a 10,000-atom document. (A lone surrogate becomes U+FFFD, as TextEncoder
// writes it.)
std::string utf8Of(const val& text) {
  static const val encoder = val::global("TextEncoder").new_();
  const auto units = text["length"].as<std::size_t>();
  // One byte a unit first: all of it for ASCII. What did not fit takes at
  // most three bytes a unit.
  std::string out(units, '\0');
  auto written = [&](std::size_t from, const val& part) {
    val view(emscripten::typed_memory_view(out.size() - from,
                                           reinterpret_cast<unsigned char*>(out.data() + from)));
    val result = encoder.call<val>("encodeInto", part, view);
    return std::make_pair(result["read"].as<std::size_t>(), result["written"].as<std::size_t>());
  };
  auto [read, bytes] = written(0, text);
  if (read < units) {
    out.resize(bytes + (units - read) * 3);
    auto rest = written(bytes, text.call<val>("substring", read));
    bytes += rest.second;
  }
  out.resize(bytes);
  return out;
}

// The update client's decisions and texts, over JSON texts of its state.
std::string updateJson(const std::string& text, bool pill, double now) {
  std::optional<quorix::base::Json> state = quorix::base::parseJson(text);
  if (!state) state = quorix::base::Json::object();
  return quorix::base::stringifyJson(pill ? quorix::update::updatePillView(*state)
                                          : quorix::update::updateSheetView(*state, now));
}
std::string updateSheetView(const std::string& state, double now) { return updateJson(state, false, now); }
std::string updatePillView(const std::string& state) { return updateJson(state, true, 0); }
bool updateKeepsDownload(const std::string& during, const std::string& kind) {
  return quorix::update::installProblemKeepsDownload({during, kind, ""});
}
bool updateCheckEligible(bool automatic, const std::string& blocker, bool online) {
  return quorix::update::automaticCheckEligible(automatic, blocker, online);
}
std::string updateHandoffNotice(const std::string& to, const std::string& running) {
  return quorix::base::stringifyJson(quorix::update::handoffNotice(to, running));
}

// A PNG (base64) rewritten with the document and its density; the same
// base64 back when it is not a PNG the rewrite understands.
std::string embedInPngBase64(const std::string& pngBase64, const std::string& document,
                             double pixelsPerUnit) {
  std::optional<std::string> bytes = quorix::base::base64ToBytes(pngBase64);
  if (!bytes) return pngBase64;
  quorix::figures::PngEmbedOptions options;
  if (!document.empty()) options.document = document;
  if (std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0) options.pixelsPerUnit = pixelsPerUnit;
  return quorix::base::bytesToBase64(quorix::figures::embedInPng(*bytes, options));
}

std::string embedInSvg(const std::string& svg, const std::string& document) {
  return quorix::figures::embedInSvg(svg, document);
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

  bool pointerDown(const quorix::facade::PointerEvent& e) { return editor_.pointerDown(e); }
  void pointerMove(const quorix::facade::PointerEvent& e) { editor_.pointerMove(e); }
  void pointerUp(const quorix::facade::PointerEvent& e) { editor_.pointerUp(e); }
  void pointerCancel(const quorix::facade::PointerEvent& e) { editor_.pointerCancel(e); }
  void pointerLeave() { editor_.pointerLeave(); }
  void wheel(const quorix::facade::WheelEvent& e) { editor_.wheel(e); }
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
  void clearForInstall() { editor_.clearForInstall(); }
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

  std::string loadDocumentText(const val& text, const std::string& path, const std::string& name,
                               bool saved) {
    return editor_.loadDocumentText(utf8Of(text), path, name, saved);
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
    std::optional<quorix::facade::LayerPatch> patch =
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
  quorix::facade::MovingOffset movingOffset() { return editor_.movingOffset(); }

  quorix::editor::View view() const { return editor_.view(); }
  quorix::facade::GridRecord grid() const { return editor_.grid(); }
  std::string cursor() const { return editor_.cursor(); }
  quorix::facade::BadgeRecord badge() const { return editor_.badge(); }
  bool showEmptyHint() const { return editor_.showEmptyHint(); }
  std::string tool() const { return editor_.tool(); }
  std::string theme() const { return editor_.theme(); }
  quorix::facade::PointerRecord lastPointer() const { return editor_.lastPointer(); }
  bool isGestureActive() const { return editor_.isGestureActive(); }
  quorix::editor::Insets panelInsets() const { return editor_.panelInsets(); }
  quorix::facade::ToastRecord toast() const { return editor_.toast(); }
  void measureChanged() { editor_.measureChanged(); }

  // Command table, keyboard and tool dock.
  void setMacKeyboard(bool mac) {
    editor_.setKeyboard(mac ? quorix::commands::Keyboard::Mac : quorix::commands::Keyboard::Other);
  }
  bool macKeyboard() const { return editor_.keyboard() == quorix::commands::Keyboard::Mac; }
  void setInBrowser(bool browser) {
    editor_.setHost(browser ? quorix::commands::Host::Browser : quorix::commands::Host::Desktop);
  }
  std::string keyText(const std::string& macText) const { return editor_.keyText(macText); }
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

  // Inspector and left panel.
  std::string inspectorJson() { return editor_.inspectorJson(); }
  std::string inspectorEdit(const std::string& record) { return editor_.inspectorEdit(record); }
  std::string propertyRowsJson(const std::string& summary) const {
    return Editor::propertyRowsJson(summary);
  }
  std::string layersJson() const { return editor_.layersJson(); }
  std::string layerStatesJson() const { return editor_.layerStatesJson(); }
  double layerCount() const { return editor_.layerCount(); }
  std::string layerRowsJson(double first, double count) const {
    return editor_.layerRowsJson(first, count);
  }
  bool layerClick(const std::string& key, bool shift) { return editor_.layerClick(key, shift); }
  bool layerOpen(const std::string& key) { return editor_.layerOpen(key); }
  bool leftOpen() const { return editor_.leftOpen(); }
  bool rightOpen() const { return editor_.rightOpen(); }
  std::string leftTab() const { return editor_.leftTab(); }
  bool setLeftTab(const std::string& tab) { return editor_.setLeftTab(tab); }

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
  std::string filePath() const { return editor_.filePath(); }
  std::string openFile(const std::string& name, const val& text, const std::string& path,
                       bool picture) {
    return editor_.openFile(name, utf8Of(text), path, picture);
  }
  quorix::facade::SaveRequest beginSave(bool asNew) { return editor_.beginSave(asNew); }
  void finishSave(double ticket, const std::string& path, const std::string& name) {
    editor_.finishSave(ticket, path, name);
  }
  void dropSave(double ticket) { editor_.dropSave(ticket); }
  std::string sessionRecord(double at, bool duringGesture) const {
    return editor_.sessionRecord(at, duringGesture);
  }
  bool beginSessionRecord(double at) { return editor_.beginSessionRecord(at); }
  std::string sessionRecordPiece(double records) { return editor_.sessionRecordPiece(records); }
  bool restoreSession(const val& text) { return editor_.restoreSession(utf8Of(text)); }
  bool restoreHandoffSession(const val& text) {
    return editor_.restoreHandoffSession(utf8Of(text));
  }

 Editor& engineEditor() { return editor_; }
  // --- Export, copy and paste ---
  std::string exportBundle(bool white, const std::string& title, bool figure) {
    return editor_.exportBundle(white, title, figure);
  }
  std::string exportPreview() { return editor_.exportPreview(); }
  bool scopeHasAtoms() const { return editor_.scopeHasAtoms(); }
  bool isDocumentEmpty() const { return editor_.isDocumentEmpty(); }
  bool hasSelection() const { return editor_.hasSelection(); }
  std::string unreadLabels() const { return editor_.unreadLabels(); }
  quorix::facade::ClipboardPayload copySelection() { return editor_.copySelection(); }
  quorix::facade::PasteOutcome pasteText(const std::string& text, const std::string& fragment) {
    return editor_.pasteText(text, fragment);
  }
  bool pasteDocumentText(const val& text) { return editor_.pasteDocumentText(utf8Of(text)); }
  void pasteTextBox(const std::string& text) { editor_.pasteTextBox(text); }
  std::string pasteMolfile(const std::string& text) { return editor_.pasteMolfile(text); }
  void duplicateSelection() { editor_.duplicateSelection(); }
  quorix::figures::RasterSize rasterSize(double width, double height, double scale) const {
    return Editor::rasterSize(width, height, scale);
  }
  std::string embedInPng(const std::string& png, const std::string& document,
                         double pixelsPerUnit) const {
    return embedInPngBase64(png, document, pixelsPerUnit);
  }
  std::string embedDocumentInSvg(const std::string& svg, const std::string& document) const {
    return embedInSvg(svg, document);
  }

 private:
  Editor editor_;
  std::vector<double> revisions_;
};

// The chemistry side of an editor (see editor/structures.h): the SMILES
// cache and thumbnails, templates, the structure library, the insert palette
// and the jobs that wait for the cheminformatics library. The page makes one
// per editor and deletes it with the editor.
class StructuresBinding {
 public:
  explicit StructuresBinding(EditorBinding& editor) : structures_(editor.engineEditor()) {}

  double revision() const { return structures_.revision(); }
  std::string smilesState(const std::string& s) const { return structures_.smilesState(s); }
  std::string putSmilesRecord(const std::string& s, const std::string& record) {
    return structures_.putSmilesRecord(s, record);
  }
  void putSmilesFailure(const std::string& s) { structures_.putSmilesFailure(s); }
  std::string smilesReading(const std::string& s) const { return structures_.smilesReading(s); }
  quorix::facade::ThumbnailRecord smilesThumbnail(const std::string& s, bool dark) {
    return structures_.smilesThumbnail(s, dark);
  }
  bool placeSmiles(const std::string& s) { return structures_.placeSmiles(s); }
  bool pasteSmiles(const std::string& s) { return structures_.pasteSmiles(s); }
  double smilesCacheSize() const { return static_cast<double>(structures_.smilesCacheSize()); }
  std::string templateGroups() const { return structures_.templateGroups(); }
  std::string searchTemplates(const std::string& q, double limit) const {
    return structures_.searchTemplates(q, limit);
  }
  void libraryLoaded(const std::string& text, bool present) { structures_.libraryLoaded(text, present); }
  void libraryFailed(const std::string& problem) { structures_.libraryFailed(problem); }
  std::string libraryReset() { return structures_.libraryReset(); }
  std::string libraryJson() const { return structures_.libraryJson(); }
  std::string searchLibrary(const std::string& q, double limit) const { return structures_.searchLibrary(q, limit); }
  std::string saveSelectionToLibrary(double time, double random) {
    return structures_.saveSelectionToLibrary(time, random);
  }
  std::string renameLibraryItem(const std::string& id, const std::string& text) {
    return structures_.renameLibraryItem(id, text);
  }
  std::string deleteLibraryItem(const std::string& id) { return structures_.deleteLibraryItem(id); }
  bool placeLibraryItem(const std::string& id) { return structures_.placeLibraryItem(id); }
  bool insertLibraryItem(const std::string& id) { return structures_.insertLibraryItem(id); }
  bool startRenaming(const std::string& id) { return structures_.startRenaming(id); }
  std::string placeTemplate(const std::string& smiles, const std::string& name) {
    return structures_.placeTemplate(smiles, name);
  }
  std::string placingName() const { return structures_.placingName(); }
  std::string placingItem() const { return structures_.placingItem(); }
  bool dropPlacing(double x, double y, bool alt) { return structures_.dropPlacing(x, y, alt); }
  void endPlacing() { structures_.endPlacing(); }
  quorix::facade::ThumbnailRecord libraryThumbnail(const std::string& id, bool dark) {
    return structures_.libraryThumbnail(id, dark);
  }
  std::string libraryText() const { return structures_.libraryText(); }
  std::string runCommand(const std::string& id) { return structures_.runCommand(id); }
  std::string commandIds() const { return structures_.commandIds(); }
  void setPaletteOpen(bool open) { structures_.setPaletteOpen(open); }
  bool paletteOpen() const { return structures_.paletteOpen(); }
  bool shortcutsOpen() const { return structures_.shortcutsOpen(); }
  void setShortcutsOpen(bool open) { structures_.setShortcutsOpen(open); }
  void setPaletteCommands(const std::string& ids) { structures_.setPaletteCommands(ids); }
  std::string paletteJson(const std::string& q) const { return structures_.paletteJson(q); }
  std::string beginCleanUp() { return structures_.beginCleanUp(); }
  std::string finishCleanUp(double ticket, const std::string& answers) {
    return structures_.finishCleanUp(ticket, answers);
  }
  std::string beginExpandLabels() { return structures_.beginExpandLabels(); }
  std::string finishExpandLabels(double ticket, const std::string& answers) {
    return structures_.finishExpandLabels(ticket, answers);
  }
  void dropJob(double ticket) { structures_.dropJob(ticket); }
  std::string beginMolfileExport() { return structures_.beginMolfileExport(); }
  std::string finishMolfileExport(double ticket, const std::string& name,
                                  const std::string& answers) {
    return structures_.finishMolfileExport(ticket, name, answers);
  }
  std::string smilesRecord() { return structures_.smilesRecord(); }
  std::string pasteRecord(const std::string& record) { return structures_.pasteRecord(record); }
  std::string propertiesRecord() { return structures_.propertiesRecord(); }
  std::string openRequest(const std::string& name, const std::string& text, bool picture) const {
    return structures_.openRequest(name, text, picture);
  }
  std::string openRecord(const std::string& name, const std::string& kind,
                         const std::string& record) {
    return structures_.openRecord(name, kind, record);
  }

 private:
  quorix::facade::Structures structures_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(quorix_engine) {
  using namespace emscripten;
  using namespace quorix::editor;
  using namespace quorix::facade;

  function("engineVersion", &engineVersion);
  function("numberToText", &quorix::base::numberToText);
  function("updateSheetView", &updateSheetView);
  function("updatePillView", &updatePillView);
  function("updateKeepsDownload", &updateKeepsDownload);
  function("updateCheckEligible", &updateCheckEligible);
  function("updateHandoffNotice", &updateHandoffNotice);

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
      .field("desktopShell", &quorix::commands::KeyInput::desktopShell);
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

  value_object<ThumbnailRecord>("ThumbnailRecord")
      .field("shown", &ThumbnailRecord::shown)
      .field("markup", &ThumbnailRecord::markup)
      .field("viewBox", &ThumbnailRecord::viewBox)
      .field("width", &ThumbnailRecord::width)
      .field("height", &ThumbnailRecord::height);

  class_<StructuresBinding>("Structures")
      .constructor<EditorBinding&>()
      .function("revision", &StructuresBinding::revision)
      .function("smilesState", &StructuresBinding::smilesState)
      .function("putSmilesRecord", &StructuresBinding::putSmilesRecord)
      .function("putSmilesFailure", &StructuresBinding::putSmilesFailure)
      .function("smilesReading", &StructuresBinding::smilesReading)
      .function("smilesThumbnail", &StructuresBinding::smilesThumbnail)
      .function("placeSmiles", &StructuresBinding::placeSmiles)
      .function("pasteSmiles", &StructuresBinding::pasteSmiles)
      .function("smilesCacheSize", &StructuresBinding::smilesCacheSize)
      .function("templateGroups", &StructuresBinding::templateGroups)
      .function("searchTemplates", &StructuresBinding::searchTemplates)
      .function("libraryLoaded", &StructuresBinding::libraryLoaded)
      .function("libraryFailed", &StructuresBinding::libraryFailed)
      .function("libraryReset", &StructuresBinding::libraryReset)
      .function("libraryJson", &StructuresBinding::libraryJson)
      .function("searchLibrary", &StructuresBinding::searchLibrary)
      .function("saveSelectionToLibrary", &StructuresBinding::saveSelectionToLibrary)
      .function("renameLibraryItem", &StructuresBinding::renameLibraryItem)
      .function("deleteLibraryItem", &StructuresBinding::deleteLibraryItem)
      .function("placeLibraryItem", &StructuresBinding::placeLibraryItem)
      .function("insertLibraryItem", &StructuresBinding::insertLibraryItem)
      .function("startRenaming", &StructuresBinding::startRenaming)
      .function("placeTemplate", &StructuresBinding::placeTemplate)
      .function("placingName", &StructuresBinding::placingName)
      .function("placingItem", &StructuresBinding::placingItem)
      .function("dropPlacing", &StructuresBinding::dropPlacing)
      .function("endPlacing", &StructuresBinding::endPlacing)
      .function("libraryThumbnail", &StructuresBinding::libraryThumbnail)
      .function("libraryText", &StructuresBinding::libraryText)
      .function("runCommand", &StructuresBinding::runCommand)
      .function("commandIds", &StructuresBinding::commandIds)
      .function("setPaletteOpen", &StructuresBinding::setPaletteOpen)
      .function("paletteOpen", &StructuresBinding::paletteOpen)
      .function("shortcutsOpen", &StructuresBinding::shortcutsOpen)
      .function("setShortcutsOpen", &StructuresBinding::setShortcutsOpen)
      .function("setPaletteCommands", &StructuresBinding::setPaletteCommands)
      .function("paletteJson", &StructuresBinding::paletteJson)
      .function("beginCleanUp", &StructuresBinding::beginCleanUp)
      .function("finishCleanUp", &StructuresBinding::finishCleanUp)
      .function("beginExpandLabels", &StructuresBinding::beginExpandLabels)
      .function("finishExpandLabels", &StructuresBinding::finishExpandLabels)
      .function("dropJob", &StructuresBinding::dropJob)
      .function("beginMolfileExport", &StructuresBinding::beginMolfileExport)
      .function("finishMolfileExport", &StructuresBinding::finishMolfileExport)
      .function("smilesRecord", &StructuresBinding::smilesRecord)
      .function("pasteRecord", &StructuresBinding::pasteRecord)
      .function("propertiesRecord", &StructuresBinding::propertiesRecord)
      .function("openRequest", &StructuresBinding::openRequest)
      .function("openRecord", &StructuresBinding::openRecord);
  // Export, copy and paste.
  value_object<ClipboardPayload>("ClipboardPayload")
      .field("text", &ClipboardPayload::text)
      .field("fragment", &ClipboardPayload::fragment);
  value_object<PasteOutcome>("PasteOutcome")
      .field("kind", &PasteOutcome::kind)
      .field("text", &PasteOutcome::text)
      .field("error", &PasteOutcome::error)
      .field("ownFallback", &PasteOutcome::ownFallback);
  value_object<quorix::figures::RasterSize>("RasterSize")
      .field("width", &quorix::figures::RasterSize::width)
      .field("height", &quorix::figures::RasterSize::height)
      .field("factor", &quorix::figures::RasterSize::factor)
      .field("lowered", &quorix::figures::RasterSize::lowered);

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
      .function("clearForInstall", &EditorBinding::clearForInstall)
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
      .function("setMacKeyboard", &EditorBinding::setMacKeyboard)
      .function("macKeyboard", &EditorBinding::macKeyboard)
      .function("keyText", &EditorBinding::keyText)
      .function("setInBrowser", &EditorBinding::setInBrowser)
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
      // Inspector and left panel.
      .function("inspectorJson", &EditorBinding::inspectorJson)
      .function("inspectorEdit", &EditorBinding::inspectorEdit)
      .function("propertyRowsJson", &EditorBinding::propertyRowsJson)
      .function("layersJson", &EditorBinding::layersJson)
      .function("layerStatesJson", &EditorBinding::layerStatesJson)
      .function("layerCount", &EditorBinding::layerCount)
      .function("layerRowsJson", &EditorBinding::layerRowsJson)
      .function("layerClick", &EditorBinding::layerClick)
      .function("layerOpen", &EditorBinding::layerOpen)
      .function("leftOpen", &EditorBinding::leftOpen)
      .function("rightOpen", &EditorBinding::rightOpen)
      .function("leftTab", &EditorBinding::leftTab)
      .function("setLeftTab", &EditorBinding::setLeftTab)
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
      .function("filePath", &EditorBinding::filePath)
      .function("openFile", &EditorBinding::openFile)
      .function("beginSave", &EditorBinding::beginSave)
      .function("finishSave", &EditorBinding::finishSave)
      .function("dropSave", &EditorBinding::dropSave)
      .function("sessionRecord", &EditorBinding::sessionRecord)
      .function("beginSessionRecord", &EditorBinding::beginSessionRecord)
      .function("sessionRecordPiece", &EditorBinding::sessionRecordPiece)
      .function("restoreSession", &EditorBinding::restoreSession)
      .function("restoreHandoffSession", &EditorBinding::restoreHandoffSession)
      .function("exportBundle", &EditorBinding::exportBundle)
      .function("exportPreview", &EditorBinding::exportPreview)
      .function("scopeHasAtoms", &EditorBinding::scopeHasAtoms)
      .function("isDocumentEmpty", &EditorBinding::isDocumentEmpty)
      .function("hasSelection", &EditorBinding::hasSelection)
      .function("unreadLabels", &EditorBinding::unreadLabels)
      .function("copySelection", &EditorBinding::copySelection)
      .function("pasteText", &EditorBinding::pasteText)
      .function("pasteDocumentText", &EditorBinding::pasteDocumentText)
      .function("pasteTextBox", &EditorBinding::pasteTextBox)
      .function("pasteMolfile", &EditorBinding::pasteMolfile)
      .function("duplicateSelection", &EditorBinding::duplicateSelection)
      .function("rasterSize", &EditorBinding::rasterSize)
      .function("embedInPng", &EditorBinding::embedInPng)
      .function("embedInSvg", &EditorBinding::embedDocumentInSvg);
}
