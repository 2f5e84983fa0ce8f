/*
 * Checks how document files are written, read, refused and repaired. Text goes through
 * parseDocumentFile, which checks the envelope and looks for damage before the content is
 * normalized: fields are clamped or given defaults, unusable records and dangling references go,
 * and identifiers and the counter are brought into range. normalizeDocument does the repairs
 * alone, from a parsed value or from a tape, and refuses nothing. serializeDocument writes the
 * result back, and many tests compare that text because it shows values, key order and the counter
 * at once. The numbers and the key order follow JavaScript's rules.
 */
#include "documents/document_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/json.h"
#include "base/text.h"

namespace quorix::documents {
namespace {

using model::Atom;
using model::Bond;
using model::DocObject;
using model::DocumentPtr;

// Reads a document member given as JSON text inside a valid envelope.
DocumentPtr readDoc(const std::string& documentJson) {
  // The envelope is always valid, so whatever a test sees comes from the document member. A
  // refusal is recorded as a failure but does not stop the caller, which still receives the
  // returned pointer.
  DocumentFileRead read = parseDocumentFile(
      R"({"format":"quorix-document","version":1,"document":)" + documentJson + "}");
  EXPECT_TRUE(read.ok()) << read.error;
  return read.document;
}

// Joins the identifiers in the order the map is walked, so one comparison checks both which atoms
// were kept and their order.
std::string atomKeys(const model::Document& doc) {
  std::string out;
  for (const auto& a : doc.atoms) out += (out.empty() ? "" : " ") + a->id;
  return out;
}

// A document with one record of every kind, as the editor would hold it.
DocumentPtr sampleDocument() {
  // Atoms, bonds and objects draw their numbers from one counter, which is why the identifiers run
  // from a1 through b4 to o10 without repeating a number.
  return model::editDocument(model::newDocument(), [](model::DocumentDraft& d) {
    d.putAtom(Atom{"a1", 100, 200.5, "C", 0, std::nullopt, std::nullopt, std::nullopt});
    // The values after the charge are isotope, radical and label. An empty one is left out of the
    // file and not written as null.
    d.putAtom(Atom{"a2", 134.64, -0.25, "O", -1, 18, 1, std::nullopt});
    // The coordinates sit where JavaScript's number text changes to exponents, and the writer must
    // give exactly 1e-7 and 1e+21. The label ends in a two-byte UTF-8 letter, which is written as
    // it is and not escaped.
    d.putAtom(Atom{"a3", 1e-7, 1e21, "C", 0, std::nullopt, std::nullopt, "Ph\xC3\xA9"});
    d.putBond(Bond{"b4", "a1", "a2", 1, model::BondStereo::Wedge, std::nullopt});
    d.putBond(Bond{"b5", "a1", "a3", 2, model::BondStereo::None, model::BondPlace::Left});
    model::ArrowObject arrow{model::ArrowKind::Curved,
                             0,
                             0,
                             10,
                             10,
                             0.3,
                             model::AttachTarget{model::AttachKind::Atom, "a1"},
                             model::AttachTarget{model::AttachKind::Bond, "b4"}};
    d.putObject(DocObject{"o6", arrow});
    model::RepeatObject repeat;
    // The first end has its optional members filled and the second has them empty, so the expected
    // text shows both the full and the shortest form of an end.
    repeat.ends[0] = {1, 2, 0.5, "b5", 0.25, false, -0.1};
    repeat.ends[1] = {3, 4, -1, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    repeat.size = 56;
    repeat.sub = "n";
    repeat.labelSize = 14.45;
    d.putObject(DocObject{"o7", repeat});
    d.putObject(DocObject{
        "o8", model::BracketObject{model::BracketStyle::Curly, 1, 2, 30, 40, std::nullopt, "+"}});
    d.putObject(
        DocObject{"o9", model::OrbitalObject{model::OrbitalKind::Dz2, 5, 6, -1.5707963267948966, 36,
                                             model::OrbitalFill::Solid, true, "a2"}});
    d.putObject(
        DocObject{"o10", model::TextObject{7, 8, "line one\n\"two\"", 17, true, false, true}});
    // The counter has to lie above the largest number in use, which is 10. A lower value would be
    // raised on reading, and the round trip below would no longer give the same text.
    d.setSeq(11);
  });
}

// Compares the file character by character: one space of indent per level, a fixed order of
// members, a line break at the end. Optional members without a value are absent, and so is the
// text object's italic, which is false. Objects stand in the order they were put in, with o10
// after o9 and not after o1 as sorting by text would have it.
TEST(DocumentFile, WritesThePageLayout) {
  DocumentPtr doc = sampleDocument();
  const char* expected = R"({
 "format": "quorix-document",
 "version": 1,
 "document": {
  "version": 1,
  "atoms": {
   "a1": {
    "id": "a1",
    "x": 100,
    "y": 200.5,
    "el": "C",
    "charge": 0
   },
   "a2": {
    "id": "a2",
    "x": 134.64,
    "y": -0.25,
    "el": "O",
    "charge": -1,
    "isotope": 18,
    "radical": 1
   },
   "a3": {
    "id": "a3",
    "x": 1e-7,
    "y": 1e+21,
    "el": "C",
    "charge": 0,
    "label": "Phé"
   }
  },
  "bonds": {
   "b4": {
    "id": "b4",
    "a": "a1",
    "b": "a2",
    "order": 1,
    "stereo": "wedge"
   },
   "b5": {
    "id": "b5",
    "a": "a1",
    "b": "a3",
    "order": 2,
    "stereo": "none",
    "place": "left"
   }
  },
  "objects": {
   "o6": {
    "id": "o6",
    "type": "arrow",
    "kind": "curved",
    "x1": 0,
    "y1": 0,
    "x2": 10,
    "y2": 10,
    "bend": 0.3,
    "from": {
     "kind": "atom",
     "id": "a1"
    },
    "to": {
     "kind": "bond",
     "id": "b4"
    }
   },
   "o7": {
    "id": "o7",
    "type": "repeat",
    "style": "round",
    "ends": [
     {
      "x": 1,
      "y": 2,
      "angle": 0.5,
      "bond": "b5",
      "t": 0.25,
      "forward": false,
      "turn": -0.1
     },
     {
      "x": 3,
      "y": 4,
      "angle": -1
     }
    ],
    "size": 56,
    "sub": "n",
    "labelSize": 14.45
   },
   "o8": {
    "id": "o8",
    "type": "bracket",
    "style": "curly",
    "x": 1,
    "y": 2,
    "w": 30,
    "h": 40,
    "sup": "+"
   },
   "o9": {
    "id": "o9",
    "type": "orbital",
    "kind": "dz2",
    "x": 5,
    "y": 6,
    "angle": -1.5707963267948966,
    "size": 36,
    "fill": "solid",
    "invert": true,
    "at": "a2"
   },
   "o10": {
    "id": "o10",
    "type": "text",
    "x": 7,
    "y": 8,
    "text": "line one\n\"two\"",
    "size": 17,
    "bold": true,
    "formula": true
   }
  },
  "style": {
   "bondLength": 40,
   "lineWidth": 1.7,
   "fontSize": 17,
   "bondSpacing": 0.15,
   "colorAtoms": true,
   "terminalCarbons": false
  },
  "seq": 11
 }
}
)";
  EXPECT_EQ(serializeDocument(*doc), expected);
}

TEST(DocumentFile, InRangeDocumentRoundTripsToTheSameText) {
  DocumentPtr doc = sampleDocument();
  std::string text = serializeDocument(*doc);
  DocumentFileRead read = parseDocumentFile(text);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(serializeDocument(*read.document), text);
  EXPECT_EQ(atomKeys(*read.document), "a1 a2 a3");
  // The object itself is compared as well, since equal text alone would not reveal a member that
  // the writer leaves out.
  EXPECT_EQ(*read.document->objects.find("o7"), *doc->objects.find("o7"));
  EXPECT_EQ(read.document->seq, 11);

  // An empty document still writes its three maps, as {} on one line, along with the full style
  // and a counter of 1.
  DocumentPtr empty = model::newDocument();
  EXPECT_EQ(serializeDocument(*empty),
            "{\n \"format\": \"quorix-document\",\n \"version\": 1,\n \"document\": {\n"
            "  \"version\": 1,\n  \"atoms\": {},\n  \"bonds\": {},\n  \"objects\": {},\n"
            "  \"style\": {\n   \"bondLength\": 40,\n   \"lineWidth\": 1.7,\n   \"fontSize\": 17,\n"
            "   \"bondSpacing\": 0.15,\n   \"colorAtoms\": true,\n   \"terminalCarbons\": false\n"
            "  },\n  \"seq\": 1\n }\n}\n");
}

TEST(DocumentFile, RefusesOnlyNonDocumentsAndNewerVersions) {
  // The format is judged before the version, so a foreign format with version 2 is reported as not
  // a document, not as newer. A version is refused when it is a number above 1, so 1.5 fails while
  // the text "2", 0 and -3 are read. The document member follows JavaScript's idea of truth: null,
  // 0, "" and false count as absent, but 5, "x" and [1] are read.
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: read
  } cases[] = {
      {"not json", "{format:", std::string(kNotADocumentMessage)},
      {"empty text", "", std::string(kNotADocumentMessage)},
      {"other format", R"({"format":"other","document":{}})", std::string(kNotADocumentMessage)},
      {"other format and newer version", R"({"format":"x","version":2,"document":{}})",
       std::string(kNotADocumentMessage)},
      {"document absent", R"({"format":"quorix-document"})", std::string(kNotADocumentMessage)},
      {"document null", R"({"format":"quorix-document","document":null})",
       std::string(kNotADocumentMessage)},
      {"document 0", R"({"format":"quorix-document","document":0})",
       std::string(kNotADocumentMessage)},
      {"document empty text", R"({"format":"quorix-document","document":""})",
       std::string(kNotADocumentMessage)},
      {"document false", R"({"format":"quorix-document","document":false})",
       std::string(kNotADocumentMessage)},
      {"root an array", R"([{"format":"quorix-document","document":{}}])",
       std::string(kNotADocumentMessage)},
      {"newer version", R"({"format":"quorix-document","version":2,"document":{}})",
       std::string(kNewerVersionMessage)},
      {"version 1.5", R"({"format":"quorix-document","version":1.5,"document":{}})",
       std::string(kNewerVersionMessage)},
      {"version as text", R"({"format":"quorix-document","version":"2","document":{}})", ""},
      {"version 0", R"({"format":"quorix-document","version":0,"document":{}})", ""},
      {"version negative", R"({"format":"quorix-document","version":-3,"document":{}})", ""},
      {"no version", R"({"format":"quorix-document","document":{}})", ""},
      {"document an array", R"({"format":"quorix-document","document":[1]})", ""},
      {"document a number", R"({"format":"quorix-document","document":5})", ""},
      {"document a text", R"({"format":"quorix-document","document":"x"})", ""},
      {"last duplicate format wins", R"({"format":"x","format":"quorix-document","document":{}})",
       ""},
  };
  for (const Case& c : cases) {
    DocumentFileRead read = parseDocumentFile(c.text);
    EXPECT_EQ(read.error, c.error) << c.name;
    EXPECT_EQ(read.ok(), c.error.empty()) << c.name;
    if (read.ok()) {
      // The rows that read hold an empty object or something that is no object, and both must give
      // an empty document with counter 1 and the default style, not an error.
      EXPECT_TRUE(model::isDocumentEmpty(*read.document)) << c.name;
      EXPECT_EQ(read.document->seq, 1) << c.name;
      EXPECT_EQ(read.document->style, model::defaultStyle()) << c.name;
    }
  }
}

// A file whose maps hold something else than records, or whose bonds join
// atoms it does not hold, would open with parts of the drawing silently
// missing: it is refused. What the reader repairs by its own rules (records
// with unreadable fields, bonds to atoms it dropped) still reads.
TEST(DocumentFile, RefusesADamagedDocumentAndStillRepairsWhatItCan) {
  // Two sound atoms shared by the bond rows, so a refusal there can come from the bond alone.
  const std::string atoms = R"("atoms":{"a1":{"x":0,"y":0},"a2":{"x":1,"y":0}})";
  // What counts is whether the file holds the atom, not whether the atom survives. A bond to a9,
  // which appears nowhere, is damage. A bond to a2 whose x is text is repaired: a2 is dropped for
  // its bad coordinate and the bond goes with it, leaving one atom and no bond. A missing end or a
  // bond from an atom to itself is also dropped quietly, and a map that is null counts as empty.
  struct Case {
    const char* name;
    std::string document;
    std::string error;  // empty: read, with `atomsRead` atoms and `bondsRead` bonds
    std::size_t atomsRead = 0;
    std::size_t bondsRead = 0;
  } cases[] = {
      {"atoms a text", R"({"atoms":"zzz"})", std::string(kDamagedAtomsMessage)},
      {"atoms a list of atoms", R"({"atoms":[{"x":0,"y":0}]})", std::string(kDamagedAtomsMessage)},
      {"atoms a number", R"({"atoms":3})", std::string(kDamagedAtomsMessage)},
      {"an atom that is a number", R"({"atoms":{"a1":{"x":0,"y":0},"a2":7}})",
       std::string(kDamagedAtomsMessage)},
      {"bonds a text", "{" + atoms + R"(,"bonds":"a1-a2"})", std::string(kDamagedBondsMessage)},
      {"a bond that is a list", "{" + atoms + R"(,"bonds":{"b3":["a1","a2"]}})",
       std::string(kDamagedBondsMessage)},
      {"objects a list", R"({"objects":[{"type":"text","x":0,"y":0,"text":"x"}]})",
       std::string(kDamagedObjectsMessage)},
      {"an object that is null", R"({"objects":{"o1":null}})", std::string(kDamagedObjectsMessage)},
      {"a bond from an atom not in the file",
       "{" + atoms + R"(,"bonds":{"b3":{"a":"a9","b":"a2"}}})",
       std::string(kDamagedBondEndMessage)},
      {"a bond to an atom not in the file", "{" + atoms + R"(,"bonds":{"b3":{"a":"a1","b":"a9"}}})",
       std::string(kDamagedBondEndMessage)},
      // Read as the repairs say.
      {"maps null or absent", R"({"atoms":null,"objects":null})", "", 0, 0},
      {"empty maps", R"({"atoms":{},"bonds":{},"objects":{}})", "", 0, 0},
      {"a bond to an atom that was dropped",
       R"({"atoms":{"a1":{"x":0,"y":0},"a2":{"x":"10","y":0}},"bonds":{"b3":{"a":"a1","b":"a2"}}})",
       "", 1, 0},
      {"a bond without its second end", "{" + atoms + R"(,"bonds":{"b3":{"a":"a1"}}})", "", 2, 0},
      {"a bond between one atom", "{" + atoms + R"(,"bonds":{"b3":{"a":"a1","b":"a1"}}})", "", 2,
       0},
      {"an object of an unknown kind", R"({"objects":{"o1":{"type":"picture","x":0,"y":0}}})", "",
       0, 0},
      {"a sound bond", "{" + atoms + R"(,"bonds":{"b3":{"a":"a1","b":"a2"}}})", "", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentFileRead read = parseDocumentFile(
        R"({"format":"quorix-document","version":1,"document":)" + c.document + "}");
    EXPECT_EQ(read.error, c.error);
    ASSERT_EQ(read.ok(), c.error.empty());
    // A refused file has no counts to compare, and its row leaves them at zero.
    if (!read.ok()) continue;
    EXPECT_EQ(read.document->atoms.size(), c.atomsRead);
    EXPECT_EQ(read.document->bonds.size(), c.bondsRead);
  }
  // Stored documents of the library and the session are repaired as before:
  // only an opened file is refused.
  std::optional<base::Json> stored =
      base::parseJson(R"({"atoms":"zzz","bonds":{"b3":{"a":"a1","b":"a9"}}})");
  ASSERT_TRUE(stored);
  // The same kinds of damage that parseDocumentFile refuses: a text in place of the atoms and a
  // bond to absent atoms. Called directly, normalizeDocument treats the atoms as empty, and the
  // bond then has no ends and is dropped.
  EXPECT_TRUE(model::isDocumentEmpty(*normalizeDocument(*stored)));
}

TEST(DocumentFile, ClampsAndDefaultsAtomFields) {
  // Coordinates must be finite numbers or the atom is lost, while other fields are repaired.
  // Numbers are rounded first, with halves going up, so -1.5 gives -1 and 2.5 gives 3, and then
  // held to their range: charge 12 becomes 9, isotope 900 becomes 400, radical 7 becomes 2. An
  // isotope of 0.4 rounds to 0 and is left out. An element is trimmed and its case corrected
  // before it is looked up, and an unknown one becomes carbon.
  struct Case {
    const char* name;
    const char* atom;
    const char* written;  // the atom as written back; empty when dropped
  } cases[] = {
      {"x as text drops the atom", R"({"x":"10","y":0})", ""},
      {"missing y drops the atom", R"({"x":1})", ""},
      {"huge exponent is not finite", R"({"x":1e999,"y":0})", ""},
      {"charge 12 reads 9", R"({"x":0,"y":0,"charge":12})", R"("charge": 9)"},
      {"charge -1.5 rounds up to -1", R"({"x":0,"y":0,"charge":-1.5})", R"("charge": -1)"},
      {"charge 2.5 rounds to 3", R"({"x":0,"y":0,"charge":2.5})", R"("charge": 3)"},
      {"charge as text reads 0", R"({"x":0,"y":0,"charge":"2"})", R"("charge": 0)"},
      {"isotope 0.4 disappears", R"({"x":0,"y":0,"isotope":0.4})", R"("charge": 0)"},
      {"isotope 900 reads 400", R"({"x":0,"y":0,"isotope":900})", R"("isotope": 400)"},
      {"radical 7 reads 2", R"({"x":0,"y":0,"radical":7})", R"("radical": 2)"},
      {"element cl reads Cl", R"({"x":0,"y":0,"el":" cl "})", R"("el": "Cl")"},
      {"element Xx reads C", R"({"x":0,"y":0,"el":"Xx"})", R"("el": "C")"},
      {"element not text reads C", R"({"x":0,"y":0,"el":6})", R"("el": "C")"},
      {"label trimmed", R"({"x":0,"y":0,"label":"  OMe "})", R"("label": "OMe")"},
      {"blank label absent", R"({"x":0,"y":0,"label":"   "})", R"("charge": 0)"},
      {"inner id ignored", R"({"id":"zz","x":0,"y":0})", R"("id": "k")"},
  };
  for (const Case& c : cases) {
    // The atom is stored under the key k, which is the identifier it must end up with, whatever id
    // its own record holds.
    DocumentPtr doc = readDoc(std::string(R"({"atoms":{"k":)") + c.atom + "}}");
    ASSERT_TRUE(doc) << c.name;
    if (std::string(c.written).empty()) {
      EXPECT_TRUE(doc->atoms.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(doc->atoms.size(), 1u) << c.name;
    std::string text = serializeDocument(*doc);
    // The fragment is looked for anywhere in the written file. This works because the file holds a
    // single atom and no bonds or objects.
    EXPECT_NE(text.find(c.written), std::string::npos) << c.name << "\n" << text;
  }
  // In the table, the rows for a vanished isotope and a blank label look for the charge, which is
  // written for a kept atom in any case. Here the two fields are asked directly whether they are
  // empty.
  DocumentPtr doc = readDoc(R"({"atoms":{"k":{"x":0,"y":0,"isotope":0.4,"label":"   "}}})");
  EXPECT_FALSE(doc->atoms.find("k")->isotope);
  EXPECT_FALSE(doc->atoms.find("k")->label);
}

TEST(DocumentFile, DropsBadBondsAndKeepsTheFirstOfAPair) {
  DocumentPtr doc = readDoc(R"({
    "atoms": {"a1": {"x":0,"y":0}, "a2": {"x":1,"y":0}, "a3": {"x":"bad","y":0}},
    "bonds": {
      "b1": {"a":"a1","b":"a2","order":2,"stereo":"wedge","place":"right"},
      "b2": {"a":"a2","b":"a1","order":1},
      "b3": {"a":"a1","b":"a3"},
      "b4": {"a":"a1","b":"a1"},
      "b5": {"a":"a1"}
    }
  })");
  // Four of the five bonds go, for different reasons: b2 joins the same two atoms as b1 in the
  // other direction, b3 ends at an atom that was dropped, b4 joins an atom to itself and b5 lacks
  // its second end. Of a repeated pair the first in the file stays, so the order is 2 and not 1.
  ASSERT_EQ(doc->bonds.size(), 1u);
  const Bond* b1 = doc->bonds.find("b1");
  ASSERT_TRUE(b1);
  EXPECT_EQ(b1->order, 2);
  // The order decides which of the two drawing hints survives. This double bond loses its wedge
  // and keeps its place.
  EXPECT_EQ(b1->stereo, model::BondStereo::None);
  EXPECT_EQ(b1->place, model::BondPlace::Right);

  // An order that is absent, text or out of range reads 1, and the bond then follows the rules of
  // a single bond: stereo is kept, place is dropped. Names are matched exactly, so "Wedge" with a
  // capital is unknown and reads as none.
  struct Case {
    const char* name;
    const char* bond;
    int order;
    model::BondStereo stereo;
    bool hasPlace;
  } cases[] = {
      {"order as text reads 1", R"({"a":"x","b":"y","order":"2"})", 1, model::BondStereo::None,
       false},
      {"order 4 reads 1", R"({"a":"x","b":"y","order":4})", 1, model::BondStereo::None, false},
      {"single keeps stereo, loses place", R"({"a":"x","b":"y","stereo":"hash","place":"left"})", 1,
       model::BondStereo::Hash, false},
      {"unknown stereo reads none", R"({"a":"x","b":"y","stereo":"Wedge"})", 1,
       model::BondStereo::None, false},
      {"triple loses stereo", R"({"a":"x","b":"y","order":3,"stereo":"wedge"})", 3,
       model::BondStereo::None, false},
  };
  for (const Case& c : cases) {
    DocumentPtr d =
        readDoc(std::string(R"({"atoms":{"x":{"x":0,"y":0},"y":{"x":1,"y":0}},"bonds":{"k":)") +
                c.bond + "}}");
    const Bond* b = d->bonds.find("k");
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(b->order, c.order) << c.name;
    EXPECT_EQ(b->stereo, c.stereo) << c.name;
    EXPECT_EQ(b->place.has_value(), c.hasPlace) << c.name;
  }
}

TEST(DocumentFile, PairsOfAtomsWithSeparatorsInTheirKeysStayDistinct) {
  // "x|y"-"z" and "x"-"y|z" are different pairs; both bonds are kept.
  DocumentPtr doc = readDoc(R"({
    "atoms": {"x|y": {"x":0,"y":0}, "z": {"x":1,"y":0}, "x": {"x":2,"y":0}, "y|z": {"x":3,"y":0}},
    "bonds": {"b1": {"a":"x|y","b":"z"}, "b2": {"a":"x","b":"y|z"}}
  })");
  // Joining the two keys with a bar would give "x|y|z" for both pairs, and the second bond would
  // be dropped as a repeat of the first.
  EXPECT_EQ(doc->bonds.size(), 2u);
}

TEST(DocumentFile, ReadsObjectsWithTheirDefaultsAndDropRules) {
  DocumentPtr doc = readDoc(R"({
    "atoms": {"a1": {"x":0,"y":0}, "a2": {"x":"gone","y":0}},
    "bonds": {},
    "objects": {
      "o1": {"type":"arrow","kind":"forward","x1":0,"y1":0,"x2":1,"y2":1,"bend":1,
             "from":{"kind":"atom","id":"a1"}},
      "o2": {"type":"arrow","kind":"curved","x1":0,"y1":0,"x2":1,"y2":1,
             "from":{"kind":"atom","id":"a2"},"to":{"kind":"atom","id":"a1"}},
      "o3": {"type":"arrow","kind":"fishhook","x1":0,"y1":0,"x2":1,"y2":1,"bend":-9},
      "o4": {"type":"arrow","kind":"sideways","x1":0,"y1":0,"x2":1},
      "o5": {"type":"bracket","x":0,"y":0,"w":10,"h":10,"sub":"   ","sup":"abcdefghijklmnopqrstuvwxyz"},
      "o6": {"type":"bracket","x":0,"y":0,"w":0,"h":10},
      "o7": {"type":"repeat","ends":[{"x":0,"y":0},{"x":1,"y":1,"angle":99},{"x":2,"y":2}]},
      "o8": {"type":"repeat","ends":[{"x":0,"y":0}]},
      "o9": {"type":"orbital","x":1,"y":2,"kind":"f","fill":"dark","at":"a2","invert":1},
      "o10": {"type":"text","x":1,"y":2,"text":""},
      "o11": {"type":"text","x":1,"y":2,"text":5},
      "o12": {"type":"picture","x":1,"y":2},
      "o13": {"type":"repeat","style":"square","size":1,"labelSize":1000,
              "ends":[{"x":0,"y":0,"bond":"nope","t":5},{"x":1,"y":1}]}
    },
    "seq": 2
  })");
  std::string kept;
  for (const auto& o : doc->objects) kept += (kept.empty() ? "" : " ") + o->id;
  // Five objects are dropped: o4 lacks an end coordinate, o6 has no width, o8 has one end where
  // two are needed, the text of o11 is a number and the type of o12 is unknown. An odd value in an
  // optional field never costs the object, so o9 stays in spite of its unknown kind and fill.
  EXPECT_EQ(kept, "o1 o2 o3 o5 o7 o9 o10 o13");

  const auto* straight = doc->objects.find("o1")->as<model::ArrowObject>();
  // A forward arrow is straight, so a bend and an attachment given in the file are discarded, even
  // though atom a1 exists.
  EXPECT_FALSE(straight->bend);
  EXPECT_FALSE(straight->from);
  const auto* curved = doc->objects.find("o2")->as<model::ArrowObject>();
  // The file gives no bend, and a curved arrow then takes 0.3.
  EXPECT_EQ(curved->bend, 0.3);
  EXPECT_FALSE(curved->from);  // its atom was dropped
  ASSERT_TRUE(curved->to);
  EXPECT_EQ(curved->to->id, "a1");
  // The bend is held to its range, so -9 reads as -2.5 and keeps its sign.
  EXPECT_EQ(doc->objects.find("o3")->as<model::ArrowObject>()->bend, -2.5);

  const auto* bracket = doc->objects.find("o5")->as<model::BracketObject>();
  // A bracket without a style is square, whereas a repeat without one is round, as o7 shows below.
  EXPECT_EQ(bracket->style, model::BracketStyle::Square);
  EXPECT_FALSE(bracket->sub);
  // The 26 letters are cut to 24, so y and z are lost. The sub of three spaces is blank after
  // trimming and counts as absent.
  EXPECT_EQ(bracket->sup, "abcdefghijklmnopqrstuvwx");

  const auto* repeat = doc->objects.find("o7")->as<model::RepeatObject>();
  EXPECT_EQ(repeat->style, model::BracketStyle::Round);
  EXPECT_EQ(repeat->size, 56);
  // The angle 99 is held to one full turn and not wrapped around. The third end in the file is
  // ignored, because a repeat has exactly two.
  EXPECT_NEAR(repeat->ends[1].angle, 2 * 3.14159265358979323846, 1e-12);
  const auto* clamped = doc->objects.find("o13")->as<model::RepeatObject>();
  EXPECT_EQ(clamped->style, model::BracketStyle::Square);
  // Both sizes are pulled to the nearest limit, 1 up to 2 and 1000 down to 400, and do not fall
  // back to the default of 56.
  EXPECT_EQ(clamped->size, 2);
  EXPECT_EQ(clamped->labelSize, 400);
  // The bond "nope" is not in the document, so the end loses the reference and the t that came
  // with it, but keeps its position.
  EXPECT_FALSE(clamped->ends[0].bond);
  EXPECT_FALSE(clamped->ends[0].t);

  const auto* orbital = doc->objects.find("o9")->as<model::OrbitalObject>();
  // The unknown kind and fill fall back to their defaults, and so do the missing angle and size.
  // The 1 given for invert is no boolean and does not count as true. The reference to a2 goes
  // because that atom was dropped for its text coordinate.
  EXPECT_EQ(orbital->kind, model::OrbitalKind::P);
  EXPECT_EQ(orbital->fill, model::OrbitalFill::Shaded);
  EXPECT_NEAR(orbital->angle, -3.14159265358979323846 / 2, 1e-15);
  EXPECT_EQ(orbital->size, 36);
  EXPECT_FALSE(orbital->invert);
  EXPECT_FALSE(orbital->at);

  const auto* text = doc->objects.find("o10")->as<model::TextObject>();
  // An empty text is a valid text and the object stays, unlike o11, whose text is not a string.
  EXPECT_EQ(text->text, "");
  EXPECT_EQ(text->size, 16);
  // Only kept keys count: o13 is the largest.
  EXPECT_EQ(doc->seq, 14);
}

TEST(DocumentFile, RepeatEndsFollowTheirBond) {
  DocumentPtr doc = readDoc(R"({
    "atoms": {"a1": {"x":0,"y":0}, "a2": {"x":1,"y":0}},
    "bonds": {"b3": {"a":"a1","b":"a2"}},
    "objects": {"o4": {"type":"repeat","ends":[
      {"x":0,"y":0,"bond":"b3","t":2,"forward":0,"turn":-9},
      {"x":1,"y":1,"bond":"b3","forward":false}]}}
  })");
  const auto* repeat = doc->objects.find("o4")->as<model::RepeatObject>();
  // This bond exists, so the members that go with it are kept and repaired: 2 is held to 1, and -9
  // to minus half a turn. The 0 given for forward is no boolean, so the default of true applies.
  EXPECT_EQ(repeat->ends[0].bond, "b3");
  EXPECT_EQ(repeat->ends[0].t, 1);
  EXPECT_EQ(repeat->ends[0].forward, true);
  EXPECT_NEAR(*repeat->ends[0].turn, -3.14159265358979323846, 1e-15);
  // Members missing beside a valid bond are filled in, here with 0.5 and 0, while the false that
  // was given is kept. An end without a bond leaves them empty instead.
  EXPECT_EQ(repeat->ends[1].t, 0.5);
  EXPECT_EQ(repeat->ends[1].forward, false);
  EXPECT_EQ(repeat->ends[1].turn, 0);
}

TEST(DocumentFile, ReadsStyleWithinItsRanges) {
  DocumentPtr doc =
      readDoc(R"({"style":{"bondLength":1000,"lineWidth":0.1,"fontSize":"20","bondSpacing":0.3,)"
              R"("colorAtoms":0,"terminalCarbons":true,"extra":1}})");
  // Numbers outside their range move to the nearest limit, so 1000 becomes 200 and 0.1 becomes
  // 0.3. A value of the wrong type takes the default: the text "20" gives 17, and 0 for colorAtoms
  // gives true.
  EXPECT_EQ(doc->style.bondLength, 200);
  EXPECT_EQ(doc->style.lineWidth, 0.3);
  EXPECT_EQ(doc->style.fontSize, 17);
  EXPECT_EQ(doc->style.bondSpacing, 0.3);
  EXPECT_TRUE(doc->style.colorAtoms);
  EXPECT_TRUE(doc->style.terminalCarbons);
}

TEST(DocumentFile, SeqPassesEveryKeptIdentifier) {
  // The counter is the larger of the stored value, rounded, and the largest kept number plus one,
  // and it is at least 1. With a7, b12, o3 and a stored 2 that gives 13. A key's number is its
  // first run of digits, so b3x counts as 3 and the dash in a-5 is no minus sign. New identifiers
  // are taken from this counter, so a value too low would hand out one already in use.
  struct Case {
    const char* name;
    const char* document;
    std::int64_t seq;
  } cases[] = {
      {"keys a7 b12 o3 and seq 2",
       R"({"atoms":{"a7":{"x":0,"y":0},"a1":{"x":1,"y":0}},)"
       R"("bonds":{"b12":{"a":"a7","b":"a1"}},"objects":{"o3":{"type":"text","x":0,"y":0,"text":""}},"seq":2})",
       13},
      {"stored seq larger", R"({"atoms":{"a7":{"x":0,"y":0}},"seq":40})", 40},
      {"stored seq rounded", R"({"seq":4.5})", 5},
      {"stored seq below 1", R"({"seq":-4})", 1},
      {"key b3x gives 3", R"({"atoms":{"b3x":{"x":0,"y":0}}})", 4},
      {"key a-5 gives 5", R"({"atoms":{"a-5":{"x":0,"y":0}}})", 6},
      {"key without digits gives nothing", R"({"atoms":{"o":{"x":0,"y":0}}})", 1},
      {"dropped key does not count", R"({"atoms":{"a90":{"x":"0","y":0}}})", 1},
      {"stored seq beyond the page's integers", R"({"seq":1e300})", model::kMaxSeq},
  };
  for (const Case& c : cases) EXPECT_EQ(readDoc(c.document)->seq, c.seq) << c.name;
}

TEST(DocumentFile, RenumbersIdentifiersBeyondTheCounterAndKeepsReferences) {
  DocumentPtr doc = readDoc(R"({
    "atoms": {"a4": {"x":0,"y":0}, "a99999999999999999999": {"x":1,"y":0},
              "a9007199254740991": {"x":2,"y":0}},
    "bonds": {"b123456789012345678901234": {"a":"a4","b":"a99999999999999999999"},
              "b6": {"a":"a99999999999999999999","b":"a9007199254740991"}},
    "objects": {
      "o77777777777777777777": {"type":"arrow","kind":"curved","x1":0,"y1":0,"x2":1,"y2":1,
        "from":{"kind":"atom","id":"a99999999999999999999"},
        "to":{"kind":"bond","id":"b123456789012345678901234"}},
      "o8": {"type":"orbital","x":0,"y":0,"at":"a99999999999999999999"},
      "o9": {"type":"repeat","ends":[{"x":0,"y":0,"bond":"b123456789012345678901234"},{"x":1,"y":1}]}
    },
    "seq": 3
  })");
  // The numbers that can stay are 4, 6, 8 and 9, so renaming starts at 10 and runs through atoms,
  // then bonds, then objects: a10, a11, b12, o13. The number 9007199254740991 is 2^53 - 1, the
  // last integer JavaScript holds exactly, and is renamed too because the counter could not pass
  // it.
  EXPECT_EQ(atomKeys(*doc), "a4 a10 a11");
  // The coordinates show which atom received which name, since the list of keys alone would look
  // the same if the two were swapped.
  EXPECT_EQ(doc->atoms.find("a10")->x, 1);
  EXPECT_EQ(doc->atoms.find("a11")->x, 2);
  const Bond* renamed = doc->bonds.find("b12");
  ASSERT_TRUE(renamed);
  // A renamed atom is referred to by bonds, arrows, orbitals and, through bonds, by repeats. These
  // references have to change together with the name, or they would be dropped as dangling. The
  // bond b6 keeps its own name but has both of its ends rewritten.
  EXPECT_EQ(renamed->b, "a10");
  EXPECT_EQ(doc->bonds.find("b6")->a, "a10");
  EXPECT_EQ(doc->bonds.find("b6")->b, "a11");
  const auto* arrow = doc->objects.find("o13")->as<model::ArrowObject>();
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->from->id, "a10");
  EXPECT_EQ(arrow->to->id, "b12");
  EXPECT_EQ(doc->objects.find("o8")->as<model::OrbitalObject>()->at, "a10");
  EXPECT_EQ(doc->objects.find("o9")->as<model::RepeatObject>()->ends[0].bond, "b12");
  EXPECT_EQ(doc->seq, 14);
  // The renumbered document is in range: it reads back to the same text.
  std::string text = serializeDocument(*doc);
  // Reading a repaired file again must change nothing, otherwise identifiers would shift each time
  // a document is saved and opened.
  EXPECT_EQ(serializeDocument(*parseDocumentFile(text).document), text);
}

TEST(DocumentFile, KeepsTheLargestIdentifierTheCounterCanReach) {
  // Here the numbering cannot continue above the largest kept number, because no room is left
  // below the limit. It starts from the bottom instead and finds 1 free.
  DocumentPtr doc = readDoc(R"({"atoms": {"a9007199254740990": {"x":0,"y":0},
                                          "a9007199254740991": {"x":1,"y":0}}})");
  // The first is the largest number kept; the second takes the first free one.
  EXPECT_EQ(atomKeys(*doc), "a9007199254740990 a1");
  // One above 9007199254740990 is the limit itself, so the counter ends exactly there.
  EXPECT_EQ(doc->seq, model::kMaxSeq);
}

TEST(DocumentFile, CutsTextsWithoutSplittingAPair) {
  std::string crab = "\xF0\x9F\xA6\x80";  // U+1F980, two UTF-16 units
  // Lengths are counted in UTF-16 units, and a label may have 40. After 39 letters the crab would
  // fill units 40 and 41, so cutting at 40 would split its pair. The whole character goes and 39
  // units remain.
  std::string label = std::string(39, 'x') + crab + "tail";
  // The same at the limit of 24 for a sub: 23 letters and a pair make 25, so the pair goes.
  std::string sub = std::string(23, 's') + crab;
  std::string text;
  // Builds 2499 times "yy", which is 4998 units, then one more letter and the crab. The pair takes
  // units 5000 and 5001 and so straddles the limit of 5000, which leaves 4999.
  for (int i = 0; i < 2500; ++i) text += i == 2499 ? "y" + crab : "yy";
  DocumentPtr doc =
      readDoc(std::string(R"({"atoms":{"a1":{"x":0,"y":0,"label":")") + label +
              R"("}},"objects":{"o2":{"type":"bracket","x":0,"y":0,"w":1,"h":1,"sub":")" + sub +
              R"("},"o3":{"type":"text","x":0,"y":0,"text":")" + text + R"("}}})");
  EXPECT_EQ(*doc->atoms.find("a1")->label, std::string(39, 'x'));
  EXPECT_EQ(*doc->objects.find("o2")->as<model::BracketObject>()->sub, std::string(23, 's'));
  const std::string& kept = doc->objects.find("o3")->as<model::TextObject>()->text;
  EXPECT_EQ(base::utf16Length(kept), 4999u);
  // The limits count UTF-16 units but the string holds UTF-8, where the crab takes four bytes. A
  // cut in the wrong place would leave some of them behind and the text would no longer be valid.
  EXPECT_TRUE(base::isWellFormedUtf8(kept));
  // A label of 50 characters keeps its first 40; a text of 6000 its first 5000.
  DocumentPtr longer =
      readDoc(std::string(R"({"atoms":{"a1":{"x":0,"y":0,"label":")") + std::string(50, 'L') +
              R"("}},"objects":{"o2":{"type":"text","x":0,"y":0,"text":")" +
              std::string(6000, 'T') + R"("}}})");
  // These letters take one unit and one byte apiece, so size() can stand for the length in units.
  EXPECT_EQ(longer->atoms.find("a1")->label->size(), 40u);
  // A cut that ends on a space leaves no trailing space, so the label reads the same again.
  DocumentPtr spaced = readDoc(std::string(R"({"atoms":{"a1":{"x":0,"y":0,"label":")") +
                               std::string(39, 'L') + R"( tail"}}})");
  // Unit 40 is the space, so the label is trimmed after the cut as well as before it.
  EXPECT_EQ(*spaced->atoms.find("a1")->label, std::string(39, 'L'));
  EXPECT_EQ(longer->objects.find("o2")->as<model::TextObject>()->text.size(), 5000u);
}

TEST(DocumentFile, WritesLoneSurrogatesEscaped) {
  DocumentPtr doc = readDoc(
      R"({"objects":{"o1":{"type":"text","x":0,"y":0,"text":"a\ud800b\udfffc\ud83e\uddeae"}}})");
  std::string text = serializeDocument(*doc);
  EXPECT_NE(text.find(R"("text": "a\ud800b\udfffc)"
                      "\xF0\x9F\xA7\xAA"
                      R"(e")"),
            std::string::npos)
      << text;
  EXPECT_TRUE(base::isWellFormedUtf8(text));
  EXPECT_EQ(serializeDocument(*parseDocumentFile(text).document), text);
}

TEST(DocumentFile, WalksMapsInThePagesKeyOrder) {
  DocumentPtr doc = readDoc(R"({"atoms":{"b":{"x":0,"y":0},"10":{"x":1,"y":0},"2":{"x":2,"y":0},)"
                            R"("b":{"x":5,"y":0}}})");
  // JavaScript walks keys that look like array indexes first, in rising order, and the others in
  // the order they were added. So 2 and 10 come before b, although b stands first in the file.
  EXPECT_EQ(atomKeys(*doc), "2 10 b");
  // A repeated key keeps its first place in the order but takes the last value, 5 and not 0.
  EXPECT_EQ(doc->atoms.find("b")->x, 5);
}

TEST(DocumentFile, TellsDocumentsByExtensionOrOpeningText) {
  // The extension alone is enough, in any case, even when the text is something else. Otherwise
  // the text must open with a brace after white space and hold the format name in its quotes near
  // the start. The brace, 382 spaces and the 17 characters of the quoted name end at exactly 400
  // and count, while with 390 spaces the name ends at 408 and comes too late.
  struct Case {
    const char* name;
    const char* extension;
    std::string text;
    bool document;
  } cases[] = {
      {"extension in capitals", "QUORIX", "CCO", true},
      {"json naming the format", "json", " \n\t{\"format\": \"quorix-document\"}", true},
      {"no brace first", "txt", "x{\"format\": \"quorix-document\"}", false},
      {"format name without quotes", "txt", "{format: quorix-document}", false},
      {"format name too late", "txt", "{" + std::string(390, ' ') + "\"quorix-document\"", false},
      {"format name just in time", "txt", "{" + std::string(382, ' ') + "\"quorix-document\"",
       true},
      {"molfile", "mol",
       "\n  Quorix          2D\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n", false},
      {"leading no-break space counts as white space", "txt", "\xC2\xA0{\"quorix-document\"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(isDocumentText(c.extension, c.text), c.document) << c.name;
}

}  // namespace
}  // namespace quorix::documents

namespace quorix::documents {
namespace {

// A document file is read off a tape; a library entry, a session and the page
// clipboard hand `normalizeDocument` a parsed value. Both must give the same
// document for any file: members of every odd type, out of range, repeated,
// dangling, escaped or not UTF-8. The file reader gives that document too,
// unless it refuses the file as damaged.
TEST(DocumentFile, ReadsEveryFileAsTheParsedValueReads) {
  // Longer than the 5000 units a text may keep, as the label below exceeds its 40, so both readers
  // have to cut and must do so at the same place.
  std::string longText(6000, 'x');
  std::string longLabel(50, 'L');
  struct Case {
    const char* name;
    std::string document;
  } cases[] = {
      {"empty", "{}"},
      {"not an object", "[1,2]"},
      {"a number", "7"},
      {"maps of the wrong kind", R"({"atoms":[],"bonds":"b","objects":3,"style":[],"seq":"9"})"},
      {"atoms of every odd type",
       R"({"atoms":{"a1":{"x":"10","y":0},"a2":{"x":1,"y":2,"el":5,"charge":"1"},)"
       R"("a3":{"x":1e400,"y":0},"a4":{"x":-0,"y":1.5,"el":" cl ","charge":12.5,"isotope":0.4,)"
       R"("radical":7,"label":{"t":1}},"a5":null,"a6":[1,2],"a7":{"x":3,"y":4,"el":"Xx",)"
       R"("charge":-1.5,"isotope":400.6,"radical":1.5,"label":"  )" +
           longLabel + R"(  "}}})"},
      {"repeated members: the last one wins",
       R"({"atoms":{"a1":{"x":1,"y":1,"x":5,"el":"N","el":"O"},"a1":{"x":9,"y":9}},)"
       R"("atoms":{"a2":{"x":2,"y":2},"a3":{"x":3,"y":3}},)"
       R"("bonds":{"b1":{"a":"a2","b":"a3","order":2,"order":3}},"seq":1,"seq":40})"},
      {"array index keys come first",
       R"({"atoms":{"x":{"x":0,"y":0},"10":{"x":1,"y":0},"2":{"x":2,"y":0},"01":{"x":3,"y":0}},)"
       R"("bonds":{"5":{"a":"x","b":"2"},"b":{"a":"10","b":"01"}}})"},
      {"escaped keys and texts",
       R"({"atoms":{"\u0061\u0031":{"\u0078":1,"y":2,"label":"\u00e9\ud83e\uddea\ud800"},)"
       "\"a2\":{\"x\":3,\"y\":4,\"label\":\"bad \xFF" " byte \xE2\x88\"}},"
       R"("bonds":{"b\u0033":{"a":"a1","b":"\u00612","stereo":"wedge"}}})"},
      {"bonds dropped and kept",
       R"({"atoms":{"a1":{"x":0,"y":0},"a2":{"x":1,"y":0},"a3":{"x":"1","y":0}},)"
       R"("bonds":{"b1":{"a":"a1","b":"a1"},"b2":{"a":"a1","b":"a9"},"b3":{"a":"a1","b":"a3"},)"
       R"("b4":{"a":"a2","b":"a1","order":"2","stereo":"hash","place":"left"},)"
       R"("b5":{"a":"a1","b":"a2","order":2},"b6":{"a":1,"b":"a2"},"b7":[],)"
       R"("b8":{"a":"a2","b":"a1"}}})"},
      {"objects with odd members",
       R"({"atoms":{"a1":{"x":0,"y":0},"a2":{"x":40,"y":0}},"bonds":{"b1":{"a":"a1","b":"a2"}},)"
       R"("objects":{"o1":{"type":"arrow","x1":0,"y1":0,"x2":1,"y2":"1"},)"
       R"("o2":{"type":"arrow","kind":"curved","x1":0,"y1":0,"x2":1,"y2":1,"bend":9,)"
       R"("from":{"kind":"atom","id":"a1"},"to":{"kind":"bond","id":"b9"}},)"
       R"("o3":{"type":"arrow","kind":"forward","x1":0,"y1":0,"x2":1,"y2":1,"bend":1,"from":{"kind":"atom","id":"a1"}},)"
       R"("o4":{"type":"bracket","x":0,"y":0,"w":0,"h":5},"o5":{"type":"bracket","x":0,"y":0,"w":5,"h":5,"sub":"   ","sup":"12345678901234567890123456789"},)"
       R"("o6":{"type":"repeat","ends":[{"x":0,"y":0,"bond":"b1","t":7,"forward":false,"turn":9},{"x":1,"y":1,"angle":99},{"x":"no"}],"labelSize":1},)"
       R"("o7":{"type":"repeat","ends":[{"x":0,"y":0}]},"o8":{"type":"repeat","ends":{"0":{}}},)"
       R"("o9":{"type":"orbital","x":1,"y":2,"kind":"f","angle":"1","size":0,"fill":"solid","invert":1,"at":"a2"},)"
       R"("o10":{"type":"text","x":1,"y":2,"text":")" +
           longText + R"(","bold":true,"italic":"yes","formula":true,"size":1000},)"
       R"("o11":{"type":"text","x":1,"y":2,"text":5},"o12":{"type":"polygon","x":0,"y":0},"o13":"text"},)"
       R"("style":{"bondLength":1000,"lineWidth":"2","fontSize":-5,"bondSpacing":0.2,"colorAtoms":0,"terminalCarbons":true,"extra":1}})"},
      {"identifiers beyond the counter",
       R"({"atoms":{"a99999999999999999999":{"x":0,"y":0},"a2":{"x":1,"y":0}},)"
       R"("bonds":{"b1":{"a":"a99999999999999999999","b":"a2"}},)"
       R"("objects":{"o3":{"type":"orbital","x":0,"y":0,"at":"a99999999999999999999"}},"seq":5})"},
      {"unknown members of every kind",
       R"({"version":7,"deep":[[[[{"a":[{"b":null}]}]]]],"atoms":{"a1":{"x":0,"y":0,"id":"zz","n":[1,{"q":"\n"}]}}})"},
  };
  // Refused by the file reader as damaged, with the message of the first damage.
  const std::map<std::string, std::string_view> refused = {
      {"maps of the wrong kind", kDamagedAtomsMessage},
      {"atoms of every odd type", kDamagedAtomsMessage},
      {"bonds dropped and kept", kDamagedBondEndMessage},
      {"objects with odd members", kDamagedObjectsMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text =
        R"({"format":"quorix-document","version":1,"document":)" + c.document + "}";
    std::optional<base::Json> value = base::parseJson(text);
    std::optional<base::JsonTape> tape = base::parseJsonTape(text);
    // Both parsers have to accept the text, even the row with bytes that are not UTF-8. Stopping
    // here matters, because both results are dereferenced next.
    ASSERT_TRUE(value && tape);
    DocumentPtr fromValue = normalizeDocument(*value->find("document"));
    DocumentPtr fromTape = normalizeDocument(tape->root().find("document"));
    // The written text stands for the whole document, so a difference in key order, renamed
    // identifiers or the counter shows up as well as one in a value.
    EXPECT_EQ(serializeDocument(*fromTape), serializeDocument(*fromValue));
    DocumentFileRead read = parseDocumentFile(text);
    // The two normalizers have been compared by now, so a file that is refused still proves that
    // they agree. A row not listed as refused must read without an error.
    auto refusal = refused.find(c.name);
    if (refusal != refused.end()) {
      // Damage is reported in the order atoms, bonds, objects: the row with three wrong maps names
      // the atoms. Within the bonds it goes by their order, so b2 with its absent atom a9 is
      // reported before b7, which is a list.
      EXPECT_EQ(read.error, refusal->second);
      continue;
    }
    ASSERT_TRUE(read.ok()) << read.error;
    // A file that is accepted must give the same document as the parsed value, so looking for
    // damage may refuse a file but must not alter what is read.
    EXPECT_EQ(serializeDocument(*read.document), serializeDocument(*fromValue));
  }
}

}  // namespace
}  // namespace quorix::documents
