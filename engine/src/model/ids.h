#pragma once

// Lists of record identifiers, as the edits take them.

#include <string>
#include <vector>

namespace quorix::model {

/// Identifiers in an order that matters (selection order, creation order).
using IdList = std::vector<std::string>;

}  // namespace quorix::model
