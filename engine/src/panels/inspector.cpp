/*
 * Produces the inspector panel's JSON view model and applies the edits the panel sends back.
 * inspectorJson narrows the selection to things that exist and hands them to one builder per
 * section; a section with nothing to show is mostly null. In the other direction,
 * applyInspectorEdit finds the op in the table from edits(), runs it on the current document and
 * commits the result to the store. The edits build a new document, or return the same pointer when
 * they have nothing to do, and they check or clamp the values they receive.
 */
#include "panels/inspector.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/number_text.h"
#include "base/text.h"
#include "chemistry/elements.h"
#include "editor/hit_test.h"
#include "editor/inline_editing.h"
#include "editor/store.h"
#include "editor/tools.h"
#include "model/annotation_edits.h"
#include "model/arrange.h"
#include "model/atom_edits.h"
#include "model/atom_graph.h"
#include "model/bond_edits.h"
#include "model/formula.h"
#include "model/label_expansion.h"
#include "model/repeat.h"
#include "model/style_edits.h"
#include "panels/formula_json.h"
#include "panels/layers.h"
#include "scene/annotations.h"

namespace quorix::panels {

using base::Json;
using model::Document;
using model::DocumentPtr;
using model::IdList;

namespace {

// --- Small helpers --------------------------------------------------------------

/// The value when the list is not empty and all its elements are equal.
template <class T>
std::optional<T> commonValue(const std::vector<T>& values) {
  if (values.empty()) return std::nullopt;
  for (const T& v : values)
    if (!(v == values.front())) return std::nullopt;
  return values.front();
}

// Nothing becomes JSON null, which keeps a mixed value apart from a common value that happens to
// be empty text or 0.
Json orNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json();
}
Json orNull(const std::optional<double>& n) {
  return n ? Json(*n) : Json();
}

std::string countText(std::size_t n) {
  return base::numberToText(static_cast<double>(n));
}

/// Each text in typographic double quotes, two joined by " and ", three or
/// more by ", " with " and " before the last.
std::string quoteList(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // For three items this gives a comma before the second and " and " before the third, since i +
    // 1 equals the size only at the last one.
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += "\u201C" + items[i] + "\u201D";
  }
  return out;
}

// The value arrives already formatted as text. Without a unit the key is left out of the row.
Json fact(std::string term, std::string value, std::optional<std::string> unit = std::nullopt) {
  Json row = Json::object();
  row.add("term", std::move(term));
  row.add("value", std::move(value));
  if (unit) row.add("unit", *unit);
  return row;
}

// The selected things of each kind that exist.
struct Picked {
  IdList atoms;
  IdList bonds;
  IdList objects;
};

// A selection can name ids the document doesn't hold. Dropping them here is what allows the code
// below to dereference find() without a test, so new callers should pass ids that went through
// this function.
Picked pickedOf(const Document& doc, const model::Selection& selection) {
  Picked out;
  for (const std::string& id : selection.atoms)
    if (doc.atoms.contains(id)) out.atoms.push_back(id);
  for (const std::string& id : selection.bonds)
    if (doc.bonds.contains(id)) out.bonds.push_back(id);
  for (const std::string& id : selection.objects)
    if (doc.objects.contains(id)) out.objects.push_back(id);
  return out;
}

// The ids must exist in the document; objects of another kind are skipped. The pointers refer to
// objects held by the document, so they must not be kept longer than it.
template <class T>
std::vector<const T*> objectsOf(const Document& doc, const IdList& ids) {
  std::vector<const T*> out;
  for (const std::string& id : ids)
    if (const auto* o = doc.objects.find(id)->template as<T>()) out.push_back(o);
  return out;
}

// The same filter as objectsOf, but giving ids, for the model edits that take an id list.
template <class T>
IdList objectIdsOf(const Document& doc, const IdList& ids) {
  IdList out;
  for (const std::string& id : ids)
    if (doc.objects.find(id)->template as<T>()) out.push_back(id);
  return out;
}

// The plural text must bring its own leading space: 3 and " arrows" give "3 arrows".
std::string titled(std::size_t n, std::string one, std::string_view many) {
  return n == 1 ? one : countText(n) + std::string(many);
}

// --- Analysis ---------------------------------------------------------------------

Json analysisJson(const editor::AppState& state) {
  const Document& doc = *state.doc;
  model::IdSet scoped = model::selectionAtoms(doc, *state.selection);
  // A selection that yields no atoms is analysed as the whole document, and the eyebrow then says
  // so.
  bool selection = !scoped.empty();
  // The atoms analysed: the selection's, or (nothing given) every atom of
  // the document in its order, which the calls below then walk themselves.
  std::optional<IdList> scope;
  if (selection) scope = scoped.ids();
  std::size_t scopeSize = selection ? scope->size() : doc.atoms.size();

  Json out = Json::object();
  out.add("eyebrow", selection ? "Selection" : "Document");
  std::optional<model::FormulaAnalysis> f;
  // Adding up molecules works only without repeat units. With them, brackets change how the
  // enclosed atoms count, so the drawing goes through analyzeFormula as a whole.
  if (!selection && model::repeatUnits(doc).empty()) {
    // The whole drawing is its molecules added up; each molecule's formula is
    // kept with its layer entry, and an edit counts only what it changed.
    std::vector<const model::FormulaAnalysis*> molecules;
    for (const LayerEntryPtr& entry : layerEntries(doc))
      if (entry->formula) molecules.push_back(entry->formula.get());
    f = model::sumFormulas(molecules);
  } else {
    f = model::analyzeFormula(doc, scope);
  }
  out.add("empty", !f.has_value());
  // Without a formula the record ends here with just the eyebrow and the empty flag, so a reader
  // must test that flag before using other keys.
  if (!f) return out;

  double heavy = f->heavyAtoms;
  out.add("heavy", base::numberToText(heavy) + " heavy " + (heavy == 1 ? "atom" : "atoms"));
  out.add("formula", formulaRecord(*f));

  // A listed repeat is one whose count isn't a number, so no single total exists. The facts, the
  // composition and the notices below all change their form on this flag.
  bool repeats = !f->repeats.empty();
  Json facts = Json::array();
  // The two masses are left out when everything lies inside listed repeats; there would be nothing
  // outside the brackets to weigh.
  if (!f->parts.empty() || !repeats) {
    facts.push(fact(repeats ? "Molar mass, outside brackets" : "Molar mass",
                    base::toFixedGrouped(f->weight, 3), "g/mol"));
    facts.push(fact(repeats ? "Exact mass, outside brackets" : "Exact mass",
                    f->exact ? base::toFixedGrouped(*f->exact, 4) : "\u2013"));
  }
  // The absolute charge keeps the ratio positive: an exact mass of 200.1 at charge −2 gives
  // 100.05. With listed repeats there is no total mass to divide.
  if (f->charge != 0 && f->exact && !repeats)
    facts.push(fact("m/z", base::toFixedGrouped(*f->exact / std::fabs(f->charge), 4)));
  for (const model::RepeatFormula& r : f->repeats) {
    // A unit's mass is given for one copy, and its own formula text goes along so that several
    // such rows can be told apart.
    Json row = fact("Each unit", base::toFixedGrouped(r.weight, 3), "g/mol");
    row.add("each", r.text);
    facts.push(std::move(row));
  }
  out.add("facts", std::move(facts));

  Json composition = Json::array();
  // A single element would just read 100%, so the composition starts at two elements.
  if (!repeats && f->composition.size() >= 2) {
    bool dark = state.theme == editor::Theme::Dark;
    for (const model::ElementShare& share : f->composition) {
      Json entry = Json::object();
      entry.add("el", share.el);
      entry.add("percent", share.percent);
      entry.add("text", base::toFixedGrouped(share.percent, 2) + "%");
      // An element without a colour of its own gets a CSS variable, which leaves the actual colour
      // to the page.
      std::optional<std::string_view> colour = chemistry::elementColor(share.el, dark);
      entry.add("colour", colour ? std::string(*colour)
                                 : share.el == "H" ? "var(--text-3)" : "var(--text-2)");
      composition.push(std::move(entry));
    }
  }
  out.add("composition", std::move(composition));

  // A single repeat is named by its label, as in “n”; with several the notice speaks of the counts
  // together.
  if (repeats) {
    std::string head = f->repeats.size() == 1
                           ? "\u201C" + f->repeats.front().label + "\u201D isn\u2019t a number"
                           : "Those counts aren\u2019t numbers";
    out.add("repeatNotice", head +
                                ", so what the brackets enclose is listed by the unit. Write a "
                                "number there and it is counted that many times.");
  } else {
    out.add("repeatNotice", Json());
  }
  // Also set for repeats listed by the unit, not only when the analysis itself multiplied
  // something.
  out.add("multipliedNotice", f->multiplied || repeats);

  // Valence errors, as the scene lists them: atoms whose state has one (the
  // whole drawing's are counted once per molecule, with its entry).
  std::size_t errors = 0;
  if (selection) {
    const model::AtomGraph& graph = model::atomGraph(doc);
    for (const std::string& id : scoped) errors += graph.state(id).error;
  } else {
    for (const LayerEntryPtr& entry : layerEntries(doc)) errors += entry->valenceErrors;
  }
  out.add("valenceNotice",
          errors == 0 ? Json()
                      : Json(errors == 1 ? std::string("1 atom has more bonds than its valence allows.")
                                         : countText(errors) +
                                               " atoms have more bonds than their valence allows."));
  out.add("partialNotice", f->partial);

  // The whole drawing's labels are read once per molecule, with its entry.
  std::vector<std::string> unread =
      selection ? model::classifyLabels(doc, scope).unread : unreadLabels(doc);
  if (unread.empty()) {
    out.add("unreadNotice", Json());
  } else {
    bool one = unread.size() == 1;
    out.add("unreadNotice", quoteList(unread) + " " +
                                (one ? "isn\u2019t a group" : "aren\u2019t groups") +
                                " Quorix can read. In SMILES and Molfiles " +
                                (one ? "it appears" : "they appear") + " as a placeholder (*).");
  }

  Json properties = Json::object();
  // Both no atoms and too many atoms disable the properties, but only too many also produce the
  // limit notice below.
  bool enabled = scopeSize > 0 && scopeSize <= kPropertiesAtomLimit;
  properties.add("enabled", enabled);
  // Joins the atom count and the formula text, giving for example "3:C2H6O".
  properties.add("key", countText(scopeSize) + ":" + f->text);
  // Beyond the limit nothing is asked for, and the panel says why.
  properties.add(
      "limitNotice",
      scopeSize > kPropertiesAtomLimit
          ? Json("SMILES and properties are worked out for at most " +
                 countText(kPropertiesAtomLimit) + " atoms; this " +
                 (selection ? "selection" : "drawing") + " has " +
                 base::toFixedGrouped(static_cast<double>(scopeSize), 0) + ". " +
                 (selection ? "Select fewer atoms" : "Select part of it") + " to see them.")
          : Json());
  Json atoms = Json::array();
  // The list stays empty while properties are disabled. Otherwise it follows the scope, or the
  // document's own order when there is no scope.
  if (enabled && scope)
    for (const std::string& id : *scope) atoms.push(id);
  else if (enabled)
    for (const auto& atom : doc.atoms) atoms.push(atom->id);
  properties.add("atoms", std::move(atoms));
  out.add("properties", std::move(properties));
  return out;
}

// --- Atoms --------------------------------------------------------------------------

constexpr std::string_view kInspectorElements[] = {"C", "N", "O", "S", "P", "F", "Cl", "Br"};

// Negative charges are written with the true minus sign, so the number is negated first to keep
// to_string from adding a hyphen: −2 gives the sign followed by "2".
std::string chargeText(int charge) {
  if (charge > 0) return "+" + std::to_string(charge);
  if (charge < 0) return "\u2212" + std::to_string(-charge);
  return "0";
}

// The common label of the atoms ("" when none or mixed).
std::string commonLabel(const Document& doc, const IdList& ids) {
  std::vector<std::string> labels;
  // A plain atom contributes an empty text, so a mix of plain and labelled atoms has no common
  // label either.
  for (const std::string& id : ids) labels.push_back(doc.atoms.find(id)->label.value_or(""));
  return commonValue(labels).value_or("");
}

Json atomsJson(const Document& doc, const IdList& ids) {
  if (ids.empty()) return Json();
  // Each atom looked up once; the fields the controls show, side by side.
  std::vector<const model::Atom*> atoms;
  atoms.reserve(ids.size());
  std::vector<std::string> els, labels;
  std::vector<int> charges, isotopes, radicals;
  for (const std::string& id : ids) {
    const model::Atom* a = doc.atoms.find(id);
    atoms.push_back(a);
    els.push_back(a->label ? std::string() : a->el);  // a labelled atom has no element
    labels.push_back(a->label.value_or(""));
    charges.push_back(a->charge);
    // An unset isotope or radical is compared as 0, so atoms that leave it unset agree with each
    // other instead of dropping out of the comparison.
    isotopes.push_back(a->isotope.value_or(0));
    radicals.push_back(a->radical.value_or(0));
  }
  Json out = Json::object();
  const model::Atom* first = atoms.front();
  std::string title;
  // Several atoms are titled by their count alone; the name of a label or element is used for a
  // single atom.
  if (ids.size() > 1) {
    title = countText(ids.size()) + " atoms";
  } else if (first->label) {
    title = "Label";
  } else if (const chemistry::Element* e = chemistry::elementBySymbol(first->el)) {
    title = std::string(e->name);
  } else {
    title = "Atom";
  }
  out.add("title", title);
  std::optional<std::string> el = commonValue(els);
  // When all the atoms are labelled, the common element is an empty text. Clearing it keeps the
  // element null and the chips off.
  if (el && el->empty()) el.reset();
  Json chips = Json::array();
  bool among = false;
  for (std::string_view chip : kInspectorElements) {
    Json c = Json::object();
    c.add("el", chip);
    c.add("on", el && *el == chip);
    among = among || (el && *el == chip);
    chips.push(std::move(c));
  }
  out.add("chips", std::move(chips));
  out.add("element", orNull(el));
  // Carries a common element that has no chip of its own, such as Na. For C it is null, because
  // the chip already shows it.
  out.add("more", el && !among ? Json(*el) : Json());
  out.add("label", commonValue(labels).value_or(""));

  // Labels fall into three groups: those with a structure can be expanded, placeholders are
  // accepted silently, and the rest are reported as unread. Plain atoms take no part.
  std::size_t expandable = 0;
  std::vector<std::string> unread;
  bool anyPlain = false;
  for (const model::Atom* a : atoms) {
    if (!a->label) {
      anyPlain = true;
      continue;
    }
    if (model::labelStructure(doc, a->id)) {
      ++expandable;
    } else if (!model::isPlaceholderLabel(*a->label) &&
               std::find(unread.begin(), unread.end(), *a->label) == unread.end()) {
      // Each unread text is kept once, in the order first met, so five atoms with the same label
      // give one name in the notice.
      unread.push_back(*a->label);
    }
  }
  out.add("expand", expandable == 0    ? Json()
                    : expandable == 1 ? Json("Expand label into atoms")
                                      : Json("Expand " + countText(expandable) +
                                             " labels into atoms"));
  if (unread.empty()) {
    out.add("unreadNotice", Json());
  } else {
    out.add("unreadNotice",
            quoteList(unread) + " " +
                (unread.size() == 1 ? "isn\u2019t a group" : "aren\u2019t groups") +
                " Quorix can read" + (ids.size() == 1 ? " on this atom" : "") +
                ". Check the hydrogens (NHMe, not NMe), or use R for a placeholder.");
  }
  // One plain atom is enough to offer the charge; a selection made up of labels alone doesn't show
  // it.
  out.add("showCharge", anyPlain);
  std::optional<int> charge = commonValue(charges);
  out.add("charge", charge ? chargeText(*charge) : "\u2013");
  std::optional<int> isotope = commonValue(isotopes);
  // Null covers two cases that the placeholder tells apart: atoms that agree on no isotope read
  // "Natural", and atoms that differ read "Mixed".
  out.add("isotope", isotope && *isotope != 0 ? Json(*isotope) : Json());
  out.add("isotopePlaceholder", isotope ? "Natural" : "Mixed");
  std::optional<int> radical = commonValue(radicals);
  // Here 0 is a real value, meaning that the atoms agree on no radical, while null means that they
  // differ.
  out.add("radical", radical ? Json(*radical) : Json());
  return out;
}

// --- Bonds --------------------------------------------------------------------------

Json bondsJson(const Document& doc, const IdList& ids) {
  if (ids.empty()) return Json();
  Json out = Json::object();
  std::vector<int> orders;
  std::vector<std::string> stereos;
  std::vector<std::string> places;
  bool anyDouble = false;
  bool anyWedge = false;
  for (const std::string& id : ids) {
    const model::Bond* b = doc.bonds.find(id);
    orders.push_back(b->order);
    stereos.push_back(std::string(model::toText(b->stereo)));
    // A bond without a place of its own reads "auto", the same word the bondPlace edit accepts.
    places.push_back(b->place ? std::string(model::toText(*b->place)) : "auto");
    anyDouble = anyDouble || b->order == 2;
    // Wedges and hashes point from one atom to the other, so reversing is offered as soon as one
    // of them is selected.
    anyWedge = anyWedge || b->stereo == model::BondStereo::Wedge ||
               b->stereo == model::BondStereo::Hash;
  }
  // Indexed by order minus 1, so an order must lie between 1 and 3. The bondOrder edit refuses
  // other values for this reason too.
  static const char* const kOrderNames[] = {"Single", "Double", "Triple"};
  const model::Bond* first = doc.bonds.find(ids.front());
  out.add("title", titled(ids.size(), std::string(kOrderNames[first->order - 1]) + " bond",
                          " bonds"));
  std::optional<int> order = commonValue(orders);
  out.add("order", order ? Json(*order) : Json());
  out.add("stereo", orNull(commonValue(stereos)));
  // The place control appears when at least one double bond is selected, even among single ones.
  out.add("showPlace", anyDouble);
  out.add("place", orNull(commonValue(places)));
  out.add("showReverse", anyWedge);
  return out;
}

// --- Arrows and text boxes ---------------------------------------------------------

Json arrowsJson(const Document& doc, const IdList& ids) {
  auto arrows = objectsOf<model::ArrowObject>(doc, ids);
  if (arrows.empty()) return Json();
  Json out = Json::object();
  out.add("title", titled(arrows.size(), "Arrow", " arrows"));
  std::vector<std::string> kinds;
  bool curved = false;
  for (const auto* a : arrows) {
    kinds.push_back(std::string(model::toText(a->kind)));
    // One curved arrow among straight ones sets the flag; the flipCurve edit then skips the
    // straight ones.
    curved = curved || model::isCurvedArrowKind(a->kind);
  }
  out.add("kind", orNull(commonValue(kinds)));
  out.add("curved", curved);
  return out;
}

// The field is a pointer to a bool member, which lets one loop serve bold, italic and formula. An
// empty list would give true, so textsJson returns before calling it without texts.
template <class T, class Field>
bool every(const std::vector<const T*>& items, Field field) {
  for (const T* item : items)
    if (!(item->*field)) return false;
  return true;
}

Json textsJson(const Document& doc, const IdList& ids) {
  auto texts = objectsOf<model::TextObject>(doc, ids);
  if (texts.empty()) return Json();
  Json out = Json::object();
  out.add("title", titled(texts.size(), "Text", " text boxes"));
  std::vector<double> sizes;
  for (const auto* t : texts) sizes.push_back(t->size);
  out.add("size", orNull(commonValue(sizes)));
  // A mix of bold and plain boxes reports false, so false here doesn't mean that all of them are
  // plain.
  out.add("bold", every(texts, &model::TextObject::bold));
  out.add("italic", every(texts, &model::TextObject::italic));
  out.add("formula", every(texts, &model::TextObject::formula));
  return out;
}

// --- Brackets ---------------------------------------------------------------------

// The lower and upper labels of a bracket or a repeat.
struct PairLabels {
  std::string style;
  std::optional<std::string> sub;
  std::optional<std::string> sup;
};

// Also used as a test for whether an object is a bracket pair at all, since other kinds give
// nothing. The style is copied out as text, so both kinds can be compared with each other.
std::optional<PairLabels> pairLabels(const model::DocObject& object) {
  if (const auto* b = object.as<model::BracketObject>())
    return PairLabels{std::string(model::toText(b->style)), b->sub, b->sup};
  if (const auto* r = object.as<model::RepeatObject>())
    return PairLabels{std::string(model::toText(r->style)), r->sub, r->sup};
  return std::nullopt;
}

std::string timesText(int n) {
  if (n == 1) return "once";
  if (n == 2) return "twice";
  return base::numberToText(n) + " times";
}

// The derived or own label size of each repeat, rounded as a field shows it.
double shownSize(double size) {
  // 14.126 becomes 1412.6, rounds to 1413 and is shown as 14.13.
  return base::roundHalfUp(size * 100) / 100;
}

Json bracketsJson(const Document& doc, const IdList& ids) {
  IdList pairs;
  for (const std::string& id : ids)
    if (pairLabels(*doc.objects.find(id))) pairs.push_back(id);
  if (pairs.empty()) return Json();
  Json out = Json::object();
  const model::DocObject* first = doc.objects.find(pairs.front());
  // Only the first pair is tested, which is enough because the title and the warning use the
  // answer for a single pair.
  bool repeat = first->as<model::RepeatObject>() != nullptr;
  out.add("title", pairs.size() == 1 ? (repeat ? "Repeat brackets" : "Brackets")
                                     : countText(pairs.size()) + " bracket pairs");
  std::vector<std::string> styles;
  std::vector<std::string> subs;
  std::vector<std::string> sups;
  for (const std::string& id : pairs) {
    PairLabels l = *pairLabels(*doc.objects.find(id));
    styles.push_back(l.style);
    // A missing label is compared as empty text, so pairs without one agree on "" and don't read
    // as mixed.
    subs.push_back(l.sub.value_or(""));
    sups.push_back(l.sup.value_or(""));
  }
  out.add("style", orNull(commonValue(styles)));
  out.add("sub", orNull(commonValue(subs)));
  out.add("sup", orNull(commonValue(sups)));

  Json hint;
  Json warning;
  // The hint and the warning both describe one pair's count, so they stay null for several pairs
  // and for a lower label that doesn't parse as a count.
  if (pairs.size() == 1) {
    PairLabels l = *pairLabels(*first);
    std::optional<model::RepeatCount> count = model::parseRepeatCount(l.sub);
    const std::vector<model::RepeatUnit>& units = model::repeatUnits(doc);
    // A pair with a matching unit has atoms to count. Having a count but no unit leads to the
    // warning below.
    auto unit = std::find_if(units.begin(), units.end(),
                             [&](const model::RepeatUnit& u) { return u.id == first->id; });
    if (count && unit != units.end()) {
      // The enclosed atoms as they count without this pair's own count.
      DocumentPtr uncounted = model::updateObjects(
          std::make_shared<const Document>(doc), {first->id}, [](model::DocObject& o) {
            // Only this pair loses its count; other pairs keep theirs, so a nested unit is still
            // counted. With a lower label of 3 around C2H4, the hint names C2H4 and says it is
            // counted 3 times, not C6H12.
            if (auto* b = o.as<model::BracketObject>()) b->sub.reset();
            if (auto* r = o.as<model::RepeatObject>()) r->sub.reset();
          });
      // The atom ids come from the unit found in the original document and still fit, since the
      // copy differs only in one lower label.
      std::optional<model::FormulaAnalysis> f =
          model::analyzeFormula(*uncounted, unit->atoms.ids());
      hint = Json::object();
      hint.add("formula", f && !f->text.empty() ? Json(f->text) : Json());
      hint.add("tail", count->kind == model::RepeatCountKind::Number
                           ? ", counted " + timesText(count->value) + " in the formula and mass."
                           : ". \u201C" + count->text +
                                 "\u201D isn\u2019t a number, so it is listed by the unit. A "
                                 "number here multiplies it.");
    } else if (count) {
      warning = Json(repeat ? "These brackets don\u2019t close off part of a molecule, so the "
                              "count is only a label. Set each one across a bond, facing the "
                              "part between them."
                            : "There are no atoms inside these brackets, so the count is only "
                              "a label.");
    }
  }
  out.add("hint", std::move(hint));
  out.add("warning", std::move(warning));

  auto repeats = objectsOf<model::RepeatObject>(doc, pairs);
  if (repeats.empty()) {
    out.add("repeats", Json());
  } else {
    Json r = Json::object();
    std::vector<double> heights;
    std::vector<std::optional<double>> own;
    std::vector<double> derived;
    for (const auto* rep : repeats) {
      heights.push_back(rep->size);
      own.push_back(rep->labelSize);
      // Rounded before the comparison, so sizes that look the same in the field also count as
      // equal.
      derived.push_back(shownSize(scene::repeatLabelSize(*rep, doc.style)));
    }
    double L = doc.style.bondLength;
    r.add("height", orNull(commonValue(heights)));
    // The same bounds the repeatHeight edit clamps to, so the two must change together. A bond
    // length of 40 gives 14 to 320.
    r.add("heightMin", 0.35 * L);
    r.add("heightMax", 8 * L);
    // A size of its own is a value; a size that follows the document's label
    // size is shown as the placeholder, so visiting the field never stores it.
    std::optional<std::optional<double>> ownSize = commonValue(own);
    std::optional<double> derivedSize = commonValue(derived);
    // The outer optional says whether the repeats agree, the inner one whether they have a size of
    // their own. All at 12 gives the value 12; none with its own size gives the derived size as
    // placeholder; one at 12 beside one without gives "Mixed".
    if (ownSize && *ownSize) {
      r.add("labelSize", **ownSize);
      r.add("labelSizePlaceholder", "Mixed");
    } else {
      r.add("labelSize", Json());
      // Repeats that all follow the document can still derive different sizes, and then no single
      // placeholder fits.
      r.add("labelSizePlaceholder", ownSize && derivedSize ? base::numberToText(*derivedSize)
                                                           : std::string("Mixed"));
    }
    out.add("repeats", std::move(r));
  }
  return out;
}

// --- Orbitals ----------------------------------------------------------------------

Json orbitalsJson(const Document& doc, const IdList& ids) {
  auto orbitals = objectsOf<model::OrbitalObject>(doc, ids);
  if (orbitals.empty()) return Json();
  Json out = Json::object();
  out.add("title", titled(orbitals.size(), "Orbital", " orbitals"));
  std::vector<std::string> kinds;
  std::vector<std::string> fills;
  std::vector<double> sizes;
  for (const auto* o : orbitals) {
    kinds.push_back(std::string(model::toText(o->kind)));
    fills.push_back(std::string(model::toText(o->fill)));
    sizes.push_back(o->size);
  }
  std::optional<std::string> kind = commonValue(kinds);
  out.add("kind", orNull(kind));
  out.add("fill", orNull(commonValue(fills)));
  out.add("size", orNull(commonValue(sizes)));
  // Hidden only when all the selected orbitals are lobes. A mix has no common kind, so the control
  // stays.
  out.add("showSwap", !(kind && *kind == "lobe"));
  return out;
}

// --- Arrange and style -------------------------------------------------------------

Json arrangeJson(const editor::AppState& state, const SceneSource& scene) {
  const Document& doc = *state.doc;
  // An empty drawing has nothing to arrange, so the section is null instead of reporting zero
  // groups.
  if (model::isDocumentEmpty(doc)) return Json();
  bool selected = !model::isSelectionEmpty(*state.selection);
  Json out = Json::object();
  out.add("title", selected ? "Arrange" : "Arrange all");
  // Aligning needs two groups and distributing three, so more are not
  // counted: with nothing selected, every molecule is a group of its own
  // unless a bracket takes some in.
  std::size_t molecules = 0;
  if (!selected) {
    bool bracket = false;
    for (const auto& object : doc.objects) bracket = bracket || object->as<model::BracketObject>();
    // With a bracket present the molecule count stays 0, which sends the decision to
    // arrangeGroupCount below.
    if (!bracket)
      for (const LayerEntryPtr& entry : layerEntries(doc)) molecules += entry->kind == "molecule";
  }
  // Three is both the starting value and the cap passed to arrangeGroupCount: three or more
  // molecules settle the answer without asking for any bounds.
  std::size_t groups = 3;
  if (molecules < 3) {
    // The drawn bounds, from the scene once one is asked for.
    std::optional<model::DrawnBounds> bounds;
    auto drawn = [&]() -> const model::DrawnBounds& {
      // The scene is requested at the first question about bounds and kept for later ones, so it
      // is built at most once here and not at all if nothing asks.
      if (!bounds) bounds = scene::drawnBounds(scene());
      return *bounds;
    };
    // These functions refer to locals of this block, so the object must not be kept after the call
    // below.
    model::DrawnBounds lazy{[&](std::string_view id) { return drawn().labelBoxes(id); },
                            [&](std::string_view id) { return drawn().objectBounds(id); }};
    groups = model::arrangeGroupCount(
        doc, selected ? *state.selection : editor::selectionOfAll(doc), lazy, 3);
  }
  out.add("groups", static_cast<double>(groups));
  return out;
}

Json styleJson(const model::Style& style) {
  Json out = Json::object();
  out.add("bondLength", style.bondLength);
  out.add("lineWidth", style.lineWidth);
  out.add("fontSize", style.fontSize);
  // Sent as a percentage, 0.18 as 18, while the style edit takes the fraction itself; a sender has
  // to convert back.
  out.add("bondSpacing", style.bondSpacing * 100);
  out.add("colorAtoms", style.colorAtoms);
  out.add("terminalCarbons", style.terminalCarbons);
  // A single key is looked up first and then compared, so presets that would also fit but come
  // later are not marked.
  std::optional<std::string> on = model::matchingPreset(style);
  Json presets = Json::array();
  for (const model::StylePreset& preset : model::stylePresets()) {
    Json p = Json::object();
    p.add("key", preset.key);
    p.add("name", preset.name);
    p.add("on", on && *on == preset.key);
    presets.push(std::move(p));
  }
  out.add("presets", std::move(presets));
  return out;
}

// --- Edits -------------------------------------------------------------------------

double numberOr(const Json* v, double fallback) {
  // A missing value, another type and a number that isn't finite all give the fallback. The finite
  // test matters because std::clamp doesn't catch NaN.
  return v && v->isNumber() && std::isfinite(v->asNumber()) ? v->asNumber() : fallback;
}

// Only a value that isn't an object is rejected whole. A missing or wrongly typed field is skipped
// and stays unset in the patch, so applyStyle leaves it as it was.
std::optional<model::PartialStyle> stylePatchOf(const Json* v) {
  if (!v || !v->isObject()) return std::nullopt;
  model::PartialStyle patch;
  // Numbers out of range are pulled to the nearer limit instead of being refused, so a bond length
  // of 5 is taken as 10.
  auto number = [&](const char* name, std::optional<double>& field, double lo, double hi) {
    const Json* n = v->find(name);
    if (n && n->isNumber() && std::isfinite(n->asNumber()))
      field = std::clamp(n->asNumber(), lo, hi);
  };
  auto flag = [&](const char* name, std::optional<bool>& field) {
    const Json* b = v->find(name);
    if (b && b->isBool()) field = b->asBool();
  };
  // The document reader's style limits.
  number("bondLength", patch.bondLength, 10, 200);
  number("lineWidth", patch.lineWidth, 0.3, 12);
  number("fontSize", patch.fontSize, 5, 120);
  number("bondSpacing", patch.bondSpacing, 0.05, 0.4);
  flag("colorAtoms", patch.colorAtoms);
  flag("terminalCarbons", patch.terminalCarbons);
  return patch;
}

using Edit = std::function<DocumentPtr(const DocumentPtr&, const Picked&, const Json*,
                                       InspectorEditResult&)>;

// With no ids the same pointer comes back, so an edit that finds nothing of its kind creates no
// new document.
DocumentPtr editObjects(const DocumentPtr& doc, const IdList& ids,
                        const std::function<void(model::DocObject&)>& change) {
  if (ids.empty()) return doc;
  return model::updateObjects(doc, ids, change);
}

// Applies a change to the selected objects of one kind and skips the others. The objects handed to
// the change are typed again with as<T>(), because updateObjects works on the general type.
template <class T>
DocumentPtr editEach(const DocumentPtr& doc, const Picked& p,
                     const std::function<void(T&)>& change) {
  return editObjects(doc, objectIdsOf<T>(*doc, p.objects), [&](model::DocObject& o) {
    if (auto* t = o.as<T>()) change(*t);
  });
}

// A label text for the brackets, cut to the length a document keeps.
std::optional<std::string> pairLabelOf(const Json* v, InspectorEditResult& result) {
  // A value that isn't text counts as empty, which leads to the label being removed.
  std::string text = v && v->isString() ? base::trimJs(v->asString()) : std::string();
  model::LimitedText limited = model::limitText(text, model::kBracketLabelUnits);
  if (limited.cut) result.notice = editor::kBracketLabelCutNotice;
  // Trimmed a second time because the cut can fall right after a space and leave it at the end.
  text = base::trimJs(limited.text);
  // An empty label is stored as none, so the object doesn't keep an empty text.
  if (text.empty()) return std::nullopt;
  return text;
}

// Writes the lower label or the upper one on brackets and repeats alike. Nothing as the text
// removes the label, and other selected objects are left out.
DocumentPtr setPairLabel(const DocumentPtr& doc, const Picked& p, bool lower,
                         const std::optional<std::string>& text) {
  IdList ids;
  for (const std::string& id : p.objects)
    if (pairLabels(*doc->objects.find(id))) ids.push_back(id);
  return editObjects(doc, ids, [&](model::DocObject& o) {
    // The conditional yields the field itself and not a copy, so the assignment reaches the chosen
    // label.
    if (auto* b = o.as<model::BracketObject>()) (lower ? b->sub : b->sup) = text;
    if (auto* r = o.as<model::RepeatObject>()) (lower ? r->sub : r->sup) = text;
  });
}

// The table is built on the first call and then reused. Each entry gets the document, the existing
// selected things, a value that may be null and the result, where it can leave a notice or ask for
// the view to be fitted.
const std::vector<std::pair<std::string_view, Edit>>& edits() {
  static const std::vector<std::pair<std::string_view, Edit>> table = {
      {"element",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         if (!v || !v->isString() || !chemistry::isElement(v->asString())) return doc;
         return model::setElement(doc, p.atoms, v->asString());
       }},
      {"label",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult& result) {
         std::string typed = v && v->isString() ? base::trimJs(v->asString()) : std::string();
         model::LimitedText limited = model::limitText(typed, model::kLabelUnits);
         typed = base::trimJs(limited.text);
         // Tested before the notice is set, so an unchanged field neither edits nor reports a cut.
         // It also protects a mixed selection: its common label is empty, so leaving the field
         // empty doesn't turn the atoms into carbon.
         if (typed == commonLabel(*doc, p.atoms)) return doc;
         if (limited.cut) result.notice = editor::kLabelCutNotice;
         // Clearing a label needs something in its place, so the atoms become carbon.
         if (typed.empty()) return model::setElement(doc, p.atoms, "C");
         return editor::applyAtomLabel(doc, p.atoms, typed);
       }},
      {"charge",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         // The value is a step and not a target: +1 takes atoms at 0 and −1 to 1 and 0, keeping
         // their difference. A missing value adds 0.
         double delta = numberOr(v, 0);
         return model::updateAtoms(doc, p.atoms,
                                   [delta](model::AtomFields& f) { f.charge += delta; });
       }},
      {"isotope",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         // 13.4 becomes 13 and −5 becomes 0. The limits are whole numbers, so rounding after the
         // clamp can't leave the range.
         double n = base::roundHalfUp(std::clamp(numberOr(v, 0), 0.0, 400.0));
         return model::updateAtoms(doc, p.atoms, [n](model::AtomFields& f) { f.isotope = n; });
       }},
      {"radical",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         double n = std::clamp(base::roundHalfUp(numberOr(v, 0)), 0.0, 2.0);
         return model::updateAtoms(doc, p.atoms, [n](model::AtomFields& f) { f.radical = n; });
       }},
      {"bondOrder",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         // A missing value becomes 0 and is refused by the test below; a fraction such as 2.7 is
         // cut to 2.
         int order = static_cast<int>(numberOr(v, 0));
         if (order < 1 || order > 3) return doc;
         // Only the order is filled in, so the request says nothing about stereo or place.
         model::BondProps props;
         props.order = order;
         return model::setBondProps(doc, p.bonds, props);
       }},
      {"bondStereo",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         std::optional<model::BondStereo> stereo =
             v && v->isString() ? model::parseBondStereo(v->asString()) : std::nullopt;
         if (!stereo) return doc;
         model::BondProps props;
         props.stereo = *stereo;
         return model::setBondProps(doc, p.bonds, props);
       }},
      {"bondPlace",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         // Anything but the four known words leaves the document alone. Note that "auto" is a
         // setting of its own here and differs from leaving the place unset in the request.
         std::string text = v && v->isString() ? v->asString() : "";
         model::BondProps props;
         if (text == "auto")
           props.place = model::PlaceSetting::Auto;
         else if (text == "left")
           props.place = model::PlaceSetting::Left;
         else if (text == "right")
           props.place = model::PlaceSetting::Right;
         else if (text == "center")
           props.place = model::PlaceSetting::Center;
         else
           return doc;
         return model::setBondProps(doc, p.bonds, props);
       }},
      {"reverseBonds",
       [](const DocumentPtr& doc, const Picked& p, const Json*, InspectorEditResult&) {
         return model::reverseBonds(doc, p.bonds);
       }},
      {"arrowKind",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         std::optional<model::ArrowKind> kind =
             v && v->isString() ? model::parseArrowKind(v->asString()) : std::nullopt;
         // The selection may mix arrows with other objects, so the ids are narrowed before the
         // model function gets them.
         IdList ids = objectIdsOf<model::ArrowObject>(*doc, p.objects);
         if (!kind || ids.empty()) return doc;
         return model::setArrowKind(doc, ids, *kind);
       }},
      {"flipCurve",
       [](const DocumentPtr& doc, const Picked& p, const Json*, InspectorEditResult&) {
         return editEach<model::ArrowObject>(doc, p, [](model::ArrowObject& a) {
           // An arrow without its own bend gets the negated default stored, since there is no
           // value to flip. Flipping twice therefore leaves the default written out. Straight
           // arrows are skipped.
           if (model::isCurvedArrowKind(a.kind)) a.bend = -a.bend.value_or(model::kDefaultBend);
         });
       }},
      {"reverseArrows",
       [](const DocumentPtr& doc, const Picked& p, const Json*, InspectorEditResult&) {
         IdList ids = objectIdsOf<model::ArrowObject>(*doc, p.objects);
         return ids.empty() ? doc : model::reverseArrows(doc, ids);
       }},
      {"textSize",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         // Without this test a missing value would set the fallback size on the texts. The
         // fallback in the next line is left for a number that isn't finite.
         if (!v || !v->isNumber()) return doc;
         double size = std::clamp(numberOr(v, 16), 4.0, 400.0);
         return editEach<model::TextObject>(doc, p,
                                            [size](model::TextObject& t) { t.size = size; });
       }},
      {"textBold",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         // Only a true value turns the flag on; a missing value or another type turns it off, as
         // it does for italic and formula.
         bool on = v && v->isBool() && v->asBool();
         return editEach<model::TextObject>(doc, p, [on](model::TextObject& t) { t.bold = on; });
       }},
      {"textItalic",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         bool on = v && v->isBool() && v->asBool();
         return editEach<model::TextObject>(doc, p,
                                            [on](model::TextObject& t) { t.italic = on; });
       }},
      {"textFormula",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         bool on = v && v->isBool() && v->asBool();
         return editEach<model::TextObject>(doc, p,
                                            [on](model::TextObject& t) { t.formula = on; });
       }},
      {"bracketStyle",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         std::optional<model::BracketStyle> style =
             v && v->isString() ? model::parseBracketStyle(v->asString()) : std::nullopt;
         if (!style) return doc;
         IdList ids;
         for (const std::string& id : p.objects)
           if (pairLabels(*doc->objects.find(id))) ids.push_back(id);
         return editObjects(doc, ids, [&](model::DocObject& o) {
           // Both tests run on each object, and the one for the other kind does nothing, so
           // brackets and repeats in one selection get the same style.
           if (auto* b = o.as<model::BracketObject>()) b->style = *style;
           if (auto* r = o.as<model::RepeatObject>()) r->style = *style;
         });
       }},
      {"bracketSub",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult& result) {
         return setPairLabel(doc, p, true, pairLabelOf(v, result));
       }},
      {"bracketSup",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult& result) {
         return setPairLabel(doc, p, false, pairLabelOf(v, result));
       }},
      {"repeatHeight",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         if (!v || !v->isNumber()) return doc;
         double L = doc->style.bondLength;
         // The limits follow the bond length, so they stay in proportion to the drawing: with a
         // bond length of 40, a request for 500 becomes 320.
         double size = std::clamp(numberOr(v, L), 0.35 * L, 8 * L);
         return editEach<model::RepeatObject>(doc, p,
                                              [size](model::RepeatObject& r) { r.size = size; });
       }},
      {"repeatLabelSize",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         if (!v || !v->isNumber()) return doc;
         double size = std::clamp(numberOr(v, 14), 4.0, 200.0);
         // Gives the repeats a size of their own. From then on bracketsJson reports it as a value
         // and no longer as a placeholder.
         return editEach<model::RepeatObject>(
             doc, p, [size](model::RepeatObject& r) { r.labelSize = size; });
       }},
      {"orbitalKind",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         std::optional<model::OrbitalKind> kind =
             v && v->isString() ? model::parseOrbitalKind(v->asString()) : std::nullopt;
         // A text that names no kind leaves the orbitals as they are instead of falling back to a
         // default.
         if (!kind) return doc;
         return editEach<model::OrbitalObject>(doc, p,
                                               [&](model::OrbitalObject& o) { o.kind = *kind; });
       }},
      {"orbitalFill",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         std::optional<model::OrbitalFill> fill =
             v && v->isString() ? model::parseOrbitalFill(v->asString()) : std::nullopt;
         if (!fill) return doc;
         return editEach<model::OrbitalObject>(doc, p,
                                               [&](model::OrbitalObject& o) { o.fill = *fill; });
       }},
      {"orbitalSize",
       [](const DocumentPtr& doc, const Picked& p, const Json* v, InspectorEditResult&) {
         if (!v || !v->isNumber()) return doc;
         double size = std::clamp(numberOr(v, 40), 4.0, 2000.0);
         return editEach<model::OrbitalObject>(doc, p,
                                               [size](model::OrbitalObject& o) { o.size = size; });
       }},
      {"swapPhases",
       [](const DocumentPtr& doc, const Picked& p, const Json*, InspectorEditResult&) {
         // Each orbital flips its own setting, so orbitals that differed before still differ
         // afterwards.
         return editEach<model::OrbitalObject>(doc, p,
                                               [](model::OrbitalObject& o) { o.invert = !o.invert; });
       }},
      {"style",
       [](const DocumentPtr& doc, const Picked&, const Json* v, InspectorEditResult& result) {
         std::optional<model::PartialStyle> patch = stylePatchOf(v);
         if (!patch) return doc;
         // Asked for whenever the patch names a bond length, because changing it rescales the
         // whole drawing; other style fields leave the view alone.
         result.fitView = patch->bondLength.has_value();
         return model::applyStyle(doc, *patch);
       }},
      {"preset",
       [](const DocumentPtr& doc, const Picked&, const Json* v, InspectorEditResult& result) {
         std::optional<model::PartialStyle> patch =
             v && v->isString() ? model::presetPatch(v->asString(), doc->style) : std::nullopt;
         if (!patch) return doc;
         // A preset's patch has the bond length filled in, so the drawing may be rescaled and the
         // view is fitted without a test.
         result.fitView = true;
         return model::applyStyle(doc, *patch);
       }},
  };
  return table;
}

}  // namespace

// The scene is passed as a function and used only by the arrange section, so a state whose group
// count needs no bounds costs no scene.
std::string inspectorJson(const editor::AppState& state, const SceneSource& scene) {
  const Document& doc = *state.doc;
  Picked picked = pickedOf(doc, *state.selection);
  Json out = Json::object();
  out.add("analysis", analysisJson(state));
  out.add("atoms", atomsJson(doc, picked.atoms));
  out.add("bonds", bondsJson(doc, picked.bonds));
  out.add("arrows", arrowsJson(doc, picked.objects));
  out.add("texts", textsJson(doc, picked.objects));
  out.add("brackets", bracketsJson(doc, picked.objects));
  out.add("orbitals", orbitalsJson(doc, picked.objects));
  out.add("arrange", arrangeJson(state, scene));
  // The drawing style is offered only with nothing selected; otherwise the key is present but
  // null.
  out.add("style", model::isSelectionEmpty(*state.selection) ? styleJson(doc.style) : Json());
  return base::stringifyJson(out);
}

// True when the two documents differ in nothing but atom positions, as after dragging atoms. The
// selection and the theme also feed the panel's JSON but are not compared here, so a caller has to
// watch them separately.
bool inspectorUnchanged(const Document& before, const Document& now) {
  if (!now.bonds.sameAs(before.bonds) || !now.objects.sameAs(before.objects) ||
      now.style != before.style)
    return false;
  // Which atoms a bracket encloses can depend on where they lie, so with any bracket or repeat in
  // the drawing a move may change the formula.
  for (const auto& object : now.objects)
    if (object->as<model::BracketObject>() || object->as<model::RepeatObject>()) return false;
  bool moved = true;
  bool whole =
      now.atoms.forEachChange(before.atoms, std::numeric_limits<std::size_t>::max(),
                              [&](const model::AtomMap::Ptr& was, const model::AtomMap::Ptr& is) {
                                // A missing side means that an atom was added or removed, which
                                // counts as a change just like a differing field.
                                moved = moved && was && is && model::sameButPosition(*was, *is);
                              });
  return whole && moved;
}

// An unreadable record, a missing op and an unknown op all return with an error before the store
// is touched. Past that point the value is judged by the edit itself, and one it can't use
// typically leaves the document as it is, without an error.
InspectorEditResult applyInspectorEdit(editor::Store& store, std::string_view recordJson) {
  InspectorEditResult result;
  std::optional<Json> record = base::parseJson(recordJson);
  const Json* op = record ? record->find("op") : nullptr;
  if (!op || !op->isString()) {
    result.error = "An inspector edit needs an \"op\".";
    return result;
  }
  const auto& table = edits();
  auto edit = std::find_if(table.begin(), table.end(),
                           [&](const auto& entry) { return entry.first == op->asString(); });
  if (edit == table.end()) {
    result.error = "Unknown inspector edit \u201C" + op->asString() + "\u201D.";
    return result;
  }
  const editor::AppState& state = store.state();
  // The selected things are worked out from the same state the edit runs on, so their ids are
  // known to exist in the document it receives.
  Picked picked = pickedOf(*state.doc, *state.selection);
  // The value may be absent, which is normal for edits such as swapPhases that take none.
  DocumentPtr next = edit->second(state.doc, picked, record->find("value"), result);
  store.commit(next);
  // Shown after the commit, so the toast speaks of a label that has already been stored in its cut
  // form.
  if (!result.notice.empty()) store.showToast(result.notice);
  return result;
}

// Input that can't be parsed gives no error but a null SMILES and no rows, the same as a summary
// with neither.
std::string propertyRowsJson(std::string_view summaryJson) {
  std::optional<Json> summary = base::parseJson(summaryJson);
  Json out = Json::object();
  const Json* smiles = summary ? summary->find("smiles") : nullptr;
  out.add("smiles", smiles && smiles->isString() ? Json(smiles->asString()) : Json());
  Json rows = Json::array();
  auto number = [&](const char* name) -> std::optional<double> {
    const Json* v = summary ? summary->find(name) : nullptr;
    if (v && v->isNumber() && std::isfinite(v->asNumber())) return v->asNumber();
    return std::nullopt;
  };
  // A fixed number of digits keeps the column even: 1.5 with two digits reads "1.50", and a
  // missing value reads as a dash.
  auto fixedOrDash = [](std::optional<double> v, int digits) {
    return v ? base::toFixedGrouped(*v, digits) : std::string("\u2013");
  };
  auto whole = [&](const char* name) {
    std::optional<double> v = number(name);
    return v ? base::numberToText(*v) : std::string("\u2013");
  };
  // The presence of logP decides whether there are rows at all. With it, all six rows appear, and
  // another missing value shows a dash in its row.
  if (number("logP")) {
    rows.push(fact("cLogP", fixedOrDash(number("logP"), 2)));
    rows.push(fact("TPSA", fixedOrDash(number("tpsa"), 1), "\u00C5\u00B2"));
    rows.push(fact("H-bond donors", whole("donors")));
    rows.push(fact("H-bond acceptors", whole("acceptors")));
    rows.push(fact("Rotatable bonds", whole("rotatableBonds")));
    rows.push(fact("Stereocentres", whole("stereoCenters")));
  }
  out.add("rows", std::move(rows));
  return base::stringifyJson(out);
}

}  // namespace quorix::panels
