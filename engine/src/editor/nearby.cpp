/*
 * Cuts a neighbourhood out of a drawing and copies it into a draft. A breadth-first walk gathers
 * the atoms round some seeds, and that set then decides which atoms and bonds the copy takes. The
 * set holds views rather than strings, so whatever they point into has to outlive it.
 */
#include "editor/nearby.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quorix::editor::detail {

std::unordered_set<std::string_view> atomsNear(const model::AtomGraph& graph,
                                               const std::vector<std::string_view>& seeds,
                                               int depth, const ExtraJoins& extra) {
  std::unordered_set<std::string_view> near;
  std::vector<std::string_view> frontier;
  for (std::string_view id : seeds)
    if (near.insert(id).second) frontier.push_back(id);
  // Each round goes one bond further: from seed A on a chain A-B-C-D, depth 2 ends at C, and depth
  // 0 returns the seeds alone.
  for (int step = 0; step < depth && !frontier.empty(); ++step) {
    std::vector<std::string_view> next;
    auto reach = [&](std::string_view id) {
      if (near.insert(id).second) next.push_back(id);
    };
    for (std::string_view id : frontier) {
      for (const model::Neighbor& n : graph.neighbors(id)) reach(n.atom);
      if (auto it = extra.find(id); it != extra.end())
        for (std::string_view other : it->second) reach(other);
    }
    frontier = std::move(next);
  }
  return near;
}

void putNear(model::DocumentDraft& d, const model::Document& from, const model::AtomGraph& graph,
             const std::unordered_set<std::string_view>& near,
             const std::vector<const model::Bond*>& extra) {
  auto joins = [&](const model::Bond& bond) {
    return near.count(bond.a) != 0 && near.count(bond.b) != 0;
  };
  // A graph that lacks some bonds would leave them out of the copy, so here both lists are scanned
  // whole.
  if (!graph.coversAllBonds()) {
    for (const auto& atom : from.atoms)
      if (near.count(atom->id)) d.putAtom(*atom);
    for (const auto& bond : from.bonds)
      if (joins(*bond)) d.putBond(*bond);
    return;
  }
  std::vector<std::pair<std::size_t, const model::Atom*>> atoms;
  atoms.reserve(near.size());
  model::BondsInOrder bonds(from);
  for (std::string_view id : near) {
    if (std::optional<std::size_t> place = from.atoms.place(id))
      atoms.emplace_back(*place, from.atoms.find(id));
    for (const model::Neighbor& n : graph.neighbors(id))
      if (near.count(n.atom)) bonds.add(n.bond);
  }
  for (const model::Bond* bond : extra) bonds.add(bond->id);
  // The set has no order of its own; sorting by place brings back the document's.
  std::sort(atoms.begin(), atoms.end());
  for (const auto& atom : atoms) d.putAtom(*atom.second);
  for (const model::Bond* bond : bonds.sorted())
    if (joins(*bond)) d.putBond(*bond);
}

}  // namespace quorix::editor::detail
