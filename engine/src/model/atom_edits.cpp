#include "model/atom_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/number_text.h"
#include "model/drawn_stereo.h"
#include "model/edit_steps.h"
#include "model/repeat.h"

namespace quorix::model {
namespace {

constexpr double kHydrogenDistance = 0.72;  // bond lengths
// How far a spread hydrogen keeps from atoms it is not bonded to, in bond
// lengths: a little more than the 0.3 at which atoms lie on top of each other.
constexpr double kHydrogenClearance = 0.35;

Point atomPoint(const Atom& a) {
  return {a.x, a.y};
}

IdSet toSet(const IdList& ids) {
  IdSet set;
  for (const std::string& id : ids) set.insert(id);
  return set;
}

template <class Change>
DocumentPtr editAtoms(const DocumentPtr& doc, const IdList& ids, Change&& change) {
  return editDocument(doc, [&](DocumentDraft& d) { detail::changeEachAtom(d, ids, change); });
}

// A rounded whole number from a change, or nothing for 0 and for non-numbers.
std::optional<int> wholeOrNothing(const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  double r = base::roundHalfUp(*v);
  if (r == 0) return std::nullopt;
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
  Point ahead = map(addPoints(Point{end.x, end.y}, fromAngle(end.angle, 1)));
  out.x = p.x;
  out.y = p.y;
  out.angle = angleOf(subPoints(ahead, p));
  if (mirror && out.turn && *out.turn != 0) out.turn = -*out.turn;
  return out;
}

void transformOrbital(OrbitalObject& orbital, const PointMap& map) {
  Point centre{orbital.x, orbital.y};
  Point tip = addPoints(centre, fromAngle(orbital.angle, orbital.size));
  Point c = map(centre);
  Point t = map(tip);
  orbital.x = c.x;
  orbital.y = c.y;
  double length = distance(t, c);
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
    a.charge = 0;
    a.isotope.reset();
    a.radical.reset();
  });
}

DocumentPtr updateAtoms(const DocumentPtr& doc, const IdList& ids, const AtomChange& change) {
  return editAtoms(doc, ids, [&](Atom& a) {
    AtomFields f{a.el, double(a.charge), std::nullopt, std::nullopt, a.label};
    if (a.isotope) f.isotope = *a.isotope;
    if (a.radical) f.radical = *a.radical;
    change(f);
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
    if (!f.label) f.charge += delta;
  });
}

// --- Deleting ---------------------------------------------------------------

DocumentPtr deleteSelection(const DocumentPtr& doc, const Selection& selection) {
  if (isSelectionEmpty(selection)) return doc;
  // Deletion only removes bonds, so the base document's neighbour lists,
  // filtered by what the draft still holds, are the draft's own.
  return editDocument(doc, [&](DocumentDraft& d) {
    IdList touched;
    IdSet touchedSet;
    auto touch = [&](const std::string& id) {
      if (touchedSet.insert(id)) touched.push_back(id);
    };
    for (const std::string& id : selection.bonds) {
      const Bond* b = d.bond(id);
      if (!b) continue;
      touch(b->a);
      touch(b->b);
      d.removeBond(id);
    }
    for (const std::string& id : selection.atoms) {
      if (!d.atom(id)) continue;
      for (const Neighbor& n : neighborsOf(*doc, id)) {
        if (!d.bond(n.bond)) continue;
        touch(n.atom);
        d.removeBond(n.bond);
      }
      d.removeAtom(id);
    }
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
    detail::changeEachObject(d, objects,
                             [&](DocObject& next) { moveObject(*doc, next, moved, dx, dy); });
  });
}

SelectionCarrier::SelectionCarrier(DocumentPtr doc, const IdList& atoms, const IdList& objects)
    : SelectionCarrier(std::move(doc), std::make_shared<const IdSet>(toSet(atoms)), objects) {}

SelectionCarrier::SelectionCarrier(DocumentPtr doc, std::shared_ptr<const IdSet> atoms,
                                   const IdList& objects)
    : base_(std::move(doc)), moved_(std::move(atoms)) {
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

DocumentPtr SelectionCarrier::carry(double dx, double dy) const {
  const Document& base = *base_;
  if (dx == 0 && dy == 0) return base_;
  // The moved atoms' records share one allocation: a drag of a whole drawing
  // writes every atom on every move.
  auto block = std::make_shared<std::vector<Atom>>();
  block->reserve(count_);
  std::size_t i = 0;
  AtomMap atoms = base.atoms.replacedEach([&](const AtomMap::Ptr& atom) -> AtomMap::Ptr {
    if (!carried_[i++]) return nullptr;
    Atom next = *atom;
    next.x += dx;
    next.y += dy;
    // A record that comes out equal stays the very record, as in an edit.
    if (next.x == atom->x && next.y == atom->y) return nullptr;
    block->push_back(std::move(next));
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
  if (!changed) return base_;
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
        if (!arrow || listed.contains(ptr->id) || !arrow->bend || *arrow->bend == 0) continue;
        if (!arrow->from && !arrow->to) continue;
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
        Point c = map(Point{bracket->x + bracket->w / 2, bracket->y + bracket->h / 2});
        bracket->x = c.x - bracket->w / 2;
        bracket->y = c.y - bracket->h / 2;
      } else if (auto* orbital = next.as<OrbitalObject>()) {
        if (orbital->at && !moved.contains(*orbital->at)) orbital->at.reset();
        transformOrbital(*orbital, map);
      } else if (auto* repeat = next.as<RepeatObject>()) {
        for (RepeatEnd& end : repeat->ends) {
          if (!isEndCarried(*doc, end, moved)) end = detachRepeatEnd(end);
          end = transformRepeatEnd(end, map, mirror);
        }
      } else if (auto* text = next.as<TextObject>()) {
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
    if (!movedSet.contains(a->id)) candidates.push_back({a.get(), order});
    ++order;
  }

  // A grid of cells a little larger than the radius: every atom within the
  // radius lies in the 3 x 3 cells around the moved atom.
  double cell = radius * (1 + 1e-6);
  bool useGrid = std::isfinite(cell) && cell > 1e-9 && candidates.size() > 64;
  auto cellOf = [&](double v, long long& k) {
    double c = std::floor(v / cell);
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
      if (taken.contains(c.atom->id)) return;
      double dist = distance(p, atomPoint(*c.atom));
      if (!(dist <= radius)) return;
      // Equally near atoms: the later one in map order wins.
      if (!best || dist < bestDistance || (dist == bestDistance && c.order > best->order)) {
        best = &c;
        bestDistance = dist;
      }
    };
    long long kx = 0, ky = 0;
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
      if (!moved || !target) continue;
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
      if (auto it = redirected.find(n); it != redirected.end())
        bonds.insert(bonds.end(), it->second.begin(), it->second.end());
      for (const std::string& bondId : bonds) {
        const Bond* b = d.bond(bondId);
        if (!b || (b->a != n && b->b != n)) continue;
        const std::string& far = b->a == n ? b->b : b->a;
        auto t = targetOf.find(far);
        const std::string& s = t != targetOf.end() ? t->second : far;
        if (s == r || hasOtherBond(d, r, s, bondId)) {
          d.removeBond(bondId);
          continue;
        }
        Bond next = *b;
        (next.a == n ? next.a : next.b) = r;
        d.putBond(std::move(next));
        redirected[r].push_back(bondId);
      }
      d.removeAtom(n);
      merged.emplace(n, r);
    }
    if (merged.empty()) return;
    // Follow chains (an atom merged into one that was merged further).
    auto finalTarget = [&](const std::string& id) {
      std::string at = id;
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
      detail::addToBox(box, orbital->x, orbital->y);
    } else if (const auto* text = o->as<TextObject>()) {
      detail::addToBox(box, text->x, text->y);
    }
  }
  if (!box) return std::nullopt;
  return detail::boxCenter(*box);
}

// --- Hydrogens --------------------------------------------------------------

namespace {

bool isPlainHydrogen(const Atom& a) {
  return a.el == "H" && !a.label && a.charge == 0 && !a.isotope;
}

int markSeenFrom(const Bond& bond, const std::string& centre) {
  if (bond.order != 1 || bond.a != centre) return 0;
  return bond.stereo == BondStereo::Wedge ? 1 : bond.stereo == BondStereo::Hash ? -1 : 0;
}

// A centre whose configuration the drawing gives: a heavy atom with three
// neighbours besides the one hydrogen that an edit shows or hides. `bonds`
// are its bonds in bond order, as they stand.
struct Centre {
  std::string id;
  Point at;
  std::vector<Bond> bonds;
  std::vector<Point> neighbours;  // the far atom of each bond
};

// Nothing when a wavy bond leaves the centre open.
template <class Atoms>
std::optional<Centre> centreOf(const Atom& atom, const std::vector<const Bond*>& bonds,
                               Atoms&& atomOf) {
  Centre c{atom.id, atomPoint(atom), {}, {}};
  for (const Bond* b : bonds) {
    if (b->a == atom.id && b->stereo == BondStereo::Wavy) return std::nullopt;
    const Atom* other = atomOf(b->a == atom.id ? b->b : b->a);
    if (!other) return std::nullopt;
    c.bonds.push_back(*b);
    c.neighbours.push_back(atomPoint(*other));
  }
  return c;
}

// The spokes of the centre with one neighbour standing for its hydrogen ("").
std::vector<Spoke> spokesOf(const Centre& c, const std::string& hydrogen) {
  std::vector<Spoke> out;
  for (std::size_t i = 0; i < c.bonds.size(); ++i) {
    const Bond& b = c.bonds[i];
    const std::string& other = b.a == c.id ? b.b : b.a;
    out.push_back({other == hydrogen ? std::string() : other, subPoints(c.neighbours[i], c.at),
                   markSeenFrom(b, c.id)});
  }
  return out;
}

// A reading after the edit keeps the one before when the decisive sign is the
// same, and it is as unambiguous as it was.
bool keeps(const Handedness& before, const Handedness& after) {
  return after.sign == before.sign && (after.certain || !before.certain);
}

struct Placement {
  double direction = 0;
  BondStereo stereo = BondStereo::None;
};

// Where a centre's shown hydrogen goes so that the centre reads as before:
// the widest gap with a plain bond when that keeps it, else a wedge or hash
// on the hydrogen's bond, else the next gap. Nothing when no gap keeps it.
// With `clear`, a direction it accepts first among those as unambiguous.
std::optional<Placement> placementKeeping(const Centre& c, double distance,
                                          const std::function<bool(double)>& clear = {}) {
  std::vector<Spoke> spokes = spokesOf(c, "");
  Handedness before = drawnHandedness(spokes);
  std::vector<double> angles;
  for (const Spoke& s : spokes) angles.push_back(wrapAngle(angleOf(s.at)));
  std::sort(angles.begin(), angles.end());
  std::vector<std::pair<double, double>> gaps;  // size, bisector; in sorted order
  for (std::size_t i = 0; i < angles.size(); ++i) {
    double next = i + 1 < angles.size() ? angles[i + 1] : angles[0] + kTau;
    gaps.emplace_back(next - angles[i], wrapAngle(angles[i] + (next - angles[i]) / 2));
  }
  std::stable_sort(gaps.begin(), gaps.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first + 1e-9; });
  // An unambiguous drawing first, even where the one before was not.
  for (bool certain : {true, false}) {
    for (bool mustBeClear : {true, false}) {
      if (mustBeClear && !clear) continue;
      for (const auto& [size, bisector] : gaps) {
        if (mustBeClear && !clear(bisector)) continue;
        for (int mark : {0, -1, 1}) {
          spokes.push_back({"", fromAngle(bisector, distance), mark});
          Handedness after = drawnHandedness(spokes);
          spokes.pop_back();
          if (after.sign == before.sign && (after.certain || !certain))
            return Placement{bisector, mark == 0  ? BondStereo::None
                                       : mark > 0 ? BondStereo::Wedge
                                                  : BondStereo::Hash};
        }
      }
    }
    if (before.certain) break;
  }
  return std::nullopt;
}

// The marks on a centre's other bonds that keep its reading once its
// hydrogen is hidden, changing as few bonds as it can and putting a new mark
// preferably on a bond out of rings to an atom without marks of its own.
// Nothing when no marks keep it.
std::optional<std::vector<Bond>> marksKeeping(const Document& doc, const Centre& c,
                                              const std::string& hydrogen, const DocumentDraft& d) {
  Handedness before = drawnHandedness(spokesOf(c, hydrogen));
  if (before.sign == 0) return std::vector<Bond>{};
  Centre after = c;
  after.bonds.clear();
  after.neighbours.clear();
  std::vector<std::size_t> free;  // bonds of `after` whose mark may change
  std::vector<int> penalty;
  for (std::size_t i = 0; i < c.bonds.size(); ++i) {
    const Bond& b = c.bonds[i];
    if (b.a == hydrogen || b.b == hydrogen) continue;
    after.bonds.push_back(b);
    after.neighbours.push_back(c.neighbours[i]);
    bool markable = b.order == 1 && (b.stereo == BondStereo::None || markSeenFrom(b, c.id) != 0);
    if (!markable) continue;
    const std::string& other = b.a == c.id ? b.b : b.a;
    int p = ringPathThroughBond(doc, b.id) ? 2 : 0;
    for (const Neighbor& n : neighborsOf(doc, other)) {
      const Bond* ob = d.bond(n.bond);
      if (ob && markSeenFrom(*ob, other) != 0) p += 4;
    }
    free.push_back(after.bonds.size() - 1);
    penalty.push_back(p);
  }
  std::vector<Bond> original = after.bonds;
  auto withMark = [&](Bond b, int mark) {
    if (mark != 0 && b.a != c.id) std::swap(b.a, b.b);
    b.stereo = mark > 0 ? BondStereo::Wedge : mark < 0 ? BondStereo::Hash : BondStereo::None;
    return b;
  };
  int combinations = 1;
  for (std::size_t i = 0; i < free.size(); ++i) combinations *= 3;
  std::optional<std::vector<Bond>> best;
  int bestScore = 0;
  for (int k = 0; k < combinations; ++k) {
    int rest = k;
    int score = 0;
    for (std::size_t i = 0; i < free.size(); ++i) {
      int mark = rest % 3 == 0 ? markSeenFrom(original[free[i]], c.id) : 0;
      if (rest % 3 == 1) mark = 1;
      if (rest % 3 == 2) mark = -1;
      rest /= 3;
      Bond& b = after.bonds[free[i]];
      b = withMark(original[free[i]], mark);
      if (b.stereo != original[free[i]].stereo) score += 100 + penalty[i];
    }
    if (best && score >= bestScore) continue;
    Handedness reading = drawnHandedness(spokesOf(after, ""));
    if (!keeps(before, reading)) continue;
    // An unambiguous drawing first, even where the one before was not.
    if (!reading.certain) score += 10000;
    if (best && score >= bestScore) continue;
    std::vector<Bond> changed;
    for (std::size_t i : free)
      if (!(after.bonds[i] == original[i])) changed.push_back(after.bonds[i]);
    best = std::move(changed);
    bestScore = score;
  }
  return best;
}

// The atoms and bonds of a drawing by place, in cells about a bond long, so
// that a new hydrogen can keep clear of them: off the atoms and across no
// bond.
class Surroundings {
 public:
  explicit Surroundings(double cell) : cell_(cell > 0 ? cell : 1) {}

  void addAtom(Point p) {
    if (finite(p)) atoms_[key(p, 0, 0)].push_back(p);
  }
  void addBond(Point p, Point q) {
    if (!finite(p) || !finite(q)) return;
    bonds_.emplace_back(p, q);
    bondsAt_[key(p, 0, 0)].push_back(bonds_.size() - 1);
    if (key(q, 0, 0) != key(p, 0, 0)) bondsAt_[key(q, 0, 0)].push_back(bonds_.size() - 1);
  }

  /// The atoms closer than `radius` to `p`.
  std::vector<Point> atomsNear(Point p, double radius) const {
    std::vector<Point> out;
    int span = static_cast<int>(std::ceil(radius / cell_));
    for (int dx = -span; dx <= span; ++dx)
      for (int dy = -span; dy <= span; ++dy) {
        auto it = atoms_.find(key(p, dx, dy));
        if (it == atoms_.end()) continue;
        for (Point q : it->second)
          if (distance(p, q) < radius) out.push_back(q);
      }
    return out;
  }

  /// Whether a bond from `from` to a new atom at `to` keeps the new atom
  /// `clearance` away from every other atom and crosses no bond that does
  /// not end at `from` (bonds up to 1.5 cells long are seen).
  bool clear(Point from, Point to, double clearance) const {
    for (Point q : atomsNear(to, clearance))
      if (distance(from, q) > 1e-9) return false;
    Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    int span = static_cast<int>(std::ceil(distance(from, to) / 2 / cell_ + 1.5));
    double eps = 1e-9 * cell_ * cell_;
    auto side = [&](Point a, Point b, Point c) {
      double v = cross(subPoints(b, a), subPoints(c, a));
      return v > eps ? 1 : v < -eps ? -1 : 0;
    };
    for (int dx = -span; dx <= span; ++dx)
      for (int dy = -span; dy <= span; ++dy) {
        auto it = bondsAt_.find(key(mid, dx, dy));
        if (it == bondsAt_.end()) continue;
        for (std::size_t i : it->second) {
          auto [a, b] = bonds_[i];
          if (distance(a, from) < 1e-9 || distance(b, from) < 1e-9) continue;
          if (side(from, to, a) * side(from, to, b) < 0 && side(a, b, from) * side(a, b, to) < 0)
            return false;
        }
      }
    return true;
  }

 private:
  static bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
  std::uint64_t key(Point p, int dx, int dy) const {
    auto at = [&](double v, int d) {
      double c = std::clamp(std::floor(v / cell_), -2.0e9, 2.0e9) + d;
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
    };
    return (static_cast<std::uint64_t>(at(p.x, dx)) << 32) | at(p.y, dy);
  }

  double cell_;
  std::unordered_map<std::uint64_t, std::vector<Point>> atoms_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> bondsAt_;
  std::vector<std::pair<Point, Point>> bonds_;
};

// The hydrogens to draw on one atom: new ones (null) or given ones.
struct HydrogenPlan {
  std::string atom;
  std::vector<const HydrogenRecord*> hydrogens;
};

// `count` directions spread over the gaps between the `angles`: each goes to
// the gap that leaves it the widest share (the wider gap on a tie), and the
// directions in one gap divide it evenly. Evenly round from -90 degrees when
// there are no angles.
std::vector<double> spreadOverGaps(std::vector<double> angles, int count) {
  std::vector<double> out;
  if (angles.empty()) {
    for (int i = 0; i < count; ++i) out.push_back(-90 * kRadiansPerDegree + i * kTau / count);
    return out;
  }
  for (double& a : angles) a = wrapAngle(a);
  std::sort(angles.begin(), angles.end());
  std::vector<double> sizes;
  for (std::size_t i = 0; i < angles.size(); ++i)
    sizes.push_back((i + 1 < angles.size() ? angles[i + 1] : angles[0] + kTau) - angles[i]);
  std::vector<int> shares(angles.size(), 0);
  for (int h = 0; h < count; ++h) {
    std::size_t best = 0;
    for (std::size_t g = 1; g < sizes.size(); ++g) {
      double share = sizes[g] / (shares[g] + 1), bestShare = sizes[best] / (shares[best] + 1);
      if (share > bestShare + 1e-9 || (share > bestShare - 1e-9 && sizes[g] > sizes[best] + 1e-9))
        best = g;
    }
    ++shares[best];
  }
  for (std::size_t g = 0; g < sizes.size(); ++g)
    for (int i = 1; i <= shares[g]; ++i) out.push_back(angles[g] + sizes[g] * i / (shares[g] + 1));
  return out;
}

// Draws the planned hydrogens, each as Show Explicit Hydrogens adds one; with
// `spread`, the hydrogens of an atom that gives no configuration are spread
// over its gaps together (see spreadOverGaps) instead of one by one.
HydrogensShown drawHydrogens(const DocumentPtr& doc, const std::vector<HydrogenPlan>& plan,
                             bool spread) {
  // Each hydrogen is placed as if added by its own edit, so that the next one
  // sees those before it. Only the atom, its neighbours and theirs decide a
  // direction, so the running state is kept as the hydrogens added so far per
  // atom instead of a whole document per hydrogen.
  struct Added {
    Atom atom;
    Bond bond;
  };
  std::unordered_map<std::string, std::vector<Added>> addedTo;
  HydrogensShown result{doc, {}, 0, 0};
  double bondLength = doc->style.bondLength;

  auto neighbours = [&](const std::string& id) {
    std::vector<std::pair<const Atom*, const Bond*>> out;
    for (const Neighbor& n : neighborsOf(*doc, id))
      out.emplace_back(doc->atoms.find(n.atom), doc->bonds.find(n.bond));
    if (auto it = addedTo.find(id); it != addedTo.end())
      for (const Added& h : it->second) out.emplace_back(&h.atom, &h.bond);
    return out;
  };

  // A centre drawn with wedges or hashes and one implicit hydrogen: its
  // hydrogen must not turn the configuration round.
  auto stereoCentre = [&](const Atom& atom) -> std::optional<Centre> {
    auto around = neighbours(atom.id);
    if (around.size() != 3) return std::nullopt;
    std::vector<const Bond*> bonds;
    bool marked = false;
    for (auto [other, bond] : around) {
      if (isPlainHydrogen(*other)) return std::nullopt;
      marked = marked || markSeenFrom(*bond, atom.id) != 0;
      bonds.push_back(bond);
    }
    if (!marked) return std::nullopt;
    auto c = centreOf(atom, bonds, [&](const std::string& id) { return doc->atoms.find(id); });
    // A drawing that gives no configuration is left to the usual placement.
    if (c && drawnHandedness(spokesOf(*c, "")).sign == 0) return std::nullopt;
    return c;
  };

  // The one-neighbour rule looks two bonds deep: hand it just that.
  auto chainEndDirection = [&](const Atom& atom, std::pair<const Atom*, const Bond*> only) {
    const Atom* neighbour = only.first;
    const Bond* bond = only.second;
    DocumentPtr local = editDocument(newDocument(), [&](DocumentDraft& l) {
      l.putAtom(atom);
      l.putAtom(*neighbour);
      l.putBond(*bond);
      for (auto [other, otherBond] : neighbours(neighbour->id)) {
        if (other->id == atom.id) continue;
        l.putAtom(*other);
        l.putBond(*otherBond);
      }
    });
    return newBondAngle(*local, atom.id, 1);
  };

  // Spreading: the atoms and bonds of the drawing, and the hydrogens drawn
  // so far, for the new ones to keep clear of.
  Surroundings surroundings(bondLength);
  double reach = kHydrogenDistance * bondLength, clearance = kHydrogenClearance * bondLength;
  if (spread) {
    for (const auto& a : doc->atoms) surroundings.addAtom(atomPoint(*a));
    for (const auto& b : doc->bonds) {
      const Atom* x = doc->atoms.find(b->a);
      const Atom* y = doc->atoms.find(b->b);
      if (x && y) surroundings.addBond(atomPoint(*x), atomPoint(*y));
    }
  }
  auto clearTowards = [&](Point p, double direction) {
    return surroundings.clear(p, addPoints(p, fromAngle(direction, reach)), clearance);
  };

  // Spreading: the hydrogens of centres, whose places their configurations
  // narrow down, before those free to keep clear of them.
  std::vector<const HydrogenPlan*> order;
  for (const HydrogenPlan& item : plan) order.push_back(&item);
  if (spread)
    std::stable_partition(order.begin(), order.end(), [&](const HydrogenPlan* item) {
      const Atom* atom = doc->atoms.find(item->atom);
      return atom && item->hydrogens.size() == 1 && atomState(*doc, item->atom).h == 1 &&
             stereoCentre(*atom).has_value();
    });

  result.doc = editDocument(doc, [&](DocumentDraft& d) {
    for (const HydrogenPlan* entry : order) {
      const HydrogenPlan& item = *entry;
      const std::string& id = item.atom;
      const Atom* atom = doc->atoms.find(id);
      if (!atom) continue;
      int count = static_cast<int>(item.hydrogens.size());
      if (atom->el == "H") {
        result.onHydrogens += count;
        continue;
      }
      Point p = atomPoint(*atom);
      std::optional<Centre> centre =
          count == 1 && atomState(*doc, id).h == 1 ? stereoCentre(*atom) : std::nullopt;
      std::vector<double> spreadDirections;
      if (spread && !centre && count > 0) {
        // The gaps between the atom's bonds and the atoms close by.
        std::vector<double> angles;
        auto bonded = neighbours(id);
        for (auto [other, bond] : bonded) angles.push_back(angleOf(subPoints(atomPoint(*other), p)));
        for (Point q : surroundings.atomsNear(p, reach + clearance))
          if (distance(p, q) > 1e-9) angles.push_back(angleOf(subPoints(q, p)));
        if (count == 1 && bonded.size() == 1) {
          double zigzag = chainEndDirection(*atom, bonded.front());
          if (clearTowards(p, zigzag)) spreadDirections = {zigzag};
        }
        if (spreadDirections.empty()) spreadDirections = spreadOverGaps(angles, count);
        // A hydrogen that would lie on an atom or across a bond goes to the
        // widest gap left that is clear, if any.
        for (std::size_t i = 0; i < spreadDirections.size(); ++i) {
          if (clearTowards(p, spreadDirections[i])) continue;
          std::vector<double> taken = angles;
          for (std::size_t j = 0; j < spreadDirections.size(); ++j)
            if (j != i) taken.push_back(spreadDirections[j]);
          std::vector<double> sorted = taken;
          for (double& a : sorted) a = wrapAngle(a);
          std::sort(sorted.begin(), sorted.end());
          std::vector<AngleGap> gaps;
          for (std::size_t g = 0; g < sorted.size(); ++g) {
            double next = g + 1 < sorted.size() ? sorted[g + 1] : sorted[0] + kTau;
            gaps.push_back({sorted[g] + (next - sorted[g]) / 2, next - sorted[g]});
          }
          std::stable_sort(gaps.begin(), gaps.end(),
                           [](const AngleGap& x, const AngleGap& y) { return x.size > y.size + 1e-9; });
          for (const AngleGap& gap : gaps)
            if (gap.size > 1e-6 && clearTowards(p, gap.angle)) {
              spreadDirections[i] = gap.angle;
              break;
            }
        }
      }
      for (int i = 0; i < count; ++i) {
        auto around = neighbours(id);
        double direction = -90 * kRadiansPerDegree;
        BondStereo stereo = BondStereo::None;
        if (centre) {
          std::function<bool(double)> clear;
          if (spread) clear = [&](double direction) { return clearTowards(p, direction); };
          std::optional<Placement> kept = placementKeeping(*centre, reach, clear);
          // No place keeps the configuration: the hydrogen stays implicit.
          if (!kept) {
            result.keptForCentres += count - i;
            break;
          }
          direction = kept->direction;
          stereo = kept->stereo;
        } else if (!spreadDirections.empty()) {
          direction = spreadDirections[static_cast<std::size_t>(i)];
        } else if (around.size() == 1) {
          direction = chainEndDirection(*atom, around.front());
        } else if (around.size() > 1) {
          std::vector<double> angles;
          for (auto [other, bond] : around)
            angles.push_back(angleOf(subPoints(atomPoint(*other), p)));
          direction = largestGap(angles).angle;
        }
        Point at = addPoints(p, fromAngle(direction, reach));
        Added h;
        if (const HydrogenRecord* given = item.hydrogens[i]) {
          h.atom = given->atom;
          h.bond = given->bond;
          h.bond.order = 1;
          h.bond.place.reset();
        } else {
          h.atom.id = d.nextId('a');
          h.atom.el = "H";
          h.bond.id = d.nextId('b');
        }
        h.atom.x = at.x;
        h.atom.y = at.y;
        h.bond.a = id;
        h.bond.b = h.atom.id;
        h.bond.stereo = stereo;
        d.putAtom(h.atom);
        d.putBond(h.bond);
        if (spread) {
          surroundings.addAtom(at);
          surroundings.addBond(p, at);
        }
        result.added.push_back(h.atom.id);
        addedTo[id].push_back(std::move(h));
      }
    }
  });
  return result;
}

}  // namespace

HydrogensShown showHydrogens(const DocumentPtr& doc, const IdList& atoms) {
  std::vector<HydrogenPlan> plan;
  for (const std::string& id : toSet(atoms)) {
    if (!doc->atoms.find(id)) continue;
    plan.push_back({id, std::vector<const HydrogenRecord*>(atomState(*doc, id).h, nullptr)});
  }
  return drawHydrogens(doc, plan, false);
}

HydrogensShown restoreHydrogens(const DocumentPtr& doc, const std::vector<HydrogenRecord>& hydrogens) {
  std::vector<HydrogenPlan> plan;
  std::unordered_map<std::string, std::size_t> planned;
  for (const HydrogenRecord& h : hydrogens) {
    const std::string& centre = h.bond.a == h.atom.id ? h.bond.b : h.bond.a;
    auto [it, fresh] = planned.emplace(centre, plan.size());
    if (fresh) plan.push_back({centre, {}});
    plan[it->second].hydrogens.push_back(&h);
  }
  return drawHydrogens(doc, plan, true);
}

bool isHideableHydrogen(const Document& doc, std::string_view atomId) {
  const Atom* a = doc.atoms.find(atomId);
  if (!a || !isPlainHydrogen(*a)) return false;
  const auto& around = neighborsOf(doc, atomId);
  if (around.size() != 1) return false;
  const Bond* bond = doc.bonds.find(around.front().bond);
  const Atom* neighbour = doc.atoms.find(around.front().atom);
  return bond && neighbour && bond->order == 1 && neighbour->el != "H";
}

Handedness centreHandedness(const Document& doc, std::string_view atomId) {
  const Atom* atom = doc.atoms.find(atomId);
  if (!atom) return {};
  std::vector<const Bond*> bonds;
  for (const Neighbor& n : neighborsOf(doc, atomId))
    if (const Bond* b = doc.bonds.find(n.bond)) bonds.push_back(b);
  if (bonds.size() != 3 && bonds.size() != 4) return {};
  auto c = centreOf(*atom, bonds, [&](const std::string& id) { return doc.atoms.find(id); });
  return c ? drawnHandedness(spokesOf(*c, "")) : Handedness{};
}

bool keepsHandedness(const Handedness& before, const Handedness& after) {
  return keeps(before, after);
}

namespace {

// Hide Explicit Hydrogens, and with `moveMarks` the clean-up's taking out:
// a hydrogen on a wedge or hash drawn from its centre goes too, the mark
// moving to the centre's other bonds.
HydrogensHidden removeHydrogens(const DocumentPtr& doc, const IdList& atoms, bool moveMarks) {
  HydrogensHidden result{doc, 0, {}};
  HydrogensKept& kept = result.kept;
  result.doc = editDocument(doc, [&](DocumentDraft& d) {
    for (const std::string& id : toSet(atoms)) {
      // The hydrogen's bond is in the draft as in the document: only the
      // bonds of hydrogens are removed here, and marks change no order.
      const Atom* a = doc->atoms.find(id);
      if (!a || a->el != "H" || a->label) continue;
      if (a->isotope) {
        ++kept.isotopes;
        continue;
      }
      if (a->charge != 0) {
        ++kept.charged;
        continue;
      }
      const auto& around = neighborsOf(*doc, id);
      const Bond* bond = around.size() == 1 ? d.bond(around.front().bond) : nullptr;
      const Atom* neighbour = around.size() == 1 ? doc->atoms.find(around.front().atom) : nullptr;
      if (!bond || !neighbour || bond->order != 1) {
        ++kept.notTerminal;
        continue;
      }
      if (neighbour->el == "H") {
        ++kept.onHydrogen;
        continue;
      }
      // Only a hydrogen on a plain bond goes: a wedge, hash, wavy or bold
      // bond is drawn on purpose, and keeping it is never a risk to a
      // configuration.
      bool movable = moveMarks && markSeenFrom(*bond, neighbour->id) != 0;
      if ((bond->stereo == BondStereo::Wedge || bond->stereo == BondStereo::Hash) && !movable) {
        ++kept.marked;
        continue;
      }
      if (bond->stereo != BondStereo::None && !movable) {
        ++kept.wavyOrBold;
        continue;
      }

      // The bonds of the neighbour as they stand now (an earlier hydrogen of
      // this edit may be gone, a mark may have moved).
      std::vector<const Bond*> bonds;
      bool otherHydrogen = atomState(*doc, neighbour->id).h > 0;
      for (const Neighbor& n : neighborsOf(*doc, neighbour->id)) {
        const Bond* b = d.bond(n.bond);
        if (!b) continue;
        bonds.push_back(b);
        const Atom* other = d.atom(n.atom);
        if (n.atom != id && other && isPlainHydrogen(*other)) otherHydrogen = true;
      }
      std::optional<Centre> centre;
      if (bonds.size() == 4 && !otherHydrogen)
        centre = centreOf(*neighbour, bonds, [&](const std::string& aid) { return d.atom(aid); });
      if (centre) {
        // A centre drawn with wedges or hashes on its other bonds may read
        // otherwise without the hydrogen: their marks change to keep it.
        std::optional<std::vector<Bond>> marks = marksKeeping(*doc, *centre, id, d);
        // No marks on the other bonds keep the configuration: the hydrogen
        // stays.
        if (!marks) {
          ++kept.forCentres;
          continue;
        }
        for (const Bond& b : *marks) d.putBond(b);
      }
      d.removeBond(around.front().bond);
      d.removeAtom(id);
      ++result.hidden;
    }
  });
  return result;
}

}  // namespace

HydrogensHidden hideHydrogens(const DocumentPtr& doc, const IdList& atoms) {
  return removeHydrogens(doc, atoms, false);
}

DocumentPtr takeOutHydrogens(const DocumentPtr& doc, const IdList& atoms) {
  return removeHydrogens(doc, atoms, true).doc;
}

namespace {

std::string hydrogensCounted(int n) {
  return std::to_string(n) + (n == 1 ? " hydrogen" : " hydrogens");
}

// A reason why some hydrogens stay as they are: their number and the
// sentence's ending for one and for several.
struct KeptReason {
  int count;
  std::string_view one;
  std::string_view many;
};

// "Showed 3 hydrogens. 1 hydrogen stays implicit: ..." or, when nothing was
// done and one hydrogen is concerned, "The hydrogen stays implicit: ...".
std::string keptNotice(int done, std::string_view doneVerb, std::string_view stays,
                       std::string_view stay, const std::vector<KeptReason>& reasons) {
  int kept = 0;
  for (const KeptReason& r : reasons) kept += r.count;
  if (kept == 0) return {};
  std::string out;
  if (done > 0) out = std::string(doneVerb) + " " + hydrogensCounted(done) + ".";
  for (const KeptReason& r : reasons) {
    if (r.count == 0) continue;
    if (!out.empty()) out += " ";
    std::string subject = done == 0 && kept == 1 ? "The hydrogen" : hydrogensCounted(r.count);
    out += subject + " " + std::string(r.count == 1 ? stays : stay) + ": " +
           std::string(r.count == 1 ? r.one : r.many) + ".";
  }
  return out;
}

}  // namespace

std::string showHydrogensNotice(const HydrogensShown& shown) {
  int done = static_cast<int>(shown.added.size());
  if (done == 0 && shown.keptForCentres == 0 && shown.onHydrogens == 0)
    return "No implicit hydrogens to show.";
  return keptNotice(
      done, "Showed", "stays implicit", "stay implicit",
      {{shown.keptForCentres, "no place beside its stereocentre keeps the configuration as drawn",
        "no place beside their stereocentres keeps the configurations as drawn"},
       {shown.onHydrogens, "it belongs to a hydrogen atom", "they belong to hydrogen atoms"}});
}

std::string hideHydrogensNotice(const HydrogensHidden& hidden) {
  const HydrogensKept& k = hidden.kept;
  if (hidden.hidden == 0 && k.total() == 0) return "No explicit hydrogens to hide.";
  return keptNotice(
      hidden.hidden, "Hid", "stays drawn", "stay drawn",
      {{k.marked, "its bond carries a wedge or hash", "their bonds carry a wedge or hash"},
       {k.wavyOrBold, "its bond is wavy or bold", "their bonds are wavy or bold"},
       {k.forCentres,
        "hiding it would turn its stereocentre round, whatever wedges or hashes its other bonds carry",
        "hiding them would turn their stereocentres round, whatever wedges or hashes their other "
        "bonds carry"},
       {k.isotopes, "it is an isotope", "they are isotopes"},
       {k.charged, "it carries a charge", "they carry charges"},
       {k.onHydrogen, "it is bonded to another hydrogen", "they are bonded to other hydrogens"},
       {k.notTerminal, "it is not bonded by a single bond to one atom alone",
        "they are not bonded by a single bond to one atom alone"}});
}

}  // namespace quorix::model
