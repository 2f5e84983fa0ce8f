#pragma once

// The inline editors of atom labels and text boxes: what closing one does to
// the drawing, and where and how large the page draws it. Pure functions of
// the state; the pointer controller applies the outcome (inline_editing.cpp).

#include <optional>
#include <string>
#include <string_view>

#include "editor/app_state.h"
#include "scene/text_measure.h"

namespace quorix::editor {

/// What committing the open inline editor with a text does.
struct EditOutcome {
  enum class Action {
    None,        // nothing changes
    Withdraw,    // the new text box goes again: the open gesture is cancelled
    Commit,      // one undoable edit
    EndNewText,  // the new text box's open gesture ends as one undo entry
  };
  Action action = Action::None;
  /// The drawing afterwards (before the store re-anchors attachments).
  DocumentPtr doc;
  /// The selection afterwards; null keeps the current one.
  SelectionPtr selection;
  /// A new text box was kept: the select tool takes over.
  bool toSelectTool = false;
  /// Said when the typed text was longer than the document keeps.
  std::string notice;
};

/// What the editors say when a text was cut to the length a document keeps.
inline constexpr std::string_view kLabelCutNotice =
    "A label holds at most 40 characters, so the rest was cut.";
inline constexpr std::string_view kBracketLabelCutNotice =
    "A bracket label holds at most 24 characters, so the rest was cut.";
inline constexpr std::string_view kTextCutNotice =
    "A text box holds at most 5,000 characters, so the rest was cut.";

/// The outcome of committing the open editor of `state` with `text`:
/// - an atom label changes when the trimmed text is neither blank nor the
///   text the editor opened with;
/// - a text box takes the text without its trailing white space; blank text
///   withdraws a new box and deletes an existing one.
EditOutcome editOutcome(const AppState& state, std::string_view text);

/// The inline editor as the page draws it; `kind` "" when none is open or its
/// item is missing (or is no longer a text).
struct InlineEditorRecord {
  std::string kind;  // "", "atom" or "text"
  std::string id;
  std::string initial;  // an atom's opening text; a text box's text
  double x = 0;         // screen pixels: the atom, or the text box's anchor
  double y = 0;
  double fontSize = 0;
  bool bold = false;
  bool italic = false;
  double lineHeight = 0;
};
/// The smallest and largest font size of the atom editor (pixels).
inline constexpr double kAtomEditorMinFont = 13;
inline constexpr double kAtomEditorMaxFont = 34;
InlineEditorRecord inlineEditorRecord(const AppState& state);

/// The text editor's box for a value, in screen pixels.
struct TextBoxSize {
  double w = 0;
  double h = 0;
};
/// With the text size s on screen: as wide as the widest line plus 1.2 s (an
/// empty line measured as one space) and at least 5 s; as high as its lines
/// at 1.28 s each plus 2. {0, 0} when no text editor is open.
TextBoxSize inlineTextBoxSize(const AppState& state, scene::TextMeasure& measure,
                              std::string_view value);

}  // namespace quorix::editor
