#pragma once

#include <string>
#include <string_view>
#include <vector>

// SMILES seen as text, before any library reads it.
namespace quorix::interchange {

/// The most UTF-16 units a text taken for SMILES may have once trimmed.
inline constexpr std::size_t kMaxSmilesLength = 4000;

/// The one sentence given when the aromatic atoms of a SMILES admit no
/// Kekulé structure (the matching itself runs beside the library).
inline constexpr std::string_view kNoKekuleStructureMessage =
    "The aromatic atoms of this SMILES cannot be given a Kekulé structure.";

/// True when the trimmed text is 1 to 4,000 characters of the SMILES
/// alphabet: letters, digits and @ + - [ ] ( ) \ / % = # $ : . ~ * (no white
/// space inside).
bool looksLikeSmiles(std::string_view text);

/// What reading a SMILES as a graph tells before any library sees it.
struct SmilesCheck {
  /// Empty when the text is well formed, else one sentence saying why not.
  std::string error;
  /// The aromatic atoms that must each take one double bond, by local index,
  /// with their neighbours among them over aromatic ring bonds. The SMILES
  /// has a Kekulé structure exactly when this graph has a perfect matching.
  std::vector<std::vector<int>> kekule;
};

/// Reads the trimmed text as SMILES (the grammar, ring closures, branches,
/// element symbols and bracket atoms) without building a molecule. A text
/// that is not well formed must never reach the library: the library reads
/// a truncated or mistyped SMILES as some other molecule.
SmilesCheck checkSmiles(std::string_view text);

/// The Kekulé graph of `checkSmiles` as JSON text {"next": [[...], ...],
/// "refusal": the sentence to give when it has no perfect matching}, or an
/// empty text when no aromatic atom needs a double bond.
std::string kekuleRequestJson(const SmilesCheck& check);

}  // namespace quorix::interchange
