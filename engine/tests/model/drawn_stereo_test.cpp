#include "model/drawn_stereo.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorix::model {
namespace {

Spoke spoke(const char* atom, double degreesFromX, int mark = 0, double length = 1) {
  return {atom, fromAngle(degreesFromX * kRadiansPerDegree, length), mark};
}

std::vector<Spoke> mirrored(std::vector<Spoke> spokes) {
  for (Spoke& s : spokes) s.at.x = -s.at.x;
  return spokes;
}

std::vector<Spoke> marksSwapped(std::vector<Spoke> spokes) {
  for (Spoke& s : spokes) s.mark = -s.mark;
  return spokes;
}

TEST(DrawnHandedness, MirrorAndSwappedMarksTurnItRound) {
  struct Case {
    const char* name;
    std::vector<Spoke> spokes;
  };
  const Case cases[] = {
      {"three bonds, a wedge", {spoke("a", -90, 1), spoke("b", 30), spoke("c", 150)}},
      {"four bonds, a wedge and a hash",
       {spoke("a", -90), spoke("b", 30), spoke("c", 150, 1), spoke("", 90, -1, 0.72)}},
      {"four bonds, a wedge between surrounding plain bonds",
       {spoke("a", 0, 1), spoke("b", 90), spoke("c", 210), spoke("", -75, 0, 0.72)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handedness h = drawnHandedness(c.spokes);
    EXPECT_NE(h.sign, 0);
    EXPECT_TRUE(h.certain);
    EXPECT_EQ(drawnHandedness(mirrored(c.spokes)), (Handedness{-h.sign, true}));
    EXPECT_EQ(drawnHandedness(marksSwapped(c.spokes)), (Handedness{-h.sign, true}));
  }
}

TEST(DrawnHandedness, ImplicitHydrogenAndItsDrawnPlaceReadAlike) {
  // The same centre, its hydrogen implicit and drawn in a gap beside the
  // wedge with a hash: the same handedness over the same atoms.
  std::vector<Spoke> implicit{spoke("a", -90), spoke("b", 30), spoke("c", 150, 1)};
  std::vector<Spoke> drawn = implicit;
  drawn.push_back(spoke("", 90, -1, 0.72));
  EXPECT_EQ(drawnHandedness(implicit), drawnHandedness(drawn));
}

TEST(DrawnHandedness, AmbiguousDrawingsAreNotCertain) {
  struct Case {
    const char* name;
    std::vector<Spoke> spokes;
    int sign;  // 0: none; else that of the same drawing's first mark alone
  };
  // The first-wedge reading of {a wedge at 150; plain at -90, 30}.
  int reference =
      drawnHandedness(std::vector<Spoke>{spoke("a", -90), spoke("b", 30), spoke("c", 150, 1)}).sign;
  const Case cases[] = {
      // The three plain bonds on one side of a line through the centre.
      {"plain bonds in a half plane",
       {spoke("a", -90), spoke("b", 30), spoke("c", 150, 1), spoke("", 90, 0, 0.72)},
       reference},
      // A second mark that says the opposite: the first one decides.
      {"marks that disagree",
       {spoke("a", -90), spoke("b", 30), spoke("c", 150, 1), spoke("", 90, 1, 0.72)},
       reference},
      {"no mark", {spoke("a", -90), spoke("b", 30), spoke("c", 150)}, 0},
      {"the other two bonds on one line", {spoke("a", 90, 1), spoke("b", 0), spoke("c", 180)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handedness h = drawnHandedness(c.spokes);
    EXPECT_EQ(h.sign, c.sign);
    EXPECT_FALSE(h.certain);
  }
}

}  // namespace
}  // namespace quorix::model
