#include "panels/layers.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "base/json.h"
#include "base/number_text.h"
#include "base/text.h"
#include "editor/hit_test.h"
#include "model/atom_graph.h"
#include "model/formula.h"
#include "model/label_expansion.h"
#include "model/repeat.h"
#include "panels/formula_json.h"

namespace quorix::panels {

using base::Json;

namespace {

struct LayerList {
  std::vector<LayerEntryPtr> entries;
  std::size_t molecules = 0;  // the molecule entries come first
  bool reusable = false;      // no repeat unit counted in the formulas
  // The records the list was made from and their graph: the next list
  // compares its document with them.
  model::AtomMap atoms;
  model::BondMap bonds;
  model::ObjectMap objects;
  std::shared_ptr<const model::AtomGraph> graph;
};

// The list made last. The next document value's list is made from it (a
// formula also depends on the repeat units around it, so neither list may
// have any for its molecules to be taken over).
std::mutex lastListMutex;
std::shared_ptr<const LayerList> lastList;

LayerEntryPtr moleculeEntry(const model::Document& doc, std::vector<std::string> atoms,
                            model::IdList bonds) {
  auto e = std::make_shared<LayerEntry>();
  e->key = "m:" + atoms.front();
  e->selection.atoms = std::move(atoms);
  e->selection.bonds = std::move(bonds);
  e->kind = "molecule";
  std::optional<model::FormulaAnalysis> f = model::analyzeFormula(doc, e->selection.atoms);
  if (f && (!f->parts.empty() || !f->repeats.empty())) {
    e->title = f->text;
    e->hasFormula = true;
    e->formulaJson = base::stringifyJson(formulaRecord(*f));
  } else {
    e->title = "Group";
  }
  if (f && f->weight > 0 && f->repeats.empty()) e->detail = base::toFixed(f->weight, 2);
  if (f) e->formula = std::make_shared<const model::FormulaAnalysis>(std::move(*f));
  const model::AtomGraph& graph = model::atomGraph(doc);
  for (const std::string& id : e->selection.atoms) {
    e->valenceErrors += graph.state(id).error;
    const model::Atom* atom = doc.atoms.find(id);
    if (!atom->label || model::labelStructure(doc, id) || model::isPlaceholderLabel(*atom->label))
      continue;
    std::size_t place = *doc.atoms.place(id);
    auto same = std::find_if(e->unreadLabels.begin(), e->unreadLabels.end(),
                             [&](const auto& u) { return u.second == *atom->label; });
    if (same == e->unreadLabels.end())
      e->unreadLabels.emplace_back(place, *atom->label);
    else
      same->first = std::min(same->first, place);
  }
  return e;
}

// Every molecule of the document, counted afresh.
void buildMolecules(const model::Document& doc, LayerList& list) {
  std::vector<std::vector<std::string>> components = model::connectedComponents(doc);
  // Each bond goes to its molecule in one pass, in document order.
  std::unordered_map<std::string_view, std::size_t> componentOf;
  for (std::size_t i = 0; i < components.size(); ++i)
    for (const std::string& id : components[i]) componentOf.emplace(id, i);
  std::vector<model::IdList> bonds(components.size());
  for (const auto& bond : doc.bonds) {
    auto a = componentOf.find(bond->a);
    auto b = componentOf.find(bond->b);
    if (a != componentOf.end() && b != componentOf.end() && a->second == b->second)
      bonds[a->second].push_back(bond->id);
  }
  for (std::size_t i = 0; i < components.size(); ++i)
    list.entries.push_back(moleculeEntry(doc, std::move(components[i]), std::move(bonds[i])));
  list.molecules = list.entries.size();
}

void addObjects(const model::Document& doc, LayerList& list) {
  for (const auto& object : doc.objects) {
    auto e = std::make_shared<LayerEntry>();
    e->key = "o:" + object->id;
    e->selection.objects.push_back(object->id);
    e->kind = std::string(model::toText(object->type()));
    e->title = objectTitle(*object);
    list.entries.push_back(std::move(e));
  }
}

using Seen = std::unordered_set<std::string_view>;

// The atoms connected to `start` in the graph, breadth-first from it (the
// order the document's components are listed in), each marked in `seen`.
std::vector<std::string_view> floodFrom(const model::AtomGraph& graph, std::string_view start,
                                        Seen& seen) {
  std::vector<std::string_view> out{start};
  seen.insert(start);
  for (std::size_t i = 0; i < out.size(); ++i)
    for (const model::Neighbor& n : graph.neighbors(out[i]))
      if (seen.insert(n.atom).second) out.push_back(n.atom);
  return out;
}

// What a molecule's entry reads of a bond: its ends and order.
bool sameLink(const model::Bond& a, const model::Bond& b) {
  return a.id == b.id && a.a == b.a && a.b == b.b && a.order == b.order;
}

// The molecules of the document made from the list before: the molecules of
// the atoms and bonds that changed, came or went are found and counted again,
// every other keeps its entry and its place. False when the documents differ
// in too much for that to pay (the caller then counts every molecule).
bool deriveMolecules(const LayerList& before, const model::Document& doc, LayerList& list) {
  // The atoms an edit touched: changed, new and removed atoms and both ends
  // of changed, new and removed bonds, as they were and as they are. A record
  // changed only where no entry looks (an atom's position, a bond's stereo or
  // side) touches nothing.
  std::vector<std::string_view> touched;
  auto atom = [&](const model::AtomMap::Ptr& was, const model::AtomMap::Ptr& now) {
    if (was && now && model::sameButPosition(*was, *now)) return;
    for (const auto* a : {was.get(), now.get()})
      if (a) touched.push_back(a->id);
  };
  auto bond = [&](const model::BondMap::Ptr& was, const model::BondMap::Ptr& now) {
    if (was && now && sameLink(*was, *now)) return;
    for (const auto* b : {was.get(), now.get()})
      if (b) {
        touched.push_back(b->a);
        touched.push_back(b->b);
      }
  };
  if (!doc.atoms.forEachChange(before.atoms, doc.atoms.size() / 4 + 64, atom) ||
      !doc.bonds.forEachChange(before.bonds, doc.bonds.size() / 4 + 64, bond))
    return false;

  // The molecules before that hold a touched atom go, and the molecules now
  // of their atoms are found, which may take in atoms of further molecules
  // before (a bond whose atom was missing joins again when the atom comes
  // back): those go too, until no molecule now holds an atom of one kept.
  std::unordered_map<std::string_view, std::size_t> entryOfFirstAtom;
  if (!touched.empty())
    for (std::size_t i = 0; i < before.molecules; ++i)
      entryOfFirstAtom.emplace(before.entries[i]->selection.atoms.front(), i);
  std::vector<bool> gone(before.molecules, false);
  struct Made {
    std::size_t place;
    LayerEntryPtr entry;
  };
  std::vector<Made> made;
  Seen seenBefore, seenNow;
  std::vector<std::string_view> pending = std::move(touched);
  while (!pending.empty()) {
    std::string_view id = pending.back();
    pending.pop_back();
    if (!seenBefore.count(id) && before.atoms.contains(id)) {
      for (std::string_view member : floodFrom(*before.graph, id, seenBefore)) {
        auto entry = entryOfFirstAtom.find(member);
        if (entry != entryOfFirstAtom.end()) gone[entry->second] = true;
        pending.push_back(member);
      }
    }
    if (seenNow.count(id) || !doc.atoms.contains(id)) continue;
    // A molecule now: listed from its first atom in the document's order,
    // with its bonds in the document's order.
    std::vector<std::string_view> members = floodFrom(*list.graph, id, seenNow);
    std::string_view first = members.front();
    std::size_t firstPlace = *doc.atoms.place(first);
    for (std::string_view member : members) {
      std::size_t place = *doc.atoms.place(member);
      if (place < firstPlace) first = member, firstPlace = place;
      pending.push_back(member);
    }
    Seen ordered;
    std::vector<std::string> atoms;
    std::vector<std::pair<std::size_t, std::string_view>> bonds;
    for (std::string_view member : floodFrom(*list.graph, first, ordered)) {
      atoms.emplace_back(member);
      for (const model::Neighbor& n : list.graph->neighbors(member))
        bonds.emplace_back(*doc.bonds.place(n.bond), n.bond);
    }
    // Each bond shows in the lists of both its atoms.
    std::sort(bonds.begin(), bonds.end());
    bonds.erase(std::unique(bonds.begin(), bonds.end()), bonds.end());
    model::IdList bondIds;
    bondIds.reserve(bonds.size());
    for (const auto& [place, bondId] : bonds) bondIds.emplace_back(bondId);
    made.push_back({firstPlace, moleculeEntry(doc, std::move(atoms), std::move(bondIds))});
  }

  // The kept entries stay in their order; the new ones go in by the places
  // of their first atoms.
  std::vector<LayerEntryPtr> kept;
  kept.reserve(before.molecules);
  for (std::size_t i = 0; i < before.molecules; ++i)
    if (!gone[i]) kept.push_back(before.entries[i]);
  std::sort(made.begin(), made.end(),
            [](const Made& a, const Made& b) { return a.place < b.place; });
  auto placeOf = [&](const LayerEntryPtr& e) {
    return *doc.atoms.place(e->selection.atoms.front());
  };
  list.entries.reserve(kept.size() + made.size());
  auto next = kept.begin();
  for (Made& m : made) {
    auto at = std::partition_point(next, kept.end(),
                                   [&](const LayerEntryPtr& e) { return placeOf(e) < m.place; });
    list.entries.insert(list.entries.end(), next, at);
    list.entries.push_back(std::move(m.entry));
    next = at;
  }
  list.entries.insert(list.entries.end(), next, kept.end());
  list.molecules = list.entries.size();
  return true;
}

std::shared_ptr<const LayerList> makeLayerList(const model::Document& doc) {
  auto list = std::make_shared<LayerList>();
  list->reusable = model::repeatUnits(doc).empty();
  list->atoms = doc.atoms;
  list->bonds = doc.bonds;
  list->objects = doc.objects;
  model::atomGraph(doc);
  list->graph = model::builtAtomGraph(doc);
  std::shared_ptr<const LayerList> before;
  {
    std::lock_guard<std::mutex> lock(lastListMutex);
    before = lastList;
  }
  if (!before || !before->reusable || !list->reusable || !deriveMolecules(*before, doc, *list)) {
    list->entries.clear();
    buildMolecules(doc, *list);
  }
  if (before && before->objects.sameAs(doc.objects))
    list->entries.insert(list->entries.end(), before->entries.begin() + before->molecules,
                         before->entries.end());
  else
    addObjects(doc, *list);
  std::shared_ptr<const LayerList> made = std::move(list);
  std::lock_guard<std::mutex> lock(lastListMutex);
  lastList = made;
  return made;
}

Json rowJson(const LayerEntry& e) {
  Json row = Json::object();
  row.add("key", e.key);
  row.add("kind", e.kind);
  row.add("title", e.title);
  row.add("detail", e.detail ? Json(*e.detail) : Json());
  return row;
}

// The row as text with its formula record (kept as text with its entry) and
// any further members, written "name":value.
std::string rowText(const LayerEntry& e, std::string_view more = {}) {
  std::string text = base::stringifyJson(rowJson(e));
  text.pop_back();
  text += ",\"formula\":" + (e.hasFormula ? e.formulaJson : std::string("null"));
  text += more;
  return text + "}";
}

constexpr std::size_t kTextTitleUnits = 28;

std::string withLabels(std::string title, const std::optional<std::string>& sub,
                       const std::optional<std::string>& sup) {
  std::string labels;
  for (const auto* label : {&sub, &sup})
    if (*label) labels += (labels.empty() ? "" : " ") + **label;
  return labels.empty() ? title : title + " " + labels;
}

bool selectedWith(const LayerEntry& entry, const SelectedIds& selected) {
  for (const std::string& id : entry.selection.objects)
    if (!selected.objects.count(id)) return false;
  if (entry.kind != "molecule") return true;
  for (const std::string& id : entry.selection.atoms)
    if (!selected.atoms.count(id)) return false;
  return !selected.atoms.empty();
}

model::SelectionPtr shared(const model::Selection& selection) {
  return std::shared_ptr<const model::Selection>(std::shared_ptr<void>(), &selection);
}

}  // namespace

std::string objectTitle(const model::DocObject& object) {
  if (const auto* t = object.as<model::TextObject>()) {
    std::string line = t->text.substr(0, t->text.find('\n'));
    line = base::cutUtf16(line, kTextTitleUnits);
    return line.empty() ? "Text" : line;
  }
  if (const auto* a = object.as<model::ArrowObject>()) {
    switch (a->kind) {
      case model::ArrowKind::Forward: return "Reaction arrow";
      case model::ArrowKind::Equilibrium: return "Equilibrium arrow";
      case model::ArrowKind::Resonance: return "Resonance arrow";
      case model::ArrowKind::Retro: return "Retrosynthesis arrow";
      case model::ArrowKind::Dashed: return "Dashed arrow";
      case model::ArrowKind::Curved: return "Electron-pair arrow";
      case model::ArrowKind::Fishhook: return "Single-electron arrow";
    }
  }
  if (const auto* o = object.as<model::OrbitalObject>()) {
    switch (o->kind) {
      case model::OrbitalKind::S: return "s orbital";
      case model::OrbitalKind::P: return "p orbital";
      case model::OrbitalKind::Hybrid: return "Hybrid orbital";
      case model::OrbitalKind::Lobe: return "Orbital lobe";
      case model::OrbitalKind::D: return "d orbital";
      case model::OrbitalKind::Dz2: return "d z\u00B2 orbital";
    }
  }
  if (const auto* b = object.as<model::BracketObject>()) {
    std::string name = b->style == model::BracketStyle::Round   ? "Parentheses"
                       : b->style == model::BracketStyle::Curly ? "Braces"
                                                                : "Brackets";
    return withLabels(name, b->sub, b->sup);
  }
  if (const auto* r = object.as<model::RepeatObject>())
    return withLabels("Repeat unit", r->sub, r->sup);
  return "";
}

const std::vector<LayerEntryPtr>& layerEntries(const model::Document& doc) {
  return doc.caches().get<LayerList>([&] { return makeLayerList(doc); })->entries;
}

std::vector<LayerEntryPtr> freshLayerEntries(const model::Document& doc) {
  LayerList list;
  buildMolecules(doc, list);
  addObjects(doc, list);
  return std::move(list.entries);
}

std::vector<std::string> unreadLabels(const model::Document& doc) {
  std::vector<std::pair<std::size_t, const std::string*>> all;
  for (const LayerEntryPtr& e : layerEntries(doc))
    for (const auto& [place, label] : e->unreadLabels) all.emplace_back(place, &label);
  std::sort(all.begin(), all.end());
  std::vector<std::string> out;
  std::unordered_set<std::string_view> listed;
  for (const auto& [place, label] : all)
    if (listed.insert(*label).second) out.push_back(*label);
  return out;
}

SelectedIds::SelectedIds(model::SelectionPtr selected)
    : selection(std::move(selected)),
      atoms(selection->atoms.begin(), selection->atoms.end()),
      objects(selection->objects.begin(), selection->objects.end()) {}

bool isLayerSelected(const LayerEntry& entry, const model::Selection& selection) {
  return selectedWith(entry, SelectedIds(shared(selection)));
}

std::string layersJson(const model::Document& doc) {
  std::string out = "[";
  for (const LayerEntryPtr& e : layerEntries(doc)) out += (out.size() > 1 ? "," : "") + rowText(*e);
  return out + "]";
}

std::string layerRowsJson(const model::Document& doc, const model::Selection& selection,
                          std::size_t first, std::size_t count) {
  return layerRowsJson(doc, SelectedIds(shared(selection)), first, count);
}

std::string layerRowsJson(const model::Document& doc, const SelectedIds& selected,
                          std::size_t first, std::size_t count) {
  const std::vector<LayerEntryPtr>& entries = layerEntries(doc);
  std::string out = "[";
  std::size_t end = first + std::min(count, entries.size() - std::min(first, entries.size()));
  for (std::size_t i = first; i < end; ++i) {
    bool on = selectedWith(*entries[i], selected);
    out +=
        (out.size() > 1 ? "," : "") + rowText(*entries[i], on ? ",\"on\":true" : ",\"on\":false");
  }
  return out + "]";
}

std::string layerStatesJson(const model::Document& doc, const model::Selection& selection) {
  SelectedIds selected(shared(selection));
  std::string out = "[";
  for (const LayerEntryPtr& e : layerEntries(doc)) {
    out += out.size() > 1 ? "," : "";
    out += selectedWith(*e, selected) ? "true" : "false";
  }
  return out + "]";
}

const LayerEntry* findLayer(const model::Document& doc, std::string_view key) {
  for (const LayerEntryPtr& e : layerEntries(doc))
    if (e->key == key) return e.get();
  return nullptr;
}

}  // namespace quorix::panels
