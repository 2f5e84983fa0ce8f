// A still pointer over a moving drawing: after every change of the view the
// hover and the preview are those of the drawing now under the pointer.

#include <gtest/gtest.h>

#include <functional>

#include "editor/editor_fixtures.h"

namespace quorix::facade {
namespace {

using editor::HitKind;
using editor::HitResult;
using editor::Tool;

using namespace editor::testing;
using model::Point;

// The atoms the preview adds, in order.
std::vector<Point> addedAtoms(const Harness& h) {
  std::vector<Point> out;
  // With no preview the list is empty, so a caller must check its size before indexing into it.
  if (!h.state().ghost) return out;
  // Atoms whose id the document already holds are skipped, which leaves those a click would
  // create.
  for (const auto& atom : h.state().ghost->atoms)
    if (!h.doc().atoms.find(atom->id)) out.push_back({atom->x, atom->y});
  return out;
}

TEST(HoverFollowsTheView, APanLeavesThePreviewUnderThePointer) {
  Harness h(Tool::Bond, pairAndOne());
  h.run({move(200, 200)});
  // This has to stop the test on failure, because the lines below index element 0.
  ASSERT_EQ(addedAtoms(h).size(), 2u);
  EXPECT_EQ(addedAtoms(h)[0], (Point{200, 200}));

  h.editor.wheel({200, 200, 0, 200, false, false, false});  // the drawing scrolls up 200 px
  // At zoom 1 the pointer's pixel y of 200 now falls on drawing y (200 - (-200)) / 1 = 400, while
  // x stays 200.
  ASSERT_EQ(h.state().view, (View{0, -200, 1}));
  EXPECT_EQ(addedAtoms(h)[0], (Point{200, 400})) << "the preview follows the pointer";
  PointerRecord p = h.editor.lastPointer();
  EXPECT_EQ((Point{p.docX, p.docY}), (Point{200, 400}));

  // Copied before the click, since addedAtoms reads the live state and leaves out atoms once the
  // document has them.
  std::vector<Point> previewed = addedAtoms(h);
  h.run(click(200, 200));
  EXPECT_EQ(atomOf(h.doc(), "a4").x, previewed[0].x) << "a click draws what was previewed";
  EXPECT_EQ(atomOf(h.doc(), "a4").y, previewed[0].y);
}

TEST(HoverFollowsTheView, EveryChangeOfTheView) {
  struct Case {
    const char* name;
    std::function<void(Editor&)> change;
  } cases[] = {
      {"a wheel pan",
       [](Editor& e) {
         e.wheel({200, 200, 0, 200, false, false, false});
       }},
      {"a sideways wheel pan",
       [](Editor& e) {
         e.wheel({200, 200, 0, 90, false, false, true});
       }},
      {"a wheel zoom",
       [](Editor& e) {
         // The zoom is at (150, 120), away from the pointer at (200, 200). A zoom about the
         // pointer itself would keep the same drawing point under it, and the preview would have
         // no reason to move.
         e.wheel({150, 120, 0, -30, false, true, false});
       }},
      {"a pinch",
       [](Editor& e) {
         e.pinchStart();
         e.pinchChange(500, 500, 2);
       }},
      {"a zoom command", [](Editor& e) { e.zoomBy(1.25); }},
      {"fitting the drawing", [](Editor& e) { e.fitDrawing(1.6); }},
      {"the canvas measured for the first time", [](Editor& e) { e.resize(1000, 700); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh harness for each case keeps one change of view from adding to the next.
    Harness h(Tool::Bond, pairAndOne());
    h.run({move(200, 200)});
    std::vector<Point> before = addedAtoms(h);
    View view = h.state().view;
    c.change(h.editor);
    ASSERT_NE(h.state().view, view) << "the view changed";
    std::vector<Point> followed = addedAtoms(h);
    EXPECT_NE(followed, before);
    // The repeated move yields the reference preview, so the followed one must be captured first
    // or it would be compared with itself.
    h.run({move(200, 200)});
    EXPECT_EQ(followed, addedAtoms(h)) << "the preview a move at the same spot gives";
  }
}

TEST(HoverFollowsTheView, TheHoverToo) {
  Harness h(Tool::Select, pairAndOne());
  h.run({move(120, 0)});
  ASSERT_EQ(h.state().hover, (HitResult{HitKind::Atom, "a3"}));
  // This puts drawing point (120, 100) under the pointer, 100 units from where a3 was hit; the
  // opposite delta below restores the view.
  h.editor.wheel({120, 0, 0, 100, false, false, false});
  EXPECT_FALSE(h.state().hover) << "a3 scrolled away from the pointer";
  h.editor.wheel({120, 0, 0, -100, false, false, false});
  EXPECT_EQ(h.state().hover, (HitResult{HitKind::Atom, "a3"})) << "and back";
}

TEST(HoverFollowsTheView, NotDuringAGestureNorOutsideTheCanvasNorWhileEditing) {
  struct Case {
    const char* name;
    Tool tool;
    std::vector<Step> steps;
  } cases[] = {
      {"a bond being drawn", Tool::Bond, {down(200, 200), move(200, 250)}},
      {"a pan being dragged", Tool::Hand, {down(200, 200), move(220, 250)}},
      {"the pointer gone", Tool::Bond, {move(200, 200), {Step::Leave}}},
      {"a text box being typed", Tool::Text, {down(200, 200), up(200, 200)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(c.tool, pairAndOne());
    h.run(c.steps);
    auto doc = h.state().doc;
    auto ghost = h.state().ghost;
    auto hover = h.state().hover;
    // Compared with its own earlier value because the cases differ: some wheel in mid-gesture,
    // others after the pointer has left or been released.
    bool gesture = h.editor.isGestureActive();
    // The drawing, preview, hover and gesture must all come through this wheel unchanged; the view
    // itself is not compared.
    h.editor.wheel({200, 200, 0, 120, false, false, false});
    EXPECT_EQ(h.state().doc, doc);
    EXPECT_EQ(h.state().ghost, ghost);
    EXPECT_EQ(h.state().hover, hover);
    EXPECT_EQ(h.editor.isGestureActive(), gesture);
  }
}

}  // namespace
}  // namespace quorix::facade
