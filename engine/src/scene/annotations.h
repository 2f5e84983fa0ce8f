#pragma once

// Annotation objects as primitives: reaction arrows of seven kinds, brackets,
// the bracket pairs of polymer repeat units with their labels, orbitals with
// phase shading, and free text with optional formula subscripts. Every
// primitive takes the one colour handed in.

#include <string>
#include <vector>

#include "model/document.h"
#include "scene/options.h"
#include "scene/primitive.h"

namespace quorix::scene {

/// Line pitch of text objects, as a fraction of their size.
inline constexpr double kTextLineHeight = 1.28;
/// First baseline of a text object below its top, as a fraction of its size.
inline constexpr double kTextBaseline = 0.8;
/// Half-width of an orbital lobe's control polygon, as a fraction of its length.
inline constexpr double kLobeWidthFactor = 0.36;
/// Radius of an s orbital, as a fraction of its size.
inline constexpr double kSOrbitalRadius = 0.45;

/// Head length of every arrow kind for a style: max(8, 6.2 lw).
double arrowHeadSize(const model::Style& style);

/// The corners of an arrow head at `tip` pointing along the unit direction:
/// a full head (4 corners) when `halfSide` is 0, else a half head (3 corners)
/// with its barb on side +1 or -1.
std::vector<double> arrowHead(Point tip, Point direction, double length, int halfSide = 0);

void drawArrow(const model::ArrowObject& arrow, const model::Style& style,
               const std::string& color, std::vector<Primitive>& out);

/// Arm length of a bracket of the given height.
double bracketArm(const model::BracketObject& bracket, const model::Style& style);
void drawBracket(const model::BracketObject& bracket, const SceneOptions& options,
                 const model::Style& style, const std::string& color,
                 std::vector<Primitive>& out);

/// Arm length of a repeat unit's ticks.
double repeatArmLength(const model::RepeatObject& repeat, const model::Style& style);
/// Size of a repeat unit's labels: its `labelSize`, else 0.85 fs.
double repeatLabelSize(const model::RepeatObject& repeat, const model::Style& style);
void drawRepeatUnit(const model::RepeatObject& repeat, const SceneOptions& options,
                    const model::Style& style, const std::string& color,
                    std::vector<Primitive>& out);

struct LobePath {
  std::string d;
  Rect box;
};
/// One orbital lobe from `centre` along `angle`, `length` long.
LobePath lobePath(Point centre, double angle, double length);
void drawOrbital(const model::OrbitalObject& orbital, const model::Style& style,
                 const std::string& color, std::vector<Primitive>& out);

/// A text split into plain runs and formula subscripts (digits after a
/// letter, ")" or "]").
std::vector<TextRun> formulaRuns(std::string_view text);
/// Appends the text object's lines and answers its bounds.
Rect drawTextObject(const model::TextObject& text, const SceneOptions& options,
                    const std::string& color, std::vector<Primitive>& out);

}  // namespace quorix::scene
