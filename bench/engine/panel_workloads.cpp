// Workloads of the side panels on the page's large drawing (1,000 separate
// molecules of ten atoms: a benzene ring, a four-carbon chain and an OMe
// label; 10,000 atoms): what the inspector and the layer list ask of the
// engine after an edit or a new selection, next to what the canvas asks for
// the same event, so that each part's share can be read off.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "facade/editor.h"
#include "model/atom_edits.h"
#include "model/atom_graph.h"
#include "model/document.h"
#include "panels/inspector.h"
#include "panels/layers.h"

#include "editor_driving.h"
#include "workload.h"

namespace quorix::bench {
namespace {

using namespace quorix::model;
using facade::Editor;

// The drawing of the page benchmark (bench/shared/drawings.mjs), the same
// identifiers in the same order.
DocumentPtr moleculesDrawing(int count, int perRow) {
  return editDocument(newDocument(), [&](DocumentDraft& d) {
    int seq = 0;
    auto atom = [&](double x, double y, const char* label) {
      Atom a;
      a.id = "a" + std::to_string(++seq);
      a.x = x;
      a.y = y;
      if (label) a.label = label;
      d.putAtom(a);
      return a.id;
    };
    auto bond = [&](const std::string& a, const std::string& b, int order) {
      Bond bond;
      bond.id = "b" + std::to_string(++seq);
      bond.a = a;
      bond.b = b;
      bond.order = order;
      d.putBond(bond);
    };
    const double L = 40, h = L * 0.8660254037844386;
    for (int k = 0; k < count; ++k) {
      double ox = (k % perRow) * 260.0, oy = (k / perRow) * 160.0;
      std::array<std::string, 6> ring;
      for (int i = 0; i < 6; ++i) {
        double angle = i * 3.141592653589793 / 3;
        ring[i] = atom(ox + L * std::cos(angle), oy + L * std::sin(angle), nullptr);
      }
      for (int i = 0; i < 6; ++i) bond(ring[i], ring[(i + 1) % 6], i % 2 ? 1 : 2);
      std::string previous = ring[0];
      for (int i = 1; i <= 4; ++i) {
        std::string next =
            atom(ox + L + i * h, oy + (i % 2 ? -L / 2 : 0), i == 4 ? "OMe" : nullptr);
        bond(previous, next, 1);
        previous = next;
      }
    }
  });
}

const DocumentPtr& drawing() {
  static const DocumentPtr doc = moleculesDrawing(1000, 25);
  return doc;
}

// What the open panels fetch once the canvas has painted: the inspector's
// model, the layer count and a screenful of layer rows.
void panels(Editor& e) {
  keep(e.inspectorJson().data());
  keep(reinterpret_cast<const void*>(static_cast<std::size_t>(e.layerCount())));
  keep(e.layerRowsJson(0, 40).data());
}

// The drawing opened in a view of document units with the select tool and
// the selection, its layers fetched and the panels drawn.
void open(EditorRun& s, Selection selection = {}) {
  s = EditorRun{};
  s.editor = std::make_unique<Editor>();
  Editor& e = *s.editor;
  e.store().loadDocument(drawing(), std::nullopt, "bench");
  identityView(e);
  e.setTool("select");
  e.store().setSelection(std::make_shared<const Selection>(std::move(selection)));
  s.fetcher.fetch(e);
  panels(e);
}

// --- An element chip clicked with one atom selected ---------------------------------

EditorRun elementState;

void startElement() {
  open(elementState, Selection{{"a4"}, {}, {}});
}

std::string nextElement() {
  return ++elementState.step % 2 ? R"({"op":"element","value":"N"})"
                                 : R"({"op":"element","value":"O"})";
}

const Register elementEdit{
    {"panels.element.edit.10k", "an element chip clicked (one atom of 10,000): the edit alone",
     startElement, [] { elementState.editor->inspectorEdit(nextElement()); }}};

const Register elementGraph{{"panels.element.graph.10k",
                             "the same, then the atom graph of the new document", startElement, [] {
                               Editor& e = *elementState.editor;
                               e.inspectorEdit(nextElement());
                               keep(&atomGraph(*e.state().doc));
                             }}};

const Register elementCanvas{{"panels.element.canvas.10k",
                              "the same, then the canvas's layers (graph included)", startElement,
                              [] {
                                Editor& e = *elementState.editor;
                                e.inspectorEdit(nextElement());
                                elementState.fetcher.fetch(e);
                              }}};

const Register elementLayers{{"panels.element.layers.10k",
                              "the same, then the layer entries (graph included, no canvas)",
                              startElement, [] {
                                Editor& e = *elementState.editor;
                                e.inspectorEdit(nextElement());
                                keep(&atomGraph(*e.state().doc));
                                keep(&panels::layerEntries(*e.state().doc));
                              }}};

const Register elementAll{{"panels.element.10k",
                           "the same: the edit, the canvas's layers, then the panels", startElement,
                           [] {
                             Editor& e = *elementState.editor;
                             e.inspectorEdit(nextElement());
                             elementState.fetcher.fetch(e);
                             panels(e);
                           }}};

// --- An atom's element changed with nothing selected (the whole drawing analysed) -------

EditorRun documentState;

void startDocument() {
  open(documentState);
}

void documentEdit() {
  Editor& e = *documentState.editor;
  e.store().commit(setElement(e.state().doc, {"a4"}, ++documentState.step % 2 ? "N" : "O"));
  documentState.fetcher.fetch(e);
}

const Register documentCanvas{{"panels.document.canvas.10k",
                               "an atom's element changed, nothing selected: the canvas's "
                               "layers alone",
                               startDocument, documentEdit}};

const Register documentAll{{"panels.document.10k",
                            "the same, then the panels (the whole drawing's analysis)",
                            startDocument, [] {
                              documentEdit();
                              panels(*documentState.editor);
                            }}};

// --- A marquee selecting 1,000 atoms ---------------------------------------------------

EditorRun marqueeState;

void startMarquee() {
  open(marqueeState);
}

// The first four rows of molecules (100 molecules, 1,000 atoms), or the
// second four on every other run, so that the selection always changes.
void marquee(bool withPanels) {
  EditorRun& s = marqueeState;
  Editor& e = *s.editor;
  double top = (s.step++ % 2) * 4 * 160.0;
  e.pointerDown(at(-75, top - 75));
  s.fetcher.fetch(e);
  for (int i = 1; i <= 3; ++i) {
    e.pointerMove(at(-75 + i * (24 * 260 + 275) / 3.0, top - 75 + i * (3 * 160 + 135) / 3.0));
    s.fetcher.fetch(e);
    if (withPanels) panels(e);
  }
  e.pointerUp(at(24 * 260 + 200, top + 3 * 160 + 60));
  s.fetcher.fetch(e);
  if (withPanels) panels(e);
}

const Register marqueeCanvas{{"panels.marquee.canvas.10k",
                              "a marquee of 1,000 atoms (press, three moves, release): the "
                              "canvas's layers alone",
                              startMarquee, [] { marquee(false); }}};

const Register marqueeAll{{"panels.marquee.10k",
                           "the same, with the panels after each move and the release",
                           startMarquee, [] { marquee(true); }}};

const Register inspector1k{{"panels.inspector.1kOf10k",
                            "the inspector's model of 1,000 selected atoms (a new selection "
                            "each run)",
                            startMarquee, [] {
                              EditorRun& s = marqueeState;
                              Editor& e = *s.editor;
                              Selection sel;
                              int from = (s.step++ % 2) * 1000, i = 0;
                              for (const auto& atom : e.state().doc->atoms)
                                if (i++ >= from && sel.atoms.size() < 1000)
                                  sel.atoms.push_back(atom->id);
                              e.store().setSelection(std::make_shared<const Selection>(sel));
                              keep(e.inspectorJson().data());
                            }}};

// --- One move of a drag of those 1,000 atoms -----------------------------------------

EditorRun dragState;

void startDrag() {
  EditorRun& s = dragState;
  startMarquee();
  s = EditorRun{std::move(marqueeState.editor), marqueeState.fetcher, 0};
  Editor& e = *s.editor;
  e.pointerDown(at(-75, -75));
  e.pointerMove(at(24 * 260 + 200, 3 * 160 + 60));
  e.pointerUp(at(24 * 260 + 200, 3 * 160 + 60));
  s.fetcher.fetch(e);
  panels(e);
  // The press on the first ring's atom a1 (40, 0), and a first move.
  e.pointerDown(at(40, 0));
  e.pointerMove(at(50, 3));
  s.fetcher.fetch(e);
  panels(e);
}

void dragMove(bool withPanels) {
  EditorRun& s = dragState;
  ++s.step;
  s.editor->pointerMove(at(50 + (s.step % 30) * 2, 3 + (s.step % 7)));
  s.fetcher.fetch(*s.editor);
  if (withPanels) panels(*s.editor);
}

const Register dragCanvas{{"panels.drag.canvas.1kOf10k",
                           "one move dragging those 1,000 atoms: the canvas's layers alone",
                           startDrag, [] { dragMove(false); }}};

const Register dragAll{
    {"panels.drag.1kOf10k", "the same, then the panels", startDrag, [] { dragMove(true); }}};

}  // namespace
}  // namespace quorix::bench
