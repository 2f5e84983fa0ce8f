/*
 * Builds, names, searches, writes and reads saved structures, as functions over a vector of items
 * the caller holds; nothing is kept between calls. A selection becomes an item by extracting its
 * fragment and scaling it to one bond length. makeLibraryItem does not compare the id or name it
 * is given with other items, so uniqueName and newLibraryId have to be called beforehand where
 * they must be unique. In the file text each fragment is wrapped in a whole document, which
 * parseLibrary normalizes and turns back into a fragment. Both ways of making an item clean its
 * name, and the search scores count on that length limit.
 */
#include "documents/library.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <utility>

#include "base/json.h"
#include "base/text.h"
#include "documents/document_file.h"
#include "documents/library_file.h"
#include "model/atom_graph.h"
#include "model/formula.h"
#include "model/fragments.h"

namespace quorix::documents {

namespace {

// Leaves four of the 60 units for a suffix: a space and up to three digits, so " 2" to " 999"
// still fit.
constexpr std::size_t kSuffixBaseLength = 56;

// Takes digits from the low end and puts each in front: 71 gives "z" (35), then "1", making "1z".
// The loop body runs once even for zero, giving "0". Negative and NaN input count as zero, because
// std::max keeps its first argument when the comparison is false.
std::string base36Integer(double value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  double v = std::floor(std::max(0.0, value));
  std::string out;
  do {
    double digit = std::fmod(v, 36);
    out.insert(out.begin(), kDigits[static_cast<int>(digit)]);
    v = std::floor(v / 36);
  } while (v > 0);
  return out;
}

// The first five base-36 digits after the point of a fraction, and what is left.
std::string base36Fraction(double& fraction) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (int i = 0; i < 5; ++i) {
    // Advances the caller's fraction in place, so another call continues with the digits that
    // follow: 0.5 gives "i0000" and leaves 0.
    fraction *= 36;
    double digit = std::floor(fraction);
    fraction -= digit;
    out += kDigits[std::clamp(static_cast<int>(digit), 0, 35)];
  }
  return out;
}

bool isNameSeparator(char32_t cp) {
  return base::isJsWhitespace(cp) || cp == '-' || cp == '_' || cp == ',' || cp == '/' ||
         cp == '(' || cp == ')';
}

// Looks for `q` at the start of each word: "phenyl" matches "methyl-phenyl", "thyl" does not. The
// comparison is by exact bytes, so both texts must already be in lower case.
bool wordStartsWith(std::string_view name, std::string_view q) {
  std::size_t pos = 0;
  bool atStart = true;
  while (pos < name.size()) {
    std::size_t here = pos;
    char32_t cp = base::decodeUtf8(name, pos);
    if (isNameSeparator(cp)) {
      atStart = true;
      continue;
    }
    if (atStart && name.substr(here, q.size()) == q) return true;
    atStart = false;
  }
  return false;
}

// A cleaned name holds single spaces between words only.
std::string withoutTrailingSpace(std::string text) {
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::string cleanName(std::string_view text) {
  std::string collapsed;
  bool inSpace = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = base::decodeUtf8(text, pos);
    if (base::isJsWhitespace(cp)) {
      inSpace = true;
      continue;
    }
    // A space is written only when another character follows, and not before the first one, so
    // runs collapse and both ends are trimmed: "  a   b " becomes "a b".
    if (inSpace && !collapsed.empty()) collapsed += ' ';
    inSpace = false;
    base::appendUtf8(collapsed, cp);
  }
  // The cut may end on a space between two words: trimmed as well, so that a
  // cleaned name is clean (and reads back the same from the library file).
  return withoutTrailingSpace(base::cutUtf16(collapsed, kLibraryNameLength));
}

std::string uniqueName(std::string_view name, const std::vector<LibraryItem>& items,
                       std::string_view ignoreId) {
  std::string base = cleanName(name);
  if (base.empty()) base = "Untitled";
  std::unordered_set<std::string> taken;
  // Leaving out the item with `ignoreId` lets an item being renamed keep its own name.
  for (const LibraryItem& item : items)
    if (item.id != ignoreId) taken.insert(base::toLowerJs(item.name));
  if (!taken.count(base::toLowerJs(base))) return base;
  std::string stem = withoutTrailingSpace(base::cutUtf16(base, kSuffixBaseLength));
  // Ends because `items` is finite. With "benzene" and "Benzene 2" taken, "Benzene" becomes
  // "Benzene 3".
  for (int n = 2;; ++n) {
    std::string candidate = stem + " " + std::to_string(n);
    if (!taken.count(base::toLowerJs(candidate))) return candidate;
  }
}

std::string suggestName(const model::Document& doc, const model::Selection& selection) {
  model::IdSet atoms = model::selectionAtoms(doc, selection);
  if (!atoms.empty()) {
    model::FragmentPtr fragment = model::extractFragment(doc, selection);
    // The formula is worked out on a document, so the fragment is put into an empty one; this
    // keeps unselected atoms out of the count.
    model::DocumentPtr alone = model::insertFragment(model::newDocument(), *fragment, {0, 0}).doc;
    std::optional<model::FormulaAnalysis> formula = model::analyzeFormula(*alone);
    if (formula && !formula->text.empty()) return formula->text;
  }
  for (const std::string& id : selection.objects) {
    const model::DocObject* object = doc.objects.find(id);
    const model::TextObject* text = object ? object->as<model::TextObject>() : nullptr;
    if (!text) continue;
    std::string_view firstLine = std::string_view(text->text).substr(0, text->text.find('\n'));
    std::string name = cleanName(firstLine);
    // The first text object found decides: if its first line is blank, later ones are not tried.
    return name.empty() ? "Untitled" : name;
  }
  return "Untitled";
}

std::optional<LibraryItem> makeLibraryItem(const model::Document& doc,
                                           const model::Selection& selection,
                                           std::string_view name, std::string id, double time) {
  if (selection.atoms.empty() && selection.bonds.empty() && selection.objects.empty())
    return std::nullopt;
  model::FragmentPtr fragment =
      model::normalizeFragment(model::extractFragment(doc, selection), kLibraryBondLength);
  // A selection that is not empty can still yield nothing to keep, such as one with bonds alone.
  if (fragment->atoms.empty() && fragment->objects.empty()) return std::nullopt;
  std::string cleaned = cleanName(name);
  return LibraryItem{std::move(id), cleaned.empty() ? "Untitled" : cleaned, fragment, time};
}

std::string newLibraryId(double time, double random, const std::vector<LibraryItem>& items) {
  std::unordered_set<std::string_view> taken;
  for (const LibraryItem& item : items) taken.insert(item.id);
  std::string stamp = "s" + base36Integer(time);
  // Keeps the part after the point, in [0, 1), which base36Fraction needs; 1.25 and -0.75 both
  // give 0.25. A value that is not finite counts as 0.
  double fraction = std::isfinite(random) ? random - std::floor(random) : 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string id = stamp + base36Fraction(fraction);
    if (!taken.count(id)) return id;
  }
  // Every digit spent on ids that are taken: count on from the stamp.
  for (int n = 2;; ++n) {
    std::string id = stamp + "-" + std::to_string(n);
    if (!taken.count(id)) return id;
  }
}

std::vector<LibraryMatch> searchLibrary(const std::vector<LibraryItem>& items,
                                        std::string_view query, std::size_t limit) {
  std::string q = base::toLowerJs(base::trimJs(query));
  std::vector<LibraryMatch> out;
  if (q.empty()) return out;
  for (const LibraryItem& item : items) {
    std::string name = base::toLowerJs(item.name);
    double score = 0;
    // The tiers do not overlap for cleaned names: a prefix match loses 0.1 per UTF-16 unit, so 60
    // units still score 74, above the 60 of a word match. Shorter names therefore come first among
    // prefix matches.
    if (name == q)
      score = 100;
    else if (name.compare(0, q.size(), q) == 0)
      score = 80 - 0.1 * static_cast<double>(base::utf16Length(item.name));
    else if (wordStartsWith(name, q))
      score = 60;
    else if (name.find(q) != std::string::npos)
      score = 40;
    // The match points into `items`, so results are valid only while that vector is neither
    // changed nor destroyed.
    if (score > 0) out.push_back({&item, score});
  }
  std::stable_sort(out.begin(), out.end(), [](const LibraryMatch& x, const LibraryMatch& y) {
    if (x.score != y.score) return x.score > y.score;
    return x.item->saved > y.item->saved;
  });
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string serializeLibrary(const std::vector<LibraryItem>& items) {
  base::Json root = base::Json::object();
  root.add("format", kLibraryFormat);
  root.add("version", 1);
  base::Json structures = base::Json::array();
  for (const LibraryItem& item : items) {
    model::DocumentPtr doc = model::insertFragment(model::newDocument(), *item.fragment, {0, 0}).doc;
    base::Json entry = base::Json::object();
    entry.add("id", item.id);
    entry.add("name", item.name);
    entry.add("saved", item.saved);
    // The record is parsed again so that it nests as a JSON object rather than as a quoted string.
    entry.add("document", base::parseJson(documentRecordJson(*doc)).value_or(base::Json()));
    structures.push(std::move(entry));
  }
  root.add("structures", std::move(structures));
  return base::stringifyJson(root, 1);
}

LibraryRead parseLibrary(std::string_view text) {
  LibraryRead result;
  std::optional<base::Json> root = base::parseJson(text);
  const base::Json* format = root && root->isObject() ? root->find("format") : nullptr;
  const base::Json* structures = root && root->isObject() ? root->find("structures") : nullptr;
  if (!format || !format->isString() || format->asString() != kLibraryFormat || !structures ||
      !structures->isArray()) {
    result.error = std::string(kLibraryUnreadableMessage);
    return result;
  }
  const base::Json* version = root->find("version");
  // A missing version, or one that is not a number, is accepted.
  if (version && version->isNumber() && version->asNumber() > 1) {
    result.error = std::string(kLibraryNewerMessage);
    return result;
  }
  std::vector<LibraryItem> items;
  std::unordered_set<std::string> used;
  for (const base::Json& entry : structures->asArray()) {
    if (!entry.isObject()) continue;
    const base::Json* document = entry.find("document");
    if (!document) continue;
    // Normalizing repairs the stored document where parseDocumentFile might refuse it, so one
    // damaged entry does not cost the whole library.
    model::DocumentPtr doc = normalizeDocument(*document);
    if (!doc) continue;
    model::Selection all;
    for (const auto& a : doc->atoms) all.atoms.push_back(a->id);
    for (const auto& b : doc->bonds) all.bonds.push_back(b->id);
    for (const auto& o : doc->objects) all.objects.push_back(o->id);
    model::FragmentPtr fragment = model::extractFragment(*doc, all);
    if (fragment->atoms.empty() && fragment->objects.empty()) continue;
    const base::Json* idValue = entry.find("id");
    // An entry without a usable id is numbered by its place among those kept, so the third becomes
    // "s3". A repeated id gets apostrophes until it is free: a second "s3" becomes "s3'". Repeated
    // names are left as they are.
    std::string id = idValue && idValue->isString() && !idValue->asString().empty()
                         ? idValue->asString()
                         : "s" + std::to_string(items.size() + 1);
    while (used.count(id)) id += '\'';
    used.insert(id);
    const base::Json* nameValue = entry.find("name");
    std::string name = cleanName(nameValue && nameValue->isString() ? nameValue->asString() : "");
    if (name.empty()) name = "Untitled";
    const base::Json* savedValue = entry.find("saved");
    double saved = savedValue && savedValue->isNumber() && std::isfinite(savedValue->asNumber())
                       ? savedValue->asNumber()
                       : 0;
    items.push_back({std::move(id), std::move(name), std::move(fragment), saved});
  }
  // Set only on success, since ok() tests whether it is present; a library with no usable entries
  // reads as an empty list, not as an error.
  result.items = std::move(items);
  return result;
}

}  // namespace quorix::documents
