/*
 * Ties arrows and orbitals to atoms and bonds: an attachment is turned into a point, the ends of a
 * curved arrow are placed clear of labels and bonds, and objects are brought back in line once the
 * atoms under them have moved or gone. `curvedArrowBetween` picks a side with `arrowBendSide`, has
 * `routeCurvedArrow` place the ends, then sizes the bend from the chord that results.
 * `syncAttachments` resolves the stored targets and goes through the same `routeCurvedArrow`, but
 * keeps the arrow's own bend. Positions are read from the given document, and the only edit is the
 * one at the end of `syncAttachments`.
 */
#include "model/attachments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "model/atom_graph.h"
#include "model/repeat.h"

namespace quorix::model {
namespace {

Point positionOf(const Atom& atom) {
  return {atom.x, atom.y};
}

// Compares each axis on its own, so a shift of exactly the tolerance in both x and y still counts
// as unmoved.
bool moved(Point a, Point b) {
  return std::fabs(a.x - b.x) > kSyncTolerance || std::fabs(a.y - b.y) > kSyncTolerance;
}

// Angles point outward from the atom, one per neighbour entry; an atom without neighbours gives an
// empty list, which `freeDirection` reads as no constraint.
std::vector<double> bondDirections(const Document& doc, const Atom& atom) {
  std::vector<double> out;
  for (const Neighbor& n : neighborsOf(doc, atom.id))
    if (const Atom* other = doc.atoms.find(n.atom))
      out.push_back(angleOf(subPoints(positionOf(*other), positionOf(atom))));
  return out;
}

}  // namespace

// A free point names nothing in the document, so it has no target to store.
std::optional<AttachTarget> toAttachTarget(const AttachPoint& point) {
  switch (point.kind) {
    case AttachPointKind::Atom:
      return AttachTarget{AttachKind::Atom, point.id};
    case AttachPointKind::Bond:
      return AttachTarget{AttachKind::Bond, point.id};
    case AttachPointKind::Free:
      break;
  }
  return std::nullopt;
}

// Gives nothing when the target is gone, and for a bond also when either of its atoms is missing,
// since the midpoint needs both. Label boxes are filled in for atoms only, and only when a `boxes`
// function was given.
std::optional<AttachPoint> resolveAttachment(const Document& doc, const AttachTarget& target,
                                             const LabelBoxes& boxes) {
  if (target.kind == AttachKind::Atom) {
    const Atom* atom = doc.atoms.find(target.id);
    if (!atom) return std::nullopt;
    AttachPoint point{AttachPointKind::Atom, atom->id, positionOf(*atom), {}};
    if (boxes) point.boxes = boxes(doc, atom->id);
    return point;
  }
  const Bond* bond = doc.bonds.find(target.id);
  if (!bond) return std::nullopt;
  const Atom* a = doc.atoms.find(bond->a);
  const Atom* b = doc.atoms.find(bond->b);
  if (!a || !b) return std::nullopt;
  return AttachPoint{AttachPointKind::Bond, bond->id, midpoint(positionOf(*a), positionOf(*b)), {}};
}

// An atom target is returned without checking that the atom exists; only an unknown bond gives an
// empty list.
std::vector<std::string> attachmentAtoms(const Document& doc, const AttachTarget& target) {
  if (target.kind == AttachKind::Atom) return {target.id};
  const Bond* bond = doc.bonds.find(target.id);
  if (!bond) return {};
  return {bond->a, bond->b};
}

// Each axis gives the distance to the side the ray heads for, and the nearest one is the exit. `d`
// must be a unit vector for the result to be a length. From (5, 2) in a 10 by 4 box at the origin,
// direction (0.6, 0.8) meets the right side at 8.33 and the bottom or top side y = 4 at 2.5, so
// the answer is 2.5. Components near zero are skipped to avoid dividing by them; a point outside
// the box gives 0.
double rayExitFromBox(Point p, Point d, Rect box) {
  double t = std::numeric_limits<double>::infinity();
  if (d.x > 1e-9) t = std::min(t, (box.x + box.w - p.x) / d.x);
  if (d.x < -1e-9) t = std::min(t, (box.x - p.x) / d.x);
  if (d.y > 1e-9) t = std::min(t, (box.y + box.h - p.y) / d.y);
  if (d.y < -1e-9) t = std::min(t, (box.y - p.y) / d.y);
  if (rectContains(box, p) && std::isfinite(t)) return std::max(t, 0.0);
  return 0;
}

// Keeps the preferred angle if it lies at least 32 degrees from every bond, else tries offsets of
// 10 to 90 degrees, plus before minus. With one bond at 0 and 15 preferred, 25 and 5 are too close
// and 35 is taken. When no candidate is clear, the angle comes from `largestGap`.
double freeDirection(const Document& doc, std::string_view atomId, double preferred) {
  const Atom* atom = doc.atoms.find(atomId);
  if (!atom) return preferred;
  std::vector<double> bonds = bondDirections(doc, *atom);
  if (bonds.empty()) return preferred;
  auto clear = [&](double candidate) {
    return std::all_of(bonds.begin(), bonds.end(), [&](double bond) {
      return angleDistance(candidate, bond) >= 32 * kRadiansPerDegree;
    });
  };
  if (clear(preferred)) return preferred;
  for (int step = 10; step <= 90; step += 10) {
    for (int sign : {1, -1}) {
      double candidate = preferred + sign * step * kRadiansPerDegree;
      if (clear(candidate)) return candidate;
    }
  }
  return largestGap(bonds).angle;
}

// Returns 1 for the side `perpendicular` points to and -1 for the other, the same sign convention
// `routeCurvedArrow` applies to `bend`.
int arrowBendSide(const Document& doc, Point p, Point q) {
  double bondLength = doc.style.bondLength;
  Point n = perpendicular(normalize(subPoints(q, p)));
  Point m = midpoint(p, q);
  double reach = std::max(distance(q, p), bondLength) * 1.3;
  double sum = 0;
  for (const auto& atom : doc.atoms) {
    Point at = positionOf(*atom);
    double d = distance(at, m);
    if (d > reach) continue;
    double l = dot(subPoints(at, m), n);
    // Atoms almost on the line through p and q favour neither side; this also leaves out atoms
    // sitting at the arrow's own ends.
    if (std::fabs(l) < 0.08 * bondLength) continue;
    // The weight falls linearly from 1 at the midpoint to 0 at `reach`, so an atom halfway out
    // counts 0.5.
    sum += (l > 0 ? 1 : -1) * (1 - d / reach);
  }
  // Bow to the side with less weight.
  if (std::fabs(sum) > 1e-6) return sum > 0 ? -1 : 1;
  // With both sides balanced, the bow goes towards smaller y; for a vertical chord, where `n.y` is
  // about 0, the result is 1.
  return n.y > 1e-6 ? -1 : 1;
}

// Only the sign of `bend` matters here, and zero counts as positive. Ends closer than 1e-6 give no
// direction to route along, hence no result.
std::optional<ArrowEnds> routeCurvedArrow(const Document& doc, const AttachPoint& from,
                                          const AttachPoint& to, double bend) {
  double bondLength = doc.style.bondLength;
  double d = distance(to.at, from.at);
  if (d < 1e-6) return std::nullopt;
  Point o = normalize(subPoints(to.at, from.at));
  Point side = perpendicular(o);
  if (bend < 0) side = scalePoint(side, -1);
  // Near ends leave at a steeper angle so that the arrow still shows a curve.
  double leave = (50 + 50 * std::clamp((2.5 * bondLength - d) / (1.75 * bondLength), 0.0, 1.0)) *
                 kRadiansPerDegree;

  auto routeEnd = [&](const AttachPoint& end, bool tail) {
    switch (end.kind) {
      case AttachPointKind::Free:
        return end.at;
      case AttachPointKind::Bond:
        // The head stands further off the bond's midpoint than the tail, both towards the side of
        // the bow.
        return addPoints(end.at, scalePoint(side, (tail ? 0.09 : 0.16) * bondLength));
      case AttachPointKind::Atom:
        break;
    }
    Point u = tail ? o : scalePoint(o, -1);
    // `leave` is 50 degrees from a distance of 2.5 bond lengths up, 75 at 1.625 and 100 at 0.75 or
    // less; past 90 the end starts slightly away from the other one.
    Point leaving = addPoints(scalePoint(u, std::cos(leave)), scalePoint(side, std::sin(leave)));
    Point direction = fromAngle(freeDirection(doc, end.id, angleOf(leaving)));
    double reach = 0.22 * bondLength;
    // The end must clear the label box it leaves by a tenth of a bond length. With a bond length
    // of 40 the least reach is 8.8, and a box left after 12 raises it to 16. A box that does not
    // contain the atom's point yields only 4 and changes nothing.
    for (const Rect& box : end.boxes)
      reach = std::max(reach, rayExitFromBox(end.at, direction, box) + 0.1 * bondLength);
    return addPoints(end.at, scalePoint(direction, reach));
  };
  Point tail = routeEnd(from, true);
  Point head = routeEnd(to, false);
  // Offsets can bring two near ends almost together; the unshifted points are then used, which the
  // first check has shown to be distinct.
  if (distance(tail, head) < 0.12 * bondLength) return ArrowEnds{from.at, to.at};
  return ArrowEnds{tail, head};
}

std::optional<CurvedArrowRoute> curvedArrowBetween(const Document& doc, const AttachPoint& from,
                                                   const AttachPoint& to, bool flip) {
  if (distance(from.at, to.at) < 1e-6) return std::nullopt;
  int side = arrowBendSide(doc, from.at, to.at) * (flip ? -1 : 1);
  std::optional<ArrowEnds> route = routeCurvedArrow(doc, from, to, side);
  if (!route) return std::nullopt;
  double chord = distance(route->from, route->to);
  if (chord < 1e-6) return std::nullopt;
  // Short chords bow more: a chord of one bond length gives 0.3, half of that gives 0.85 and is
  // capped at 0.8, and four bond lengths give 0.04, raised to 0.26.
  double bend = side * std::clamp(0.3 * std::pow(doc.style.bondLength / chord, 1.5), 0.26, 0.8);
  return CurvedArrowRoute{route->from, route->to, bend};
}

// Returns the very pointer it was given when nothing needs changing, so callers can compare
// pointers to detect a change.
DocumentPtr syncAttachments(const DocumentPtr& docPtr, const LabelBoxes& boxes) {
  const Document& doc = *docPtr;
  // Changes are collected first and applied in one edit, so that every
  // routing reads the document as it was handed in.
  std::vector<std::pair<std::string, std::array<RepeatEnd, 2>>> repeatChanges;
  struct OrbitalChange {
    std::string id;
    std::optional<Point> moveTo;  // else the atom is gone
  };
  std::vector<OrbitalChange> orbitalChanges;
  struct ArrowChange {
    std::string id;
    bool dropFrom = false;
    bool dropTo = false;
    Point tail;
    Point head;
  };
  std::vector<ArrowChange> arrowChanges;

  for (const auto& object : doc.objects) {
    if (const auto* repeat = object->as<RepeatObject>()) {
      if (auto ends = refreshRepeatEnds(doc, *repeat, kSyncTolerance))
        repeatChanges.emplace_back(object->id, *ends);
    } else if (const auto* orbital = object->as<OrbitalObject>()) {
      if (!orbital->at) continue;
      const Atom* atom = doc.atoms.find(*orbital->at);
      // An orbital whose atom is gone stays where it is and only loses its attachment.
      if (!atom)
        orbitalChanges.push_back({object->id, std::nullopt});
      else if (moved(positionOf(*atom), {orbital->x, orbital->y}))
        orbitalChanges.push_back({object->id, positionOf(*atom)});
    } else if (const auto* arrow = object->as<ArrowObject>()) {
      if (!arrow->from && !arrow->to) continue;
      bool curved = isCurvedArrowKind(arrow->kind);
      auto resolve = [&](const std::optional<AttachTarget>& target) -> std::optional<AttachPoint> {
        // Only curved arrows may stay attached: for other kinds both ends resolve to nothing, so
        // the targets they hold are dropped below.
        if (!target || !curved) return std::nullopt;
        return resolveAttachment(doc, *target, boxes);
      };
      std::optional<AttachPoint> tail = resolve(arrow->from);
      std::optional<AttachPoint> head = resolve(arrow->to);
      Point storedTail{arrow->x1, arrow->y1};
      Point storedHead{arrow->x2, arrow->y2};
      // An end is dropped when it has a target that did not resolve. The points start as the
      // stored ones, so an end that is not rerouted stays put.
      ArrowChange change{object->id, arrow->from && !tail, arrow->to && !head, storedTail,
                         storedHead};
      if (tail || head) {
        AttachPoint from = tail ? *tail : AttachPoint{AttachPointKind::Free, {}, storedTail, {}};
        AttachPoint to = head ? *head : AttachPoint{AttachPointKind::Free, {}, storedHead, {}};
        if (std::optional<ArrowEnds> route =
                routeCurvedArrow(doc, from, to, arrow->bend.value_or(kDefaultBend))) {
          // Only an attached end takes its routed point; the other end merely served to set the
          // direction.
          if (tail) change.tail = route->from;
          if (head) change.head = route->to;
        } else {
          // Both ends on one point (a merged atom, or two atoms on top of
          // each other): the arrow cannot be routed, so it keeps its points
          // and becomes free.
          change.dropFrom = arrow->from.has_value();
          change.dropTo = arrow->to.has_value();
        }
      }
      // Shifts within the tolerance are not recorded, so rounding alone does not produce a new
      // document.
      if (change.dropFrom || change.dropTo || moved(change.tail, storedTail) ||
          moved(change.head, storedHead))
        arrowChanges.push_back(std::move(change));
    }
  }
  if (repeatChanges.empty() && orbitalChanges.empty() && arrowChanges.empty()) return docPtr;

  return editDocument(docPtr, [&](DocumentDraft& d) {
    for (const auto& [id, ends] : repeatChanges) {
      // Each object is copied, altered and put back whole. The lookup is dereferenced unchecked
      // because the identifiers were collected from this same document and the edit removes no
      // object.
      DocObject object = *d.object(id);
      object.as<RepeatObject>()->ends = ends;
      d.putObject(std::move(object));
    }
    for (const OrbitalChange& change : orbitalChanges) {
      DocObject object = *d.object(change.id);
      OrbitalObject& orbital = *object.as<OrbitalObject>();
      if (change.moveTo) {
        orbital.x = change.moveTo->x;
        orbital.y = change.moveTo->y;
      } else {
        orbital.at.reset();
      }
      d.putObject(std::move(object));
    }
    for (const ArrowChange& change : arrowChanges) {
      DocObject object = *d.object(change.id);
      ArrowObject& arrow = *object.as<ArrowObject>();
      if (change.dropFrom) arrow.from.reset();
      if (change.dropTo) arrow.to.reset();
      arrow.x1 = change.tail.x;
      arrow.y1 = change.tail.y;
      arrow.x2 = change.head.x;
      arrow.y2 = change.head.y;
      d.putObject(std::move(object));
    }
  });
}

}  // namespace quorix::model
