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
#include "ring_chain.h"
#include "workload.h"

namespace quorix::bench {
namespace {

using namespace quorix::model;

constexpr int kHistory = 300;

// Bytes the allocator has handed out and not yet taken back.
std::size_t heapInUse() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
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
