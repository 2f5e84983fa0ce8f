#pragma once

// Lists and sets of record identifiers, as the edits take them.

#include <string>
#include <unordered_set>
#include <vector>

namespace quorix::model {

/// Identifiers in an order that matters (selection order, creation order).
using IdList = std::vector<std::string>;
/// Identifiers asked only for membership.
using IdSet = std::unordered_set<std::string>;

}  // namespace quorix::model
