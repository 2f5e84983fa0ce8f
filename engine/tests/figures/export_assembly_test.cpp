// The export bundle: what a figure shows, the record the desktop shell draws
// and the document it carries.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "documents/document_file.h"
#include "figures/export_assembly.h"
#include "figures/figure.h"
#include "model/fixtures.h"
#include "scene/primitive.h"

namespace quorix::figures {
namespace {

using model::testing::atomAt;
using model::testing::bondOf;
using model::testing::documentOf;

// a1 and a2 lie 40 apart and are joined by b1. a3 has no bond, and it is the one atom given an
// element, so a test can recognise it in a selection.
model::DocumentPtr threeAtoms() {
  return documentOf({atomAt("a1", 100, 100), atomAt("a2", 140, 100), atomAt("a3", 300, 50, "N")},
                    {bondOf("b1", "a1", "a2")});
}

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. Bad text
// is reported, and the caller goes on with a default value.
base::Json parsed(const std::string& text) {
  std::optional<base::Json> value = base::parseJson(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(base::Json());
}

TEST(SelectionDocument, OneAtomOrOneBondBecomesADocumentAtTheOriginInTheSourceStyle) {
  model::DocumentPtr doc = model::editDocument(threeAtoms(), [](model::DocumentDraft& d) {
    model::Style style = d.style();
    style.bondLength = 30;
    d.setStyle(style);
  });
  model::Selection atom;
  // a3 lies at 300, 50 in the source, so the zeros below show that the selection was moved.
  atom.atoms = {"a3"};
  model::DocumentPtr one = selectionDocument(doc, atom);
  ASSERT_EQ(one->atoms.size(), 1u);
  EXPECT_EQ((*one->atoms.begin())->el, "N");
  EXPECT_EQ((*one->atoms.begin())->x, 0);
  EXPECT_EQ((*one->atoms.begin())->y, 0);
  EXPECT_EQ(one->style.bondLength, 30);

  model::Selection bond;
  // Only the bond is selected. Its two end atoms must come along, as a bond cannot stand without
  // them.
  bond.bonds = {"b1"};
  model::DocumentPtr pair = selectionDocument(doc, bond);
  EXPECT_EQ(pair->atoms.size(), 2u);
  EXPECT_EQ(pair->bonds.size(), 1u);

  // An empty selection and no selection both mean the whole document, returned as it is and not
  // moved to the origin.
  EXPECT_EQ(selectionDocument(doc, model::Selection{}), doc);
  EXPECT_EQ(selectionDocument(doc, std::nullopt), doc);
}

TEST(BuildExport, BundleCarriesTheDocumentAndAFigureTheShellReads) {
  ExportOptions options;
  options.whiteBackground = true;
  options.title = "Pair";
  std::optional<ExportBundle> bundle = buildExport(threeAtoms(), options, nullptr);
  ASSERT_TRUE(bundle);
  // threeAtoms builds a new document on each call, so this also needs equal content to serialize
  // to equal text.
  EXPECT_EQ(bundle->document, documents::serializeDocument(*threeAtoms()));
  EXPECT_NE(bundle->svg.find("<title>Pair</title>"), std::string::npos);
  // The SVG in the bundle does not carry the document; it travels beside it and inside the figure
  // record.
  EXPECT_EQ(bundle->svg.find("quorix:document"), std::string::npos);

  // Reading the record back with readFigure ties writer and reader together: a key renamed on one
  // side alone fails here.
  FigureReadResult<Figure> figure = readFigure(parsed(bundle->figureJson));
  ASSERT_TRUE(figure.ok()) << figure.error;
  EXPECT_EQ(figure.value->scale, 0.75);
  EXPECT_EQ(figure.value->width, bundle->width);
  EXPECT_EQ(figure.value->height, bundle->height);
  EXPECT_EQ(figure.value->background, "#FFFFFF");
  EXPECT_EQ(figure.value->title, "Pair");
  EXPECT_EQ(figure.value->document, bundle->document);
  EXPECT_FALSE(figure.value->prims.empty());

  options.whiteBackground = false;
  options.title.reset();
  bundle = buildExport(threeAtoms(), options, nullptr);
  ASSERT_TRUE(bundle);
  base::Json record = parsed(bundle->figureJson);
  // Looks at the raw record because readFigure gives the same empty optional for a missing title
  // or background as for null, so it could not show that the key was left out.
  EXPECT_EQ(record.find("background"), nullptr);
  EXPECT_EQ(record.find("title"), nullptr);
}

TEST(BuildExport, NothingDrawnGivesNoBundle) {
  // The document has an object, but its text is empty. What counts is whether something gets
  // drawn, not whether the document holds objects.
  model::DocumentPtr emptyText = model::editDocument(model::newDocument(), [](model::DocumentDraft& d) {
    model::DocObject object;
    object.id = "o1";
    object.data = model::TextObject{};
    d.putObject(object);
  });
  EXPECT_FALSE(buildExport(model::newDocument(), {}, nullptr));
  EXPECT_FALSE(buildExport(emptyText, {}, nullptr));
  EXPECT_FALSE(previewSvg(emptyText, {}, nullptr));
}

TEST(NativePrim, OptionalKeysOnlyWhenSetAndRunsOffsetFromTheBaseline) {
  struct Case {
    const char* name;
    scene::Primitive prim;
    const char* json;
  };
  scene::LinePrim plain{1, 2, 3, 4, 1.5, "#000000", scene::LineCap::Round, std::nullopt};
  scene::LinePrim dashed{0, 0, 1, 0, 1, "#111111", scene::LineCap::Butt, std::string("3 2")};
  scene::TextPrim text;
  text.x = 10;
  text.y = 20;
  text.size = 10;
  text.color = "#000000";
  // At size 10 a script run shrinks to 6.8, and dy moves it 2.2 down for a subscript or 3.8 up for
  // a superscript, y growing downwards. The empty run is dropped. The 6.800000000000001 is the
  // double product of 10 and 0.68, printed unrounded.
  text.runs = {{"C", scene::RunShift::None}, {"", scene::RunShift::None},
               {"2", scene::RunShift::Sub}, {"+", scene::RunShift::Sup}};
  scene::TextPrim empty = text;
  empty.runs = {{"", scene::RunShift::None}};
  empty.bold = true;
  scene::PathPrim path;
  path.d = "M0 0L1 1";
  path.color = "#000000";
  path.w = 1;
  path.fillOpacity = 0.5;  // without a fill it is not sent
  // JSON has no infinity, so that coordinate is written as 0. Dropping it would shift the x and y
  // pairs after it.
  scene::PolyPrim poly{{0, 0, 1, std::numeric_limits<double>::infinity(), 2, 0}, "#FF0000"};
  const Case cases[] = {
      {"line without cap or dash", plain,
       R"({"t":"line","x1":1,"y1":2,"x2":3,"y2":4,"w":1.5,"color":"#000000"})"},
      {"butt dashed line", dashed,
       R"({"t":"line","x1":0,"y1":0,"x2":1,"y2":0,"w":1,"color":"#111111","cap":"butt","dash":"3 2"})"},
      {"text with scripts", text,
       R"({"t":"text","x":10,"y":20,"anchor":"start","color":"#000000","bold":false,"italic":false,"runs":[{"text":"C","size":10,"dy":0},{"text":"2","size":6.800000000000001,"dy":2.2},{"text":"+","size":6.800000000000001,"dy":-3.8}]})"},
      {"text of empty runs", empty,
       R"({"t":"text","x":10,"y":20,"anchor":"start","color":"#000000","bold":true,"italic":false,"runs":[]})"},
      {"path without fill", path, R"({"t":"path","d":"M0 0L1 1","color":"#000000","w":1})"},
      {"polygon with a non-finite number", poly,
       R"({"t":"poly","pts":[0,0,1,0,2,0],"fill":"#FF0000"})"},
  };
  for (const Case& c : cases) {
    // A new string for each case, since appendNativePrim adds to what is already there.
    std::string out;
    appendNativePrim(out, c.prim);
    EXPECT_EQ(out, c.json) << c.name;
  }
}

TEST(RasterSize, CappedAt8192PixelsPerSideForBothSidesAlike) {
  struct Case {
    const char* name;
    double width, height, scale;
    double pixelsWide, pixelsHigh;
    bool lowered;
  };
  // Over the cap, both sides share one lower scale, which keeps the proportions. 4,000 x 3 is
  // 12,000, so the scale becomes 8192 / 4000 = 2.048 and the height 2,048. In the tall case 100 x
  // 1.6384 is 163.84, rounded to 164. Exactly 8,192 is still allowed.
  const Case cases[] = {
      {"small at scale 2", 156, 90, 2, 312, 180, false},
      {"4,000 wide at scale 3", 4000, 1000, 3, 8192, 2048, true},
      {"tall", 100, 5000, 4, 164, 8192, true},
      {"exactly at the cap", 2048, 10, 4, 8192, 40, false},
  };
  for (const Case& c : cases) {
    RasterSize size = rasterSize(c.width, c.height, c.scale);
    EXPECT_EQ(size.width, c.pixelsWide) << c.name;
    EXPECT_EQ(size.height, c.pixelsHigh) << c.name;
    EXPECT_EQ(size.lowered, c.lowered) << c.name;
  }
}

TEST(FigureReader, RefusesListsLongerThanTheRecordAllows) {
  std::string prims = "{\"prims\":[";
  // The loop runs to the limit inclusive, which gives one element too many. A bare 0 is no
  // primitive, so getting the count error shows that the length is checked before the elements are
  // read.
  for (std::size_t i = 0; i <= kMaxFigurePrims; ++i) prims += i ? ",0" : "0";
  prims += "],\"x\":0,\"y\":0,\"width\":1,\"height\":1,\"scale\":1}";
  EXPECT_EQ(readFigure(parsed(prims)).error, "too many primitives: 500001, at most 500000");

  std::string pts = "{\"t\":\"poly\",\"fill\":\"#000\",\"pts\":[";
  // The limit counts single numbers, not points, so 100,000 of them make 50,000 corners.
  for (std::size_t i = 0; i <= kMaxPolygonNumbers; ++i) pts += i ? ",1" : "1";
  pts += "]}";
  EXPECT_EQ(readPrim(parsed(pts)).error, "too many polygon numbers: 100001, at most 100000");

  std::string runs = "{\"t\":\"text\",\"x\":0,\"y\":0,\"anchor\":\"start\",\"color\":\"#000\",\"runs\":[";
  // As with the primitives, a 0 is no valid run, yet the count is what gets reported.
  for (std::size_t i = 0; i <= kMaxTextRuns; ++i) runs += i ? ",0" : "0";
  runs += "]}";
  EXPECT_EQ(readPrim(parsed(runs)).error, "too many text runs: 10001, at most 10000");
}

}  // namespace
}  // namespace quorix::figures
