#pragma once

// The structure library ("My Structures"): saved structures in memory, their
// file text, names, identifiers and the search over them. The page reads and
// writes the text (a file through the desktop shell, browser storage
// elsewhere); every decision about what it holds is made here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace quorix::documents {

inline constexpr double kLibraryBondLength = 40;
inline constexpr std::size_t kLibraryNameLength = 60;

inline constexpr std::string_view kLibraryUnreadableMessage =
    "The structure library could not be read.";
inline constexpr std::string_view kLibraryNewerMessage =
    "The structure library was made with a newer version of Quorix.";

struct LibraryItem {
  std::string id;
  std::string name;
  model::FragmentPtr fragment;
  double saved = 0;  // ms since 1970; 0 when unknown
};

/// White space runs made one space, trimmed, cut to 60 characters.
std::string cleanName(std::string_view text);

/// A name no other item has (letter case ignored): the cleaned name, else
/// "Untitled", with " 2", " 3"... after its first 56 characters on a clash.
std::string uniqueName(std::string_view name, const std::vector<LibraryItem>& items,
                       std::string_view ignoreId = {});

/// The formula of the selection's atoms, else the first line of its first
/// text object, else "Untitled".
std::string suggestName(const model::Document& doc, const model::Selection& selection);

/// The selection as a library item at bond length 40; nothing for an empty
/// selection or one that holds no atom and no object.
std::optional<LibraryItem> makeLibraryItem(const model::Document& doc,
                                           const model::Selection& selection,
                                           std::string_view name, std::string id, double time);

/// A fresh identifier: "s", the time in base 36 and the first five base-36
/// digits of `random` (a fraction from 0 to 1); should it be taken already,
/// the digits of the next fractions are tried until one is free, so that an
/// identifier is never given twice.
std::string newLibraryId(double time, double random, const std::vector<LibraryItem>& items);

struct LibraryMatch {
  const LibraryItem* item;
  double score;
};

/// Items whose name matches the query, best first; equal scores newer first.
std::vector<LibraryMatch> searchLibrary(const std::vector<LibraryItem>& items,
                                        std::string_view query, std::size_t limit = 12);

/// The library file text (one-space indentation, no final line feed). Each
/// entry's document is a new document holding the item's fragment centred on
/// the origin; its identifiers come from the document's one counter (a1, a2,
/// ... b7 ...), as in every document.
std::string serializeLibrary(const std::vector<LibraryItem>& items);

struct LibraryRead {
  std::optional<std::vector<LibraryItem>> items;
  std::string error;
  bool ok() const { return items.has_value(); }
};

/// Reads a library file text; bad entries are skipped.
LibraryRead parseLibrary(std::string_view text);

}  // namespace quorix::documents
