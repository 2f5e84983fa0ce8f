#pragma once

// The drawing style as the inspector edits it: a patch of some style fields,
// with the whole drawing rescaled when the bond length changes, and the four
// named presets.

#include <optional>
#include <string>
#include <string_view>

#include "model/document.h"

namespace quorix::model {

/// Copies the patch's fields into the style. When the bond length changes by
/// a ratio r (|r - 1| >= 1e-9) everything drawn is scaled about the origin by
/// r: atoms, arrow ends (a bend, being relative, stays), repeat ends, sizes and
/// own label sizes, the positions of brackets, orbitals and text boxes, bracket
/// widths and heights and orbital sizes. Text sizes and the label size stay.
/// The same document when nothing changes.
DocumentPtr applyStyle(const DocumentPtr& doc, const PartialStyle& patch);

/// The key of the first preset whose named fields all equal the style's;
/// nothing when none matches.
std::optional<std::string> matchingPreset(const Style& style);

/// What choosing a preset writes: the default style overlaid with the
/// preset's fields, the terminal-carbon setting kept from `current`. Nothing
/// for an unknown key.
std::optional<PartialStyle> presetPatch(std::string_view key, const Style& current);

}  // namespace quorix::model
