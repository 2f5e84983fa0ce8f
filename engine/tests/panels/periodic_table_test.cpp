/*
 * Checks the periodic table data by parsing its JSON text and comparing grid positions, atomic
 * numbers, cell texts and weights with fixed values. The tests read one array that is parsed on
 * first use and then shared, either in order or by looking up a symbol. Weight formatting is also
 * tested directly, without the JSON.
 */
#include "panels/periodic_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "base/json.h"

namespace quorix::panels {
namespace {

const base::Json::Array& cells() {
  static const base::Json json = base::parseJson(periodicTableJson()).value();
  return json.asArray();
}

// Searches the array from its start. An unknown symbol marks the test as failed without stopping
// it and yields a default-built value, which is static so that the returned reference outlives the
// call.
const base::Json& cellOf(std::string_view symbol) {
  for (const base::Json& cell : cells())
    if (cell.find("symbol")->asString() == symbol) return cell;
  static const base::Json none;
  ADD_FAILURE() << "no cell " << symbol;
  return none;
}

TEST(PeriodicTable, CellsStandInTheirGridPlaces) {
  struct Case {
    const char* symbol;
    int row, col;
  } cases[] = {
      {"H", 1, 1},  {"He", 1, 18}, {"B", 2, 13}, {"Al", 3, 13}, {"La", 9, 3},
      {"Ce", 9, 4}, {"Lu", 9, 17}, {"Hf", 6, 4}, {"Ac", 10, 3}, {"Lr", 10, 17},
      {"Rf", 7, 4}, {"Og", 7, 18}, {"Ba", 6, 2}, {"Fe", 4, 8},
  };
  for (const Case& c : cases) {
    const base::Json& cell = cellOf(c.symbol);
    EXPECT_EQ(cell.find("row")->asNumber(), c.row) << c.symbol;
    EXPECT_EQ(cell.find("col")->asNumber(), c.col) << c.symbol;
  }
}

TEST(PeriodicTable, AllElementsOnceAndGridRowEightStaysEmpty) {
  ASSERT_EQ(cells().size(), 118u);
  std::set<std::pair<int, int>> places;
  for (std::size_t i = 0; i < cells().size(); ++i) {
    const base::Json& cell = cells()[i];
    // Ties array order to atomic number: entry 0 must have z 1 and entry 117 must have z 118,
    // which also rules out repeats.
    EXPECT_EQ(cell.find("z")->asNumber(), static_cast<double>(i + 1));
    int row = static_cast<int>(cell.find("row")->asNumber());
    int col = static_cast<int>(cell.find("col")->asNumber());
    EXPECT_NE(row, 8) << cell.find("symbol")->asString();
    EXPECT_TRUE(places.insert({row, col}).second) << "two elements at " << row << "/" << col;
  }
}

TEST(PeriodicTable, CellTexts) {
  EXPECT_EQ(base::stringifyJson(cellOf("C")),
            R"({"symbol":"C","name":"Carbon","z":6,"row":2,"col":14,"category":"nonmetal",)"
            R"("weight":"12.011"})");
  EXPECT_EQ(base::stringifyJson(cellOf("Ce")),
            R"({"symbol":"Ce","name":"Cerium","z":58,"row":9,"col":4,"category":"lanthanide",)"
            R"("weight":"140.116"})");
}

TEST(PeriodicTable, WeightsWholeOrWithThreeDecimals) {
  struct Case {
    const char* symbol;
    const char* weight;
  } cases[] = {{"C", "12.011"}, {"He", "4.003"}, {"Tc", "97"}, {"H", "1.008"}, {"Og", "294"}};
  for (const Case& c : cases)
    EXPECT_EQ(cellOf(c.symbol).find("weight")->asString(), c.weight) << c.symbol;
  // Rounding to three places turns 4.0026 into 4.003, while a whole number such as 209 gets no
  // decimal point.
  EXPECT_EQ(weightText(4.0026), "4.003");
  EXPECT_EQ(weightText(58.6934), "58.693");
  EXPECT_EQ(weightText(20.1797), "20.180") << "three decimals kept";
  EXPECT_EQ(weightText(209), "209");
}

}  // namespace
}  // namespace quorix::panels
