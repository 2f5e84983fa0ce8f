#include "interchange/open_geometry.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorix::interchange {

namespace {

using model::Bond;
using model::BondStereo;

// Double bonds in rings of fewer atoms than this have no geometry to choose:
// the ring holds it (the bound other toolkits use as well).
constexpr std::size_t kSmallestRingWithGeometry = 8;

struct Graph {
  // Per atom: (neighbour, bond) pairs in bond order.
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> next;
  std::vector<std::size_t> a, b;  // per bond: its atoms' indices
  std::vector<bool> valid;        // bonds whose atoms both exist
};

Graph graphOf(const model::Fragment& fragment) {
  Graph g;
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < fragment.atoms.size(); ++i) index.emplace(fragment.atoms[i].id, i);
  g.next.resize(fragment.atoms.size());
  for (std::size_t k = 0; k < fragment.bonds.size(); ++k) {
    auto ia = index.find(fragment.bonds[k].a);
    auto ib = index.find(fragment.bonds[k].b);
    bool ok = ia != index.end() && ib != index.end() && ia->second != ib->second;
    g.valid.push_back(ok);
    g.a.push_back(ok ? ia->second : 0);
    g.b.push_back(ok ? ib->second : 0);
    if (!ok) continue;
    g.next[ia->second].push_back({ib->second, k});
    g.next[ib->second].push_back({ia->second, k});
  }
  return g;
}

// The fewest bonds on a path from one end of `bond` to the other that does
// not use it, looking no further than `limit` bonds; nothing when there is
// no such path (the bond is in no ring, or only in larger ones).
std::optional<std::size_t> ringPath(const Graph& g, std::size_t bond, std::size_t limit) {
  std::vector<std::size_t> depth(g.next.size(), static_cast<std::size_t>(-1));
  std::deque<std::size_t> todo{g.a[bond]};
  depth[g.a[bond]] = 0;
  while (!todo.empty()) {
    std::size_t at = todo.front();
    todo.pop_front();
    if (depth[at] == limit) continue;
    for (auto [n, k] : g.next[at]) {
      if (k == bond || depth[n] != static_cast<std::size_t>(-1)) continue;
      depth[n] = depth[at] + 1;
      if (n == g.b[bond]) return depth[n];
      todo.push_back(n);
    }
  }
  return std::nullopt;
}

bool inSmallRing(const Graph& g, std::size_t bond) {
  return ringPath(g, bond, kSmallestRingWithGeometry - 2).has_value();
}

bool inRing(const Graph& g, std::size_t bond) {
  return ringPath(g, bond, g.next.size()).has_value();
}

// A double bond whose two atoms each have another neighbour and that no
// small ring holds: one that has a geometry to keep or to leave open.
bool canHaveGeometry(const Graph& g, const model::Fragment& fragment, std::size_t bond) {
  return g.valid[bond] && fragment.bonds[bond].order == 2 && g.next[g.a[bond]].size() >= 2 &&
         g.next[g.b[bond]].size() >= 2 && !inSmallRing(g, bond);
}

}  // namespace

int markOpenGeometry(model::Fragment& fragment, const std::unordered_set<std::string>& either) {
  if (either.empty()) return 0;
  int unopened = 0;
  Graph g = graphOf(fragment);
  std::vector<Bond>& bonds = fragment.bonds;
  for (std::size_t k = 0; k < bonds.size(); ++k) {
    if (!either.count(bonds[k].id) || !canHaveGeometry(g, fragment, k)) continue;
    std::size_t ends[2] = {g.a[k], g.b[k]};
    bool open = false;
    for (std::size_t end : ends)
      for (auto [n, j] : g.next[end]) open = open || bonds[j].stereo == BondStereo::Wavy;
    if (open) continue;

    // (ring bond, far end not carbon, bond index) orders the candidates.
    std::optional<std::tuple<bool, bool, std::size_t>> best;
    std::size_t bestEnd = 0;
    for (std::size_t end : ends) {
      for (auto [far, j] : g.next[end]) {
        if (j == k || bonds[j].order != 1 || bonds[j].stereo != BondStereo::None) continue;
        bool opensAnother = false;
        for (auto [n, d] : g.next[far])
          opensAnother = opensAnother ||
                         (d != j && !either.count(bonds[d].id) && canHaveGeometry(g, fragment, d));
        if (opensAnother) continue;
        std::tuple<bool, bool, std::size_t> key{inRing(g, j), fragment.atoms[far].el != "C", j};
        if (!best || key < *best) {
          best = key;
          bestEnd = end;
        }
      }
    }
    if (!best) {
      ++unopened;
      continue;
    }
    Bond& wavy = bonds[std::get<2>(*best)];
    // The narrow end names the atom whose neighbourhood is left open.
    if (wavy.a != fragment.atoms[bestEnd].id) std::swap(wavy.a, wavy.b);
    wavy.stereo = BondStereo::Wavy;
  }
  return unopened;
}

std::string unopenedNote(int unopened) {
  if (unopened <= 0) return {};
  if (unopened == 1)
    return "1 double bond of unknown geometry is drawn as one isomer: no neighbouring bond can "
           "carry a wavy mark.";
  return std::to_string(unopened) +
         " double bonds of unknown geometry are drawn as one isomer: no neighbouring bond can "
         "carry a wavy mark.";
}

}  // namespace quorix::interchange
