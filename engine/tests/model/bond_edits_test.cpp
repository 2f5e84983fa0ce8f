/*
 * Exercises the edits that draw and change bonds, rings and chains. Each edit takes a document and
 * answers a new one, usually with the ids it made or reused, and an unknown id gives back the
 * document unchanged. Drawn ends that land near an existing atom join it, which is why many tests
 * count atoms: a wrong position shows up as a missing or an extra one. Tests feed the result of
 * one edit into the next, and numbered ids in the expectations depend on the order in which atoms
 * and bonds are created.
 */
#include "model/bond_edits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "model/atom_graph.h"
#include "model/edit_fixtures.h"

namespace quorix::model {
namespace {

using namespace fixtures;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Le;

// Expected positions are worked out from this length. With kCos30 it gives 34.64, the advance of
// one zigzag bond along its axis.
constexpr double kL = 40;
const double kCos30 = std::cos(3.141592653589793 / 6);

// The atom must exist, since the lookup is not checked.
Point at(const Document& doc, const std::string& id) {
  const Atom* a = doc.atoms.find(id);
  return {a->x, a->y};
}

int doubleBondCount(const Document& doc) {
  int n = 0;
  for (const auto& b : doc.bonds) n += b->order == 2;
  return n;
}

// Ring bonds of order 2 at each ring atom.
std::vector<int> ringDoublesPerAtom(const Document& doc, const IdList& ring) {
  std::vector<int> out;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    int n = 0;
    // Ring atoms are paired with each other, not just with their neighbours, so the order of the
    // ids does not matter. A double bond counts once at both of its atoms, and double bonds
    // leading out of the ring are left out.
    for (std::size_t j = 0; j < ring.size(); ++j) {
      if (i == j) continue;
      const Bond* b = findBond(doc, ring[i], ring[j]);
      n += b && b->order == 2;
    }
    out.push_back(n);
  }
  return out;
}

// --- addBond, growBond ------------------------------------------------------

TEST(AddBond, PointsTakeAnAtomWithinTheMergeRadius) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 100, 0}});
  // The offsets are 8, 8.8 and 10 units from a2. The middle row pins the limit as inclusive at
  // 0.22 bond lengths.
  struct Case {
    const char* name;
    double offset;  // of the end point from a2, in bond lengths
    bool joinsA2;
  } cases[] = {{"0.2 L joins the atom", 0.2, true},
               {"0.22 L still joins", 0.22, true},
               {"0.25 L makes a new atom", 0.25, false}};
  for (const Case& c : cases) {
    BondAdded added = addBond(doc, EndRef::ofAtom("a1"), EndRef::ofPoint({100, c.offset * kL}));
    EXPECT_EQ(added.to == "a2", c.joinsA2) << c.name;
    EXPECT_EQ(added.doc->atoms.size(), c.joinsA2 ? 2u : 3u) << c.name;
    ASSERT_TRUE(added.bond) << c.name;
    EXPECT_EQ(added.doc->bonds.find(*added.bond)->a, "a1") << c.name;
  }
}

TEST(AddBond, EndpointNamingAMissingAtomChangesNothing) {
  DocumentPtr doc = drawing({{"a1", 0, 0}});
  // The second pair has a usable end point but a missing start, so it also shows that no stray
  // atom is left behind for the point.
  for (auto [from, to] : {std::pair{EndRef::ofAtom("a1"), EndRef::ofAtom("gone")},
                          std::pair{EndRef::ofAtom("gone"), EndRef::ofPoint({40, 0})}}) {
    BondAdded added = addBond(doc, from, to);
    EXPECT_EQ(added.doc, doc);
    EXPECT_FALSE(added.bond);
    EXPECT_EQ(added.from, "");
    EXPECT_EQ(added.to, "");
  }
}

TEST(AddBond, BetweenTwoPointsAndOfTheAtomToolsElement) {
  // Atoms and bonds draw their ids from one counter, which is why the bond after a1 and a2 is b3.
  // The element applies to the new end atom, while the start becomes carbon.
  BondAdded added = addBond(newDocument(), EndRef::ofPoint({0, 0}), EndRef::ofPoint({40, 0}),
                            BondKind{2, BondStereo::None}, "N");
  EXPECT_EQ(added.from, "a1");
  EXPECT_EQ(added.to, "a2");
  EXPECT_EQ(added.bond, "b3");
  EXPECT_EQ(added.doc->atoms.find("a1")->el, "C");
  EXPECT_EQ(added.doc->atoms.find("a2")->el, "N");
  EXPECT_EQ(added.doc->bonds.find("b3")->order, 2);
}

TEST(AddBond, DraggingOverAnExistingBondStepsIt) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2", 2}});
  // The bond starts with a fixed side so that the loop can show when it is lost. A triple bond has
  // no side, and the later return to double leaves it automatic.
  doc = withBond(doc, "b1", [](Bond& b) { b.place = BondPlace::Left; });
  std::vector<int> orders;
  for (int i = 0; i < 3; ++i) {
    doc = addBond(doc, EndRef::ofAtom("a1"), EndRef::ofAtom("a2")).doc;
    orders.push_back(doc->bonds.find("b1")->order);
    EXPECT_FALSE(doc->bonds.find("b1")->place);  // dropped on the way to triple, never back
  }
  EXPECT_THAT(orders, ElementsAre(3, 1, 2));
  EXPECT_EQ(doc->bonds.size(), 1u);

  // A stereo kind re-points the bond from the atom the drag started at.
  DocumentPtr wedged =
      addBond(doc, EndRef::ofAtom("a2"), EndRef::ofAtom("a1"), BondKind{1, BondStereo::Wedge}).doc;
  const Bond* b = wedged->bonds.find("b1");
  EXPECT_EQ(b->a, "a2");
  EXPECT_EQ(b->order, 1);
  EXPECT_EQ(b->stereo, BondStereo::Wedge);
}

TEST(GrowBond, ZigzagsAndLandsOnAnAtomWithinTheMergeRadius) {
  DocumentPtr doc = drawing({{"a1", 0, 0}});
  AtomAdded first = growBond(doc, "a1");
  // With no neighbour to lean on, the first bond rises at 30 degrees and ends at (34.64, -20). The
  // second falls by the same angle and ends at (69.28, 0).
  EXPECT_NEAR(degrees(angleOf(at(*first.doc, first.atom))), -30, 1e-9);
  AtomAdded second = growBond(first.doc, first.atom);
  Point p = at(*second.doc, second.atom);
  EXPECT_NEAR(p.x, 2 * kL * kCos30, 1e-9);  // back down: a zigzag
  EXPECT_NEAR(p.y, 0, 1e-9);

  // An atom 5 units from the grown end is used instead of a new one.
  DocumentPtr near = drawing({{"a1", 0, 0}, {"x", kL * kCos30 + 5, -kL / 2}});
  AtomAdded joined = growBond(near, "a1");
  EXPECT_EQ(joined.atom, "x");
  EXPECT_EQ(joined.doc->atoms.size(), 2u);

  AtomAdded unknown = growBond(near, "zz");
  EXPECT_EQ(unknown.doc, near);
  EXPECT_EQ(unknown.atom, "");
}

TEST(SnapBondEnd, FixedLengthIn15DegreeStepsUnlessFree) {
  Point s{10, 10};
  Point snapped = snapBondEnd(s, {110, 14}, kL, false);  // about 2.3 degrees: snaps to 0
  EXPECT_NEAR(snapped.x, 50, 1e-9);
  EXPECT_NEAR(snapped.y, 10, 1e-9);
  EXPECT_EQ(snapBondEnd(s, {110, 14}, kL, true), (Point{110, 14}));
  // With the pointer on the start there is no direction to snap, so the bond takes the same -30
  // degrees as the first grown one.
  Point none = snapBondEnd(s, s, kL, false);
  EXPECT_NEAR(degrees(angleOf(subPoints(none, s))), -30, 1e-9);
}

// --- clickBond --------------------------------------------------------------

struct BondState {
  int order;
  BondStereo stereo;
  std::optional<BondPlace> place;
  std::string a;
  bool operator==(const BondState&) const = default;
};
// The test library finds this operator through the type's namespace and prints readable states
// when a comparison fails.
std::ostream& operator<<(std::ostream& os, const BondState& s) {
  return os << "order " << s.order << " stereo " << toText(s.stereo) << " place "
            << (s.place ? toText(*s.place) : "auto") << " a " << s.a;
}

BondState stateAfterClicks(Bond start, BondKind kind, int clicks,
                           std::optional<Point> pointer = std::nullopt) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  // Just these three values are taken from the start bond, so its id and atoms may stay unset. The
  // bond under test runs from a1 to a2 in every case.
  doc = withBond(doc, "b1", [&](Bond& b) {
    b.order = start.order;
    b.stereo = start.stereo;
    b.place = start.place;
  });
  // The clicks are chained through the document, and each uses the same kind and pointer. That is
  // how one row can check a whole cycle.
  for (int i = 0; i < clicks; ++i) doc = clickBond(doc, "b1", kind, pointer);
  const Bond* b = doc->bonds.find("b1");
  return {b->order, b->stereo, b->place, b->a};
}

Bond bondOf(int order, BondStereo stereo = BondStereo::None,
            std::optional<BondPlace> place = std::nullopt) {
  Bond b;
  b.order = order;
  b.stereo = stereo;
  b.place = place;
  return b;
}

TEST(ClickBond, CyclesOrdersSidesAndStereo) {
  using S = BondStereo;
  using P = BondPlace;
  const BondKind single{1, S::None}, dbl{2, S::None}, triple{3, S::None}, wedge{1, S::Wedge},
      hash{1, S::Hash}, wavy{1, S::Wavy};
  // On a double bond the double kind runs through automatic, centre, left, right and back to
  // automatic in four clicks. A wedge or hash is narrow at its start atom and wide at the other
  // end. A hash click at x = 5 is nearer a1, so a1 becomes the wide end and the bond starts at a2;
  // at x = 35 the wide end is already a2 and nothing turns.
  struct Case {
    const char* name;
    Bond start;
    BondKind kind;
    int clicks;
    BondState expected;
    // Rows that do not depend on where the click fell leave this out and click without a position.
    std::optional<Point> pointer = std::nullopt;
  } cases[] = {
      {"single steps to double", bondOf(1), single, 1, {2, S::None, {}, "a1"}},
      {"triple steps back to single", bondOf(3), single, 1, {1, S::None, {}, "a1"}},
      {"double kind on a double: centre", bondOf(2), dbl, 1, {2, S::None, P::Center, "a1"}},
      {"double kind twice: left", bondOf(2), dbl, 2, {2, S::None, P::Left, "a1"}},
      {"double kind three times: right", bondOf(2), dbl, 3, {2, S::None, P::Right, "a1"}},
      {"double kind four times: automatic", bondOf(2), dbl, 4, {2, S::None, {}, "a1"}},
      {"triple kind drops the side",
       bondOf(2, S::None, P::Left),
       triple,
       1,
       {3, S::None, {}, "a1"}},
      {"triple kind on a triple: single", bondOf(3), triple, 1, {1, S::None, {}, "a1"}},
      {"wedge kind turns a wedge round", bondOf(1, S::Wedge), wedge, 1, {1, S::Wedge, {}, "a2"}},
      {"hash kind: wide end nearer the click",
       bondOf(1, S::Wedge),
       hash,
       1,
       {1, S::Hash, {}, "a2"},
       Point{5, 0}},
      {"hash kind: click nearer b keeps it",
       bondOf(1, S::Wedge),
       hash,
       1,
       {1, S::Hash, {}, "a1"},
       Point{35, 0}},
      {"wedge kind on a double", bondOf(2, S::None, P::Right), wedge, 1, {1, S::Wedge, {}, "a1"}},
      {"wavy kind on a wavy: plain", bondOf(1, S::Wavy), wavy, 1, {1, S::None, {}, "a1"}},
      {"wavy kind on a double", bondOf(2, S::None, P::Left), wavy, 1, {1, S::Wavy, {}, "a1"}},
      {"single kind on a wavy: plain single",
       bondOf(1, S::Wavy),
       single,
       1,
       {1, S::None, {}, "a1"}},
      {"double kind on a wedge", bondOf(1, S::Wedge), dbl, 1, {2, S::None, {}, "a1"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stateAfterClicks(c.start, c.kind, c.clicks, c.pointer), c.expected) << c.name;
}

TEST(ClickBond, UnknownBondAnswersTheSameDocument) {
  DocumentPtr doc = drawing({{"a1", 0, 0}});
  EXPECT_EQ(clickBond(doc, "zz", BondKind{}), doc);
}

// --- setBondProps, reverseBonds -----------------------------------------------

TEST(SetBondProps, KeepsOrderStereoAndSideConsistent) {
  using S = BondStereo;
  // Two rules hold after each change: a stereo bond is single, and a side exists just on a double
  // bond. An empty property leaves its value alone unless one of these rules forces it. Auto is
  // therefore a value of its own, since an empty side means no request rather than the automatic
  // side.
  struct Case {
    const char* name;
    Bond start;
    BondProps props;
    BondState expected;
  } cases[] = {
      {"order 2 clears a wedge", bondOf(1, S::Wedge), {2, {}, {}}, {2, S::None, {}, "a1"}},
      {"a wedge makes it single",
       bondOf(2, S::None, BondPlace::Left),
       {{}, S::Wedge, {}},
       {1, S::Wedge, {}, "a1"}},
      {"side on a double",
       bondOf(2),
       {{}, {}, PlaceSetting::Right},
       {2, S::None, BondPlace::Right, "a1"}},
      {"auto removes the side",
       bondOf(2, S::None, BondPlace::Left),
       {{}, {}, PlaceSetting::Auto},
       {2, S::None, {}, "a1"}},
      {"no side on a single", bondOf(1), {{}, {}, PlaceSetting::Left}, {1, S::None, {}, "a1"}},
  };
  for (const Case& c : cases) {
    DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
    doc = withBond(doc, "b1", [&](Bond& b) {
      b.order = c.start.order;
      b.stereo = c.start.stereo;
      b.place = c.start.place;
    });
    // The unknown id in the list is skipped and does not keep b1 from being changed.
    DocumentPtr after = setBondProps(doc, {"b1", "zz"}, c.props);
    const Bond* b = after->bonds.find("b1");
    EXPECT_EQ((BondState{b->order, b->stereo, b->place, b->a}), c.expected) << c.name;
  }
}

TEST(ReverseBonds, SwapsEachExistingBondOnce) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  // Reversing b1 twice would bring a1 back to the start, so ending at a2 proves that the repeated
  // id counts once.
  DocumentPtr reversed = reverseBonds(doc, {"b1", "b1", "zz"});
  EXPECT_EQ(reversed->bonds.find("b1")->a, "a2");
  EXPECT_EQ(reverseBonds(doc, {"zz"}), doc);
}

// --- Rings --------------------------------------------------------------------

TEST(AddRing, FreeRingsStandOnAVertexOrAFlatEdge) {
  RingAdded hexagon = addRing(newDocument(), RingTarget::onPoint({0, 0}), 6);
  ASSERT_EQ(hexagon.atoms.size(), 6u);
  Point top = at(*hexagon.doc, hexagon.atoms[0]);
  EXPECT_NEAR(top.x, 0, 1e-9);
  EXPECT_NEAR(top.y, -kL, 1e-9);  // circumradius of a hexagon is its side
  EXPECT_EQ(hexagon.doc->bonds.size(), 6u);

  // The first and last atoms share a height, so the square has a flat top edge, 20 units above its
  // centre.
  RingAdded square = addRing(newDocument(), RingTarget::onPoint({0, 0}), 4);
  EXPECT_NEAR(at(*square.doc, square.atoms[0]).y, at(*square.doc, square.atoms[3]).y, 1e-9);
  EXPECT_LT(at(*square.doc, square.atoms[0]).y, 0);
}

TEST(AddRing, FusedRingSideFollowsCrowdingThenPointerThenSubstituents) {
  DocumentPtr cyclohexane = addRing(newDocument(), RingTarget::onPoint({0, 0}), 6).doc;
  // The hexagon takes a1 to a6 first, so b7 is its first bond.
  const Bond* first = cyclohexane->bonds.find("b7");
  RingAdded fused = addRing(cyclohexane, RingTarget::onBond("b7"), 6);
  // Six atoms plus six, less the two shared ones, make ten. A ring laid inward would fall onto the
  // old atoms and add none.
  EXPECT_EQ(fused.doc->atoms.size(), 10u);  // outside: four new atoms
  EXPECT_EQ(fused.atoms[0], first->a);
  EXPECT_EQ(fused.atoms[1], first->b);

  // A lone bond with a substituent below: the ring goes up.
  DocumentPtr lone = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 60, 30}},
                             {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  // The pointer is far below the bond, on the side of the substituent. The ring still goes up,
  // because crowding is weighed before the pointer.
  RingAdded up = addRing(lone, RingTarget::onBond("b1", Point{20, 100}), 6);
  EXPECT_LT(at(*up.doc, up.atoms[3]).y, 0);

  // A substituent too far to crowd either side: the ring goes away from it.
  DocumentPtr substituted = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 40 + kL * kCos30, 20}},
                                    {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  // For a bond that runs to the right, -1 is the upper side and 1 the lower, the same sense as the
  // perpendicular.
  EXPECT_EQ(fusedRingSide(*substituted, "b1", 6), -1);

  // Nothing around: the pointer's side.
  DocumentPtr bare = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  EXPECT_EQ(fusedRingSide(*bare, "b1", 6, Point{20, 30}), 1);
  EXPECT_EQ(fusedRingSide(*bare, "b1", 6, Point{20, -30}), -1);
  // With neither atoms nor a pointer to decide, the side defaults to 1.
  EXPECT_EQ(fusedRingSide(*bare, "b1", 6), 1);
  EXPECT_EQ(addRing(bare, RingTarget::onBond("zz"), 6).doc, bare);
}

// Sums the hydrogens implied at each atom, so an atom with one bond too many or too few changes
// the total even if the atom count is right.
int hydrogens(const Document& doc) {
  int h = 0;
  for (const auto& a : doc.atoms) h += atomState(doc, a->id).h;
  return h;
}

// Every ring of 3 to 8 atoms fused onto every bond of a free ring of 3 to 8
// atoms (and of benzene), clicked outside the bond, just inside it or with no
// pointer: the new ring shares the bond's two atoms and nothing else and lies
// wholly outside the old one (so cyclohexane and cyclopentane make
// hydrindane, C9H16, never norbornane, C7H12).
TEST(AddRing, FusedOntoARingBondGoesOutsideWhateverThePointer) {
  struct Host {
    const char* name;
    int n;
    bool aromatic;
  };
  // Seven hosts have 39 bonds between them. With three pointers and six new ring sizes this makes
  // 702 fusions.
  std::vector<Host> hosts;
  for (int n = 3; n <= 8; ++n) hosts.push_back({"saturated", n, false});
  hosts.push_back({"benzene", 6, true});
  struct Pointer {
    const char* name;
    std::optional<double> outward;  // distance from the bond's middle, outward
  } pointers[] = {{"outside", 3.0}, {"just inside", -3.0}, {"no pointer", std::nullopt}};
  for (const Host& host : hosts) {
    RingAdded drawn = addRing(newDocument(), RingTarget::onPoint({0, 0}), host.n, host.aromatic);
    std::vector<Point> corners;
    for (const std::string& id : drawn.atoms) corners.push_back(at(*drawn.doc, id));
    Point centre = centroid(corners);
    int hostHydrogens = hydrogens(*drawn.doc);
    for (const auto& bond : drawn.doc->bonds) {
      Point mid = midpoint(at(*drawn.doc, bond->a), at(*drawn.doc, bond->b));
      // The direction from the ring's centre to the bond's middle defines outward, independently
      // of how the bond's two atoms are ordered.
      Point out = normalize(subPoints(mid, centre));
      for (const Pointer& pointer : pointers) {
        std::optional<Point> p;
        // A negative distance puts the pointer three units inside the ring, which must not pull
        // the new ring in.
        if (pointer.outward) p = addPoints(mid, scalePoint(out, *pointer.outward));
        for (int m = 3; m <= 8; ++m) {
          // The same checks run for hundreds of combinations, so a failure needs the combination
          // printed with it.
          SCOPED_TRACE(::testing::Message()
                       << host.name << " ring of " << host.n << ", bond " << bond->id << ", "
                       << pointer.name << ": ring of " << m);
          RingAdded fused = addRing(drawn.doc, RingTarget::onBond(bond->id, p), m);
          // Two atoms and one bond are shared. For a five-ring on cyclohexane that is 6 + 5 - 2 =
          // 9 atoms and 6 + 5 - 1 = 10 bonds.
          EXPECT_EQ(fused.doc->atoms.size(), static_cast<std::size_t>(host.n + m - 2));
          EXPECT_EQ(fused.doc->bonds.size(), static_cast<std::size_t>(host.n + m - 1));
          // A wrong size ends the test here, before the loop below indexes the atoms.
          ASSERT_EQ(fused.atoms.size(), static_cast<std::size_t>(m));
          // The first two ring atoms are the shared ones and lie on the bond, so the loop starts
          // at 2. The closest new corner belongs to an eight-ring, 40 * sin 45 = 28.3 units out,
          // which clears the limit of 20.
          for (int k = 2; k < m; ++k)
            EXPECT_GT(dot(subPoints(at(*fused.doc, fused.atoms[k]), mid), out), 0.5 * kL);
          // Two hydrogens on each new carbon, one fewer on each shared one.
          EXPECT_EQ(hydrogens(*fused.doc), hostHydrogens + 2 * (m - 2) - 2);
        }
      }
    }
  }
}

// A bond between two rings has rings on both sides and a lone bond none:
// there the crowding, the pointer and the substituents decide as before.
TEST(AddRing, ABondBetweenTwoRingsKeepsTheCrowdingAndPointerRules) {
  DocumentPtr hexagon = addRing(newDocument(), RingTarget::onPoint({0, 0}), 6).doc;
  const Bond* edge = hexagon->bonds.find("b7");
  // Fusing a second ring puts one on either side of the edge, so there is no outside left to
  // prefer. The pair is symmetric about the edge, which leaves the pointer to decide.
  RingAdded decalin = addRing(hexagon, RingTarget::onBond(edge->id), 6);
  ASSERT_EQ(decalin.doc->atoms.size(), 10u);
  Point a = at(*decalin.doc, edge->a), b = at(*decalin.doc, edge->b);
  Point normal = perpendicular(subPoints(b, a));
  for (int side : {1, -1}) {
    // The pointer is three units off the middle along the perpendicular or against it, so the
    // expected side equals the sign used to build it.
    Point pointer = addPoints(midpoint(a, b), scalePoint(normalize(normal), 3.0 * side));
    EXPECT_EQ(fusedRingSide(*decalin.doc, edge->id, 5, pointer), side);
  }
}

// A substituent leaning over the outside of a ring bond crowds that side
// more than the old ring's own atoms crowd the inside, yet the new ring goes
// outside instead of falling onto the old ring (which added nothing at all).
TEST(AddRing, FusedOntoARingBondUnderASubstituentStillGoesOutside) {
  RingAdded ring = addRing(newDocument(), RingTarget::onPoint({0, 0}), 6);
  Point a = at(*ring.doc, ring.atoms[0]), b = at(*ring.doc, ring.atoms[1]);
  Point mid = midpoint(a, b);
  Point out = normalize(mid);  // the ring is centred on the origin
  // From a, square to the bond and outward: 30 degrees off the open direction.
  Point square = normalize(perpendicular(subPoints(b, a)));
  // The perpendicular may point into the ring, depending on the order of the two atoms. It is
  // flipped so that the substituent leans outward.
  if (dot(square, out) < 0) square = scalePoint(square, -1);
  DocumentPtr doc = addBond(ring.doc, EndRef::ofAtom(ring.atoms[0]),
                            EndRef::ofPoint(addPoints(a, scalePoint(square, kL))), kDefaultBondKind)
                        .doc;
  const Bond* bond = findBond(*doc, ring.atoms[0], ring.atoms[1]);
  // The pointer lies on the bond itself and so favours neither side.
  RingAdded fused = addRing(doc, RingTarget::onBond(bond->id, mid), 6);
  // Six ring atoms, one substituent and four new atoms make eleven. The substituent and the
  // nearest new corner both stand 40 units from the shared atom, 30 degrees apart, so they are
  // 20.7 units from each other and do not merge.
  EXPECT_EQ(fused.doc->atoms.size(), 11u);
  for (std::size_t k = 2; k < fused.atoms.size(); ++k)
    EXPECT_GT(dot(subPoints(at(*fused.doc, fused.atoms[k]), mid), out), 0.5 * kL);
}

TEST(AddRing, OnAnAtomSpiroOrHangingOffANewBond) {
  DocumentPtr propane = drawing({{"a1", 0, 0}, {"a2", 40 * kCos30, -20}, {"a3", 80 * kCos30, 0}},
                                {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  // The middle atom has two bonds and takes the two ring bonds as well, becoming a ring atom
  // itself. Three atoms plus four new ones make seven.
  RingAdded spiro = addRing(propane, RingTarget::onAtom("a2"), 5);
  EXPECT_EQ(spiro.atoms[0], "a2");
  EXPECT_EQ(spiro.doc->atoms.size(), 7u);

  // As a member of the aromatic ring, a2 would have four single bonds and no valence left for a
  // double one. The ring therefore hangs off a new bond, with six new atoms and its three double
  // bonds intact.
  RingAdded hanging = addRing(propane, RingTarget::onAtom("a2"), 6, true);
  EXPECT_NE(hanging.atoms[0], "a2");
  EXPECT_TRUE(findBond(*hanging.doc, "a2", hanging.atoms[0]));
  EXPECT_EQ(hanging.doc->atoms.size(), 9u);
  EXPECT_EQ(doubleBondCount(*hanging.doc), 3);

  // Three bonds leave room for one more but not for two, so a saturated ring also has to hang
  // here.
  DocumentPtr isobutane = drawing({{"c", 0, 0}, {"x", -40, 0}, {"y", 40, 0}, {"z", 0, 40}},
                                  {{"b1", "c", "x"}, {"b2", "c", "y"}, {"b3", "c", "z"}});
  RingAdded branched = addRing(isobutane, RingTarget::onAtom("c"), 6);
  EXPECT_TRUE(findBond(*branched.doc, "c", branched.atoms[0]));
  EXPECT_LT(at(*branched.doc, branched.atoms[0]).y, 0);  // into the open side, upward

  // A bare atom ends at the top of its ring.
  RingAdded onBare = addRing(drawing({{"a1", 0, 0}}), RingTarget::onAtom("a1"), 6);
  EXPECT_EQ(onBare.atoms[0], "a1");
  for (std::size_t k = 1; k < 6; ++k) EXPECT_GT(at(*onBare.doc, onBare.atoms[k]).y, 0);
}

TEST(AddRing, AlternatingDoubleBonds) {
  // A free aromatic five-ring: edges 0-1 and 2-3.
  RingAdded five = addRing(newDocument(), RingTarget::onPoint({0, 0}), 5, true);
  EXPECT_EQ(findBond(*five.doc, five.atoms[0], five.atoms[1])->order, 2);
  EXPECT_EQ(findBond(*five.doc, five.atoms[2], five.atoms[3])->order, 2);
  // An odd ring cannot pair up all its atoms, so the last atom has no double bond.
  EXPECT_EQ(doubleBondCount(*five.doc), 2);

  // Benzene fused onto a lone C=C keeps it and gets two more, three in all,
  // one per atom.
  DocumentPtr ethene = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2", 2}});
  RingAdded benzene = addRing(ethene, RingTarget::onBond("b1"), 6, true);
  EXPECT_EQ(doubleBondCount(*benzene.doc), 3);
  EXPECT_THAT(ringDoublesPerAtom(*benzene.doc, benzene.atoms), Each(1));

  // Fused onto a benzene ring bond that is single: the new ring takes what
  // the valences allow and never gives an atom two ring double bonds.
  RingAdded first = addRing(newDocument(), RingTarget::onPoint({0, 0}), 6, true);
  const Bond* single = nullptr;
  for (const auto& b : first.doc->bonds)
    if (b->order == 1) single = b.get();
  ASSERT_TRUE(single);
  RingAdded naphthalene = addRing(first.doc, RingTarget::onBond(single->id), 6, true);
  EXPECT_THAT(ringDoublesPerAtom(*naphthalene.doc, naphthalene.atoms), Each(Le(1)));
  // Both shared atoms already have a double bond in the old ring, so the new ring can place just
  // two among its four new atoms: 3 + 2 = 5. The shared atoms then show none within the new ring,
  // which is why the check above is at most one.
  EXPECT_EQ(doubleBondCount(*naphthalene.doc), 5);
}

// --- Chains ---------------------------------------------------------------------

TEST(AddChain, CountsBondsFromTheDraggedDistance) {
  // The distance is divided by 34.64 and rounded, then held between 1 and 60. A drag of 86.6 units
  // is 2.5 spans and gives 3.
  struct Case {
    const char* name;
    double distance;
    int count;
  } cases[] = {{"three bond spans", 3 * kL * kCos30, 3},
               {"tiny", 1, 1},
               {"huge", 1e6, 60},
               {"halfway rounds up", 2.5 * kL * kCos30, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(chainLength({0, 0}, {c.distance, 0}, kL), c.count) << c.name;
}

TEST(AddChain, ZigzagsOnThePointersSideAndJoinsExistingAtoms) {
  ChainAdded chain = addChain(drawing({{"a1", 0, 0}}), EndRef::ofAtom("a1"), {3 * kL * kCos30, 10});
  ASSERT_EQ(chain.count, 3);
  ASSERT_EQ(chain.atoms.size(), 4u);
  EXPECT_EQ(chain.atoms[0], "a1");
  std::vector<double> ys;
  // Rounding removes the noise of the trigonometry. The pointer is about 5 degrees off horizontal,
  // yet the heights come out as clean 0 and 20, so the axis itself was snapped.
  for (const std::string& id : chain.atoms) ys.push_back(std::round(at(*chain.doc, id).y));
  EXPECT_THAT(ys, ElementsAre(0, 20, 0, 20));  // pointer below the axis: first bond leans down

  // A point on an existing atom starts there; an atom on the zigzag is reused.
  DocumentPtr doc = drawing({{"s", 1, 1}, {"mid", 2 * kL * kCos30 + 3, 0}});
  ChainAdded through = addChain(doc, EndRef::ofPoint({0, 0}), {3 * kL * kCos30, -10});
  EXPECT_EQ(through.atoms[0], "s");
  EXPECT_EQ(through.atoms[2], "mid");
  EXPECT_EQ(through.doc->atoms.size(), 4u);

  ChainAdded unknown = addChain(doc, EndRef::ofAtom("zz"), {100, 0});
  EXPECT_EQ(unknown.doc, doc);
  EXPECT_TRUE(unknown.atoms.empty());
  EXPECT_EQ(unknown.count, 0);
}

// --- Draft steps ------------------------------------------------------------------

TEST(DraftSteps, EnsureBondAndDeleteAtom) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}}, {{"b1", "a1", "a2", 2}});
  // These hold copies of the bonds, so they can still be read after the draft is finished and b1
  // has been deleted.
  std::optional<Bond> existing, made, none;
  DocumentPtr after = editDocument(doc, [&](DocumentDraft& d) {
    // The bond is stored from a1 to a2 but asked for the other way round. It is found all the same
    // and keeps its order of 2.
    existing = ensureBond(d, "a2", "a1");
    made = ensureBond(d, "a2", "a3");
    // An atom cannot be bonded to itself, so nothing is made and the result is empty.
    none = ensureBond(d, "a3", "a3");
    // Deleting the atom also takes its bond b1 along, which leaves the new bond as the only one.
    deleteAtomDraft(d, "a1");
  });
  EXPECT_EQ(existing->id, "b1");
  EXPECT_EQ(existing->order, 2);
  EXPECT_EQ(made->id, "b100");
  EXPECT_FALSE(none);
  EXPECT_EQ(bondIds(*after), (std::vector<std::string>{"b100"}));
  EXPECT_EQ(atomIds(*after), (std::vector<std::string>{"a2", "a3"}));
}

}  // namespace
}  // namespace quorix::model
