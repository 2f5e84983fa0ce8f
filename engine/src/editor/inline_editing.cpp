/*
 * Runs the in-place editing of atom labels and text boxes, from opening an edit to storing or
 * dropping what was typed. An edit begins by filling the edit buffer and setting the editing
 * state. When it ends, editOutcome decides from the state and the text alone what should happen,
 * and commitEditing carries that out on the store. The same decision serves documentAsShown, which
 * previews the result without storing it. The remaining functions give the editor box its screen
 * position, font and size.
 */
#include "editor/inline_editing.h"

#include <algorithm>

#include "base/text.h"
#include "editor/controller.h"
#include "editor/store.h"
#include "editor/tools.h"
#include "model/annotation_edits.h"
#include "model/atom_edits.h"
#include "scene/annotations.h"

namespace quorix::editor {

using model::Selection;

namespace {

// Null both for a missing object and for one of another type, so callers treat the two alike.
const model::TextObject* textObject(const model::Document& doc, std::string_view id) {
  const model::DocObject* object = doc.objects.find(id);
  return object ? object->as<model::TextObject>() : nullptr;
}

}  // namespace

EditOutcome editOutcome(const AppState& state, std::string_view text) {
  EditOutcome out;
  out.doc = state.doc;
  if (!state.editing) return out;
  const EditingState& editing = *state.editing;
  const model::Document& doc = *state.doc;

  if (editing.kind == EditingState::Kind::Atom) {
    model::LimitedText typed = model::limitText(base::trimJs(text), model::kLabelUnits);
    // Trimmed again because the cut can fall just after a space and leave it at the end.
    typed.text = base::trimJs(typed.text);
    // Blank input leaves the label as it was instead of clearing it, and unchanged input makes no
    // commit.
    if (typed.text.empty() || typed.text == editing.initial) return out;
    out.action = EditOutcome::Action::Commit;
    out.doc = applyAtomLabel(state.doc, {editing.id}, typed.text);
    if (typed.cut) out.notice = kLabelCutNotice;
    return out;
  }

  // A new box whose store gesture is still open goes with that gesture; one
  // whose gesture was closed meanwhile is an object like any other.
  bool openNew = editing.isNew && state.gesture.has_value();
  // Only the end is trimmed, so leading spaces and blank first lines survive; the blank test trims
  // both ends.
  model::LimitedText limited = model::limitText(base::trimEndJs(text), model::kTextUnits);
  std::string kept = base::trimEndJs(limited.text);
  bool blank = base::trimJs(kept).empty();
  // The object may have gone while its editor was open. An open gesture must still be withdrawn
  // then; otherwise nothing is left to do.
  if (!textObject(doc, editing.id)) {
    if (openNew) {
      out.action = EditOutcome::Action::Withdraw;
      out.doc = state.gesture->doc;
    }
    return out;
  }
  if (blank) {
    if (openNew) {
      out.action = EditOutcome::Action::Withdraw;
      out.doc = state.gesture->doc;
    } else {
      out.action = EditOutcome::Action::Commit;
      out.doc = model::deleteSelection(state.doc, Selection{{}, {}, {editing.id}});
      // The deleted box must not stay selected, so the selection is emptied in the same commit.
      out.selection = model::emptySelection();
    }
    return out;
  }
  out.action = openNew ? EditOutcome::Action::EndNewText : EditOutcome::Action::Commit;
  out.doc = model::updateObjects(state.doc, {editing.id}, [&](model::DocObject& o) {
    // The unchecked dereference relies on the textObject test above having found a text object
    // under this identifier.
    o.as<model::TextObject>()->text = kept;
  });
  out.selection = std::make_shared<const Selection>(Selection{{}, {}, {editing.id}});
  out.toSelectTool = editing.isNew;
  if (limited.cut) out.notice = kTextCutNotice;
  return out;
}

InlineEditorRecord inlineEditorRecord(const AppState& state) {
  InlineEditorRecord out;
  if (!state.editing) return out;
  const EditingState& editing = *state.editing;
  const model::Document& doc = *state.doc;
  const View& view = state.view;
  if (editing.kind == EditingState::Kind::Atom) {
    const model::Atom* atom = doc.atoms.find(editing.id);
    if (!atom) return out;
    Point at = Store::docToScreen({atom->x, atom->y}, view);
    out.kind = "atom";
    out.initial = editing.initial;
    out.x = at.x;
    out.y = at.y;
    out.fontSize =
        std::max(kAtomEditorMinFont, std::min(kAtomEditorMaxFont, doc.style.fontSize * view.zoom));
  } else {
    const model::TextObject* text = textObject(doc, editing.id);
    if (!text) return out;
    Point at = Store::docToScreen({text->x, text->y}, view);
    out.kind = "text";
    // Read from the object, since editTextObject leaves the editing state's initial text empty.
    out.initial = text->text;
    out.x = at.x;
    out.y = at.y;
    out.fontSize = text->size * view.zoom;
    out.bold = text->bold;
    out.italic = text->italic;
  }
  // Reached only when the atom or text was found; the early returns leave the identifier empty.
  out.id = editing.id;
  out.lineHeight = scene::kTextLineHeight;
  return out;
}

TextBoxSize inlineTextBoxSize(const AppState& state, scene::TextMeasure& measure,
                              std::string_view value) {
  if (!state.editing || state.editing->kind != EditingState::Kind::Text) return {};
  const model::TextObject* text = textObject(*state.doc, state.editing->id);
  if (!text) return {};
  double s = text->size * state.view.zoom;
  double widest = 0;
  std::size_t lines = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = value.find('\n', start);
    std::string_view line = value.substr(start, end == std::string_view::npos ? end : end - start);
    // An empty line is measured as a space. The loop runs at least once and a final newline opens
    // another line, so an empty value counts as one line and "a\n" as two.
    if (line.empty()) line = " ";
    widest = std::max(widest, measure.measure(line, s, text->bold, text->italic));
    ++lines;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // At a font size of 10, a widest line of 80 gives max(50, 80 + 12) = 92; a line of 20 gives the
  // minimum of 50.
  return {std::max(5 * s, widest + 1.2 * s),
          static_cast<double>(lines) * s * scene::kTextLineHeight + 2};
}

// --- The controller's inline editing ---------------------------------------------------

void Controller::editAtomLabel(const std::string& atomId) {
  // Tested before the gesture is aborted, so an unknown atom leaves a running gesture alone.
  if (!state().doc->atoms.find(atomId)) return;
  abortGesture();
  editBuffer = atomLabelText(*state().doc, atomId);
  // The buffer doubles as the initial text, which is how a commit without typing is recognised as
  // no change.
  EditingState editing{EditingState::Kind::Atom, atomId, editBuffer, false};
  store_.setState([&](AppState& n) {
    n.editing = editing;
    n.ghost = nullptr;
    n.hover.reset();
  });
}

void Controller::editTextObject(const std::string& objectId) {
  abortGesture();
  // Looked up after the abort, so the text comes from the document as it stands then.
  const model::TextObject* text = textObject(*state().doc, objectId);
  editBuffer = text ? text->text : std::string();
  EditingState editing{EditingState::Kind::Text, objectId, "", false};
  store_.setState([&](AppState& n) {
    n.editing = editing;
    n.ghost = nullptr;
    n.hover.reset();
  });
}

void Controller::commitEditing(std::optional<std::string> text) {
  if (!state().editing) return;
  // Must be worked out before the editing state is cleared, because editOutcome returns no action
  // without it.
  EditOutcome outcome = editOutcome(state(), text ? *text : editBuffer);
  store_.setState([](AppState& n) { n.editing.reset(); });
  switch (outcome.action) {
    case EditOutcome::Action::None:
      break;
    case EditOutcome::Action::Withdraw:
      store_.cancelGesture();
      break;
    case EditOutcome::Action::Commit:
      if (outcome.selection)
        store_.commit(outcome.doc, outcome.selection);
      else
        store_.commit(outcome.doc);
      break;
    case EditOutcome::Action::EndNewText:
      // The final text has to enter the gesture before it ends, or the box would be kept without
      // it.
      store_.updateGesture(outcome.doc);
      store_.endGesture(outcome.selection);
      break;
  }
  if (outcome.toSelectTool) store_.setTool(Tool::Select);
  if (!outcome.notice.empty()) store_.showToast(outcome.notice);
}

void Controller::cancelEditing() {
  const std::optional<EditingState>& editing = state().editing;
  if (!editing) return;
  // A new text box goes again, as when it is committed blank.
  if (editing->kind == EditingState::Kind::Text && editing->isNew) {
    // Blank text takes the withdrawal path while the box's gesture is open; if that gesture has
    // closed, the box is deleted by a commit.
    commitEditing(std::string());
    return;
  }
  store_.setState([](AppState& n) { n.editing.reset(); });
}

DocumentPtr Controller::documentAsShown() const {
  EditOutcome outcome = editOutcome(state(), editBuffer);
  switch (outcome.action) {
    case EditOutcome::Action::Commit:
    case EditOutcome::Action::EndNewText:
      // Pending text passes through normalizeOnCommit; with no action or a withdrawal the
      // outcome's document is returned as it is.
      return store_.normalizeOnCommit(outcome.doc);
    default:
      return outcome.doc;
  }
}

}  // namespace quorix::editor
