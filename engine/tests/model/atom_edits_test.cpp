/*
 * Checks the edits on atoms and selections: setting an atom's chemistry, deleting, moving,
 * transforming, merging and finding a centre. An edit answers a new document and leaves its input
 * alone, so pointer equality shows that nothing changed and one drawing can feed several calls.
 * Much of the checking concerns what hangs on the atoms: arrows, repeat brackets and orbitals
 * follow them, or let go when they are left behind. Merging takes two steps, with findMerges
 * pairing moved atoms with resting ones and mergeAtoms applying the pairs. SelectionCarrier is
 * held to moveSelection's results, one carrier serving a series of offsets.
 */
#include "model/atom_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "model/edit_fixtures.h"

namespace quorix::model {
namespace {

using namespace fixtures;

// Three plain carbons in a row, a2 being the only one with two bonds. Every call builds a new
// document, so a test of identity must keep the result in a variable.
DocumentPtr propane() {
  return drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}},
                 {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
}

// --- Setters ----------------------------------------------------------------

TEST(AtomSetters, SetElementAndSetLabelFollowTheirFieldRules) {
  // Every optional field is filled first, so that a field an edit clears can be told from one it
  // keeps.
  DocumentPtr doc = withAtom(propane(), "a1", [](Atom& a) {
    a.charge = 1;
    a.isotope = 13;
    a.radical = 1;
    a.label = "Me";
  });
  DocumentPtr elementSet = setElement(doc, {"a1", "missing"}, "N");
  const Atom* e = elementSet->atoms.find("a1");
  EXPECT_EQ(e->el, "N");
  EXPECT_FALSE(e->label);
  // The isotope number belonged to the old element and goes with it, while the charge and the
  // radical carry over.
  EXPECT_FALSE(e->isotope);
  EXPECT_EQ(e->charge, 1);
  EXPECT_EQ(e->radical, 1);

  // Starts from the original atom again, not from the nitrogen, so "OMe" replaces "Me" and the
  // charge and radical cleared here were really set.
  DocumentPtr labelSet = setLabel(doc, {"a1"}, "OMe");
  const Atom* l = labelSet->atoms.find("a1");
  EXPECT_EQ(l->label, "OMe");
  EXPECT_EQ(l->charge, 0);
  EXPECT_FALSE(l->isotope);
  EXPECT_FALSE(l->radical);
  EXPECT_EQ(l->el, "C");  // hidden behind the label, kept
}

// The change function writes raw values, and the edit tidies them afterwards: charges become whole
// numbers from -9 to 9, and an isotope or radical of 0 means none. Halves go towards positive
// infinity, so 2.5 gives 3 but -1.5 gives -1, where std::round would give -2.
TEST(AtomSetters, UpdateAtomsNormalisesWhatTheChangeLeaves) {
  struct Case {
    const char* name;
    AtomChange change;
    int charge;
    std::optional<int> isotope;
    std::optional<int> radical;
  } cases[] = {
      {"halves round up", [](AtomFields& f) { f.charge = 2.5; }, 3, {}, {}},
      {"negative halves round up", [](AtomFields& f) { f.charge = -1.5; }, -1, {}, {}},
      {"clamped high", [](AtomFields& f) { f.charge = 12; }, 9, {}, {}},
      {"clamped low", [](AtomFields& f) { f.charge = -40; }, -9, {}, {}},
      {"not a number", [](AtomFields& f) { f.charge = NAN; }, 0, {}, {}},
      {"isotope set", [](AtomFields& f) { f.isotope = 13; }, 0, 13, {}},
      {"isotope 0 removed", [](AtomFields& f) { f.isotope = 0; }, 0, {}, {}},
      {"radical set", [](AtomFields& f) { f.radical = 2; }, 0, {}, 2},
      {"radical 0 removed", [](AtomFields& f) { f.radical = 0; }, 0, {}, {}},
  };
  for (const Case& c : cases) {
    // Starts from a fresh neutral carbon for each case, so the fields a case does not touch are
    // expected at 0 or empty.
    DocumentPtr updated = updateAtoms(propane(), {"a2"}, c.change);
    const Atom* a = updated->atoms.find("a2");
    EXPECT_EQ(a->charge, c.charge) << c.name;
    EXPECT_EQ(a->isotope, c.isotope) << c.name;
    EXPECT_EQ(a->radical, c.radical) << c.name;
  }
}

// A labelled atom carries no charge of its own, so a3 stays at 0 although it is listed; a2 stays
// because it is not.
TEST(AtomSetters, ShiftChargeLeavesLabelledAtomsAlone) {
  DocumentPtr doc = withAtom(propane(), "a3", [](Atom& a) { a.label = "R"; });
  DocumentPtr shifted = shiftCharge(doc, {"a1", "a3"}, -1);
  EXPECT_EQ(shifted->atoms.find("a1")->charge, -1);
  EXPECT_EQ(shifted->atoms.find("a3")->charge, 0);
  EXPECT_EQ(shifted->atoms.find("a2")->charge, 0);
}

// --- Deleting ---------------------------------------------------------------

TEST(DeleteSelection, BareCarbonsGoWithWhatTheyWereBondedTo) {
  // A plain carbon that loses its last bond to the deletion is deleted too, as nothing would be
  // left to draw. Taking a2 from propane removes b1 and b2, which strands a1 and a3 and empties
  // the drawing; in ethanol the stranded oxygen stays.
  DocumentPtr ethanol = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0, "O"}},
                                {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  DocumentPtr cn = drawing({{"a1", 0, 0}, {"a2", 40, 0, "N"}}, {{"b1", "a1", "a2"}});
  // The charge makes a3 more than a bare carbon, so it outlives its bond.
  DocumentPtr chargedEnd = withAtom(propane(), "a3", [](Atom& a) { a.charge = 1; });
  struct Case {
    const char* name;
    DocumentPtr doc;
    Selection selection;
    std::vector<std::string> atoms;
    std::vector<std::string> bonds;
  } cases[] = {
      {"middle of propane leaves nothing", propane(), {{"a2"}, {}, {}}, {}, {}},
      {"middle of ethanol keeps the oxygen", ethanol, {{"a2"}, {}, {}}, {"a3"}, {}},
      {"a lone C-N bond keeps the nitrogen", cn, {{}, {"b1"}, {}}, {"a2"}, {}},
      {"a charged end stays", chargedEnd, {{"a2"}, {}, {}}, {"a3"}, {}},
      {"an end atom takes only its bond", propane(), {{"a1"}, {}, {}}, {"a2", "a3"}, {"b2"}},
      {"unknown identifiers", propane(), {{"zz"}, {"bb"}, {}}, {"a1", "a2", "a3"}, {"b1", "b2"}},
  };
  for (const Case& c : cases) {
    DocumentPtr after = deleteSelection(c.doc, c.selection);
    // The lists are compared in order, so the survivors must also keep their places.
    EXPECT_EQ(atomIds(*after), c.atoms) << c.name;
    EXPECT_EQ(bondIds(*after), c.bonds) << c.name;
  }
}

TEST(DeleteSelection, NothingToDeleteAnswersTheSameDocument) {
  DocumentPtr doc = propane();
  EXPECT_EQ(deleteSelection(doc, Selection{}), doc);
  EXPECT_EQ(deleteSelection(doc, Selection{{"zz"}, {"bb"}, {"oo"}}), doc);
}

// --- Moving -----------------------------------------------------------------

DocumentPtr withAttachedArrow() {
  // One object of each kind that can hang on atoms. The arrow runs from bond b1 to atom a3, so its
  // two attachments depend on different atoms.
  ArrowObject a = arrow(ArrowKind::Curved, 0, 10, 80, 10);
  a.bend = 0.3;
  a.from = bondTarget("b1");
  a.to = atomTarget("a3");
  RepeatObject r;
  // The ends sit at the middles of b1 (x 20) and b2 (x 60). Moving a1 and a2 therefore carries one
  // end's bond whole and only half of the other's.
  r.ends[0] = RepeatEnd{20, 0, 0, "b1", 0.5, true, std::nullopt};
  r.ends[1] = RepeatEnd{60, 0, 3.14159, "b2", 0.5, false, std::nullopt};
  r.size = 56;
  OrbitalObject o;
  o.x = 80;
  o.at = "a3";
  o.size = 20;
  return drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}},
                 {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}},
                 {object("o1", a), object("o2", r), object("o3", o)});
}

// Moving o1 without its atoms would normally detach it; a zero offset must return before that
// happens.
TEST(MoveSelection, ZeroOffsetAnswersTheSameDocument) {
  DocumentPtr doc = withAttachedArrow();
  EXPECT_EQ(moveSelection(doc, {"a1"}, {"o1"}, 0, 0), doc);
}

TEST(MoveSelection, ArrowKeepsAttachmentsOnlyWhenOneOfItsAtomsMovesToo) {
  DocumentPtr doc = withAttachedArrow();
  DocumentPtr arrowOnly = moveSelection(doc, {}, {"o1"}, 5, 0);
  const auto* alone = arrowOnly->objects.find("o1")->as<ArrowObject>();
  EXPECT_FALSE(alone->from);
  EXPECT_FALSE(alone->to);
  EXPECT_EQ(alone->x1, 5);
  EXPECT_EQ(alone->x2, 85);

  // a3 is only the arrow's target and both atoms of b1 stay behind, yet one moving atom is enough
  // to keep both attachments.
  DocumentPtr arrowAndAtom = moveSelection(doc, {"a3"}, {"o1"}, 5, 0);
  const auto* with = arrowAndAtom->objects.find("o1")->as<ArrowObject>();
  EXPECT_EQ(with->from, bondTarget("b1"));
  EXPECT_EQ(with->to, atomTarget("a3"));
}

TEST(MoveSelection, RepeatEndsAndOrbitalsLetGoOfAtomsLeftBehind) {
  DocumentPtr doc = withAttachedArrow();
  DocumentPtr moved = moveSelection(doc, {"a1", "a2"}, {"o2", "o3"}, 0, 10);
  const auto* r = moved->objects.find("o2")->as<RepeatObject>();
  EXPECT_EQ(r->ends[0].bond, "b1");  // both atoms of b1 moved: still anchored
  EXPECT_EQ(r->ends[0].y, 10);
  EXPECT_FALSE(r->ends[1].bond);  // b2 half left behind: a free tick
  EXPECT_EQ(r->ends[1].y, 10);
  // a3 is not among the moved atoms, so the orbital lets go of it and moves by itself.
  const auto* o = moved->objects.find("o3")->as<OrbitalObject>();
  EXPECT_FALSE(o->at);
  EXPECT_EQ(o->y, 10);
  EXPECT_EQ(moved->atoms.find("a1")->y, 10);
  EXPECT_EQ(moved->atoms.find("a3")->y, 0);
}

// The identifiers count as a set: applying the offset per entry would put a1 at 6.
TEST(MoveSelection, AnAtomListedTwiceMovesOnce) {
  DocumentPtr moved = moveSelection(propane(), {"a1", "a1"}, {}, 3, 0);
  EXPECT_EQ(moved->atoms.find("a1")->x, 3);
}

// A drag carries the same selection by offset after offset: each move must be
// the very document `moveSelection` makes, down to which records stay shared.
TEST(SelectionCarrier, CarriesAsMoveSelectionDoes) {
  DocumentPtr attached = withAttachedArrow();
  // A wider drawing, with a removed atom leaving a gap in the map's order.
  DocumentPtr chain = [] {
    // A zigzag of 150 atoms, each bonded to the one before.
    DocumentPtr doc = drawing({{"a1", 0, 0}}, {});
    for (int i = 2; i <= 150; ++i)
      doc = editDocument(doc, [&](DocumentDraft& d) {
        d.putAtom(Atom{"a" + std::to_string(i), i * 40.0, (i % 2) * 20.0});
        d.putBond(Bond{"b" + std::to_string(i), "a" + std::to_string(i - 1),
                       "a" + std::to_string(i)});
      });
    return editDocument(doc, [](DocumentDraft& d) { d.removeAtom("a70"); });
  }();
  IdList everyAtom;
  for (const auto& atom : chain->atoms) everyAtom.push_back(atom->id);
  // Out of document order, with a3 twice, one identifier that never existed and a70, which was
  // removed.
  IdList someAtoms{"a150", "a3", "a3", "a99", "missing", "a70", "a1"};
  struct Case {
    std::string name;
    DocumentPtr doc;
    IdList atoms;
    IdList objects;
    // Each offset is measured from the starting document, not from the previous one.
    std::vector<Point> offsets;
  };
  // The small offset lists a150 at x 6000, where adding 1e-300 gives 6000 again. The zero offset
  // amid others checks that a carrier already used can still answer the starting document.
  std::vector<Case> cases{
      {"atoms and every kind of attached object", attached, {"a1", "a2"}, {"o1", "o2", "o3"},
       {{0, 10}, {5, -3.25}, {0, 0}, {-7.5, 0}}},
      {"objects alone let go of their atoms", attached, {}, {"o1", "o3", "o1"}, {{5, 0}}},
      {"atoms alone leave the objects", attached, {"a3"}, {}, {{1, 1}}},
      {"a whole drawing", chain, everyAtom, {}, {{12.5, -4}, {0.1, 0.2}, {-300, 40}}},
      {"some atoms, listed twice, missing or removed", chain, someAtoms, {"o9"}, {{3, 4}}},
      {"an offset too small to change a coordinate", chain, {"a150"}, {}, {{1e-300, 0}}},
      {"nothing listed", chain, {}, {}, {{3, 4}}},
  };
  for (const Case& c : cases) {
    // One carrier serves all the offsets of a case, so anything left over from an earlier carry
    // would show in the next comparison.
    SelectionCarrier carrier(c.doc, c.atoms, c.objects);
    for (Point offset : c.offsets) {
      std::string name = c.name + " by (" + std::to_string(offset.x) + ", " +
                         std::to_string(offset.y) + ")";
      // Worked out afresh from the starting document each time, as the reference for the carried
      // one.
      DocumentPtr expected = moveSelection(c.doc, c.atoms, c.objects, offset.x, offset.y);
      DocumentPtr carried = carrier.carry(offset.x, offset.y);
      // Compares the two answers to "is this the starting document?", so the carrier must return
      // it exactly when moveSelection does.
      EXPECT_EQ(carried == c.doc, expected == c.doc) << name << ": the same value when unchanged";
      EXPECT_EQ(snapshot(*carried), snapshot(*expected)) << name;
      // A move changes no bond, so the bond map must be shared, not rebuilt.
      EXPECT_TRUE(carried->bonds.sameAs(c.doc->bonds)) << name;
      // Records the move leaves alone are the very records of the document.
      for (const auto& atom : c.doc->atoms)
        EXPECT_EQ(carried->atoms.get(atom->id) == atom, expected->atoms.get(atom->id) == atom)
            << name << ": " << atom->id;
      for (const auto& object : c.doc->objects)
        EXPECT_EQ(carried->objects.get(object->id) == object,
                  expected->objects.get(object->id) == object)
            << name << ": " << object->id;
      // Walking the map and looking up by identifier must reach the same record, so the order and
      // the index cannot drift apart.
      for (const auto& atom : carried->atoms) EXPECT_EQ(carried->atoms.find(atom->id), atom.get());
    }
  }
}

// --- Transforming -----------------------------------------------------------

Point mirrorX(const Point& p) {
  // A reflection in the line x = 0. The tests also pass it with mirroring off, where nothing
  // flips: the flag decides that, not the map.
  return {-p.x, p.y};
}

TEST(TransformSelection, MirrorFlipsStereoSidesAndEnclosedArrows) {
  DocumentPtr doc = withAttachedArrow();
  doc = withBond(doc, "b1", [](Bond& b) { b.stereo = BondStereo::Wedge; });
  doc = withBond(doc, "b2", [](Bond& b) {
    b.order = 2;
    b.place = BondPlace::Left;
  });
  DocumentPtr all = transformSelection(doc, {"a1", "a2", "a3"}, {}, mirrorX, true);
  // A wedge kept through a reflection would draw the opposite stereoisomer; swapping it for a hash
  // keeps the molecule the same.
  EXPECT_EQ(all->bonds.find("b1")->stereo, BondStereo::Hash);
  // The side is relative to the bond's direction, which a reflection turns round, so Left must
  // become Right for the second line to stay on the same side of the molecule.
  EXPECT_EQ(all->bonds.find("b2")->place, BondPlace::Right);
  // The arrow is not listed, but both of its attachments lie within the mirrored atoms, so it goes
  // with them and its curve flips.
  EXPECT_EQ(all->objects.find("o1")->as<ArrowObject>()->bend, -0.3);
  EXPECT_EQ(all->atoms.find("a3")->x, -80);

  // Only a1 and a2: b2 leaves the mirrored part, the arrow's head stays outside.
  DocumentPtr part = transformSelection(doc, {"a1", "a2"}, {}, mirrorX, true);
  EXPECT_EQ(part->bonds.find("b1")->stereo, BondStereo::Hash);
  EXPECT_EQ(part->bonds.find("b2")->place, BondPlace::Left);
  EXPECT_EQ(part->objects.find("o1")->as<ArrowObject>()->bend, 0.3);

  // Without mirroring nothing flips.
  DocumentPtr plain = transformSelection(doc, {"a1", "a2", "a3"}, {}, mirrorX, false);
  EXPECT_EQ(plain->bonds.find("b1")->stereo, BondStereo::Wedge);
}

// The edit is given only a map of points, so the orbital's new angle and size must come from where
// the map sends them. The quarter turn takes (10, 0) to (0, 10) and the angle from 0 to 90 degrees
// with the size still 8; doubling makes the size 16.
TEST(TransformSelection, OrbitalTurnsWithItsAtomOrLetsGo) {
  OrbitalObject o;
  o.x = 10;
  o.y = 0;
  o.angle = 0;
  o.size = 8;
  o.at = "a1";
  DocumentPtr doc = drawing({{"a1", 10, 0}}, {}, {object("o1", o)});
  PointMap quarter = [](const Point& p) { return Point{-p.y, p.x}; };  // +90 degrees about 0

  DocumentPtr rotated = transformSelection(doc, {"a1"}, {}, quarter);
  const auto* turned = rotated->objects.find("o1")->as<OrbitalObject>();
  EXPECT_NEAR(turned->x, 0, 1e-12);
  EXPECT_NEAR(turned->y, 10, 1e-12);
  EXPECT_NEAR(degrees(turned->angle), 90, 1e-9);
  EXPECT_NEAR(turned->size, 8, 1e-12);
  EXPECT_EQ(turned->at, "a1");

  // Listed without its atom, the orbital is transformed alone and can no longer claim to sit on
  // a1.
  DocumentPtr orbitalOnly = transformSelection(doc, {}, {"o1"}, quarter);
  const auto* alone = orbitalOnly->objects.find("o1")->as<OrbitalObject>();
  EXPECT_FALSE(alone->at);

  PointMap twice = [](const Point& p) { return Point{p.x * 2, p.y * 2}; };
  DocumentPtr scaled = transformSelection(doc, {"a1"}, {}, twice);
  const auto* grown = scaled->objects.find("o1")->as<OrbitalObject>();
  EXPECT_NEAR(grown->size, 16, 1e-12);
}

// The first end is anchored to b1, the second is free. A reflection in x = 0 sends a direction at
// angle 0.5 to pi - 0.5 and reverses the sense of the turn, hence -0.5.
TEST(TransformSelection, RepeatEndsTurnAndMirrorTheirTurn) {
  RepeatObject r;
  r.ends[0] = RepeatEnd{20, 0, 0.5, "b1", 0.5, true, 0.5};
  r.ends[1] = RepeatEnd{100, 0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  r.size = 56;
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}, {object("o1", r)});
  // Not listed: only the carried end follows the atoms.
  DocumentPtr mirrored = transformSelection(doc, {"a1", "a2"}, {}, mirrorX, true);
  const auto* carried = mirrored->objects.find("o1")->as<RepeatObject>();
  EXPECT_EQ(carried->ends[0].x, -20);
  EXPECT_NEAR(carried->ends[0].angle, 3.14159265358979 - 0.5, 1e-12);
  EXPECT_EQ(carried->ends[0].turn, -0.5);
  EXPECT_EQ(carried->ends[1].x, 100);
}

// --- Merging ----------------------------------------------------------------

TEST(FindMerges, ClosestUnmovedUntakenAtomLaterWinsTies) {
  // m1 chooses first, between t1 and t2, both 5 away. m2 is nearer to t2, at 4, but does not win
  // it back and settles for t1 at 6. The two moved atoms lie only 1 apart and are never paired
  // with each other.
  DocumentPtr doc =
      drawing({{"m1", 0, 0}, {"m2", 1, 0}, {"t1", -5, 0}, {"t2", 5, 0}, {"t3", 60, 0}});
  EXPECT_EQ(findMerges(*doc, {"m1", "m2"}, 8.8),
            (MergeMap{{"m1", "t2"}, {"m2", "t1"}}));  // m1: tie, t2 is later; m2: t2 taken
  EXPECT_EQ(findMerges(*doc, {"m1", "m2"}, 4), (MergeMap{{"m2", "t2"}}));  // at the radius
  // With t2 at 4 from m2 and 5 from m1, nothing lies within 3.9; the radius itself counts as
  // inside, as the line above shows.
  EXPECT_EQ(findMerges(*doc, {"m1", "m2"}, 3.9), MergeMap{});
}

TEST(FindMerges, GridAgreesWithTheDefinitionOnALargeDrawing) {
  // 20 x 20 atoms 10 apart; the moved copy lies 3 to the right of them.
  DocumentPtr doc = editDocument(newDocument(), [](DocumentDraft& d) {
    for (int i = 0; i < 400; ++i) {
      Atom a;
      a.id = "t" + std::to_string(i);
      a.x = (i % 20) * 10;
      a.y = (i / 20) * 10;
      d.putAtom(a);
      a.id = "m" + std::to_string(i);
      // The same record is reused with a new identifier, so each moved atom keeps the row of its
      // partner.
      a.x += 3;
      d.putAtom(a);
    }
  });
  IdList moved;
  for (int i = 0; i < 400; ++i) moved.push_back("m" + std::to_string(i));
  // Each moved atom has its partner 3 to the left and the next resting atom 7 to the right, so a
  // radius of 3.5 leaves exactly one choice.
  MergeMap merges = findMerges(*doc, moved, 3.5);
  ASSERT_EQ(merges.size(), 400u);
  // The pairs come in the order of the moved list, which is why they can be checked by position.
  for (int i = 0; i < 400; ++i) EXPECT_EQ(merges[i].second, "t" + std::to_string(i));
}

TEST(MergeAtoms, TargetTakesTheMovedAtomsChemistryOnlyWhenPlainCarbon) {
  DocumentPtr doc = drawing({{"n", 0, 0, "N"}, {"c", 1, 0}, {"c2", 50, 0}, {"o", 51, 0, "O"}});
  // Pairs read moved atom first, target second. The plain carbon c takes over the nitrogen, while
  // o keeps its oxygen against the carbon c2.
  DocumentPtr merged = mergeAtoms(doc, {{"n", "c"}, {"c2", "o"}});
  EXPECT_EQ(merged->atoms.find("c")->el, "N");
  EXPECT_EQ(merged->atoms.find("o")->el, "O");
  EXPECT_EQ(atomIds(*merged), (std::vector<std::string>{"c", "o"}));
}

// With m merged into t, b1 would join x and t a second time beside b2 and is dropped. b4 would
// join t to itself and is dropped too, and b3 now starts at t. The arrow and the orbital must
// follow, or they would name an atom that is gone.
TEST(MergeAtoms, KeepsOneBondToASharedNeighbourAndRepointsAttachments) {
  ArrowObject a = arrow(ArrowKind::Curved, 0, 0, 10, 10);
  a.bend = 0.3;
  a.to = atomTarget("m");
  OrbitalObject o;
  o.at = "m";
  DocumentPtr doc =
      drawing({{"x", 0, 40}, {"m", 0, 0}, {"t", 1, 0}, {"y", 40, 0}},
              {{"b1", "x", "m"}, {"b2", "x", "t"}, {"b3", "m", "y"}, {"b4", "m", "t"}},
              {object("o1", a), object("o2", o)});
  DocumentPtr merged = mergeAtoms(doc, {{"m", "t"}});
  EXPECT_EQ(bondIds(*merged), (std::vector<std::string>{"b2", "b3"}));
  EXPECT_EQ(merged->bonds.find("b3")->a, "t");
  EXPECT_EQ(merged->objects.find("o1")->as<ArrowObject>()->to, atomTarget("t"));
  EXPECT_EQ(merged->objects.find("o2")->as<OrbitalObject>()->at, "t");
}

TEST(MergeAtoms, NothingOrAnAtomOntoItselfAnswersTheSameDocument) {
  DocumentPtr doc = propane();
  EXPECT_EQ(mergeAtoms(doc, {}), doc);
  // Taken literally, this pair would remove a1 as the moved atom; it must count as no merge at
  // all.
  EXPECT_EQ(mergeAtoms(doc, {{"a1", "a1"}}), doc);
  EXPECT_EQ(mergeAtoms(doc, {{"zz", "a1"}}), doc);
}

// --- Centre -----------------------------------------------------------------

TEST(SelectionCenter, BoxOfAtomsAndObjectEnds) {
  // The bond counts through its atoms, so the box spans x 0 to 140 and y 0 to 60 with its middle
  // at (70, 30). The average of the four points would be (70, 20).
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}},
                            {object("o1", arrow(ArrowKind::Forward, 100, 20, 140, 60))});
  EXPECT_EQ(selectionCenter(*doc, Selection{{}, {"b1"}, {"o1"}}), (Point{70, 30}));
  // With nothing found there is no centre, which must not be confused with a centre at the origin.
  EXPECT_FALSE(selectionCenter(*doc, Selection{{"zz"}, {}, {}}));
}

}  // namespace
}  // namespace quorix::model
