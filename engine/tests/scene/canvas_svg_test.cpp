// The live canvas's markup: the same drawing as `primsToSvg`, in fewer elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/svg.h"

namespace quorix::scene {
namespace {

LinePrim line(double x1, double y1, double x2, double y2, std::string color = "#EDEDF2",
              double w = 1.7, LineCap cap = LineCap::Round) {
  // The empty dash makes the line solid, which merging requires.
  return LinePrim{x1, y1, x2, y2, w, std::move(color), cap, {}};
}

// Lines merge when they follow each other in the list, share colour, width and cap, and are solid
// and opaque. Merging across another primitive would change what is painted on top.
TEST(PrimsToCanvasSvg, RunsOfLikeSolidLinesShareOnePath) {
  LinePrim dashed = line(0, 0, 5, 5);
  dashed.dash = "2 2";
  TextPrim label;
  label.x = 1;
  label.y = 2;
  label.size = 17;
  label.color = "#EDEDF2";
  label.runs = {{"N", RunShift::None}};
  struct Case {
    const char* name;
    std::vector<Primitive> prims;
    std::string markup;
  };
  // Where nothing may merge, the expected markup is primsToSvg's own output. The path row also
  // fixes the number format: 60.004 becomes 60 while 34.64 stays, so two decimals without trailing
  // zeros. Each segment has its own M, even where it starts at the end of the one before.
  const Case cases[] = {
      {"nothing", {}, ""},
      {"a lone line stays a line",
       {line(0, 0, 40, 0)},
       "<line x1=\"0\" y1=\"0\" x2=\"40\" y2=\"0\" stroke=\"#EDEDF2\" stroke-width=\"1.7\" "
       "stroke-linecap=\"round\"/>"},
      {"three like lines become one path of three segments",
       {line(0, 0, 40, 0), line(40, 0, 60.004, 34.64), line(1.5, -2, 3, 4)},
       "<path d=\"M0 0L40 0M40 0L60 34.64M1.5 -2L3 4\" fill=\"none\" stroke=\"#EDEDF2\" "
       "stroke-width=\"1.7\" stroke-linecap=\"round\"/>"},
      {"a text between two lines keeps the paint order",
       {line(0, 0, 1, 1), label, line(2, 2, 3, 3)},
       primsToSvg({line(0, 0, 1, 1), label, line(2, 2, 3, 3)})},
      {"another colour, width or cap starts a new run",
       {line(0, 0, 1, 1), line(1, 1, 2, 2), line(2, 2, 3, 3, "#FF4FA3"),
        line(3, 3, 4, 4, "#EDEDF2", 2), line(4, 4, 5, 5, "#EDEDF2", 2, LineCap::Butt)},
       "<path d=\"M0 0L1 1M1 1L2 2\" fill=\"none\" stroke=\"#EDEDF2\" stroke-width=\"1.7\" "
       "stroke-linecap=\"round\"/>" +
           primsToSvg({line(2, 2, 3, 3, "#FF4FA3"), line(3, 3, 4, 4, "#EDEDF2", 2),
                       line(4, 4, 5, 5, "#EDEDF2", 2, LineCap::Butt)})},
      {"dashed lines are never merged (each restarts its dashes)",
       {dashed, dashed},
       primsToSvg({dashed, dashed})},
      {"translucent colours are never merged (overlaps would lighten)",
       {line(0, 0, 1, 1, "#EDEDF280"), line(1, 1, 2, 2, "#EDEDF280")},
       primsToSvg({line(0, 0, 1, 1, "#EDEDF280"), line(1, 1, 2, 2, "#EDEDF280")})},
  };
  for (const Case& c : cases) EXPECT_EQ(primsToCanvasSvg(c.prims), c.markup) << c.name;
}

TEST(PrimsToCanvasSvg, RunsOfLabelsShareOneTextEachAPositionedRun) {
  auto label = [](double x, std::vector<TextRun> runs, TextAnchor anchor = TextAnchor::Start) {
    TextPrim t;
    t.x = x;
    t.y = 20;
    // Size 10 makes the script values easy to read off: font size 6.8, a subscript 2.2 down, a
    // superscript 3.8 up.
    t.size = 10;
    t.color = "#000";
    t.anchor = anchor;
    t.runs = std::move(runs);
    return t;
  };
  // The label's own text element as a run: the same attributes and content.
  auto asRun = [](const TextPrim& t) {
    // Cuts the 5 characters that open the text element and the 7 that close it, keeping the
    // attributes, the bracket and the content. This holds for a single label only.
    std::string own = primsToSvg({t});
    return "<tspan" + own.substr(5, own.size() - 5 - 7) + "</tspan>";
  };
  TextPrim nh2 = label(0, {{"NH", RunShift::None}, {"2", RunShift::Sub}});
  TextPrim ho = label(30, {{"HO", RunShift::None}}, TextAnchor::End);
  ho.bold = true;
  TextPrim o = label(60, {{"O", RunShift::None}, {"\u2212", RunShift::Sup}});
  TextPrim spaced = label(90, {{" N", RunShift::None}});
  TextPrim trailing = label(90, {{"N", RunShift::None}, {" ", RunShift::None}});
  TextPrim kept = label(90, {{"a  b", RunShift::None}});
  kept.pre = true;
  TextPrim empty = label(90, {});
  struct Case {
    const char* name;
    std::vector<Primitive> prims;
    std::string markup;
  };
  // Unlike lines, labels may differ in anchor and weight and still share one element, because each
  // tspan carries its own attributes.
  const Case cases[] = {
      {"a lone label stays a text", {nh2}, primsToSvg({nh2})},
      {"three labels: one text, each label a tspan with its place, look and runs",
       {nh2, ho, o},
       "<text><tspan x=\"0\" y=\"20\" font-size=\"10\" fill=\"#000\">NH<tspan dy=\"2.2\" "
       "font-size=\"6.8\">2</tspan></tspan><tspan x=\"30\" y=\"20\" font-size=\"10\" fill=\"#000\" "
       "text-anchor=\"end\" font-weight=\"700\">HO</tspan><tspan x=\"60\" y=\"20\" "
       "font-size=\"10\" fill=\"#000\">O<tspan dy=\"-3.8\" font-size=\"6.8\">\u2212</tspan></tspan></text>"},
      {"a line between labels keeps the paint order",
       {nh2, ho, line(0, 0, 1, 1), o},
       "<text>" + asRun(nh2) + asRun(ho) + "</text>" + primsToSvg({line(0, 0, 1, 1), o})},
  };
  for (const Case& c : cases) EXPECT_EQ(primsToCanvasSvg(c.prims), c.markup) << c.name;

  // White space that would collapse across labels, kept white space, or no
  // text at all: such a label is a text of its own and ends the run.
  for (const TextPrim& apart : {spaced, trailing, kept, empty}) {
    // Placed between two labels, the odd one leaves each neighbour alone, so all three stay
    // separate texts as in primsToSvg.
    std::string markup = primsToCanvasSvg({nh2, apart, o});
    EXPECT_EQ(markup, primsToSvg({nh2, apart, o})) << primsToSvg({apart});
    // Placed after a run of two, the odd label must begin exactly where the markup of that run
    // ends. If it is not found, npos fails the comparison too.
    EXPECT_EQ(primsToCanvasSvg({nh2, o, apart}).find(primsToSvg({apart})),
              primsToCanvasSvg({nh2, o}).size())
        << primsToSvg({apart});
  }
}

}  // namespace
}  // namespace quorix::scene
