/*
 * Holds the vocabulary of atom labels as constant tables and turns label text into items. Two
 * readers share the tables: one splits a label into atoms, groups, generics, parentheses and bond
 * signs, the other turns a group's structure string into atoms and bonds. A charge sign has to be
 * taken off before splitting, because the splitter treats a dash as a mere separator. The items
 * carry the structure strings unparsed; `groupStructure` parses them on demand and keeps the
 * results, and the element counts are worked out from those parsed structures.
 */
#include "chemistry/label_tables.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "base/text.h"
#include "chemistry/elements.h"

namespace quorix::chemistry {
namespace {

// Written with alternating double bonds because `parseGroupSmiles` has no aromatic notation: it
// would take a lower-case "c" as an atom named "c".
constexpr std::string_view kPhenyl = "C1=CC=CC=C1";

// Each string must start at the atom that bonds to the rest of the label, since the reader makes
// the first atom index 0 and the attachment bond is counted there. Boc, for instance, starts at
// its C=O carbon.
constexpr Abbreviation kAbbreviations[] = {
    {"Me", "C"},
    {"Et", "CC"},
    {"Pr", "CCC"},
    {"nPr", "CCC"},
    {"iPr", "C(C)C"},
    {"Bu", "CCCC"},
    {"nBu", "CCCC"},
    {"iBu", "CC(C)C"},
    {"sBu", "C(C)CC"},
    {"tBu", "C(C)(C)C"},
    {"Ph", kPhenyl},
    {"Tol", "C1=CC=C(C)C=C1"},
    {"Bn", "CC1=CC=CC=C1"},
    {"Bz", "C(=O)C1=CC=CC=C1"},
    {"Ac", "C(=O)C"},
    {"Cy", "C1CCCCC1"},
    {"Mes", "C1=C(C)C=C(C)C=C1C"},
    {"Boc", "C(=O)OC(C)(C)C"},
    {"Cbz", "C(=O)OCC1=CC=CC=C1"},
    {"Fmoc", "C(=O)OCC1C2=CC=CC=C2C2=CC=CC=C12"},
    {"Alloc", "C(=O)OCC=C"},
    {"Troc", "C(=O)OCC(Cl)(Cl)Cl"},
    {"Piv", "C(=O)C(C)(C)C"},
    {"Ts", "S(=O)(=O)C1=CC=C(C)C=C1"},
    {"Ms", "S(=O)(=O)C"},
    {"Tf", "S(=O)(=O)C(F)(F)F"},
    {"Ns", "S(=O)(=O)C1=CC=CC=C1[N+](=O)[O-]"},
    {"TMS", "[Si](C)(C)C"},
    {"TES", "[Si](CC)(CC)CC"},
    {"TBS", "[Si](C)(C)C(C)(C)C"},
    {"TBDMS", "[Si](C)(C)C(C)(C)C"},
    {"TIPS", "[Si](C(C)C)(C(C)C)C(C)C"},
    {"TBDPS", "[Si](C1=CC=CC=C1)(C1=CC=CC=C1)C(C)(C)C"},
    {"Tr", "C(C1=CC=CC=C1)(C1=CC=CC=C1)C1=CC=CC=C1"},
    {"Trt", "C(C1=CC=CC=C1)(C1=CC=CC=C1)C1=CC=CC=C1"},
    {"PMB", "CC1=CC=C(OC)C=C1"},
    {"MOM", "COC"},
    {"THP", "C1CCCCO1"},
    {"Bpin", "B1OC(C)(C)C(C)(C)O1"},
};

// In table order; sorted longest first where they are used.
constexpr FormulaGroup kFormulaGroupTable[] = {
    {"NO2", "[N+](=O)[O-]", -1, false}, {"O2N", "[N+](=O)[O-]", -1, true},
    {"N3", "N=[N+]=[N-]", -1, false},   {"SO", "S(=O)", 0, false},
    {"SO2", "S(=O)(=O)", 0, false},     {"SO3", "S(=O)(=O)O", 3, false},
    {"SO2H", "S(=O)O", -1, false},      {"SO3H", "S(=O)(=O)O", -1, false},
    {"HO3S", "S(=O)(=O)O", -1, true},   {"PO", "P(=O)", 0, false},
    {"PO3H2", "P(=O)(O)O", -1, false},  {"C6H5", kPhenyl, -1, false},
    {"C2H5", "CC", -1, false},
};

// The tokenizer takes the first name that matches, so a name must come before its own prefixes:
// "SO3H" before "SO3" before "SO". Two different names of equal length cannot both match at one
// position, so the stable order of ties affects only how the list reads.
template <typename T, typename Name>
std::vector<T> longestFirst(std::vector<T> list, Name name) {
  std::stable_sort(list.begin(), list.end(),
                   [&](const T& a, const T& b) { return name(a).size() > name(b).size(); });
  return list;
}

// Plain range tests do not depend on the locale and accept the negative `char` values that bytes
// of a UTF-8 sign can have, which the <cctype> functions do not.
bool isLowerAscii(char c) {
  return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Each of these four signs takes three bytes in UTF-8, so they are compared as strings and never
// through a single `char`.
constexpr std::string_view kTripleBond = "\xE2\x89\xA1";  // ≡
constexpr std::string_view kEnDash = "\xE2\x80\x93";      // –
constexpr std::string_view kMinusSign = "\xE2\x88\x92";   // −
constexpr std::string_view kPrime = "\xE2\x80\xB2";       // ′

LabelItem countedItem(LabelItem item, const CountRead& count) {
  item.count = count.count;
  return item;
}

// Reads one item per pass, trying the readings in a fixed order: parentheses, bond signs, dashes,
// prefixed names, formula groups, abbreviations, generics, elements. The order settles overlaps:
// "Ph" is phenyl and not phosphorus, "Me" is methyl and not the generic "M". "CO2Et" gives the
// atom C, the atom O with count 2 and the group for Et. One unreadable spot makes the whole label
// unreadable.
std::optional<LabelTokenization> tokenize(std::string_view text, std::size_t pos, bool nested,
                                          int depth) {
  std::vector<LabelItem> items;
  // The count after an item; false when it is too large to read.
  auto readCountInto = [&](LabelItem item, std::size_t at) -> std::optional<std::size_t> {
    std::optional<CountRead> count = readCount(text, at);
    if (!count) return std::nullopt;
    items.push_back(countedItem(std::move(item), *count));
    return count->next;
  };
  while (pos < text.size()) {
    char c = text[pos];
    if (c == ')') {
      // The position returned is that of the ")" itself, so the caller has to step over it.
      if (nested) return LabelTokenization{std::move(items), pos};
      // A ")" at the top level closes nothing, so the label is refused.
      return std::nullopt;
    }
    if (c == '(') {
      // Bounds the recursion: from the top level 32 nested parentheses are read and the 33rd is
      // refused.
      if (depth >= kMaxLabelNesting) return std::nullopt;
      std::optional<LabelTokenization> inner = tokenize(text, pos + 1, true, depth + 1);
      // Empty parentheses are refused along with unreadable contents.
      if (!inner || inner->items.empty()) return std::nullopt;
      LabelItem paren;
      paren.kind = LabelItemKind::Paren;
      paren.items = std::move(inner->items);
      // The count stands after the ")". In "(CH3)2" the inner list stops at offset 4, the count is
      // read at 5 and gives 2, and reading goes on at 6.
      std::optional<std::size_t> next = readCountInto(std::move(paren), inner->next + 1);
      if (!next) return std::nullopt;
      pos = *next;
      continue;
    }
    if (std::size_t sign = detail::bondSignAt(text, pos)) {
      LabelItem bond;
      bond.kind = LabelItemKind::Bond;
      // "#" and "≡" both mean order 3. No count is read after a bond sign, so the item keeps its
      // count of 1.
      bond.order = c == '=' ? 2 : 3;
      items.push_back(std::move(bond));
      pos += sign;
      continue;
    }
    // A dash only separates.
    if (c == '-') {
      ++pos;
      continue;
    }
    if (detail::matchesAt(text, pos, kEnDash) || detail::matchesAt(text, pos, kMinusSign)) {
      // The en dash and the minus sign are both three bytes long, so one step fits either.
      pos += 3;
      continue;
    }
    std::string prefixed = detail::prefixedNameAt(text, pos);
    if (!prefixed.empty()) {
      const Abbreviation* abbreviation = findAbbreviation(prefixed);
      // The prefix pattern also accepts pairs that the table lacks, such as "s-Pr". These end the
      // reading here, with no retry as another kind of item.
      if (abbreviation == nullptr) return std::nullopt;
      LabelItem group;
      group.kind = LabelItemKind::Group;
      group.smiles = std::string(abbreviation->smiles);
      group.next = -1;
      // The text read is one byte longer than the joined name because of the dash: "t-Bu" takes 4
      // bytes, "tBu" only 3.
      std::optional<std::size_t> next = readCountInto(std::move(group), pos + 4);
      if (!next) return std::nullopt;
      pos = *next;
      continue;
    }
    // A start-only group counts as at the start when nothing is read yet in
    // this list, so "-O2N" is a nitro group like "O2N".
    const FormulaGroup* formula = nullptr;
    for (const FormulaGroup& g : formulaGroups()) {
      // Without the start-only test "CO2NH2" would have its "O2N" taken as a nitro group; with it
      // the label reads C, O twice, N, H twice. Each pair of parentheses has its own list, so
      // "(O2N)" still counts as a start.
      if (detail::matchesAt(text, pos, g.name) && (!g.startOnly || items.empty())) {
        formula = &g;
        break;
      }
    }
    if (formula != nullptr) {
      LabelItem group;
      group.kind = LabelItemKind::Group;
      group.smiles = std::string(formula->smiles);
      // The continuation atom is an index into the parsed structure. For "SO3", S is atom 0 and
      // the oxygens are 1, 2 and 3, so next = 3 continues from the single-bonded oxygen.
      group.next = formula->next;
      std::optional<std::size_t> next = readCountInto(std::move(group), pos + formula->name.size());
      if (!next) return std::nullopt;
      pos = *next;
      continue;
    }
    std::string_view abbreviation = detail::abbreviationAt(text, pos);
    if (!abbreviation.empty()) {
      LabelItem group;
      group.kind = LabelItemKind::Group;
      // The lookup cannot fail, because the name was taken from the same table.
      group.smiles = std::string(findAbbreviation(abbreviation)->smiles);
      group.next = -1;
      std::optional<std::size_t> next = readCountInto(std::move(group), pos + abbreviation.size());
      if (!next) return std::nullopt;
      pos = *next;
      continue;
    }
    std::string_view generic = detail::genericAt(text, pos);
    if (!generic.empty()) {
      // Primes belong to the name and come before the count, so "R'2" is two copies of "R'".
      std::size_t end = pos + generic.size();
      while (std::size_t prime = detail::primeAt(text, end)) end += prime;
      LabelItem item;
      item.kind = LabelItemKind::Generic;
      item.text = std::string(text.substr(pos, end - pos));
      std::optional<std::size_t> next = readCountInto(std::move(item), end);
      if (!next) return std::nullopt;
      pos = *next;
      continue;
    }
    std::string_view element = detail::elementAt(text, pos);
    if (element.empty()) return std::nullopt;
    LabelItem atom;
    atom.kind = LabelItemKind::Atom;
    atom.el = std::string(element);
    std::optional<std::size_t> next = readCountInto(std::move(atom), pos + element.size());
    if (!next) return std::nullopt;
    pos = *next;
  }
  // The text ended before the ")" that a nested list needs.
  if (nested) return std::nullopt;
  return LabelTokenization{std::move(items), pos};
}

}  // namespace

const std::vector<Abbreviation>& abbreviations() {
  static const std::vector<Abbreviation> list(std::begin(kAbbreviations), std::end(kAbbreviations));
  return list;
}

// The pointer goes into the constant table, so it stays valid for the whole run of the program.
const Abbreviation* findAbbreviation(std::string_view name) {
  for (const Abbreviation& a : kAbbreviations)
    if (a.name == name) return &a;
  return nullptr;
}

// Built on the first call and kept. The views point at string literals, so they can be copied and
// held freely.
const std::vector<std::string_view>& abbreviationNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const Abbreviation& a : kAbbreviations) list.push_back(a.name);
    return longestFirst(list, [](std::string_view n) { return n; });
  }();
  return names;
}

// Built once from the table. The tokenizer relies on the sorted order to find "SO2H" before "SO2".
const std::vector<FormulaGroup>& formulaGroups() {
  static const std::vector<FormulaGroup> groups = longestFirst(
      std::vector<FormulaGroup>(std::begin(kFormulaGroupTable), std::end(kFormulaGroupTable)),
      [](const FormulaGroup& g) { return g.name; });
  return groups;
}

// The order matters: "E" would also match the start of "EWG" and "EDG", and "L" the start of "LG",
// so the longer names come first.
const std::array<std::string_view, 13>& genericLabels() {
  static constexpr std::array<std::string_view, 13> kGenerics = {
      "EWG", "EDG", "PG", "LG", "Nu", "Ar", "R", "X", "Y", "Z", "L", "M", "E"};
  return kGenerics;
}

bool isHalogen(std::string_view el) {
  return el == "F" || el == "Cl" || el == "Br" || el == "I";
}

const std::array<std::string_view, 5>& negativeChargeOrder() {
  static constexpr std::array<std::string_view, 5> kOrder = {"O", "S", "N", "C", "B"};
  return kOrder;
}

const std::array<std::string_view, 5>& positiveChargeOrder() {
  static constexpr std::array<std::string_view, 5> kOrder = {"N", "P", "S", "O", "C"};
  return kOrder;
}

// Walks the text once. `previous` is the atom the next one bonds to, and `pending` the order of
// that bond, which falls back to 1 after use. "C1=CC=CC=C1" gives atoms 0 to 5 joined in a chain
// with orders 2, 1, 2, 1, 2, and the last digit adds the single bond between 0 and 5.
GroupStructure parseGroupSmiles(std::string_view smiles) {
  GroupStructure out;
  int previous = -1;
  int pending = 1;
  std::vector<int> branches;
  struct RingOpen {
    int atom;
    int order;
  };
  std::unordered_map<char, RingOpen> rings;
  auto addAtom = [&](std::string el, int charge) {
    int index = static_cast<int>(out.atoms.size());
    out.atoms.push_back({std::move(el), charge});
    // The first atom has nothing before it, so it adds no bond.
    if (previous >= 0) out.bonds.push_back({previous, index, pending});
    previous = index;
    pending = 1;
  };
  std::size_t i = 0;
  while (i < smiles.size()) {
    char c = smiles[i];
    if (c == '(') {
      // Remembers the branching atom; the matching ")" goes back to it. In "S(=O)(=O)C" both
      // oxygens and the carbon therefore bond to the sulfur.
      branches.push_back(previous);
      ++i;
    } else if (c == ')') {
      previous = branches.empty() ? -1 : branches.back();
      if (!branches.empty()) branches.pop_back();
      ++i;
    } else if (c == '=' || c == '#') {
      pending = c == '=' ? 2 : 3;
      ++i;
    } else if (isDigit(c)) {
      // Each digit character is a ring label of its own, so the "12" that ends Fmoc closes rings 1
      // and 2 on the same atom.
      auto open = rings.find(c);
      if (open != rings.end()) {
        // A bond sign may stand before either of the two digits, so the higher order counts.
        out.bonds.push_back({open->second.atom, previous, std::max(open->second.order, pending)});
        // Erasing the entry lets a digit be used again: Fmoc closes its first ring 2 and opens
        // another on the next atom.
        rings.erase(open);
      } else {
        rings[c] = {previous, pending};
      }
      pending = 1;
      ++i;
    } else if (c == '[') {
      std::size_t close = smiles.find(']', i);
      if (close == std::string_view::npos) close = smiles.size();
      std::string_view inside = smiles.substr(i + 1, close - i - 1);
      std::size_t symbolLength = 0;
      if (!inside.empty() && inside[0] >= 'A' && inside[0] <= 'Z') {
        symbolLength = 1;
        if (inside.size() > 1 && isLowerAscii(inside[1])) symbolLength = 2;
      }
      std::string_view rest = inside.substr(symbolLength);
      // Only a lone "+" or "-" after the symbol sets a charge: "[N+]" is N with +1, "[Si]" is
      // neutral.
      addAtom(std::string(inside.substr(0, symbolLength)), rest == "+" ? 1 : rest == "-" ? -1 : 0);
      i = close + 1;
    } else {
      // Cl and Br are the only two-letter symbols read without brackets, so silicon is written
      // "[Si]" in the tables.
      std::size_t length = smiles.substr(i, 2) == "Cl" || smiles.substr(i, 2) == "Br" ? 2 : 1;
      addAtom(std::string(smiles.substr(i, length)), 0);
      i += length;
    }
  }
  return out;
}

// The key is an owned copy, so the caller's text need not outlive the call. The shared pointer
// keeps a structure alive for its holders even after the cache is emptied, which happens when a
// new text arrives with more than 256 entries held.
std::shared_ptr<const GroupStructure> groupStructure(std::string_view smiles) {
  static std::unordered_map<std::string, std::shared_ptr<const GroupStructure>> cache;
  std::string key(smiles);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() > 256) cache.clear();
  auto parsed = std::make_shared<const GroupStructure>(parseGroupSmiles(smiles));
  cache.emplace(std::move(key), parsed);
  return parsed;
}

ElementCounts structureElementCounts(const GroupStructure& structure, int attachmentOrder) {
  std::vector<int> bondSum(structure.atoms.size(), 0);
  for (const GroupBond& b : structure.bonds) {
    bondSum[b.a] += b.order;
    bondSum[b.b] += b.order;
  }
  // Atom 0 also bonds to the rest of the label, and without this it would get too many hydrogens.
  // In Ac, "C(=O)C", its sum is 2 + 1 + 1 = 4, which leaves none; the methyl carbon has a sum of 1
  // and gets three.
  if (!bondSum.empty()) bondSum[0] += attachmentOrder;
  ElementCounts counts;
  for (std::size_t i = 0; i < structure.atoms.size(); ++i) {
    const GroupAtom& atom = structure.atoms[i];
    if (!isElement(atom.el)) continue;
    counts[atom.el] += 1;
    int h = implicitHydrogens(atom.el, atom.charge, 0, bondSum[i]).hydrogens;
    // Adding only positive numbers keeps an "H" entry out of the counts of a structure without
    // hydrogens.
    if (h > 0) counts["H"] += h;
  }
  return counts;
}

// Ph, for example, gives C 6 and H 5, because the attachment bond takes the place of one hydrogen.
std::optional<ElementCounts> abbreviationElementCounts(std::string_view name) {
  const Abbreviation* abbreviation = findAbbreviation(name);
  if (abbreviation == nullptr) return std::nullopt;
  return structureElementCounts(*groupStructure(abbreviation->smiles), 1);
}

std::optional<CountRead> readCount(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  long value = 0;
  while (end < text.size() && isDigit(text[end])) {
    // Capping at 1000, one above the limit, keeps a long run of digits from overflowing while
    // still marking it as too large: "12345" goes 1, 12, 123, 1000, 1000.
    value = std::min<long>(value * 10 + (text[end] - '0'), kMaxLabelCount + 1L);
    ++end;
  }
  if (value > kMaxLabelCount) return std::nullopt;
  // Zero becomes 1, which covers both a missing number and a written 0; `end` tells them apart,
  // since it moves only past digits.
  return CountRead{std::max<int>(static_cast<int>(value), 1), end};
}

// A nested call starts at depth 1, as its opening parenthesis is already behind it. An empty text
// gives an empty item list at the top level, but nothing when nested, because the ")" is missing.
std::optional<LabelTokenization> tokenizeLabel(std::string_view text, std::size_t start,
                                               bool nested) {
  if (start > text.size()) return std::nullopt;
  return tokenize(text, start, nested, nested ? 1 : 0);
}

namespace detail {

SignedLabel splitLabelCharge(std::string_view label) {
  SignedLabel out{base::trimJs(label), 0};
  // A label that is just a sign stays as text. The length is taken in UTF-16 units, so a lone "−"
  // counts as one although it has three bytes.
  if (base::utf16Length(out.text) <= 1) return out;
  std::string_view text = out.text;
  if (text.back() == '+' || text.back() == '-') {
    // `text` is a view into `out.text`, so the sign must be read before the string is shortened.
    // One sign at most is removed: "NH3+" becomes "NH3" with charge +1.
    out.charge = text.back() == '+' ? 1 : -1;
    out.text.pop_back();
  } else if (text.size() >= kMinusSign.size() &&
             text.substr(text.size() - kMinusSign.size()) == kMinusSign) {
    out.charge = -1;
    out.text.resize(text.size() - kMinusSign.size());
  }
  return out;
}

std::size_t primeAt(std::string_view text, std::size_t pos) {
  if (pos < text.size() && text[pos] == '\'') return 1;
  return matchesAt(text, pos, kPrime) ? kPrime.size() : 0;
}

std::size_t bondSignAt(std::string_view text, std::size_t pos) {
  if (pos < text.size() && (text[pos] == '=' || text[pos] == '#')) return 1;
  return matchesAt(text, pos, kTripleBond) ? kTripleBond.size() : 0;
}

// The second letter's case decides: "Co" is cobalt, while "CO" gives C and leaves the O for the
// next item. If two letters form no symbol, the first is tried alone.
std::string_view elementAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return {};
  if (pos + 1 < text.size() && isLowerAscii(text[pos + 1])) {
    std::string_view two = text.substr(pos, 2);
    if (const Element* e = elementBySymbol(two)) return e->symbol;
  }
  if (const Element* e = elementBySymbol(text.substr(pos, 1))) return e->symbol;
  return {};
}

std::string_view genericAt(std::string_view text, std::size_t pos) {
  for (std::string_view name : genericLabels()) {
    if (!matchesAt(text, pos, name)) continue;
    std::size_t after = pos + name.size();
    // Leaves real element symbols to `elementAt`: in "Mg" the "M" is followed by a lower-case
    // letter, so it is no generic.
    if (after < text.size() && isLowerAscii(text[after])) continue;
    return name;
  }
  return {};
}

std::string prefixedNameAt(std::string_view text, std::size_t pos) {
  // Four bytes must remain, which also keeps the look at the dash within the text.
  if (pos + 4 > text.size() || text[pos + 1] != '-') return {};
  char letter = text[pos];
  if (letter != 't' && letter != 'n' && letter != 'i' && letter != 's') return {};
  std::string_view name = text.substr(pos + 2, 2);
  if (name != "Bu" && name != "Pr") return {};
  return std::string(1, letter) + std::string(name);
}

std::string_view abbreviationAt(std::string_view text, std::size_t pos) {
  // The first match is the longest because of the list's order: "Troc" is found before "Tr".
  for (std::string_view name : abbreviationNames())
    if (matchesAt(text, pos, name)) return name;
  return {};
}

}  // namespace detail

}  // namespace quorix::chemistry
