/*
 * Recognizes a library file by parsing the whole text and checking two members of its root; the
 * list's entries are not examined, so some may still be skipped on reading.
 */
#include "documents/library_file.h"

#include "base/json.h"
#include "base/text.h"

namespace quorix::documents {

bool isLibraryFileText(std::string_view text) {
  if (!base::isWellFormedUtf8(text)) return false;
  std::optional<base::Json> root = base::parseJson(text);
  if (!root || !root->isObject()) return false;
  const base::Json* format = root->find("format");
  const base::Json* structures = root->find("structures");
  return format && format->isString() && format->asString() == kLibraryFormat && structures &&
         structures->isArray();
}

}  // namespace quorix::documents
