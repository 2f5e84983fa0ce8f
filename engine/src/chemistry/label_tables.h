#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The vocabulary in which free atom labels (CH2OH, CO2Et, N(CH3)2, OTBS, R')
// are read: abbreviations, condensed-formula groups, generic placeholders, the
// halogens and the orders used to place a label's charge; a reader for the
// structure notation the tables store their groups in; and the structure
// tokenizer that splits a label into items for the label solver.
//
// Positions in label texts are byte offsets into the UTF-8 text. The grammar
// is read by code point: the multi-byte signs it knows ("≡", "–", "−", "′")
// are matched whole, and any other non-ASCII character (a lone surrogate
// included) makes a label unreadable.
namespace quorix::chemistry {

/// Element composition: symbol to count, hydrogens included.
using ElementCounts = std::map<std::string, double, std::less<>>;

/// The largest count a label may write after an item ("C999"). A longer run of
/// digits makes the label unreadable, so a typed label can never ask for
/// billions of copies.
inline constexpr int kMaxLabelCount = 999;

/// The deepest nesting of parentheses a label may use.
inline constexpr int kMaxLabelNesting = 32;

/// An abbreviation and the structure it stands for, written in SMILES notation
/// from the atom that bonds to the rest of the drawing.
struct Abbreviation {
  std::string_view name;
  std::string_view smiles;
};

/// A condensed-formula group: its structure from the atom that the preceding
/// part of the label bonds to, and the atom (index from 0) the label continues
/// from, or -1 when nothing can follow it.
struct FormulaGroup {
  std::string_view name;
  std::string_view smiles;
  int next;
  bool startOnly;  ///< recognised only at the start of a list (O2N, HO3S)
};

/// The 39 abbreviations in table order (Me, Et, Pr, ..., Bpin).
const std::vector<Abbreviation>& abbreviations();

/// The abbreviation with exactly this name, or nullptr.
const Abbreviation* findAbbreviation(std::string_view name);

/// The abbreviation names longest first, equal lengths in table order.
const std::vector<std::string_view>& abbreviationNames();

/// The 13 formula groups, longest name first (equal lengths in table order).
const std::vector<FormulaGroup>& formulaGroups();

/// The generic placeholders in the order they are tried (EWG, EDG, PG, LG, Nu,
/// Ar, R, X, Y, Z, L, M, E).
const std::array<std::string_view, 13>& genericLabels();

/// True for F, Cl, Br and I.
bool isHalogen(std::string_view el);

/// Elements that take a label's negative charge, by preference (O, S, N, C, B).
const std::array<std::string_view, 5>& negativeChargeOrder();

/// Elements that take a label's positive charge, by preference (N, P, S, O, C).
const std::array<std::string_view, 5>& positiveChargeOrder();

/// A structure read from the tables' notation; atom 0 is the attachment atom.
struct GroupAtom {
  std::string el;
  int charge = 0;
  bool operator==(const GroupAtom&) const = default;
};

struct GroupBond {
  int a;
  int b;
  int order;
  bool operator==(const GroupBond&) const = default;
};

struct GroupStructure {
  std::vector<GroupAtom> atoms;
  std::vector<GroupBond> bonds;
};

/// Reads a structure written in the tables' SMILES subset (atoms, "=", "#",
/// branches, ring-closure digits, bracket atoms with a "+" or "-" charge).
GroupStructure parseGroupSmiles(std::string_view smiles);

/// `parseGroupSmiles`, read once per text and kept (the tables' texts are all
/// it is ever asked for; other texts go to a cache that is emptied when full).
std::shared_ptr<const GroupStructure> groupStructure(std::string_view smiles);

/// The element counts of a structure, implicit hydrogens included, with an
/// extra bond of `attachmentOrder` on atom 0.
ElementCounts structureElementCounts(const GroupStructure& structure, int attachmentOrder);

/// The element counts of an abbreviation with a single attachment bond, or
/// nothing for a name that is no abbreviation.
std::optional<ElementCounts> abbreviationElementCounts(std::string_view name);

/// A count read after an item.
struct CountRead {
  int count;         ///< at least 1 ("H0" counts one H)
  std::size_t next;  ///< the position after the digits
  bool operator==(const CountRead&) const = default;
};

/// Reads the run of digits at `pos` as a count (1 and no move without digits);
/// nothing when the number exceeds `kMaxLabelCount`.
std::optional<CountRead> readCount(std::string_view text, std::size_t pos);

enum class LabelItemKind { Atom, Group, Generic, Paren, Bond };

/// One item of a tokenized label.
struct LabelItem {
  LabelItemKind kind = LabelItemKind::Atom;
  std::string el;                ///< Atom: the element symbol
  std::string smiles;            ///< Group: the structure
  int next = -1;                 ///< Group: the continuation atom, or -1
  std::string text;              ///< Generic: the name with its primes (R'')
  std::vector<LabelItem> items;  ///< Paren: the items inside
  int count = 1;                 ///< copies written after the item (Bond: 1)
  int order = 0;                 ///< Bond: 2 for "=", 3 for "≡" and "#"
};

struct LabelTokenization {
  std::vector<LabelItem> items;
  std::size_t next;  ///< where reading stopped: the end, or a ")" when nested
};

/// Splits a label (its trailing charge sign removed) into items from `start`;
/// a nested call stops before the ")" that closes it. Nothing when the label
/// cannot be read.
std::optional<LabelTokenization> tokenizeLabel(std::string_view text, std::size_t start,
                                               bool nested);

namespace detail {

/// A label trimmed, with its trailing charge sign taken off.
struct SignedLabel {
  std::string text;
  int charge = 0;  ///< +1 for a final "+", -1 for "-" or "−", else 0
};

/// Trims a label and, when more than one character remains, reads a final
/// "+", "-" or "−" (minus sign) as its charge.
SignedLabel splitLabelCharge(std::string_view label);

/// True when `text` holds `word` at `pos`.
inline bool matchesAt(std::string_view text, std::size_t pos, std::string_view word) {
  return text.size() >= pos && text.substr(pos, word.size()) == word;
}

/// The length in bytes of a prime ("'" or "′") at `pos`, or 0.
std::size_t primeAt(std::string_view text, std::size_t pos);

/// The length in bytes of a bond sign at `pos` ("=" 1, "#" 1, "≡" 3), or 0.
std::size_t bondSignAt(std::string_view text, std::size_t pos);

/// The element symbol that a label spells at `pos` (two letters when the
/// second is lower case and they form a symbol, else one), or "".
std::string_view elementAt(std::string_view text, std::size_t pos);

/// The generic placeholder at `pos` that is not followed by a lower-case
/// letter, or "".
std::string_view genericAt(std::string_view text, std::size_t pos);

/// A prefixed name at `pos` ("t-Bu", "n-Pr"): the joined abbreviation name
/// ("tBu"), which may be no abbreviation ("sPr"); "" when there is none.
std::string prefixedNameAt(std::string_view text, std::size_t pos);

/// The longest abbreviation name at `pos`, or "".
std::string_view abbreviationAt(std::string_view text, std::size_t pos);

}  // namespace detail

}  // namespace quorix::chemistry
