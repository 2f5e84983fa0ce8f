#include "interchange/smiles_text.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "base/json.h"
#include "base/text.h"
#include "chemistry/elements.h"

namespace quorix::interchange {

namespace {

bool inAlphabet(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("@+-[]()\\/%=#$:.~*").find(c) != std::string_view::npos;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isBondSymbol(char c) {
  return std::string_view("-=#$:/\\~").find(c) != std::string_view::npos;
}

// `a` is the atom the bond's symbol is written after (the earlier atom of a
// chain bond; for a ring closure, the atom at whose digit the symbol stands),
// which is what a slash or backslash is read from.
struct SmilesBond {
  int a = 0;
  int b = 0;
  char symbol = 0;  // 0 when written without one
};

std::string quoted(std::string_view text) {
  return "\u201C" + std::string(text) + "\u201D";
}

// Atomic numbers of the aromatic symbols: outside brackets only the organic
// subset, inside also selenium, arsenic and tellurium.
int aromaticNumber(std::string_view symbol, bool bracket) {
  static const std::pair<std::string_view, int> organic[] = {{"b", 5}, {"c", 6},  {"n", 7},
                                                             {"o", 8}, {"p", 15}, {"s", 16}};
  static const std::pair<std::string_view, int> extra[] = {{"se", 34}, {"as", 33}, {"te", 52}};
  for (const auto& [s, z] : organic)
    if (s == symbol) return z;
  if (bracket)
    for (const auto& [s, z] : extra)
      if (s == symbol) return z;
  return 0;
}

int organicNumber(std::string_view symbol) {
  static const std::pair<std::string_view, int> organic[] = {
      {"B", 5},  {"C", 6}, {"N", 7},   {"O", 8},   {"P", 15},
      {"S", 16}, {"F", 9}, {"Cl", 17}, {"Br", 35}, {"I", 53}};
  for (const auto& [s, z] : organic)
    if (s == symbol) return z;
  return 0;
}

int bondOrder(char symbol) {
  switch (symbol) {
    case '=':
      return 2;
    case '#':
      return 3;
    case '$':
      return 4;
    default:
      return 1;
  }
}

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  std::string read() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      std::string error;
      if (c == '[')
        error = bracketAtom();
      else if (isUpper(c) || isLower(c) || c == '*')
        error = plainAtom();
      else if (isBondSymbol(c))
        error = bondSymbol();
      else if (c == '(')
        error = openBranch();
      else if (c == ')')
        error = closeBranch();
      else if (c == '.')
        error = dot();
      else if (isDigit(c) || c == '%')
        error = ringBond();
      else
        error = "The SMILES has " + quoted(std::string_view(&s_[i_], 1)) + " where it cannot be.";
      if (!error.empty()) return error;
    }
    if (bond_) return "The SMILES ends with a bond symbol that has no atom after it.";
    if (!branches_.empty()) return "The SMILES opens a parenthesis that is never closed.";
    if (!rings_.empty()) return "The SMILES leaves ring bond " + rings_.begin()->first + " open.";
    if (dotted_) return "The SMILES ends with a " + quoted(".") + " that has nothing after it.";
    return {};
  }

  std::vector<SmilesAtom> atoms;
  std::vector<SmilesBond> bonds;

 private:
  std::string addAtom(SmilesAtom atom) {
    atom.end = i_;
    int index = static_cast<int>(atoms.size());
    atoms.push_back(atom);
    if (previous_ >= 0) bonds.push_back({previous_, index, bond_});
    previous_ = index;
    bond_ = 0;
    dotted_ = false;
    if (!branches_.empty()) branches_.back().second = true;
    return {};
  }

  std::string plainAtom() {
    char c = s_[i_];
    SmilesAtom atom;
    atom.begin = i_;
    if (c == '*') {
      ++i_;
      return addAtom(atom);
    }
    if (isUpper(c)) {
      // Cl and Br are the only two-letter symbols written without brackets.
      if (i_ + 1 < s_.size() && organicNumber(s_.substr(i_, 2)) != 0) {
        atom.z = organicNumber(s_.substr(i_, 2));
        i_ += 2;
        return addAtom(atom);
      }
      atom.z = organicNumber(s_.substr(i_, 1));
      if (atom.z == 0) return unknownElement(i_);
      ++i_;
      return addAtom(atom);
    }
    atom.z = aromaticNumber(s_.substr(i_, 1), false);
    if (atom.z == 0) {
      // "Na", "Fe", "Si": elements that SMILES writes only in square brackets.
      if (i_ > 0 && isUpper(s_[i_ - 1]) && chemistry::elementBySymbol(s_.substr(i_ - 1, 2)))
        return "The SMILES has " + quoted(s_.substr(i_ - 1, 2)) +
               " outside square brackets, where only B, C, N, O, P, S, F, Cl, Br and I stand.";
      return unknownElement(i_);
    }
    atom.aromatic = true;
    ++i_;
    return addAtom(atom);
  }

  // The letters from `at` on that a reader would take for one symbol.
  std::string unknownElement(std::size_t at) const {
    std::size_t end = at + 1;
    while (end < s_.size() && isLower(s_[end]) && end < at + 3) ++end;
    return "The SMILES has " + quoted(s_.substr(at, end - at)) +
           ", which is not an element symbol Quorix can read there.";
  }

  std::string bracketAtom() {
    std::size_t close = s_.find(']', i_);
    if (close == std::string_view::npos)
      return "The SMILES opens a " + quoted("[") + " that is never closed.";
    std::string_view inside = s_.substr(i_ + 1, close - i_ - 1);
    std::string bad = "The SMILES has the atom " + quoted(s_.substr(i_, close - i_ + 1)) +
                      ", which is not written the way SMILES writes an atom.";
    std::size_t k = 0;
    SmilesAtom atom;
    atom.bracket = true;
    atom.begin = i_;
    while (k < inside.size() && isDigit(inside[k])) {  // isotope
      if (atom.isotope < 100000) atom.isotope = atom.isotope * 10 + (inside[k] - '0');
      ++k;
    }
    if (k < inside.size() && inside[k] == '*') {
      ++k;
    } else if (k < inside.size() && isUpper(inside[k])) {
      // The longest element symbol that fits: "Sc" before "S".
      std::size_t len = 1;
      if (k + 1 < inside.size() && isLower(inside[k + 1]) &&
          chemistry::elementBySymbol(inside.substr(k, 2)))
        len = 2;
      const chemistry::Element* e = chemistry::elementBySymbol(inside.substr(k, len));
      if (!e) return unknownElement(i_ + 1 + k);
      atom.z = e->z;
      k += len;
    } else if (k < inside.size() && isLower(inside[k])) {
      std::size_t len = k + 1 < inside.size() && isLower(inside[k + 1]) &&
                                aromaticNumber(inside.substr(k, 2), true) != 0
                            ? 2
                            : 1;
      atom.z = aromaticNumber(inside.substr(k, len), true);
      if (atom.z == 0) return unknownElement(i_ + 1 + k);
      atom.aromatic = true;
      k += len;
    } else {
      return bad;
    }
    if (k < inside.size() && inside[k] == '@') {
      ++k;
      if (k < inside.size() && inside[k] == '@') {
        ++k;
      } else {
        for (std::string_view cls : {"TH", "AL", "SP", "TB", "OH"}) {
          if (inside.substr(k, 2) != cls) continue;
          k += 2;
          std::size_t digits = k;
          while (k < inside.size() && isDigit(inside[k])) ++k;
          if (k == digits) return bad;
          break;
        }
      }
      if (k < inside.size() && inside[k] == '@') return bad;
    }
    if (k < inside.size() && inside[k] == 'H') {
      ++k;
      atom.hydrogens = 1;
      if (k < inside.size() && isDigit(inside[k])) {
        atom.hydrogens = inside[k] - '0';
        ++k;
      }
    }
    if (k < inside.size() && (inside[k] == '+' || inside[k] == '-')) {
      char sign = inside[k];
      int size = 1;
      ++k;
      if (k < inside.size() && isDigit(inside[k])) {
        size = 0;
        for (int d = 0; d < 2 && k < inside.size() && isDigit(inside[k]); ++d)
          size = size * 10 + (inside[k++] - '0');
      } else {
        while (k < inside.size() && inside[k] == sign) {
          ++size;
          ++k;
        }
      }
      atom.charge = sign == '+' ? size : -size;
    }
    if (k < inside.size() && inside[k] == ':') {
      ++k;
      std::size_t digits = k;
      while (k < inside.size() && isDigit(inside[k])) ++k;
      if (k == digits) return bad;
    }
    if (k != inside.size()) return bad;
    i_ = close + 1;
    return addAtom(atom);
  }

  std::string bondSymbol() {
    if (bond_) return "The SMILES has two bond symbols in a row.";
    if (previous_ < 0)
      return "The SMILES has the bond symbol " + quoted(std::string_view(&s_[i_], 1)) +
             " with no atom before it.";
    bond_ = s_[i_++];
    return {};
  }

  // Whether a branch was opened and nothing but a bond symbol followed yet.
  bool atBranchStart() const { return !branches_.empty() && !branches_.back().second; }

  std::string openBranch() {
    if (previous_ < 0) return "The SMILES opens a branch with no atom before it.";
    if (bond_) return "The SMILES has a bond symbol with no atom after it.";
    // "N((C)C)": a branch starts with an atom, not with another branch.
    if (atBranchStart()) return "The SMILES opens a branch at the start of another branch.";
    branches_.push_back({previous_, false});
    ++i_;
    return {};
  }

  std::string closeBranch() {
    if (branches_.empty()) return "The SMILES closes a parenthesis that was never opened.";
    if (bond_) return "The SMILES has a bond symbol with no atom after it.";
    if (!branches_.back().second) return "The SMILES has an empty branch.";
    // "C(C.)S": a dot joins nothing to nothing; it does not end a branch.
    if (dotted_)
      return "The SMILES has a " + quoted(".") +
             " right before a branch closes, with no atom after it.";
    previous_ = branches_.back().first;
    branches_.pop_back();
    ++i_;
    return {};
  }

  std::string dot() {
    if (bond_) return "The SMILES has a bond symbol with no atom after it.";
    if (previous_ < 0 || (!branches_.empty() && !branches_.back().second))
      return "The SMILES has a " + quoted(".") + " with no atom before it.";
    previous_ = -1;
    dotted_ = true;
    ++i_;
    return {};
  }

  std::string ringBond() {
    std::string_view number;
    if (s_[i_] == '%') {
      std::size_t k = i_ + 1;
      if (k < s_.size() && s_[k] == '(') {
        std::size_t close = s_.find(')', k);
        std::size_t digits = k + 1;
        while (digits < s_.size() && isDigit(s_[digits])) ++digits;
        if (close == std::string_view::npos || close != digits || digits == k + 1)
          return "The SMILES has a ring bond number after " + quoted("%") +
                 " that is not written whole.";
        number = s_.substr(k + 1, digits - k - 1);
        i_ = close + 1;
      } else {
        if (k + 1 >= s_.size() || !isDigit(s_[k]) || !isDigit(s_[k + 1]))
          return "The SMILES has a ring bond number after " + quoted("%") +
                 " that is not written whole.";
        number = s_.substr(k, 2);
        i_ = k + 2;
      }
    } else {
      number = s_.substr(i_++, 1);
    }
    // "%01" and "1" are the same ring bond; the number as written goes into messages.
    std::size_t first = number.find_first_not_of('0');
    std::string key = first == std::string_view::npos ? "0" : std::string(number.substr(first));
    if (previous_ < 0)
      return "The SMILES has the ring bond " + std::string(number) + " with no atom before it.";
    // "C(1CC1)": a ring bond belongs to the atom before it, and a branch
    // starts with an atom ("C(C1)CC1" is well formed).
    if (atBranchStart())
      return "The SMILES has the ring bond " + std::string(number) +
             " at the start of a branch, before its first atom.";
    auto open = rings_.find(key);
    if (open == rings_.end()) {
      rings_[key] = {previous_, bond_};
      bond_ = 0;
      return {};
    }
    auto [from, symbol] = open->second;
    rings_.erase(open);
    if (from == previous_)
      return "The SMILES closes ring bond " + std::string(number) + " on the atom that opened it.";
    for (const SmilesBond& b : bonds)
      if ((b.a == from && b.b == previous_) || (b.a == previous_ && b.b == from))
        return "The SMILES joins the same two atoms twice (ring bond " + std::string(number) + ").";
    // Either end may carry the ring bond's symbol; a slash or backslash reads from the
    // atom it is written at.
    if (bond_)
      bonds.push_back({previous_, from, bond_});
    else
      bonds.push_back({from, previous_, symbol});
    bond_ = 0;
    return {};
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int previous_ = -1;
  char bond_ = 0;
  bool dotted_ = false;
  std::vector<std::pair<int, bool>> branches_;  // branch atom, whether an atom followed
  std::map<std::string, std::pair<int, char>> rings_;
};

// Bonds on no cycle (bridges), found by one depth-first walk without recursion
// (a chain of 4,000 atoms would be as deep).
std::vector<bool> bridges(int atomCount, const std::vector<SmilesBond>& bonds) {
  std::vector<std::vector<std::pair<int, int>>> next(atomCount);
  for (int j = 0; j < static_cast<int>(bonds.size()); ++j) {
    next[bonds[j].a].push_back({bonds[j].b, j});
    next[bonds[j].b].push_back({bonds[j].a, j});
  }
  std::vector<bool> bridge(bonds.size(), false);
  std::vector<int> order(atomCount, -1), low(atomCount, 0);
  int counter = 0;
  struct Frame {
    int atom;
    int viaBond;
    std::size_t nextIndex;
  };
  for (int root = 0; root < atomCount; ++root) {
    if (order[root] >= 0) continue;
    std::vector<Frame> stack{{root, -1, 0}};
    order[root] = low[root] = counter++;
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.nextIndex < next[f.atom].size()) {
        auto [to, bond] = next[f.atom][f.nextIndex++];
        if (bond == f.viaBond) continue;
        if (order[to] >= 0) {
          low[f.atom] = std::min(low[f.atom], order[to]);
        } else {
          order[to] = low[to] = counter++;
          stack.push_back({to, bond, 0});
        }
        continue;
      }
      Frame done = f;
      stack.pop_back();
      if (stack.empty()) break;
      int parent = stack.back().atom;
      low[parent] = std::min(low[parent], low[done.atom]);
      if (low[done.atom] > order[parent]) bridge[done.viaBond] = true;
    }
  }
  return bridge;
}

// The valences an aromatic element may show when neutral, smallest first,
// and how a charge moves them: carbon-like atoms lose one per charge either
// way, boron gains one per negative charge, the others one per positive.
std::vector<int> allowedValences(int z, int charge) {
  std::vector<int> neutral;
  switch (z) {
    case 5:
    case 7:
      neutral = {3};
      break;
    case 6:
      neutral = {4};
      break;
    case 8:
      neutral = {2};
      break;
    case 15:
    case 33:
      neutral = {3, 5};
      break;
    case 16:
    case 34:
    case 52:
      neutral = {2, 4, 6};
      break;
    default:
      return {};
  }
  for (int& v : neutral) {
    if (z == 6)
      v -= charge < 0 ? -charge : charge;
    else if (z == 5)
      v -= charge;
    else
      v += charge;
  }
  return neutral;
}

// The side of the double bond's atom `at` that a slash or backslash bond to a
// neighbour puts the neighbour on: +1 above, -1 below. "X/Y" draws Y above
// X, so read from `at` the neighbour is above when the bond is written from
// `at` with "/", and below when it is written towards `at` with "/".
int markedSide(const SmilesBond& bond, int at) {
  int up = bond.symbol == '/' ? 1 : -1;
  return bond.a == at ? up : -up;
}

// Every double bond whose geometry the marks state. A neighbour's side is
// read from the first mark at each end, in the order written; a later mark at
// the same end must put its neighbour on the other side, or the marks
// contradict each other (`contradicted` is then set). Two like end atoms
// (the methyls of C\C(/C)=C/C) give the bond no geometry to contradict, as
// RDKit reads it.
std::vector<StatedDoubleBond> statedDoubleBonds(const std::vector<SmilesAtom>& atoms,
                                                const std::vector<SmilesBond>& bonds,
                                                bool& contradicted) {
  std::vector<StatedDoubleBond> out;
  contradicted = false;
  auto directional = [](char c) { return c == '/' || c == '\\'; };
  // The marked bonds of each atom, in the order written, and its bonds.
  std::vector<std::vector<int>> marked(atoms.size());
  std::vector<int> degree(atoms.size(), 0);
  for (int j = 0; j < static_cast<int>(bonds.size()); ++j) {
    ++degree[bonds[j].a];
    ++degree[bonds[j].b];
    if (!directional(bonds[j].symbol)) continue;
    marked[bonds[j].a].push_back(j);
    marked[bonds[j].b].push_back(j);
  }
  auto alike = [&](int x, int y) {
    const SmilesAtom& u = atoms[x];
    const SmilesAtom& v = atoms[y];
    return degree[x] == 1 && degree[y] == 1 && u.z == v.z && u.charge == v.charge &&
           u.isotope == v.isotope && u.bracket == v.bracket && u.hydrogens == v.hydrogens;
  };
  for (const SmilesBond& db : bonds) {
    if (db.symbol != '=') continue;
    int p = -1, q = -1, sideP = 0, sideQ = 0;
    for (int end : {db.a, db.b}) {
      int& first = end == db.a ? p : q;
      int& side = end == db.a ? sideP : sideQ;
      for (int j : marked[end]) {
        const SmilesBond& s = bonds[j];
        int other = s.a == end ? s.b : s.a;
        if (other == db.a || other == db.b) continue;
        int here = markedSide(s, end);
        if (first < 0) {
          first = other;
          side = here;
        } else if (here == side && !alike(first, other)) {
          contradicted = true;
        }
      }
    }
    if (p >= 0 && q >= 0) out.push_back({db.a, db.b, p, q, sideP == sideQ});
  }
  return out;
}

// Valences past those the drawing fills hydrogens to, at which RDKit still
// reads a bracket atom without a warning: C[I]C is an iodine radical, and so
// is a phosphorus with six bonds (F[P](F)(F)(F)(F)F, a hexafluorophosphate
// written without its charge). RDKit gives nitrogen, chlorine and bromine
// none, and neither does the SMILES standard.
struct HigherValences {
  int z;
  std::array<int, 2> valences;
  int count;
};
constexpr HigherValences kHigherValences[] = {
    {14, {6, 0}, 1}, {15, {7, 0}, 1}, {33, {7, 0}, 1}, {53, {3, 5}, 2}};

// The unpaired electrons a bracket atom is left with: its element's
// smallest valence (as the drawing fills hydrogens, then as `kHigherValences`
// goes on) that its bonds, the double bond its aromatic ring gives it and
// its stated hydrogens reach, less what they use. None for an atom with more
// bonds than any such valence, which the drawing shows with its valence
// error as written; -1 for the elements the drawing fills no hydrogens on
// (metals, tellurium), whose unpaired electrons the text does not decide for
// the drawing.
int unpairedElectrons(const SmilesAtom& atom, int used) {
  if (!atom.bracket || atom.z < 1 || atom.z > chemistry::kElementCount) return 0;
  const chemistry::ValenceRule* rule =
      chemistry::valenceRule(chemistry::elementTable()[atom.z - 1].symbol);
  if (!rule) return -1;
  for (int i = 0; i < rule->fillCount; ++i) {
    int v = chemistry::shiftValence(rule->fill[i], atom.charge, rule->shift);
    if (v >= 0 && v >= used) return v - used;
  }
  for (const HigherValences& higher : kHigherValences) {
    if (higher.z != atom.z) continue;
    for (int i = 0; i < higher.count; ++i) {
      int v = chemistry::shiftValence(higher.valences[i], atom.charge, rule->shift);
      if (v >= 0 && v >= used) return v - used;
    }
  }
  return 0;
}

}  // namespace

bool looksLikeSmiles(std::string_view text) {
  // Every character of the alphabet is one byte and one UTF-16 unit.
  return inSmilesAlphabet(text) && base::trimJs(text).size() <= kMaxSmilesLength;
}

bool inSmilesAlphabet(std::string_view text) {
  std::string trimmed = base::trimJs(text);
  if (trimmed.empty()) return false;
  for (char c : trimmed)
    if (!inAlphabet(c)) return false;
  return true;
}

SmilesCheck checkSmiles(std::string_view text, SmilesSource source) {
  SmilesCheck out;
  std::string trimmed = base::trimJs(text);
  if (source == SmilesSource::File ? !inSmilesAlphabet(trimmed) : !looksLikeSmiles(trimmed)) {
    out.error = "That does not look like SMILES.";
    return out;
  }
  Reader reader(trimmed);
  out.error = reader.read();
  if (!out.error.empty()) return out;
  out.atoms = reader.atoms;
  std::vector<SmilesAtom>& atoms = out.atoms;
  const std::vector<SmilesBond>& bonds = reader.bonds;
  int n = static_cast<int>(atoms.size());
  bool contradicted = false;
  out.stated = statedDoubleBonds(atoms, bonds, contradicted);
  if (contradicted) {
    out.error =
        "The SMILES puts two neighbours of one double-bond atom on the same side, so its "
        "\u201C/\u201D and \u201C\\\u201D marks contradict each other.";
    return out;
  }
  bool anyAromatic =
      std::any_of(atoms.begin(), atoms.end(), [](const SmilesAtom& a) { return a.aromatic; });
  // A bond written without a symbol between two aromatic atoms is aromatic
  // when it lies in a ring (biphenyl written without "-" joins two rings by
  // a single bond); ":" is aromatic wherever it stands.
  std::vector<bool> bridge = anyAromatic ? bridges(n, bonds) : std::vector<bool>(bonds.size());
  std::vector<bool> aromaticBond(bonds.size(), false);
  std::vector<bool> inRing(n, false), hasAromaticBond(n, false);
  std::vector<int> used(n, 0);
  for (std::size_t j = 0; j < bonds.size(); ++j) {
    const SmilesBond& b = bonds[j];
    aromaticBond[j] = anyAromatic && (b.symbol == ':' || (b.symbol == 0 && atoms[b.a].aromatic &&
                                                          atoms[b.b].aromatic && !bridge[j]));
    if (!bridge[j]) inRing[b.a] = inRing[b.b] = true;
    if (aromaticBond[j]) hasAromaticBond[b.a] = hasAromaticBond[b.b] = true;
    int order = aromaticBond[j] ? 1 : bondOrder(b.symbol);
    used[b.a] += order;
    used[b.b] += order;
    out.bonds.push_back({b.a, b.b, aromaticBond[j] ? 0 : std::min(bondOrder(b.symbol), 3)});
  }
  for (int a = 0; a < n; ++a) {
    if (atoms[a].aromatic && !inRing[a]) {
      out.error = "The SMILES marks an atom aromatic that is not in a ring.";
      return out;
    }
  }
  // An aromatic atom needs one double bond when its smallest fitting
  // valence leaves room for one (pyridine's N, every ring carbon without an
  // exocyclic double bond); [nH], o, s and [cH-] give a lone pair instead.
  std::vector<int> local(n, -1);
  int needing = 0;
  for (int a = 0; a < n; ++a) {
    if (!atoms[a].aromatic) continue;
    int valence = used[a] + atoms[a].hydrogens;
    for (int v : allowedValences(atoms[a].z, atoms[a].charge)) {
      if (v < valence) continue;
      if (v > valence) local[a] = needing++;
      break;
    }
  }
  // A bracket atom keeps the hydrogens it states and no more: what its
  // valence leaves over is unpaired electrons, which a drawn atom shows up to
  // two of (a radical or a carbene).
  for (int a = 0; a < n; ++a) {
    SmilesAtom& atom = atoms[a];
    atom.radical = unpairedElectrons(atom, used[a] + atom.hydrogens + (local[a] >= 0 ? 1 : 0));
    if (atom.radical <= 2) continue;
    out.error = "The SMILES has the atom " +
                quoted(trimmed.substr(atom.begin, atom.end - atom.begin)) + " with " +
                std::to_string(atom.radical) +
                " unpaired electrons (its square brackets state all its hydrogens), and a drawn "
                "atom shows at most 2.";
    return out;
  }
  if (!anyAromatic) return out;
  out.kekule.assign(needing, {});
  for (std::size_t j = 0; j < bonds.size(); ++j) {
    if (!aromaticBond[j]) continue;
    int a = local[bonds[j].a], b = local[bonds[j].b];
    if (a < 0 || b < 0) continue;
    out.kekule[a].push_back(b);
    out.kekule[b].push_back(a);
  }
  // An aromatic atom none of whose bonds is aromatic, and that needs no
  // double bond, is the plain element: the library refuses it in a ring
  // written in Kekulé form.
  std::string plain;
  std::size_t copied = 0;
  for (int a = 0; a < n; ++a) {
    if (!atoms[a].aromatic || hasAromaticBond[a] || local[a] >= 0) continue;
    std::size_t at = atoms[a].begin + (atoms[a].bracket ? 1 : 0);
    while (at < atoms[a].end && isDigit(trimmed[at])) ++at;  // an isotope
    plain.append(trimmed, copied, at - copied);
    plain += static_cast<char>(trimmed[at] - 'a' + 'A');
    // Never "Sc" from "sc": such an atom's next atom in the text is bonded to it
    // by an aromatic bond or follows a ring bond digit.
    copied = at + 1;
  }
  if (copied > 0) out.libraryText = plain + trimmed.substr(copied);
  for (int a = 0; a < n; ++a)
    if (local[a] >= 0) out.kekuleAtoms.push_back(a);
  return out;
}

std::string smilesReadingJson(const SmilesCheck& check) {
  if (!check.error.empty()) return {};
  base::Json out = base::Json::object();
  base::Json atoms = base::Json::array();
  for (const SmilesAtom& a : check.atoms) {
    base::Json row = base::Json::array();
    row.push(a.z);
    row.push(a.charge);
    row.push(a.isotope);
    row.push(a.bracket ? a.hydrogens : -1);
    row.push(a.radical);
    atoms.push(std::move(row));
  }
  out.add("atoms", std::move(atoms));
  base::Json bonds = base::Json::array();
  for (const std::array<int, 3>& bond : check.bonds) {
    base::Json row = base::Json::array();
    for (int v : bond) row.push(v);
    bonds.push(std::move(row));
  }
  out.add("bonds", std::move(bonds));
  base::Json stated = base::Json::array();
  for (const StatedDoubleBond& s : check.stated) {
    base::Json row = base::Json::array();
    for (int v : {s.a, s.b, s.p, s.q}) row.push(v);
    row.push(s.cis);
    stated.push(std::move(row));
  }
  out.add("stated", std::move(stated));
  if (!check.kekule.empty()) {
    base::Json next = base::Json::array();
    for (const std::vector<int>& list : check.kekule) {
      base::Json row = base::Json::array();
      for (int other : list) row.push(other);
      next.push(std::move(row));
    }
    out.add("next", std::move(next));
    base::Json places = base::Json::array();
    for (int a : check.kekuleAtoms) places.push(a);
    out.add("kekuleAtoms", std::move(places));
    out.add("refusal", kNoKekuleStructureMessage);
  }
  if (!check.libraryText.empty()) out.add("text", check.libraryText);
  return base::stringifyJson(out);
}

}  // namespace quorix::interchange
