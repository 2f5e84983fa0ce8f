/*
 * Lets the pointer draw and reshape arrows, brackets, repeat units, orbitals and text boxes. Free
 * functions work out attachments, snapped directions, repeat ends and orbital shapes, and the
 * controller methods turn their results into documents for the store. A drag keeps the document
 * from its press as a base; moves and the release rebuild the edit from that base, so previews
 * replace one another instead of piling up. Repeat units are placed by two clicks instead, with
 * the first end kept in the controller between them.
 */
#include "editor/annotation_tools.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "editor/controller.h"
#include "editor/hit_test.h"
#include "editor/overloaded.h"
#include "editor/tools.h"
#include "model/geometry.h"
#include "model/repeat.h"
#include "scene/annotations.h"

namespace quorix::editor {

using detail::Overloaded;
using model::Document;
using model::RepeatEnd;

namespace {

SelectionPtr objectSelection(const std::string& id) {
  return std::make_shared<const Selection>(Selection{{}, {}, {id}});
}

// A free point gives nothing, so passing the result to setHover also clears the highlight once the
// pointer leaves atoms and bonds.
std::optional<HitResult> hitOf(const model::AttachPoint& point) {
  switch (point.kind) {
    case model::AttachPointKind::Atom:
      return HitResult{HitKind::Atom, point.id};
    case model::AttachPointKind::Bond:
      return HitResult{HitKind::Bond, point.id};
    default:
      return std::nullopt;
  }
}

std::optional<std::string> bondUnder(const Document& doc, const scene::Scene& scene, Point p,
                                     double zoom) {
  std::optional<HitResult> hit = hitTest(doc, scene, p, zoom, HitOptions::bondsOnly());
  if (!hit) return std::nullopt;
  return hit->id;
}

double wholeDegrees(double radians) {
  return base::roundHalfUp(radians / model::kRadiansPerDegree);
}

}  // namespace

// --- Pure rules ----------------------------------------------------------------------

model::AttachPoint attachTarget(const Document& doc, const scene::Scene& scene, Point p,
                                double zoom, std::string_view exclude) {
  HitOptions options = HitOptions::noObjects();
  options.exclude = std::string(exclude);
  std::optional<HitResult> hit = hitTest(doc, scene, p, zoom, options);
  model::AttachPoint out;
  // Set before the hit is examined, so a miss returns the pointer's own position with no id.
  out.at = p;
  if (!hit) return out;
  out.id = hit->id;
  if (hit->kind == HitKind::Atom) {
    // The lookups here and in the bond branch are used unchecked, which relies on `doc` and
    // `scene` describing the same drawing.
    const model::Atom* atom = doc.atoms.find(hit->id);
    out.kind = model::AttachPointKind::Atom;
    out.at = {atom->x, atom->y};
    if (const auto* boxes = scene.labelBoxes.find(hit->id)) out.boxes = *boxes;
  } else {
    const model::Bond* bond = doc.bonds.find(hit->id);
    const model::Atom* a = doc.atoms.find(bond->a);
    const model::Atom* b = doc.atoms.find(bond->b);
    out.kind = model::AttachPointKind::Bond;
    out.at = model::midpoint({a->x, a->y}, {b->x, b->y});
  }
  return out;
}

Point snapDirection(Point origin, Point p, bool free) {
  Point v = model::subPoints(p, origin);
  double length = model::vectorLength(v);
  // A vector this short has no usable direction. Otherwise the length is kept and the angle alone
  // is rounded: from (0, 0), the point (10, 1) lies at about 5.7 degrees and 10.05 away, so it
  // becomes (10.05, 0).
  if (free || length < 1e-6) return p;
  return model::addPoints(origin, model::fromAngle(model::snapAngle(model::angleOf(v)), length));
}

RepeatEnd repeatEndAtPointer(const Document& doc, Point p, const std::optional<std::string>& bond,
                             const RepeatEnd* other) {
  if (bond) {
    Point toward = other ? Point{other->x, other->y} : p;
    // When no end can be made on the bond, control falls through to the free end below.
    if (std::optional<RepeatEnd> end = model::repeatEndOnBond(doc, *bond, toward)) return *end;
  }
  double angle = 0;
  if (other) {
    Point v = model::subPoints({other->x, other->y}, p);
    // The angle runs from the pointer to the other end: with the pointer at (10, 0) and the other
    // end at (0, 0) it is half a turn. Coinciding points keep 0.
    if (model::vectorLength(v) > 1e-6) angle = model::angleOf(v);
  }
  return model::freeRepeatEnd(p, angle);
}

model::DocumentPtr repeatPreviewDocument(const model::DocumentPtr& doc, Point p,
                                         const std::optional<std::string>& bond,
                                         const std::optional<RepeatEnd>& pending,
                                         model::BracketStyle style) {
  // This compares two optionals, so blank space also differs from a pending end that sits on a
  // bond, and the whole unit is shown with a free second end. Pointing at the pending end's own
  // bond falls through to the lone tick.
  if (pending && bond != pending->bond)
    return model::addRepeat(doc, *pending, repeatEndAtPointer(*doc, p, bond, &*pending), style).doc;
  std::optional<RepeatEnd> alone = pending;
  if (!alone && bond) alone = repeatEndAtPointer(*doc, p, bond, nullptr);
  if (!alone) return nullptr;
  double size = model::kRepeatSizeFactor * doc->style.bondLength;
  return model::editDocument(doc, [&](model::DocumentDraft& d) {
    // The same end is passed twice, so both ticks of the preview lie on top of each other and look
    // like one.
    d.putObject(model::makeRepeat(std::string(kRepeatPreviewId), *alone, *alone, style, size));
  });
}

OrbitalShape orbitalFromDrag(const Document& doc, model::OrbitalKind kind, Point centre,
                             Point pointer, bool free) {
  Point v = model::subPoints(pointer, centre);
  double d = model::vectorLength(v);
  OrbitalShape out;
  if (d < 1e-6)
    out.angle = -90 * model::kRadiansPerDegree;
  else
    out.angle = free ? model::angleOf(v) : model::snapAngle(model::angleOf(v));
  // An s orbital's edge lies at its size times kSOrbitalRadius from the centre. Dividing the drag
  // length by that factor brings the edge under the pointer.
  double size = kind == model::OrbitalKind::S ? d / scene::kSOrbitalRadius : d;
  // The floor keeps a tiny drag visible: with a bond length of 30, a drag of 5 for a kind other
  // than S gives size 9.
  out.size = std::max(size, 0.3 * doc.style.bondLength);
  return out;
}

model::OrbitalSpec orbitalPlacement(const Document& doc, const ToolOptions& options, Point centre,
                                    const std::optional<std::string>& atom,
                                    std::optional<Point> pointer, bool free) {
  model::OrbitalSpec spec;
  spec.kind = options.orbitalKind;
  spec.fill = options.orbitalFill;
  spec.at = centre;
  spec.atom = atom;
  // A drag passes a pointer; a plain click and the hover preview pass none, and then `free` has no
  // effect.
  if (pointer) {
    OrbitalShape shape = orbitalFromDrag(doc, spec.kind, centre, *pointer, free);
    spec.angle = shape.angle;
    spec.size = shape.size;
  } else {
    double L = doc.style.bondLength;
    spec.angle = model::orbitalDefaultAngle(doc, spec.kind, atom);
    spec.size = spec.kind == model::OrbitalKind::S ? 0.8 * L : 0.9 * L;
  }
  return spec;
}

std::string tickAngleBadge(double radians) {
  // A tick looks the same after half a turn, so directions 180 degrees apart share one reading:
  // 120 becomes -60, and -90 becomes 90.
  double degrees = wholeDegrees(model::wrapAngle(radians));
  while (degrees <= -90) degrees += 180;
  while (degrees > 90) degrees -= 180;
  return base::numberToText(degrees) + "\u00B0";
}

std::string orbitalAngleBadge(double radians) {
  // The sign is flipped because angles grow clockwise on screen while the badge counts
  // counter-clockwise. An angle of 45 degrees gives -45 here and reads 315 in the end.
  double degrees = wholeDegrees(-radians);
  degrees = std::fmod(degrees, 360);
  // fmod keeps the sign of its first argument, so a negative remainder still has to be moved up by
  // one turn.
  if (degrees < 0) degrees += 360;
  return base::numberToText(degrees) + "\u00B0";
}

// --- The controller's annotation tools ------------------------------------------------

void Controller::updateAnnotations(const DocumentPtr& base, const DocumentPtr& doc) {
  // Annotation edits change no atom or bond: a large drawing keeps its atom
  // graph through every move instead of building it again.
  shareAtomGraph(base, doc);
  // `doc` must differ from `base` in objects alone, or the shared atom graph would not match its
  // atoms and bonds.
  store_.updateGesture(doc);
  // Shared again with the document the state now holds, so this works whether or not the store
  // kept the very pointer it was given.
  shareAtomGraph(base, state().doc);
}

void Controller::setHover(const std::optional<HitResult>& hover) {
  // The comparison spares a state update for pointer moves that stay over the same target.
  if (state().hover != hover) store_.setState([&](AppState& n) { n.hover = hover; });
}

// A successful arrow grab stops the evaluation, so one press cannot open two gestures.
bool Controller::grabAnnotationHandle(const PointerInput& input) {
  return grabArrowHandle(input) || grabShapeHandle(input);
}

void Controller::pressAnnotationTool(const PointerInput& input) {
  switch (state().tool) {
    case Tool::Arrow:
      pressArrow(input);
      break;
    case Tool::Bracket:
      pressBracket(input);
      break;
    case Tool::Orbital:
      pressOrbital(input);
      break;
    case Tool::Text:
      pressText(input);
      break;
    default:
      break;
  }
}

void Controller::moveAnnotationGesture(Gesture& g, const PointerInput& input) {
  // The generic lambda at the end takes the gesture kinds not named here and ignores them. The
  // named ones win because overload resolution prefers an exact non-template match.
  std::visit(Overloaded{
                 [&](ArrowGesture& a) { moveGesture(a, input); },
                 [&](BracketGesture& b) { moveGesture(b, input); },
                 [&](OrbitalGesture& o) { moveGesture(o, input); },
                 [&](ArrowEndGesture& e) { moveGesture(e, input); },
                 [&](ShapeGesture& s) { moveGesture(s, input); },
                 [&](auto&) {},
             },
             g);
}

void Controller::releaseAnnotationGesture(const Gesture& g, const PointerInput& input) {
  // The generic case also serves ShapeGesture: its last move already put the result in the store,
  // so ending the gesture is enough.
  std::visit(Overloaded{
                 [&](const ArrowGesture& a) { releaseArrow(a, input); },
                 [&](const BracketGesture& b) { releaseBracket(b, input); },
                 [&](const OrbitalGesture& o) { releaseOrbital(o, input); },
                 [&](const ArrowEndGesture&) {
                   // The last move's document stands as the result. The hover has to be cleared
                   // because moving a curved arrow's end sets it.
                   store_.endGesture();
                   setHover(std::nullopt);
                 },
                 [&](const auto&) { store_.endGesture(); },
             },
             g);
}

// --- Handles of a single selected annotation ---------------------------------------------

bool Controller::grabArrowHandle(const PointerInput& input) {
  std::optional<ArrowHandles> h = arrowHandles(state());
  if (!h) return false;
  // Dividing by the zoom turns screen pixels into document units, so the grab area looks the same
  // at any scale: 9 pixels are 4.5 units at zoom 2.
  double reach = kHandleGrabPx / zoom();
  // The order decides between handles that overlap on a short arrow: the end wins over the start,
  // and the start over the bend.
  const std::pair<const std::optional<Point>*, const char*> parts[] = {
      {&h->end, "end"}, {&h->start, "start"}, {&h->bend, "bend"}};
  for (const auto& [at, part] : parts) {
    // An empty optional is a handle this arrow does not offer.
    if (!*at || model::distance(**at, input.doc) > reach) continue;
    store_.beginGesture();
    gesture_ = ArrowEndGesture{state().doc, h->id, part};
    return true;
  }
  return false;
}

bool Controller::grabShapeHandle(const PointerInput& input) {
  std::optional<ShapeHandles> h = shapeHandles(state());
  if (!h) return false;
  double reach = kHandleGrabPx / zoom();
  // As with arrows, the first handle within reach wins, so the order of the list settles overlaps.
  for (const ShapeHandle& handle : h->handles) {
    if (model::distance(handle.at, input.doc) > reach) continue;
    store_.beginGesture();
    gesture_ = ShapeGesture{state().doc, h->id, handle.part};
    return true;
  }
  return false;
}

void Controller::moveGesture(ArrowEndGesture& g, const PointerInput& input) {
  const model::DocObject* object = g.base->objects.find(g.id);
  const auto* arrow = object ? object->as<model::ArrowObject>() : nullptr;
  // Without an arrow under this id in the base there is nothing to move, and the gesture stays
  // open until release.
  if (!arrow) return;
  Point p{arrow->x1, arrow->y1}, q{arrow->x2, arrow->y2};
  if (g.part == "bend") {
    // Measured against the ends stored in the base, which this branch leaves alone.
    double bend = model::bendFromPointer(p, q, input.doc);
    updateAnnotations(g.base, model::updateObjects(g.base, {g.id}, [&](model::DocObject& o) {
                        o.as<model::ArrowObject>()->bend = bend;
                      }));
    return;
  }
  bool end = g.part == "end";
  if (!model::isCurvedArrowKind(arrow->kind)) {
    // The pivot is the end that is not being dragged, so the arrow turns and stretches around it.
    // Holding alt switches the rounding off.
    Point moved = snapDirection(end ? p : q, input.doc, input.alt);
    updateAnnotations(g.base, model::updateObjects(g.base, {g.id}, [&](model::DocObject& o) {
                        auto* a = o.as<model::ArrowObject>();
                        (end ? a->x2 : a->x1) = moved.x;
                        (end ? a->y2 : a->y1) = moved.y;
                      }));
    return;
  }
  // The other end's atom or bond does not count: the two ends stay apart.
  std::string exclude;
  // The attachment is resolved against the base first; if that fails, nothing is excluded.
  if (const auto& other = end ? arrow->from : arrow->to)
    if (auto resolved = model::resolveAttachment(*g.base, *other)) exclude = resolved->id;
  ScenePtr scene = scenes_.sceneFor(g.base, state().theme == Theme::Dark);
  model::AttachPoint t = attachTarget(*g.base, *scene, input.doc, zoom(), exclude);
  // The optional is assigned even when it is empty, so an end dragged off its atom or bond loses
  // the old attachment. The coordinates are written along with it to keep both in step.
  std::optional<model::AttachTarget> target = model::toAttachTarget(t);
  updateAnnotations(g.base, model::updateObjects(g.base, {g.id}, [&](model::DocObject& o) {
                      auto* a = o.as<model::ArrowObject>();
                      (end ? a->to : a->from) = target;
                      (end ? a->x2 : a->x1) = t.at.x;
                      (end ? a->y2 : a->y1) = t.at.y;
                    }));
  setHover(hitOf(t));
}

void Controller::moveGesture(ShapeGesture& g, const PointerInput& input) {
  const model::DocObject* object = g.base->objects.find(g.id);
  if (!object) return;
  Point pointer = input.doc;
  double L = g.base->style.bondLength;

  if (const auto* b = object->as<model::BracketObject>()) {
    bool west = g.part == "nw" || g.part == "sw";
    bool north = g.part == "nw" || g.part == "ne";
    // The corner opposite the grabbed one stays put. For a bracket at x 10, y 20 with width 40 and
    // height 30, dragging "nw" fixes (50, 50).
    Point fixed{west ? b->x + b->w : b->x, north ? b->y + b->h : b->y};
    Rect r = model::rectFromCorners(fixed, pointer);
    updateAnnotations(g.base, model::updateObjects(g.base, {g.id}, [&](model::DocObject& o) {
                        auto* bracket = o.as<model::BracketObject>();
                        bracket->x = r.x;
                        bracket->y = r.y;
                        // Both sides stop at 8 document units, so dragging a handle onto the
                        // opposite corner cannot collapse the bracket.
                        bracket->w = std::max(8.0, r.w);
                        bracket->h = std::max(8.0, r.h);
                      }));
    return;
  }

  if (const auto* repeat = object->as<model::RepeatObject>()) {
    // The part name picks the end: the three names listed mean end 1, the rest end 0. Below, `s`
    // is the end being edited and `o` the one that stays.
    int i = g.part == "mid1" || g.part == "tip1a" || g.part == "tip1b" ? 1 : 0;
    const RepeatEnd& s = repeat->ends[static_cast<std::size_t>(i)];
    const RepeatEnd& o = repeat->ends[static_cast<std::size_t>(1 - i)];
    if (g.part == "mid0" || g.part == "mid1") {
      ScenePtr scene = scenes_.sceneFor(g.base, state().theme == Theme::Dark);
      std::optional<std::string> bond = bondUnder(*g.base, *scene, pointer, zoom());
      std::optional<RepeatEnd> moved;
      // On its own bond the end slides. The copy keeps the other settings of `s`, such as its
      // turn, while position and angle are worked out anew for the new fraction.
      if (bond && bond == s.bond) {
        RepeatEnd slid = s;
        slid.t = model::bondFraction(*g.base, *bond, pointer);
        if (auto place = model::resolveRepeatEnd(*g.base, slid)) {
          slid.x = place->x;
          slid.y = place->y;
          slid.angle = place->angle;
        }
        moved = slid;
      } else if (bond && bond != o.bond) {
        // A different bond gets a fresh end facing `o`, placed at the pointer's fraction instead
        // of the middle. The bond holding `o` is ruled out above, so a drag cannot put both ends
        // on one bond.
        moved = model::repeatEndOnBond(*g.base, *bond, Point{o.x, o.y},
                                       model::bondFraction(*g.base, *bond, pointer));
      }
      // Reached over blank space, over the bond of the other end, or when no end could be made on
      // the new bond. The old angle is kept so that the tick does not jump round as it comes
      // loose.
      if (!moved) moved = model::freeRepeatEnd(pointer, s.angle);
      updateAnnotations(g.base, model::setRepeatEnd(g.base, g.id, i, *moved));
      std::optional<HitResult> on;
      if (moved->bond) on = HitResult{HitKind::Bond, *moved->bond};
      setHover(on);
      return;
    }
    // A tip: the tick turns to run through the pointer and takes its length.
    Point sp{s.x, s.y};
    double d = model::distance(sp, pointer);
    // With the pointer on the tick's centre there is no direction to follow and the division below
    // would blow up, so the previous update stays.
    if (d < 1e-6) return;
    Point u = model::scalePoint(model::subPoints(pointer, sp), 1 / d);
    // The two tips point in opposite directions. Reversing one of them makes both handles give the
    // same angle for the same tick.
    if (g.part.back() == 'a') u = model::scalePoint(u, -1);
    // The stored angle is perpendicular to the tick: a tick running along (0, 1) has angle 0, and
    // one along (1, 0) has -90 degrees.
    double angle = std::atan2(-u.x, u.y);
    // The angle the tick would have on its bond with no turn at all; a free end measures from 0.
    double natural = 0;
    if (s.bond) {
      RepeatEnd straight = s;
      straight.turn = 0;
      if (auto place = model::resolveRepeatEnd(*g.base, straight)) natural = place->angle;
    }
    // Rounding applies to the turn away from the natural angle, not to the absolute direction, so
    // a tick can always return to being straight on a slanted bond. With a natural angle of 20
    // degrees, a pointer angle of 52 is a turn of 32, which rounds to 30 and gives 50.
    if (!input.alt) angle = natural + model::snapAngle(model::wrapAngle(angle - natural));
    // The pointer marks one tip, half a tick from the centre, hence the doubling. The result is
    // held between the minimum size and 8 bond lengths.
    double size = std::min(8 * L, std::max(model::kRepeatMinSizeFactor * L, 2 * d));
    // Small changes are dropped so that turning a tick does not also resize it: at size 20 the
    // limit is 1.6, so 21.5 stays 20 while 22 is taken. Shift locks the size entirely.
    if (input.shift || std::fabs(size - repeat->size) < kTickResizeFraction * repeat->size)
      size = repeat->size;
    updateAnnotations(g.base, model::turnRepeatEnd(g.base, g.id, i, angle, size));
    // The badge shows the turn relative to the natural angle, so a tick straight on its bond reads
    // 0.
    Badge badge{tickAngleBadge(angle - natural), input.screen};
    store_.setState([&](AppState& n) { n.badge = badge; });
    return;
  }

  if (const auto* orbital = object->as<model::OrbitalObject>()) {
    // The centre comes from the stored orbital and is left unchanged; the drag alters angle and
    // size alone.
    OrbitalShape shape =
        orbitalFromDrag(*g.base, orbital->kind, {orbital->x, orbital->y}, pointer, input.alt);
    updateAnnotations(g.base, model::updateObjects(g.base, {g.id}, [&](model::DocObject& o) {
                        auto* orb = o.as<model::OrbitalObject>();
                        orb->angle = shape.angle;
                        orb->size = shape.size;
                      }));
    Badge badge{orbitalAngleBadge(shape.angle), input.screen};
    store_.setState([&](AppState& n) { n.badge = badge; });
  }
}

// --- Arrow tool ---------------------------------------------------------------------------

void Controller::pressArrow(const PointerInput& input) {
  // Handles come first, so that a press on the selected arrow's end reshapes it instead of
  // starting another arrow on top.
  if (grabArrowHandle(input)) return;
  const DocumentPtr doc = state().doc;
  model::AttachPoint from;
  from.at = input.doc;
  // Straight kinds keep the raw press point, since they do not attach to atoms or bonds.
  if (model::isCurvedArrowKind(state().options.arrowKind))
    from = attachTarget(*doc, *currentScene(), input.doc, zoom());
  store_.beginGesture();
  gesture_ = ArrowGesture{doc, input.doc, from, input.screen, false};
}

void Controller::moveGesture(ArrowGesture& g, const PointerInput& input) {
  // Until the press counts as a drag no preview is added, and the release then treats it as a
  // click.
  if (!becameDrag(g.dragged, input.screen, g.startScreen)) return;
  model::ArrowKind kind = state().options.arrowKind;
  if (!model::isCurvedArrowKind(kind)) {
    updateAnnotations(
        g.base,
        model::addArrow(g.base, g.start, snapDirection(g.start, input.doc, input.alt), kind).doc);
    return;
  }
  ScenePtr scene = scenes_.sceneFor(g.base, state().theme == Theme::Dark);
  // The start's atom or bond is excluded, so the arrow cannot end on the thing it starts from.
  model::AttachPoint t = attachTarget(*g.base, *scene, input.doc, zoom(), g.from.id);
  // When no curve fits between the two points the store keeps the previous preview, but the hover
  // below still follows the pointer.
  if (auto a = model::curvedArrowBetween(*g.base, g.from, t, input.shift))
    updateAnnotations(g.base,
                      model::addArrow(g.base, a->from, a->to, kind, a->bend,
                                      {model::toAttachTarget(g.from), model::toAttachTarget(t)})
                          .doc);
  setHover(hitOf(t));
}

void Controller::releaseArrow(const ArrowGesture& g, const PointerInput& input) {
  // Done before the branches, so the early returns that cancel the gesture leave no highlight
  // behind either.
  setHover(std::nullopt);
  model::ArrowKind kind = state().options.arrowKind;
  double L = g.base->style.bondLength;
  model::ObjectAdded added;
  if (model::isCurvedArrowKind(kind)) {
    model::AttachPoint t;
    if (g.dragged) {
      ScenePtr scene = scenes_.sceneFor(g.base, state().theme == Theme::Dark);
      t = attachTarget(*g.base, *scene, input.doc, zoom(), g.from.id);
    } else {
      // A click has no second point, so one is made up to the right of the start, which is the
      // atom's centre or the bond's midpoint if the press hit one. At bond length 30 that is 45
      // units.
      t.at = model::addPoints(g.from.at, {kClickCurvedArrowReach * L, 0});
    }
    auto s = model::curvedArrowBetween(*g.base, g.from, t, input.shift);
    // The length test uses the routed ends, not the pointer positions, and applies to drags alone.
    // At zoom 2 the limit is 2.5 document units.
    if (!s || (g.dragged && model::distance(s->from, s->to) < kMinCurvedArrowPx / zoom())) {
      store_.cancelGesture();
      return;
    }
    added = model::addArrow(g.base, s->from, s->to, kind, s->bend,
                            {model::toAttachTarget(g.from), model::toAttachTarget(t)});
  } else {
    Point end = g.dragged ? snapDirection(g.start, input.doc, input.alt)
                          : model::addPoints(g.start, {kClickArrowLength * L, 0});
    // A drag brought back to its start ends here, and cancelling also discards the previews from
    // earlier moves.
    if (g.dragged && model::distance(g.start, end) < kMinArrowDragPx / zoom()) {
      store_.cancelGesture();
      return;
    }
    added = model::addArrow(g.base, g.start, end, kind);
  }
  // The final document must be in the store before the gesture closes, because the selection
  // passed next names the object it adds.
  updateAnnotations(g.base, added.doc);
  store_.endGesture(objectSelection(added.id));
}

// --- Bracket tool and repeat units ----------------------------------------------------------

bool Controller::hasPendingRepeat() const {
  // A pending end counts only while the tool is Bracket and neither revision has moved since the
  // click. A document edit in between could have removed its bond, so comparing revisions avoids
  // having to track each kind of change.
  return pendingRepeat_ && state().tool == Tool::Bracket &&
         store_.revision(Field::Doc) == pendingRepeat_->docRevision &&
         store_.revision(Field::ToolField) == pendingRepeat_->toolRevision;
}

void Controller::forgetPendingRepeat() {
  pendingRepeat_.reset();
}

std::optional<RepeatEnd> Controller::pendingRepeatEnd() {
  if (!hasPendingRepeat()) {
    // A stale end is dropped on being asked for, so it cannot come back later.
    pendingRepeat_.reset();
    return std::nullopt;
  }
  return pendingRepeat_->end;
}

DocumentPtr Controller::repeatPreview(Point p, const std::optional<std::string>& bond) {
  return repeatPreviewDocument(state().doc, p, bond, pendingRepeatEnd(),
                               state().options.bracketStyle);
}

bool Controller::showPendingRepeatAlone() {
  std::optional<RepeatEnd> pending = pendingRepeatEnd();
  if (!pending) return false;
  // Passing the end's own bond makes repeatPreviewDocument take its single-tick branch, whatever
  // lies under the pointer.
  DocumentPtr ghost = repeatPreview(lastPointer_.doc, pending->bond);
  store_.setState([&](AppState& n) {
    n.ghost = ghost;
    n.hover.reset();
  });
  return true;
}

void Controller::pressBracket(const PointerInput& input) {
  if (grabShapeHandle(input)) return;
  const DocumentPtr doc = state().doc;
  std::optional<std::string> bond = bondUnder(*doc, *currentScene(), input.doc, zoom());
  model::BracketStyle style = state().options.bracketStyle;
  if (std::optional<RepeatEnd> pending = pendingRepeatEnd()) {
    if (bond == pending->bond) {
      // The same bond twice: the first end stays, and so does its preview.
      hoverPreview(input);
      return;
    }
    // A click on another bond or on blank space completes the unit; the second end faces the
    // pending one.
    model::AddedRepeat added = model::addRepeat(
        doc, *pending, repeatEndAtPointer(*doc, input.doc, bond, &*pending), style);
    pendingRepeat_.reset();
    ghostKey_.clear();
    // Committed directly: no gesture is left open between the two clicks, so there is none to end
    // here.
    store_.commit(added.doc, objectSelection(added.id));
    clearHoverAndGhost();
    return;
  }
  if (bond) {
    // The revisions are recorded with the end, and hasPendingRepeat compares them later.
    pendingRepeat_ = PendingRepeat{repeatEndAtPointer(*doc, input.doc, bond, nullptr),
                                   store_.revision(Field::Doc), store_.revision(Field::ToolField)};
    hoverPreview(input);
    return;
  }
  // Reached with no handle, no pending end and no bond under the press, so a dragged rectangle
  // cannot interfere with placing a repeat unit.
  store_.beginGesture();
  gesture_ = BracketGesture{doc, input.doc, input.screen, false};
}

void Controller::moveGesture(BracketGesture& g, const PointerInput& input) {
  if (!becameDrag(g.dragged, input.screen, g.startScreen)) return;
  Rect r = model::rectFromCorners(g.start, input.doc);
  updateAnnotations(g.base, model::addBracket(g.base, r, state().options.bracketStyle).doc);
}

void Controller::releaseBracket(const BracketGesture& g, const PointerInput& input) {
  Rect r = model::rectFromCorners(g.start, input.doc);
  double least = kMinBracketPx / zoom();
  // Either side being too small is enough to cancel, so a long flat drag adds nothing. At zoom 0.5
  // the 10 pixels are 20 document units.
  if (!g.dragged || r.w < least || r.h < least) {
    store_.cancelGesture();
    return;
  }
  model::ObjectAdded added = model::addBracket(g.base, r, state().options.bracketStyle);
  updateAnnotations(g.base, added.doc);
  store_.endGesture(objectSelection(added.id));
}

// --- Orbital tool ------------------------------------------------------------------------------

void Controller::pressOrbital(const PointerInput& input) {
  if (grabShapeHandle(input)) return;
  const DocumentPtr doc = state().doc;
  std::optional<HitResult> hit =
      hitTest(*doc, *currentScene(), input.doc, zoom(), HitOptions::atomsOnly());
  Point at = input.doc;
  std::optional<std::string> atom;
  if (hit) {
    const model::Atom* a = doc->atoms.find(hit->id);
    // The orbital is centred on the atom itself, not on the spot that was pressed, and drags are
    // measured from there.
    at = {a->x, a->y};
    atom = hit->id;
  }
  store_.beginGesture();
  gesture_ = OrbitalGesture{doc, at, atom, input.screen, false};
}

void Controller::moveGesture(OrbitalGesture& g, const PointerInput& input) {
  if (!becameDrag(g.dragged, input.screen, g.startScreen)) return;
  model::OrbitalSpec spec =
      orbitalPlacement(*g.base, state().options, g.at, g.atom, input.doc, input.alt);
  updateAnnotations(g.base, model::addOrbital(g.base, spec).doc);
}

void Controller::releaseOrbital(const OrbitalGesture& g, const PointerInput& input) {
  std::optional<Point> pointer;
  // Left empty for a click, which makes orbitalPlacement use its default angle and size. A click
  // therefore adds an orbital too, with no minimum drag.
  if (g.dragged) pointer = input.doc;
  model::OrbitalSpec spec =
      orbitalPlacement(*g.base, state().options, g.at, g.atom, pointer, input.alt);
  model::ObjectAdded added = model::addOrbital(g.base, spec);
  updateAnnotations(g.base, added.doc);
  store_.endGesture(objectSelection(added.id));
  ghostKey_.clear();
  clearHoverAndGhost();
}

// --- Text tool -------------------------------------------------------------------------------

void Controller::pressText(const PointerInput& input) {
  const DocumentPtr doc = state().doc;
  HitOptions options{true, false, true, {}, nullptr};
  std::optional<HitResult> hit = hitTest(*doc, *currentScene(), input.doc, zoom(), options);
  if (hit && hit->kind == HitKind::Atom) {
    editAtomLabel(hit->id);
    return;
  }
  // Other objects fall through, so a new text box can be started on top of an arrow or a bracket.
  if (hit && hit->kind == HitKind::Object) {
    const model::DocObject* object = doc->objects.find(hit->id);
    if (object && object->type() == model::ObjectType::Text) {
      editTextObject(hit->id);
      return;
    }
  }
  // A new text box lives inside the open store gesture until its editor
  // commits: typing it and creating it are one undo entry, and a blank box
  // goes without a trace.
  double size = base::roundHalfUp(doc->style.fontSize);
  store_.beginGesture();
  // With a text size of 10 the box starts 6.2 units above the press.
  model::ObjectAdded added =
      model::addText(doc, {input.doc.x, input.doc.y - kNewTextRise * size}, "", size);
  store_.updateGesture(added.doc, model::emptySelection());
  editBuffer.clear();
  EditingState editing{EditingState::Kind::Text, added.id, "", true};
  // Editing starts after the store holds the new box, since the editing state refers to it by id.
  store_.setState([&](AppState& n) { n.editing = editing; });
}

// --- Previews ------------------------------------------------------------------------------------

DocumentPtr Controller::annotationGhost(const PointerInput& input,
                                        const std::optional<HitResult>& hover) {
  const DocumentPtr doc = state().doc;
  DocumentPtr ghost;
  if (state().tool == Tool::Bracket) {
    std::optional<std::string> bond;
    // The kind of the hover is not checked: the id is taken as a bond here and as an atom in the
    // orbital branch, so callers must pass a hover that suits the tool.
    if (hover) bond = hover->id;
    ghost = repeatPreview(input.doc, bond);
  } else if (state().tool == Tool::Orbital) {
    Point at = input.doc;
    std::optional<std::string> atom;
    if (hover) {
      const model::Atom* a = doc->atoms.find(hover->id);
      at = {a->x, a->y};
      atom = hover->id;
    }
    // Built without a pointer, just as a plain click is, so the preview shows what a click would
    // add.
    ghost = model::addOrbital(
                doc, orbitalPlacement(*doc, state().options, at, atom, std::nullopt, false))
                .doc;
  }
  // A preview adds an annotation alone: it draws with the drawing's atom graph.
  if (ghost) shareAtomGraph(doc, ghost);
  return ghost;
}

}  // namespace quorix::editor
