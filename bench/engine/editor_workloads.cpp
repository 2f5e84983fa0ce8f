// Workloads of the editor as the canvas drives it: one pointer move while a
// selection (or the whole drawing) is dragged, the first move of such a drag,
// one hover move of the bond tool, a click that draws a bond, one move of an
// attached curved arrow's end, and loading a large drawing up to its first
// markup. Every run also fetches the canvas layers
// whose revision moved, as the page does before it paints.
//
// The drawing is the model workloads' chain of 1,000 ring units (10,000
// atoms, with repeat units, brackets, curved arrows and orbitals attached to
// atoms and bonds, so that every stored edit has attachments to synchronise),
// or its first 100 units.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "documents/document_file.h"
#include "editor_driving.h"
#include "facade/editor.h"
#include "model/document.h"
#include "ring_chain.h"
#include "workload.h"

namespace quorix::bench {
namespace {

using namespace quorix::model;
using facade::Editor;
using facade::PointerEvent;

const Built& small() {
  static const Built drawing = buildChain(100);
  return drawing;
}

// --- Dragging a 1,000-atom selection ----------------------------------------------

struct DragState {
  std::unique_ptr<Editor> editor;
  Fetcher fetcher;
  int step = 0;
  Point grip;
};

void startDrag(DragState& s, const Built& drawing) {
  s = DragState{};
  s.editor = std::make_unique<Editor>();
  Editor& e = *s.editor;
  e.store().loadDocument(std::make_shared<const Document>(*drawing.doc), std::nullopt, "bench");
  identityView(e);
  e.setTool("select");
  // The first 1,000 atoms (100 units) and the bonds among them.
  std::vector<std::string> atoms(drawing.atoms.begin(), drawing.atoms.begin() + 1000);
  Selection sel;
  sel.atoms = atoms;
  std::unordered_set<std::string> set(atoms.begin(), atoms.end());
  for (const auto& b : e.state().doc->bonds)
    if (set.count(b->a) && set.count(b->b)) sel.bonds.push_back(b->id);
  e.store().setSelection(std::make_shared<const Selection>(std::move(sel)));
  const Atom* first = e.state().doc->atoms.find(atoms[0]);
  s.grip = {first->x, first->y};
  s.fetcher.fetch(e);
  e.pointerDown(at(s.grip.x, s.grip.y));
  e.pointerMove(at(s.grip.x + 10, s.grip.y + 3));
  s.fetcher.fetch(e);
}

void dragStep(DragState& s) {
  ++s.step;
  // Back and forth across 60 pixels, never onto another atom's merge radius.
  double dx = 10 + (s.step % 30) * 2;
  s.editor->pointerMove(at(s.grip.x + dx, s.grip.y + 3 + (s.step % 7)));
  s.fetcher.fetch(*s.editor);
}

DragState dragInLarge;
const Register dragLarge{{"editor.dragMove.1kOf10k",
                          "one pointer move dragging 1,000 selected atoms of a 10,000-atom "
                          "drawing, with the layers the page fetches",
                          [] { startDrag(dragInLarge, chain()); }, [] { dragStep(dragInLarge); }}};

DragState dragAll;
const Register dragSmall{{"editor.dragMove.1kOf1k",
                          "one pointer move dragging a whole 1,000-atom drawing, with the layers",
                          [] { startDrag(dragAll, small()); }, [] { dragStep(dragAll); }}};

// --- Dragging the whole of a 10,000-atom drawing ------------------------------------------

// Everything selected (atoms, bonds and annotations): nothing stays put, so
// no part of the drawing changes its look and no merge can happen.
void startDragAll(DragState& s) {
  s = DragState{};
  s.editor = std::make_unique<Editor>();
  Editor& e = *s.editor;
  e.store().loadDocument(std::make_shared<const Document>(*chain().doc), std::nullopt, "bench");
  identityView(e);
  e.setTool("select");
  e.runCommand("edit.selectAll");
  const Atom* first = e.state().doc->atoms.find(chain().atoms[0]);
  s.grip = {first->x, first->y};
  s.fetcher.fetch(e);
}

DragState dragEverything;
const Register dragWhole{{"editor.dragMove.all10k",
                          "one pointer move dragging the whole of a 10,000-atom drawing (every "
                          "atom and annotation selected), with the layers",
                          [] {
                            startDragAll(dragEverything);
                            Editor& e = *dragEverything.editor;
                            e.pointerDown(at(dragEverything.grip.x, dragEverything.grip.y));
                            e.pointerMove(at(dragEverything.grip.x + 10, dragEverything.grip.y + 3));
                            dragEverything.fetcher.fetch(e);
                          },
                          [] { dragStep(dragEverything); }}};

// The press and the first move past the threshold, which splits the drawing;
// then Escape, which brings back the document at the press with its scene.
// Presses a second apart: each counts one (a second press on the spot within
// the multiple-click time would open the atom's label editor instead).
DragState firstMove;
const Register dragFirst{{"editor.dragFirstMove.all10k",
                          "the press and the first move of a drag of the whole of a 10,000-atom "
                          "drawing, with the layers (then cancelled)",
                          [] { startDragAll(firstMove); },
                          [] {
                            Editor& e = *firstMove.editor;
                            PointerEvent press = at(firstMove.grip.x, firstMove.grip.y);
                            press.timeMs = ++firstMove.step * 1000.0;
                            e.pointerDown(press);
                            e.pointerMove(at(firstMove.grip.x + 10, firstMove.grip.y + 3));
                            firstMove.fetcher.fetch(e);
                            e.cancel();
                            firstMove.fetcher.fetch(e);
                          }}};

// --- A click that draws a bond on a 10,000-atom drawing ----------------------------------

struct ClickState {
  std::unique_ptr<Editor> editor;
  Fetcher fetcher;
  int step = 0;
};

ClickState click;
const Register clickBond{
    {"editor.clickBond.10k",
     "a bond-tool click on an atom of a 10,000-atom drawing (a bond grows from it), the press "
     "and the release, with the layers",
     [] {
       click = ClickState{};
       click.editor = std::make_unique<Editor>();
       Editor& e = *click.editor;
       e.store().loadDocument(std::make_shared<const Document>(*chain().doc), std::nullopt,
                              "bench");
       identityView(e);
       e.setTool("bond");
       click.fetcher.fetch(e);
     },
     [] {
       ++click.step;
       Editor& e = *click.editor;
       const Atom* a = e.state().doc->atoms.find(
           chain().atoms[static_cast<std::size_t>(click.step * 7919 % 10000)]);
       e.pointerMove(at(a->x + 1, a->y + 1));
       click.fetcher.fetch(e);
       // Far apart in time: every click counts one.
       PointerEvent press = at(a->x + 1, a->y + 1);
       press.timeMs = click.step * 1000.0;
       e.pointerDown(press);
       click.fetcher.fetch(e);
       e.pointerUp(at(a->x + 1, a->y + 1));
       click.fetcher.fetch(e);
     }}};

// --- Hovering over a 10,000-atom drawing --------------------------------------------

struct HoverState {
  std::unique_ptr<Editor> editor;
  Fetcher fetcher;
  int step = 0;
};

HoverState hover;
void startHover() {
  hover = HoverState{};
  hover.editor = std::make_unique<Editor>();
  Editor& e = *hover.editor;
  e.store().loadDocument(std::make_shared<const Document>(*chain().doc), std::nullopt, "bench");
  identityView(e);
  e.setTool("bond");
  hover.fetcher.fetch(e);
}

// Over empty canvas between two rows of units, clear of the bond that joins
// one row's end to the next row's start: the preview bond is rebuilt each move.
const Register hoverEmpty{
    {"editor.hoverEmpty.10k",
     "one bond-tool hover move over empty canvas of a 10,000-atom drawing (a new preview "
     "each move), with the layers",
     [] { startHover(); },
     [] {
       ++hover.step;
       double x = 2150 + (hover.step % 20);
       double y = 1150 + (hover.step % 9);
       hover.editor->pointerMove(at(x, y));
       hover.fetcher.fetch(*hover.editor);
     }}};

// From atom to atom: each move reaches a new atom (a new preview).
const Register hoverAtoms{
    {"editor.hoverAtoms.10k",
     "one bond-tool hover move onto another atom of a 10,000-atom drawing, with the layers",
     [] { startHover(); },
     [] {
       ++hover.step;
       const Atom* a = hover.editor->state().doc->atoms.find(
           chain().atoms[static_cast<std::size_t>(hover.step * 37 % 10000)]);
       hover.editor->pointerMove(at(a->x + 1, a->y + 1));
       hover.fetcher.fetch(*hover.editor);
     }}};

// --- Dragging an attached curved arrow's end ----------------------------------------------

struct ArrowEndState {
  std::unique_ptr<Editor> editor;
  Fetcher fetcher;
  int step = 0;
  std::array<Point, 4> targets;  // two atoms, a bond's middle, empty canvas
};

ArrowEndState arrowEnd;
void startArrowEnd() {
  arrowEnd = ArrowEndState{};
  arrowEnd.editor = std::make_unique<Editor>();
  Editor& e = *arrowEnd.editor;
  e.store().loadDocument(std::make_shared<const Document>(*small().doc), std::nullopt, "bench");
  identityView(e);
  e.setTool("select");
  const DocObject* arrow = nullptr;
  for (const auto& object : e.state().doc->objects)
    if (object->as<ArrowObject>()) {
      arrow = object.get();
      break;
    }
  const ArrowObject& a = *arrow->as<ArrowObject>();
  e.store().setSelection(std::make_shared<const Selection>(Selection{{}, {}, {arrow->id}}));
  // Atoms and a bond of the unit after the arrow's own, and a spot below it.
  auto atomPoint = [&](std::size_t i) {
    const Atom* atom = e.state().doc->atoms.find(small().atoms[i]);
    return Point{atom->x, atom->y};
  };
  Point r0 = atomPoint(110), r1 = atomPoint(111);
  arrowEnd.targets = {r0, atomPoint(113), Point{(r0.x + r1.x) / 2, (r0.y + r1.y) / 2},
                      Point{r0.x, r0.y + 120}};
  arrowEnd.fetcher.fetch(e);
  e.pointerDown(at(a.x2, a.y2));
  e.pointerMove(at(a.x2 + 10, a.y2 + 10));
  arrowEnd.fetcher.fetch(e);
}

const Register arrowEndDrag{
    {"editor.arrowEndDrag.1k",
     "one pointer move dragging the attached end of a curved arrow in a 1,000-atom drawing, "
     "onto atoms, a bond and empty canvas in turn, with the layers",
     [] { startArrowEnd(); },
     [] {
       ++arrowEnd.step;
       Point p = arrowEnd.targets[static_cast<std::size_t>(arrowEnd.step % 4)];
       double wobble = arrowEnd.step % 3;
       arrowEnd.editor->pointerMove(at(p.x + wobble, p.y + wobble));
       arrowEnd.fetcher.fetch(*arrowEnd.editor);
     }}};

// --- Loading ---------------------------------------------------------------------------

std::string largeText;
const Register load{{"editor.loadToMarkup.10k",
                     "loading a 10,000-atom document value into the store, fitting the view and "
                     "building every layer",
                     [] {},
                     [] {
                       Editor e;
                       e.store().loadDocument(std::make_shared<const Document>(*chain().doc),
                                              std::nullopt, "bench");
                       e.resize(1200, 800);
                       Fetcher f;
                       f.fetch(e);
                       keep(&f);
                     }}};

const Register loadText{{"editor.openFileToMarkup.10k",
                         "reading a 10,000-atom document file, loading it, fitting and "
                         "building every layer",
                         [] { largeText = documents::serializeDocument(*chain().doc); },
                         [] {
                           Editor e;
                           e.loadDocumentText(largeText, "", "bench");
                           e.resize(1200, 800);
                           Fetcher f;
                           f.fetch(e);
                           keep(&f);
                         }}};

}  // namespace
}  // namespace quorix::bench
