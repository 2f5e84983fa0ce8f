/*
 * Places the two ticks of a repeat object on their bonds and works out which atoms lie between
 * them. An anchored end holds both its anchor and a copy of the place computed from it;
 * resolveRepeatEnd is the one step that turns the first into the second, and making, refreshing
 * and turning an end all go through it. Edits go through editDocument and hand back a document,
 * while the other functions only read. Since repeatUnitAtoms reads the stored angle and not a
 * freshly resolved one, ends need refreshRepeatEnds after atoms move, before units are taken from
 * them.
 */
#include "model/repeat.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/text.h"

namespace quorix::model {
namespace {

// Points into the document, so it must not outlive it; the two places are copies.
struct BondAtoms {
  const Bond* bond;
  Point a;
  Point b;
};

// The bond with both its atoms, or nothing when any of them is missing.
std::optional<BondAtoms> bondWithAtoms(const Document& doc, std::string_view bondId) {
  const Bond* bond = doc.bonds.find(bondId);
  if (!bond) return std::nullopt;
  const Atom* a = doc.atoms.find(bond->a);
  const Atom* b = doc.atoms.find(bond->b);
  if (!a || !b) return std::nullopt;
  return BondAtoms{bond, {a->x, a->y}, {b->x, b->y}};
}

double clampFraction(double t) {
  return std::clamp(t, kMinBondFraction, kMaxBondFraction);
}

// Takes null so that the result of a find can be passed straight in.
const RepeatObject* repeatOf(const DocObject* object) {
  return object ? object->as<RepeatObject>() : nullptr;
}

// The document with the repeat object's end replaced by what `change` makes of
// it; the same document when the object is no repeat or the index is wrong.
template <class Change>
DocumentPtr editRepeatEnd(const DocumentPtr& doc, std::string_view objectId, int index,
                          Change&& change) {
  // Checked before the edit starts, so the lambda can dereference the object and index its ends
  // without checks of its own.
  if (index < 0 || index > 1 || !repeatOf(doc->objects.find(objectId))) return doc;
  return editDocument(doc, [&](DocumentDraft& d) {
    // Changes a copy and puts it back, leaving the record that the earlier document holds as it
    // was.
    DocObject object = *d.object(objectId);
    RepeatObject& repeat = *object.as<RepeatObject>();
    change(repeat, repeat.ends[static_cast<std::size_t>(index)]);
    d.putObject(std::move(object));
  });
}

}  // namespace

Point repeatEndDirection(const RepeatEnd& end) {
  return fromAngle(end.angle);
}

std::array<Point, 2> repeatEndTick(const RepeatEnd& end, double size) {
  // Half the size goes to each side: size 2 gives ends one unit either side of the centre.
  Point across = scalePoint(perpendicular(repeatEndDirection(end)), size / 2);
  Point centre{end.x, end.y};
  return {subPoints(centre, across), addPoints(centre, across)};
}

double wrapEndAngle(double angle) {
  return wrapAngle(angle);
}

std::optional<RepeatEndPlace> resolveRepeatEnd(const Document& doc, const RepeatEnd& end) {
  if (!end.bond) return std::nullopt;
  std::optional<BondAtoms> bond = bondWithAtoms(doc, *end.bond);
  if (!bond) return std::nullopt;
  // Clamped on reading, so a stored fraction of 0.95 still places the tick at 0.85.
  double t = clampFraction(end.t.value_or(0.5));
  Point along = subPoints(bond->b, bond->a);
  Point p = addPoints(bond->a, scalePoint(along, t));
  // Only a value equal to false adds the half turn. A bond from (0,0) to (10,0) with fraction 0.5,
  // forward false and no turn gives the place (5,0) and the angle pi.
  double facing = end.forward == false ? std::numbers::pi : 0;
  double angle = wrapEndAngle(angleOf(along) + facing + end.turn.value_or(0));
  return RepeatEndPlace{p.x, p.y, angle};
}

double bondFraction(const Document& doc, std::string_view bondId, Point p) {
  std::optional<BondAtoms> bond = bondWithAtoms(doc, bondId);
  if (!bond) return 0.5;
  Point along = subPoints(bond->b, bond->a);
  // Projects the point onto the bond: from (0,0) to (10,0), the point (3,4) gives 30 / 100 = 0.3.
  // The squared length is the divisor, hence the guard against a bond of almost no length.
  double len2 = dot(along, along);
  if (len2 < 1e-9) return 0.5;
  return clampFraction(dot(subPoints(p, bond->a), along) / len2);
}

std::optional<RepeatEnd> repeatEndOnBond(const Document& doc, std::string_view bondId,
                                         std::optional<Point> toward, double t, double turn) {
  std::optional<BondAtoms> bond = bondWithAtoms(doc, bondId);
  if (!bond) return std::nullopt;
  Point along = subPoints(bond->b, bond->a);
  if (vectorLength(along) < 1e-6) return std::nullopt;
  Point c = addPoints(bond->a, scalePoint(along, t));
  RepeatEnd end;
  end.bond = bond->bond->id;
  end.t = t;
  // A partner exactly level with the tick gives 0 and counts as forward.
  end.forward = !toward || dot(subPoints(*toward, c), along) >= 0;
  end.turn = turn;
  // Cannot be empty, as the same bond and atoms were found above. Taking the place from here makes
  // a new end agree exactly with what refreshRepeatEnds computes later.
  RepeatEndPlace place = *resolveRepeatEnd(doc, end);
  end.x = place.x;
  end.y = place.y;
  end.angle = place.angle;
  return end;
}

RepeatEnd freeRepeatEnd(Point p, double angle) {
  RepeatEnd end;
  end.x = p.x;
  end.y = p.y;
  end.angle = wrapEndAngle(angle);
  return end;
}

RepeatEnd detachRepeatEnd(const RepeatEnd& end) {
  RepeatEnd free;
  free.x = end.x;
  free.y = end.y;
  free.angle = end.angle;
  return free;
}

std::array<RepeatEnd, 2> repeatEndsFor(const Document& doc, const RepeatEnd& end1,
                                       const RepeatEnd& end2) {
  // Reads only the ends as given, so neither result depends on which is computed first. Free ends
  // at (0,0) and (10,0) come out facing 0 and pi.
  auto face = [&](const RepeatEnd& end, const RepeatEnd& partner) {
    Point self{end.x, end.y};
    Point other{partner.x, partner.y};
    if (end.bond) {
      std::optional<RepeatEnd> anchored =
          repeatEndOnBond(doc, *end.bond, other, end.t.value_or(0.5), end.turn.value_or(0));
      return anchored ? *anchored : detachRepeatEnd(end);
    }
    // Two ends on one spot give no direction, so the end keeps its angle.
    if (distance(self, other) < 1e-6) return end;
    return freeRepeatEnd(self, angleOf(subPoints(other, self)));
  };
  return {face(end1, end2), face(end2, end1)};
}

DocObject makeRepeat(std::string id, const RepeatEnd& end1, const RepeatEnd& end2,
                     BracketStyle style, double size) {
  RepeatObject repeat;
  repeat.style = style;
  repeat.ends = {end1, end2};
  repeat.size = size;
  return DocObject{std::move(id), std::move(repeat)};
}

AddedRepeat addRepeat(const DocumentPtr& doc, const RepeatEnd& end1, const RepeatEnd& end2,
                      BracketStyle style, std::optional<double> size) {
  std::array<RepeatEnd, 2> ends = repeatEndsFor(*doc, end1, end2);
  AddedRepeat added;
  added.doc = editDocument(doc, [&](DocumentDraft& d) {
    // The id comes from the draft, so it is set inside the edit and used for the new object there.
    added.id = d.nextId('o');
    d.putObject(makeRepeat(added.id, ends[0], ends[1], style,
                           size.value_or(kRepeatSizeFactor * d.style().bondLength)));
  });
  return added;
}

std::optional<std::array<RepeatEnd, 2>> refreshRepeatEnds(const Document& doc,
                                                          const RepeatObject& repeat,
                                                          double tolerance) {
  std::array<RepeatEnd, 2> ends = repeat.ends;
  bool changed = false;
  // The tolerance applies to x and y separately, while the angle has its own fixed limit. Once any
  // of the three is off, all three are rewritten together; smaller drift is left and reports no
  // change.
  for (RepeatEnd& end : ends) {
    if (!end.bond) continue;
    std::optional<RepeatEndPlace> place = resolveRepeatEnd(doc, end);
    if (!place) {
      end = detachRepeatEnd(end);
      changed = true;
    } else if (std::fabs(place->x - end.x) > tolerance || std::fabs(place->y - end.y) > tolerance ||
               angleDistance(place->angle, end.angle) > 1e-9) {
      end.x = place->x;
      end.y = place->y;
      end.angle = place->angle;
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  return ends;
}

DocumentPtr setRepeatEnd(const DocumentPtr& doc, std::string_view objectId, int index,
                         const RepeatEnd& end) {
  return editRepeatEnd(doc, objectId, index, [&](RepeatObject&, RepeatEnd& slot) { slot = end; });
}

DocumentPtr turnRepeatEnd(const DocumentPtr& doc, std::string_view objectId, int index,
                          double angle, double size) {
  return editRepeatEnd(doc, objectId, index, [&](RepeatObject& repeat, RepeatEnd& end) {
    if (end.bond) {
      RepeatEnd unturned = end;
      // The base angle must leave out the old turn. With the bond at angle 0, an old turn of 0.2
      // and a wanted angle of 0.5, keeping it would store 0.3 instead of 0.5.
      unturned.turn.reset();
      if (std::optional<RepeatEndPlace> base = resolveRepeatEnd(*doc, unturned))
        end.turn = wrapEndAngle(angle - base->angle);
    }
    end.angle = wrapEndAngle(angle);
    // The size belongs to the object, so turning one end resizes both ticks.
    repeat.size = size;
  });
}

std::optional<RepeatCount> parseRepeatCount(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string trimmed = base::trimJs(*text);
  if (trimmed.empty()) return std::nullopt;
  // The limit of six digits keeps stoi within range. "0012" gives 12, while "1234567", "-3" and
  // "2.5" become symbols.
  bool digits = trimmed.size() <= 6 && std::all_of(trimmed.begin(), trimmed.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return RepeatCount{RepeatCountKind::Symbol, 0, trimmed};
  int value = std::stoi(trimmed);
  if (value < 1) return std::nullopt;
  return RepeatCount{RepeatCountKind::Number, value, {}};
}

std::optional<IdSet> repeatUnitAtoms(const Document& doc, const RepeatObject& repeat) {
  struct Cut {
    std::string bond;
    std::string inner;
    std::string outer;
  };
  std::array<Cut, 2> cuts;
  for (std::size_t i = 0; i < 2; ++i) {
    const RepeatEnd& end = repeat.ends[i];
    if (!end.bond) return std::nullopt;
    std::optional<BondAtoms> bond = bondWithAtoms(doc, *end.bond);
    if (!bond) return std::nullopt;
    // The inner atom is the one the tick faces, the outer the one behind it.
    bool towardB = dot(repeatEndDirection(end), subPoints(bond->b, bond->a)) >= 0;
    cuts[i] = towardB ? Cut{bond->bond->id, bond->bond->b, bond->bond->a}
                      : Cut{bond->bond->id, bond->bond->a, bond->bond->b};
  }
  if (cuts[0].bond == cuts[1].bond) return std::nullopt;

  IdSet reached;
  reached.insert(cuts[0].inner);
  // The set grows while it is walked, so this goes by index and reads the size anew each time; an
  // atom already in it is not added again, which ends the walk on rings.
  for (std::size_t i = 0; i < reached.size(); ++i)
    for (const Neighbor& n : neighborsOf(doc, reached.ids()[i]))
      if (n.bond != cuts[0].bond && n.bond != cuts[1].bond) reached.insert(n.atom);
  // In a chain A-B-C-D with ticks on A-B facing B and on C-D facing C, the flood gives B and C.
  // Reaching an outer atom means another path leads round a tick, and missing the second inner
  // atom means the ticks do not enclose one connected piece.
  if (!reached.contains(cuts[1].inner) || reached.contains(cuts[0].outer) ||
      reached.contains(cuts[1].outer))
    return std::nullopt;
  return reached;
}

IdSet atomsInRect(const Document& doc, Rect rect) {
  IdSet out;
  for (const auto& atom : doc.atoms)
    if (rectContains(rect, {atom->x, atom->y})) out.insert(atom->id);
  return out;
}

const std::vector<RepeatUnit>& repeatUnits(const Document& doc) {
  // The result refers to the value held by the document's caches, so keep the document alive while
  // using it.
  return *doc.caches().get<std::vector<RepeatUnit>>([&] {
    auto units = std::make_shared<std::vector<RepeatUnit>>();
    for (const auto& object : doc.objects) {
      std::optional<IdSet> atoms;
      std::optional<RepeatCount> count;
      if (const auto* repeat = object->as<RepeatObject>()) {
        count = parseRepeatCount(repeat->sub);
        // Atoms are sought only once the count is valid, which spares uncounted objects the flood.
        if (count) atoms = repeatUnitAtoms(doc, *repeat);
      } else if (const auto* bracket = object->as<BracketObject>()) {
        count = parseRepeatCount(bracket->sub);
        if (count) atoms = atomsInRect(doc, {bracket->x, bracket->y, bracket->w, bracket->h});
      }
      if (count && atoms && !atoms->empty())
        units->push_back({object->id, std::move(*atoms), std::move(*count)});
    }
    return std::shared_ptr<const std::vector<RepeatUnit>>(std::move(units));
  });
}

}  // namespace quorix::model
