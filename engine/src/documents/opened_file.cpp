#include "documents/opened_file.h"

#include <memory>
#include <utility>

#include "base/number_text.h"
#include "base/text.h"
#include "documents/document_file.h"
#include "figures/embedded_document.h"
#include "interchange/molfile.h"
#include "interchange/molfile_import.h"
#include "interchange/smiles_text.h"
#include "model/fragments.h"

namespace quorix::documents {

namespace {

DecodeResult failure(std::string_view message) {
  DecodeResult result;
  result.error = std::string(message);
  return result;
}

DecodeResult fromDocumentText(std::string_view text, bool native) {
  DocumentFileRead read = parseDocumentFile(text);
  if (!read.ok()) return failure(read.error);
  DecodeResult result;
  result.value = DecodedFile{std::move(read.document), native};
  return result;
}

DecodeResult fromFigure(const OpenedFile& file, std::string_view extension) {
  std::optional<std::string> documentText;
  if (file.picture) {
    // The shell already looked inside the figure; an empty text is no document.
    if (!file.text.empty()) documentText = std::string(file.text);
  } else {
    documentText = figures::extractEmbeddedDocument(file.text);
  }
  if (!documentText) {
    return failure(extension == "pdf" && !file.picture ? kPdfNeedsDesktopMessage
                                                       : kNoDrawingInPictureMessage);
  }
  return fromDocumentText(*documentText, false);
}

// Calls `visit(word)` with the first word of each line that is neither blank
// nor a comment, in order, until it answers false.
template <class Visit>
void forEachFirstWord(std::string_view text, Visit&& visit) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string trimmed = base::trimJs(line);
    if (!trimmed.empty() && trimmed.front() != '#') {
      std::size_t pos = 0;
      while (pos < trimmed.size()) {
        std::size_t next = pos;
        if (base::isJsWhitespace(base::decodeUtf8(trimmed, next))) break;
        pos = next;
      }
      if (!visit(trimmed.substr(0, pos))) return;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// The first word of the first line that is neither blank nor a comment.
std::string firstWord(std::string_view text) {
  std::string first;
  forEachFirstWord(text, [&](std::string word) {
    first = std::move(word);
    return false;
  });
  return first;
}

// A .smi or .smiles file is SMILES by its name, at any length; in any other
// file a word is taken for SMILES only as typed text is, up to 4,000 characters.
bool isSmilesFile(std::string_view extension) {
  return extension == "smi" || extension == "smiles";
}

interchange::SmilesSource smilesSource(std::string_view extension) {
  return isSmilesFile(extension) ? interchange::SmilesSource::File
                                 : interchange::SmilesSource::Typed;
}

bool maySmiles(std::string_view word, std::string_view extension) {
  return isSmilesFile(extension) ? interchange::inSmilesAlphabet(word)
                                 : interchange::looksLikeSmiles(word);
}

// The structures of a SMILES file after its first: the later lines (neither
// blank nor comments) whose first word may be SMILES.
std::size_t laterStructures(std::string_view text, std::string_view extension) {
  std::size_t lines = 0;
  forEachFirstWord(text, [&](const std::string& word) {
    if (maySmiles(word, extension)) ++lines;
    return true;
  });
  return lines > 0 ? lines - 1 : 0;
}

bool isMolfileFile(const OpenedFile& file, std::string_view extension) {
  return interchange::looksLikeMolfile(file.text) || extension == "mol" || extension == "sdf" ||
         extension == "sd";
}

DecodeResult fromStructure(const OpenedFile& file, std::string_view extension,
                           const model::Style& style) {
  if (isMolfileFile(file, extension)) {
    if (interchange::isV3000(file.text)) return failure(kV3000NeedsLibraryMessage);
    interchange::MolfileImportResult imported =
        interchange::importMolfile(file.text, style.bondLength);
    if (!imported.ok()) return failure(imported.error);
    auto blank = std::make_shared<model::Document>();
    blank->style = style;
    DecodeResult result;
    result.value = DecodedFile{model::insertFragment(blank, *imported.value->fragment, {0, 0}).doc,
                               false, imported.value->note};
    return result;
  }
  std::string word = firstWord(file.text);
  if (!word.empty() && !maySmiles(word, extension) && interchange::inSmilesAlphabet(word))
    return failure(kLongSmiles);
  if (word.empty() || !maySmiles(word, extension)) return failure(kUnreadableFormatMessage);
  // A SMILES file says what is wrong with its SMILES; in any other file the
  // first word is as likely prose ("Hello") as a broken structure.
  std::string malformed = interchange::checkSmiles(word, smilesSource(extension)).error;
  if (!malformed.empty())
    return failure(isSmilesFile(extension) ? std::string_view(malformed)
                                           : kUnreadableFormatMessage);
  return failure(kSmilesNeedsLibraryMessage);
}

}  // namespace

std::optional<LibraryRoute> libraryRoute(const OpenedFile& file) {
  std::string extension = fileExtension(file.name);
  if (file.picture || extension == "pdf" || extension == "png" || extension == "svg")
    return std::nullopt;
  if (isDocumentText(extension, file.text)) return std::nullopt;
  if (isMolfileFile(file, extension)) {
    interchange::MolfileReading reading = interchange::molfileReading(file.text);
    if (!reading.library) return std::nullopt;
    return LibraryRoute{"molfile", std::string(file.text), reading.ownFallback};
  }
  std::string word = firstWord(file.text);
  // A malformed SMILES is refused by the own reading, with its reason.
  if (word.empty() || !maySmiles(word, extension) ||
      !interchange::checkSmiles(word, smilesSource(extension)).error.empty())
    return std::nullopt;
  return LibraryRoute{"smiles", std::move(word), false, laterStructures(file.text, extension)};
}

std::string leftOutNotice(std::string_view name, std::size_t leftOut) {
  if (leftOut == 0) return {};
  const std::string others =
      leftOut == 1 ? std::string("1 other was")
                   : base::numberToText(static_cast<double>(leftOut)) + " others were";
  return "Only the first structure in \u201C" + std::string(name) + "\u201D was opened; " + others +
         " left out.";
}

DecodeResult decodeOpenedFile(const OpenedFile& file, const model::Style& style) {
  std::string extension = fileExtension(file.name);
  if (file.picture || extension == "pdf" || extension == "png" || extension == "svg")
    return fromFigure(file, extension);
  if (isDocumentText(extension, file.text)) return fromDocumentText(file.text, true);
  return fromStructure(file, extension, style);
}

std::string_view fileNameOf(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view baseName(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string fileExtension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return base::toLowerJs(name.substr(dot + 1));
}

}  // namespace quorix::documents
