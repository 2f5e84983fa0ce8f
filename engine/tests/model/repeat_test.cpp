/*
 * Checks how the two ends of a repeat are placed on bonds, aimed at each other and kept current,
 * and which atoms and count the repeat then stands for. The input is a small hand-laid document,
 * with bonds mostly along +x, so expected positions and angles can be worked out by hand. An end
 * is either anchored, with its place derived from a bond, or free, with its own position and
 * angle. Edits return another document and leave the earlier one usable, which lets one base serve
 * several variants in a test.
 */
#include "model/repeat.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "model/fixtures.h"

namespace quorix::model {
namespace {

using testing::atomAt;
using testing::bondOf;
using testing::documentOf;
using Ids = std::vector<std::string>;

constexpr double kPi = std::numbers::pi;

// Fills only the anchor fields, so the position and angle have to come from the document. Tests
// that need a stored position assign x and y afterwards.
RepeatEnd anchoredEnd(std::string bond, std::optional<double> t, std::optional<bool> forward,
                      std::optional<double> turn = std::nullopt) {
  RepeatEnd end;
  end.bond = std::move(bond);
  end.t = t;
  end.forward = forward;
  end.turn = turn;
  return end;
}

// An end on the bond at fraction t, placed there and facing from a to b.
RepeatEnd placed(const DocumentPtr& doc, const char* bond, double t = 0.5) {
  // Dereferences the result unchecked, so the bond must exist and have a length.
  return *repeatEndOnBond(*doc, bond, std::nullopt, t);
}

// C1-C2-C3-C4 along +x, 40 apart, and a separate C5-C6.
DocumentPtr chain() {
  // Bond midpoints fall at x 20, 60 and 100 on the chain. C5-C6 shares no atom with it, which
  // gives the tests a second molecule.
  return documentOf({atomAt("c1", 0, 0), atomAt("c2", 40, 0), atomAt("c3", 80, 0),
                     atomAt("c4", 120, 0), atomAt("c5", 0, 100), atomAt("c6", 40, 100)},
                    {bondOf("b12", "c1", "c2"), bondOf("b23", "c2", "c3"),
                     bondOf("b34", "c3", "c4"), bondOf("b56", "c5", "c6")});
}

TEST(Repeat, ResolveEndOnItsBond) {
  DocumentPtr doc = documentOf({atomAt("a", 0, 0), atomAt("b", 40, 0)}, {bondOf("ab", "a", "b")});
  struct Case {
    const char* name;
    RepeatEnd end;
    // Empty when the end must not resolve. Otherwise the angle is the bond direction, plus pi when
    // facing back, plus the turn, wrapped: pi + pi/2 = 3pi/2 comes out as -pi/2. The fraction is
    // held to 0.15..0.85, so t 0.05 on this bond of length 40 gives x 6, not 2.
    std::optional<RepeatEndPlace> place;
  } cases[] = {
      {"middle, forward", anchoredEnd("ab", 0.5, true, 0), RepeatEndPlace{20, 0, 0}},
      {"facing back toward a", anchoredEnd("ab", 0.5, false, 0), RepeatEndPlace{20, 0, kPi}},
      {"absent fields: middle, forward", anchoredEnd("ab", std::nullopt, std::nullopt),
       RepeatEndPlace{20, 0, 0}},
      {"t 0.05 resolves at 0.15", anchoredEnd("ab", 0.05, true), RepeatEndPlace{6, 0, 0}},
      {"t 0.95 resolves at 0.85", anchoredEnd("ab", 0.95, true), RepeatEndPlace{34, 0, 0}},
      {"turn adds to the bond direction", anchoredEnd("ab", 0.5, true, kPi / 2),
       RepeatEndPlace{20, 0, kPi / 2}},
      {"backward and turned wraps", anchoredEnd("ab", 0.5, false, kPi / 2),
       RepeatEndPlace{20, 0, -kPi / 2}},
      {"missing bond", anchoredEnd("zz", 0.5, true), std::nullopt},
      {"free end", freeRepeatEnd({1, 2}, 0), std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<RepeatEndPlace> place = resolveRepeatEnd(*doc, c.end);
    // Stops the test on a mismatch, because the comparisons below dereference both optionals.
    ASSERT_EQ(place.has_value(), c.place.has_value()) << c.name;
    if (!place) continue;
    EXPECT_NEAR(place->x, c.place->x, 1e-9) << c.name;
    EXPECT_NEAR(place->y, c.place->y, 1e-9) << c.name;
    EXPECT_NEAR(place->angle, c.place->angle, 1e-9) << c.name;
  }
  // Without atom b there is no line from a to b to place the end on. The edit yields a separate
  // document, so doc itself keeps both atoms.
  DocumentPtr noAtom = editDocument(doc, [](DocumentDraft& d) { d.removeAtom("b"); });
  EXPECT_FALSE(resolveRepeatEnd(*noAtom, anchoredEnd("ab", 0.5, true))) << "an atom is missing";

  // The tick is drawn across its direction, centred on the end.
  std::array<Point, 2> tick = repeatEndTick(freeRepeatEnd({20, 0}, 0), 10);
  // Length 10 puts 5 on either side of the end. At angle 0 the tick runs along y from (20, -5) to
  // (20, 5), and the order of the two points is checked too.
  EXPECT_NEAR(tick[0].y, -5, 1e-12);
  EXPECT_NEAR(tick[1].y, 5, 1e-12);
  EXPECT_NEAR(tick[0].x, 20, 1e-12);
}

TEST(Repeat, BondFractionAndAnchoring) {
  // Atoms b and c share one position, so bond bc exists but has zero length and no direction.
  DocumentPtr doc = documentOf({atomAt("a", 0, 0), atomAt("b", 40, 0), atomAt("c", 40, 0)},
                               {bondOf("ab", "a", "b"), bondOf("bc", "b", "c")});
  struct Case {
    const char* name;
    const char* bond;
    Point p;
    // The point is projected onto the bond and divided by its length: {10, 30} drops its y and
    // gives 10 / 40 = 0.25. {400, 0} would give 10 and is clamped to 0.85. With no usable bond the
    // answer is the middle, 0.5.
    double t;
  } cases[] = {
      {"projection", "ab", {10, 30}, 0.25},        {"clamped low", "ab", {-50, 0}, 0.15},
      {"clamped high", "ab", {400, 0}, 0.85},      {"missing bond", "zz", {10, 0}, 0.5},
      {"bond without length", "bc", {10, 0}, 0.5},
  };
  for (const auto& c : cases) EXPECT_NEAR(bondFraction(*doc, c.bond, c.p), c.t, 1e-12) << c.name;

  // The partner point at x 100 lies beyond b, so the end faces forward. The stored t and the
  // position differ on purpose: t stays 0.05 while x is 0.15 * 40 = 6.
  std::optional<RepeatEnd> toward = repeatEndOnBond(*doc, "ab", Point{100, 0}, 0.05);
  ASSERT_TRUE(toward);
  EXPECT_EQ(toward->t, 0.05) << "t is stored as given";
  EXPECT_EQ(toward->forward, true);
  EXPECT_EQ(toward->turn, 0.0);
  EXPECT_EQ(toward->bond, "ab");
  EXPECT_NEAR(toward->x, 6, 1e-12) << "placed at the clamped fraction";
  EXPECT_NEAR(toward->angle, 0, 1e-12);

  // The partner lies behind a and slightly off the axis. The angle is still exactly pi, since the
  // partner only picks one of the two bond directions.
  std::optional<RepeatEnd> back = repeatEndOnBond(*doc, "ab", Point{-100, 5});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->forward, false);
  EXPECT_NEAR(back->angle, kPi, 1e-12);
  EXPECT_EQ(repeatEndOnBond(*doc, "ab")->forward, true) << "no partner: faces from a to b";
  EXPECT_FALSE(repeatEndOnBond(*doc, "bc")) << "no length";
  EXPECT_FALSE(repeatEndOnBond(*doc, "zz"));

  // Detaching keeps the position and angle and drops the anchor fields, so the result equals a
  // free end built from those values.
  RepeatEnd free = detachRepeatEnd(*back);
  EXPECT_EQ(free, freeRepeatEnd({back->x, back->y}, back->angle));
  EXPECT_FALSE(free.bond);
  EXPECT_NEAR(freeRepeatEnd({0, 0}, 3 * kPi).angle, kPi, 1e-12) << "free ends wrap the angle";
}

TEST(Repeat, EndsFaceEachOther) {
  DocumentPtr doc = chain();
  // The starting angle 1 points at neither partner, so the 0 and pi expected below can only come
  // from the adjustment.
  RepeatEnd left = freeRepeatEnd({0, 50}, 1);
  RepeatEnd right = freeRepeatEnd({100, 50}, 1);
  std::array<RepeatEnd, 2> free = repeatEndsFor(*doc, left, right);
  EXPECT_NEAR(free[0].angle, 0, 1e-12);
  EXPECT_NEAR(free[1].angle, kPi, 1e-12);

  // Two ends at one point have no direction between them, so the angle stays at 1.
  std::array<RepeatEnd, 2> same = repeatEndsFor(*doc, left, left);
  EXPECT_EQ(same[0], left) << "a free end on its partner is kept";

  // Anchored ends face their partner as given, not as adjusted.
  RepeatEnd first = anchoredEnd("b12", 0.5, false, 0.1);
  // The positions are set by hand to match the anchors: 0.5 along b12 is x 20, and 0.4 along b34
  // is 80 + 0.4 * 40 = 96.
  first.x = 20;
  RepeatEnd second = anchoredEnd("b34", 0.4, true);
  second.x = 96;
  std::array<RepeatEnd, 2> anchored = repeatEndsFor(*doc, first, second);
  // Both facings start out wrong and are flipped, while the turn of 0.1 is carried over unchanged.
  EXPECT_EQ(anchored[0].forward, true);
  EXPECT_EQ(anchored[0].turn, 0.1);
  EXPECT_EQ(anchored[1].forward, false);
  EXPECT_NEAR(anchored[1].x, 96, 1e-12);

  // The stored position and angle are all that is left once the bond cannot be found. The end
  // keeps angle 0.5 and is not turned toward its partner at (100, 50).
  RepeatEnd gone = anchoredEnd("zz", 0.5, true);
  gone.x = 7;
  gone.y = 8;
  gone.angle = 0.5;
  std::array<RepeatEnd, 2> detached = repeatEndsFor(*doc, gone, right);
  EXPECT_EQ(detached[0], freeRepeatEnd({7, 8}, 0.5)) << "a missing bond detaches the end";

  AddedRepeat added = addRepeat(doc, placed(doc, "b12"), placed(doc, "b34"), BracketStyle::Square);
  // The counter ends up past the number used in the new id.
  EXPECT_EQ(added.id, "o1");
  EXPECT_EQ(added.doc->seq, 2);
  const RepeatObject* repeat = added.doc->objects.find("o1")->as<RepeatObject>();
  ASSERT_TRUE(repeat);
  // No size was passed, so addRepeat chose this one. The call at the end of the test passes 12 and
  // gets 12 back.
  EXPECT_EQ(repeat->size, 56);
  EXPECT_EQ(repeat->style, BracketStyle::Square);
  // Both ends were placed facing from a to b, so the second one shows that adding a repeat also
  // turns the ends toward each other.
  EXPECT_EQ(repeat->ends[0].forward, true);
  EXPECT_EQ(repeat->ends[1].forward, false);
  EXPECT_EQ(addRepeat(doc, left, right, BracketStyle::Round, 12.0)
                .doc->objects.find("o1")
                ->as<RepeatObject>()
                ->size,
            12);
}

TEST(Repeat, RefreshFollowsTheBond) {
  DocumentPtr doc = chain();
  AddedRepeat added =
      addRepeat(doc, placed(doc, "b12"), freeRepeatEnd({100, 50}, 0), BracketStyle::Round);
  // Refers into added.doc, which stays alive for the whole test. The later checks pair these older
  // ends with newer documents.
  const RepeatObject& repeat = *added.doc->objects.find(added.id)->as<RepeatObject>();
  // An empty result means no end needs a change, so a caller can skip the edit.
  EXPECT_FALSE(refreshRepeatEnds(*added.doc, repeat)) << "current ends";

  // Bond b12 now runs from (0, 0) to (40, 40), which puts its middle at (20, 20) and its direction
  // at pi/4.
  DocumentPtr moved = testing::moveAtom(added.doc, "c2", 40, 40);
  auto refreshed = refreshRepeatEnds(*moved, repeat);
  ASSERT_TRUE(refreshed);
  EXPECT_NEAR((*refreshed)[0].x, 20, 1e-12);
  EXPECT_NEAR((*refreshed)[0].y, 20, 1e-12);
  EXPECT_NEAR((*refreshed)[0].angle, kPi / 4, 1e-12);
  EXPECT_EQ((*refreshed)[0].bond, "b12") << "keeps its anchor";
  EXPECT_EQ((*refreshed)[1], repeat.ends[1]) << "free ends are kept";

  // With its anchor gone, the first end becomes free at the place it last held, (20, 0), facing
  // along +x.
  DocumentPtr deleted = editDocument(added.doc, [](DocumentDraft& d) { d.removeBond("b12"); });
  auto orphaned = refreshRepeatEnds(*deleted, repeat);
  ASSERT_TRUE(orphaned);
  EXPECT_EQ((*orphaned)[0], freeRepeatEnd({20, 0}, 0)) << "stays where it was, free";

  // Within the tolerance nothing changes.
  DocumentPtr nudged = testing::moveAtom(added.doc, "c2", 40 + 1e-7, 0);
  // Moving C2 by 1e-7 shifts the middle of the bond by 5e-8. That is within the default tolerance
  // but more than the 1e-9 passed next.
  EXPECT_FALSE(refreshRepeatEnds(*nudged, repeat));
  EXPECT_TRUE(refreshRepeatEnds(*nudged, repeat, 1e-9));
}

TEST(Repeat, TurnAndSetEnds) {
  DocumentPtr doc = chain();
  AddedRepeat added =
      addRepeat(doc, placed(doc, "b12"), freeRepeatEnd({100, 50}, 0), BracketStyle::Round);
  // The angle passed is absolute. Bond b12 points along 0, so the stored turn and the resulting
  // angle are both pi/3 here.
  DocumentPtr turned = turnRepeatEnd(added.doc, added.id, 0, kPi / 3, 30);
  const RepeatObject* r = turned->objects.find(added.id)->as<RepeatObject>();
  EXPECT_NEAR(*r->ends[0].turn, kPi / 3, 1e-12) << "turn is the difference from the bond";
  EXPECT_NEAR(r->ends[0].angle, kPi / 3, 1e-12);
  EXPECT_EQ(r->size, 30);
  // The sync of a turned end finds nothing to do.
  EXPECT_FALSE(refreshRepeatEnds(*turned, *r));

  // A free end has no bond to measure a turn from, so only its angle changes. 4 radians is above
  // pi and wraps to about -2.28.
  DocumentPtr freeTurned = turnRepeatEnd(added.doc, added.id, 1, 4, 20);
  const RepeatObject* f = freeTurned->objects.find(added.id)->as<RepeatObject>();
  EXPECT_NEAR(f->ends[1].angle, 4 - 2 * kPi, 1e-12);
  EXPECT_FALSE(f->ends[1].turn);

  // An unknown id, or an end index other than 0 and 1, gives back the document that was passed in.
  EXPECT_EQ(turnRepeatEnd(added.doc, "nope", 0, 1, 1), added.doc);
  EXPECT_EQ(turnRepeatEnd(added.doc, added.id, 2, 1, 1), added.doc);

  RepeatEnd replacement = freeRepeatEnd({5, 5}, 1);
  // The replacement is stored as given: neither it nor the other end is turned to face its
  // partner.
  DocumentPtr set = setRepeatEnd(added.doc, added.id, 0, replacement);
  EXPECT_EQ(set->objects.find(added.id)->as<RepeatObject>()->ends[0], replacement);
  EXPECT_EQ(set->objects.find(added.id)->as<RepeatObject>()->ends[1],
            added.doc->objects.find(added.id)->as<RepeatObject>()->ends[1]);
}

TEST(Repeat, ParseCount) {
  struct Case {
    const char* name;
    std::optional<std::string_view> text;
    // A number carries its value and no text, a symbol carries its text and value 0. Only one to
    // six digits make a number, so 999999 is the largest and 1234567 stays text. Blank text,
    // including a no-break space, and all zeros give no count.
    std::optional<RepeatCount> count;
  } cases[] = {
      {"symbol trimmed", " n ", RepeatCount{RepeatCountKind::Symbol, 0, "n"}},
      {"number", "12", RepeatCount{RepeatCountKind::Number, 12, ""}},
      {"zero is nothing", "0", std::nullopt},
      {"zeros are nothing", "000", std::nullopt},
      {"leading zero", "007", RepeatCount{RepeatCountKind::Number, 7, ""}},
      {"six digits", "999999", RepeatCount{RepeatCountKind::Number, 999999, ""}},
      {"seven digits is a symbol", "1234567", RepeatCount{RepeatCountKind::Symbol, 0, "1234567"}},
      {"signed is a symbol", "-2", RepeatCount{RepeatCountKind::Symbol, 0, "-2"}},
      {"range is a symbol", "2-4", RepeatCount{RepeatCountKind::Symbol, 0, "2-4"}},
      {"empty", "", std::nullopt},
      {"blank", " \u00a0", std::nullopt},
      {"absent", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseRepeatCount(c.text), c.count) << c.name;
}

TEST(Repeat, UnitAtoms) {
  DocumentPtr doc = chain();
  auto unit = [&](RepeatEnd e1, RepeatEnd e2) {
    RepeatObject repeat;
    // Turns the ends toward each other first, as addRepeat does, so the cases need not set the
    // facing themselves.
    repeat.ends = repeatEndsFor(*doc, e1, e2);
    return repeatUnitAtoms(*doc, repeat);
  };
  struct Case {
    const char* name;
    RepeatEnd e1, e2;
    // Empty when the ends do not enclose a unit: both on one bond, on separate molecules, or one
    // without a bond.
    std::optional<Ids> atoms;
  } cases[] = {
      {"ticks on C1-C2 and C3-C4 facing inward", placed(doc, "b12"), placed(doc, "b34"),
       Ids{"c2", "c3"}},
      {"same bond twice", placed(doc, "b12", 0.3), placed(doc, "b12", 0.7), std::nullopt},
      {"two molecules", placed(doc, "b12"), placed(doc, "b56"), std::nullopt},
      {"a free tick", placed(doc, "b12"), freeRepeatEnd({100, 0}, 0), std::nullopt},
      {"missing bond", placed(doc, "b12"), anchoredEnd("zz", 0.5, true), std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<IdSet> atoms = unit(c.e1, c.e2);
    ASSERT_EQ(atoms.has_value(), c.atoms.has_value()) << c.name;
    if (atoms) EXPECT_EQ(atoms->ids(), *c.atoms) << c.name;
  }
  // Ticks facing outward flood past the other tick's outer atom.
  RepeatObject outward;
  // Built by hand because repeatEndsFor would turn the ends inward. The end at x 20 faces -x and
  // the one at x 100 faces +x.
  outward.ends = {freeRepeatEnd({20, 0}, kPi), freeRepeatEnd({100, 0}, 0)};
  outward.ends[0].bond = "b12";
  outward.ends[1].bond = "b34";
  EXPECT_FALSE(repeatUnitAtoms(*doc, outward));
}

TEST(Repeat, UnitsOfADocument) {
  // The rectangle covers x 30 to 90 and y -10 to 10, so it holds C2 at 40 and C3 at 80 but neither
  // end of the chain.
  BracketObject counted{BracketStyle::Square, 30, -10, 60, 20, std::string("3"), std::nullopt};
  // Same rectangle, with the text in the last field instead, which does not count as a repeat
  // count.
  BracketObject uncounted{BracketStyle::Square, 30, -10, 60, 20, std::nullopt, std::string("3")};
  // Has a count but lies far from every atom, so it gives no unit.
  BracketObject empty{BracketStyle::Round, 500, 500, 10, 10, std::string("n"), std::nullopt};
  DocumentPtr base = chain();
  RepeatObject repeat;
  repeat.ends = repeatEndsFor(*base, placed(base, "b12"), placed(base, "b34"));
  repeat.sub = "n";
  RepeatObject uncountedRepeat = repeat;
  uncountedRepeat.sub.reset();
  DocumentPtr doc = editDocument(base, [&](DocumentDraft& d) {
    // Of these six objects only o1 and o4 have both a count and enclosed atoms. A text object
    // reading n is not a count.
    d.putObject(DocObject{"o1", counted});
    d.putObject(DocObject{"o2", uncounted});
    d.putObject(DocObject{"o3", empty});
    d.putObject(DocObject{"o4", repeat});
    d.putObject(DocObject{"o5", uncountedRepeat});
    d.putObject(DocObject{"o6", TextObject{0, 0, "n", 12}});
  });
  const std::vector<RepeatUnit>& units = repeatUnits(*doc);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].id, "o1");
  EXPECT_EQ(units[0].atoms.ids(), (Ids{"c2", "c3"}));
  EXPECT_EQ(units[0].count, (RepeatCount{RepeatCountKind::Number, 3, ""}));
  EXPECT_EQ(units[1].id, "o4");
  EXPECT_EQ(units[1].count, (RepeatCount{RepeatCountKind::Symbol, 0, "n"}));
  // Compares addresses, not contents: a second call must return the same vector instead of
  // building an equal one.
  EXPECT_EQ(&repeatUnits(*doc), &units) << "kept with the document value";
  EXPECT_TRUE(repeatUnits(*base).empty());

  // Bracket edges count as inside.
  EXPECT_EQ(atomsInRect(*doc, {40, 0, 40, 0}).ids(), (Ids{"c2", "c3"}));
}

}  // namespace
}  // namespace quorix::model
