/*
 * Turns patches of style fields into document edits and relates styles to the named presets.
 * applyStyle overlays a patch on the document's style and, when the bond length moves, multiplies
 * the drawing's coordinates by the ratio of new to old. presetPatch builds a full patch that
 * applyStyle can take, while matchingPreset works the other way and finds the preset a style
 * corresponds to.
 */
#include "model/style_edits.h"

#include <cmath>
#include <type_traits>
#include <variant>

namespace quorix::model {
namespace {

// An empty optional leaves the field alone, so a patch that sets false or 0 is still told apart
// from one that names nothing.
template <class T>
void take(T& field, const std::optional<T>& patch) {
  if (patch) field = *patch;
}

// A field the preset doesn't name counts as a match, whatever the style holds.
template <class T>
bool matches(const std::optional<T>& preset, const T& field) {
  return !preset || *preset == field;
}

void scaleObject(DocObject& object, double r) {
  std::visit(
      [r](auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, ArrowObject>) {
          o.x1 *= r;
          o.y1 *= r;
          o.x2 *= r;
          o.y2 *= r;
        } else if constexpr (std::is_same_v<T, RepeatObject>) {
          for (RepeatEnd& end : o.ends) {
            end.x *= r;
            end.y *= r;
          }
          o.size *= r;
          // An unset label size stays unset, so the repeat goes on using a derived one.
          if (o.labelSize) *o.labelSize *= r;
        } else if constexpr (std::is_same_v<T, BracketObject>) {
          o.x *= r;
          o.y *= r;
          o.w *= r;
          o.h *= r;
        } else if constexpr (std::is_same_v<T, OrbitalObject>) {
          o.x *= r;
          o.y *= r;
          o.size *= r;
        } else {
          o.x *= r;
          o.y *= r;
        }
      },
      object.data);
}

}  // namespace

DocumentPtr applyStyle(const DocumentPtr& doc, const PartialStyle& patch) {
  Style style = doc->style;
  double before = style.bondLength;
  take(style.bondLength, patch.bondLength);
  take(style.lineWidth, patch.lineWidth);
  take(style.fontSize, patch.fontSize);
  take(style.bondSpacing, patch.bondSpacing);
  take(style.colorAtoms, patch.colorAtoms);
  take(style.terminalCarbons, patch.terminalCarbons);
  // Going from 30 to 45 gives r = 1.5, and an atom at (10, 20) lands at (15, 30).
  double r = style.bondLength / before;
  bool scale = std::fabs(r - 1) >= 1e-9;
  if (style == doc->style && !scale) return doc;
  return editDocument(doc, [&](DocumentDraft& d) {
    d.setStyle(style);
    // When only other fields changed, the style is stored and no atom or object is rewritten.
    if (!scale) return;
    // Reads the old document while writing to the draft, so each atom is scaled once, from its
    // original position.
    for (const auto& atom : doc->atoms) {
      Atom a = *atom;
      a.x *= r;
      a.y *= r;
      d.putAtom(a);
    }
    for (const auto& object : doc->objects) {
      DocObject o = *object;
      scaleObject(o, r);
      d.putObject(o);
    }
  });
}

std::optional<std::string> matchingPreset(const Style& style) {
  for (const StylePreset& preset : stylePresets()) {
    const PartialStyle& p = preset.style;
    if (matches(p.bondLength, style.bondLength) && matches(p.lineWidth, style.lineWidth) &&
        matches(p.fontSize, style.fontSize) && matches(p.bondSpacing, style.bondSpacing) &&
        matches(p.colorAtoms, style.colorAtoms) &&
        matches(p.terminalCarbons, style.terminalCarbons))
      return preset.key;
  }
  return std::nullopt;
}

std::optional<PartialStyle> presetPatch(std::string_view key, const Style& current) {
  for (const StylePreset& preset : stylePresets()) {
    if (preset.key != key) continue;
    // Starting from the default instead of the current style resets the fields a preset leaves
    // out, so earlier custom values don't linger.
    Style s = defaultStyle();
    take(s.bondLength, preset.style.bondLength);
    take(s.lineWidth, preset.style.lineWidth);
    take(s.fontSize, preset.style.fontSize);
    take(s.bondSpacing, preset.style.bondSpacing);
    take(s.colorAtoms, preset.style.colorAtoms);
    return PartialStyle{s.bondLength,  s.lineWidth,  s.fontSize,
                        s.bondSpacing, s.colorAtoms, current.terminalCarbons};
  }
  return std::nullopt;
}

}  // namespace quorix::model
