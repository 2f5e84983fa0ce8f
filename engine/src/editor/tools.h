#pragma once

// The pure rules of the structure tools: typed text read as an element or a
// label, the ring tool's target under the pointer, and an atom's label text.

#include <optional>
#include <string>
#include <string_view>

#include "model/bond_edits.h"
#include "model/document.h"
#include "model/ids.h"
#include "scene/scene.h"

namespace quorix::editor {

/// Typed texts that stay labels although they read as element symbols.
bool isLabelException(std::string_view text);

/// The element symbol typed text stands for, or nothing when it is a label.
/// All lower-case text is read as a symbol in any letter case ("cl" is Cl);
/// other text must be written as the symbol ("Co", not "CO"), or be a label of
/// one element followed by its hydrogens ("OH", "NH2"). Hydrogens written
/// first ("HO") keep the label as typed.
std::optional<std::string> typedElement(std::string_view text);

/// The atoms get the element the trimmed text stands for, or the text as their
/// label (also when the element read is one of the exceptions, "ar" as "Ar");
/// blank text changes nothing.
model::DocumentPtr applyAtomLabel(const model::DocumentPtr& doc, const model::IdList& atoms,
                                  std::string_view text);

/// The ring tool's target under the point: an atom, a bond (fused on the
/// pointer's side) or the point itself.
model::RingTarget ringToolTarget(const model::Document& doc, const scene::Scene& scene,
                                 model::Point p, double zoom);

/// The atom's label, else its element symbol; empty for a missing atom.
std::string atomLabelText(const model::Document& doc, std::string_view atomId);

}  // namespace quorix::editor
