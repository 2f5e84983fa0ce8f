/*
 * Turns a drawing plus its path, name, unsaved mark and time into one line of JSON, reads such
 * text back, and compares both directions with fixed expectations. The exact text is pinned first,
 * and the piecewise writer is then held to that same text. The remaining tests feed the reader
 * hand-written records, some damaged, to fix which faults are repaired and which make it return
 * nothing. Drawings are compared through serializeDocument, so two of them count as equal when
 * their texts match.
 */
#include "documents/session_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/json.h"
#include "documents/document_file.h"
#include "model/fixtures.h"

namespace quorix::documents {
namespace {

using model::testing::atomAt;
using model::testing::bondOf;
using model::testing::documentOf;

// The full text is compared, which pins key order, number format and the escaping of quotes. A
// change to any of these changes what is stored for a session.
TEST(SessionRecord, IsCompactJsonOfTheDrawingItsFileAndItsMark) {
  model::DocumentPtr doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 34.64, -20, "O")},
                                      {bondOf("b3", "a1", "a2")});
  SessionRecord record{doc, std::string("/home/x/Ethanol \"draft\".quorix"), "Ethanol \"draft\"",
                       true, 1700000000123};
  EXPECT_EQ(sessionRecordText(record),
            R"({"doc":{"version":1,"atoms":{"a1":{"id":"a1","x":0,"y":0,"el":"C","charge":0},)"
            R"("a2":{"id":"a2","x":34.64,"y":-20,"el":"O","charge":0}},)"
            R"("bonds":{"b3":{"id":"b3","a":"a1","b":"a2","order":1,"stereo":"none"}},"objects":{},)"
            R"("style":{"bondLength":40,"lineWidth":1.7,"fontSize":17,"bondSpacing":0.15,)"
            R"("colorAtoms":true,"terminalCarbons":false},"seq":)" +
                std::to_string(doc->seq) +
                R"(},"filePath":"/home/x/Ethanol \"draft\".quorix","fileName":"Ethanol \"draft\"",)"
                R"("dirty":true,"at":1700000000123})");

  // With no path the key stays in the text as null. The stored name then has nothing to disagree
  // with, so it comes back unchanged below.
  record.filePath.reset();
  record.dirty = false;
  std::string text = sessionRecordText(record);
  EXPECT_NE(text.find(R"("filePath":null,"fileName":"Ethanol \"draft\"","dirty":false,)"),
            std::string::npos)
      << text;

  // Read back: the same drawing, saved, under its stored name.
  std::optional<SessionRead> read = readSessionRecord(text);
  ASSERT_TRUE(read.has_value());
  // The expected side is also written and parsed once, so both drawings have been through a reader
  // before they are compared.
  EXPECT_EQ(serializeDocument(*read->doc),
            serializeDocument(*parseDocumentFile(serializeDocument(*doc)).document));
  EXPECT_EQ(read->fileName, "Ethanol \"draft\"");
  // The reader reports the opposite of the stored mark: dirty false comes back as saved true.
  EXPECT_TRUE(read->saved);
  EXPECT_TRUE(read->restores);
  EXPECT_EQ(read->at, 1700000000123);
}

TEST(SessionRecord, WrittenInPiecesIsTheSameText) {
  model::TextObject note;
  note.x = 1;
  note.y = 2;
  note.text = "Note \"é\"";
  note.size = 16;
  model::DocumentPtr doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 34.64, -20, "O"), atomAt("a3", 1, 1)},
                                      {bondOf("b4", "a1", "a2"), bondOf("b5", "a2", "a3")},
                                      {model::DocObject{"o6", note}});
  // The first drawing has six records (3 atoms, 2 bonds, 1 object). The new one covers the case
  // with no records, where one piece must still carry the whole text.
  for (model::DocumentPtr d : {doc, model::newDocument()}) {
    SessionRecord record{d, std::nullopt, "Pieces", true, 5};
    const std::string whole = sessionRecordText(record);
    for (std::size_t budget : {1u, 2u, 4u, 1000u}) {
      SessionRecordWriter writer(record);
      std::string joined;
      std::size_t pieces = 0;
      while (!writer.done()) {
        joined += writer.next(budget);
        ++pieces;
      }
      EXPECT_EQ(joined, whole) << budget;
      // One piece per `budget` records (the last one closes the record); one for none.
      std::size_t records = d->atoms.size() + d->bonds.size() + d->objects.size();
      // The division rounds up. Six records with a budget of 4 give (6 + 3) / 4 = 2 pieces, a
      // budget of 1 gives 6, and a budget of 1000 gives 1.
      EXPECT_EQ(pieces, std::max<std::size_t>(1, (records + budget - 1) / budget)) << budget;
      // A finished writer returns empty text, so one call too many adds nothing to the record.
      EXPECT_EQ(writer.next(budget), "");
    }
  }
}

TEST(SessionRecord, ReadingRepairsWhatItCan) {
  const std::string drawing =
      R"({"atoms":{"a1":{"x":1,"y":2,"el":"N"}},"bonds":{},"objects":{}})";
  struct Case {
    const char* name;
    std::string text;
    // True when the record holds a drawing or a usable path; one of them is enough.
    bool restores;
    std::string fileName;
    std::string filePath;  // "" for none
    // Without a mark a record counts as unsaved if it has a drawing, but as saved if there is
    // nothing to restore.
    bool saved;
    double at;
    std::size_t atoms;
  } cases[] = {
      {"no drawing and no path restore nothing", R"({"at":5})", false, "Untitled", "", true, 5, 0},
      {"a time given as text counts as 0",
       R"({"doc":)" + drawing + R"(,"fileName":"Amine","dirty":true,"at":"1000"})", true, "Amine", "",
       false, 0, 1},
      {"a name that disagrees with the path takes the path's",
       R"({"doc":)" + drawing + R"(,"filePath":"/w/Ring.quorix","fileName":"Benzene","dirty":false,"at":7})",
       true, "Ring", "/w/Ring.quorix", true, 7, 1},
      {"a path alone restores an empty drawing",
       R"({"doc":{},"filePath":"C:\\w\\Empty.quorix","fileName":"","dirty":false})", true, "Empty",
       "C:\\w\\Empty.quorix", true, 0, 0},
      {"an empty path is none", R"({"doc":)" + drawing + R"(,"filePath":"","fileName":"Amine"})", true,
       "Amine", "", false, 0, 1},
      {"a path that is not text is none", R"({"doc":)" + drawing + R"(,"filePath":4,"dirty":false})",
       true, "Untitled", "", true, 0, 1},
      {"a missing mark counts as unsaved", R"({"doc":)" + drawing + R"(,"fileName":"Amine"})", true,
       "Amine", "", false, 0, 1},
      {"a mark that is not false counts as unsaved",
       R"({"doc":)" + drawing + R"(,"fileName":"Amine","dirty":0})", true, "Amine", "", false, 0, 1},
      {"a name that is not text is Untitled", R"({"doc":)" + drawing + R"(,"fileName":12})", true,
       "Untitled", "", false, 0, 1},
      {"a root that is not an object holds nothing", "[1,2]", false, "Untitled", "", true, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<SessionRead> read = readSessionRecord(c.text);
    ASSERT_TRUE(read.has_value()) << c.name;
    EXPECT_EQ(read->restores, c.restores) << c.name;
    EXPECT_EQ(read->fileName, c.fileName) << c.name;
    EXPECT_EQ(read->filePath.value_or(""), c.filePath) << c.name;
    EXPECT_EQ(read->saved, c.saved) << c.name;
    EXPECT_EQ(read->at, c.at) << c.name;
    // The drawing is read even in rows that restore nothing, so the reader has to supply an empty
    // document there and not a null one.
    EXPECT_EQ(read->doc->atoms.size(), c.atoms) << c.name;
  }
  // Unparsable text gives no result at all. A bare null is refused too, although it is valid JSON,
  // while the array in the table above reads as an empty record.
  for (const char* text : {"", "not json", "{\"doc\":", "null"})
    EXPECT_FALSE(readSessionRecord(text).has_value()) << text;
}

TEST(SessionRecord, TheReaderLimitsOfADocumentFileApply) {
  std::optional<SessionRead> read = readSessionRecord(
      R"({"doc":{"atoms":{"a7":{"x":0,"y":0,"charge":12},"a8":{"x":"1","y":0}},"seq":2},"dirty":true})");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->doc->atoms.size(), 1u);  // an atom at the text "1" is dropped
  EXPECT_EQ(read->doc->atoms.find("a7")->charge, 9);
  // The stored seq of 2 lies below the number in a7, so it is raised to 7 + 1 = 8. The dropped a8
  // does not count, or the result would be 9.
  EXPECT_EQ(read->doc->seq, 8);
}

// A session record is read off a tape too, with the same document inside.
TEST(DocumentFile, ReadsTheSameDocumentInsideASession) {
  std::string document =
      R"({"atoms":{"a1":{"x":1,"y":2,"el":"N"},"a2":{"x":3,"y":"4"}},"bonds":{"b1":{"a":"a1","b":"a2"}},"seq":3})";
  // The doc key appears twice with the same value, with other keys between, and the outcome must
  // match a single reading.
  std::optional<SessionRead> read =
      readSessionRecord(R"({"doc":)" + document + R"(,"at":5,"dirty":true,"doc":)" + document + "}");
  ASSERT_TRUE(read);
  std::optional<base::Json> value = base::parseJson(document);
  // The expected side takes the other route: parse to a JSON tree, then normalize. The atom with a
  // text coordinate and the bond that refers to it make the repairs part of the comparison.
  EXPECT_EQ(serializeDocument(*read->doc), serializeDocument(*normalizeDocument(*value)));
  EXPECT_EQ(read->at, 5);
}

}  // namespace
}  // namespace quorix::documents
