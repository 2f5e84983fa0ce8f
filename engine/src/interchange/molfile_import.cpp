#include "interchange/molfile_import.h"

#include <memory>
#include <utility>

#include "interchange/molfile.h"
#include "model/fragments.h"

namespace quorix::interchange {

MolfileImportResult importMolfile(std::string_view text, double bondLength) {
  MolfileImportResult result;
  MolfileReadResult read = readMolfile(text);
  if (!read.ok()) {
    result.error = std::move(read.error);
    return result;
  }
  if (read.value->fragment.atoms.empty()) {
    result.error = kEmptyMolfileMessage;
    return result;
  }
  auto fragment = std::make_shared<const model::Fragment>(std::move(read.value->fragment));
  result.value = MolfileImport{model::normalizeFragment(fragment, bondLength),
                               std::move(read.value->name)};
  return result;
}

}  // namespace quorix::interchange
