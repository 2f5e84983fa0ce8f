#pragma once

// The numbers every drawn structure is proportioned from, and how one atom is
// written as text: which atoms show a label, where the implicit hydrogens go,
// sub- and superscripts for counts, isotopes, charges and radicals, free
// labels anchored on their atom, and the boxes bonds are clipped at.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/label_tokens.h"
#include "model/atom_graph.h"
#include "model/attachments.h"
#include "model/document.h"
#include "scene/options.h"

namespace quorix::scene {

/// Font-size factor of subscript and superscript runs.
inline constexpr double kScriptScale = 0.68;
/// A subscript's baseline lies this fraction of the size below the baseline.
inline constexpr double kSubscriptShift = 0.22;
/// A superscript's baseline lies this fraction of the size from the baseline (above).
inline constexpr double kSuperscriptShift = -0.38;
/// Height of a label's glyph box; the baseline sits half of it below the atom.
inline constexpr double kLabelCapHeight = 0.72;

struct BondMetrics {
  double gap = 0;     // distance between the lines of multiple bonds
  double wedge = 0;   // full width of a wedge at its wide end
  double hash = 0;    // target spacing of hash strokes
  double margin = 0;  // clearance around label text for clipping boxes
};

/// The metrics of a style: gap = bondSpacing L, wedge = max(0.15 L, 3 lw),
/// hash = max(0.075 L, 1.9 lw), margin = 0.12 fs + 0.5 lw.
BondMetrics bondMetrics(const model::Style& style);

/// Sum of the runs' widths at `size`, shifted runs at the script size.
double runsWidth(const std::vector<TextRun>& runs, double size, TextMeasure& measure);

/// The runs of one display token: its text, then its count as a superscript
/// (`superCount`) or, above 1, as a subscript.
std::vector<TextRun> tokenRuns(const chemistry::LabelToken& token);

enum class LabelSide { Left, Right, Up, Down };
std::string_view toText(LabelSide side);  // "left", "right", "up", "down"

/// The side an atom's hydrogens or free label extend to, away from its bonds.
LabelSide labelSide(const model::Document& doc, const model::Atom& atom, bool allowVertical);
/// The same with the document's atom graph at hand.
LabelSide labelSide(const model::Document& doc, const model::AtomGraph& graph,
                    const model::Atom& atom, bool allowVertical);

/// The radical dots and charge text of an atom ("••2+", "−"); empty when none.
std::string atomMarkText(const model::Atom& atom);

/// The label of one atom, or nothing for a hidden carbon without marks.
std::optional<LabelLayout> layoutAtomLabel(const model::Document& doc, const model::Atom& atom,
                                           const SceneOptions& options,
                                           const BondMetrics& metrics);
/// The same with the document's atom graph at hand (a scene lays out every atom).
std::optional<LabelLayout> layoutAtomLabel(const model::Document& doc,
                                           const model::AtomGraph& graph,
                                           const model::Atom& atom, const SceneOptions& options,
                                           const BondMetrics& metrics);

/// The clipping boxes of an atom's label laid out in black on the light
/// theme with the given measure; empty for a missing atom or one without a
/// layout. This is the label-box function that curved-arrow routing takes.
std::vector<Rect> atomLabelBoxes(const model::Document& doc, std::string_view atomId,
                                 TextMeasure& measure);

/// `atomLabelBoxes` with the measure bound, in the shape that curved-arrow
/// routing and `syncAttachments` take. The measure must outlive the function.
model::LabelBoxes labelBoxesFunction(TextMeasure& measure);

}  // namespace quorix::scene
