/*
 * Turns the chemistry element table into the JSON the picker draws from. Each element's periodic
 * position goes through the row shift and its weight through the text rule before both land in a
 * cell, in element-table order.
 */
#include "panels/periodic_table.h"

#include <cmath>

#include "base/json.h"
#include "base/number_text.h"

namespace quorix::panels {

// The periodic rows of the two f-block series.
constexpr int kFirstFBlockRow = 8;

int gridRow(const chemistry::PeriodicPosition& position) {
  return position.row >= kFirstFBlockRow ? position.row + 1 : position.row;
}

std::string weightText(double weight) {
  if (std::floor(weight) == weight) return base::numberToText(weight);
  return base::toFixed(weight, 3);
}

const std::string& periodicTableJson() {
  // Built on the first call and kept until the program ends, so later calls cost nothing and the
  // returned reference stays valid.
  static const std::string table = [] {
    base::Json cells = base::Json::array();
    for (const chemistry::Element& element : chemistry::elementTable()) {
      chemistry::PeriodicPosition position = chemistry::periodicPosition(element.z);
      base::Json cell = base::Json::object();
      cell.add("symbol", element.symbol);
      cell.add("name", element.name);
      cell.add("z", element.z);
      cell.add("row", gridRow(position));
      cell.add("col", position.col);
      cell.add("category", chemistry::elementCategory(element.z));
      cell.add("weight", weightText(element.weight));
      cells.push(std::move(cell));
    }
    return base::stringifyJson(cells);
  }();
  return table;
}

}  // namespace quorix::panels
