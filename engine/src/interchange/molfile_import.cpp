/*
 * Turns Molfile text into a fragment at the drawing's bond length, and separately decides which
 * reader a text belongs to. No parse result is kept between calls, so choosing a reader and then
 * importing parses a V2000 text twice.
 */
#include "interchange/molfile_import.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "interchange/molfile.h"
#include "interchange/open_geometry.h"
#include "model/fragments.h"

namespace quorix::interchange {

bool hasDepth(std::string_view text) {
  MolfileReadResult read = readMolfile(text);
  return read.ok() && read.value->depth;
}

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
  if (read.value->depth) {
    result.error = kDepthMolfileMessage;
    return result;
  }
  // Moving the fragment out leaves the name and the unopened count intact for the lines below.
  auto fragment = std::make_shared<const model::Fragment>(std::move(read.value->fragment));
  result.value = MolfileImport{model::normalizeFragment(fragment, bondLength),
                               std::move(read.value->name), unopenedNote(read.value->unopened)};
  return result;
}

MolfileReading molfileReading(std::string_view text) {
  if (isV3000(text)) return {true, false};
  MolfileReadResult read = readMolfile(text);
  // Both flags stay false, so the editor's own import runs and reports the reader's error.
  if (!read.ok()) return {};
  const std::vector<model::Atom>& atoms = read.value->fragment.atoms;
  // Without the size test a lone atom, trivially level with itself, would count as stacked.
  bool stacked =
      atoms.size() > 1 && std::all_of(atoms.begin(), atoms.end(), [&](const model::Atom& a) {
        return std::abs(a.x - atoms[0].x) <= 1e-6 && std::abs(a.y - atoms[0].y) <= 1e-6;
      });
  if (read.value->aromatic || stacked || read.value->depth) return {true, true};
  return {};
}

}  // namespace quorix::interchange
