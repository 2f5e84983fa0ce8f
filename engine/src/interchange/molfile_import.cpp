#include "interchange/molfile_import.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "base/text.h"
#include "interchange/molfile.h"
#include "model/fragments.h"

namespace quorix::interchange {

namespace {

// The lines of a text split at LF, CR LF and lone CR, as the reader splits them.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool endsWithV2000(std::string_view line) {
  std::size_t end = line.find_last_not_of(" \t");
  if (end == std::string_view::npos) return false;
  line = line.substr(0, end + 1);
  return line.size() >= 5 && line.substr(line.size() - 5) == "V2000";
}

}  // namespace

bool hasDepth(std::string_view text) {
  std::vector<std::string_view> lines = linesOf(text);
  for (std::size_t c = 0; c < lines.size() && c < 13; ++c) {
    if (!endsWithV2000(lines[c])) continue;
    double atoms =
        base::parseIntJs(lines[c].substr(0, std::min<std::size_t>(3, lines[c].size())), 10);
    if (!(atoms > 0)) return false;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(atoms) && c + i < lines.size(); ++i) {
      std::string_view line = lines[c + i];
      if (line.size() <= 20) continue;
      double z = base::parseFloatJs(base::trimJs(line.substr(20, 10)));
      if (std::isfinite(z) && z != 0) return true;
    }
    return false;
  }
  return false;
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
  if (hasDepth(text)) {
    result.error = kDepthMolfileMessage;
    return result;
  }
  auto fragment = std::make_shared<const model::Fragment>(std::move(read.value->fragment));
  result.value = MolfileImport{model::normalizeFragment(fragment, bondLength),
                               std::move(read.value->name)};
  return result;
}

MolfileReading molfileReading(std::string_view text) {
  if (isV3000(text)) return {true, false};
  MolfileReadResult read = readMolfile(text);
  if (!read.ok()) return {};
  const std::vector<model::Atom>& atoms = read.value->fragment.atoms;
  bool stacked =
      atoms.size() > 1 && std::all_of(atoms.begin(), atoms.end(), [&](const model::Atom& a) {
        return std::abs(a.x - atoms[0].x) <= 1e-6 && std::abs(a.y - atoms[0].y) <= 1e-6;
      });
  if (read.value->aromatic || stacked || hasDepth(text)) return {true, true};
  return {};
}

}  // namespace quorix::interchange
