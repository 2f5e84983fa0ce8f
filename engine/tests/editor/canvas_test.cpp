/*
 * Drives the canvas side of the editor through its public calls and compares results with exact
 * numbers and exact SVG text. The first tests feed plain values to small functions such as the
 * click counter, the grid tile and the cursor rule. The ghost and layer tests build a document and
 * an AppState by hand, then check the markup that pure functions return for them. The later tests
 * go through a Harness or an Editor, where view, selection, gesture, hover and layer revisions are
 * shared state, so the order of calls within a test is part of what it checks. Tables of cases
 * name the failing row in the message.
 */
#include "editor/canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/number_text.h"
#include "editor/editor_fixtures.h"
#include "editor/scene_cache.h"
#include "model/atom_edits.h"
#include "model/bond_edits.h"
#include "scene/svg.h"

namespace quorix::editor {
namespace {

using facade::GridRecord;
using facade::PointerRecord;
using facade::ToastRecord;
using facade::WheelEvent;
using namespace testing;
using model::Point;

// Counts the places where part starts in text. The search resumes one character after the last
// hit, so overlapping matches count separately: "aa" is found twice in "aaa".
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The third quick press comes 400 ms after the first but 200 ms after the second and still counts
// as 3, so the time limit runs from the previous press and not from the start of the chain. In the
// last case the gap of 800 ms sends the count back to 1, and the press after it makes 2 again.
TEST(ClickCounter, PressesWithin380MsAnd6PixelsCount) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, Point>> presses;
    std::vector<int> counts;
  } cases[] = {
      {"300 ms and 4 pixels apart", {{1000, {0, 0}}, {1300, {4, 0}}}, {1, 2}},
      {"400 ms apart", {{1000, {0, 0}}, {1400, {0, 0}}}, {1, 1}},
      {"7 pixels apart", {{1000, {0, 0}}, {1100, {7, 0}}}, {1, 1}},
      {"a third quick press", {{1000, {0, 0}}, {1200, {1, 1}}, {1400, {2, 2}}}, {1, 2, 3}},
      {"the chain breaks and starts again",
       {{0, {0, 0}}, {100, {0, 0}}, {900, {0, 0}}, {1000, {0, 0}}},
       {1, 2, 1, 2}},
  };
  for (const auto& c : cases) {
    // A new counter for each case, because the last press of one case would otherwise be the start
    // of a chain in the next.
    ClickCounter counter;
    std::vector<int> got;
    for (const auto& [t, p] : c.presses) got.push_back(counter.press(t, p));
    EXPECT_EQ(got, c.counts) << c.name;
  }
}

// The expected values are those of a 24 pixel tile times the zoom, doubled or halved until it
// fits. At 0.1 that is 2.4, 4.8, 9.6, then 19.2; at 12 it is 288, 144, 72, then 36; at 1.9 the
// tile of 45.6 is just too large and becomes 22.8.
TEST(GridTile, StaysBetween14And44Pixels) {
  struct Case {
    double zoom, tile;
  } cases[] = {{1, 24}, {0.4, 19.2}, {3, 36}, {0.1, 19.2}, {12, 36}, {0.5, 24}, {1.9, 22.8}};
  for (const auto& c : cases) EXPECT_NEAR(gridTile(c.zoom), c.tile, 1e-9) << c.zoom;
}

TEST(EditorView, WheelZoomsAboutThePointerOrPans) {
  Harness h;
  Point anchor{300, 200};
  // The document point under the pointer is taken before the wheel event, since zooming about the
  // pointer means that this same point is still under it afterwards.
  Point before = h.store().screenToDoc(anchor);
  // Three lines at 16 pixels make a delta of 48, which is cut to 40 before it enters the exponent.
  // The zoom becomes exp(-0.48), about 0.62, so a positive delta zooms out.
  h.editor.wheel({300, 200, 0, 3, /*lines=*/true, /*zoomKey=*/true, false});
  EXPECT_NEAR(h.state().view.zoom, std::exp(-0.012 * 40), 1e-12) << "48 clamped to 40";
  Point after = h.store().screenToDoc(anchor);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);

  struct Case {
    const char* name;
    WheelEvent event;
    // The view lists the pan in x and y, then the zoom. Panning moves against the wheel delta,
    // hence the minus signs, and the zoom stays at 1 because the zoom key is not held.
    View view;
  } cases[] = {
      {"vertical scroll", {0, 0, 0, 30, false, false, false}, {0, -30, 1}},
      {"Shift scrolls sideways", {0, 0, 0, 30, false, false, true}, {-30, 0, 1}},
      {"Shift with a sideways delta pans both ways",
       {0, 0, 5, 30, false, false, true},
       {-5, -30, 1}},
      {"lines count 16 pixels", {0, 0, 1, 2, true, false, false}, {-16, -32, 1}},
  };
  for (const auto& c : cases) {
    // Panning adds to the view already there, so every case starts from a new harness.
    Harness k;
    k.editor.wheel(c.event);
    EXPECT_EQ(k.state().view, c.view) << c.name;
  }
}

// The scale passed to pinchChange is relative to the zoom that pinchStart recorded. With a start
// zoom of 1, scales of 2 and then 3 give a zoom of 3; multiplying step by step would give 6.
TEST(EditorView, PinchScalesTheZoomAtItsStart) {
  Harness h;
  h.editor.pinchStart();
  h.editor.pinchChange(100, 100, 2);
  EXPECT_DOUBLE_EQ(h.state().view.zoom, 2);
  h.editor.pinchChange(100, 100, 3);
  EXPECT_DOUBLE_EQ(h.state().view.zoom, 3) << "from the start zoom, not the last one";
  // At the start the view is the identity, so screen x 100 is document x 100, and it has to stay
  // so while the pinch is centred there.
  EXPECT_NEAR(h.store().screenToDoc({100, 100}).x, 100, 1e-9);
}

TEST(EditorView, TheFirstMeasuredSizeFitsTheDrawingOnce) {
  Editor editor;
  editor.store().loadDocument(documentOf({atomAt("a1", 10, 20)}, {}), std::nullopt, "x");
  // A size of zero leaves the view alone and does not use up the single fit: the next call, with a
  // real size, still fits the drawing.
  editor.resize(0, 0);
  EXPECT_EQ(editor.state().view, View{}) << "no width yet";
  editor.resize(1200, 800);
  // A lone carbon shows its label, so the bounds are its label's: fitted at 1.25.
  EXPECT_EQ(editor.state().view.zoom, 1.25);
  // The pan makes the view differ from the fitted one, so a second fit on the next resize would
  // show. That resize must update the viewport and nothing else.
  editor.store().panBy(5, 5);
  View panned = editor.state().view;
  editor.resize(1000, 700);
  EXPECT_EQ(editor.state().view, panned);
  EXPECT_EQ(editor.state().viewport, (Viewport{1000, 700}));
}

// The rows set several conditions at once to pin down which wins. Panning beats a held space bar,
// and the space bar beats placing; placing beats the tool's own cursor. For the select tool, a
// running gesture cancels the move cursor that a hovered item would give.
TEST(Cursor, FirstRuleThatApplies) {
  struct Case {
    const char* name;
    Tool tool;
    bool grabbing, space, placing, hover, gesture;
    std::string_view want;
  } cases[] = {
      {"panning", Tool::Select, true, true, true, true, false, "grabbing"},
      {"space held", Tool::Bond, false, true, true, false, false, "grab"},
      {"hand tool", Tool::Hand, false, false, false, false, false, "grab"},
      {"placing", Tool::Bond, false, false, true, false, false, "copy"},
      {"select over an item", Tool::Select, false, false, false, true, false, "move"},
      {"select during a gesture", Tool::Select, false, false, false, true, true, "default"},
      {"select over nothing", Tool::Select, false, false, false, false, false, "default"},
      {"text", Tool::Text, false, false, false, false, false, "text"},
      {"other tools", Tool::Ring, false, false, false, true, false, "crosshair"},
  };
  for (const auto& c : cases) {
    // cursorFor is given a state built by hand, with a document and a selection filled in, so no
    // editor or pointer event is needed. The grabbing and space flags are passed apart because
    // they are not part of AppState.
    AppState s;
    s.doc = model::newDocument();
    s.selection = model::emptySelection();
    s.tool = c.tool;
    if (c.placing) s.placing = Placing{std::make_shared<const model::Fragment>(), "x"};
    if (c.hover) s.hover = HitResult{HitKind::Atom, "a1"};
    if (c.gesture) s.gesture = HistoryEntry{s.doc, s.selection};
    EXPECT_EQ(cursorFor(s, c.grabbing, c.space), c.want) << c.name;
  }
}

// The ghost is compared with the current document and the differences alone are drawn, in one ink
// for dark and another for light. An atom that shows no label gets a dot, since it would otherwise
// leave no mark of its own.
TEST(GhostMarkup, WhatTheGhostAddsInTheGhostInkWithDotsOnNewCarbons) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0, "N")}, {bondOf("b1", "a1", "a2")});
  auto& measure = scene::fallbackTextMeasure();
  EXPECT_EQ(ghostMarkup(*doc, *doc, true, measure), "") << "nothing changes, nothing drawn";

  auto grown = model::growBond(doc, "a1");
  std::string dark = ghostMarkup(*doc, *grown.doc, true, measure);
  EXPECT_EQ(count(dark, "<line"), 1) << "only the new bond";
  EXPECT_EQ(count(dark, "#FF4FA3"), 2) << "the bond and the dot";
  const model::Atom& tip = atomOf(*grown.doc, grown.atom);
  // The dot's radius is 1.4 times the line width: a width of 1.7 gives 2.38. Coordinates are
  // written with two decimals, so the expected text must be formatted the same way.
  EXPECT_NE(dark.find("<circle cx=\"" + base::toFixed(tip.x, 2) + "\" cy=\"" +
                      base::toFixed(tip.y, 2) + "\" r=\"2.38\" fill=\"#FF4FA3\"/>"),
            std::string::npos)
      << dark;
  EXPECT_EQ(dark.find("<text"), std::string::npos) << "the N is not drawn again";

  // Changing the element keeps the atom's id and leaves its bond's order and stereo as they were.
  // The new letter is therefore drawn and the bond is not.
  auto oxygen = model::setElement(doc, {"a2"}, "O");
  std::string light = ghostMarkup(*doc, *oxygen, false, measure);
  EXPECT_NE(light.find("<text"), std::string::npos);
  EXPECT_EQ(light.find("<circle"), std::string::npos) << "a labelled atom needs no dot";
  EXPECT_EQ(light.find("<line"), std::string::npos);
  EXPECT_NE(light.find("#E0218A"), std::string::npos);
}

// The preview drawn from the whole ghost document, as the rule states it.
std::string wholeGhostMarkup(const model::Document& doc, const model::Document& ghost, bool dark) {
  // Serves as the reference for ghostMarkup: it lays out the complete ghost document and uses the
  // filter to pick what is drawn, so nothing in the surroundings of a change can be overlooked.
  scene::SceneFilter only;
  std::vector<const model::Atom*> atoms;
  for (const auto& atom : ghost.atoms) {
    // An atom counts as new when its id is missing from the document or its element differs. A
    // change of position or charge alone does not bring it into the preview.
    const model::Atom* before = doc.atoms.find(atom->id);
    if (!before || before->el != atom->el) {
      only.atoms.insert(atom->id);
      // The pointers refer to atoms owned by the ghost, which stays alive for the whole call. They
      // are kept apart from the filter because the filter is moved into the options before the
      // dots are drawn.
      atoms.push_back(atom.get());
    }
  }
  for (const auto& bond : ghost.bonds) {
    // Bonds are compared by order and stereo, so a single bond turned double is drawn again
    // although its id is unchanged.
    const model::Bond* before = doc.bonds.find(bond->id);
    if (!before || before->order != bond->order || before->stereo != bond->stereo)
      only.bonds.insert(bond->id);
  }
  for (const auto& object : ghost.objects)
    if (!doc.objects.find(object->id)) only.objects.insert(object->id);
  // With no differences the result is an empty string, which the callers compare with directly,
  // and no scene is built.
  if (only.atoms.empty() && only.bonds.empty() && only.objects.empty()) return {};
  scene::SceneOptions options;
  options.ink = std::string(ghostInk(dark));
  options.mono = options.ink;
  options.dark = dark;
  options.only = std::move(only);
  scene::Scene built = scene::buildScene(ghost, options);
  std::string out = scene::primsToSvg(built.prims);
  for (const model::Atom* atom : atoms) {
    // A label box means that the scene has drawn text for this atom. Atoms without one get the
    // dot, in the order of the ghost's atoms, and after all the scene's own shapes.
    const auto* boxes = built.labelBoxes.find(atom->id);
    if (boxes && !boxes->empty()) continue;
    out += "<circle cx=\"" + base::toFixed(atom->x, 2) + "\" cy=\"" + base::toFixed(atom->y, 2) +
           "\" r=\"" + base::toFixed(1.4 * doc.style.lineWidth, 2) + "\" fill=\"" +
           std::string(ghostInk(dark)) + "\"/>";
  }
  return out;
}

// Applies many different edits to one varied document and demands that ghostMarkup gives,
// character for character, what the full layout gives. Whatever part of the document ghostMarkup
// looks at, it must be enough for bond sides, labels and joins to come out the same.
TEST(GhostMarkup, DrawnFromTheSurroundingsItEqualsTheWholeDrawing) {
  // Fused rings of six and eight, a chain with a methoxy label and a charged
  // nitrogen, and a lone ring further away.
  auto doc = model::addRing(model::newDocument(), model::RingTarget::onPoint({0, 0}), 6, true).doc;
  // Ids are read back from the document after each step, because an edit returns a new document
  // and the next edit needs a bond or an atom that exists in it.
  std::string bond = doc->bonds.values()[1]->id;
  doc = model::addRing(doc, model::RingTarget::onBond(bond, Point{80, 0}), 8, false).doc;
  std::string first = doc->atoms.values()[0]->id;
  doc = model::addChain(doc, model::EndRef::ofAtom(first), {-40, -160}).doc;
  // This lists all the atoms so far, not just the chain. The atoms added last are at the end, so
  // counting back from the end reaches the chain.
  auto chain = doc->atoms.values();
  doc = model::setLabel(doc, {chain.back()->id}, "OMe");
  doc = model::shiftCharge(model::setElement(doc, {chain[chain.size() - 3]->id}, "N"),
                           {chain[chain.size() - 3]->id}, 1);
  doc = model::addRing(doc, model::RingTarget::onPoint({400, 0}), 5, true).doc;
  // An eight-ring whose bond r0-r1 carries two substituents at each end: made
  // double, its inner line goes into the ring, which only a search of the
  // whole ring tells; the substituents alone would put it outside.
  auto eight = model::addRing(doc, model::RingTarget::onPoint({0, 400}), 8, false);
  doc = eight.doc;
  for (const std::string& id : {eight.atoms[0], eight.atoms[1]}) {
    const model::Atom& a = atomOf(*doc, id);
    // The direction from the ring's centre at (0, 400) to the atom points straight out of the
    // ring. Turning it by half a radian either way places two substituents outside, 40 away from
    // the atom.
    double out = model::angleOf(model::subPoints({a.x, a.y}, {0, 400}));
    for (double turn : {-0.5, 0.5})
      doc = model::addBond(doc, model::EndRef::ofAtom(id),
                           model::EndRef::ofPoint(
                               model::addPoints({a.x, a.y}, model::fromAngle(out + turn, 40))))
                .doc;
  }
  auto& measure = scene::fallbackTextMeasure();
  // Counts the comparisons so that the check at the end can tell a thorough run from loops that
  // had little or nothing to walk over.
  int compared = 0;
  auto same = [&](const model::DocumentPtr& ghost, const std::string& what) {
    EXPECT_EQ(ghostMarkup(*doc, *ghost, true, measure), wholeGhostMarkup(*doc, *ghost, true))
        << what;
    ++compared;
  };
  // Each edit starts again from doc and its result is used as a ghost only, so the edits do not
  // build on one another and doc can be walked while they are made.
  for (const auto& atom : doc->atoms) {
    same(model::growBond(doc, atom->id).doc, "grow from " + atom->id);
    same(model::growBond(doc, atom->id, {2, model::BondStereo::None}).doc,
         "double from " + atom->id);
    same(model::addRing(doc, model::RingTarget::onAtom(atom->id), 6, true).doc,
         "ring on " + atom->id);
    same(model::setElement(doc, {atom->id}, "N"), "N at " + atom->id);
  }
  for (const auto& b : doc->bonds) {
    const model::Atom& a = atomOf(*doc, b->a);
    same(model::addRing(doc, model::RingTarget::onBond(b->id, Point{a.x + 5, a.y + 30}), 6, true)
             .doc,
         "ring fused on " + b->id);
    same(model::clickBond(doc, b->id, {}), "click on " + b->id);
  }
  auto atomsList = doc->atoms.values();
  same(model::addBond(doc, model::EndRef::ofAtom(atomsList[3]->id),
                      model::EndRef::ofAtom(atomsList.back()->id))
           .doc,
       "a bond closing a long ring");
  // A preview that adds more records than are followed one by one (the maps
  // are walked side by side instead), and a ghost that shares no record with
  // the document although most are equal (as one read again from a file).
  model::DocumentPtr many = doc;
  for (int i = 0; i < 60; ++i) {
    // The rings stand in rows of eight, 100 apart and starting at x 800, well clear of one another
    // and of the drawing, so that they do not share atoms. Ring 59 lands at (1100, 700).
    Point at{800.0 + 100 * (i % 8), 100.0 * (i / 8)};
    many = model::addRing(many, model::RingTarget::onPoint(at), 6, true).doc;
  }
  // Sixty rings of six bring 360 atoms. If far fewer were added, the comparison below would no
  // longer reach the case it is meant for, so the test stops here.
  ASSERT_GT(many->atoms.size(), doc->atoms.size() + 300);
  same(many, "sixty rings at once");
  // Copying each atom and bond by value gives records with equal content at other addresses. A
  // comparison by address would see the entire drawing as changed, while by content only the atom
  // set to S differs. The style is copied too, since the reference lays out the ghost with the
  // ghost's style.
  auto unshared = model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
    d.setStyle(doc->style);
    for (const auto& atom : doc->atoms) d.putAtom(*atom);
    for (const auto& b : doc->bonds) d.putBond(*b);
  });
  same(model::setElement(unshared, {atomsList[2]->id}, "S"), "a ghost sharing no record");
  // Every atom gives four comparisons and every bond two, so the number falls below the limit only
  // if the document shrinks a good deal.
  EXPECT_GT(compared, 100);
}

// Builds the least state the layer functions need. The selection is wrapped as a shared constant,
// as AppState holds it, and hover, gesture, ghost and view keep their defaults unless a test sets
// them.
AppState stateOf(model::DocumentPtr doc, Selection sel, Tool tool) {
  AppState s;
  s.doc = std::move(doc);
  s.selection = std::make_shared<const Selection>(std::move(sel));
  s.tool = tool;
  return s;
}

TEST(Layers, HalosAndHover) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")});
  // The hovered atom is not in the selection, so both kinds of halo appear in one result, and the
  // eraser adds its own class to the hover circle.
  AppState s = stateOf(doc, {{"a1"}, {"b1"}, {}}, Tool::Eraser);
  s.hover = HitResult{HitKind::Atom, "a2"};
  // Halo radius max(0.25 x 40, 0.66 x 17) = 11.22; bonds 0.36 x 40 wide.
  EXPECT_EQ(halosMarkup(s, false),
            "<g class=\"halo-selection\"><path class=\"halo-bond\" d=\"M0 0L40 0\" "
            "stroke-width=\"14.4\" stroke-linecap=\"round\"/><path class=\"halo-atom\" "
            "d=\"M-11.22 0a11.22 11.22 0 1 0 22.44 0a11.22 11.22 0 1 0 -22.44 0\"/></g>"
            "<circle class=\"hover-atom erase\" cx=\"40\" cy=\"0\" r=\"11.22\"/>");
  // However many items are selected, the halos stay a few elements: one path
  // for each run of 256 bonds, then one for each run of 256 atoms.
  AppState both = stateOf(doc, {{"a1", "a2"}, {"b1"}, {}}, Tool::Select);
  EXPECT_EQ(count(halosMarkup(both, false), "<path"), 2);
  // A circle in a path is two half arcs, each starting with the radius, so two atoms give four
  // matches within a single path.
  EXPECT_EQ(count(halosMarkup(both, false), "a11.22"), 4);
  EXPECT_EQ(halosMarkup(both, false), selectionHalosMarkup(*doc, *both.selection));
  {
    std::vector<model::Atom> atoms;
    std::vector<model::Bond> bonds;
    Selection all;
    for (int i = 0; i < 600; ++i) {
      atoms.push_back(atomAt("a" + std::to_string(i), i * 40.0, 0));
      all.atoms.push_back(atoms.back().id);
      // The first atom has no neighbour before it, so 600 atoms in a row have 599 bonds.
      if (i == 0) continue;
      bonds.push_back(bondOf("b" + std::to_string(i), atoms[i - 1].id, atoms[i].id));
      all.bonds.push_back(bonds.back().id);
    }
    auto chain = documentOf(atoms, bonds);
    std::string markup = selectionHalosMarkup(*chain, all);
    EXPECT_EQ(count(markup, "<g class=\"halo-selection\">"), 1);
    EXPECT_EQ(count(markup, "<path class=\"halo-bond\""), 3) << "599 bonds: 256, 256, 87";
    EXPECT_EQ(count(markup, "<path class=\"halo-atom\""), 3) << "600 atoms: 256, 256, 88";
    // Each bond and each atom begins with one move command, which shows that no item is lost or
    // repeated where one run ends and the next begins.
    EXPECT_EQ(count(markup, "M"), 599 + 600);
    EXPECT_LT(markup.find("halo-bond"), markup.find("halo-atom")) << "bonds under atoms";
  }
  EXPECT_EQ(count(halosMarkup(s, true), "hover"), 0) << "no hover during a pointer gesture";
  s.editing = EditingState{};
  EXPECT_EQ(count(halosMarkup(s, false), "hover"), 0) << "nor while an editor is open";
  // A selection may name an atom that the document does not have. It is passed over, and no empty
  // group is left behind.
  AppState none = stateOf(doc, {{"a9"}, {}, {}}, Tool::Select);
  EXPECT_EQ(halosMarkup(none, false), "") << "missing items draw nothing";
}

TEST(Layers, Marks) {
  // A carbon with five bonds breaks its valence.
  std::vector<model::Atom> atoms{atomAt("c", 0, 0)};
  std::vector<model::Bond> bonds;
  for (int i = 0; i < 5; ++i) {
    // The neighbours are spread 72 degrees apart at a distance of 40, which puts n0 at exactly
    // (40, 0), where the merge hint is expected later.
    Point p = model::fromAngle(i * 72 * model::kRadiansPerDegree, 40);
    atoms.push_back(atomAt("n" + std::to_string(i), p.x, p.y));
    bonds.push_back(bondOf("b" + std::to_string(i), "c", "n" + std::to_string(i)));
  }
  model::ArrowObject straight;
  straight.x1 = 100;
  straight.x2 = 200;
  auto doc = documentOf(atoms, bonds, {model::DocObject{"o1", straight}});
  // The cache is a temporary that is gone after this statement, so the test relies on the returned
  // pointer to keep the scene alive.
  auto scene = SceneCache().sceneFor(doc, true);
  AppState s = stateOf(doc, {{}, {}, {"o1"}}, Tool::Select);
  // Outline corners and handles are divided by the zoom to keep their size on the screen: at zoom
  // 2 a corner of 3 is written as 1.5 and a handle of 4.5 as 2.25.
  s.view.zoom = 2;
  s.mergeHints = {"n0"};
  s.marquee = model::Rect{1, 2, 3, 4};
  // Lasso points are written with one decimal, so 10.04 becomes 10.0 and 5.26 becomes 5.3, and the
  // path is closed with Z.
  s.lasso = std::vector<Point>{{0, 0}, {10.04, 5.26}, {3, 8}};
  std::string marks = marksMarkup(s, *scene);
  EXPECT_NE(marks.find("<circle class=\"issue\" cx=\"0\" cy=\"0\" r=\"11.78\"/>"),
            std::string::npos);
  EXPECT_NE(marks.find("<circle class=\"merge-hint\" cx=\"40\" cy=\"0\" r=\"12.34\"/>"),
            std::string::npos);
  EXPECT_EQ(count(marks, "object-outline"), 1);
  EXPECT_NE(marks.find("rx=\"1.5\""), std::string::npos) << "3 / zoom";
  EXPECT_EQ(count(marks, "class=\"handle\""), 2) << "the arrow's two ends";
  EXPECT_NE(marks.find("r=\"2.25\""), std::string::npos) << "4.5 / zoom";
  EXPECT_NE(marks.find("<rect class=\"marquee\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"),
            std::string::npos);
  EXPECT_NE(marks.find("<path class=\"marquee lasso\" d=\"M0.0 0.0 L10.0 5.3 L3.0 8.0 Z\"/>"),
            std::string::npos);

  s.gesture = HistoryEntry{doc, s.selection};
  EXPECT_EQ(count(marksMarkup(s, *scene), "handle"), 0) << "no handles during a store gesture";
  // The gesture is ended and the selection emptied first, so the one outline found afterwards can
  // come from the hover alone.
  s.gesture.reset();
  s.selection = model::emptySelection();
  s.hover = HitResult{HitKind::Object, "o1"};
  s.tool = Tool::Eraser;
  EXPECT_EQ(count(marksMarkup(s, *scene), "object-outline hovering erase"), 1);
}

TEST(Layers, FrameOnlyRoundSeveralAtoms) {
  model::ArrowObject a;
  a.x2 = 50;
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")},
                        {model::DocObject{"o1", a}, model::DocObject{"o2", a}});
  auto scene = SceneCache().sceneFor(doc, true);
  EXPECT_EQ(frameMarkup(stateOf(doc, {{}, {}, {"o1", "o2"}}, Tool::Select), *scene), "")
      << "two arrows and no atoms";
  EXPECT_EQ(frameMarkup(stateOf(doc, {{"a1"}, {}, {"o1"}}, Tool::Select), *scene), "");
  // Selecting a bond brings in both its end atoms, which is enough for a frame. Their bounds run
  // from 0 to 40 and gain 9 on each side, giving a width of 58 and a height of 18. The stem rises
  // 17 from the top edge to -26, where the handle of radius 5 centred at -31 just touches it.
  AppState s = stateOf(doc, {{}, {"b1"}, {}}, Tool::Select);
  EXPECT_EQ(
      frameMarkup(s, *scene),
      "<rect x=\"-9\" y=\"-9\" width=\"58\" height=\"18\" rx=\"6\"/><line x1=\"20\" y1=\"-9\" "
      "x2=\"20\" y2=\"-26\"/><circle class=\"rotate-handle\" cx=\"20\" cy=\"-31\" r=\"5\"/>");
  // An empty rectangle still counts as a marquee: it is enough that one is set.
  s.marquee = model::Rect{};
  EXPECT_EQ(frameMarkup(s, *scene), "") << "not while a marquee is shown";
}

TEST(Layers, EmptyHintAndBadge) {
  AppState s = stateOf(model::newDocument(), {}, Tool::Bond);
  EXPECT_TRUE(showEmptyHint(s));
  // Even a ghost with nothing in it hides the hint, so the test is whether a ghost exists and not
  // what it holds.
  s.ghost = model::newDocument();
  EXPECT_FALSE(showEmptyHint(s));
  s.ghost = nullptr;
  s.gesture = HistoryEntry{s.doc, s.selection};
  EXPECT_FALSE(showEmptyHint(s));
  s.gesture.reset();
  s.doc = documentOf({atomAt("a1", 0, 0)}, {});
  EXPECT_FALSE(showEmptyHint(s));
  // The badge sits 16 to the right of the pointer and 18 below it, clear of the cursor.
  EXPECT_EQ(badgePosition(Badge{"4 C", {100, 50}}), (Point{116, 68}));
}

// A revision number tells a reader whether a layer's markup must be fetched again. It has to
// change along with the markup, and it should stay put when other state changes, or unchanged
// layers would be redrawn.
TEST(EditorLayers, RevisionsMoveOnlyWhenTheMarkupChanges) {
  Harness h(Tool::Bond);
  double halos = h.editor.layerRevision("halos");
  double scene = h.editor.layerRevision("scene");
  EXPECT_EQ(h.editor.layerMarkup("scene"), "");
  h.editor.setTool("chain");
  EXPECT_EQ(h.editor.layerRevision("halos"), halos) << "the tool changed, the halos did not";
  h.editor.setTool("bond");
  h.run(click(100, 100));
  EXPECT_NE(h.editor.layerRevision("scene"), scene);
  EXPECT_NE(h.editor.layerMarkup("scene"), "");
  EXPECT_EQ(h.editor.layerMarkup("scene"), *SceneCache().markupFor(h.state().doc, true))
      << "the scene's own markup";
  // Read again after the click, so that the difference found next is due to the theme alone.
  scene = h.editor.layerRevision("scene");
  h.editor.setTheme("light");
  EXPECT_NE(h.editor.layerRevision("scene"), scene);
  // An unknown layer name is answered with -1 and empty markup and not with an error.
  EXPECT_EQ(h.editor.layerRevision("nothing"), -1);
  EXPECT_EQ(h.editor.layerMarkup("nothing"), "");

  h.run({move(300, 300)});
  EXPECT_NE(h.editor.layerMarkup("ghost"), "");
  h.editor.pointerLeave();
  EXPECT_EQ(h.editor.layerMarkup("ghost"), "");
}

// The hover highlight is a layer of its own over the selection's halos: a
// pointer moving about a large selection never writes the halos again.
TEST(EditorLayers, HoverOverTheSelectionsHalos) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 80, 0)},
                        {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3")});
  Harness h(Tool::Select, doc);
  h.store().setSelection(std::make_shared<const Selection>(Selection{{"a1", "a2"}, {"b1"}, {}}));
  double halos = h.editor.layerRevision("halos");
  std::string selected = h.editor.layerMarkup("halos");
  EXPECT_EQ(selected, selectionHalosMarkup(*doc, h.selection()));
  // The positions cover two selected atoms, the unselected a3 and the middle of the unselected
  // bond b2. Joining the two layers must give what halosMarkup draws in one go, with the halos
  // first and the hover on top.
  for (double x : {0.0, 40.0, 80.0, 60.0}) {
    h.run({move(x, 0)});
    EXPECT_EQ(h.editor.layerRevision("halos"), halos) << "hover at " << x;
    EXPECT_EQ(h.editor.layerMarkup("hover"), hoverMarkup(h.state(), false)) << "hover at " << x;
    EXPECT_EQ(h.editor.layerMarkup("halos") + h.editor.layerMarkup("hover"),
              halosMarkup(h.state(), false))
        << "the two layers draw what the halos drew: " << x;
  }
  h.run({move(40, 0)});
  EXPECT_NE(h.editor.layerMarkup("hover"), "");
  // A press on the hovered selected atom opens a gesture: the hover goes, the
  // halos stay; the release without a move narrows the selection to it.
  h.run({down(40, 0)});
  EXPECT_EQ(h.editor.layerMarkup("hover"), "");
  EXPECT_EQ(h.editor.layerRevision("halos"), halos);
  h.run({up(40, 0)});
  EXPECT_NE(h.editor.layerRevision("halos"), halos) << "the click selected a2 alone";
  EXPECT_EQ(h.editor.layerMarkup("halos"), selectionHalosMarkup(*doc, h.selection()));
}

// The frame and the press on its rotate handle share the selection's
// bounds, worked out once per document and selection.
TEST(EditorLayers, SelectionBoundsAreKeptForTheDocumentAndSelection) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0, "N"), atomAt("a3", 80, 30)},
                        {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3")});
  SceneCache scenes;
  auto all = std::make_shared<const Selection>(Selection{{"a1", "a2", "a3"}, {"b1"}, {}});
  auto part = std::make_shared<const Selection>(Selection{{}, {"b2"}, {}});
  // Returning to the first selection after the second would show up a kept result handed out for
  // the wrong selection. Both themes are asked for in turn for the same reason.
  for (const auto& sel : {all, part, all}) {
    for (bool dark : {true, false}) {
      EXPECT_EQ(scenes.selectionBounds(doc, sel, dark),
                selectionBounds(*doc, *scenes.sceneFor(doc, dark), *sel));
    }
  }
  // Moving a3 by 10 shifts one end of b2, so the same selection object has other bounds in the new
  // document. The selection alone is therefore not enough to find a kept result.
  auto moved = model::moveSelection(doc, {"a3"}, {}, 10, 0);
  EXPECT_EQ(scenes.selectionBounds(moved, part, true),
            selectionBounds(*moved, *scenes.sceneFor(moved, true), *part))
      << "another document, other bounds";
  EXPECT_NE(scenes.selectionBounds(moved, part, true), scenes.selectionBounds(doc, part, true));
}

TEST(EditorCommands, OptionsPatchesAreCheckedWhole) {
  Editor editor;
  struct Case {
    const char* patch;
    std::string error;
  } cases[] = {
      {R"({"ringSize": 5, "ringAromatic": false})", ""},
      {R"({"bond": {"order": 2}})", ""},
      {R"({"element": "Cl", "chargeDelta": -1, "selectMode": "lasso"})", ""},
      {R"({"arrowKind": "curved", "bracketStyle": "round", "orbitalKind": "dz2", "orbitalFill": "solid"})",
       ""},
      {R"({"ringSize": 9})", "Invalid value for the tool option \"ringSize\"."},
      {R"({"ringSize": 4, "element": "Xx"})", "Invalid value for the tool option \"element\"."},
      {R"({"bond": {"stereo": "zigzag"}})", "Invalid value for the tool option \"bond\"."},
      {R"({"colour": 1})", "Unknown tool option \"colour\"."},
      {R"([1])", "Tool options must be an object."},
  };
  // One editor takes all the patches in turn, so accepted values add up. A patch with only the
  // bond order leaves the stereo at none. The patch with ring size 4 is refused because of its
  // element, and the size stays 5 in the final options.
  for (const auto& c : cases) EXPECT_EQ(editor.setOptions(c.patch), c.error) << c.patch;
  EXPECT_EQ(editor.optionsJson(),
            R"({"selectMode":"lasso","bond":{"order":2,"stereo":"none"},"ringSize":5,)"
            R"("ringAromatic":false,"element":"Cl","chargeDelta":-1,"arrowKind":"curved",)"
            R"("bracketStyle":"round","orbitalKind":"dz2","orbitalFill":"solid"})")
      << "refused patches changed nothing";
  // Text that cannot be parsed is also refused with a message, whose wording is left open here.
  EXPECT_NE(editor.setOptions("{"), "");
  EXPECT_FALSE(editor.setTool("pencil"));
  EXPECT_TRUE(editor.setTool("ring"));
  EXPECT_EQ(editor.tool(), "ring");
  // Theme names are matched exactly, so a capital letter is enough to be refused.
  EXPECT_FALSE(editor.setTheme("Light"));
}

TEST(EditorCommands, DocumentsInAndOut) {
  Editor editor;
  EXPECT_EQ(editor.loadDocumentText("not a document", "", "x"),
            "This file is not a Quorix document.");
  // Taken while the drawing is still empty, so that it can be loaded at the end in place of the
  // drawing with one atom.
  std::string text = editor.documentText();
  editor.store().commit(documentOf({atomAt("a1", 0, 0)}, {}));
  std::string one = editor.documentText();
  EXPECT_TRUE(editor.isDirty());
  // Loading replaces the document, takes over the path, clears the edited mark and empties the
  // undo history, so a load cannot be undone back into the earlier drawing.
  EXPECT_EQ(editor.loadDocumentText(one, "/tmp/one.quorix", "one"), "");
  EXPECT_FALSE(editor.isDirty());
  EXPECT_EQ(editor.state().filePath, std::string("/tmp/one.quorix"));
  EXPECT_EQ(editor.state().doc->atoms.size(), 1u);
  EXPECT_TRUE(editor.state().past.empty());
  // With false as the last argument the loaded document counts as edited from the start, and an
  // empty path is stored as no path at all.
  EXPECT_EQ(editor.loadDocumentText(text, "", "new", false), "");
  EXPECT_TRUE(editor.isDirty());
  EXPECT_EQ(editor.state().filePath, std::nullopt);
}

TEST(EditorCommands, TitleNoticeAndInsets) {
  Editor editor;
  EXPECT_EQ(editor.windowTitle(), "Untitled");
  editor.store().commit(documentOf({atomAt("a1", 0, 0)}, {}));
  EXPECT_EQ(editor.windowTitle(), "Untitled \u2014 Edited");
  // Committing an empty document still leaves the editor dirty, yet the title drops its mark: the
  // title looks at whether the drawing is empty as well as at the dirty flag.
  editor.store().commit(model::newDocument());
  EXPECT_TRUE(editor.isDirty());
  EXPECT_EQ(editor.windowTitle(), "Untitled") << "an empty drawing is never edited";
  EXPECT_FALSE(editor.toast().shown);
  ToastTimer timer = editor.store().showToast("Nothing to export.", Tone::Error);
  ToastRecord t = editor.toast();
  EXPECT_TRUE(t.shown);
  EXPECT_EQ(t.text, "Nothing to export.");
  EXPECT_EQ(t.tone, "error");
  // The toast is ended by the id that showToast returned for it, which is passed as a double
  // because that is what the call takes.
  editor.expireToast(static_cast<double>(timer.id));
  EXPECT_FALSE(editor.toast().shown);
  editor.store().setState([](AppState& s) { s.leftOpen = false; });
  // With the left panel closed its inset is down to 16, while the right panel is still open and
  // keeps its full inset of 284.
  EXPECT_EQ(editor.panelInsets().left, 16);
  EXPECT_EQ(editor.panelInsets().right, 284);
}

TEST(EditorPointer, APressWhileAnEditorIsOpenStartsNothing) {
  Harness h(Tool::Bond);
  h.store().setState([](AppState& s) {
    s.editing = EditingState{EditingState::Kind::Atom, "a1", "C"};
  });
  // The press is refused, and the release that follows must find no gesture to finish. With the
  // bond tool a completed click would have drawn something, so the empty document shows that
  // neither call had an effect.
  EXPECT_FALSE(h.editor.pointerDown({100, 100, 0, false, false, false, 0}));
  h.editor.pointerUp({100, 100, 0, false, false, false, 0});
  EXPECT_TRUE(model::isDocumentEmpty(h.doc()));
  EXPECT_FALSE(h.editor.isGestureActive());
}

TEST(EditorPointer, GrabbingCursorWhilePanningAndTheLastPointer) {
  Harness h(Tool::Hand);
  EXPECT_TRUE(h.editor.pointerDown({10, 20, 0, false, false, false, 0}));
  EXPECT_EQ(h.editor.cursor(), "grabbing");
  h.editor.pointerUp({10, 20, 0, false, false, false, 0});
  EXPECT_EQ(h.editor.cursor(), "grab");
  // The hand tool shows the grab cursor by itself, so another tool is chosen before the space bar
  // is tried.
  h.editor.setTool("bond");
  h.editor.setSpaceHeld(true);
  EXPECT_EQ(h.editor.cursor(), "grab");
  h.editor.setSpaceHeld(false);
  EXPECT_EQ(h.editor.cursor(), "crosshair");
  // Document coordinates are the screen position less the pan, divided by the zoom: (30 - 10) / 2
  // is 10 and (50 - 10) / 2 is 20. At zoom 2 the grid tile of 48 is over the limit and is halved
  // to 24.
  h.store().setState([](AppState& s) { s.view = View{10, 10, 2}; });
  h.editor.pointerMove({30, 50, 0, false, false, false, 0});
  PointerRecord p = h.editor.lastPointer();
  EXPECT_TRUE(p.inside);
  EXPECT_EQ(p.docX, 10);
  EXPECT_EQ(p.docY, 20);
  GridRecord g = h.editor.grid();
  EXPECT_EQ(g.tile, 24);
  EXPECT_EQ(g.x, 10);
}

}  // namespace
}  // namespace quorix::editor
