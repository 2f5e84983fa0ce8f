// Workloads of the scene and the SVG writer: a 10,000-atom drawing, 1,000
// drug-sized molecules one by one, and one 50-atom molecule. Each run draws
// from a fresh document value (a copy has empty caches), so the atom graph is
// built inside the timing as it is after every edit.
//
// With QUORIX_SCENE_BENCH_DUMP set to a folder, the setup also writes the
// molecules there as JSON (atoms: element, x, y, charge, isotope, label;
// bonds: atom indices, order, stereo) so that bench/scene_vs_rdkit.py can
// draw the same molecules with the same coordinates in RDKit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/number_text.h"
#include "documents/document_file.h"
#include "figures/export_assembly.h"
#include "model/document.h"
#include "scene/scene.h"
#include "scene/svg.h"
#include "workload.h"

namespace quorix::bench {
namespace {

using model::Atom;
using model::Bond;
using model::BondStereo;

// A fixed linear congruential sequence: the same molecules on every run.
struct Sequence {
  std::uint64_t state;
  unsigned next(unsigned n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((state >> 33) % n);
  }
};

struct Molecule {
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
};

struct Builder {
  Molecule mol;
  int atomSeq = 0;
  int bondSeq = 0;

  int atom(double x, double y, std::string el = "C") {
    Atom a;
    a.id = "a" + std::to_string(++atomSeq);
    a.x = x;
    a.y = y;
    a.el = std::move(el);
    mol.atoms.push_back(std::move(a));
    return static_cast<int>(mol.atoms.size()) - 1;
  }
  void bond(int a, int b, int order = 1, BondStereo stereo = BondStereo::None) {
    Bond bd;
    bd.id = "b" + std::to_string(++bondSeq);
    bd.a = mol.atoms[a].id;
    bd.b = mol.atoms[b].id;
    bd.order = order;
    bd.stereo = stereo;
    mol.bonds.push_back(std::move(bd));
  }
};

constexpr double kL = 40;

// Rings joined by short zigzag linkers, with substituents on the rings:
// hydroxyl, amine, halogens, methyl, charged nitrogen and oxygen, an isotope,
// free labels and stereo bonds. `maxAtoms` stops adding substituents.
void addMolecule(Builder& b, Sequence& seq, double ox, double oy, int rings, int maxAtoms) {
  const double dx = kL * std::cos(std::numbers::pi / 6), dy = kL / 2;
  int first = static_cast<int>(b.mol.atoms.size());
  double cx = ox;
  int previousExit = -1;
  for (int r = 0; r < rings; ++r) {
    int linker = 1 + 2 * static_cast<int>(seq.next(2));  // 1 or 3 atoms
    int ring[6];
    bool pyridine = seq.next(3) == 0;
    for (int j = 0; j < 6; ++j) {
      double angle = (-90 + 60 * j) * std::numbers::pi / 180;
      ring[j] = b.atom(cx + kL * std::cos(angle), oy + kL * std::sin(angle),
                       pyridine && j == 3 ? "N" : "C");
    }
    for (int j = 0; j < 6; ++j) b.bond(ring[j], ring[(j + 1) % 6], j % 2 == 0 ? 2 : 1);
    if (previousExit >= 0) b.bond(previousExit, ring[4]);
    // Substituents pointing away from the centre on the top, bottom-left and upper-left.
    for (int j : {0, 3, 5}) {
      if (static_cast<int>(b.mol.atoms.size()) - first >= maxAtoms) break;
      if (pyridine && j == 3) continue;
      double angle = (-90 + 60 * j) * std::numbers::pi / 180;
      double x = cx + 2 * kL * std::cos(angle), y = oy + 2 * kL * std::sin(angle);
      unsigned kind = seq.next(10);
      static const char* const els[] = {"O", "N", "Cl", "F", "C", "C", "N", "O", "Br", "S"};
      int s = b.atom(x, y, els[kind]);
      Atom& a = b.mol.atoms[s];
      BondStereo stereo = BondStereo::None;
      if (kind == 5) a.label = "OMe";
      if (kind == 6) a.charge = 1;
      if (kind == 7) a.charge = -1;
      if (kind == 4 && seq.next(4) == 0) a.isotope = 13;
      if (kind == 4) stereo = seq.next(2) == 0 ? BondStereo::Wedge : BondStereo::Hash;
      if (kind == 9 && seq.next(2) == 0) a.label = "CF3";
      b.bond(ring[j], s, 1, stereo);
    }
    if (r + 1 < rings) {
      int prev = ring[2];
      double x = b.mol.atoms[prev].x, y = b.mol.atoms[prev].y;
      for (int k = 0; k < linker; ++k) {
        x += dx;
        y += k % 2 == 0 ? dy : -dy;
        int l = b.atom(x, y, k == 1 && linker == 3 ? "N" : "C");
        b.bond(prev, l);
        prev = l;
      }
      previousExit = prev;
      // The linker ends one step below the ring line; the next ring's
      // lower-left vertex lies one zigzag step further on.
      cx = x + dx + dx;
    }
  }
}

model::DocumentPtr toDocument(const Molecule& mol) {
  return model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
    for (const Atom& a : mol.atoms) d.putAtom(a);
    for (const Bond& b : mol.bonds) d.putBond(b);
  });
}

std::string stereoText(BondStereo s) {
  switch (s) {
    case BondStereo::Wedge:
      return "wedge";
    case BondStereo::Hash:
      return "hash";
    default:
      return "none";
  }
}

std::string moleculeJson(const Molecule& mol) {
  std::string out = "{\"atoms\":[";
  std::unordered_map<std::string, int> index;
  for (std::size_t i = 0; i < mol.atoms.size(); ++i) {
    const Atom& a = mol.atoms[i];
    index[a.id] = static_cast<int>(i);
    if (i) out += ',';
    out += "[\"" + a.el + "\"," + base::numberToText(a.x) + "," + base::numberToText(a.y) + "," +
           std::to_string(a.charge) + "," + std::to_string(a.isotope.value_or(0)) + ",\"" +
           a.label.value_or("") + "\"]";
  }
  out += "],\"bonds\":[";
  for (std::size_t i = 0; i < mol.bonds.size(); ++i) {
    const Bond& b = mol.bonds[i];
    if (i) out += ',';
    out += "[" + std::to_string(index[b.a]) + "," + std::to_string(index[b.b]) + "," +
           std::to_string(b.order) + ",\"" + stereoText(b.stereo) + "\"]";
  }
  out += "]}";
  return out;
}

void dump(const char* name, const std::vector<Molecule>& mols) {
  const char* dir = std::getenv("QUORIX_SCENE_BENCH_DUMP");
  if (!dir || !*dir) return;
  std::string path = std::string(dir) + "/" + name + ".jsonl";
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  for (const Molecule& m : mols) {
    std::string line = moleculeJson(m) + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
  }
  std::fclose(f);
}

// The figure record and document file of a document as the export makes
// them, for the desktop shell's PDF benchmark and the page's PNG benchmark.
void dumpFigure(const char* name, const model::DocumentPtr& doc) {
  const char* dir = std::getenv("QUORIX_SCENE_BENCH_DUMP");
  if (!dir || !*dir) return;
  std::optional<figures::ExportBundle> bundle = figures::buildExport(doc, {}, nullptr);
  if (!bundle) return;
  auto write = [&](const std::string& suffix, const std::string& text) {
    if (std::FILE* f = std::fopen((std::string(dir) + "/" + name + suffix).c_str(), "w")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
  };
  write(".figure.json", bundle->figureJson);
  write(".quorix", bundle->document);
}

// The figure of a document, for looking at what the workloads draw.
void dumpSvg(const char* name, const model::DocumentPtr& doc) {
  const char* dir = std::getenv("QUORIX_SCENE_BENCH_DUMP");
  if (!dir || !*dir) return;
  scene::SceneOptions options;
  options.ink = "#000000";
  scene::Scene s = scene::buildScene(*doc, options);
  scene::FigureSvgOptions figure;
  figure.bounds = s.bounds;
  figure.padding = 14;
  figure.background = "#FFFFFF";
  std::string svg = scene::figureSvg(s.prims, figure).svg;
  std::string path = std::string(dir) + "/" + name + ".svg";
  if (std::FILE* f = std::fopen(path.c_str(), "w")) {
    std::fwrite(svg.data(), 1, svg.size(), f);
    std::fclose(f);
  }
}

struct Corpus {
  std::vector<Molecule> drugs;  // 1,000 molecules
  Molecule big;                 // one drawing of 10,000 atoms
  Molecule mol50;
  std::vector<model::DocumentPtr> drugDocs;
  model::DocumentPtr bigDoc;
  model::DocumentPtr mol50Doc;
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus c;
    Sequence seq{12345};
    for (int i = 0; i < 1000; ++i) {
      Builder b;
      addMolecule(b, seq, 0, 0, 2 + static_cast<int>(seq.next(2)), 1000);
      c.drugs.push_back(std::move(b.mol));
    }
    Builder big;
    int row = 0;
    while (big.mol.atoms.size() < 10000) {
      for (int col = 0; col < 8 && big.mol.atoms.size() < 10000; ++col)
        addMolecule(big, seq, col * 700.0, row * 320.0, 3,
                    static_cast<int>(10000 - big.mol.atoms.size()) - 20);
      ++row;
    }
    // Trim to exactly 10,000 atoms (and the bonds that still have both ends).
    big.mol.atoms.resize(std::min<std::size_t>(big.mol.atoms.size(), 10000));
    std::unordered_map<std::string, bool> kept;
    for (const Atom& a : big.mol.atoms) kept[a.id] = true;
    std::vector<Bond> bonds;
    for (Bond& b : big.mol.bonds)
      if (kept.count(b.a) && kept.count(b.b)) bonds.push_back(std::move(b));
    big.mol.bonds = std::move(bonds);
    c.big = std::move(big.mol);
    Builder m50;
    addMolecule(m50, seq, 0, 0, 5, 50);
    c.mol50 = std::move(m50.mol);

    for (const Molecule& m : c.drugs) c.drugDocs.push_back(toDocument(m));
    c.bigDoc = toDocument(c.big);
    c.mol50Doc = toDocument(c.mol50);
    dump("drug1000", c.drugs);
    dump("big10k", {c.big});
    dump("mol50", {c.mol50});
    dumpSvg("mol50", c.mol50Doc);
    dumpSvg("drug0", c.drugDocs[0]);
    dumpFigure("big10k", c.bigDoc);
    return c;
  }();
  return c;
}

// One figure as the export draws it: a fresh document value (empty caches),
// its scene in black ink, and the stand-alone SVG.
std::size_t drawFigure(const model::DocumentPtr& doc) {
  model::Document fresh(*doc);
  scene::SceneOptions options;
  options.ink = "#000000";
  scene::Scene s = scene::buildScene(fresh, options);
  scene::FigureSvgOptions figure;
  figure.bounds = s.bounds;
  figure.padding = 14;
  return scene::figureSvg(s.prims, figure).svg.size();
}

Register big({"scene.svg.10k", "scene + SVG of one 10,000-atom drawing", [] { corpus(); },
              [] {
                std::size_t n = drawFigure(corpus().bigDoc);
                keep(&n);
              }});

Register drugs({"scene.svg.drugs1000", "scene + SVG of 1,000 drug-sized molecules, one by one",
                [] { corpus(); },
                [] {
                  std::size_t n = 0;
                  for (const auto& doc : corpus().drugDocs) n += drawFigure(doc);
                  keep(&n);
                }});

Register one({"scene.svg.mol50", "scene + SVG of one 50-atom molecule", [] { corpus(); },
              [] {
                std::size_t n = drawFigure(corpus().mol50Doc);
                keep(&n);
              }});

// Everything an SVG export of the big drawing makes: the scene, the SVG, the
// figure record for the desktop shell and the document text it carries.
Register exportBundle({"figures.export.10k",
                       "export bundle (SVG, figure record, document) of the 10,000-atom drawing",
                       [] { corpus(); },
                       [] {
                         model::DocumentPtr fresh = std::make_shared<model::Document>(*corpus().bigDoc);
                         auto bundle = figures::buildExport(fresh, {}, nullptr);
                         keep(&bundle);
                       }});

Register exportSvg({"figures.svg.10k",
                    "SVG export of the 10,000-atom drawing: scene, SVG and the document it carries",
                    [] { corpus(); },
                    [] {
                      model::DocumentPtr fresh = std::make_shared<model::Document>(*corpus().bigDoc);
                      figures::ExportOptions options;
                      options.figureRecord = false;
                      auto bundle = figures::buildExport(fresh, options, nullptr);
                      keep(&bundle);
                    }});

Register sceneOnly({"scene.build.10k", "scene only of the 10,000-atom drawing", [] { corpus(); },
                    [] {
                      model::Document fresh(*corpus().bigDoc);
                      scene::Scene s = scene::buildScene(fresh, scene::SceneOptions{});
                      keep(&s);
                    }});

}  // namespace
}  // namespace quorix::bench
