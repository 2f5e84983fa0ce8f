/*
 * Exercises how arrows, orbitals and repeat ticks tied to atoms or bonds are resolved to points,
 * routed and updated when the document changes. A target is first resolved to an attach point, and
 * two such points are then routed into arrow ends. The sync tests go through one helper that syncs
 * twice, so a result that a second pass would alter counts as a failure. Edits answer a new
 * document, which leaves the earlier one readable for before-and-after checks. Coordinates have y
 * growing downward, so upward means negative y.
 */
#include "model/attachments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "model/fixtures.h"
#include "model/repeat.h"

namespace quorix::model {
namespace {

using testing::atomAt;
using testing::bondOf;
using testing::documentOf;
using testing::moveAtom;

constexpr double kDeg = kRadiansPerDegree;
constexpr double kL = 40;  // the default bond length

// A stand-in for the scene's label layout: every atom other than a plain
// carbon carries one 16 x 20 box centred on it.
std::vector<Rect> fixedBoxes(const Document& doc, std::string_view id) {
  // The oxygen at (120, 0) gets the box with corner (112, -10), which later tests expect
  // literally. A missing atom and a plain carbon both get no box, so routing treats them as bare
  // points.
  const Atom* atom = doc.atoms.find(id);
  if (!atom || isPlainCarbon(*atom)) return {};
  return {Rect{atom->x - 8, atom->y - 10, 16, 20}};
}

// Syncs, and checks on the way that a second sync answers the same value.
DocumentPtr synced(const DocumentPtr& doc) {
  // The sync has to be idempotent: if the second pass moved an end again, an arrow would creep at
  // each later edit.
  DocumentPtr once = syncAttachments(doc, fixedBoxes);
  EXPECT_EQ(syncAttachments(once, fixedBoxes), once) << "a second sync changes nothing";
  return once;
}

AttachTarget atomTarget(std::string id) {
  return {AttachKind::Atom, std::move(id)};
}
AttachTarget bondTarget(std::string id) {
  return {AttachKind::Bond, std::move(id)};
}

// The end points are often placeholders such as (0, 0), because a sync replaces them when a target
// is given. They matter where a test checks that points are kept.
DocObject curvedArrow(std::string id, Point tail, Point head, std::optional<AttachTarget> from,
                      std::optional<AttachTarget> to, ArrowKind kind = ArrowKind::Curved) {
  ArrowObject arrow;
  arrow.kind = kind;
  arrow.x1 = tail.x;
  arrow.y1 = tail.y;
  arrow.x2 = head.x;
  arrow.y2 = head.y;
  // Other arrow kinds keep the default bend. The value 0.3 is passed again by hand where a test
  // recomputes a synced arrow's route, so the two must agree.
  if (isCurvedArrowKind(kind)) arrow.bend = 0.3;
  arrow.from = std::move(from);
  arrow.to = std::move(to);
  return DocObject{std::move(id), arrow};
}

// The id must name an arrow, since neither lookup is checked before it is dereferenced. The
// reference points into the document, so the caller has to keep that document alive while using
// it.
const ArrowObject& arrowIn(const DocumentPtr& doc, const char* id) {
  return *doc->objects.find(id)->as<ArrowObject>();
}

Point tailOf(const ArrowObject& a) {
  return {a.x1, a.y1};
}
Point headOf(const ArrowObject& a) {
  return {a.x2, a.y2};
}

// The tolerance applies to x and y separately, not to the distance between the points. The name is
// printed with a failure, which tells table rows apart.
void expectNear(Point actual, Point expected, const char* name, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol) << name;
  EXPECT_NEAR(actual.y, expected.y, tol) << name;
}

// A bond a1-a2 along x (midpoint (20, 0)) and an oxygen a3 to the right.
DocumentPtr bondAndOxygen(std::vector<DocObject> objects) {
  // The bond's midpoint and the oxygen lie 100 units apart on one horizontal line, so offsets
  // across the chord are plain y offsets until an atom moves.
  return documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 120, 0, "O")},
                    {bondOf("b1", "a1", "a2")}, objects);
}

TEST(Attachments, TargetsAndPoints) {
  DocumentPtr doc = bondAndOxygen({});
  EXPECT_EQ(toAttachTarget({AttachPointKind::Atom, "a3", {120, 0}, {}}), atomTarget("a3"));
  EXPECT_EQ(toAttachTarget({AttachPointKind::Bond, "b1", {20, 0}, {}}), bondTarget("b1"));
  // A free point names no object, so there is nothing an arrow could follow and no target results.
  EXPECT_FALSE(toAttachTarget({AttachPointKind::Free, "", {1, 2}, {}}));

  struct Case {
    const char* name;
    AttachTarget target;
    std::optional<AttachPoint> point;
  } cases[] = {
      {"atom with its boxes", atomTarget("a3"),
       AttachPoint{AttachPointKind::Atom, "a3", {120, 0}, {Rect{112, -10, 16, 20}}}},
      {"bond midpoint", bondTarget("b1"), AttachPoint{AttachPointKind::Bond, "b1", {20, 0}, {}}},
      {"missing atom", atomTarget("a9"), std::nullopt},
      {"missing bond", bondTarget("b9"), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolveAttachment(*doc, c.target, fixedBoxes), c.point) << c.name;
  // Leaving out the box function still resolves the oxygen, which would otherwise carry one box.
  EXPECT_TRUE(resolveAttachment(*doc, atomTarget("a3"))->boxes.empty()) << "no box function";
  // With a2 gone the midpoint of b1 cannot be worked out, so the answer is empty instead of a
  // point based on a1 alone.
  DocumentPtr halfBond = editDocument(doc, [](DocumentDraft& d) { d.removeAtom("a2"); });
  EXPECT_FALSE(resolveAttachment(*halfBond, bondTarget("b1"))) << "a bond atom is missing";

  EXPECT_EQ(attachmentAtoms(*doc, atomTarget("a3")), (std::vector<std::string>{"a3"}));
  EXPECT_EQ(attachmentAtoms(*doc, bondTarget("b1")), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_TRUE(attachmentAtoms(*doc, bondTarget("b9")).empty());
}

// The exit is the distance along the direction to the first edge reached. On the diagonal, the
// right edge is 10 / 0.707 = 14.1 away and the bottom 5 / 0.707 = 7.07, so the smaller one counts.
// Starting outside, having no direction or having an infinite one gives 0, so no infinity or NaN
// reaches the routing.
TEST(Attachments, RayExitFromBox) {
  Rect box{-10, -5, 20, 10};
  double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Point p, d;
    double exit;
  } cases[] = {
      {"right from the centre", {0, 0}, {1, 0}, 10},
      {"up from the centre", {0, 0}, {0, -1}, 5},
      {"diagonal leaves through the bottom",
       {0, 0},
       {std::sqrt(0.5), std::sqrt(0.5)},
       5 / std::sqrt(0.5)},
      {"from the left edge inward", {-10, 0}, {1, 0}, 20},
      {"on the edge outward", {10, 0}, {1, 0}, 0},
      {"outside", {20, 0}, {-1, 0}, 0},
      {"no direction", {0, 0}, {0, 0}, 0},
      {"infinite box edge", {0, 0}, {inf, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(rayExitFromBox(c.p, c.d, box), c.exit, 1e-12) << c.name;
}

TEST(Attachments, FreeDirection) {
  // Bonds to the right (0) and to the left (180 degrees).
  DocumentPtr line = documentOf({atomAt("c", 0, 0), atomAt("r", 40, 0), atomAt("l", -40, 0)},
                                {bondOf("b1", "c", "r"), bondOf("b2", "c", "l")});
  // A direction needs 32 degrees of clearance and is searched for in steps of 10, plus before
  // minus. From -170, both -160 and -150 are still within 30 degrees of the bond at 180, and the
  // minus steps come no closer to clear, so -140 is the first that fits.
  struct Case {
    const char* name;
    const char* atom;
    double preferred, result;
  } cases[] = {
      {"20, 30 and 10 are too near the bond at 0", "c", 20 * kDeg, 40 * kDeg},
      {"already clear", "c", 90 * kDeg, 90 * kDeg},
      {"-170 turns toward the open side", "c", -170 * kDeg, -140 * kDeg},
      {"on a bond: +40 is tried before -40", "c", 0, 40 * kDeg},
      {"atom without bonds", "nope", 5 * kDeg, 5 * kDeg},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(freeDirection(*line, c.atom, c.preferred), c.result, 1e-12) << c.name;

  // Six bonds 60 degrees apart leave no direction 32 degrees clear: the
  // first of the equal gaps, in sorted order, is taken.
  std::vector<Atom> atoms{atomAt("c", 0, 0)};
  std::vector<Bond> bonds;
  for (int i = 0; i < 6; ++i) {
    Point p = fromAngle(i * 60 * kDeg, 40);
    atoms.push_back(atomAt("n" + std::to_string(i), p.x, p.y));
    bonds.push_back(bondOf("b" + std::to_string(i), "c", "n" + std::to_string(i)));
  }
  // The middle of a 60 degree gap is just 30 degrees from its neighbours, so the search fails. The
  // sorted bond angles begin -120, -60, and the middle of that first gap is -90, whatever
  // direction was preferred.
  EXPECT_NEAR(freeDirection(*documentOf(atoms, bonds), "c", 10 * kDeg), -90 * kDeg, 1e-9);
}

TEST(Attachments, BendSideAvoidsAtoms) {
  // Side 1 is the direction (-dy, dx) of the chord from p to q. For a chord to the right that is
  // (0, 1), downward, so the upward default is -1; for a chord to the left it is upward and the
  // default becomes 1. In the last row the atom 10 above outweighs the one 60 below, which turns
  // the default -1 into 1.
  struct Case {
    const char* name;
    std::vector<Atom> atoms;
    Point p, q;
    int side;
  } cases[] = {
      {"balanced, left to right: upward", {}, {0, 0}, {80, 0}, -1},
      {"balanced, right to left: upward", {}, {80, 0}, {0, 0}, 1},
      {"balanced, downward: to the left", {}, {0, 0}, {0, 80}, 1},
      {"balanced, upward: to the right", {}, {0, 80}, {0, 0}, 1},
      {"an atom below pushes it up", {atomAt("x", 40, 20)}, {0, 0}, {80, 0}, -1},
      {"an atom above pushes it down", {atomAt("x", 40, -20)}, {0, 0}, {80, 0}, 1},
      {"atoms on the chord weigh nothing",
       {atomAt("x", 40, 3), atomAt("y", 0, 0)},
       {0, 0},
       {80, 0},
       -1},
      {"atoms out of reach weigh nothing", {atomAt("x", 40, -200)}, {0, 0}, {80, 0}, -1},
      {"the nearer atom weighs more",
       {atomAt("x", 40, -10), atomAt("y", 40, 60)},
       {0, 0},
       {80, 0},
       1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(arrowBendSide(*documentOf(c.atoms, {}), c.p, c.q), c.side) << c.name;
}

TEST(Attachments, NewArrowBetweenTwoAtomsOneBondApart) {
  DocumentPtr doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", kL, 0)}, {});
  AttachPoint from{AttachPointKind::Atom, "a1", {0, 0}, {}};
  AttachPoint to{AttachPointKind::Atom, "a2", {kL, 0}, {}};
  std::optional<CurvedArrowRoute> arrow = curvedArrowBetween(*doc, from, to);
  ASSERT_TRUE(arrow);
  // The angle is measured from the chord: 50 + 50 * 0.857 = 92.86 degrees, so at this short
  // distance both ends leave slightly backward.
  double leave = (50 + 50 * (1.5 / 1.75)) * kDeg;  // about 92.86 degrees
  Point tailOut = subPoints(arrow->from, from.at);
  Point headOut = subPoints(arrow->to, to.at);
  EXPECT_NEAR(angleDistance(angleOf(tailOut), 0), leave, 1e-9);
  // The head's angle is taken from the direction back to the tail, hence pi; both ends then share
  // one value by symmetry.
  EXPECT_NEAR(angleDistance(angleOf(headOut), std::numbers::pi), leave, 1e-9);
  EXPECT_NEAR(vectorLength(tailOut), 0.22 * kL, 1e-9);
  EXPECT_LT(arrow->from.y, 0) << "balanced: bows upward";
  EXPECT_LT(arrow->bend, -0.26 + 1e-12);
  EXPECT_GT(arrow->bend, -0.8);

  // The last argument mirrors the arrow across its chord, so the bend changes sign but not size.
  std::optional<CurvedArrowRoute> flipped = curvedArrowBetween(*doc, from, to, true);
  ASSERT_TRUE(flipped);
  EXPECT_GT(flipped->from.y, 0);
  EXPECT_NEAR(flipped->bend, -arrow->bend, 1e-12);

  // Far apart, the bend is smaller but never below 0.26; close, at most 0.8.
  DocumentPtr far = documentOf({atomAt("a1", 0, 0), atomAt("a2", 10 * kL, 0)}, {});
  // At ten bond lengths the bend has reached its lower limit in size. It is negative because the
  // arrow still bows upward.
  EXPECT_NEAR(curvedArrowBetween(*far, from, {AttachPointKind::Atom, "a2", {10 * kL, 0}, {}})->bend,
              -0.26, 1e-12);
}

TEST(Attachments, RoutingAroundLabelsAndBonds) {
  DocumentPtr doc = bondAndOxygen({});
  AttachPoint bond = *resolveAttachment(*doc, bondTarget("b1"), fixedBoxes);
  AttachPoint oxygen = *resolveAttachment(*doc, atomTarget("a3"), fixedBoxes);
  std::optional<ArrowEnds> ends = routeCurvedArrow(*doc, bond, oxygen, 0.3);
  // The route is optional, so this stops the test before an empty one is dereferenced.
  ASSERT_TRUE(ends);
  // Chord along +x; a positive bend bows toward (0, 1).
  expectNear(ends->from, {20, 0.09 * kL}, "tail beside the bond on the bow side");
  Point out = subPoints(ends->to, oxygen.at);
  EXPECT_GT(out.y, 0);
  // The needed distance depends on the direction in which the head leaves, so it is computed from
  // the routed head itself: the way out of the box plus 4 units.
  double exit = rayExitFromBox(oxygen.at, normalize(out), oxygen.boxes[0]);
  EXPECT_NEAR(vectorLength(out), exit + 0.1 * kL, 1e-9) << "clear of the label box";

  // The chord now runs left, where a negative bend means downward, so the head lands below the
  // bond as the tail did. It stands 6.4 units off instead of 3.6.
  std::optional<ArrowEnds> reversed = routeCurvedArrow(*doc, oxygen, bond, -1);
  ASSERT_TRUE(reversed);
  expectNear(reversed->to, {20, 0.16 * kL}, "head beside the bond, further out");

  // Ends that would meet fall back to the targets' own points.
  AttachPoint near1{AttachPointKind::Free, "", {0, 0}, {}};
  // Three units leave no room for offsets at both ends, yet the points differ, so a route still
  // exists. Two identical points give no chord and therefore no route.
  AttachPoint near2{AttachPointKind::Free, "", {3, 0}, {}};
  EXPECT_EQ(routeCurvedArrow(*doc, near1, near2, 1), (ArrowEnds{{0, 0}, {3, 0}}));
  EXPECT_FALSE(routeCurvedArrow(*doc, near1, near1, 1)) << "one point";
  EXPECT_FALSE(curvedArrowBetween(*doc, oxygen, oxygen)) << "two targets at the same point";
}

TEST(Attachments, SyncFollowsMovedAtoms) {
  DocumentPtr doc = synced(
      bondAndOxygen({curvedArrow("o1", {0, 0}, {0, 0}, bondTarget("b1"), atomTarget("a3"))}));
  const ArrowObject& before = arrowIn(doc, "o1");
  expectNear(tailOf(before), {20, 0.09 * kL}, "routed tail");

  DocumentPtr moved = synced(moveAtom(doc, "a3", 120, 80));
  const ArrowObject& after = arrowIn(moved, "o1");
  // The chord (100, 80) has the unit vector (0.78, 0.62), and its perpendicular is (-0.62, 0.78).
  // Scaled by 3.6 this puts the tail near (17.75, 2.81), although the bond itself has not moved.
  Point chord = normalize(subPoints({120, 80}, {20, 0}));
  expectNear(tailOf(after), addPoints({20, 0}, scalePoint(perpendicular(chord), 0.09 * kL)),
             "tail beside the unmoved bond, on the bow side of the new chord");
  // From the centre of the label box the edge is 8 to 12.8 units away, and the gap adds 4, so the
  // head falls well inside these bounds.
  double headReach = distance(headOf(after), {120, 80});
  EXPECT_GT(headReach, 0.22 * kL - 1e-9);
  EXPECT_LT(headReach, 0.22 * kL + 20) << "beside the moved atom";
  EXPECT_EQ(after.bend, 0.3) << "the bend is never changed";
  EXPECT_EQ(after.from, bondTarget("b1"));
  EXPECT_EQ(after.to, atomTarget("a3"));
}

TEST(Attachments, SyncDropsWhatIsGone) {
  DocumentPtr doc = synced(bondAndOxygen(
      {curvedArrow("o1", {0, 0}, {0, 0}, atomTarget("a1"), atomTarget("a3")),
       curvedArrow("o2", {1, 2}, {3, 4}, atomTarget("a1"), bondTarget("b1"), ArrowKind::Forward)}));
  const ArrowObject& straight = arrowIn(doc, "o2");
  EXPECT_FALSE(straight.from) << "a straight arrow loses its attachments";
  EXPECT_FALSE(straight.to);
  expectNear(tailOf(straight), {1, 2}, "points kept");
  expectNear(headOf(straight), {3, 4}, "points kept");

  // Both points are copied here, before the edit, because the expected result is stated against
  // the old positions.
  Point tail = tailOf(arrowIn(doc, "o1"));
  Point head = headOf(arrowIn(doc, "o1"));
  // The bond goes together with its atom so that it is not left naming a missing one.
  DocumentPtr deleted = synced(editDocument(doc, [](DocumentDraft& d) {
    d.removeAtom("a1");
    d.removeBond("b1");
  }));
  const ArrowObject& arrow = arrowIn(deleted, "o1");
  EXPECT_FALSE(arrow.from);
  expectNear(tailOf(arrow), tail, "the tail stays where it was");
  EXPECT_EQ(arrow.to, atomTarget("a3"));
  EXPECT_NE(headOf(arrow), head) << "the head is routed for the new chord";
  // The lost tail acts as a free point at its last routed position, not at the old atom's centre.
  // Routing from there by hand must give exactly the head that the sync stored.
  AttachPoint free{AttachPointKind::Free, "", tail, {}};
  AttachPoint oxygen = *resolveAttachment(*deleted, atomTarget("a3"), fixedBoxes);
  EXPECT_EQ(headOf(arrow), routeCurvedArrow(*deleted, free, oxygen, 0.3)->to);
}

// Two attachment targets on one point (an atom merged into the other, or two
// atoms read on top of each other) cannot be routed: the arrow keeps its
// points and loses its attachments.
TEST(Attachments, SyncFreesArrowsWhoseTargetsCoincide) {
  // In the last row a single attachment is enough: the atom sits at (30, 0), where the free tail
  // already is.
  struct Case {
    const char* name;
    std::vector<Atom> atoms;
    std::optional<AttachTarget> from, to;
  } cases[] = {
      {"both ends on one atom", {atomAt("a1", 0, 0)}, atomTarget("a1"), atomTarget("a1")},
      {"two atoms on one point",
       {atomAt("a1", 5, 5), atomAt("a2", 5, 5)},
       atomTarget("a1"),
       atomTarget("a2")},
      {"an attached end on the free end's point",
       {atomAt("a1", 30, 0)},
       std::nullopt,
       atomTarget("a1")},
  };
  for (const auto& c : cases) {
    // The stored points differ from the targets in the first two rows, so an arrow that jumped to
    // its target before being freed would be caught.
    DocumentPtr doc = documentOf(c.atoms, {}, {curvedArrow("o1", {30, 0}, {60, 0}, c.from, c.to)});
    DocumentPtr after = synced(doc);
    const ArrowObject& arrow = arrowIn(after, "o1");
    EXPECT_FALSE(arrow.from) << c.name;
    EXPECT_FALSE(arrow.to) << c.name;
    expectNear(tailOf(arrow), {30, 0}, c.name);
    expectNear(headOf(arrow), {60, 0}, c.name);
  }
}

TEST(Attachments, SyncMovesOrbitalsAndTicks) {
  OrbitalObject orbital;
  orbital.x = 40;
  orbital.y = 0;
  orbital.size = 20;
  orbital.at = "a2";
  DocumentPtr base = bondAndOxygen({DocObject{"o1", orbital}});
  AddedRepeat repeat = addRepeat(base, *repeatEndOnBond(*base, "b1"), freeRepeatEnd({100, 50}, 0),
                                 BracketStyle::Round);
  DocumentPtr doc = synced(repeat.doc);
  // Both objects already sit where their targets put them, so the sync has to hand back the
  // document it was given.
  EXPECT_EQ(doc, repeat.doc) << "a tick on an unmoved bond and an orbital on its atom stay";

  DocumentPtr moved = synced(moveAtom(doc, "a2", 45, 0));
  const OrbitalObject& follows = *moved->objects.find("o1")->as<OrbitalObject>();
  EXPECT_EQ(follows.x, 45);
  EXPECT_EQ(follows.at, "a2");
  const RepeatObject& tick = *moved->objects.find(repeat.id)->as<RepeatObject>();
  // The bond now runs from 0 to 45, so its middle is at 22.5. The other end of the repeat is free
  // and must stay equal.
  EXPECT_NEAR(tick.ends[0].x, 22.5, 1e-12);
  EXPECT_EQ(moved->objects.find(repeat.id)->as<RepeatObject>()->ends[1],
            doc->objects.find(repeat.id)->as<RepeatObject>()->ends[1]);

  DocumentPtr deleted = synced(editDocument(moved, [](DocumentDraft& d) {
    d.removeAtom("a2");
    d.removeBond("b1");
  }));
  const OrbitalObject& left = *deleted->objects.find("o1")->as<OrbitalObject>();
  EXPECT_EQ(left.x, 45) << "stays where it was";
  EXPECT_FALSE(left.at);
  // The tick loses its bond but the repeat object itself survives, just as the orbital does.
  EXPECT_FALSE(deleted->objects.find(repeat.id)->as<RepeatObject>()->ends[0].bond);
}

TEST(Attachments, NothingAttachedAnswersTheSameDocument) {
  DocumentPtr doc =
      bondAndOxygen({curvedArrow("o1", {0, 0}, {50, 0}, std::nullopt, std::nullopt),
                     DocObject{"o2", TextObject{0, 0, "x", 12}}, DocObject{"o3", OrbitalObject{}}});
  EXPECT_EQ(syncAttachments(doc, fixedBoxes), doc);
  // With no attachments to resolve, a null box function is accepted too.
  EXPECT_EQ(syncAttachments(doc, nullptr), doc);
}

}  // namespace
}  // namespace quorix::model
