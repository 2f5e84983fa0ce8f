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
#include "model/repeat.h"
#include "panels/formula_json.h"

namespace quorix::panels {

using base::Json;

namespace {

// The records a molecule's entry was made from: the same records make the
// same entry.
struct MoleculeBasis {
  std::vector<model::AtomMap::Ptr> atoms;
  std::vector<model::BondMap::Ptr> bonds;
};

struct LayerList {
  std::vector<LayerEntry> entries;
  std::vector<MoleculeBasis> molecules;  // one per molecule entry, in their order
  bool reusable = false;                 // no repeat unit counted in the formulas
};

// The list made last. Its molecule entries are taken over by the next
// document value where their records are unchanged (a formula also depends
// on the repeat units around it, so neither list may have any).
std::mutex lastListMutex;
std::shared_ptr<const LayerList> lastList;

bool sameRecords(const MoleculeBasis& before, const MoleculeBasis& now) {
  return before.atoms == now.atoms && before.bonds == now.bonds;
}

void setMoleculeTitle(LayerEntry& e, const model::Document& doc) {
  std::optional<model::FormulaAnalysis> f = model::analyzeFormula(doc, e.selection.atoms);
  if (f && (!f->parts.empty() || !f->repeats.empty())) {
    e.title = f->text;
    e.hasFormula = true;
    e.formulaJson = base::stringifyJson(formulaRecord(*f));
  } else {
    e.title = "Group";
  }
  if (f && f->weight > 0 && f->repeats.empty()) e.detail = base::toFixed(f->weight, 2);
  if (f) e.formula = std::make_shared<const model::FormulaAnalysis>(std::move(*f));
}

std::shared_ptr<const LayerList> makeLayerList(const model::Document& doc) {
  auto list = std::make_shared<LayerList>();
  list->reusable = model::repeatUnits(doc).empty();
  std::shared_ptr<const LayerList> before;
  if (list->reusable) {
    std::lock_guard<std::mutex> lock(lastListMutex);
    if (lastList && lastList->reusable) before = lastList;
  }
  std::unordered_map<std::string_view, std::size_t> beforeByKey;
  if (before)
    for (std::size_t i = 0; i < before->molecules.size(); ++i)
      beforeByKey.emplace(before->entries[i].key, i);

  std::vector<std::vector<std::string>> components = model::connectedComponents(doc);
  // Each bond goes to its molecule in one pass, in document order.
  std::unordered_map<std::string_view, std::size_t> componentOf;
  for (std::size_t i = 0; i < components.size(); ++i)
    for (const std::string& id : components[i]) componentOf.emplace(id, i);
  std::vector<model::IdList> bonds(components.size());
  std::vector<MoleculeBasis> bases(components.size());
  for (const auto& bond : doc.bonds) {
    auto a = componentOf.find(bond->a);
    auto b = componentOf.find(bond->b);
    if (a != componentOf.end() && b != componentOf.end() && a->second == b->second) {
      bonds[a->second].push_back(bond->id);
      bases[a->second].bonds.push_back(bond);
    }
  }
  for (std::size_t i = 0; i < components.size(); ++i) {
    std::vector<std::string>& atoms = components[i];
    MoleculeBasis& basis = bases[i];
    for (const std::string& id : atoms) basis.atoms.push_back(doc.atoms.get(id));
    LayerEntry e;
    e.key = "m:" + atoms.front();
    e.selection.atoms = std::move(atoms);
    e.selection.bonds = std::move(bonds[i]);
    e.kind = "molecule";
    auto same = beforeByKey.find(e.key);
    if (same != beforeByKey.end() && sameRecords(before->molecules[same->second], basis)) {
      const LayerEntry& old = before->entries[same->second];
      e.title = old.title;
      e.hasFormula = old.hasFormula;
      e.formulaJson = old.formulaJson;
      e.detail = old.detail;
      e.formula = old.formula;
    } else {
      setMoleculeTitle(e, doc);
    }
    list->entries.push_back(std::move(e));
    list->molecules.push_back(std::move(basis));
  }
  for (const auto& object : doc.objects) {
    LayerEntry e;
    e.key = "o:" + object->id;
    e.selection.objects.push_back(object->id);
    e.kind = std::string(model::toText(object->type()));
    e.title = objectTitle(*object);
    list->entries.push_back(std::move(e));
  }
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

using Ids = std::unordered_set<std::string_view>;

bool selectedWith(const LayerEntry& entry, const Ids& atoms, const Ids& objects) {
  for (const std::string& id : entry.selection.objects)
    if (!objects.count(id)) return false;
  if (entry.kind != "molecule") return true;
  for (const std::string& id : entry.selection.atoms)
    if (!atoms.count(id)) return false;
  return !atoms.empty();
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

const std::vector<LayerEntry>& layerEntries(const model::Document& doc) {
  return doc.caches().get<LayerList>([&] { return makeLayerList(doc); })->entries;
}

bool isLayerSelected(const LayerEntry& entry, const model::Selection& selection) {
  return selectedWith(entry, Ids(selection.atoms.begin(), selection.atoms.end()),
                      Ids(selection.objects.begin(), selection.objects.end()));
}

std::string layersJson(const model::Document& doc) {
  std::string out = "[";
  for (const LayerEntry& e : layerEntries(doc)) out += (out.size() > 1 ? "," : "") + rowText(e);
  return out + "]";
}

std::string layerRowsJson(const model::Document& doc, const model::Selection& selection,
                          std::size_t first, std::size_t count) {
  const std::vector<LayerEntry>& entries = layerEntries(doc);
  Ids atoms(selection.atoms.begin(), selection.atoms.end());
  Ids objects(selection.objects.begin(), selection.objects.end());
  std::string out = "[";
  std::size_t end = first + std::min(count, entries.size() - std::min(first, entries.size()));
  for (std::size_t i = first; i < end; ++i) {
    bool on = selectedWith(entries[i], atoms, objects);
    out += (out.size() > 1 ? "," : "") + rowText(entries[i], on ? ",\"on\":true" : ",\"on\":false");
  }
  return out + "]";
}

std::string layerStatesJson(const model::Document& doc, const model::Selection& selection) {
  Ids atoms(selection.atoms.begin(), selection.atoms.end());
  Ids objects(selection.objects.begin(), selection.objects.end());
  std::string out = "[";
  for (const LayerEntry& e : layerEntries(doc)) {
    out += out.size() > 1 ? "," : "";
    out += selectedWith(e, atoms, objects) ? "true" : "false";
  }
  return out + "]";
}

const LayerEntry* findLayer(const model::Document& doc, std::string_view key) {
  for (const LayerEntry& e : layerEntries(doc))
    if (e.key == key) return &e;
  return nullptr;
}

}  // namespace quorix::panels
