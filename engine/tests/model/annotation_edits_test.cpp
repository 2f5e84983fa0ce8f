/*
 * Checks the edits that add, reverse, restyle and update a drawing's arrows, brackets, orbitals
 * and texts. The tests build a small document, apply an edit and read the object back from the
 * answered document by its identifier. An edit leaves the document it was given as it was, so one
 * starting drawing serves several calls. Where an edit has nothing to change, the tests compare
 * document pointers: the very same document must come back, not an equal copy.
 */
#include "model/annotation_edits.h"

#include <gtest/gtest.h>

#include "model/edit_fixtures.h"

namespace quorix::model {
namespace {

using namespace fixtures;

// Both lookups are dereferenced unchecked, so the identifier must name an arrow present in the
// document. The caller keeps the document alive while it uses the reference.
const ArrowObject& arrowIn(const DocumentPtr& doc, const std::string& id) {
  return *doc->objects.find(id)->as<ArrowObject>();
}

TEST(AddArrow, OnlyCurvedKindsKeepBendAndAttachments) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  ArrowAttachments attach{bondTarget("b1"), atomTarget("a2")};
  ObjectAdded forward = addArrow(doc, {0, 0}, {50, 0}, ArrowKind::Forward, 0.3, attach);
  // The first object added to this fixture drawing is numbered o100, clear of the hand-written o1
  // and o2.
  EXPECT_EQ(forward.id, "o100");
  const ArrowObject& f = arrowIn(forward.doc, forward.id);
  EXPECT_FALSE(f.bend);
  EXPECT_FALSE(f.from);
  EXPECT_FALSE(f.to);
  EXPECT_EQ(f.x2, 50);

  // Same document and attachments as above, so the kind alone decides that they are kept.
  ObjectAdded curved = addArrow(doc, {0, 0}, {50, 0}, ArrowKind::Fishhook, 0.5, attach);
  const ArrowObject& c = arrowIn(curved.doc, curved.id);
  EXPECT_EQ(c.bend, 0.5);
  EXPECT_EQ(c.from, bondTarget("b1"));
  EXPECT_EQ(c.to, atomTarget("a2"));
}

// A bend's sign is relative to the direction from start to end. Swapping the ends without negating
// it would throw the curve to the other side.
TEST(ReverseArrows, SwapsEndsAttachmentsAndTheBendsSign) {
  ArrowObject a = arrow(ArrowKind::Curved, 0, 0, 10, 0);
  a.bend = 0.4;
  a.from = atomTarget("a1");
  ArrowObject flat = arrow(ArrowKind::Curved, 0, 0, 10, 0);
  flat.bend = 0;
  DocumentPtr doc = drawing({{"a1", 0, 0}}, {}, {object("o1", a), object("o2", flat)});
  // "zz" names no object and is passed over.
  DocumentPtr reversed = reverseArrows(doc, {"o1", "o2", "zz"});
  const ArrowObject& r = arrowIn(reversed, "o1");
  EXPECT_EQ(r.bend, -0.4);
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.x2, 0);
  EXPECT_FALSE(r.from);
  EXPECT_EQ(r.to, atomTarget("a1"));
  EXPECT_EQ(arrowIn(reversed, "o2").bend, 0);
}

TEST(SetArrowKind, CurvedKeepsANonZeroBendStraightDropsEverything) {
  ArrowObject a = arrow(ArrowKind::Curved, 0, 0, 10, 0);
  // Differs from the default 0.3 in size and sign, so a kept bend cannot be mistaken for a fresh
  // one.
  a.bend = -0.5;
  a.to = atomTarget("a1");
  DocumentPtr doc = drawing({{"a1", 0, 0}}, {}, {object("o1", a)});
  DocumentPtr hook = setArrowKind(doc, {"o1"}, ArrowKind::Fishhook);
  EXPECT_EQ(arrowIn(hook, "o1").bend, -0.5);
  EXPECT_EQ(arrowIn(hook, "o1").to, atomTarget("a1"));
  DocumentPtr straight = setArrowKind(doc, {"o1"}, ArrowKind::Forward);
  EXPECT_FALSE(arrowIn(straight, "o1").bend);
  EXPECT_FALSE(arrowIn(straight, "o1").to);
  // The straight arrow has forgotten its -0.5, so turning it curved again gives the default bend.
  DocumentPtr back = setArrowKind(straight, {"o1"}, ArrowKind::Curved);
  EXPECT_EQ(arrowIn(back, "o1").bend, 0.3);
  EXPECT_EQ(setArrowKind(doc, {"o1"}, ArrowKind::Curved), doc);
}

// The width of 3 is raised to 8 and the height of 20 stays; the corner (5, 6) does not move, so
// the bracket grows to the right.
TEST(AddBracket, AtLeastEightEachWay) {
  ObjectAdded added = addBracket(newDocument(), Rect{5, 6, 3, 20}, BracketStyle::Round);
  const auto* b = added.doc->objects.find(added.id)->as<BracketObject>();
  EXPECT_EQ((std::vector<double>{b->x, b->y, b->w, b->h}), (std::vector<double>{5, 6, 8, 20}));
  EXPECT_EQ(b->style, BracketStyle::Round);
}

TEST(AddOrbital, MinimumSizeAndOnlyExistingAtoms) {
  DocumentPtr doc = drawing({{"a1", 0, 0}});
  // The point (3, 4) is kept although a1 lies at (0, 0): being attached does not snap an orbital
  // onto its atom.
  OrbitalSpec spec{OrbitalKind::P, {3, 4}, 0.5, 2, OrbitalFill::Solid, "a1"};
  ObjectAdded on = addOrbital(doc, spec);
  const auto* o = on.doc->objects.find(on.id)->as<OrbitalObject>();
  EXPECT_EQ(o->size, 8);
  EXPECT_EQ(o->at, "a1");
  EXPECT_EQ(o->x, 3);
  spec.atom = "gone";
  spec.size = 30;
  ObjectAdded free = addOrbital(doc, spec);
  const auto* f = free.doc->objects.find(free.id)->as<OrbitalObject>();
  EXPECT_FALSE(f->at);
  EXPECT_EQ(f->size, 30);
}

TEST(OrbitalDefaultAngle, UpUnlessAHybridOrLobePointsAwayFromBonds) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}, {"a4", 40, 40}},
                            {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}, {"b3", "a2", "a4"}});
  struct Case {
    const char* name;
    OrbitalKind kind;
    std::optional<std::string> atom;
    // The y axis points down, so -90 is up and 180 is left. The only bond of a1 runs right, hence
    // 180; those of a2 run left, right and down, which leaves up.
    double degrees;
  } cases[] = {
      {"p on an atom", OrbitalKind::P, "a1", -90},
      {"hybrid on no atom", OrbitalKind::Hybrid, std::nullopt, -90},
      {"hybrid on a chain end: outward", OrbitalKind::Hybrid, "a1", 180},
      {"lobe between three bonds: the open side", OrbitalKind::Lobe, "a2", -90},
      {"hybrid on an unknown atom", OrbitalKind::Hybrid, "zz", -90},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(fixtures::degrees(orbitalDefaultAngle(*doc, c.kind, c.atom)), c.degrees, 1e-9)
        << c.name;
}

TEST(AddText, SizeIsTheRoundedLabelSizeUnlessGiven) {
  DocumentPtr doc = editDocument(newDocument(), [](DocumentDraft& d) {
    Style s = d.style();
    s.fontSize = 16.6;
    d.setStyle(s);
  });
  ObjectAdded added = addText(doc, {1, 2}, "heat");
  EXPECT_EQ(added.doc->objects.find(added.id)->as<TextObject>()->size, 17);
  // An explicit size is taken as it is: 12.5 is not rounded, unlike the style's 16.6, which
  // becomes 17.
  ObjectAdded sized = addText(doc, {1, 2}, "heat", 12.5);
  EXPECT_EQ(sized.doc->objects.find(sized.id)->as<TextObject>()->size, 12.5);
}

TEST(UpdateObjects, ChangesExistingObjectsUnderTheirOwnIdentifiers) {
  TextObject t;
  t.text = "a";
  DocumentPtr doc = drawing({}, {}, {object("o1", t), object("o2", t)});
  // The change also tries to rename the object; the edit must put it back under o2, or references
  // to it would break.
  DocumentPtr bold = updateObjects(doc, {"o2", "zz"}, [](DocObject& o) {
    if (auto* text = o.as<TextObject>()) text->bold = true;
    o.id = "elsewhere";
  });
  EXPECT_FALSE(bold->objects.find("o1")->as<TextObject>()->bold);
  EXPECT_TRUE(bold->objects.find("o2")->as<TextObject>()->bold);
  EXPECT_FALSE(bold->objects.contains("elsewhere"));
  // A change that alters nothing is noticed even though the object exists and the function ran.
  EXPECT_EQ(updateObjects(doc, {"o1"}, [](DocObject&) {}), doc);
}

}  // namespace
}  // namespace quorix::model
