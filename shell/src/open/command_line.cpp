/*
 * Sorts the program's arguments into documents to open and names that can only be reported,
 * judging by the argument's text alone, without looking at the disk. documentArguments makes the
 * split, and handedDocuments turns it into the form that is passed on, with a notice in place of
 * each name that is not valid UTF-8.
 */
#include "open/command_line.h"

#include <algorithm>

#include "base/text.h"
#include "files/file_io.h"

namespace quorix::open {

namespace {

// The text after the last "." of the last component, or nothing: a component
// without ".", one whose only "." leads, and "." and ".." have no extension.
std::string_view extensionOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.find_last_of('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last == "." || last == "..") return {};
  // The last "." counts, so "a.tar.gz" gives "gz"; "a." gives an empty extension, which
  // namesDocument turns down.
  std::size_t dot = last.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

bool namesDocument(std::string_view argument) {
  if (!argument.empty() && argument.front() == '-') return false;
  std::string extension(extensionOf(argument));
  if (extension.empty()) return false;
  // Only A to Z are changed, whatever the locale: "MOL" becomes "mol" and matches the table.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return std::find(std::begin(kDocumentExtensions), std::end(kDocumentExtensions), extension) !=
         std::end(kDocumentExtensions);
}

}  // namespace

CommandLineDocuments documentArguments(const std::vector<std::string>& arguments) {
  CommandLineDocuments documents;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!base::isWellFormedUtf8(argument)) {
      // The test runs on repaired text, but the original bytes are kept, since both report
      // functions do their own repair. An invalid byte inside the extension makes it match
      // nothing, and the argument is skipped.
      if (namesDocument(files::utf8Lossy(argument))) documents.notText.push_back(argument);
      continue;
    }
    if (namesDocument(argument)) documents.paths.push_back(argument);
  }
  return documents;
}

std::string notTextReport(std::string_view argument) {
  return "Quorix: cannot open “" + files::utf8Lossy(argument) +
         "”: its path is not valid UTF-8 text.";
}

std::string notTextNotice(std::string_view argument) {
  return "Couldn't open “" + files::displayName(argument) +
         "”: its path is not valid UTF-8 text, so Quorix cannot reach the file.";
}

HandedDocuments handedDocuments(const CommandLineDocuments& documents) {
  HandedDocuments handed{documents.paths, {}};
  for (const std::string& argument : documents.notText)
    handed.problems.push_back(notTextNotice(argument));
  return handed;
}

}  // namespace quorix::open
