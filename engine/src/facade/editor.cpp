/*
 * Joins the store, the scene cache and the pointer controller behind one object that speaks in
 * text, numbers, small records and markup. Input goes to the controller or the store; reads
 * compare the store's field revisions with those a cached result was built under and rebuild when
 * they differ. The canvas is served as layers with revisions of their own, and a drag can be shown
 * as still, moving and dynamic parts so that a pointer move rebuilds little. Saving and session
 * calls hold on to document pointers, whose identity decides what counts as changed.
 */
#include "facade/editor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/json.h"
#include "commands/command_table.h"
#include "editor/hit_test.h"
#include "editor/scene_update.h"
#include "panels/dock.h"
#include "panels/inspector.h"
#include "panels/layers.h"
#include "panels/periodic_table.h"
#include "scene/svg.h"
#include "chemistry/elements.h"
#include "documents/document_file.h"
#include "documents/opened_file.h"
#include "documents/session_record.h"
#include "model/attachments.h"

namespace quorix::facade {

using editor::BondOption;
using editor::deriveAtomGraph;
using editor::Field;
using editor::fieldName;
using editor::Gesture;
using editor::ghostMarkup;
using editor::gridTile;
using editor::kFieldCount;
using editor::LastPointer;
using editor::MarksGeometry;
using editor::mergeSelections;
using editor::MoveGesture;
using editor::MovePart;
using editor::PanGesture;
using editor::parseSelectMode;
using editor::parseTheme;
using editor::parseTool;
using editor::Rect;
using editor::SceneMarkup;
using editor::selectionHalosMarkup;
using editor::Tone;
using editor::Tool;
using editor::ToolOptions;
using editor::Viewport;

namespace {

// The order must follow the Layer values, because toText uses a layer as an index here and
// parseLayer turns the index back into a layer.
constexpr std::array<std::string_view, kLayerCount> kLayerNames{
    "halos", "scene", "ghost", "marks", "frame", "movingHalos", "moving", "dynamic", "hover"};

std::optional<Field> parseField(std::string_view name) {
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (fieldName(static_cast<Field>(i)) == name) return static_cast<Field>(i);
  return std::nullopt;
}

// One shared pointer stands for no markup. It is not null, which refresh relies on when it
// dereferences what buildLayer answers, and two empty results compare equal by pointer without a
// look at the text.
const MarkupPtr& emptyMarkup() {
  static const MarkupPtr empty = std::make_shared<const std::string>();
  return empty;
}

// Reads a patch of tool options onto `options`; answers the reason a field
// was refused, or "".
std::string readOptions(const base::Json& patch, ToolOptions& options) {
  if (!patch.isObject()) return "Tool options must be an object.";
  // Members are applied in the order given, so a refusal part way leaves the earlier ones written
  // to `options`. The caller therefore has to pass a copy and drop it when the answer is not
  // empty.
  for (const base::Json::Member& member : patch.asObject()) {
    const std::string& key = member.first;
    const base::Json& value = member.second;
    auto text = [&]() -> std::optional<std::string_view> {
      if (!value.isString()) return std::nullopt;
      return std::string_view(value.asString());
    };
    auto integer = [&]() -> std::optional<int> {
      if (!value.isNumber()) return std::nullopt;
      double n = value.asNumber();
      if (n != static_cast<double>(static_cast<int>(n))) return std::nullopt;
      return static_cast<int>(n);
    };
    // Each branch sets `ok` in the same condition that guards its write, so a refused value does
    // not reach the options, and the single test after the chain names the key.
    bool ok = false;
    if (key == "selectMode") {
      auto mode = text() ? parseSelectMode(*text()) : std::nullopt;
      if ((ok = mode.has_value())) options.selectMode = *mode;
    } else if (key == "bond") {
      // A given bond replaces the whole record.
      BondOption bond;
      // The flag carries through both fields, so a bad order is not hidden by a good stereo. A
      // field left out keeps the default of BondOption, not the value now in use: a patch with
      // stereo alone also resets the order.
      ok = value.isObject();
      if (const base::Json* order = value.find("order")) {
        ok = ok && order->isNumber() &&
             (order->asNumber() == 1 || order->asNumber() == 2 || order->asNumber() == 3);
        if (ok) bond.order = static_cast<int>(order->asNumber());
      }
      if (const base::Json* stereo = value.find("stereo")) {
        auto parsed =
            stereo->isString() ? model::parseBondStereo(stereo->asString()) : std::nullopt;
        ok = ok && parsed.has_value();
        if (ok) bond.stereo = *parsed;
      }
      if (ok) options.bond = bond;
    } else if (key == "ringSize") {
      auto n = integer();
      if ((ok = n && *n >= 3 && *n <= 8)) options.ringSize = *n;
    } else if (key == "ringAromatic") {
      if ((ok = value.isBool())) options.ringAromatic = value.asBool();
    } else if (key == "element") {
      if ((ok = text() && chemistry::isElement(*text()))) options.element = std::string(*text());
    } else if (key == "chargeDelta") {
      auto n = integer();
      if ((ok = n && (*n == 1 || *n == -1))) options.chargeDelta = *n;
    } else if (key == "arrowKind") {
      auto kind = text() ? model::parseArrowKind(*text()) : std::nullopt;
      if ((ok = kind.has_value())) options.arrowKind = *kind;
    } else if (key == "bracketStyle") {
      auto style = text() ? model::parseBracketStyle(*text()) : std::nullopt;
      if ((ok = style.has_value())) options.bracketStyle = *style;
    } else if (key == "orbitalKind") {
      auto kind = text() ? model::parseOrbitalKind(*text()) : std::nullopt;
      if ((ok = kind.has_value())) options.orbitalKind = *kind;
    } else if (key == "orbitalFill") {
      auto fill = text() ? model::parseOrbitalFill(*text()) : std::nullopt;
      if ((ok = fill.has_value())) options.orbitalFill = *fill;
    } else {
      return "Unknown tool option \"" + key + "\".";
    }
    if (!ok) return "Invalid value for the tool option \"" + key + "\".";
  }
  return "";
}

}  // namespace

std::string_view toText(Layer layer) {
  return kLayerNames[static_cast<std::size_t>(layer)];
}

std::optional<Layer> parseLayer(std::string_view text) {
  for (std::size_t i = 0; i < kLayerCount; ++i)
    if (kLayerNames[i] == text) return static_cast<Layer>(i);
  return std::nullopt;
}

// The controller is handed the store and the scene cache, so both must be constructed before it.
// The callbacks set below capture `this`, which ties them to the address of this object: it must
// not be moved while the store can still call them.
Editor::Editor(Theme theme, std::shared_ptr<scene::TextMeasure> measure)
    : store_(theme), scenes_(std::move(measure)), controller_(store_, scenes_) {
  // Attached annotations follow their atoms in every stored edit, routed round
  // the labels as the canvas measures them.
  store_.setNormalizer([this](const DocumentPtr& doc) {
    // The edited value's atom graph comes from the shown one's (the label
    // boxes the routing asks for read it).
    if (const DocumentPtr& shown = state().doc) deriveAtomGraph(*shown, *doc);
    return model::syncAttachments(doc, [this](const model::Document& d, std::string_view id) {
      return scenes_.labelBoxes(d, id);
    });
  });
  store_.setEditFinisher([this] { controller_.commitEditing(); });
  // Whatever moves the view (wheel, pinch, zoom and fit commands, a resize),
  // the drawing moves under a still pointer: the hover and the preview follow.
  seenView_ = store_.revision(Field::ViewField);
  // Both revisions are noted before the listener is registered; otherwise the first notice would
  // look like a move of the view.
  seenViewport_ = store_.revision(Field::ViewportField);
  // The store calls this after every state change, whatever the field, so followView has to find
  // out cheaply that the view stood still.
  store_.subscribe([this] { followView(); });
  // The starting document counts as the restored one, so a handoff session can still replace it as
  // long as nothing else has.
  restoredDoc_ = state().doc;
}

ScenePtr Editor::currentScene() const {
  return scenes_.sceneFor(state().doc, state().theme == Theme::Dark);
}

// --- Pointer ---------------------------------------------------------------------------

PointerInput Editor::input(const PointerEvent& event, int clicks) const {
  PointerInput in;
  in.screen = {event.x, event.y};
  // This point holds only for the view as it is now. Once the view moves, followView works it out
  // again from the screen point.
  in.doc = store_.screenToDoc(in.screen);
  in.shift = event.shift;
  in.alt = event.alt;
  in.button = event.button;
  in.clicks = clicks;
  in.pan = event.pan || spaceHeld_;
  return in;
}

// The pointer handlers call this before they call the controller, so the last position is already
// the new one while the controller works. The whole input is kept as well, because followView
// replays its modifiers and button.
void Editor::note(const PointerInput& in) {
  lastInput_ = in;
  controller_.setLastPointer({true, in.doc, in.screen});
}

void Editor::followView() {
  std::uint64_t view = store_.revision(Field::ViewField);
  std::uint64_t viewport = store_.revision(Field::ViewportField);
  if (view == seenView_ && viewport == seenViewport_) return;
  // The revisions are noted before anything else happens. Should hoverPreview store state, the
  // store calls this listener again, and that inner call must find nothing new. They are also
  // noted when the pointer is outside or a gesture runs, so a move skipped then is not replayed
  // later.
  seenView_ = view;
  seenViewport_ = viewport;
  const LastPointer& last = controller_.lastPointer();
  if (!last.inside || controller_.isGestureActive() || state().gesture) return;
  PointerInput in = lastInput_;
  // The screen point stays and the document point is computed under the new view. The click count
  // goes back to 1, since this is a hover and not a press.
  in.screen = last.screen;
  in.doc = store_.screenToDoc(last.screen);
  in.clicks = 1;
  note(in);
  controller_.hoverPreview(in);
}

// A press while an inline editor is open does nothing but finish that editor, and answers false.
// It returns before the click counter sees it, so it cannot become the first half of a double
// click.
bool Editor::pointerDown(const PointerEvent& event) {
  if (state().editing) {
    finishEditing();
    return false;
  }
  int count = clicks_.press(event.timeMs, {event.x, event.y});
  PointerInput in = input(event, count);
  note(in);
  controller_.pointerDown(in);
  const Gesture* g = controller_.gesture();
  // Whether the press began a pan is known only after the controller has handled it. The cursor
  // reads this flag until the pointer is released or cancelled.
  grabbing_ = g && std::holds_alternative<PanGesture>(*g);
  return true;
}

void Editor::pointerMove(const PointerEvent& event) {
  PointerInput in = input(event, 1);
  note(in);
  controller_.pointerMove(in);
}

void Editor::pointerUp(const PointerEvent& event) {
  PointerInput in = input(event, 1);
  note(in);
  controller_.pointerUp(in);
  grabbing_ = false;
}

void Editor::pointerCancel(const PointerEvent& event) {
  note(input(event, 1));
  controller_.pointerCancel();
  grabbing_ = false;
}

// The last position is kept and just marked as outside, which is enough to stop followView from
// moving a hover under a pointer that has gone.
void Editor::pointerLeave() {
  LastPointer last = controller_.lastPointer();
  last.inside = false;
  controller_.setLastPointer(last);
  controller_.pointerLeave();
}

void Editor::wheel(const WheelEvent& event) {
  applyWheel(
      store_,
      {{event.x, event.y}, event.deltaX, event.deltaY, event.lines, event.zoomKey, event.shift});
}

// The scale that pinchChange receives counts from the start of the pinch, so the starting zoom is
// kept. From zoom 2, scales of 1.1 and then 1.2 ask for 2.2 and 2.4; multiplying the current zoom
// each time would ask for 2.64.
void Editor::pinchStart() {
  pinchZoom_ = state().view.zoom;
}

void Editor::pinchChange(double x, double y, double scale) {
  store_.zoomAt({x, y}, pinchZoom_ * scale);
}

void Editor::resize(double width, double height) {
  // A state change notifies subscribers even when no value differs, so a size that is already
  // stored is stopped here.
  if (!(state().viewport == Viewport{width, height})) store_.setViewport({width, height});
  // The drawing is fitted once, at the first size with a positive width. Later sizes leave the
  // user's view alone. The viewport has to be stored first, because the fit reads the canvas area
  // from the state.
  if (!fitted_ && width > 0) {
    fitted_ = true;
    store_.fitView(currentScene()->bounds, 1.25);
  }
}

void Editor::setSpaceHeld(bool held) {
  spaceHeld_ = held;
}

// --- Commands ----------------------------------------------------------------------------

bool Editor::setTool(std::string_view tool) {
  std::optional<Tool> parsed = parseTool(tool);
  if (!parsed) return false;
  store_.setTool(*parsed);
  return true;
}

std::string Editor::setOptions(std::string_view patchJson) {
  base::JsonParseError error;
  std::optional<base::Json> patch = base::parseJson(patchJson, &error);
  if (!patch) return "Tool options are not valid JSON: " + error.message;
  // The patch is read onto a copy, so it applies whole or not at all. With ringSize 6 and
  // chargeDelta 2, the ring size is accepted on the copy, the charge is refused, and the store
  // keeps both old values.
  ToolOptions options = state().options;
  std::string refused = readOptions(*patch, options);
  if (!refused.empty()) return refused;
  store_.setOptions([&](ToolOptions& o) { o = options; });
  return "";
}

// The keys are those that readOptions accepts, and the bond is written whole because a patch
// replaces it whole, so this text can be given back to setOptions. A new option must be added in
// both places.
std::string Editor::optionsJson() const {
  const ToolOptions& o = state().options;
  base::Json bond = base::Json::object();
  bond.add("order", o.bond.order);
  bond.add("stereo", model::toText(o.bond.stereo));
  base::Json out = base::Json::object();
  out.add("selectMode", toText(o.selectMode));
  out.add("bond", std::move(bond));
  out.add("ringSize", o.ringSize);
  out.add("ringAromatic", o.ringAromatic);
  out.add("element", o.element);
  out.add("chargeDelta", o.chargeDelta);
  out.add("arrowKind", model::toText(o.arrowKind));
  out.add("bracketStyle", model::toText(o.bracketStyle));
  out.add("orbitalKind", model::toText(o.orbitalKind));
  out.add("orbitalFill", model::toText(o.orbitalFill));
  return base::stringifyJson(out);
}

bool Editor::setTheme(std::string_view theme) {
  std::optional<Theme> parsed = parseTheme(theme);
  if (!parsed) return false;
  store_.setTheme(*parsed);
  return true;
}

void Editor::undo() {
  store_.undo();
}
void Editor::redo() {
  store_.redo();
}
bool Editor::cancel() {
  return controller_.cancelInteraction();
}
void Editor::clearForInstall() {
  // The gesture is cancelled and the inline editor is closed through cancelEditing, not
  // finishEditing, so nothing is committed here. The previews and open overlays are cleared after
  // that, in one state change.
  cancel();
  cancelEditing();
  store_.setState([](AppState& s) {
    s.placing.reset();
    s.ghost = nullptr;
    s.paletteOpen = false;
    s.shortcutsOpen = false;
  });
}
void Editor::nudgeSelection(double dx, double dy) {
  controller_.nudgeSelection(dx, dy);
}
void Editor::deleteSelectionOrHover() {
  controller_.deleteSelectionOrHover();
}
void Editor::clearGhost() {
  controller_.clearGhost();
}
void Editor::zoomBy(double factor) {
  store_.zoomBy(factor);
}
void Editor::fitDrawing(double maxZoom) {
  store_.fitView(currentScene()->bounds, maxZoom);
}
ToastTimer Editor::showToast(std::string text, std::string_view tone) {
  // Any tone other than "error" is shown as information, so an unknown name is not refused.
  return store_.showToast(std::move(text), tone == "error" ? Tone::Error : Tone::Info);
}
void Editor::expireToast(double id) {
  store_.expireToast(static_cast<std::int64_t>(id));
}

// --- Command table, keyboard and tool dock ------------------------------------------------

void Editor::setKeyboard(commands::Keyboard keyboard) {
  keyboard_ = keyboard;
  // The dock text depends on the keyboard, but the key that dockJson compares holds state
  // revisions only. Without this the old shortcuts would stay until a tool, option or placing
  // change. The host plays no part in the dock text, so setHost has nothing to clear.
  dock_.clear();
}

void Editor::setHost(commands::Host host) {
  host_ = host;
}

std::string Editor::keyText(std::string_view macText) const {
  return commands::keyText(macText, keyboard_, host_);
}

std::string Editor::commandTable() const {
  return commands::commandTableJson(keyboard_, host_);
}

std::string Editor::engineCommands() const {
  return commands::engineCommandsJson();
}

std::string Editor::runCommand(std::string_view id) {
  return commands::runEngineCommand(*this, id);
}

void Editor::setRegisteredCommands(std::string_view idsJson) {
  commandRuns_.set(idsJson);
}

commands::KeyOutcome Editor::keyDown(const commands::KeyInput& input) {
  return commands::keyDown(*this, commandRuns_, input);
}

void Editor::keyUp(const commands::KeyInput& input) {
  commands::keyUp(*this, input);
}

void Editor::windowBlur() {
  setSpaceHeld(false);
}

std::string Editor::dockJson() {
  // These are the state fields the cached text is taken to depend on. If the dock comes to show
  // another field, its revision must join the key, or the old text is served.
  std::array<std::uint64_t, 3> key{store_.revision(Field::ToolField),
                                   store_.revision(Field::Options),
                                   store_.revision(Field::PlacingField)};
  if (dock_.empty() || key != dockKey_) {
    dock_ = panels::dockJson(state(), keyboard_);
    dockKey_ = key;
  }
  return dock_;
}

std::string Editor::periodicTable() const {
  return panels::periodicTableJson();
}

// --- Inspector and left panel ---------------------------------------------------------------

std::string Editor::inspectorJson() {
  std::array<std::uint64_t, 3> key{store_.revision(Field::Doc), store_.revision(Field::Selection),
                                   store_.revision(Field::ThemeField)};
  // A document that only moved atoms shows the same (every move of a drag).
  bool same = !inspector_.empty() && key == inspectorKey_;
  // When only the document's revision moved, the last described document is compared with the
  // present one, and the text is kept if the panel would show the same. A change of selection or
  // theme skips this test and rebuilds.
  if (!same && !inspector_.empty() && key[1] == inspectorKey_[1] && key[2] == inspectorKey_[2])
    same = panels::inspectorUnchanged(*inspectorDoc_, *state().doc);
  if (!same) {
    ScenePtr scene;
    // The scene is handed over as a call and built at the first request, so a panel that needs
    // nothing from it costs no scene.
    inspector_ = panels::inspectorJson(state(), [&]() -> const scene::Scene& {
      if (!scene) scene = currentScene();
      return *scene;
    });
  }
  // The key and the document are noted even when the old text was kept. The next call then matches
  // by key at once, or compares against the latest document, not an older one.
  inspectorKey_ = key;
  inspectorDoc_ = state().doc;
  return inspector_;
}

std::string Editor::inspectorEdit(std::string_view recordJson) {
  panels::InspectorEditResult result = panels::applyInspectorEdit(store_, recordJson);
  // The panel code is given the store but not the scenes, so it asks for a fit by a flag and the
  // bounds are found here.
  if (result.fitView) fitDrawing();
  return result.error;
}

std::string Editor::propertyRowsJson(std::string_view summaryJson) {
  return panels::propertyRowsJson(summaryJson);
}

std::string Editor::layersJson() const {
  return panels::layersJson(*state().doc);
}

std::string Editor::layerStatesJson() const {
  return panels::layerStatesJson(*state().doc, *state().selection);
}

double Editor::layerCount() const {
  return static_cast<double>(panels::layerEntries(*state().doc).size());
}

std::string Editor::layerRowsJson(double first, double count) const {
  // Turns a number from the page into an index: negative, NaN and infinite values give 0,
  // fractions are cut (2.7 gives 2), and the cap of 1e15 is applied before the cast so that the
  // value fits.
  auto index = [](double n) {
    return n > 0 && std::isfinite(n) ? static_cast<std::size_t>(std::min(n, 1e15)) : std::size_t{0};
  };
  // The lookup set belongs to one selection, recognised by its pointer. Scrolling through the rows
  // reuses it, and a new selection replaces it.
  if (!layerSelection_ || layerSelection_->selection != state().selection)
    layerSelection_ = std::make_shared<const panels::SelectedIds>(state().selection);
  return panels::layerRowsJson(*state().doc, *layerSelection_, index(first), index(count));
}

bool Editor::layerClick(std::string_view key, bool shift) {
  const panels::LayerEntry* entry = panels::findLayer(*state().doc, key);
  if (!entry) return false;
  model::Selection next =
      shift ? mergeSelections(*state().selection, entry->selection) : entry->selection;
  // The tool is written straight into the state. Going through setTool would also cancel a gesture
  // and close the inline editor.
  store_.setState([](AppState& s) {
    s.tool = Tool::Select;
    s.placing.reset();
    s.ghost = nullptr;
  });
  store_.setSelection(std::make_shared<const model::Selection>(std::move(next)));
  return true;
}

bool Editor::setLeftTab(std::string_view tab) {
  if (tab != "layers" && tab != "library") return false;
  store_.setState([&](AppState& s) { s.leftTab = std::string(tab); });
  return true;
}

bool Editor::layerOpen(std::string_view key) {
  // The click comes first because the command fits whatever is selected at that moment. An unknown
  // key stops here, before the view is touched.
  if (!layerClick(key, false)) return false;
  runCommand("view.fitSelection");
  return true;
}

// --- Documents ----------------------------------------------------------------------------

std::string Editor::loadDocumentText(std::string_view text, std::string_view path,
                                     std::string_view name, bool saved) {
  documents::DocumentFileRead read = documents::parseDocumentFile(text);
  // The store is reached only after a successful read, so a refused text leaves the present
  // drawing, its path and its history as they were.
  if (!read.ok()) return read.error;
  std::optional<std::string> filePath;
  if (!path.empty()) filePath = std::string(path);
  store_.loadDocument(read.document, std::move(filePath), std::string(name), saved);
  return "";
}

std::string Editor::documentText() const {
  return documents::serializeDocument(*state().doc);
}

bool Editor::isDirty() const {
  return store_.isDirty();
}

bool Editor::isEdited() const {
  // A drawing with nothing in it does not count as edited even when it differs from the saved
  // value, so the window title stays plain for it.
  return store_.isDirty() && !model::isDocumentEmpty(*state().doc);
}

std::string Editor::windowTitle() const {
  return state().fileName + (isEdited() ? " \u2014 Edited" : "");
}

// --- Inline editing ---------------------------------------------------------------------

void Editor::editAtomLabel(std::string id) {
  controller_.editAtomLabel(id);
}

void Editor::editTextObject(std::string id) {
  controller_.editTextObject(id);
}

void Editor::setEditBuffer(std::string text) {
  controller_.editBuffer = std::move(text);
}

void Editor::commitEditing() {
  controller_.commitEditing();
}

void Editor::commitEditingText(std::string text) {
  controller_.commitEditing(std::move(text));
}

void Editor::cancelEditing() {
  controller_.cancelEditing();
}

void Editor::finishEditing() {
  store_.finishEditing();
}

std::string Editor::settledDocumentText() {
  // Open typing is committed first, which can change the document. documentTextAsShown instead
  // asks the controller for the drawing as shown, and documentText reads the stored value without
  // either step.
  finishEditing();
  return documentText();
}

std::string Editor::documentTextAsShown() const {
  return documents::serializeDocument(*controller_.documentAsShown());
}

InlineEditorRecord Editor::inlineEditor() const {
  return inlineEditorRecord(state());
}

TextBoxSize Editor::inlineTextSize(std::string_view value) const {
  return inlineTextBoxSize(state(), scenes_.measure(), value);
}

// --- What the canvas shows ------------------------------------------------------------------

double Editor::revision(std::string_view field) const {
  std::optional<Field> f = parseField(field);
  // An unknown field name answers -1, which no real revision can equal because revisions are
  // unsigned.
  return f ? static_cast<double>(store_.revision(*f)) : -1;
}

std::vector<double> Editor::revisions() const {
  std::vector<double> out;
  out.reserve(kFieldCount);
  for (std::uint64_t r : store_.revisions()) out.push_back(static_cast<double>(r));
  return out;
}

// The names come in the order of the Field values, as do the numbers from revisions(), so equal
// positions in the two lists belong together.
std::vector<std::string> Editor::fieldNames() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kFieldCount; ++i) out.emplace_back(fieldName(static_cast<Field>(i)));
  return out;
}

// --- A drag shown in parts ----------------------------------------------------------------

Editor::LiveMove* Editor::liveMove() {
  // Answers the drag shown in parts, or null when the drawing has to be drawn whole. Several calls
  // per frame come through here, so the costly work is tiered: the split is made once for a drag,
  // the coverage test once for each stored document, and the dynamic part on first demand.
  const AppState& s = state();
  const Gesture* gesture = controller_.gesture();
  const auto* move = gesture ? std::get_if<MoveGesture>(gesture) : nullptr;
  // Only the document the drag itself stored, with the selection it started
  // with, is the base carried by the offset; anything else is drawn whole.
  if (!move || !move->moved || !move->carried || move->shown != s.doc || !s.gesture ||
      s.gesture->selection != s.selection) {
    // Dropping the split here means that a later drag starts with a new id, even from the same
    // document.
    live_.reset();
    return nullptr;
  }
  bool dark = s.theme == Theme::Dark;
  // The prepared parts are markup for one base, selection, theme and scene generation. A change in
  // any of these makes them stale, so the split starts afresh under a new id, which in turn
  // changes the layer keys that begin with it.
  if (!live_ || live_->base != move->base || live_->selection != s.selection ||
      live_->dark != dark || live_->generation != scenes_.generation()) {
    live_.reset();
    LiveMove& live = live_.emplace();
    live.id = ++liveCounter_;
    live.base = move->base;
    live.selection = s.selection;
    live.dark = dark;
    live.generation = scenes_.generation();
    // The normalized base goes in beside the plain one because the documents stored during a drag
    // have been through the normalizer, and their annotations may differ from the plain base
    // before any offset is applied.
    live.split.emplace(move->base, scenes_.sceneFor(move->base, dark), move->carrier->moved(),
                       move->objects, scenes_.sceneOptions(dark),
                       *store_.normalizeOnCommit(move->base));
    live.still = std::make_shared<const std::string>(scene::primsToCanvasSvg(live.split->stillPrims()));
    // A drag of the whole drawing moves the scene's own markup.
    live.moving = live.split->movesEverything()
                      ? scenes_.markupFor(move->base, dark)
                      : std::make_shared<const std::string>(
                            scene::primsToCanvasSvg(live.split->movingPrims()));
    // Every selected atom and bond moves (the moved atoms are the selection's);
    // the hover hides during a gesture.
    live.halos = selectionHalos(move->base, s.selection);
  }
  // The dynamic part belongs to one document, so a new one discards it and is tested again for
  // whether the split can show it.
  if (live_->doc != s.doc) {
    live_->doc = s.doc;
    live_->covers = live_->split->covers(*s.doc, *move->carried);
    live_->dynamic.reset();
  }
  // A document the split does not cover is drawn whole, but the split itself is kept, so the next
  // document of the same drag can use it again without rebuilding.
  return live_->covers ? &*live_ : nullptr;
}

// One result is cached and recognised by the two pointers. Because the cache holds them, the
// values stay alive and a later document cannot appear at the same address and match by mistake. A
// change of text widths needs no check, since the markup is made from the document and selection
// alone.
MarkupPtr Editor::selectionHalos(const DocumentPtr& doc, const SelectionPtr& selection) {
  SelectionHalos& cached = selectionHalos_;
  if (!cached.markup || cached.doc != doc || cached.selection != selection) {
    cached = {doc, selection,
              std::make_shared<const std::string>(selectionHalosMarkup(*doc, *selection))};
  }
  return cached.markup;
}

// The marks and dynamic layers both need this part, so whichever is built first computes it and
// the other reuses it until the document changes.
const MoveSplit::Dynamic& Editor::dynamicPart(LiveMove& live) {
  if (!live.dynamic) live.dynamic = live.split->dynamicPart(*live.doc);
  return *live.dynamic;
}

const MoveSplit* Editor::moveSplit() {
  LiveMove* live = liveMove();
  return live ? &*live->split : nullptr;
}

MovingOffset Editor::movingOffset() {
  Point at;
  // A result from liveMove implies that the controller's gesture is a MoveGesture, so this access
  // cannot throw. Without one, the offset falls back to a default Point, and the end of a shifted
  // drag is seen as a change like any other.
  if (liveMove()) at = std::get<MoveGesture>(*controller_.gesture()).offset;
  if (at.x != offset_.x || at.y != offset_.y) {
    offset_ = at;
    // Drawn from the counter that layer revisions use, so an offset and a layer text are not given
    // the same new number.
    offsetRevision_ = ++layerCounter_;
  }
  return {offset_.x, offset_.y, offsetRevision_};
}

// --- Layers ----------------------------------------------------------------------------------

std::vector<std::uint64_t> Editor::layerKey(Layer layer) {
  // A key must name everything that buildLayer reads for its layer. If a layer starts to use
  // another field and the key is not extended, refresh finds the keys equal and goes on serving
  // the old markup.
  auto r = [&](Field f) { return store_.revision(f); };
  std::uint64_t generation = scenes_.generation();
  // Keys of a drag shown in parts start with its id, the others with 0.
  LiveMove* live = liveMove();
  std::uint64_t id = live ? live->id : 0;
  switch (layer) {
    case Layer::Halos:
      // During a split drag this layer is empty and the halos travel in their own layer, so the id
      // alone is enough and document changes no longer disturb it.
      if (live) return {id};
      return {0, r(Field::Doc), r(Field::Selection)};
    case Layer::Hover:
      // The controller's gesture is not a field of the state and has no revision, so whether one
      // is active goes into the key as a value.
      return {id,
              r(Field::Doc),
              r(Field::Hover),
              r(Field::ToolField),
              r(Field::Editing),
              controller_.isGestureActive() ? 1u : 0u};
    case Layer::Scene:
      if (live) return {id};
      return {0, r(Field::Doc), r(Field::ThemeField), generation};
    case Layer::Ghost:
      return {r(Field::Doc), r(Field::Ghost), r(Field::ThemeField), generation};
    case Layer::Marks:
      return {id,
              r(Field::Doc),
              r(Field::ThemeField),
              r(Field::Selection),
              r(Field::Hover),
              r(Field::ToolField),
              r(Field::MergeHints),
              r(Field::Marquee),
              r(Field::Lasso),
              r(Field::ViewField),
              r(Field::Gesture),
              generation};
    case Layer::Frame:
      // No drag id is needed here: the frame is built from the current document and selection in
      // the same way whether or not the drag is split.
      return {r(Field::Doc),       r(Field::ThemeField), r(Field::Selection),
              r(Field::ToolField), r(Field::ViewField),  r(Field::Gesture),
              r(Field::Marquee),   r(Field::Lasso),      generation};
    case Layer::MovingHalos:
    case Layer::Moving:
      // The markup of these layers stays fixed for the whole drag. Its movement is reported by
      // movingOffset, so a pointer move changes a number and not the text.
      return {id};
    case Layer::Dynamic:
      if (live) return {id, r(Field::Doc)};
      return {0};
  }
  return {};
}

MarkupPtr Editor::buildLayer(Layer layer) {
  const AppState& s = state();
  bool dark = s.theme == Theme::Dark;
  LiveMove* live = liveMove();
  switch (layer) {
    case Layer::Halos:
      // While a drag is shown in parts every halo moves.
      if (live) return emptyMarkup();
      return selectionHalos(s.doc, s.selection);
    case Layer::Hover:
      // Hidden during a pointer gesture.
      if (live) return emptyMarkup();
      return std::make_shared<const std::string>(hoverMarkup(s, controller_.isGestureActive()));
    case Layer::Scene: {
      if (live) return live->still;
      SceneMarkupPtr markup = scenes_.sceneMarkupFor(s.doc, dark);
      // layerPatch needs the chunks behind both the current and the previous scene text and looks
      // them up in this short list. The last three are kept and the oldest leaves first; the same
      // markup twice in a row is stored once.
      if (sceneMarkups_.empty() || sceneMarkups_.back() != markup) {
        if (sceneMarkups_.size() == 3) sceneMarkups_.erase(sceneMarkups_.begin());
        sceneMarkups_.push_back(markup);
      }
      return markup->whole;
    }
    case Layer::Ghost:
      if (!s.ghost) return emptyMarkup();
      return std::make_shared<const std::string>(
          ghostMarkup(*s.doc, *s.ghost, dark, scenes_.measure()));
    case Layer::Marks: {
      if (!live) return std::make_shared<const std::string>(marksMarkup(s, *currentScene()));
      // A drag changes no valence, and an object it leaves alone keeps its
      // bounds: the scene at the press and the dynamic part know the rest, so
      // the dragged document's whole scene is never built.
      const scene::Scene& atPress = *live->split->baseScene();
      const MoveSplit::Dynamic& dynamic = dynamicPart(*live);
      Point offset = std::get<MoveGesture>(*controller_.gesture()).offset;
      // Looks up an object's bounds during a split drag. The dynamic part comes first, since it
      // was made for the present document. Otherwise the bounds at the press are used, shifted by
      // the offset if the object moves: one at x 40 with an offset of 12 answers 52. An id found
      // in neither gives nothing.
      auto bounds = [&](std::string_view id) -> std::optional<Rect> {
        if (const Rect* r = dynamic.objectBounds.find(id)) return *r;
        const Rect* r = atPress.objectBounds.find(id);
        if (!r) return std::nullopt;
        if (live->split->partOf(scene::ItemKind::Object, std::string(id)) == MovePart::Moving)
          return Rect{r->x + offset.x, r->y + offset.y, r->w, r->h};
        return *r;
      };
      return std::make_shared<const std::string>(
          marksMarkup(s, MarksGeometry{atPress.issues, bounds}));
    }
    case Layer::Frame:
      // The bounds below are passed as a call, so they are worked out only when frameMarkup asks
      // for them.
      if (frameHidden(s)) return emptyMarkup();
      return std::make_shared<const std::string>(
          frameMarkup(s, [&] { return scenes_.selectionBounds(s.doc, s.selection, dark); }));
    case Layer::MovingHalos:
      return live ? live->halos : emptyMarkup();
    case Layer::Moving:
      return live ? live->moving : emptyMarkup();
    case Layer::Dynamic:
      if (!live) return emptyMarkup();
      return std::make_shared<const std::string>(scene::primsToCanvasSvg(dynamicPart(*live).prims));
  }
  return emptyMarkup();
}

// Finds the revision for a new text. If any layer shows that text, or showed it just before, its
// number is used again, so the same content is recognised across layers, as when a drag of the
// whole drawing passes the scene's markup to the moving layer. Empty text gets a fresh number each
// time.
double Editor::revisionOf(const MarkupPtr& markup) {
  if (!markup->empty()) {
    for (const LayerCache& other : layers_) {
      for (const auto& [shown, revision] :
           {std::pair{other.markup, other.revision}, std::pair{other.previous, other.previousRevision}}) {
        // The pointers are compared first because the text comparison can run over a whole
        // drawing.
        if (shown && (shown == markup || *shown == *markup)) return revision;
      }
    }
  }
  return ++layerCounter_;
}

void Editor::refresh(Layer layer) {
  LayerCache& cache = layers_[static_cast<std::size_t>(layer)];
  std::vector<std::uint64_t> key = layerKey(layer);
  // Equal keys mean that nothing the layer reads has changed, so neither the markup nor the
  // revision is touched.
  if (cache.markup && key == cache.key) return;
  MarkupPtr markup = buildLayer(layer);
  // A new key may still yield the same text. The revision then stays, and a reader that watches
  // revisions has nothing to insert again.
  if (!cache.markup || (markup != cache.markup && *markup != *cache.markup)) {
    // The number must be found before the cache is shifted, because revisionOf also searches this
    // layer's previous entry. If text A had revision 7 and B had 8, a return to A answers 7; after
    // the shift, A's entry would already be overwritten.
    double revision = revisionOf(markup);
    cache.previous = std::move(cache.markup);
    cache.previousRevision = cache.revision;
    cache.revision = revision;
    cache.markup = std::move(markup);
  }
  cache.key = std::move(key);
}

double Editor::layerRevision(Layer layer) {
  refresh(layer);
  return layers_[static_cast<std::size_t>(layer)].revision;
}

const std::string& Editor::layerMarkup(Layer layer) {
  refresh(layer);
  return *layers_[static_cast<std::size_t>(layer)].markup;
}

// Answers the chunks of the scene that differ from what the reader holds. Nothing is answered for
// other layers, or when no patch can be made, and the reader then has to take the whole markup.
std::optional<LayerPatch> Editor::layerPatch(std::string_view layer, double fromRevision) {
  if (parseLayer(layer) != Layer::Scene) return std::nullopt;
  refresh(Layer::Scene);
  const LayerCache& cache = layers_[static_cast<std::size_t>(Layer::Scene)];
  // One step back is remembered, so a reader that missed a revision in between cannot be patched.
  if (!cache.previous || cache.previousRevision != fromRevision) return std::nullopt;
  auto chunksOf = [&](const MarkupPtr& whole) -> const SceneMarkup* {
    // Matching by pointer ties a cached text to the exact markup it came from. A text not in the
    // list, such as the still part of a drag, has no chunks and so ends in no patch.
    for (const SceneMarkupPtr& markup : sceneMarkups_)
      if (markup->whole == whole) return markup.get();
    return nullptr;
  };
  const SceneMarkup* now = chunksOf(cache.markup);
  const SceneMarkup* was = chunksOf(cache.previous);
  if (!now || !was || now->whole->empty() || was->whole->empty()) return std::nullopt;
  LayerPatch patch;
  // Counts the chunks now present in the three groups, for the size test at the end. With 10
  // chunks, 5 changes are still sent as a patch, since 10 is not above 10; 6 changes give 12 and
  // are refused.
  std::size_t total = 0;
  for (int k = 0; k < 3; ++k) {
    const auto& chunks = now->chunks[k];
    // The count tells the reader about chunks removed from the end, which appear in no change:
    // from 5 chunks to the same first 4, the changes are empty and the count is 4.
    patch.counts[k] = chunks.size();
    total += chunks.size();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      const auto& before = was->chunks[k];
      // Chunks are matched by position. One past the end of the earlier list counts as changed,
      // and an insertion near the front can therefore mark the chunks behind it as well.
      if (i < before.size() && (before[i] == chunks[i] || *before[i] == *chunks[i])) continue;
      patch.changes.push_back({k, i, chunks[i]});
    }
  }
  // A change of most of the drawing is as quick to insert whole.
  if (patch.changes.size() * 2 > total) return std::nullopt;
  return patch;
}

double Editor::layerRevision(std::string_view layer) {
  std::optional<Layer> parsed = parseLayer(layer);
  // An unknown layer name answers -1 here and empty text in layerMarkup, so neither call fails.
  return parsed ? layerRevision(*parsed) : -1;
}

std::string Editor::layerMarkup(std::string_view layer) {
  std::optional<Layer> parsed = parseLayer(layer);
  return parsed ? layerMarkup(*parsed) : std::string();
}

GridRecord Editor::grid() const {
  const View& v = state().view;
  return {gridTile(v.zoom), v.x, v.y};
}

std::string Editor::cursor() const {
  return std::string(cursorFor(state(), grabbing_, spaceHeld_));
}

BadgeRecord Editor::badge() const {
  const auto& b = state().badge;
  if (!b) return {};
  Point at = badgePosition(*b);
  return {true, b->text, at.x, at.y};
}

bool Editor::showEmptyHint() const {
  return editor::showEmptyHint(state());
}

std::string Editor::tool() const {
  return std::string(toText(state().tool));
}

std::string Editor::theme() const {
  return std::string(toText(state().theme));
}

PointerRecord Editor::lastPointer() const {
  const LastPointer& p = controller_.lastPointer();
  return {p.inside, p.screen.x, p.screen.y, p.doc.x, p.doc.y};
}

ToastRecord Editor::toast() const {
  const auto& t = state().toast;
  if (!t) return {};
  return {true, static_cast<double>(t->id), t->text, std::string(toText(t->tone))};
}

// --- Text widths ---------------------------------------------------------------------------

void Editor::setMeasure(std::shared_ptr<scene::TextMeasure> measure) {
  scenes_.setMeasure(std::move(measure));
}

void Editor::measureChanged() {
  scenes_.measureChanged();
}

// --- Files and sessions -------------------------------------------------------------------

void Editor::newDocument() {
  auto doc = std::make_shared<model::Document>();
  // A new drawing takes over the style in use. It has to be copied before the load, which replaces
  // the document it is read from.
  doc->style = state().doc->style;
  store_.loadDocument(doc, std::nullopt, std::string(documents::kUntitledName));
  store_.fitView(std::nullopt);
  store_.setTool(Tool::Bond);
}

std::string Editor::openFile(std::string_view name, std::string_view text, std::string_view path,
                             bool picture) {
  documents::DecodeResult decoded =
      documents::decodeOpenedFile({name, text, picture}, state().doc->style);
  // A file that cannot be decoded leaves the present drawing in place, and the reason goes back to
  // the caller.
  if (!decoded.ok()) return decoded.error;
  std::optional<std::string> filePath;
  // The path is kept for a native file alone. For other content the document has no path, so
  // beginSave leaves its path empty and a plain save does not point at the imported source.
  if (decoded.value->native && !path.empty()) filePath = std::string(path);
  store_.loadDocument(decoded.value->doc, std::move(filePath),
                      std::string(documents::baseName(name)));
  // The fit measures the scene of the current document, so it has to follow the load.
  fitDrawing(1.6);
  store_.setTool(Tool::Select);
  if (!decoded.value->note.empty()) showToast(decoded.value->note, "error");
  return "";
}

SaveRequest Editor::beginSave(bool asNew) {
  // Text in an open editor must be in the document before it is held and serialized, or the file
  // would lack it.
  finishEditing();
  SaveRequest request;
  request.ticket = ++saveCounter_;
  // Editing can go on while the file is being written, so the exact value written is held under
  // its ticket. If A is held and the user moves on to B, finishSave records A as saved and the
  // drawing still counts as changed.
  saves_[request.ticket] = state().doc;
  request.text = documents::serializeDocument(*state().doc);
  // An empty path tells the caller that no target is known, either because a new file was asked
  // for or because the drawing has none yet.
  if (!asNew && state().filePath) request.path = *state().filePath;
  request.suggestedName = state().fileName + ".quorix";
  return request;
}

void Editor::finishSave(double ticket, std::string_view path, std::string_view name) {
  auto held = saves_.find(ticket);
  // A ticket that was dropped or already finished is ignored, so a late or repeated answer cannot
  // change the saved value.
  if (held == saves_.end()) return;
  // The pointer is copied out first, since erasing the entry destroys the one it holds.
  DocumentPtr doc = held->second;
  saves_.erase(held);
  std::optional<std::string> filePath;
  if (!path.empty()) filePath = std::string(path);
  store_.markSaved(doc, std::move(filePath), std::string(documents::baseName(name)));
}

void Editor::dropSave(double ticket) {
  // The saved value stays as it was, so a failed or abandoned write does not make the drawing look
  // saved. An unknown ticket is harmless.
  saves_.erase(ticket);
}

std::optional<documents::SessionRecord> Editor::sessionSnapshot(double at,
                                                                bool duringGesture) const {
  const AppState& s = state();
  documents::SessionRecord record;
  // The editor is tested before the gesture, because both can be open at once and the gesture
  // branch would then leave out the typed text or answer nothing.
  if (s.editing) {
    // A new text box lives inside an open gesture until its editor closes:
    // the drawing as shown holds it with its text as typed so far.
    record.doc = controller_.documentAsShown();
  } else if (s.gesture) {
    if (!duringGesture) return std::nullopt;
    // The value from the start of the gesture is recorded, not the half-finished one on the
    // canvas.
    record.doc = s.gesture->doc;
  } else {
    record.doc = s.doc;
  }
  record.filePath = s.filePath;
  record.fileName = s.fileName;
  // Compared with the document chosen above, not the current one, so that the flag matches what
  // the record holds.
  record.dirty = record.doc != s.savedDoc;
  record.at = at;
  return record;
}

std::string Editor::sessionRecord(double at, bool duringGesture) const {
  std::optional<documents::SessionRecord> record = sessionSnapshot(at, duringGesture);
  return record ? documents::sessionRecordText(*record) : "";
}

bool Editor::beginSessionRecord(double at) {
  std::optional<documents::SessionRecord> record = sessionSnapshot(at, false);
  if (record) {
    // The writer starts from the snapshot taken now. Edits made between pieces do not enter the
    // record, and a new call replaces a record that was only partly read.
    sessionWriter_.emplace(*record);
  } else {
    sessionWriter_.reset();
  }
  return sessionWriter_.has_value();
}

std::string Editor::sessionRecordPiece(double records) {
  if (!sessionWriter_) return "";
  // At least one record is asked for, even when the argument is below 1 or NaN, so that a caller's
  // loop moves forward.
  std::string piece = sessionWriter_->next(records >= 1 ? static_cast<std::size_t>(records) : 1);
  // The writer goes as soon as it is done, so the call after the last piece answers empty text.
  if (sessionWriter_->done()) sessionWriter_.reset();
  return piece;
}

bool Editor::applySession(documents::SessionRead read) {
  store_.loadDocument(read.doc, std::move(read.filePath), std::move(read.fileName), read.saved);
  restoredAt_ = read.at;
  // Read back from the store, so that the later test compares the very pointer the state holds.
  // Any edit stores another pointer and thereby shows that the session has been worked on.
  restoredDoc_ = state().doc;
  return read.restores;
}

bool Editor::restoreSession(std::string_view text) {
  // The marks are reset before the text is read. If the read fails, the time stays 0 and the
  // present document counts as untouched, so a handoff session can still be applied.
  restoredAt_ = 0;
  restoredDoc_ = state().doc;
  std::optional<documents::SessionRead> read = documents::readSessionRecord(text);
  return read && applySession(std::move(*read));
}

bool Editor::restoreHandoffSession(std::string_view text) {
  std::optional<documents::SessionRead> read = documents::readSessionRecord(text);
  // A handoff replaces the drawing only if it is no older than the restored session and the
  // document has not changed since. After a restore at time 500, a record of 400 is refused and
  // one of 500 is taken.
  if (!read || read->at < restoredAt_ || state().doc != restoredDoc_) return false;
  // The answer of applySession is ignored here: true means that the handoff was loaded, whether or
  // not the record marks itself as restoring something.
  applySession(std::move(*read));
  return true;
}

}  // namespace quorix::facade
