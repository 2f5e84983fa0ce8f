/*
 * Checks the template catalogue, the lookup by name and the ranked text search against fixed
 * expectations. The catalogue test counts groups and names, while the search test runs queries and
 * compares the start of each result list, so further matches may follow without a failure. Scores
 * are read from the first result.
 */
#include "panels/templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorix::panels {
namespace {

std::vector<std::string> names(const std::vector<TemplateMatch>& matches) {
  std::vector<std::string> out;
  for (const TemplateMatch& m : matches) out.emplace_back(m.item->name);
  return out;
}

TEST(Templates, SixGroupsOf115UniquelyNamedStructures) {
  std::vector<std::pair<std::string, std::size_t>> sizes;
  for (const TemplateGroup& g : templateGroups()) sizes.emplace_back(std::string(g.id), g.items.size());
  EXPECT_EQ(sizes, (std::vector<std::pair<std::string, std::size_t>>{
                       {"rings", 15}, {"heterocycles", 32}, {"amino-acids", 20}, {"bio", 15}, {"drugs", 13}, {"reagents", 20}}));
  // The set drops repeated names, so its size must equal the sum of the group sizes: 15 + 32 + 20
  // + 15 + 13 + 20 = 115.
  std::set<std::string_view> unique;
  for (const Template* t : templateCatalogue()) unique.insert(t->name);
  EXPECT_EQ(unique.size(), 115u);
  EXPECT_EQ(templateByName("Caffeine")->smiles, "Cn1cnc2c1c(=O)n(C)c(=O)n2C");
  EXPECT_EQ(templateByName("Nothing"), nullptr);
}

TEST(Templates, SearchRanksNamesAndAliases) {
  struct Case {
    const char* query;
    std::size_t limit;
    std::vector<std::string> first;  // the leading results, in order
  } cases[] = {
      {"thf", 12, {"Tetrahydrofuran"}},
      {"benz", 12, {"Benzene", "Benzofuran", "Benzoic acid", "Benzimidazole", "Benzothiophene", "Penicillin G"}},
      {"a", 3, {"Alanine", "Adenine", "Aspirin"}},
      {"lactam", 12, {"\u03B2-Lactam"}},
      {"steroid", 12, {"Cholesterol", "Testosterone"}},
      // Aliases are phrases: matched whole, or by the start of one of their words.
      {"acetylsalicylic acid", 12, {"Aspirin"}},
      {"hunig base", 12, {"DIPEA"}},
      {"dimethyl sulf", 12, {"DMSO"}},
      {"sulfoxide", 12, {"DMSO"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got = names(searchTemplates(c.query, c.limit));
    // This check must come before the resize, which would otherwise pad a short result with empty
    // strings. It ends the whole test, so later queries are not tried.
    ASSERT_GE(got.size(), c.first.size()) << c.query;
    got.resize(c.first.size());
    EXPECT_EQ(got, c.first) << c.query;
  }
  EXPECT_EQ(searchTemplates("thf")[0].score, 100);
  EXPECT_EQ(searchTemplates("lactam")[0].score, 100);
  // A partial match can score a fraction, hence the tolerance.
  EXPECT_NEAR(searchTemplates("benz")[0].score, 79.3, 1e-9);
  EXPECT_TRUE(searchTemplates("   ").empty());
  EXPECT_EQ(searchTemplates("e", 6).size(), 6u);
  // Part of a word that is not its start, in a short query, finds nothing through aliases.
  EXPECT_TRUE(searchTemplates("xq").empty());
}

}  // namespace
}  // namespace quorix::panels
