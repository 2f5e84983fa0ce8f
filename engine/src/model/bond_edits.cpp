/*
 * Builds and changes the molecular skeleton: atoms, bonds, fused or attached rings, and zigzag
 * chains. The document-level functions check their targets and work out geometry on the unchanged
 * document, then pass a step to `editDocument` that does the writing on a draft and fills in the
 * result's identifiers. The draft steps can be combined inside one edit, and later ones see what
 * earlier ones added, so a ring places its atoms first, then joins them, and only then raises
 * bonds to double. Computed points go through a merge radius that scales with the document's bond
 * length, so an atom already close by is reused instead of doubled. A missing target gives back
 * the input document.
 */
#include "model/bond_edits.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_set>
#include <vector>

#include "base/number_text.h"
#include "model/atom_graph.h"
#include "model/edit_steps.h"

namespace quorix::model {
namespace {

using detail::atomPoint;

constexpr double kMergeFactor = 0.22;
constexpr double kDegree = kRadiansPerDegree;
// The largest ring a bond counts as lying in when a ring is fused onto it.
constexpr int kRingAtoms = 9;

int signOf(double v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The order a bond of this kind is drawn with: stereo bonds are single.
int drawnOrder(BondKind kind) {
  return kind.stereo == BondStereo::None ? kind.order : 1;
}

// The atom at `p`: one within the merge radius (other than `exclude`), or a
// new one of element `el`.
std::string atomAt(DocumentDraft& d, Point p, double radius, const std::string& el,
                   std::string_view exclude = {}) {
  // The search runs on the draft, so an atom added earlier in the same edit can be taken as well;
  // callers pass `exclude` to keep a bond's far end off its own start.
  if (auto near = nearestAtom(d, p, radius, exclude)) return *near;
  return putAtom(d, p, el);
}

// Run after a change of order, so that a side chosen for the second line does not linger on a
// single or triple bond and reappear when the bond is made double again.
void keepPlaceOnlyOnDouble(Bond& b) {
  if (b.order != 2) b.place.reset();
}

}  // namespace

double mergeRadius(const Document& doc) {
  return kMergeFactor * doc.style.bondLength;
}

// --- Draft steps --------------------------------------------------------------

std::string putAtom(DocumentDraft& draft, Point point, const std::string& el) {
  Atom atom;
  atom.id = draft.nextId('a');
  atom.x = point.x;
  atom.y = point.y;
  atom.el = el;
  std::string id = atom.id;
  draft.putAtom(std::move(atom));
  return id;
}

// Answers a copy, so changing it has no effect on the draft. A bond that already joins the pair
// keeps its order, stereo and direction, which lets rings and chains run over existing bonds
// without altering them.
std::optional<Bond> ensureBond(DocumentDraft& draft, const std::string& a, const std::string& b) {
  if (a == b) return std::nullopt;
  if (const Bond* existing = findBond(draft, a, b)) return *existing;
  Bond bond;
  bond.id = draft.nextId('b');
  bond.a = a;
  bond.b = b;
  draft.putBond(bond);
  return bond;
}

std::optional<std::string> applyBondTool(DocumentDraft& draft, const std::string& a,
                                         const std::string& b, BondKind kind) {
  if (a == b) return std::nullopt;
  if (const Bond* existing = findBond(draft, a, b)) {
    Bond next = *existing;
    // The plain single tool steps the order 1, 2, 3 and back to 1. A single wedge between the
    // atoms becomes a plain double in one go, whereas `clickBond` first takes off only the stereo.
    if (kind.stereo == BondStereo::None && kind.order == 1) {
      next.order = next.order >= 3 ? 1 : next.order + 1;
      next.stereo = BondStereo::None;
    } else if (kind.stereo == BondStereo::None) {
      next.order = kind.order;
      next.stereo = BondStereo::None;
    } else {
      // The narrow end goes to the atom the drag started from.
      next.order = 1;
      next.stereo = kind.stereo;
      next.a = a;
      next.b = b;
    }
    keepPlaceOnlyOnDouble(next);
    std::string id = next.id;
    draft.putBond(std::move(next));
    return id;
  }
  Bond bond;
  bond.id = draft.nextId('b');
  bond.a = a;
  bond.b = b;
  bond.order = drawnOrder(kind);
  bond.stereo = kind.stereo;
  std::string id = bond.id;
  draft.putBond(std::move(bond));
  return id;
}

void deleteAtomDraft(DocumentDraft& draft, const std::string& atomId) {
  IdList named;
  // Identifiers are gathered first because removing bonds while looping over the draft's bonds
  // would change the list being walked.
  for (const auto& bond : draft.bonds())
    if (bond->a == atomId || bond->b == atomId) named.push_back(bond->id);
  for (const std::string& id : named) draft.removeBond(id);
  draft.removeAtom(atomId);
}

// Expects the ring's bonds to be in the draft already: a pair without a bond is skipped, not
// joined. Two alternations are tried on paper and the one with more doubles is written.
void alternateDoubleBonds(DocumentDraft& draft, const IdList& ring) {
  const std::size_t n = ring.size();
  if (n < 2) return;
  struct Edge {
    std::optional<Bond> bond;
  };
  // Edge k joins ring[k] to ring[k + 1], the last one closing back to ring[0]. The bonds are
  // copied, so the trial runs and later writes do not depend on pointers into the draft.
  std::vector<Edge> edges(n);
  for (std::size_t k = 0; k < n; ++k)
    if (const Bond* b = findBond(draft, ring[k], ring[(k + 1) % n])) edges[k].bond = *b;
  std::vector<int> free(n);
  for (std::size_t i = 0; i < n; ++i) free[i] = freeValence(draft, ring[i]);

  // An atom that already carries a double bond of the ring takes no second
  // one: otherwise a ring fused on a C=C would get cumulated double bonds.
  std::vector<bool> doubledBefore(n, false);
  for (std::size_t k = 0; k < n; ++k)
    if (edges[k].bond && edges[k].bond->order >= 2) {
      doubledBefore[k] = true;
      doubledBefore[(k + 1) % n] = true;
    }

  // Tries one alternation without touching the draft, spending a local copy of the free valences.
  // Doubles already present are counted too, so the totals of both phases compare like with like.
  // On a six-ring whose edge 0 is already double, with valence to spare elsewhere, phase 0 adds
  // edges 2 and 4 for a total of 3, while phase 1 can add only edge 3 for a total of 2.
  auto run = [&](std::size_t phase, std::vector<std::size_t>& chosen) {
    std::vector<int> left = free;
    std::vector<bool> doubled = doubledBefore;
    int doubles = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (!edges[k].bond) continue;
      if (edges[k].bond->order >= 2) {
        ++doubles;
        continue;
      }
      std::size_t i = k, j = (k + 1) % n;
      // In an odd ring the closing edge has the same parity as edge 0 and shares an atom with it,
      // so it is left out of both phases. With n = 5 the candidates are edges 0 and 2, or 1 and 3;
      // edge 4 stays as it is.
      if (k % 2 != phase || k >= n - n % 2) continue;
      if (left[i] < 1 || left[j] < 1 || doubled[i] || doubled[j]) continue;
      --left[i];
      --left[j];
      doubled[i] = doubled[j] = true;
      chosen.push_back(k);
      ++doubles;
    }
    return doubles;
  };
  std::vector<std::size_t> phase0, phase1;
  int doubles0 = run(0, phase0);
  int doubles1 = run(1, phase1);
  // A tie goes to phase 0, so a fresh six-ring gets its doubles on edges 0, 2 and 4.
  for (std::size_t k : doubles1 > doubles0 ? phase1 : phase0) {
    Bond next = *edges[k].bond;
    next.order = 2;
    next.stereo = BondStereo::None;
    draft.putBond(std::move(next));
  }
}

// --- Atoms and bonds ------------------------------------------------------------

AtomAdded addAtom(const DocumentPtr& doc, Point point, const std::string& el) {
  AtomAdded out{doc, {}};
  out.doc = editDocument(doc, [&](DocumentDraft& d) { out.atom = putAtom(d, point, el); });
  return out;
}

BondAdded addBond(const DocumentPtr& doc, const EndRef& from, const EndRef& to, BondKind kind,
                  const std::string& el) {
  // An endpoint naming an atom that is not there draws nothing: a bond to a
  // missing atom would dangle.
  if ((from.atom && !doc->atoms.contains(*from.atom)) ||
      (to.atom && !doc->atoms.contains(*to.atom)))
    return BondAdded{doc, {}, {}, std::nullopt};
  BondAdded out{doc, {}, {}, std::nullopt};
  double radius = mergeRadius(*doc);
  out.doc = editDocument(doc, [&](DocumentDraft& d) {
    out.from = from.atom ? *from.atom : atomAt(d, from.point, radius, "C");
    // Leaving out the start atom makes a very short drag yield a second atom instead of a bond
    // from an atom to itself. When both ends name the same atom, no bond is made, but `from` and
    // `to` are still filled in.
    out.to = to.atom ? *to.atom : atomAt(d, to.point, radius, el, out.from);
    out.bond = applyBondTool(d, out.from, out.to, kind);
  });
  return out;
}

AtomAdded growBond(const DocumentPtr& doc, const std::string& atomId, BondKind kind,
                   const std::string& el) {
  const Atom* atom = doc->atoms.find(atomId);
  if (!atom) return AtomAdded{doc, {}};
  // The drawn order is used, so a stereo kind gets the angle of a single bond whatever its `order`
  // says.
  double angle = newBondAngle(*doc, atomId, drawnOrder(kind));
  Point end = addPoints(atomPoint(*atom), fromAngle(angle, doc->style.bondLength));
  // The far end goes through the merge in `addBond`, so the atom answered may be an existing one
  // near the computed point.
  BondAdded added = addBond(doc, EndRef::ofAtom(atomId), EndRef::ofPoint(end), kind, el);
  return AtomAdded{added.doc, added.to};
}

Point snapBondEnd(Point start, Point pointer, double bondLength, bool free) {
  // With the pointer on the start there is no direction to snap, so the bond goes up to the right:
  // y grows downward, which makes -30 degrees point upward. This applies to a free drag too, which
  // avoids a bond of zero length.
  if (distance(pointer, start) < 1e-6)
    return addPoints(start, fromAngle(-30 * kDegree, bondLength));
  if (free) return pointer;
  return addPoints(start, fromAngle(snapAngle(angleOf(subPoints(pointer, start))), bondLength));
}

DocumentPtr clickBond(const DocumentPtr& doc, const std::string& bondId, BondKind kind,
                      std::optional<Point> pointer) {
  const Bond* bond = doc->bonds.find(bondId);
  if (!bond) return doc;
  Bond next = *bond;
  switch (kind.stereo) {
    case BondStereo::Wedge:
    case BondStereo::Hash:
      if (next.stereo == kind.stereo) {
        // A second click with the same stereo tool only turns the bond round; the pointer plays no
        // part here.
        std::swap(next.a, next.b);
      } else {
        next.order = 1;
        next.stereo = kind.stereo;
        next.place.reset();
        // The wide end goes to the end nearer the click.
        const Atom* a = doc->atoms.find(next.a);
        const Atom* b = doc->atoms.find(next.b);
        if (pointer && a && b &&
            distance(*pointer, atomPoint(*a)) < distance(*pointer, atomPoint(*b)))
          std::swap(next.a, next.b);
      }
      break;
    case BondStereo::Wavy:
    case BondStereo::Bold:
      // These two kinds switch on and off. Switching off leaves a plain single bond, not the order
      // the bond had before.
      next.stereo = next.stereo == kind.stereo ? BondStereo::None : kind.stereo;
      next.order = 1;
      next.place.reset();
      break;
    case BondStereo::None:
      // On a stereo bond the first click only clears the stereo and keeps the order; the next
      // click starts the 1, 2, 3 cycle.
      if (kind.order == 1) {
        if (next.stereo == BondStereo::None)
          next.order = next.order >= 3 ? 1 : next.order + 1;
        else
          next.stereo = BondStereo::None;
      } else if (kind.order == next.order && next.stereo == BondStereo::None) {
        if (next.order == 2) {
          // automatic -> centre -> left -> right -> automatic
          if (!next.place)
            next.place = BondPlace::Center;
          else if (*next.place == BondPlace::Center)
            next.place = BondPlace::Left;
          else if (*next.place == BondPlace::Left)
            next.place = BondPlace::Right;
          else
            next.place.reset();
        } else if (next.order == 3) {
          // The triple tool on a plain triple bond takes it back to single, so repeated clicks
          // alternate between the two.
          next.order = 1;
        }
      } else {
        next.order = kind.order;
        next.stereo = BondStereo::None;
      }
      keepPlaceOnlyOnDouble(next);
      break;
  }
  return editDocument(doc, [&](DocumentDraft& d) { d.putBond(std::move(next)); });
}

DocumentPtr setBondProps(const DocumentPtr& doc, const IdList& bondIds, const BondProps& props) {
  return editDocument(doc, [&](DocumentDraft& d) {
    detail::changeEachBond(d, bondIds, [&](Bond& next) {
      // The fields are applied in the sequence order, stereo, place, and later ones win. Order 2
      // together with a wedge ends as a single wedge, and a place given with it is then dropped
      // because the bond is not double.
      if (props.order) {
        next.order = *props.order;
        if (next.order != 1) next.stereo = BondStereo::None;
      }
      if (props.stereo) {
        next.stereo = *props.stereo;
        if (next.stereo != BondStereo::None) next.order = 1;
      }
      if (props.place) {
        switch (*props.place) {
          case PlaceSetting::Auto:
            next.place.reset();
            break;
          case PlaceSetting::Left:
            next.place = BondPlace::Left;
            break;
          case PlaceSetting::Right:
            next.place = BondPlace::Right;
            break;
          case PlaceSetting::Center:
            next.place = BondPlace::Center;
            break;
        }
      }
      keepPlaceOnlyOnDouble(next);
    });
  });
}

DocumentPtr reverseBonds(const DocumentPtr& doc, const IdList& bondIds) {
  return editDocument(doc, [&](DocumentDraft& d) {
    detail::changeEachBond(d, bondIds, [](Bond& next) { std::swap(next.a, next.b); });
  });
}

// --- Rings -------------------------------------------------------------------

int fusedRingSide(const Document& doc, const std::string& bondId, int n,
                  std::optional<Point> pointer) {
  const Bond* bond = doc.bonds.find(bondId);
  const Atom* atomA = bond ? doc.atoms.find(bond->a) : nullptr;
  const Atom* atomB = bond ? doc.atoms.find(bond->b) : nullptr;
  // Without the bond or one of its atoms there is no geometry to judge, and +1 serves as the
  // default.
  if (!atomA || !atomB) return 1;
  Point a = atomPoint(*atomA), b = atomPoint(*atomB);
  Point mid = midpoint(a, b);
  // Side +1 is the side this normal points to, so the answer depends on the order of the bond's
  // two atoms: swapping them swaps the meaning of the sign.
  Point normal = perpendicular(subPoints(b, a));

  // A bond of a ring on one side only takes the new ring on its other side,
  // whatever the crowding or the pointer: the crowding counts only atoms
  // within reach of the new ring's centre, which a small ring folded inside a
  // larger one does not reach, and a ring folded inside another bridges the
  // two instead of fusing them. Lone bonds, and bonds between two rings,
  // follow the rules below.
  auto ringOnSide = [&](int side) {
    AtomGraph::AtomFilter onSide = [&](std::string_view id) {
      const Atom* atom = doc.atoms.find(id);
      return atom && side * dot(subPoints(atomPoint(*atom), mid), normal) > 1e-6;
    };
    std::vector<std::string_view> ring;
    // Only whether a ring exists matters; the atoms collected in `ring` are not used. The filter
    // rejects atoms on the bond's own line for both sides.
    return atomGraph(doc).ringThrough(*bond, kRingAtoms, ring, &onSide);
  };
  bool ringPlus = ringOnSide(1), ringMinus = ringOnSide(-1);
  if (ringPlus != ringMinus) return ringPlus ? -1 : 1;

  double r = mergeRadius(doc);
  double s = ringCircumradius(n, distance(a, b));

  // Crowding: atoms near where the ring would go, those that the ring will
  // take over (a vertex lands on them) weighing less.
  auto crowding = [&](int side) {
    RingOnBond ring = ringOnBond(a, b, n, side);
    // The ring's vertices lie at distance `s` from its centre, and the extra 5 percent keeps atoms
    // sitting on a vertex from being lost to rounding. For a hexagon on a bond of length 1, `s` is
    // 1 and an atom 1.1 from the centre does not count, even if it is within the merge radius of a
    // vertex.
    const double reach = 1.05 * s;
    double sum = 0;
    for (const auto& atom : doc.atoms) {
      // Far on one axis is far: most atoms of a large drawing stop here.
      if (std::fabs(atom->x - ring.center.x) > reach || std::fabs(atom->y - ring.center.y) > reach)
        continue;
      if (atom->id == atomA->id || atom->id == atomB->id) continue;
      Point p = atomPoint(*atom);
      if (distance(p, ring.center) > reach) continue;
      bool merged = std::any_of(ring.points.begin(), ring.points.end(),
                                [&](Point v) { return distance(v, p) < r; });
      // Four atoms the ring would take over weigh 0.8 together, still less than one atom that
      // would be left in its way.
      sum += merged ? 0.2 : 1;
    }
    return sum;
  };
  double plus = crowding(1), minus = crowding(-1);
  // The weights are sums of fractions, so near-equal totals count as a tie and pass on to the
  // pointer.
  if (std::fabs(plus - minus) > 1e-6) return plus < minus ? 1 : -1;

  if (pointer) {
    double e = dot(subPoints(*pointer, mid), normal);
    // A pointer on the line of the bond favours neither side and leaves the choice to the
    // substituents.
    if (std::fabs(e) > 1e-6) return e > 0 ? 1 : -1;
  }
  int sum = 0;
  for (const Atom* end : {atomA, atomB})
    for (const Neighbor& nb : neighborsOf(doc, end->id)) {
      if (nb.atom == atomA->id || nb.atom == atomB->id) continue;
      const Atom* other = doc.atoms.find(nb.atom);
      sum += signOf(dot(subPoints(atomPoint(*other), mid), normal));
    }
  // The majority of the substituents pushes the ring to the opposite side; an even split, or none
  // at all, gives +1.
  return sum > 0 ? -1 : 1;
}

RingAdded addRing(const DocumentPtr& doc, const RingTarget& target, int n, bool aromatic) {
  RingAdded out{doc, {}};
  if (n < 3) return out;
  double length = doc->style.bondLength;
  double radius = mergeRadius(*doc);

  std::vector<Point> vertices;
  // One slot per vertex, in ring order, for the atom that serves it. Slots filled here are settled
  // before merging; the rest are filled inside the edit.
  std::vector<std::optional<std::string>> fixed(n);
  std::optional<std::string> bridgeFrom;  // an atom the ring hangs off by a new bond
  double direction = 0;
  switch (target.kind) {
    case RingTargetKind::Empty:
      vertices = ringAtPoint(target.at, n, length);
      break;
    case RingTargetKind::Bond: {
      const Bond* bond = doc->bonds.find(target.id);
      const Atom* a = bond ? doc->atoms.find(bond->a) : nullptr;
      const Atom* b = bond ? doc->atoms.find(bond->b) : nullptr;
      if (!a || !b) return out;
      int side = fusedRingSide(*doc, target.id, n, target.pointer);
      vertices = ringOnBond(atomPoint(*a), atomPoint(*b), n, side).points;
      // Relies on `ringOnBond` giving its first two vertices at a and b in that order; otherwise
      // the remaining vertices would be joined to the wrong ends.
      fixed[0] = a->id;
      fixed[1] = b->id;
      break;
    }
    case RingTargetKind::Atom: {
      const Atom* atom = doc->atoms.find(target.id);
      if (!atom) return out;
      Point p = atomPoint(*atom);
      std::span<const Neighbor> around = neighborsOf(*doc, atom->id);
      if (around.empty()) {
        direction = 90 * kDegree;  // straight down: the atom ends at the top
      } else if (around.size() == 1) {
        // Points from the only neighbour through the atom, so the ring continues straight away
        // from the existing bond.
        direction = angleOf(subPoints(p, atomPoint(*doc->atoms.find(around.front().atom))));
      } else {
        std::vector<double> angles;
        for (const Neighbor& nb : around)
          angles.push_back(angleOf(subPoints(atomPoint(*doc->atoms.find(nb.atom)), p)));
        direction = largestGap(angles).angle;
      }
      // The atom itself can become a ring vertex only if it can take two more bonds, as a CH2 in a
      // chain can. An aromatic ring would also want a double bond there, so it is hung off by a
      // new bond instead.
      bool spiro = around.size() == 2 && atomState(*doc, atom->id).h >= 2 && !aromatic;
      if (around.size() >= 2 && !spiro)
        bridgeFrom = atom->id;
      else
        fixed[0] = atom->id;
      break;
    }
  }

  out.doc = editDocument(doc, [&](DocumentDraft& d) {
    if (target.kind == RingTargetKind::Atom) {
      Point start = atomPoint(*d.atom(target.id));
      if (bridgeFrom) {
        Point far = addPoints(start, fromAngle(direction, length));
        std::string end = atomAt(d, far, radius, "C", *bridgeFrom);
        ensureBond(d, *bridgeFrom, end);
        fixed[0] = end;
        // The far end may be an existing atom a little off the computed point, so the ring is
        // built from where that atom really is.
        start = atomPoint(*d.atom(end));
      }
      vertices = ringFromAtom(start, direction, n, length);
    }
    // Existing atoms are chosen before any new one is added, so that new ring
    // atoms never merge with each other; each atom serves one vertex.
    std::unordered_set<std::string> used;
    for (const auto& id : fixed)
      if (id) used.insert(*id);
    for (int k = 0; k < n; ++k) {
      if (fixed[k]) continue;
      if (auto near = nearestAtom(d, vertices[k], radius, used)) {
        fixed[k] = *near;
        used.insert(*near);
      }
    }
    for (int k = 0; k < n; ++k)
      if (!fixed[k]) fixed[k] = putAtom(d, vertices[k]);
    for (int k = 0; k < n; ++k) out.atoms.push_back(*fixed[k]);
    for (int k = 0; k < n; ++k) ensureBond(d, out.atoms[k], out.atoms[(k + 1) % n]);
    // Must follow the bonding loop, because the alternation looks up the ring's bonds in the
    // draft.
    if (aromatic) alternateDoubleBonds(d, out.atoms);
  });
  return out;
}

// --- Chains ------------------------------------------------------------------

int chainLength(Point start, Point end, double bondLength) {
  // Each zigzag bond runs 30 degrees off the axis and so advances by cos 30, about 0.866 of its
  // length. A drag of 3 bond lengths gives 3 / 0.866 = 3.46, hence 3 bonds.
  double bonds = base::roundHalfUp(distance(start, end) / (bondLength * std::cos(30 * kDegree)));
  // Written as a negation so that a NaN also answers 1. The cap of 60 is applied before the cast,
  // which keeps a huge quotient within the range of int.
  if (!(bonds >= 1)) return 1;
  return static_cast<int>(std::min(bonds, 60.0));
}

ChainAdded addChain(const DocumentPtr& doc, const EndRef& from, Point end) {
  ChainAdded out{doc, {}, 0};
  Point start = from.point;
  if (from.atom) {
    const Atom* atom = doc->atoms.find(*from.atom);
    if (!atom) return out;
    start = atomPoint(*atom);
  }
  double length = doc->style.bondLength;
  double radius = mergeRadius(*doc);
  int count = chainLength(start, end, length);
  Point toward = subPoints(end, start);
  double axis = snapAngle(angleOf(toward), 30 * kDegree);
  // The first bond leans to the side of the snapped axis on which the pointer lies. For a drag at
  // 40 degrees the axis is 30 and the side +1, so the bonds run at 60, 0, 60 degrees and so on.
  int side = cross(fromAngle(axis), toward) >= 0 ? 1 : -1;
  out.doc = editDocument(doc, [&](DocumentDraft& d) {
    std::string previous = from.atom ? *from.atom : atomAt(d, start, radius, "C");
    out.atoms.push_back(previous);
    // The running point follows the computed zigzag even where an existing
    // atom is used, so the chain keeps its shape.
    Point running = atomPoint(*d.atom(previous));
    for (int k = 0; k < count; ++k) {
      double angle = axis + side * (k % 2 == 0 ? 30 : -30) * kDegree;
      running = addPoints(running, fromAngle(angle, length));
      // Only the previous atom is left out of the search, so the chain can run onto existing atoms
      // and join up with them.
      std::string next = atomAt(d, running, radius, "C", previous);
      ensureBond(d, previous, next);
      out.atoms.push_back(next);
      previous = next;
    }
  });
  out.count = count;
  return out;
}

}  // namespace quorix::model
