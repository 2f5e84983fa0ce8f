#pragma once

#include <string_view>

// SMILES seen as text, before any library reads it.
namespace quorix::interchange {

/// The most UTF-16 units a text taken for SMILES may have once trimmed.
inline constexpr std::size_t kMaxSmilesLength = 4000;

/// True when the trimmed text is 1 to 4,000 characters of the SMILES
/// alphabet: letters, digits and @ + - [ ] ( ) \ / % = # $ : . ~ * (no white
/// space inside).
bool looksLikeSmiles(std::string_view text);

}  // namespace quorix::interchange
