/*
 * Turns an atom into text primitives and clipping boxes, placed so that the element symbol, or the
 * anchoring text of a free label, stays centred on the atom whatever is written around it.
 * layoutAtomLabel decides whether there is anything to show, then either sets a lone mark beside a
 * hidden carbon or hands an Emitter to the free-label or element layout. Both build runs, ask
 * labelSide which way the text extends and derive an anchor x from measured widths. Emitter::emit
 * then appends to the shared LabelLayout. y grows downward, so up means a smaller y.
 */
#include "scene/labels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/number_text.h"
#include "base/text.h"
#include "chemistry/elements.h"
#include "model/atom_graph.h"
#include "model/formula.h"
#include "model/geometry.h"

namespace quorix::scene {

using model::Atom;
using model::Document;

namespace {

// Elements whose lone atom reads with its hydrogens first (H2O, HCl).
bool hydrogensFirstWhenAlone(std::string_view el) {
  return el == "O" || el == "S" || el == "Se" || el == "F" || el == "Cl" || el == "Br" ||
         el == "I";
}

std::string intText(int n) { return base::numberToText(static_cast<double>(n)); }

std::string firstChar(std::string_view text) {
  // decodeUtf8 moves pos past the first character, so the substring keeps all bytes of a
  // multi-byte one.
  std::size_t pos = 0;
  if (text.empty()) return "";
  base::decodeUtf8(text, pos);
  return std::string(text.substr(0, pos));
}

std::string lastChar(std::string_view text) {
  if (text.empty()) return "";
  // Step back over UTF-8 continuation bytes to the start of the last character.
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return std::string(text.substr(start));
}

bool anySub(const std::vector<TextRun>& runs) {
  for (const TextRun& r : runs)
    if (r.shift == RunShift::Sub) return true;
  return false;
}

// Lays out lines of one label: every line is a text primitive and a clipping box.
struct Emitter {
  LabelLayout& out;
  TextMeasure& measure;
  double fs;
  double margin;
  const std::string& color;

  void emit(std::vector<TextRun> runs, TextAnchor anchor, double x, double baseline) {
    // Width and subscript test must come before the runs are moved into the primitive.
    double w = runsWidth(runs, fs, measure);
    double left = anchor == TextAnchor::Start ? x : x - w;
    double capH = kLabelCapHeight * fs;
    // Only the primitive's own box grows for a subscript; the clipping box keeps the cap height
    // plus margin. At fs 10 the box is 7.2 high, or 9 with a subscript.
    double boxH = capH + (anySub(runs) ? 0.18 * fs : 0);
    TextPrim t;
    t.x = x;
    t.y = baseline;
    t.anchor = anchor;
    t.runs = std::move(runs);
    t.size = fs;
    t.color = color;
    t.box = Rect{left, baseline - capH, w, boxH};
    out.prims.push_back(std::move(t));
    out.boxes.push_back(Rect{left - margin, baseline - capH - margin, w + 2 * margin, capH + 2 * margin});
  }
};

void layoutFreeLabel(const Document& doc, const model::AtomGraph& graph, const Atom& atom,
                     const std::string& label, Emitter& e) {
  bool left = labelSide(doc, graph, atom, false) == LabelSide::Left;
  double fs = e.fs;
  // Puts the middle of the capitals at the atom's height: at fs 10 the baseline lies 3.6 below it.
  double baseline = atom.y + kLabelCapHeight / 2 * fs;
  auto width = [&](std::string_view text) { return e.measure.measure(text, fs, false, false); };
  auto parsed = chemistry::parseLabelFormula(label);
  // Text that does not parse as a formula stays one run in its typed order, even when it extends
  // left; only the character centred on the atom changes, from first to last.
  if (!parsed || parsed->tokens.empty()) {
    std::vector<TextRun> runs{{label, RunShift::None}};
    if (left) {
      e.emit(std::move(runs), TextAnchor::End, atom.x + width(lastChar(label)) / 2, baseline);
    } else {
      e.emit(std::move(runs), TextAnchor::Start, atom.x - width(firstChar(label)) / 2, baseline);
    }
    return;
  }
  const auto& tokens = parsed->tokens;
  std::vector<TextRun> runs;
  auto appendToken = [&](const chemistry::LabelToken& t) {
    for (TextRun& r : tokenRuns(t)) runs.push_back(std::move(r));
  };
  // Leftward labels reverse the tokens but not the runs inside one, so a count still follows its
  // own text: tokens A, B2 read B2A.
  if (left) {
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) appendToken(*it);
  } else {
    for (const auto& t : tokens) appendToken(t);
  }
  std::optional<TextRun> chargeRun;
  // Added after the tokens are ordered, so the charge ends the text on either side.
  if (parsed->charge != 0) {
    chargeRun = TextRun{model::chargeText(parsed->charge), RunShift::Sup};
    runs.push_back(*chargeRun);
  }
  const chemistry::LabelToken& anchorToken = tokens.front();
  // An element symbol is centred whole; other token text is centred by its character nearest the
  // atom's end of the label.
  std::string anchorText = chemistry::isElement(anchorToken.text)
                               ? anchorToken.text
                               : (left ? lastChar(anchorToken.text) : firstChar(anchorToken.text));
  if (left) {
    // The anchor text sits centred on the atom; its count and the charge stand
    // to its right, so the text ends that much further on.
    std::vector<TextRun> tail = tokenRuns(anchorToken);
    // tokenRuns puts the text first, so removing it leaves just the count, if one is shown. With
    // the atom at x 100, an anchor text 8 wide and a tail 5 wide, the label ends at 109 and the
    // anchor text spans 96 to 104.
    tail.erase(tail.begin());
    if (chargeRun) tail.push_back(*chargeRun);
    double t = runsWidth(tail, fs, e.measure);
    e.emit(std::move(runs), TextAnchor::End, atom.x + width(anchorText) / 2 + t, baseline);
  } else {
    e.emit(std::move(runs), TextAnchor::Start, atom.x - width(anchorText) / 2, baseline);
  }
}

void layoutElementLabel(const Document& doc, const model::AtomGraph& graph, const Atom& atom,
                        int hydrogens, const std::string& mark, Emitter& e) {
  double fs = e.fs;
  double baseline = atom.y + kLabelCapHeight / 2 * fs;
  double v = e.measure.measure(atom.el, fs, false, false);
  // Without hydrogens nothing extends to a side, so the neighbours need not be examined.
  LabelSide side = hydrogens > 0 ? labelSide(doc, graph, atom, true) : LabelSide::Right;

  std::vector<TextRun> isotope;
  if (atom.isotope) isotope.push_back({intText(*atom.isotope), RunShift::Sup});
  // Isotope and charge marks are superscripts, so they are measured at the
  // script size; that keeps the symbol itself centred on the atom.
  double isotopeW = runsWidth(isotope, fs, e.measure);
  std::vector<TextRun> hRuns;
  if (hydrogens > 0) {
    hRuns.push_back({"H", RunShift::None});
    if (hydrogens > 1) hRuns.push_back({intText(hydrogens), RunShift::Sub});
  }
  std::vector<TextRun> markRuns;
  if (!mark.empty()) markRuns.push_back({mark, RunShift::Sup});
  TextRun symbol{atom.el, RunShift::None};

  // Copies its parts, so markRuns can still be measured in the same call that emits it.
  auto concat = [](std::initializer_list<const std::vector<TextRun>*> parts) {
    std::vector<TextRun> out;
    for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
    return out;
  };
  std::vector<TextRun> sym{symbol};
  switch (side) {
    case LabelSide::Right:
      // The start moves left by half the symbol and the whole isotope. With the atom at x 100, a
      // symbol 8 wide and an isotope 5 wide, text starts at 91 and the symbol spans 96 to 104.
      e.emit(concat({&isotope, &sym, &hRuns, &markRuns}), TextAnchor::Start,
             atom.x - v / 2 - isotopeW, baseline);
      break;
    case LabelSide::Left:
      // Hydrogens go before the isotope, which must stay attached to the symbol. The end is pushed
      // right by the mark's width alone, since only the mark follows the symbol.
      e.emit(concat({&hRuns, &isotope, &sym, &markRuns}), TextAnchor::End,
             atom.x + v / 2 + runsWidth(markRuns, fs, e.measure), baseline);
      break;
    case LabelSide::Up:
    case LabelSide::Down: {
      e.emit(concat({&isotope, &sym, &markRuns}), TextAnchor::Start, atom.x - v / 2 - isotopeW,
             baseline);
      // Hydrogens get a line of their own, 9.8 away at fs 10, and so a second clipping box; the
      // isotope and mark stay beside the symbol.
      double line = side == LabelSide::Up ? baseline - 0.98 * fs : baseline + 0.98 * fs;
      // Only the letter H is centred on the atom; its count hangs to the right.
      double hw = e.measure.measure("H", fs, false, false);
      e.emit(std::move(hRuns), TextAnchor::Start, atom.x - hw / 2, line);
      break;
    }
  }
}

}  // namespace

// The line-width terms keep wedges and hashes distinct under thick lines: for bond length 30 the
// wedge is 4.5 at line width 1, but 6 at line width 2.
BondMetrics bondMetrics(const model::Style& style) {
  double l = style.bondLength, lw = style.lineWidth, fs = style.fontSize;
  return BondMetrics{style.bondSpacing * l, std::max(0.15 * l, 3 * lw),
                     std::max(0.075 * l, 1.9 * lw), 0.12 * fs + 0.5 * lw};
}

double runsWidth(const std::vector<TextRun>& runs, double size, TextMeasure& measure) {
  double w = 0;
  for (const TextRun& r : runs)
    w += measure.measure(r.text, r.shift == RunShift::None ? size : kScriptScale * size, false,
                         false);
  return w;
}

std::vector<TextRun> tokenRuns(const chemistry::LabelToken& token) {
  std::vector<TextRun> runs{{token.text, RunShift::None}};
  // A superscript count is written even when it is 1, while an ordinary count of 1 is left out.
  if (token.superCount) {
    runs.push_back({intText(token.count), RunShift::Sup});
  } else if (token.count > 1) {
    runs.push_back({intText(token.count), RunShift::Sub});
  }
  return runs;
}

std::string_view toText(LabelSide side) {
  switch (side) {
    case LabelSide::Left: return "left";
    case LabelSide::Right: return "right";
    case LabelSide::Up: return "up";
    case LabelSide::Down: return "down";
  }
  return "";
}

LabelSide labelSide(const Document& doc, const Atom& atom, bool allowVertical) {
  return labelSide(doc, model::atomGraph(doc), atom, allowVertical);
}

LabelSide labelSide(const Document& doc, const model::AtomGraph& graph, const Atom& atom,
                    bool allowVertical) {
  auto neighbors = graph.neighbors(atom.id);
  if (neighbors.empty()) {
    // A lone atom with a free label extends right whatever its element is.
    return !atom.label && hydrogensFirstWhenAlone(atom.el) ? LabelSide::Left : LabelSide::Right;
  }
  // Directions to the neighbours, skipping entries whose atom is gone.
  std::vector<double> dirs;
  dirs.reserve(neighbors.size());
  for (const auto& n : neighbors) {
    const Atom* other = doc.atoms.find(n.atom);
    if (other) dirs.push_back(std::atan2(other->y - atom.y, other->x - atom.x));
  }
  // A single bond sends the text left only when it points within about 72 degrees of due right; a
  // vertical bond leaves it on the right. Up and Down are not considered here, even if allowed.
  if (dirs.size() == 1) return std::cos(dirs[0]) > 0.3 ? LabelSide::Left : LabelSide::Right;
  struct Candidate {
    LabelSide side;
    double angle;
  };
  // Order matters: on a near tie the earlier side is kept, so horizontal sides come before
  // vertical ones.
  const Candidate candidates[] = {{LabelSide::Right, 0},
                                  {LabelSide::Left, std::numbers::pi},
                                  {LabelSide::Up, -std::numbers::pi / 2},
                                  {LabelSide::Down, std::numbers::pi / 2}};
  LabelSide best = LabelSide::Right;
  double bestScore = -1;
  bool first = true;
  for (const Candidate& c : candidates) {
    if (!allowVertical && (c.side == LabelSide::Up || c.side == LabelSide::Down)) continue;
    // A side scores its angle to the nearest bond. The start value exceeds any such angle, so if
    // no neighbour was found all sides tie and Right is kept.
    double score = std::numbers::pi * 2;
    for (double d : dirs) score = std::min(score, model::angleDistance(c.angle, d));
    // A later side must win by more than 0.05 radians, about 3 degrees, so tiny coordinate
    // differences do not flip the label. Bonds at 30 and 150 degrees score 30 for Right and Left
    // but 120 for Up, which wins when vertical sides are allowed.
    if (first || score > bestScore + 0.05) {
      best = c.side;
      bestScore = score;
      first = false;
    }
  }
  return best;
}

std::string atomMarkText(const Atom& atom) {
  std::string mark;
  // Dots come before the charge; radical values other than 1 and 2 add none.
  if (atom.radical == 2) {
    mark = "\u2022\u2022";
  } else if (atom.radical == 1) {
    mark = "\u2022";
  }
  mark += model::chargeText(atom.charge);
  return mark;
}

std::optional<LabelLayout> layoutAtomLabel(const Document& doc, const Atom& atom,
                                           const SceneOptions& options,
                                           const BondMetrics& metrics) {
  return layoutAtomLabel(doc, model::atomGraph(doc), atom, options, metrics);
}

std::optional<LabelLayout> layoutAtomLabel(const Document& doc, const model::AtomGraph& graph,
                                           const Atom& atom, const SceneOptions& options,
                                           const BondMetrics& metrics) {
  const model::Style& style = doc.style;
  double fs = style.fontSize;
  bool plain = !atom.label && chemistry::isElement(atom.el);
  model::AtomState state = graph.state(atom.id);
  // A carbon without bonds is never hidden, and an isotope also forces the symbol to show. Charge
  // and radical do not: they leave the carbon hidden and are drawn as a mark alone.
  bool hiddenCarbon = plain && atom.el == "C" && state.degree > 0 && !atom.isotope &&
                      !(style.terminalCarbons && state.degree == 1);
  // Most atoms of a drawing are hidden carbons without marks: nothing to lay out.
  if (hiddenCarbon && atom.charge == 0 && !atom.radical) return std::nullopt;

  TextMeasure& measure = measureOf(options);
  std::string mark = atomMarkText(atom);
  LabelLayout layout;

  if (hiddenCarbon) {
    // A radical value that gives no dots can pass the test above and still leave no text.
    if (mark.empty()) return std::nullopt;
    // The mark goes into the widest free angle around the atom.
    std::vector<double> dirs;
    for (const auto& n : graph.neighbors(atom.id)) {
      if (const Atom* other = doc.atoms.find(n.atom))
        dirs.push_back(std::atan2(other->y - atom.y, other->x - atom.x));
    }
    auto gap = model::largestGap(dirs);
    double size = 0.82 * fs;
    // The mark's centre sits 0.62 of the font size from the atom, 6.2 at fs 10, and its text is
    // then centred on that point.
    double cx = atom.x + std::cos(gap.angle) * 0.62 * fs;
    double cy = atom.y + std::sin(gap.angle) * 0.62 * fs;
    double w = measure.measure(mark, size, false, false);
    double start = cx - w / 2;
    double baseline = cy + kLabelCapHeight / 2 * size;
    TextPrim t;
    t.x = start;
    t.y = baseline;
    t.anchor = TextAnchor::Start;
    t.runs = {TextRun{mark, RunShift::None}};
    t.size = size;
    t.color = inkOf(options);
    t.box = Rect{start, baseline - kLabelCapHeight * size, w, kLabelCapHeight * size};
    // No clipping box is added, so bonds still run up to the hidden carbon.
    layout.prims.push_back(std::move(t));
    return layout;
  }

  std::string color = inkOf(options);
  // Element colour needs a known element without a free label, and mono overrides it. An element
  // with no colour of its own keeps the ink.
  if (!options.mono && style.colorAtoms && plain) {
    if (auto c = chemistry::elementColor(atom.el, options.dark)) color = std::string(*c);
  }
  // The emitter refers to layout and color rather than owning them, so both must outlive it.
  Emitter e{layout, measure, fs, metrics.margin, color};
  if (atom.label) {
    // A free label takes its charge from its own text, so the mark is not passed on.
    layoutFreeLabel(doc, graph, atom, *atom.label, e);
  } else {
    layoutElementLabel(doc, graph, atom, state.h, mark, e);
  }
  return layout;
}

std::vector<Rect> atomLabelBoxes(const Document& doc, std::string_view atomId,
                                 TextMeasure& measure) {
  const Atom* atom = doc.atoms.find(atomId);
  if (!atom) return {};
  SceneOptions options;
  options.ink = "#000";
  options.measure = &measure;
  // Colour does not affect the boxes; the style's metrics do, through the margin.
  auto layout = layoutAtomLabel(doc, *atom, options, bondMetrics(doc.style));
  if (!layout) return {};
  return std::move(layout->boxes);
}

model::LabelBoxes labelBoxesFunction(TextMeasure& measure) {
  // Each call lays the label out afresh, so the boxes follow the document passed in.
  return [&measure](const Document& doc, std::string_view atomId) {
    return atomLabelBoxes(doc, atomId, measure);
  };
}

}  // namespace quorix::scene
