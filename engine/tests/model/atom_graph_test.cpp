/*
 * Checks what is read off the bonds of a document: atom states, neighbours, connected parts,
 * rings, free valence, the nearest atom and the direction for a new bond. The early tests build
 * small documents by hand and compare the answers with values worked out on paper. The later ones
 * set two routes to the same answer against each other: drafts over a base with and without a
 * built graph, then graphs derived from an earlier graph against graphs built afresh. In these,
 * the fresh build or the plain scan is the reference, so both sides must be given the same edits.
 */
#include "model/atom_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "model/atom_edits.h"
#include "model/bond_edits.h"
#include "model/fixtures.h"
#include "model/record_diff.h"
#include "xorshift.h"

namespace quorix::model {
namespace {

using testing::atomAt;
using testing::bondOf;
using testing::documentOf;
using testing::ringDocument;
using Ids = std::vector<std::string>;

// Turns degrees into radians, so that the angle tests can state their values in degrees while
// newBondAngle answers in radians.
constexpr double kDeg = kRadiansPerDegree;

TEST(AtomGraph, AtomStates) {
  Atom labelled = atomAt("x", 0, 0);
  labelled.label = "OMe";
  Atom ammonium = atomAt("x", 0, 0, "N");
  ammonium.charge = 1;
  Atom radical = atomAt("x", 0, 0, "O");
  radical.radical = 1;
  struct Case {
    const char* name;
    Atom atom;
    int bonds;  // single bonds to plain carbons
    // The four values are the number of bonds, the sum of their orders, the hydrogens that still
    // fit and the valence error flag. A carbon with two single bonds gives {2, 2, 2, false}, since
    // 4 - 2 leaves 2. With five bonds the hydrogens stop at 0 instead of going to -1, and the flag
    // is set.
    AtomState state;
  } cases[] = {
      {"bare carbon", atomAt("x", 0, 0), 0, {0, 0, 4, false}},
      {"bare nitrogen", atomAt("x", 0, 0, "N"), 0, {0, 0, 3, false}},
      {"carbon with two bonds", atomAt("x", 0, 0), 2, {2, 2, 2, false}},
      {"pentavalent carbon", atomAt("x", 0, 0), 5, {5, 5, 0, true}},
      {"labelled atom: no hydrogens, no error", labelled, 5, {5, 5, 0, false}},
      {"iron has no valence rule", atomAt("x", 0, 0, "Fe"), 7, {7, 7, 0, false}},
      {"unknown element", atomAt("x", 0, 0, "Xx"), 1, {1, 1, 0, false}},
      {"ammonium fills to 4", ammonium, 1, {1, 1, 3, false}},
      {"oxygen radical with one bond", radical, 1, {1, 1, 0, false}},
  };
  for (const auto& c : cases) {
    std::vector<Atom> atoms{c.atom};
    std::vector<Bond> bonds;
    for (int i = 0; i < c.bonds; ++i) {
      // Each neighbour gets its own identifier and position, so c.bonds single bonds end at as
      // many different atoms.
      atoms.push_back(atomAt("n" + std::to_string(i), 40, i * 10.0));
      bonds.push_back(bondOf("b" + std::to_string(i), "x", "n" + std::to_string(i)));
    }
    DocumentPtr doc = documentOf(atoms, bonds);
    EXPECT_EQ(atomState(*doc, "x"), c.state) << c.name;
  }
}

// Bond b2 names a9, which the document does not have. For a1 that leaves b1 of order 2 and b3 of
// order 1: two bonds, an order sum of 3 and 4 - 3 = 1 hydrogen, the {2, 3, 1, false} expected
// below.
TEST(AtomGraph, NeighboursFollowBondOrderAndSkipDanglingBonds) {
  DocumentPtr doc =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 0, 40)},
                 {bondOf("b1", "a3", "a1", 2), bondOf("b2", "a1", "a9"), bondOf("b3", "a1", "a2")});
  auto list = [&](const char* id) {
    std::span<const Neighbor> n = neighborsOf(*doc, id);
    // A span has no equality operator, so its elements are copied into a vector for the
    // comparison.
    return std::vector<Neighbor>(n.begin(), n.end());
  };
  EXPECT_EQ(list("a1"), (std::vector<Neighbor>{{"a3", "b1"}, {"a2", "b3"}}));
  EXPECT_EQ(list("a3"), (std::vector<Neighbor>{{"a1", "b1"}}));
  EXPECT_EQ(list("a2"), (std::vector<Neighbor>{{"a1", "b3"}}));
  EXPECT_TRUE(neighborsOf(*doc, "nope").empty());
  // The bond to the missing atom counts for nothing.
  EXPECT_EQ(atomState(*doc, "a1"), (AtomState{2, 3, 1, false}));
  // An unknown identifier yields a default state rather than a failure.
  EXPECT_EQ(atomState(*doc, "nope"), AtomState{});

  // Built once per value; an edit brings a new graph.
  EXPECT_EQ(&atomGraph(*doc), &atomGraph(*doc));
  // Moving an atom changes no bond, yet the new document still has its own graph object. Both
  // documents stay alive here, so the two addresses can't coincide by reuse.
  DocumentPtr moved = testing::moveAtom(doc, "a2", 50, 0);
  EXPECT_NE(&atomGraph(*moved), &atomGraph(*doc));
}

TEST(AtomGraph, ComponentsAndSelectionAtoms) {
  DocumentPtr doc =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0),
                  atomAt("a4", 120, 0), atomAt("a5", 160, 0)},
                 {bondOf("b1", "a2", "a3"), bondOf("b2", "a5", "a1"), bondOf("b3", "a3", "a4")});
  // Bond b2 is written from a5 to a1, yet the component starts with a1: the bond's direction does
  // not decide the order.
  EXPECT_EQ(connectedComponents(*doc), (std::vector<Ids>{{"a1", "a5"}, {"a2", "a3", "a4"}}));
  // The list begins with the atom asked for and goes on in bond order: b1 brings a2, then b3
  // brings a4.
  EXPECT_EQ(connectedAtoms(*doc, "a3"), (Ids{"a3", "a2", "a4"}));
  EXPECT_TRUE(connectedAtoms(*doc, "a9").empty());

  DocumentPtr small = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0)},
                                 {bondOf("b1", "a2", "a3")});
  EXPECT_EQ(connectedComponents(*small), (std::vector<Ids>{{"a1"}, {"a2", "a3"}}));

  // Holds a repeated atom, a missing atom and a missing bond on purpose. Selected atoms come
  // first, then the ends of selected bonds: a5 is taken once, a9 and b7 add nothing, and b2 adds
  // a1 because a5 is already in.
  Selection s{{"a5", "a9", "a5"}, {"b2", "b7"}, {}};
  EXPECT_EQ(selectionAtoms(*doc, s).ids(), (Ids{"a5", "a1"}));
  // The two bonds share a3, which must appear once: b1 gives a2 and a3, b3 adds just a4.
  IdSet set = selectionAtoms(*doc, Selection{{}, {"b1", "b3"}, {}});
  EXPECT_EQ(set.ids(), (Ids{"a2", "a3", "a4"}));
  EXPECT_TRUE(set.contains("a4"));
  EXPECT_FALSE(set.contains("a1"));
}

// The count is of distinct atoms, cut off at the limit. An atom selected together with a bond at
// it counts once: a2 with b1 (a1-a2) gives 2, not 3.
TEST(AtomGraph, SelectionAtomCountStopsAtItsLimit) {
  DocumentPtr doc =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0)},
                 {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3")});
  struct Case {
    std::string name;
    Selection selection;
    std::size_t limit;
    std::size_t count;
  };
  std::vector<Case> cases{
      {"nothing", {}, 2, 0},
      {"one atom twice", {{"a1", "a1"}, {}, {}}, 2, 1},
      {"a missing atom", {{"a9", "a1"}, {}, {}}, 2, 1},
      {"two atoms", {{"a1", "a3"}, {}, {}}, 2, 2},
      {"an atom and a bond at it", {{"a2"}, {"b1"}, {}}, 2, 2},
      {"a bond alone", {{}, {"b2"}, {}}, 5, 2},
      {"everything, counted to two", {{"a1", "a2", "a3"}, {"b1", "b2"}, {}}, 2, 2},
      {"everything", {{"a1", "a2", "a3"}, {"b1", "b2"}, {}}, 9, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selectionAtomCount(*doc, c.selection, c.limit), c.count) << c.name;
    // The document has three atoms, so a limit of 100 never cuts the count off, and it must equal
    // the size of the full set.
    EXPECT_EQ(selectionAtomCount(*doc, c.selection, 100), selectionAtoms(*doc, c.selection).size())
        << c.name;
  }
}

TEST(AtomGraph, IdSetKeepsFirstOrderAndMembershipAsItGrows) {
  IdSet set;
  std::vector<std::string> order;
  for (int i = 0; i < 5000; ++i) {
    // 7919 and 3001 share no factor, so the first 3001 steps visit each number from 0 to 3000
    // once, in scattered order: a0, a1917, a833 and so on. The remaining 1999 steps are repeats,
    // which exercise the refusal of duplicates after the set has grown.
    std::string id = "a" + std::to_string((i * 7919) % 3001);
    bool fresh = std::find(order.begin(), order.end(), id) == order.end();
    if (fresh) order.push_back(id);
    // insert must return true exactly when the identifier is new; the linear search in `order` is
    // the slow but plain reference.
    ASSERT_EQ(set.insert(id), fresh) << id;
  }
  EXPECT_EQ(set.ids(), order);
  EXPECT_EQ(set.size(), 3001u);
  // Runs 99 numbers past the last one inserted, so that absent identifiers are looked up in a
  // large set as well.
  for (int i = 0; i < 3100; ++i)
    EXPECT_EQ(set.contains("a" + std::to_string(i)), i < 3001) << i;
  EXPECT_FALSE(IdSet().contains("a1"));
  EXPECT_TRUE(set.insert("")) << "the empty identifier is one like any other";
  EXPECT_TRUE(set.contains(""));
}

TEST(AtomGraph, RingPathThroughBond) {
  DocumentPtr benzene = ringDocument(6);
  for (int i = 0; i < 6; ++i) {
    const Bond* bond = benzene->bonds.find("rb" + std::to_string(i));
    auto ring = ringPathThroughBond(*benzene, bond->id);
    ASSERT_TRUE(ring) << bond->id;
    ASSERT_EQ(ring->size(), 6u);
    // The path runs from the bond's first atom the long way round to its second, so the bond
    // itself is the step that closes the ring.
    EXPECT_EQ(ring->front(), bond->a);
    EXPECT_EQ(ring->back(), bond->b);
  }
  EXPECT_EQ(*ringPathThroughBond(*benzene, "rb0"), (Ids{"r0", "r5", "r4", "r3", "r2", "r1"}));

  DocumentPtr ten = ringDocument(10);
  EXPECT_FALSE(ringPathThroughBond(*ten, "rb0")) << "ten atoms exceed the default limit";
  auto big = ringPathThroughBond(*ten, "rb0", 10);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), 10u);
  // The limit counts atoms and is inclusive: a ring of ten is found with 10 and not with 9.
  EXPECT_FALSE(ringPathThroughBond(*ten, "rb0", 9));
  EXPECT_FALSE(ringPathThroughBond(*ten, "nope"));

  // A substituent bond lies in no ring; in a fused pair the smaller ring wins.
  DocumentPtr fused = editDocument(ringDocument(6), [](DocumentDraft& d) {
    d.putAtom(atomAt("s", 100, 0));
    d.putBond(bondOf("sb", "r0", "s"));
    d.putAtom(atomAt("q1", 60, 60));
    d.putAtom(atomAt("q2", 60, 90));
    d.putBond(bondOf("qb1", "r1", "q1"));
    d.putBond(bondOf("qb2", "q1", "q2"));
    d.putBond(bondOf("qb3", "q2", "r2"));
  });
  EXPECT_FALSE(ringPathThroughBond(*fused, "sb"));
  EXPECT_EQ(*ringPathThroughBond(*fused, "rb1"), (Ids{"r1", "q1", "q2", "r2"}));
}

TEST(AtomGraph, RingPathThroughBondAmongManyBranches) {
  // The fused pair of rings with `branches` chain atoms on each ring atom:
  // the search then reaches many atoms before it closes a ring, and must
  // find the same rings.
  auto fusedWithBranches = [](int branches) {
    return editDocument(ringDocument(6), [&](DocumentDraft& d) {
      d.putAtom(atomAt("q1", 60, 60));
      d.putAtom(atomAt("q2", 60, 90));
      d.putBond(bondOf("qb1", "r1", "q1"));
      d.putBond(bondOf("qb2", "q1", "q2"));
      d.putBond(bondOf("qb3", "q2", "r2"));
      for (int r = 0; r < 6; ++r) {
        std::string previous = "r" + std::to_string(r);
        for (int k = 0; k < branches; ++k) {
          std::string id = previous + "-" + std::to_string(k);
          d.putAtom(atomAt(id, r * 10.0, k * 10.0));
          // With an even k the new atom hangs on the ring atom, with an odd k on the atom added
          // just before. Twenty branches thus make ten side chains of two atoms on each ring atom,
          // 120 atoms in all. The first is called r0-0 and its bond br0-0, the name used in the
          // cases below.
          d.putBond(bondOf("b" + id, k % 2 ? previous : "r" + std::to_string(r), id));
          previous = id;
        }
      }
    });
  };
  struct Case {
    const char* name;
    const char* bond;
    // Empty when no ring is expected, which compares directly with the optional that the search
    // returns.
    std::optional<Ids> ring;
  } cases[] = {
      {"the four-atom ring wins", "rb1", Ids{"r1", "q1", "q2", "r2"}},
      {"the six-atom ring", "rb3", Ids{"r3", "r2", "r1", "r0", "r5", "r4"}},
      {"a bond of the small ring only", "qb2", Ids{"q1", "r1", "r2", "q2"}},
      {"a branch bond lies in no ring", "br0-0", std::nullopt},
  };
  for (int branches : {0, 20}) {
    DocumentPtr doc = fusedWithBranches(branches);
    for (const Case& c : cases) {
      // Without branches there is no bond br0-0, and the case would only repeat the test of an
      // unknown identifier.
      if (branches == 0 && std::string_view(c.bond) == "br0-0") continue;
      EXPECT_EQ(ringPathThroughBond(*doc, c.bond), c.ring) << c.name << ", " << branches << " branches";
    }
  }
}

TEST(AtomGraph, ScansSeeTheDraft) {
  DocumentPtr doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 10, 0), atomAt("a3", -10, 0)},
                               {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a1", 2)});
  EXPECT_EQ(findBond(*doc, "a2", "a1")->id, "b1") << "first in map order, either way round";
  EXPECT_EQ(findBond(*doc, "a1", "a3"), nullptr);
  EXPECT_TRUE(hasOtherBond(*doc, "a1", "a2", "b1"));
  EXPECT_EQ(bondCountOf(*doc, "a1"), 2);
  // Two parallel bonds join a1 and a2, with orders 1 and 2, so carbon keeps 4 - 3 = 1.
  EXPECT_EQ(freeValence(*doc, "a1"), 1);

  // The checks run inside the recipe, before the edit is finished: the scans must see bonds just
  // removed or added. After the change a1 holds b1 and the triple bond b3, so 4 - 4 = 0 is left,
  // while a2 holds only b1 and has 3.
  editDocument(doc, [](DocumentDraft& d) {
    d.removeBond("b2");
    d.putBond(bondOf("b3", "a3", "a1", 3));
    EXPECT_FALSE(hasOtherBond(d, "a1", "a2", "b1"));
    EXPECT_EQ(findBond(d, "a1", "a3")->id, "b3");
    EXPECT_EQ(bondCountOf(d, "a1"), 2);
    EXPECT_EQ(freeValence(d, "a1"), 0);
    EXPECT_EQ(freeValence(d, "a2"), 3);
    // The draft is changed by putting back a modified copy of the record under the same
    // identifier.
    Atom a2 = *d.atom("a2");
    a2.label = "Ph";
    d.putAtom(a2);
    EXPECT_EQ(freeValence(d, "a2"), 0) << "labelled";
    EXPECT_EQ(freeValence(d, "gone"), 0);
  });
}

TEST(AtomGraph, NearestAtom) {
  // a1 and a3 lie 5 from the origin; the later one wins the tie.
  DocumentPtr doc = documentOf({atomAt("a1", 3, 4), atomAt("a2", 20, 0), atomAt("a3", -4, 3)}, {});
  struct Case {
    const char* name;
    Point p;
    double radius;
    std::string exclude;
    std::optional<std::string> expected;
  } cases[] = {
      {"tie: the later atom", {0, 0}, 10, "", "a3"},
      {"radius is inclusive", {0, 0}, 5, "", "a3"},
      {"just outside", {0, 0}, 4.999, "", std::nullopt},
      {"excluded atom skipped", {0, 0}, 10, "a3", "a1"},
      {"nearest", {19, 0}, 100, "", "a2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nearestAtom(*doc, c.p, c.radius, c.exclude), c.expected) << c.name;
  // The overload with a set skips several atoms at once. With both atoms at distance 5 excluded,
  // a2 at distance 20 is the nearest left.
  EXPECT_EQ(nearestAtom(*doc, {0, 0}, 100, std::unordered_set<std::string>{"a3", "a1"}), "a2");
  editDocument(doc, [](DocumentDraft& d) {
    d.putAtom(atomAt("a4", 0, 1));
    // An atom that exists only in the draft is found too: a4 lies 1 from the origin. With it
    // excluded, the tie at distance 5 decides again for a3.
    EXPECT_EQ(nearestAtom(d, {0, 0}, 10), "a4");
    EXPECT_EQ(nearestAtom(d, {0, 0}, 10, std::unordered_set<std::string>{"a4"}), "a3");
  });
}

// The y axis points down the screen, so a negative angle points up: -30 degrees is to the right
// and slightly up. With one neighbour, the candidates lie 120 degrees to either side of it. A
// neighbour at 180 degrees thus gives 60 and 300, the latter being -60.
TEST(AtomGraph, NewBondAngle) {
  auto angleFor = [](const DocumentPtr& doc, const char* atom, int order = 1) {
    return newBondAngle(*doc, atom, order);
  };
  DocumentPtr bare = documentOf({atomAt("a1", 0, 0)}, {});
  EXPECT_NEAR(angleFor(bare, "a1"), -30 * kDeg, 1e-12);
  EXPECT_NEAR(angleFor(bare, "missing"), -30 * kDeg, 1e-12);

  // One neighbour straight to the left: -60 and 60 score the same, c0 wins.
  DocumentPtr left =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", -40, 0)}, {bondOf("b1", "a1", "a2")});
  EXPECT_NEAR(angleFor(left, "a1"), -60 * kDeg, 1e-12);
  EXPECT_NEAR(angleFor(left, "a1", 3), 0, 1e-12) << "a triple bond goes straight through";
  DocumentPtr dbl =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", -40, 0)}, {bondOf("b1", "a1", "a2", 2)});
  EXPECT_NEAR(angleFor(dbl, "a1", 2), 0, 1e-12) << "cumulated double bonds are linear";
  // The same double bond with a new single bond bends again, so the straight line depends on both
  // orders and not on the existing bond alone.
  EXPECT_NEAR(angleFor(dbl, "a1", 1), -60 * kDeg, 1e-12);

  // A neighbour straight above: candidates 150 and 30 degrees; 30 points right.
  DocumentPtr up =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", 0, -40)}, {bondOf("b1", "a1", "a2")});
  EXPECT_NEAR(angleFor(up, "a1"), 30 * kDeg, 1e-12);

  // a-b-c drawn as a zigzag (down-up-down on screen): the bond from c goes up.
  double dx = 40 * std::cos(30 * kDeg), dy = 20;
  // Each bond is 40 long and tilted by 30 degrees. Seen from c, b lies at -150 degrees, so the
  // candidates are -30 and 90, and -30 runs parallel to a-b. Seen from b, the neighbours lie at
  // 150 and 30 degrees; the wider gap of 240 degrees has its middle at 270, which is -90.
  DocumentPtr zig = documentOf({atomAt("a", 0, 0), atomAt("b", dx, -dy), atomAt("c", 2 * dx, 0)},
                               {bondOf("b1", "a", "b"), bondOf("b2", "b", "c")});
  EXPECT_NEAR(angleFor(zig, "c"), -30 * kDeg, 1e-12);
  // Mirrored, the zigzag continues downward.
  DocumentPtr zag = documentOf({atomAt("a", 0, 0), atomAt("b", dx, dy), atomAt("c", 2 * dx, 0)},
                               {bondOf("b1", "a", "b"), bondOf("b2", "b", "c")});
  EXPECT_NEAR(angleFor(zag, "c"), 30 * kDeg, 1e-12);

  // Two neighbours: the widest gap.
  EXPECT_NEAR(angleFor(zig, "b"), -90 * kDeg, 1e-9);
}

}  // namespace
}  // namespace quorix::model

namespace quorix::model {
namespace {

// Draft scans answer from the base document's atom graph when it was built,
// corrected by the draft's own bond changes. They must answer exactly what a
// scan of the maps answers: the same random draft edits are run on a base
// whose graph is built and on a copy without one.
TEST(AtomGraph, DraftScansAgreeWithAndWithoutABuiltGraph) {
  // The seed is fixed, so a failing step comes up again at the same place on the next run.
  XorShift next{0x9E3779B97F4A7C15ull};
  const int atoms = 40;
  // A chain of 40 atoms, a0 to a39, joined by b0 to b38.
  DocumentPtr base = editDocument(newDocument(), [&](DocumentDraft& d) {
    for (int i = 0; i < atoms; ++i) d.putAtom(Atom{"a" + std::to_string(i), i * 10.0, 0});
    for (int i = 0; i + 1 < atoms; ++i)
      d.putBond(Bond{"b" + std::to_string(i), "a" + std::to_string(i), "a" + std::to_string(i + 1)});
  });
  atomGraph(*base);
  ASSERT_TRUE(builtAtomGraph(*base));
  // Copying a document does not carry its built graph along. The next line asserts this, because
  // the comparison would be empty if both bases had one.
  DocumentPtr copy = std::make_shared<const Document>(*base);
  ASSERT_FALSE(builtAtomGraph(*copy));

  DocumentDraft indexed(base);
  DocumentDraft scanned(copy);
  auto atom = [&] { return "a" + std::to_string(next(atoms)); };
  for (int step = 0; step < 400; ++step) {
    std::uint64_t op = next(5);
    // Drawn from more names than the chain uses, so that putting a bond sometimes replaces one and
    // sometimes adds one, and removing sometimes meets a missing identifier. The random values are
    // drawn before the inner loop, so both drafts receive the same edit.
    std::string id = "b" + std::to_string(next(60));
    std::string x = atom(), y = atom();
    for (DocumentDraft* d : {&indexed, &scanned}) {
      // x != y keeps bonds from an atom to itself out of this run.
      if (op == 0 && x != y) d->putBond(Bond{id, x, y, static_cast<int>(1 + step % 3)});
      if (op == 1) d->removeBond(id);
      if (op == 2) {
        if (const Bond* b = d->bond(id)) {
          Bond changed = *b;
          // Cycles the order 1, 2, 3 and back to 1, for example 3 % 3 + 1 = 1.
          changed.order = changed.order % 3 + 1;
          d->putBond(changed);
        }
      }
      // Taken rarely, so that most of the chain survives the run. Removing an atom leaves its
      // bonds in place, so the scans also meet bonds whose end is gone.
      if (op == 3 && step % 17 == 0) d->removeAtom(x);
    }
    for (int probe = 0; probe < 6; ++probe) {
      std::string a = atom(), b = atom();
      const Bond* fi = findBond(indexed, a, b);
      const Bond* fs = findBond(scanned, a, b);
      // The two drafts hold records of their own, so identifiers are compared and not pointers. An
      // empty string stands for no bond found.
      ASSERT_EQ(fi ? fi->id : "", fs ? fs->id : "") << "step " << step << " " << a << "-" << b;
      ASSERT_EQ(hasOtherBond(indexed, a, b, id), hasOtherBond(scanned, a, b, id));
      ASSERT_EQ(bondCountOf(indexed, a), bondCountOf(scanned, a)) << "step " << step << " " << a;
      ASSERT_EQ(freeValence(indexed, a), freeValence(scanned, a));
    }
  }
  // And the finished documents answer alike too.
  DocumentPtr doneIndexed = indexed.finish();
  DocumentPtr doneScanned = scanned.finish();
  atomGraph(*doneIndexed);
  for (int i = 0; i < atoms; ++i) {
    // The modulo closes the round: the last pair is a39 and a0, which the initial chain does not
    // join.
    std::string a = "a" + std::to_string(i), b = "a" + std::to_string((i + 1) % atoms);
    const Bond* fi = findBond(*doneIndexed, a, b);
    const Bond* fs = findBond(*doneScanned, a, b);
    EXPECT_EQ(fi ? fi->id : "", fs ? fs->id : "");
    EXPECT_EQ(bondCountOf(*doneIndexed, a), bondCountOf(*doneScanned, a));
  }
}

}  // namespace
}  // namespace quorix::model

namespace quorix::model {
namespace {

using namespace testing;

// Two graphs answer alike for every atom of the document, for the atoms the
// other document had, and for an unknown one.
void expectSameGraph(const AtomGraph& got, const AtomGraph& fresh, const Document& doc,
                     const Document& other, const std::string& name) {
  EXPECT_EQ(got.size(), fresh.size()) << name;
  EXPECT_EQ(got.coversAllBonds(), fresh.coversAllBonds()) << name;
  std::vector<std::string> ids{"unknown"};
  // Atoms of the other document matter when the edit removed them: a derived graph that kept an
  // old entry would answer differently from the fresh one here.
  for (const auto* d : {&doc, &other})
    for (const auto& atom : d->atoms) ids.push_back(atom->id);
  for (const std::string& id : ids) {
    auto a = got.neighbors(id), b = fresh.neighbors(id);
    // Compares the order of the neighbours too, not just which ones there are.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << name << ": " << id;
    EXPECT_EQ(got.state(id), fresh.state(id)) << name << ": " << id;
  }
  // The ring search of a derived graph goes by identifiers, that of a fresh
  // one by the atoms' places in it: both find the same rings.
  for (const auto& bond : doc.bonds) {
    std::vector<std::string_view> a, b;
    // Both the return value and the path written to the vector must agree, with rings of up to
    // nine atoms searched.
    EXPECT_EQ(got.ringThrough(*bond, 9, a), fresh.ringThrough(*bond, 9, b)) << name << ": " << bond->id;
    EXPECT_EQ(a, b) << name << ": " << bond->id;
  }
}

// A graph derived from the graph before an edit, forwards (the edit) and
// backwards (its undo), equals the graph built afresh.
TEST(AtomGraph, ADerivedGraphEqualsAFreshOne) {
  // Two rings joined by a chain ending in a hydroxyl, a labelled atom and a
  // lone nitrogen.
  DocumentPtr base = editDocument(ringDocument(6), [](DocumentDraft& d) {
    // The chain hangs on r0, and its double bond cb2 gives atoms with an order sum above their
    // bond count.
    d.putAtom(atomAt("c1", 120, 0));
    d.putAtom(atomAt("c2", 160, 0));
    d.putAtom(atomAt("o1", 200, 0, "O"));
    Atom me = atomAt("l1", 120, 40);
    me.label = "OMe";
    d.putAtom(me);
    d.putAtom(atomAt("n1", 300, 300, "N"));
    d.putBond(bondOf("cb1", "r0", "c1"));
    d.putBond(bondOf("cb2", "c1", "c2", 2));
    d.putBond(bondOf("cb3", "c2", "o1"));
    d.putBond(bondOf("cb4", "c1", "l1"));
  });
  auto edit = [&](auto&& recipe) { return editDocument(base, recipe); };
  struct Case {
    std::string name;
    DocumentPtr after;
  };
  std::vector<Case> cases{
      {"a bond grown from an atom", growBond(base, "c2").doc},
      {"a bond between two atoms", addBond(base, EndRef::ofAtom("n1"), EndRef::ofAtom("o1")).doc},
      {"a lone atom", addAtom(base, {500, 500}, "S").doc},
      {"a ring fused on a bond", addRing(base, RingTarget::onBond("rb2", Point{0, 100}), 5).doc},
      {"a bond order cycled", clickBond(base, "cb2", {})},
      {"an element changed", setElement(base, {"o1", "r3"}, "N")},
      {"a label set", setLabel(base, {"c2"}, "CO2H")},
      {"a charge", shiftCharge(base, {"n1"}, 1)},
      {"atoms and bonds deleted", deleteSelection(base, Selection{{"c1"}, {"rb0"}, {}})},
      {"a bond deleted", deleteSelection(base, Selection{{}, {"cb3"}, {}})},
      {"atoms merged", mergeAtoms(moveSelection(base, {"n1"}, {}, -100, -300), {{"n1", "c2"}})},
      {"atoms moved (no change of the graph)", moveSelection(base, {"r0", "c1"}, {}, 3, 4)},
      {"a bond re-pointed", edit([](DocumentDraft& d) {
         // Moves one end of cb3 from o1 to n1 under the same identifier, so o1 must lose the
         // neighbour, n1 gain it and c2 exchange it.
         Bond b = *d.bond("cb3");
         b.b = "n1";
         d.putBond(b);
       })},
      {"a bond removed and added again last", edit([](DocumentDraft& d) {
         // The record keeps its content and changes only its place. For r2, rb1 then comes after
         // rb2 instead of before it, and the derived neighbour list has to follow.
         Bond b = *d.bond("rb1");
         d.removeBond("rb1");
         d.putBond(b);
       })},
      {"a bond to a missing atom", edit([](DocumentDraft& d) { d.putBond(bondOf("bad", "c1", "zz")); })},
      {"an atom removed, its bond left behind", edit([](DocumentDraft& d) { d.removeAtom("o1"); })},
      {"a bond from an atom to itself", edit([](DocumentDraft& d) { d.putBond(bondOf("loop", "n1", "n1")); })},
      {"nothing", base},
  };
  for (const Case& c : cases) {
    // The undo pass swaps the two documents. For the bond to a missing atom, the edit starts from
    // a complete graph and must be derived, while its undo starts from a graph lacking that bond
    // and must be refused.
    for (bool undo : {false, true}) {
      const Document& from = undo ? *c.after : *base;
      const Document& to = undo ? *base : *c.after;
      std::string name = c.name + (undo ? ", undone" : "");
      // Built directly and not through the document's cache, so derive is tested alone first.
      AtomGraph was(from);
      RecordDiff<Atom> atoms;
      RecordDiff<Bond> bonds;
      ASSERT_TRUE(diffRecords(from.atoms, to.atoms, 100, atoms)) << name;
      ASSERT_TRUE(diffRecords(from.bonds, to.bonds, 100, bonds)) << name;
      // derive needs the differences in the direction from the old document to the new one,
      // matching the graph it is called on. It returns null when it declines, and the caller must
      // then build afresh.
      auto derived = was.derive(to, {atoms.changed, atoms.gone, bonds.changed, bonds.gone});
      AtomGraph fresh(to);
      if (derived) expectSameGraph(*derived, fresh, to, from, name);
      // A valid drawing's small edits are derived; a graph missing bonds is built afresh.
      EXPECT_EQ(derived != nullptr, was.coversAllBonds()) << name;
      // Through the document caches, with the edit worked out there.
      DocumentPtr copyFrom = std::make_shared<const Document>(from);
      DocumentPtr copyTo = std::make_shared<const Document>(to);
      // Only the earlier copy gets a graph. atomGraphAfter thus has something to start from, and
      // no finished graph for the later document to hand back.
      atomGraph(*copyFrom);
      expectSameGraph(atomGraphAfter(*copyFrom, *copyTo), fresh, to, from, name + ", cached");
    }
  }
}

// Graphs derived one from the other over a long run of edits and undos stay
// equal to fresh ones, and the run settles on fresh builds now and then.
TEST(AtomGraph, DerivedGraphsChainThroughManyEdits) {
  DocumentPtr doc = ringDocument(30);
  std::shared_ptr<const AtomGraph> graph = std::make_shared<const AtomGraph>(*doc);
  std::vector<DocumentPtr> history;
  int derivedCount = 0;
  for (int step = 0; step < 120; ++step) {
    DocumentPtr next;
    // Every tenth step is an undo, twelve in 120 steps; nine edits precede the first, so the
    // history is not empty then.
    if (step % 10 == 9 && !history.empty()) {
      next = history.back();  // an undo
      history.pop_back();
    } else {
      std::string atom = "r" + std::to_string(step % 30);
      // The ring has 30 atoms, a multiple of 3, so each atom meets the same kind of edit on every
      // round: r3 gets its element set, while r1 has a bond grown each time.
      next = step % 3 == 0 ? setElement(doc, {atom}, step % 2 ? "N" : "C")
                           : growBond(doc, atom).doc;
      history.push_back(doc);
    }
    RecordDiff<Atom> atoms;
    RecordDiff<Bond> bonds;
    ASSERT_TRUE(diffRecords(doc->atoms, next->atoms, 1000, atoms));
    ASSERT_TRUE(diffRecords(doc->bonds, next->bonds, 1000, bonds));
    auto derived = graph->derive(*next, {atoms.changed, atoms.gone, bonds.changed, bonds.gone});
    AtomGraph fresh(*next);
    derivedCount += derived != nullptr;
    // The next step derives from this result, so a mistake in one derivation would be carried on
    // and show up later. After a refusal the chain restarts from a fresh graph.
    graph = derived ? derived : std::make_shared<const AtomGraph>(*next);
    expectSameGraph(*graph, fresh, *next, *doc, "step " + std::to_string(step));
    doc = next;
  }
  // A refused step compares two fresh graphs, which proves nothing about deriving. More than half
  // of the 120 steps must therefore have been derived.
  EXPECT_GT(derivedCount, 60);
}

}  // namespace
}  // namespace quorix::model
