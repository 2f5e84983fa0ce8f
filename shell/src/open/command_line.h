#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "open/pending_open.h"

// Which command-line arguments name documents to open.
namespace quorix::open {

/// The extensions a command-line document may have, compared in small letters.
inline constexpr std::string_view kDocumentExtensions[] = {"quorix", "mol",    "sdf", "sd",
                                                           "smi",    "smiles", "txt"};

struct CommandLineDocuments {
  std::vector<std::string> paths;  // kept unchanged, in order
  /// Arguments that would name documents but are not valid UTF-8: a path the
  /// page cannot be given as text, so it is reported instead of opened.
  std::vector<std::string> notText;
};

/// The arguments after the program path that name documents: not an option
/// (a leading "-"), with an extension of the table in any letter case.
CommandLineDocuments documentArguments(const std::vector<std::string>& arguments);

/// The line standard error gets for an argument of `notText`.
std::string notTextReport(std::string_view argument);

/// The page's notice for an argument of `notText`.
std::string notTextNotice(std::string_view argument);

/// What the page is handed: the paths, and a notice for each argument of `notText`.
HandedDocuments handedDocuments(const CommandLineDocuments& documents);

}  // namespace quorix::open
