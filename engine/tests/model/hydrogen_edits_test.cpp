#include "model/hydrogen_edits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/atom_graph.h"
#include "model/edit_fixtures.h"

namespace quorix::model {
namespace {

using namespace fixtures;
using ::testing::ElementsAre;

TEST(ShowHydrogens, LoneCarbonGetsFourInTheDocumentedDirections) {
  DocumentPtr doc = drawing({{"a1", 0, 0}});
  HydrogensShown shown = showHydrogens(doc, {"a1"});
  ASSERT_EQ(shown.added.size(), 4u);
  std::vector<double> angles;
  for (const std::string& id : shown.added) {
    const Atom* h = shown.doc->atoms.find(id);
    EXPECT_EQ(h->el, "H");
    EXPECT_NEAR(std::hypot(h->x, h->y), 0.72 * 40, 1e-9);
    angles.push_back(std::round(degrees(std::atan2(h->y, h->x))));
  }
  EXPECT_THAT(angles, ElementsAre(-90, 30, 150, -30));
  EXPECT_EQ(shown.added, (IdList{"a100", "a102", "a104", "a106"}));
  EXPECT_EQ(shown.doc->bonds.find("b101")->a, "a1");
}

TEST(ShowHydrogens, LabelledAtomsAndHydrogensGetNone) {
  // The lone hydrogen atom stands for H2: its hydrogen stays implicit, and says so.
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0, "H"}});
  doc = withAtom(doc, "a1", [](Atom& a) { a.label = "Ph"; });
  HydrogensShown shown = showHydrogens(doc, {"a1", "a2"});
  EXPECT_EQ(shown.doc, doc);
  EXPECT_TRUE(shown.added.empty());
  EXPECT_EQ(shown.onHydrogens, 1);
  EXPECT_EQ(showHydrogensNotice(shown),
            "The hydrogen stays implicit: it belongs to a hydrogen atom.");
}

TEST(ShowHydrogens, NextAtomSeesHydrogensAddedToItsNeighbour) {
  // Ethane: both carbons listed; the second one's directions see the first's H.
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}});
  HydrogensShown shown = showHydrogens(doc, {"a1", "a2"});
  ASSERT_EQ(shown.added.size(), 6u);
  // Every hydrogen of the second carbon lies away from the first one's.
  for (std::size_t i = 3; i < 6; ++i) EXPECT_GT(shown.doc->atoms.find(shown.added[i])->x, 40);
}

// A carbon "c" with a methyl "m" and a hydrogen "h", changed by each case.
TEST(HideHydrogens, RemovesOnlyHydrogensOnAPlainSingleBond) {
  struct Case {
    const char* name;
    std::function<DocumentPtr(DocumentPtr)> change;
    int HydrogensKept::*kept;  // nullptr: hidden
    std::string notice;
  };
  auto stereo = [](BondStereo mark, bool fromHydrogen = false) {
    return [=](DocumentPtr d) {
      return withBond(d, "bh", [&](Bond& b) {
        b.stereo = mark;
        if (fromHydrogen) std::swap(b.a, b.b);
      });
    };
  };
  auto atom = [](std::function<void(Atom&)> change) {
    return [=](DocumentPtr d) { return withAtom(d, "h", change); };
  };
  const Case cases[] = {
      {"a plain hydrogen", [](DocumentPtr d) { return d; }, nullptr, ""},
      {"a wedge from the carbon", stereo(BondStereo::Wedge), &HydrogensKept::marked,
       "The hydrogen stays drawn: its bond carries a wedge or hash."},
      {"a hash from the carbon", stereo(BondStereo::Hash), &HydrogensKept::marked,
       "The hydrogen stays drawn: its bond carries a wedge or hash."},
      {"a wedge from the hydrogen", stereo(BondStereo::Wedge, true), &HydrogensKept::marked,
       "The hydrogen stays drawn: its bond carries a wedge or hash."},
      {"a wavy bond", stereo(BondStereo::Wavy), &HydrogensKept::wavyOrBold,
       "The hydrogen stays drawn: its bond is wavy or bold."},
      {"a bold bond", stereo(BondStereo::Bold), &HydrogensKept::wavyOrBold,
       "The hydrogen stays drawn: its bond is wavy or bold."},
      {"deuterium", atom([](Atom& a) { a.isotope = 2; }), &HydrogensKept::isotopes,
       "The hydrogen stays drawn: it is an isotope."},
      {"a charged hydrogen", atom([](Atom& a) { a.charge = 1; }), &HydrogensKept::charged,
       "The hydrogen stays drawn: it carries a charge."},
      {"a double bond",
       [](DocumentPtr d) { return withBond(d, "bh", [](Bond& b) { b.order = 2; }); },
       &HydrogensKept::notTerminal,
       "The hydrogen stays drawn: it is not a terminal hydrogen on a single bond."},
      {"a hydrogen bridging two atoms",
       [](DocumentPtr d) {
         return editDocument(d, [](DocumentDraft& dr) {
           Bond b;
           b.id = "bb";
           b.a = "m";
           b.b = "h";
           dr.putBond(b);
         });
       },
       &HydrogensKept::notTerminal,
       "The hydrogen stays drawn: it is not a terminal hydrogen on a single bond."},
      {"a hydrogen on its own",
       [](DocumentPtr d) {
         return editDocument(d, [](DocumentDraft& dr) { dr.removeBond("bh"); });
       },
       &HydrogensKept::notTerminal,
       "The hydrogen stays drawn: it is not a terminal hydrogen on a single bond."},
      {"a hydrogen on a hydrogen",
       [](DocumentPtr d) {
         d = editDocument(d, [](DocumentDraft& dr) { dr.removeBond("bm"); });
         return withAtom(d, "c", [](Atom& a) { a.el = "H"; });
       },
       &HydrogensKept::onHydrogen, "2 hydrogens stay drawn: they are bonded to other hydrogens."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentPtr doc = c.change(drawing({{"c", 0, 0}, {"m", 40, 0}, {"h", -20, 20, "H"}},
                                       {{"bm", "c", "m"}, {"bh", "c", "h"}}));
    HydrogensHidden hidden = hideHydrogens(doc, {"c", "m", "h"});
    // H2: both of its atoms stay.
    int count = c.kept == &HydrogensKept::onHydrogen ? 2 : 1;
    EXPECT_EQ(hidden.hidden, c.kept ? 0 : 1);
    EXPECT_EQ(hidden.kept.total(), c.kept ? count : 0);
    if (c.kept) {
      EXPECT_EQ(hidden.kept.*c.kept, count);
      EXPECT_EQ(hidden.doc, doc);
    } else {
      EXPECT_EQ(atomIds(*hidden.doc), (std::vector<std::string>{"c", "m"}));
    }
    EXPECT_EQ(hideHydrogensNotice(hidden), c.notice);
  }
  // A labelled "H" is a label, and a carbon no hydrogen: nothing to hide.
  DocumentPtr labelled =
      withAtom(drawing({{"h", 0, 0, "H"}, {"c", 40, 0}}), "h", [](Atom& a) { a.label = "H"; });
  HydrogensHidden none = hideHydrogens(labelled, {"h", "c"});
  EXPECT_EQ(none.doc, labelled);
  EXPECT_EQ(hideHydrogensNotice(none), "No explicit hydrogens to hide.");
}

TEST(HydrogenNotices, SayHowManyStayAndWhy) {
  struct Case {
    const char* name;
    HydrogensHidden hidden;
    std::string notice;
  };
  auto kept = [](auto field, int n) {
    HydrogensKept k;
    k.*field = n;
    return k;
  };
  HydrogensKept two = kept(&HydrogensKept::marked, 2);
  two.isotopes = 1;
  const Case hides[] = {
      {"nothing to hide", {nullptr, 0, {}}, "No explicit hydrogens to hide."},
      {"all hidden", {nullptr, 3, {}}, ""},
      {"one kept alone",
       {nullptr, 0, kept(&HydrogensKept::marked, 1)},
       "The hydrogen stays drawn: its bond carries a wedge or hash."},
      {"one kept beside others hidden",
       {nullptr, 5, kept(&HydrogensKept::marked, 1)},
       "Hid 5 hydrogens. 1 hydrogen stays drawn: its bond carries a wedge or hash."},
      {"two kept alone",
       {nullptr, 0, kept(&HydrogensKept::wavyOrBold, 2)},
       "2 hydrogens stay drawn: their bonds are wavy or bold."},
      {"kept for two reasons",
       {nullptr, 1, two},
       "Hid 1 hydrogen. 2 hydrogens stay drawn: their bonds carry a wedge or hash. 1 hydrogen "
       "stays drawn: it is an isotope."},
      {"kept for their centres",
       {nullptr, 0, kept(&HydrogensKept::forCentres, 2)},
       "2 hydrogens stay drawn: hiding them would invert their stereocentres, and no wedges or "
       "hashes on the other bonds prevent that."},
      {"charged, bonded to hydrogens",
       {nullptr, 0,
        [] {
          HydrogensKept k;
          k.charged = 2;
          k.onHydrogen = 2;
          return k;
        }()},
       "2 hydrogens stay drawn: they carry charges. 2 hydrogens stay drawn: they are bonded to "
       "other hydrogens."},
  };
  for (const Case& c : hides) EXPECT_EQ(hideHydrogensNotice(c.hidden), c.notice) << c.name;

  struct ShowCase {
    const char* name;
    int added, forCentres, onHydrogens;
    std::string notice;
  };
  const ShowCase shows[] = {
      {"nothing to show", 0, 0, 0, "No implicit hydrogens to show."},
      {"all shown", 4, 0, 0, ""},
      {"one left for its centre", 0, 1, 0,
       "The hydrogen stays implicit: no place beside its stereocentre keeps the configuration as "
       "drawn."},
      {"two left beside others shown", 7, 2, 0,
       "Showed 7 hydrogens. 2 hydrogens stay implicit: no place beside their stereocentres keeps "
       "the configurations as drawn."},
      {"on hydrogen atoms", 1, 0, 2,
       "Showed 1 hydrogen. 2 hydrogens stay implicit: they belong to hydrogen atoms."},
  };
  for (const ShowCase& c : shows) {
    HydrogensShown shown{nullptr, IdList(static_cast<std::size_t>(c.added), "a"), c.forCentres,
                         c.onHydrogens};
    EXPECT_EQ(showHydrogensNotice(shown), c.notice) << c.name;
  }
}

// A centre c with three neighbours at -90, 30 and 150 degrees (n1, n2, n3;
// bonds b1 to b3 in that order, each drawn from c), as layouts draw
// L-alanine's alpha carbon, and optionally its hydrogen h at `hAngle`.
DocumentPtr drawnCentre(std::optional<double> hAngle = std::nullopt) {
  auto at = [](double degreesFromX, double length) {
    return fromAngle(degreesFromX * kRadiansPerDegree, length);
  };
  Point p1 = at(-90, 40), p2 = at(30, 40), p3 = at(150, 40);
  DocumentPtr doc =
      drawing({{"c", 0, 0}, {"n1", p1.x, p1.y}, {"n2", p2.x, p2.y}, {"n3", p3.x, p3.y, "N"}},
              {{"b1", "c", "n1"}, {"b2", "c", "n2"}, {"b3", "c", "n3"}});
  if (!hAngle) return doc;
  Point ph = at(*hAngle, 0.72 * 40);
  return editDocument(doc, [&](DocumentDraft& d) {
    Atom h;
    h.id = "h";
    h.x = ph.x;
    h.y = ph.y;
    h.el = "H";
    d.putAtom(h);
    Bond b;
    b.id = "bh";
    b.a = "c";
    b.b = "h";
    d.putBond(b);
  });
}

DocumentPtr withStereo(const DocumentPtr& doc, const std::string& bond, BondStereo stereo) {
  return withBond(doc, bond, [&](Bond& b) { b.stereo = stereo; });
}

double degreesOf(const Atom& a) {
  return std::round(degrees(std::atan2(a.y, a.x)));
}

TEST(ShowHydrogens, MarkedCentreKeepsItsConfiguration) {
  // The widest gap (all three are equal, the first is taken) lies between the
  // two plain bonds; a plain hydrogen there turns a first-wedge reading of
  // the centre round. The hydrogen goes next to the marked bond instead, with
  // the opposite mark, as a chemist draws it.
  struct Case {
    const char* name;
    std::string markedBond;
    BondStereo mark;
    double hydrogenAngle;
    BondStereo hydrogenMark;
  };
  const Case cases[] = {
      {"wedge on the neighbour across the widest gap", "b3", BondStereo::Wedge, 90,
       BondStereo::Hash},
      {"hash on the neighbour across the widest gap", "b3", BondStereo::Hash, 90,
       BondStereo::Wedge},
      {"wedge beside the widest gap", "b1", BondStereo::Wedge, -30, BondStereo::Hash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentPtr doc = withStereo(drawnCentre(), c.markedBond, c.mark);
    HydrogensShown shown = showHydrogens(doc, {"c"});
    ASSERT_EQ(shown.added.size(), 1u);
    const Atom* h = shown.doc->atoms.find(shown.added[0]);
    EXPECT_EQ(degreesOf(*h), c.hydrogenAngle);
    EXPECT_NEAR(std::hypot(h->x, h->y), 0.72 * 40, 1e-9);
    const Bond* bond = findBond(*shown.doc, "c", h->id);
    EXPECT_EQ(bond->a, "c");  // the narrow end at the centre
    EXPECT_EQ(bond->stereo, c.hydrogenMark);
    EXPECT_EQ(shown.doc->bonds.find(c.markedBond)->stereo, c.mark);
  }
}

TEST(ShowHydrogens, PlainHydrogenWhereThePlainBondsStillSurroundTheCentre) {
  // Wedge at 0 degrees, plain bonds at 90 and 210: the widest gap (210 to
  // 360) puts the hydrogen at 285, where the three plain bonds surround the
  // centre and every reading agrees; it stays plain.
  DocumentPtr doc = drawing({{"c", 0, 0}, {"n1", 40, 0}, {"n2", 0, 40}, {"n3", -34.64, -20}},
                            {{"b1", "c", "n1"}, {"b2", "c", "n2"}, {"b3", "c", "n3"}});
  doc = withStereo(doc, "b1", BondStereo::Wedge);
  HydrogensShown shown = showHydrogens(doc, {"c"});
  ASSERT_EQ(shown.added.size(), 1u);
  const Atom* h = shown.doc->atoms.find(shown.added[0]);
  EXPECT_EQ(degreesOf(*h), -75);
  EXPECT_EQ(findBond(*shown.doc, "c", h->id)->stereo, BondStereo::None);
}

TEST(HideHydrogens, CentreKeepsItsConfiguration) {
  struct Case {
    const char* name;
    double hydrogenAngle;
    std::string markedBond;  // "bh": the hydrogen's own bond
    BondStereo mark;
    std::string movedTo;  // "": the hydrogen stays and nothing changes
    BondStereo moved;
  };
  const Case cases[] = {
      // A wedge or hash on the hydrogen's own bond: the hydrogen stays, as drawn.
      {"wedge on the hydrogen", 90, "bh", BondStereo::Wedge, "", BondStereo::None},
      {"hash on the hydrogen", 90, "bh", BondStereo::Hash, "", BondStereo::None},
      {"wavy bond on the hydrogen", 90, "bh", BondStereo::Wavy, "", BondStereo::None},
      // A plain hydrogen between the two plain heavy bonds: without it the
      // wedge reads the other way, so it becomes a hash.
      {"plain hydrogen between the plain bonds", -30, "b3", BondStereo::Wedge, "b3",
       BondStereo::Hash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentPtr doc = withStereo(drawnCentre(c.hydrogenAngle), c.markedBond, c.mark);
    // Stored from the far atom: a mark put on it must turn the bond round.
    doc = withBond(doc, "b1", [](Bond& b) {
      if (b.stereo == BondStereo::None) std::swap(b.a, b.b);
    });
    HydrogensHidden hidden = hideHydrogens(doc, {"h"});
    if (c.movedTo.empty()) {
      EXPECT_EQ(hidden.doc, doc);
      EXPECT_EQ(hidden.hidden, 0);
      EXPECT_EQ(hidden.kept.total(), 1);
      continue;
    }
    EXPECT_EQ(hidden.hidden, 1);
    EXPECT_FALSE(hidden.doc->atoms.find("h"));
    EXPECT_FALSE(hidden.doc->bonds.find("bh"));
    for (const std::string& id : {"b1", "b2", "b3"}) {
      const Bond* b = hidden.doc->bonds.find(id);
      BondStereo want = id == c.movedTo ? c.moved : id == c.markedBond ? c.mark : BondStereo::None;
      EXPECT_EQ(b->stereo, want) << id;
      if (b->stereo != BondStereo::None) EXPECT_EQ(b->a, "c") << id;
    }
  }
}

TEST(HideHydrogens, TakesBackAMarkedHydrogenOnlyWhereShowDrewIt) {
  // A symmetric centre with one wedge: Show draws its hydrogen beside the
  // wedge with the opposite mark, which the wedge already says.
  DocumentPtr doc = withStereo(drawnCentre(), "b3", BondStereo::Wedge);
  HydrogensShown shown = showHydrogens(doc, {"c"});
  ASSERT_EQ(shown.added.size(), 1u);
  const std::string h = shown.added[0];
  ASSERT_NE(findBond(*shown.doc, "c", h)->stereo, BondStereo::None);
  EXPECT_EQ(hideHydrogens(shown.doc, {h}).doc->atoms.size(), doc->atoms.size());

  // The same hydrogen drawn by the chemist at a full bond's length stays.
  DocumentPtr drawn = withAtom(shown.doc, h, [](Atom& a) {
    a.x /= 0.72;
    a.y /= 0.72;
  });
  HydrogensHidden hidden = hideHydrogens(drawn, {h});
  EXPECT_EQ(hidden.doc, drawn);
  EXPECT_EQ(hidden.kept.marked, 1);
}

TEST(TakeOutHydrogens, MovesACentresWedgeOrHashOffItsHydrogen) {
  // For a layout, a hydrogen on its centre's wedge or hash goes, and the mark
  // moves: the hydrogen in front, the neighbour across from it goes behind.
  for (BondStereo mark : {BondStereo::Wedge, BondStereo::Hash}) {
    DocumentPtr doc = withStereo(drawnCentre(90), "bh", mark);
    DocumentPtr out = takeOutHydrogens(doc, {"h"});
    EXPECT_FALSE(out->atoms.find("h"));
    const Bond* b1 = out->bonds.find("b1");
    EXPECT_EQ(b1->stereo, mark == BondStereo::Wedge ? BondStereo::Hash : BondStereo::Wedge);
    EXPECT_EQ(b1->a, "c");
    // Hide Explicit Hydrogens leaves it.
    EXPECT_EQ(hideHydrogens(doc, {"h"}).doc, doc);
  }
  // A wedge drawn from the hydrogen says nothing of the centre: it stays.
  DocumentPtr fromH = withBond(withStereo(drawnCentre(90), "bh", BondStereo::Wedge), "bh",
                               [](Bond& b) { std::swap(b.a, b.b); });
  EXPECT_EQ(takeOutHydrogens(fromH, {"h"}), fromH);
}

// Clean Up takes hydrogens out of a drawing and puts them back: each with
// its own atom and bond, an atom's hydrogens spread evenly over its widest
// gap, clear of atoms close by.
HydrogenRecord hydrogenOn(const char* id, const char* bond, const char* centre) {
  HydrogenRecord h;
  h.atom.id = id;
  h.atom.el = "H";
  h.bond.id = bond;
  h.bond.a = id;  // either end may come first
  h.bond.b = centre;
  return h;
}

TEST(RestoreHydrogens, SpreadsAnAtomsHydrogensOverItsWidestGap) {
  // A ring CH2: its bonds at 210 and 330 degrees leave a 240-degree gap.
  auto at = [](double degrees) { return 40 * std::cos(degrees * kRadiansPerDegree); };
  auto up = [](double degrees) { return 40 * std::sin(degrees * kRadiansPerDegree); };
  DocumentPtr doc = drawing({{"c", 0, 0}, {"l", at(210), up(210)}, {"r", at(330), up(330)}},
                            {{"b1", "c", "l"}, {"b2", "c", "r"}});
  HydrogensShown shown =
      restoreHydrogens(doc, {hydrogenOn("h1", "bh1", "c"), hydrogenOn("h2", "bh2", "c")});
  EXPECT_EQ(shown.added, (IdList{"h1", "h2"}));
  std::vector<double> angles;
  for (const char* id : {"h1", "h2"}) {
    const Atom* h = shown.doc->atoms.find(id);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->el, "H");
    EXPECT_NEAR(std::hypot(h->x, h->y), 0.72 * 40, 1e-9);
    angles.push_back(std::round(degrees(std::atan2(h->y, h->x))));
  }
  // Thirds of the gap from 330 degrees round to 210.
  EXPECT_THAT(angles, ElementsAre(50, 130));
  const Bond* bond = shown.doc->bonds.find("bh2");
  ASSERT_TRUE(bond);
  EXPECT_EQ(bond->a, "c");
  EXPECT_EQ(bond->b, "h2");
}

TEST(RestoreHydrogens, KeepsClearOfAtomsCloseBy) {
  // A chain end a1 (on a2): alone, its hydrogen goes where Show Explicit
  // Hydrogens puts it; with an atom of another molecule there, elsewhere.
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", -40, 0}, {"a3", -60, 34.64}},
                            {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}});
  std::vector<HydrogenRecord> hydrogen = {hydrogenOn("h", "bh", "a1")};
  HydrogensShown alone = restoreHydrogens(doc, hydrogen);
  const Atom* h = alone.doc->atoms.find("h");
  ASSERT_TRUE(h);
  Point usual{h->x, h->y};
  EXPECT_EQ(usual, (Point{showHydrogens(doc, {"a1"}).doc->atoms.find("a100")->x,
                          showHydrogens(doc, {"a1"}).doc->atoms.find("a100")->y}));
  DocumentPtr crowded = editDocument(doc, [&](DocumentDraft& d) {
    Atom other;
    other.id = "x";
    other.x = usual.x + 2;
    other.y = usual.y;
    d.putAtom(other);
  });
  HydrogensShown moved = restoreHydrogens(crowded, hydrogen);
  const Atom* placed = moved.doc->atoms.find("h");
  ASSERT_TRUE(placed);
  EXPECT_GE(distance(Point{placed->x, placed->y}, Point{usual.x + 2, usual.y}), 0.35 * 40);
  EXPECT_NEAR(distance(Point{placed->x, placed->y}, Point{0, 0}), 0.72 * 40, 1e-9);
}

// --- Show then Hide ---------------------------------------------------------

// A drawing given as atoms (element, x, y; identifiers a1, a2, ... in order)
// and bonds (atom numbers; 'w' or 'h' puts a wedge or hash with its narrow
// end at the first atom). `reversed` lists both the other way round, as a
// file written in another order would hold them.
struct SketchAtom {
  const char* el;
  double x, y;
};
struct SketchBond {
  int a, b, order;
  char mark = 0;
};
struct Sketch {
  const char* name;
  std::vector<SketchAtom> atoms;
  std::vector<SketchBond> bonds;
};

DocumentPtr sketched(const Sketch& s, bool reversed) {
  return editDocument(newDocument(), [&](DocumentDraft& d) {
    std::size_t n = s.atoms.size();
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t i = reversed ? n - 1 - k : k;
      Atom atom;
      atom.id = "a" + std::to_string(i + 1);
      atom.el = s.atoms[i].el;
      atom.x = s.atoms[i].x;
      atom.y = s.atoms[i].y;
      d.putAtom(atom);
    }
    std::size_t m = s.bonds.size();
    for (std::size_t k = 0; k < m; ++k) {
      std::size_t i = reversed ? m - 1 - k : k;
      auto [a, b, order, mark] = s.bonds[i];
      Bond bond;
      bond.id = "b" + std::to_string(i + 1);
      bond.a = "a" + std::to_string(a);
      bond.b = "a" + std::to_string(b);
      bond.order = order;
      bond.stereo = mark == 'w'   ? BondStereo::Wedge
                    : mark == 'h' ? BondStereo::Hash
                                  : BondStereo::None;
      d.putBond(bond);
    }
    d.setSeq(100);
  });
}

// Real molecules laid out and wedged as a depiction program draws them.
const Sketch kMolecules[] = {
    {"quinine",
     {{"C", -174.47, 62.83},  {"O", -134.53, 60.68}, {"C", -116.42, 25.01}, {"C", -138.26, -8.50},
      {"C", -120.15, -44.17}, {"C", -80.21, -46.33}, {"N", -62.10, -81.99}, {"C", -22.16, -84.14},
      {"C", -0.32, -50.63},   {"C", -18.43, -14.96}, {"C", 3.41, 18.55},    {"O", -14.70, 54.22},
      {"C", 43.35, 16.40},    {"C", 61.46, -19.27},  {"C", 101.40, -21.42}, {"C", 123.23, 12.09},
      {"C", 105.13, 47.76},   {"N", 65.18, 49.91},   {"C", 76.30, 30.98},   {"C", 92.68, -1.27},
      {"C", 163.17, 9.94},    {"C", 181.28, -25.73}, {"C", -58.37, -12.81}, {"C", -76.48, 22.86}},
     {{1, 2, 1},        {2, 3, 1},        {3, 4, 2},   {4, 5, 1},   {5, 6, 2},        {6, 7, 1},
      {7, 8, 2},        {8, 9, 1},        {9, 10, 2},  {10, 11, 1}, {11, 12, 1, 'h'}, {11, 13, 1},
      {13, 14, 1, 'h'}, {15, 14, 1, 'h'}, {15, 16, 1}, {16, 17, 1}, {17, 18, 1},      {18, 19, 1},
      {19, 20, 1},      {20, 21, 1, 'w'}, {21, 22, 2}, {10, 23, 1}, {23, 24, 2},      {24, 3, 1},
      {23, 6, 1},       {18, 13, 1},      {20, 15, 1}}},
    {"L-threonine",
     {{"C", -69.28, 15.00},
      {"C", -34.64, -5.00},
      {"O", -34.64, -45.00},
      {"C", 0.00, 15.00},
      {"N", 0.00, 55.00},
      {"C", 34.64, -5.00},
      {"O", 34.64, -45.00},
      {"O", 69.28, 15.00}},
     {{2, 1, 1, 'w'}, {2, 3, 1}, {2, 4, 1}, {4, 5, 1, 'w'}, {4, 6, 1}, {6, 7, 2}, {6, 8, 1}}},
    {"trans-decalin",
     {{"C", -69.28, 20.00},
      {"C", -69.28, -20.00},
      {"C", -34.64, -40.00},
      {"C", -0.00, -20.00},
      {"C", 34.64, -40.00},
      {"C", 69.28, -20.00},
      {"C", 69.28, 20.00},
      {"C", 34.64, 40.00},
      {"C", 0.00, 20.00},
      {"C", -34.64, 40.00}},
     {{1, 2, 1},
      {2, 3, 1},
      {4, 3, 1, 'w'},
      {4, 5, 1},
      {5, 6, 1},
      {6, 7, 1},
      {7, 8, 1},
      {9, 8, 1, 'h'},
      {9, 10, 1},
      {10, 1, 1},
      {9, 4, 1}}},
    {"glucose",
     {{"O", -97.48, -30.51},
      {"C", -75.01, 2.58},
      {"C", -35.12, -0.33},
      {"O", -17.69, -36.34},
      {"C", 22.20, -39.25},
      {"O", 39.63, -75.25},
      {"C", 44.67, -6.15},
      {"O", 84.57, -9.07},
      {"C", 27.25, 29.85},
      {"O", 49.71, 62.94},
      {"C", -12.65, 32.76},
      {"O", -30.07, 68.77}},
     {{1, 2, 1},
      {3, 2, 1, 'w'},
      {3, 4, 1},
      {4, 5, 1},
      {5, 6, 1},
      {5, 7, 1},
      {7, 8, 1, 'h'},
      {7, 9, 1},
      {9, 10, 1, 'w'},
      {9, 11, 1},
      {11, 12, 1, 'h'},
      {11, 3, 1}}},

};

// Every atom and bond of `before` as it was, and nothing else.
void expectSameDrawing(const Document& after, const Document& before) {
  ASSERT_EQ(after.atoms.size(), before.atoms.size());
  for (const auto& a : before.atoms) {
    const Atom* back = after.atoms.find(a->id);
    ASSERT_TRUE(back) << a->id;
    EXPECT_EQ(*back, *a);
  }
  ASSERT_EQ(after.bonds.size(), before.bonds.size());
  for (const auto& b : before.bonds) {
    const Bond* back = after.bonds.find(b->id);
    ASSERT_TRUE(back) << b->id;
    EXPECT_EQ(*back, *b) << b->id;
  }
}

IdList everyAtom(const Document& doc) {
  IdList ids;
  for (const auto& a : doc.atoms) ids.push_back(a->id);
  return ids;
}

TEST(ShowThenHide, GivesTheDrawingBack) {
  for (const Sketch& s : kMolecules)
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (reversed ? ", in reverse order" : ""));
      DocumentPtr doc = sketched(s, reversed);
      HydrogensShown shown = showHydrogens(doc, everyAtom(*doc));
      EXPECT_EQ(showHydrogensNotice(shown), "");
      HydrogensHidden hidden = hideHydrogens(shown.doc, everyAtom(*shown.doc));
      EXPECT_EQ(hidden.hidden, static_cast<int>(shown.added.size()));
      EXPECT_EQ(hideHydrogensNotice(hidden), "");
      expectSameDrawing(*hidden.doc, *doc);
    }
}

TEST(ShowThenHide, GivesEveryMarkingOfACentreBack) {
  // Each bond of the centre plain, wedged or hashed, as a trigonal centre and
  // as a skewed one: unambiguous drawings, ambiguous ones and contradictory
  // ones; Show draws the hydrogen plain or marked, and Hide takes it back.
  int drawn = 0;
  DocumentPtr skewed = drawing({{"c", 0, 0}, {"n1", 40, 0}, {"n2", 0, 40}, {"n3", -34.64, -20}},
                               {{"b1", "c", "n1"}, {"b2", "c", "n2"}, {"b3", "c", "n3"}});
  // Two bonds in line: a mark on the third gives no configuration, and no
  // hydrogen may give it one.
  DocumentPtr inLine = drawing({{"c", 0, 0}, {"n1", 0, 40}, {"n2", 40, 0}, {"n3", -40, 0}},
                               {{"b1", "c", "n1"}, {"b2", "c", "n2"}, {"b3", "c", "n3"}});
  const BondStereo kinds[] = {BondStereo::None, BondStereo::Wedge, BondStereo::Hash};
  for (DocumentPtr centre : {drawnCentre(), skewed, inLine})
    for (int k = 1; k < 27; ++k) {
      DocumentPtr doc = centre;
      std::string marks;
      for (int i = 0, rest = k; i < 3; ++i, rest /= 3) {
        doc = withStereo(doc, "b" + std::to_string(i + 1), kinds[rest % 3]);
        marks += "-wh"[rest % 3];
      }
      SCOPED_TRACE((centre == skewed   ? "skewed "
                    : centre == inLine ? "in line "
                                       : "trigonal ") +
                   marks);
      HydrogensShown shown = showHydrogens(doc, {"c"});
      if (shown.added.empty()) {
        // No place keeps what the marks say, and the notice says so.
        EXPECT_EQ(shown.keptForCentres, 1);
        EXPECT_EQ(shown.doc, doc);
        continue;
      }
      ++drawn;
      expectSameDrawing(*hideHydrogens(shown.doc, shown.added).doc, *doc);
    }
  EXPECT_GE(drawn, 48);
}

}  // namespace
}  // namespace quorix::model
