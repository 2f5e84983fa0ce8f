#include "model/atom_graph.h"

#include <cmath>

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_set>

#include "chemistry/elements.h"
#include "model/record_diff.h"

namespace quorix::model {
namespace {

// The bonds at an atom, from the atom graph of the document (or of a draft's
// base, corrected by the bonds the draft stored or removed) instead of a scan
// of every bond. Edits ask these questions many times on large drawings whose
// graph the scene has already built. Without a built graph that holds every
// bond, `available` is false and callers scan.
class BondsAt {
 public:
  explicit BondsAt(const Document& doc) : doc_(&doc), graph_(usable(doc)) {}
  explicit BondsAt(const DocumentDraft& draft)
      : doc_(&draft.base()), draft_(&draft), graph_(usable(draft.base())) {}

  bool available() const { return graph_ != nullptr; }

  /// Calls f(bond) once for every bond that names the atom now; the order is
  /// not the map's.
  template <class F>
  void forEach(std::string_view atomId, F&& f) const {
    for (const Neighbor& n : graph_->neighbors(atomId)) {
      if (!draft_) {
        f(*doc_->bonds.find(n.bond));
        continue;
      }
      if (draft_->bondTouched(n.bond)) continue;
      // An untouched bond is still there, as the base record.
      if (const Bond* bond = draft_->bond(n.bond)) f(*bond);
    }
    if (!draft_) return;
    for (const std::string& id : draft_->touchedBondsAt(atomId)) {
      const Bond* bond = draft_->bond(id);
      if (bond && (bond->a == atomId || bond->b == atomId)) f(*bond);
    }
  }

 private:
  static std::shared_ptr<const AtomGraph> usable(const Document& doc) {
    auto graph = builtAtomGraph(doc);
    return graph && graph->coversAllBonds() ? graph : nullptr;
  }

  const Document* doc_;
  const DocumentDraft* draft_ = nullptr;
  std::shared_ptr<const AtomGraph> graph_;
};

// Gives a finished document the draft's reading interface.
struct DocMaps {
  const Document& doc;
  const AtomMap& atoms() const { return doc.atoms; }
  const BondMap& bonds() const { return doc.bonds; }
};

BondsAt bondsAt(const DocMaps& m) { return BondsAt(m.doc); }
BondsAt bondsAt(const DocumentDraft& draft) { return BondsAt(draft); }

bool joins(const Bond& bond, std::string_view a, std::string_view b) {
  return (bond.a == a && bond.b == b) || (bond.a == b && bond.b == a);
}

template <class Maps>
const Bond* scanForBond(const Maps& m, std::string_view a, std::string_view b) {
  for (const auto& bond : m.bonds())
    if (joins(*bond, a, b)) return bond.get();
  return nullptr;
}

template <class Maps>
const Bond* findBondIn(const Maps& m, std::string_view a, std::string_view b) {
  BondsAt at = bondsAt(m);
  if (!at.available()) return scanForBond(m, a, b);
  const Bond* found = nullptr;
  int count = 0;
  at.forEach(a, [&](const Bond& bond) {
    if (joins(bond, a, b)) found = &bond, ++count;
  });
  // Two bonds joining one pair break the document's rule; only a scan knows
  // which comes first in map order then.
  return count <= 1 ? found : scanForBond(m, a, b);
}

template <class Maps>
bool hasOtherBondIn(const Maps& m, std::string_view a, std::string_view b,
                    std::string_view bondId) {
  BondsAt at = bondsAt(m);
  if (at.available()) {
    bool other = false;
    at.forEach(a, [&](const Bond& bond) { other |= bond.id != bondId && joins(bond, a, b); });
    return other;
  }
  for (const auto& bond : m.bonds())
    if (bond->id != bondId && joins(*bond, a, b)) return true;
  return false;
}

template <class Maps, class Excluded>
std::optional<std::string> nearestAtomIn(const Maps& m, Point p, double radius,
                                         Excluded&& excluded) {
  const Atom* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& atom : m.atoms()) {
    // A cheap box test first: most atoms of a large drawing are far away, and
    // the exclusion test compares identifiers.
    if (std::fabs(atom->x - p.x) > radius || std::fabs(atom->y - p.y) > radius) continue;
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
  BondsAt at = bondsAt(m);
  if (at.available()) {
    at.forEach(atomId, [&](const Bond& bond) {
      sum += bond.order;
      ++*count;
    });
    return sum;
  }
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

auto excludeOne(std::string_view exclude) {
  return [exclude](const std::string& id) { return !exclude.empty() && id == exclude; };
}

auto excludeSet(const std::unordered_set<std::string>& exclude) {
  return [&exclude](const std::string& id) { return exclude.count(id) != 0; };
}

}  // namespace

void BondsInOrder::add(std::string_view id) {
  if (!seen_.insert(id).second) return;
  if (std::optional<std::size_t> place = doc_.bonds.place(id))
    placed_.emplace_back(*place, doc_.bonds.find(id));
}

std::vector<const Bond*> BondsInOrder::sorted() {
  std::sort(placed_.begin(), placed_.end());
  std::vector<const Bond*> out;
  out.reserve(placed_.size());
  for (const auto& entry : placed_) out.push_back(entry.second);
  return out;
}

std::size_t IdSet::cellOf(std::string_view id, std::size_t hash) const {
  return places_.cellOf(hash, [&](std::uint32_t at) { return hashes_[at] == hash && order_[at] == id; });
}

bool IdSet::insert(std::string_view id) {
  places_.reserve(order_.size() + 1, order_.size(), [&](std::size_t i) { return hashes_[i]; });
  std::size_t hash = std::hash<std::string_view>()(id);
  std::size_t cell = cellOf(id, hash);
  if (places_.holds(cell)) return false;
  places_.setPlace(cell, static_cast<std::uint32_t>(order_.size()));
  order_.emplace_back(id);
  hashes_.push_back(hash);
  return true;
}

bool IdSet::contains(std::string_view id) const {
  if (places_.empty()) return false;
  return places_.holds(cellOf(id, std::hash<std::string_view>()(id)));
}

namespace {

// The implicit hydrogens and valence error of an atom with its bond sum;
// none for a labelled atom or an unknown element.
void settle(const Atom& atom, AtomState& state) {
  if (atom.label || !chemistry::isElement(atom.el)) return;
  chemistry::ImplicitHydrogens ih =
      chemistry::implicitHydrogens(atom.el, atom.charge, atom.radical.value_or(0), state.bondSum);
  state.h = ih.hydrogens;
  state.error = ih.error;
}

}  // namespace

std::uint32_t AtomGraph::Core::find(std::string_view id) const {
  const std::uint32_t* at = index.find(id);
  return at ? *at : kNone;
}

AtomGraph::AtomGraph(const Document& doc) {
  auto core = std::make_shared<Core>();
  core->atoms = doc.atoms;
  std::size_t n = core->atoms.size();
  auto& records = core->records;
  auto& offsets = core->offsets;
  auto& states = core->states;
  records.reserve(n);
  core->index = base::FlatIndex<std::string_view>(n);
  for (const auto& atom : core->atoms) {
    core->index.insert(atom->id, static_cast<std::uint32_t>(records.size()));
    records.push_back(atom.get());
  }
  // Count first, then fill: every list lies in one array, in bond-map order.
  struct Link {
    std::uint32_t a, b;
    const Bond* bond;
  };
  std::vector<Link> links;
  links.reserve(doc.bonds.size());
  offsets.assign(n + 1, 0);
  states.assign(n, AtomState{});
  for (const auto& bond : doc.bonds) {
    std::uint32_t a = core->find(bond->a);
    std::uint32_t b = core->find(bond->b);
    if (a == Core::kNone || b == Core::kNone || a == b) {
      coversAllBonds_ = false;
      if (a == Core::kNone || b == Core::kNone) continue;
    }
    links.push_back({a, b, bond.get()});
    ++offsets[a + 1];
    ++offsets[b + 1];
    states[a].bondSum += bond->order;
    states[b].bondSum += bond->order;
  }
  for (std::size_t i = 0; i < n; ++i) offsets[i + 1] += offsets[i];
  core->neighbors.resize(offsets[n]);
  core->across.resize(offsets[n]);
  std::vector<std::uint32_t> next(offsets.begin(), offsets.end() - 1);
  for (const Link& link : links) {
    std::uint32_t at = next[link.a]++;
    core->neighbors[at] = {records[link.b]->id, link.bond->id};
    core->across[at] = link.b;
    at = next[link.b]++;
    core->neighbors[at] = {records[link.a]->id, link.bond->id};
    core->across[at] = link.a;
  }
  for (std::size_t i = 0; i < n; ++i) {
    states[i].degree = static_cast<int>(offsets[i + 1] - offsets[i]);
    settle(*records[i], states[i]);
  }
  size_ = n;
  core_ = std::move(core);
}

std::span<const Neighbor> AtomGraph::neighbors(std::string_view atomId) const {
  if (!changes_.empty())
    if (const detail::GraphChange* change = changes_.find(atomId))
      return change->gone ? std::span<const Neighbor>() : std::span<const Neighbor>(change->neighbors);
  std::uint32_t i = core_->find(atomId);
  if (i == Core::kNone) return {};
  std::uint32_t from = core_->offsets[i];
  return std::span<const Neighbor>(core_->neighbors).subspan(from, core_->offsets[i + 1] - from);
}

AtomState AtomGraph::state(std::string_view atomId) const {
  if (!changes_.empty())
    if (const detail::GraphChange* change = changes_.find(atomId))
      return change->gone ? AtomState{} : change->state;
  std::uint32_t i = core_->find(atomId);
  return i == Core::kNone ? AtomState{} : core_->states[i];
}

namespace {

// A breadth-first search from a bond's `a` to its `b` that does not take the
// bond itself: the shortest other path, of at most `maxAtoms` atoms. `Node`
// names an atom; `forEachNeighbor(node, f)` calls f(node across, bond id)
// for its neighbours in order (the bond may be null where it cannot be the
// bond searched round); `allow(node)` tells whether the path may pass
// through an atom other than the two ends. The list of visits is the queue,
// and the atoms reached are looked for in it while they are few (a search
// round one small ring), which allocates nothing; past that, in a set.
template <class Node, class Neighbors, class Allow>
bool shortestOtherPath(Node from, Node to, std::string_view bondId, int maxAtoms,
                       Neighbors&& forEachNeighbor, Allow&& allow, std::vector<Node>& path) {
  struct Visit {
    Node atom;
    std::size_t parent;
    int length;
  };
  std::vector<Visit> visits{{from, 0, 1}};
  constexpr std::size_t kFewVisits = 32;
  std::unordered_set<Node> reached;
  auto reachFirst = [&](Node atom) {
    if (reached.empty()) {
      if (visits.size() <= kFewVisits) {
        for (const Visit& v : visits)
          if (v.atom == atom) return false;
        return true;
      }
      for (const Visit& v : visits) reached.insert(v.atom);
    }
    return reached.insert(atom).second;
  };
  for (std::size_t next = 0; next < visits.size(); ++next) {
    Visit current = visits[next];
    if (current.length >= maxAtoms) continue;
    bool found = false;
    forEachNeighbor(current.atom, [&](Node across, const std::string* bond) {
      if (found || (bond && *bond == bondId) || (across != to && !allow(across)) ||
          !reachFirst(across))
        return;
      visits.push_back({across, next, current.length + 1});
      found = across == to;
    });
    if (found) {
      path.clear();
      for (std::size_t at = visits.size() - 1;; at = visits[at].parent) {
        path.push_back(visits[at].atom);
        if (at == 0) break;
      }
      std::reverse(path.begin(), path.end());
      return true;
    }
  }
  return false;
}

}  // namespace

bool AtomGraph::ringThrough(const Bond& bond, int maxAtoms, std::vector<std::string_view>& ring,
                            const AtomFilter* allow) const {
  ring.clear();
  if (!changes_.empty()) {
    // The walk keeps views of identifiers held by the graph and the bond.
    auto neighbors = [&](std::string_view atom, auto&& visit) {
      for (const Neighbor& n : this->neighbors(atom)) visit(std::string_view(n.atom), &n.bond);
    };
    auto allowed = [&](std::string_view atom) { return !allow || (*allow)(atom); };
    return shortestOtherPath(std::string_view(bond.a), std::string_view(bond.b), bond.id, maxAtoms,
                             neighbors, allowed, ring);
  }
  // Untouched since it was built: the search runs on the atoms' indices.
  const Core& core = *core_;
  std::uint32_t from = core.find(bond.a);
  std::uint32_t to = core.find(bond.b);
  if (from == Core::kNone || to == Core::kNone) return false;
  std::vector<std::uint32_t> path;
  auto neighbors = [&](std::uint32_t atom, auto&& visit) {
    for (std::uint32_t k = core.offsets[atom]; k < core.offsets[atom + 1]; ++k) {
      // Only an entry to one of the bond's own atoms can be the bond.
      std::uint32_t across = core.across[k];
      visit(across, across == from || across == to ? &core.neighbors[k].bond : nullptr);
    }
  };
  auto allowed = [&](std::uint32_t atom) {
    return !allow || (*allow)(std::string_view(core.records[atom]->id));
  };
  if (!shortestOtherPath(from, to, bond.id, maxAtoms, neighbors, allowed, path)) return false;
  ring.reserve(path.size());
  for (std::uint32_t i : path) ring.emplace_back(core.records[i]->id);
  return true;
}

std::shared_ptr<const AtomGraph> AtomGraph::derive(const Document& after,
                                                   const GraphEdit& edit) const {
  // A bond with a missing atom (a document that breaks the rules) may come
  // back to life in any edit: such a graph is built afresh.
  if (!coversAllBonds_) return nullptr;
  std::size_t limit = std::max<std::size_t>(64, after.atoms.size() / 16);
  if (edit.atoms.size() + edit.goneAtoms.size() + edit.bonds.size() + edit.goneBonds.size() >
      2 * limit)
    return nullptr;
  // The atoms whose lists or states may change: those changed, added or
  // removed, the neighbours of removed ones, and both ends of every changed
  // bond before and after. Every other atom keeps its bonds, all unchanged,
  // in the same order, to neighbours that are all still there.
  std::unordered_set<std::string_view> touched;
  for (const Atom* atom : edit.atoms) touched.insert(atom->id);
  for (const Atom* atom : edit.goneAtoms) {
    touched.insert(atom->id);
    for (const Neighbor& n : neighbors(atom->id)) touched.insert(n.atom);
  }
  for (const auto* bonds : {&edit.bonds, &edit.goneBonds})
    for (const Bond* bond : *bonds) {
      touched.insert(bond->a);
      touched.insert(bond->b);
    }
  std::shared_ptr<AtomGraph> out(new AtomGraph());
  out->core_ = core_;
  out->size_ = after.atoms.size();
  typename OrderedMap<detail::GraphChange>::Builder changes(changes_);
  // The touched atoms that exist after the edit get their lists afresh, in
  // bond-map order, from one pass over the bonds; the others are gone.
  std::unordered_map<std::string_view, detail::GraphChange> lists;
  for (std::string_view id : touched) {
    if (const Atom* atom = after.atoms.find(id)) {
      lists[atom->id].id = atom->id;
    } else if (core_->find(id) != Core::kNone) {
      changes.set(std::make_shared<const detail::GraphChange>(
          detail::GraphChange{std::string(id), true, {}, {}}));
    } else {
      changes.erase(id);
    }
  }
  if (!lists.empty()) {
    // The bonds of the touched atoms after the edit: each is a changed or
    // new one, or was already at that atom (this graph holds every bond),
    // taken in bond-map order.
    BondsInOrder bonds(after);
    for (const Bond* bond : edit.bonds) bonds.add(bond->id);
    for (const auto& entry : lists)
      for (const Neighbor& n : neighbors(entry.first)) bonds.add(n.bond);
    for (const Bond* bond : bonds.sorted()) {
      auto a = lists.find(bond->a);
      auto b = lists.find(bond->b);
      if (a == lists.end() && b == lists.end()) continue;
      // An untouched end is an atom that was there before and still is.
      bool hasA = a != lists.end() || !touched.count(bond->a);
      bool hasB = b != lists.end() || !touched.count(bond->b);
      if (!hasA || !hasB || bond->a == bond->b) out->coversAllBonds_ = false;
      if (!hasA || !hasB) continue;
      if (a != lists.end()) {
        a->second.neighbors.push_back({bond->b, bond->id});
        a->second.state.bondSum += bond->order;
      }
      if (b != lists.end()) {
        b->second.neighbors.push_back({bond->a, bond->id});
        b->second.state.bondSum += bond->order;
      }
    }
  }
  for (auto& [id, change] : lists) {
    change.state.degree = static_cast<int>(change.neighbors.size());
    settle(*after.atoms.find(id), change.state);
    changes.set(std::make_shared<const detail::GraphChange>(std::move(change)));
  }
  out->changes_ = changes.build();
  // Beyond this many the lookups slow down more than a fresh build costs.
  if (out->changes_.size() > std::max<std::size_t>(256, core_->states.size() / 8)) return nullptr;
  return out;
}

std::shared_ptr<const AtomGraph> builtAtomGraph(const Document& doc) {
  return doc.caches().find<AtomGraph>();
}

const AtomGraph& atomGraph(const Document& doc) {
  return *doc.caches().get<AtomGraph>([&] { return std::make_shared<const AtomGraph>(doc); });
}

const AtomGraph& atomGraphAfter(const Document& before, const Document& after,
                                const GraphEdit* edit, std::shared_ptr<const AtomGraph> was) {
  return *after.caches().get<AtomGraph>([&]() -> std::shared_ptr<const AtomGraph> {
    if (!was) was = builtAtomGraph(before);
    std::shared_ptr<const AtomGraph> derived;
    if (was && edit) {
      derived = was->derive(after, *edit);
    } else if (was) {
      std::size_t limit = std::max<std::size_t>(64, after.atoms.size() / 16);
      RecordDiff<Atom> atoms;
      RecordDiff<Bond> bonds;
      if (diffRecords(before.atoms, after.atoms, limit, atoms) &&
          diffRecords(before.bonds, after.bonds, limit, bonds) && keepsOrder(bonds))
        derived = was->derive(after, {atoms.changed, atoms.gone, bonds.changed, bonds.gone});
    }
    return derived ? derived : std::make_shared<const AtomGraph>(after);
  });
}

std::span<const Neighbor> neighborsOf(const Document& doc, std::string_view atomId) {
  return atomGraph(doc).neighbors(atomId);
}

AtomState atomState(const Document& doc, std::string_view atomId) {
  return atomGraph(doc).state(atomId);
}

namespace {

// Breadth-first from `start`, marking every atom reached in `seen`.
// `seen` holds views of identifiers that the graph or the document keeps.
std::vector<std::string> flood(const AtomGraph& graph, std::string_view start,
                               std::unordered_set<std::string_view>& seen) {
  std::vector<std::string> out{std::string(start)};
  seen.insert(start);
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (const Neighbor& n : graph.neighbors(out[i]))
      if (seen.insert(n.atom).second) out.push_back(n.atom);
  }
  return out;
}

}  // namespace

std::vector<std::string> connectedAtoms(const Document& doc, std::string_view atomId) {
  const Atom* atom = doc.atoms.find(atomId);
  if (!atom) return {};
  std::unordered_set<std::string_view> seen;
  return flood(atomGraph(doc), atom->id, seen);
}

std::vector<std::vector<std::string>> connectedComponents(const Document& doc) {
  const AtomGraph& graph = atomGraph(doc);
  std::unordered_set<std::string_view> seen;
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

std::size_t selectionAtomCount(const Document& doc, const Selection& selection,
                               std::size_t limit) {
  std::vector<std::string_view> seen;
  auto add = [&](std::string_view id) {
    if (std::find(seen.begin(), seen.end(), id) == seen.end()) seen.push_back(id);
    return seen.size() >= limit;
  };
  for (const std::string& id : selection.atoms)
    if (doc.atoms.contains(id) && add(id)) return seen.size();
  for (const std::string& id : selection.bonds) {
    const Bond* bond = doc.bonds.find(id);
    if (bond && (add(bond->a) || add(bond->b))) return seen.size();
  }
  return seen.size();
}

std::optional<std::vector<std::string>> ringPathThroughBond(const Document& doc,
                                                            std::string_view bondId, int maxAtoms) {
  const Bond* bond = doc.bonds.find(bondId);
  if (!bond) return std::nullopt;
  std::vector<std::string_view> ring;
  if (!atomGraph(doc).ringThrough(*bond, maxAtoms, ring)) return std::nullopt;
  return std::vector<std::string>(ring.begin(), ring.end());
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
