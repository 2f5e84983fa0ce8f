#include "model/ordered_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorix::model {
namespace {

struct Rec {
  std::string id;
  int value = 0;
};
const std::string& recordId(const Rec& r) { return r.id; }

using Map = OrderedMap<Rec>;

std::shared_ptr<const Rec> rec(std::string id, int value = 0) {
  return std::make_shared<const Rec>(Rec{std::move(id), value});
}

std::vector<std::string> keys(const Map& m) {
  std::vector<std::string> out;
  for (const auto& p : m) out.push_back(p->id);
  return out;
}

TEST(OrderedMap, KeepsInsertionOrderThroughReplaceRemoveAndReAdd) {
  Map m = Map().set(rec("a1")).set(rec("a2")).set(rec("a3"));
  EXPECT_EQ(keys(m), (std::vector<std::string>{"a1", "a2", "a3"}));

  Map replaced = m.set(rec("a2", 7));
  EXPECT_EQ(keys(replaced), (std::vector<std::string>{"a1", "a2", "a3"})) << "replace keeps position";
  EXPECT_EQ(replaced.find("a2")->value, 7);
  EXPECT_EQ(m.find("a2")->value, 0) << "the old version is untouched";

  Map readded = m.erase("a1").set(rec("a1"));
  EXPECT_EQ(keys(readded), (std::vector<std::string>{"a2", "a3", "a1"})) << "re-added key goes last";
  EXPECT_EQ(readded.size(), 3u);
  EXPECT_EQ(m.erase("zz").size(), 3u);
  EXPECT_FALSE(m.erase("a1").contains("a1"));
}

TEST(OrderedMap, NoChangeKeepsTheSameVersion) {
  auto p = rec("a1");
  Map m = Map().set(p).set(rec("a2"));
  EXPECT_TRUE(m.set(p).sameAs(m)) << "the same pointer again";
  EXPECT_TRUE(m.erase("missing").sameAs(m));
  EXPECT_FALSE(m.set(rec("a1")).sameAs(m)) << "a new pointer is a new version";
}

TEST(OrderedMap, SharesUntouchedRecords) {
  Map::Builder b;
  for (int i = 0; i < 5000; ++i) b.set(rec("a" + std::to_string(i), i));
  Map big = b.build();
  Map edited = big.set(rec("a2500", -1));
  EXPECT_EQ(big.get("a10").get(), edited.get("a10").get());
  EXPECT_EQ(big.get("a2500")->value, 2500);
  EXPECT_EQ(edited.get("a2500")->value, -1);
}

TEST(OrderedMap, BuilderNeverChangesAMapItHandedOut) {
  Map::Builder b;
  b.set(rec("x", 1));
  Map first = b.build();
  b.set(rec("x", 2));
  b.set(rec("y", 3));
  Map second = b.build();
  EXPECT_EQ(first.find("x")->value, 1);
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(second.find("x")->value, 2);
  EXPECT_EQ(second.size(), 2u);
}

// Random operations against a plain vector model: order, lookups and sizes
// must agree after every step, across compactions and deep tries.
TEST(OrderedMap, AgreesWithASimpleModel) {
  std::uint64_t state = 88172645463325252ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::vector<std::pair<std::string, int>> model;
  Map map;
  std::vector<Map> versions;
  for (int step = 0; step < 20000; ++step) {
    std::string key = "k" + std::to_string(next() % 3000);
    auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    if (next() % 3 == 0) {
      if (it != model.end()) model.erase(it);
      map = map.erase(key);
    } else {
      int v = static_cast<int>(next() % 1000);
      if (it != model.end()) {
        it->second = v;
      } else {
        model.emplace_back(key, v);
      }
      map = map.set(rec(key, v));
    }
    if (step % 997 == 0) versions.push_back(map);
  }
  ASSERT_EQ(map.size(), model.size());
  std::size_t i = 0;
  for (const auto& p : map) {
    ASSERT_EQ(p->id, model[i].first) << "position " << i;
    ASSERT_EQ(p->value, model[i].second);
    ++i;
  }
  for (const auto& [k, v] : model) ASSERT_EQ(map.find(k)->value, v);
  for (int k = 0; k < 3000; ++k) {
    std::string key = "k" + std::to_string(k);
    bool inModel = std::any_of(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    ASSERT_EQ(map.contains(key), inModel) << key;
  }
  // Earlier versions still iterate to their own sizes.
  for (const Map& v : versions) {
    std::size_t n = 0;
    for (const auto& p : v) n += p ? 1 : 0;
    EXPECT_EQ(n, v.size());
  }
}

TEST(OrderedMap, ReplacesRecordsWhereTheyAreAndSharesTheRest) {
  Map::Builder b;
  for (int i = 0; i < 3000; ++i) b.set(rec("a" + std::to_string(i), i));
  // Gaps left by removed records, which a visit skips.
  for (int i = 0; i < 3000; i += 7) b.erase("a" + std::to_string(i));
  Map big = b.build();
  std::vector<std::string> visited;
  Map replaced = big.replacedEach([&](const Map::Ptr& r) -> Map::Ptr {
    visited.push_back(r->id);
    return r->value % 3 == 0 ? rec(r->id, -r->value) : nullptr;
  });
  EXPECT_EQ(visited, keys(big)) << "every record once, in order";
  EXPECT_EQ(keys(replaced), keys(big));
  EXPECT_EQ(replaced.size(), big.size());
  for (const auto& r : big) {
    const Rec* now = replaced.find(r->id);
    ASSERT_NE(now, nullptr) << r->id;
    if (r->value % 3 == 0) {
      EXPECT_EQ(now->value, -r->value) << r->id;
    } else {
      EXPECT_EQ(now, r.get()) << r->id << " is shared";
    }
  }
  EXPECT_EQ(big.find("a3")->value, 3) << "the map replaced from is untouched";
  EXPECT_FALSE(replaced.contains("a7"));
  // The replaced map edits like any other.
  Map edited = replaced.set(rec("a3", 9)).erase("a1").set(rec("new"));
  EXPECT_EQ(edited.find("a3")->value, 9);
  EXPECT_EQ(keys(edited).back(), "new");
  EXPECT_EQ(edited.size(), big.size());
  EXPECT_TRUE(big.replacedEach([](const Map::Ptr&) { return Map::Ptr(); }).sameAs(big))
      << "nothing replaced: the same version";
  EXPECT_TRUE(Map().replacedEach([](const Map::Ptr& r) { return r; }).empty());
}

TEST(OrderedMap, EmptiesAndRefillsAfterCompaction) {
  Map::Builder b;
  for (int i = 0; i < 200; ++i) b.set(rec("a" + std::to_string(i)));
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(b.erase("a" + std::to_string(i)));
  EXPECT_EQ(b.size(), 0u);
  b.set(rec("z"));
  Map m = b.build();
  EXPECT_EQ(keys(m), (std::vector<std::string>{"z"}));
}

}  // namespace
}  // namespace quorix::model
