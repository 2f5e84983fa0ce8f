#include "interchange/chem_bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "interchange/structure_record.h"
#include "model/fixtures.h"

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
  EXPECT_EQ(f.atoms[3].label, "R");  // no element: a placeholder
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
  std::vector<LayoutJob> all = cleanUpJobs(*doc, {});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].atoms, (model::IdList{"a1", "a2", "a3"}));
  EXPECT_EQ(all[1].atoms, (model::IdList{"a4", "a5"}));
  // One selected atom concerns its whole molecule; objects alone concern none.
  model::Selection one;
  one.atoms = {"a5"};
  ASSERT_EQ(cleanUpJobs(*doc, one).size(), 1u);
  EXPECT_EQ(cleanUpJobs(*doc, one)[0].atoms, (model::IdList{"a5", "a4"}));  // from the atom concerned
  model::Selection objects;
  objects.objects = {"o9"};
  EXPECT_TRUE(cleanUpJobs(*doc, objects).empty());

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
// mirrored, and any other wedge or hash of the molecule becomes plain.
TEST(CleanUp, TheLibrarysWedgesTurnWithTheFit) {
  // a1 - a2 - a3 bending down at a2, which carries a4 below it; a hash on a1-a2.
  model::Bond hash = bondOf("b1", "a1", "a2");
  hash.stereo = model::BondStereo::Hash;
  auto doc = documentOf(
      {atomAt("a1", 0, 0), atomAt("a2", 40 * std::cos(M_PI / 6), 20),
       atomAt("a3", 80 * std::cos(M_PI / 6), 0), atomAt("a4", 40 * std::cos(M_PI / 6), 60)},
      {hash, bondOf("b2", "a2", "a3"), bondOf("b3", "a4", "a2")});
  std::vector<LayoutJob> jobs = cleanUpJobs(*doc, {});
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
    EXPECT_EQ(result.doc->bonds.find("b1")->stereo, model::BondStereo::None);
  }
}

// A layout that would draw a double bond or a stereo centre otherwise than
// the drawing has it (the library's record counts them) is not applied: that
// molecule stays as drawn and the notice says why; the others are laid out.
TEST(CleanUp, AMoleculeWhoseLayoutChangesAConfigurationStaysAsDrawn) {
  auto doc = documentOf(
      {atomAt("a1", 0, 0), atomAt("a2", 10, 0), atomAt("a4", 300, 0), atomAt("a5", 340, 0)},
      {bondOf("b1", "a1", "a2"), bondOf("b3", "a4", "a5")});
  std::vector<LayoutJob> jobs = cleanUpJobs(*doc, {});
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

// What a structure read by the library says once placed: a 3-D file laid
// out (a success, no full stop), and what its drawing could not keep (an
// explanation, with one).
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
