#include "ring_chain.h"

#include "model/attachments.h"
#include "model/repeat.h"

namespace quorix::bench {

using namespace quorix::model;

// A long chain of rings: ring k (r0..r5) joins at r3 a linker c0-c1(N)-c2-c3,
// whose c3 joins r0 of ring k + 1. Every 50th linker's c0-c1-c2 sits between
// the two ticks of a counted repeat, every 50th ring in a counted bracket; every
// 100th ring carries a curved arrow from a ring bond to the linker's N and an
// orbital on r1.
Built buildChain(int units) {
  Built out;
  out.atoms.reserve(static_cast<std::size_t>(units) * 10);
  out.doc = editDocument(newDocument(), [&](DocumentDraft& d) {
    std::string previousTail;
    for (int k = 0; k < units; ++k) {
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

}  // namespace quorix::bench
