#include "interchange/molfile.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/number_text.h"
#include "base/text.h"
#include "chemistry/elements.h"
#include "interchange/open_geometry.h"

namespace quorix::interchange {

// Readers find no dimension code in columns 21-22 here and take the
// structure as 2-D from its zero z coordinates, which the writer always
// writes (checked with RDKit and Open Babel).
const std::string_view kMolfileProgramLine = "  Quorix          2D";

namespace {

using model::Atom;
using model::Bond;

// --- Writer --------------------------------------------------------------------

// A number right-aligned in `width` columns.
void appendRight(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

void appendInt(std::string& out, long long v, std::size_t width) {
  appendRight(out, std::to_string(v), width);
}

// A coordinate in ten columns with four decimals; a tiny value is written as
// 0 so that no negative zero shows.
std::string coordinate(double v) {
  return base::toFixed(std::fabs(v) < 5e-5 ? 0.0 : v, 4);
}

struct PropertyEntry {
  std::size_t line;
  int value;
};

void appendPropertyLines(std::string& out, std::string_view tag,
                         const std::vector<PropertyEntry>& entries) {
  for (std::size_t first = 0; first < entries.size(); first += 8) {
    std::size_t count = std::min<std::size_t>(8, entries.size() - first);
    out += "M  ";
    out += tag;
    appendInt(out, static_cast<long long>(count), 3);
    for (std::size_t k = first; k < first + count; ++k) {
      out += ' ';
      appendInt(out, static_cast<long long>(entries[k].line), 3);
      out += ' ';
      appendInt(out, entries[k].value, 3);
    }
    out += '\n';
  }
}

// The name on one line: line breaks would split the header.
std::string headerName(std::string_view name) {
  std::string oneLine;
  oneLine.reserve(name.size());
  for (char c : name)
    if (c != '\r' && c != '\n') oneLine += c;
  return base::cutUtf16(oneLine, 80);
}

MolfileWriteResult write(const model::Document& doc, std::vector<const Atom*> atoms,
                         const MolfileOptions& options) {
  MolfileWriteResult result;
  std::unordered_map<std::string_view, std::size_t> lineOf;
  lineOf.reserve(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) lineOf.emplace(atoms[i]->id, i + 1);
  std::vector<const Bond*> bonds;
  for (const auto& bond : doc.bonds)
    if (lineOf.count(bond->a) && lineOf.count(bond->b)) bonds.push_back(bond.get());

  // The counts line has three columns for each count; more would make a file
  // that every reader misreads.
  if (atoms.size() > kMaxMolfileCount || bonds.size() > kMaxMolfileCount) {
    result.error = "A V2000 molfile holds at most 999 atoms and 999 bonds; this structure has " +
                   std::to_string(atoms.size()) + " atoms and " + std::to_string(bonds.size()) +
                   " bonds.";
    return result;
  }

  double bondLength = doc.style.bondLength;
  double scale =
      kMolfileBondLength / (std::isfinite(bondLength) && bondLength > 0 ? bondLength : 40.0);
  double minX = 0, maxY = 0;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    minX = i == 0 ? atoms[i]->x : std::min(minX, atoms[i]->x);
    maxY = i == 0 ? atoms[i]->y : std::max(maxY, atoms[i]->y);
  }

  MolfileWrite w;
  std::string& out = w.text;
  out.reserve(100 + atoms.size() * 70 + bonds.size() * 22);
  out += headerName(options.name);
  out += '\n';
  out += kMolfileProgramLine;
  out += "\n\n";

  bool chiral = std::any_of(bonds.begin(), bonds.end(), [](const Bond* b) {
    return b->stereo == model::BondStereo::Wedge || b->stereo == model::BondStereo::Hash;
  });
  appendInt(out, static_cast<long long>(atoms.size()), 3);
  appendInt(out, static_cast<long long>(bonds.size()), 3);
  out += "  0  0";
  appendInt(out, chiral ? 1 : 0, 3);
  out += "  0  0  0  0  0999 V2000\n";

  std::vector<PropertyEntry> charges, isotopes, radicals;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const Atom& a = *atoms[i];
    std::string x = coordinate((a.x - minX) * scale);
    std::string y = coordinate((maxY - a.y) * scale);
    if (x.size() > 10 || y.size() > 10 || !std::isfinite(a.x) || !std::isfinite(a.y)) {
      result.error = "The structure is too large to write as a molfile.";
      return result;
    }
    appendRight(out, x, 10);
    appendRight(out, y, 10);
    out += "    0.0000 ";
    bool placeholder = a.label.has_value() || !chemistry::isElement(a.el);
    std::string_view symbol = placeholder ? std::string_view("R") : std::string_view(a.el);
    out += symbol;
    out.append(3 - std::min<std::size_t>(3, symbol.size()), ' ');
    out += " 0  0  0  0  0  0  0  0  0";
    appendInt(out, options.mapAtoms ? static_cast<long long>(i + 1) : 0, 3);
    out += "  0  0\n";
    w.order.push_back(a.id);
    if (placeholder) ++w.placeholders;
    if (a.charge != 0) charges.push_back({i + 1, a.charge});
    if (a.isotope && !placeholder) isotopes.push_back({i + 1, *a.isotope});
    if (a.radical) radicals.push_back({i + 1, *a.radical == 1 ? 2 : 3});
  }

  for (const Bond* b : bonds) {
    appendInt(out, static_cast<long long>(lineOf[b->a]), 3);
    appendInt(out, static_cast<long long>(lineOf[b->b]), 3);
    appendInt(out, b->order, 3);
    int stereo = 0;
    switch (b->stereo) {
      case model::BondStereo::Wedge:
        stereo = 1;
        break;
      case model::BondStereo::Hash:
        stereo = 6;
        break;
      case model::BondStereo::Wavy:
        stereo = 4;
        break;
      default:
        break;
    }
    if (b->order == 2 && options.unspecified.count(b->id)) stereo = 3;
    appendInt(out, stereo, 3);
    out += "  0  0  0\n";
  }

  appendPropertyLines(out, "CHG", charges);
  appendPropertyLines(out, "ISO", isotopes);
  appendPropertyLines(out, "RAD", radicals);
  out += "M  END\n";
  result.value = std::move(w);
  return result;
}

// --- Reader --------------------------------------------------------------------

// Lines split at LF, CR LF and a lone CR; a final line break leaves an empty
// last line, as a split of the text does.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool isAsciiSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The fields of one line by columns `from` to `to` (from 1, inclusive),
// counted in UTF-16 units as the page counts them. ASCII lines, the rule, are
// cut in place; other lines are converted once.
class LineColumns {
 public:
  explicit LineColumns(std::string_view line) : line_(line), ascii_(isAscii(line)) {
    if (!ascii_) units_ = base::toUtf16(line);
  }

  /// Valid until the next call.
  std::string_view text(std::size_t from, std::size_t to) {
    if (ascii_) {
      if (from > line_.size()) return {};
      return line_.substr(from - 1, to - from + 1);
    }
    if (from > units_.size()) return {};
    scratch_ = base::fromUtf16(std::u16string_view(units_).substr(from - 1, to - from + 1));
    return scratch_;
  }
  std::int64_t integer(std::size_t from, std::size_t to) { return parseIntOrZero(text(from, to)); }
  /// The whole number that fills the field (spaces around it allowed), or
  /// nothing when the field is blank, cut short or holds anything else.
  std::optional<std::int64_t> wholeInteger(std::size_t from, std::size_t to);
  double number(std::size_t from, std::size_t to);
  std::size_t length() const { return ascii_ ? line_.size() : units_.size(); }

 private:
  std::string_view line_;
  bool ascii_;
  std::u16string units_;
  std::string scratch_;
};

// parseFloat of a coordinate field. Fields of a few digits without an
// exponent are read exactly here (digits and a power of ten, both exact,
// give a correctly rounded quotient, as strtod would); others go the long way.
double LineColumns::number(std::size_t from, std::size_t to) {
  std::string_view field = text(from, to);
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  while (i < field.size() && isAsciiSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool any = false, point = false;
  for (; i < field.size(); ++i) {
    char c = field[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (point) ++decimals;
      if (digits == 0 && c == '0') continue;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (++count > 15) return base::parseFloatJs(field);
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  bool exponent = i < field.size() && (field[i] == 'e' || field[i] == 'E');
  bool plain = i == field.size() || static_cast<unsigned char>(field[i]) < 0x80;
  if (!any || exponent || !plain || decimals > 15) return base::parseFloatJs(field);
  double value = static_cast<double>(digits) / kPowers[decimals];
  return negative ? -value : value;
}

std::optional<std::int64_t> LineColumns::wholeInteger(std::size_t from, std::size_t to) {
  if (to > length()) return std::nullopt;
  std::string_view field = text(from, to);
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  std::size_t digits = i;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  if (i == digits) return std::nullopt;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i != field.size()) return std::nullopt;
  return parseIntOrZero(field);
}

// "m12", "mb3": the reader's identifiers.
std::string numberedId(std::string_view prefix, std::int64_t n) {
  std::string id(prefix);
  id += std::to_string(n);
  return id;
}

// The page's trim of a short text.
std::string_view trimmedAscii(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Pairs of atom numbers seen, for the first-bond-wins rule: open addressing
// over a flat table, as a bond block can hold up to 999 lines.
class PairSet {
 public:
  explicit PairSet(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    slots_.assign(capacity, 0);
  }
  /// Adds the pair (both at least 1); answers false when it was there.
  bool insert(std::uint64_t a, std::uint64_t b) {
    std::uint64_t key = std::min(a, b) << 32 | std::max(a, b);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = (key * 0x9E3779B97F4A7C15ull) >> 40 & mask;; at = (at + 1) & mask) {
      if (slots_[at] == key) return false;
      if (slots_[at] == 0) {
        slots_[at] = key;
        return true;
      }
    }
  }

 private:
  std::vector<std::uint64_t> slots_;
};

bool endsWithMarker(std::string_view line, std::string_view marker) {
  if (!isAscii(line)) {
    std::string t = base::trimEndJs(line);
    return t.size() >= marker.size() &&
           std::string_view(t).substr(t.size() - marker.size()) == marker;
  }
  while (!line.empty() && isAsciiSpace(line.back())) line.remove_suffix(1);
  return line.size() >= marker.size() && line.substr(line.size() - marker.size()) == marker;
}

int clampInt(std::int64_t v, int lo, int hi) {
  return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi));
}

// The document's ranges: charges -9 to 9, mass numbers up to 400.
constexpr int kMaxCharge = 9;
constexpr int kMaxIsotope = 400;

}  // namespace

MolfileSymbol readMolfileSymbol(std::string_view symbol) {
  MolfileSymbol r;
  if (symbol == "D" || symbol == "T") {
    r.el = "H";
    r.isotope = symbol == "D" ? 2 : 3;
    return r;
  }
  std::string normal;
  if (isAscii(symbol)) {
    for (std::size_t i = 0; i < symbol.size(); ++i) {
      char c = symbol[i];
      if (i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      normal += c;
    }
  } else {
    std::vector<char32_t> cps = base::codePoints(symbol);
    for (std::size_t i = 0; i < cps.size(); ++i)
      base::appendUtf8(normal,
                       i == 0 ? base::upperCodePoint(cps[i]) : base::lowerCodePoint(cps[i]));
  }
  if (chemistry::isElement(normal)) {
    r.el = std::move(normal);
    return r;
  }
  std::string upper = base::toUpperJs(symbol);
  if (upper == "R" || upper == "R#") {
    r.label.emplace(1, 'R');
  } else if (symbol == "*" || symbol == "A" || symbol == "Q" || symbol == "L") {
    r.label.emplace(1, 'X');
  } else {
    r.label.emplace(symbol);
  }
  return r;
}

MolfileWriteResult writeMolfile(const model::Document& doc, const MolfileOptions& options) {
  std::vector<const Atom*> atoms;
  atoms.reserve(doc.atoms.size());
  for (const auto& a : doc.atoms) atoms.push_back(a.get());
  return write(doc, std::move(atoms), options);
}

MolfileWriteResult writeMolfile(const model::Document& doc, const std::vector<std::string>& atomIds,
                                const MolfileOptions& options) {
  std::vector<const Atom*> atoms;
  std::unordered_set<std::string_view> seen;
  for (const std::string& id : atomIds) {
    const Atom* a = doc.atoms.find(id);
    // An atom named twice is written once: a second line would double it.
    if (a && seen.insert(a->id).second) atoms.push_back(a);
  }
  return write(doc, std::move(atoms), options);
}

std::int64_t parseIntOrZero(std::string_view field) {
  // The common field: spaces, a sign and a few digits.
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = i < field.size() && field[i] == '-';
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  std::size_t start = i;
  std::int64_t n = 0;
  while (i < field.size() && i - start < 15 && field[i] >= '0' && field[i] <= '9')
    n = n * 10 + (field[i++] - '0');
  bool ended = i == field.size() || (static_cast<unsigned char>(field[i]) < 0x80 &&
                                     !(field[i] >= '0' && field[i] <= '9'));
  if (i > start && ended) return negative ? -n : n;
  // parseInt skips leading white space itself; what follows the digits is ignored.
  double v = base::parseIntJs(field, 10);
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, -9.0e15, 9.0e15));
}

bool isV3000(std::string_view text) {
  std::size_t start = 0;
  for (int line = 0; line < 5 && start <= text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    std::string_view current =
        text.substr(start, end == std::string_view::npos ? end : end - start);
    if (endsWithMarker(current, "V3000")) return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

bool looksLikeMolfile(std::string_view text) {
  std::string head = base::cutUtf16(text, 600);
  if (head.find("V2000") == std::string::npos && head.find("V3000") == std::string::npos)
    return false;
  for (std::size_t at = text.find('M'); at != std::string_view::npos; at = text.find('M', at + 1)) {
    std::size_t pos = at + 1;
    bool space = false;
    while (pos < text.size()) {
      std::size_t next = pos;
      if (!base::isJsWhitespace(base::decodeUtf8(text, next))) break;
      pos = next;
      space = true;
    }
    if (space && text.substr(pos, 3) == "END") return true;
  }
  return false;
}

MolfileReadResult readMolfile(std::string_view text) {
  MolfileReadResult result;
  std::vector<std::string_view> lines = splitLines(text);

  std::size_t counts = lines.size();
  for (std::size_t i = 0; i < std::min<std::size_t>(13, lines.size()); ++i) {
    if (endsWithMarker(lines[i], "V2000")) {
      counts = i;
      break;
    }
  }
  if (counts == lines.size()) {
    result.error =
        isV3000(text) ? "V3000 molfiles need conversion first." : "This is not a molfile.";
    return result;
  }
  LineColumns countsLine(lines[counts]);
  // A count with a stray character (" 2~") would read as a smaller number and
  // leave the rest of the structure behind as if it were not there.
  std::optional<std::int64_t> atomField = countsLine.wholeInteger(1, 3);
  std::optional<std::int64_t> bondField = countsLine.wholeInteger(4, 6);
  if (!atomField || !bondField) {
    result.error = "The counts line is malformed.";
    return result;
  }
  std::int64_t atomCount = *atomField;
  std::int64_t bondCount = *bondField;
  // A negative bond count would let the atom lines run past the end.
  if (atomCount < 0 || bondCount < 0 ||
      static_cast<std::int64_t>(counts) + atomCount + bondCount >
          static_cast<std::int64_t>(lines.size()) - 1) {
    result.error = "The molfile is truncated.";
    return result;
  }

  MolfileRead read;
  read.name = counts >= 3 ? base::trimJs(lines[counts - 3]) : std::string();
  std::vector<Atom>& atoms = read.fragment.atoms;
  atoms.reserve(static_cast<std::size_t>(atomCount));
  for (std::int64_t i = 0; i < atomCount; ++i) {
    LineColumns line(lines[counts + 1 + static_cast<std::size_t>(i)]);
    double x = line.number(1, 10);
    double y = line.number(11, 20);
    double z = line.number(21, 30);
    if (std::isfinite(z) && z != 0) read.depth = true;
    std::string_view field = line.text(32, 34);
    std::string symbol(isAscii(field) ? trimmedAscii(field) : base::trimJs(field));
    // Infinity and 1e999 are numbers to parseFloat, but no place to draw.
    if (!std::isfinite(x) || !std::isfinite(y) || symbol.empty()) {
      result.error = "Atom " + std::to_string(i + 1) + " is malformed.";
      return result;
    }
    Atom& atom = atoms.emplace_back();
    atom.id = numberedId("m", i + 1);
    atom.x = x;
    atom.y = -y + 0.0;  // no negative zero
    MolfileSymbol reading = readMolfileSymbol(symbol);
    atom.el = std::move(reading.el);
    atom.label = std::move(reading.label);
    atom.isotope = reading.isotope;
    switch (line.integer(37, 39)) {
      case 1:
        atom.charge = 3;
        break;
      case 2:
        atom.charge = 2;
        break;
      case 3:
        atom.charge = 1;
        break;
      case 4:
        atom.radical = 1;
        break;
      case 5:
        atom.charge = -1;
        break;
      case 6:
        atom.charge = -2;
        break;
      case 7:
        atom.charge = -3;
        break;
      default:
        break;
    }
    std::int64_t map = line.integer(61, 63);
    if (map > 0) read.maps.emplace(atom.id, static_cast<int>(std::min<std::int64_t>(map, 999)));
  }

  PairSet pairs(static_cast<std::size_t>(bondCount));
  std::unordered_set<std::string> either;
  std::size_t firstBond = counts + 1 + static_cast<std::size_t>(atomCount);
  read.fragment.bonds.reserve(static_cast<std::size_t>(bondCount));
  for (std::int64_t i = 0; i < bondCount; ++i) {
    LineColumns line(lines[firstBond + static_cast<std::size_t>(i)]);
    // A line cut short would lose its bond, or read a double bond as single.
    std::optional<std::int64_t> first = line.wholeInteger(1, 3);
    std::optional<std::int64_t> second = line.wholeInteger(4, 6);
    std::optional<std::int64_t> kind = line.wholeInteger(7, 9);
    // Every writer writes the stereo field; a line that ends before it was
    // cut, and may have lost a wedge with it.
    bool stereoCut = line.length() < 12;
    if (!first || !second || !kind || stereoCut) {
      result.error = "Bond " + std::to_string(i + 1) + " is malformed.";
      return result;
    }
    std::int64_t a = *first;
    std::int64_t b = *second;
    if (a < 1 || b < 1 || a > atomCount || b > atomCount || a == b) continue;
    if (!pairs.insert(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b))) continue;
    std::int64_t type = *kind;
    std::int64_t stereo = line.integer(10, 12);
    Bond& bond = read.fragment.bonds.emplace_back();
    bond.id = numberedId("mb", i + 1);
    bond.a = numberedId("m", a);
    bond.b = numberedId("m", b);
    bond.order = type == 2 ? 2 : type == 3 ? 3 : 1;
    if (type == 4) read.aromatic = true;
    // Stereo 3 on a double bond leaves its geometry open; read as a plain
    // double bond it would take the geometry of its coordinates.
    if (type == 2 && stereo == 3) either.insert(bond.id);
    if (bond.order == 1) {
      bond.stereo = stereo == 1   ? model::BondStereo::Wedge
                    : stereo == 6 ? model::BondStereo::Hash
                    : stereo == 4 ? model::BondStereo::Wavy
                                  : model::BondStereo::None;
    }
  }
  read.unopened = markOpenGeometry(read.fragment, either);

  bool chargesReset = false;
  for (std::size_t li = firstBond + static_cast<std::size_t>(bondCount); li < lines.size(); ++li) {
    std::string_view raw = lines[li];
    if (raw.substr(0, 6) == "M  END" || raw.substr(0, 4) == "$$$$") break;
    std::string_view tag = raw.substr(0, 6);
    if (tag != "M  CHG" && tag != "M  ISO" && tag != "M  RAD") continue;
    if (tag == "M  CHG" && !chargesReset) {
      for (Atom& atom : atoms) atom.charge = 0;
      chargesReset = true;
    }
    LineColumns line(raw);
    std::int64_t entries = line.integer(7, 9);
    for (std::int64_t k = 0; k < entries; ++k) {
      std::size_t from = 10 + 8 * static_cast<std::size_t>(k);
      // A line that promises more entries than it holds was cut short: the
      // charges or isotopes it lost would go unnoticed.
      if (from + 7 > line.length()) {
        result.error = "The molfile is truncated.";
        return result;
      }
      std::int64_t index = line.integer(from, from + 3);
      std::int64_t value = line.integer(from + 4, from + 7);
      if (index < 1 || index > atomCount) continue;
      Atom& atom = atoms[static_cast<std::size_t>(index - 1)];
      if (tag == "M  CHG") {
        atom.charge = clampInt(value, -kMaxCharge, kMaxCharge);
      } else if (tag == "M  ISO") {
        if (value > 0) atom.isotope = clampInt(value, 1, kMaxIsotope);
      } else if (value == 2) {
        atom.radical = 1;
      } else if (value == 0) {
        atom.radical.reset();
      } else {
        atom.radical = 2;
      }
    }
  }
  result.value = std::move(read);
  return result;
}

}  // namespace quorix::interchange
