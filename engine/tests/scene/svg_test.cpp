/*
 * Pins the SVG writer's output character by character, from single numbers up to a whole document.
 * Two number formats are in play: the shortest form for attributes and two fixed decimals, which
 * round halves differently. Escaping is tested for element text and for attributes, then each
 * primitive kind, then the joined list and the framed figure. As whole strings are compared, a
 * change in attribute order or spacing fails here even if the picture stays the same.
 */
#include "scene/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/path_data.h"

namespace quorix::scene {
namespace {

TEST(SvgNumber, RoundsToHundredthsAndWritesShortestForm) {
  struct Row {
    const char* name;
    double value;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {"whole", 7.0, "7"},
      {"three", 3, "3"},
      {"half", 2.5, "2.5"},
      {"negative zero", -0.0, "0"},
      {"tiny negative", -0.004, "0"},
      {"positive half up", 0.125, "0.13"},
      {"negative half toward +inf", -0.125, "-0.12"},
      {"almost 1.5", 1.499999, "1.5"},
      {"infinity", inf, "0"},
      {"minus infinity", -inf, "0"},
      {"nan", std::nan(""), "0"},
      {"negative", -12.3456, "-12.35"},
      {"tenth", 0.1, "0.1"},
      {"hundredth", 0.01, "0.01"},
      {"large", 123456789.987, "123456789.99"},
      {"huge", 1e25, "1e+25"},
  };
  for (const Row& r : rows) EXPECT_EQ(svgNumber(r.value), r.text) << r.name;
}

// Differs from svgNumber in three ways: trailing zeros are kept, an exact half goes away from zero
// on both sides, so -0.125 gives -0.13, and a small negative value keeps its sign as -0.00.
// Negative zero itself still gives 0.00. The nearest double to 1.005 lies slightly below it, so it
// rounds down to 1.00.
TEST(Fixed2, WritesTwoDecimalsAsToFixed) {
  struct Row {
    const char* name;
    double value;
    const char* text;
  };
  const Row rows[] = {
      {"zero", 0, "0.00"},
      {"negative zero", -0.0, "0.00"},
      {"small negative keeps its sign", -0.001, "-0.00"},
      {"exact binary half goes away from zero", 0.125, "0.13"},
      {"negative exact half", -0.125, "-0.13"},
      {"1.005 is just below the half", 1.005, "1.00"},
      {"plain", 12.3456, "12.35"},
      {"whole", 40, "40.00"},
      {"dash", 3.2 * 1.7, "5.44"},
      {"gap", 2.4 * 1.7, "4.08"},
      {"large", 1e12 + 0.5, "1000000000000.50"},
  };
  for (const Row& r : rows) EXPECT_EQ(fixed2(r.value), r.text) << r.name;
}

// Text and attribute forms differ only in the double quote, which is enough because attributes are
// written between double quotes. Characters that XML 1.0 forbids are dropped, while bytes that are
// not valid UTF-8 become U+FFFD.
TEST(EscapeXml, EscapesMarkupAndDropsWhatXmlCannotCarry) {
  struct Row {
    const char* name;
    std::string in;
    std::string text;
    std::string attr;
  };
  // Some literals are split because a hex escape takes in all hex digits that follow: "\x01b"
  // would be the single character 0x1b. The row with a NUL passes its length, since construction
  // from a plain literal would stop at the NUL. The three bytes of the lone surrogate must become
  // one replacement character, not three.
  const Row rows[] = {
      {"markup stays text", "<img src=x onerror=alert(1)>",
       "&lt;img src=x onerror=alert(1)&gt;", "&lt;img src=x onerror=alert(1)&gt;"},
      {"ampersand first", "&lt;", "&amp;lt;", "&amp;lt;"},
      {"quotes only in attributes", "a\"b'c", "a\"b'c", "a&quot;b'c"},
      {"control characters dropped", std::string("a\x01" "b\x1f" "c\x7f", 6) + "d",
       "abc\x7f" "d", "abc\x7f" "d"},
      {"nul dropped", std::string("x\0y", 3), "xy", "xy"},
      {"tab, line feed and carriage return kept", "a\tb\nc\rd", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"lone surrogate replaced", "a\xED\xA0\x80z", "a\xEF\xBF\xBDz", "a\xEF\xBF\xBDz"},
      {"invalid byte replaced", "a\xFFz", "a\xEF\xBF\xBDz", "a\xEF\xBF\xBDz"},
      {"noncharacter U+FFFE dropped", "a\xEF\xBF\xBEz", "az", "az"},
      {"other text kept", "\u2212\u2022\U0001F600", "\u2212\u2022\U0001F600",
       "\u2212\u2022\U0001F600"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(escapeXml(r.in), r.text) << r.name;
    EXPECT_EQ(escapeXmlAttr(r.in), r.attr) << r.name;
  }
}

TEST(PrimToSvg, WritesEachKindWithItsFixedAttributeOrder) {
  // The primitives are filled by position, so reordering their fields changes these inputs. Line
  // and polygon coordinates are rounded on writing (-0.004 becomes 0), while path data is already
  // text and passes through unchanged.
  LinePrim line{1, 2.005, 3.333, 4, 1.7, "#000", LineCap::Round, std::nullopt};
  LinePrim dashed{0, 0, 10, 0, 1.7, "#111", LineCap::Butt, std::string("5.44 4.08")};
  PolyPrim poly{{0, 0, 10.5, -0.004, 3, 4}, "#222"};
  // The three paths differ in fill and opacity alone. fill-opacity is written only when there is a
  // fill and the opacity is below 1, so the hollow path's 0.3 leaves no trace.
  PathPrim filled{"M0.00 0.00L1.00 1.00", "#333", 1.45, std::string("#333"), 1.0, {}};
  PathPrim shaded{"M0.00 0.00", "#333", 1.45, std::string("#333"), 0.3, {}};
  PathPrim hollow{"M0.00 0.00", "#333", 1.45, std::nullopt, 0.3, {}};
  struct Row {
    const char* name;
    Primitive prim;
    const char* svg;
  };
  const Row rows[] = {
      {"line without dash",
       line,
       R"(<line x1="1" y1="2.01" x2="3.33" y2="4" stroke="#000" stroke-width="1.7" stroke-linecap="round"/>)"},
      {"dashed butt line",
       dashed,
       R"(<line x1="0" y1="0" x2="10" y2="0" stroke="#111" stroke-width="1.7" stroke-linecap="butt" stroke-dasharray="5.44 4.08"/>)"},
      {"polygon", poly, R"(<polygon points="0,0 10.5,0 3,4" fill="#222"/>)"},
      {"path filled at full opacity has no fill-opacity",
       filled,
       R"(<path d="M0.00 0.00L1.00 1.00" fill="#333" stroke="#333" stroke-width="1.45" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {"shaded path",
       shaded,
       R"(<path d="M0.00 0.00" fill="#333" fill-opacity="0.3" stroke="#333" stroke-width="1.45" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {"opacity without fill is ignored",
       hollow,
       R"(<path d="M0.00 0.00" fill="none" stroke="#333" stroke-width="1.45" stroke-linecap="round" stroke-linejoin="round"/>)"},
  };
  for (const Row& r : rows) EXPECT_EQ(primToSvg(r.prim), r.svg) << r.name;
}

// An SVG dy moves from where the previous run ended, so each step is the difference between two
// shifts. At size 10 a subscript lies 2.2 below the baseline and a superscript 3.8 above it: from
// 3 back to x is -2.2, and from + to the last 2 is 3.8 + 2.2 = 6.
TEST(PrimToSvg, TextRunsStepTheBaselineRelativeToThePreviousRun) {
  TextPrim t;
  t.x = 10;
  t.y = 20;
  t.size = 10;
  t.color = "#2E4FD6";
  // N and H share the baseline and are written as one piece of bare text. The x is on the baseline
  // as well, but follows a subscript, so it needs a tspan for the step back, without a font size
  // because it returns to the full size.
  t.runs = {{"N", RunShift::None}, {"H", RunShift::None}, {"3", RunShift::Sub},
            {"x", RunShift::None}, {"+", RunShift::Sup}, {"2", RunShift::Sub}};
  EXPECT_EQ(primToSvg(t),
            "<text x=\"10\" y=\"20\" font-size=\"10\" fill=\"#2E4FD6\">NH"
            "<tspan dy=\"2.2\" font-size=\"6.8\">3</tspan>"
            "<tspan dy=\"-2.2\">x</tspan>"
            "<tspan dy=\"-3.8\" font-size=\"6.8\">+</tspan>"
            "<tspan dy=\"6\" font-size=\"6.8\">2</tspan></text>");

  TextPrim flags;
  flags.x = 0;
  flags.y = 13.6;
  flags.size = 17;
  flags.color = "#000";
  flags.anchor = TextAnchor::End;
  // Turns on all three flags together with an end anchor, so the expected text fixes the order of
  // the optional attributes after the fill.
  flags.bold = flags.italic = flags.pre = true;
  flags.runs = {{"<b>&", RunShift::None}};
  EXPECT_EQ(primToSvg(flags),
            "<text x=\"0\" y=\"13.6\" font-size=\"17\" fill=\"#000\" text-anchor=\"end\" "
            "font-weight=\"700\" font-style=\"italic\" xml:space=\"preserve\">&lt;b&gt;&amp;</text>");
}

TEST(PrimsToSvg, ConcatenatesWithoutSeparators) {
  std::vector<Primitive> prims{PolyPrim{{0, 0, 1, 1, 2, 0}, "#000"},
                               PolyPrim{{0, 0, 1, 1, 2, 0}, "#fff"}};
  EXPECT_EQ(primsToSvg(prims),
            "<polygon points=\"0,0 1,1 2,0\" fill=\"#000\"/>"
            "<polygon points=\"0,0 1,1 2,0\" fill=\"#fff\"/>");
  EXPECT_EQ(primsToSvg({}), "");
}

// The padding goes on both sides: x starts at -0.85 - 14 = -14.85 and the width is 41.7 + 28 =
// 69.7. The background rectangle covers the padded area, not just the bounds, and comes after the
// title but before the primitives, so that it is painted beneath them.
TEST(FigureSvg, WritesAStandAloneDocument) {
  std::vector<Primitive> prims{LinePrim{0, 0, 40, 0, 1.7, "#000000", LineCap::Round, {}}};
  FigureSvgOptions options;
  options.bounds = Rect{-0.85, -0.85, 41.7, 1.7};
  options.padding = 14;
  options.background = "#FFFFFF";
  options.title = "Me & <you>";
  FigureSvg fig = figureSvg(prims, options);
  EXPECT_EQ(fig.svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"69.7\" height=\"29.7\" "
            "viewBox=\"-14.85 -14.85 69.7 29.7\" "
            "font-family=\"'Helvetica Neue', Helvetica, Arial, sans-serif\">"
            "<title>Me &amp; &lt;you&gt;</title>"
            "<rect x=\"-14.85\" y=\"-14.85\" width=\"69.7\" height=\"29.7\" fill=\"#FFFFFF\"/>"
            "<line x1=\"0\" y1=\"0\" x2=\"40\" y2=\"0\" stroke=\"#000000\" stroke-width=\"1.7\" "
            "stroke-linecap=\"round\"/></svg>");
  // The size is also returned as numbers, so a caller need not read it back from the text.
  EXPECT_DOUBLE_EQ(fig.width, 41.7 + 28);
  EXPECT_DOUBLE_EQ(fig.height, 1.7 + 28);
}

// A width or height of zero would give a picture with nothing to show, so both are raised to 1
// while the origin stays at 5, 6. The empty title and the unset background write no element.
TEST(FigureSvg, EmptyBoundsWithoutPaddingStillGiveOneByOne) {
  FigureSvgOptions options;
  options.bounds = Rect{5, 6, 0, 0};
  options.padding = 0;
  options.title = "";
  FigureSvg fig = figureSvg({}, options);
  EXPECT_EQ(fig.svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\" viewBox=\"5 6 1 1\" "
            "font-family=\"'Helvetica Neue', Helvetica, Arial, sans-serif\"></svg>");
  EXPECT_EQ(fig.width, 1);
  EXPECT_EQ(fig.height, 1);
}

TEST(FigureSvg, ControlCharactersInATitleKeepTheDocumentWellFormed) {
  FigureSvgOptions options;
  options.bounds = Rect{0, 0, 10, 10};
  // The space after \x08 ends the hex escape and is itself part of the title. The backspace is
  // dropped, and the lone low surrogate at the end becomes one U+FFFD.
  options.title = std::string("a\x08 b\xED\xB0\x80");
  FigureSvg fig = figureSvg({}, options);
  EXPECT_NE(fig.svg.find("<title>a b\xEF\xBF\xBD</title>"), std::string::npos);
}

}  // namespace
}  // namespace quorix::scene
