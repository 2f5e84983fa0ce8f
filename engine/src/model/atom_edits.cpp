/*
 * Changes, deletes, moves, transforms and merges atoms while keeping bonds, arrow attachments,
 * orbitals and repeat ends in step with them. An edit writes to a draft but reads neighbours from
 * the base document, so code that follows a removal asks the draft whether an entry is still
 * there. Annotations that move without their atoms are loosened from them. For repeated moves of
 * one selection, a carrier works out the moved atoms once and then builds each result from the
 * base. Merging takes two calls: `findMerges` pairs moved atoms with near ones, and `mergeAtoms`
 * applies the pairs.
 */
#include "model/atom_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/number_text.h"
#include "model/edit_steps.h"
#include "model/repeat.h"

namespace quorix::model {
namespace {

using detail::atomPoint;
using detail::toSet;

template <class Change>
DocumentPtr editAtoms(const DocumentPtr& doc, const IdList& ids, Change&& change) {
  return editDocument(doc, [&](DocumentDraft& d) { detail::changeEachAtom(d, ids, change); });
}

// A rounded whole number from a change, or nothing for 0 and for non-numbers.
std::optional<int> wholeOrNothing(const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  double r = base::roundHalfUp(*v);
  // Tested after rounding, so 0.4 gives nothing as well.
  if (r == 0) return std::nullopt;
  // Converting a double outside the range of int is undefined, so 1e12 is first brought down to
  // the largest int.
  r = std::clamp(r, double(std::numeric_limits<int>::min()),
                 double(std::numeric_limits<int>::max()));
  return static_cast<int>(r);
}

std::vector<std::string> targetAtoms(const Document& doc, const AttachTarget& target) {
  if (target.kind == AttachKind::Atom) return {target.id};
  const Bond* b = doc.bonds.find(target.id);
  if (!b) return {};
  return {b->a, b->b};
}

// An arrow keeps its attachments only while at least one attached atom moves
// along with it; otherwise it would drag its ends away from atoms that stay.
void dropStrayAttachments(const Document& doc, ArrowObject& arrow, const IdSet& moved) {
  if (!arrow.from && !arrow.to) return;
  // Attachments are kept or dropped together: a single moved atom at either end, even one of the
  // two atoms of an attached bond, keeps both.
  for (const auto* target : {&arrow.from, &arrow.to}) {
    if (!*target) continue;
    for (const std::string& id : targetAtoms(doc, **target))
      if (moved.contains(id)) return;
  }
  arrow.from.reset();
  arrow.to.reset();
}

RepeatEnd transformRepeatEnd(const RepeatEnd& end, const PointMap& map, bool mirror) {
  RepeatEnd out = end;
  Point p = map(Point{end.x, end.y});
  // The direction is found by mapping a second point one unit ahead, so the map itself need not
  // tell its rotation. A quarter turn taking (x, y) to (-y, x) sends an end at (10, 0) with angle
  // 0 to (0, 10) and the point ahead to (0, 11), which gives 90 degrees.
  Point ahead = map(addPoints(Point{end.x, end.y}, fromAngle(end.angle, 1)));
  out.x = p.x;
  out.y = p.y;
  out.angle = angleOf(subPoints(ahead, p));
  if (mirror && out.turn && *out.turn != 0) out.turn = -*out.turn;
  return out;
}

void transformOrbital(OrbitalObject& orbital, const PointMap& map) {
  Point centre{orbital.x, orbital.y};
  // Centre and tip are mapped as two points, so the angle follows a rotation and the size follows
  // a scale: doubling all coordinates turns size 10 into 20.
  Point tip = addPoints(centre, fromAngle(orbital.angle, orbital.size));
  Point c = map(centre);
  Point t = map(tip);
  orbital.x = c.x;
  orbital.y = c.y;
  double length = distance(t, c);
  // If both points land on one spot there is no direction to measure, and the old angle and size
  // stay.
  if (length > 1e-9) {
    orbital.angle = angleOf(subPoints(t, c));
    orbital.size = length;
  }
}

}  // namespace

// --- Atom setters -----------------------------------------------------------

DocumentPtr setElement(const DocumentPtr& doc, const IdList& ids, const std::string& el) {
  return editAtoms(doc, ids, [&](Atom& a) {
    a.el = el;
    // A label would go on hiding the new element, and the isotope was given for the old one.
    // Charge and radical are kept.
    a.label.reset();
    a.isotope.reset();
  });
}

DocumentPtr setLabel(const DocumentPtr& doc, const IdList& ids, const std::string& label) {
  return editAtoms(doc, ids, [&](Atom& a) {
    // A label is never stored empty; an empty one means the element shows.
    if (label.empty())
      a.label.reset();
    else
      a.label = label;
    // Cleared for an empty label too, so taking a label off leaves a neutral atom of its element.
    a.charge = 0;
    a.isotope.reset();
    a.radical.reset();
  });
}

DocumentPtr updateAtoms(const DocumentPtr& doc, const IdList& ids, const AtomChange& change) {
  return editAtoms(doc, ids, [&](Atom& a) {
    // The change works on doubles and may leave fractions, non-numbers or an empty label.
    // Everything is brought back into the stored form afterwards, so callers need not do it.
    AtomFields f{a.el, double(a.charge), std::nullopt, std::nullopt, a.label};
    if (a.isotope) f.isotope = *a.isotope;
    if (a.radical) f.radical = *a.radical;
    change(f);
    // A charge of 1.6 becomes 2, 12 becomes 9, and a non-number becomes 0.
    double charge = std::isfinite(f.charge) ? base::roundHalfUp(f.charge) : 0;
    a.el = f.el;
    a.charge = static_cast<int>(std::clamp(charge, -9.0, 9.0));
    a.isotope = wholeOrNothing(f.isotope);
    a.radical = wholeOrNothing(f.radical);
    if (f.label && f.label->empty()) f.label.reset();
    a.label = f.label;
  });
}

DocumentPtr shiftCharge(const DocumentPtr& doc, const IdList& ids, int delta) {
  return updateAtoms(doc, ids, [&](AtomFields& f) {
    // Labelled atoms keep their charge. The limit is applied by `updateAtoms`, so an atom at 9
    // stays there when shifted by 1.
    if (!f.label) f.charge += delta;
  });
}

// --- Deleting ---------------------------------------------------------------

DocumentPtr deleteSelection(const DocumentPtr& doc, const Selection& selection) {
  if (isSelectionEmpty(selection)) return doc;
  // Deletion only removes bonds, so the base document's neighbour lists,
  // filtered by what the draft still holds, are the draft's own.
  return editDocument(doc, [&](DocumentDraft& d) {
    // Atoms that lose a bond, each once and in the order met; they are the only ones examined for
    // removal further down.
    IdList touched;
    IdSet touchedSet;
    auto touch = [&](const std::string& id) {
      if (touchedSet.insert(id)) touched.push_back(id);
    };
    for (const std::string& id : selection.bonds) {
      const Bond* b = d.bond(id);
      if (!b) continue;
      // Both ends are noted before the bond goes, since `b` must not be read after the removal.
      touch(b->a);
      touch(b->b);
      d.removeBond(id);
    }
    for (const std::string& id : selection.atoms) {
      if (!d.atom(id)) continue;
      for (const Neighbor& n : neighborsOf(*doc, id)) {
        // The bond may already be gone, either because it was selected itself or because the atom
        // at its other end was deleted first.
        if (!d.bond(n.bond)) continue;
        touch(n.atom);
        d.removeBond(n.bond);
      }
      d.removeAtom(id);
    }
    // A plain carbon left without bonds goes as well: deleting the one bond between two such
    // carbons removes both atoms. This has to wait until all selected bonds and atoms are out,
    // since only then is it known which atoms still have a bond. A carbon that had no bonds before
    // the deletion is not touched.
    for (const std::string& id : touched) {
      const Atom* a = d.atom(id);
      if (!a || !isPlainCarbon(*a)) continue;
      bool bonded = std::any_of(neighborsOf(*doc, id).begin(), neighborsOf(*doc, id).end(),
                                [&](const Neighbor& n) { return d.bond(n.bond) != nullptr; });
      if (!bonded) d.removeAtom(id);
    }
    for (const std::string& id : selection.objects) d.removeObject(id);
  });
}

// --- Moving and transforming ------------------------------------------------

bool isEndCarried(const Document& doc, const RepeatEnd& end, const IdSet& moved) {
  if (!end.bond) return false;
  const Bond* b = doc.bonds.find(*end.bond);
  // Both atoms must move: with only one of them moving, the bond changes its length or direction
  // and the end cannot simply go along.
  return b && moved.contains(b->a) && moved.contains(b->b);
}

namespace {

// A moved object: shifted, and loosened from the atoms that stay.
void moveObject(const Document& doc, DocObject& next, const IdSet& moved, double dx, double dy) {
  if (auto* arrow = next.as<ArrowObject>()) {
    dropStrayAttachments(doc, *arrow, moved);
    arrow->x1 += dx;
    arrow->y1 += dy;
    arrow->x2 += dx;
    arrow->y2 += dy;
  } else if (auto* repeat = next.as<RepeatObject>()) {
    for (RepeatEnd& end : repeat->ends) {
      // Each end is judged by itself, so one can be loosened while the other stays on its bond.
      if (!isEndCarried(doc, end, moved)) end = detachRepeatEnd(end);
      end.x += dx;
      end.y += dy;
    }
  } else if (auto* bracket = next.as<BracketObject>()) {
    bracket->x += dx;
    bracket->y += dy;
  } else if (auto* orbital = next.as<OrbitalObject>()) {
    orbital->x += dx;
    orbital->y += dy;
    // The orbital has been shifted while its atom stayed, so the link between them is cut.
    if (orbital->at && !moved.contains(*orbital->at)) orbital->at.reset();
  } else if (auto* text = next.as<TextObject>()) {
    text->x += dx;
    text->y += dy;
  }
}

}  // namespace

DocumentPtr moveSelection(const DocumentPtr& doc, const IdList& atoms, const IdList& objects,
                          double dx, double dy) {
  if (dx == 0 && dy == 0) return doc;
  IdSet moved = toSet(atoms);
  return editDocument(doc, [&](DocumentDraft& d) {
    detail::changeEachAtom(d, atoms, [&](Atom& a) {
      a.x += dx;
      a.y += dy;
    });
    // Only the listed objects are shifted here, whereas `transformSelection` also takes along
    // unlisted orbitals and repeat ends on the mapped atoms.
    detail::changeEachObject(d, objects,
                             [&](DocObject& next) { moveObject(*doc, next, moved, dx, dy); });
  });
}

SelectionCarrier::SelectionCarrier(DocumentPtr doc, const IdList& atoms, const IdList& objects)
    : SelectionCarrier(std::move(doc), std::make_shared<const IdSet>(toSet(atoms)), objects) {}

SelectionCarrier::SelectionCarrier(DocumentPtr doc, std::shared_ptr<const IdSet> atoms,
                                   const IdList& objects)
    : base_(std::move(doc)), moved_(std::move(atoms)) {
  // One flag for each atom of the base, in the base's order, so that `carry` needs no set lookup
  // per atom. Walking the base also means that unknown identifiers do not count towards `count_`.
  carried_.reserve(base_->atoms.size());
  for (const auto& atom : base_->atoms) {
    bool carried = moved_->contains(atom->id);
    carried_.push_back(carried);
    count_ += carried;
  }
  IdSet listed;
  for (const std::string& id : objects)
    if (listed.insert(id)) objects_.push_back(id);
}

// Offsets count from the base and not from the previous call: carrying by 5 and then by 8 leaves
// the atoms 8 away from the start, and rounding errors do not add up over a drag.
DocumentPtr SelectionCarrier::carry(double dx, double dy) const {
  const Document& base = *base_;
  if (dx == 0 && dy == 0) return base_;
  // The moved atoms' records share one allocation: a drag of a whole drawing
  // writes every atom on every move.
  auto block = std::make_shared<std::vector<Atom>>();
  // Needed for correctness and not just speed: pointers into the vector are handed out below, so
  // it must not reallocate. At most `count_` records are added, one for each flagged atom.
  block->reserve(count_);
  std::size_t i = 0;
  AtomMap atoms = base.atoms.replacedEach([&](const AtomMap::Ptr& atom) -> AtomMap::Ptr {
    // The index follows the visits, so it relies on the atoms being visited once each, in the
    // order the constructor saw them. A null result keeps the existing record.
    if (!carried_[i++]) return nullptr;
    Atom next = *atom;
    next.x += dx;
    next.y += dy;
    // A record that comes out equal stays the very record, as in an edit.
    if (next.x == atom->x && next.y == atom->y) return nullptr;
    block->push_back(std::move(next));
    // This pointer shares ownership of the whole block but points at one atom, so the block lives
    // as long as any document still holds one of its atoms.
    return AtomMap::Ptr(block, &block->back());
  });
  ObjectMap::Builder objects(base.objects);
  bool changed = !block->empty();
  for (const std::string& id : objects_) {
    const DocObject* object = base.objects.find(id);
    if (!object) continue;
    DocObject next = *object;
    moveObject(base, next, *moved_, dx, dy);
    if (next == *object) continue;
    objects.set(std::make_shared<const DocObject>(std::move(next)));
    changed = true;
  }
  // A move too small to alter any coordinate gives back the very same document.
  if (!changed) return base_;
  // The document is put together field by field, without a draft, so a field added to `Document`
  // has to be copied here as well.
  auto doc = std::make_shared<Document>();
  doc->version = base.version;
  doc->atoms = std::move(atoms);
  doc->bonds = base.bonds;
  doc->objects = objects.build();
  doc->style = base.style;
  doc->seq = base.seq;
  return doc;
}

DocumentPtr transformSelection(const DocumentPtr& doc, const IdList& atoms, const IdList& objects,
                               const PointMap& map, bool mirror) {
  IdSet moved = toSet(atoms);
  // Separates the objects that are mapped because they were listed from those that only follow
  // their atoms, so that none is mapped twice.
  IdSet listed = toSet(objects);
  return editDocument(doc, [&](DocumentDraft& d) {
    detail::changeEachAtom(d, atoms, [&](Atom& a) {
      Point p = map(atomPoint(a));
      a.x = p.x;
      a.y = p.y;
    });

    if (mirror) {
      // A mirror image turns wedges into hashes and swaps the sides of
      // double bonds, within the mirrored part only.
      IdSet flipped;
      for (const std::string& id : atoms) {
        if (!d.atom(id)) continue;
        for (const Neighbor& n : neighborsOf(*doc, id)) {
          // A bond with one end outside the mirrored part keeps its stereo mark and side. A bond
          // inside is met from both of its atoms, and without `flipped` the second visit would
          // undo the first.
          if (!moved.contains(n.atom) || !flipped.insert(n.bond)) continue;
          const Bond* b = d.bond(n.bond);
          if (!b) continue;
          Bond next = *b;
          if (next.stereo == BondStereo::Wedge)
            next.stereo = BondStereo::Hash;
          else if (next.stereo == BondStereo::Hash)
            next.stereo = BondStereo::Wedge;
          if (next.place == BondPlace::Left)
            next.place = BondPlace::Right;
          else if (next.place == BondPlace::Right)
            next.place = BondPlace::Left;
          d.putBond(std::move(next));
        }
      }
      // Curved arrows that live wholly on the mirrored atoms bow the other way.
      for (const auto& ptr : doc->objects) {
        const ArrowObject* arrow = ptr->as<ArrowObject>();
        // Listed arrows have their bend turned in the loop over the listed objects, so they are
        // passed over here to be turned only once.
        if (!arrow || listed.contains(ptr->id) || !arrow->bend || *arrow->bend == 0) continue;
        if (!arrow->from && !arrow->to) continue;
        // An end without an attachment does not count against the arrow, so one attached at a
        // single end qualifies if that end is inside.
        bool inside = true;
        for (const auto* target : {&arrow->from, &arrow->to}) {
          if (!*target) continue;
          for (const std::string& id : targetAtoms(*doc, **target))
            if (!moved.contains(id)) inside = false;
        }
        if (!inside) continue;
        DocObject next = *ptr;
        next.as<ArrowObject>()->bend = -*arrow->bend;
        d.putObject(std::move(next));
      }
    }

    detail::changeEachObject(d, objects, [&](DocObject& next) {
      if (auto* arrow = next.as<ArrowObject>()) {
        dropStrayAttachments(*doc, *arrow, moved);
        if (mirror && arrow->bend && *arrow->bend != 0) arrow->bend = -*arrow->bend;
        Point p1 = map(Point{arrow->x1, arrow->y1});
        Point p2 = map(Point{arrow->x2, arrow->y2});
        arrow->x1 = p1.x;
        arrow->y1 = p1.y;
        arrow->x2 = p2.x;
        arrow->y2 = p2.y;
      } else if (auto* bracket = next.as<BracketObject>()) {
        // Only the centre is mapped, while width and height stay. A bracket of 10 by 20 turned a
        // quarter around its own centre therefore looks the same as before.
        Point c = map(Point{bracket->x + bracket->w / 2, bracket->y + bracket->h / 2});
        bracket->x = c.x - bracket->w / 2;
        bracket->y = c.y - bracket->h / 2;
      } else if (auto* orbital = next.as<OrbitalObject>()) {
        if (orbital->at && !moved.contains(*orbital->at)) orbital->at.reset();
        transformOrbital(*orbital, map);
      } else if (auto* repeat = next.as<RepeatObject>()) {
        for (RepeatEnd& end : repeat->ends) {
          // The end is loosened first and mapped in either case, so a listed repeat moves as a
          // whole even where its bond stays.
          if (!isEndCarried(*doc, end, moved)) end = detachRepeatEnd(end);
          end = transformRepeatEnd(end, map, mirror);
        }
      } else if (auto* text = next.as<TextObject>()) {
        // Only the anchor point is mapped; the text itself is not turned, scaled or mirrored.
        Point p = map(Point{text->x, text->y});
        text->x = p.x;
        text->y = p.y;
      }
    });

    // What hangs on the mapped atoms follows them.
    for (const auto& ptr : doc->objects) {
      if (listed.contains(ptr->id)) continue;
      if (const auto* orbital = ptr->as<OrbitalObject>()) {
        if (!orbital->at || !moved.contains(*orbital->at)) continue;
        DocObject next = *ptr;
        transformOrbital(*next.as<OrbitalObject>(), map);
        d.putObject(std::move(next));
      } else if (ptr->as<RepeatObject>()) {
        DocObject next = *ptr;
        // A repeat that was not listed may follow at one end only, when just that end's bond lies
        // within the mapped atoms.
        for (RepeatEnd& end : next.as<RepeatObject>()->ends)
          if (isEndCarried(*doc, end, moved)) end = transformRepeatEnd(end, map, mirror);
        d.putObject(std::move(next));
      }
    }
  });
}

// --- Merging ----------------------------------------------------------------

MergeMap findMerges(const Document& doc, const IdList& moved, double radius) {
  MergeMap out;
  IdSet movedSet = toSet(moved);
  IdSet taken;
  struct Candidate {
    const Atom* atom;
    std::size_t order;
  };
  std::vector<Candidate> candidates;
  std::size_t order = 0;
  for (const auto& a : doc.atoms) {
    // `order` counts the moved atoms too, so it is the position in the document's own atom order.
    if (!movedSet.contains(a->id)) candidates.push_back({a.get(), order});
    ++order;
  }

  // A grid of cells a little larger than the radius: every atom within the
  // radius lies in the 3 x 3 cells around the moved atom.
  double cell = radius * (1 + 1e-6);
  // A small number of candidates is simply scanned, as is everything when the radius gives no
  // usable cell size.
  bool useGrid = std::isfinite(cell) && cell > 1e-9 && candidates.size() > 64;
  auto cellOf = [&](double v, long long& k) {
    double c = std::floor(v / cell);
    // Refuses coordinates whose cell number could not be converted to an integer and stepped by
    // one exactly.
    if (!std::isfinite(c) || std::fabs(c) > 1e15) return false;
    k = static_cast<long long>(c);
    return true;
  };
  struct KeyHash {
    std::size_t operator()(const std::pair<long long, long long>& k) const {
      return std::hash<long long>()(k.first * 1000003LL) ^ std::hash<long long>()(k.second);
    }
  };
  std::unordered_map<std::pair<long long, long long>, std::vector<std::size_t>, KeyHash> grid;
  if (useGrid) {
    // One candidate that fits no cell switches the grid off for all, since a search through the
    // grid would miss it.
    for (std::size_t i = 0; i < candidates.size() && useGrid; ++i) {
      long long kx = 0, ky = 0;
      if (!cellOf(candidates[i].atom->x, kx) || !cellOf(candidates[i].atom->y, ky))
        useGrid = false;
      else
        grid[{kx, ky}].push_back(i);
    }
  }

  IdSet seen;
  for (const std::string& id : moved) {
    if (!seen.insert(id)) continue;
    const Atom* atom = doc.atoms.find(id);
    if (!atom) continue;
    Point p = atomPoint(*atom);
    const Candidate* best = nullptr;
    double bestDistance = 0;
    auto consider = [&](const Candidate& c) {
      // A target takes one moved atom at most. The first in the order of `moved` gets it, even if
      // a later one lies nearer.
      if (taken.contains(c.atom->id)) return;
      double dist = distance(p, atomPoint(*c.atom));
      // Written as a negation so that a distance that is not a number is turned away too.
      if (!(dist <= radius)) return;
      // Equally near atoms: the later one in map order wins.
      if (!best || dist < bestDistance || (dist == bestDistance && c.order > best->order)) {
        best = &c;
        bestDistance = dist;
      }
    };
    long long kx = 0, ky = 0;
    // The grid visits candidates in a different order from the plain scan, but ties are settled by
    // `order`, so both ways find the same target. A moved atom that fits no cell uses the scan.
    if (useGrid && cellOf(p.x, kx) && cellOf(p.y, ky)) {
      for (long long i = kx - 1; i <= kx + 1; ++i)
        for (long long j = ky - 1; j <= ky + 1; ++j) {
          auto it = grid.find({i, j});
          if (it == grid.end()) continue;
          for (std::size_t index : it->second) consider(candidates[index]);
        }
    } else {
      for (const Candidate& c : candidates) consider(c);
    }
    if (best) {
      taken.insert(best->atom->id);
      out.emplace_back(id, best->atom->id);
    }
  }
  return out;
}

DocumentPtr mergeAtoms(const DocumentPtr& doc, const MergeMap& pairs) {
  if (pairs.empty()) return doc;
  // The first pair for an atom counts, here and in the loop below, so both agree on where it goes.
  std::unordered_map<std::string, std::string> targetOf;
  for (const auto& [moved, target] : pairs)
    if (moved != target) targetOf.emplace(moved, target);
  return editDocument(doc, [&](DocumentDraft& d) {
    std::unordered_map<std::string, std::string> merged;  // applied pairs
    std::unordered_map<std::string, IdList> redirected;   // bonds re-pointed to an atom
    IdSet handled;
    for (const auto& [n, r] : pairs) {
      if (n == r || !handled.insert(n)) continue;
      const Atom* moved = d.atom(n);
      const Atom* target = d.atom(r);
      // An earlier pair may have removed either atom. With a into b before b into c, both apply;
      // in the reverse order b is already gone and the pair for a is skipped.
      if (!moved || !target) continue;
      // The target's own identity wins unless it is a plain carbon: oxygen dropped on such a
      // carbon gives oxygen, and carbon dropped on oxygen leaves oxygen.
      if (isPlainCarbon(*target) && !isPlainCarbon(*moved)) {
        Atom next = *target;
        next.el = moved->el;
        next.charge = moved->charge;
        if (moved->label) next.label = moved->label;
        if (moved->isotope) next.isotope = moved->isotope;
        if (moved->radical) next.radical = moved->radical;
        d.putAtom(std::move(next));
      }
      IdList bonds;
      for (const Neighbor& nb : neighborsOf(*doc, n)) bonds.push_back(nb.bond);
      // The base's neighbour lists do not know the bonds that earlier pairs pointed at this atom.
      // Without adding them, the bonds of a in the chain a, b, c would be lost at b.
      if (auto it = redirected.find(n); it != redirected.end())
        bonds.insert(bonds.end(), it->second.begin(), it->second.end());
      for (const std::string& bondId : bonds) {
        const Bond* b = d.bond(bondId);
        // Skips bonds already removed and those that no longer end at this atom.
        if (!b || (b->a != n && b->b != n)) continue;
        const std::string& far = b->a == n ? b->b : b->a;
        // The far atom may be about to merge as well, so the bond is judged by where that atom
        // will end up. If m1 goes to r1 and m2 to r2, and r1 and r2 are already bonded, the bond
        // from m1 to m2 would double theirs and is removed while m1 is handled.
        auto t = targetOf.find(far);
        const std::string& s = t != targetOf.end() ? t->second : far;
        // The first test catches a bond whose two ends fall on the same atom, which would become a
        // loop.
        if (s == r || hasOtherBond(d, r, s, bondId)) {
          d.removeBond(bondId);
          continue;
        }
        Bond next = *b;
        (next.a == n ? next.a : next.b) = r;
        d.putBond(std::move(next));
        redirected[r].push_back(bondId);
      }
      // Removed only after its bonds have been pointed elsewhere or dropped.
      d.removeAtom(n);
      merged.emplace(n, r);
    }
    if (merged.empty()) return;
    // Follow chains (an atom merged into one that was merged further).
    auto finalTarget = [&](const std::string& id) {
      std::string at = id;
      // The count bounds the walk at one step more than there are merges, which is enough for the
      // longest chain.
      for (std::size_t steps = 0; steps <= merged.size(); ++steps) {
        auto it = merged.find(at);
        if (it == merged.end()) break;
        at = it->second;
      }
      return at;
    };
    for (const auto& ptr : doc->objects) {
      DocObject next = *ptr;
      bool changed = false;
      if (auto* arrow = next.as<ArrowObject>()) {
        // Only attachments to atoms are redirected here; those to a bond go by the bond's
        // identifier, which a redirected bond keeps.
        for (auto* target : {&arrow->from, &arrow->to})
          if (*target && (*target)->kind == AttachKind::Atom && merged.contains((*target)->id)) {
            (*target)->id = finalTarget((*target)->id);
            changed = true;
          }
      } else if (auto* orbital = next.as<OrbitalObject>()) {
        if (orbital->at && merged.contains(*orbital->at)) {
          orbital->at = finalTarget(*orbital->at);
          changed = true;
        }
      }
      if (changed) d.putObject(std::move(next));
    }
  });
}

// --- Centre -----------------------------------------------------------------

std::optional<Point> selectionCenter(const Document& doc, const Selection& selection) {
  std::optional<Rect> box;
  for (const std::string& id : selectionAtoms(doc, selection)) {
    // Used without a check, which relies on `selectionAtoms` naming only atoms the document has.
    const Atom* a = doc.atoms.find(id);
    detail::addToBox(box, a->x, a->y);
  }
  for (const std::string& id : selection.objects) {
    const DocObject* o = doc.objects.find(id);
    if (!o) continue;
    if (const auto* arrow = o->as<ArrowObject>()) {
      detail::addToBox(box, arrow->x1, arrow->y1);
      detail::addToBox(box, arrow->x2, arrow->y2);
    } else if (const auto* bracket = o->as<BracketObject>()) {
      detail::addToBox(box, bracket->x, bracket->y);
      detail::addToBox(box, bracket->x + bracket->w, bracket->y + bracket->h);
    } else if (const auto* repeat = o->as<RepeatObject>()) {
      for (const RepeatEnd& end : repeat->ends) detail::addToBox(box, end.x, end.y);
    } else if (const auto* orbital = o->as<OrbitalObject>()) {
      // Orbitals and texts count with their anchor point alone, whatever their size.
      detail::addToBox(box, orbital->x, orbital->y);
    } else if (const auto* text = o->as<TextObject>()) {
      detail::addToBox(box, text->x, text->y);
    }
  }
  if (!box) return std::nullopt;
  // The centre of the box and not the mean of the points: x values of 0, 1 and 10 give 5.
  return detail::boxCenter(*box);
}

}  // namespace quorix::model
