#include "model/arrange.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/edit_fixtures.h"
#include "scene/scene.h"

namespace quorix::model {
namespace {

using namespace fixtures;

// A scene holding only what arranging reads: label boxes and object bounds.
scene::Scene sceneOf(std::vector<std::pair<std::string, Rect>> objects,
                     std::vector<std::pair<std::string, std::vector<Rect>>> labels = {}) {
  scene::Scene s;
  for (auto& [id, r] : objects) s.objectBounds.put(id, r);
  for (auto& [id, boxes] : labels) s.labelBoxes.put(id, boxes);
  return s;
}

// The same, in the shape align and distribute take (the scene is kept with it).
struct Drawn {
  std::shared_ptr<scene::Scene> scene;
  DrawnBounds bounds;
  operator const DrawnBounds&() const { return bounds; }
};
Drawn sceneWith(std::vector<std::pair<std::string, Rect>> objects,
                std::vector<std::pair<std::string, std::vector<Rect>>> labels = {}) {
  auto s = std::make_shared<scene::Scene>(sceneOf(std::move(objects), std::move(labels)));
  return Drawn{s, scene::drawnBounds(*s)};
}

// Two ethane molecules, one at the origin and one lower right.
DocumentPtr twoMolecules(std::vector<DocObject> objects = {}) {
  return drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 100, 100}, {"a4", 140, 100}},
                 {{"b1", "a1", "a2"}, {"b2", "a3", "a4"}}, std::move(objects));
}

double xOf(const DocumentPtr& doc, const std::string& id) {
  return doc->atoms.find(id)->x;
}

TEST(ArrangeGroups, OneSelectedAtomBringsItsWholeMolecule) {
  DocumentPtr doc = twoMolecules();
  auto groups = arrangeGroups(*doc, Selection{{"a2", "a3"}, {}, {}}, sceneWith({}));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].atoms, (IdList{"a2", "a1"}));
  EXPECT_EQ(groups[0].bounds, (Rect{0, 0, 40, 0}));
  DocumentPtr aligned = alignGroups(doc, groups, AlignMode::Left);
  EXPECT_EQ(xOf(aligned, "a3"), 0);
  EXPECT_EQ(xOf(aligned, "a4"), 40);
  EXPECT_EQ(xOf(aligned, "a1"), 0);
}

TEST(ArrangeGroups, AttachedArrowsGoWithOneMoleculeOrNowhere) {
  ArrowObject within = arrow(ArrowKind::Curved, 0, 10, 40, 10);
  within.bend = 0.3;
  within.from = bondTarget("b1");
  within.to = atomTarget("a2");
  ArrowObject across = within;
  across.to = atomTarget("a3");
  ArrowObject half = within;
  half.from.reset();
  DocumentPtr doc = twoMolecules({object("o1", within), object("o2", across), object("o3", half)});
  auto groups = arrangeGroups(
      *doc, Selection{{"a1", "a3"}, {}, {"o1", "o2", "o3"}},
      sceneWith(
          {{"o1", Rect{0, 5, 40, 10}}, {"o2", Rect{0, 0, 100, 100}}, {"o3", Rect{0, 0, 40, 10}}}));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].objects, (IdList{"o1"}));
  EXPECT_EQ(groups[0].bounds, (Rect{0, 0, 40, 0}));  // an attached arrow does not widen
  EXPECT_TRUE(groups[1].objects.empty());
}

TEST(ArrangeGroups, OrbitalsFollowTheirAtomOrStay) {
  OrbitalObject onAtom;
  onAtom.at = "a3";
  onAtom.x = 100;
  onAtom.y = 100;
  OrbitalObject free;
  free.x = 300;
  free.y = 300;
  DocumentPtr doc = twoMolecules({object("o1", onAtom), object("o2", free)});
  Drawn s = sceneWith({{"o1", Rect{90, 80, 20, 40}}, {"o2", Rect{290, 290, 20, 20}}});
  // o1 sits on an unselected molecule: not arranged; o2 is free: its own group.
  auto groups = arrangeGroups(*doc, Selection{{"a1"}, {}, {"o1", "o2"}}, s);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_TRUE(groups[0].objects.empty());
  EXPECT_EQ(groups[1].objects, (IdList{"o2"}));
  // With its molecule selected, the orbital joins it and widens its bounds.
  auto withMolecule = arrangeGroups(*doc, Selection{{"a3"}, {}, {}}, s);
  ASSERT_EQ(withMolecule.size(), 1u);
  EXPECT_EQ(withMolecule[0].objects, (IdList{"o1"}));
  EXPECT_EQ(withMolecule[0].bounds, (Rect{90, 80, 50, 40}));
}

TEST(ArrangeGroups, BracketsTakeInWhatTheyEnclose) {
  BracketObject around;
  around.x = -10;
  around.y = -10;
  around.w = 60;
  around.h = 20;
  DocumentPtr doc = twoMolecules({object("o1", around)});
  auto groups = arrangeGroups(*doc, Selection{{"a1", "a3"}, {}, {"o1"}},
                              sceneWith({{"o1", Rect{-12, -12, 64, 24}}}));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].objects, (IdList{"o1"}));
  EXPECT_EQ(groups[0].atoms, (IdList{"a1", "a2"}));
  EXPECT_EQ(groups[1].atoms, (IdList{"a3", "a4"}));  // its centre lies outside
  DocumentPtr aligned = alignGroups(doc, groups, AlignMode::Top);
  EXPECT_EQ(aligned->objects.find("o1")->as<BracketObject>()->y, -10);
  EXPECT_EQ(aligned->atoms.find("a3")->y, -12);
}

// The count needs label boxes only where a selected bracket takes groups in:
// a label box that moves a group's centre into the bracket changes the count.
TEST(ArrangeGroups, CountAsTheGroupsWithOrWithoutBrackets) {
  BracketObject around;
  around.x = -10;
  around.y = -10;
  around.w = 60;
  around.h = 20;
  DocumentPtr doc = twoMolecules({object("o1", around), object("o2", arrow(ArrowKind::Forward, 300, 0, 380, 0))});
  // A far label box on a3 puts the lower molecule's centre inside the bracket.
  Drawn drawn = sceneWith({{"o1", Rect{-12, -12, 64, 24}}, {"o2", Rect{300, -5, 80, 10}}},
                          {{"a3", {Rect{-100, -100, 10, 10}}}});
  struct Case {
    const char* name;
    Selection selection;
    std::size_t count;
  } cases[] = {
      {"one molecule", Selection{{"a1"}, {}, {}}, 1},
      {"two molecules", Selection{{"a1", "a3"}, {}, {}}, 2},
      {"molecules and an arrow", Selection{{"a1", "a3"}, {}, {"o2"}}, 3},
      {"the bracket takes both in", Selection{{"a1", "a3"}, {}, {"o1"}}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arrangeGroupCount(*doc, c.selection, drawn), c.count) << c.name;
    EXPECT_EQ(arrangeGroups(*doc, c.selection, drawn).size(), c.count) << c.name;
    // Counted up to a limit, as the inspector counts them.
    for (std::size_t atMost : {1u, 2u})
      EXPECT_EQ(arrangeGroupCount(*doc, c.selection, drawn, atMost), std::min(c.count, atMost))
          << c.name << ", up to " << atMost;
  }
}

TEST(MergeBracketGroups, LargerBracketsAbsorbSmallerOnesFirst) {
  BracketObject big, small;
  big.w = 100;
  big.h = 100;
  small.x = 10;
  small.y = 10;
  small.w = 20;
  small.h = 20;
  DocumentPtr doc = drawing({}, {}, {object("o1", small), object("o2", big)});
  std::vector<ArrangeGroup> groups{{{}, {"o1"}, Rect{10, 10, 20, 20}},
                                   {{}, {"o2"}, Rect{0, 0, 100, 100}},
                                   {{}, {"o3"}, Rect{500, 500, 1, 1}}};
  auto merged = mergeBracketGroups(*doc, groups);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].objects, (IdList{"o2", "o1"}));
  EXPECT_EQ(merged[1].objects, (IdList{"o3"}));
}

TEST(AlignGroups, LabelsCountInTheBounds) {
  DocumentPtr doc = twoMolecules();
  Drawn s = sceneWith({}, {{"a1", {Rect{-50, -8, 55, 16}}}});  // a long label on a1
  auto groups = arrangeGroups(*doc, Selection{{"a1", "a3"}, {}, {}}, s);
  DocumentPtr left = alignGroups(doc, groups, AlignMode::Left);
  EXPECT_EQ(xOf(left, "a1"), 0);
  EXPECT_EQ(xOf(left, "a3"), -50);  // lines up with the label's left edge
}

TEST(AlignGroups, EveryModeAndTooFewGroups) {
  DocumentPtr doc = twoMolecules();
  std::vector<ArrangeGroup> groups{{{"a1", "a2"}, {}, Rect{0, 0, 40, 10}},
                                   {{"a3", "a4"}, {}, Rect{100, 100, 40, 30}}};
  struct Case {
    AlignMode mode;
    double dx, dy;  // of the first group
  } cases[] = {{AlignMode::Left, 0, 0}, {AlignMode::Center, 50, 0}, {AlignMode::Right, 100, 0},
               {AlignMode::Top, 0, 0},  {AlignMode::Middle, 0, 60}, {AlignMode::Bottom, 0, 120}};
  for (const Case& c : cases) {
    DocumentPtr aligned = alignGroups(doc, groups, c.mode);
    EXPECT_EQ(aligned->atoms.find("a1")->x, c.dx) << int(c.mode);
    EXPECT_EQ(aligned->atoms.find("a1")->y, c.dy) << int(c.mode);
  }
  EXPECT_EQ(alignGroups(doc, {groups[0]}, AlignMode::Left), doc);
  EXPECT_EQ(alignGroups(doc, {groups[0], groups[0]}, AlignMode::Left), doc);
  EXPECT_EQ(alignModeFromText("sideways"), AlignMode::Middle);
  EXPECT_EQ(alignModeFromText("right"), AlignMode::Right);
}

TEST(DistributeGroups, EqualGapsBetweenTheOuterGroups) {
  DocObject t1 = object("o1", TextObject{}), t2 = object("o2", TextObject{}),
            t3 = object("o3", TextObject{});
  t2.as<TextObject>()->x = 60;
  t3.as<TextObject>()->x = 90;
  DocumentPtr doc = drawing({}, {}, {t1, t2, t3});
  // Widths 10, 20 and 10 from 0 to 100, given out of order.
  std::vector<ArrangeGroup> groups{{{}, {"o2"}, Rect{60, 0, 20, 5}},
                                   {{}, {"o1"}, Rect{0, 0, 10, 5}},
                                   {{}, {"o3"}, Rect{90, 0, 10, 5}}};
  DocumentPtr spaced = distributeGroups(doc, groups, DistributeAxis::X);
  EXPECT_EQ(spaced->objects.find("o2")->as<TextObject>()->x, 40);
  EXPECT_EQ(spaced->objects.find("o1")->as<TextObject>()->x, 0);
  EXPECT_EQ(spaced->objects.find("o3")->as<TextObject>()->x, 90);
  EXPECT_EQ(distributeGroups(doc, {groups[0], groups[1]}, DistributeAxis::X), doc);
  EXPECT_EQ(distributeGroups(doc, groups, DistributeAxis::Y), doc);  // all level already
}

TEST(ArrangeGroups, WithTheRealScene) {
  // An oxygen's label widens its molecule's bounds beyond the atom centre.
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0, "O"}, {"a3", 200, 50}, {"a4", 240, 50}},
                            {{"b1", "a1", "a2"}, {"b2", "a3", "a4"}});
  scene::Scene s = scene::buildScene(*doc, scene::SceneOptions{});
  auto groups = arrangeGroups(*doc, Selection{}, scene::drawnBounds(s));
  EXPECT_TRUE(groups.empty());  // an empty selection arranges nothing by itself
  groups = arrangeGroups(*doc, Selection{{"a1", "a3"}, {}, {}}, scene::drawnBounds(s));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_GT(groups[0].bounds.x + groups[0].bounds.w, 40);
}

}  // namespace
}  // namespace quorix::model
