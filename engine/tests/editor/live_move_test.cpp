#include "editor/live_move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_fixtures.h"
#include "model/atom_edits.h"
#include "model/atom_graph.h"
#include "model/attachments.h"
#include "model/bond_edits.h"
#include "model/geometry.h"
#include "scene/labels.h"
#include "scene/svg.h"

namespace quorix::editor {
namespace {

using facade::kLayerCount;
using facade::Layer;
using facade::MovingOffset;
using namespace testing;
using model::Point;
using scene::Primitive;

// --- Comparing primitives drawn at the press and shifted with fresh ones ------------

// The numbers of path data, each command's coordinates shifted by (dx, dy):
// M, L, Q and C take points; A takes two radii, a rotation, two flags and a point.
std::vector<double> pathNumbers(const std::string& d, double dx, double dy) {
  std::vector<double> out;
  char command = 0;
  int index = 0;
  const char* p = d.c_str();
  while (*p) {
    if (std::isalpha(static_cast<unsigned char>(*p))) {
      command = *p++;
      index = 0;
      continue;
    }
    if (*p == ' ' || *p == ',') {
      ++p;
      continue;
    }
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    p = end;
    bool coordinate = command == 'A' ? index % 7 >= 5 : true;
    int axis = command == 'A' ? (index % 7 - 5) : index % 2;
    if (coordinate) v += axis == 0 ? dx : dy;
    out.push_back(v);
    ++index;
  }
  return out;
}

// The markup writes two decimals: a part drawn at the press and shifted by the
// offset lies within 0.01 of a fresh drawing; the records themselves agree to
// floating-point noise, except path data, which is already text.
constexpr double kRecordTolerance = 1e-9;
constexpr double kTextTolerance = 0.01 + 1e-9;

::testing::AssertionResult near(double a, double b, double tolerance, const char* what) {
  if (std::fabs(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": " << a << " vs " << b;
}

::testing::AssertionResult nearRect(const model::Rect& fresh, const model::Rect& old, double dx,
                                    double dy) {
  auto r = near(fresh.x, old.x + dx, kRecordTolerance, "box x");
  if (r) r = near(fresh.y, old.y + dy, kRecordTolerance, "box y");
  if (r) r = near(fresh.w, old.w, kRecordTolerance, "box w");
  if (r) r = near(fresh.h, old.h, kRecordTolerance, "box h");
  return r;
}

// Whether `fresh` is `old` shifted by (dx, dy).
::testing::AssertionResult shiftedOf(const Primitive& fresh, const Primitive& old, double dx,
                                     double dy) {
  if (fresh.index() != old.index()) return ::testing::AssertionFailure() << "kinds differ";
  if (const auto* f = std::get_if<scene::LinePrim>(&fresh)) {
    scene::LinePrim o = std::get<scene::LinePrim>(old);
    auto r = near(f->x1, o.x1 + dx, kRecordTolerance, "x1");
    if (r) r = near(f->y1, o.y1 + dy, kRecordTolerance, "y1");
    if (r) r = near(f->x2, o.x2 + dx, kRecordTolerance, "x2");
    if (r) r = near(f->y2, o.y2 + dy, kRecordTolerance, "y2");
    if (!r) return r;
    o.x1 = f->x1, o.y1 = f->y1, o.x2 = f->x2, o.y2 = f->y2;
    return o == *f ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "line style differs";
  }
  if (const auto* f = std::get_if<scene::PolyPrim>(&fresh)) {
    const auto& o = std::get<scene::PolyPrim>(old);
    if (f->pts.size() != o.pts.size() || f->fill != o.fill)
      return ::testing::AssertionFailure() << "polygons differ";
    for (std::size_t i = 0; i < f->pts.size(); ++i)
      if (auto r = near(f->pts[i], o.pts[i] + (i % 2 ? dy : dx), kRecordTolerance, "point"); !r)
        return r;
    return ::testing::AssertionSuccess();
  }
  if (const auto* f = std::get_if<scene::PathPrim>(&fresh)) {
    const auto& o = std::get<scene::PathPrim>(old);
    if (f->color != o.color || f->w != o.w || f->fill != o.fill || f->fillOpacity != o.fillOpacity)
      return ::testing::AssertionFailure() << "path style differs";
    if (auto r = nearRect(f->box, o.box, dx, dy); !r) return r;
    std::vector<double> a = pathNumbers(f->d, 0, 0), b = pathNumbers(o.d, dx, dy);
    if (a.size() != b.size()) return ::testing::AssertionFailure() << f->d << " vs " << o.d;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (auto r = near(a[i], b[i], kTextTolerance, "path number"); !r)
        return r << " in " << f->d << " vs " << o.d;
    return ::testing::AssertionSuccess();
  }
  const auto& f = std::get<scene::TextPrim>(fresh);
  scene::TextPrim o = std::get<scene::TextPrim>(old);
  auto r = near(f.x, o.x + dx, kRecordTolerance, "text x");
  if (r) r = near(f.y, o.y + dy, kRecordTolerance, "text y");
  if (r) r = nearRect(f.box, o.box, dx, dy);
  if (!r) return r;
  o.x = f.x, o.y = f.y, o.box = f.box;
  return o == f ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "text differs";
}

// Whether two markups differ only in numbers, each by at most the rounding.
::testing::AssertionResult sameUpToRounding(const std::string& a, const std::string& b) {
  auto split = [](const std::string& text, std::string& words, std::vector<double>& numbers) {
    const char* p = text.c_str();
    while (*p) {
      if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.') {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end != p) {
          numbers.push_back(v);
          words += '#';
          p = end;
          continue;
        }
      }
      words += *p++;
    }
  };
  std::string wa, wb;
  std::vector<double> na, nb;
  split(a, wa, na);
  split(b, wb, nb);
  if (wa != wb || na.size() != nb.size())
    return ::testing::AssertionFailure() << a << "\nvs\n" << b;
  for (std::size_t i = 0; i < na.size(); ++i)
    if (auto r = near(na[i], nb[i], kTextTolerance, "number"); !r) return r << " in\n" << a;
  return ::testing::AssertionSuccess();
}

// --- What the editor shows during a drag --------------------------------------------------

// Checks the layers of the drag on screen against a fresh drawing of the
// current document, item by item: the still part as it is, the moving part
// shifted by the offset, the dynamic part as the current document draws it.
void expectComposedIsFresh(Harness& h, const std::string& when) {
  SCOPED_TRACE(when);
  Editor& e = h.editor;
  const MoveSplit* split = e.moveSplit();
  ASSERT_NE(split, nullptr) << "the drag is shown in parts";
  MovingOffset offset = e.movingOffset();
  bool dark = h.state().theme == Theme::Dark;
  // The dragged document may share the graph of the press: it must be its own.
  const model::AtomGraph& shared = model::atomGraph(h.doc());
  model::AtomGraph own(h.doc());
  for (const auto& atom : h.doc().atoms) {
    auto a = shared.neighbors(atom->id), b = own.neighbors(atom->id);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << atom->id;
    EXPECT_EQ(shared.state(atom->id), own.state(atom->id)) << atom->id;
  }
  scene::Scene fresh = scene::buildScene(h.doc(), e.scenes().sceneOptions(dark));
  std::vector<std::vector<Primitive>> parts(3);
  scene::splitScene(fresh, h.doc(), [&](scene::ItemKind kind, const std::string& id) {
    return static_cast<int>(split->partOf(kind, id));
  }, parts);
  std::size_t total = parts[0].size() + parts[1].size() + parts[2].size();
  EXPECT_EQ(total, fresh.prims.size()) << "every item is in one part";

  EXPECT_EQ(parts[0], split->stillPrims()) << "what stays put is drawn as at the press";
  const auto& moving = split->movingPrims();
  ASSERT_EQ(parts[1].size(), moving.size());
  for (std::size_t i = 0; i < moving.size(); ++i)
    EXPECT_TRUE(shiftedOf(parts[1][i], moving[i], offset.x, offset.y)) << "moving primitive " << i;
  MoveSplit::Dynamic dynamic = split->dynamicPart(h.doc());
  EXPECT_EQ(parts[2], dynamic.prims) << "the dynamic part is drawn from its surroundings";
  for (const auto& [id, bounds] : dynamic.objectBounds)
    EXPECT_EQ(*fresh.objectBounds.find(id), bounds) << id;

  EXPECT_EQ(e.layerMarkup(Layer::Scene), scene::primsToCanvasSvg(split->stillPrims()));
  // A drag of the whole drawing moves the scene's own markup.
  EXPECT_EQ(e.layerMarkup(Layer::Moving),
            split->movesEverything() ? canvasSceneMarkup(*split->baseScene(), *split->base())
                                     : scene::primsToCanvasSvg(moving));
  EXPECT_EQ(e.layerMarkup(Layer::Dynamic), scene::primsToCanvasSvg(dynamic.prims));
  EXPECT_EQ(e.layerMarkup(Layer::Halos), "");
  EXPECT_TRUE(sameUpToRounding(e.layerMarkup(Layer::Marks), marksMarkup(h.state(), fresh)))
      << "the marks read the same geometry";
}

// The layers at rest: the whole scene of the current document, nothing moving.
void expectAtRest(Harness& h, const std::string& when) {
  SCOPED_TRACE(when);
  Editor& e = h.editor;
  bool dark = h.state().theme == Theme::Dark;
  EXPECT_EQ(e.moveSplit(), nullptr);
  EXPECT_EQ(e.layerMarkup(Layer::Scene), *e.scenes().markupFor(h.state().doc, dark));
  EXPECT_EQ(e.layerMarkup(Layer::Scene),
            canvasSceneMarkup(scene::buildScene(h.doc(), e.scenes().sceneOptions(dark)), h.doc()));
  EXPECT_EQ(e.layerMarkup(Layer::Moving), "");
  EXPECT_EQ(e.layerMarkup(Layer::MovingHalos), "");
  EXPECT_EQ(e.layerMarkup(Layer::Dynamic), "");
  MovingOffset offset = e.movingOffset();
  EXPECT_EQ(offset.x, 0);
  EXPECT_EQ(offset.y, 0);
}

// Fused rings of six and eight with alternating double bonds, a chain with a
// methoxy label and a charged nitrogen, a lone aromatic ring, a wedge, and
// annotations: a curved arrow from a ring bond to the nitrogen, an orbital on
// a ring atom, a repeat unit over two chain bonds, a bracket and a text.
struct Drawing {
  model::DocumentPtr doc;
  std::vector<std::string> six, eight, chain, lone, ring8, substituents;
  std::string nitrogen, arrow, orbital, repeat, bracket, text;
};

Drawing drawing() {
  Drawing out;
  auto six = model::addRing(model::newDocument(), model::RingTarget::onPoint({0, 0}), 6, true);
  auto doc = six.doc;
  out.six = six.atoms;
  std::string fused = doc->bonds.values()[1]->id;
  auto eight = model::addRing(doc, model::RingTarget::onBond(fused, Point{80, 0}), 8, true);
  doc = eight.doc;
  for (const std::string& id : eight.atoms)
    if (std::find(out.six.begin(), out.six.end(), id) == out.six.end()) out.eight.push_back(id);
  std::size_t before = doc->atoms.size();
  doc = model::addChain(doc, model::EndRef::ofAtom(out.six[0]), {-40, -160}).doc;
  for (std::size_t i = before; i < doc->atoms.size(); ++i)
    out.chain.push_back(doc->atoms.values()[i]->id);
  doc = model::setLabel(doc, {out.chain.back()}, "OMe");
  out.nitrogen = out.chain[out.chain.size() - 3];
  doc = model::shiftCharge(model::setElement(doc, {out.nitrogen}, "N"), {out.nitrogen}, 1);
  auto lone = model::addRing(doc, model::RingTarget::onPoint({400, 0}), 5, true);
  doc = lone.doc;
  out.lone = lone.atoms;
  doc = model::growBond(doc, out.lone[0], {1, model::BondStereo::Wedge}).doc;
  // An eight-ring whose double bond e0=e1 carries two substituents at each
  // end: its inner line goes into the ring, which only the whole ring tells.
  auto ring8 = model::addRing(doc, model::RingTarget::onPoint({0, 400}), 8, false);
  doc = ring8.doc;
  out.ring8 = ring8.atoms;
  for (const std::string& id : {out.ring8[0], out.ring8[1]}) {
    const model::Atom& a = atomOf(*doc, id);
    double outward = model::angleOf(model::subPoints({a.x, a.y}, {0, 400}));
    for (double turn : {-0.5, 0.5}) {
      auto grown = model::addBond(doc, model::EndRef::ofAtom(id),
                                  model::EndRef::ofPoint(model::addPoints(
                                      {a.x, a.y}, model::fromAngle(outward + turn, 40))));
      doc = grown.doc;
      out.substituents.push_back(doc->atoms.values().back()->id);
    }
  }
  // The bond is looked up first: the click replaces `doc`, whose bonds a loop
  // would still be reading.
  std::string ring8Bond;
  for (const auto& bond : doc->bonds)
    if ((bond->a == out.ring8[0] && bond->b == out.ring8[1]) ||
        (bond->a == out.ring8[1] && bond->b == out.ring8[0]))
      ring8Bond = bond->id;
  EXPECT_FALSE(ring8Bond.empty()) << "the eight-ring's bond e0-e1";
  doc = model::clickBond(doc, ring8Bond, {});

  const model::Document& plain = *doc;
  std::string ringBond = plain.bonds.values()[0]->id;
  std::string firstChainBond = model::neighborsOf(plain, out.chain[0]).back().bond;
  std::string thirdChainBond = model::neighborsOf(plain, out.chain[2]).back().bond;
  doc = model::editDocument(doc, [&](model::DocumentDraft& d) {
    model::ArrowObject arrow;
    arrow.kind = model::ArrowKind::Curved;
    arrow.bend = 0.3;
    arrow.from = model::AttachTarget{model::AttachKind::Bond, ringBond};
    arrow.to = model::AttachTarget{model::AttachKind::Atom, out.nitrogen};
    out.arrow = d.nextId('o');
    d.putObject(model::DocObject{out.arrow, arrow});
    model::OrbitalObject orbital;
    orbital.size = 20;
    orbital.at = out.six[2];
    out.orbital = d.nextId('o');
    d.putObject(model::DocObject{out.orbital, orbital});
    model::RepeatObject repeat;
    repeat.ends[0].bond = firstChainBond;
    repeat.ends[0].t = 0.5;
    repeat.ends[0].forward = true;
    repeat.ends[1].bond = thirdChainBond;
    repeat.ends[1].t = 0.5;
    repeat.ends[1].forward = false;
    repeat.size = 56;
    repeat.sub = "n";
    out.repeat = d.nextId('o');
    d.putObject(model::DocObject{out.repeat, repeat});
    model::BracketObject bracket;
    bracket.x = 360;
    bracket.y = -60;
    bracket.w = 90;
    bracket.h = 120;
    bracket.sub = "2";
    out.bracket = d.nextId('o');
    d.putObject(model::DocObject{out.bracket, bracket});
    model::TextObject text;
    text.x = 300;
    text.y = 200;
    text.text = "heat";
    text.size = 14;
    out.text = d.nextId('o');
    d.putObject(model::DocObject{out.text, text});
  });
  out.doc = model::syncAttachments(doc, scene::labelBoxesFunction(scene::fallbackTextMeasure()));
  return out;
}

Point positionOf(const model::Document& doc, const std::string& id) {
  const model::Atom& a = atomOf(doc, id);
  return {a.x, a.y};
}

TEST(LiveMove, TheLayersOfADragComposeTheFreshDrawing) {
  const Drawing d = drawing();
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<std::string> all;
  for (const auto& atom : d.doc->atoms) all.push_back(atom->id);
  struct Row {
    const char* name;
    std::vector<std::string> atoms;
    std::vector<std::string> objects;
    std::string grip;  // the atom pressed; "" to press on the first object
    Point to;          // where the grip is dragged, relative to the press
  };
  const std::vector<Row> rows = {
      {"the six-ring of a fused pair: the shared bond's ring crosses", d.six, {}, d.six[0],
       {30, 25}},
      {"the eight-ring's own atoms", d.eight, {}, d.eight[1], {-20, 40}},
      {"the chain with its label, past the ring", d.chain, {}, d.chain[1], {90, 70}},
      {"one atom of a ring", {d.six[3]}, {}, d.six[3], {15, -12}},
      {"the lone ring with its wedge", join(d.lone, {}), {}, d.lone[1], {-60, 30}},
      {"the charged nitrogen and its orbital-free neighbours", {d.nitrogen}, {}, d.nitrogen,
       {-50, 0}},
      {"everything, with every annotation", all,
       {d.arrow, d.orbital, d.repeat, d.bracket, d.text}, all[0], {33, -21}},
      {"the text alone", {}, {d.text}, "", {-40, 10}},
      {"the substituents of a double bond that its ring sets", d.substituents, {},
       d.substituents[0], {10, -30}},
      {"the bracket and the ring it holds", d.lone, {d.bracket}, d.lone[2], {25, 25}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Harness h(Tool::Select, d.doc);
    Selection sel = selectionFromAtoms(*d.doc, r.atoms);
    sel.objects = r.objects;
    h.store().setSelection(std::make_shared<const Selection>(sel));
    Point grip = r.grip.empty() ? Point{300, 200} : positionOf(*d.doc, r.grip);
    if (r.grip.empty()) {
      // Inside the text's box, over no atom.
      const model::Rect* box = h.editor.currentScene()->objectBounds.find(d.text);
      grip = {box->x + box->w / 2, box->y + box->h / 2};
    }
    std::string sceneBefore = h.editor.layerMarkup(Layer::Scene);
    h.run({down(grip.x, grip.y)});
    for (int i = 1; i <= 4; ++i) {
      h.run({move(grip.x + r.to.x * i / 4, grip.y + r.to.y * i / 4)});
      expectComposedIsFresh(h, "move " + std::to_string(i));
    }
    h.run({up(grip.x + r.to.x, grip.y + r.to.y)});
    expectAtRest(h, "after the release");
    EXPECT_EQ(h.state().past.size(), 1u) << "one undo entry";

    h.run({down(grip.x + r.to.x, grip.y + r.to.y), move(grip.x, grip.y + 50)});
    expectComposedIsFresh(h, "a second drag");
    h.run({escape()});
    expectAtRest(h, "after a cancel");
    h.editor.undo();
    EXPECT_EQ(h.editor.layerMarkup(Layer::Scene), sceneBefore) << "undo shows the drawing again";
  }
}

// Three atoms of an eight-ring with alternating double bonds, dragged across
// the ring: the ring's middle crosses the far double bond, whose inner line
// then changes sides although neither of its atoms touches a moved one.
TEST(LiveMove, ADoubleBondFollowsItsRingAcrossTheEdge) {
  std::vector<model::Atom> atoms;
  std::vector<model::Bond> bonds;
  auto ring = model::testing::ringDocument(8);
  for (const auto& atom : ring->atoms) atoms.push_back(*atom);
  for (const auto& bond : ring->bonds) {
    model::Bond b = *bond;
    b.order = bond->id.back() % 2 ? 2 : 1;
    bonds.push_back(b);
  }
  Harness h(Tool::Select, documentOf(atoms, bonds));
  h.store().setSelection(std::make_shared<const Selection>(
      selectionFromAtoms(h.doc(), {"r7", "r0", "r1"})));
  Point grip = positionOf(h.doc(), "r0");
  auto farSide = [&] {
    scene::Scene fresh = scene::buildScene(h.doc(), h.editor.scenes().sceneOptions(true));
    std::vector<std::vector<Primitive>> parts(1);
    scene::splitScene(fresh, h.doc(), [](scene::ItemKind kind, const std::string& id) {
      return kind == scene::ItemKind::Bond && id == "rb3" ? 0 : -1;
    }, parts);
    return parts[0];
  };
  std::vector<Primitive> atRest = farSide();
  h.run({down(grip.x, grip.y)});
  for (int i = 1; i <= 4; ++i) {
    h.run({move(grip.x - 260.0 * i / 4, grip.y + 3)});
    expectComposedIsFresh(h, "move " + std::to_string(i));
  }
  EXPECT_EQ(h.editor.moveSplit()->partOf(scene::ItemKind::Bond, "rb3"), MovePart::Dynamic);
  EXPECT_EQ(h.editor.moveSplit()->partOf(scene::ItemKind::Bond, "rb4"), MovePart::Still);
  EXPECT_NE(farSide(), atRest) << "the far double bond was drawn anew";
}

// N(H) bonded to a carbon that is dragged from its right to its left: the
// hydrogen goes to the free side, so the nitrogen's label is redrawn.
TEST(LiveMove, ACrossingBondAndItsEndsAreRedrawnEveryMove) {
  auto doc = documentOf({atomAt("a1", 0, 0, "N"), atomAt("a2", 40, 0), atomAt("a3", 200, 0)},
                        {bondOf("b1", "a1", "a2")});
  Harness h(Tool::Select, doc);
  h.store().setSelection(std::make_shared<const Selection>(Selection{{"a2"}, {}, {}}));
  h.run({down(40, 0), move(40, 20)});
  const MoveSplit* split = h.editor.moveSplit();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->partOf(scene::ItemKind::Atom, "a1"), MovePart::Dynamic);
  EXPECT_EQ(split->partOf(scene::ItemKind::Bond, "b1"), MovePart::Dynamic);
  EXPECT_EQ(split->partOf(scene::ItemKind::Atom, "a2"), MovePart::Dynamic);
  EXPECT_EQ(split->partOf(scene::ItemKind::Atom, "a3"), MovePart::Still);
  EXPECT_TRUE(split->movingPrims().empty());

  // The nitrogen's label: its runs' texts and where it is anchored.
  auto label = [&] {
    std::string out;
    for (const Primitive& p : h.editor.moveSplit()->dynamicPart(h.doc()).prims) {
      const auto* t = std::get_if<scene::TextPrim>(&p);
      if (!t) continue;
      for (const scene::TextRun& run : t->runs) out += run.text;
      out += std::string(" ") + std::string(scene::toText(t->anchor)) + "@" +
             scene::svgNumber(t->x) + ";";
    }
    return out;
  };
  expectComposedIsFresh(h, "right of the nitrogen");
  std::string right = label();
  double still = h.editor.layerRevision(Layer::Scene);
  double moving = h.editor.layerRevision(Layer::Moving);
  double dynamic = h.editor.layerRevision(Layer::Dynamic);
  double offset = h.editor.movingOffset().revision;

  h.run({move(-40, 20)});
  expectComposedIsFresh(h, "left of the nitrogen");
  EXPECT_NE(label(), right) << "the hydrogen turned to the other side";
  EXPECT_NE(h.editor.layerRevision(Layer::Dynamic), dynamic);
  EXPECT_EQ(h.editor.layerRevision(Layer::Scene), still);
  EXPECT_EQ(h.editor.layerRevision(Layer::Moving), moving);
  EXPECT_NE(h.editor.movingOffset().revision, offset);
  EXPECT_EQ(h.editor.movingOffset().x, -80);
  EXPECT_EQ(h.editor.movingOffset().y, 20);
}

// Dragging a whole drawing: the moving part is the scene's own markup, which
// keeps its revision, and only the offset moves from move to move.
TEST(LiveMove, AWholeDrawingMovesBySteppingTheOffsetOnly) {
  const Drawing d = drawing();
  Harness h(Tool::Select, d.doc);
  h.store().setSelection(std::make_shared<const Selection>(selectionOfAll(*d.doc)));
  Point grip = positionOf(*d.doc, d.six[0]);
  h.run({down(grip.x, grip.y)});
  double scene = h.editor.layerRevision(Layer::Scene);
  double halos = h.editor.layerRevision(Layer::Halos);
  MarkupPtr markup = h.editor.scenes().markupFor(d.doc, true);

  h.run({move(grip.x + 10, grip.y + 5)});
  ASSERT_NE(h.editor.moveSplit(), nullptr);
  EXPECT_TRUE(h.editor.moveSplit()->movesEverything());
  EXPECT_EQ(h.editor.layerMarkup(Layer::Scene), "");
  EXPECT_EQ(&h.editor.layerMarkup(Layer::Moving), markup.get()) << "the very markup";
  EXPECT_EQ(h.editor.layerRevision(Layer::Moving), scene) << "taken over from the scene";
  EXPECT_EQ(h.editor.layerRevision(Layer::MovingHalos), halos) << "taken over from the halos";
  EXPECT_EQ(h.editor.layerMarkup(Layer::Halos), "");
  double offset = h.editor.movingOffset().revision;
  std::vector<double> layers;
  for (std::size_t i = 0; i < kLayerCount; ++i)
    if (static_cast<Layer>(i) != Layer::Marks)
      layers.push_back(h.editor.layerRevision(static_cast<Layer>(i)));

  for (int i = 2; i <= 5; ++i) {
    h.run({move(grip.x + 10 * i, grip.y + 5)});
    std::vector<double> now;
    for (std::size_t j = 0; j < kLayerCount; ++j)
      if (static_cast<Layer>(j) != Layer::Marks)
        now.push_back(h.editor.layerRevision(static_cast<Layer>(j)));
    EXPECT_EQ(now, layers) << "move " << i << ": no markup changed";
    EXPECT_NE(h.editor.movingOffset().revision, offset);
    offset = h.editor.movingOffset().revision;
    EXPECT_EQ(h.editor.movingOffset().x, 10 * i);
  }
  h.run({escape()});
  EXPECT_EQ(h.editor.layerRevision(Layer::Scene), scene) << "cancelled: the scene takes it back";
  EXPECT_EQ(h.editor.layerMarkup(Layer::Moving), "");
}

// Whatever the drag does not account for is drawn whole: a document the drag
// did not store (an undo while dragging), or a selection changed meanwhile.
TEST(LiveMove, AnythingElseIsDrawnWhole) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 200, 0)},
                        {bondOf("b1", "a1", "a2")});
  Harness h(Tool::Select, doc);
  h.store().setSelection(std::make_shared<const Selection>(Selection{{"a3"}, {}, {}}));
  h.run({down(200, 0), move(210, 0)});
  ASSERT_NE(h.editor.moveSplit(), nullptr);
  h.store().setSelection(std::make_shared<const Selection>(Selection{{"a1"}, {}, {}}));
  expectAtRest(h, "another selection");
  h.store().setSelection(h.state().gesture->selection);
  EXPECT_NE(h.editor.moveSplit(), nullptr) << "the drag's own selection again";
  h.store().updateGesture(model::testing::moveAtom(h.state().doc, "a1", 5, 5));
  expectAtRest(h, "a document the drag did not make");
  h.run({move(220, 0)});
  expectComposedIsFresh(h, "the next move");
  h.store().setTheme(Theme::Light);
  expectComposedIsFresh(h, "the other theme");
  h.editor.undo();
  expectAtRest(h, "undone while dragging");
}

}  // namespace
}  // namespace quorix::editor
