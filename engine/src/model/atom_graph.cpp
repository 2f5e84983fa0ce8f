#include "model/atom_graph.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>

#include "chemistry/elements.h"

namespace quorix::model {
namespace {

const std::vector<Neighbor>& emptyNeighbors() {
  static const std::vector<Neighbor> empty;
  return empty;
}

std::shared_ptr<const AtomGraph> buildGraph(const Document& doc) {
  auto graph = std::make_shared<AtomGraph>();
  graph->neighbors.reserve(doc.atoms.size());
  graph->states.reserve(doc.atoms.size());
  std::unordered_map<std::string, int> bondSums;
  bondSums.reserve(doc.atoms.size());
  for (const auto& atom : doc.atoms) {
    graph->neighbors.emplace(atom->id, std::vector<Neighbor>());
    bondSums.emplace(atom->id, 0);
  }
  for (const auto& bond : doc.bonds) {
    auto a = graph->neighbors.find(bond->a);
    auto b = graph->neighbors.find(bond->b);
    if (a == graph->neighbors.end() || b == graph->neighbors.end()) continue;
    a->second.push_back({bond->b, bond->id});
    b->second.push_back({bond->a, bond->id});
    bondSums[bond->a] += bond->order;
    bondSums[bond->b] += bond->order;
  }
  for (const auto& atom : doc.atoms) {
    AtomState state;
    state.degree = static_cast<int>(graph->neighbors[atom->id].size());
    state.bondSum = bondSums[atom->id];
    if (!atom->label && chemistry::isElement(atom->el)) {
      chemistry::ImplicitHydrogens ih = chemistry::implicitHydrogens(
          atom->el, atom->charge, atom->radical.value_or(0), state.bondSum);
      state.h = ih.hydrogens;
      state.error = ih.error;
    }
    graph->states.emplace(atom->id, state);
  }
  return graph;
}

template <class Maps>
const Bond* findBondIn(const Maps& m, std::string_view a, std::string_view b) {
  for (const auto& bond : m.bonds())
    if ((bond->a == a && bond->b == b) || (bond->a == b && bond->b == a)) return bond.get();
  return nullptr;
}

template <class Maps>
bool hasOtherBondIn(const Maps& m, std::string_view a, std::string_view b,
                    std::string_view bondId) {
  for (const auto& bond : m.bonds())
    if (bond->id != bondId && ((bond->a == a && bond->b == b) || (bond->a == b && bond->b == a)))
      return true;
  return false;
}

template <class Maps, class Excluded>
std::optional<std::string> nearestAtomIn(const Maps& m, Point p, double radius,
                                         Excluded&& excluded) {
  const Atom* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& atom : m.atoms()) {
    if (excluded(atom->id)) continue;
    double d = distance({atom->x, atom->y}, p);
    // "<=" on both: the later of equally near atoms wins.
    if (d <= radius && d <= bestDistance) {
      best = atom.get();
      bestDistance = d;
    }
  }
  if (!best) return std::nullopt;
  return best->id;
}

template <class Maps>
int bondSumIn(const Maps& m, std::string_view atomId, int* count) {
  int sum = 0;
  for (const auto& bond : m.bonds())
    if (bond->a == atomId || bond->b == atomId) {
      sum += bond->order;
      ++*count;
    }
  return sum;
}

template <class Maps>
int bondCountIn(const Maps& m, std::string_view atomId) {
  int count = 0;
  bondSumIn(m, atomId, &count);
  return count;
}

template <class Maps>
int freeValenceIn(const Maps& m, std::string_view atomId) {
  const Atom* atom = m.atoms().find(atomId);
  if (!atom || atom->label || !chemistry::isElement(atom->el)) return 0;
  int count = 0;
  int sum = bondSumIn(m, atomId, &count);
  return chemistry::implicitHydrogens(atom->el, atom->charge, atom->radical.value_or(0), sum)
      .hydrogens;
}

// Gives a finished document the draft's reading interface.
struct DocMaps {
  const Document& doc;
  const AtomMap& atoms() const { return doc.atoms; }
  const BondMap& bonds() const { return doc.bonds; }
};

auto excludeOne(std::string_view exclude) {
  return [exclude](const std::string& id) { return !exclude.empty() && id == exclude; };
}

auto excludeSet(const std::unordered_set<std::string>& exclude) {
  return [&exclude](const std::string& id) { return exclude.count(id) != 0; };
}

}  // namespace

bool IdSet::insert(std::string_view id) {
  std::string key(id);
  if (!members_.insert(key).second) return false;
  order_.push_back(std::move(key));
  return true;
}

const AtomGraph& atomGraph(const Document& doc) {
  return *doc.caches().get<AtomGraph>([&] { return buildGraph(doc); });
}

const std::vector<Neighbor>& neighborsOf(const Document& doc, std::string_view atomId) {
  const AtomGraph& graph = atomGraph(doc);
  auto it = graph.neighbors.find(std::string(atomId));
  return it == graph.neighbors.end() ? emptyNeighbors() : it->second;
}

AtomState atomState(const Document& doc, std::string_view atomId) {
  const AtomGraph& graph = atomGraph(doc);
  auto it = graph.states.find(std::string(atomId));
  return it == graph.states.end() ? AtomState{} : it->second;
}

namespace {

// Breadth-first from `start`, marking every atom reached in `seen`.
std::vector<std::string> flood(const AtomGraph& graph, const std::string& start,
                               std::unordered_set<std::string>& seen) {
  std::vector<std::string> out{start};
  seen.insert(start);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto it = graph.neighbors.find(out[i]);
    if (it == graph.neighbors.end()) continue;
    for (const Neighbor& n : it->second)
      if (seen.insert(n.atom).second) out.push_back(n.atom);
  }
  return out;
}

}  // namespace

std::vector<std::string> connectedAtoms(const Document& doc, std::string_view atomId) {
  if (!doc.atoms.contains(atomId)) return {};
  std::unordered_set<std::string> seen;
  return flood(atomGraph(doc), std::string(atomId), seen);
}

std::vector<std::vector<std::string>> connectedComponents(const Document& doc) {
  const AtomGraph& graph = atomGraph(doc);
  std::unordered_set<std::string> seen;
  seen.reserve(doc.atoms.size());
  std::vector<std::vector<std::string>> out;
  for (const auto& atom : doc.atoms)
    if (!seen.count(atom->id)) out.push_back(flood(graph, atom->id, seen));
  return out;
}

IdSet selectionAtoms(const Document& doc, const Selection& selection) {
  IdSet out;
  for (const std::string& id : selection.atoms)
    if (doc.atoms.contains(id)) out.insert(id);
  for (const std::string& id : selection.bonds) {
    const Bond* bond = doc.bonds.find(id);
    if (!bond) continue;
    out.insert(bond->a);
    out.insert(bond->b);
  }
  return out;
}

std::optional<std::vector<std::string>> ringPathThroughBond(const Document& doc,
                                                            std::string_view bondId, int maxAtoms) {
  const Bond* bond = doc.bonds.find(bondId);
  if (!bond) return std::nullopt;
  const AtomGraph& graph = atomGraph(doc);
  struct Visit {
    std::string parent;
    int length;
  };
  std::unordered_map<std::string, Visit> reached;
  reached.emplace(bond->a, Visit{std::string(), 1});
  std::deque<std::string> queue{bond->a};
  while (!queue.empty()) {
    std::string current = std::move(queue.front());
    queue.pop_front();
    int length = reached.at(current).length;
    if (length >= maxAtoms) continue;
    auto it = graph.neighbors.find(current);
    if (it == graph.neighbors.end()) continue;
    for (const Neighbor& n : it->second) {
      if (n.bond == bond->id || reached.count(n.atom)) continue;
      reached.emplace(n.atom, Visit{current, length + 1});
      if (n.atom == bond->b) {
        std::vector<std::string> path;
        for (std::string at = bond->b;; at = reached.at(at).parent) {
          path.push_back(at);
          if (at == bond->a) break;
        }
        std::reverse(path.begin(), path.end());
        return path;
      }
      queue.push_back(n.atom);
    }
  }
  return std::nullopt;
}

const Bond* findBond(const Document& doc, std::string_view a, std::string_view b) {
  return findBondIn(DocMaps{doc}, a, b);
}
const Bond* findBond(const DocumentDraft& draft, std::string_view a, std::string_view b) {
  return findBondIn(draft, a, b);
}

bool hasOtherBond(const Document& doc, std::string_view a, std::string_view b,
                  std::string_view bondId) {
  return hasOtherBondIn(DocMaps{doc}, a, b, bondId);
}
bool hasOtherBond(const DocumentDraft& draft, std::string_view a, std::string_view b,
                  std::string_view bondId) {
  return hasOtherBondIn(draft, a, b, bondId);
}

std::optional<std::string> nearestAtom(const Document& doc, Point p, double radius,
                                       std::string_view exclude) {
  return nearestAtomIn(DocMaps{doc}, p, radius, excludeOne(exclude));
}
std::optional<std::string> nearestAtom(const DocumentDraft& draft, Point p, double radius,
                                       std::string_view exclude) {
  return nearestAtomIn(draft, p, radius, excludeOne(exclude));
}
std::optional<std::string> nearestAtom(const Document& doc, Point p, double radius,
                                       const std::unordered_set<std::string>& exclude) {
  return nearestAtomIn(DocMaps{doc}, p, radius, excludeSet(exclude));
}
std::optional<std::string> nearestAtom(const DocumentDraft& draft, Point p, double radius,
                                       const std::unordered_set<std::string>& exclude) {
  return nearestAtomIn(draft, p, radius, excludeSet(exclude));
}

int bondCountOf(const Document& doc, std::string_view atomId) {
  return bondCountIn(DocMaps{doc}, atomId);
}
int bondCountOf(const DocumentDraft& draft, std::string_view atomId) {
  return bondCountIn(draft, atomId);
}

int freeValence(const Document& doc, std::string_view atomId) {
  return freeValenceIn(DocMaps{doc}, atomId);
}
int freeValence(const DocumentDraft& draft, std::string_view atomId) {
  return freeValenceIn(draft, atomId);
}

}  // namespace quorix::model
