#pragma once

// The cells of the periodic-table picker. The two f-block rows stand one grid
// row below their periodic rows, so grid row 8 is the thin gap between them
// and the main table.

#include <string>

#include "chemistry/elements.h"

namespace quorix::panels {

/// The grid row of a picker cell: periods 1 to 7 as they are, the lanthanide
/// and actinide rows as grid rows 9 and 10.
int gridRow(const chemistry::PeriodicPosition& position);

/// A standard atomic weight as the picker's foot shows it: a whole number
/// without decimals ("97"), anything else with three ("12.011", "4.003").
std::string weightText(double weight);

/// The 118 cells as a JSON array of {"symbol", "name", "z", "row", "col",
/// "category", "weight"}, in atomic-number order, row and col the grid place.
const std::string& periodicTableJson();

}  // namespace quorix::panels
