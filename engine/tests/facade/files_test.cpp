// New, open, save and the session record through the editor, as the page's
// document commands and autosave use them.
#include <gtest/gtest.h>

#include <string>

#include "documents/document_file.h"
#include "editor/editor_fixtures.h"
#include "interchange/molfile_fixtures.h"

namespace quorix::facade {
namespace {

using editor::Tool;

using interchange::testing::kEthanolMolfile;

using namespace editor::testing;
using model::testing::moveAtom;

// A document file text as reading it gives it back (the fixtures' documents
// keep their counter at 1; a read raises it past their identifiers).
std::string asRead(const std::string& text) {
  // The result is used without a check, so `text` must be a readable document file. Apply it to
  // the expected side when the other side has been through a read.
  return documents::serializeDocument(*documents::parseDocumentFile(text).document);
}


// pairAndOne drawn at bond length 30.
model::DocumentPtr inOwnStyle() {
  // The style is copied out, changed and set back as a whole. The unusual length lets a test see
  // whether a style was carried over.
  return model::editDocument(pairAndOne(), [](model::DocumentDraft& d) {
    model::Style style = d.style();
    style.bondLength = 30;
    d.setStyle(style);
  });
}

// Saved as /w/Pair.quorix, then edited.
void saveAndEdit(Harness& h) {
  // Marking comes first, so the commit leaves the drawing dirty with a path, a name and an undo
  // entry: everything that a new or opened document has to reset.
  h.store().markSaved(h.state().doc, std::string("/w/Pair.quorix"), "Pair");
  h.store().commit(moveAtom(h.state().doc, "a3", 130, 0));
}

TEST(NewDocument, StartsEmptyInTheSameStyleAtZoomOneWithTheBondTool) {
  // Starts with Select so that ending on Bond is a real change.
  Harness h(Tool::Select, inOwnStyle());
  saveAndEdit(h);
  h.store().setViewport({1000, 700});
  h.editor.newDocument();
  const AppState& s = h.state();
  EXPECT_TRUE(model::isDocumentEmpty(*s.doc));
  // The style is the one thing taken over from the old drawing; path, name and history are not.
  EXPECT_EQ(s.doc->style.bondLength, 30);
  EXPECT_EQ(s.fileName, "Untitled");
  EXPECT_FALSE(s.filePath.has_value());
  EXPECT_FALSE(h.editor.isDirty());
  EXPECT_TRUE(s.past.empty());
  EXPECT_EQ(s.tool, Tool::Bond);
  // The origin in the middle of the area the panels leave free.
  Insets in = h.store().panelInsets();
  // At zoom 1 the view's x and y are where the document's origin appears. With insets of 268 left
  // and 284 right, for example, x would be 268 + (1000 - 552) / 2 = 492.
  EXPECT_EQ(s.view, (View{in.left + (1000 - in.left - in.right) / 2,
                          in.top + (700 - in.top - in.bottom) / 2, 1}));
}

TEST(OpenFile, ADocumentFileStaysAttachedAndAnImportOpensDetached) {
  const std::string documentFile = documents::serializeDocument(*pairAndOne());
  struct Case {
    const char* name;
    std::string fileName;
    std::string text;
    std::string path;
    // An import gets no path even when it was read from one, so the editor is not attached to the
    // Molfile. The name loses just its last extension: "ethanol.v2.sdf" becomes "ethanol.v2".
    std::string expectedPath;  // "" for none
    std::string expectedName;
    std::size_t atoms;
  } cases[] = {
      {"a document file", "Pair.quorix", documentFile, "/w/Pair.quorix", "/w/Pair.quorix", "Pair", 3},
      {"a Molfile", "ethanol.mol", kEthanolMolfile, "/w/ethanol.mol", "", "ethanol", 3},
      {"a Molfile from a browser", "ethanol.v2.sdf", kEthanolMolfile, "", "", "ethanol.v2", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Tool::Select, inOwnStyle());
  saveAndEdit(h);
    h.store().setViewport({1000, 700});
    // Answers with a message for the user, or an empty string when the file was opened.
    ASSERT_EQ(h.editor.openFile(c.fileName, c.text, c.path, false), "");
    const AppState& s = h.state();
    EXPECT_EQ(s.doc->atoms.size(), c.atoms);
    EXPECT_EQ(s.filePath.value_or(""), c.expectedPath);
    EXPECT_EQ(s.fileName, c.expectedName);
    // A freshly opened import counts as unchanged too, although it has no path.
    EXPECT_FALSE(h.editor.isDirty());
    EXPECT_TRUE(s.past.empty());
    EXPECT_EQ(s.tool, Tool::Select);
    // Fitted: the drawing's middle in the middle of the free area, at most 1.6.
    Insets in = h.store().panelInsets();
    ScenePtr scene = h.editor.currentScene();
    ASSERT_TRUE(scene->bounds.has_value());
    const model::Rect& b = *scene->bounds;
    // Maps the middle of the drawing's bounds through the fitted view, so the check covers offset
    // and zoom together.
    Point middle = h.store().docToScreen(Point{b.x + b.w / 2, b.y + b.h / 2});
    EXPECT_NEAR(middle.x, in.left + (1000 - in.left - in.right) / 2, 1e-9);
    EXPECT_NEAR(middle.y, in.top + (700 - in.top - in.bottom) / 2, 1e-9);
    EXPECT_LE(s.view.zoom, 1.6);
  }
}

TEST(OpenFile, AFileThatCannotBeOpenedChangesNothing) {
  Harness h(Tool::Select, inOwnStyle());
  saveAndEdit(h);
  // Taken after the edit, so equal revisions at the end mean that no field was stored again by the
  // three failed openings, not even with the same value.
  auto revisions = h.store().revisions();
  model::DocumentPtr doc = h.state().doc;
  EXPECT_EQ(h.editor.openFile("notes.txt", "Hello, colleague.", "/w/notes.txt", false),
            "This file is not a format Quorix can read.");
  EXPECT_EQ(h.editor.openFile("new.quorix", R"({"format":"quorix-document","version":3,"document":{}})",
                              "/w/new.quorix", false),
            "This document was made with a newer version of Quorix.");
  // Here the version is accepted but `atoms` is a string, so the failure comes from the content
  // and has its own message.
  EXPECT_EQ(
      h.editor.openFile("damaged.quorix",
                        R"({"format":"quorix-document","version":1,"document":{"atoms":"zzz"}})",
                        "/w/damaged.quorix", false),
      "This document is damaged, and its atoms can’t be read.");
  EXPECT_EQ(h.state().doc, doc);
  EXPECT_EQ(h.store().revisions(), revisions);
}

// A Molfile's "either" double bond that no wavy bond can leave open (every
// bond beside it leads to a double bond that keeps its geometry) is drawn
// with a geometry, and the opening says so.
TEST(OpenFile, SaysWhenADoubleBondLeftOpenShowsAGeometry) {
  Harness h(Tool::Select, inOwnStyle());
  // The bond line "4  5  2  3" is the double bond marked "either". Its neighbours 3-4 and 5-6 lead
  // to the double bonds 2-3 and 6-7, so a wavy mark on one of them would also unsettle a bond
  // whose geometry is known.
  const char* triene =
      "octatriene\n  Test\n\n  8  7  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    3.8970    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    5.1960    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    6.4950    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    7.7940    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    9.0930    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0\n  2  3  2  0\n  3  4  1  0\n  4  5  2  3\n  5  6  1  0\n  6  7  2  0\n"
      "  7  8  1  0\nM  END\n";
  // The opening itself succeeds; the loss is reported as a notice, not as the returned message.
  ASSERT_EQ(h.editor.openFile("octatriene.mol", triene, "/w/octatriene.mol", false), "");
  EXPECT_TRUE(h.editor.toast().shown);
  EXPECT_EQ(h.editor.toast().tone, "error");
  EXPECT_EQ(h.editor.toast().text,
            "1 double bond of unknown geometry is drawn as one isomer: no neighbouring bond can "
            "carry a wavy mark.");
}

TEST(Save, HoldsTheDrawingAsItWasWhenTheSaveBegan) {
  Harness h(Tool::Select, inOwnStyle());
  saveAndEdit(h);
  SaveRequest save = h.editor.beginSave(false);
  EXPECT_EQ(save.path, "/w/Pair.quorix");
  EXPECT_EQ(save.suggestedName, "Pair.quorix");
  EXPECT_EQ(save.text, h.editor.documentText());
  // Begins a second save while the first is still open. The first ticket must go on working, as
  // its use below shows.
  EXPECT_EQ(h.editor.beginSave(true).path, "") << "Save As always asks";

  // An edit while the dialog is open keeps its mark after the save.
  model::DocumentPtr saved = h.state().doc;
  h.store().commit(moveAtom(saved, "a3", 150, 0));
  // The ticket leads back to the drawing held when the save began. That one becomes the saved
  // value, and the later edit therefore still shows as unsaved.
  h.editor.finishSave(save.ticket, "/w/Other Name.quorix", "Other Name.quorix");
  EXPECT_EQ(h.state().savedDoc, saved);
  EXPECT_EQ(h.state().filePath, std::string("/w/Other Name.quorix"));
  EXPECT_EQ(h.state().fileName, "Other Name");
  EXPECT_TRUE(h.editor.isDirty());

  // A browser download: no path, named after the downloaded file.
  SaveRequest download = h.editor.beginSave(false);
  h.editor.finishSave(download.ticket, "", "Other Name.quorix");
  // The empty path also detaches the file set by the save before.
  EXPECT_FALSE(h.state().filePath.has_value());
  EXPECT_FALSE(h.editor.isDirty());

  // A ticket that was dropped or used does nothing.
  SaveRequest dropped = h.editor.beginSave(true);
  // Makes the drawing dirty, so a ticket that still worked would change the saved value and show
  // up in the revisions.
  h.store().commit(moveAtom(h.state().doc, "a3", 170, 0));
  h.editor.dropSave(dropped.ticket);
  auto revisions = h.store().revisions();
  h.editor.finishSave(dropped.ticket, "/w/x.quorix", "x.quorix");
  // This ticket was used up by the download above, so it cannot save a second time.
  h.editor.finishSave(download.ticket, "/w/x.quorix", "x.quorix");
  EXPECT_EQ(h.store().revisions(), revisions);
}

TEST(Save, AnOpenEditIsSavedWithTheDrawing) {
  Harness h(Tool::Text, pairAndOne());
  // With the Text tool, a click on an empty place opens a text editor; nothing is in the document
  // yet.
  h.run(click(200, 200));
  h.editor.setEditBuffer("Typed");
  // Closes the open edit before taking the drawing, so the typed text is in the file and the
  // editor is gone by the time a dialog could appear.
  SaveRequest save = h.editor.beginSave(true);
  EXPECT_FALSE(h.state().editing);
  documents::DocumentFileRead read = documents::parseDocumentFile(save.text);
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.document->objects.size(), 1u);
  h.editor.finishSave(save.ticket, "/w/Typed.quorix", "Typed.quorix");
  // The drawing tied to the ticket already includes the typed text, so nothing is left unsaved.
  EXPECT_FALSE(h.editor.isDirty());
}

TEST(SessionRecord, RecordsTheDrawingAsShownWithoutDisturbingIt) {
  Harness h(Tool::Text, pairAndOne());
  h.store().markSaved(h.state().doc, std::string("/w/Pair.quorix"), "Pair");
  // The first argument is written into the record as its time; the second asks for a record even
  // during a gesture.
  const std::string savedRecord = h.editor.sessionRecord(1000, false);
  EXPECT_NE(savedRecord.find(R"("filePath":"/w/Pair.quorix","fileName":"Pair","dirty":false,"at":1000})"),
            std::string::npos)
      << savedRecord;

  // A text being typed is in the record, and its editor stays open.
  h.run(click(200, 200));
  h.editor.setEditBuffer("Typing");
  auto revisions = h.store().revisions();
  std::string typing = h.editor.sessionRecord(2000, false);
  // The typed text is put into the record without being committed, so no field of the store moves.
  EXPECT_EQ(h.store().revisions(), revisions);
  EXPECT_TRUE(h.state().editing);
  EXPECT_NE(typing.find(R"("text":"Typing")"), std::string::npos) << typing;
  // Dirty although the store's document is still the saved one: the text being typed counts as a
  // change.
  EXPECT_NE(typing.find(R"("dirty":true,"at":2000})"), std::string::npos) << typing;
}

TEST(SessionRecord, NothingIsWrittenDuringAGestureUnlessAsked) {
  Harness h(Tool::Select, pairAndOne());
  const std::string before = h.editor.sessionRecord(1, false);
  // Takes hold of a3, which the fixture places at x = 120, and leaves the button down so the
  // gesture stays open.
  h.run({down(120, 0), move(140, 20), move(160, 40)});
  ASSERT_TRUE(h.state().gesture);
  EXPECT_EQ(h.editor.sessionRecord(2, false), "");
  // Asked for all the same (the page is crashing), it holds the drawing from
  // before the gesture.
  std::string during = h.editor.sessionRecord(1, true);
  EXPECT_EQ(during, before);
  h.run({up(160, 40)});
  // Releasing the button makes the move permanent, and the same time now gives a different record.
  EXPECT_NE(h.editor.sessionRecord(1, false), before);
}

TEST(SessionRecord, InPiecesHoldsTheDrawingAsItWasWhenBegun) {
  Harness h(Tool::Select, pairAndOne());
  // The reference for the pieces, taken with the same time and before the edit.
  const std::string whole = h.editor.sessionRecord(9, false);
  ASSERT_TRUE(h.editor.beginSessionRecord(9));
  std::string joined = h.editor.sessionRecordPiece(2);
  // An edit meanwhile is not in this record (the next one will hold it).
  h.store().commit(moveAtom(h.state().doc, "a3", 150, 0));
  // An empty piece marks the end, so the caller asks until it gets one. Asking again after that
  // stays empty.
  for (std::string piece; !(piece = h.editor.sessionRecordPiece(2)).empty();) joined += piece;
  EXPECT_EQ(joined, whole);
  EXPECT_EQ(h.editor.sessionRecordPiece(2), "");

  // Begun again, what was left of the first one is dropped.
  ASSERT_TRUE(h.editor.beginSessionRecord(10));
  // Takes one piece and abandons the rest. If anything of this record survived the new start,
  // `again` would not match the whole record below.
  h.editor.sessionRecordPiece(1);
  ASSERT_TRUE(h.editor.beginSessionRecord(11));
  std::string again;
  for (std::string piece; !(piece = h.editor.sessionRecordPiece(1000)).empty();) again += piece;
  // This record was begun after the edit, so it holds a3 at its new place.
  EXPECT_EQ(again, h.editor.sessionRecord(11, false));

  // Not during a drag (of the atom moved to 150).
  h.run({down(150, 0), move(170, 20), move(190, 40)});
  // A refusal also leaves nothing to fetch: a caller that overlooks the false gets an empty piece
  // and not a record of a half-finished drag.
  EXPECT_FALSE(h.editor.beginSessionRecord(12));
  EXPECT_EQ(h.editor.sessionRecordPiece(1000), "");
}

TEST(SessionRecord, RestoresWhatWasRecorded) {
  struct Case {
    const char* name;
    // Brings the source editor into the state to be recorded.
    std::function<void(Harness&)> prepare;
    bool restores;
    bool dirty;
    std::string path;
  } cases[] = {
      {"an edited drawing comes back edited",
       [](Harness& h) { h.store().commit(moveAtom(h.state().doc, "a3", 130, 0)); }, true, true, ""},
      {"a saved drawing comes back saved with its path",
       [](Harness& h) { h.store().markSaved(h.state().doc, std::string("/w/Pair.quorix"), "Pair"); },
       true, false, "/w/Pair.quorix"},
      {"an empty drawing restores nothing",
       [](Harness& h) { h.editor.newDocument(); }, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness source(Tool::Select, pairAndOne());
    c.prepare(source);
    std::string record = source.editor.sessionRecord(5000, false);

    // A separate, untouched editor, so what it shows after the call can come from the record
    // alone.
    Harness h;
    EXPECT_EQ(h.editor.restoreSession(record), c.restores);
    // Holds for the empty drawing as well: nothing is restored, and the new editor's document is
    // just as empty.
    EXPECT_EQ(h.editor.documentText(), asRead(source.editor.documentText()));
    EXPECT_EQ(h.editor.isDirty(), c.dirty);
    EXPECT_EQ(h.state().filePath.value_or(""), c.path);
    EXPECT_EQ(h.state().fileName, source.state().fileName);
    // The undo history is not part of what comes back, even for the case that was edited.
    EXPECT_TRUE(h.state().past.empty());
  }
  Harness h;
  model::DocumentPtr initial = h.state().doc;
  // Broken text is refused and leaves the very same starting document in place.
  EXPECT_FALSE(h.editor.restoreSession("{not json"));
  EXPECT_EQ(h.state().doc, initial);
}

TEST(SessionRecord, AHandedOverSessionReplacesOnlyAnUntouchedStartNoOlderThanIt) {
  Harness source(Tool::Select, pairAndOne());
  // The same drawing with a chosen time, so the cases differ in age alone.
  auto record = [&](double at) { return source.editor.sessionRecord(at, false); };
  Harness other(Tool::Select, documentOf({atomAt("a1", 0, 0)}, {}));
  // The session each editor starts from, recorded at 2000. A handed-over one at 1000 loses to it,
  // while one at 2000 or 3000 replaces it: equal age is enough.
  const std::string restored = other.editor.sessionRecord(2000, false);
  struct Case {
    const char* name;
    std::string handed;
    bool editSinceStart;
    bool applied;
  } cases[] = {
      {"older than the restored session", record(1000), false, false},
      {"as old as the restored session", record(2000), false, true},
      {"newer", record(3000), false, true},
      {"newer, but the user drew since the start", record(3000), true, false},
      {"not a record", "[", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ASSERT_TRUE(h.editor.restoreSession(restored));
    // Draws something after the restore. From then on even a newer session must not replace the
    // drawing.
    if (c.editSinceStart) h.run(click(300, 300));
    // Read after that click, so the user's own edit is not mistaken for the effect of the
    // handover.
    std::string before = h.editor.documentText();
    EXPECT_EQ(h.editor.restoreHandoffSession(c.handed), c.applied);
    // Works in both directions because the handed-over drawing has three atoms and the restored
    // one has a single atom, so applying it must change the text.
    EXPECT_EQ(h.editor.documentText() == before, !c.applied);
  }
}

}  // namespace
}  // namespace quorix::facade
