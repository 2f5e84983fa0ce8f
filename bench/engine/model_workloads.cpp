// Workloads of the document model on a 10,000-atom drawing: building it, the
// per-value derived data (atom graph, repeat units, components), one
// single-atom edit, the synchronisation every commit runs, and a 300-step
// history, whose memory is printed next to that of one document.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "model/atom_graph.h"
#include "model/attachments.h"
#include "model/document.h"
#include "model/repeat.h"
#include "workload.h"

namespace quorix::bench {
namespace {

using namespace quorix::model;

constexpr int kUnits = 1000;  // ten atoms each: a benzene ring and a four-atom linker
constexpr int kHistory = 300;

// Bytes the allocator has handed out and not yet taken back.
std::size_t heapInUse() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

struct Built {
  DocumentPtr doc;
  std::vector<std::string> atoms;  // every atom identifier, in order
};

// A long chain of rings: ring k (r0..r5) joins at r3 a linker c0-c1(N)-c2-c3,
// whose c3 joins r0 of ring k + 1. Every 50th linker's c0-c1-c2 sits between
// the two ticks of a counted repeat, every 50th ring in a counted bracket; every
// 100th ring carries a curved arrow from a ring bond to the linker's N and an
// orbital on r1.
Built buildChain() {
  Built out;
  out.atoms.reserve(kUnits * 10);
  out.doc = editDocument(newDocument(), [&](DocumentDraft& d) {
    std::string previousTail;
    for (int k = 0; k < kUnits; ++k) {
      double ox = (k % 50) * 240.0;
      double oy = (k / 50) * 200.0;
      std::vector<std::string> ids;
      auto atom = [&](double x, double y, const char* el) {
        Atom a;
        a.id = d.nextId('a');
        a.x = ox + x;
        a.y = oy + y;
        a.el = el;
        ids.push_back(a.id);
        out.atoms.push_back(a.id);
        d.putAtom(std::move(a));
      };
      auto bond = [&](const std::string& a, const std::string& b, int order) {
        Bond bd;
        bd.id = d.nextId('b');
        bd.a = a;
        bd.b = b;
        bd.order = order;
        std::string id = bd.id;
        d.putBond(std::move(bd));
        return id;
      };
      const double ring[6][2] = {{0, -40}, {34.6, -20}, {34.6, 20},
                                 {0, 40},  {-34.6, 20}, {-34.6, -20}};
      for (const auto& p : ring) atom(p[0] + 40, p[1] + 60, "C");
      atom(40 + 34.6, 120, "C");
      atom(40 + 69.3, 100, "N");
      atom(40 + 103.9, 120, "C");
      atom(40 + 138.6, 100, "C");
      std::vector<std::string> ringBonds;
      for (int i = 0; i < 6; ++i)
        ringBonds.push_back(bond(ids[i], ids[(i + 1) % 6], i % 2 ? 1 : 2));
      std::string inBond = bond(ids[3], ids[6], 1);
      bond(ids[6], ids[7], 1);
      bond(ids[7], ids[8], 1);
      std::string outBond = bond(ids[8], ids[9], 1);
      if (!previousTail.empty()) bond(previousTail, ids[0], 1);
      previousTail = ids[9];
      if (k % 50 == 0) {
        // The ticks take their places in the synchronisation below.
        RepeatObject repeat;
        repeat.ends[0].bond = inBond;
        repeat.ends[0].t = 0.5;
        repeat.ends[0].forward = true;
        repeat.ends[1].bond = outBond;
        repeat.ends[1].t = 0.5;
        repeat.ends[1].forward = false;
        repeat.size = 56;
        repeat.sub = "n";
        d.putObject(DocObject{d.nextId('o'), repeat});
      }
      if (k % 50 == 25) {
        BracketObject bracket;
        bracket.x = ox - 5;
        bracket.y = oy + 10;
        bracket.w = 90;
        bracket.h = 100;
        bracket.sub = "2";
        d.putObject(DocObject{d.nextId('o'), bracket});
      }
      if (k % 100 == 10) {
        ArrowObject arrow;
        arrow.kind = ArrowKind::Curved;
        arrow.bend = 0.3;
        arrow.from = AttachTarget{AttachKind::Bond, ringBonds[2]};
        arrow.to = AttachTarget{AttachKind::Atom, ids[7]};
        d.putObject(DocObject{d.nextId('o'), arrow});
        OrbitalObject orbital;
        orbital.size = 20;
        orbital.at = ids[1];
        d.putObject(DocObject{d.nextId('o'), orbital});
      }
    }
  });
  out.doc = syncAttachments(out.doc, nullptr);
  return out;
}

const Built& chain() {
  static const Built built = buildChain();
  return built;
}

DocumentPtr moveOne(const DocumentPtr& doc, const std::string& id, double dx) {
  return editDocument(doc, [&](DocumentDraft& d) {
    Atom a = *d.atom(id);
    a.x += dx;
    d.putAtom(std::move(a));
  });
}

// A fresh value of the same document: new serial, empty caches, shared maps.
DocumentPtr freshValue(const DocumentPtr& doc) {
  return std::make_shared<const Document>(*doc);
}

Register build({"model.build.10k", "build the 10,000-atom chain of rings", nullptr, [] {
                  Built b = buildChain();
                  keep(b.doc.get());
                }});

Register graph({"model.atomGraph.10k", "atom graph of a fresh 10,000-atom value", [] { chain(); },
                [] {
                  DocumentPtr doc = freshValue(chain().doc);
                  keep(&atomGraph(*doc));
                }});

Register units({"model.repeatUnits.10k", "repeat units of a fresh value (graph included)",
                [] { chain(); },
                [] {
                  DocumentPtr doc = freshValue(chain().doc);
                  keep(&repeatUnits(*doc));
                }});

Register components({"model.components.10k", "connected components (graph cached)",
                     [] { atomGraph(*chain().doc); },
                     [] {
                       auto c = connectedComponents(*chain().doc);
                       keep(&c);
                     }});

std::size_t editCursor = 0;

Register edit({"model.editAtom.10k", "move one atom of the 10,000-atom document", [] { chain(); },
               [] {
                 const Built& b = chain();
                 DocumentPtr next = moveOne(b.doc, b.atoms[editCursor++ % b.atoms.size()], 1);
                 keep(next.get());
               }});

Register sync({"model.editAndSync.10k", "one atom edit, then the commit's synchronisation",
               [] { chain(); },
               [] {
                 const Built& b = chain();
                 DocumentPtr next = moveOne(b.doc, b.atoms[editCursor++ % b.atoms.size()], 1);
                 keep(syncAttachments(next, nullptr).get());
               }});

std::vector<DocumentPtr> history(const Built& b) {
  std::vector<DocumentPtr> versions;
  versions.reserve(kHistory);
  DocumentPtr current = b.doc;
  for (int i = 0; i < kHistory; ++i) {
    // Spread the edits over the whole drawing, as a user's would be.
    current = moveOne(current, b.atoms[(static_cast<std::size_t>(i) * 7919) % b.atoms.size()], 1);
    versions.push_back(current);
  }
  return versions;
}

Register historyWorkload(
    {"model.history300.10k", "300 single-atom edits, every version kept",
     [] {
       std::size_t before = heapInUse();
       Built b = buildChain();
       std::size_t oneDocument = heapInUse() - before;
       before = heapInUse();
       std::vector<DocumentPtr> versions = history(b);
       std::size_t historyBytes = heapInUse() - before;
       before = heapInUse();
       atomGraph(*b.doc);
       std::size_t graphBytes = heapInUse() - before;
       std::printf("  memory: one document %.2f MB (%zu atoms, %zu bonds, %zu objects)\n",
                   oneDocument / 1e6, b.doc->atoms.size(), b.doc->bonds.size(),
                   b.doc->objects.size());
       std::printf("  memory: %d-version history %.2f MB (%.0f bytes per version)\n", kHistory,
                   historyBytes / 1e6, static_cast<double>(historyBytes) / kHistory);
       std::printf("  memory: one atom graph %.2f MB\n", graphBytes / 1e6);
     },
     [] {
       auto versions = history(chain());
       keep(&versions);
     }});

}  // namespace
}  // namespace quorix::bench
