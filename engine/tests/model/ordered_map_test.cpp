/*
 * Exercises an insertion-ordered map whose edits return a new version and leave the earlier one as
 * it was. Small cases state the expected order, sharing and changes by hand, while two longer
 * tests apply pseudo-random edits and compare the outcome with plain vectors. Records are held by
 * shared pointer, and many checks compare addresses rather than contents, because that is how a
 * shared record is told from an equal copy. Bulk content goes through `Map::Builder`, whose
 * `build` hands out a version while the builder stays usable.
 */
#include "model/ordered_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xorshift.h"

namespace quorix::model {
namespace {

struct Rec {
  std::string id;
  int value = 0;
};
// Supplies the key of a record: `set` receives only the record, so the map has to get the id from
// here. It must stay in the namespace of `Rec` to be found by argument-dependent lookup. The
// reference points into the record and lives no longer than it does.
const std::string& recordId(const Rec& r) { return r.id; }

using Map = OrderedMap<Rec>;

// Each call allocates a new record, so two calls with the same arguments give records that are
// equal in content but different to the map's identity checks.
std::shared_ptr<const Rec> rec(std::string id, int value = 0) {
  return std::make_shared<const Rec>(Rec{std::move(id), value});
}

// Copies the ids in iteration order, so the result does not depend on the map staying alive.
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

  // Unlike a replacement, an erase followed by a set gives up the old position.
  Map readded = m.erase("a1").set(rec("a1"));
  EXPECT_EQ(keys(readded), (std::vector<std::string>{"a2", "a3", "a1"})) << "re-added key goes last";
  EXPECT_EQ(readded.size(), 3u);
  EXPECT_EQ(m.erase("zz").size(), 3u);
  EXPECT_FALSE(m.erase("a1").contains("a1"));
}

TEST(OrderedMap, NoChangeKeepsTheSameVersion) {
  // Held in a variable so that the identical pointer can be set twice; calling `rec("a1")` again
  // would make a different record.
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
  // Equal raw addresses show that the record was shared between the versions and not copied.
  EXPECT_EQ(big.get("a10").get(), edited.get("a10").get());
  EXPECT_EQ(big.get("a2500")->value, 2500);
  EXPECT_EQ(edited.get("a2500")->value, -1);
}

TEST(OrderedMap, BuilderNeverChangesAMapItHandedOut) {
  Map::Builder b;
  b.set(rec("x", 1));
  Map first = b.build();
  // The builder is written to again after `build`, so a write into storage shared with `first`
  // would turn its value 1 into 2.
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
  // The fixed seed makes each run repeat the same operations. With 20000 steps over 3000 keys, a
  // key comes up between six and seven times on average, so keys are often replaced, removed and
  // added again.
  XorShift next{88172645463325252ull};
  std::vector<std::pair<std::string, int>> model;
  Map map;
  std::vector<Map> versions;
  for (int step = 0; step < 20000; ++step) {
    std::string key = "k" + std::to_string(next() % 3000);
    auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    // About one step in three erases. The map is asked to erase even when the model lacks the key,
    // which covers erasing something absent.
    if (next() % 3 == 0) {
      if (it != model.end()) model.erase(it);
      map = map.erase(key);
    } else {
      int v = static_cast<int>(next() % 1000);
      if (it != model.end()) {
        // The model follows the map's ordering rule: an existing key keeps its position, and a new
        // one is appended.
        it->second = v;
      } else {
        model.emplace_back(key, v);
      }
      map = map.set(rec(key, v));
    }
    // Holds on to 21 versions, from step 0 to step 19940, to be checked after all the later edits.
    if (step % 997 == 0) versions.push_back(map);
  }
  // The sizes must match before the loop below, which indexes the model by the map's iteration;
  // the assertion ends the test if they differ.
  ASSERT_EQ(map.size(), model.size());
  std::size_t i = 0;
  for (const auto& p : map) {
    ASSERT_EQ(p->id, model[i].first) << "position " << i;
    ASSERT_EQ(p->value, model[i].second);
    ++i;
  }
  for (const auto& [k, v] : model) ASSERT_EQ(map.find(k)->value, v);
  // Goes through every key that could have been drawn, so absent keys are checked as well as
  // present ones.
  for (int k = 0; k < 3000; ++k) {
    std::string key = "k" + std::to_string(k);
    bool inModel = std::any_of(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    ASSERT_EQ(map.contains(key), inModel) << key;
  }
  // Earlier versions still iterate to their own sizes.
  for (const Map& v : versions) {
    std::size_t n = 0;
    // Counts only non-null pointers, so an empty slot handed out by the iterator would make the
    // count fall short.
    for (const auto& p : v) n += p ? 1 : 0;
    EXPECT_EQ(n, v.size());
  }
}

// What `forEachChange` visits, as "was>now" per place ("-" for nothing).
struct Visits {
  std::vector<std::string> steps;
  // These are non-owning addresses, usable only while the compared versions keep the records
  // alive.
  std::vector<const Rec*> went, came;
};
// `complete` receives what `forEachChange` returned. The steps collected before it stopped are
// kept even when that is false.
Visits changes(const Map& before, const Map& after, bool& complete, std::size_t limit = 1000) {
  Visits v;
  complete = after.forEachChange(before, limit, [&](const Map::Ptr& was, const Map::Ptr& now) {
    auto name = [](const Map::Ptr& p) {
      return p ? p->id + ":" + std::to_string(p->value) : std::string("-");
    };
    v.steps.push_back(name(was) + ">" + name(now));
    if (was) v.went.push_back(was.get());
    if (now) v.came.push_back(now.get());
  });
  return v;
}

TEST(OrderedMap, ChangesBetweenVersionsAreVisitedPlaceByPlace) {
  Map::Builder b;
  for (int i = 0; i < 100; ++i) b.set(rec("a" + std::to_string(i), i));
  const Map base = b.build();
  struct Case {
    const char* name;
    Map after;
    std::vector<std::string> steps;
  };
  // The expected steps follow places, not the order of the edits: the last case edits a99 first
  // but visits a1 first. A key removed and added again gives two steps, because its old place is
  // emptied and a new one is filled at the end.
  const Case cases[] = {
      {"nothing", base, {}},
      {"a record replaced", base.set(rec("a40", -1)), {"a40:40>a40:-1"}},
      {"a record removed", base.erase("a7"), {"a7:7>-"}},
      {"a record added", base.set(rec("z", 5)), {"->z:5"}},
      {"removed and added again (it goes last)",
       base.erase("a3").set(rec("a3", 9)),
       {"a3:3>-", "->a3:9"}},
      {"several, in the order of their places",
       base.set(rec("a99", 0)).erase("a50").set(rec("a1", 0)).set(rec("n", 1)),
       {"a1:1>a1:0", "a50:50>-", "a99:99>a99:0", "->n:1"}},
  };
  for (const Case& c : cases) {
    bool complete = false;
    EXPECT_EQ(changes(base, c.after, complete).steps, c.steps) << c.name;
    EXPECT_TRUE(complete) << c.name;
  }

  // Starts as true so that the false expected below must come from the call. Three changes against
  // a limit of 2 give two visits and then a stop.
  bool complete = true;
  Map three = base.set(rec("a1", 0)).set(rec("a2", 0)).set(rec("a3", 0));
  EXPECT_EQ(changes(base, three, complete, 2).steps.size(), 2u);
  EXPECT_FALSE(complete) << "more changes than the limit";

  Map::Builder grow(base);
  // Adds 925 records, which is below the default limit of 1000, so the false result cannot come
  // from the limit.
  for (int i = 100; i < 1025; ++i) grow.set(rec("a" + std::to_string(i), i));
  complete = true;
  changes(base, grow.build(), complete);
  EXPECT_FALSE(complete) << "a version that outgrew the other's levels";

  // Places follow the order; unknown keys have none.
  std::optional<std::size_t> last;
  for (const auto& p : base.erase("a5")) {
    std::optional<std::size_t> place = base.erase("a5").place(p->id);
    ASSERT_TRUE(place);
    // Only a strict rise is required, so places may leave gaps where records were removed.
    if (last) EXPECT_GT(*place, *last) << p->id;
    last = place;
  }
  EXPECT_FALSE(base.erase("a5").place("a5"));
  EXPECT_FALSE(base.place("zz"));
}

// Random versions: whatever was visited, the records that went and came are
// exactly those of one version missing from the other (a compaction moves
// records to new places, so they also show as going and coming again).
TEST(OrderedMap, ChangesAgreeWithComparingTheRecords) {
  XorShift next{2463534242ull};
  Map::Builder b;
  for (int i = 0; i < 200; ++i) b.set(rec("k" + std::to_string(i), i));
  Map map = b.build();
  // `set_difference` needs both inputs sorted, so `a` is taken by value and `b` is copied. Sorting
  // by address is enough, as only membership matters here.
  auto minus = [](std::vector<const Rec*> a, const std::vector<const Rec*>& b) {
    std::sort(a.begin(), a.end());
    std::vector<const Rec*> sortedB(b.begin(), b.end());
    std::sort(sortedB.begin(), sortedB.end());
    std::vector<const Rec*> out;
    std::set_difference(a.begin(), a.end(), sortedB.begin(), sortedB.end(),
                        std::back_inserter(out));
    return out;
  };
  auto records = [](const Map& m) {
    std::vector<const Rec*> out;
    for (const auto& p : m) out.push_back(p.get());
    return out;
  };
  for (int round = 0; round < 300; ++round) {
    // This copy also keeps the replaced records alive. Without it a freed address could be reused
    // by a new record, and the two would look like the same one.
    Map before = map;
    int edits = static_cast<int>(next() % 12);
    for (int i = 0; i < edits; ++i) {
      // Starting from 200 keys but drawing from 300 mixes new keys with replacements. The map
      // carries over between rounds, so removals build up.
      std::string key = "k" + std::to_string(next() % 300);
      map = next() % 3 == 0 ? map.erase(key) : map.set(rec(key, static_cast<int>(next() % 100)));
    }
    bool complete = false;
    Visits v = changes(before, map, complete);
    ASSERT_TRUE(complete) << "round " << round;
    // A record that merely moved is in both `went` and `came`, so subtracting one from the other
    // drops it and leaves the records that really disappeared.
    EXPECT_EQ(minus(v.went, v.came), minus(records(before), records(map))) << "round " << round;
    EXPECT_EQ(minus(v.came, v.went), minus(records(map), records(before))) << "round " << round;
    // The subtraction above could hide a stray visit, so this checks that each record reported as
    // gone was in the earlier version.
    EXPECT_TRUE(minus(v.went, records(before)).empty()) << "round " << round;
    EXPECT_TRUE(minus(v.came, records(map)).empty()) << "round " << round;
  }
}

TEST(OrderedMap, ReplacesRecordsWhereTheyAreAndSharesTheRest) {
  Map::Builder b;
  for (int i = 0; i < 3000; ++i) b.set(rec("a" + std::to_string(i), i));
  // Gaps left by removed records, which a visit skips.
  for (int i = 0; i < 3000; i += 7) b.erase("a" + std::to_string(i));
  Map big = b.build();
  std::vector<std::string> visited;
  // A returned record takes the place of the visited one, and null keeps it. For example a3
  // becomes a new record with value -3, while a1 stays the same object.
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
  // a7 was erased before the build, and replacing records must not bring it back.
  EXPECT_FALSE(replaced.contains("a7"));
  // The replaced map edits like any other.
  Map edited = replaced.set(rec("a3", 9)).erase("a1").set(rec("new"));
  EXPECT_EQ(edited.find("a3")->value, 9);
  EXPECT_EQ(keys(edited).back(), "new");
  // One record was erased and one added, while a3 was replaced in place, so the size is unchanged.
  EXPECT_EQ(edited.size(), big.size());
  EXPECT_TRUE(big.replacedEach([](const Map::Ptr&) { return Map::Ptr(); }).sameAs(big))
      << "nothing replaced: the same version";
  EXPECT_TRUE(Map().replacedEach([](const Map::Ptr& r) { return r; }).empty());
}

TEST(OrderedMap, EmptiesAndRefillsAfterCompaction) {
  Map::Builder b;
  for (int i = 0; i < 200; ++i) b.set(rec("a" + std::to_string(i)));
  // The builder's `erase` reports whether the key was there, so each of the 200 keys must still be
  // found as the others disappear.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(b.erase("a" + std::to_string(i)));
  EXPECT_EQ(b.size(), 0u);
  b.set(rec("z"));
  Map m = b.build();
  // A record set after everything was erased must be the only one visited, with nothing left from
  // the earlier 200.
  EXPECT_EQ(keys(m), (std::vector<std::string>{"z"}));
}

}  // namespace
}  // namespace quorix::model
