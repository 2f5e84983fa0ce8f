#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/document.h"

// A Molfile made into a fragment for the drawing (opening, pasting): read by
// the editor's own reader and scaled to the drawing's bond length. The
// cheminformatics library is not consulted: aromatic bonds stay single and
// atoms that share one point stay where they are.
namespace quorix::interchange {

struct MolfileImport {
  model::FragmentPtr fragment;  // scaled to the bond length
  std::string name;             // the Molfile's first header line
  std::string note;             // what to tell once it is placed ("" for nothing)
};

struct MolfileImportResult {
  std::optional<MolfileImport> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

inline constexpr std::string_view kEmptyMolfileMessage = "The molfile contains no atoms.";
inline constexpr std::string_view kDepthMolfileMessage =
    "This molfile has 3-D coordinates. Quorix lays it out in 2-D with its chemistry library, "
    "which is not available, and taking x and y alone would lose its stereocentres.";

/// Whether a V2000 Molfile gives its atoms depth: some z coordinate (columns
/// 21-30 of the atom block) is not zero. Its stereo centres and double-bond
/// geometry are then in the coordinates rather than in wedges, and a drawing
/// of x and y alone would show another molecule. False for a text the
/// reader refuses.
bool hasDepth(std::string_view text);

/// Reads a V2000 Molfile into a fragment whose median bond is `bondLength`;
/// the reader's messages, or "The molfile contains no atoms.", on failure.
/// A file with depth is refused (`kDepthMolfileMessage`): it is the library's
/// to lay out, and this reading is what stands when the library is missing.
MolfileImportResult importMolfile(std::string_view text, double bondLength);

/// Who reads a Molfile that is opened or pasted. The cheminformatics library
/// reads a V3000 file, and a V2000 file with aromatic bonds (it makes them
/// alternating single and double bonds) or whose atoms all lie on one point
/// (it lays them out) or that has 3-D coordinates (it perceives their stereo
/// and lays them out in 2-D); for those V2000 files the editor's own reading
/// stands when the library fails (for a 3-D file, its refusal). Every other
/// text is the editor's own to read, refusals included.
struct MolfileReading {
  bool library = false;
  bool ownFallback = false;
};
MolfileReading molfileReading(std::string_view text);

}  // namespace quorix::interchange
