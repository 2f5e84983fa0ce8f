#pragma once

// What changed between two versions of a document map: an edit shares every
// record it left alone, so the two versions are compared by pointer, walking
// both orders side by side.

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/ordered_map.h"

namespace quorix::model {

/// How the records of one map changed: per record of the later version the
/// position of the very same record in the earlier one (or -1 when it is new
/// or changed), and the records that changed, came or went.
template <class V>
struct RecordDiff {
  std::vector<int> source;
  std::vector<const V*> changed;  // new or changed, as they are after
  std::vector<const V*> gone;     // removed or changed, as they were before
};

/// Fills `out`; answers false as soon as more than `limit` records changed
/// (or twice that many went).
template <class V>
bool diffRecords(const OrderedMap<V>& before, const OrderedMap<V>& after, std::size_t limit,
                 RecordDiff<V>& out) {
  out.source.reserve(after.size());
  std::vector<char> seen(before.size(), 0);
  std::size_t seenCount = 0;
  // Records of both keep their order: one walk in step finds them, a new
  // record is known by its absence, and a record out of step is looked up.
  std::unordered_map<std::string_view, std::pair<int, const V*>> index;
  auto lookup = [&](std::string_view id) -> std::pair<int, const V*> {
    if (index.empty()) {
      index.reserve(before.size());
      int i = 0;
      for (const auto& record : before) index.emplace(recordId(*record), std::pair{i++, record.get()});
    }
    auto it = index.find(id);
    return it == index.end() ? std::pair<int, const V*>{-1, nullptr} : it->second;
  };
  auto walk = before.begin();
  int walkIndex = 0;
  for (const auto& record : after) {
    std::pair<int, const V*> was{-1, nullptr};
    // The same record at the same step (what an edit leaves alone): known by
    // its pointer, without comparing identifiers.
    if (walk != before.end() && walk->get() == record.get()) {
      if (!seen[static_cast<std::size_t>(walkIndex)]) {
        seen[static_cast<std::size_t>(walkIndex)] = 1;
        ++seenCount;
      }
      out.source.push_back(walkIndex);
      ++walk;
      ++walkIndex;
      continue;
    }
    std::string_view id = recordId(*record);
    if (walk != before.end() && recordId(**walk) == id) {
      was = {walkIndex, walk->get()};
      ++walk;
      ++walkIndex;
    } else if (before.contains(id)) {
      was = lookup(id);
    }
    if (was.first >= 0 && !seen[static_cast<std::size_t>(was.first)]) {
      seen[static_cast<std::size_t>(was.first)] = 1;
      ++seenCount;
    }
    if (was.second == record.get()) {
      out.source.push_back(was.first);
      continue;
    }
    out.source.push_back(-1);
    out.changed.push_back(record.get());
    if (was.second) out.gone.push_back(was.second);
    if (out.changed.size() > limit) return false;
  }
  if (seenCount < before.size()) {
    std::size_t i = 0;
    for (const auto& record : before)
      if (!seen[i++]) out.gone.push_back(record.get());
  }
  return out.gone.size() <= 2 * limit;
}

/// True when the records the later version kept from the earlier one come
/// in the same order (a record is only ever moved by removing and adding it).
template <class V>
bool keepsOrder(const RecordDiff<V>& diff) {
  int last = -1;
  for (int source : diff.source) {
    if (source < 0) continue;
    if (source < last) return false;
    last = source;
  }
  return true;
}

}  // namespace quorix::model
