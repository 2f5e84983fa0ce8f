/*
 * Checks the functions behind the label and ring tools directly, without a store or pointer
 * events. Each takes a document value and answers with a new document, a target or a text. A
 * labelling that changes nothing returns the pointer it was given, which lets a caller see that
 * there is no edit to record.
 */
#include "editor/tools.h"

#include <gtest/gtest.h>

#include "editor/editor_fixtures.h"
#include "editor/scene_cache.h"

namespace quorix::editor {
namespace {

using namespace testing;

TEST(ApplyAtomLabel, TypedTextBecomesAnElementOrALabel) {
  struct Case {
    // Text that reads as an element sets `el` and leaves no label. Other text is kept as a label
    // as typed, and the element is then carbon.
    const char* text;
    std::string el;                    // expected element
    std::optional<std::string> label;  // expected label
  } cases[] = {
      {"Ph", "C", "Ph"},
      {"OMe", "C", "OMe"},
      {"Ac", "C", "Ac"},
      {"Ar", "C", "Ar"},
      {"ar", "C", "ar"},  // aryl in any letter case, never argon
      {"Pr", "C", "Pr"},
      {"cl", "Cl", std::nullopt},
      {" Br ", "Br", std::nullopt},
      {"n", "N", std::nullopt},
      {"co", "Co", std::nullopt},  // all lower case: read in any letter case
      {"Co", "Co", std::nullopt},
      {"OH", "O", std::nullopt},  // the hydrogen stays implicit
      {"NH2", "N", std::nullopt},
      // Capitals mean groups, not holmium, cobalt, copernicium or nobelium.
      {"HO", "C", "HO"},
      {"CO", "C", "CO"},
      {"CN", "C", "CN"},
      {"NO", "C", "NO"},
      {"H2N", "C", "H2N"},
      {"CL", "C", "CL"},
  };
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")});
  for (const auto& c : cases) {
    // Each case starts from the same `doc`, as the labelled drawing is a separate value.
    auto out = applyAtomLabel(doc, {"a1"}, c.text);
    const model::Atom& a = atomOf(*out, "a1");
    EXPECT_EQ(a.el, c.el) << c.text;
    EXPECT_EQ(a.label, c.label) << c.text;
  }
  EXPECT_EQ(applyAtomLabel(doc, {"a1"}, "  "), doc) << "blank text changes nothing";
  EXPECT_EQ(applyAtomLabel(doc, {"a1"}, "C"), doc) << "the same element is no change";
}

TEST(RingToolTarget, AtomBondOrPoint) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")});
  auto scene = SceneCache().sceneFor(doc, true);
  // About 2.2 from a1 but just 1 from the bond line, so this also shows that an atom goes before a
  // bond.
  auto atom = ringToolTarget(*doc, *scene, {2, 1}, 1);
  EXPECT_EQ(atom.kind, model::RingTargetKind::Atom);
  EXPECT_EQ(atom.id, "a1");
  // Halfway along the bond, 20 from either atom and 3 off the line, so the bond is what is left to
  // hit.
  auto bond = ringToolTarget(*doc, *scene, {20, 3}, 1);
  EXPECT_EQ(bond.kind, model::RingTargetKind::Bond);
  EXPECT_EQ(bond.id, "b1");
  EXPECT_EQ(bond.pointer, (model::Point{20, 3})) << "the pointer chooses the fused side";
  auto empty = ringToolTarget(*doc, *scene, {20, 60}, 1);
  EXPECT_EQ(empty.kind, model::RingTargetKind::Empty);
  EXPECT_EQ(empty.at, (model::Point{20, 60}));
}

TEST(AtomLabelText, LabelElseSymbol) {
  model::Atom labelled = atomAt("a2", 40, 0);
  labelled.label = "OMe";
  auto doc = documentOf({atomAt("a1", 0, 0, "N"), labelled}, {});
  EXPECT_EQ(atomLabelText(*doc, "a1"), "N");
  EXPECT_EQ(atomLabelText(*doc, "a2"), "OMe");
  // An identifier the document lacks gives an empty text and not an error.
  EXPECT_EQ(atomLabelText(*doc, "a9"), "");
}

}  // namespace
}  // namespace quorix::editor
