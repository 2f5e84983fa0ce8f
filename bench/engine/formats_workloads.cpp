// Workloads of the file formats: V2000 Molfiles of 1,000 drug-sized
// molecules and of one 999-atom molecule, written and read; a 10,000-atom
// document file written and read.
//
// With QUORIX_BENCH_DUMP=DIR in the environment the Molfile workloads also
// write their inputs there (drugs.sdf, big.mol), so that bench/compare_molfiles.py
// can time RDKit and Open Babel on the very same files.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "documents/document_file.h"
#include "interchange/molfile.h"
#include "model/document.h"
#include "workload.h"

namespace quorix::bench {
namespace {

using model::Atom;
using model::Bond;
using model::DocumentDraft;
using model::DocumentPtr;

// A small deterministic generator: the same molecules on every run.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  std::uint32_t state_;
};

// Builds a molecule atom by atom, keeping every atom within its valence so
// that other toolkits accept it with full checks.
class Builder {
 public:
  explicit Builder(DocumentDraft& draft) : d_(draft) {}

  std::string atom(double x, double y, const std::string& el = "C", int charge = 0) {
    Atom a;
    a.id = d_.nextId('a');
    a.x = x;
    a.y = y;
    a.el = el;
    a.charge = charge;
    d_.putAtom(a);
    used_[a.id] = 0;
    return a.id;
  }
  void bond(const std::string& a, const std::string& b, int order = 1,
            model::BondStereo stereo = model::BondStereo::None) {
    d_.putBond(Bond{d_.nextId('b'), a, b, order, stereo, std::nullopt});
    used_[a] += order;
    used_[b] += order;
  }
  int used(const std::string& id) { return used_[id]; }
  void set(const std::string& id, auto&& change) {
    Atom a = *d_.atom(id);
    change(a);
    d_.putAtom(a);
  }

 private:
  DocumentDraft& d_;
  std::unordered_map<std::string, int> used_;
};

constexpr double kL = 40;
constexpr double kPi = 3.14159265358979323846;

// A ring of `n` atoms centred at (cx, cy); aromatic rings get alternating
// double bonds. Answers the ring's atoms.
std::vector<std::string> ring(Builder& b, int n, double cx, double cy, bool aromatic,
                              const std::string& hetero = "") {
  double r = kL / (2 * std::sin(kPi / n));
  std::vector<std::string> ids;
  for (int k = 0; k < n; ++k) {
    double angle = 2 * kPi * k / n;
    ids.push_back(b.atom(cx + r * std::cos(angle), cy + r * std::sin(angle),
                         k == 3 && !hetero.empty() ? hetero : "C"));
  }
  for (int k = 0; k < n; ++k) b.bond(ids[k], ids[(k + 1) % n], aromatic && k % 2 == 0 ? 2 : 1);
  return ids;
}

// One drug-sized molecule: two rings joined by a chain, with substituents,
// charges, an isotope and a wedge, about 20 to 35 heavy atoms.
DocumentPtr drugLike(std::uint32_t seed) {
  Lcg rnd(seed);
  return model::editDocument(model::newDocument(), [&](DocumentDraft& d) {
    Builder b(d);
    auto first = ring(b, 6, 0, 0, true, rnd.next(3) == 0 ? "N" : "");
    int chain = 2 + static_cast<int>(rnd.next(6));
    std::string prev = first[0];
    double x = 40, y = 0;
    std::vector<std::string> chainIds;
    for (int k = 0; k < chain; ++k) {
      x += kL * 0.87;
      y = (k % 2) ? 0 : -kL / 2;
      std::string el = rnd.next(5) == 0 ? "N" : rnd.next(6) == 0 ? "O" : "C";
      std::string id = b.atom(x, y, el);
      b.bond(prev, id, 1,
             k == 0 && rnd.next(2) == 0 ? model::BondStereo::Wedge : model::BondStereo::None);
      chainIds.push_back(id);
      prev = id;
    }
    bool second6 = rnd.next(2) == 0;
    bool aromatic = second6 && rnd.next(2) == 0;
    // An aromatic ring takes a nitrogen, a saturated one an oxygen.
    auto second = ring(b, second6 ? 6 : 5, x + kL * 1.5, y, aromatic,
                       rnd.next(2) == 0 ? (aromatic ? "N" : "O") : "");
    if (d.atom(prev)->el != "O" || b.used(prev) < 2) b.bond(prev, second[0]);
    // Substituents on ring carbons with a free valence.
    const char* subs[] = {"F", "Cl", "O", "N", "C", "Br"};
    for (const auto* ringIds : {&first, &second}) {
      for (std::size_t k = 1; k < ringIds->size(); ++k) {
        const std::string& at = (*ringIds)[k];
        if (d.atom(at)->el != "C" || b.used(at) >= 3 || rnd.next(3) != 0) continue;
        const Atom* base = d.atom(at);
        std::string el = subs[rnd.next(6)];
        std::string sub = b.atom(base->x + 30, base->y + 30, el);
        b.bond(at, sub);
        if (el == "C" && rnd.next(2) == 0) {
          // A carboxylate: C(=O)[O-].
          std::string o1 = b.atom(base->x + 60, base->y + 30, "O");
          std::string o2 = b.atom(base->x + 30, base->y + 60, "O", -1);
          b.bond(sub, o1, 2);
          b.bond(sub, o2);
        }
      }
    }
    // An ammonium, a radical or an isotope now and then.
    for (const std::string& id : chainIds) {
      const Atom* a = d.atom(id);
      if (a->el == "N" && b.used(id) == 2 && rnd.next(2) == 0)
        b.set(id, [](Atom& t) { t.charge = 1; });
      if (a->el == "C" && b.used(id) == 2 && rnd.next(8) == 0)
        b.set(id, [](Atom& t) { t.isotope = 13; });
    }
  });
}

// One long molecule of 999 atoms: a zigzag chain with hetero atoms, double
// bonds and short branches.
DocumentPtr bigMolecule() {
  Lcg rnd(999);
  return model::editDocument(model::newDocument(), [&](DocumentDraft& d) {
    Builder b(d);
    std::string prev;
    int count = 0;
    for (int k = 0; count < 999; ++k) {
      double x = k * kL * 0.87, y = (k % 2) ? 0 : -kL / 2;
      std::string el = k % 7 == 3 ? "N" : k % 11 == 5 ? "O" : "C";
      std::string id = b.atom(x, y, el);
      ++count;
      if (!prev.empty()) {
        bool dbl = el == "C" && d.atom(prev)->el == "C" && b.used(prev) <= 1 && rnd.next(4) == 0;
        b.bond(prev, id, dbl ? 2 : 1);
      }
      if (el == "C" && count < 999 && rnd.next(3) == 0) {
        std::string branch = b.atom(x, y + ((k % 2) ? kL : -kL), rnd.next(2) ? "Cl" : "C");
        ++count;
        b.bond(id, branch);
      }
      prev = id;
    }
  });
}

// A document of 10,000 atoms: rows of benzene rings linked in chains, and a
// few annotations.
DocumentPtr bigDocument() {
  return model::editDocument(model::newDocument(), [&](DocumentDraft& d) {
    Builder b(d);
    int atoms = 0;
    for (int row = 0; atoms < 10000; ++row) {
      std::string prev;
      for (int col = 0; col < 40 && atoms < 10000; ++col) {
        auto ids = ring(b, 6, col * 120.0, row * 120.0, true);
        atoms += 6;
        if (!prev.empty()) b.bond(prev, ids[3]);
        prev = ids[0];
      }
    }
    for (int k = 0; k < 20; ++k) {
      model::TextObject t{k * 50.0, -100.0, "note " + std::to_string(k), 16, false, false, false};
      d.putObject(model::DocObject{d.nextId('o'), t});
    }
  });
}

struct MolfileSet {
  std::vector<DocumentPtr> docs;
  std::vector<std::string> texts;
};

void dumpIfAsked(const std::string& name, const std::vector<std::string>& texts) {
  const char* dir = std::getenv("QUORIX_BENCH_DUMP");
  if (!dir) return;
  std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
  for (const std::string& t : texts) out << t << (texts.size() > 1 ? "$$$$\n" : "");
}

const MolfileSet& drugs() {
  static const MolfileSet set = [] {
    MolfileSet s;
    for (std::uint32_t i = 0; i < 1000; ++i) {
      s.docs.push_back(drugLike(i + 1));
      s.texts.push_back(interchange::writeMolfile(*s.docs.back()).value->text);
    }
    dumpIfAsked("drugs.sdf", s.texts);
    return s;
  }();
  return set;
}

const MolfileSet& big() {
  static const MolfileSet set = [] {
    MolfileSet s;
    s.docs.push_back(bigMolecule());
    s.texts.push_back(interchange::writeMolfile(*s.docs.back()).value->text);
    dumpIfAsked("big.mol", s.texts);
    return s;
  }();
  return set;
}

void writeAll(const MolfileSet& set) {
  std::size_t total = 0;
  for (const DocumentPtr& doc : set.docs)
    total += interchange::writeMolfile(*doc).value->text.size();
  keep(&total);
}

void readAll(const MolfileSet& set) {
  std::size_t total = 0;
  for (const std::string& text : set.texts)
    total += interchange::readMolfile(text).value->fragment.atoms.size();
  keep(&total);
}

Register drugsWrite({"formats.molfile.write.drugs1000", "write 1,000 drug-sized Molfiles",
                     [] { drugs(); }, [] { writeAll(drugs()); }});
Register drugsRead({"formats.molfile.read.drugs1000", "read 1,000 drug-sized Molfiles",
                    [] { drugs(); }, [] { readAll(drugs()); }});
Register bigWrite({"formats.molfile.write.999atoms", "write one 999-atom Molfile", [] { big(); },
                   [] { writeAll(big()); }});
Register bigRead({"formats.molfile.read.999atoms", "read one 999-atom Molfile", [] { big(); },
                  [] { readAll(big()); }});

const std::string& bigDocumentText() {
  static const std::string text = documents::serializeDocument(*bigDocument());
  return text;
}

Register documentWrite({"formats.document.write.10k", "write a 10,000-atom document file",
                        [] { bigDocumentText(); },
                        [] {
                          static const DocumentPtr doc =
                              documents::parseDocumentFile(bigDocumentText()).document;
                          std::string text = documents::serializeDocument(*doc);
                          keep(text.data());
                        }});
Register documentRead({"formats.document.read.10k", "read a 10,000-atom document file",
                       [] { bigDocumentText(); },
                       [] {
                         auto read = documents::parseDocumentFile(bigDocumentText());
                         keep(read.document.get());
                       }});

}  // namespace
}  // namespace quorix::bench
