#include "editor/nearby.h"

namespace quorix::editor::detail {

std::unordered_set<std::string_view> atomsNear(const model::AtomGraph& graph,
                                               const std::vector<std::string_view>& seeds,
                                               int depth, const ExtraJoins& extra) {
  std::unordered_set<std::string_view> near;
  std::vector<std::string_view> frontier;
  for (std::string_view id : seeds)
    if (near.insert(id).second) frontier.push_back(id);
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

}  // namespace quorix::editor::detail
