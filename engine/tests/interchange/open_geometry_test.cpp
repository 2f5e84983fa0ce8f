#include "interchange/open_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/molfile.h"
#include "interchange/structure_record.h"

namespace quorix::interchange {
namespace {

using model::BondStereo;

// A V2000 Molfile of the atoms (laid out on a zigzag; the marks do not
// depend on where atoms are) and bond lines "a b type stereo".
std::string molfileOf(const std::vector<const char*>& symbols,
                      const std::vector<std::vector<int>>& bonds) {
  auto field = [](long long v, std::size_t width) {
    std::string s = std::to_string(v);
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
  };
  std::string out = "either\n  Test\n\n" + field(static_cast<long long>(symbols.size()), 3) +
                    field(static_cast<long long>(bonds.size()), 3) +
                    "  0  0  0  0  0  0  0  0999 V2000\n";
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    std::string x = std::to_string(1.299 * static_cast<double>(i)).substr(0, 6);
    std::string y = i % 2 ? "0.7500" : "0.0000";
    std::string symbol = symbols[i];
    symbol.resize(3, ' ');
    out += std::string(10 - x.size(), ' ') + x + std::string(10 - y.size(), ' ') + y +
           "    0.0000 " + symbol + " 0  0  0  0  0  0  0  0  0  0  0  0\n";
  }
  for (const auto& b : bonds)
    out += field(b[0], 3) + field(b[1], 3) + field(b[2], 3) + field(b[3], 3) + "  0  0  0\n";
  return out + "M  END\n";
}

// The wavy bonds of a reading as "narrow-wide" atom numbers.
std::vector<std::string> wavyBonds(const model::Fragment& fragment) {
  std::vector<std::string> out;
  for (const model::Bond& b : fragment.bonds)
    if (b.stereo == BondStereo::Wavy) out.push_back(b.a.substr(1) + "-" + b.b.substr(1));
  return out;
}

std::vector<std::string> wavyRead(const std::string& text) {
  MolfileReadResult r = readMolfile(text);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.ok() ? wavyBonds(r.value->fragment) : std::vector<std::string>{};
}

using Wavy = std::vector<std::string>;

// A double bond marked "either" (stereo 3) opens with a wavy bond at one of
// its atoms, narrow end on the double bond, so that neither the drawing nor
// what is written of it claims a geometry.
TEST(OpenGeometry, AnEitherDoubleBondOpensWithAWavyBondBesideIt) {
  struct Case {
    const char* name;
    std::vector<const char*> atoms;
    std::vector<std::vector<int>> bonds;
    Wavy wavy;
  } cases[] = {
      {"pent-2-ene: the earlier bond at either carbon",
       {"C", "C", "C", "C", "C"},
       {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 2, 3}, {4, 5, 1, 0}},
       {"3-2"}},
      {"the same double bond drawn plain keeps its geometry",
       {"C", "C", "C", "C", "C"},
       {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 2, 0}, {4, 5, 1, 0}},
       {}},
      {"a hash at the carbon is no place for the wavy bond",
       {"C", "C", "C", "C", "C"},
       {{1, 2, 1, 0}, {2, 3, 1, 6}, {3, 4, 2, 3}, {4, 5, 1, 0}},
       {"4-5"}},
      {"a chain bond goes before a ring bond",
       // Cyclohexylidene-ethane: ring atoms 1 to 6, C1=C7-C8.
       {"C", "C", "C", "C", "C", "C", "C", "C"},
       {{1, 2, 1, 0},
        {2, 3, 1, 0},
        {3, 4, 1, 0},
        {4, 5, 1, 0},
        {5, 6, 1, 0},
        {6, 1, 1, 0},
        {1, 7, 2, 3},
        {7, 8, 1, 0}},
       {"7-8"}},
      {"a double bond in a six-membered ring has no geometry",
       {"C", "C", "C", "C", "C", "C", "C"},
       {{1, 2, 2, 3},
        {2, 3, 1, 0},
        {3, 4, 1, 0},
        {4, 5, 1, 0},
        {5, 6, 1, 0},
        {6, 1, 1, 0},
        {3, 7, 1, 0}},
       {}},
      {"in an eight-membered ring the wavy bond goes on a ring bond",
       {"C", "C", "C", "C", "C", "C", "C", "C"},
       {{1, 2, 2, 3},
        {2, 3, 1, 0},
        {3, 4, 1, 0},
        {4, 5, 1, 0},
        {5, 6, 1, 0},
        {6, 7, 1, 0},
        {7, 8, 1, 0},
        {8, 1, 1, 0}},
       {"2-3"}},
      {"an end with no other neighbour leaves nothing to open",
       {"C", "C", "C"},
       {{1, 2, 2, 3}, {2, 3, 1, 0}},
       {}},
      {"no single bond at either carbon: nothing to mark",
       // Buta-1,2,3-triene's middle bond, carbons bonded only by double bonds.
       {"C", "C", "C", "C", "C", "C"},
       {{1, 2, 1, 0}, {2, 3, 2, 0}, {3, 4, 2, 3}, {4, 5, 2, 0}, {5, 6, 1, 0}},
       {}},
      {"the bond to a configured double bond would open it too",
       // Hexa-2,4-diene: 2=3 either, 4=5 configured; the 3-4 bond comes first.
       {"C", "C", "C", "C", "C", "C"},
       {{3, 4, 1, 0}, {1, 2, 1, 0}, {2, 3, 2, 3}, {4, 5, 2, 0}, {5, 6, 1, 0}},
       {"2-1"}},
      {"two either double bonds may share their wavy bond",
       {"C", "C", "C", "C", "C", "C"},
       {{3, 4, 1, 0}, {1, 2, 1, 0}, {2, 3, 2, 3}, {4, 5, 2, 3}, {5, 6, 1, 0}},
       {"3-4"}},
      {"a wavy bond already beside it is enough",
       {"C", "C", "C", "C", "C"},
       {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 2, 3}, {5, 4, 1, 4}},
       {"5-4"}},
      {"a bond to carbon goes before one to oxygen",
       // 1-Methoxyprop-1-ene: O1 on C2, C2=C3, C3-C4, C5 on O1.
       {"O", "C", "C", "C", "C"},
       {{1, 2, 1, 0}, {2, 3, 2, 3}, {3, 4, 1, 0}, {1, 5, 1, 0}},
       {"3-4"}},
      {"an oxime's C=N opens on its carbon's chain",
       {"C", "C", "N", "O"},
       {{1, 2, 1, 0}, {2, 3, 2, 3}, {3, 4, 1, 0}},
       {"2-1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wavyRead(molfileOf(c.atoms, c.bonds)), c.wavy) << c.name;
}

// Octa-2,4,6-triene with its middle bond "either" and both ends E: every
// single bond beside the middle bond leads to a bond that keeps its
// geometry, so no wavy bond can open it. The reading says so instead of
// drawing a geometry without a word; one with a free single bond opens.
TEST(OpenGeometry, AnEitherBondThatNoWavyBondCanOpenIsSaid) {
  std::string triene = molfileOf({"C", "C", "C", "C", "C", "C", "C", "C"},
                                 {{1, 2, 1, 0},
                                  {2, 3, 2, 0},
                                  {3, 4, 1, 0},
                                  {4, 5, 2, 3},
                                  {5, 6, 1, 0},
                                  {6, 7, 2, 0},
                                  {7, 8, 1, 0}});
  MolfileReadResult read = readMolfile(triene);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(wavyBonds(read.value->fragment), Wavy{});
  EXPECT_EQ(read.value->unopened, 1);
  EXPECT_EQ(unopenedNote(read.value->unopened),
            "1 double bond of unknown geometry is drawn as one isomer: no neighbouring bond can "
            "carry a wavy mark.");
  EXPECT_EQ(unopenedNote(2),
            "2 double bonds of unknown geometry are drawn as one isomer: no neighbouring bond can "
            "carry a wavy mark.");
  EXPECT_EQ(unopenedNote(0), "");
  MolfileReadResult pentene = readMolfile(
      molfileOf({"C", "C", "C", "C", "C"}, {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 2, 3}, {4, 5, 1, 0}}));
  ASSERT_TRUE(pentene.ok());
  EXPECT_EQ(pentene.value->unopened, 0);
}

// Stereo 3 means "either" only on a double bond: other bond types carry no
// geometry to open.
TEST(OpenGeometry, StereoThreeOnOtherBondTypesMarksNothing) {
  for (int type : {1, 3, 4, 5, 6, 7, 8}) {
    std::string text = molfileOf({"C", "C", "C", "C", "C"},
                                 {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, type, 3}, {4, 5, 1, 0}});
    EXPECT_EQ(wavyRead(text), Wavy{}) << "type " << type;
  }
}

// The structure record that the cheminformatics library answers for a Molfile
// carries "either" on such double bonds; it opens the same way.
TEST(OpenGeometry, TheLibrarysEitherDoubleBondsOpenTheSameWay) {
  std::string atoms = R"({"el":"C","x":0,"y":0},{"el":"C","x":1,"y":0},{"el":"C","x":2,"y":0},)"
                      R"({"el":"C","x":3,"y":0},{"el":"C","x":4,"y":0})";
  struct Case {
    const char* name;
    const char* middle;
    Wavy wavy;
  } cases[] = {
      {"either", R"({"a":2,"b":3,"order":2,"either":true})", {"3-2"}},
      {"plain", R"({"a":2,"b":3,"order":2})", {}},
      {"either on a single bond", R"({"a":2,"b":3,"order":1,"either":true})", {}},
      {"either false", R"({"a":2,"b":3,"order":2,"either":false})", {}},
  };
  for (const Case& c : cases) {
    std::string record = std::string(R"({"atoms":[)") + atoms +
                         R"(],"bonds":[{"a":0,"b":1,"order":1},{"a":1,"b":2,"order":1},)" +
                         c.middle + R"(,{"a":3,"b":4,"order":1}]})";
    RecordReadResult r = readStructureRecord(record);
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(wavyBonds(r.value->fragment), c.wavy) << c.name;
  }
}

// What opened is written back open: the wavy bond with its narrow end first,
// which other programs read as a double bond of unknown geometry.
TEST(OpenGeometry, TheWavyBondIsWrittenWithItsNarrowEndFirst) {
  MolfileReadResult read = readMolfile(molfileOf(
      {"C", "C", "C", "C", "C"}, {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 2, 3}, {4, 5, 1, 0}}));
  ASSERT_TRUE(read.ok());
  model::Fragment f = read.value->fragment;
  model::DocumentPtr doc = model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
    for (model::Atom& a : f.atoms) d.putAtom(a);
    for (model::Bond& b : f.bonds) d.putBond(b);
  });
  MolfileWriteResult w = writeMolfile(*doc);
  ASSERT_TRUE(w.ok());
  EXPECT_NE(w.value->text.find("\n  3  2  1  4  0  0  0\n"), std::string::npos) << w.value->text;
  EXPECT_NE(w.value->text.find("\n  3  4  2  0  0  0  0\n"), std::string::npos) << w.value->text;
}

}  // namespace
}  // namespace quorix::interchange
