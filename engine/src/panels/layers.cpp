#include "panels/layers.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/json.h"
#include "base/number_text.h"
#include "base/text.h"
#include "editor/hit_test.h"
#include "model/atom_graph.h"
#include "model/formula.h"
#include "panels/formula_json.h"

namespace quorix::panels {

using base::Json;

namespace {

struct LayerList {
  std::vector<LayerEntry> entries;
};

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
  return doc.caches()
      .get<LayerList>([&] {
        auto list = std::make_shared<LayerList>();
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
        for (std::size_t i = 0; i < components.size(); ++i) {
          const std::vector<std::string>& atoms = components[i];
          LayerEntry e;
          e.key = "m:" + atoms.front();
          e.selection.atoms = atoms;
          e.selection.bonds = std::move(bonds[i]);
          e.kind = "molecule";
          std::optional<model::FormulaAnalysis> f = model::analyzeFormula(doc, atoms);
          if (f && (!f->parts.empty() || !f->repeats.empty())) {
            e.title = f->text;
            e.hasFormula = true;
            e.formulaJson = base::stringifyJson(formulaRecord(*f));
          } else {
            e.title = "Group";
          }
          if (f && f->weight > 0 && f->repeats.empty()) e.detail = base::toFixed(f->weight, 2);
          list->entries.push_back(std::move(e));
        }
        for (const auto& object : doc.objects) {
          LayerEntry e;
          e.key = "o:" + object->id;
          e.selection.objects.push_back(object->id);
          e.kind = std::string(model::toText(object->type()));
          e.title = objectTitle(*object);
          list->entries.push_back(std::move(e));
        }
        return std::shared_ptr<const LayerList>(std::move(list));
      })
      ->entries;
}

bool isLayerSelected(const LayerEntry& entry, const model::Selection& selection) {
  return selectedWith(entry, Ids(selection.atoms.begin(), selection.atoms.end()),
                      Ids(selection.objects.begin(), selection.objects.end()));
}

std::string layersJson(const model::Document& doc) {
  std::string out = "[";
  bool first = true;
  for (const LayerEntry& e : layerEntries(doc)) {
    Json row = Json::object();
    row.add("key", e.key);
    row.add("kind", e.kind);
    row.add("title", e.title);
    row.add("detail", e.detail ? Json(*e.detail) : Json());
    std::string text = base::stringifyJson(row);
    // The formula record is kept as text with its entry.
    text.pop_back();
    text += ",\"formula\":" + (e.hasFormula ? e.formulaJson : std::string("null")) + "}";
    out += (first ? "" : ",") + text;
    first = false;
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
