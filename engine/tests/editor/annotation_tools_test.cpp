/*
 * Drives the arrow, bracket and orbital tools, and the handles of what they draw, with scripted
 * pointer steps and compares the resulting editor state. Most tests are tables: each row gets its
 * own Harness, runs its steps, and then has its objects, selection, history, hover, preview and
 * badge examined. Previews live in a separate ghost document, so a drawing can stay empty while
 * something shows. Handle tests first draw an object, which leaves it selected, and then press on
 * one of its handles. The last tests call the badge, attachment and snapping functions directly.
 */
#include "editor/annotation_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "editor/editor_fixtures.h"
#include "editor/scene_cache.h"
#include "model/annotation_edits.h"
#include "model/atom_edits.h"
#include "model/geometry.h"
#include "model/repeat.h"

namespace quorix::editor {
namespace {

using namespace testing;
using model::Point;

// a1 (0, 0) - a2 (40, 0) - a3 (80, 0) - a4 (120, 0).
model::DocumentPtr fourInARow() {
  // Neighbours are 40 apart, so the bond middles lie at x = 20, 60 and 100. The scripts click 1 to
  // 3 units off the line to hit a chosen bond.
  return documentOf(
      {atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0), atomAt("a4", 120, 0)},
      {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3"), bondOf("b3", "a3", "a4")});
}

// a3 alone at (120, 0) and the bond b2 from a4 (200, 0) to a5 (200, 40).
model::DocumentPtr atomAndBond() {
  // The middle of b2 is (200, 20). Scripts release at (199, 21), close to that middle and about 20
  // units from both of its atoms.
  return documentOf({atomAt("a3", 120, 0), atomAt("a4", 200, 0), atomAt("a5", 200, 40)},
                    {bondOf("b2", "a4", "a5")});
}

// Throws when the id is missing or the object has another type, since a reference cannot stand for
// "none"; gtest reports the exception as a failure of that test. The result points into the
// document passed in, so fetch it again after steps that may replace the document.
template <class T>
const T& objectAs(const model::Document& doc, const std::string& id) {
  const model::DocObject* object = doc.objects.find(id);
  if (!object || !object->as<T>()) throw std::runtime_error("no such object " + id);
  return *object->as<T>();
}

// The only object of the drawing.
template <class T>
const T& onlyObject(const model::Document& doc) {
  // For drawings and ghosts where the id is of no interest to the test. It also proves that
  // nothing else was added alongside.
  if (doc.objects.size() != 1) throw std::runtime_error("not exactly one object");
  return objectAs<T>(doc, doc.objects.values()[0]->id);
}

// The centre of an object's bounds in the canvas scene.
Point centreOf(const model::DocumentPtr& doc, const std::string& id) {
  auto scene = SceneCache().sceneFor(doc, true);
  const model::Rect* r = scene->objectBounds.find(id);
  if (!r) throw std::runtime_error("no bounds for " + id);
  return {r->x + r->w / 2, r->y + r->h / 2};
}

// The first two lists stay empty, so comparing with this also shows that nothing besides these
// objects is selected.
Selection objects(std::vector<std::string> ids) {
  return Selection{{}, {}, std::move(ids)};
}

// Many expected points come from sines and cosines, so coordinates are compared within 1e-9 and
// not exactly.
void expectNear(Point got, Point want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// Returned as an optional because an arrow's from and to may be empty. One comparison then checks
// both that an attachment exists and where it goes.
std::optional<model::AttachTarget> atomTarget(std::string id) {
  return model::AttachTarget{model::AttachKind::Atom, std::move(id)};
}
std::optional<model::AttachTarget> bondTarget(std::string id) {
  return model::AttachTarget{model::AttachKind::Bond, std::move(id)};
}

// One scripted scenario. The steps run first, then the counts and the selection are checked, and
// more runs last. Rows with empty steps do their work in more, so their counts of 0 describe the
// drawing before that work.
struct Row {
  const char* name;
  Tool tool;
  model::DocumentPtr doc;  // null: an empty drawing
  // Applied before the first step; null keeps the default options.
  std::function<void(ToolOptions&)> options;
  std::vector<Step> steps;
  // Expectations.
  std::size_t objects = 0;
  // Expected number of undo entries once the steps have run.
  std::size_t past = 0;
  // No value skips the check, whereas Selection{} demands that nothing is selected.
  std::optional<Selection> selected;
  // Gets the live harness, so it can run further steps and look at states in the middle of a drag.
  std::function<void(Harness&)> more;
};

// Runs a row on a fresh editor, so rows cannot influence each other. The store gesture must be
// closed before more is called, as that may start another drag.
void check(const Row& row) {
  SCOPED_TRACE(row.name);
  Harness h(row.tool, row.doc);
  if (row.options) h.store().setOptions(row.options);
  h.run(row.steps);
  EXPECT_EQ(h.doc().objects.size(), row.objects);
  EXPECT_EQ(h.state().past.size(), row.past);
  if (row.selected) EXPECT_EQ(h.selection(), *row.selected);
  EXPECT_FALSE(h.state().gesture) << "no store gesture left open";
  if (row.more) row.more(h);
}

// Builds a setter for Row::options. The kind is captured by value because the setter runs after
// this function has returned.
auto arrowKind(model::ArrowKind kind) {
  return [kind](ToolOptions& o) { o.arrowKind = kind; };
}
auto orbitalKind(model::OrbitalKind kind) {
  return [kind](ToolOptions& o) { o.orbitalKind = kind; };
}

TEST(ArrowTool, ScriptedRows) {
  const auto curved = arrowKind(model::ArrowKind::Curved);
  std::vector<Row> rows = {
      {"a click adds a right-pointing arrow 2.6 bond lengths long, selected", Tool::Arrow, nullptr,
       nullptr, click(100, 100), 1, 1, objects({"o1"}),
       [](Harness& h) {
         // The default bond length is 40, so a clicked arrow is 2.6 * 40 = 104 long and its head
         // lands at 100 + 104 = 204.
         const auto& a = objectAs<model::ArrowObject>(h.doc(), "o1");
         EXPECT_EQ(a.kind, model::ArrowKind::Forward);
         expectNear({a.x1, a.y1}, {100, 100}, "tail");
         expectNear({a.x2, a.y2}, {204, 100}, "head");
         EXPECT_FALSE(a.bend);
       }},
      {"a press that moves 3 pixels is still a click", Tool::Arrow, nullptr, nullptr,
       drag(100, 100, 103, 100), 1, 1, objects({"o1"}),
       [](Harness& h) {
         // The head is at 204 and not at 103: the small travel is ignored and the default length
         // applies.
         const auto& a = objectAs<model::ArrowObject>(h.doc(), "o1");
         expectNear({a.x2, a.y2}, {204, 100}, "head");
       }},
      {"a drag of 5 pixels adds nothing", Tool::Arrow, nullptr, nullptr, drag(100, 100, 105, 100),
       0, 0, Selection{}},
      {"a drag of 6 pixels adds an arrow that long", Tool::Arrow, nullptr, nullptr,
       drag(100, 100, 106, 100), 1, 1, objects({"o1"}),
       [](Harness& h) {
         // Between click and drag lies a gap. Travel of 3 still counts as a click, 5 is too far
         // for a click but too short for an arrow, and 6 gives an arrow ending at the pointer.
         const auto& a = onlyObject<model::ArrowObject>(h.doc());
         expectNear({a.x2, a.y2}, {106, 100}, "head");
       }},
      {"a drag snaps its direction to 15 degrees, keeping its length", Tool::Arrow, nullptr,
       nullptr, drag(0, 0, polar({0, 0}, 20, 100).x, polar({0, 0}, 20, 100).y), 1, 1,
       objects({"o1"}),
       [](Harness& h) {
         // 20 degrees is nearer to 15 than to 30, as the halfway mark is 22.5. The distance of 100
         // is kept, so the head moves around the tail.
         const auto& a = onlyObject<model::ArrowObject>(h.doc());
         expectNear({a.x2, a.y2}, polar({0, 0}, 15, 100), "head");
       }},
      {"with Alt the head follows the pointer",
       Tool::Arrow,
       nullptr,
       nullptr,
       {down(0, 0), alted(move(50, 20)), alted(up(93, 34))},
       1,
       1,
       objects({"o1"}),
       [](Harness& h) {
         // The direction to (93, 34) is about 20 degrees and would snap to 15 without Alt. The end
         // comes from the release point, not from the earlier move to (50, 20).
         const auto& a = onlyObject<model::ArrowObject>(h.doc());
         expectNear({a.x2, a.y2}, {93, 34}, "head");
       }},
      {"a curved click on an atom goes to a free point 1.5 bond lengths to its right", Tool::Arrow,
       pairAndOne(), curved, click(120, 0), 1, 1, objects({"o1"}),
       [](Harness& h) {
         // The free head lies 1.5 * 40 = 60 to the right of a3, at x = 180.
         const auto& a = objectAs<model::ArrowObject>(h.doc(), "o1");
         EXPECT_EQ(a.kind, model::ArrowKind::Curved);
         EXPECT_EQ(a.from, atomTarget("a3"));
         EXPECT_FALSE(a.to);
         expectNear({a.x2, a.y2}, {180, 0}, "the free head stays at its point");
         EXPECT_LT(model::distance({a.x1, a.y1}, {120, 0}), 20) << "the tail leaves the atom";
         ASSERT_TRUE(a.bend);
         // The sign of the bend tells the side the arrow bows to, so its absolute value is tested
         // here.
         EXPECT_GE(std::fabs(*a.bend), 0.26);
       }},
      {"a curved drag from an atom to a bond attaches both ends", Tool::Arrow, atomAndBond(),
       curved, drag(120, 0, 199, 21), 1, 1, objects({"o1"}),
       [](Harness& h) {
         const auto& a = objectAs<model::ArrowObject>(h.doc(), "o1");
         EXPECT_EQ(a.from, atomTarget("a3"));
         EXPECT_EQ(a.to, bondTarget("b2"));
         EXPECT_FALSE(h.state().hover) << "the highlight goes with the release";
       }},
      {"Shift bows a curved arrow to the other side", Tool::Arrow, atomAndBond(), curved,
       [] {
         // Shift is set on every step of the drag, as a user holding the key down would produce
         // it.
         auto s = drag(120, 0, 199, 21);
         for (auto& step : s) step.shift = true;
         return s;
       }(),
       1, 1, objects({"o1"}),
       [](Harness& h) {
         // The same drag without Shift serves as the reference. The product of the two bends is
         // below zero just when their signs differ.
         Harness plain(Tool::Arrow, atomAndBond());
         plain.store().setOptions([](ToolOptions& o) { o.arrowKind = model::ArrowKind::Curved; });
         plain.run(drag(120, 0, 199, 21));
         double bend = *objectAs<model::ArrowObject>(h.doc(), "o1").bend;
         double plainBend = *objectAs<model::ArrowObject>(plain.doc(), "o1").bend;
         EXPECT_LT(bend * plainBend, 0);
       }},
      {"a curved drag back onto its start atom does not attach to it",
       Tool::Arrow,
       pairAndOne(),
       curved,
       {},
       0,
       0,
       Selection{},
       [](Harness& h) {
         // Run here and not as row steps, because the hover and the half-drawn arrow have to be
         // examined before the release.
         h.run({down(120, 0), move(160, 30), move(123, 2)});
         EXPECT_FALSE(h.state().hover) << "the start atom is no target";
         // During the drag the arrow already stands in the drawing itself, not in the ghost. The
         // release below must therefore take it out again and leave no undo entry.
         const auto& live = onlyObject<model::ArrowObject>(h.doc());
         EXPECT_EQ(live.from, atomTarget("a3"));
         EXPECT_FALSE(live.to);
         // Released on the atom itself: the arrow would have no length.
         h.run({up(120, 0)});
         EXPECT_TRUE(h.doc().objects.empty());
         EXPECT_TRUE(h.state().past.empty());
       }},
      {"the hover over a bond shows while a curved arrow is drawn",
       Tool::Arrow,
       atomAndBond(),
       curved,
       {},
       0,
       0,
       std::nullopt,
       [](Harness& h) {
         // Stops before the release, since the highlight exists only while the arrow is being
         // drawn. The release at the same point then adds the arrow.
         h.run({down(120, 0), move(160, 10), move(199, 21)});
         EXPECT_EQ(h.state().hover, (HitResult{HitKind::Bond, "b2"}));
         h.run({up(199, 21)});
         EXPECT_EQ(h.doc().objects.size(), 1u);
       }},
  };
  for (const Row& row : rows) check(row);
}

TEST(ArrowHandles, ScriptedRows) {
  // A curved arrow drawn from a3 to a1 with the arrow tool, then selected.
  auto withCurved = [](Harness& h) {
    h.store().setOptions([](ToolOptions& o) { o.arrowKind = model::ArrowKind::Curved; });
    // (1, 1) is close enough to a1 at (0, 0) to attach, so both ends start out bound to atoms.
    h.run(drag(120, 0, 1, 1));
    const auto& a = objectAs<model::ArrowObject>(h.doc(), "o1");
    ASSERT_EQ(a.from, atomTarget("a3"));
    ASSERT_EQ(a.to, atomTarget("a1"));
  };
  struct Case {
    const char* name;
    Tool tool;  // the tool the handle is dragged with
    // Receives the arrow as it was drawn, whose ends and bend tell where the handles are. The
    // result has to be read from the harness again.
    std::function<void(Harness&, const model::ArrowObject&)> run;
  } cases[] = {
      {"the end dragged from its atom onto empty canvas loses its attachment", Tool::Select,
       [](Harness& h, const model::ArrowObject& a) {
         // The press uses the arrow's own head, because routing may put that some way off the
         // centre of a1.
         h.run(drag(a.x2, a.y2, 60, 120));
         const auto& b = objectAs<model::ArrowObject>(h.doc(), "o1");
         EXPECT_EQ(b.from, atomTarget("a3"));
         EXPECT_FALSE(b.to);
         expectNear({b.x2, b.y2}, {60, 120}, "the free end at the pointer");
         EXPECT_FALSE(h.state().hover);
       }},
      {"the end dragged onto another atom attaches there", Tool::Select,
       [](Harness& h, const model::ArrowObject& a) {
         h.run(drag(a.x2, a.y2, 41, 1));
         const auto& b = objectAs<model::ArrowObject>(h.doc(), "o1");
         EXPECT_EQ(b.to, atomTarget("a2"));
       }},
      {"the end dragged onto the start's atom does not attach to it", Tool::Select,
       [](Harness& h, const model::ArrowObject& a) {
         // Here a3 is out of bounds because the tail is attached to it. The head ends up free
         // although (121, 1) is right beside that atom, and no highlight suggests otherwise.
         h.run({down(a.x2, a.y2), move(60, 30), move(121, 1)});
         EXPECT_FALSE(h.state().hover);
         h.run({up(121, 1)});
         const auto& b = objectAs<model::ArrowObject>(h.doc(), "o1");
         EXPECT_EQ(b.from, atomTarget("a3"));
         EXPECT_FALSE(b.to);
       }},
      {"the bend handle follows the pointer across the chord", Tool::Arrow,
       [](Harness& h, const model::ArrowObject& a) {
         // The bend handle sits at the apex of the arc, which is worked out from the chord and the
         // bend. No arc would mean no handle to press.
         auto arc = model::arcThrough({a.x1, a.y1}, {a.x2, a.y2}, *a.bend);
         ASSERT_TRUE(arc);
         Point to{60, 50};
         h.run(drag(arc->apex.x, arc->apex.y, to.x, to.y));
         const auto& b = objectAs<model::ArrowObject>(h.doc(), "o1");
         // The expected bend is computed from the ends as they were before the drag. With the
         // arrow tool active, a press on the handle edits the selected arrow and does not start a
         // new one.
         EXPECT_DOUBLE_EQ(*b.bend, model::bendFromPointer({a.x1, a.y1}, {a.x2, a.y2}, to));
         EXPECT_EQ(b.from, atomTarget("a3"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Arrow, pairAndOne());
    withCurved(h);
    // A copy, because the handle drag puts a new document in place and a reference into the old
    // one might not survive it.
    model::ArrowObject a = objectAs<model::ArrowObject>(h.doc(), "o1");
    h.store().setTool(c.tool);
    // Handles belong to the selected object, so the selection must outlast the change of tool or
    // the next press would hit something else.
    ASSERT_EQ(h.selection(), objects({"o1"}));
    c.run(h, a);
    EXPECT_EQ(h.state().past.size(), 2u) << "the drawing and the handle drag";
  }

  // A straight arrow's end keeps its length in 15-degree steps about the tail.
  Harness h(Tool::Arrow);
  h.run(click(0, 0));
  h.store().setTool(Tool::Select);
  // The click made an arrow from (0, 0) to (104, 0). Its head is taken to 50 degrees at distance
  // 80, which snaps to 45 and keeps the pointer's distance of 80, not the old length.
  Point to = polar({0, 0}, 50, 80);
  h.run(drag(104, 0, to.x, to.y));
  const auto& a = objectAs<model::ArrowObject>(h.doc(), "o1");
  expectNear({a.x2, a.y2}, polar({0, 0}, 45, 80), "snapped head");
  expectNear({a.x1, a.y1}, {0, 0}, "tail");
}

TEST(CurvedArrow, StaysAttachedWhenItsAtomIsMoved) {
  Harness h(Tool::Arrow, atomAndBond());
  h.store().setOptions([](ToolOptions& o) { o.arrowKind = model::ArrowKind::Curved; });
  h.run(drag(120, 0, 199, 21));
  h.store().setTool(Tool::Select);
  h.run(click(300, 300));  // nothing selected: the press below takes the atom, not a handle
  h.run(drag(120, 0, 120, 80));
  // Stops the test if the press took hold of something else, since the checks below would then say
  // nothing about following the atom.
  ASSERT_EQ(atomOf(h.doc(), "a3").y, 80) << "the atom moved";
  const auto& a = objectAs<model::ArrowObject>(h.doc(), "o1");
  EXPECT_EQ(a.from, atomTarget("a3"));
  EXPECT_EQ(a.to, bondTarget("b2"));
  // The exact tail depends on the routing, so the test asks only that it is nearer to the atom's
  // new place than to the old one.
  EXPECT_LT(model::distance({a.x1, a.y1}, {120, 80}), model::distance({a.x1, a.y1}, {120, 0}))
      << "the tail left with its atom";
  // Running the commit step again gives the same document, so the arrow's route was already
  // settled when the move was committed.
  EXPECT_EQ(h.editor.store().normalizeOnCommit(h.state().doc), h.state().doc)
      << "routed for the atom's new place";
  // One entry for the arrow and one for the move. Rerouting belongs to the move, so a single undo
  // takes back both.
  EXPECT_EQ(h.state().past.size(), 2u);
}

TEST(BracketTool, ScriptedRows) {
  std::vector<Row> rows = {
      {"a bracket dragged to 9 by 40 pixels is not added", Tool::Bracket, nullptr, nullptr,
       drag(100, 100, 109, 140), 0, 0, Selection{}},
      {"one dragged to 10 by 40 is added and selected", Tool::Bracket, nullptr, nullptr,
       drag(100, 100, 110, 140), 1, 1, objects({"o1"}),
       [](Harness& h) {
         // The limit on the width falls between 9 and 10 pixels: the row above, one pixel
         // narrower, adds nothing.
         const auto& b = objectAs<model::BracketObject>(h.doc(), "o1");
         EXPECT_EQ((model::Rect{b.x, b.y, b.w, b.h}), (model::Rect{100, 100, 10, 40}));
         EXPECT_EQ(b.style, model::BracketStyle::Square);
       }},
      {"up and to the left works the same", Tool::Bracket, nullptr,
       [](ToolOptions& o) { o.bracketStyle = model::BracketStyle::Curly; }, drag(100, 100, 40, 60),
       1, 1, objects({"o1"}),
       [](Harness& h) {
         // The box is stored from its top left corner with a positive size. Dragging from (100,
         // 100) to (40, 60) gives x = 40, y = 60 and 60 by 40.
         const auto& b = objectAs<model::BracketObject>(h.doc(), "o1");
         EXPECT_EQ((model::Rect{b.x, b.y, b.w, b.h}), (model::Rect{40, 60, 60, 40}));
         EXPECT_EQ(b.style, model::BracketStyle::Curly);
       }},
      {"a click on empty canvas adds nothing", Tool::Bracket, nullptr, nullptr, click(100, 100), 0,
       0, Selection{}},
      {"two clicks on the same bond place only the first end",
       Tool::Bracket,
       fourInARow(),
       nullptr,
       {down(20, 2), up(20, 2), down(21, 1), up(21, 1)},
       0,
       0,
       Selection{},
       [](Harness& h) {
         ASSERT_TRUE(h.state().ghost) << "the pending tick shows";
         // The preview object has the fixed id "~repeat" in the ghost document, so it uses up no
         // id of the drawing.
         const auto& tick = objectAs<model::RepeatObject>(*h.state().ghost, "~repeat");
         // As long as the second end is missing, both ends hold the same place and the preview
         // looks like one tick.
         EXPECT_EQ(tick.ends[0], tick.ends[1]) << "one tick";
         EXPECT_EQ(tick.ends[0].bond, "b1");
         EXPECT_EQ(tick.size, 56);
       }},
      {"a click on a second bond adds the repeat unit and selects it",
       Tool::Bracket,
       fourInARow(),
       nullptr,
       {down(20, 2), up(20, 2), down(100, 2), up(100, 2)},
       1,
       1,
       objects({"o1"}),
       [](Harness& h) {
         // The ends keep the order of the clicks. The unit between b1 and b3 takes in a2 and a3,
         // while a1 and a4 stay outside.
         const auto& r = objectAs<model::RepeatObject>(h.doc(), "o1");
         EXPECT_EQ(r.ends[0].bond, "b1");
         EXPECT_EQ(r.ends[1].bond, "b3");
         EXPECT_EQ(r.size, 56);
         EXPECT_FALSE(h.state().ghost);
         EXPECT_FALSE(h.state().hover);
         ASSERT_TRUE(model::repeatUnitAtoms(h.doc(), r));
         EXPECT_EQ(model::repeatUnitAtoms(h.doc(), r)->size(), 2u) << "a2 and a3";
       }},
      {"a click on a bond and one on empty canvas make a unit with a free end",
       Tool::Bracket,
       fourInARow(),
       nullptr,
       {down(20, 2), up(20, 2), down(60, 60), up(60, 60)},
       1,
       1,
       objects({"o1"}),
       [](Harness& h) {
         const auto& r = objectAs<model::RepeatObject>(h.doc(), "o1");
         EXPECT_EQ(r.ends[0].bond, "b1");
         // An end without a bond keeps the clicked point as it is. One bonded end is enough to
         // make a unit.
         EXPECT_FALSE(r.ends[1].bond);
         expectNear({r.ends[1].x, r.ends[1].y}, {60, 60}, "the free end");
       }},
      {"an edit after the first end forgets it", Tool::Bracket, fourInARow(), nullptr, click(20, 2),
       0, 0, std::nullopt,
       [](Harness& h) {
         // The edit leaves b1 as it was, and still the first end placed there is dropped.
         // Otherwise the click on b3 would complete a unit.
         h.store().commit(model::setElement(h.state().doc, {"a4"}, "O"));
         h.run(click(100, 2));
         EXPECT_TRUE(h.doc().objects.empty()) << "the second click places a first end again";
         EXPECT_EQ(h.state().past.size(), 1u);
       }},
      {"an undo after the first end forgets it",
       Tool::Bracket,
       fourInARow(),
       nullptr,
       {},
       0,
       0,
       std::nullopt,
       [](Harness& h) {
         // Committed before the first click, so that there is something to undo while an end is
         // waiting.
         h.store().commit(model::setElement(h.state().doc, {"a4"}, "O"));
         h.run(click(20, 2));
         h.editor.undo();
         h.run(click(100, 2));
         EXPECT_TRUE(h.doc().objects.empty());
         // Placing a first end is no edit of the drawing, so it does not clear the redo list.
         EXPECT_EQ(h.state().future.size(), 1u) << "the undone edit waits for redo";
       }},
      {"an edit and its undo after the first end forget it", Tool::Bracket, fourInARow(), nullptr,
       click(20, 2), 0, 0, std::nullopt,
       [](Harness& h) {
         model::DocumentPtr placedOn = h.state().doc;
         h.store().commit(model::setElement(h.state().doc, {"a4"}, "O"));
         h.editor.undo();
         // The document is the same as when the end was placed, so comparing documents cannot
         // reveal that something happened in between. The tool has to notice the changes
         // themselves.
         ASSERT_EQ(h.state().doc, placedOn) << "the very value it was placed on";
         h.run(click(100, 2));
         EXPECT_TRUE(h.doc().objects.empty());
       }},
      {"Escape forgets the first end and its preview",
       Tool::Bracket,
       fourInARow(),
       nullptr,
       {down(20, 2), up(20, 2), escape()},
       0,
       0,
       std::nullopt,
       [](Harness& h) {
         EXPECT_FALSE(h.state().ghost);
         // cancel() tells whether there was anything to cancel. The Escape step has already used
         // up the pending end, so it returns false.
         EXPECT_FALSE(h.editor.cancel()) << "nothing more to cancel";
         h.run(click(100, 2));
         EXPECT_TRUE(h.doc().objects.empty());
       }},
      {"a tool change forgets the first end", Tool::Bracket, fourInARow(), nullptr, click(20, 2), 0,
       0, std::nullopt,
       [](Harness& h) {
         // Away and back: the bracket tool starts afresh, and the click on b3 places a first end
         // instead of finishing the old unit.
         h.editor.setTool("select");
         h.editor.setTool("bracket");
         h.run(click(100, 2));
         EXPECT_TRUE(h.doc().objects.empty());
       }},
      {"the preview shows the whole unit, and the first end alone once the pointer leaves",
       Tool::Bracket,
       fourInARow(),
       nullptr,
       {down(20, 2), up(20, 2), move(100, 3)},
       0,
       0,
       std::nullopt,
       [](Harness& h) {
         ASSERT_TRUE(h.state().ghost);
         const auto& unit = onlyObject<model::RepeatObject>(*h.state().ghost);
         EXPECT_EQ(unit.ends[1].bond, "b3");
         EXPECT_EQ(h.state().hover, (HitResult{HitKind::Bond, "b3"}));
         // Leaving the canvas drops the proposed second end and the hover, but the placed end
         // stays, so the preview goes back to a single tick on b1.
         h.run({{Step::Leave}});
         ASSERT_TRUE(h.state().ghost);
         const auto& alone = objectAs<model::RepeatObject>(*h.state().ghost, "~repeat");
         EXPECT_EQ(alone.ends[0].bond, "b1");
         EXPECT_EQ(alone.ends[1].bond, "b1");
         EXPECT_FALSE(h.state().hover);
       }},
      {"hovering a bond previews the tick a click would place",
       Tool::Bracket,
       fourInARow(),
       nullptr,
       {move(60, 3)},
       0,
       0,
       std::nullopt,
       [](Harness& h) {
         EXPECT_EQ(h.state().hover, (HitResult{HitKind::Bond, "b2"}));
         ASSERT_TRUE(h.state().ghost);
         const auto& tick = objectAs<model::RepeatObject>(*h.state().ghost, "~repeat");
         // The pointer is 3 units below the bond, yet the tick sits on the bond's line at y = 0.
         expectNear({tick.ends[0].x, tick.ends[0].y}, {60, 0}, "the middle of the bond");
         // With no end placed yet, empty canvas shows no preview. Once one is waiting, its tick
         // stays visible, as the row above shows.
         h.run({move(60, 60)});
         EXPECT_FALSE(h.state().ghost) << "nothing over empty canvas";
       }},
  };
  for (const Row& row : rows) check(row);
}

// A repeat unit on b1 and b3 of a chain, drawn with the bracket tool and
// selected: end 0 at (20, 0) facing +x, its tick running from (20, -28) to
// (20, 28); end 1 at (100, 0) facing -x.
void drawRepeat(Harness& h) {
  // Needs the bracket tool and the four-atom chain. The clicks are at y = 2, but the ends settle
  // on the bonds at y = 0.
  h.run({down(20, 2), up(20, 2), down(100, 2), up(100, 2)});
}

TEST(RepeatHandles, TicksTurnSnapAndResizeWithHysteresis) {
  struct Case {
    const char* name;
    std::string tip;  // "tip0b" or "tip0a"
    double turn;      // degrees from the tick's natural angle
    double reach;     // the pointer's distance from the end, in tick half-lengths
    // Shift holds the size while turning, and Alt lifts the 15 degree steps.
    bool shift, alt;
    double angle;  // expected, degrees
    // The full tick length, which is twice the pointer's distance from the end: a reach of 1.10
    // gives 2 * 1.10 * 28 = 61.6. A reach of 12 would give 672 and is capped at 8 * 40 = 320; a
    // reach of 0.1 would give 5.6 and is raised to 0.35 * 40 = 14.
    double size;   // expected
    // A tick looks the same after half a turn, so 120 degrees is shown as 120 - 180 = -60,
    // although the stored angle stays 120.
    std::string badge;
  } cases[] = {
      {"5 % longer keeps the size", "tip0b", 0, 1.05, false, false, 0, 56, "0\u00B0"},
      {"10 % longer resizes", "tip0b", 0, 1.10, false, false, 0, 61.6, "0\u00B0"},
      {"10 % shorter resizes", "tip0a", 0, 0.90, false, false, 0, 50.4, "0\u00B0"},
      {"Shift keeps the size", "tip0b", 0, 1.5, true, false, 0, 56, "0\u00B0"},
      {"turns snap to 15 degrees", "tip0b", 40, 1, false, false, 45, 56, "45\u00B0"},
      {"the other tip turns the same way", "tip0a", 40, 1, false, false, 45, 56, "45\u00B0"},
      {"Alt turns freely", "tip0b", 40, 1, false, true, 40, 56, "40\u00B0"},
      {"the badge folds into (-90, 90]", "tip0b", 120, 1, false, false, 120, 56, "-60\u00B0"},
      {"at most 8 bond lengths", "tip0b", 0, 12, false, false, 0, 320, "0\u00B0"},
      {"at least 0.35 bond lengths", "tip0b", 0, 0.1, false, false, 0, 14, "0\u00B0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Bracket, fourInARow());
    drawRepeat(h);
    ASSERT_EQ(h.selection(), objects({"o1"}));
    Point end{20, 0};
    // The a tip lies at (20, -28) and the b tip at (20, 28), so the sign picks which one is
    // pressed.
    double sign = c.tip == "tip0a" ? -1 : 1;
    Point press = model::addPoints(end, {0, sign * 28});
    // The tick runs across its direction: a tip lies at the end plus the
    // direction turned by +90 degrees (the "b" tip) or -90 (the "a" tip).
    Point to = polar(end, c.turn + sign * 90, c.reach * 28);
    // The modifiers are set on the move and again on the release, because the badge is read after
    // the first and the stored tick after the second.
    Step turn = move(to.x, to.y);
    turn.shift = c.shift;
    turn.alt = c.alt;
    h.run({down(press.x, press.y), turn});
    ASSERT_TRUE(h.state().badge);
    EXPECT_EQ(h.state().badge->text, c.badge);
    Step release = up(to.x, to.y);
    release.shift = c.shift;
    release.alt = c.alt;
    h.run({release});
    const auto& r = objectAs<model::RepeatObject>(h.doc(), "o1");
    // The expected angle is turned into radians and wrapped first, so that both sides lie in the
    // same range.
    EXPECT_NEAR(r.ends[0].angle, model::wrapAngle(c.angle * kDeg), 1e-9);
    EXPECT_NEAR(r.size, c.size, 1e-9);
    EXPECT_EQ(r.ends[0].bond, "b1") << "the end stays on its bond";
    EXPECT_FALSE(h.state().badge);
    // A drag that ends with the old size and angle must leave the history alone, so just the entry
    // for drawing the unit remains.
    bool changed = c.size != 56 || c.angle != 0;
    EXPECT_EQ(h.state().past.size(), changed ? 2u : 1u) << "an unchanged tick adds no entry";
  }
}

TEST(RepeatHandles, EndsSlideAlongTheirBondMoveToAnotherOrComeFree) {
  struct Case {
    const char* name;
    Point to;
    // No value means that the end comes loose and takes the pointer's position.
    std::optional<std::string> bond;
    // On a bond the point is moved onto its line, so (30, 3) becomes (30, 0). Bond b1 is 40 long,
    // so 0.85 of the way stops the end at x = 34 when the pointer is at 39. At (110, 3) the bond
    // b3 already carries the other end, so this end stays free.
    Point at;
  } cases[] = {
      {"along its own bond", {30, 3}, "b1", {30, 0}},
      {"no further than 0.85 of the way", {39, 3}, "b1", {34, 0}},
      {"onto another bond", {70, 3}, "b2", {70, 0}},
      {"onto the other end's bond: a free end", {110, 3}, std::nullopt, {110, 3}},
      {"onto empty canvas: a free end", {20, 60}, std::nullopt, {20, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Bracket, fourInARow());
    drawRepeat(h);
    // Presses the end itself, halfway between its two tips, which slides the end instead of
    // turning the tick.
    h.run({down(20, 0), move(c.to.x, c.to.y)});
    if (c.bond)
      EXPECT_EQ(h.state().hover, (HitResult{HitKind::Bond, *c.bond}));
    else
      EXPECT_FALSE(h.state().hover);
    h.run({up(c.to.x, c.to.y)});
    const auto& r = objectAs<model::RepeatObject>(h.doc(), "o1");
    EXPECT_EQ(r.ends[0].bond, c.bond);
    expectNear({r.ends[0].x, r.ends[0].y}, c.at, "end 0");
    if (!c.bond) EXPECT_NEAR(r.ends[0].angle, 0, 1e-9) << "a free end keeps its angle";
  }
}

TEST(BracketHandles, TheOppositeCornerStaysPut) {
  struct Case {
    const char* part;
    Point grab, to;
    // Expected box after the drag. For "ne" the corner (100, 140) is fixed, so moving to (150, 90)
    // gives a top left of (100, 90) and 50 by 50.
    model::Rect want;
  } cases[] = {
      {"se", {110, 140}, {130, 150}, {100, 100, 30, 50}},
      {"nw", {100, 100}, {90, 80}, {90, 80, 20, 60}},
      {"ne", {110, 100}, {150, 90}, {100, 90, 50, 50}},
      {"sw at least 8 by 8", {100, 140}, {106, 101}, {106, 100, 8, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Harness h(Tool::Bracket);
    // Draws a 10 by 40 box and leaves it selected, which puts handles on its corners. The second
    // drag therefore starts on a handle.
    h.run(drag(100, 100, 110, 140));
    h.run(drag(c.grab.x, c.grab.y, c.to.x, c.to.y));
    const auto& b = objectAs<model::BracketObject>(h.doc(), "o1");
    EXPECT_EQ((model::Rect{b.x, b.y, b.w, b.h}), c.want);
    EXPECT_EQ(h.doc().objects.size(), 1u) << "a handle, not a new bracket";
  }
}

TEST(OrbitalTool, ScriptedRows) {
  // Angles grow clockwise because y points down, so straight up is -90 degrees. In this test the
  // name up stands for this angle and hides the step helper.
  const double up = -90 * kDeg;
  // In the hybrid row the neighbour a1 lies to the left of a2, so the orbital points right, at
  // angle 0. In the 5 unit row the drag is too short for its own size, and 0.3 * 40 = 12 is used.
  std::vector<Row> rows = {
      {"an s orbital dragged out 18 units at bond length 40 gets size 40", Tool::Orbital, nullptr,
       orbitalKind(model::OrbitalKind::S), drag(100, 100, 118, 100), 1, 1, objects({"o1"}),
       [](Harness& h) {
         const auto& o = objectAs<model::OrbitalObject>(h.doc(), "o1");
         // For an s orbital the size is not the drag distance: 18 units give 40. The p orbital
         // dragged 60 units further down gets size 60.
         EXPECT_DOUBLE_EQ(o.size, 40);
         EXPECT_DOUBLE_EQ(o.angle, 0);
         expectNear({o.x, o.y}, {100, 100}, "centre");
       }},
      {"a p orbital dragged 5 units gets size 12, 0.3 bond lengths", Tool::Orbital, nullptr,
       nullptr, drag(100, 100, 105, 100), 1, 1, objects({"o1"}),
       [](Harness& h) { EXPECT_DOUBLE_EQ(onlyObject<model::OrbitalObject>(h.doc()).size, 12); }},
      {"a drag snaps the axis to 15 degrees", Tool::Orbital, nullptr, nullptr,
       drag(0, 0, polar({0, 0}, 50, 60).x, polar({0, 0}, 50, 60).y), 1, 1, objects({"o1"}),
       [](Harness& h) {
         // 50 degrees is nearer to 45 than to 60. Snapping turns the axis only, so the size is
         // still the pointer's distance of 60.
         const auto& o = onlyObject<model::OrbitalObject>(h.doc());
         EXPECT_NEAR(o.angle, 45 * kDeg, 1e-12);
         EXPECT_NEAR(o.size, 60, 1e-9);
       }},
      {"a click on an atom adds the default orbital on it, selected", Tool::Orbital, pairAndOne(),
       nullptr, click(121, 2), 1, 1, objects({"o1"}),
       [up](Harness& h) {
         const auto& o = objectAs<model::OrbitalObject>(h.doc(), "o1");
         // The orbital is tied to the atom and centred on it at (120, 0), not at the click at
         // (121, 2). Its default size of 36 is 0.9 * 40.
         EXPECT_EQ(o.at, "a3");
         expectNear({o.x, o.y}, {120, 0}, "on the atom");
         EXPECT_DOUBLE_EQ(o.angle, up);
         EXPECT_DOUBLE_EQ(o.size, 36);
         EXPECT_EQ(o.kind, model::OrbitalKind::P);
         EXPECT_EQ(o.fill, model::OrbitalFill::Shaded);
         EXPECT_FALSE(h.state().ghost);
         EXPECT_FALSE(h.state().hover);
       }},
      {"a hybrid orbital on a chain end points away from its neighbour", Tool::Orbital,
       pairAndOne(), orbitalKind(model::OrbitalKind::Hybrid), click(40, 0), 1, 1, objects({"o1"}),
       [](Harness& h) { EXPECT_NEAR(onlyObject<model::OrbitalObject>(h.doc()).angle, 0, 1e-12); }},
      {"a click on empty canvas adds an s orbital of 0.8 bond lengths", Tool::Orbital, nullptr,
       orbitalKind(model::OrbitalKind::S), click(10, 10), 1, 1, objects({"o1"}),
       [](Harness& h) {
         const auto& o = onlyObject<model::OrbitalObject>(h.doc());
         // 0.8 * 40 = 32. Away from an atom the orbital is tied to nothing, so at stays empty.
         EXPECT_DOUBLE_EQ(o.size, 32);
         EXPECT_FALSE(o.at);
       }},
      {"the preview is the default orbital at the hovered atom",
       Tool::Orbital,
       pairAndOne(),
       nullptr,
       {move(119, 1)},
       0,
       0,
       std::nullopt,
       [up](Harness& h) {
         EXPECT_EQ(h.state().hover, (HitResult{HitKind::Atom, "a3"}));
         ASSERT_TRUE(h.state().ghost);
         const auto& o = onlyObject<model::OrbitalObject>(*h.state().ghost);
         expectNear({o.x, o.y}, {120, 0}, "at the atom");
         EXPECT_DOUBLE_EQ(o.angle, up);
         // Over empty canvas the preview follows the pointer, because a click there would add an
         // orbital as well.
         h.run({move(300, 300)});
         ASSERT_TRUE(h.state().ghost);
         const auto& free = onlyObject<model::OrbitalObject>(*h.state().ghost);
         expectNear({free.x, free.y}, {300, 300}, "at the pointer");
       }},
  };
  for (const Row& row : rows) check(row);
}

TEST(OrbitalHandle, TurnsAndSizesWithABadgeCountedCounterClockwise) {
  struct Case {
    const char* name;
    // The badge counts the other way round from these degrees and runs from 0 up to 360, so 135
    // reads as 360 - 135 = 225 and -90 reads as 90.
    double degrees;  // the pointer's direction from the centre, y downward
    bool alt;
    std::string badge;
  } cases[] = {
      {"straight up reads 90", -90, false, "90\u00B0"},
      {"right reads 0", 0, false, "0\u00B0"},
      {"straight down reads 270", 90, false, "270\u00B0"},
      {"down and left reads 225", 135, false, "225\u00B0"},
      {"snapped to 15 degrees", -50, false, "45\u00B0"},
      {"free with Alt, whole degrees", -50.4, true, "50\u00B0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Orbital);
    h.run(click(100, 100));  // a p orbital pointing up, 36 long
    ASSERT_EQ(h.selection(), objects({"o1"}));
    Point to = polar({100, 100}, c.degrees, 50);
    Step turn = move(to.x, to.y);
    turn.alt = c.alt;
    // The orbital's tip is its handle, and it lies 36 above the centre, at y = 100 - 36 = 64.
    h.run({down(100, 64), turn});
    ASSERT_TRUE(h.state().badge);
    EXPECT_EQ(h.state().badge->text, c.badge);
    h.run({up(to.x, to.y)});
    const auto& o = objectAs<model::OrbitalObject>(h.doc(), "o1");
    // The size follows the pointer's distance of 50 in every row, whether the direction is snapped
    // or not.
    EXPECT_NEAR(o.size, 50, 1e-9);
    EXPECT_EQ(h.state().past.size(), 2u);
  }
}

TEST(AnnotationBadges, FoldedTicksAndCounterClockwiseOrbitals) {
  struct Case {
    double degrees;
    // Both texts are rounded to whole degrees before they are folded: -89.6 becomes -90 and then
    // shows as 90 for a tick. For an orbital 0.4 shows as 0, not as 360 or as a negative zero.
    std::string tick, orbital;
  } cases[] = {
      {0, "0\u00B0", "0\u00B0"},        {0.4, "0\u00B0", "0\u00B0"},
      {-0.4, "0\u00B0", "0\u00B0"},     {90, "90\u00B0", "270\u00B0"},
      {-90, "90\u00B0", "90\u00B0"},    {-89.6, "90\u00B0", "90\u00B0"},
      {120, "-60\u00B0", "240\u00B0"},  {180, "0\u00B0", "180\u00B0"},
      {-179.6, "0\u00B0", "180\u00B0"}, {-135, "45\u00B0", "135\u00B0"},
      {-0.6, "-1\u00B0", "1\u00B0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tickAngleBadge(c.degrees * kDeg), c.tick) << c.degrees;
    EXPECT_EQ(orbitalAngleBadge(c.degrees * kDeg), c.orbital) << c.degrees;
  }
}

TEST(AnnotationHover, WhatEachToolHighlights) {
  model::DocumentPtr doc =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")},
                 {textObject("o1", 100, 100, "Note"), [] {
                    // Its left edge is at x = 200, so the probe at (201, 20) is right on the
                    // bracket. The text tool must still ignore it.
                    model::BracketObject b;
                    b.x = 200;
                    b.y = 0;
                    b.w = 40;
                    b.h = 40;
                    return model::DocObject{"o2", b};
                  }()});
  // The text's extent comes from the scene, so its centre is looked up there instead of being
  // written down as numbers.
  Point text = centreOf(doc, "o1");
  struct Case {
    const char* name;
    Tool tool;
    model::ArrowKind arrow;
    Point at;
    // No value means that the tool highlights nothing at that point.
    std::optional<HitResult> hover;
  } cases[] = {
      {"text: an atom",
       Tool::Text,
       model::ArrowKind::Forward,
       {1, 1},
       HitResult{HitKind::Atom, "a1"}},
      {"text: not a bond", Tool::Text, model::ArrowKind::Forward, {20, 2}, std::nullopt},
      {"text: a text object", Tool::Text, model::ArrowKind::Forward, text,
       HitResult{HitKind::Object, "o1"}},
      {"text: not another object", Tool::Text, model::ArrowKind::Forward, {201, 20}, std::nullopt},
      {"curved arrow: a bond",
       Tool::Arrow,
       model::ArrowKind::Curved,
       {20, 2},
       HitResult{HitKind::Bond, "b1"}},
      {"curved arrow: not an object", Tool::Arrow, model::ArrowKind::Curved, text, std::nullopt},
      {"straight arrow: nothing", Tool::Arrow, model::ArrowKind::Forward, {1, 1}, std::nullopt},
      {"bracket: not an atom", Tool::Bracket, model::ArrowKind::Forward, {-5, -5}, std::nullopt},
  };
  for (const auto& c : cases) {
    Harness h(c.tool, doc);
    h.store().setOptions([&](ToolOptions& o) { o.arrowKind = c.arrow; });
    h.run({move(c.at.x, c.at.y)});
    EXPECT_EQ(h.state().hover, c.hover) << c.name;
    // The bracket tool is left out because hovering can make it preview a tick; the text and arrow
    // tools show no ghost here.
    if (c.tool != Tool::Bracket) EXPECT_FALSE(h.state().ghost) << c.name;
  }
}

TEST(AttachTarget, AtomBondOrFreePointNeverAnObject) {
  model::DocumentPtr doc =
      documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")},
                 {textObject("o1", 100, 100, "Note")});
  auto scene = SceneCache().sceneFor(doc, true);
  // (2, 1) is close to a1 and also lies along b1. The atom wins, and the result is its exact
  // position.
  model::AttachPoint atom = attachTarget(*doc, *scene, {2, 1}, 1);
  EXPECT_EQ(atom.kind, model::AttachPointKind::Atom);
  EXPECT_EQ(atom.id, "a1");
  expectNear(atom.at, {0, 0}, "the atom's position");
  // With a1 excluded the same point finds the bond, and the attachment goes to its middle at (20,
  // 0), not to the nearest spot on it.
  model::AttachPoint bond = attachTarget(*doc, *scene, {2, 1}, 1, "a1");
  EXPECT_EQ(bond.kind, model::AttachPointKind::Bond) << "the excluded atom leaves its bond";
  expectNear(bond.at, {20, 0}, "the bond's midpoint");
  Point text = centreOf(doc, "o1");
  // The point lies on a text object, but objects are no targets, so it comes back unchanged as a
  // free point.
  model::AttachPoint free = attachTarget(*doc, *scene, text, 1);
  EXPECT_EQ(free.kind, model::AttachPointKind::Free);
  expectNear(free.at, text, "the point");
}

TEST(SnapDirection, FifteenDegreeStepsAtTheSameDistance) {
  // 22 and 23 degrees lie on either side of 22.5, the halfway mark between 15 and 30, so one
  // rounds down and the other up.
  expectNear(snapDirection({10, 10}, polar({10, 10}, 22, 50), false), polar({10, 10}, 15, 50),
             "snapped");
  expectNear(snapDirection({10, 10}, polar({10, 10}, 23, 50), false), polar({10, 10}, 30, 50),
             "snapped up");
  expectNear(snapDirection({10, 10}, {37, 51}, true), {37, 51}, "free");
  // At zero distance there is no direction to snap, and the result must be the origin itself.
  expectNear(snapDirection({10, 10}, {10, 10}, false), {10, 10}, "on the origin");
}

}  // namespace
}  // namespace quorix::editor
