// Every edit is a pure function from a document to a document: the input
// value never changes, records the edit did not touch are shared, and an
// edit that changes nothing answers the very same value.

#include <gtest/gtest.h>

#include <functional>

#include "model/annotation_edits.h"
#include "model/arrange.h"
#include "model/atom_edits.h"
#include "model/bond_edits.h"
#include "model/edit_fixtures.h"
#include "model/fragments.h"
#include "model/hydrogen_edits.h"
#include "model/label_expansion.h"

namespace quorix::model {
namespace {

using namespace fixtures;
using Edit = std::function<DocumentPtr(const DocumentPtr&)>;

// Two molecules and one object of every kind, attachments included.
DocumentPtr richDrawing() {
  // The arrow runs from a bond to an atom, so both kinds of attachment are present.
  ArrowObject curved = arrow(ArrowKind::Curved, 0, 20, 80, 20);
  curved.bend = 0.4;
  curved.from = bondTarget("b1");
  curved.to = atomTarget("a3");
  BracketObject bracket;
  bracket.x = -10;
  bracket.y = -10;
  bracket.w = 100;
  bracket.h = 30;
  bracket.sub = "3";
  RepeatObject repeat;
  // The ends lie on the midpoints of their bonds: 20 is halfway from 0 to 40 on b1, and 60 is
  // halfway from 40 to 80 on b2.
  repeat.ends[0] = RepeatEnd{20, 0, 0, "b1", 0.5, true, std::nullopt};
  repeat.ends[1] = RepeatEnd{60, 0, 3.141592653589793, "b2", 0.5, false, std::nullopt};
  repeat.size = 56;
  repeat.sub = "n";
  OrbitalObject orbital;
  orbital.x = 40;
  orbital.size = 12;
  // The orbital's x of 40 matches a2, so its position and its attachment agree.
  orbital.at = "a2";
  TextObject text;
  text.x = 200;
  text.y = 200;
  text.text = "heat";
  text.size = 17;
  DocumentPtr doc = drawing(
      {{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0, "O"}, {"a4", 300, 0, "N"}, {"a5", 340, 0}},
      {{"b1", "a1", "a2"}, {"b2", "a2", "a3", 2}, {"b3", "a4", "a5"}},
      {object("o1", curved), object("o2", bracket), object("o3", repeat), object("o4", orbital),
       object("o5", text), object("o6", arrow(ArrowKind::Forward, 100, 100, 180, 100))});
  // The bond rows of the fixture have no stereo column, so the wedge needs a second edit.
  return withBond(doc, "b3", [](Bond& b) { b.stereo = BondStereo::Wedge; });
}

struct Row {
  const char* name;
  Edit change;  // changes the drawing
  Edit noop;    // asks for something that is already so
};

// Each row gets a fresh drawing, so rows cannot affect one another. Within a row both edits start
// from the same document, and the snapshot is checked after each of them.
void checkFamily(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    DocumentPtr doc = richDrawing();
    Snapshot before = snapshot(*doc);
    DocumentPtr changed = row.change(doc);
    EXPECT_NE(changed, doc) << row.name;
    EXPECT_EQ(snapshot(*doc), before) << row.name << ": the input changed";
    EXPECT_EQ(row.noop(doc), doc) << row.name << ": no change must answer the same value";
    EXPECT_EQ(snapshot(*doc), before) << row.name;
    // The records the edit left alone are shared, not copied.
    std::size_t shared = 0, same = 0;
    // An atom the edit removed has no record to compare and is skipped. Setting a1 to S leaves
    // four of the five atoms equal, so same is 4 and shared must be 4 too; an equal copy would
    // raise same alone.
    for (const auto& a : doc->atoms) {
      auto after = changed->atoms.get(a->id);
      if (after && *after == *a) {
        ++same;
        shared += after == a;
      }
    }
    EXPECT_EQ(shared, same) << row.name << ": equal atoms must be the same records";
  }
}

// A quarter turn about the origin: a4 at (300, 0) goes to (0, 300).
Point turn(const Point& p) {
  return {-p.y, p.x};
}
// Answers the point unchanged, so a transformation through it must leave the document as it was.
Point stay(const Point& p) {
  return p;
}

// The hideHydrogens row first shows the hydrogens of a4 and then hides a100, the first identifier
// the fixture's counter gives out. Its input is therefore already an edited document, while the
// purity check still watches the original.
TEST(EditPurity, AtomAndSelectionEdits) {
  checkFamily({
      {"setElement", [](auto d) { return setElement(d, {"a1"}, "S"); },
       [](auto d) {
         // Two ways of asking for nothing: a1 is already carbon, and zz does not exist.
         return setElement(d, {"a1", "zz"}, "C");
       }},
      {"setLabel", [](auto d) { return setLabel(d, {"a1"}, "Me"); },
       [](auto d) { return setLabel(d, {"zz"}, "Me"); }},
      {"updateAtoms",
       [](auto d) { return updateAtoms(d, {"a3"}, [](AtomFields& f) { f.charge = -1; }); },
       [](auto d) { return updateAtoms(d, {"a3"}, [](AtomFields& f) { f.isotope = 0; }); }},
      {"shiftCharge", [](auto d) { return shiftCharge(d, {"a4"}, 1); },
       [](auto d) { return shiftCharge(d, {"a4"}, 0); }},
      {"deleteSelection",
       [](auto d) {
         // a2 is an end of b1 and b2 and carries the orbital, so the deletion hits a record that
         // others refer to.
         return deleteSelection(d, Selection{{"a2"}, {}, {"o2"}});
       },
       [](auto d) { return deleteSelection(d, Selection{}); }},
      {"moveSelection",
       [](auto d) {
         // a3 stays behind, so the arrow and the repeat are attached partly to what moves and
         // partly to what does not.
         return moveSelection(d, {"a1", "a2"}, {"o1", "o3"}, 5, 1);
       },
       [](auto d) {
         return moveSelection(d, {"a1", "a2"}, {"o1"}, 0, 0);
       }},
      {"transformSelection",
       [](auto d) {
         return transformSelection(d, {"a4", "a5"}, {"o5"}, turn, true);
       },
       [](auto d) {
         return transformSelection(d, {"a1", "a2"}, {"o6"}, stay);
       }},
      {"mergeAtoms",
       [](auto d) {
         // The pair takes one atom from each molecule, so the merge works across them.
         return mergeAtoms(d, {{"a5", "a3"}});
       },
       [](auto d) { return mergeAtoms(d, {}); }},
      {"showHydrogens", [](auto d) { return showHydrogens(d, {"a4"}).doc; },
       [](auto d) { return showHydrogens(d, {"zz"}).doc; }},
      {"hideHydrogens",
       [](auto d) { return hideHydrogens(showHydrogens(d, {"a4"}).doc, {"a100"}).doc; },
       [](auto d) {
         // a1 is a carbon and a3 an oxygen, so neither is a hydrogen that could be hidden.
         return hideHydrogens(d, {"a1", "a3"}).doc;
       }},
      {"insertFragment",
       [](auto d) {
         return insertFragment(d, *extractFragment(*d, Selection{{"a4"}, {}, {}}), Point{0, 90})
             .doc;
       },
       [](auto d) {
         return insertFragment(d, Fragment{}, Point{0, 90}).doc;
       }},
  });
}

// An edit that cannot be carried out, because its atom or bond is missing or both ends are the
// same atom, must hand back the input document in its result.
TEST(EditPurity, BondRingAndChainEdits) {
  checkFamily({
      {"addAtom",
       [](auto d) {
         return addAtom(d, Point{0, 90}).doc;
       },
       [](auto d) { return addBond(d, EndRef::ofAtom("a1"), EndRef::ofAtom("gone")).doc; }},
      {"addBond", [](auto d) { return addBond(d, EndRef::ofAtom("a1"), EndRef::ofAtom("a3")).doc; },
       [](auto d) { return addBond(d, EndRef::ofAtom("a1"), EndRef::ofAtom("a1")).doc; }},
      {"growBond", [](auto d) { return growBond(d, "a5").doc; },
       [](auto d) { return growBond(d, "zz").doc; }},
      {"clickBond",
       [](auto d) {
         // b2 is already double, yet a click with the double kind must still change the drawing.
         // Setting properties, below, treats a value already held as no change.
         return clickBond(d, "b2", BondKind{2, BondStereo::None});
       },
       [](auto d) { return clickBond(d, "zz", BondKind{}); }},
      {"setBondProps",
       [](auto d) {
         return setBondProps(d, {"b1"}, BondProps{3, {}, {}});
       },
       [](auto d) {
         // b2 already has order 2 and automatic placement, and the empty field asks for nothing.
         return setBondProps(d, {"b2"}, BondProps{2, {}, PlaceSetting::Auto});
       }},
      {"reverseBonds", [](auto d) { return reverseBonds(d, {"b3"}); },
       [](auto d) { return reverseBonds(d, {"zz"}); }},
      {"addRing", [](auto d) { return addRing(d, RingTarget::onBond("b3"), 6, true).doc; },
       [](auto d) { return addRing(d, RingTarget::onBond("zz"), 6).doc; }},
      {"addChain",
       [](auto d) {
         return addChain(d, EndRef::ofAtom("a5"), Point{500, 0}).doc;
       },
       [](auto d) {
         return addChain(d, EndRef::ofAtom("zz"), Point{500, 0}).doc;
       }},
  });
}

TEST(EditPurity, AnnotationEdits) {
  checkFamily({
      {"addArrow",
       [](auto d) {
         return addArrow(d, {0, 0}, {9, 9}, ArrowKind::Curved).doc;
       },
       [](auto d) { return setArrowKind(d, {"o1"}, ArrowKind::Curved); }},
      {"reverseArrows", [](auto d) { return reverseArrows(d, {"o1"}); },
       [](auto d) {
         // o2 is a bracket and zz is missing; both are passed over rather than treated as errors.
         return reverseArrows(d, {"o2", "zz"});
       }},
      {"setArrowKind",
       [](auto d) {
         return setArrowKind(d, {"o1", "o6"}, ArrowKind::Dashed);
       },
       [](auto d) { return setArrowKind(d, {"o6"}, ArrowKind::Forward); }},
      {"addBracket",
       [](auto d) {
         return addBracket(d, Rect{0, 0, 1, 1}, BracketStyle::Curly).doc;
       },
       [](auto d) { return updateObjects(d, {"zz"}, [](DocObject&) {}); }},
      {"addOrbital", [](auto d) { return addOrbital(d, OrbitalSpec{}).doc; },
       [](auto d) { return updateObjects(d, {"o4"}, [](DocObject&) {}); }},
      {"addText",
       [](auto d) {
         return addText(d, {0, 0}, "x").doc;
       },
       [](auto d) {
         // The callback runs and writes the text already there, so a change is judged by the
         // resulting value and not by the call. The cast is dereferenced unchecked, which holds
         // because o5 is a text.
         return updateObjects(d, {"o5"}, [](DocObject& o) { o.as<TextObject>()->text = "heat"; });
       }},
      {"updateObjects",
       [](auto d) {
         return updateObjects(d, {"o2"}, [](DocObject& o) { o.as<BracketObject>()->sub = "n"; });
       },
       [](auto d) {
         return updateObjects(d, {"o2"}, [](DocObject& o) { o.as<BracketObject>()->sub = "3"; });
       }},
  });
}

// The plain drawing has no label to expand, so the changing row has to set OMe on a5 first.
TEST(EditPurity, LabelExpansion) {
  checkFamily({
      {"expandLabels", [](auto d) { return expandLabels(setLabel(d, {"a5"}, "OMe")).doc; },
       [](auto d) { return expandLabels(d).doc; }},
      {"applyExpansionLayout",
       [](auto d) {
         // The expansion is put together by hand with just a document, so the layout step is
         // tested apart from the expansion itself.
         return applyExpansionLayout(LabelExpansion{d, {}, {}, {}, {}}, {{"a5", Point{1, 2}}}).doc;
       },
       [](auto d) {
         // a5 already stands at (340, 0), so placing it there is no change.
         return applyExpansionLayout(LabelExpansion{d, {}, {}, {}, {}}, {{"a5", Point{340, 0}}})
             .doc;
       }},
  });
}

TEST(EditPurity, AlignAndDistribute) {
  // The boxes are supplied by the caller and match the atoms: a1 to a3 span 0 to 80, a4 and a5
  // span 300 to 340. Static storage lets the lambdas below use the list without capturing it.
  static const std::vector<ArrangeGroup> groups{{{"a1", "a2", "a3"}, {}, Rect{0, 0, 80, 0}},
                                                {{"a4", "a5"}, {}, Rect{300, 0, 40, 0}},
                                                {{}, {"o5"}, Rect{200, 200, 30, 17}}};
  // The text box leaves gaps of 120 and 70 to its neighbours, so distributing has something to
  // even out. A shift of 1e-10 must count as no move at all.
  checkFamily({
      {"alignGroups", [](auto d) { return alignGroups(d, groups, AlignMode::Left); },
       [](auto d) {
         // Both boxes have their top at 0, so they are already aligned.
         return alignGroups(d, {groups[0], groups[1]}, AlignMode::Top);
       }},
      {"distributeGroups", [](auto d) { return distributeGroups(d, groups, DistributeAxis::X); },
       [](auto d) {
         // With two groups there is none between the outer ones to move.
         return distributeGroups(d, {groups[0], groups[1]}, DistributeAxis::X);
       }},
      {"moveGroup", [](auto d) { return moveGroup(d, groups[2], 1, 0); },
       [](auto d) { return moveGroup(d, groups[2], 1e-10, 0); }},
  });
}

}  // namespace
}  // namespace quorix::model
