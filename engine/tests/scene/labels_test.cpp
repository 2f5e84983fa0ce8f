/*
 * Checks the text an atom shows and where it stands: the runs of each line, the side its hydrogens
 * take, its colour, and the boxes at which bonds are clipped. Tests build small documents with
 * makeDoc, call layoutAtomLabel, labelSide or atomLabelBoxes on an atom, and compare the result
 * with positions derived from fixed character widths, so no real font is involved. The rule behind
 * the positions is that the element symbol stays centred on the atom and the other runs spread out
 * from it. The y axis points down.
 */
#include "scene/labels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_fixtures.h"

namespace quorix::scene {
namespace {

using testing::AtomSpec;
using testing::BondSpec;
using testing::makeDoc;
using testing::rectNear;
using testing::runsText;

// Fallback widths: 0.6 of the size per character; fs 17 gives 10.2 per
// character, the script size 11.56 gives 6.936.
constexpr double kChar = 10.2;
constexpr double kScriptChar = 6.936;

TEST(BondMetrics, DefaultStyle) {
  BondMetrics m = bondMetrics(model::defaultStyle());
  EXPECT_DOUBLE_EQ(m.gap, 6);
  EXPECT_DOUBLE_EQ(m.wedge, 6);
  EXPECT_NEAR(m.hash, 3.23, 1e-12);
  EXPECT_NEAR(m.margin, 2.89, 1e-12);
  // The wedge is the larger of two values: at line width 1.7 three widths give 5.1 and the 6 wins,
  // at 2.6 they give 7.8.
  model::Style bold = model::defaultStyle();
  bold.lineWidth = 2.6;
  EXPECT_NEAR(bondMetrics(bold).wedge, 7.8, 1e-12);  // 3 lw beats 0.15 L
}

TEST(TokenRuns, CountsAsSubscriptOrLeadingSuperscript) {
  // runsText joins the runs with spaces and marks a subscript with an underscore and a superscript
  // with a caret. A count of 1 is left out unless the last field turns it into a superscript.
  EXPECT_EQ(runsText(tokenRuns({"O", 2, std::nullopt, false})), "O 2_");
  EXPECT_EQ(runsText(tokenRuns({"O", 1, std::nullopt, false})), "O");
  EXPECT_EQ(runsText(tokenRuns({"R", 1, std::nullopt, true})), "R 1^");
}

TEST(RunsWidth, ShiftedRunsAtTheScriptSize) {
  FallbackTextMeasure m;
  std::vector<TextRun> runs{{"NH", RunShift::None}, {"3", RunShift::Sub}};
  // Two full characters and one at the script size: 20.4 + 6.936 = 27.336.
  EXPECT_DOUBLE_EQ(runsWidth(runs, 17, m), 2 * kChar + kScriptChar);
}

// One row per worked example: the label's lines, where they are anchored,
// and that the element symbol (or anchor text) is centred on the atom.
struct LabelRow {
  const char* name;
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  // While this is off, a carbon without charge, isotope or label of its own shows no text, so the
  // rows for a plain CH3 turn it on.
  bool terminalCarbons = false;
  // The loop runs over lines and uses the same index for anchors, xs and ys, so all four need the
  // same length.
  std::vector<std::string> lines;  // runs text of each primitive
  std::vector<TextAnchor> anchors;
  std::vector<double> xs;  // anchor x of each line
  std::vector<double> ys;  // baseline of each line
  // Empty where the whole label is one run, since centreOf finds runs and not characters within
  // them; xs covers those rows.
  std::string centred;     // the run text that must be centred on the atom
  std::string color;
  std::size_t boxes;
};

// Walks the runs from the left edge to the first unshifted one with this text and returns its
// middle. An anchor other than Start is taken as End.
double centreOf(const TextPrim& t, const std::string& text, TextMeasure& m) {
  double total = runsWidth(t.runs, t.size, m);
  double left = t.anchor == TextAnchor::Start ? t.x : t.x - total;
  for (const TextRun& r : t.runs) {
    // Script runs must be measured at their smaller size, or the runs after them would come out
    // too far right.
    double w = m.measure(r.text, r.shift == RunShift::None ? t.size : kScriptScale * t.size,
                         false, false);
    if (r.text == text && r.shift == RunShift::None) return left + w / 2;
    left += w;
  }
  // NaN fails EXPECT_NEAR, so a symbol that is not found cannot pass as centred.
  return NAN;
}

TEST(LayoutAtomLabel, WorkedExamples) {
  // Text is 0.72 of the size high, so a baseline 0.36 below the atom centres it vertically. A
  // stacked hydrogen line lies 0.98 of the size, 16.66, further up or down.
  const double b = 0.36 * 17;  // baseline below an atom at y 0
  // With Start, x is the left edge: -5.1 for a one-letter symbol, -10.2 for Cl, and -5.1 - 13.872
  // = -18.972 when 13 precedes C. With End, x is the right edge: for hydroxide it is 5.1 + 6.936 =
  // 12.036 and the total width is 27.336, so H starts at -15.3 and O runs from -5.1 to 5.1.
  // Reversing a free label swaps its tokens but leaves a charge at the end.
  const std::vector<LabelRow> rows = {
      {"terminal carbon, bond to its left: C H 3",
       {{"a1", 0, 0}, {"a2", -40, 0}}, {{"b1", "a1", "a2"}}, true,
       {"C H 3_"}, {TextAnchor::Start}, {-kChar / 2}, {b}, "C", "#000000", 1},
      {"terminal carbon, bond to its right: H 3 C",
       {{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}, true,
       {"H 3_ C"}, {TextAnchor::End}, {kChar / 2}, {b}, "C", "#000000", 1},
      {"carbon with an isotope is shown",
       {{"a1", 0, 0, "C", 0, 13}, {"a2", 40, 0}, {"a3", -40, 0}, {"a4", 0, 40}, {"a5", 0, -40}},
       {{"b1", "a1", "a2"}, {"b2", "a1", "a3"}, {"b3", "a1", "a4"}, {"b4", "a1", "a5"}}, false,
       {"13^ C"}, {TextAnchor::Start}, {-kChar / 2 - 2 * kScriptChar}, {b}, "C", "#000000", 1},
      {"isotope carbon with hydrogens above",
       {{"a1", 0, 0, "C", 0, 13}, {"a2", 40, 0}, {"a3", -40, 0}},
       {{"b1", "a1", "a2"}, {"b2", "a1", "a3"}}, false,
       {"13^ C", "H 2_"}, {TextAnchor::Start, TextAnchor::Start},
       {-kChar / 2 - 2 * kScriptChar, -kChar / 2}, {b, b - 0.98 * 17}, "C", "#000000", 2},
      {"isolated labelled methane",
       {{"a1", 0, 0, "C", 0, 13}}, {}, false,
       {"13^ C H 4_"}, {TextAnchor::Start}, {-kChar / 2 - 2 * kScriptChar}, {b}, "C", "#000000", 1},
      {"oxygen, bond to its right: H O",
       {{"a1", 0, 0, "O"}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}, false,
       {"H O"}, {TextAnchor::End}, {kChar / 2}, {b}, "O", "#D62B2B", 1},
      {"oxygen, bond to its left: O H",
       {{"a1", 0, 0, "O"}, {"a2", -40, 0}}, {{"b1", "a1", "a2"}}, false,
       {"O H"}, {TextAnchor::Start}, {-kChar / 2}, {b}, "O", "#D62B2B", 1},
      {"NH with both bonds rising: H on a line below",
       {{"a1", 0, 0, "N"},
        {"a2", 40 * std::cos(-M_PI / 6), 40 * std::sin(-M_PI / 6)},
        {"a3", 40 * std::cos(-5 * M_PI / 6), 40 * std::sin(-5 * M_PI / 6)}},
       {{"b1", "a1", "a2"}, {"b2", "a1", "a3"}}, false,
       {"N", "H"}, {TextAnchor::Start, TextAnchor::Start}, {-kChar / 2, -kChar / 2},
       {b, b + 0.98 * 17}, "N", "#2E4FD6", 2},
      {"NH with both bonds to its left: H follows",
       {{"a1", 0, 0, "N"},
        {"a2", 40 * std::cos(5 * M_PI / 6), 40 * std::sin(5 * M_PI / 6)},
        {"a3", 40 * std::cos(-5 * M_PI / 6), 40 * std::sin(-5 * M_PI / 6)}},
       {{"b1", "a1", "a2"}, {"b2", "a1", "a3"}}, false,
       {"N H"}, {TextAnchor::Start}, {-kChar / 2}, {b}, "N", "#2E4FD6", 1},
      {"isolated chloride: Cl and a superscript minus",
       {{"a1", 0, 0, "Cl", -1}}, {}, false,
       {"Cl \u2212^"}, {TextAnchor::Start}, {-kChar}, {b}, "Cl", "#1B9447", 1},
      {"isolated oxygen: H 2 O",
       {{"a1", 0, 0, "O"}}, {}, false,
       {"H 2_ O"}, {TextAnchor::End}, {kChar / 2}, {b}, "O", "#D62B2B", 1},
      {"isolated nitrogen: N H 3",
       {{"a1", 0, 0, "N"}}, {}, false,
       {"N H 3_"}, {TextAnchor::Start}, {-kChar / 2}, {b}, "N", "#2E4FD6", 1},
      {"hydroxide: the charge measured at the script size keeps O centred",
       {{"a1", 0, 0, "O", -1}}, {}, false,
       {"H O \u2212^"}, {TextAnchor::End}, {kChar / 2 + kScriptChar}, {b}, "O", "#D62B2B", 1},
      {"ammonium with a radical dot",
       {{"a1", 0, 0, "N", 1, std::nullopt, 1}}, {}, false,
       {"N H 3_ \u2022+^"}, {TextAnchor::Start}, {-kChar / 2}, {b}, "N", "#2E4FD6", 1},
      {"labelled isotope on the left side keeps the isotope before the symbol",
       {{"a1", 0, 0, "O", 0, 18}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}, false,
       {"H 18^ O"}, {TextAnchor::End}, {kChar / 2}, {b}, "O", "#D62B2B", 1},
      {"free label, bond to its right: reversed with C centred",
       {{"a1", 0, 0, "C", 0, std::nullopt, std::nullopt, "CO2H"}, {"a2", 40, 0}},
       {{"b1", "a1", "a2"}}, false,
       {"H O 2_ C"}, {TextAnchor::End}, {kChar / 2}, {b}, "C", "#000000", 1},
      {"free label, bond to its left: in order with C centred",
       {{"a1", 0, 0, "C", 0, std::nullopt, std::nullopt, "CO2H"}, {"a2", -40, 0}},
       {{"b1", "a1", "a2"}}, false,
       {"C O 2_ H"}, {TextAnchor::Start}, {-kChar / 2}, {b}, "C", "#000000", 1},
      {"free label with a count on its anchor token, reversed",
       {{"a1", 0, 0, "C", 0, std::nullopt, std::nullopt, "NH3+"}, {"a2", 40, 0}},
       {{"b1", "a1", "a2"}}, false,
       {"H 3_ N +^"}, {TextAnchor::End}, {kChar / 2 + kScriptChar}, {b}, "N", "#000000", 1},
      {"unreadable label, first character centred",
       {{"a1", 0, 0, "C", 0, std::nullopt, std::nullopt, "CH2-OH"}, {"a2", -40, 0}},
       {{"b1", "a1", "a2"}}, false,
       {"CH2-OH"}, {TextAnchor::Start}, {-kChar / 2}, {b}, "", "#000000", 1},
      {"unreadable label on the left, last character centred",
       {{"a1", 0, 0, "C", 0, std::nullopt, std::nullopt, "CH2-OH"}, {"a2", 40, 0}},
       {{"b1", "a1", "a2"}}, false,
       {"CH2-OH"}, {TextAnchor::End}, {kChar / 2}, {b}, "", "#000000", 1},
      {"unknown element symbol in ink without hydrogens",
       {{"a1", 0, 0, "Xx"}}, {}, false,
       {"Xx"}, {TextAnchor::Start}, {-kChar}, {b}, "Xx", "#000000", 1},
  };
  FallbackTextMeasure m;
  for (const LabelRow& r : rows) {
    model::Style style = model::defaultStyle();
    style.terminalCarbons = r.terminalCarbons;
    auto doc = makeDoc(r.atoms, r.bonds, {}, style);
    SceneOptions options;
    auto layout = layoutAtomLabel(*doc, *doc->atoms.find("a1"), options, bondMetrics(style));
    // These asserts guard the dereference and the indexing below. A failure ends the whole test,
    // so later rows do not run.
    ASSERT_TRUE(layout) << r.name;
    ASSERT_EQ(layout->prims.size(), r.lines.size()) << r.name;
    EXPECT_EQ(layout->boxes.size(), r.boxes) << r.name;
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      const TextPrim& t = layout->prims[i];
      EXPECT_EQ(runsText(t.runs), r.lines[i]) << r.name;
      EXPECT_EQ(t.anchor, r.anchors[i]) << r.name;
      EXPECT_NEAR(t.x, r.xs[i], 1e-9) << r.name;
      EXPECT_NEAR(t.y, r.ys[i], 1e-9) << r.name;
      EXPECT_EQ(t.color, r.color) << r.name;
      EXPECT_EQ(t.size, 17) << r.name;
    }
    // The symbol is looked up on the first line, which holds it even when the hydrogens stand on a
    // second one.
    if (!r.centred.empty())
      EXPECT_NEAR(centreOf(layout->prims[0], r.centred, m), 0, 1e-9) << r.name << ": centred";
  }
}

// The only bond points to +x, so the widest gap is centred on -x. The charge is centred there,
// 0.62 * 17 = 10.54 from the atom; at size 13.94 it is 8.364 wide, so its left edge is at -14.722.
TEST(LayoutAtomLabel, HiddenCarbonShowsOnlyItsChargeInTheWidestGap) {
  auto doc = makeDoc({{"a1", 0, 0, "C", -1}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  SceneOptions options;
  options.ink = "#16161B";
  auto layout = layoutAtomLabel(*doc, *doc->atoms.find("a1"), options, bondMetrics(doc->style));
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->prims.size(), 1u);
  // The charge adds no box for bonds to be clipped at.
  EXPECT_TRUE(layout->boxes.empty());
  const TextPrim& t = layout->prims[0];
  const double size = 0.82 * 17, w = 0.6 * size, cx = -0.62 * 17;
  EXPECT_EQ(runsText(t.runs), "\u2212");
  EXPECT_EQ(t.color, "#16161B");  // ink, not an element colour
  EXPECT_DOUBLE_EQ(t.size, size);
  EXPECT_NEAR(t.x, cx - w / 2, 1e-9);
  EXPECT_NEAR(t.y, 0.36 * size, 1e-9);
  EXPECT_TRUE(rectNear(t.box, Rect{cx - w / 2, 0.36 * size - 0.72 * size, w, 0.72 * size}));
}

// A missing layout means neither text nor boxes. The style flag changes a1, which has one bond,
// but not a2, which has two.
TEST(LayoutAtomLabel, HiddenCarbonsWithoutMarksHaveNoLayout) {
  auto doc = makeDoc({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 20}},
                     {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  SceneOptions options;
  auto m = bondMetrics(doc->style);
  EXPECT_FALSE(layoutAtomLabel(*doc, *doc->atoms.find("a1"), options, m));
  EXPECT_FALSE(layoutAtomLabel(*doc, *doc->atoms.find("a2"), options, m));
  model::Style style = doc->style;
  style.terminalCarbons = true;
  auto terminal = makeDoc({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 20}},
                          {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}}, {}, style);
  EXPECT_TRUE(layoutAtomLabel(*terminal, *terminal->atoms.find("a1"), options, m));
  EXPECT_FALSE(layoutAtomLabel(*terminal, *terminal->atoms.find("a2"), options, m));
}

TEST(LayoutAtomLabel, SubscriptsMakeTheTextBoxTallerButNotTheClippingBox) {
  auto water = makeDoc({{"a1", 0, 0, "O"}});
  auto hydroxyl = makeDoc({{"a1", 0, 0, "O"}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  SceneOptions options;
  auto m = bondMetrics(water->style);
  auto withSub = layoutAtomLabel(*water, *water->atoms.find("a1"), options, m);
  auto without = layoutAtomLabel(*hydroxyl, *hydroxyl->atoms.find("a1"), options, m);
  ASSERT_TRUE(withSub && without);
  EXPECT_NEAR(withSub->prims[0].box.h, 0.9 * 17, 1e-9);
  EXPECT_NEAR(without->prims[0].box.h, 0.72 * 17, 1e-9);
  EXPECT_NEAR(withSub->boxes[0].h, 0.72 * 17 + 2 * m.margin, 1e-9);
  EXPECT_NEAR(without->boxes[0].h, withSub->boxes[0].h, 1e-9);
  // H O: text from -kChar * 1.5 to kChar / 2, grown by the margin.
  EXPECT_TRUE(rectNear(without->boxes[0], Rect{-1.5 * kChar - m.margin, 0.36 * 17 - 0.72 * 17 - m.margin,
                                               2 * kChar + 2 * m.margin, 0.72 * 17 + 2 * m.margin}));
}

// Mono wins over the element colour, here the one for dark mode, and with colorAtoms off the ink
// is used.
TEST(LayoutAtomLabel, MonoAndElementColours) {
  auto doc = makeDoc({{"a1", 0, 0, "O"}});
  SceneOptions options;
  options.dark = true;
  auto m = bondMetrics(doc->style);
  EXPECT_EQ(layoutAtomLabel(*doc, *doc->atoms.find("a1"), options, m)->prims[0].color, "#FF7373");
  options.mono = "#0A84FF";
  EXPECT_EQ(layoutAtomLabel(*doc, *doc->atoms.find("a1"), options, m)->prims[0].color, "#0A84FF");
  model::Style plain = doc->style;
  plain.colorAtoms = false;
  auto uncoloured = makeDoc({{"a1", 0, 0, "O"}}, {}, {}, plain);
  // Mono has to be cleared, or it would still win and the ink would not be tested.
  options.mono.reset();
  options.ink = "#EDEDF2";
  EXPECT_EQ(layoutAtomLabel(*uncoloured, *uncoloured->atoms.find("a1"), options, m)->prims[0].color,
            "#EDEDF2");
}

TEST(LabelSide, PicksTheSideAwayFromTheBonds) {
  struct Row {
    const char* name;
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    // Whether the label may go above or below the atom. Without it, the same two rising bonds give
    // Right instead of Down.
    bool vertical;
    LabelSide side;
  };
  // With y pointing down, 90 degrees is straight below the atom and -90 straight above.
  auto at = [](const char* id, double deg) {
    return AtomSpec{id, 40 * std::cos(deg * M_PI / 180), 40 * std::sin(deg * M_PI / 180)};
  };
  // With no neighbour the element decides, so O reads as H2O and N as NH3, while a free label goes
  // right even on O. In the last row the bond at -88 leans right by only cos 88 = 0.035, too
  // little for Left to win, so Right stands and a slight tilt does not move the label.
  const std::vector<Row> rows = {
      {"lone oxygen reads hydrogens first", {{"a1", 0, 0, "O"}}, {}, true, LabelSide::Left},
      {"lone nitrogen reads hydrogens last", {{"a1", 0, 0, "N"}}, {}, true, LabelSide::Right},
      {"lone free label", {{"a1", 0, 0, "O", 0, {}, {}, "OMe"}}, {}, false, LabelSide::Right},
      {"one neighbour within 72 degrees of +x", {{"a1", 0, 0, "N"}, at("a2", 70)},
       {{"b1", "a1", "a2"}}, true, LabelSide::Left},
      {"one neighbour straight down", {{"a1", 0, 0, "N"}, at("a2", 90)},
       {{"b1", "a1", "a2"}}, true, LabelSide::Right},
      {"two bonds rising", {{"a1", 0, 0, "N"}, at("a2", -30), at("a3", -150)},
       {{"b1", "a1", "a2"}, {"b2", "a1", "a3"}}, true, LabelSide::Down},
      {"two bonds rising, no vertical sides", {{"a1", 0, 0, "N"}, at("a2", -30), at("a3", -150)},
       {{"b1", "a1", "a2"}, {"b2", "a1", "a3"}}, false, LabelSide::Right},
      {"a later side must win by more than 0.05", {{"a1", 0, 0, "N"}, at("a2", 90), at("a3", -88)},
       {{"b1", "a1", "a2"}, {"b2", "a1", "a3"}}, false, LabelSide::Right},
  };
  for (const Row& r : rows) {
    auto doc = makeDoc(r.atoms, r.bonds);
    EXPECT_EQ(labelSide(*doc, *doc->atoms.find("a1"), r.vertical), r.side) << r.name;
  }
}

// An unknown id gives the same empty list as a carbon without text, so a caller cannot tell the
// two apart.
TEST(AtomLabelBoxes, EmptyForHiddenCarbonsAndMissingAtoms) {
  auto doc = makeDoc({{"a1", 0, 0}, {"a2", 40, 0, "O"}}, {{"b1", "a1", "a2"}});
  FallbackTextMeasure m;
  EXPECT_TRUE(atomLabelBoxes(*doc, "a1", m).empty());
  EXPECT_TRUE(atomLabelBoxes(*doc, "zz", m).empty());
  auto boxes = atomLabelBoxes(*doc, "a2", m);
  ASSERT_EQ(boxes.size(), 1u);
  // O H with the O centred on (40, 0).
  double margin = bondMetrics(doc->style).margin;
  // The box starts at 40 - 5.1 - 2.89 = 32.01; the H widens it to the right only.
  EXPECT_TRUE(rectNear(boxes[0], Rect{40 - kChar / 2 - margin, 0.36 * 17 - 0.72 * 17 - margin,
                                      2 * kChar + 2 * margin, 0.72 * 17 + 2 * margin}));
}

TEST(AtomLabelBoxes, FunctionForArrowRoutingMeasuresWithTheGivenMeasure) {
  auto doc = makeDoc({{"a1", 0, 0, "N"}});
  // The callback answers 100 for any text, and the expected 17 and 11.56 are that value times size
  // / 100. The fallback would give 10.2 and 6.936, so the test notices if the given measure is not
  // used.
  CachedTextMeasure wide([](std::string_view, bool, bool) { return 100.0; });
  model::LabelBoxes boxes = labelBoxesFunction(wide);
  auto got = boxes(*doc, "a1");
  ASSERT_EQ(got.size(), 1u);
  // N, H, 3: two plain runs of 17 and a subscript of 11.56.
  EXPECT_NEAR(got[0].w, 17 + 17 + 11.56 + 2 * bondMetrics(doc->style).margin, 1e-9);
  EXPECT_TRUE(boxes(*doc, "missing").empty());
}

}  // namespace
}  // namespace quorix::scene
