// Export, copy and paste: what the editor puts into figures and onto the
// clipboard, and what it makes of what comes back.
#include <algorithm>

#include "base/json.h"
#include "base/number_text.h"
#include "base/text.h"
#include "documents/document_file.h"
#include "editor/hit_test.h"
#include "facade/editor.h"
#include "figures/embedded_document.h"
#include "interchange/molfile.h"
#include "interchange/molfile_import.h"
#include "interchange/smiles_text.h"
#include "model/annotation_edits.h"
#include "model/atom_edits.h"
#include "model/atom_graph.h"
#include "model/fragments.h"
#include "model/label_expansion.h"

namespace quorix::facade {

using editor::LastPointer;
using editor::selectionBounds;
using editor::selectionOfAll;
using editor::Tool;

namespace {

/// Longest text a paste turns into a text box, in UTF-16 units.
constexpr std::size_t kPastedTextLimit = 5000;

// Without a selection this lists the atoms of the whole document in document order. With one, it
// can still come back empty, for instance when just an arrow is selected, so callers test the list
// rather than the selection.
model::IdList scopeAtomIds(const model::Document& doc, const std::optional<model::Selection>& sel) {
  if (!sel) {
    model::IdList all;
    all.reserve(doc.atoms.size());
    for (const auto& atom : doc.atoms) all.push_back(atom->id);
    return all;
  }
  return model::selectionAtoms(doc, *sel).ids();
}

// The Molfile of the given atoms with their readable labels expanded.
std::string expandedMolfile(const model::DocumentPtr& doc, const model::IdList& atoms) {
  // Expanding gives a separate document with its own atom list, so the writer below has to get
  // expansion.atoms and not the ids passed in, which may lack atoms that a label turned into.
  model::LabelExpansion expansion = model::expandLabels(doc, atoms);
  interchange::MolfileOptions options;
  for (const std::string& id : expansion.unspecified) options.unspecified.insert(id);
  interchange::MolfileWriteResult written =
      interchange::writeMolfile(*expansion.doc, expansion.atoms, options);
  // A failed write becomes an empty string: the copy then carries no text but still has its
  // fragment.
  return written.ok() ? written.value->text : std::string();
}

// Every record of a document, as a fragment.
model::FragmentPtr wholeFragment(const model::Document& doc) {
  return model::extractFragment(doc, selectionOfAll(doc));
}

// A fragment as JSON text: the document record of the fragment's records,
// where they are.
std::string fragmentJson(const model::FragmentPtr& fragment) {
  // The insertion point is the fragment's own centre, which makes the shift zero and keeps the
  // coordinates as drawn.
  model::FragmentInsertion placed =
      model::insertFragment(model::newDocument(), *fragment, model::fragmentCenter(*fragment));
  return documents::documentRecordJson(*placed.doc);
}

// The page clipboard's fragment, read as an opened document is read (every
// value checked, unknown values dropped); nothing when it is not a record
// with atoms and bonds or holds nothing.
model::FragmentPtr readFragmentJson(std::string_view json) {
  std::optional<base::Json> value = base::parseJson(json);
  // Only the presence of the two keys is tested here; what they hold is left to normalizeDocument.
  // A null result lets pasteText try its next reading of the clipboard.
  if (!value || !value->isObject() || !value->find("atoms") || !value->find("bonds")) return nullptr;
  model::DocumentPtr doc = documents::normalizeDocument(*value);
  if (model::isDocumentEmpty(*doc)) return nullptr;
  return wholeFragment(*doc);
}

// Turns both "\r\n" and a lone '\r' into one '\n': "a\r\nb\rc" becomes "a\nb\nc".
std::string normalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // Steps over the '\n' of a pair, which would otherwise be copied as a second line break.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// Goes by code points, with decodeUtf8 moving pos forward, so white space outside ASCII such as a
// no-break space is found too.
bool hasWhiteSpace(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size())
    if (base::isJsWhitespace(base::decodeUtf8(text, pos))) return true;
  return false;
}

}  // namespace

// A missing selection and an empty one both become nullopt. Exports and label checks read that as
// the whole document, while copying and duplicating read it as nothing to do.
std::optional<model::Selection> Editor::exportSelection() const {
  const SelectionPtr& sel = state().selection;
  if (!sel || model::isSelectionEmpty(*sel)) return std::nullopt;
  return *sel;
}

std::string Editor::exportBundle(bool white, std::string_view title, bool figure) {
  // Ending a text edit can change the document and the selection, so it comes before either is
  // read.
  finishEditing();
  figures::ExportOptions options;
  options.selection = exportSelection();
  options.whiteBackground = white;
  if (!title.empty()) options.title = std::string(title);
  options.figureRecord = figure;
  std::optional<figures::ExportBundle> bundle =
      figures::buildExport(state().doc, options, &scenes_.measure());
  // An empty string, which is no JSON, tells the caller that there was nothing to export.
  if (!bundle) return {};
  std::string out = "{\"svg\":";
  base::appendJsonString(out, bundle->svg);
  out += ",\"width\":" + base::numberToText(bundle->width);
  out += ",\"height\":" + base::numberToText(bundle->height);
  // figureJson goes in as it is because it is JSON already; svg and document are plain text and
  // have to be escaped as strings. Without a figure record the key is still there, holding null.
  out += ",\"figure\":" + (figure ? bundle->figureJson : std::string("null"));
  out += ",\"document\":";
  base::appendJsonString(out, bundle->document);
  out += '}';
  return out;
}

// Unlike exportBundle this leaves an edit in progress alone, so asking for a preview does not
// disturb typing.
std::string Editor::exportPreview() {
  figures::ExportOptions options;
  options.selection = exportSelection();
  std::optional<figures::PreviewSvg> preview =
      figures::previewSvg(state().doc, options, &scenes_.measure());
  if (!preview) return {};
  std::string out = "{\"svg\":";
  base::appendJsonString(out, preview->svg);
  out += ",\"width\":" + base::numberToText(preview->width);
  out += ",\"height\":" + base::numberToText(preview->height) + "}";
  return out;
}

bool Editor::isDocumentEmpty() const {
  return model::isDocumentEmpty(*state().doc);
}

bool Editor::hasSelection() const {
  return exportSelection().has_value();
}

// Differs from hasSelection and isDocumentEmpty: with just a text box selected it is false, even
// if the document has atoms elsewhere.
bool Editor::scopeHasAtoms() const {
  return !scopeAtomIds(*state().doc, exportSelection()).empty();
}

std::string Editor::unreadLabels() const {
  model::IdList atoms = scopeAtomIds(*state().doc, exportSelection());
  base::Json list = base::Json::array();
  if (atoms.empty()) return base::stringifyJson(list);
  for (const std::string& label : model::classifyLabels(*state().doc, atoms).unread)
    list.push(label);
  return base::stringifyJson(list);
}

// Copies as two things: a fragment that keeps the drawing whole, and a text for other programs.
// The text is a Molfile when atoms are selected, otherwise the words of the selected text boxes.
ClipboardPayload Editor::copySelection() {
  finishEditing();
  std::optional<model::Selection> sel = exportSelection();
  if (!sel) return {};
  const model::DocumentPtr& doc = state().doc;
  model::FragmentPtr fragment = model::extractFragment(*doc, *sel);
  ClipboardPayload payload;
  if (!fragment->atoms.empty()) {
    // These ids are looked up in doc and not in the fragment, which relies on extractFragment
    // keeping the document's ids.
    model::IdList ids;
    ids.reserve(fragment->atoms.size());
    for (const model::Atom& atom : fragment->atoms) ids.push_back(atom.id);
    payload.text = expandedMolfile(doc, ids);
  } else {
    // Without atoms, the non-empty text objects are joined by line breaks. A selection of arrows
    // alone leaves the text empty, yet the fragment below still carries them.
    for (const model::DocObject& object : fragment->objects) {
      const auto* text = object.as<model::TextObject>();
      if (!text || text->text.empty()) continue;
      if (!payload.text.empty()) payload.text += '\n';
      payload.text += text->text;
    }
  }
  payload.fragment = fragmentJson(fragment);
  // Remembered so that pasteText can recognise this same text when it comes back without its
  // fragment, and paste the full drawing instead of reading the Molfile.
  lastCopied_ = {payload.text, fragment};
  return payload;
}

// Pastes land under the pointer while it is inside the canvas, otherwise in the middle of what is
// visible.
model::Point Editor::pastePoint() const {
  const LastPointer& pointer = controller_.lastPointer();
  return pointer.inside ? pointer.doc : store_.visibleCentre();
}

// Shared end of the structure pastes. The fragment is first brought to the bond length of this
// document, then inserted and committed with the added records as the new selection, so the user
// can move them at once.
void Editor::pasteFragment(const model::FragmentPtr& fragment) {
  model::FragmentPtr scaled =
      model::normalizeFragment(fragment, state().doc->style.bondLength);
  model::FragmentInsertion inserted = model::insertFragment(state().doc, *scaled, pastePoint());
  store_.setTool(Tool::Select);
  store_.commit(inserted.doc, std::make_shared<const model::Selection>(inserted.added));
}

// False means the document was not touched, which lets pasteText go on to its other readings.
bool Editor::pasteDocumentText(std::string_view text) {
  documents::DocumentFileRead read = documents::parseDocumentFile(text);
  if (!read.ok() || model::isDocumentEmpty(*read.document)) return false;
  pasteFragment(wholeFragment(*read.document));
  return true;
}

void Editor::pasteTextBox(std::string_view text) {
  // Line breaks are unified before the cut, so that "\r\n" counts as one unit towards the limit
  // and the cut cannot fall between its halves.
  std::string box = base::cutUtf16(normalizeLineBreaks(text), kPastedTextLimit);
  model::ObjectAdded added = model::addText(state().doc, pastePoint(), box);
  auto selection = std::make_shared<model::Selection>();
  selection->objects.push_back(added.id);
  store_.setTool(Tool::Select);
  store_.commit(added.doc, std::move(selection));
}

// Tries the readings from richest to poorest: a document embedded in the text, the page's
// fragment, the last copy, a Molfile, a SMILES, and last a text box. The outcomes "molfile" and
// "smiles" mean that nothing was inserted yet and that the caller has to have the returned text
// read. "error" carries a message, and "none" means the paste held no text.
PasteOutcome Editor::pasteText(std::string_view text, std::string_view fragmentJsonText) {
  finishEditing();
  // A tag whose content cannot be read, or whose document is empty, is no error: the text falls
  // through to the steps below.
  if (text.find(figures::kDocumentTagOpen) != std::string_view::npos) {
    std::optional<std::string> embedded = figures::extractEmbeddedDocument(text);
    if (embedded && pasteDocumentText(*embedded)) return {"done", {}, {}};
  }
  if (!fragmentJsonText.empty()) {
    if (model::FragmentPtr fragment = readFragmentJson(fragmentJsonText)) {
      pasteFragment(fragment);
      return {"done", {}, {}};
    }
  }
  // The whole text has to be equal, character for character; a copy edited elsewhere is read
  // afresh.
  if (lastCopied_ && lastCopied_->first == text) {
    pasteFragment(lastCopied_->second);
    return {"done", {}, {}};
  }
  std::string trimmed = base::trimJs(text);
  if (trimmed.empty()) return {"none", {}, {}};
  // Tested on the untrimmed text, since a Molfile may begin with a blank name line and its lines
  // are counted from the top.
  if (interchange::looksLikeMolfile(text)) {
    interchange::MolfileReading reading = interchange::molfileReading(text);
    if (reading.library) return {"molfile", std::string(text), {}, reading.ownFallback};
    std::string refused = pasteMolfile(text);
    if (!refused.empty()) return {"error", {}, refused};
    return {"done", {}, {}};
  }
  // A malformed SMILES (a truncated copy, most often) is pasted as the text it is.
  if (!hasWhiteSpace(trimmed) && interchange::looksLikeSmiles(trimmed) &&
      interchange::checkSmiles(trimmed).error.empty())
    return {"smiles", trimmed, {}};
  // The text goes in untrimmed, so its indentation and blank lines survive in the box.
  pasteTextBox(text);
  // A text of SMILES characters alone is a structure too long for pasting,
  // not prose: the user is told why it is not drawn.
  if (!hasWhiteSpace(trimmed) && !interchange::looksLikeSmiles(trimmed) &&
      interchange::inSmilesAlphabet(trimmed))
    showToast(
        "The pasted SMILES is longer than 4,000 characters, so it was added as text; open it "
        "from a .smi file to draw it.",
        "info");
  return {"done", {}, {}};
}

// Returns the reason for a refusal, or an empty string once the structure is in. A refusal leaves
// the document as it was; a note about a successful import is shown after the insertion.
std::string Editor::pasteMolfile(std::string_view text) {
  interchange::MolfileImportResult read =
      interchange::importMolfile(text, state().doc->style.bondLength);
  if (!read.ok()) return read.error;
  pasteFragment(read.value->fragment);
  if (!read.value->note.empty()) showToast(read.value->note, "error");
  return "";
}

void Editor::duplicateSelection() {
  std::optional<model::Selection> sel = exportSelection();
  if (!sel) return;
  const model::DocumentPtr& doc = state().doc;
  model::FragmentPtr fragment = model::extractFragment(*doc, *sel);
  std::optional<model::Point> centre = model::selectionCenter(*doc, *sel);
  if (!centre) return;
  std::optional<model::Rect> bounds = selectionBounds(*doc, *currentScene(), *sel);
  // The copy goes to the right by the width of the selection plus a gap of 1.2 bond lengths. A
  // selection 100 wide with bonds of 40 moves by 100 + 48 = 148; without bounds just the gap of 48
  // is used.
  double offset = (bounds ? bounds->w : 0) + 1.2 * doc->style.bondLength;
  model::FragmentInsertion inserted =
      model::insertFragment(doc, *fragment, {centre->x + offset, centre->y});
  store_.commit(inserted.doc, std::make_shared<const model::Selection>(inserted.added));
}

figures::RasterSize Editor::rasterSize(double width, double height, double scale) {
  return figures::rasterSize(width, height, scale);
}

}  // namespace quorix::facade
