#pragma once

// Opening a file: whatever the user opened (a document file, a figure that
// carries its document, a Molfile, a SMILES file) becomes a document, or the
// sentence that says why it cannot. The page hands over the file's name and
// text; which reader applies comes from both.

#include <optional>
#include <string>
#include <string_view>

#include "model/document.h"

namespace quorix::documents {

inline constexpr std::string_view kPdfNeedsDesktopMessage =
    "Opening a PDF figure needs the Quorix desktop app.";
inline constexpr std::string_view kNoDrawingInPictureMessage =
    "There is no Quorix drawing inside this picture. Only figures made by Quorix can be opened "
    "for editing.";
inline constexpr std::string_view kUnreadableFormatMessage =
    "This file is not a format Quorix can read.";
// A word of SMILES characters too long to be taken for SMILES outside a
// SMILES file.
inline constexpr std::string_view kLongSmiles =
    "This file holds a SMILES longer than 4,000 characters, which Quorix reads only from a "
    ".smi or .smiles file.";
// SMILES and V3000 Molfiles are read by the cheminformatics library
// (`libraryRoute`); read alone, they answer these.
inline constexpr std::string_view kSmilesNeedsLibraryMessage =
    "Reading SMILES needs the chemistry library, which is not available.";
inline constexpr std::string_view kV3000NeedsLibraryMessage =
    "Reading V3000 Molfiles needs the chemistry library, which is not available.";

/// A file as the page read it: its name with the extension, its text (or the
/// document text the shell found inside a figure), and whether the shell read
/// it as a picture.
struct OpenedFile {
  std::string_view name;
  std::string_view text;
  bool picture = false;
};

/// An opened file made into a document; `native` only for the editor's own
/// document files (those stay attached to their path).
struct DecodedFile {
  model::DocumentPtr doc;
  bool native = false;
  std::string note;  // a warning to show once it is open ("" for none)
};

struct DecodeResult {
  std::optional<DecodedFile> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

/// Reads an opened file. Structures from Molfiles are scaled to the style's
/// bond length and centred on the origin of a new document in that style.
DecodeResult decodeOpenedFile(const OpenedFile& file, const model::Style& style);

/// What the cheminformatics library must read of an opened file: a SMILES
/// word, or a Molfile that the editor's own reader cannot take as it stands
/// (V3000, aromatic bonds, more than one atom all on one point).
struct LibraryRoute {
  std::string kind;  // "smiles" or "molfile"
  std::string text;
  bool ownReading = false;  // the editor's reader can still read it as it stands
  // The structures of a SMILES file after the first, which are not opened.
  std::size_t leftOut = 0;
};

/// The library's part in opening a file, or nothing when `decodeOpenedFile`
/// reads it alone (documents, figures, plain V2000 Molfiles, and files that
/// cannot be read at all, whose message it gives). When the library fails on
/// a V2000 Molfile, `decodeOpenedFile` still reads it as it stands.
std::optional<LibraryRoute> libraryRoute(const OpenedFile& file);

/// The notice after a SMILES file of several structures opened its first:
/// "" when there was only the one.
std::string leftOutNotice(std::string_view name, std::size_t leftOut);

// Path and name helpers ('/' and '.' are ASCII, so byte offsets are safe in UTF-8).

/// The text after the last "/" or backslash; the whole text when there is none.
std::string_view fileNameOf(std::string_view path);
/// The text before the last "."; the whole name when it has no "." or its only
/// "." is the first character.
std::string_view baseName(std::string_view name);
/// The text after the last "." in small letters; empty when there is no ".".
std::string fileExtension(std::string_view name);

}  // namespace quorix::documents
