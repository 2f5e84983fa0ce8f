/*
 * Follows an inline edit of a text box or an atom label from opening, through the live buffer, to
 * the close that applies or drops it. A Harness plays pointer steps into a real Editor, and the
 * tests then read the document, the undo stack and the tool. A new text box stays inside an open
 * gesture until it closes, while an existing text or label is edited with no gesture open. The
 * later tests cover length limits, the drawing as saved while an edit is open, and the place and
 * size of the editor on screen.
 */
#include "editor/inline_editing.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/text.h"
#include "documents/document_file.h"
#include "editor/editor_fixtures.h"

namespace quorix::editor {
namespace {

using namespace testing;
using model::Point;

// a1 (0, 0) - a2 (40, 0), and the text "Note" at (100, 100).
model::DocumentPtr pairAndNote() {
  return documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0)}, {bondOf("b1", "a1", "a2")},
                    {textObject("o1", 100, 100, "Note")});
}

// Gives null both for a missing id and for an object that is not a text, so callers check the
// result or the object count before they read through it.
const model::TextObject* textOf(const model::Document& doc, const std::string& id) {
  const model::DocObject* object = doc.objects.find(id);
  return object ? object->as<model::TextObject>() : nullptr;
}

Selection objects(std::vector<std::string> ids) {
  return Selection{{}, {}, std::move(ids)};
}

TEST(TextTool, ANewTextBox) {
  // Each row closes the same freshly opened box in its own way. A box that ends up with text costs
  // one undo entry and hands over to the select tool; one that ends up blank or cancelled leaves
  // no object, no entry and the text tool still active.
  struct Case {
    const char* name;
    std::function<void(Editor&)> close;  // what closes the editor
    std::size_t objects;
    std::size_t past;
    std::string text;  // of the kept box
    Tool tool;         // afterwards
  } cases[] = {
      {"committed empty: no object and no undo entry", [](Editor& e) { e.commitEditing(); }, 0, 0,
       "", Tool::Text},
      {"committed blank: the same", [](Editor& e) { e.commitEditingText(" \n\t "); }, 0, 0, "",
       Tool::Text},
      {"cancelled after typing: the same",
       [](Editor& e) {
         e.setEditBuffer("Typed");
         e.cancelEditing();
       },
       0, 0, "", Tool::Text},
      {"Enter after typing: one undo entry, the select tool",
       [](Editor& e) {
         e.setEditBuffer("Hello");
         e.commitEditing();
       },
       1, 1, "Hello", Tool::Select},
      {"trailing white space goes, leading space and inner line breaks stay",
       [](Editor& e) { e.commitEditingText("  a\nb \n"); }, 1, 1, "  a\nb", Tool::Select},
      {"a press on the canvas commits the live text and starts nothing",
       [](Editor& e) {
         e.setEditBuffer("Press");
         // The press is consumed by closing the editor: it returns false and, with one object
         // expected afterwards, opens no second box at (300, 300).
         EXPECT_FALSE(e.pointerDown({300, 300, 0, false, false, false, 5000}));
         e.pointerUp({300, 300, 0, false, false, false, 5000});
       },
       1, 1, "Press", Tool::Select},
      {"the store's one way to finish an edit commits the live text",
       [](Editor& e) {
         e.setEditBuffer("Stored");
         // Goes through the store instead of the editor, and the typed buffer must still reach the
         // document.
         e.store().finishEditing();
       },
       1, 1, "Stored", Tool::Select},
      {"finishing commits the live text",
       [](Editor& e) {
         e.setEditBuffer("Finished");
         e.finishEditing();
       },
       1, 1, "Finished", Tool::Select},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Text);
    h.run({down(100, 100)});
    ASSERT_TRUE(h.state().editing);
    EXPECT_EQ(*h.state().editing, (EditingState{EditingState::Kind::Text, "o1", "", true}));
    ASSERT_TRUE(h.state().gesture) << "the box lives inside an open gesture";
    const model::TextObject* box = textOf(h.doc(), "o1");
    ASSERT_TRUE(box);
    // The box is placed above the press by 0.62 of the text size: 100 - 0.62 * 17 = 89.46.
    EXPECT_EQ((Point{box->x, box->y}), (Point{100, 100 - 0.62 * 17}));
    EXPECT_EQ(box->size, 17);
    h.run({up(100, 100)});
    EXPECT_TRUE(h.state().gesture) << "the release does nothing";

    c.close(h.editor);
    EXPECT_FALSE(h.state().editing);
    EXPECT_FALSE(h.state().gesture);
    EXPECT_EQ(h.doc().objects.size(), c.objects);
    EXPECT_EQ(h.state().past.size(), c.past);
    EXPECT_EQ(h.state().tool, c.tool);
    // Rows that keep no box stop here, since textOf would give null and there is no entry to undo.
    if (c.objects) {
      EXPECT_EQ(textOf(h.doc(), "o1")->text, c.text);
      EXPECT_EQ(h.selection(), objects({"o1"}));
      // Creating the box and typing into it share one entry, so a single undo empties both the
      // document and the undo stack.
      h.editor.undo();
      EXPECT_TRUE(h.doc().objects.empty()) << "one undo removes the box again";
      EXPECT_TRUE(h.state().past.empty());
    }
  }
}

// Editing a text that was already there differs from a new box in three ways: no gesture is open,
// emptying it is a real change that deletes the object with one undo entry, and the text tool
// stays active. "Note  " is compared after its trailing space is dropped, so it counts as
// unchanged.
TEST(TextTool, AnExistingTextBox) {
  struct Case {
    const char* name;
    std::function<void(Editor&)> close;
    std::size_t objects;
    std::size_t past;
    std::string text;
  } cases[] = {
      {"emptied: deleted in one undo entry", [](Editor& e) { e.commitEditingText(""); }, 0, 1, ""},
      {"changed: one undo entry", [](Editor& e) { e.commitEditingText("Note 2"); }, 1, 1, "Note 2"},
      {"unchanged: nothing", [](Editor& e) { e.commitEditingText("Note  "); }, 1, 0, "Note"},
      {"cancelled: nothing",
       [](Editor& e) {
         e.setEditBuffer("");
         e.cancelEditing();
       },
       1, 0, "Note"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Text, pairAndNote());
    // Held in a variable because r points into this scene. The text's box depends on how the text
    // is measured, so the click is aimed at the middle of the drawn bounds, not at a fixed point.
    auto scene = h.editor.currentScene();
    const model::Rect* r = scene->objectBounds.find("o1");
    ASSERT_TRUE(r);
    h.run(click(r->x + r->w / 2, r->y + r->h / 2));
    ASSERT_TRUE(h.state().editing);
    EXPECT_EQ(*h.state().editing, (EditingState{EditingState::Kind::Text, "o1", "", false}));
    EXPECT_FALSE(h.state().gesture);
    c.close(h.editor);
    EXPECT_FALSE(h.state().editing);
    EXPECT_EQ(h.doc().objects.size(), c.objects);
    EXPECT_EQ(h.state().past.size(), c.past);
    if (c.objects) EXPECT_EQ(textOf(h.doc(), "o1")->text, c.text);
    EXPECT_EQ(h.state().tool, Tool::Text) << "only a new box hands over to the select tool";
  }
}

// The typed text is trimmed before it is compared with the label shown, which for a plain atom is
// its element. OH is understood as oxygen and changes the element, leaving the label unset; OMe is
// no element with hydrogens, so it is stored as a label and the element stays C.
TEST(AtomLabelEditor, CommitsOnlyAChangedLabel) {
  struct Case {
    const char* name;
    std::string typed;
    std::size_t past;
    std::string el;
    std::optional<std::string> label;
  } cases[] = {
      {"the same text changes nothing", "C", 0, "C", std::nullopt},
      {"the same text with spaces changes nothing", " C ", 0, "C", std::nullopt},
      {"blank changes nothing", "   ", 0, "C", std::nullopt},
      {"OH gives oxygen", "OH", 1, "O", std::nullopt},
      {"OMe gives a label", "OMe", 1, "C", "OMe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Text, pairAndNote());
    h.run(click(1, 1));  // the text tool on an atom opens its label editor
    ASSERT_TRUE(h.state().editing);
    EXPECT_EQ(*h.state().editing, (EditingState{EditingState::Kind::Atom, "a1", "C", false}));
    model::DocumentPtr before = h.state().doc;
    h.editor.commitEditingText(c.typed);
    EXPECT_FALSE(h.state().editing);
    EXPECT_EQ(h.state().past.size(), c.past);
    // Compares pointers, not contents: an edit that changes nothing must leave the very same
    // document in place.
    if (!c.past) EXPECT_EQ(h.state().doc, before);
    EXPECT_EQ(atomOf(h.doc(), "a1").el, c.el);
    EXPECT_EQ(atomOf(h.doc(), "a1").label, c.label);
  }
}

// The document keeps labels of 40 UTF-16 units and texts of 5,000: the
// editors keep what a saved drawing keeps, never half a pair, and say so.
TEST(InlineEditors, TextsLongerThanADocumentKeepsAreCut) {
  // Four bytes in UTF-8 and two units in UTF-16, so neither bytes nor characters would give the
  // counts below.
  std::string face = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  struct Case {
    const char* name;
    bool label;  // else the text box
    std::string typed;
    std::size_t units;
    std::string notice;
  } cases[] = {
      {"a label of 40 stays", true, std::string(40, 'R'), 40, ""},
      {"a longer label is cut", true, std::string(45, 'R'), 40,
       "A label holds at most 40 characters, so the rest was cut."},
      {"a pair at the label's limit goes whole", true, std::string(39, 'R') + face, 39,
       "A label holds at most 40 characters, so the rest was cut."},
      {"a text of 5,000 stays", false, std::string(5000, 'x'), 5000, ""},
      {"a longer text is cut", false, std::string(4999, 'x') + face + "yy", 4999,
       "A text box holds at most 5,000 characters, so the rest was cut."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Select, pairAndNote());
    if (c.label)
      h.editor.editAtomLabel("a1");
    else
      h.editor.editTextObject("o1");
    h.editor.commitEditingText(c.typed);
    // The label can be read directly because a run of R is kept as a label and not taken for an
    // element.
    std::string kept = c.label ? *atomOf(h.doc(), "a1").label : textOf(h.doc(), "o1")->text;
    EXPECT_EQ(base::utf16Length(kept), c.units);
    EXPECT_EQ(h.editor.toast().text, c.notice);
    // What was kept is what a saved drawing opens with.
    model::DocumentPtr reopened = documents::parseDocumentFile(h.editor.documentText()).document;
    ASSERT_TRUE(reopened);
    std::string read = c.label ? *reopened->atoms.find("a1")->label
                               : reopened->objects.find("o1")->as<model::TextObject>()->text;
    // Fails if the file reader applied a tighter limit than the editor, as text would then be lost
    // on reopening.
    EXPECT_EQ(read, kept);
  }
}

TEST(AtomLabelEditor, OpensOnADoubleClickWithTheLabelAndUndoesTheFirstClick) {
  model::Atom labelled = atomAt("a2", 40, 0);
  labelled.label = "OMe";
  Harness h(Tool::Select, documentOf({atomAt("a1", 0, 0), labelled}, {bondOf("b1", "a1", "a2")}));
  // The first press starts to drag a2 and the move shifts it; the quick second press has to take
  // that back before it opens the editor. The editor starts with the label OMe, not with the
  // element beneath it.
  h.run({down(41, 1), move(45, 5), down(41, 1), up(41, 1)}, /*quick=*/true);
  ASSERT_TRUE(h.state().editing);
  EXPECT_EQ(*h.state().editing, (EditingState{EditingState::Kind::Atom, "a2", "OMe", false}));
  EXPECT_EQ(atomOf(h.doc(), "a2").x, 40) << "the move the first press began was undone";
  EXPECT_TRUE(h.state().past.empty());
  EXPECT_FALSE(h.state().hover);
  EXPECT_FALSE(h.state().ghost);

  // The editor for a2 is still open at this point, and a request for an unknown atom neither
  // closes nor replaces it.
  h.editor.editAtomLabel("a9");
  EXPECT_EQ(h.state().editing->id, "a2") << "a missing atom opens nothing";
}

// The drawing as saved, exported, copied, closed or autosaved: an open edit
// is part of it.
TEST(SettledDocument, AnOpenEditIsNeverLost) {
  struct Case {
    const char* name;
    Tool tool;
    // An empty list means that no pointer steps are played and the editor is opened on o1 by a
    // direct call.
    std::vector<Step> open;  // opens the editor
    std::string typed;
    bool changes;  // the settled drawing differs from the one before the edit began
    std::function<void(const model::Document&)> check;
  } cases[] = {
      {"a new text box typed into",
       Tool::Text,
       {down(200, 200), up(200, 200)},
       "Typed",
       true,
       [](const model::Document& d) {
         // An ASSERT in a lambda leaves just the lambda, which is enough here to keep the next
         // line from reading a box that does not exist.
         ASSERT_EQ(d.objects.size(), 2u);
         EXPECT_EQ(textOf(d, "o2")->text, "Typed");
       }},
      {"a blank new text box is left out",
       Tool::Text,
       {down(200, 200), up(200, 200)},
       "  ",
       false,
       [](const model::Document& d) { EXPECT_EQ(d.objects.size(), 1u); }},
      {"an existing text box emptied",
       Tool::Text,
       {},
       "",
       true,
       [](const model::Document& d) { EXPECT_TRUE(d.objects.empty()); }},
      {"an atom label",
       Tool::Text,
       {down(1, 1), up(1, 1)},
       "NH2",
       true,
       [](const model::Document& d) { EXPECT_EQ(atomOf(d, "a1").el, "N"); }},
      {"an unchanged atom label",
       Tool::Text,
       {down(1, 1), up(1, 1)},
       "C",
       false,
       [](const model::Document&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(c.tool, pairAndNote());
    // Taken before the editor opens, because a new text box is already in the document while it is
    // being typed into.
    std::string before = h.editor.documentText();
    if (c.open.empty())
      h.editor.editTextObject("o1");
    else
      h.run(c.open);
    ASSERT_TRUE(h.state().editing);
    h.editor.setEditBuffer(c.typed);

    // The order of the two reads matters. The text as shown is read first, while the edit is open,
    // and must leave revisions and editor alone; settling then applies the edit and closes the
    // editor. Both have to give the same file, so an autosave sees what a real save would write.
    auto revisions = h.store().revisions();
    std::string shown = h.editor.documentTextAsShown();
    EXPECT_EQ(h.store().revisions(), revisions) << "reading it as shown changes nothing";
    ASSERT_TRUE(h.state().editing) << "and leaves the editor open";

    std::string settled = h.editor.settledDocumentText();
    EXPECT_FALSE(h.state().editing);
    EXPECT_EQ(settled, shown);
    EXPECT_EQ(settled, h.editor.documentText());
    // Compares with the text from before the edit, so a blank new box and an unchanged label must
    // leave the file exactly as it was.
    EXPECT_EQ(settled != before, c.changes);
    documents::DocumentFileRead read = documents::parseDocumentFile(settled);
    ASSERT_TRUE(read.ok()) << read.error;
    c.check(*read.document);
  }
}

// Callers may settle at any time: with nothing to apply, the three ways of reading the document
// agree and the store's revisions do not move.
TEST(SettledDocument, FinishingWithNoEditorOpenChangesNothing) {
  Harness h(Tool::Select, pairAndNote());
  auto revisions = h.store().revisions();
  h.editor.finishEditing();
  EXPECT_EQ(h.editor.settledDocumentText(), h.editor.documentText());
  EXPECT_EQ(h.editor.documentTextAsShown(), h.editor.documentText());
  EXPECT_EQ(h.store().revisions(), revisions);
}

TEST(SettledDocument, ATextBoxLeftOpenSurvivesASwitchThroughTheDock) {
  // The dock applies the open edit before it switches tool.
  Harness h(Tool::Text, pairAndNote());
  h.run(click(200, 200));
  h.editor.setEditBuffer("Kept");
  // Commits the buffer before the tool changes. The second half repeats the same steps without
  // this call and loses the box, which shows that setTool itself does not apply an open edit.
  h.editor.finishEditing();
  h.editor.setTool("bond");
  ASSERT_EQ(h.doc().objects.size(), 2u);
  EXPECT_EQ(textOf(h.doc(), "o2")->text, "Kept");

  // Without it, the switch closes the editor unapplied and the box goes.
  Harness k(Tool::Text, pairAndNote());
  k.run(click(200, 200));
  k.editor.setEditBuffer("Lost");
  k.editor.setTool("bond");
  // What is left is the Note of the starting document; the dropped box leaves no undo entry
  // either.
  EXPECT_EQ(k.doc().objects.size(), 1u);
  EXPECT_TRUE(k.state().past.empty());
}

// Positions are the document point times the zoom plus the view's offset: the atom at (10, 20)
// under {5, 7, 1.5} gives 10 * 1.5 + 5 = 20 and 20 * 1.5 + 7 = 37.
TEST(InlineEditorRecord, WhereAndHowTheEditorIsDrawn) {
  model::DocumentPtr doc = [] {
    model::TextObject t;
    t.x = 100;
    t.y = 50;
    t.text = "Bold";
    t.size = 20;
    t.bold = true;
    return documentOf({atomAt("a1", 10, 20)}, {}, {model::DocObject{"o1", t}});
  }();
  struct Case {
    const char* name;
    std::function<void(Editor&)> open;
    View view;
    InlineEditorRecord want;
  } cases[] = {
      {"none open", [](Editor&) {}, {0, 0, 1}, {}},
      {"an atom",
       [](Editor& e) { e.editAtomLabel("a1"); },
       {5, 7, 1.5},
       {"atom", "a1", "C", 20, 37, 25.5, false, false, 1.28}},
      {"an atom's font at most 34",
       [](Editor& e) { e.editAtomLabel("a1"); },
       {0, 0, 3},
       {"atom", "a1", "C", 30, 60, 34, false, false, 1.28}},
      {"an atom's font at least 13",
       [](Editor& e) { e.editAtomLabel("a1"); },
       {0, 0, 0.5},
       {"atom", "a1", "C", 5, 10, 13, false, false, 1.28}},
      {"a text",
       [](Editor& e) { e.editTextObject("o1"); },
       {5, 7, 2},
       {"text", "o1", "Bold", 205, 107, 40, true, false, 1.28}},
      {"a missing text", [](Editor& e) { e.editTextObject("o9"); }, {0, 0, 1}, {}},
      {"an atom that is not a text", [](Editor& e) { e.editTextObject("a1"); }, {0, 0, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Select, doc);
    // Sets the view straight in the store, so the record is checked against exact numbers without
    // any zoom or pan steps.
    h.store().setState([&](AppState& s) { s.view = c.view; });
    c.open(h.editor);
    InlineEditorRecord got = h.editor.inlineEditor();
    EXPECT_EQ(got.kind, c.want.kind);
    EXPECT_EQ(got.id, c.want.id);
    EXPECT_EQ(got.initial, c.want.initial);
    EXPECT_DOUBLE_EQ(got.x, c.want.x);
    EXPECT_DOUBLE_EQ(got.y, c.want.y);
    EXPECT_DOUBLE_EQ(got.fontSize, c.want.fontSize);
    EXPECT_EQ(got.bold, c.want.bold);
    EXPECT_EQ(got.italic, c.want.italic);
    EXPECT_DOUBLE_EQ(got.lineHeight, c.want.lineHeight);
  }
}

TEST(InlineTextSize, WidestLineAndLineCount) {
  // The fallback measure: 0.6 of the size per character. At zoom 1 a
  // 17-unit text measures 10.2 per character; the box is at least 85 wide.
  struct Case {
    const char* value;
    double w, h;
  } cases[] = {
      {"", 85, 17 * 1.28 + 2},
      {"Hello", 85, 17 * 1.28 + 2},
      {"Hello, world!", 13 * 10.2 + 1.2 * 17, 17 * 1.28 + 2},
      {"a\n\nbb", 85, 3 * 17 * 1.28 + 2},
      {"short\nthe longest line\n", 16 * 10.2 + 1.2 * 17, 3 * 17 * 1.28 + 2},
  };
  Harness h(Tool::Text, pairAndNote());
  EXPECT_EQ(h.editor.inlineTextSize("Hello").w, 0) << "no editor open";
  h.editor.editAtomLabel("a1");
  EXPECT_EQ(h.editor.inlineTextSize("Hello").h, 0) << "the atom editor is one line";
  // Replaces the label editor that is still open, so the sizes from here on belong to the text
  // box.
  h.editor.editTextObject("o1");
  for (const auto& c : cases) {
    TextBoxSize got = h.editor.inlineTextSize(c.value);
    EXPECT_NEAR(got.w, c.w, 1e-9) << c.value;
    EXPECT_NEAR(got.h, c.h, 1e-9) << c.value;
  }
  // The zoom changes while the editor is open, and the size has to follow it: twice 153 is 306.
  h.store().setState([](AppState& s) { s.view.zoom = 2; });
  TextBoxSize zoomed = h.editor.inlineTextSize("Hello, world!");
  EXPECT_NEAR(zoomed.w, 2 * (13 * 10.2 + 1.2 * 17), 1e-9) << "sized on screen";
}

}  // namespace
}  // namespace quorix::editor
