#pragma once

// The atoms a drag leaves in place, bucketed once per drag on a grid, so
// that each move looks for merges only among the still atoms near a moved
// one instead of sorting the whole drawing again.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/atom_graph.h"
#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"

namespace quorix::editor::detail {

class StillAtoms {
 public:
  /// The atoms of `base` that are not in `moved`, on cells as large as `reach`.
  StillAtoms(model::DocumentPtr base, const model::IdSet& moved, double reach);

  /// True when searches within `reach` can use this grid.
  bool covers(double reach) const { return usable_ && reach <= reach_; }

  struct Near {
    /// The moved atoms with a still atom within reach, in the drag's order.
    std::vector<std::string> moved;
    /// The still atoms within reach of one of them, in document order.
    std::vector<const model::Atom*> still;
  };
  /// With the moved atoms carried by `offset`; nothing when a coordinate lies
  /// beyond what the grid can hold.
  std::optional<Near> near(model::Point offset, double reach) const;

 private:
  struct CellHash {
    std::size_t operator()(const std::pair<long long, long long>& k) const;
  };
  bool cellOf(double v, long long& k) const;

  model::DocumentPtr base_;  // keeps the records below alive
  double reach_ = 0;
  double cell_ = 0;
  bool usable_ = false;
  std::vector<const model::Atom*> still_;  // document order
  std::vector<const model::Atom*> moved_;  // the drag's order, each once
  std::unordered_map<std::pair<long long, long long>, std::vector<std::uint32_t>, CellHash> grid_;
};

}  // namespace quorix::editor::detail
