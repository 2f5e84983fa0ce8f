// Workloads of the structure edits on a 10,000-atom drawing of 1,000 small
// molecules: one bond at an atom, a ring fused on a bond, moving and deleting
// half the drawing, the merge search of a 5,000-atom move, and the formula of
// the whole drawing. Each edit starts from the same document value, whose atom
// graph is already built (the scene of the current drawing always has built it).
// "edits.baseline.copyMaps" is the cost of a new document value sharing the
// three maps: the floor of any edit. "edits.baseline.copyPointers" copies the
// record pointers of the atom and bond maps into flat lists, the cost of a
// plain copy-on-write document that shares records but not map structure.
#include <cstddef>
#include <string>
#include <vector>

#include "model/atom_edits.h"
#include "model/atom_graph.h"
#include "model/bond_edits.h"
#include "model/formula.h"
#include "model/fragments.h"
#include "workload.h"

namespace quorix::bench {
namespace {

using namespace quorix::model;

constexpr int kMolecules = 1000;

struct Drawing {
  DocumentPtr doc;
  IdList atoms;  // every atom identifier, in order
  IdList bonds;  // every bond identifier, in order
  IdList half;   // the atoms of the first 500 molecules
};

// One molecule: a benzene ring with a three-carbon chain ending in an OMe
// label (ten atoms), copied 1,000 times on a grid.
Drawing buildDrawing() {
  RingAdded ring = addRing(newDocument(), RingTarget::onPoint({0, 0}), 6, true);
  ChainAdded chain = addChain(ring.doc, EndRef::ofAtom(ring.atoms[1]), {150, 0});
  DocumentPtr molecule = setLabel(chain.doc, {chain.atoms.back()}, "OMe");
  Selection all;
  for (const auto& a : molecule->atoms) all.atoms.push_back(a->id);
  FragmentPtr fragment = extractFragment(*molecule, all);

  Drawing out;
  out.doc = newDocument();
  for (int k = 0; k < kMolecules; ++k) {
    Point at{(k % 40) * 260.0, (k / 40) * 160.0};
    FragmentInsertion inserted = insertFragment(out.doc, *fragment, at);
    out.doc = inserted.doc;
    for (const std::string& id : inserted.added.atoms) {
      out.atoms.push_back(id);
      if (k < kMolecules / 2) out.half.push_back(id);
    }
    for (const std::string& id : inserted.added.bonds) out.bonds.push_back(id);
  }
  atomGraph(*out.doc);
  return out;
}

const Drawing& drawing() {
  static const Drawing built = buildDrawing();
  return built;
}

void warm() {
  drawing();
}

std::size_t cursor = 0;
const std::string& someAtom() {
  return drawing().atoms[(cursor++ * 7919) % drawing().atoms.size()];
}
const std::string& someBond() {
  return drawing().bonds[(cursor++ * 7919) % drawing().bonds.size()];
}

Register baseline({"edits.baseline.copyMaps", "a new document value sharing the three maps", warm,
                   [] { keep(std::make_shared<const Document>(*drawing().doc).get()); }});

Register pointers({"edits.baseline.copyPointers", "the record pointers of both maps copied", warm,
                   [] {
                     const Document& d = *drawing().doc;
                     std::vector<AtomMap::Ptr> atoms = d.atoms.values();
                     std::vector<BondMap::Ptr> bonds = d.bonds.values();
                     keep(atoms.data());
                     keep(bonds.data());
                   }});

Register moveOne({"edits.moveAtom.10k", "moveSelection of one atom", warm,
                  [] { keep(moveSelection(drawing().doc, {someAtom()}, {}, 3, 4).get()); }});

Register grow({"edits.growBond.10k", "one bond grown at an atom (addBond inside)", warm,
               [] { keep(growBond(drawing().doc, someAtom()).doc.get()); }});

Register bondBetween({"edits.addBond.atoms.10k", "a bond drawn between two existing atoms", warm,
                      [] {
                        const IdList& atoms = drawing().atoms;
                        std::size_t i = (cursor++ * 7919) % (atoms.size() - 10);
                        keep(addBond(drawing().doc, EndRef::ofAtom(atoms[i]),
                                     EndRef::ofAtom(atoms[i + 9]))
                                 .doc.get());
                      }});

Register ring({"edits.addRing.bond.10k", "a benzene ring fused on a bond", warm, [] {
                 keep(addRing(drawing().doc, RingTarget::onBond(someBond()), 6, true).doc.get());
               }});

Register moveHalf({"edits.moveSelection.5k", "move a 5,000-atom selection", warm,
                   [] { keep(moveSelection(drawing().doc, drawing().half, {}, 5, 5).get()); }});

Register merges({"edits.findMerges.5k", "merge search of a 5,000-atom move (one drag frame)", warm,
                 [] {
                   MergeMap m = findMerges(*drawing().doc, drawing().half, 0.22 * 40);
                   keep(&m);
                 }});

Register deleteHalf({"edits.deleteSelection.5k", "delete half the drawing (5,000 atoms)", warm, [] {
                       Selection s;
                       s.atoms = drawing().half;
                       keep(deleteSelection(drawing().doc, s).get());
                     }});

Register formula({"edits.analyzeFormula.10k", "formula of the whole drawing (graph cached)", warm,
                  [] {
                    auto f = analyzeFormula(*drawing().doc);
                    keep(&f);
                  }});

Register formulaCold({"edits.analyzeFormula.fresh.10k",
                      "formula of a fresh value (graph and repeat units built)", warm, [] {
                        DocumentPtr fresh = std::make_shared<const Document>(*drawing().doc);
                        auto f = analyzeFormula(*fresh);
                        keep(&f);
                      }});

}  // namespace
}  // namespace quorix::bench
