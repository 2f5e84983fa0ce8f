/*
 * Turns pointer presses, moves and releases into document edits, selection changes and previews. A
 * press is dispatched by tool and either commits at once or leaves an open gesture holding what
 * later moves need; moves then replace the live document through the store, and the release ends
 * or cancels the store's gesture. The document epoch and tool noted at the press are compared
 * before later events touch the gesture, so one overtaken by an outside change is dropped instead
 * of applied to a stale base. With no gesture open, moves feed the hover preview, whose ghost is a
 * whole document with the would-be edit applied.
 */
#include "editor/controller.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "base/number_text.h"
#include "editor/hit_test.h"
#include "editor/overloaded.h"
#include "editor/still_atoms.h"
#include "editor/tools.h"
#include "model/atom_edits.h"
#include "model/atom_graph.h"
#include "model/fragments.h"
#include "model/geometry.h"

namespace quorix::editor {

using detail::Overloaded;
using model::Document;
using model::EndRef;

namespace {

SelectionPtr share(Selection selection) {
  return std::make_shared<const Selection>(std::move(selection));
}

model::BondKind bondKind(const ToolOptions& options) {
  return {options.bond.order, options.bond.stereo};
}

// The badge of a rotation: degrees to one decimal, within (-180, 180].
std::string rotationBadge(double radians) {
  // Rounding comes before wrapping, so -179.96 becomes -180.0 and then 180; wrapped first, it
  // would be shown as -180. A turn of 190 degrees is shown as -170.
  double degrees = base::roundHalfUp(radians / model::kRadiansPerDegree * 10) / 10;
  while (degrees <= -180) degrees += 360;
  while (degrees > 180) degrees -= 360;
  return base::numberToText(degrees) + "\u00B0";
}

// A new bond drawn by a click on empty canvas: one bond length, rising to the right.
Point clickBondEnd(Point r, double bondLength) {
  // The angle is negative because y grows downwards: with a bond length of 40 the end lies about
  // 34.6 to the right and 20 higher.
  return model::addPoints(r, model::fromAngle(-30 * model::kRadiansPerDegree, bondLength));
}

}  // namespace

std::string_view gestureKind(const Gesture& gesture) {
  // Indexed by the variant's position, so the order must follow the alternatives of Gesture. Too
  // many names fail to compile, but a missing one would quietly leave an empty name at the end.
  static constexpr std::array<std::string_view, std::variant_size_v<Gesture>> kNames{
      "pan",  "marquee", "lasso", "move",  "rotate",  "arrowEnd", "shape",
      "bond", "chain",   "erase", "arrow", "bracket", "orbital"};
  return kNames[gesture.index()];
}

Controller::Controller(Store& store, const SceneCache& scenes) : store_(store), scenes_(scenes) {}

ScenePtr Controller::currentScene() const {
  return scenes_.sceneFor(state().doc, state().theme == Theme::Dark);
}

bool Controller::pastThreshold(Point screen, Point startScreen) const {
  // Measured in screen pixels, so the hand travels the same distance at every zoom; exactly 4
  // pixels already counts.
  return model::distance(screen, startScreen) >= kDragThresholdPx;
}

bool Controller::becameDrag(bool& dragged, Point screen, Point startScreen) const {
  // The flag latches: a drag that returns to its starting point stays a drag and is not released
  // as a click.
  if (!dragged && pastThreshold(screen, startScreen)) dragged = true;
  return dragged;
}

void Controller::remember() {
  // For tool presses this runs after the handler, so whatever the handler did to the store is
  // already part of the epoch noted here.
  epoch_ = store_.documentEpoch();
  gestureTool_ = state().tool;
}

bool Controller::dropIfOvertaken() {
  // Panning touches only the view, so a document or tool change does not invalidate it.
  if (!gesture_ || std::holds_alternative<PanGesture>(*gesture_)) return false;
  if (store_.documentEpoch() == epoch_ && state().tool == gestureTool_) return false;
  dropGesture();
  return true;
}

// Unlike abortGesture, this does not call cancelGesture: the document stays as the overtaking
// change left it, and only the gesture's overlays are cleared.
void Controller::dropGesture() {
  gesture_.reset();
  const AppState& s = state();
  if (s.marquee || s.lasso || s.badge || !s.mergeHints.empty())
    store_.setState([](AppState& n) {
      n.marquee.reset();
      n.lasso.reset();
      n.badge.reset();
      n.mergeHints.clear();
    });
}

void Controller::clearHoverAndGhost() {
  if (state().hover || state().ghost)
    store_.setState([](AppState& n) {
      n.hover.reset();
      n.ghost = nullptr;
    });
}

// --- Press -----------------------------------------------------------------------

void Controller::pointerDown(const PointerInput& input) {
  // An empty key makes the next hoverPreview over an atom build its ghost anew, since the ghost is
  // removed below.
  ghostKey_.clear();
  // A second press can arrive before the first is released. An overtaken gesture is just dropped;
  // one still valid is aborted, which puts the document back.
  if (gesture_ && !dropIfOvertaken()) abortGesture();
  if (state().ghost || state().badge)
    store_.setState([](AppState& n) {
      n.ghost = nullptr;
      n.badge.reset();
    });
  // Tested before the button and placing checks, so the middle button or the pan key pans under
  // every tool, even while a fragment is being placed.
  if (input.pan || input.button == 1 || state().tool == Tool::Hand) {
    gesture_ = PanGesture{input.screen, state().view};
    remember();
    return;
  }
  if (input.button != 0) return;
  if (state().placing) {
    // Alt keeps placing active, so further copies can be dropped with further clicks.
    placeFragment(input.doc, input.alt);
    return;
  }
  switch (state().tool) {
    case Tool::Select:
      pressSelect(input);
      break;
    case Tool::Bond:
    case Tool::Atom:
      pressBond(input);
      break;
    case Tool::Chain:
      pressChain(input);
      break;
    case Tool::Ring:
      pressRing(input);
      break;
    case Tool::Charge:
      pressCharge(input);
      break;
    case Tool::Eraser:
      pressEraser(input);
      break;
    case Tool::Arrow:
    case Tool::Bracket:
    case Tool::Orbital:
    case Tool::Text:
      pressAnnotationTool(input);
      break;
    case Tool::Hand:
      break;
  }
  // Presses that commit at once, or that open an editor, leave no gesture and so nothing to
  // remember.
  if (gesture_) remember();
}

// Targets are tried in a fixed order: rotate handle, annotation handles, then drawn items, and
// last the empty canvas. A handle lying over an atom therefore wins the press.
void Controller::pressSelect(const PointerInput& input) {
  // Copies of the shared pointers, so both snapshots stay alive and unchanged when the store's
  // state is replaced further down.
  const DocumentPtr doc = state().doc;
  const SelectionPtr selection = state().selection;
  ScenePtr scene = currentScene();
  double z = zoom();
  Point p = input.doc;

  bool dark = state().theme == Theme::Dark;
  // Handed over as a callable, so the bounds are worked out only when asked for.
  auto bounds = [&] { return scenes_.selectionBounds(doc, selection, dark); };
  if (auto frame = selectionFrame(state(), bounds);
      frame && model::distance(input.screen, frame->handle) <= kRotateHandleRadiusPx) {
    std::optional<Rect> b = bounds();
    Point c{b->x + b->w / 2, b->y + b->h / 2};
    store_.beginGesture();
    // The angle at which the handle was grabbed is the zero of the turn; without it the selection
    // would jump on the first move.
    gesture_ = RotateGesture{doc, c, model::angleOf(model::subPoints(p, c)),
                             model::selectionAtoms(*doc, *selection).ids(), selection->objects};
    return;
  }

  if (grabAnnotationHandle(input)) return;

  std::optional<HitResult> hit = hitTest(*doc, *scene, p, z);
  if (!hit) {
    // Under Shift the earlier selection is kept and merged with whatever the area catches;
    // otherwise null means the area alone decides.
    SelectionPtr keep = input.shift ? selection : nullptr;
    if (!input.shift && !model::isSelectionEmpty(*selection))
      store_.setSelection(model::emptySelection());
    bool lassoMode = state().options.selectMode == SelectMode::Lasso;
    // Alt swaps the two modes: marquee mode without Alt and lasso mode with Alt both give a
    // marquee, the other two cases a lasso.
    if (lassoMode == input.alt)
      gesture_ = MarqueeGesture{p, keep};
    else
      gesture_ = LassoGesture{{p}, keep};
    return;
  }

  // Returning from this block without a gesture keeps the second press of a double click from
  // starting a move.
  if (input.clicks >= 2) {
    if (hit->kind == HitKind::Atom) {
      editAtomLabel(hit->id);
    } else if (hit->kind == HitKind::Bond) {
      const model::Bond* bond = doc->bonds.find(hit->id);
      // One end is enough to start from, as both atoms of a bond belong to the same connected
      // structure.
      store_.setSelection(share(selectionFromAtoms(*doc, model::connectedAtoms(*doc, bond->a))));
    } else if (const model::DocObject* object = doc->objects.find(hit->id);
               object && object->type() == model::ObjectType::Text) {
      editTextObject(hit->id);
    }
    return;
  }

  // A plain press on a selected item leaves the selection alone so that the whole group can be
  // dragged; releaseMove narrows it if no drag follows. Shift on a selected item removes it and
  // starts no drag, while Shift on an unselected one adds it and may drag the enlarged selection.
  bool wasSelected = selectionHas(*selection, *hit);
  SelectionPtr next = selection;
  if (input.shift) {
    next = share(toggleInSelection(*selection, *hit));
    store_.setSelection(next);
    if (wasSelected) return;
  } else if (!wasSelected) {
    next = share(selectionOfHit(*hit));
    store_.setSelection(next);
  }
  store_.beginGesture();
  // Filled by position, so the values must follow the field order of MoveGesture. The carrier and
  // the grid of still atoms start null and are built on the first real move, which spares a plain
  // click their cost.
  gesture_ = MoveGesture{p,
                         input.screen,
                         doc,
                         std::make_shared<const model::IdSet>(model::selectionAtoms(*doc, *next)),
                         next->objects,
                         false,
                         *hit,
                         wasSelected,
                         input.shift,
                         {},
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr};
}

// Serves both the bond and the element tool. Objects are ignored, and a bond under the press is
// kept in downHit for the release, though the start is then still the free point.
void Controller::pressBond(const PointerInput& input) {
  const DocumentPtr doc = state().doc;
  ScenePtr scene = currentScene();
  std::optional<HitResult> hit = hitTest(*doc, *scene, input.doc, zoom(), HitOptions::noObjects());
  EndRef from = EndRef::ofPoint(input.doc);
  Point fromPos = input.doc;
  if (hit && hit->kind == HitKind::Atom) {
    const model::Atom* atom = doc->atoms.find(hit->id);
    from = EndRef::ofAtom(hit->id);
    // The bond starts from the atom's own position and not from the pointer, which may be slightly
    // off it.
    fromPos = {atom->x, atom->y};
  }
  store_.beginGesture();
  gesture_ = BondGesture{doc, from, fromPos, input.screen, false, hit};
}

void Controller::pressChain(const PointerInput& input) {
  const DocumentPtr doc = state().doc;
  ScenePtr scene = currentScene();
  std::optional<HitResult> hit = hitTest(*doc, *scene, input.doc, zoom(), HitOptions::atomsOnly());
  EndRef from = EndRef::ofPoint(input.doc);
  Point fromPos = input.doc;
  // Only atoms were asked for, so the kind of the hit needs no check.
  if (hit) {
    const model::Atom* atom = doc->atoms.find(hit->id);
    from = EndRef::ofAtom(hit->id);
    fromPos = {atom->x, atom->y};
  }
  store_.beginGesture();
  gesture_ = ChainGesture{doc, from, fromPos, input.screen, false};
}

void Controller::pressRing(const PointerInput& input) {
  const DocumentPtr doc = state().doc;
  ScenePtr scene = currentScene();
  const ToolOptions& o = state().options;
  model::RingTarget target = ringToolTarget(*doc, *scene, input.doc, zoom());
  // Rings are committed on the press; there is no gesture, and moving or releasing afterwards
  // changes nothing more.
  store_.commit(model::addRing(doc, target, o.ringSize, o.ringAromatic).doc);
}

void Controller::pressCharge(const PointerInput& input) {
  const DocumentPtr doc = state().doc;
  ScenePtr scene = currentScene();
  std::optional<HitResult> hit = hitTest(*doc, *scene, input.doc, zoom(), HitOptions::atomsOnly());
  if (!hit) return;
  int delta = state().options.chargeDelta;
  // Alt reverses the tool's sign: with a delta of +1 it takes one charge away. A press that misses
  // every atom has returned above without a commit.
  store_.commit(model::shiftCharge(doc, {hit->id}, input.alt ? -delta : delta));
}

void Controller::pressEraser(const PointerInput& input) {
  // Opened before the first deletion, so that the press and the whole sweep after it belong to one
  // store gesture.
  store_.beginGesture();
  gesture_ = EraseGesture{};
  eraseAt(input.doc);
}

// Works on the current document and not on one kept from the press, so deletions add up along the
// sweep. The selection is emptied with each hit because it could still name the deleted item.
void Controller::eraseAt(Point p) {
  const DocumentPtr doc = state().doc;
  ScenePtr scene = currentScene();
  std::optional<HitResult> hit = hitTest(*doc, *scene, p, zoom());
  if (!hit) return;
  store_.updateGesture(model::deleteSelection(doc, selectionOfHit(*hit)), model::emptySelection());
}

// --- Move ----------------------------------------------------------------------------

void Controller::pointerMove(const PointerInput& input) {
  if (!gesture_ || dropIfOvertaken()) {
    hoverPreview(input);
    return;
  }
  // The generic handler at the end takes every alternative without a handler of its own, so a new
  // gesture type added to the variant would go to the annotation code without a compile error.
  std::visit(Overloaded{
                 [&](PanGesture& g) {
                   // The pointer's whole travel is added to the view at the press: with view.x
                   // 100, a press at 40 and the pointer now at 55, x becomes 115.
                   View view{g.view.x + (input.screen.x - g.start.x),
                             g.view.y + (input.screen.y - g.start.y), g.view.zoom};
                   store_.setState([&](AppState& n) { n.view = view; });
                 },
                 [&](MarqueeGesture& g) {
                   Rect r = model::rectFromCorners(g.start, input.doc);
                   // Selected afresh on every move, so items drop out again when the rectangle
                   // shrinks away from them.
                   Selection sel = selectInRect(*state().doc, *currentScene(), r);
                   if (g.keep) sel = mergeSelections(*g.keep, sel);
                   SelectionPtr next = share(std::move(sel));
                   store_.setState([&](AppState& n) {
                     n.marquee = r;
                     n.selection = next;
                   });
                 },
                 [&](LassoGesture& g) {
                   // The pixel step is turned into document units: at zoom 2 a new point needs
                   // 1.25 units. The list is not empty here, as the press put its own point in.
                   if (model::distance(input.doc, g.points.back()) < kLassoStepPx / zoom()) return;
                   g.points.push_back(input.doc);
                   Selection sel = selectInLasso(*state().doc, *currentScene(), g.points);
                   if (g.keep) sel = mergeSelections(*g.keep, sel);
                   SelectionPtr next = share(std::move(sel));
                   store_.setState([&](AppState& n) {
                     n.lasso = g.points;
                     n.selection = next;
                   });
                 },
                 [&](MoveGesture& g) { moveGesture(g, input); },
                 [&](RotateGesture& g) { moveGesture(g, input); },
                 [&](BondGesture& g) { moveGesture(g, input); },
                 [&](ChainGesture& g) { moveGesture(g, input); },
                 [&](EraseGesture&) { eraseAt(input.doc); },
                 [&](auto&) { moveAnnotationGesture(*gesture_, input); },
             },
             *gesture_);
}

void Controller::shareAtomGraph(const DocumentPtr& from, const DocumentPtr& to) {
  if (to == from) return;
  // Takes the graph from the source's cache, building it there if needed, then seeds the target's
  // cache with a factory returning the same pointer. This holds only while both documents have the
  // same atoms and bonds.
  std::shared_ptr<const model::AtomGraph> graph = from->caches().get<model::AtomGraph>(
      [&] { return std::make_shared<const model::AtomGraph>(*from); });
  to->caches().get<model::AtomGraph>([&] { return graph; });
}

DocumentPtr Controller::carry(MoveGesture& g, double dx, double dy) {
  // Built once per gesture from the base; later moves only vary the offset. mergesNear reads the
  // carrier, so carry must have run first.
  if (!g.carrier) g.carrier = std::make_shared<const model::SelectionCarrier>(g.base, g.atoms, g.objects);
  DocumentPtr d = g.carrier->carry(dx, dy);
  // Moving atoms joins and parts nothing: the carried document has the atom
  // graph of the document at the press (neighbours and valence, no
  // positions), which a large drawing would otherwise build again on every
  // move, to route the attachments round a few labels.
  shareAtomGraph(g.base, d);
  return d;
}

model::MergeMap Controller::mergesNear(MoveGesture& g, const DocumentPtr& d, double dx, double dy,
                                       double radius) {
  // The grid holds atoms that stay put, so it serves every offset and is rebuilt only when a
  // larger radius is needed, as after zooming out.
  if (!g.still || !g.still->covers(radius))
    g.still = std::make_shared<const detail::StillAtoms>(g.base, *g.carrier->moved(), radius);
  std::optional<detail::StillAtoms::Near> near = g.still->near({dx, dy}, radius);
  // Coordinates the grid cannot hold: the whole drawing is searched.
  if (!near) return model::findMerges(*d, g.atoms->ids(), radius);
  if (near->moved.empty()) return {};
  // The merges of a document holding only the moved atoms that have a still
  // atom within reach, and those still atoms in their order, are the merges
  // of the whole drawing: no other atom can be near enough to count.
  DocumentPtr part = model::editDocument(model::newDocument(), [&](model::DocumentDraft& draft) {
    for (const model::Atom* atom : near->still) draft.putAtom(*atom);
    // Moved atoms are taken from the carried document, so they have the offset applied; the still
    // ones have the same position in both.
    for (const std::string& id : near->moved) draft.putAtom(*d->atoms.find(id));
  });
  return model::findMerges(*part, near->moved, radius);
}

void Controller::moveGesture(MoveGesture& g, const PointerInput& input) {
  if (!g.moved) {
    // Below the threshold nothing is stored, and releaseMove treats the press as a click.
    if (!pastThreshold(input.screen, g.startScreen)) return;
    g.moved = true;
  }
  double dx = input.doc.x - g.start.x;
  double dy = input.doc.y - g.start.y;
  // Shift locks the move to its larger axis: (12, -5) becomes (12, 0). Equal distances go
  // vertical. This reads the key as it is now, not as it was at the press.
  if (input.shift) {
    if (std::fabs(dx) > std::fabs(dy))
      dy = 0;
    else
      dx = 0;
  }
  DocumentPtr d = carry(g, dx, dy);
  double radius = model::mergeRadius(*d);
  // The first search is wide and only finds something to snap to: the merge radius or 9 pixels,
  // whichever is larger, so at zoom 3 the pixel part is 3 units.
  model::MergeMap merges = mergesNear(g, d, dx, dy, std::max(radius, kMergeSnapPx / zoom()));
  std::vector<std::string> hints;
  if (!merges.empty()) {
    const model::Atom* a = d->atoms.find(merges[0].first);
    const model::Atom* b = d->atoms.find(merges[0].second);
    // The whole selection shifts until the first pair coincides: a moved atom at (103, 50) and a
    // still one at (100, 52) add (-3, +2). This comes after the Shift lock, so a snap can leave
    // the locked axis.
    dx += b->x - a->x;
    dy += b->y - a->y;
    d = carry(g, dx, dy);
    // Searched again after the snap with the tighter factor releaseMove uses, so the hints mark
    // the atoms that a release here would merge.
    merges = mergesNear(g, d, dx, dy, 0.6 * radius);
    for (const auto& pair : merges) hints.push_back(pair.second);
  }
  store_.updateGesture(d);
  g.offset = {dx, dy};
  g.carried = d;
  // Read after updateGesture, because the store may keep a different document from the one it was
  // given.
  g.shown = state().doc;
  if (hints != state().mergeHints) store_.setState([&](AppState& n) { n.mergeHints = hints; });
}

void Controller::moveGesture(RotateGesture& g, const PointerInput& input) {
  // The whole turn since the press, which is why it is applied to the base below; applied to the
  // live document, the turns of successive moves would add up.
  double t = model::angleOf(model::subPoints(input.doc, g.center)) - g.startAngle;
  // Steps of 15 degrees, or 45 with Shift; Alt turns freely.
  if (!input.alt) t = model::snapAngle(t, (input.shift ? 45 : 15) * model::kRadiansPerDegree);
  Point c = g.center;
  model::PointMap turn = [c, t](const Point& p) { return model::rotateAround(p, c, t); };
  store_.updateGesture(model::transformSelection(g.base, g.atoms, g.objects, turn));
  Badge badge{rotationBadge(t), input.screen};
  store_.setState([&](AppState& n) { n.badge = badge; });
}

void Controller::moveGesture(BondGesture& g, const PointerInput& input) {
  if (!becameDrag(g.dragged, input.screen, g.startScreen)) return;
  // A bond cannot be dragged from: the press stays a press on that bond.
  if (g.downHit && g.downHit->kind == HitKind::Bond) return;
  // Hits are tested against the document at the press. In the live one, the provisional end atom
  // under the pointer would be found as its own target.
  ScenePtr baseScene = scenes_.sceneFor(g.base, state().theme == Theme::Dark);
  HitOptions options = HitOptions::atomsOnly();
  // Keeps the bond from ending on the atom it starts from; over that atom the end is treated as a
  // free point.
  if (g.from.atom) options.exclude = *g.from.atom;
  std::optional<HitResult> target = hitTest(*g.base, *baseScene, input.doc, zoom(), options);
  EndRef end = target ? EndRef::ofAtom(target->id)
                      : EndRef::ofPoint(model::snapBondEnd(g.fromPos, input.doc,
                                                           g.base->style.bondLength, input.alt));
  const ToolOptions& o = state().options;
  // The element tool gives new ends its element; the bond tool uses carbon.
  std::string el = state().tool == Tool::Atom ? o.element : std::string("C");
  store_.updateGesture(model::addBond(g.base, g.from, end, bondKind(o), el).doc);
  if (state().hover != target) store_.setState([&](AppState& n) { n.hover = target; });
}

void Controller::moveGesture(ChainGesture& g, const PointerInput& input) {
  if (!becameDrag(g.dragged, input.screen, g.startScreen)) return;
  model::ChainAdded chain = model::addChain(g.base, g.from, input.doc);
  store_.updateGesture(chain.doc);
  // A chain started on empty canvas also creates its first carbon: a count of 5 reads "6 C" there,
  // but "5 C" when it starts from an existing atom.
  int carbons = chain.count + (g.from.atom ? 0 : 1);
  Badge badge{base::numberToText(carbons) + " C", input.screen};
  store_.setState([&](AppState& n) { n.badge = badge; });
}

// --- Release -----------------------------------------------------------------------

void Controller::pointerUp(const PointerInput& input) {
  if (!gesture_ || dropIfOvertaken()) return;
  // Moved out and cleared before the handlers run, so anything their store calls set off finds no
  // gesture open.
  Gesture g = std::move(*gesture_);
  gesture_.reset();
  std::visit(Overloaded{
                 [&](PanGesture&) {},
                 [&](MarqueeGesture&) { store_.setState([](AppState& n) { n.marquee.reset(); }); },
                 [&](LassoGesture&) { store_.setState([](AppState& n) { n.lasso.reset(); }); },
                 [&](MoveGesture& m) { releaseMove(m); },
                 [&](RotateGesture&) { store_.endGesture(); },
                 [&](BondGesture& b) { releaseBond(b, input); },
                 [&](ChainGesture& c) { releaseChain(c); },
                 [&](EraseGesture&) {
                   // The items under the sweep are gone, so neither the selection nor the hover
                   // may go on naming them.
                   store_.endGesture(model::emptySelection());
                   if (state().hover) store_.setState([](AppState& n) { n.hover.reset(); });
                 },
                 [&](auto&) { releaseAnnotationGesture(g, input); },
             },
             g);
}

void Controller::releaseMove(const MoveGesture& g) {
  if (!g.moved) {
    // Nothing was moved, so the store's gesture is cancelled instead of ended.
    store_.cancelGesture();
    // A click on one item of a multiple selection narrows it to that item.
    if (!g.shift && g.wasSelected && model::selectionSize(*state().selection) > 1)
      store_.setSelection(share(selectionOfHit(g.hit)));
    return;
  }
  const DocumentPtr doc = state().doc;
  // Searches the document as last shown, over all atoms and with the tight factor; the wide
  // snapping reach plays no part here.
  model::MergeMap merges = model::findMerges(*doc, g.atoms->ids(), 0.6 * model::mergeRadius(*doc));
  if (merges.empty()) {
    store_.endGesture();
    return;
  }
  store_.updateGesture(model::mergeAtoms(doc, merges));
  std::unordered_map<std::string, std::string> into(merges.begin(), merges.end());
  Selection sel = *state().selection;
  std::vector<std::string> atoms;
  std::unordered_set<std::string> seen;
  // Merged atoms are replaced in the selection by the atoms that absorbed them, each listed once:
  // if two moved atoms went into the same one, it appears a single time, at the first one's place.
  for (const std::string& id : sel.atoms) {
    auto it = into.find(id);
    const std::string& kept = it == into.end() ? id : it->second;
    if (seen.insert(kept).second) atoms.push_back(kept);
  }
  sel.atoms = std::move(atoms);
  store_.endGesture(share(std::move(sel)));
}

void Controller::releaseBond(const BondGesture& g, const PointerInput& input) {
  if (g.dragged) {
    // The last move already stored the result. A drag that began on a bond stored nothing, so the
    // document is unchanged.
    store_.endGesture();
    if (state().hover) store_.setState([](AppState& n) { n.hover.reset(); });
    return;
  }
  const ToolOptions& o = state().options;
  model::BondKind kind = bondKind(o);
  Point r = input.doc;
  // Remains the base where no case below applies, as when the element tool clicks a bond.
  DocumentPtr result = g.base;
  const std::optional<HitResult>& hit = g.downHit;
  if (state().tool == Tool::Atom) {
    if (!hit)
      result = model::addAtom(g.base, r, o.element).doc;
    else if (hit->kind == HitKind::Atom)
      result = model::setElement(g.base, {hit->id}, o.element);
  } else if (!hit) {
    result = model::addBond(g.base, EndRef::ofPoint(r),
                            EndRef::ofPoint(clickBondEnd(r, g.base->style.bondLength)), kind)
                 .doc;
  } else if (hit->kind == HitKind::Bond) {
    result = model::clickBond(g.base, hit->id, kind, r);
  } else {
    // Only an atom can be left here, since the press ignored objects and bonds were handled above.
    result = model::growBond(g.base, hit->id, kind).doc;
  }
  store_.updateGesture(result);
  store_.endGesture();
  ghostKey_.clear();
}

void Controller::releaseChain(const ChainGesture& g) {
  if (g.dragged) {
    store_.endGesture();
  } else if (g.from.atom) {
    // A click on an atom grows a single step from it; a click on empty canvas has no start to grow
    // from and is cancelled below.
    store_.updateGesture(model::growBond(g.base, *g.from.atom).doc);
    store_.endGesture();
  } else {
    store_.cancelGesture();
  }
}

void Controller::pointerCancel() {
  if (!gesture_ || dropIfOvertaken()) return;
  abortGesture();
  clearHoverAndGhost();
}

void Controller::pointerLeave() {
  // A drag may run outside the canvas, so leaving it neither ends the gesture nor clears its
  // display.
  if (gesture_) return;
  ghostKey_.clear();
  // A pending repeat end sets its own preview, which the clearing below would wipe out.
  if (showPendingRepeatAlone()) return;
  clearHoverAndGhost();
}

// --- Previews ---------------------------------------------------------------------------

void Controller::hoverPreview(const PointerInput& input) {
  const AppState& s = state();
  if (s.editing) return;
  const DocumentPtr doc = s.doc;
  Point p = input.doc;
  double L = doc->style.bondLength;
  if (s.placing) {
    // The fragment is scaled to this document's bond length, just as placeFragment does, so the
    // ghost matches what a click inserts.
    model::FragmentPtr fragment = model::normalizeFragment(s.placing->fragment, L);
    DocumentPtr ghost = model::insertFragment(doc, *fragment, p).doc;
    ghostKey_.clear();
    store_.setState([&](AppState& n) {
      n.ghost = ghost;
      n.hover.reset();
    });
    return;
  }
  if (input.pan || s.tool == Tool::Hand) {
    clearHoverAndGhost();
    return;
  }

  ScenePtr scene = currentScene();
  double z = zoom();
  const ToolOptions& o = s.options;
  std::optional<HitResult> hover;
  DocumentPtr ghost;
  std::string key;
  // Reads the key at the time of the call, so the key must be set first. An empty key would match
  // an empty ghostKey_, hence the separate emptiness checks at the uses.
  auto cached = [&] { return key == ghostKey_ && ghostDoc_ == doc && s.ghost; };
  switch (s.tool) {
    case Tool::Select:
    case Tool::Eraser:
      hover = hitTest(*doc, *scene, p, z);
      break;
    case Tool::Bond:
      hover = hitTest(*doc, *scene, p, z, HitOptions::noObjects());
      if (hover && hover->kind == HitKind::Atom) {
        // Everything the ghost depends on besides the document goes into the key, so changing bond
        // order or stereo over the same atom rebuilds it.
        key = "bond|" + hover->id + "|" + std::to_string(o.bond.order) + "|" +
              std::string(model::toText(o.bond.stereo));
        if (!cached()) ghost = model::growBond(doc, hover->id, bondKind(o)).doc;
      } else if (!hover) {
        // This ghost follows the pointer, so it has no key and is built on every move. Over a bond
        // there is only a hover.
        ghost = model::addBond(doc, EndRef::ofPoint(p), EndRef::ofPoint(clickBondEnd(p, L)),
                               bondKind(o))
                    .doc;
      }
      break;
    case Tool::Atom:
      hover = hitTest(*doc, *scene, p, z, HitOptions::atomsOnly());
      if (!hover) ghost = model::addAtom(doc, p, o.element).doc;
      break;
    case Tool::Chain:
    case Tool::Charge:
      hover = hitTest(*doc, *scene, p, z, HitOptions::atomsOnly());
      break;
    case Tool::Ring:
      hover = hitTest(*doc, *scene, p, z, HitOptions::noObjects());
      if (hover && hover->kind == HitKind::Atom)
        key = "ring|" + hover->id + "|" + std::to_string(o.ringSize) + "|" +
              (o.ringAromatic ? "1" : "0");
      if (key.empty() || !cached())
        ghost =
            model::addRing(doc, ringToolTarget(*doc, *scene, p, z), o.ringSize, o.ringAromatic).doc;
      break;
    case Tool::Text: {
      HitOptions options{true, false, true, {}, nullptr};
      hover = hitTest(*doc, *scene, p, z, options);
      if (hover && hover->kind == HitKind::Object) {
        const model::DocObject* object = doc->objects.find(hover->id);
        // The text tool can reopen only text, so other objects are not highlighted.
        if (!object || object->type() != model::ObjectType::Text) hover.reset();
      }
      break;
    }
    case Tool::Arrow:
      if (model::isCurvedArrowKind(o.arrowKind))
        hover = hitTest(*doc, *scene, p, z, HitOptions::noObjects());
      break;
    case Tool::Orbital:
      hover = hitTest(*doc, *scene, p, z, HitOptions::atomsOnly());
      ghost = annotationGhost(input, hover);
      break;
    case Tool::Bracket:
      hover = hitTest(*doc, *scene, p, z, HitOptions::bondsOnly());
      ghost = annotationGhost(input, hover);
      break;
    case Tool::Hand:
      break;
  }

  // A preview over an atom is built once per atom, options and document.
  if (!key.empty() && cached()) {
    // The local ghost is null because it was not rebuilt. Returning here keeps the one in the
    // state; going on would erase it.
    if (s.hover != hover) store_.setState([&](AppState& n) { n.hover = hover; });
    return;
  }
  // Stored even when empty, so leaving an atom forgets its key and coming back builds the ghost
  // again.
  ghostKey_ = key;
  ghostDoc_ = doc;
  if (s.hover == hover && s.ghost == ghost) return;
  store_.setState([&](AppState& n) {
    n.hover = hover;
    n.ghost = ghost;
  });
}

// --- Keyboard-driven actions -------------------------------------------------------------

void Controller::abortGesture() {
  if (dropIfOvertaken()) return;
  // Cleared before the store puts the document back, so code reacting to that change sees no open
  // gesture.
  gesture_.reset();
  store_.cancelGesture();
}

bool Controller::cancelInteraction() {
  ghostKey_.clear();
  // One call undoes one thing: an open gesture first, and a pending repeat end only when there is
  // none. False tells the caller that nothing was cancelled.
  if (gesture_) {
    abortGesture();
    return true;
  }
  if (hasPendingRepeat()) {
    forgetPendingRepeat();
    clearHoverAndGhost();
    return true;
  }
  return false;
}

void Controller::clearGhost() {
  ghostKey_.clear();
  if (state().ghost) store_.setState([](AppState& n) { n.ghost = nullptr; });
}

void Controller::placeFragment(Point p, bool keep) {
  if (!state().placing) return;
  const DocumentPtr doc = state().doc;
  model::FragmentPtr fragment =
      model::normalizeFragment(state().placing->fragment, doc->style.bondLength);
  model::FragmentInsertion inserted = model::insertFragment(doc, *fragment, p);
  // The inserted items become the selection, ready to be moved with the select tool set below.
  store_.commit(inserted.doc, share(std::move(inserted.added)));
  if (keep) return;
  store_.setState([](AppState& n) {
    n.placing.reset();
    n.tool = Tool::Select;
    n.ghost = nullptr;
  });
}

void Controller::nudgeSelection(double dx, double dy) {
  const DocumentPtr doc = state().doc;
  const SelectionPtr selection = state().selection;
  // Returning early keeps an empty selection from committing a step that changes nothing.
  if (model::isSelectionEmpty(*selection)) return;
  store_.commit(model::moveSelection(doc, model::selectionAtoms(*doc, *selection).ids(),
                                     selection->objects, dx, dy));
}

void Controller::deleteSelectionOrHover() {
  const DocumentPtr doc = state().doc;
  const SelectionPtr selection = state().selection;
  if (model::isSelectionEmpty(*selection)) {
    if (!state().hover) return;
    // Copied, because the commit changes the state this value is read from.
    HitResult hover = *state().hover;
    store_.commit(model::deleteSelection(doc, selectionOfHit(hover)), model::emptySelection());
    ghostKey_.clear();
  } else {
    store_.commit(model::deleteSelection(doc, *selection), model::emptySelection());
  }
  clearHoverAndGhost();
}

// The inline editors live in inline_editing.cpp, the arrow, bracket, orbital
// and text tools with the annotation handles in annotation_tools.cpp.

}  // namespace quorix::editor
