/*
 * Pins down what a position in the drawing picks out: atoms before bonds before annotations, with
 * a reach set in screen pixels that therefore shrinks in document units as the zoom grows. Small
 * documents come from the fixtures and the local makers, and are passed to the hit functions
 * together with the scene drawn from them, because label boxes and object bounds are read from the
 * scene. The same pair feeds selection by rectangle and lasso, and the selection's bounds and
 * frame. The handle tests need no scene, just an AppState put together by stateOf.
 */
#include "editor/hit_test.h"

#include <gtest/gtest.h>

#include <cmath>

#include "editor/editor_fixtures.h"
#include "editor/scene_cache.h"
#include "model/geometry.h"
#include "model/repeat.h"

namespace quorix::editor {
namespace {

using namespace testing;
using model::DocObject;
using model::Point;
using model::Rect;

// Both ends are left unattached, so a test that needs an attachment sets `from` on the result, as
// the arrow handle test does.
DocObject arrow(std::string id, double x1, double y1, double x2, double y2,
                model::ArrowKind kind = model::ArrowKind::Forward,
                std::optional<double> bend = std::nullopt) {
  model::ArrowObject a;
  a.kind = kind;
  a.x1 = x1;
  a.y1 = y1;
  a.x2 = x2;
  a.y2 = y2;
  a.bend = bend;
  return DocObject{std::move(id), a};
}

DocObject bracket(std::string id, double x, double y, double w, double h) {
  model::BracketObject b;
  b.x = x;
  b.y = y;
  b.w = w;
  b.h = h;
  return DocObject{std::move(id), b};
}

DocObject text(std::string id, double x, double y, std::string body) {
  model::TextObject t;
  t.x = x;
  t.y = y;
  t.text = std::move(body);
  t.size = 17;
  return DocObject{std::move(id), t};
}

// Keeps a document beside the scene drawn from it. The member order matters: doc is initialised
// first and the scene is made from the member, since the parameter has been moved from by then.
// The cache is a temporary, so the scene has to stay alive through its own pointer.
struct Scened {
  model::DocumentPtr doc;
  ScenePtr scene;
  explicit Scened(model::DocumentPtr d)
      : doc(std::move(d)), scene(SceneCache().sceneFor(doc, true)) {}
};

TEST(HitRadii, AtomRadiusIsThreeTenthsOfABondHeldWithinNineToFourteenPixels) {
  auto doc = model::newDocument();  // bond length 40
  // Radii are in document units, while the limits are in pixels. At zoom 4 the atom's 0.3 * 40 * 4
  // = 48 pixels is held to 14, and 14 / 4 = 3.5; at zoom 0.5 its 6 pixels rise to 9, and 9 / 0.5 =
  // 18. The bond radius is 7 pixels at all four zooms and does not depend on the document.
  struct Case {
    double zoom, atom, bond;
  } cases[] = {{1, 12, 7}, {4, 3.5, 1.75}, {0.5, 18, 14}, {0.1, 90, 70}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(atomHitRadius(*doc, c.zoom), c.atom) << c.zoom;
    EXPECT_DOUBLE_EQ(bondHitRadius(c.zoom), c.bond) << c.zoom;
  }
}

TEST(HitTest, KindsOrderAndTies) {
  struct Case {
    const char* name;
    model::DocumentPtr doc;
    Point p;
    HitOptions options;
    std::optional<HitResult> want;
  };
  auto pair = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")});
  auto close = documentOf({atomAt("a1", 0, 0), atomAt("a2", 10, 0)}, {});
  // The point (20, 0) lies 5 from both bonds, within their reach of 7, and more than 20 from the
  // four atoms, so the tie between the bonds is what decides.
  auto parallel = documentOf(
      {atomAt("a1", 0, -5), atomAt("a2", 40, -5), atomAt("a3", 0, 5), atomAt("a4", 40, 5)},
      {bondOf("b1", "a1", "a2"), bondOf("b2", "a3", "a4")});
  // The arrow runs exactly along the bond, so distance cannot separate them. The atoms are 80
  // apart so that the middle is 40 from either, far outside the atom radius of 12.
  auto overBond = documentOf({atomAt("a1", 0, 0), atomAt("a2", 80, 0)}, {bondOf("b1", "a1", "a2")},
                             {arrow("o1", 0, 0, 80, 0)});
  auto texts = documentOf({}, {}, {text("o1", 0, 0, "Heat"), text("o2", 0, 0, "Heat")});
  auto brackets = documentOf({}, {}, {bracket("o1", 0, 0, 200, 100)});
  HitOptions excludeA1;
  excludeA1.exclude = "a1";
  // Several rows reuse one point so that the options alone explain the difference. At (3, 0) the
  // bond is at distance 0 and a1 at 3, yet the atom wins; without a1 the next atom is 37 away, so
  // the bond is found. At (40, 8) and (40, 8.5) the pointer is past the bond's 7 pixels but inside
  // the arrow's 9.
  Case cases[] = {
      {"an atom wins over the bond under it", pair, {3, 0}, {}, HitResult{HitKind::Atom, "a1"}},
      {"the middle of a bond", pair, {20, 2}, {}, HitResult{HitKind::Bond, "b1"}},
      {"atoms switched off", pair, {3, 0}, HitOptions::bondsOnly(), HitResult{HitKind::Bond, "b1"}},
      {"an excluded atom", pair, {3, 0}, excludeA1, HitResult{HitKind::Bond, "b1"}},
      {"equally near atoms: the earlier", close, {5, 0}, {}, HitResult{HitKind::Atom, "a1"}},
      {"equally near bonds: the later", parallel, {20, 0}, {}, HitResult{HitKind::Bond, "b2"}},
      {"a bond wins over an object", overBond, {40, 1}, {}, HitResult{HitKind::Bond, "b1"}},
      {"objects switched off", overBond, {40, 8}, HitOptions::noObjects(), std::nullopt},
      {"an arrow within 9 pixels", overBond, {40, 8.5}, {}, HitResult{HitKind::Object, "o1"}},
      {"overlapping annotations: the last added",
       texts,
       {5, 5},
       {},
       HitResult{HitKind::Object, "o2"}},
      {"a bracket's arm", brackets, {1, 50}, {}, HitResult{HitKind::Object, "o1"}},
      {"inside a bracket, away from its arms", brackets, {100, 50}, {}, std::nullopt},
      {"nothing near", pair, {20, 30}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The scene is built anew for each row, and a zoom of 1 makes document units and pixels equal,
    // so the distances in the table can be read as either.
    Scened s(c.doc);
    EXPECT_EQ(hitTest(*s.doc, *s.scene, c.p, 1, c.options), c.want) << c.name;
  }
}

TEST(HitTest, ALabelCountsAsItsAtomUnlessAnotherAtomIsNearer) {
  model::Atom labelled = atomAt("a1", 0, 0);
  labelled.label = "OMe";
  Scened s(documentOf({labelled}, {}));
  const auto* boxes = s.scene->labelBoxes.find("a1");
  ASSERT_TRUE(boxes && !boxes->empty());
  Rect box = boxes->back();
  // Half a unit inside the right edge of the last label box, at mid-height. The assertion on the
  // next line makes sure that the atom's own radius of 12 cannot explain the hit.
  Point far{box.x + box.w - 0.5, box.y + box.h / 2};
  ASSERT_GT(model::distance(far, {0, 0}), 12) << "the label must reach past the atom radius";
  EXPECT_EQ(hitTest(*s.doc, *s.scene, far, 1), (HitResult{HitKind::Atom, "a1"}));

  // The second atom is 5 from the point, and a1's centre is more than 12 away, so the point is
  // inside a1's label and still goes to a2.
  Scened two(documentOf({labelled, atomAt("a2", far.x + 5, far.y)}, {}));
  EXPECT_EQ(hitTest(*two.doc, *two.scene, far, 1), (HitResult{HitKind::Atom, "a2"}));
}

TEST(ObjectHitBoxes, BracketArmsRepeatTicksAndSceneBounds) {
  auto doc = documentOf({}, {}, {bracket("o1", 0, 0, 200, 100), text("o2", 10, 10, "A")});
  Scened s(doc);
  // A bracket is hit on two narrow strips along its sides, not over its whole area. Together the
  // checks place one strip at the left edge and one ending at the right edge, equally wide and at
  // least 0.15 of the bond length of 40, which is 6.
  auto arms = objectHitBoxes(*doc, "o1", *s.scene);
  ASSERT_EQ(arms.size(), 2u);
  EXPECT_EQ(arms[0].x, 0);
  EXPECT_EQ(arms[1].x + arms[1].w, 200);
  EXPECT_EQ(arms[0].w, arms[1].w);
  EXPECT_GE(arms[0].w, 0.15 * 40);
  EXPECT_EQ(arms[0].h, 100);
  auto textBox = objectHitBoxes(*doc, "o2", *s.scene);
  ASSERT_EQ(textBox.size(), 1u);
  EXPECT_EQ(textBox[0], *s.scene->objectBounds.find("o2"));
  EXPECT_TRUE(objectHitBoxes(*doc, "o9", *s.scene).empty());

  // A repeat unit is likewise hit at its two ticks, one box per end. Points 20 off the line
  // between the ends are inside the boxes, while the middle of the unit is outside the first.
  model::RepeatEnd e1 = model::freeRepeatEnd({0, 0}, 0);
  model::RepeatEnd e2 = model::freeRepeatEnd({100, 0}, model::kTau / 2);
  auto repeatDoc =
      documentOf({}, {}, {model::makeRepeat("o1", e1, e2, model::BracketStyle::Round, 56)});
  Scened r(repeatDoc);
  auto ticks = objectHitBoxes(*repeatDoc, "o1", *r.scene);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_TRUE(model::rectContains(ticks[0], {0, 20}));
  EXPECT_TRUE(model::rectContains(ticks[1], {100, -20}));
  EXPECT_FALSE(model::rectContains(ticks[0], {50, 0}));
}

TEST(SelectInRect, AtomsInsideBondsBetweenThemObjectsTouching) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0)},
                        {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3")},
                        {bracket("o1", 100, -20, 40, 40)});
  Scened s(doc);
  // A bond is taken when both its atoms are, an object as soon as it is touched. The rectangle
  // {75, -5, 25, 10} ends at x = 100, exactly where the bracket's left arm begins, which is
  // enough; it holds a3 but not a2, so b2 stays out. A rectangle of zero height still takes the
  // atoms on its edge.
  struct Case {
    const char* name;
    Rect r;
    Selection want;
  } cases[] = {
      {"one end of a bond", {-5, -5, 10, 10}, {{"a1"}, {}, {}}},
      {"edges included", {0, 0, 40, 0}, {{"a1", "a2"}, {"b1"}, {}}},
      {"a bracket touched at its arm", {75, -5, 25, 10}, {{"a3"}, {}, {"o1"}}},
      {"everything", {-10, -30, 200, 60}, {{"a1", "a2", "a3"}, {"b1", "b2"}, {"o1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(selectInRect(*doc, *s.scene, c.r), c.want) << c.name;
}

TEST(SelectInLasso, EvenOddInsideWithTheBoxRejection) {
  auto doc =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 200, 0)},
                 {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3")}, {text("o1", 10, 20, "x")});
  Scened s(doc);
  // Two points enclose no area, so the result is empty even though the box around them holds
  // atoms.
  EXPECT_EQ(selectInLasso(*doc, *s.scene, {{-10, -10}, {60, 60}}), Selection{});
  Selection got = selectInLasso(*doc, *s.scene, {{-10, -10}, {60, -10}, {60, 60}, {-10, 60}});
  EXPECT_EQ(got, (Selection{{"a1", "a2"}, {"b1"}, {"o1"}}));
  // The slanted side is the line x + y = 10. For a1 the sum is 0, which is inside; for a2 it is
  // 40, which is outside, and b1 goes with it.
  Selection triangle = selectInLasso(*doc, *s.scene, {{-10, -10}, {20, -10}, {-10, 20}});
  EXPECT_EQ(triangle, (Selection{{"a1"}, {}, {}}));
}

TEST(SelectionOperations, ToggleMergeAllAndFromAtoms) {
  HitResult a1{HitKind::Atom, "a1"};
  HitResult b1{HitKind::Bond, "b1"};
  Selection s{{"a2"}, {}, {}};
  EXPECT_EQ(selectionOfHit(b1), (Selection{{}, {"b1"}, {}}));
  EXPECT_FALSE(selectionHas(s, a1));
  // Toggling appends at the end of the list, and toggling again restores the earlier selection
  // exactly, order included.
  Selection added = toggleInSelection(s, a1);
  EXPECT_EQ(added, (Selection{{"a2", "a1"}, {}, {}}));
  EXPECT_TRUE(selectionHas(added, a1));
  EXPECT_EQ(toggleInSelection(added, a1), s);
  // Merging keeps the first selection's order and appends what is new from the second: a1 and b1
  // are already there and are not repeated.
  EXPECT_EQ(mergeSelections({{"a2", "a1"}, {"b1"}, {}}, {{"a1", "a3"}, {"b2", "b1"}, {"o1"}}),
            (Selection{{"a2", "a1", "a3"}, {"b1", "b2"}, {"o1"}}));

  auto doc =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0)},
                 {bondOf("b1", "a2", "a3"), bondOf("b2", "a1", "a2")}, {text("o1", 0, 0, "x")});
  EXPECT_EQ(selectionOfAll(*doc), (Selection{{"a1", "a2", "a3"}, {"b1", "b2"}, {"o1"}}));
  // The atoms keep the order they were asked for in, not the document's. Bond b2 joins a1 and a2
  // and comes along; b1 would need a3 as well.
  EXPECT_EQ(selectionFromAtoms(*doc, {"a2", "a1"}), (Selection{{"a2", "a1"}, {"b2"}, {}}));
}

TEST(SelectionBounds, AtomsWithLabelsAndObjects) {
  model::Atom n = atomAt("a2", 40, 0, "N");
  auto doc =
      documentOf({atomAt("a1", 0, 0), n, atomAt("a3", 0, 100)},
                 {bondOf("b1", "a1", "a2"), bondOf("b2", "a1", "a3")}, {text("o1", 200, 200, "x")});
  Scened s(doc);
  EXPECT_EQ(selectionBounds(*doc, *s.scene, {}), std::nullopt);
  // Atoms without a label count as bare points, so two of them on a vertical line give a box of
  // zero width.
  EXPECT_EQ(selectionBounds(*doc, *s.scene, {{"a1", "a3"}, {}, {}}), (Rect{0, 0, 0, 100}));
  // A bond selected alone is measured through its end atoms, which brings in the drawn N at a2:
  // the box grows past x = 40 and above y = 0.
  auto withLabel = selectionBounds(*doc, *s.scene, {{}, {"b1"}, {}});
  ASSERT_TRUE(withLabel);
  EXPECT_EQ(withLabel->x, 0);
  EXPECT_GT(withLabel->x + withLabel->w, 40) << "the N label reaches past its atom";
  EXPECT_LT(withLabel->y, 0);
  auto withObject = selectionBounds(*doc, *s.scene, {{"a1"}, {}, {"o1"}});
  Rect o = *s.scene->objectBounds.find("o1");
  EXPECT_EQ(withObject, (Rect{0, 0, o.x + o.w, o.y + o.h}));
}

// Sets just the fields that the frame and handle functions are tested on; the rest of the state
// keeps its defaults.
AppState stateOf(model::DocumentPtr doc, Selection sel, Tool tool, View view = {}) {
  AppState s;
  s.doc = std::move(doc);
  s.selection = std::make_shared<const Selection>(std::move(sel));
  s.tool = tool;
  s.view = view;
  return s;
}

TEST(SelectionFrame, OnlyForSeveralItemsWithTheSelectTool) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")},
                        {arrow("o1", 0, 50, 80, 50), arrow("o2", 0, 80, 80, 80)});
  Scened s(doc);
  // The view is an offset of (10, 20) and a zoom of 2, so the atoms at x = 0 and 40 appear at 10
  // and 90, both at y = 20.
  View view{10, 20, 2};
  EXPECT_EQ(selectionFrame(stateOf(doc, {{"a1"}, {}, {}}, Tool::Select, view), *s.scene),
            std::nullopt)
      << "one atom";
  EXPECT_TRUE(selectionFrame(stateOf(doc, {{"a1"}, {}, {"o1"}}, Tool::Select, view), *s.scene))
      << "one atom with one arrow";
  EXPECT_EQ(selectionFrame(stateOf(doc, {{}, {"b1"}, {}}, Tool::Bond, view), *s.scene),
            std::nullopt);
  auto f = selectionFrame(stateOf(doc, {{}, {"b1"}, {}}, Tool::Select, view), *s.scene);
  ASSERT_TRUE(f);
  // The frame stands 9 pixels off the bounds: 10 - 9 = 1, 20 - 9 = 11, 80 + 18 = 98 and 0 + 18 =
  // 18. The last point is centred at x = 50, 22 above the top edge. A single bond gets a frame
  // although it is one selected item.
  EXPECT_EQ(*f, (SelectionFrame{1, 11, 98, 18, {50, -11}}));
}

TEST(ArrowHandles, EndsWithTheSelectToolAndOnlyABendWithTheArrowTool) {
  model::DocObject curved = arrow("o2", 0, 0, 100, 0, model::ArrowKind::Curved, 0.3);
  // Attaches the start to an atom that already sits at the arrow's start point, so startAttached
  // can be told apart from endAttached without moving the curve.
  curved.as<model::ArrowObject>()->from = model::AttachTarget{model::AttachKind::Atom, "a1"};
  auto doc = documentOf({atomAt("a1", 0, 0)}, {}, {arrow("o1", 0, 50, 80, 50), curved});
  auto straight = arrowHandles(stateOf(doc, {{}, {}, {"o1"}}, Tool::Select));
  ASSERT_TRUE(straight);
  EXPECT_EQ(straight->start, (Point{0, 50}));
  EXPECT_EQ(straight->end, (Point{80, 50}));
  EXPECT_EQ(straight->bend, std::nullopt);
  // With the arrow tool the ends are not offered, and a straight arrow has no bend, so nothing
  // remains to show.
  EXPECT_EQ(arrowHandles(stateOf(doc, {{}, {}, {"o1"}}, Tool::Arrow)), std::nullopt);
  EXPECT_EQ(arrowHandles(stateOf(doc, {{"a1"}, {}, {"o1"}}, Tool::Select)), std::nullopt)
      << "two items";

  auto bendOnly = arrowHandles(stateOf(doc, {{}, {}, {"o2"}}, Tool::Arrow));
  ASSERT_TRUE(bendOnly);
  EXPECT_EQ(bendOnly->start, std::nullopt);
  EXPECT_TRUE(bendOnly->startAttached);
  EXPECT_FALSE(bendOnly->endAttached);
  Point apex = model::arcThrough({0, 0}, {100, 0}, 0.3)->apex;
  ASSERT_TRUE(bendOnly->bend);
  EXPECT_NEAR(bendOnly->bend->x, apex.x, 1e-9);
  EXPECT_NEAR(bendOnly->bend->y, apex.y, 1e-9);
}

TEST(ShapeHandles, BracketCornersRepeatTicksAndOrbitalTip) {
  model::OrbitalObject s;
  s.kind = model::OrbitalKind::S;
  s.x = 10;
  s.y = 10;
  s.angle = 0;
  s.size = 40;
  model::RepeatEnd e1 = model::freeRepeatEnd({0, 0}, 0);
  model::RepeatEnd e2 = model::freeRepeatEnd({100, 0}, 0);
  auto doc = documentOf({}, {},
                        {bracket("o1", 0, 0, 50, 30), DocObject{"o2", s},
                         model::makeRepeat("o3", e1, e2, model::BracketStyle::Round, 56)});
  auto b = shapeHandles(stateOf(doc, {{}, {}, {"o1"}}, Tool::Bracket));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->handles, (std::vector<ShapeHandle>{
                            {"nw", {0, 0}}, {"ne", {50, 0}}, {"sw", {0, 30}}, {"se", {50, 30}}}));
  // The tool has to fit the shape: a bracket shows its corners under the bracket tool and nothing
  // under the orbital tool.
  EXPECT_EQ(shapeHandles(stateOf(doc, {{}, {}, {"o1"}}, Tool::Orbital)), std::nullopt);
  auto o = shapeHandles(stateOf(doc, {{}, {}, {"o2"}}, Tool::Orbital));
  ASSERT_TRUE(o);
  ASSERT_EQ(o->handles.size(), 1u);
  EXPECT_EQ(o->handles[0].part, "tip");
  // The tip handle lies 0.45 of the size along the orbital's angle. At angle 0 that is 40 * 0.45 =
  // 18 to the right of x = 10.
  EXPECT_NEAR(o->handles[0].at.x, 10 + 40 * 0.45, 1e-9);
  auto r = shapeHandles(stateOf(doc, {{}, {}, {"o3"}}, Tool::Select));
  ASSERT_TRUE(r);
  std::vector<std::string> parts;
  for (const auto& h : r->handles) parts.push_back(h.part);
  // Handles come in threes per end, the middle followed by the two tips. Index 3 is therefore the
  // second end's middle and index 4 its first tip, as the checks below rely on.
  EXPECT_EQ(parts, (std::vector<std::string>{"mid0", "tip0a", "tip0b", "mid1", "tip1a", "tip1b"}));
  auto tick = model::repeatEndTick(e2, 56);
  EXPECT_EQ(r->handles[4].at, tick[0]);
  EXPECT_EQ(r->handles[3].at, (Point{100, 0}));
}

}  // namespace
}  // namespace quorix::editor
