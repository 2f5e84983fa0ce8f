#pragma once

// An editor at zoom 1 with the view at the origin (screen pixels are document
// units), fed scripted pointer events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "facade/editor.h"
#include "scene/svg.h"
#include "model/fixtures.h"

namespace quorix::editor::testing {

using facade::Editor;
using facade::PointerEvent;
using model::testing::atomAt;
using model::testing::bondOf;
using model::testing::documentOf;

/// One scripted event.
struct Step {
  enum Kind { Down, Move, Up, Cancel, Leave, Escape };
  Kind kind = Move;
  double x = 0;
  double y = 0;
  bool shift = false;
  bool alt = false;
  int button = 0;
  bool pan = false;
};

inline Step down(double x, double y) {
  return {Step::Down, x, y};
}
inline Step move(double x, double y) {
  return {Step::Move, x, y};
}
inline Step up(double x, double y) {
  return {Step::Up, x, y};
}
inline Step shifted(Step s) {
  s.shift = true;
  return s;
}
inline Step alted(Step s) {
  s.alt = true;
  return s;
}
inline Step escape() {
  return {Step::Escape};
}

/// A press, moves in `steps` equal parts, and a release.
inline std::vector<Step> drag(double x0, double y0, double x1, double y1, int steps = 4) {
  std::vector<Step> out{down(x0, y0)};
  for (int i = 1; i <= steps; ++i)
    out.push_back(move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps));
  out.push_back(up(x1, y1));
  return out;
}

inline std::vector<Step> click(double x, double y) {
  return {down(x, y), up(x, y)};
}

struct Harness {
  Editor editor;
  double clock = 0;

  explicit Harness(Tool tool = Tool::Bond, model::DocumentPtr doc = nullptr) {
    if (doc) editor.store().loadDocument(doc, std::nullopt, "Test");
    editor.store().setTool(tool);
    editor.store().setState([](AppState& s) { s.view = View{0, 0, 1}; });
  }

  Store& store() { return editor.store(); }
  const AppState& state() const { return editor.state(); }
  const model::Document& doc() const { return *editor.state().doc; }
  const model::Selection& selection() const { return *editor.state().selection; }

  /// Runs the steps; presses are a second apart unless `quick` (then 100 ms).
  void run(const std::vector<Step>& steps, bool quick = false) {
    for (const Step& s : steps) {
      PointerEvent e{s.x, s.y, s.button, s.shift, s.alt, s.pan, clock};
      switch (s.kind) {
        case Step::Down:
          clock += quick ? 100 : 1000;
          e.timeMs = clock;
          editor.pointerDown(e);
          break;
        case Step::Move:
          editor.pointerMove(e);
          break;
        case Step::Up:
          editor.pointerUp(e);
          break;
        case Step::Cancel:
          editor.pointerCancel(e);
          break;
        case Step::Leave:
          editor.pointerLeave();
          break;
        case Step::Escape:
          editor.cancel();
          break;
      }
    }
  }
};

inline constexpr double kDeg = model::kRadiansPerDegree;

/// The point `length` away from `from` at `degrees` (y downward).
inline Point polar(Point from, double degrees, double length) {
  return model::addPoints(from, model::fromAngle(degrees * kDeg, length));
}

/// a1 (0, 0) - a2 (40, 0), and a3 alone at (120, 0).
inline model::DocumentPtr pairAndOne() {
  return documentOf({atomAt("a1", 0, 0), atomAt("a2", 40, 0), atomAt("a3", 120, 0)},
                    {bondOf("b1", "a1", "a2")});
}

/// A text box of size 17.
inline model::DocObject textObject(std::string id, double x, double y, std::string text) {
  model::TextObject t;
  t.x = x;
  t.y = y;
  t.text = std::move(text);
  t.size = 17;
  return {std::move(id), t};
}

inline const model::Atom& atomOf(const model::Document& doc, const std::string& id) {
  const model::Atom* atom = doc.atoms.find(id);
  if (!atom) throw std::runtime_error("no atom " + id);
  return *atom;
}

}  // namespace quorix::editor::testing

// Readable failures for the records the editor tests compare.
namespace quorix::model {
inline void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
inline void PrintTo(const Selection& s, std::ostream* os) {
  auto list = [&](const char* name, const std::vector<std::string>& ids) {
    *os << name << "[";
    for (std::size_t i = 0; i < ids.size(); ++i) *os << (i ? " " : "") << ids[i];
    *os << "]";
  };
  list("atoms", s.atoms);
  list(" bonds", s.bonds);
  list(" objects", s.objects);
}
}  // namespace quorix::model

namespace quorix::editor {
inline void PrintTo(const HitResult& h, std::ostream* os) {
  *os << toText(h.kind) << " " << h.id;
}
// The scene layer's markup of a scene, written out from the primitives: three
// groups (bonds, atom labels, objects), each holding one group per run of
// `kChunkItems` items; nothing for a scene that draws nothing.
inline std::string canvasSceneMarkup(const scene::Scene& built, const model::Document& doc) {
  if (built.prims.empty()) return "";
  std::string out;
  std::size_t counts[3] = {doc.bonds.size(), doc.atoms.size(), doc.objects.size()};
  std::size_t item = 0;
  for (std::size_t n : counts) {
    out += "<g>";
    for (std::size_t from = 0; from < n; from += kChunkItems) {
      std::size_t to = std::min(n, from + kChunkItems);
      std::uint32_t start = item + from == 0 ? 0 : built.itemEnds[item + from - 1];
      out += "<g>" + scene::primsToCanvasSvg(std::vector<scene::Primitive>(
                         built.prims.begin() + start, built.prims.begin() + built.itemEnds[item + to - 1])) +
             "</g>";
    }
    out += "</g>";
    item += n;
  }
  return out;
}

}  // namespace quorix::editor
