/*
 * Finds which atoms of a drag land close to atoms that stay put. The constructor buckets the still
 * atoms into square cells once; `near` then shifts the moved atoms by the offset and searches only
 * the cells round each. Cells hold indexes into `still_`, not the atoms themselves.
 */
#include "editor/still_atoms.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace quorix::editor::detail {

std::size_t StillAtoms::CellHash::operator()(const std::pair<long long, long long>& k) const {
  return std::hash<long long>()(k.first * 1000003LL) ^ std::hash<long long>()(k.second);
}

// Fails on a NaN, infinite or huge coordinate: the limit keeps the cast in range and leaves room
// for the k - 1 and k + 1 of `near`.
bool StillAtoms::cellOf(double v, long long& k) const {
  double c = std::floor(v / cell_);
  if (!std::isfinite(c) || std::fabs(c) > 1e15) return false;
  k = static_cast<long long>(c);
  return true;
}

// Cells are a hair wider than the reach, so that rounding does not put two atoms within reach more
// than one cell apart.
StillAtoms::StillAtoms(model::DocumentPtr base, const model::IdSet& moved, double reach)
    : base_(std::move(base)), reach_(reach), cell_(reach * (1 + 1e-6)) {
  usable_ = std::isfinite(cell_) && cell_ > 1e-9;
  for (const auto& atom : base_->atoms) {
    if (moved.contains(atom->id)) continue;
    long long kx = 0, ky = 0;
    // One coordinate off the grid turns it off for good: `covers` is then false and `near` gives
    // nothing.
    if (usable_ && (!cellOf(atom->x, kx) || !cellOf(atom->y, ky))) usable_ = false;
    if (usable_) grid_[{kx, ky}].push_back(static_cast<std::uint32_t>(still_.size()));
    still_.push_back(atom.get());
  }
  // A drag of everything has nothing to merge with: its atoms need not be
  // looked up.
  if (still_.empty()) return;
  for (const std::string& id : moved)
    if (const model::Atom* atom = base_->atoms.find(id)) moved_.push_back(atom);
}

std::optional<StillAtoms::Near> StillAtoms::near(model::Point offset, double reach) const {
  if (!covers(reach)) return std::nullopt;
  Near out;
  // Nothing stays put (a drag of everything): nothing to merge with.
  if (still_.empty()) return out;
  std::vector<std::uint32_t> found;
  for (const model::Atom* atom : moved_) {
    // As the drag carries it: the same sums as the carried document's.
    model::Point p{atom->x + offset.x, atom->y + offset.y};
    long long kx = 0, ky = 0;
    if (!cellOf(p.x, kx) || !cellOf(p.y, ky)) return std::nullopt;
    bool any = false;
    // With a reach of 10, a moved atom at x = 9 (cell 0) can match a still one at 18.5 (cell 1),
    // but none in cell 2.
    for (long long i = kx - 1; i <= kx + 1; ++i) {
      for (long long j = ky - 1; j <= ky + 1; ++j) {
        auto it = grid_.find({i, j});
        if (it == grid_.end()) continue;
        for (std::uint32_t index : it->second) {
          const model::Atom* still = still_[index];
          if (!(model::distance(p, {still->x, still->y}) <= reach)) continue;
          found.push_back(index);
          any = true;
        }
      }
    }
    if (any) out.moved.push_back(atom->id);
  }
  // A still atom near two moved ones was found twice. Indexes follow document order, so sorting
  // them restores it.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (std::uint32_t index : found) out.still.push_back(still_[index]);
  return out;
}

}  // namespace quorix::editor::detail
