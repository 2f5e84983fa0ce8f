#pragma once

// The left panel's list of what is on the canvas: molecule by molecule (in
// the order of their first atoms), then annotation by annotation, each with
// the selection a click on its row makes.
//
//   layersJson: [{"key", "kind", "title", "formula": FormulaRecord | null,
//                 "detail": text | null}]
//   layerStatesJson: [flag per entry: the entry is selected]
//   layerRowsJson: the entries of one stretch of the list, each with
//                  "on": the entry is selected (a long list is drawn a
//                  screenful at a time)
//
// A large drawing is edited one molecule at a time: the entries of a new
// document value are made from the entries built last, by comparing the two
// documents' records. A molecule none of whose atoms and bonds changed (a
// move changes only positions, which no entry shows), and that no changed
// bond joins, keeps its very entry; only the molecules of the changed records
// are found and counted again.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/formula.h"

namespace quorix::panels {

struct LayerEntry {
  std::string key;            // "m:" + first atom id, or "o:" + object id
  model::Selection selection;  // what a click on the row selects
  std::string kind;           // "molecule" or the object's type
  std::string title;          // the formula text of a molecule, "Group", or the object's title
  bool hasFormula = false;    // the title is a formula (drawn with sub- and superscripts)
  std::string formulaJson;    // the formula record, when it has one
  std::optional<std::string> detail;  // the molar mass with 2 decimals
  /// A molecule's formula (none for an annotation or a molecule of nothing countable).
  std::shared_ptr<const model::FormulaAnalysis> formula;
  /// A molecule's labels that name no group Quorix can read and are no
  /// placeholder, each once, with the place in the document's atom order of
  /// the first atom that carries it.
  std::vector<std::pair<std::size_t, std::string>> unreadLabels;
  /// A molecule's atoms with a valence error.
  std::size_t valenceErrors = 0;
};

/// An entry, shared by the lists of the document values it is the same in.
using LayerEntryPtr = std::shared_ptr<const LayerEntry>;

/// The entries of a document, built once per document value.
const std::vector<LayerEntryPtr>& layerEntries(const model::Document& doc);

/// The same entries counted afresh from the document alone, without the
/// list made before (what `layerEntries` answers, made the slow way).
std::vector<LayerEntryPtr> freshLayerEntries(const model::Document& doc);

/// The labels of the whole drawing that name no group Quorix can read and
/// are no placeholder, each once, in the document's order (what
/// `model::classifyLabels` answers as unread), gathered from the molecules'
/// entries.
std::vector<std::string> unreadLabels(const model::Document& doc);

/// The title of an annotation in the list.
std::string objectTitle(const model::DocObject& object);

/// A selection's atoms and objects, looked up by identifier (made once per
/// selection value: a list drawn a screenful at a time asks again at every
/// scroll and every edit).
struct SelectedIds {
  explicit SelectedIds(model::SelectionPtr selection);
  model::SelectionPtr selection;  // holds the identifiers the sets point into
  std::unordered_set<std::string_view> atoms;
  std::unordered_set<std::string_view> objects;
};

/// True when the entry shows as selected: all its objects are selected; for a
/// molecule, some atom is selected and all its atoms are.
bool isLayerSelected(const LayerEntry& entry, const model::Selection& selection);

std::string layersJson(const model::Document& doc);
/// The entries first .. first + count - 1 (those that exist), with their state.
std::string layerRowsJson(const model::Document& doc, const SelectedIds& selected,
                          std::size_t first, std::size_t count);
std::string layerRowsJson(const model::Document& doc, const model::Selection& selection,
                          std::size_t first, std::size_t count);
std::string layerStatesJson(const model::Document& doc, const model::Selection& selection);

/// The entry with that key, or none.
const LayerEntry* findLayer(const model::Document& doc, std::string_view key);

}  // namespace quorix::panels
