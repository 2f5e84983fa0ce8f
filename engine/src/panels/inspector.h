#pragma once

// The inspector's view model and its edits. The page draws the model as it
// is; every change of a control comes back as one edit record, applied to the
// store's current document and selection as one undo entry.
//
// View model (JSON; a section is null when it is not shown):
//   {"analysis": {"eyebrow", "empty", "heavy", "formula": FormulaRecord,
//                 "facts": [{"term", "each"?, "value", "unit"?}],
//                 "composition": [{"el", "percent", "text", "colour"}],
//                 "repeatNotice", "multipliedNotice", "valenceNotice",
//                 "partialNotice", "unreadNotice",
//                 "properties": {"enabled", "key", "atoms", "limitNotice"}},
//    "atoms", "bonds", "arrows", "texts", "brackets", "orbitals",
//    "arrange": {"title", "groups": counted up to 3}, "style": {...}}
// Mixed values are null. Notices are null or their text; flags are booleans.
//
// Edit records: {"op": name, "value": ...}; see `applyInspectorEdit`.

#include <functional>
#include <string>
#include <string_view>

#include "editor/app_state.h"
#include "scene/scene.h"

namespace quorix::editor {
class Store;
}

namespace quorix::panels {

/// Scopes up to this many atoms get their molecular properties computed.
inline constexpr std::size_t kPropertiesAtomLimit = 400;

/// The document's scene for the current theme, built when first asked for.
using SceneSource = std::function<const scene::Scene&()>;

/// The inspector's view model for the state. The scene is asked for only
/// where drawn bounds count (arranging a selection that holds annotations):
/// during a drag the dragged document's whole scene is never built.
std::string inspectorJson(const editor::AppState& state, const SceneSource& scene);

/// True when the inspector shows the same for the two documents (with the
/// same selection and theme): they differ only in where atoms stand, and
/// nothing it shows follows positions (repeat units take in the atoms inside
/// their brackets, and brackets take in groups to arrange; so neither may be
/// there). Every move of a drag is such a change.
bool inspectorUnchanged(const model::Document& before, const model::Document& now);

/// What an edit did beyond the commit.
struct InspectorEditResult {
  std::string error;   // "" when the record was understood
  bool fitView = false;  // the drawing style named the bond length
  std::string notice;  // said after the edit (a text was cut)
};

/// Applies one edit record to the selected things of its kind, as one commit:
///   element {value}, label {value}, charge {delta}, isotope {value},
///   radical {value}; bondOrder, bondStereo, bondPlace {value}, reverseBonds;
///   arrowKind {value}, flipCurve, reverseArrows; textSize, textBold,
///   textItalic, textFormula {value}; bracketStyle, bracketSub, bracketSup
///   {value}, repeatHeight, repeatLabelSize {value}; orbitalKind,
///   orbitalFill, orbitalSize {value}, swapPhases; style {value: patch},
///   preset {value: key}.
InspectorEditResult applyInspectorEdit(editor::Store& store, std::string_view recordJson);

/// The molecular properties (the bridge's summary as JSON: smiles, logP,
/// tpsa, donors, acceptors, rotatableBonds, stereoCenters) as the rows the
/// panel shows: {"smiles", "rows": [{"term", "value", "unit"?}]}; "rows" is
/// empty unless logP is a finite number.
std::string propertyRowsJson(std::string_view summaryJson);

}  // namespace quorix::panels
