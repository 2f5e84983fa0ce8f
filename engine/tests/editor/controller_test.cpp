/*
 * Feeds scripted pointer events to a full editor and compares the document, selection, undo depth
 * and passing display state with what the gesture should leave. The single-gesture cases for
 * drawing and selecting are table rows that check() runs, each on a fresh Harness, in a fixed
 * order: load, select, run the steps, compare. Tests that must look at the editor in the middle of
 * a gesture, or keep one editor through several gestures, drive the Harness directly. Coordinates
 * are both screen pixels and document units, because the Harness starts at zoom 1 with the view at
 * the origin; only the zoom change in the snapping test parts the two.
 */
#include "editor/controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "editor/editor_fixtures.h"
#include "model/atom_edits.h"
#include "model/atom_graph.h"
#include "model/geometry.h"

namespace quorix::editor {
namespace {

using namespace testing;
using model::Point;

// a1 (0, 0) - a2 (40, 0) - a3 (80, 0).
model::DocumentPtr threeInARow() {
  return documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0)},
                    {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3")});
}

// Rows are filled by position, so the order of the fields matters and a new field belongs at the
// end. A row may stop early: the fields it leaves out demand no undo entry, no badge and no merge
// hints, and these three are compared even then.
struct Row {
  const char* name;
  Tool tool;
  model::DocumentPtr doc;  // null: an empty drawing
  Selection selection;
  // Run with presses a second apart, so two clicks in a row do not count as a double click.
  std::vector<Step> steps;
  // Expectations.
  std::optional<std::size_t> atoms;
  // As with atoms, nullopt leaves the count unchecked, while 0 demands an empty list.
  std::optional<std::size_t> bonds;
  std::vector<std::pair<std::string, Point>> at;  // atom positions
  // nullopt skips the comparison; an empty Selection{} is a real demand that nothing is selected.
  std::optional<Selection> selected;
  // The full depth of the undo stack after the steps. Gestures that end in no change, or have not
  // been released yet, expect 0.
  std::size_t past = 0;
  std::string badge;               // "" for none
  std::vector<std::string> hints;  // merge hints
  // Called last, once the other fields have been compared, so it may run further steps without
  // upsetting them.
  std::function<void(Harness&)> more;
};

// The ASSERT below returns from this function only, so a missing atom ends its own row and the
// caller's loop goes on to the next. The trace adds the row's name to each failure.
void check(const Row& row) {
  SCOPED_TRACE(row.name);
  Harness h(row.tool, row.doc);
  // Set after the Harness has loaded the document, so that the ids refer to its atoms and bonds,
  // and before the first press, which may depend on what is already selected.
  if (!model::isSelectionEmpty(row.selection))
    h.store().setSelection(std::make_shared<const Selection>(row.selection));
  h.run(row.steps);
  if (row.atoms) EXPECT_EQ(h.doc().atoms.size(), *row.atoms);
  if (row.bonds) EXPECT_EQ(h.doc().bonds.size(), *row.bonds);
  for (const auto& [id, p] : row.at) {
    const model::Atom* a = h.doc().atoms.find(id);
    ASSERT_TRUE(a) << id;
    // Snapped positions come out of sines and cosines, so they are compared with a small
    // tolerance.
    EXPECT_NEAR(a->x, p.x, 1e-9) << id;
    EXPECT_NEAR(a->y, p.y, 1e-9) << id;
  }
  if (row.selected) EXPECT_EQ(h.selection(), *row.selected);
  EXPECT_EQ(h.state().past.size(), row.past);
  // A missing badge is read as an empty text, so one comparison covers both "no badge" and "this
  // badge".
  EXPECT_EQ(h.state().badge ? h.state().badge->text : "", row.badge);
  EXPECT_EQ(h.state().mergeHints, row.hints);
  if (row.more) row.more(h);
}

TEST(StructureTools, ScriptedRows) {
  Point r{100, 100};
  // y grows downward, so -30 degrees points up and to the right: about (134.64, 80).
  Point rise = polar(r, -30, 40);
  // The drag that uses this goes 60 units at 20 degrees. That is 5 degrees from 15 and 10 from 30,
  // so it snaps to 15, and the length becomes 40: about (138.64, 110.35).
  Point snapped = polar(r, 15, 40);
  // The points are picked to tell outcomes apart. A drag that returns to (2, 2) is back on a1, yet
  // it must follow its 45-degree direction to a new atom at about (28.28, 28.28) and not bond a1
  // to itself. The eraser stroke has 12 moves of 10 units from x -20, so it lands exactly on the
  // bonds at x 0, 40 and 80; removing them takes the bare end carbons too, which is why no atoms
  // remain.
  std::vector<Row> rows = {
      {"bond tool click on empty canvas: two carbons rising to the right",
       Tool::Bond,
       nullptr,
       {},
       click(r.x, r.y),
       2,
       1,
       {{"a1", r}, {"a2", rise}},
       Selection{},
       1},
      {"bond drag snaps to 15 degrees at one bond length",
       Tool::Bond,
       nullptr,
       {},
       drag(r.x, r.y, polar(r, 20, 60).x, polar(r, 20, 60).y),
       2,
       1,
       {{"a1", r}, {"a2", snapped}},
       Selection{},
       1},
      {"bond drag with Alt ends at the pointer",
       Tool::Bond,
       nullptr,
       {},
       [&] {
         // This end is about 34.5 units away at 29.5 degrees. With snapping it would become 30
         // degrees at 40 units, about (134.64, 120), so the row fails if Alt is ignored.
         auto s = drag(r.x, r.y, 130, 117);
         // Alt is held from the press to the release, not just for the moves.
         for (auto& step : s) step.alt = true;
         return s;
       }(),
       2,
       1,
       {{"a2", {130, 117}}},
       Selection{},
       1},
      {"bond drag onto another atom bonds to it",
       Tool::Bond,
       pairAndOne(),
       {},
       drag(0, 0, 118, 2),
       3,
       2,
       {},
       Selection{},
       1,
       "",
       {},
       [](Harness& h) { EXPECT_TRUE(model::findBond(h.doc(), "a1", "a3")); }},
      {"bond drag back onto its start atom follows the snapped direction",
       Tool::Bond,
       pairAndOne(),
       {},
       {down(0, 0), move(30, 30), move(2, 2), up(2, 2)},
       4,
       2,
       {{"a4", polar({0, 0}, 45, 40)}},
       Selection{},
       1},
      {"a drag from a bond changes nothing",
       Tool::Bond,
       pairAndOne(),
       {},
       drag(20, 2, 20, 80),
       3,
       1,
       {},
       Selection{},
       0,
       "",
       {},
       [](Harness& h) { EXPECT_EQ(h.doc().bonds.find("b1")->order, 1); }},
      {"a click on a bond cycles it",
       Tool::Bond,
       pairAndOne(),
       {},
       click(20, 2),
       3,
       1,
       {},
       Selection{},
       1,
       "",
       {},
       [](Harness& h) { EXPECT_EQ(h.doc().bonds.find("b1")->order, 2); }},
      {"a click on an atom grows a bond",
       Tool::Bond,
       pairAndOne(),
       {},
       click(40, 0),
       4,
       2,
       {},
       Selection{},
       1},
      {"ring tool click places an aromatic hexagon",
       Tool::Ring,
       nullptr,
       {},
       click(200, 200),
       6,
       6,
       {},
       Selection{},
       1,
       "",
       {},
       [](Harness& h) {
         int doubles = 0;
         // The comparison binds tighter than +=, so each double bond adds one. Six ring bonds that
         // alternate give three.
         for (const auto& b : h.doc().bonds) doubles += b->order == 2;
         EXPECT_EQ(doubles, 3);
       }},
      {"element tool click on empty canvas adds the element exactly there",
       Tool::Atom,
       nullptr,
       {},
       click(30, 40),
       1,
       0,
       {{"a1", {30, 40}}},
       Selection{},
       1,
       "",
       {},
       [](Harness& h) { EXPECT_EQ(atomOf(h.doc(), "a1").el, "N"); }},
      {"element tool click on an atom sets its element",
       Tool::Atom,
       pairAndOne(),
       {},
       click(1, 1),
       3,
       1,
       {},
       Selection{},
       1,
       "",
       {},
       [](Harness& h) { EXPECT_EQ(atomOf(h.doc(), "a1").el, "N"); }},
      {"element tool click on a bond changes nothing",
       Tool::Atom,
       pairAndOne(),
       {},
       click(20, 3),
       3,
       1,
       {},
       Selection{},
       0},
      {"element tool drag draws a bond to a new N",
       Tool::Atom,
       pairAndOne(),
       {},
       drag(0, 0, 0, 50),
       4,
       2,
       {{"a4", {0, 40}}},
       Selection{},
       1,
       "",
       {},
       [](Harness& h) { EXPECT_EQ(atomOf(h.doc(), "a4").el, "N"); }},
      {"chain click on empty canvas draws nothing",
       Tool::Chain,
       nullptr,
       {},
       click(50, 50),
       0,
       0,
       {},
       Selection{},
       0},
      {"chain click on an atom adds one single bond",
       Tool::Chain,
       pairAndOne(),
       {},
       click(120, 0),
       4,
       2,
       {},
       Selection{},
       1},
      {"chain badge from an atom at the smallest drag",
       Tool::Chain,
       pairAndOne(),
       {},
       {down(120, 0), move(125, 0)},
       4,
       2,
       {},
       std::nullopt,
       0,
       "1 C"},
      {"chain badge from empty canvas at the smallest drag",
       Tool::Chain,
       nullptr,
       {},
       {down(0, 0), move(5, 0)},
       2,
       1,
       {},
       std::nullopt,
       0,
       "2 C"},
      {"chain release after a drag",
       Tool::Chain,
       nullptr,
       {},
       drag(0, 0, 150, 0),
       std::nullopt,
       std::nullopt,
       {},
       Selection{},
       1},
      {"charge click raises the charge",
       Tool::Charge,
       pairAndOne(),
       {},
       click(120, 0),
       3,
       1,
       {},
       Selection{},
       1,
       "",
       {},
       [](Harness& h) { EXPECT_EQ(atomOf(h.doc(), "a3").charge, 1); }},
      {"charge click with Alt lowers it",
       Tool::Charge,
       pairAndOne(),
       {},
       {alted(down(120, 0)), alted(up(120, 0))},
       3,
       1,
       {},
       Selection{},
       1,
       "",
       {},
       [](Harness& h) { EXPECT_EQ(atomOf(h.doc(), "a3").charge, -1); }},
      {"charge click on a labelled atom changes nothing",
       Tool::Charge,
       [] {
         model::Atom a = atomAt("a1", 0, 0);
         // The label is the only thing that sets this atom apart from the ones whose charge a
         // click does change.
         a.label = "OMe";
         return documentOf({a}, {});
       }(),
       {},
       click(0, 0),
       1,
       0,
       {},
       Selection{},
       0},
      {"eraser stroke across three bonds is one undo step",
       Tool::Eraser,
       documentOf({atomAt("a1", 0, 0), atomAt("a2", 0, 40), atomAt("a3", 40, 0),
                   atomAt("a4", 40, 40), atomAt("a5", 80, 0), atomAt("a6", 80, 40)},
                  {bondOf("b1", "a1", "a2"), bondOf("b2", "a3", "a4"), bondOf("b3", "a5", "a6")}),
       {},
       drag(-20, 20, 100, 20, 12),
       0,
       0,
       {},
       Selection{},
       1},
  };
  for (const Row& row : rows) check(row);
}

TEST(SelectTool, ScriptedRows) {
  // The first two rows pin the click limit between 3 and 4 pixels. The 4-pixel drag arrives in
  // moves of 1 pixel, and a1 must still end at x 4: once the limit is passed, the move counts from
  // the press and not from the point where it was passed.
  std::vector<Row> rows = {
      {"a 3-pixel drag is a click: nothing moves, no undo entry",
       Tool::Select,
       threeInARow(),
       {},
       drag(0, 0, 3, 0),
       3,
       2,
       {{"a1", {0, 0}}},
       Selection{{"a1"}, {}, {}},
       0},
      {"a 4-pixel drag moves",
       Tool::Select,
       threeInARow(),
       {},
       drag(0, 0, 4, 0),
       3,
       2,
       {{"a1", {4, 0}}},
       Selection{{"a1"}, {}, {}},
       1},
      {"marquee selects atoms and the bonds between them",
       Tool::Select,
       threeInARow(),
       {},
       drag(-10, -10, 50, 10),
       3,
       2,
       {},
       Selection{{"a1", "a2"}, {"b1"}, {}},
       0,
       "",
       {},
       [](Harness& h) { EXPECT_FALSE(h.state().marquee); }},
      {"marquee without Shift empties the selection at the press",
       Tool::Select,
       threeInARow(),
       Selection{{"a3"}, {}, {}},
       {down(-10, -10), move(-5, -5)},
       3,
       2,
       {},
       Selection{},
       0,
       "",
       {},
       [](Harness& h) {
         // The corners (-10, -10) and (-5, -5) give a width and height of 5. The extra parentheses
         // keep the commas inside the braces from splitting the macro's arguments.
         EXPECT_EQ(h.state().marquee, (model::Rect{-10, -10, 5, 5}));
       }},
      {"Shift marquee adds to the selection the press started with",
       Tool::Select,
       threeInARow(),
       Selection{{"a3"}, {}, {}},
       [] {
         auto s = drag(-10, -10, 50, 10);
         // Shift is down at the press as well, which is when a marquee without it would empty the
         // selection. The expected list therefore starts with a3 and then gains a1 and a2.
         for (auto& step : s) step.shift = true;
         return s;
       }(),
       3,
       2,
       {},
       Selection{{"a3", "a1", "a2"}, {"b1"}, {}},
       0},
      {"Alt on empty canvas starts a lasso in marquee mode",
       Tool::Select,
       threeInARow(),
       {},
       {alted(down(-10, -10)), move(60, -10), move(60, 10), move(-10, 10)},
       3,
       2,
       {},
       Selection{{"a1", "a2"}, {"b1"}, {}},
       0,
       "",
       {},
       [](Harness& h) {
         ASSERT_TRUE(h.state().lasso);
         // The press and the three moves give one point each. The outline ends at x 60, so it
         // holds a1 and a2 but not a3 at 80. Only the press carries Alt: the later moves continue
         // the lasso without it.
         EXPECT_EQ(h.state().lasso->size(), 4u);
         EXPECT_FALSE(h.state().marquee);
       }},
      {"a press on a selected atom of three and a release narrows to it",
       Tool::Select,
       threeInARow(),
       Selection{{"a1", "a2", "a3"}, {}, {}},
       click(40, 0),
       3,
       2,
       {},
       Selection{{"a2"}, {}, {}},
       0},
      {"Shift-click on a selected atom removes it and moves nothing",
       Tool::Select,
       threeInARow(),
       Selection{{"a1", "a2", "a3"}, {}, {}},
       {shifted(down(40, 0)), move(80, 40), up(80, 40)},
       3,
       2,
       {{"a2", {40, 0}}},
       Selection{{"a1", "a3"}, {}, {}},
       0},
      {"a drag moves the whole selection",
       Tool::Select,
       threeInARow(),
       Selection{{"a1", "a2"}, {}, {}},
       drag(0, 0, 50, 20),
       3,
       2,
       {{"a1", {50, 20}}, {"a2", {90, 20}}, {"a3", {80, 0}}},
       Selection{{"a1", "a2"}, {}, {}},
       1},
      {"with Shift the move follows the larger axis",
       Tool::Select,
       threeInARow(),
       Selection{{"a1"}, {}, {}},
       {down(0, 0), shifted(move(50, 20)), shifted(up(50, 20))},
       3,
       2,
       {{"a1", {50, 0}}},
       std::nullopt,
       1},
      {"a dragged atom snaps onto a fixed one and shows the merge hint",
       Tool::Select,
       pairAndOne(),
       {},
       {down(40, 0), move(60, 0), move(114, 5)},
       3,
       1,
       {{"a2", {120, 0}}},
       Selection{{"a2"}, {}, {}},
       0,
       "",
       {"a3"}},
      {"the merge happens on release",
       Tool::Select,
       pairAndOne(),
       {},
       {down(40, 0), move(60, 0), move(114, 5), up(114, 5)},
       2,
       1,
       {},
       Selection{{"a3"}, {}, {}},
       1,
       "",
       {},
       [](Harness& h) { EXPECT_TRUE(model::findBond(h.doc(), "a1", "a3")); }},
      {"Escape during a drag restores the document",
       Tool::Select,
       threeInARow(),
       {},
       {down(0, 0), move(30, 30), escape(), move(60, 60), up(60, 60)},
       3,
       2,
       {{"a1", {0, 0}}},
       std::nullopt,
       0},
      {"a double click on a bond selects its connected structure",
       Tool::Select,
       documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0),
                   atomAt("a4", 0, 100), atomAt("a5", 40, 100)},
                  {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3"), bondOf("b3", "a4", "a5")},
                  {}),
       {},
       {},
       5,
       3,
       {},
       std::nullopt,
       0,
       "",
       {},
       [](Harness& h) {
         // The row's own steps are empty because check() spaces presses a second apart. Here they
         // are 100 ms apart, close enough for a double click. The point (60, 1) lies on b2,
         // halfway between a2 and a3, and the separate a4 - a5 piece must stay unselected.
         h.run({down(60, 1), up(60, 1), down(60, 1), up(60, 1)}, /*quick=*/true);
         // Breadth-first from the bond's first atom, a2.
         EXPECT_EQ(h.selection(), (Selection{{"a2", "a1", "a3"}, {"b1", "b2"}, {}}));
       }},
  };
  for (const Row& row : rows) check(row);
}

// A move looks for merges only near the moved atoms; it must snap and hint
// exactly as a search of the whole drawing does, ties and zoom changes included.
TEST(SelectTool, MoveSnapsAsASearchOfTheWholeDrawingDoes) {
  // A grid of still carbons 20 apart, and a bent three-atom piece away from it.
  std::vector<model::Atom> atoms;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      atoms.push_back(atomAt("g" + std::to_string(i * 12 + j), 20.0 * i, 20.0 * j));
  // The shape makes ties. With m1 on a grid point, m2 is 10 off in both directions, in the middle
  // of a cell and equally far from four carbons, and m3 is midway between two.
  atoms.push_back(atomAt("m1", 400, 400));
  atoms.push_back(atomAt("m2", 410, 410));
  atoms.push_back(atomAt("m3", 430, 400));
  auto doc = documentOf(atoms, {bondOf("b1", "m1", "m2"), bondOf("b2", "m2", "m3")});
  const model::IdList moved{"m1", "m2", "m3"};

  // The rule applied to the whole drawing.
  auto expected = [&](double dx, double dy, double zoom) {
    auto d = model::moveSelection(doc, moved, {}, dx, dy);
    double radius = model::mergeRadius(*d);
    // The reach is the larger of the merge radius and 9 screen pixels turned into document units:
    // 9 at zoom 1, 22.5 at zoom 0.4.
    auto merges = model::findMerges(*d, moved, std::max(radius, 9 / zoom));
    std::vector<std::string> hints;
    // Without a pair in reach, the plain move stands and there are no hints.
    if (!merges.empty()) {
      const model::Atom* a = d->atoms.find(merges[0].first);
      const model::Atom* b = d->atoms.find(merges[0].second);
      // The first pair alone decides the correction: the whole piece shifts by the gap between its
      // two atoms. Both pointers lead into the document that this assignment replaces, so they
      // must not be used after it.
      d = model::moveSelection(doc, moved, {}, dx + (b->x - a->x), dy + (b->y - a->y));
      // The hints come from a second, tighter search after the snap, so they name the still atoms
      // that moved ones now lie on, not those that were merely in reach before.
      for (const auto& pair : model::findMerges(*d, moved, 0.6 * radius))
        hints.push_back(pair.second);
    }
    return std::pair{d, hints};
  };

  Harness h(Tool::Select, doc);
  h.store().setSelection(
      std::make_shared<const Selection>(selectionFromAtoms(*doc, {"m1", "m2", "m3"})));
  // One press serves all 60 moves and is never released, so anything the gesture remembers between
  // moves, including across the zoom change, is put to the test.
  h.run({down(400, 400)});
  int snapped = 0;
  for (int k = 0; k < 60; ++k) {
    // Toward the grid, then along it: on points, between them, at exact ties.
    double dx = -400 + 7.5 * (k % 20) + (k / 20) * 3.3;
    double dy = -400 + 10 * (k % 7) + (k % 3) * 5;
    double zoom = k < 40 ? 1 : 0.4;  // a zoomed-out view reaches farther
    // The zoom changes in the middle of the gesture, so a reach worked out at the press would be
    // too short from here on.
    if (k == 40) h.store().setState([](AppState& s) { s.view.zoom = 0.4; });
    // With the view at the origin, a document point times the zoom is its screen point. At k = 40
    // the document point (6.6, 55) becomes the pointer position (2.64, 22).
    h.run({move((400 + dx) * zoom, (400 + dy) * zoom)});
    auto [want, hints] = expected(dx, dy, zoom);
    SCOPED_TRACE("move " + std::to_string(k));
    EXPECT_EQ(h.state().mergeHints, hints);
    for (const std::string& id : moved) {
      // Compared without a tolerance: a different choice among tied atoms, or a correction built
      // up from move to move, should show.
      EXPECT_EQ(atomOf(h.doc(), id).x, atomOf(*want, id).x) << id;
      EXPECT_EQ(atomOf(h.doc(), id).y, atomOf(*want, id).y) << id;
    }
    snapped += !hints.empty();
  }
  // Without this the loop could pass on plain moves alone, if a change to the grid or the offsets
  // kept the piece out of reach.
  EXPECT_GT(snapped, 10) << "the rows exercise snapping";
}

TEST(SelectTool, RotateWithTheFrameHandleSnapsAndShowsTheBadge) {
  // Frame round a1 (0, 0) - a2 (40, 0): x -9, y -9, w 58; handle (20, -31); centre (20, 0).
  Point c{20, 0};
  // degrees is where the pointer goes and turned is what the atoms must do. -22 is 7 from -15 and
  // 8 from -30, so it gives -15. With Shift the steps are 45: 30 is nearer to 45, 20 is nearer to
  // 0. With Alt only the badge text is rounded, and the atoms turn by the full -7.46.
  struct Case {
    const char* name;
    double degrees;  // pointer turned from straight up
    bool shift, alt;
    std::string badge;
    double turned;  // expected rotation
  } cases[] = {
      {"15-degree steps", 20, false, false, "15\u00B0", 15},
      {"negative", -22, false, false, "-15\u00B0", -15},
      {"45-degree steps with Shift", 30, true, false, "45\u00B0", 45},
      {"Shift rounds small turns to zero", 20, true, false, "0\u00B0", 0},
      {"free with Alt, one decimal", -7.46, false, true, "-7.5\u00B0", -7.46},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h(Tool::Select, pairAndOne());
    // Only the bond is selected, yet its two end atoms must turn with it.
    h.store().setSelection(std::make_shared<const Selection>(Selection{{}, {"b1"}, {}}));
    // Straight up is -90 degrees here, and 31 is the handle's distance from the centre, so a turn
    // of 0 would leave the pointer on the handle.
    Point to = polar(c, -90 + k.degrees, 31);
    Step press = down(20, -31);
    Step turn = move(to.x, to.y);
    turn.shift = k.shift;
    turn.alt = k.alt;
    h.run({press, turn});
    ASSERT_TRUE(h.state().badge);
    EXPECT_EQ(h.state().badge->text, k.badge);
    EXPECT_EQ(h.state().badge->at, to);
    // The expected place of a1 after the rounded turn, not the pointer's: 15 degrees takes it to
    // about (0.68, -5.18).
    Point a1 = model::rotateAround({0, 0}, c, k.turned * kDeg);
    EXPECT_NEAR(atomOf(h.doc(), "a1").x, a1.x, 1e-6);
    EXPECT_NEAR(atomOf(h.doc(), "a1").y, a1.y, 1e-6);
    Step release = up(to.x, to.y);
    // The release holds the same keys as the move, so it cannot ask for a different rounding.
    release.shift = k.shift;
    release.alt = k.alt;
    h.run({release});
    EXPECT_FALSE(h.state().badge);
    // A turn that rounds to zero leaves the document as it was and must not add an undo entry.
    EXPECT_EQ(h.state().past.size(), k.turned == 0 ? 0u : 1u);
  }
}

TEST(PointerController, PanWithTheMiddleButtonTheHandToolOrThePanKey) {
  // Way 0 is the middle button and way 2 the pan key, both with the bond tool active; way 1 is the
  // main button with the hand tool.
  for (int way = 0; way < 3; ++way) {
    Harness h(way == 1 ? Tool::Hand : Tool::Bond, pairAndOne());
    Step press = down(100, 100);
    press.button = way == 0 ? 1 : 0;
    press.pan = way == 2;
    h.run({press, move(150, 120), move(160, 130), up(160, 130)});
    // The view shifts by the whole distance from the press, (160 - 100, 130 - 100), over two
    // moves.
    EXPECT_EQ(h.state().view, (View{60, 30, 1})) << way;
    // The press is on empty canvas, where the bond tool would otherwise add two atoms.
    EXPECT_EQ(h.doc().atoms.size(), 3u) << "nothing drawn";
    EXPECT_TRUE(h.state().past.empty());
  }
}

TEST(PointerController, HoverPreviewsAndTheirCache) {
  Harness h(Tool::Bond, pairAndOne());
  h.run({move(300, 300)});
  ASSERT_TRUE(h.state().ghost) << "the bond a click would draw";
  // The preview is a whole document: the three existing atoms plus the two new ones.
  EXPECT_EQ(h.state().ghost->atoms.size(), 5u);
  EXPECT_FALSE(h.state().hover);

  h.run({move(120, 1)});
  ASSERT_TRUE(h.state().ghost);
  EXPECT_EQ(h.state().hover, (HitResult{HitKind::Atom, "a3"}));
  // Holding this pointer keeps the old preview alive, so a rebuilt one cannot get the same address
  // and the pointer comparisons below can be relied on.
  model::DocumentPtr grown = h.state().ghost;
  EXPECT_EQ(grown->bonds.size(), 2u);
  // The same pointer could still have been stored again. An unchanged revision shows that the
  // field was not written, so nothing that watches it has to redraw.
  auto ghostRevision = h.store().revision(Field::Ghost);
  h.run({move(121, 2)});
  EXPECT_EQ(h.state().ghost, grown) << "built once per atom, options and document";
  EXPECT_EQ(h.store().revision(Field::Ghost), ghostRevision);

  h.run({move(20, 3)});
  EXPECT_EQ(h.state().hover, (HitResult{HitKind::Bond, "b1"}));
  EXPECT_FALSE(h.state().ghost) << "a bond is highlighted without a preview";

  h.run({move(120, 1)});
  EXPECT_NE(h.state().ghost, grown) << "the cache was left for the bond";

  // The pan key without a button pressed is enough to drop the highlight and the preview.
  Step panning = move(120, 1);
  panning.pan = true;
  h.run({panning});
  EXPECT_FALSE(h.state().hover);
  EXPECT_FALSE(h.state().ghost);

  // The move brings both back first, so that the leave has something to clear.
  h.run({move(120, 1), {Step::Leave}});
  EXPECT_FALSE(h.state().hover);
  EXPECT_FALSE(h.state().ghost);
  EXPECT_FALSE(h.editor.lastPointer().inside);

  h.store().setTool(Tool::Ring);
  h.run({move(120, 1)});
  ASSERT_TRUE(h.state().ghost);
  // The new hexagon shares a3, so it adds five atoms to the three.
  EXPECT_EQ(h.state().ghost->atoms.size(), 8u) << "a ring on the hovered atom";
  h.store().setTool(Tool::Select);
  h.run({move(120, 1)});
  EXPECT_EQ(h.state().hover, (HitResult{HitKind::Atom, "a3"}));
  EXPECT_FALSE(h.state().ghost);
}

// Over a bond of a ring, the ring tool previews the very ring a press adds,
// with the pointer inside the ring or outside it: a pentagon on a bond of
// cyclohexane lies outside it (hydrindane, nine carbons) both times.
TEST(PointerController, RingPreviewOverARingBondIsWhatThePressAdds) {
  Point centre{200, 200};
  model::DocumentPtr hexagon =
      model::addRing(model::newDocument(), model::RingTarget::onPoint(centre), 6).doc;
  // The id is the one addRing gives out for a fresh document, and the ASSERT stops the test if
  // that numbering changes.
  const model::Bond* edge = hexagon->bonds.find("b7");
  ASSERT_TRUE(edge);
  const model::Atom& a = atomOf(*hexagon, edge->a);
  const model::Atom& b = atomOf(*hexagon, edge->b);
  Point mid = model::midpoint({a.x, a.y}, {b.x, b.y});
  // A unit vector from the ring's centre through the middle of the edge, so offsets along it run
  // out of the ring when positive and into it when negative.
  Point out = model::normalize(model::subPoints(mid, centre));
  for (double offset : {-3.0, 3.0}) {
    SCOPED_TRACE(offset < 0 ? "pointer inside the ring" : "pointer outside the ring");
    Point p = model::addPoints(mid, model::scalePoint(out, offset));
    Harness h(Tool::Ring, hexagon);
    h.store().setOptions([](ToolOptions& o) {
      // The new ring shares two atoms and one bond with the hexagon: 6 + 5 - 2 = 9 atoms and 6 + 5
      // - 1 = 10 bonds.
      o.ringSize = 5;
      o.ringAromatic = false;
    });
    h.run({move(p.x, p.y)});
    ASSERT_EQ(h.state().hover, (HitResult{HitKind::Bond, "b7"}));
    // Kept before the press, which changes the state the preview is read from.
    model::DocumentPtr ghost = h.state().ghost;
    ASSERT_TRUE(ghost);
    h.run({down(p.x, p.y), up(p.x, p.y)});
    ASSERT_EQ(h.doc().atoms.size(), 9u);
    EXPECT_EQ(h.doc().bonds.size(), 10u);
    ASSERT_EQ(ghost->atoms.size(), h.doc().atoms.size());
    for (const auto& atom : h.doc().atoms) {
      // Looked up by id, and atomOf throws if it is missing, so the preview must give the new
      // atoms the same ids as the press does.
      const model::Atom& shown = atomOf(*ghost, atom->id);
      EXPECT_NEAR(shown.x, atom->x, 1e-9) << atom->id;
      EXPECT_NEAR(shown.y, atom->y, 1e-9) << atom->id;
      // Only the added atoms are tested. A positive product puts them beyond the shared edge, away
      // from the hexagon's centre.
      if (!hexagon->atoms.contains(atom->id))
        EXPECT_GT(model::dot(model::subPoints({atom->x, atom->y}, mid), out), 0) << atom->id;
    }
  }
}

TEST(PointerController, PlacingDropsTheFragmentAndAltKeepsIt) {
  auto fragment = std::make_shared<const model::Fragment>(
      model::Fragment{{atomAt("x1", 0, 0), atomAt("x2", 20, 0)}, {bondOf("y1", "x1", "x2")}, {}});
  // keep is the state of Alt at the press: without it the fragment is dropped and the select tool
  // takes over, with it both the fragment and the bond tool stay for the next click.
  for (bool keep : {false, true}) {
    Harness h(Tool::Bond);
    h.store().setState([&](AppState& s) { s.placing = Placing{fragment, "Ethane"}; });
    h.run({move(200, 200)});
    ASSERT_TRUE(h.state().ghost);
    Step press = down(200, 200);
    press.alt = keep;
    h.run({press, up(200, 200)});
    EXPECT_EQ(h.doc().atoms.size(), 2u);
    EXPECT_EQ(h.selection().atoms.size(), 2u) << "the inserted items are selected";
    EXPECT_EQ(h.state().past.size(), 1u);
    EXPECT_EQ(h.state().placing.has_value(), keep);
    EXPECT_EQ(h.state().tool, keep ? Tool::Bond : Tool::Select);
    // Scaled to the bond length and centred on the drop point.
    const model::Atom& a = atomOf(h.doc(), h.selection().atoms[0]);
    // The fragment's bond of 20 is scaled to 40, so centred on x 200 its ends are at 180 and 220.
    EXPECT_NEAR(a.x, 180, 1e-9);
    EXPECT_NEAR(a.y, 200, 1e-9);
  }
}

TEST(PointerController, NudgeAndDelete) {
  Harness h(Tool::Select, pairAndOne());
  h.editor.nudgeSelection(5, 0);
  EXPECT_TRUE(h.state().past.empty()) << "nothing selected";
  h.store().setSelection(std::make_shared<const Selection>(Selection{{}, {"b1"}, {}}));
  // Moving a bond moves both of its ends: a2 goes from x 40 to 41 and a1 from y 0 to -10, in one
  // undo entry.
  h.editor.nudgeSelection(1, -10);
  EXPECT_EQ(atomOf(h.doc(), "a2").x, 41);
  EXPECT_EQ(atomOf(h.doc(), "a1").y, -10);
  EXPECT_EQ(h.state().past.size(), 1u);

  h.editor.deleteSelectionOrHover();
  EXPECT_EQ(h.doc().atoms.size(), 1u) << "the bond and its bare carbons";
  EXPECT_TRUE(model::isSelectionEmpty(h.selection()));

  // The selection is empty after the first deletion, so the next one falls back to the hovered a3.
  h.run({move(120, 0)});
  ASSERT_TRUE(h.state().hover);
  h.editor.deleteSelectionOrHover();
  EXPECT_TRUE(model::isDocumentEmpty(h.doc())) << "the hovered atom";
  EXPECT_FALSE(h.state().hover);
  // The nudge and the two deletions, one entry each.
  EXPECT_EQ(h.state().past.size(), 3u);
  h.editor.deleteSelectionOrHover();
  EXPECT_EQ(h.state().past.size(), 3u) << "nothing selected and nothing hovered";
}

TEST(PointerController, AttachedAnnotationsFollowEveryStoredEdit) {
  model::OrbitalObject p;
  p.x = 120;
  p.y = 0;
  p.angle = -90 * kDeg;
  p.size = 36;
  // This ties the orbital to a3. It is not selected itself, so it can only move by following the
  // atom.
  p.at = "a3";
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 120, 0)},
                        {bondOf("b1", "a1", "a2")}, {model::DocObject{"o1", p}});
  Harness h(Tool::Select, doc);
  h.run({down(120, 0), move(130, 20), move(140, 40)});
  // Read before the release, while the gesture is open. a3 has moved by (20, 40), and the orbital
  // must have gone from (120, 0) to (140, 40) with it.
  const auto* moving = h.doc().objects.find("o1")->as<model::OrbitalObject>();
  EXPECT_EQ((Point{moving->x, moving->y}), (Point{140, 40})) << "live, inside the gesture";
  h.run({up(140, 40)});
  // The orbital's move belongs to the same entry as the atom's, so one undo takes back both.
  EXPECT_EQ(h.state().past.size(), 1u);
}

// --- Faults mended ------------------------------------------------------------------

TEST(PointerControllerFaults, AGestureOvertakenByAnEditElsewhereIsDropped) {
  // Each case changes the editor from outside while a2 is being dragged, and the gesture must then
  // give way to that change.
  struct Case {
    const char* name;
    std::function<void(Harness&)> elsewhere;
  } cases[] = {
      {"a commit",
       [](Harness& h) { h.store().commit(model::setElement(h.state().doc, {"a3"}, "O")); }},
      {"an undo", [](Harness& h) { h.editor.undo(); }},
      {"a redo",
       [](Harness& h) {
         h.editor.undo();
         h.editor.redo();
       }},
      {"a tool switch", [](Harness& h) { h.editor.setTool("ring"); }},
      {"a document opened",
       [](Harness& h) {
         h.store().loadDocument(threeInARow(), std::string("/tmp/x.quorix"), "x");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Select, pairAndOne());
    // Stored before the drag, so that the undo and redo cases have an entry to work on.
    h.store().commit(model::setElement(h.state().doc, {"a1"}, "N"));  // something to undo
    h.run({down(40, 0), move(60, 20), move(70, 30)});
    ASSERT_TRUE(h.editor.isGestureActive());
    c.elsewhere(h);
    // Taken after the outside change: what must survive is the state that change left, not the one
    // from before the drag.
    model::DocumentPtr after = h.state().doc;
    auto past = h.state().past.size();
    auto future = h.state().future.size();
    h.run({move(90, 40), up(90, 40)});
    EXPECT_EQ(h.state().doc, after) << "the later moves write nothing back";
    EXPECT_EQ(h.state().past.size(), past);
    EXPECT_EQ(h.state().future.size(), future);
    EXPECT_FALSE(h.editor.isGestureActive());
    EXPECT_FALSE(h.state().gesture);
  }
}

TEST(PointerControllerFaults, AMarqueeIsDroppedWhenTheToolChanges) {
  Harness h(Tool::Select, threeInARow());
  h.run({down(-10, -10), move(50, 10)});
  ASSERT_EQ(h.selection().atoms.size(), 2u);
  h.editor.setTool("bond");
  // A marquee still alive would now reach x 100 and take in a3 as well, making three.
  h.run({move(100, 10)});
  EXPECT_EQ(h.selection().atoms.size(), 2u);
  EXPECT_FALSE(h.state().marquee);
}

TEST(PointerControllerFaults, ACancelledPointerCancelsTheGesture) {
  // Each script is cancelled with a visible change under way; in the first, a2 is about 7.8 units
  // from a3 and already snapped onto it.
  struct Case {
    const char* name;
    Tool tool;
    std::vector<Step> steps;
  } cases[] = {
      {"a move with a merge on its way",
       Tool::Select,
       {down(40, 0), move(60, 0), move(114, 5), {Step::Cancel, 114, 5}}},
      {"a bond drag", Tool::Bond, {down(0, 0), move(0, 30), move(0, 60), {Step::Cancel, 0, 60}}},
      {"an eraser stroke", Tool::Eraser, {down(20, 1), move(120, 0), {Step::Cancel, 120, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::DocumentPtr doc = pairAndOne();
    Harness h(c.tool, doc);
    h.run(c.steps);
    // Compares pointers: the very document from before the gesture must be back, not an equal
    // copy.
    EXPECT_EQ(h.state().doc, doc);
    EXPECT_TRUE(h.state().past.empty());
    EXPECT_TRUE(h.state().mergeHints.empty());
    EXPECT_FALSE(h.state().gesture);
    EXPECT_FALSE(h.editor.isGestureActive());
    h.run({up(0, 0)});
    EXPECT_EQ(h.state().doc, doc) << "a late release does nothing";
  }
}

}  // namespace
}  // namespace quorix::editor
