/*
 * Checks how a file picked by the user becomes a drawing or a message that says why not. The name,
 * the text and a picture flag go into decodeOpenedFile, which weighs the extension and the content
 * together, while libraryRoute tells which texts go to the cheminformatics library and in what
 * form. The tests run from splitting paths through refusals and routing to drawings that open, and
 * they compare messages word for word.
 */
#include "documents/opened_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "documents/document_file.h"
#include "figures/embedded_document.h"
#include "interchange/molfile.h"
#include "interchange/molfile_fixtures.h"
#include "model/fixtures.h"

namespace quorix::documents {
namespace {

using interchange::testing::kEthanolMolfile;

using model::testing::atomAt;
using model::testing::bondOf;
using model::testing::documentOf;

// Both kinds of slash end a folder, so paths from Windows work too. The extension comes back in
// lower case, while the file name and its base keep their letters. Only the last dot splits a
// name, so "archive.mol.gz" has the base "archive.mol".
TEST(FileNames, NameBaseAndExtension) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* base;  // of the file name
    const char* extension;  // of the whole path
  } cases[] = {
      {"/Users/x/Ring.quorix", "Ring.quorix", "Ring", "quorix"},
      {"C:\\Drawings\\benzene.MOL", "benzene.MOL", "benzene", "mol"},
      {"plain", "plain", "plain", ""},
      {"archive.mol.gz", "archive.mol.gz", "archive.mol", "gz"},
      // A name whose only dot leads keeps it; its extension is what follows.
      {".profile", ".profile", ".profile", "profile"},
      // The extension of the whole path: the folder's dot counts when the
      // file name has none.
      {"/data/set.v2/notes", "notes", "notes", "v2/notes"},
      {"/folder/", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileNameOf(c.path), c.fileName) << c.path;
    // The base is taken from the expected file name, not from the result above, so a mistake in
    // one function does not show up as a failure of the other.
    EXPECT_EQ(baseName(c.fileName), c.base) << c.path;
    EXPECT_EQ(fileExtension(c.path), c.extension) << c.path;
  }
}

// The current style handed to the decoder. Its leading 30 is the bond length that the Molfile test
// at the end expects.
const model::Style kStyle{30, 2, 12, 0.2, false, true};

// Gives the message of a refused file. A file that opens gives a marker instead, so a case that
// should have been refused fails with a readable difference.
std::string decodeError(const std::string& name, const std::string& text, bool picture = false) {
  DecodeResult result = decodeOpenedFile({name, text, picture}, kStyle);
  return result.ok() ? "<opened>" : result.error;
}


TEST(OpenedFile, RefusedFilesSayWhy) {
  const std::string newer = R"({"format":"quorix-document","version":2,"document":{}})";
  // The counts line names V3000, and that alone decides the message: the file holds no atoms
  // either, yet the answer is about the library and not about the missing atoms.
  const std::string v3000 =
      "\n  Other\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  END\n";
  const std::string noAtoms =
      "empty\n\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n";
  std::string truncated = kEthanolMolfile;
  // Cuts the text right before the second bond line, while the counts line still promises two
  // bonds. The reader therefore has to report bond 2 rather than open a smaller molecule. The
  // search must find that line in the fixture, since resizing to npos would throw.
  truncated.resize(truncated.find("  2  3  1  0"));
  struct Case {
    const char* name;
    std::string fileName;
    std::string text;
    // True when the shell has already looked inside the picture, so that the text is the document
    // it took out, or empty if it found none. This is why "figure.pdf" has two messages: unset, it
    // asks for the desktop app, and set with an empty text, it says there is no drawing.
    bool picture;
    std::string message;
  } cases[] = {
      {"prose", "notes.txt", "Hello, colleague.\nThe samples arrived.\n", false,
       "This file is not a format Quorix can read."},
      {"an empty file", "empty.txt", "", false, "This file is not a format Quorix can read."},
      {"only comments", "list.smi", "# nothing here\n\n# at all\n", false,
       "This file is not a format Quorix can read."},
      {"SMILES after a comment line", "caffeine.smi",
       "# caffeine\nCN1C=NC2=C1C(=O)N(C(=O)N2C)C caffeine\n", false,
       "Reading SMILES needs the chemistry library, which is not available."},
      // A malformed SMILES is refused with its reason, never handed on to be
      // read as a smaller molecule.
      {"SMILES cut short", "aspirin.smi", "CC(=O)Oc1ccccc1C(=O aspirin\n", false,
       "The SMILES opens a parenthesis that is never closed."},
      {"SMILES with a ring bond left open", "ring.smi", "C1CC\n", false,
       "The SMILES leaves ring bond 1 open."},
      {"SMILES with two bond symbols in a row", "ethene.smiles", "C==C\n", false,
       "The SMILES has two bond symbols in a row."},
      {"a malformed SMILES in a text file", "ethene.txt", "C==C\n", false,
       "This file is not a format Quorix can read."},
      {"a V3000 Molfile", "big.mol", v3000, false,
       "Reading V3000 Molfiles needs the chemistry library, which is not available."},
      {"a Molfile without atoms", "none.mol", noAtoms, false, "The molfile contains no atoms."},
      {"a Molfile cut short", "cut.sdf", truncated, false, "Bond 2 is malformed."},
      {"a picture made elsewhere", "photo.png", "\x89PNG\r\n\x1a\nrest", false,
       "There is no Quorix drawing inside this picture. Only figures made by Quorix can be "
       "opened for editing."},
      {"a PDF read as text in a browser", "figure.pdf", "%PDF-1.4 no metadata", false,
       "Opening a PDF figure needs the Quorix desktop app."},
      {"a PDF the shell found no drawing in", "figure.pdf", "", true,
       "There is no Quorix drawing inside this picture. Only figures made by Quorix can be "
       "opened for editing."},
      {"a document from a newer version", "new.quorix", newer, false,
       "This document was made with a newer version of Quorix."},
      // The extension makes it a document, so it is never read as a Molfile.
      {"a Molfile named as a document", "x.QUORIX", kEthanolMolfile, false,
       "This file is not a Quorix document."},
  };
  // The extension changes how much a refusal tells: "C==C" gets its exact reason in a .smiles
  // file, but only the general message in a .txt file, where nothing says it was meant as SMILES.
  for (const Case& c : cases) EXPECT_EQ(decodeError(c.fileName, c.text, c.picture), c.message) << c.name;
}

// Which files go to the cheminformatics library, and what it is given.
TEST(OpenedFile, TheLibraryReadsSmilesV3000AndMolfilesTheReaderCannotTakeAsTheyStand) {
  const std::string v3000 =
      "\n  Other\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  END\n";
  // Every atom on the origin: a file written without coordinates.
  std::string stacked = kEthanolMolfile;
  // The first atom of the fixture is already on the origin, so moving the other two is enough.
  // Each replacement is 20 characters, two columns of 10, because Molfile fields are found by
  // position and a shorter text would shift the rest of the line.
  for (const char* at : {"    1.2990    0.7500", "    2.5981    0.0000"})
    stacked.replace(stacked.find(at), 20, "    0.0000    0.0000");
  std::string aromatic = kEthanolMolfile;
  // Bond type 4 is the aromatic one in a Molfile. The 12 characters are four columns of three:
  // both atoms, the type and the stereo field.
  aromatic.replace(aromatic.find("  2  3  1  0"), 12, "  2  3  4  0");
  struct Case {
    const char* name;
    std::string fileName, text;
    std::string kind, routeText;  // no kind: the editor reads it alone
    // True for the V2000 Molfiles with stacked atoms or an aromatic bond. It is false for SMILES
    // and V3000, which decodeOpenedFile refuses in the test above because the library is not
    // available.
    bool ownReading;
  } cases[] = {
      {"SMILES after a comment line", "caffeine.smi", "# caffeine\nCN1C=NC2=C1C(=O)N(C(=O)N2C)C caffeine\n",
       "smiles", "CN1C=NC2=C1C(=O)N(C(=O)N2C)C", false},
      {"a V3000 Molfile", "big.mol", v3000, "molfile", v3000, false},
      {"a Molfile whose atoms share one point", "flat.mol", stacked, "molfile", stacked, true},
      {"an aromatic Molfile", "ring.mol", aromatic, "molfile", aromatic, true},
      {"a plain Molfile", "ethanol.mol", kEthanolMolfile, "", "", false},
      {"prose", "notes.txt", "Hello, colleague.\n", "", "", false},
      {"a malformed SMILES (refused by the own reading)", "cut.smi", "CC(=O)Oc1ccccc1C(=O\n", "",
       "", false},
      {"a Molfile cut short", "cut.mol", std::string(kEthanolMolfile).substr(0, 90), "", "", false},
      {"a document", "x.quorix", R"({"format":"quorix-document","version":1,"document":{}})", "", "", false},
  };
  for (const Case& c : cases) {
    // A SMILES is passed on without its comment line and without the title after it, but a Molfile
    // goes whole. No route means either that the editor reads the file alone or that its own
    // reading refuses it, as with the SMILES cut short.
    std::optional<LibraryRoute> route = libraryRoute({c.fileName, c.text, false});
    ASSERT_EQ(route.has_value(), !c.kind.empty()) << c.name;
    if (!route) continue;
    EXPECT_EQ(route->kind, c.kind) << c.name;
    EXPECT_EQ(route->text, c.routeText) << c.name;
    EXPECT_EQ(route->ownReading, c.ownReading) << c.name;
  }
}

// A SMILES file opens its first structure; the others are counted, so that
// the user hears they were left out.
TEST(OpenedFile, CountsTheStructuresOfASmilesFileThatAreLeftOut) {
  struct Case {
    const char* name;
    std::string text;
    // Structures after the first one. In the case of three, comments and the blank line do not
    // count, and neither the indent nor the carriage return hides the benzene line, so 3 - 1 = 2.
    std::size_t leftOut;
    std::string notice;
  } cases[] = {
      {"one structure", "CCO ethanol\n", 0, ""},
      {"three, with comments and blank lines",
       "# set\nCCO ethanol\n\n  c1ccccc1 benzene\r\n# done\nCC(=O)O\n", 2,
       "Only the first structure in \u201Cset.smi\u201D was opened; 2 others were left out."},
      {"two", "CCO\nCC", 1,
       "Only the first structure in \u201Cset.smi\u201D was opened; 1 other was left out."},
      {"a later line that is no SMILES", "CCO\ndone, 1 structure\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<LibraryRoute> route = libraryRoute({"set.smi", c.text, false});
    ASSERT_TRUE(route);
    // The last line counts even without a line break, as in "CCO\nCC". A later line that is not
    // SMILES adds nothing and does not stop the first structure from being routed.
    EXPECT_EQ(route->leftOut, c.leftOut);
    // With nothing left out the notice is empty, and with one the wording turns to the singular.
    EXPECT_EQ(leftOutNotice("set.smi", route->leftOut), c.notice);
  }
}

// Turns a document into text so that two drawings can be compared by content and not by pointer. A
// null pointer gives a marker that no document file could equal.
std::string textOf(const model::DocumentPtr& doc) {
  return doc ? serializeDocument(*doc) : "<none>";
}

TEST(OpenedFile, DocumentsAndFiguresOpenAsTheDrawingTheyHold) {
  model::DocumentPtr drawing = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0, "N")},
                                          {bondOf("b3", "a1", "a2", 2)});
  const std::string file = serializeDocument(*drawing);
  // The same document text wrapped in a figure, so each case in the table must lead back to one
  // drawing.
  const std::string svg = figures::embedInSvg("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", file);
  struct Case {
    const char* name;
    std::string fileName;
    std::string text;
    bool picture;
    // True when the file itself is a document, whatever its extension, as "Ring.json" shows. It is
    // false when the document came out of a figure, even if the text handed over is exactly the
    // same, so the picture flag makes the difference.
    bool native;
  } cases[] = {
      {"a document file", "Ring.quorix", file, false, true},
      {"a document file under another extension", "Ring.json", file, false, true},
      {"an SVG figure read as text", "figure.svg", svg, false, false},
      {"a figure whose document the shell took out", "figure.pdf", file, true, false},
      {"a figure under an unknown extension that the shell read", "figure.bin", file, true, false},
  };
  for (const Case& c : cases) {
    DecodeResult result = decodeOpenedFile({c.fileName, c.text, c.picture}, kStyle);
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error;
    EXPECT_EQ(result.value->native, c.native) << c.name;
    // The file's own style, not the current one.
    EXPECT_EQ(textOf(result.value->doc), textOf(parseDocumentFile(file).document)) << c.name;
  }
}

TEST(OpenedFile, AMolfileIsScaledToTheBondLengthAndCentredInTheCurrentStyle) {
  // The Molfile is recognised by its content, so a .txt file and a name without an extension must
  // give the same drawing as a .mol file.
  for (const char* name : {"ethanol.mol", "ethanol.txt", "ethanol"}) {
    DecodeResult result = decodeOpenedFile({name, kEthanolMolfile, false}, kStyle);
    ASSERT_TRUE(result.ok()) << name << ": " << result.error;
    EXPECT_FALSE(result.value->native);
    const model::Document& doc = *result.value->doc;
    EXPECT_EQ(doc.style, kStyle);
    ASSERT_EQ(doc.atoms.size(), 3u);
    ASSERT_EQ(doc.bonds.size(), 2u);
    std::vector<std::string> elements;
    // The limits start at opposite infinities so that the first atom replaces them.
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const auto& atom : doc.atoms) {
      elements.push_back(atom->el);
      minX = std::min(minX, atom->x), maxX = std::max(maxX, atom->x);
      minY = std::min(minY, atom->y), maxY = std::max(maxY, atom->y);
    }
    EXPECT_EQ(elements, (std::vector<std::string>{"C", "C", "O"}));
    // In the file the middle atom is at (1.2990, 0.7500) from the first, a distance of about 1.5,
    // so reaching 30 takes a factor of about 20.
    for (const auto& bond : doc.bonds) {
      const model::Atom* a = doc.atoms.find(bond->a);
      const model::Atom* b = doc.atoms.find(bond->b);
      // Scaled unless already within 0.1 % of the length.
      EXPECT_NEAR(std::hypot(a->x - b->x, a->y - b->y), 30, 0.03) << name;
    }
    // The middle of the bounding box lies on the origin, not the mean of the atoms. Scaled by 20,
    // the height of 0.75 becomes 15, so the middle carbon ends near y = -7.5 and its neighbours
    // near 7.5.
    EXPECT_NEAR((minX + maxX) / 2, 0, 1e-9) << name;
    EXPECT_NEAR((minY + maxY) / 2, 0, 1e-9) << name;
    // The middle carbon is above its neighbours: y points down in the drawing.
    EXPECT_LT(doc.atoms.find(doc.bonds.begin()->get()->b)->y, minY + 1e-9) << name;
  }
}

}  // namespace
}  // namespace quorix::documents
