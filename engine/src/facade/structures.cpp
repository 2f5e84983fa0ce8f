/*
 * Connects the template, library and palette panels and the chemistry library's answers to the
 * editor. Structures read from SMILES are cached by their text, and thumbnails, placing and
 * pasting draw on that cache, so a record has to be put before they can succeed. Saved structures
 * live in a list in memory; calls that change it notify through changed() and return the text for
 * the caller to store. Longer work runs in two halves: a begin call keeps the document and hands
 * out a ticket with records, and the finish call redeems the ticket with the answers. What is
 * being placed and which overlays are open is kept in the editor's state instead.
 */
#include "facade/structures.h"

#include <algorithm>
#include <utility>

#include "base/json.h"
#include "base/number_text.h"
#include "base/text.h"
#include "commands/command_table.h"
#include "commands/engine_commands.h"
#include "documents/opened_file.h"
#include "facade/editor.h"
#include "interchange/molfile.h"
#include "interchange/molfile_import.h"
#include "interchange/smiles_text.h"
#include "interchange/structure_record.h"
#include "model/atom_graph.h"
#include "model/formula.h"
#include "model/fragments.h"
#include "panels/templates.h"
#include "scene/scene.h"
#include "scene/svg.h"

namespace quorix::facade {

using editor::Placing;
using editor::Tool;

namespace {

// SMILES records are read at this bond length and thumbnails are drawn in its style. Fragments
// from the cache are scaled to the document's own bond length when they are inserted or pasted.
constexpr double kThumbnailBondLength = 40;
constexpr double kThumbnailMargin = 6;
// Bound of the SMILES cache. A new text arriving at a full cache empties it altogether instead of
// pushing out one entry, so any text may have to be read again.
constexpr std::size_t kMaxSmilesEntries = 512;
constexpr std::string_view kEmptySmilesMessage = "The SMILES is empty.";

// Shown in this order while the palette's query is empty, leaving out those the page has not
// listed through setPaletteCommands.
constexpr std::string_view kSuggestedCommands[] = {"structure.cleanUp", "export.svg",
                                                   "copy.smiles",       "view.fit",
                                                   "view.toggleTheme",  "help.shortcuts"};

// The reply of commands that have something to tell the user; callers know it by its "notice" key.
std::string notice(std::string_view text, std::string_view tone = "info") {
  base::Json out = base::Json::object();
  out.add("notice", text);
  out.add("tone", tone);
  return base::stringifyJson(out);
}

// Answers are matched to records by position, so an answer that is not a string is kept as an
// empty slot: ["a",null,"b"] gives three entries, the middle one without a value. Text that is not
// a JSON array gives no entries at all.
std::vector<std::optional<std::string>> readAnswers(std::string_view json) {
  std::vector<std::optional<std::string>> out;
  std::optional<base::Json> answers = base::parseJson(json);
  if (!answers || !answers->isArray()) return out;
  for (const base::Json& a : answers->asArray()) {
    if (a.isString())
      out.emplace_back(a.asString());
    else
      out.emplace_back(std::nullopt);
  }
  return out;
}

base::Json recordsJson(const std::vector<std::string>& records) {
  base::Json out = base::Json::array();
  for (const std::string& r : records) out.push(r);
  return out;
}

bool isEmptySelection(const model::Selection& s) {
  return s.atoms.empty() && s.bonds.empty() && s.objects.empty();
}

// Gives "1 label" for 1 and "3 labels" for 3; zero takes the plural.
std::string pluralCount(int n, std::string_view one, std::string_view many) {
  return n == 1 ? "1 " + std::string(one) : std::to_string(n) + " " + std::string(many);
}

}  // namespace

// Draws the fragment in a throwaway document, so neither the open document nor its style affects
// the picture. The ink follows the theme, which is why callers cache a light and a dark version
// apart.
ThumbnailRecord thumbnailOf(const model::Fragment& fragment, bool dark,
                            scene::TextMeasure* measure) {
  ThumbnailRecord out;
  auto blank = std::make_shared<model::Document>();
  blank->style.bondLength = kThumbnailBondLength;
  model::DocumentPtr doc = model::insertFragment(blank, fragment, {0, 0}).doc;
  scene::SceneOptions options;
  options.ink = dark ? "#EDEDF2" : "#16161B";
  options.dark = dark;
  options.measure = measure;
  scene::Scene scene = scene::buildScene(*doc, options);
  // Nothing was drawn, so the record goes back with shown unset and no markup.
  if (!scene.bounds) return out;
  const scene::Rect& b = *scene.bounds;
  out.shown = true;
  out.markup = scene::primsToSvg(scene.prims);
  // The margin is added on both sides: bounds at 0, 0 of 100 by 50 give the view box "-6.0 -6.0
  // 112.0 62.0", with a width of 112 and a height of 62.
  out.viewBox = base::toFixed(b.x - kThumbnailMargin, 1) + " " +
                base::toFixed(b.y - kThumbnailMargin, 1) + " " +
                base::toFixed(b.w + 2 * kThumbnailMargin, 1) + " " +
                base::toFixed(b.h + 2 * kThumbnailMargin, 1);
  out.width = b.w + 2 * kThumbnailMargin;
  out.height = b.h + 2 * kThumbnailMargin;
  return out;
}

Structures::Structures(Editor& editor) : editor_(editor) {}

// --- SMILES cache -----------------------------------------------------------------

std::string Structures::smilesState(std::string_view smiles) const {
  // "unknown" means well formed but not yet read, so the caller should have it read and put the
  // record. "ready" means a fragment is cached, and "failed" covers both malformed text and a
  // reading that gave no structure.
  auto it = smiles_.find(std::string(smiles));
  // A text that is not well formed never goes to the library, which would
  // read a truncated SMILES as a smaller molecule.
  if (it == smiles_.end())
    return interchange::checkSmiles(smiles).error.empty() ? "unknown" : "failed";
  // An entry without a fragment is a remembered failure, kept so that the same text is not sent to
  // be read again.
  return it->second.fragment ? "ready" : "failed";
}

std::string Structures::putSmilesRecord(std::string_view smiles, std::string_view record) {
  // The second test lets a known text be replaced in a full cache without emptying it, as that
  // does not add an entry.
  if (smiles_.size() >= kMaxSmilesEntries && !smiles_.count(std::string(smiles))) smiles_.clear();
  interchange::FragmentResult read =
      interchange::fragmentFromRecord(record, kThumbnailBondLength, kEmptySmilesMessage);
  // Stored even when the record gave no fragment, which marks the text as failed. The fresh entry
  // also drops thumbnails drawn from an earlier reading.
  smiles_[std::string(smiles)] = SmilesEntry{read.fragment, {}, read.note, read.warning};
  changed();
  return read.fragment ? "ready" : "failed";
}

std::string Structures::smilesReading(std::string_view smiles) const {
  return interchange::smilesReadingJson(interchange::checkSmiles(smiles));
}

// Stores an entry without a fragment, which smilesState reports as "failed". The cache bound is
// kept as in putSmilesRecord.
void Structures::putSmilesFailure(std::string_view smiles) {
  if (smiles_.size() >= kMaxSmilesEntries && !smiles_.count(std::string(smiles))) smiles_.clear();
  smiles_[std::string(smiles)] = SmilesEntry{};
  changed();
}

// Gives a blank record unless the text is "ready". Otherwise the picture is drawn on first request
// and kept per theme, slot 0 for light and slot 1 for dark.
ThumbnailRecord Structures::smilesThumbnail(std::string_view smiles, bool dark) {
  auto it = smiles_.find(std::string(smiles));
  if (it == smiles_.end() || !it->second.fragment) return {};
  std::optional<ThumbnailRecord>& slot = it->second.thumbs[dark ? 1 : 0];
  if (!slot) {
    ThumbnailRecord made = thumbnailOf(*it->second.fragment, dark, &editor_.scenes().measure());
    if (!made.shown) return made;  // nothing kept: asked again, it is built again
    slot = std::move(made);
  }
  return *slot;
}

// Works from the cache alone: a text not yet read, or one that failed, gives false and changes
// nothing.
bool Structures::placeSmiles(std::string_view smiles) {
  auto it = smiles_.find(std::string(smiles));
  if (it == smiles_.end() || !it->second.fragment) return false;
  insertAtCentre(it->second.fragment);
  showNote(it->second.note, it->second.warning);
  return true;
}

// A warning is shown in the error tone; an empty note shows no toast.
void Structures::showNote(const std::string& note, bool warning) {
  if (!note.empty()) editor_.showToast(note, warning ? "error" : "info");
}

// Does what Editor::pasteFragment does, except that the structure goes to the middle of the view
// wherever the pointer is, as suits a click in a panel.
void Structures::insertAtCentre(const model::FragmentPtr& fragment) {
  Store& store = editor_.store();
  model::DocumentPtr doc = store.state().doc;
  model::FragmentPtr scaled = model::normalizeFragment(fragment, doc->style.bondLength);
  model::FragmentInsertion inserted = model::insertFragment(doc, *scaled, store.visibleCentre());
  store.setTool(Tool::Select);
  store.commit(inserted.doc, std::make_shared<const model::Selection>(inserted.added));
}

// Same as placeSmiles but lands at the paste point. It completes a paste for which pasteText
// answered "smiles", once the record has been put.
bool Structures::pasteSmiles(std::string_view smiles) {
  auto it = smiles_.find(std::string(smiles));
  if (it == smiles_.end() || !it->second.fragment) return false;
  editor_.pasteFragment(it->second.fragment);
  showNote(it->second.note, it->second.warning);
  return true;
}

// --- Templates -------------------------------------------------------------------------

std::string Structures::templateGroups() const {
  return panels::templateGroupsJson();
}

// The limit arrives as a double and is raised to at least 0 before the cast, because converting a
// negative value to an unsigned type is undefined. With this argument order a NaN becomes 0 as
// well.
std::string Structures::searchTemplates(std::string_view query, double limit) const {
  base::Json out = base::Json::array();
  for (const panels::TemplateMatch& m :
       panels::searchTemplates(query, static_cast<std::size_t>(std::max(0.0, limit)))) {
    base::Json row = base::Json::object();
    row.add("name", m.item->name);
    row.add("smiles", m.item->smiles);
    row.add("score", m.score);
    out.push(std::move(row));
  }
  return base::stringifyJson(out);
}

// --- Library -----------------------------------------------------------------------------

void Structures::libraryLoaded(std::string_view text, bool present) {
  // When nothing has been stored yet, present is false and the library starts as an empty list
  // that counts as loaded, not as a failure.
  documents::LibraryRead read;
  if (present) {
    read = documents::parseLibrary(text);
  } else {
    read.items.emplace();
  }
  // Thumbnails are kept by item id, and after a load an id may stand for a different drawing.
  libraryThumbs_.clear();
  renaming_.clear();
  if (read.ok()) {
    items_ = std::move(*read.items);
    loaded_ = true;
    problem_.clear();
  } else {
    // With loaded_ false, write() returns no text and saving is refused, so an unreadable library
    // is not replaced by the empty list held here.
    items_.clear();
    loaded_ = false;
    problem_ = read.error;
  }
  changed();
}

// For a library whose text could not be obtained. The problem is kept for the panel, and its
// presence makes a later save say that reading failed instead of that loading is still going on.
void Structures::libraryFailed(std::string_view problem) {
  items_.clear();
  libraryThumbs_.clear();
  loaded_ = false;
  problem_ = std::string(problem);
  changed();
}

// Starts over with an empty library. Setting loaded_ is what allows saving again after a failure,
// and the returned text is the empty library for the caller to store.
std::string Structures::libraryReset() {
  items_.clear();
  libraryThumbs_.clear();
  loaded_ = true;
  problem_.clear();
  renaming_.clear();
  changed();
  return documents::serializeLibrary(items_);
}

std::string Structures::libraryText() const {
  return documents::serializeLibrary(items_);
}

// Last step of the calls that change the list: notifies, then returns the text to store. An empty
// string means there is nothing to write because no library is loaded.
std::string Structures::write() {
  changed();
  return loaded_ ? documents::serializeLibrary(items_) : std::string();
}

// An empty problem or renaming id is given as null. The rows carry no drawing; the panel asks
// libraryThumbnail for it by id.
std::string Structures::libraryJson() const {
  base::Json out = base::Json::object();
  out.add("loaded", loaded_);
  out.add("problem", problem_.empty() ? base::Json() : base::Json(problem_));
  out.add("renaming", renaming_.empty() ? base::Json() : base::Json(renaming_));
  base::Json items = base::Json::array();
  for (const documents::LibraryItem& item : items_) {
    base::Json row = base::Json::object();
    row.add("id", item.id);
    row.add("name", item.name);
    row.add("saved", item.saved);
    items.push(std::move(row));
  }
  out.add("items", std::move(items));
  return base::stringifyJson(out);
}

std::string Structures::searchLibrary(std::string_view query, double limit) const {
  base::Json out = base::Json::array();
  for (const documents::LibraryMatch& m :
       documents::searchLibrary(items_, query, static_cast<std::size_t>(std::max(0.0, limit)))) {
    base::Json row = base::Json::object();
    row.add("id", m.item->id);
    row.add("name", m.item->name);
    out.push(std::move(row));
  }
  return base::stringifyJson(out);
}

// An empty selection stands for the whole document, with bonds and objects as well as atoms, so
// saving without a selection also keeps arrows and texts.
model::Selection Structures::scope() const {
  const AppState& s = editor_.state();
  if (!isEmptySelection(*s.selection)) return *s.selection;
  model::Selection all;
  for (const auto& a : s.doc->atoms) all.atoms.push_back(a->id);
  for (const auto& b : s.doc->bonds) all.bonds.push_back(b->id);
  for (const auto& o : s.doc->objects) all.objects.push_back(o->id);
  return all;
}

// Returns a notice when nothing was saved, otherwise the new id and the library text to store. The
// time and the random number come from the caller and go into the item's id.
std::string Structures::saveSelectionToLibrary(double time, double random) {
  Store& store = editor_.store();
  // The library panel is opened before any check, so it is in view whether the save works or is
  // refused.
  store.setState([](AppState& s) {
    s.leftOpen = true;
    s.leftTab = "library";
  });
  // Until the library is loaded the list here is not what is stored, and writing it would lose the
  // saved structures. An empty problem_ tells loading from failure.
  if (!loaded_) {
    return notice(problem_.empty()
                      ? "Your saved structures are still loading. Try again in a moment."
                      : "Your saved structures couldn\u2019t be read, so nothing new can be saved yet.",
                  "error");
  }
  const model::Document& doc = *store.state().doc;
  if (model::isDocumentEmpty(doc)) return notice("Draw something first, then save it here.");
  model::Selection selection = scope();
  // Name and id are both checked against the current items, so this has to happen before the new
  // one is inserted.
  std::string name = documents::uniqueName(documents::suggestName(doc, selection), items_);
  std::string id = documents::newLibraryId(time, random, items_);
  std::optional<documents::LibraryItem> item =
      documents::makeLibraryItem(doc, selection, name, id, time);
  if (!item) return notice("Select what you want to save first.");
  // The newest item goes first. Inserting shifts the others, so pointers from libraryItem do not
  // outlast it.
  items_.insert(items_.begin(), std::move(*item));
  // Puts the new item into renaming. This has to precede write(), whose changed() makes the panel
  // read the state again.
  renaming_ = id;
  base::Json out = base::Json::object();
  out.add("id", id);
  out.add("write", write());
  return base::stringifyJson(out);
}

// Returns the library text to store, or an empty string when no name changed.
std::string Structures::renameLibraryItem(std::string_view id, std::string_view text) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const documents::LibraryItem& item) { return item.id == id; });
  // Renaming ends whatever the outcome, which is why the early returns below still call changed().
  renaming_.clear();
  if (it == items_.end()) {
    changed();
    return {};
  }
  // Blank text keeps the old name. The item's own id is passed along so that its present name does
  // not count as taken by another.
  std::string name =
      base::trimJs(text).empty() ? it->name : documents::uniqueName(text, items_, id);
  if (name == it->name) {
    changed();
    return {};
  }
  it->name = std::move(name);
  return write();
}

// An unknown id gives an empty string without a notification, as nothing has changed.
std::string Structures::deleteLibraryItem(std::string_view id) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const documents::LibraryItem& item) { return item.id == id; });
  if (it == items_.end()) return {};
  if (renaming_ == id) renaming_.clear();
  // Has to come before the erase below, which ends the use of it and its id.
  libraryThumbs_.erase(it->id);
  items_.erase(it);
  return write();
}

// Starts placing the item, so that the user picks the spot; insertLibraryItem puts it in the
// middle of the view at once. Both return false for an unknown id.
bool Structures::placeLibraryItem(std::string_view id) {
  const documents::LibraryItem* item = libraryItem(id);
  if (item) startPlacing(item->fragment, item->name);
  return item != nullptr;
}

bool Structures::insertLibraryItem(std::string_view id) {
  const documents::LibraryItem* item = libraryItem(id);
  if (item) insertAtCentre(item->fragment);
  return item != nullptr;
}

// The pointer leads into items_ and holds until that list is next changed. Null means no item has
// the id.
const documents::LibraryItem* Structures::libraryItem(std::string_view id) const {
  for (const documents::LibraryItem& item : items_)
    if (item.id == id) return &item;
  return nullptr;
}

// True whenever the item exists, but listeners are notified just when the renamed item changes, so
// a repeated call causes no redraw.
bool Structures::startRenaming(std::string_view id) {
  for (const documents::LibraryItem& item : items_) {
    if (item.id != id) continue;
    if (renaming_ != id) {
      renaming_ = item.id;
      changed();
    }
    return true;
  }
  return false;
}

// Cached per id and theme. Unlike in smilesThumbnail, a picture that came out blank is kept too
// and not built again until the library is reloaded or the item deleted.
ThumbnailRecord Structures::libraryThumbnail(std::string_view id, bool dark) {
  for (const documents::LibraryItem& item : items_) {
    if (item.id != id) continue;
    std::optional<ThumbnailRecord>& slot = libraryThumbs_[item.id][dark ? 1 : 0];
    if (!slot) slot = thumbnailOf(*item.fragment, dark, &editor_.scenes().measure());
    return *slot;
  }
  return {};
}

// --- Placing from the library --------------------------------------------------------------

void Structures::startPlacing(const model::FragmentPtr& fragment, std::string_view name) {
  Store& store = editor_.store();
  // A gesture under way is cancelled first, so that it does not run on alongside the placing.
  store.cancelGesture();
  // The old hover, ghost and text edit are cleared in the same state change that sets the new
  // placing, so listeners do not see the two mixed.
  store.setState([&](AppState& s) {
    s.placing = Placing{fragment, std::string(name)};
    s.hover.reset();
    s.ghost = nullptr;
    s.editing.reset();
  });
}

// Returns a message for the user, or an empty string once placing has begun. The template's SMILES
// has to be in the cache already; this does not request a reading.
std::string Structures::placeTemplate(std::string_view smiles, std::string_view name) {
  auto it = smiles_.find(std::string(smiles));
  if (it == smiles_.end() || !it->second.fragment)
    return "Couldn\u2019t build " + std::string(name) + ".";
  startPlacing(it->second.fragment, name);
  return "";
}

std::string Structures::placingName() const {
  const std::optional<Placing>& placing = editor_.state().placing;
  return placing ? placing->name : std::string();
}

// Tells the panel which saved item to mark. A template being placed comes from the SMILES cache,
// matches no item and gives an empty string.
std::string Structures::placingItem() const {
  const std::optional<Placing>& placing = editor_.state().placing;
  if (!placing) return {};
  // A saved structure is placed as the very fragment the library holds.
  for (const documents::LibraryItem& item : items_)
    if (item.fragment == placing->fragment) return item.id;
  return {};
}

// The position is in screen coordinates and is converted with the current view. False means
// nothing was being placed and the drop is ignored.
bool Structures::dropPlacing(double x, double y, bool alt) {
  if (!editor_.state().placing) return false;
  editor_.controller().placeFragment(editor_.store().screenToDoc({x, y}), alt);
  return true;
}

void Structures::endPlacing() {
  const AppState& s = editor_.state();
  // Without something to clear the state is left alone, which spares listeners a change when this
  // is called again.
  if (!s.placing && !s.ghost && !s.hover) return;
  editor_.store().setState([](AppState& n) {
    n.placing.reset();
    n.ghost = nullptr;
    n.hover.reset();
  });
}

// --- Palette -----------------------------------------------------------------------------

void Structures::setPaletteOpen(bool open) {
  editor_.store().setState([open](AppState& s) { s.paletteOpen = open; });
}

void Structures::setShortcutsOpen(bool open) {
  editor_.store().setState([open](AppState& s) { s.shortcutsOpen = open; });
}

std::string Structures::runCommand(std::string_view id) {
  return commands::runStructureCommand(editor_, id);
}

std::string Structures::commandIds() const {
  base::Json out = base::Json::array();
  for (std::string_view id : commands::structureCommandIds()) out.push(id);
  return base::stringifyJson(out);
}

bool Structures::paletteOpen() const {
  return editor_.state().paletteOpen;
}

bool Structures::shortcutsOpen() const {
  return editor_.state().shortcutsOpen;
}

void Structures::setPaletteCommands(std::string_view idsJson) {
  // The given list replaces the former one, and its order is the order in which matches are later
  // listed.
  paletteCommands_.clear();
  std::optional<base::Json> ids = base::parseJson(idsJson);
  if (!ids || !ids->isArray()) return;
  // Entries that are not strings are skipped, and "insert.palette" is left out so that the palette
  // does not offer it.
  for (const base::Json& id : ids->asArray())
    if (id.isString() && id.asString() != "insert.palette") paletteCommands_.push_back(id.asString());
  changed();
}

// Splits the query into lower-case words and keeps the commands whose title, group and keywords
// contain all of them, in any order and also inside words. At most eight ids come back.
std::vector<std::string> Structures::searchCommands(std::string_view query) const {
  std::vector<std::string> terms;
  std::string lower = base::toLowerJs(query);
  std::string term;
  std::size_t pos = 0;
  // Runs one step past the end, where a space is made up, so that the last word is stored by the
  // same branch as the others: "fit view" gives "fit" at the space and "view" at the end.
  while (pos <= lower.size()) {
    std::size_t before = pos;
    char32_t cp = pos < lower.size() ? base::decodeUtf8(lower, pos) : U' ';
    // Nothing was decoded at the end, so pos is moved on by hand; otherwise the loop would not
    // stop.
    if (before == lower.size()) pos = lower.size() + 1;
    if (base::isJsWhitespace(cp)) {
      if (!term.empty()) terms.push_back(std::move(term));
      // A moved-from string has no guaranteed content, so it is cleared before the next word.
      term.clear();
    } else {
      // Copies the bytes decoded in this step, which keeps a multi-byte character whole.
      term.append(lower, before, pos - before);
    }
  }
  std::vector<std::string> out;
  // all_of over no words is true, so a blank query would otherwise match the first eight commands.
  if (terms.empty()) return out;
  for (const std::string& id : paletteCommands_) {
    const commands::Command* c = commands::commandById(id);
    if (!c) continue;
    // The spaces keep a word from matching across the end of the title and the start of the group.
    std::string haystack = base::toLowerJs(std::string(c->title) + " " + std::string(c->group) +
                                           " " + std::string(c->keywords));
    bool all = std::all_of(terms.begin(), terms.end(), [&](const std::string& t) {
      return haystack.find(t) != std::string::npos;
    });
    if (all) out.push_back(id);
    if (out.size() == 8) break;
  }
  return out;
}

// Builds the palette's rows. For a query the order is the typed SMILES, saved structures,
// templates, then commands; without one it is a fixed set of suggestions. The key prefixes s:, m:,
// t: and c: keep rows of different kinds apart even when they share a name or id.
std::string Structures::paletteJson(std::string_view query) const {
  std::string q = base::trimJs(query);
  base::Json out = base::Json::object();
  base::Json entries = base::Json::array();
  // A listed id that is not in the command table gives no row.
  auto addCommand = [&](std::string_view id) {
    const commands::Command* c = commands::commandById(id);
    if (!c) return;
    base::Json row = base::Json::object();
    row.add("key", "c:" + std::string(id));
    row.add("kind", "command");
    row.add("id", id);
    row.add("title", c->title);
    row.add("subtitle", c->group);
    row.add("keys", editor_.keyText(c->keys));
    entries.push(std::move(row));
  };
  auto addTemplate = [&](const panels::Template& t) {
    base::Json row = base::Json::object();
    row.add("key", "t:" + std::string(t.name));
    row.add("kind", "template");
    row.add("title", t.name);
    row.add("subtitle", "Structure");
    row.add("smiles", t.smiles);
    entries.push(std::move(row));
  };
  bool hasWhite = false;
  {
    std::size_t pos = 0;
    while (pos < q.size())
      if (base::isJsWhitespace(base::decodeUtf8(q, pos))) hasWhite = true;
  }
  // Only a single word can be a SMILES here; a query with inner white space is treated as a name
  // or as search words.
  bool candidate = !q.empty() && !hasWhite && interchange::looksLikeSmiles(q);
  std::string state = candidate ? smilesState(q) : "";
  // The page sees "pending" and should have the candidate read. Once the record or failure is put,
  // asking again gives "ready" or "failed".
  if (state == "unknown") state = "pending";
  out.add("candidate", candidate ? q : std::string());
  out.add("candidateState", state);
  std::string note;
  if (q.empty()) {
    out.add("heading", "Try");
    for (std::string_view name : {"Benzene", "Cyclohexane", "Pyridine", "Indole", "Aspirin",
                                  "Caffeine"})
      if (const panels::Template* t = panels::templateByName(name)) addTemplate(*t);
    // A suggestion appears only if the page listed the command as available.
    for (std::string_view id : kSuggestedCommands)
      if (std::find(paletteCommands_.begin(), paletteCommands_.end(), id) !=
          paletteCommands_.end())
        addCommand(id);
  } else {
    out.add("heading", "");
    // With 6 templates, 4 saved items, 8 commands and one SMILES row, the list stays at 19 rows or
    // fewer.
    std::vector<panels::TemplateMatch> templates = panels::searchTemplates(q, 6);
    std::vector<documents::LibraryMatch> saved = documents::searchLibrary(items_, q, 4);
    std::string lower = base::toLowerJs(q);
    bool nameMatch = false;
    // An exact name match, ignoring case, takes precedence over reading the same word as a SMILES,
    // and the "Insert this structure" row is then left out.
    for (const auto& t : templates) nameMatch = nameMatch || base::toLowerJs(t.item->name) == lower;
    for (const auto& s : saved) nameMatch = nameMatch || base::toLowerJs(s.item->name) == lower;
    if (state == "ready" && !nameMatch) {
      // The state "ready" means that an entry with a fragment exists for q, so the lookup is not
      // tested.
      auto it = smiles_.find(q);
      base::Json row = base::Json::object();
      row.add("key", "s:" + q);
      row.add("kind", "smiles");
      row.add("title", "Insert this structure");
      row.add("smiles", q);
      // The formula is worked out on a document, so the fragment is put into a temporary one; the
      // open drawing is not involved.
      auto doc = model::insertFragment(model::newDocument(), *it->second.fragment, {0, 0}).doc;
      std::optional<model::FormulaAnalysis> formula = model::analyzeFormula(*doc);
      if (formula && !formula->text.empty()) {
        // The parts let the page set subscripts and isotopes itself, while the subtitle carries
        // the same formula as plain text. An element without an isotope gets null.
        base::Json parts = base::Json::array();
        for (const model::FormulaPart& p : formula->parts) {
          base::Json part = base::Json::object();
          part.add("el", p.el);
          part.add("n", p.n);
          part.add("isotope", p.isotope ? base::Json(*p.isotope) : base::Json());
          parts.push(std::move(part));
        }
        base::Json f = base::Json::object();
        f.add("parts", std::move(parts));
        f.add("charge", formula->charge);
        row.add("formula", std::move(f));
        row.add("subtitle", formula->text + " \u00B7 " + base::toFixed(formula->weight, 2) + " g/mol");
        row.add("weight", base::toFixed(formula->weight, 2) + " g/mol");
      } else {
        row.add("subtitle", "");
      }
      entries.push(std::move(row));
    }
    for (const auto& s : saved) {
      base::Json row = base::Json::object();
      row.add("key", "m:" + s.item->id);
      row.add("kind", "saved");
      row.add("id", s.item->id);
      row.add("title", s.item->name);
      row.add("subtitle", "My structure");
      entries.push(std::move(row));
    }
    for (const auto& t : templates) addTemplate(*t.item);
    for (const std::string& id : searchCommands(q)) addCommand(id);
    // The note explains an empty list and is left blank as soon as there is a row. A SMILES still
    // being read then shows just in candidateState.
    if (entries.asArray().empty()) {
      if (state == "pending")
        note = "Reading structure\u2026";
      else if (state == "failed")
        note = "That isn\u2019t a name Quorix knows, and it doesn\u2019t parse as SMILES.";
      else if (!candidate && !hasWhite && interchange::inSmilesAlphabet(q))
        note = "That SMILES is longer than 4,000 characters; open it from a .smi file instead.";
      else if (!candidate)
        note = "Nothing matches \u201C" + q + "\u201D.";
    }
  }
  out.add("entries", std::move(entries));
  out.add("note", note);
  return base::stringifyJson(out);
}

// --- Jobs --------------------------------------------------------------------------------

std::string Structures::beginCleanUp() {
  const AppState& s = editor_.state();
  base::Json out = base::Json::object();
  // Ticket 0 with no records means there is no job and nothing to finish.
  if (s.doc->atoms.size() == 0) {
    out.add("ticket", 0);
    out.add("records", base::Json::array());
    return base::stringifyJson(out);
  }
  // The job holds on to the document as it is now, which finishCleanUp uses both as the base of
  // its result and to see whether the drawing has changed.
  Job job;
  job.doc = s.doc;
  job.cleanUp = interchange::cleanUpJobs(s.doc, *s.selection);
  std::vector<std::string> records;
  for (const auto& j : job.cleanUp) records.push_back(j.record);
  double ticket = ++jobCounter_;
  jobs_.emplace(ticket, std::move(job));
  out.add("ticket", ticket);
  out.add("records", recordsJson(records));
  return base::stringifyJson(out);
}

std::string Structures::finishCleanUp(double ticket, std::string_view answersJson) {
  auto it = jobs_.find(ticket);
  if (it == jobs_.end()) return "{\"dropped\":true}";
  // The job is taken out before anything else is decided, so a ticket works once, even when its
  // answers are then dropped.
  Job job = std::move(it->second);
  jobs_.erase(it);
  // Compares the pointers, not the contents: a document replaced since the job began makes the
  // answers stale, and applying them would undo the newer edits.
  if (editor_.state().doc != job.doc) return "{\"dropped\":true}";
  interchange::CleanUpResult result =
      interchange::applyCleanUp(job.doc, job.cleanUp, readAnswers(answersJson));
  // Commits only if a molecule was cleaned up; otherwise the notice alone reports the outcome.
  if (result.molecules > 0) editor_.store().commit(result.doc);
  return notice(interchange::cleanUpNotice(result));
}

// Looks at labels on the selected atoms, or on all atoms when none is selected. The reply is
// either a notice, when there is nothing to do, or a ticket with records.
std::string Structures::beginExpandLabels() {
  const AppState& s = editor_.state();
  model::IdSet selected = model::selectionAtoms(*s.doc, *s.selection);
  model::IdList candidates;
  if (selected.empty()) {
    for (const auto& a : s.doc->atoms)
      if (a->label) candidates.push_back(a->id);
  } else {
    for (const std::string& id : selected) {
      const model::Atom* a = s.doc->atoms.find(id);
      if (a && a->label) candidates.push_back(id);
    }
  }
  // A selection without labels does not fall back to the whole document; it gets its own message.
  if (candidates.empty())
    return notice(selected.empty() ? "There are no labels to expand."
                                   : "There is no label in the selection.");
  Job job;
  job.doc = s.doc;
  // Kept for the closing message, which has to name the labels that were asked for but not
  // expanded.
  job.candidates = candidates;
  job.expansion = interchange::expansionJob(s.doc, candidates);
  base::Json out = base::Json::object();
  out.add("records", recordsJson(job.expansion->records));
  double ticket = ++jobCounter_;
  jobs_.emplace(ticket, std::move(job));
  out.add("ticket", ticket);
  return base::stringifyJson(out);
}

std::string Structures::finishExpandLabels(double ticket, std::string_view answersJson) {
  auto it = jobs_.find(ticket);
  if (it == jobs_.end()) return "{\"dropped\":true}";
  Job job = std::move(it->second);
  jobs_.erase(it);
  if (editor_.state().doc != job.doc) return "{\"dropped\":true}";
  model::LabelExpansion e = interchange::applyExpansionJob(*job.expansion, readAnswers(answersJson));
  // Classified in the document from before the expansion, where the labels are still on their
  // atoms.
  model::LabelClasses classes = model::classifyLabels(*job.doc, job.candidates);
  // Nothing was expanded, so nothing is committed. Labels that cannot be read are reported first
  // and as an error; when there are none, the placeholders are named in the plain tone.
  if (e.added.empty()) {
    if (!classes.unread.empty())
      return notice(interchange::quoteList(classes.unread) +
                        (classes.unread.size() == 1 ? " isn\u2019t a group" : " aren\u2019t groups") +
                        " Quorix can read.",
                    "error");
    return notice(interchange::quoteList(classes.placeholders) +
                  (classes.placeholders.size() == 1 ? " is a placeholder" : " are placeholders") +
                  ", with nothing to expand.");
  }
  // Selects each expanded atom together with the atoms made from it: a label that added three
  // atoms gives four selected.
  auto selection = std::make_shared<model::Selection>();
  for (const auto& [atom, made] : e.added) {
    selection->atoms.push_back(atom);
    selection->atoms.insert(selection->atoms.end(), made.begin(), made.end());
  }
  editor_.store().commit(e.doc, selection);
  std::string text = "Expanded " + pluralCount(static_cast<int>(e.added.size()), "label", "labels");
  // Labels left unexpanded are named after the count, unread ones first, so a partial result is
  // not taken for a full one.
  std::vector<std::string> rest = classes.unread;
  rest.insert(rest.end(), classes.placeholders.begin(), classes.placeholders.end());
  if (!rest.empty())
    text += ". " + interchange::quoteList(rest) + " stayed as " +
            (rest.size() == 1 ? "it is" : "they are");
  return notice(text);
}

// An unknown or already finished ticket is ignored. Finishing a dropped job later gets the same
// reply as any ticket that does not exist.
void Structures::dropJob(double ticket) {
  jobs_.erase(ticket);
}

// Empty when the selection holds no atoms, say an arrow alone, even if the document has some.
// propertiesRecord falls back to all atoms in that case.
model::IdList Structures::scopeAtoms() const {
  return model::selectionAtoms(*editor_.state().doc, scope()).ids();
}

std::string Structures::beginMolfileExport() {
  // Ends the edit before the atoms and the document are read, so that both come from the same
  // state.
  editor_.store().finishEditing();
  model::IdList atoms = scopeAtoms();
  base::Json out = base::Json::object();
  if (atoms.empty()) {
    out.add("ticket", 0);
    out.add("records", base::Json::array());
    return base::stringifyJson(out);
  }
  Job job;
  job.doc = editor_.state().doc;
  // The label expansion is prepared now and carries what the writer needs, so finishing does not
  // look at the open document.
  job.expansion = interchange::expansionJob(job.doc, atoms);
  out.add("records", recordsJson(job.expansion->records));
  double ticket = ++jobCounter_;
  jobs_.emplace(ticket, std::move(job));
  out.add("ticket", ticket);
  return base::stringifyJson(out);
}

std::string Structures::finishMolfileExport(double ticket, std::string_view name,
                                            std::string_view answersJson) {
  auto it = jobs_.find(ticket);
  base::Json out = base::Json::object();
  // A clean-up job has no expansion, so its ticket is refused here in the same way as an unknown
  // one.
  if (it == jobs_.end() || !it->second.expansion) {
    out.add("error", "The export was cancelled.");
    return base::stringifyJson(out);
  }
  Job job = std::move(it->second);
  jobs_.erase(it);
  // The export is of the drawing as it was when it began, changed since or not.
  interchange::MolfileWriteResult written =
      interchange::exportMolfile(*job.expansion, readAnswers(answersJson), name);
  if (written.ok())
    out.add("text", written.value->text);
  else
    out.add("error", written.error);
  return base::stringifyJson(out);
}

// Gives the record from which the library writes a SMILES for the scope; an empty string means
// there are no atoms to write.
std::string Structures::smilesRecord() {
  editor_.store().finishEditing();
  model::IdList atoms = scopeAtoms();
  return atoms.empty() ? std::string() : interchange::smilesRecord(editor_.state().doc, atoms);
}

// Second half of a paste for which pasteText answered "molfile". Returns the reason when the
// record holds no structure, otherwise an empty string after pasting at the paste point.
std::string Structures::pasteRecord(std::string_view record) {
  interchange::FragmentResult read = interchange::fragmentFromRecord(
      record, editor_.state().doc->style.bondLength, interchange::kEmptyMolfileMessage);
  if (!read.fragment) return read.error;
  editor_.pasteFragment(read.fragment);
  showNote(read.note, read.warning);
  return "";
}

// Unlike smilesRecord this does not end an edit in progress, so the inspector can ask while the
// user is typing.
std::string Structures::propertiesRecord() {
  const AppState& s = editor_.state();
  // What the inspector analyses: the selected atoms (and the ends of
  // selected bonds), or every atom when none is selected (say an arrow).
  model::IdList atoms = model::selectionAtoms(*s.doc, *s.selection).ids();
  if (atoms.empty())
    for (const auto& a : s.doc->atoms) atoms.push_back(a->id);
  return atoms.empty() ? std::string() : interchange::smilesRecord(s.doc, atoms);
}

std::string Structures::openRequest(std::string_view name, std::string_view text,
                                    bool picture) const {
  // Only decides who reads the file; nothing is opened here. An empty reply means the library is
  // not needed for this file.
  std::optional<documents::LibraryRoute> route = documents::libraryRoute({name, text, picture});
  if (!route) return {};
  base::Json out = base::Json::object();
  out.add("kind", route->kind);
  out.add("text", route->text);
  out.add("ownReading", route->ownReading);
  // A word the library cannot read as SMILES makes no file the editor reads;
  // the library's own words say nothing to the user.
  out.add("refusal", route->kind == "smiles" ? std::string(documents::kUnreadableFormatMessage)
                                             : std::string());
  out.add("notice", documents::leftOutNotice(name, route->leftOut));
  // The reading is JSON text carried inside a string, and it is empty for other kinds of file.
  out.add("reading", route->kind == "smiles"
                         ? interchange::smilesReadingJson(interchange::checkSmiles(
                               route->text, interchange::SmilesSource::File))
                         : std::string());
  return base::stringifyJson(out);
}

// Replaces the open document with the structure in the record. The return value is an error
// message, or an empty string on success.
std::string Structures::openRecord(std::string_view name, std::string_view kind,
                                   std::string_view record) {
  interchange::FragmentResult read = interchange::fragmentFromRecord(
      record, editor_.state().doc->style.bondLength,
      kind == "smiles" ? kEmptySmilesMessage : interchange::kEmptyMolfileMessage);
  // Returns before the open document is touched, so a file that cannot be read does not cost the
  // user the current drawing.
  if (!read.fragment) return read.error;
  auto blank = std::make_shared<model::Document>();
  // The new document takes over the current style. The record was read at that style's bond
  // length, so the structure fits it without scaling.
  blank->style = editor_.state().doc->style;
  model::DocumentPtr doc = model::insertFragment(blank, *read.fragment, {0, 0}).doc;
  editor_.store().loadDocument(doc, std::nullopt, std::string(documents::baseName(name)));
  // Comes after loading, because it has to fit the view to the new drawing and not to the one it
  // replaced.
  editor_.fitDrawing(1.6);
  editor_.store().setTool(Tool::Select);
  // The page's own notice for the opening (structures left out of a SMILES
  // file) travels with the record, so that one notice tells both.
  showNote(read.note, read.warning);
  return "";
}

}  // namespace quorix::facade
