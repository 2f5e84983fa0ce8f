#include "interchange/chem_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "interchange/molfile.h"
#include "interchange/structure_record.h"
#include "model/hydrogen_edits.h"
#include "model/atom_graph.h"
#include "model/fixtures.h"
#include "model/formula.h"
#include "model/fragments.h"

namespace quorix::interchange {
namespace {

using model::Point;
using model::testing::atomAt;
using model::testing::bondOf;
using model::testing::documentOf;

model::Atom labelled(std::string id, double x, double y, std::string label) {
  model::Atom a = atomAt(std::move(id), x, y);
  a.label = std::move(label);
  return a;
}

TEST(StructureRecord, WritesAtomsBondsAndMarksAndReadsThemBack) {
  model::Atom charged = atomAt("a2", 40, 0, "N");
  charged.charge = 1;
  charged.isotope = 15;
  model::Atom radical = atomAt("a3", 80, 20);
  radical.radical = 1;
  model::Bond wedge = bondOf("b5", "a1", "a2");
  wedge.stereo = model::BondStereo::Wedge;
  auto doc = documentOf({atomAt("a1", 0, 0), charged, radical, labelled("a4", 120, 0, "Xyz")},
                        {wedge, bondOf("b6", "a2", "a3", 2), bondOf("b7", "a3", "a4")});
  RecordOptions options;
  options.mapAtoms = true;
  options.keep.insert("a1");
  options.unspecified.insert("b6");
  RecordWrite w = writeStructureRecord(*doc, {"a2", "a1", "a3", "a4", "a2", "gone"}, options);
  EXPECT_EQ(w.order, (model::IdList{"a2", "a1", "a3", "a4"}));
  EXPECT_EQ(w.placeholders, 1);
  EXPECT_EQ(w.text,
            R"({"atoms":[{"el":"N","charge":1,"x":1,"y":0,"isotope":15,"map":1},)"
            R"({"el":"C","charge":0,"x":0,"y":0,"map":2,"keep":true},)"
            R"({"el":"C","charge":0,"x":2,"y":0.5,"radical":1,"map":3},)"
            R"({"el":"","charge":0,"x":3,"y":0,"map":4}],)"
            R"("bonds":[{"a":1,"b":0,"order":1,"stereo":"wedge"},{"a":0,"b":2,"order":2,"either":true},)"
            R"({"a":2,"b":3,"order":1}]})");

  RecordReadResult read = readStructureRecord(w.text);
  ASSERT_TRUE(read.ok());
  const model::Fragment& f = read.value->fragment;
  ASSERT_EQ(f.atoms.size(), 4u);
  EXPECT_EQ(f.atoms[0].el, "N");
  EXPECT_EQ(f.atoms[0].charge, 1);
  EXPECT_EQ(f.atoms[0].isotope, 15);
  EXPECT_EQ(f.atoms[2].radical, 1);
  EXPECT_EQ(f.atoms[3].label, "X");  // no element: a placeholder
  EXPECT_EQ(read.value->maps, (std::vector<int>{1, 2, 3, 4}));
  ASSERT_EQ(f.bonds.size(), 3u);
  EXPECT_EQ(f.bonds[0].a, "m2");  // the narrow end stays first
  EXPECT_EQ(f.bonds[0].stereo, model::BondStereo::Wedge);
  EXPECT_EQ(f.bonds[1].order, 2);
}

// The hydrogens of each atom as the drawing has them: an over-bonded carbon
// has none (its valence warning stands), a radical one fewer, a placeholder
// none, and a bond to an atom the record leaves out counts as a hydrogen.
TEST(StructureRecord, GivesEachAtomTheDrawingsHydrogensWhenAsked) {
  model::Atom radical = atomAt("a7", 0, 80);
  radical.radical = 1;
  model::Atom ammonium = atomAt("a8", 40, 80, "N");
  ammonium.charge = 1;
  std::vector<model::Atom> atoms = {atomAt("a1", 0, 0)};
  std::vector<model::Bond> bonds;
  for (int k = 2; k <= 6; ++k) {
    atoms.push_back(atomAt("a" + std::to_string(k), 40.0 * k, 0));
    bonds.push_back(bondOf("b" + std::to_string(k), "a1", "a" + std::to_string(k)));
  }
  atoms.push_back(radical);
  atoms.push_back(ammonium);
  atoms.push_back(labelled("a9", 80, 80, "Qx"));
  atoms.push_back(atomAt("a10", 120, 80, "O"));
  bonds.push_back(bondOf("b11", "a7", "a8"));
  bonds.push_back(bondOf("b12", "a8", "a9"));
  bonds.push_back(bondOf("b13", "a9", "a10"));
  auto doc = documentOf(atoms, bonds);
  auto hydrogens = [&](const model::IdList& ids) {
    RecordOptions options;
    options.implicitHydrogens = true;
    std::optional<base::Json> root = base::parseJson(writeStructureRecord(*doc, ids, options).text);
    std::vector<int> out;
    for (const base::Json& atom : root->find("atoms")->asArray())
      out.push_back(static_cast<int>(atom.find("implicitHydrogens")->asNumber()));
    return out;
  };
  EXPECT_EQ(hydrogens({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"}),
            (std::vector<int>{0, 3, 3, 3, 3, 3, 2, 2, 0, 1}));
  // Without a2..a6 the centre is methane; without a10 nothing changes on a9's other side.
  EXPECT_EQ(hydrogens({"a1", "a7", "a8"}), (std::vector<int>{4, 2, 3}));
  EXPECT_EQ(writeStructureRecord(*doc, {"a1"}).text.find("implicitHydrogens"), std::string::npos);
}

TEST(StructureRecord, HoldsMoreAtomsThanAV2000Molfile) {
  std::vector<model::Atom> atoms;
  std::vector<model::Bond> bonds;
  for (int i = 0; i < 5000; ++i) {
    atoms.push_back(atomAt("a" + std::to_string(i), i * 35.0, (i % 2) * 20.0));
    if (i > 0) bonds.push_back(bondOf("b" + std::to_string(i), "a" + std::to_string(i - 1), "a" + std::to_string(i)));
  }
  auto doc = documentOf(atoms, bonds);
  model::IdList ids;
  for (const auto& a : atoms) ids.push_back(a.id);
  RecordReadResult read = readStructureRecord(writeStructureRecord(*doc, ids).text);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value->fragment.atoms.size(), 5000u);
  EXPECT_EQ(read.value->fragment.bonds.size(), 4999u);
}

TEST(StructureRecord, ReaderNeverTrustsItsInput) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t atoms, bonds;
  } cases[] = {
      {"bonds to missing atoms, loops and doubles dropped",
       R"({"atoms":[{"el":"C"},{"el":"O"}],"bonds":[{"a":0,"b":5},{"a":1,"b":1},{"a":0,"b":1},{"a":1,"b":0},{"a":0.5,"b":1}]})",
       2, 1},
      {"no bonds at all", R"({"atoms":[{"el":"C","x":1e400}]})", 1, 0},
      {"an unknown symbol is a placeholder", R"({"atoms":[{"el":"Qq"},{"el":7}]})", 2, 0},
  };
  for (const Case& c : cases) {
    RecordReadResult read = readStructureRecord(c.text);
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(read.value->fragment.atoms.size(), c.atoms) << c.name;
    EXPECT_EQ(read.value->fragment.bonds.size(), c.bonds) << c.name;
  }
  RecordReadResult clamped = readStructureRecord(R"({"atoms":[{"el":"C","charge":40,"isotope":-3,"radical":7}]})");
  EXPECT_EQ(clamped.value->fragment.atoms[0].charge, 9);
  EXPECT_FALSE(clamped.value->fragment.atoms[0].isotope.has_value());
  EXPECT_EQ(clamped.value->fragment.atoms[0].radical, 2);
  for (const char* bad : {"", "[]", R"({"atoms":5})", R"({"atoms":[1]})"})
    EXPECT_EQ(readStructureRecord(bad).error, kUnreadableRecordMessage) << bad;
}

// Hydrogens a SMILES bracket atom states stay with it: where its bonds leave
// room for them the drawing counts them itself; where they do not (an
// over-bonded carbon, an uncharged =[NH2]) they are drawn as atoms beside it.
TEST(StructureRecord, StatedHydrogensThatTheValenceHasNoRoomForAreDrawn) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t hydrogenAtoms;
  } cases[] = {
      {"C=[CH](O)C: one hydrogen on a carbon with four bonds",
       R"({"atoms":[{"el":"C","x":0,"y":0},{"el":"C","x":1,"y":0,"hydrogens":1},{"el":"O","x":2,"y":0},)"
       R"({"el":"C","x":1,"y":1}],"bonds":[{"a":0,"b":1,"order":2},{"a":1,"b":2},{"a":1,"b":3}]})",
       1},
      {"C=[NH2]: both hydrogens of the uncharged iminium",
       R"({"atoms":[{"el":"C","x":0,"y":0},{"el":"N","x":1,"y":0,"hydrogens":2}],"bonds":[{"a":0,"b":1,"order":2}]})",
       2},
      {"C[NH2]: room for them, counted by the drawing",
       R"({"atoms":[{"el":"C","x":0,"y":0},{"el":"N","x":1,"y":0,"hydrogens":2}],"bonds":[{"a":0,"b":1}]})",
       0},
  };
  for (const Case& c : cases) {
    RecordReadResult read = readStructureRecord(c.text);
    ASSERT_TRUE(read.ok()) << c.name;
    std::size_t drawn = 0;
    for (const model::Atom& a : read.value->fragment.atoms) drawn += a.el == "H";
    EXPECT_EQ(drawn, c.hydrogenAtoms) << c.name;
    EXPECT_EQ(read.value->fragment.bonds.size() - drawn, read.value->fragment.atoms.size() - drawn - 1)
        << c.name << ": each drawn hydrogen has one bond";
    EXPECT_EQ(read.value->maps.size(), read.value->fragment.atoms.size()) << c.name;
  }
}

// An atom that is no element comes back from the library as the placeholder
// the Molfile reader makes of the same file: carbon labelled "X" (SMILES "*",
// Molfile "*", "A", "Q", an atom list), or what the file's own symbol, which
// the record gives when the library's reading does not tell it, stands for.
TEST(StructureRecord, ReadsPlaceholdersAsTheMolfileReaderDoes) {
  struct Case {
    const char* name;
    const char* atom;  // the record's atom, bonded to a carbon
    const char* molfileSymbol;  // the V2000 symbol the engine's reader reads alike, or nullptr
    const char* el;
    std::optional<std::string> label;
  } cases[] = {
      {"SMILES *, [*], [1*], [*:1]", R"({"el":"","charge":0,"x":0,"y":0})", "*", "C", "X"},
      {"SMILES [1*]: no isotope on a placeholder", R"({"el":"","isotope":1})", "*", "C", "X"},
      {"Molfile A (any atom)", R"({"el":""})", "A", "C", "X"},
      {"Molfile Q (an atom list)", R"({"el":""})", "Q", "C", "X"},
      {"Molfile L with its list", R"({"el":""})", "L", "C", "X"},
      {"Molfile L without a list", R"({"el":"","symbol":"L"})", "L", "C", "X"},
      {"Molfile R#", R"({"el":"","symbol":"R#"})", "R#", "C", "R"},
      {"Molfile R", R"({"el":"","symbol":"R"})", "R", "C", "R"},
      {"Molfile *, its symbol given", R"({"el":"","symbol":"*"})", "*", "C", "X"},
      {"another symbol is its own label", R"({"el":"","symbol":"Pol"})", "Pol", "C", "Pol"},
      {"an R-group atom the file does not name", R"({"el":"","symbol":"R1"})", "R1", "C", "R1"},
      {"an element after all", R"({"el":"","symbol":"cl"})", "CL", "Cl", std::nullopt},
      {"an unknown element", R"({"el":"Qq"})", nullptr, "C", "X"},
      {"a symbol that is no text", R"({"el":"","symbol":7})", nullptr, "C", "X"},
      {"an empty symbol", R"({"el":"","symbol":""})", nullptr, "C", "X"},
      {"a symbol with a space", R"({"el":"","symbol":"R 1"})", nullptr, "C", "X"},
      {"a symbol with a line break", R"({"el":"","symbol":"R\n"})", nullptr, "C", "X"},
      {"a symbol too long", R"({"el":"","symbol":"Xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})",
       nullptr, "C", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record = std::string(R"({"atoms":[)") + c.atom +
                         R"(,{"el":"C","x":1,"y":0}],"bonds":[{"a":0,"b":1,"order":1}]})";
    FragmentResult read = fragmentFromRecord(record, 40, "empty");
    ASSERT_TRUE(read.fragment) << read.error;
    const model::Atom& atom = read.fragment->atoms[0];
    EXPECT_EQ(atom.el, c.el);
    EXPECT_EQ(atom.label, c.label);
    EXPECT_FALSE(atom.isotope.has_value());
    if (!c.molfileSymbol) continue;
    std::string symbol = c.molfileSymbol;
    symbol.resize(3, ' ');
    MolfileReadResult file = readMolfile(
        "x\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
        "    0.0000    0.0000    0.0000 " + symbol + " 0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  1  2  1  0  0  0  0\nM  END\n");
    ASSERT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(file.value->fragment.atoms[0].el, atom.el);
    EXPECT_EQ(file.value->fragment.atoms[0].label, atom.label);
  }
}

// The placeholder grows no hydrogens and counts for no element: "*CC(=O)O"
// is no propanoic acid, and a ring's centroid bonded to five carbons and a
// metal (a 3-D file's "*") is no carbon.
TEST(StructureRecord, PlaceholdersGrowNoHydrogensAndCountForNoElement) {
  FragmentResult acid = fragmentFromRecord(
      R"({"atoms":[{"el":"","x":0,"y":0},{"el":"C","x":1,"y":0},{"el":"C","x":2,"y":0},)"
      R"({"el":"O","x":2,"y":1},{"el":"O","x":3,"y":0}],)"
      R"("bonds":[{"a":0,"b":1,"order":1},{"a":1,"b":2,"order":1},{"a":2,"b":3,"order":2},)"
      R"({"a":2,"b":4,"order":1}]})",
      40, "empty");
  ASSERT_TRUE(acid.fragment);
  model::DocumentPtr doc = model::insertFragment(model::newDocument(), *acid.fragment, {0, 0}).doc;
  std::optional<model::FormulaAnalysis> formula = model::analyzeFormula(*doc);
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->text, "C2H3O2");
  EXPECT_TRUE(formula->partial);
  const model::Atom* star = nullptr;
  for (const auto& a : doc->atoms)
    if (a->label) star = a.get();
  ASSERT_TRUE(star);
  EXPECT_EQ(model::atomGraph(*doc).state(star->id).h, 0);

  std::string ring = R"({"atoms":[{"el":"","x":0,"y":0},{"el":"Fe","x":0,"y":-2})";
  std::string bonds = R"(],"bonds":[{"a":0,"b":1,"order":1})";
  for (int k = 0; k < 5; ++k) {
    double angle = 2 * M_PI * k / 5;
    ring += R"(,{"el":"C","x":)" + std::to_string(std::cos(angle)) + R"(,"y":)" +
            std::to_string(std::sin(angle)) + "}";
    bonds += R"(,{"a":0,"b":)" + std::to_string(k + 2) + R"(,"order":1})";
    bonds += R"(,{"a":)" + std::to_string(k + 2) + R"(,"b":)" + std::to_string((k + 1) % 5 + 2) +
             R"(,"order":1})";
  }
  FragmentResult centroid = fragmentFromRecord(ring + bonds + "]}", 40, "empty");
  ASSERT_TRUE(centroid.fragment);
  doc = model::insertFragment(model::newDocument(), *centroid.fragment, {0, 0}).doc;
  formula = model::analyzeFormula(*doc);
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->text, "C5H5Fe");
  for (const auto& a : doc->atoms) {
    if (!a->label) continue;
    EXPECT_EQ(a->label, "X");
    EXPECT_EQ(model::atomGraph(*doc).state(a->id).h, 0);
    EXPECT_FALSE(model::atomGraph(*doc).state(a->id).error);
  }
}

std::vector<std::pair<std::string, Point>> points(std::vector<Point> ps) {
  std::vector<std::pair<std::string, Point>> out;
  for (std::size_t i = 0; i < ps.size(); ++i) out.emplace_back("a" + std::to_string(i), ps[i]);
  return out;
}

TEST(BestRigidFit, TurnsAndMirrorsTheNewLayoutOntoTheOld) {
  std::vector<Point> old{{0, 0}, {40, 0}, {60, 35}, {100, 35}};
  auto turned = [&](double degrees, bool mirror) {
    std::vector<Point> out;
    double a = degrees * M_PI / 180;
    for (Point p : old) {
      double x = mirror ? -p.x : p.x;
      out.push_back({x * std::cos(a) - p.y * std::sin(a) + 500, x * std::sin(a) + p.y * std::cos(a) - 70});
    }
    return out;
  };
  struct Case {
    const char* name;
    std::vector<Point> fresh;
    bool mirrored;
  } cases[] = {
      {"a turn of 90°", turned(90, false), false},
      {"a turn of 210°", turned(210, false), false},
      {"a mirror image", turned(0, true), true},
  };
  for (const Case& c : cases) {
    RigidFit fit = bestRigidFit(points(c.fresh), points(old));
    EXPECT_EQ(fit.mirrored, c.mirrored) << c.name;
    for (std::size_t i = 0; i < old.size(); ++i) {
      EXPECT_NEAR(fit.placed[i].second.x, old[i].x, 1e-9) << c.name;
      EXPECT_NEAR(fit.placed[i].second.y, old[i].y, 1e-9) << c.name;
    }
  }
  // Three points on a line fit unmirrored and mirrored equally well: unmirrored wins.
  std::vector<Point> line{{0, 0}, {40, 0}, {80, 0}};
  EXPECT_FALSE(bestRigidFit(points(line), points(line)).mirrored);
}

// The library's answer for a layout: the record of the given atoms at new places.
std::string answer(const std::vector<std::pair<int, Point>>& atoms,
                   const std::vector<std::tuple<int, int, std::string>>& bonds) {
  base::Json a = base::Json::array();
  for (auto [map, p] : atoms) {
    base::Json atom = base::Json::object();
    atom.add("el", "C");
    atom.add("x", p.x);
    atom.add("y", p.y);
    atom.add("map", map);
    a.push(std::move(atom));
  }
  base::Json b = base::Json::array();
  for (auto& [from, to, stereo] : bonds) {
    base::Json bond = base::Json::object();
    bond.add("a", from);
    bond.add("b", to);
    bond.add("order", 1);
    if (!stereo.empty()) bond.add("stereo", stereo);
    b.push(std::move(bond));
  }
  base::Json root = base::Json::object();
  root.add("atoms", std::move(a));
  root.add("bonds", std::move(b));
  return base::stringifyJson(root);
}

TEST(CleanUp, LaysOutEachMoleculeOfTheScopeOnce) {
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 10, 0), atomAt("a3", 20, 5), atomAt("a4", 300, 0),
                         atomAt("a5", 340, 0), atomAt("a6", 600, 600)},
                        {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3"), bondOf("b3", "a4", "a5")});
  // Everything: two molecules (the lone atom is left alone).
  std::vector<LayoutJob> all = cleanUpJobs(doc, {});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].atoms, (model::IdList{"a1", "a2", "a3"}));
  EXPECT_EQ(all[1].atoms, (model::IdList{"a4", "a5"}));
  // One selected atom concerns its whole molecule; objects alone concern none.
  model::Selection one;
  one.atoms = {"a5"};
  ASSERT_EQ(cleanUpJobs(doc, one).size(), 1u);
  EXPECT_EQ(cleanUpJobs(doc, one)[0].atoms, (model::IdList{"a5", "a4"}));  // from the atom concerned
  model::Selection objects;
  objects.objects = {"o9"};
  EXPECT_TRUE(cleanUpJobs(doc, objects).empty());

  // The library answers a zigzag of bond length 1 for the first molecule
  // (atoms in its own order) with a wedge; it fails on the second.
  std::string zigzag =
      answer({{3, {1.732, 0}}, {1, {0, 0}}, {2, {0.866, 0.5}}}, {{2, 0, "wedge"}, {2, 1, ""}});
  CleanUpResult result = applyCleanUp(doc, all, {zigzag, std::nullopt});
  EXPECT_EQ(result.molecules, 1);
  const model::Document& out = *result.doc;
  // Bonds at the drawing's length (40), the untouched molecule where it was.
  auto length = [&](const char* x, const char* y) {
    const model::Atom* p = out.atoms.find(x);
    const model::Atom* q = out.atoms.find(y);
    return std::hypot(p->x - q->x, p->y - q->y);
  };
  EXPECT_NEAR(length("a1", "a2"), 40, 0.05);
  EXPECT_NEAR(length("a2", "a3"), 40, 0.05);
  EXPECT_EQ(out.atoms.find("a4")->x, 300);
  // The library's wedge from a2 to a3, a hash here: its zigzag bends up
  // where the drawing's a3 lies below a1 and a2, so the fit mirrors it (raw
  // cost 1,431 mirrored and turned 180°, against 1,564 unmirrored).
  const model::Bond* wedge = out.bonds.find("b2");
  EXPECT_EQ(wedge->a, "a2");
  EXPECT_EQ(wedge->b, "a3");
  EXPECT_EQ(wedge->stereo, model::BondStereo::Hash);
  EXPECT_EQ(out.bonds.find("b1")->stereo, model::BondStereo::None);

  // An answer that misses an atom skips its molecule: nothing to clean up.
  CleanUpResult missing = applyCleanUp(doc, all, {answer({{1, {0, 0}}, {2, {1, 0}}}, {}), std::nullopt});
  EXPECT_EQ(missing.molecules, 0);
  EXPECT_EQ(missing.doc, doc);
}

// The library's stereo bonds replace the drawing's: a wedge stays a wedge
// when the layout fits on unmirrored, becomes a hash when it fits on
// mirrored, and any other wedge or hash of the library's centres becomes
// plain. A mark from an atom to which the library gave none stays.
TEST(CleanUp, NeverLaysOneMoleculeOverAnother) {
  // A chain drawn squeezed (bonds of 10) beside a molecule drawn at the
  // drawing's bond length; the chain's new layout, at 40, would reach into
  // its neighbour. It moves away from it, in steps of half a bond, until no
  // atom lies within 0.8 bond lengths of the other's; where the two touched
  // as drawn, they stay as the chemist left them.
  struct Case {
    const char* name;
    double neighbourX;  // the neighbour's first atom; its second lies 40 to the right
    bool moved;
  } cases[] = {
      {"apart as drawn", 60, true},
      {"touching as drawn", 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc =
        documentOf({atomAt("a1", 0, 0), atomAt("a2", 10, 0), atomAt("a3", 20, 0),
                    atomAt("a4", c.neighbourX, 0), atomAt("a5", c.neighbourX + 40, 0)},
                   {bondOf("b1", "a1", "a2"), bondOf("b2", "a2", "a3"), bondOf("b3", "a4", "a5")});
    std::vector<LayoutJob> jobs = cleanUpJobs(doc, {});
    ASSERT_EQ(jobs.size(), 2u);
    std::string chain =
        answer({{1, {0, 0}}, {2, {0.866, 0.5}}, {3, {1.732, 0}}}, {{1, 0, ""}, {2, 1, ""}});
    CleanUpResult result = applyCleanUp(doc, jobs, {chain, std::nullopt});
    ASSERT_EQ(result.molecules, 1);
    const model::Document& out = *result.doc;
    double nearest = 1e9;
    for (const char* mine : {"a1", "a2", "a3"})
      for (const char* theirs : {"a4", "a5"}) {
        const model::Atom* p = out.atoms.find(mine);
        const model::Atom* q = out.atoms.find(theirs);
        nearest = std::min(nearest, std::hypot(p->x - q->x, p->y - q->y));
      }
    EXPECT_EQ(out.atoms.find("a4")->x, c.neighbourX);  // the neighbour stays
    if (c.moved)
      EXPECT_GE(nearest, 0.8 * 40);
    else
      EXPECT_LT(nearest, 0.8 * 40);
    // Bonds at the drawing's length all the same.
    const model::Atom* a1 = out.atoms.find("a1");
    const model::Atom* a2 = out.atoms.find("a2");
    EXPECT_NEAR(std::hypot(a1->x - a2->x, a1->y - a2->y), 40, 0.05);
  }
}

TEST(CleanUp, TheLibrarysWedgesTurnWithTheFit) {
  // a1 - a2 - a3 bending down at a2, which carries a4 below it; a hash from
  // a1 to a2 and a wedge from a2 to a3.
  model::Bond hash = bondOf("b1", "a1", "a2");
  hash.stereo = model::BondStereo::Hash;
  model::Bond wedge = bondOf("b2", "a2", "a3");
  wedge.stereo = model::BondStereo::Wedge;
  auto doc = documentOf(
      {atomAt("a1", 0, 0), atomAt("a2", 40 * std::cos(M_PI / 6), 20),
       atomAt("a3", 80 * std::cos(M_PI / 6), 0), atomAt("a4", 40 * std::cos(M_PI / 6), 60)},
      {hash, wedge, bondOf("b3", "a4", "a2")});
  std::vector<LayoutJob> jobs = cleanUpJobs(doc, {});
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].atoms, (model::IdList{"a1", "a2", "a3", "a4"}));  // maps 1 to 4
  struct Case {
    const char* name;
    double bend;  // the library's y of a2 (and half its y of a4)
    model::BondStereo expected;
  } cases[] = {
      {"the drawing's own shape: unmirrored, a wedge", 0.5, model::BondStereo::Wedge},
      {"its mirror image: mirrored, a hash", -0.5, model::BondStereo::Hash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string layout = answer({{1, {0, 0}},
                                 {2, {0.866025403784, c.bend}},
                                 {3, {1.73205080757, 0}},
                                 {4, {0.866025403784, 3 * c.bend}}},
                                {{0, 1, ""}, {1, 2, ""}, {1, 3, "wedge"}});
    CleanUpResult result = applyCleanUp(doc, jobs, {layout});
    ASSERT_EQ(result.molecules, 1);
    for (const auto& atom : doc->atoms) {
      const model::Atom* placed = result.doc->atoms.find(atom->id);
      EXPECT_NEAR(placed->x, atom->x, 1e-6) << atom->id;
      EXPECT_NEAR(placed->y, atom->y, 1e-6) << atom->id;
    }
    const model::Bond* stereo = result.doc->bonds.find("b3");
    EXPECT_EQ(stereo->a, "a2");  // the library's narrow end
    EXPECT_EQ(stereo->b, "a4");
    EXPECT_EQ(stereo->stereo, c.expected);
    EXPECT_EQ(result.doc->bonds.find("b2")->stereo, model::BondStereo::None);
    EXPECT_EQ(*result.doc->bonds.find("b1"), hash);
  }
}

// A layout that would draw a double bond or a stereo centre otherwise than
// the drawing has it (the library's record counts them) is not applied: that
// molecule stays as drawn and the notice says why; the others are laid out.
TEST(CleanUp, AMoleculeWhoseLayoutChangesAConfigurationStaysAsDrawn) {
  auto doc = documentOf(
      {atomAt("a1", 0, 0), atomAt("a2", 10, 0), atomAt("a4", 300, 0), atomAt("a5", 340, 0)},
      {bondOf("b1", "a1", "a2"), bondOf("b3", "a4", "a5")});
  std::vector<LayoutJob> jobs = cleanUpJobs(doc, {});
  ASSERT_EQ(jobs.size(), 2u);
  auto counted = [](std::string record, const char* field, int n) {
    record.insert(record.size() - 1, std::string(",\"") + field + "\":" + std::to_string(n));
    return record;
  };
  std::string first = answer({{1, {0, 0}}, {2, {1, 0}}}, {{0, 1, ""}});
  std::string second = answer({{1, {0, 0}}, {2, {0, 1}}}, {{0, 1, ""}});
  struct Case {
    const char* name;
    std::optional<std::string> a, b;
    int molecules, unchanged;
    bool firstMoved;
    std::string notice;
  } cases[] = {
      {"both kept", first, second, 2, 0, true, "Cleaned up 2 structures"},
      {"a double bond drawn the other way in the first", counted(first, "undrawnBonds", 1), second,
       1, 1, false,
       "Cleaned up 1 structure. 1 structure stays as drawn: no layout keeps all of its "
       "stereocentres and double-bond geometries."},
      {"a centre lost in the only one laid out", counted(first, "undrawnCentres", 2), std::nullopt,
       0, 1, false,
       "The structure stays as drawn: no layout keeps all of its stereocentres and double-bond "
       "geometries."},
      {"both lost", counted(first, "undrawnBonds", 3), counted(second, "undrawnBonds", 1), 0, 2,
       false,
       "2 structures stay as drawn: no layout keeps all of their stereocentres and double-bond "
       "geometries."},
      {"the library failed on both", std::nullopt, std::nullopt, 0, 0, false,
       "Nothing to clean up."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CleanUpResult result = applyCleanUp(doc, jobs, {c.a, c.b});
    EXPECT_EQ(result.molecules, c.molecules);
    EXPECT_EQ(result.unchanged, c.unchanged);
    EXPECT_EQ(cleanUpNotice(result), c.notice);
    const model::Atom* a2 = result.doc->atoms.find("a2");
    EXPECT_EQ(std::hypot(a2->x - result.doc->atoms.find("a1")->x,
                         a2->y - result.doc->atoms.find("a1")->y) > 39,
              c.firstMoved);
    if (c.molecules == 0) EXPECT_EQ(result.doc, doc);
  }
}

// The library's answer laying out a job's atoms where `at` puts them (in
// bond lengths), with every bond of the molecule and the given marks (narrow
// end first).
std::string layoutOf(const LayoutJob& job, const std::map<std::string, Point>& at,
                     const std::map<std::pair<std::string, std::string>, std::string>& marks = {}) {
  std::vector<std::pair<int, Point>> atoms;
  std::map<std::string, int> index;
  for (std::size_t i = 0; i < job.atoms.size(); ++i) {
    atoms.emplace_back(static_cast<int>(i + 1), at.at(job.atoms[i]));
    index[job.atoms[i]] = static_cast<int>(i);
  }
  std::vector<std::tuple<int, int, std::string>> bonds;
  for (const auto& b : job.drawing->bonds) {
    if (!index.count(b->a) || !index.count(b->b)) continue;
    if (auto it = marks.find({b->b, b->a}); it != marks.end())
      bonds.emplace_back(index[b->b], index[b->a], it->second);
    else if (auto it = marks.find({b->a, b->b}); it != marks.end())
      bonds.emplace_back(index[b->a], index[b->b], it->second);
    else
      bonds.emplace_back(index[b->a], index[b->b], "");
  }
  return answer(atoms, bonds);
}

TEST(Tangles, CountsCrossingBondsAndAtomsOnTopOfEachOther) {
  // a1-a2 across a3-a4 (lengths 40 and 64); a5 on a1's bond to a2, 10 from a1.
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 20, 32),
                         atomAt("a4", 20, -32), atomAt("a5", 10, -1), atomAt("a6", 10, 40)},
                        {bondOf("b1", "a1", "a2"), bondOf("b2", "a3", "a4"), bondOf("b3", "a5", "a6"),
                         bondOf("b4", "a2", "a3")});
  // b1 crosses b2 and b3 (b2 and b3 share no atom but do not meet); b4
  // shares an atom with both b1 and b2. The bond length is the median, 40:
  // a5 lies 10.05 from a1, closer than 12.
  Tangles all = tanglesOf(*doc, {"a1", "a2", "a3", "a4", "a5", "a6"});
  EXPECT_EQ(all.crossings, 2);
  EXPECT_EQ(all.overlaps, 1);
  // Only the atoms named, and the bonds among them.
  Tangles some = tanglesOf(*doc, {"a1", "a2", "a3", "a4"});
  EXPECT_EQ(some.crossings, 1);
  EXPECT_EQ(some.overlaps, 0);
  // Bonds that touch at an end, or meet an atom of the other, do not cross.
  auto touching = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 20, 0),
                              atomAt("a4", 20, 40)},
                             {bondOf("b1", "a1", "a2"), bondOf("b2", "a3", "a4")});
  EXPECT_EQ(tanglesOf(*touching, {"a1", "a2", "a3", "a4"}).crossings, 0);
  // A long bond, across many cells of the search grid, is found all the same.
  auto ladder = documentOf({atomAt("a1", 0, 0), atomAt("a2", 4000, 0), atomAt("a3", 3000, -20),
                            atomAt("a4", 3000, 20), atomAt("a5", 3040, 20)},
                           {bondOf("b1", "a1", "a2"), bondOf("b2", "a3", "a4"), bondOf("b3", "a4", "a5")});
  EXPECT_EQ(tanglesOf(*ladder, {"a1", "a2", "a3", "a4", "a5"}).crossings, 1);
}

// A layout that crosses more bonds or puts more atoms on top of each other
// than the drawing does is not applied: that molecule stays as drawn, its
// atoms and bonds untouched, and the notice says why. A drawing more
// tangled than its layout is laid out.
TEST(CleanUp, NeverMakesADrawingMoreTangled) {
  model::Bond hash = bondOf("b2", "a2", "a3");
  hash.stereo = model::BondStereo::Hash;
  auto doc = documentOf(
      {// A clean zigzag, and another.
       atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 60, 34.64), atomAt("a4", 100, 34.64),
       atomAt("a5", 300, 0), atomAt("a6", 340, 0), atomAt("a7", 360, 34.64),
       // A drawing whose last bond crosses its first.
       atomAt("a8", 600, 0), atomAt("a9", 640, 0), atomAt("a10", 620, 32), atomAt("a11", 620, -32)},
      {bondOf("b1", "a1", "a2"), hash, bondOf("b3", "a3", "a4"), bondOf("b4", "a5", "a6"),
       bondOf("b5", "a6", "a7"), bondOf("b6", "a8", "a9"), bondOf("b7", "a9", "a10"),
       bondOf("b8", "a10", "a11")});
  std::vector<LayoutJob> jobs = cleanUpJobs(doc, {});
  ASSERT_EQ(jobs.size(), 3u);
  // The first answer crosses a3-a4 over a1-a2 (and marks a1-a2); the second
  // puts a7 on a5; the third is a zigzag.
  std::string crossed = layoutOf(jobs[0], {{"a1", {0, 0}}, {"a2", {1, 0}}, {"a3", {0.5, 0.8}}, {"a4", {0.5, -0.8}}},
                                 {{{"a1", "a2"}, "wedge"}});
  std::string stacked = layoutOf(jobs[1], {{"a5", {0, 0}}, {"a6", {1, 0}}, {"a7", {0.05, 0.05}}});
  std::string zigzag = layoutOf(
      jobs[2], {{"a8", {0, 0}}, {"a9", {0.866, 0.5}}, {"a10", {1.732, 0}}, {"a11", {2.598, 0.5}}});
  CleanUpResult result = applyCleanUp(doc, jobs, {crossed, stacked, zigzag});
  EXPECT_EQ(result.molecules, 1);
  EXPECT_EQ(result.tangled, 2);
  EXPECT_EQ(result.unchanged, 0);
  EXPECT_EQ(cleanUpNotice(result),
            "Cleaned up 1 structure. 2 structures stay as drawn: a new layout would cross bonds or "
            "put atoms on top of each other.");
  for (const char* id : {"a1", "a2", "a3", "a4", "a5", "a6", "a7"})
    EXPECT_EQ(*result.doc->atoms.find(id), *doc->atoms.find(id)) << id;
  for (const char* id : {"b1", "b2", "b3", "b4", "b5"})
    EXPECT_EQ(*result.doc->bonds.find(id), *doc->bonds.find(id)) << id;
  model::IdList third = {"a8", "a9", "a10", "a11"};
  EXPECT_EQ(tanglesOf(*doc, third).crossings, 1);
  EXPECT_EQ(tanglesOf(*result.doc, third).crossings, 0);
  EXPECT_NE(result.doc->atoms.find("a10")->x, 620);

  // Alone, the tangled layout leaves the document as it was.
  CleanUpResult alone = applyCleanUp(doc, jobs, {crossed, std::nullopt, std::nullopt});
  EXPECT_EQ(alone.doc, doc);
  EXPECT_EQ(cleanUpNotice(alone),
            "The structure stays as drawn: a new layout would cross bonds or put atoms on top of each "
            "other.");
  // Both reasons, each told.
  std::string lost = zigzag;
  lost.insert(lost.size() - 1, ",\"undrawnCentres\":1");
  CleanUpResult both = applyCleanUp(doc, jobs, {crossed, std::nullopt, lost});
  EXPECT_EQ(cleanUpNotice(both),
            "1 structure stays as drawn: no layout keeps all of its stereocentres and double-bond "
            "geometries. 1 structure stays as drawn: a new layout would cross bonds or put atoms on "
            "top of each other.");
}

// Explicit hydrogens stay out of the layout: the library lays out the heavy
// atoms (a hydrogen's wedge moved to another bond of its centre first), and
// each hydrogen comes back, with its own atom and bond, in the widest gap of
// its atom, marked so that the centre keeps its configuration.
TEST(CleanUp, LaysOutTheHeavyAtomsAndPutsEachHydrogenBackInItsGap) {
  // A stereocentre a1 (C, O, N and a wedged H) and a methyl a2 with its
  // three hydrogens drawn.
  model::Bond wedge = bondOf("b4", "a1", "a5");
  wedge.stereo = model::BondStereo::Wedge;
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", -40, 0), atomAt("a3", 0, -40, "O"),
                         atomAt("a4", 40, 0, "N"), atomAt("a5", 0, 40, "H"), atomAt("a6", -68.8, 0, "H"),
                         atomAt("a7", -40, -28.8, "H"), atomAt("a8", -40, 28.8, "H")},
                        {bondOf("b1", "a1", "a2"), bondOf("b2", "a1", "a3"), bondOf("b3", "a1", "a4"), wedge,
                         bondOf("b5", "a2", "a6"), bondOf("b6", "a2", "a7"), bondOf("b7", "a8", "a2")});
  std::vector<LayoutJob> jobs = cleanUpJobs(doc, {});
  ASSERT_EQ(jobs.size(), 1u);
  const LayoutJob& job = jobs[0];
  EXPECT_EQ(job.atoms.size(), 4u);
  ASSERT_EQ(job.hydrogens.size(), 4u);
  EXPECT_EQ(job.record.find("\"H\""), std::string::npos) << job.record;
  // The wedge moved to a heavy bond of a1, which reads as before.
  std::pair<std::string, std::string> marked;
  std::string mark;
  for (const auto& b : job.drawing->bonds)
    if (b->stereo != model::BondStereo::None) {
      marked = {b->a, b->b};
      mark = b->stereo == model::BondStereo::Wedge ? "wedge" : "hash";
    }
  ASSERT_EQ(marked, (std::pair<std::string, std::string>{"a1", "a2"}));
  model::Handedness drawn = model::centreHandedness(*doc, "a1");
  ASSERT_NE(drawn.sign, 0);

  // The library spreads O and N away from C, 220° apart the other way round
  // than on the drawing: the same configuration takes the other mark on C.
  // The widest gap lies between O and N, opposite C.
  double c70 = std::cos(70 * M_PI / 180), s70 = std::sin(70 * M_PI / 180);
  std::string laid = layoutOf(job, {{"a1", {0, 0}}, {"a2", {-1, 0}}, {"a3", {-c70, -s70}}, {"a4", {-c70, s70}}},
                              {{marked, mark == "wedge" ? "hash" : "wedge"}});
  CleanUpResult result = applyCleanUp(doc, jobs, {laid});
  ASSERT_EQ(result.molecules, 1) << cleanUpNotice(result);
  EXPECT_EQ(cleanUpNotice(result), "Cleaned up 1 structure");
  const model::Document& out = *result.doc;
  EXPECT_EQ(out.atoms.size(), doc->atoms.size());
  EXPECT_EQ(out.bonds.size(), doc->bonds.size());
  auto at = [&](const char* id) {
    const model::Atom* a = out.atoms.find(id);
    return Point{a->x, a->y};
  };
  auto angle = [&](const char* from, const char* to) {
    return std::atan2(at(to).y - at(from).y, at(to).x - at(from).x);
  };
  // The hydrogen of a1 opposite C, in the gap between O and N, 0.72 bond
  // lengths out; the centre reads as drawn, and unambiguously.
  EXPECT_NEAR(model::distance(at("a1"), at("a5")), 0.72 * 40, 1e-6);
  EXPECT_NEAR(std::remainder(angle("a1", "a5") - angle("a1", "a2"), 2 * M_PI), M_PI, 1e-6);
  const model::Bond* h = out.bonds.find("b4");
  EXPECT_TRUE((h->a == "a1" && h->b == "a5") || (h->a == "a5" && h->b == "a1"));
  model::Handedness after = model::centreHandedness(out, "a1");
  EXPECT_EQ(after.sign, drawn.sign);
  EXPECT_TRUE(after.certain);
  // The methyl's hydrogens, back with their own bonds.
  for (const char* id : {"a6", "a7", "a8"})
    EXPECT_NEAR(model::distance(at("a2"), at(id)), 0.72 * 40, 1e-6) << id;
  for (const char* id : {"b5", "b6", "b7"}) {
    const model::Bond* b = out.bonds.find(id);
    EXPECT_TRUE(b->a == "a2" || b->b == "a2") << id;
  }
  Tangles tangles = tanglesOf(out, {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"});
  EXPECT_EQ(tangles.crossings, 0);
  EXPECT_EQ(tangles.overlaps, 0);
}

// A wedge or hash on a centre the library reads no configuration of (a
// bridgehead nitrogen, a metal) stays, turned round when the layout turns
// the centre's bonds round; a layout on which it cannot read as before
// leaves the molecule as drawn.
TEST(CleanUp, KeepsTheMarksOfCentresTheLibraryDoesNotRead) {
  // A nitrogen a1 (a hash to a2, up left; a3 down left) on a chain a4-a5-a6
  // with a branch a9 below a4, which pins the fit unmirrored.
  model::Bond hash = bondOf("b1", "a1", "a2");
  hash.stereo = model::BondStereo::Hash;
  auto doc = documentOf({atomAt("a1", 0, 0, "N"), atomAt("a2", -34.64, -20), atomAt("a3", -34.64, 20),
                         atomAt("a4", 40, 0), atomAt("a5", 74.64, -20), atomAt("a6", 109.28, 0),
                         atomAt("a9", 40, 40)},
                        {hash, bondOf("b2", "a1", "a3"), bondOf("b3", "a1", "a4"), bondOf("b4", "a4", "a5"),
                         bondOf("b5", "a5", "a6"), bondOf("b6", "a4", "a9")});
  std::vector<LayoutJob> jobs = cleanUpJobs(doc, {});
  ASSERT_EQ(jobs.size(), 1u);
  model::Handedness drawn = model::centreHandedness(*doc, "a1");
  ASSERT_NE(drawn.sign, 0);
  std::map<std::string, Point> same;
  for (const auto& a : doc->atoms) same[a->id] = {a->x / 40, a->y / 40};
  struct Case {
    const char* name;
    Point a2, a3;
    model::BondStereo expected;  // of b1; None for a molecule left as drawn
  } cases[] = {
      {"the same layout: the hash stays", same["a2"], same["a3"], model::BondStereo::Hash},
      {"a2 and a3 swapped: a wedge reads as the hash did", same["a3"], same["a2"],
       model::BondStereo::Wedge},
      {"a3 on a1's bond to a4: no mark reads", same["a2"], {0.5, 0}, model::BondStereo::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, Point> at = same;
    at["a2"] = c.a2;
    at["a3"] = c.a3;
    CleanUpResult result = applyCleanUp(doc, jobs, {layoutOf(jobs[0], at)});
    if (c.expected == model::BondStereo::None) {
      EXPECT_EQ(result.doc, doc);
      EXPECT_EQ(cleanUpNotice(result),
                "The structure stays as drawn: no layout keeps all of its stereocentres and "
                "double-bond geometries.");
      continue;
    }
    ASSERT_EQ(result.molecules, 1) << cleanUpNotice(result);
    const model::Bond* b1 = result.doc->bonds.find("b1");
    EXPECT_EQ(b1->a, "a1");
    EXPECT_EQ(b1->stereo, c.expected);
    EXPECT_EQ(model::centreHandedness(*result.doc, "a1"), drawn);
  }
}

// What a structure read by the library says once placed: a 3-D file laid
// out (a success, no full stop), and what its drawing could not keep (an
// explanation, with one).
// A wavy bond leaves its double bond's geometry open: the library marks a
// centre on any single bond, and one of its wedges there would settle the
// geometry; that molecule stays as drawn.
TEST(CleanUp, KeepsEveryWavyBondOrLeavesTheMoleculeAsDrawn) {
  // A centre a1 (wedge to a5, a6 and an implicit H) beside an oxime carbon
  // a2 (=N a3, O a7); the wavy bond runs from a2 to a1.
  model::Bond wavy = bondOf("b1", "a2", "a1");
  wavy.stereo = model::BondStereo::Wavy;
  model::Bond wedge = bondOf("b5", "a1", "a5");
  wedge.stereo = model::BondStereo::Wedge;
  model::Bond imine = bondOf("b2", "a2", "a3");
  imine.order = 2;
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 34.64, 20), atomAt("a3", 69.28, 0, "N"),
                         atomAt("a4", 103.92, 20, "O"), atomAt("a5", -34.64, 20),
                         atomAt("a6", 0, -40), atomAt("a7", 34.64, 60, "O")},
                        {wavy, imine, bondOf("b3", "a3", "a4"), wedge, bondOf("b6", "a1", "a6"),
                         bondOf("b7", "a2", "a7")});
  std::vector<LayoutJob> jobs = cleanUpJobs(doc, {});
  ASSERT_EQ(jobs.size(), 1u);
  std::map<std::string, Point> at;
  for (const auto& a : doc->atoms) at[a->id] = {a->x / 40, a->y / 40};
  struct Case {
    const char* name;
    std::pair<std::string, std::string> marked;  // the library's wedge, narrow end first
    int molecules;
    std::string notice;
  } cases[] = {
      {"the library's wedge on another bond", {"a1", "a5"}, 1, "Cleaned up 1 structure"},
      {"the library's wedge on the wavy bond",
       {"a1", "a2"},
       0,
       "The structure stays as drawn: no layout keeps all of its stereocentres and double-bond "
       "geometries."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CleanUpResult result = applyCleanUp(doc, jobs, {layoutOf(jobs[0], at, {{c.marked, "wedge"}})});
    EXPECT_EQ(result.molecules, c.molecules);
    EXPECT_EQ(cleanUpNotice(result), c.notice);
    EXPECT_EQ(*result.doc->bonds.find("b1"), wavy);
    if (c.molecules == 0) EXPECT_EQ(result.doc, doc);
  }
}

// Clean Up lays out the heavy atoms and puts terminal hydrogens back in
// their gaps; a hydrogen that alone gives a double bond its geometry (its
// atom's other neighbour drawn on the bond's line) is laid out with them.
TEST(CleanUp, KeepsInTheLayoutAHydrogenThatGivesADoubleBondItsGeometry) {
  struct Case {
    const char* name;
    Point other;  // a1's heavy neighbour a3; a1=a2 runs along the x axis
    bool laidOut;
  } cases[] = {
      {"the heavy neighbour on the bond's line", {-40, 0}, true},
      {"the heavy neighbour four degrees off it", {-39.9, 2.8}, true},
      {"the heavy neighbour off it", {-20, -34.64}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Bond alkene = bondOf("b1", "a1", "a2");
    alkene.order = 2;
    auto doc = documentOf(
        {atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", c.other.x, c.other.y),
         atomAt("a4", -20, 34.64, "H"), atomAt("a5", 60, 34.64)},
        {alkene, bondOf("b2", "a1", "a3"), bondOf("b3", "a1", "a4"), bondOf("b4", "a2", "a5")});
    std::vector<LayoutJob> jobs = cleanUpJobs(doc, {});
    ASSERT_EQ(jobs.size(), 1u);
    bool inRecord =
        std::find(jobs[0].atoms.begin(), jobs[0].atoms.end(), "a4") != jobs[0].atoms.end();
    EXPECT_EQ(inRecord, c.laidOut);
    EXPECT_EQ(jobs[0].hydrogens.size(), c.laidOut ? 0u : 1u);
  }
}

TEST(LayoutNote, SaysWhatTheDrawingCouldNotKeep) {
  struct Case {
    const char* name;
    const char* extra;
    std::string note;
    bool warning;
  } cases[] = {
      {"nothing to say", "", "", false},
      {"a 3-D file", R"(,"flattened":true)", "Laid out in 2-D from the file\u2019s 3-D coordinates",
       false},
      {"one double bond", R"(,"undrawnBonds":1)",
       "1 double bond could not be drawn with its geometry and is drawn the other way round.",
       true},
      {"a 3-D file with bonds and centres lost",
       R"(,"flattened":true,"undrawnBonds":3,"undrawnCentres":2)",
       "Laid out in 2-D from the file\u2019s 3-D coordinates. 3 double bonds could not be drawn "
       "with "
       "their geometry and are drawn the other way round. 2 stereocentres could not be drawn with "
       "their configuration.",
       true},
      {"nonsense counts read as none", R"(,"undrawnBonds":-4,"flattened":"yes")", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record = answer({{1, {0, 0}}, {2, {1, 0}}}, {{0, 1, ""}});
    record.insert(record.size() - 1, c.extra);
    FragmentResult read = fragmentFromRecord(record, 40, "empty");
    ASSERT_TRUE(read.fragment);
    EXPECT_EQ(read.note, c.note);
    EXPECT_EQ(read.warning, c.warning);
  }
}

TEST(LabelLayout, TheLibraryPlacesNewAtomsAndKeepsTheRest) {
  // OMe on the end of a two-carbon chain.
  auto doc = documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), labelled("a3", 80, 0, "OMe")},
                        {bondOf("b4", "a1", "a2"), bondOf("b5", "a2", "a3")});
  ExpansionJob job = expansionJob(doc, std::nullopt);
  ASSERT_EQ(job.records.size(), 1u);
  EXPECT_NE(job.records[0].find("\"keep\":true"), std::string::npos);
  // The molecule in record order; the library keeps the kept atoms and puts
  // the new carbon at (3, 1) in its units (bond length 1).
  const model::ExpansionMolecule& m = job.molecules[0];
  std::vector<std::pair<int, Point>> laid;
  for (std::size_t i = 0; i < m.atoms.size(); ++i) {
    const model::Atom* a = job.expansion.doc->atoms.find(m.atoms[i]);
    Point p = m.fresh.contains(m.atoms[i]) ? Point{3, 1} : Point{a->x / 40, a->y / 40};
    laid.emplace_back(static_cast<int>(i + 1), p);
  }
  model::LabelExpansion placed = applyExpansionJob(job, {answer(laid, {})});
  const std::string& fresh = m.fresh.ids().front();
  EXPECT_NEAR(placed.doc->atoms.find(fresh)->x, 120, 1e-6);
  EXPECT_NEAR(placed.doc->atoms.find(fresh)->y, 40, 1e-6);
  EXPECT_EQ(placed.doc->atoms.find("a3")->el, "O");
  // Without an answer the fan layout stands.
  EXPECT_EQ(applyExpansionJob(job, {std::nullopt}).doc, job.expansion.doc);
}

TEST(SmilesRecord, ExpandsLabelsAndMarksTheirDoubleBondsAsEither) {
  auto doc = documentOf({atomAt("a1", 0, 0), labelled("a2", 40, 0, "NO2")}, {bondOf("b3", "a1", "a2")});
  std::string record = smilesRecord(doc, {"a1", "a2"});
  EXPECT_NE(record.find("\"either\":true"), std::string::npos);
  EXPECT_EQ(record.find("\"el\":\"\""), std::string::npos);  // no placeholder left
  EXPECT_NE(record.find("\"implicitHydrogens\":3"), std::string::npos);  // the drawing's own counts
  EXPECT_EQ(smilesRecord(doc, {}), "");
}

TEST(PlaceholderNote, NamesTheLabelsWrittenAsPlaceholders) {
  auto doc = documentOf({labelled("a1", 0, 0, "Qx"), labelled("a2", 40, 0, "Zz9"), labelled("a3", 80, 0, "R"),
                         labelled("a4", 120, 0, "Ph"), atomAt("a5", 160, 0)},
                        {bondOf("b6", "a4", "a5")});
  EXPECT_EQ(placeholderNote(*doc, {"a1"}),
            ". \u201CQx\u201D isn\u2019t a group Quorix can read, so it is written as a placeholder.");
  EXPECT_EQ(placeholderNote(*doc, {"a1", "a2", "a3", "a4"}),
            ". \u201CQx\u201D and \u201CZz9\u201D aren\u2019t groups Quorix can read, so they are written as a "
            "placeholder.");
  EXPECT_EQ(placeholderNote(*doc, {"a3", "a4"}), "");
  EXPECT_EQ(quoteList({"a", "b", "c"}), "\u201Ca\u201D, \u201Cb\u201D and \u201Cc\u201D");
}

}  // namespace
}  // namespace quorix::interchange
