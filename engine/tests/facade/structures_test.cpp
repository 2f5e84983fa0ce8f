#include "facade/structures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "documents/document_file.h"
#include "editor/editor_fixtures.h"
#include "model/fragments.h"

namespace quorix::facade {
namespace {

namespace testing = editor::testing;
using editor::Tool;
using testing::Harness;

// What the library answers for ethanol (C-C-O), in its units.
const std::string kEthanol =
    R"({"atoms":[{"el":"C","charge":0,"x":0,"y":0},{"el":"C","charge":0,"x":0.866,"y":0.5},)"
    R"({"el":"O","charge":0,"x":1.732,"y":0}],"bonds":[{"a":0,"b":1,"order":1},{"a":1,"b":2,"order":1}]})";

base::Json json(const std::string& text) {
  return *base::parseJson(text);
}

std::vector<std::string> keys(const std::string& palette) {
  std::vector<std::string> out;
  base::Json root = json(palette);
  for (const base::Json& e : root.find("entries")->asArray()) out.push_back(e.find("key")->asString());
  return out;
}

std::string note(const std::string& palette) {
  return json(palette).find("note")->asString();
}

TEST(SmilesCache, KeepsReadStructuresAndRealFailuresOnly) {
  Harness h;
  Structures s(h.editor);
  EXPECT_EQ(s.smilesState("CCO"), "unknown");
  EXPECT_EQ(s.putSmilesRecord("CCO", kEthanol), "ready");
  EXPECT_EQ(s.smilesState("CCO"), "ready");
  s.putSmilesFailure("C1CC");
  EXPECT_EQ(s.smilesState("C1CC"), "failed");
  EXPECT_EQ(s.putSmilesRecord("X", R"({"atoms":[]})"), "failed");
  // Bounded: once 512 texts are held, the cache starts again.
  for (int i = 0; i < 600; ++i) s.putSmilesFailure("C" + std::to_string(i));
  EXPECT_LE(s.smilesCacheSize(), 512u);
  EXPECT_EQ(s.smilesState("CCO"), "unknown");
}

// A malformed SMILES has failed before any library is asked: the palette
// shows the parse failure and no entry, and the library is never handed it.
TEST(SmilesCache, AMalformedSmilesFailsWithoutBeingRead) {
  Harness h;
  Structures s(h.editor);
  for (std::string text : {"CC(=O)Oc1ccccc1C(=O", "C(C", "C1CC(C1", "C==C", "CC="}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(s.smilesState(text), "failed");
    base::Json palette = json(s.paletteJson(text));
    EXPECT_EQ(palette.find("candidateState")->asString(), "failed");
    EXPECT_TRUE(keys(s.paletteJson(text)).empty());
    EXPECT_EQ(note(s.paletteJson(text)),
              "That isn\u2019t a name Quorix knows, and it doesn\u2019t parse as SMILES.");
  }
  EXPECT_EQ(s.smilesState("C(C)"), "unknown");
  EXPECT_EQ(s.smilesCacheSize(), 0u);
  // The aromatic atoms that need a double bond go with the text to the library's side.
  EXPECT_EQ(
      s.smilesReading("CCO"),
      R"({"atoms":[[6,0,0,-1,0],[6,0,0,-1,0],[8,0,0,-1,0]],"bonds":[[0,1,1],[1,2,1]],"stated":[]})");
  EXPECT_EQ(s.smilesReading("C(C"), "");
  EXPECT_NE(s.smilesReading("c1cccc1").find(R"("next":[[1,4],[0,2],[1,3],[2,4],[3,0]])"),
            std::string::npos);
  base::Json open = json(s.openRequest("ring.smi", "c1cccc1 ring\n", false));
  EXPECT_EQ(open.find("reading")->asString(), s.smilesReading("c1cccc1"));
  EXPECT_EQ(s.openRequest("cut.smi", "CC(=O)Oc1ccccc1C(=O\n", false), "");
}

// A SMILES file is SMILES by its name, however long its SMILES (the page's
// own export of a 2,000-atom drawing has 5,000 characters); typed, pasted and
// other files' text is taken for SMILES up to 4,000 characters, and a longer
// text of SMILES characters is said to be too long, not unreadable.
TEST(SmilesCache, ALongSmilesIsReadFromASmilesFileAndSaidToBeTooLongElsewhere) {
  std::string chain;
  while (chain.size() <= 5000) chain += "NCC(=O)";
  chain += "O";
  for (const char* name : {"peptide.smi", "peptide.SMILES"}) {
    SCOPED_TRACE(name);
    Harness h;
    Structures s(h.editor);
    base::Json open = json(s.openRequest(name, chain + "\tpeptide\n", false));
    EXPECT_EQ(open.find("kind")->asString(), "smiles");
    EXPECT_EQ(open.find("text")->asString(), chain);
    EXPECT_NE(open.find("reading")->asString(), "");
  }
  Harness h;
  Structures s(h.editor);
  EXPECT_EQ(s.openRequest("peptide.txt", chain + "\n", false), "");
  EXPECT_EQ(h.editor.openFile("peptide.txt", chain + "\n", "", false),
            "This file holds a SMILES longer than 4,000 characters, which Quorix reads only from a "
            ".smi or .smiles file.");
  // A malformed long SMILES in a SMILES file is refused with its reason.
  EXPECT_EQ(h.editor.openFile("cut.smi", chain.substr(0, 4500) + "\n", "", false),
            "The SMILES opens a parenthesis that is never closed.");
  EXPECT_EQ(note(s.paletteJson(chain)),
            "That SMILES is longer than 4,000 characters; open it from a .smi file instead.");
  EXPECT_EQ(h.editor.pasteText(chain, "").kind, "done");
  EXPECT_EQ(h.doc().objects.size(), 1u);
  EXPECT_EQ(h.editor.toast().text,
            "The pasted SMILES is longer than 4,000 characters, so it was added as text; open it "
            "from a .smi file to draw it.");
}

TEST(SmilesCache, ThumbnailsPerThemeAndPlacing) {
  Harness h;
  Structures s(h.editor);
  s.putSmilesRecord("CCO", kEthanol);
  ThumbnailRecord light = s.smilesThumbnail("CCO", false);
  ThumbnailRecord dark = s.smilesThumbnail("CCO", true);
  ASSERT_TRUE(light.shown);
  EXPECT_NE(light.markup.find("#16161B"), std::string::npos);
  EXPECT_NE(dark.markup.find("#EDEDF2"), std::string::npos);
  EXPECT_EQ(light.viewBox, dark.viewBox);
  EXPECT_FALSE(s.smilesThumbnail("C1CC", false).shown);

  EXPECT_FALSE(s.placeSmiles("unread"));
  ASSERT_TRUE(s.placeSmiles("CCO"));
  EXPECT_EQ(h.doc().atoms.size(), 3u);
  EXPECT_EQ(h.selection().atoms.size(), 3u);
  EXPECT_EQ(h.state().tool, Tool::Select);
}

// A structure whose layout could not keep every configuration is inserted,
// opened or pasted as the library drew it, and a notice says how many double
// bonds or centres are drawn otherwise; a 3-D file says it was laid out.
TEST(LaidOutStructures, SayWhatTheirDrawingCouldNotKeep) {
  auto with = [](const char* extra) {
    std::string record = kEthanol;
    record.insert(record.size() - 1, extra);
    return record;
  };
  struct Case {
    const char* name;
    std::string record;
    std::string notice;  // "" for none
    std::string tone;
  } cases[] = {
      {"kept everything", kEthanol, "", ""},
      {"two double bonds drawn otherwise", with(R"(,"undrawnBonds":2)"),
       "2 double bonds could not be drawn with their geometry and are drawn the other way round.",
       "error"},
      {"a 3-D file", with(R"(,"flattened":true)"),
       "Laid out in 2-D from the file\u2019s 3-D coordinates", "info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* road : {"insert", "paste", "open"}) {
      SCOPED_TRACE(road);
      Harness h;
      Structures s(h.editor);
      if (std::string(road) == "insert") {
        s.putSmilesRecord("CC=O", c.record);
        ASSERT_TRUE(s.placeSmiles("CC=O"));
      } else if (std::string(road) == "paste") {
        ASSERT_EQ(s.pasteRecord(c.record), "");
      } else {
        ASSERT_EQ(s.openRecord("x.mol", "molfile", c.record), "");
      }
      EXPECT_EQ(h.doc().atoms.size(), 3u);
      EXPECT_EQ(h.editor.toast().shown, !c.notice.empty());
      if (c.notice.empty()) continue;
      // Only a SMILES insert comes without "flattened"; its note is the same.
      EXPECT_EQ(h.editor.toast().text, c.notice);
      EXPECT_EQ(h.editor.toast().tone, c.tone);
    }
  }
}

// The page's own notice for an opening (structures of a SMILES file left
// out) travels with the record and is told with the layout's, in one.
TEST(LaidOutStructures, OneNoticeForAnOpening) {
  Harness h;
  Structures s(h.editor);
  std::string record = kEthanol;
  record.insert(
      record.size() - 1,
      R"(,"undrawnBonds":1,"notice":"Only the first structure in \u201Cx.smi\u201D was opened; 1 other was left out.")");
  ASSERT_EQ(s.openRecord("x.smi", "smiles", record), "");
  EXPECT_EQ(h.editor.toast().text,
            "1 double bond could not be drawn with its geometry and is drawn the other way round. "
            "Only the first structure in \u201Cx.smi\u201D was opened; 1 other was left out.");
}

TEST(SmilesCache, AThumbnailIsTheDrawingWithAMarginOf6) {
  // A rectangle of four carbons, 80 by 40 units: its lines reach half a line
  // width (1.7) beyond the atoms, so the drawing spans 81.7 by 41.7 from
  // (-40.85, -20.85), centred on (0, 0) as the thumbnail places it.
  auto rectangle = model::testing::documentOf(
      {testing::atomAt("a1", 100, 100), testing::atomAt("a2", 180, 100),
       testing::atomAt("a3", 180, 140), testing::atomAt("a4", 100, 140)},
      {testing::bondOf("b1", "a1", "a2"), testing::bondOf("b2", "a2", "a3"),
       testing::bondOf("b3", "a3", "a4"), testing::bondOf("b4", "a4", "a1")});
  model::FragmentPtr fragment = model::extractFragment(*rectangle, editor::selectionOfAll(*rectangle));
  ThumbnailRecord thumb = thumbnailOf(*fragment, false, nullptr);
  ASSERT_TRUE(thumb.shown);
  EXPECT_EQ(thumb.viewBox, "-46.9 -26.9 93.7 53.7");
  EXPECT_DOUBLE_EQ(thumb.width, 93.7);
  EXPECT_DOUBLE_EQ(thumb.height, 53.7);
  EXPECT_FALSE(thumbnailOf(model::Fragment{}, false, nullptr).shown);
}

// The properties describe what the inspector analyses: the selected atoms,
// or the whole drawing when nothing chemical is selected.
TEST(Properties, RecordOfTheAnalysedScope) {
  Harness h;
  Structures s(h.editor);
  s.putSmilesRecord("CCO", kEthanol);
  ASSERT_TRUE(s.placeSmiles("CCO"));
  auto atomCount = [&] {
    std::string record = s.propertiesRecord();
    return record.empty() ? 0u : json(record).find("atoms")->asArray().size();
  };
  EXPECT_EQ(atomCount(), 3u) << "the pasted atoms are selected";
  std::string first = h.selection().atoms.front();
  h.store().setSelection(std::make_shared<const model::Selection>(model::Selection{{first}, {}, {}}));
  EXPECT_EQ(atomCount(), 1u);
  // Only an arrow selected: nothing chemical, so the whole drawing.
  model::DocumentPtr withArrow = model::editDocument(h.state().doc, [](model::DocumentDraft& d) {
    model::ArrowObject shape;
    shape.x1 = 100;
    shape.x2 = 180;
    d.putObject(model::DocObject{"o9", shape});
  });
  h.store().commit(withArrow, std::make_shared<const model::Selection>(model::Selection{{}, {}, {"o9"}}));
  EXPECT_EQ(atomCount(), 3u);
  // A pasted SMILES goes where a paste goes and is selected; an unread one is refused.
  EXPECT_FALSE(s.pasteSmiles("unread"));
  ASSERT_TRUE(s.pasteSmiles("CCO"));
  EXPECT_EQ(h.doc().atoms.size(), 6u);
  EXPECT_EQ(h.selection().atoms.size(), 3u);
}

TEST(Palette, SuggestionsSearchAndSmiles) {
  Harness h;
  Structures s(h.editor);
  s.setPaletteCommands(R"(["insert.palette","structure.cleanUp","export.svg","copy.smiles","view.fit",)"
                       R"("view.zoomIn","view.toggleTheme","help.shortcuts","file.new"])");
  std::string empty = s.paletteJson("");
  EXPECT_EQ(json(empty).find("heading")->asString(), "Try");
  EXPECT_EQ(keys(empty), (std::vector<std::string>{"t:Benzene", "t:Cyclohexane", "t:Pyridine", "t:Indole", "t:Aspirin",
                                                   "t:Caffeine", "c:structure.cleanUp", "c:export.svg", "c:copy.smiles",
                                                   "c:view.fit", "c:view.toggleTheme", "c:help.shortcuts"}));
  // Every term must occur; the palette's own command is never offered.
  EXPECT_EQ(keys(s.paletteJson("zoom fit")), (std::vector<std::string>{"c:view.fit"}));
  EXPECT_TRUE(keys(s.paletteJson("insert")).empty());

  // A typed SMILES: pending, then read, then its entry first.
  EXPECT_EQ(json(s.paletteJson("CCO")).find("candidateState")->asString(), "pending");
  EXPECT_EQ(note(s.paletteJson("CCO")), "Reading structure\u2026");
  s.putSmilesRecord("CCO", kEthanol);
  base::Json read = json(s.paletteJson("CCO"));
  const base::Json& first = read.find("entries")->asArray()[0];
  EXPECT_EQ(first.find("key")->asString(), "s:CCO");
  EXPECT_EQ(first.find("subtitle")->asString(), "C2H6O \u00B7 46.07 g/mol");
  s.putSmilesFailure("C1CC");
  EXPECT_EQ(note(s.paletteJson("C1CC")),
            "That isn\u2019t a name Quorix knows, and it doesn\u2019t parse as SMILES.");
  EXPECT_EQ(note(s.paletteJson("zzqx unknown")), "Nothing matches \u201Czzqx unknown\u201D.");
  // A template's name is a name, not a SMILES reading.
  s.putSmilesRecord("Benzene", kEthanol);
  EXPECT_EQ(keys(s.paletteJson("Benzene"))[0], "t:Benzene");

  // A command's keys, as the keyboard names them.
  auto fitKeys = [&] {
    return json(s.paletteJson("zoom fit")).find("entries")->asArray()[0].find("keys")->asString();
  };
  EXPECT_EQ(fitKeys(), "\u23181");
  h.editor.setKeyboard(commands::Keyboard::Other);
  EXPECT_EQ(fitKeys(), "Ctrl+1");
}

TEST(Library, SaveRenameDeleteAndTheirNotices) {
  Harness h(Tool::Select, model::testing::ringDocument(6));
  Structures s(h.editor);
  // Not read yet, then unreadable.
  EXPECT_EQ(json(s.saveSelectionToLibrary(1, 0.5)).find("notice")->asString(),
            "Your saved structures are still loading. Try again in a moment.");
  EXPECT_TRUE(h.state().leftOpen);
  EXPECT_EQ(h.state().leftTab, "library");
  s.libraryLoaded(R"({"format":"other"})", true);
  EXPECT_EQ(json(s.saveSelectionToLibrary(1, 0.5)).find("notice")->asString(),
            "Your saved structures couldn\u2019t be read, so nothing new can be saved yet.");
  EXPECT_EQ(json(s.libraryJson()).find("problem")->asString(), "The structure library could not be read.");
  std::string fresh = s.libraryReset();
  EXPECT_NE(fresh.find("\"structures\": []"), std::string::npos);

  base::Json first = json(s.saveSelectionToLibrary(1000, 0.5));
  base::Json second = json(s.saveSelectionToLibrary(1000, 0.5));
  ASSERT_TRUE(first.find("write"));
  EXPECT_NE(first.find("id")->asString(), second.find("id")->asString());
  std::vector<std::string> names;
  for (const auto& i : s.libraryItems()) names.push_back(i.name);
  EXPECT_EQ(names, (std::vector<std::string>{"C6H12 2", "C6H12"}));
  EXPECT_EQ(json(s.libraryJson()).find("renaming")->asString(), second.find("id")->asString());

  std::string id = second.find("id")->asString();
  EXPECT_EQ(s.renameLibraryItem(id, "   "), "");  // keeps the name, writes nothing
  std::string renamed = s.renameLibraryItem(id, "c6h12");
  EXPECT_NE(renamed.find("c6h12 2"), std::string::npos);
  EXPECT_TRUE(s.placeLibraryItem(id));
  ASSERT_TRUE(h.state().placing);
  EXPECT_EQ(h.state().placing->name, "c6h12 2");
  EXPECT_TRUE(s.libraryThumbnail(id, true).shown);
  EXPECT_NE(s.deleteLibraryItem(id), "");
  EXPECT_EQ(s.libraryItems().size(), 1u);

  Harness empty;
  Structures e(empty.editor);
  e.libraryLoaded("", false);
  EXPECT_EQ(json(e.saveSelectionToLibrary(1, 0.1)).find("notice")->asString(), "Draw something first, then save it here.");
}

// A template or a saved structure placed from the library: by a click on
// its tile and then on the canvas, or dragged onto the canvas and let go.
TEST(Library, PlacingByClickOrDrop) {
  struct Case {
    const char* name;
    View view;
    Point at;  // canvas pixels
  };
  const Case cases[] = {
      {"at zoom 1", View{0, 0, 1}, {200, 150}},
      {"zoomed and panned", View{-80, 40, 2}, {300, 220}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness clicked(Tool::Bond, model::testing::ringDocument(6));
    Harness dropped(Tool::Bond, model::testing::ringDocument(6));
    Structures sc(clicked.editor);
    Structures sd(dropped.editor);
    for (Harness* h : {&clicked, &dropped})
      h->store().setState([&](AppState& s) { s.view = c.view; });
    sc.putSmilesRecord("CCO", kEthanol);
    sd.putSmilesRecord("CCO", kEthanol);
    ASSERT_EQ(sc.placeTemplate("CCO", "Ethanol"), "");
    ASSERT_EQ(sd.placeTemplate("CCO", "Ethanol"), "");
    EXPECT_EQ(sd.placingName(), "Ethanol");
    EXPECT_EQ(sd.placingItem(), "");  // a template is no saved structure

    clicked.run(testing::click(c.at.x, c.at.y));
    // The drag shows the preview on the canvas, then drops.
    dropped.run({testing::move(c.at.x - 30, c.at.y), testing::move(c.at.x, c.at.y)});
    EXPECT_TRUE(dropped.state().ghost);
    EXPECT_TRUE(sd.dropPlacing(c.at.x, c.at.y, false));

    EXPECT_EQ(documents::serializeDocument(dropped.doc()),
              documents::serializeDocument(clicked.doc()));
    EXPECT_EQ(dropped.doc().atoms.size(), 9u);
    EXPECT_EQ(dropped.selection().atoms.size(), 3u);
    // The three new atoms are centred at the drop point.
    Point centre;
    for (const std::string& id : dropped.selection().atoms) {
      centre.x += testing::atomOf(dropped.doc(), id).x / 3;
      centre.y += testing::atomOf(dropped.doc(), id).y / 3;
    }
    Point p = dropped.store().screenToDoc(c.at);
    EXPECT_NEAR(centre.x, p.x, 40);
    EXPECT_NEAR(centre.y, p.y, 40);
    EXPECT_EQ(dropped.state().past.size(), 1u);
    EXPECT_FALSE(dropped.state().placing);
    EXPECT_FALSE(dropped.state().ghost);
    EXPECT_EQ(dropped.state().tool, Tool::Select);
    EXPECT_EQ(sd.placingName(), "");
    // Nothing left to drop.
    EXPECT_FALSE(sd.dropPlacing(c.at.x, c.at.y, false));
    EXPECT_EQ(dropped.state().past.size(), 1u);
  }
}

TEST(Library, PlacingEndsWithoutAddingAndNamesWhatIsPlaced) {
  Harness h(Tool::Bond, model::testing::ringDocument(6));
  Structures s(h.editor);
  EXPECT_EQ(s.placeTemplate("C1CC", "Cyclopropane"), "Couldn\u2019t build Cyclopropane.");
  EXPECT_FALSE(h.state().placing);

  s.libraryLoaded("", false);
  std::string id = json(s.saveSelectionToLibrary(1000, 0.5)).find("id")->asString();
  ASSERT_TRUE(s.placeLibraryItem(id));
  EXPECT_EQ(s.placingItem(), id);
  s.renameLibraryItem(id, "Cyclohexane");
  EXPECT_EQ(s.placingItem(), id);  // the item, whatever its name now
  EXPECT_EQ(s.placingName(), "C6H12");

  // Dragged over the canvas, then away and let go there.
  h.run({testing::move(300, 200)});
  EXPECT_TRUE(h.state().ghost);
  h.run({{testing::Step::Leave}});
  s.endPlacing();
  EXPECT_FALSE(h.state().placing);
  EXPECT_FALSE(h.state().ghost);
  EXPECT_EQ(s.placingItem(), "");
  EXPECT_EQ(h.doc().atoms.size(), 6u);
  EXPECT_TRUE(h.state().past.empty());
  EXPECT_EQ(h.state().tool, Tool::Bond);
}

// Chosen in the insert palette, a saved structure goes in at once, as a
// template or a SMILES does: at the centre of the view, selected, with the
// select tool, as one undo entry; a tile's click places it instead.
TEST(Library, PaletteChoiceInsertsAtTheCentreOfTheView) {
  Harness h(Tool::Bond, model::testing::ringDocument(6));
  Structures s(h.editor);
  s.libraryLoaded("", false);
  std::string id = json(s.saveSelectionToLibrary(1000, 0.5)).find("id")->asString();
  h.store().setState([](AppState& st) { st.view = View{-80, 40, 2}; });
  const std::size_t before = h.state().past.size();

  EXPECT_FALSE(s.insertLibraryItem("nope"));
  EXPECT_EQ(h.state().past.size(), before);
  ASSERT_TRUE(s.insertLibraryItem(id));
  EXPECT_FALSE(h.state().placing);
  EXPECT_EQ(h.state().tool, Tool::Select);
  EXPECT_EQ(h.doc().atoms.size(), 12u);
  ASSERT_EQ(h.selection().atoms.size(), 6u);
  EXPECT_EQ(h.state().past.size(), before + 1);
  Point centre;
  for (const std::string& atom : h.selection().atoms) {
    centre.x += testing::atomOf(h.doc(), atom).x / 6;
    centre.y += testing::atomOf(h.doc(), atom).y / 6;
  }
  Point middle = h.store().visibleCentre();
  EXPECT_NEAR(centre.x, middle.x, 1e-6);
  EXPECT_NEAR(centre.y, middle.y, 1e-6);
}

TEST(Library, RenamingStartsOnlyForAKnownItem) {
  Harness h(Tool::Select, model::testing::ringDocument(6));
  Structures s(h.editor);
  s.libraryLoaded("", false);
  std::string id = json(s.saveSelectionToLibrary(1000, 0.5)).find("id")->asString();
  s.renameLibraryItem(id, "Ring");
  EXPECT_TRUE(json(s.libraryJson()).find("renaming")->isNull());
  double before = s.revision();
  EXPECT_FALSE(s.startRenaming("nothing"));
  EXPECT_TRUE(json(s.libraryJson()).find("renaming")->isNull());
  EXPECT_TRUE(s.startRenaming(id));
  EXPECT_EQ(json(s.libraryJson()).find("renaming")->asString(), id);
  EXPECT_GT(s.revision(), before);  // the panel redraws with the name open
  // Escape renames to the old name: renaming ends, nothing is written.
  EXPECT_EQ(s.renameLibraryItem(id, "Ring"), "");
  EXPECT_TRUE(json(s.libraryJson()).find("renaming")->isNull());
}

TEST(Jobs, AnAnswerForAnOlderDrawingIsDropped) {
  Harness h(Tool::Select,
            model::testing::documentOf({testing::atomAt("a1", 0, 0), testing::atomAt("a2", 90, 0)},
                                       {testing::bondOf("b3", "a1", "a2")}));
  Structures s(h.editor);
  base::Json begun = json(s.beginCleanUp());
  double ticket = begun.find("ticket")->asNumber();
  ASSERT_EQ(begun.find("records")->asArray().size(), 1u);
  std::string answer = R"(["{\"atoms\":[{\"el\":\"C\",\"x\":0,\"y\":0,\"map\":1},{\"el\":\"C\",\"x\":1,\"y\":0,\"map\":2}],\"bonds\":[{\"a\":0,\"b\":1,\"order\":1}]}"])";
  // The user edits while the library works.
  h.store().commit(model::testing::moveAtom(h.state().doc, "a2", 100, 0));
  model::DocumentPtr edited = h.state().doc;
  EXPECT_EQ(s.finishCleanUp(ticket, answer), R"({"dropped":true})");
  EXPECT_EQ(h.state().doc, edited);

  base::Json again = json(s.beginCleanUp());
  EXPECT_EQ(s.finishCleanUp(again.find("ticket")->asNumber(), answer), R"({"notice":"Cleaned up 1 structure","tone":"info"})");
  EXPECT_NEAR(h.doc().atoms.find("a2")->x - h.doc().atoms.find("a1")->x, 40, 1e-6);
  EXPECT_EQ(s.finishCleanUp(again.find("ticket")->asNumber(), answer), R"({"dropped":true})");
}

// A Molfile export writes the drawing of the moment it began, its labels
// laid out where the library answered, or says why it cannot be written.
TEST(Jobs, MolfileExportOfTheScope) {
  model::Atom methoxy = testing::atomAt("a2", 40, 0);
  methoxy.label = "OMe";
  Harness h(Tool::Select, model::testing::documentOf({testing::atomAt("a1", 0, 0), methoxy},
                                                     {testing::bondOf("b3", "a1", "a2")}));
  Structures s(h.editor);
  base::Json begun = json(s.beginMolfileExport());
  double ticket = begun.find("ticket")->asNumber();
  ASSERT_EQ(begun.find("records")->asArray().size(), 1u);
  h.store().commit(model::testing::moveAtom(h.state().doc, "a1", -400, 0));
  base::Json written = json(s.finishMolfileExport(ticket, "Ether", "[null]"));
  const std::string& text = written.find("text")->asString();
  EXPECT_EQ(text.substr(0, text.find('\n')), "Ether");
  // C, O and the expanded methyl, a1 where it was when the export began.
  EXPECT_NE(text.find("  3  2  0  0  0  0  0  0  0  0999 V2000"), std::string::npos);
  EXPECT_NE(text.find("    0.0000    0.0000    0.0000 C "), std::string::npos);
  EXPECT_EQ(json(s.finishMolfileExport(ticket, "Ether", "[null]")).find("error")->asString(),
            "The export was cancelled.");

  // Only an arrow selected: no atom to write.
  h.store().commit(model::editDocument(h.state().doc,
                                       [](model::DocumentDraft& d) {
                                         d.putObject(model::DocObject{"o9", model::ArrowObject{}});
                                       }),
                   std::make_shared<const model::Selection>(model::Selection{{}, {}, {"o9"}}));
  EXPECT_EQ(json(s.beginMolfileExport()).find("ticket")->asNumber(), 0);

  std::vector<model::Atom> chain;
  std::vector<model::Bond> bonds;
  for (int i = 0; i < 1000; ++i) {
    chain.push_back(testing::atomAt("a" + std::to_string(i), i * 35, (i % 2) * 20));
    if (i > 0)
      bonds.push_back(testing::bondOf("b" + std::to_string(i), "a" + std::to_string(i - 1),
                                      "a" + std::to_string(i)));
  }
  Harness large(Tool::Select, model::testing::documentOf(chain, bonds));
  Structures big(large.editor);
  double bigTicket = json(big.beginMolfileExport()).find("ticket")->asNumber();
  EXPECT_EQ(json(big.finishMolfileExport(bigTicket, "", "[]")).find("error")->asString(),
            "A V2000 molfile holds at most 999 atoms and 999 bonds; this structure has 1000 atoms "
            "and 999 "
            "bonds.");
}

TEST(Jobs, APastedStructureFromTheLibraryIsSelectedWherePastesGo) {
  Harness h;
  Structures s(h.editor);
  EXPECT_EQ(s.pasteRecord(kEthanol), "");
  EXPECT_EQ(h.doc().atoms.size(), 3u);
  EXPECT_EQ(h.selection().atoms.size(), 3u);
  EXPECT_EQ(h.state().tool, Tool::Select);
  EXPECT_EQ(s.pasteRecord(R"({"atoms":[]})"), "The molfile contains no atoms.");
  EXPECT_EQ(s.pasteRecord("zz"), "The structure from the chemistry library could not be read.");
  EXPECT_EQ(h.doc().atoms.size(), 3u);
}

TEST(Jobs, LabelExpansionNotices) {
  auto labelled = [](std::string id, double x, std::string label) {
    model::Atom a = testing::atomAt(std::move(id), x, 0);
    a.label = std::move(label);
    return a;
  };
  // Every labelled atom hangs on a carbon "c" far to the left.
  struct Case {
    const char* name;
    std::vector<model::Atom> atoms;
    std::vector<std::string> selected;
    std::string notice;
  } cases[] = {
      {"no labels", {testing::atomAt("a1", 0, 0)}, {}, R"({"notice":"There are no labels to expand.","tone":"info"})"},
      {"none selected", {testing::atomAt("a1", 0, 0), labelled("a2", 40, "OMe")}, {"a1"},
       R"({"notice":"There is no label in the selection.","tone":"info"})"},
      {"a placeholder", {labelled("a1", 0, "R")}, {}, R"({"notice":"“R” is a placeholder, with nothing to expand.","tone":"info"})"},
      {"unread labels", {labelled("a1", 0, "Qx"), labelled("a2", 80, "Zz")}, {},
       R"({"notice":"“Qx” and “Zz” aren’t groups Quorix can read.","tone":"error"})"},
      {"one expanded, one kept", {labelled("a1", 0, "OMe"), labelled("a2", 200, "R")}, {},
       R"({"notice":"Expanded 1 label. “R” stayed as it is","tone":"info"})"},
  };
  for (const Case& c : cases) {
    std::vector<model::Atom> atoms = c.atoms;
    std::vector<model::Bond> bonds;
    for (const model::Atom& a : c.atoms) {
      if (!a.label) continue;
      atoms.push_back(testing::atomAt("c" + a.id, a.x - 40, 300));
      bonds.push_back(testing::bondOf("k" + a.id, "c" + a.id, a.id));
    }
    Harness h(Tool::Select, model::testing::documentOf(atoms, bonds));
    if (!c.selected.empty()) {
      auto sel = std::make_shared<model::Selection>();
      sel->atoms = c.selected;
      h.store().setSelection(sel);
    }
    Structures s(h.editor);
    std::string begun = s.beginExpandLabels();
    base::Json b = json(begun);
    std::string got = b.find("ticket") ? s.finishExpandLabels(b.find("ticket")->asNumber(), "[]") : begun;
    EXPECT_EQ(got, c.notice) << c.name;
  }
}

}  // namespace
}  // namespace quorix::facade
