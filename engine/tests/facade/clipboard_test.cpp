// Copy, paste and duplicate through the editor, as the page's clipboard
// commands use them.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "base/text.h"
#include "documents/document_file.h"
#include "editor/editor_fixtures.h"
#include "figures/embedded_document.h"
#include "interchange/molfile_fixtures.h"

namespace quorix::facade {
namespace {

using editor::selectionBounds;
using editor::selectionOfAll;
using editor::Tool;

using namespace editor::testing;
using interchange::testing::kAromaticBenzeneMolfile;
using interchange::testing::kEthanolMolfile;
using interchange::testing::kStackedV3000Molfile;

// Sets the selection alone, so the document and its undo history stay as the test prepared them.
void selectAll(Harness& h) {
  h.store().setSelection(std::make_shared<const model::Selection>(selectionOfAll(h.doc())));
}

// Null unless the document holds exactly one object, so callers check the result before reading
// it. The pointer leads into `doc` and must not outlive it.
const model::TextObject* onlyText(const model::Document& doc) {
  if (doc.objects.size() != 1) return nullptr;
  return (*doc.objects.begin())->as<model::TextObject>();
}

TEST(Copy, PayloadIsTheMolfileAndTheFragmentAndPastesBackWhole) {
  // The fixture has three atoms and one bond, which is where the totals of 6 and 2 after the paste
  // come from.
  Harness h(Tool::Bond, pairAndOne());
  EXPECT_EQ(h.editor.copySelection().fragment, "");  // nothing selected
  selectAll(h);
  ClipboardPayload payload = h.editor.copySelection();
  EXPECT_NE(payload.text.find("V2000"), std::string::npos);
  EXPECT_FALSE(payload.fragment.empty());

  PasteOutcome outcome = h.editor.pasteText(payload.text, payload.fragment);
  EXPECT_EQ(outcome.kind, "done");
  EXPECT_EQ(h.doc().atoms.size(), 6u);
  EXPECT_EQ(h.doc().bonds.size(), 2u);
  // Only the pasted atoms are selected, not the three they were copied from, so the user can move
  // the copy straight away.
  EXPECT_EQ(h.selection().atoms.size(), 3u);
  EXPECT_EQ(h.state().tool, Tool::Select);
}

TEST(Paste, AFragmentFromTheClipboardIsCheckedAsAnOpenedDocumentIs) {
  Harness h(Tool::Bond, pairAndOne());
  // A bond to an atom that is not there, an atom without coordinates and an
  // unknown element: what an opened document would drop or mend.
  const std::string fragment =
      R"({"atoms":{"a1":{"id":"a1","el":"C","x":0,"y":0},"a2":{"id":"a2","el":"Qq","x":40,"y":0},)"
      R"("a3":{"id":"a3","x":"far"}},"bonds":{"b1":{"id":"b1","a":"a1","b":"a9"},)"
      R"("b2":{"id":"b2","a":"a1","b":"a2","order":7}}})";
  std::optional<base::Json> value = base::parseJson(fragment);
  ASSERT_TRUE(value);
  // The expected counts come from the function that normalises documents, not from fixed numbers,
  // so the test keeps holding if the rules for dropping and mending change for both.
  const model::DocumentPtr normalised = documents::normalizeDocument(*value);
  const std::size_t atomsBefore = h.doc().atoms.size();
  const std::size_t bondsBefore = h.doc().bonds.size();
  // No plain text is passed: a fragment is enough by itself.
  EXPECT_EQ(h.editor.pasteText("", fragment).kind, "done");
  EXPECT_EQ(h.doc().atoms.size(), atomsBefore + normalised->atoms.size());
  EXPECT_EQ(h.doc().bonds.size(), bondsBefore + normalised->bonds.size());
  // Covers the bond given with order 7.
  for (const auto& bond : h.doc().bonds) EXPECT_LE(bond->order, 3);
  for (const auto& atom : h.doc().atoms) {
    EXPECT_TRUE(std::isfinite(atom->x));
    EXPECT_TRUE(std::isfinite(atom->y));
  }
}

TEST(Paste, TextsByTheFirstRuleThatApplies) {
  struct Case {
    const char* name;
    std::string text;
    // With "done" the editor has made the change itself. With "smiles" or "molfile" it hands the
    // text back to the page and adds nothing, hence the zero counts in those cases.
    const char* kind;
    std::size_t atoms;    // atoms added
    std::size_t objects;  // objects added
  };
  // The document travels inside the SVG markup, and pasting the figure brings back its three atoms
  // and not the markup as a text.
  const std::string svg = figures::embedInSvg(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>",
      documents::serializeDocument(*pairAndOne()));
  const Case cases[] = {
      {"spaces only", "  \n ", "none", 0, 0},
      {"an SVG figure of this program", svg, "done", 3, 0},
      {"a Molfile", kEthanolMolfile, "done", 3, 0},
      {"an aromatic Molfile, for the library", kAromaticBenzeneMolfile, "molfile", 0, 0},
      {"a V3000 Molfile, for the library", kStackedV3000Molfile, "molfile", 0, 0},
      {"a SMILES word", " c1ccccc1 ", "smiles", 0, 0},
      // Malformed SMILES words become the text they are; the library would
      // read each as another molecule.
      {"a SMILES cut short", "CC(=O)Oc1ccccc1C(=O", "done", 0, 1},
      {"a SMILES with a ring bond left open", "C1CC(C1", "done", 0, 1},
      {"a SMILES with two bond symbols in a row", "C==C", "done", 0, 1},
      {"a well-formed neighbour", "C1CC(C)C1", "smiles", 0, 0},
      {"prose", "two words", "done", 0, 1},
  };
  for (const Case& c : cases) {
    // A new editor for each case, so the totals are exactly what that one paste added.
    Harness h(Tool::Bond);
    PasteOutcome outcome = h.editor.pasteText(c.text, "");
    EXPECT_EQ(outcome.kind, c.kind) << c.name;
    EXPECT_EQ(h.doc().atoms.size(), c.atoms) << c.name;
    EXPECT_EQ(h.doc().objects.size(), c.objects) << c.name;
  }
  Harness h(Tool::Bond);
  // The spaces around the word are removed before it is handed on.
  EXPECT_EQ(h.editor.pasteText(" c1ccccc1 ", "").text, "c1ccccc1");
}

// What opening reads through the library is pasted through it too; when the
// library fails, a V2000 file is pasted as the editor's own reader reads it.
TEST(Paste, MolfilesTheLibraryReadsGoToThePageWithTheirFallback) {
  Harness h(Tool::Bond);
  PasteOutcome aromatic = h.editor.pasteText(kAromaticBenzeneMolfile, "");
  EXPECT_EQ(aromatic.text, kAromaticBenzeneMolfile);
  // Tells the page whether `pasteMolfile` can take over should the library fail: yes for this
  // V2000 text, no for V3000.
  EXPECT_TRUE(aromatic.ownFallback);
  EXPECT_FALSE(h.editor.pasteText(kStackedV3000Molfile, "").ownFallback);
  EXPECT_TRUE(h.doc().atoms.empty());

  // Answers with an error message, or an empty string when the paste worked.
  EXPECT_EQ(h.editor.pasteMolfile(kAromaticBenzeneMolfile), "");
  EXPECT_EQ(h.doc().atoms.size(), 6u);
  // The editor's own reader brings the aromatic bonds in as single bonds, so the fallback keeps
  // the skeleton but not the bond orders.
  for (const auto& bond : h.doc().bonds) EXPECT_EQ(bond->order, 1);
  EXPECT_EQ(h.selection().atoms.size(), 6u);
  EXPECT_EQ(h.editor.pasteMolfile(kStackedV3000Molfile), "V3000 molfiles need conversion first.");
  // The refused V3000 text added nothing: these are still the six atoms from the first paste.
  EXPECT_EQ(h.doc().atoms.size(), 6u);
}

TEST(Paste, TheLastCopiedTextPastesItsFragmentWithLabelsAndTexts) {
  Harness h(Tool::Bond, model::editDocument(pairAndOne(), [](model::DocumentDraft& d) {
              d.putObject(textObject("o1", 0, 80, "Note"));
            }));
  // Selects the text object alone, so the copied text is its words and not a Molfile.
  h.store().setSelection(std::make_shared<const model::Selection>(model::Selection{{}, {}, {"o1"}}));
  ClipboardPayload payload = h.editor.copySelection();
  EXPECT_EQ(payload.text, "Note");
  // No fragment comes with the text. It equals the text last copied, which is how the editor can
  // tell that its own copy is meant.
  EXPECT_EQ(h.editor.pasteText("Note", "").kind, "done");
  ASSERT_EQ(h.doc().objects.size(), 2u);
  EXPECT_EQ(h.selection().objects.size(), 1u);
}

TEST(Paste, ProseBecomesOneTextBoxCutAt5000Utf16UnitsWithoutSplittingAPair) {
  struct Case {
    const char* name;
    std::string text;
    std::string box;
  };
  const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, two UTF-16 units
  // The limit counts UTF-16 units, not bytes or characters. 4,999 letters and the pair make 5,001,
  // so the whole pair goes; 4,998 and the pair make exactly 5,000, so it stays and "yy" is cut. A
  // "\r\n" becomes one line break, not two.
  const Case cases[] = {
      {"line breaks", "one\r\ntwo\rthree\nfour", "one\ntwo\nthree\nfour"},
      {"6,000 letters", std::string(6000, 'x'), std::string(5000, 'x')},
      {"a pair across the limit", std::string(4999, 'x') + clef + "yy", std::string(4999, 'x')},
      {"a pair just inside", std::string(4998, 'x') + clef + "yy", std::string(4998, 'x') + clef},
  };
  for (const Case& c : cases) {
    Harness h(Tool::Bond);
    h.editor.pasteText(c.text, "");
    const model::TextObject* text = onlyText(h.doc());
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_EQ(text->text, c.box) << c.name;
    EXPECT_EQ(h.state().tool, Tool::Select) << c.name;
    EXPECT_LE(base::utf16Length(text->text), 5000u) << c.name;
  }
}

TEST(Paste, ADocumentTextThatIsNotADocumentOrEmptyIsRefused) {
  Harness h(Tool::Bond);
  EXPECT_FALSE(h.editor.pasteDocumentText("not a document"));
  // Well formed but without content, and refused all the same.
  EXPECT_FALSE(h.editor.pasteDocumentText(documents::serializeDocument(*model::newDocument())));
  EXPECT_TRUE(h.editor.pasteDocumentText(documents::serializeDocument(*pairAndOne())));
  // Just the three atoms of the accepted text, so the two refused ones left nothing behind.
  EXPECT_EQ(h.doc().atoms.size(), 3u);
}

TEST(Duplicate, CopyGoesTheSelectionWidthPlus1Point2BondLengthsToTheRight) {
  Harness h(Tool::Bond, documentOf({atomAt("a1", 0, 0), atomAt("a2", 100, 0)}, {bondOf("b1", "a1", "a2")}));
  selectAll(h);
  // Measured before duplicating, because afterwards the selection is the copy.
  std::optional<model::Rect> bounds = selectionBounds(h.doc(), *h.editor.currentScene(), h.selection());
  ASSERT_TRUE(bounds);
  h.editor.duplicateSelection();
  ASSERT_EQ(h.doc().atoms.size(), 4u);
  ASSERT_EQ(h.selection().atoms.size(), 2u);
  // The width is that of the drawn selection, which is why it is taken from the scene's bounds and
  // not assumed to be the 100 between the atoms.
  const double offset = bounds->w + 1.2 * h.doc().style.bondLength;
  // The selection now names the copies, and its first atom is the copy of a1. That atom was at x =
  // 0, so its new x is the offset itself.
  const model::Atom* copy = h.doc().atoms.find(h.selection().atoms[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->x, 0 + offset, 1e-9);
  // Duplicating keeps the tool in use, whereas a paste switches to Select.
  EXPECT_EQ(h.state().tool, Tool::Bond);
}

}  // namespace
}  // namespace quorix::facade
