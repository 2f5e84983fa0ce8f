/*
 * Checks the Molfile writer and reader against exact text, mostly by fixed columns, because a
 * V2000 field is known only by its position in the line. Small helpers build documents and file
 * text, and two more unwrap the results, so that a failed write or read is reported with its error
 * text. The writer tests go from document to text and the reader tests from text to a fragment;
 * one test then joins both directions and shows what the format loses. Tables of cases name the
 * odd inputs, and an empty error in such a table means the text must be accepted. The last tests
 * cover the cheap checks on raw text and the choice between the editor's own reader and the
 * library.
 */
#include "interchange/molfile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "interchange/molfile_fixtures.h"
#include "interchange/molfile_import.h"

namespace quorix::interchange {
namespace {

using model::Atom;
using model::Bond;
using model::BondStereo;
using model::DocumentPtr;

// Splits on line feeds only, so a carriage return would stay in the line and show up in a
// comparison. A line feed at the very end adds no empty last line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Takes both lists by value, since the lambda hands out its own copies. Atoms go in before the
// bonds that name them by id.
DocumentPtr docWith(std::vector<Atom> atoms, std::vector<Bond> bonds) {
  return model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
    for (Atom& a : atoms) d.putAtom(a);
    for (Bond& b : bonds) d.putBond(b);
  });
}

// Fields not listed here keep the defaults of Atom. Tests that need a label, isotope or radical
// set it on the returned value before building the document.
Atom atom(std::string id, double x, double y, std::string el = "C", int charge = 0) {
  Atom a;
  a.id = std::move(id);
  a.x = x;
  a.y = y;
  a.el = std::move(el);
  a.charge = charge;
  return a;
}

// Fills Bond by position, with its last member left empty, so the order of the arguments must
// follow the order of Bond's members.
Bond bond(std::string id, std::string a, std::string b, int order = 1,
          BondStereo stereo = BondStereo::None) {
  return Bond{std::move(id), std::move(a), std::move(b), order, stereo, std::nullopt};
}

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
// The empty result on failure keeps the code from dereferencing a value that is not there.
MolfileWrite written(const model::Document& doc, const MolfileOptions& options = {}) {
  MolfileWriteResult r = writeMolfile(doc, options);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.ok() ? *r.value : MolfileWrite{};
}

// Counterpart of written() for reading: reports the reader's error text and then returns an empty
// result.
MolfileRead readOk(const std::string& text) {
  MolfileReadResult r = readMolfile(text);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.ok() ? *r.value : MolfileRead{};
}

// Pins the layout and the change of coordinates. Forty document units become 1.5, x is measured
// from the leftmost atom and y is turned upwards from the lowest one. So a2 at (134.64, 180) gives
// 34.64 * 0.0375 = 1.2990 and (240 - 180) * 0.0375 = 2.2500.
TEST(MolfileWriter, WritesTheExampleExactly) {
  Atom ph = atom("a3", 100, 240);
  ph.label = "Ph";
  DocumentPtr doc = docWith({atom("a1", 100, 200), atom("a2", 134.64, 180, "O", -1), ph},
                            {bond("b4", "a1", "a2", 1, BondStereo::Wedge), bond("b5", "a1", "a3")});
  MolfileWrite w = written(*doc, {"Example"});
  EXPECT_EQ(w.text,
            "Example\n"
            "  Quorix          2D\n"
            "\n"
            "  3  2  0  0  1  0  0  0  0  0999 V2000\n"
            "    0.0000    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
            "    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
            "    0.0000    0.0000    0.0000 R   0  0  0  0  0  0  0  0  0  0  0  0\n"
            "  1  2  1  1  0  0  0\n"
            "  1  3  1  0  0  0  0\n"
            "M  CHG  1   2  -1\n"
            "M  END\n");
  // The label "Ph" has no element symbol to stand for it, so its atom is written as R and counted
  // here, which lets a caller tell that something was lost.
  EXPECT_EQ(w.placeholders, 1);
  // Atom n of the file is order[n - 1], the only link back to document ids, as the text itself
  // holds none.
  EXPECT_EQ(w.order, (std::vector<std::string>{"a1", "a2", "a3"}));
  auto lines = linesOf(w.text);
  // Fixed widths: ten fields of three, "999" and " V2000" make 39 for the counts line, and seven
  // fields of three make 21 for a bond line. A charge line with one entry is 6 + 3 + 4 + 4 = 17.
  EXPECT_EQ(lines[3].size(), 39u);
  EXPECT_EQ(lines[4].size(), 69u);
  EXPECT_EQ(lines[7].size(), 21u);
  EXPECT_EQ(lines[9].size(), 17u);
}

TEST(MolfileWriter, WritesPropertiesStereoAndMaps) {
  std::vector<Atom> atoms;
  // Nine charged atoms are one more than a property line holds, which forces a second "M  CHG"
  // line.
  for (int i = 0; i < 9; ++i) atoms.push_back(atom("a" + std::to_string(i + 1), i * 40, 0, "N", 1));
  atoms[0].isotope = 15;
  atoms[1].radical = 1;
  atoms[2].radical = 2;
  // Two ways to become a placeholder: a label on the fourth atom and an unknown element on the
  // fifth. Both keep their charge in the output, but the fourth loses its isotope.
  atoms[3].label = "R1";
  atoms[3].isotope = 13;
  atoms[4].el = "Xx";
  DocumentPtr doc =
      docWith(atoms, {bond("b1", "a1", "a2", 1, BondStereo::Wavy), bond("b2", "a2", "a3", 2),
                      bond("b3", "a3", "a4", 2), bond("b4", "a4", "a5", 1, BondStereo::Bold)});
  MolfileOptions options;
  options.mapAtoms = true;
  // b2 is double and b4 is single. Only the double bond may take the "either" mark 3, so naming b4
  // here must leave its stereo field at 0.
  options.unspecified = {"b2", "b4"};
  MolfileWrite w = written(*doc, options);
  auto lines = linesOf(w.text);
  EXPECT_EQ(lines[3].substr(12, 3), "  0");  // a wavy bond sets no chiral flag
  // Columns 60 to 62 hold the atom map number, which is the atom's place in the file, here 1 for
  // the first and 9 for the last.
  EXPECT_EQ(lines[4].substr(60, 3), "  1");
  EXPECT_EQ(lines[12].substr(60, 3), "  9");
  EXPECT_EQ(lines[7].substr(31, 3), "R  ");
  EXPECT_EQ(lines[8].substr(31, 3), "R  ");
  EXPECT_EQ(w.placeholders, 2);
  EXPECT_EQ(lines[13], "  1  2  1  4  0  0  0");
  EXPECT_EQ(lines[14], "  2  3  2  3  0  0  0");  // unspecified double bond
  EXPECT_EQ(lines[15], "  3  4  2  0  0  0  0");
  EXPECT_EQ(lines[16], "  4  5  1  0  0  0  0");  // bold writes 0, never 3
  EXPECT_EQ(lines[17], "M  CHG  8   1   1   2   1   3   1   4   1   5   1   6   1   7   1   8   1");
  EXPECT_EQ(lines[18], "M  CHG  1   9   1");
  EXPECT_EQ(lines[19], "M  ISO  1   1  15");  // the R atom's isotope is dropped
  // The file numbers radicals differently from the document: 1 is written as 2 and 2 as 3. The
  // reader must apply the reverse.
  EXPECT_EQ(lines[20], "M  RAD  2   2   2   3   3");
  EXPECT_EQ(lines[21], "M  END");

  DocumentPtr hashed =
      docWith({atom("a1", 0, 0), atom("a2", 40, 0)}, {bond("b1", "a1", "a2", 1, BondStereo::Hash)});
  // A hash bond sets the chiral flag just as a wedge does, unlike the wavy bond above.
  EXPECT_EQ(linesOf(written(*hashed).text)[3].substr(12, 3), "  1");
}

TEST(MolfileWriter, WritesASubsetWithItsOwnExtent) {
  DocumentPtr doc = docWith({atom("a1", -400, 900), atom("a2", 40, 80), atom("a3", 80, 40)},
                            {bond("b1", "a1", "a2"), bond("b2", "a2", "a3")});
  // The order of the ids decides the order of the atoms, an unknown id is passed over and a
  // repeated one counts once. Bond b1 goes too, since a1 is not in the list.
  MolfileWriteResult r = writeMolfile(*doc, {"a3", "missing", "a2", "a3"});
  ASSERT_TRUE(r.ok());
  auto lines = linesOf(r.value->text);
  EXPECT_EQ(lines[3].substr(0, 6), "  2  1");
  // The extent comes from a2 and a3 alone: a3 lies 40 units right of and above a2, hence 1.5 and
  // 1.5. Were the distant a1 included, both atoms would be shifted.
  EXPECT_EQ(lines[4].substr(0, 20), "    1.5000    1.5000");
  EXPECT_EQ(lines[5].substr(0, 20), "    0.0000    0.0000");
  // The bond still runs from a2 to a3, but a2 is now atom 2 and a3 atom 1. Keeping the direction
  // matters because a wedge starts at the first atom.
  EXPECT_EQ(lines[6], "  2  1  1  0  0  0  0");
  EXPECT_EQ(r.value->order, (std::vector<std::string>{"a3", "a2"}));

  // No atoms means no extent to measure, yet the result is still a complete file with zero counts.
  MolfileWriteResult empty = writeMolfile(*model::newDocument());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value->text,
            "\n  Quorix          2D\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n");
}

TEST(MolfileWriter, KeepsTheHeaderOnOneLineAndRefusesWhatV2000CannotHold) {
  DocumentPtr one = docWith({atom("a1", 0, 0)}, {});
  MolfileWrite w = written(*one, {"two\r\nlines\rand\nmore" + std::string(100, 'x')});
  auto lines = linesOf(w.text);
  // Line breaks are removed, as one left in the name would push the counts line off line four. The
  // rest is cut to 80 characters: 15 letters of text and 65 of the x's.
  EXPECT_EQ(lines[0], "twolinesandmore" + std::string(65, 'x'));
  EXPECT_EQ(lines[1], "  Quorix          2D");

  // The counts have three columns each, so 999 is the largest number that fits. The test goes one
  // over the limit and then steps back onto it.
  std::vector<Atom> many;
  for (int i = 0; i < 1000; ++i) many.push_back(atom("a" + std::to_string(i), i, 0));
  MolfileWriteResult tooMany = writeMolfile(*docWith(many, {}));
  EXPECT_FALSE(tooMany.ok());
  EXPECT_EQ(tooMany.error,
            "A V2000 molfile holds at most 999 atoms and 999 bonds; this structure has 1000 "
            "atoms and 0 bonds.");
  many.pop_back();
  EXPECT_TRUE(writeMolfile(*docWith(many, {})).ok());

  // 3e6 * 0.0375 is 112500.0000, eleven characters for a coordinate field of ten. Writing it
  // anyway would shift the columns after it.
  DocumentPtr wide = docWith({atom("a1", 0, 0), atom("a2", 3e6, 0)}, {});
  EXPECT_EQ(writeMolfile(*wide).error, "The structure is too large to write as a molfile.");
}

// Packs many special cases into one record. Atom 2 has charge code 3 and a map number, atom 4 a
// lower-case symbol and charge code 4, which means a radical. Bond 2 repeats bond 1 backwards,
// bond 3 joins an atom to itself and bond 4 names an atom that does not exist. The text after "M
// END" must not be read.
const char* kSample =
    "Example\n"
    "  Quorix          2D\n"
    "\n"
    "  5  5  0  0  1  0  0  0  0  0999 V2000\n"
    "    0.0000    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2990    2.2500    0.0000 O   0  3  0  0  0  0  0  0  0  7  0  0\n"
    "    0.0000    0.0000    0.0000 R#  0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.0000   -1.0000    0.0000 cl  0  4  0  0  0  0  0  0  0  0  0  0\n"
    "    3.0000    0.0000    0.0000 D   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  1  0  0  0\n"
    "  2  1  2  0  0  0  0\n"
    "  3  3  1  0  0  0  0\n"
    "  1  9  1  0  0  0  0\n"
    "  4  5  2  3  0  0  0\n"
    "M  CHG  1   1  -1\n"
    "M  ISO  1   2  18\n"
    "M  END\n"
    "$$$$\n"
    "second record\n";

TEST(MolfileReader, ReadsAtomsBondsAndProperties) {
  MolfileRead r = readOk(kSample);
  EXPECT_EQ(r.name, "Example");
  ASSERT_EQ(r.fragment.atoms.size(), 5u);
  const auto& atoms = r.fragment.atoms;
  EXPECT_EQ(atoms[0].id, "m1");
  // The file's y points up and the document's points down, so the sign changes. The reader does
  // not scale: 1.5 becomes -1.5.
  EXPECT_EQ(atoms[0].y, -1.5);
  EXPECT_EQ(atoms[0].charge, -1);
  EXPECT_EQ(atoms[1].el, "O");
  EXPECT_EQ(atoms[1].charge, 0);  // the atom block's +1 gave way to "M  CHG"
  EXPECT_EQ(atoms[1].isotope, 18);
  EXPECT_EQ(atoms[2].el, "C");
  EXPECT_EQ(atoms[2].label, "R");
  EXPECT_EQ(atoms[3].el, "Cl");
  // Code 4 in the atom block sets a radical and no charge. It survives the "M  CHG" line, which
  // overrides only the charges of that block.
  EXPECT_EQ(atoms[3].radical, 1);
  EXPECT_EQ(atoms[3].charge, 0);
  EXPECT_EQ(atoms[3].y, 1);
  EXPECT_EQ(atoms[4].el, "H");
  EXPECT_EQ(atoms[4].isotope, 2);
  // A map number of 0 means none, so atoms without one have no entry.
  EXPECT_EQ(r.maps, (std::map<std::string, int>{{"m2", 7}}));
  ASSERT_EQ(r.fragment.bonds.size(), 2u);
  // Bond ids follow the line number in the bond block, not the count of bonds kept, so skipped
  // lines leave gaps.
  EXPECT_EQ(r.fragment.bonds[0].id, "mb1");
  EXPECT_EQ(r.fragment.bonds[0].stereo, BondStereo::Wedge);
  EXPECT_EQ(r.fragment.bonds[1].id, "mb5");  // lines 2 to 4 were skipped
  EXPECT_EQ(r.fragment.bonds[1].order, 2);
  EXPECT_EQ(r.fragment.bonds[1].stereo, BondStereo::None);
  EXPECT_FALSE(r.aromatic);
}

// Writes two atoms: the given symbol at the origin and a carbon one unit to its right, so that a
// bond line has two ends. The bond line comes without its line feed, while each property line
// brings its own.
std::string oneAtom(const std::string& symbol, const std::string& bondLine = "",
                    const std::string& props = "") {
  // Pads the symbol to its three columns, so the fields after it stay in place for symbols of any
  // shorter length.
  std::string sym = symbol;
  sym.resize(3, ' ');
  return "\n\n\n  2" + std::string(bondLine.empty() ? "  0" : "  1") +
         "  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 " +
         sym +
         " 0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n" +
         bondLine + (bondLine.empty() ? "" : "\n") + props + "M  END\n";
}

// A symbol that is no element becomes a carbon carrying the symbol as its label. Case is forgiven
// for elements and R, so "BR" is bromine, but not for D and Q: "d" and "q" stay plain labels,
// while "Q" and "*" both become X.
TEST(MolfileReader, ReadsSymbolsAsElementsOrLabels) {
  struct Case {
    const char* symbol;
    const char* el;
    std::optional<std::string> label;
    std::optional<int> isotope;
  } cases[] = {
      {"D", "H", std::nullopt, 2},
      {"T", "H", std::nullopt, 3},
      {"d", "C", "d", std::nullopt},
      {"cl", "Cl", std::nullopt, std::nullopt},
      {"r#", "C", "R", std::nullopt},
      {"R", "C", "R", std::nullopt},
      {"Q", "C", "X", std::nullopt},
      {"*", "C", "X", std::nullopt},
      {"q", "C", "q", std::nullopt},
      {"Du", "C", "Du", std::nullopt},
      {"BR", "Br", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    MolfileRead r = readOk(oneAtom(c.symbol));
    EXPECT_EQ(r.fragment.atoms[0].el, c.el) << c.symbol;
    EXPECT_EQ(r.fragment.atoms[0].label, c.label) << c.symbol;
    EXPECT_EQ(r.fragment.atoms[0].isotope, c.isotope) << c.symbol;
  }
}

TEST(MolfileReader, ReadsBondTypesAndRadicals) {
  // Types without an order of their own read as single, and only type 4 raises the aromatic flag.
  // Stereo marks count on single bonds alone: the 3 on the double bond and the 1 on the triple
  // bond are dropped.
  struct Case {
    const char* name;
    const char* bond;
    int order;
    BondStereo stereo;
    bool aromatic;
  } bonds[] = {
      {"aromatic", "  1  2  4  0", 1, BondStereo::None, true},
      {"any type", "  1  2  8  0", 1, BondStereo::None, false},
      {"hash", "  1  2  1  6", 1, BondStereo::Hash, false},
      {"wavy", "  1  2  1  4", 1, BondStereo::Wavy, false},
      {"either double", "  1  2  2  3", 2, BondStereo::None, false},
      {"triple", "  1  2  3  1", 3, BondStereo::None, false},
  };
  for (const Case& c : bonds) {
    MolfileRead r = readOk(oneAtom("C", c.bond));
    ASSERT_EQ(r.fragment.bonds.size(), 1u) << c.name;
    EXPECT_EQ(r.fragment.bonds[0].order, c.order) << c.name;
    EXPECT_EQ(r.fragment.bonds[0].stereo, c.stereo) << c.name;
    EXPECT_EQ(r.aromatic, c.aromatic) << c.name;
  }
  // File values 1 and 3 both become 2, since each stands for two unpaired electrons, and 2 becomes
  // 1. In the last row a later line with 0 clears the value set before it.
  struct Radical {
    const char* props;
    std::optional<int> radical;
  } radicals[] = {
      {"M  RAD  1   1   1\n", 2},
      {"M  RAD  1   1   3\n", 2},
      {"M  RAD  1   1   2\n", 1},
      {"M  RAD  1   1   2\nM  RAD  1   1   0\n", std::nullopt},
  };
  for (const Radical& c : radicals)
    EXPECT_EQ(readOk(oneAtom("C", "", c.props)).fragment.atoms[0].radical, c.radical) << c.props;
}

TEST(MolfileReader, ClampsChargesAndIsotopesToTheDocumentsRanges) {
  MolfileRead r =
      readOk(oneAtom("C", "", "M  CHG  2   1  15   2 -12\nM  ISO  2   1 999   2  -4\n"));
  // Charges are cut to the nearest limit, 15 to 9 and -12 to -9. An isotope above the range
  // becomes 400, but a negative one leaves the atom without an isotope.
  EXPECT_EQ(r.fragment.atoms[0].charge, 9);
  EXPECT_EQ(r.fragment.atoms[1].charge, -9);
  EXPECT_EQ(r.fragment.atoms[0].isotope, 400);
  EXPECT_FALSE(r.fragment.atoms[1].isotope);
  // Entries beyond eight are read as written.
  MolfileRead many = readOk(oneAtom(
      "C", "", "M  CHG  9   2   1   9   1   9   1   9   1   9   1   9   1   9   1   9   1   1  -1\n"));
  // Entries two to eight name atom 9, which this file lacks, and have no effect. The ninth sets
  // atom 1, so the reader must follow the promised count and not stop at eight.
  EXPECT_EQ(many.fragment.atoms[1].charge, 1);
  EXPECT_EQ(many.fragment.atoms[0].charge, -1);
}

// Damaged copies of real files: each must fail instead of reading as a
// different structure.
TEST(MolfileReader, RefusesDamagedFilesThatWouldReadAsAnotherStructure) {
  std::string counts = "  0  0  0  0  0  0  0  0999 V2000\n";
  std::string atoms = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                      "    1.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n";
  // Each case supplies the first six columns of the counts line, so it can damage either count,
  // and the lines after the atom block with their own line feeds.
  auto file = [&](const std::string& countsFields, const std::string& rest) {
    return "\n\n\n" + countsFields + counts.substr(6) + atoms + rest + "M  END\n";
  };
  // A short line must not be filled up with zeros: a charge line promising two entries but holding
  // one would otherwise turn a charged atom neutral without notice.
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"bond line without its type", file("  2  1", "  1  2\n"), "Bond 1 is malformed."},
      {"bond line cut inside its type", file("  2  1", "  1  2  \n"), "Bond 1 is malformed."},
      {"bond line cut inside an atom number", file("  2  1", "  1  \n"), "Bond 1 is malformed."},
      {"empty bond line", file("  2  1", "\n"), "Bond 1 is malformed."},
      {"stray character in a bond field", file("  2  1", "  1  2 2x  0\n"),
       "Bond 1 is malformed."},
      {"bond line cut inside its stereo field", file("  2  1", "  1  2  1  \n"),
       "Bond 1 is malformed."},
      {"second bond line cut", file("  2  2", "  1  2  1  0\n  2  1\n"), "Bond 2 is malformed."},
      {"stray character after the bond count", file("  2 1~", "  1  2  1  0\n"),
       "The counts line is malformed."},
      {"stray character after the atom count", file(" 2~  0", ""), "The counts line is malformed."},
      {"blank atom count", file("     0", ""), "The counts line is malformed."},
      {"charge line with fewer entries than it promises", file("  2  0", "M  CHG  2   1   1\n"),
       "The molfile is truncated."},
      {"isotope line cut inside an entry", file("  2  0", "M  ISO  1   1  \n"),
       "The molfile is truncated."},
      {"radical line with fewer entries than it promises", file("  2  0", "M  RAD  3   1   2\n"),
       "The molfile is truncated."},
      // What stays readable: bad atom numbers, padding after the last entry,
      // other property lines.
      {"bond to an atom that is not there", file("  2  1", "  1  9  1  0\n"), ""},
      {"bond line without its stereo field", file("  2  1", "  1  2  2\n"),
       "Bond 1 is malformed."},
      {"padded charge line", file("  2  0", "M  CHG  1   2  -1   \n"), ""},
      {"other property line cut", file("  2  0", "M  STY  2   1\n"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(readMolfile(c.text).error, c.error) << c.name;
  // The same double bond as in the refused row, now with its stereo field. It shows that the
  // missing field is the reason for the refusal, not the order.
  MolfileRead kept = readOk(file("  2  1", "  1  2  2  0\n"));
  ASSERT_EQ(kept.fragment.bonds.size(), 1u);
  EXPECT_EQ(kept.fragment.bonds[0].order, 2);
}

TEST(MolfileReader, FindsTheCountsLine) {
  // Dropping the three line feeds of the header leaves the counts line first, so each case can put
  // its own lines above it.
  std::string body = std::string(oneAtom("C")).substr(3);  // from the counts line on
  struct Case {
    const char* name;
    std::string text;
    std::string error;
    std::string title;
  } cases[] = {
      {"nine lines of other text", std::string(9, '\n') + "T\n\n\n" + body, "", "T"},
      {"counts line further down", std::string(10, '\n') + "T\n\n\n" + body,
       "This is not a molfile.", ""},
      {"counts at the top", body, "", ""},
      {"trailing white space",
       "\n\n\n" + body.substr(0, body.find("V2000") + 5) + " \t" +
           body.substr(body.find("V2000") + 5),
       "", ""},
      {"crlf and lone cr", "Named\r\n\r\r" + body, "", "Named"},
      {"v3000", "\n  x\n\n  0  0  0     0  0            999 V3000\nM  END\n",
       "V3000 molfiles need conversion first.", ""},
      {"plain text", "CCO", "This is not a molfile.", ""},
  };
  for (const Case& c : cases) {
    MolfileReadResult r = readMolfile(c.text);
    EXPECT_EQ(r.error, c.error) << c.name;
    // Titles are compared only on success, because a refused file has no value to look into.
    if (r.ok()) EXPECT_EQ(r.value->name, c.title) << c.name;
  }
}

TEST(MolfileReader, RefusesMalformedAndTruncatedFiles) {
  auto withCounts = [](const std::string& counts, const std::string& rest) {
    return "\n\n\n" + counts + "  0  0  0  0  0  0  0  0999 V2000\n" + rest;
  };
  std::string atomLine = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  // Negative counts are reported as truncation. Numbers must be finite, so "Infinity" and 1e999,
  // which overflows a double, are refused like a missing coordinate.
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"negative atom count", withCounts(" -1  0", "M  END\n"), "The molfile is truncated."},
      {"negative bond count", withCounts("  2 -2", atomLine), "The molfile is truncated."},
      {"too few lines", withCounts("  3  0", atomLine + atomLine.substr(0, atomLine.size() - 1)),
       "The molfile is truncated."},
      // The empty line after the final line feed counts, as in a split of the text.
      {"final line feed counts as a line", withCounts("  3  0", atomLine + atomLine),
       "Atom 3 is malformed."},
      {"last line ends the file", withCounts("  1  0", atomLine.substr(0, atomLine.size() - 1)),
       ""},
      {"no x", withCounts("  1  0", "          0.0000    0.0000 C\nM  END\n"),
       "Atom 1 is malformed."},
      {"infinite x", withCounts("  2  0", atomLine + "  Infinity    0.0000    0.0000 C\nM  END\n"),
       "Atom 2 is malformed."},
      {"overflowing y", withCounts("  1  0", "    0.0000     1e999    0.0000 C\nM  END\n"),
       "Atom 1 is malformed."},
      {"no symbol", withCounts("  1  0", "    0.0000    0.0000    0.0000    \nM  END\n"),
       "Atom 1 is malformed."},
      {"no M END", withCounts("  1  0", atomLine + "M  CHG  1   1   2\n"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(readMolfile(c.text).error, c.error) << c.name;
  // An empty error shows only that the file was accepted. This shows that the property line was
  // applied although no "M  END" follows.
  EXPECT_EQ(readOk(withCounts("  1  0", atomLine + "M  CHG  1   1   2\n")).fragment.atoms[0].charge,
            2);
}

TEST(MolfileReader, ReadsBackWhatTheWriterWrote) {
  Atom n = atom("a1", 10, 20, "N", 1);
  n.isotope = 15;
  Atom c = atom("a2", 50, 20);
  c.radical = 2;
  Atom s = atom("a3", 50, 60, "S", -2);
  s.radical = 1;
  Atom r = atom("a4", 90, 60);
  r.label = "OMe";
  DocumentPtr doc = docWith(
      {n, c, s, r},
      {bond("b1", "a1", "a2", 1, BondStereo::Wedge), bond("b2", "a2", "a3", 1, BondStereo::Hash),
       bond("b3", "a3", "a4", 1, BondStereo::Wavy), bond("b4", "a4", "a1", 3)});
  // The name comes back without its outer spaces.
  MolfileRead back = readOk(written(*doc, {"  round trip  "}).text);
  EXPECT_EQ(back.name, "round trip");
  const auto& atoms = back.fragment.atoms;
  ASSERT_EQ(atoms.size(), 4u);
  EXPECT_EQ(atoms[0].el, "N");
  EXPECT_EQ(atoms[0].charge, 1);
  EXPECT_EQ(atoms[0].isotope, 15);
  EXPECT_EQ(atoms[1].radical, 2);
  EXPECT_EQ(atoms[2].charge, -2);
  EXPECT_EQ(atoms[2].radical, 1);
  // "OMe" was written as the placeholder R, so the original label cannot be recovered.
  EXPECT_EQ(atoms[3].label, "R");
  EXPECT_EQ(atoms[0].x, 0);
  // The result stays in Molfile units and starts at the left edge: a1 is 40 units above the lowest
  // atom, hence -1.5, and a4 is 80 units to the right of a1, hence 3.
  EXPECT_EQ(atoms[0].y, -1.5);
  EXPECT_EQ(atoms[3].x, 3);
  EXPECT_EQ(atoms[3].y, 0);
  std::vector<BondStereo> stereo;
  for (const Bond& b : back.fragment.bonds) stereo.push_back(b.stereo);
  EXPECT_EQ(stereo, (std::vector<BondStereo>{BondStereo::Wedge, BondStereo::Hash, BondStereo::Wavy,
                                             BondStereo::None}));
  EXPECT_EQ(back.fragment.bonds[3].order, 3);
}

TEST(MolfileReader, QuickTests) {
  // The V3000 check wants the marker on the counts line, line four, so the same marker on line six
  // fails it. The looser check wants a marker near the start and an "M", white space and "END";
  // 600 characters before the marker are too many.
  struct Case {
    const char* name;
    std::string text;
    bool v3000;
    bool looks;
  } cases[] = {
      {"v2000", kSample, false, true},
      {"v3000 with crlf", "x\r\n\r\n\r\n  0  0  0     0  0            999 V3000 \r\nM  END\r\n",
       true, true},
      {"v3000 on line six", "\n\n\n\n\n  0  0 V3000\nM  END", false, true},
      {"marker too late", std::string(600, ' ') + "V2000\nM  END", false, false},
      {"M and END apart", "V2000\nM\tEND", false, true},
      {"M END without space", "V2000\nMEND", false, false},
      {"no marker", "M  END", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isV3000(c.text), c.v3000) << c.name;
    EXPECT_EQ(looksLikeMolfile(c.text), c.looks) << c.name;
  }
  // Leading blanks and a sign are accepted and reading stops at the first character that is not a
  // digit, so "1.9" gives 1. Without a digit at the start the result is 0.
  struct Int {
    const char* field;
    std::int64_t value;
  } ints[] = {{"  12", 12}, {" -3x", -3}, {"x3", 0}, {"", 0}, {" +7 ", 7}, {"1.9", 1}};
  for (const Int& i : ints) EXPECT_EQ(parseIntOrZero(i.field), i.value) << i.field;
}

// Opening and pasting hand a Molfile to the library exactly when the
// editor's own reading would lose something.
TEST(MolfileReading, TheLibraryReadsV3000AromaticAndStackedFiles) {
  // The first atom already lies at the origin, so moving the other two there stacks all three.
  // Each replacement covers exactly the two ten-column fields of x and y. If the fixture's numbers
  // change, find() fails and replace() throws.
  std::string stacked = testing::kEthanolMolfile;
  for (const char* place : {"    1.2990    0.7500", "    2.5981    0.0000"})
    stacked.replace(stacked.find(place), 20, "    0.0000    0.0000");
  // The fallback goes with files the editor can read at a loss. V3000 has none, since the editor's
  // reader refuses it. The last row promises two atoms and holds none, and it is not passed to the
  // library either.
  struct Case {
    const char* name;
    std::string text;
    bool library;
    bool ownFallback;
  } cases[] = {
      {"V2000 as the editor writes it", testing::kEthanolMolfile, false, false},
      {"aromatic bonds", testing::kAromaticBenzeneMolfile, true, true},
      {"every atom on one point", stacked, true, true},
      {"V3000", testing::kStackedV3000Molfile, true, false},
      {"a V2000 file the editor refuses", "x\n\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n", false,
       false},
  };
  for (const Case& c : cases) {
    MolfileReading reading = molfileReading(c.text);
    EXPECT_EQ(reading.library, c.library) << c.name;
    EXPECT_EQ(reading.ownFallback, c.ownFallback) << c.name;
  }
}

}  // namespace
}  // namespace quorix::interchange
