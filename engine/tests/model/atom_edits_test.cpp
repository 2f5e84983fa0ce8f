#include "model/atom_edits.h"

#include <gmock/gmock.h>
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
using ::testing::ElementsAre;

DocumentPtr propane() {
  return drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}},
                 {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
}

// --- Setters ----------------------------------------------------------------

TEST(AtomSetters, SetElementAndSetLabelFollowTheirFieldRules) {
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
  EXPECT_FALSE(e->isotope);
  EXPECT_EQ(e->charge, 1);
  EXPECT_EQ(e->radical, 1);

  DocumentPtr labelSet = setLabel(doc, {"a1"}, "OMe");
  const Atom* l = labelSet->atoms.find("a1");
  EXPECT_EQ(l->label, "OMe");
  EXPECT_EQ(l->charge, 0);
  EXPECT_FALSE(l->isotope);
  EXPECT_FALSE(l->radical);
  EXPECT_EQ(l->el, "C");  // hidden behind the label, kept
}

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
    DocumentPtr updated = updateAtoms(propane(), {"a2"}, c.change);
    const Atom* a = updated->atoms.find("a2");
    EXPECT_EQ(a->charge, c.charge) << c.name;
    EXPECT_EQ(a->isotope, c.isotope) << c.name;
    EXPECT_EQ(a->radical, c.radical) << c.name;
  }
}

TEST(AtomSetters, ShiftChargeLeavesLabelledAtomsAlone) {
  DocumentPtr doc = withAtom(propane(), "a3", [](Atom& a) { a.label = "R"; });
  DocumentPtr shifted = shiftCharge(doc, {"a1", "a3"}, -1);
  EXPECT_EQ(shifted->atoms.find("a1")->charge, -1);
  EXPECT_EQ(shifted->atoms.find("a3")->charge, 0);
  EXPECT_EQ(shifted->atoms.find("a2")->charge, 0);
}

// --- Deleting ---------------------------------------------------------------

TEST(DeleteSelection, BareCarbonsGoWithWhatTheyWereBondedTo) {
  DocumentPtr ethanol = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0, "O"}},
                                {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  DocumentPtr cn = drawing({{"a1", 0, 0}, {"a2", 40, 0, "N"}}, {{"b1", "a1", "a2"}});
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
  ArrowObject a = arrow(ArrowKind::Curved, 0, 10, 80, 10);
  a.bend = 0.3;
  a.from = bondTarget("b1");
  a.to = atomTarget("a3");
  RepeatObject r;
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
  const auto* o = moved->objects.find("o3")->as<OrbitalObject>();
  EXPECT_FALSE(o->at);
  EXPECT_EQ(o->y, 10);
  EXPECT_EQ(moved->atoms.find("a1")->y, 10);
  EXPECT_EQ(moved->atoms.find("a3")->y, 0);
}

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
  IdList someAtoms{"a150", "a3", "a3", "a99", "missing", "a70", "a1"};
  struct Case {
    std::string name;
    DocumentPtr doc;
    IdList atoms;
    IdList objects;
    std::vector<Point> offsets;
  };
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
    SelectionCarrier carrier(c.doc, c.atoms, c.objects);
    for (Point offset : c.offsets) {
      std::string name = c.name + " by (" + std::to_string(offset.x) + ", " +
                         std::to_string(offset.y) + ")";
      DocumentPtr expected = moveSelection(c.doc, c.atoms, c.objects, offset.x, offset.y);
      DocumentPtr carried = carrier.carry(offset.x, offset.y);
      EXPECT_EQ(carried == c.doc, expected == c.doc) << name << ": the same value when unchanged";
      EXPECT_EQ(snapshot(*carried), snapshot(*expected)) << name;
      EXPECT_TRUE(carried->bonds.sameAs(c.doc->bonds)) << name;
      // Records the move leaves alone are the very records of the document.
      for (const auto& atom : c.doc->atoms)
        EXPECT_EQ(carried->atoms.get(atom->id) == atom, expected->atoms.get(atom->id) == atom)
            << name << ": " << atom->id;
      for (const auto& object : c.doc->objects)
        EXPECT_EQ(carried->objects.get(object->id) == object,
                  expected->objects.get(object->id) == object)
            << name << ": " << object->id;
      for (const auto& atom : carried->atoms) EXPECT_EQ(carried->atoms.find(atom->id), atom.get());
    }
  }
}

// --- Transforming -----------------------------------------------------------

Point mirrorX(const Point& p) {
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
  EXPECT_EQ(all->bonds.find("b1")->stereo, BondStereo::Hash);
  EXPECT_EQ(all->bonds.find("b2")->place, BondPlace::Right);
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

  DocumentPtr orbitalOnly = transformSelection(doc, {}, {"o1"}, quarter);
  const auto* alone = orbitalOnly->objects.find("o1")->as<OrbitalObject>();
  EXPECT_FALSE(alone->at);

  PointMap twice = [](const Point& p) { return Point{p.x * 2, p.y * 2}; };
  DocumentPtr scaled = transformSelection(doc, {"a1"}, {}, twice);
  const auto* grown = scaled->objects.find("o1")->as<OrbitalObject>();
  EXPECT_NEAR(grown->size, 16, 1e-12);
}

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
  DocumentPtr doc =
      drawing({{"m1", 0, 0}, {"m2", 1, 0}, {"t1", -5, 0}, {"t2", 5, 0}, {"t3", 60, 0}});
  EXPECT_EQ(findMerges(*doc, {"m1", "m2"}, 8.8),
            (MergeMap{{"m1", "t2"}, {"m2", "t1"}}));  // m1: tie, t2 is later; m2: t2 taken
  EXPECT_EQ(findMerges(*doc, {"m1", "m2"}, 4), (MergeMap{{"m2", "t2"}}));  // at the radius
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
      a.x += 3;
      d.putAtom(a);
    }
  });
  IdList moved;
  for (int i = 0; i < 400; ++i) moved.push_back("m" + std::to_string(i));
  MergeMap merges = findMerges(*doc, moved, 3.5);
  ASSERT_EQ(merges.size(), 400u);
  for (int i = 0; i < 400; ++i) EXPECT_EQ(merges[i].second, "t" + std::to_string(i));
}

TEST(MergeAtoms, TargetTakesTheMovedAtomsChemistryOnlyWhenPlainCarbon) {
  DocumentPtr doc = drawing({{"n", 0, 0, "N"}, {"c", 1, 0}, {"c2", 50, 0}, {"o", 51, 0, "O"}});
  DocumentPtr merged = mergeAtoms(doc, {{"n", "c"}, {"c2", "o"}});
  EXPECT_EQ(merged->atoms.find("c")->el, "N");
  EXPECT_EQ(merged->atoms.find("o")->el, "O");
  EXPECT_EQ(atomIds(*merged), (std::vector<std::string>{"c", "o"}));
}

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
  EXPECT_EQ(mergeAtoms(doc, {{"a1", "a1"}}), doc);
  EXPECT_EQ(mergeAtoms(doc, {{"zz", "a1"}}), doc);
}

// --- Centre -----------------------------------------------------------------

TEST(SelectionCenter, BoxOfAtomsAndObjectEnds) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}},
                            {object("o1", arrow(ArrowKind::Forward, 100, 20, 140, 60))});
  EXPECT_EQ(selectionCenter(*doc, Selection{{}, {"b1"}, {"o1"}}), (Point{70, 30}));
  EXPECT_FALSE(selectionCenter(*doc, Selection{{"zz"}, {}, {}}));
}

// --- Hydrogens --------------------------------------------------------------

TEST(ShowHydrogens, LoneCarbonGetsFourInTheDocumentedDirections) {
  DocumentPtr doc = drawing({{"a1", 0, 0}});
  HydrogensShown shown = showHydrogens(doc, {"a1"});
  ASSERT_EQ(shown.added.size(), 4u);
  std::vector<double> angles;
  for (const std::string& id : shown.added) {
    const Atom* h = shown.doc->atoms.find(id);
    EXPECT_EQ(h->el, "H");
    EXPECT_NEAR(std::hypot(h->x, h->y), 0.72 * 40, 1e-9);
    angles.push_back(std::round(degrees(std::atan2(h->y, h->x))));
  }
  EXPECT_THAT(angles, ElementsAre(-90, 30, 150, -30));
  EXPECT_EQ(shown.added, (IdList{"a100", "a102", "a104", "a106"}));
  EXPECT_EQ(shown.doc->bonds.find("b101")->a, "a1");
}

TEST(ShowHydrogens, LabelledAtomsAndHydrogensGetNone) {
  // The lone hydrogen atom stands for H2: its hydrogen stays implicit, and says so.
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0, "H"}});
  doc = withAtom(doc, "a1", [](Atom& a) { a.label = "Ph"; });
  HydrogensShown shown = showHydrogens(doc, {"a1", "a2"});
  EXPECT_EQ(shown.doc, doc);
  EXPECT_TRUE(shown.added.empty());
  EXPECT_EQ(shown.onHydrogens, 1);
  EXPECT_EQ(showHydrogensNotice(shown), "The hydrogen stays implicit: it belongs to a hydrogen atom.");
}

TEST(ShowHydrogens, NextAtomSeesHydrogensAddedToItsNeighbour) {
  // Ethane: both carbons listed; the second one's directions see the first's H.
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  HydrogensShown shown = showHydrogens(doc, {"a1", "a2"});
  ASSERT_EQ(shown.added.size(), 6u);
  // Every hydrogen of the second carbon lies away from the first one's.
  for (std::size_t i = 3; i < 6; ++i) EXPECT_GT(shown.doc->atoms.find(shown.added[i])->x, 40);
}

// A carbon "c" with a methyl "m" and a hydrogen "h", changed by each case.
TEST(HideHydrogens, RemovesOnlyHydrogensOnAPlainSingleBond) {
  struct Case {
    const char* name;
    std::function<DocumentPtr(DocumentPtr)> change;
    int HydrogensKept::*kept;  // nullptr: hidden
    std::string notice;
  };
  auto stereo = [](BondStereo mark, bool fromHydrogen = false) {
    return [=](DocumentPtr d) {
      return withBond(d, "bh", [&](Bond& b) {
        b.stereo = mark;
        if (fromHydrogen) std::swap(b.a, b.b);
      });
    };
  };
  auto atom = [](std::function<void(Atom&)> change) {
    return [=](DocumentPtr d) { return withAtom(d, "h", change); };
  };
  const Case cases[] = {
      {"a plain hydrogen", [](DocumentPtr d) { return d; }, nullptr, ""},
      {"a wedge from the carbon", stereo(BondStereo::Wedge), &HydrogensKept::marked,
       "The hydrogen stays drawn: its bond carries a wedge or hash."},
      {"a hash from the carbon", stereo(BondStereo::Hash), &HydrogensKept::marked,
       "The hydrogen stays drawn: its bond carries a wedge or hash."},
      {"a wedge from the hydrogen", stereo(BondStereo::Wedge, true), &HydrogensKept::marked,
       "The hydrogen stays drawn: its bond carries a wedge or hash."},
      {"a wavy bond", stereo(BondStereo::Wavy), &HydrogensKept::wavyOrBold,
       "The hydrogen stays drawn: its bond is wavy or bold."},
      {"a bold bond", stereo(BondStereo::Bold), &HydrogensKept::wavyOrBold,
       "The hydrogen stays drawn: its bond is wavy or bold."},
      {"deuterium", atom([](Atom& a) { a.isotope = 2; }), &HydrogensKept::isotopes,
       "The hydrogen stays drawn: it is an isotope."},
      {"a charged hydrogen", atom([](Atom& a) { a.charge = 1; }), &HydrogensKept::charged,
       "The hydrogen stays drawn: it carries a charge."},
      {"a double bond", [](DocumentPtr d) { return withBond(d, "bh", [](Bond& b) { b.order = 2; }); },
       &HydrogensKept::notTerminal,
       "The hydrogen stays drawn: it is not bonded by a single bond to one atom alone."},
      {"a hydrogen bridging two atoms",
       [](DocumentPtr d) {
         return editDocument(d, [](DocumentDraft& dr) {
           Bond b;
           b.id = "bb";
           b.a = "m";
           b.b = "h";
           dr.putBond(b);
         });
       },
       &HydrogensKept::notTerminal,
       "The hydrogen stays drawn: it is not bonded by a single bond to one atom alone."},
      {"a hydrogen on its own",
       [](DocumentPtr d) { return editDocument(d, [](DocumentDraft& dr) { dr.removeBond("bh"); }); },
       &HydrogensKept::notTerminal,
       "The hydrogen stays drawn: it is not bonded by a single bond to one atom alone."},
      {"a hydrogen on a hydrogen",
       [](DocumentPtr d) {
         d = editDocument(d, [](DocumentDraft& dr) { dr.removeBond("bm"); });
         return withAtom(d, "c", [](Atom& a) { a.el = "H"; });
       },
       &HydrogensKept::onHydrogen, "2 hydrogens stay drawn: they are bonded to other hydrogens."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentPtr doc = c.change(drawing({{"c", 0, 0}, {"m", 40, 0}, {"h", -20, 20, "H"}},
                                       {{"bm", "c", "m"}, {"bh", "c", "h"}}));
    HydrogensHidden hidden = hideHydrogens(doc, {"c", "m", "h"});
    // H2: both of its atoms stay.
    int count = c.kept == &HydrogensKept::onHydrogen ? 2 : 1;
    EXPECT_EQ(hidden.hidden, c.kept ? 0 : 1);
    EXPECT_EQ(hidden.kept.total(), c.kept ? count : 0);
    if (c.kept) {
      EXPECT_EQ(hidden.kept.*c.kept, count);
      EXPECT_EQ(hidden.doc, doc);
    } else {
      EXPECT_EQ(atomIds(*hidden.doc), (std::vector<std::string>{"c", "m"}));
    }
    EXPECT_EQ(hideHydrogensNotice(hidden), c.notice);
  }
  // A labelled "H" is a label, and a carbon no hydrogen: nothing to hide.
  DocumentPtr labelled = withAtom(drawing({{"h", 0, 0, "H"}, {"c", 40, 0}}), "h", [](Atom& a) { a.label = "H"; });
  HydrogensHidden none = hideHydrogens(labelled, {"h", "c"});
  EXPECT_EQ(none.doc, labelled);
  EXPECT_EQ(hideHydrogensNotice(none), "No explicit hydrogens to hide.");
}

TEST(HydrogenNotices, SayHowManyStayAndWhy) {
  struct Case {
    const char* name;
    HydrogensHidden hidden;
    std::string notice;
  };
  auto kept = [](auto field, int n) {
    HydrogensKept k;
    k.*field = n;
    return k;
  };
  HydrogensKept two = kept(&HydrogensKept::marked, 2);
  two.isotopes = 1;
  const Case hides[] = {
      {"nothing to hide", {nullptr, 0, {}}, "No explicit hydrogens to hide."},
      {"all hidden", {nullptr, 3, {}}, ""},
      {"one kept alone", {nullptr, 0, kept(&HydrogensKept::marked, 1)},
       "The hydrogen stays drawn: its bond carries a wedge or hash."},
      {"one kept beside others hidden", {nullptr, 5, kept(&HydrogensKept::marked, 1)},
       "Hid 5 hydrogens. 1 hydrogen stays drawn: its bond carries a wedge or hash."},
      {"two kept alone", {nullptr, 0, kept(&HydrogensKept::wavyOrBold, 2)},
       "2 hydrogens stay drawn: their bonds are wavy or bold."},
      {"kept for two reasons", {nullptr, 1, two},
       "Hid 1 hydrogen. 2 hydrogens stay drawn: their bonds carry a wedge or hash. 1 hydrogen "
       "stays drawn: it is an isotope."},
      {"kept for their centres", {nullptr, 0, kept(&HydrogensKept::forCentres, 2)},
       "2 hydrogens stay drawn: hiding them would turn their stereocentres round, whatever wedges "
       "or hashes their other bonds carry."},
      {"charged, bonded to hydrogens", {nullptr, 0, [] {
         HydrogensKept k;
         k.charged = 2;
         k.onHydrogen = 2;
         return k;
       }()},
       "2 hydrogens stay drawn: they carry charges. 2 hydrogens stay drawn: they are bonded to "
       "other hydrogens."},
  };
  for (const Case& c : hides) EXPECT_EQ(hideHydrogensNotice(c.hidden), c.notice) << c.name;

  struct ShowCase {
    const char* name;
    int added, forCentres, onHydrogens;
    std::string notice;
  };
  const ShowCase shows[] = {
      {"nothing to show", 0, 0, 0, "No implicit hydrogens to show."},
      {"all shown", 4, 0, 0, ""},
      {"one left for its centre", 0, 1, 0,
       "The hydrogen stays implicit: no place beside its stereocentre keeps the configuration as "
       "drawn."},
      {"two left beside others shown", 7, 2, 0,
       "Showed 7 hydrogens. 2 hydrogens stay implicit: no place beside their stereocentres keeps "
       "the configurations as drawn."},
      {"on hydrogen atoms", 1, 0, 2, "Showed 1 hydrogen. 2 hydrogens stay implicit: they belong to hydrogen atoms."},
  };
  for (const ShowCase& c : shows) {
    HydrogensShown shown{nullptr, IdList(static_cast<std::size_t>(c.added), "a"), c.forCentres, c.onHydrogens};
    EXPECT_EQ(showHydrogensNotice(shown), c.notice) << c.name;
  }
}

// A centre c with three neighbours at -90, 30 and 150 degrees (n1, n2, n3;
// bonds b1 to b3 in that order, each drawn from c), as layouts draw
// L-alanine's alpha carbon, and optionally its hydrogen h at `hAngle`.
DocumentPtr drawnCentre(std::optional<double> hAngle = std::nullopt) {
  auto at = [](double degreesFromX, double length) {
    return fromAngle(degreesFromX * kRadiansPerDegree, length);
  };
  Point p1 = at(-90, 40), p2 = at(30, 40), p3 = at(150, 40);
  DocumentPtr doc =
      drawing({{"c", 0, 0}, {"n1", p1.x, p1.y}, {"n2", p2.x, p2.y}, {"n3", p3.x, p3.y, "N"}},
              {{"b1", "c", "n1"}, {"b2", "c", "n2"}, {"b3", "c", "n3"}});
  if (!hAngle) return doc;
  Point ph = at(*hAngle, 0.72 * 40);
  return editDocument(doc, [&](DocumentDraft& d) {
    Atom h;
    h.id = "h";
    h.x = ph.x;
    h.y = ph.y;
    h.el = "H";
    d.putAtom(h);
    Bond b;
    b.id = "bh";
    b.a = "c";
    b.b = "h";
    d.putBond(b);
  });
}

DocumentPtr withStereo(const DocumentPtr& doc, const std::string& bond, BondStereo stereo) {
  return withBond(doc, bond, [&](Bond& b) { b.stereo = stereo; });
}

double degreesOf(const Atom& a) {
  return std::round(degrees(std::atan2(a.y, a.x)));
}

TEST(ShowHydrogens, MarkedCentreKeepsItsConfiguration) {
  // The widest gap (all three are equal, the first is taken) lies between the
  // two plain bonds; a plain hydrogen there turns a first-wedge reading of
  // the centre round. The hydrogen goes next to the marked bond instead, with
  // the opposite mark, as a chemist draws it.
  struct Case {
    const char* name;
    std::string markedBond;
    BondStereo mark;
    double hydrogenAngle;
    BondStereo hydrogenMark;
  };
  const Case cases[] = {
      {"wedge on the neighbour across the widest gap", "b3", BondStereo::Wedge, 90,
       BondStereo::Hash},
      {"hash on the neighbour across the widest gap", "b3", BondStereo::Hash, 90,
       BondStereo::Wedge},
      {"wedge beside the widest gap", "b1", BondStereo::Wedge, -30, BondStereo::Hash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentPtr doc = withStereo(drawnCentre(), c.markedBond, c.mark);
    HydrogensShown shown = showHydrogens(doc, {"c"});
    ASSERT_EQ(shown.added.size(), 1u);
    const Atom* h = shown.doc->atoms.find(shown.added[0]);
    EXPECT_EQ(degreesOf(*h), c.hydrogenAngle);
    EXPECT_NEAR(std::hypot(h->x, h->y), 0.72 * 40, 1e-9);
    const Bond* bond = findBond(*shown.doc, "c", h->id);
    EXPECT_EQ(bond->a, "c");  // the narrow end at the centre
    EXPECT_EQ(bond->stereo, c.hydrogenMark);
    EXPECT_EQ(shown.doc->bonds.find(c.markedBond)->stereo, c.mark);
  }
}

TEST(ShowHydrogens, PlainHydrogenWhereThePlainBondsStillSurroundTheCentre) {
  // Wedge at 0 degrees, plain bonds at 90 and 210: the widest gap (210 to
  // 360) puts the hydrogen at 285, where the three plain bonds surround the
  // centre and every reading agrees; it stays plain.
  DocumentPtr doc = drawing({{"c", 0, 0}, {"n1", 40, 0}, {"n2", 0, 40}, {"n3", -34.64, -20}},
                            {{"b1", "c", "n1"}, {"b2", "c", "n2"}, {"b3", "c", "n3"}});
  doc = withStereo(doc, "b1", BondStereo::Wedge);
  HydrogensShown shown = showHydrogens(doc, {"c"});
  ASSERT_EQ(shown.added.size(), 1u);
  const Atom* h = shown.doc->atoms.find(shown.added[0]);
  EXPECT_EQ(degreesOf(*h), -75);
  EXPECT_EQ(findBond(*shown.doc, "c", h->id)->stereo, BondStereo::None);
}

TEST(HideHydrogens, CentreKeepsItsConfiguration) {
  struct Case {
    const char* name;
    double hydrogenAngle;
    std::string markedBond;  // "bh": the hydrogen's own bond
    BondStereo mark;
    std::string movedTo;     // "": the hydrogen stays and nothing changes
    BondStereo moved;
  };
  const Case cases[] = {
      // A wedge or hash on the hydrogen's own bond: the hydrogen stays, as drawn.
      {"wedge on the hydrogen", 90, "bh", BondStereo::Wedge, "", BondStereo::None},
      {"hash on the hydrogen", 90, "bh", BondStereo::Hash, "", BondStereo::None},
      {"wavy bond on the hydrogen", 90, "bh", BondStereo::Wavy, "", BondStereo::None},
      // A plain hydrogen between the two plain heavy bonds: without it the
      // wedge reads the other way, so it becomes a hash.
      {"plain hydrogen between the plain bonds", -30, "b3", BondStereo::Wedge, "b3",
       BondStereo::Hash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentPtr doc = withStereo(drawnCentre(c.hydrogenAngle), c.markedBond, c.mark);
    // Stored from the far atom: a mark put on it must turn the bond round.
    doc = withBond(doc, "b1", [](Bond& b) {
      if (b.stereo == BondStereo::None) std::swap(b.a, b.b);
    });
    HydrogensHidden hidden = hideHydrogens(doc, {"h"});
    if (c.movedTo.empty()) {
      EXPECT_EQ(hidden.doc, doc);
      EXPECT_EQ(hidden.hidden, 0);
      EXPECT_EQ(hidden.kept.total(), 1);
      continue;
    }
    EXPECT_EQ(hidden.hidden, 1);
    EXPECT_FALSE(hidden.doc->atoms.find("h"));
    EXPECT_FALSE(hidden.doc->bonds.find("bh"));
    for (const std::string& id : {"b1", "b2", "b3"}) {
      const Bond* b = hidden.doc->bonds.find(id);
      BondStereo want = id == c.movedTo ? c.moved : id == c.markedBond ? c.mark : BondStereo::None;
      EXPECT_EQ(b->stereo, want) << id;
      if (b->stereo != BondStereo::None) EXPECT_EQ(b->a, "c") << id;
    }
  }
}

TEST(TakeOutHydrogens, MovesACentresWedgeOrHashOffItsHydrogen) {
  // For a layout, a hydrogen on its centre's wedge or hash goes, and the mark
  // moves: the hydrogen in front, the neighbour across from it goes behind.
  for (BondStereo mark : {BondStereo::Wedge, BondStereo::Hash}) {
    DocumentPtr doc = withStereo(drawnCentre(90), "bh", mark);
    DocumentPtr out = takeOutHydrogens(doc, {"h"});
    EXPECT_FALSE(out->atoms.find("h"));
    const Bond* b1 = out->bonds.find("b1");
    EXPECT_EQ(b1->stereo, mark == BondStereo::Wedge ? BondStereo::Hash : BondStereo::Wedge);
    EXPECT_EQ(b1->a, "c");
    // Hide Explicit Hydrogens leaves it.
    EXPECT_EQ(hideHydrogens(doc, {"h"}).doc, doc);
  }
  // A wedge drawn from the hydrogen says nothing of the centre: it stays.
  DocumentPtr fromH = withBond(withStereo(drawnCentre(90), "bh", BondStereo::Wedge), "bh",
                               [](Bond& b) { std::swap(b.a, b.b); });
  EXPECT_EQ(takeOutHydrogens(fromH, {"h"}), fromH);
}

// Clean Up takes hydrogens out of a drawing and puts them back: each with
// its own atom and bond, an atom's hydrogens spread evenly over its widest
// gap, clear of atoms close by.
HydrogenRecord hydrogenOn(const char* id, const char* bond, const char* centre) {
  HydrogenRecord h;
  h.atom.id = id;
  h.atom.el = "H";
  h.bond.id = bond;
  h.bond.a = id;  // either end may come first
  h.bond.b = centre;
  return h;
}

TEST(RestoreHydrogens, SpreadsAnAtomsHydrogensOverItsWidestGap) {
  // A ring CH2: its bonds at 210 and 330 degrees leave a 240-degree gap.
  auto at = [](double degrees) { return 40 * std::cos(degrees * kRadiansPerDegree); };
  auto up = [](double degrees) { return 40 * std::sin(degrees * kRadiansPerDegree); };
  DocumentPtr doc = drawing({{"c", 0, 0}, {"l", at(210), up(210)}, {"r", at(330), up(330)}},
                            {{"b1", "c", "l"}, {"b2", "c", "r"}});
  HydrogensShown shown = restoreHydrogens(doc, {hydrogenOn("h1", "bh1", "c"), hydrogenOn("h2", "bh2", "c")});
  EXPECT_EQ(shown.added, (IdList{"h1", "h2"}));
  std::vector<double> angles;
  for (const char* id : {"h1", "h2"}) {
    const Atom* h = shown.doc->atoms.find(id);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->el, "H");
    EXPECT_NEAR(std::hypot(h->x, h->y), 0.72 * 40, 1e-9);
    angles.push_back(std::round(degrees(std::atan2(h->y, h->x))));
  }
  // Thirds of the gap from 330 degrees round to 210.
  EXPECT_THAT(angles, ElementsAre(50, 130));
  const Bond* bond = shown.doc->bonds.find("bh2");
  ASSERT_TRUE(bond);
  EXPECT_EQ(bond->a, "c");
  EXPECT_EQ(bond->b, "h2");
}

TEST(RestoreHydrogens, KeepsClearOfAtomsCloseBy) {
  // A chain end a1 (on a2): alone, its hydrogen goes where Show Explicit
  // Hydrogens puts it; with an atom of another molecule there, elsewhere.
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", -40, 0}, {"a3", -60, 34.64}},
                            {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  std::vector<HydrogenRecord> hydrogen = {hydrogenOn("h", "bh", "a1")};
  HydrogensShown alone = restoreHydrogens(doc, hydrogen);
  const Atom* h = alone.doc->atoms.find("h");
  ASSERT_TRUE(h);
  Point usual{h->x, h->y};
  EXPECT_EQ(usual, (Point{showHydrogens(doc, {"a1"}).doc->atoms.find("a100")->x,
                          showHydrogens(doc, {"a1"}).doc->atoms.find("a100")->y}));
  DocumentPtr crowded = editDocument(doc, [&](DocumentDraft& d) {
    Atom other;
    other.id = "x";
    other.x = usual.x + 2;
    other.y = usual.y;
    d.putAtom(other);
  });
  HydrogensShown moved = restoreHydrogens(crowded, hydrogen);
  const Atom* placed = moved.doc->atoms.find("h");
  ASSERT_TRUE(placed);
  EXPECT_GE(distance(Point{placed->x, placed->y}, Point{usual.x + 2, usual.y}), 0.35 * 40);
  EXPECT_NEAR(distance(Point{placed->x, placed->y}, Point{0, 0}), 0.72 * 40, 1e-9);
}

}  // namespace
}  // namespace quorix::model
