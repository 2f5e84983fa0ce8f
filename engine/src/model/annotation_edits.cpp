/*
 * Turns tool input into annotation records and rewrites annotations that a document already holds.
 * The functions that add something fill one record, apply a minimum size where there is one, and
 * pass it to a shared helper that takes an identifier from the draft and returns it beside the new
 * document. The arrow setters and the generic change run over the listed objects inside a single
 * edit. Bend and attachments belong to curved arrows, and the functions that set an arrow's kind
 * keep to that.
 */
#include "model/annotation_edits.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "model/atom_graph.h"
#include "model/edit_steps.h"

namespace quorix::model {
namespace {

constexpr double kMinBracketSide = 8;
constexpr double kMinOrbitalFactor = 0.2;

ObjectAdded addObject(const DocumentPtr& doc, decltype(DocObject::data) data) {
  ObjectAdded out{doc, {}};
  out.doc = editDocument(doc, [&](DocumentDraft& d) {
    DocObject object;
    object.id = d.nextId('o');
    object.data = std::move(data);
    // Copied out before the object is moved into the draft, because its fields are not to be read
    // after the move.
    out.id = object.id;
    d.putObject(std::move(object));
  });
  return out;
}

// Runs `change` on each existing arrow among the identifiers, once each.
template <class Change>
DocumentPtr editArrows(const DocumentPtr& doc, const IdList& ids, Change&& change) {
  return editDocument(doc, [&](DocumentDraft& d) {
    detail::changeEachObject(d, ids, [&](DocObject& object) {
      // Identifiers of other kinds of object pass through here unchanged.
      if (auto* arrow = object.as<ArrowObject>()) change(*arrow);
    });
  });
}

}  // namespace

ObjectAdded addArrow(const DocumentPtr& doc, Point from, Point to, ArrowKind kind, double bend,
                     const ArrowAttachments& attach) {
  ArrowObject arrow;
  arrow.kind = kind;
  arrow.x1 = from.x;
  arrow.y1 = from.y;
  arrow.x2 = to.x;
  arrow.y2 = to.y;
  if (isCurvedArrowKind(kind)) {
    arrow.bend = bend;
    arrow.from = attach.from;
    arrow.to = attach.to;
  }
  return addObject(doc, std::move(arrow));
}

DocumentPtr reverseArrows(const DocumentPtr& doc, const IdList& objectIds) {
  return editArrows(doc, objectIds, [](ArrowObject& a) {
    std::swap(a.x1, a.x2);
    std::swap(a.y1, a.y2);
    // A zero bend is left alone so that it does not turn into -0.
    if (a.bend && *a.bend != 0) a.bend = -*a.bend;
    std::swap(a.from, a.to);
  });
}

DocumentPtr setArrowKind(const DocumentPtr& doc, const IdList& objectIds, ArrowKind kind) {
  return editArrows(doc, objectIds, [&](ArrowObject& a) {
    a.kind = kind;
    if (isCurvedArrowKind(kind)) {
      // A bend of -0.5 keeps its size and side when one curved kind replaces another; only an
      // arrow without a bend takes the default.
      if (!a.bend || *a.bend == 0) a.bend = kDefaultBend;
    } else {
      a.bend.reset();
      a.from.reset();
      a.to.reset();
    }
  });
}

ObjectAdded addBracket(const DocumentPtr& doc, Rect rect, BracketStyle style) {
  BracketObject bracket;
  bracket.style = style;
  bracket.x = rect.x;
  bracket.y = rect.y;
  // Each side is raised by itself: 3 by 40 becomes 8 by 40, with the corner left in place.
  bracket.w = std::max(kMinBracketSide, rect.w);
  bracket.h = std::max(kMinBracketSide, rect.h);
  return addObject(doc, std::move(bracket));
}

ObjectAdded addOrbital(const DocumentPtr& doc, const OrbitalSpec& spec) {
  OrbitalObject orbital;
  orbital.kind = spec.kind;
  orbital.x = spec.at.x;
  orbital.y = spec.at.y;
  orbital.angle = spec.angle;
  // With a bond length of 30 the floor is 6, so a size of 2 becomes 6 and one of 12 stays.
  orbital.size = std::max(kMinOrbitalFactor * doc->style.bondLength, spec.size);
  orbital.fill = spec.fill;
  if (spec.atom && doc->atoms.contains(*spec.atom)) orbital.at = spec.atom;
  return addObject(doc, std::move(orbital));
}

double orbitalDefaultAngle(const Document& doc, OrbitalKind kind,
                           const std::optional<std::string>& atomId) {
  const double up = -90 * kRadiansPerDegree;
  if (kind != OrbitalKind::Hybrid && kind != OrbitalKind::Lobe) return up;
  const Atom* atom = atomId ? doc.atoms.find(*atomId) : nullptr;
  if (!atom) return up;
  std::span<const Neighbor> around = neighborsOf(doc, atom->id);
  if (around.empty()) return up;
  Point p{atom->x, atom->y};
  auto positionOf = [&](const Neighbor& n) {
    const Atom* a = doc.atoms.find(n.atom);
    return Point{a->x, a->y};
  };
  // The vector runs from the neighbour to the atom and on past it: a neighbour at (0, 0) and the
  // atom at (30, 0) give angle 0.
  if (around.size() == 1) return angleOf(subPoints(p, positionOf(around.front())));
  std::vector<double> angles;
  // Here the angles are taken from the atom outwards, and the orbital goes into the widest gap
  // between them.
  for (const Neighbor& n : around) angles.push_back(angleOf(subPoints(positionOf(n), p)));
  return largestGap(angles).angle;
}

ObjectAdded addText(const DocumentPtr& doc, Point point, const std::string& text,
                    std::optional<double> size) {
  TextObject object;
  object.x = point.x;
  object.y = point.y;
  object.text = text;
  object.size = size ? *size : base::roundHalfUp(doc->style.fontSize);
  return addObject(doc, std::move(object));
}

DocumentPtr updateObjects(const DocumentPtr& doc, const IdList& objectIds,
                          const ObjectChange& change) {
  return editDocument(doc, [&](DocumentDraft& d) {
    detail::changeEachObject(d, objectIds, [&](DocObject& object) {
      // A copy and not a reference, since the change may assign a whole new object, identifier
      // included.
      std::string id = object.id;
      change(object);
      object.id = id;  // a record stays under its own identifier
    });
  });
}

}  // namespace quorix::model
