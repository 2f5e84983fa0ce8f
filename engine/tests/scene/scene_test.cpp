/*
 * Checks the step from document to drawing primitives, and on to SVG text. Most tests make a small
 * document, run buildScene on it and compare the primitive kinds, bounds, keyed boxes and issues
 * with values worked out by hand. Primitives are reached by index in places, so those tests depend
 * on the paint order of bonds, then labels, then objects. The split test uses filtered builds as
 * its reference, and the keyed list that holds the boxes is tested on its own.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <functional>

#include "scene/scene_fixtures.h"
#include "scene/svg.h"

namespace quorix::scene {
namespace {

using model::DocObject;
using testing::AtomSpec;
using testing::BondSpec;
using testing::kindsText;
using testing::makeDoc;
using testing::rectNear;

// Joins the identifiers in list order, so a comparison checks order as well as content. The
// separator depends on the text so far, so an empty identifier at the front would leave no trace.
template <class T>
std::string keysText(const KeyedList<T>& list) {
  std::string out;
  for (const auto& [id, value] : list) out += (out.empty() ? "" : " ") + id;
  return out;
}

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) out += (out.empty() ? "" : " ") + id;
  return out;
}

// Sets only the two end points and leaves the other arrow fields at their model defaults. Equal
// end points give the zero-length arrow used below.
DocObject arrowObject(std::string id, double x1, double y1, double x2, double y2) {
  model::ArrowObject a;
  a.x1 = x1;
  a.y1 = y1;
  a.x2 = x2;
  a.y2 = y2;
  return DocObject{std::move(id), a};
}

// The keyed list keeps its entries in the order they came and finds each,
// across the growth of its table; putting a known identifier again replaces
// the value in place. Copies look up on their own.
TEST(KeyedList, KeepsOrderFindsAndReplaces) {
  KeyedList<int> list;
  EXPECT_EQ(list.find("a0"), nullptr) << "an empty list finds nothing";
  for (int i = 0; i < 3000; ++i) list.put("a" + std::to_string(i), i);
  // Replacing a known key must not add an entry: 3000 numbered keys and the empty one make 3001,
  // and a7 stays at index 7.
  list.put("a7", -7);
  list.put("", 42);
  // Taken after a7 is replaced but before a8 is, so the copy must hold -7 for a7 and still 8 for
  // a8. A copy that shared storage with the list would show -8.
  KeyedList<int> copy = list;
  list.put("a8", -8);
  ASSERT_EQ(list.size(), 3001u);
  EXPECT_EQ(list.entries()[7], (std::pair<std::string, int>{"a7", -7}));
  EXPECT_EQ(list.entries().back().first, "") << "the empty identifier is one like any other";
  // Runs 100 identifiers past the last one stored, so misses are tried against a table that has
  // grown, not only against an empty one.
  for (int i = 0; i < 3100; ++i) {
    std::string id = "a" + std::to_string(i);
    const int* value = list.find(id);
    if (i >= 3000) {
      EXPECT_EQ(value, nullptr) << id;
      continue;
    }
    ASSERT_NE(value, nullptr) << id;
    EXPECT_EQ(*value, i == 7 ? -7 : i == 8 ? -8 : i) << id;
    EXPECT_EQ(*copy.find(id), i == 7 ? -7 : i) << "the copy keeps its own values: " << id;
  }
  EXPECT_EQ(*list.find(""), 42);
  KeyedList<int> reserved;
  reserved.reserve(100);
  reserved.put("x", 1);
  EXPECT_EQ(*reserved.find("x"), 1);
  EXPECT_EQ(reserved.find("y"), nullptr);
}

// The size is fixed at 10, not the 17 the atom labels are drawn with, so expected boxes for text
// objects scale from 10.
DocObject textObject(std::string id, double x, double y, std::string text) {
  model::TextObject t;
  t.x = x;
  t.y = y;
  t.text = std::move(text);
  t.size = 10;
  return DocObject{std::move(id), t};
}

// An absent label and an empty one are different inputs here: the default leaves sub unset, while
// std::string("") sets it to no text.
DocObject bracketObject(std::string id, double x, double y, double w, double h,
                        std::optional<std::string> sub = {}) {
  model::BracketObject b;
  b.x = x;
  b.y = y;
  b.w = w;
  b.h = h;
  b.sub = std::move(sub);
  return DocObject{std::move(id), b};
}

// One document with what its scene must contain. The text columns are compared for every row, so
// an empty string means none expected. An unset bounds column means the bounds are not compared,
// except in a row with neither atoms nor primitives, where the scene must have no bounds at all.
struct SceneRow {
  const char* name;
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  std::vector<DocObject> objects;
  std::optional<SceneFilter> only;
  const char* kinds;
  std::optional<Rect> bounds;
  const char* labelKeys;
  const char* objectKeys;
  const char* issues;
};

TEST(BuildScene, Table) {
  // Label geometry at size 17: the baseline lies b = 6.12 below the atom and the capitals rise cap
  // = 12.24, so a label's top is at -6.12. A character is 0.6 * 17 = 10.2 wide, which puts the
  // left edge of a centred first letter at -5.1. The subscript 4 is set at 0.68 of the size and
  // adds 11.56 * 0.6 = 6.936. Line bounds grow by half the 1.7 stroke, 0.85, on each side.
  const double b = 0.36 * 17, cap = 0.72 * 17;
  const std::vector<SceneRow> rows = {
      {"empty document", {}, {}, {}, {}, "", std::nullopt, "", "", ""},
      {"lone carbon reads C H4 and the bounds cover the label",
       {{"a1", 0, 0}}, {}, {}, {}, "text",
       Rect{-5.1, b - cap, 2 * 10.2 + 6.936, 0.9 * 17}, "a1", "", ""},
      {"hidden carbons: a line, no label boxes, positions in the bounds",
       {{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}, {}, {}, "line",
       Rect{-0.85, -0.85, 41.7, 1.7}, "", "", ""},
      {"charged hidden carbon: a mark and an empty box list",
       {{"a1", 0, 0, "C", 1}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}, {}, {}, "line text",
       std::nullopt, "a1", "", ""},
      {"paint order is bonds, labels, objects whatever the insertion order",
       {{"a1", 0, 0, "O"}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}},
       {textObject("o1", 0, 50, "x"), arrowObject("o2", 0, 80, 50, 80)}, {},
       "line text text line poly", std::nullopt, "a1", "o1 o2", ""},
      {"valence error listed",
       {{"a1", 0, 0}, {"a2", 40, 0}, {"a3", -40, 0}, {"a4", 0, 40}, {"a5", 0, -40}, {"a6", 30, 30}},
       {{"b1", "a1", "a2"}, {"b2", "a1", "a3"}, {"b3", "a1", "a4"}, {"b4", "a1", "a5"},
        {"b5", "a1", "a6"}},
       {}, {}, "line line line line line", std::nullopt, "", "", "a1"},
      {"zero-length arrow: no primitives, a point for its bounds",
       {}, {}, {arrowObject("o1", 5, 6, 5, 6)}, {}, "", std::nullopt, "", "o1", ""},
      {"only one bond: its clipped lines and its extent, whole-document maps",
       {{"a1", 0, 0, "O"}, {"a2", 40, 0}, {"a3", 80, 0}},
       {{"b1", "a1", "a2"}, {"b2", "a2", "a3", 1, model::BondStereo::None}},
       {arrowObject("o1", 0, 80, 50, 80)}, SceneFilter{{}, {"b1"}, {}}, "line",
       Rect{5.1 + 2.89 - 0.85, -0.85, 40 - 5.1 - 2.89 + 1.7, 1.7}, "a1", "o1", ""},
      {"only an object",
       {{"a1", 0, 0, "N"}}, {}, {arrowObject("o1", 0, 80, 50, 80)},
       SceneFilter{{}, {}, {"o1"}}, "line poly", std::nullopt, "a1", "o1", ""},
      {"bracket without a label widens nothing",
       {}, {}, {bracketObject("o1", 0, 0, 50, 100, std::string(""))}, {}, "path path",
       Rect{-0.85, -0.85, 51.7, 101.7}, "", "o1", ""},
  };
  for (const SceneRow& r : rows) {
    auto doc = makeDoc(r.atoms, r.bonds, r.objects);
    SceneOptions options;
    // The filter limits what is emitted and measured, not what is known. In the row with only b1,
    // the bond is still cut back by the O label, to start at 5.1 + 2.89 = 7.99, though the label
    // itself is not drawn, and the maps still list a1 and o1.
    options.only = r.only;
    Scene scene = buildScene(*doc, options);
    EXPECT_EQ(kindsText(scene.prims), r.kinds) << r.name;
    // The assertion must come before the dereference, since a scene without extent has no bounds.
    // The zero-length arrow is such a case: its point shows up in objectBounds but not in the
    // bounds of the scene.
    if (r.bounds) {
      ASSERT_TRUE(scene.bounds) << r.name;
      EXPECT_TRUE(rectNear(*scene.bounds, *r.bounds, 1e-9)) << r.name;
    } else if (std::string(r.kinds).empty() && r.atoms.empty()) {
      EXPECT_FALSE(scene.bounds) << r.name;
    }
    EXPECT_EQ(keysText(scene.labelBoxes), r.labelKeys) << r.name;
    EXPECT_EQ(keysText(scene.objectBounds), r.objectKeys) << r.name;
    EXPECT_EQ(joined(scene.issues), r.issues) << r.name;
  }
}

// Objects that draw little or nothing still get an entry: the zero-length arrow a rectangle
// without size at its point, the empty text a box of 4 by 12.8 at its corner.
TEST(BuildScene, ObjectBoundsRules) {
  auto doc = makeDoc({}, {},
                     {arrowObject("o1", 5, 6, 5, 6), textObject("o2", 1, 2, ""),
                      bracketObject("o3", 0, 0, 50, 100, std::string("n"))});
  Scene scene = buildScene(*doc, SceneOptions{});
  EXPECT_TRUE(rectNear(*scene.objectBounds.find("o1"), Rect{5, 6, 0, 0}));
  EXPECT_TRUE(rectNear(*scene.objectBounds.find("o2"), Rect{1, 2, 4, 12.8}));
  // The bracket label is set at m = 14.45. Its single character is 0.6 * m = 8.67 wide and starts
  // 0.22 * m = 3.179 past the right edge at 50, so the bounds must reach 61.849.
  const double m = 0.85 * 17;
  Rect bracket = *scene.objectBounds.find("o3");
  EXPECT_NEAR(bracket.x + bracket.w, 50 + 0.22 * m + 0.6 * m, 1e-9);  // reaches past its label
}

TEST(BuildScene, MarksAndHiddenCarbons) {
  auto doc = makeDoc({{"a1", 0, 0, "C", 1}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  Scene scene = buildScene(*doc, SceneOptions{});
  // Two cases are kept apart: a1 has an entry with no boxes because only its charge is drawn,
  // while a2 draws nothing and has no entry. The pointer is asserted first because the next line
  // reads through it.
  ASSERT_TRUE(scene.labelBoxes.find("a1"));
  EXPECT_TRUE(scene.labelBoxes.find("a1")->empty());
  EXPECT_FALSE(scene.labelBoxes.contains("a2"));
  // The mark does not shorten the bond.
  const LinePrim& line = std::get<LinePrim>(scene.prims[0]);
  EXPECT_EQ(line.x1, 0);
  EXPECT_EQ(line.x2, 40);
}

// The indexes follow the paint order: 0 is the bond, 1 the O label, 2 the arrow's line and 3 its
// head.
TEST(BuildScene, MonoColoursEverything) {
  auto doc = makeDoc({{"a1", 0, 0, "O"}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}},
                     {arrowObject("o1", 0, 80, 50, 80)});
  SceneOptions options;
  options.ink = "#EDEDF2";
  options.dark = true;
  Scene coloured = buildScene(*doc, options);
  // Without mono, the ink colours the bond while the O label keeps an element colour, here the one
  // for dark mode. In the light methanol scene below the same element is #D62B2B.
  EXPECT_EQ(std::get<LinePrim>(coloured.prims[0]).color, "#EDEDF2");
  EXPECT_EQ(std::get<TextPrim>(coloured.prims[1]).color, "#FF7373");
  // Ink and dark stay set on purpose, so the second build shows that mono wins over both, and over
  // the element colour too.
  options.mono = "#0A84FF";
  Scene mono = buildScene(*doc, options);
  EXPECT_EQ(std::get<LinePrim>(mono.prims[0]).color, "#0A84FF");
  EXPECT_EQ(std::get<TextPrim>(mono.prims[1]).color, "#0A84FF");
  EXPECT_EQ(std::get<LinePrim>(mono.prims[2]).color, "#0A84FF");
  EXPECT_EQ(std::get<PolyPrim>(mono.prims[3]).fill, "#0A84FF");
}

// Builds twice from the same document and compares the primitives, the label boxes and the written
// SVG. State carried over from the first build would show up as a difference in the second.
TEST(BuildScene, IsAPureFunctionOfItsInputs) {
  auto doc = makeDoc({{"a1", 0, 0, "N", 1}, {"a2", 40, 0}, {"a3", 60, 30, "Cl"}},
                     {{"b1", "a1", "a2", 2}, {"b2", "a2", "a3"}});
  Scene a = buildScene(*doc, SceneOptions{});
  Scene b = buildScene(*doc, SceneOptions{});
  EXPECT_EQ(a.prims, b.prims);
  EXPECT_EQ(a.labelBoxes, b.labelBoxes);
  EXPECT_EQ(primsToSvg(a.prims), primsToSvg(b.prims));
}

TEST(SplitScene, EachPartIsWhatAFilteredBuildEmits) {
  // A ring with a double bond whose side the ring decides, labels with
  // hydrogens, a wedge, a hidden carbon with a charge, and objects.
  auto doc = makeDoc({{"a1", 0, -40},
                      {"a2", 34.6, -20},
                      {"a3", 34.6, 20, "N"},
                      {"a4", 0, 40},
                      {"a5", -34.6, 20, "C", -1},
                      {"a6", -34.6, -20},
                      {"a7", 0, -80, "O"},
                      {"a8", 70, 40, "C", 0, std::nullopt, std::nullopt, "OMe"}},
                     {{"b1", "a1", "a2", 2},
                      {"b2", "a2", "a3"},
                      {"b3", "a3", "a4", 2},
                      {"b4", "a4", "a5"},
                      {"b5", "a5", "a6", 2},
                      {"b6", "a6", "a1"},
                      {"b7", "a1", "a7", 1, model::BondStereo::Wedge},
                      {"b8", "a3", "a8"}},
                     {textObject("o1", 0, 100, "x"), arrowObject("o2", 0, 130, 60, 130),
                      bracketObject("o3", -50, -60, 130, 120, std::string("n"))});
  Scene whole = buildScene(*doc, SceneOptions{});
  // There is one end index per bond, atom and object, also for an item that draws nothing, such as
  // a plain hidden carbon. The last end equals the primitive count, so no primitive lies outside
  // an item.
  ASSERT_EQ(whole.itemEnds.size(), doc->bonds.size() + doc->atoms.size() + doc->objects.size());
  EXPECT_EQ(whole.itemEnds.back(), whole.prims.size());

  // partOf assigns an item to part 0, 1 or 2. A result of -1 matches none of them, so the item
  // must appear in no part.
  struct Row {
    const char* name;
    std::function<int(ItemKind, const std::string&)> partOf;
  };
  // The last row uses the final digit's character code: '1' is 49, 49 % 4 is 1, so the part is 0.
  // Endings 2 and 3 give parts 1 and 2, and 4 gives -1, so neighbouring items land in different
  // parts and a4, b4, a8 and b8 are left out.
  const std::vector<Row> rows = {
      {"everything in one part", [](ItemKind, const std::string&) { return 0; }},
      {"by kind", [](ItemKind kind, const std::string&) { return static_cast<int>(kind); }},
      {"interleaved, some left out",
       [](ItemKind, const std::string& id) { return static_cast<int>(id.back() % 4) - 1; }},
  };
  for (const Row& r : rows) {
    std::vector<std::vector<Primitive>> parts(3);
    splitScene(whole, *doc, r.partOf, parts);
    for (int part = 0; part < 3; ++part) {
      // The filter is always set, even when its three sets stay empty. An empty filter must emit
      // nothing, which is what parts 1 and 2 of the first row compare against, while an unset one
      // emits the whole scene.
      SceneFilter only;
      for (const auto& b : doc->bonds)
        if (r.partOf(ItemKind::Bond, b->id) == part) only.bonds.insert(b->id);
      for (const auto& a : doc->atoms)
        if (r.partOf(ItemKind::Atom, a->id) == part) only.atoms.insert(a->id);
      for (const auto& o : doc->objects)
        if (r.partOf(ItemKind::Object, o->id) == part) only.objects.insert(o->id);
      SceneOptions options;
      options.only = std::move(only);
      // Compares full primitives, not just kinds. A part must keep the clipping and double-bond
      // sides decided by the whole document, even when the neighbours that decided them fall into
      // another part.
      EXPECT_EQ(parts[static_cast<std::size_t>(part)], buildScene(*doc, options).prims)
          << r.name << ", part " << part;
    }
  }
}

TEST(SceneSvg, MethanolAsText) {
  auto doc = makeDoc({{"a1", 0, 0}, {"a2", 40, 0, "O"}}, {{"b1", "a1", "a2"}});
  SceneOptions options;
  options.ink = "#000000";
  Scene scene = buildScene(*doc, options);
  FigureSvgOptions figure;
  figure.bounds = scene.bounds;
  figure.padding = 14;
  EXPECT_EQ(figureSvg(scene.prims, figure).svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"84.15\" height=\"40.24\" "
            "viewBox=\"-14.85 -20.12 84.15 40.24\" "
            "font-family=\"'Helvetica Neue', Helvetica, Arial, sans-serif\">"
            "<line x1=\"0\" y1=\"0\" x2=\"32.01\" y2=\"0\" stroke=\"#000000\" stroke-width=\"1.7\" "
            "stroke-linecap=\"round\"/>"
            "<text x=\"34.9\" y=\"6.12\" font-size=\"17\" fill=\"#D62B2B\">OH</text></svg>");
}

// The shifts are relative: the 4 goes down 0.22 * 17 = 3.74, and the plus must first undo that and
// then rise 6.46, hence -10.2. The second atom shows that a custom label is written as escaped
// text and never as an element.
TEST(SceneSvg, AmmoniumAndALabelThatLooksLikeMarkup) {
  auto doc = makeDoc({{"a1", 0, 0, "N", 1},
                      {"a2", 100, 0, "C", 0, std::nullopt, std::nullopt,
                       "<img src=x onerror=alert(1)>"}});
  Scene scene = buildScene(*doc, SceneOptions{});
  EXPECT_EQ(primsToSvg(scene.prims),
            "<text x=\"-5.1\" y=\"6.12\" font-size=\"17\" fill=\"#2E4FD6\">NH"
            "<tspan dy=\"3.74\" font-size=\"11.56\">4</tspan>"
            "<tspan dy=\"-10.2\" font-size=\"11.56\">+</tspan></text>"
            "<text x=\"94.9\" y=\"6.12\" font-size=\"17\" fill=\"#000000\">"
            "&lt;img src=x onerror=alert(1)&gt;</text>");
}

}  // namespace
}  // namespace quorix::scene
