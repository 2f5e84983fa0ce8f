#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// SMILES seen as text, before any library reads it.
namespace quorix::interchange {

/// The most UTF-16 units a text taken for SMILES may have once trimmed.
inline constexpr std::size_t kMaxSmilesLength = 4000;

/// The one sentence given when the aromatic atoms of a SMILES admit no
/// Kekulé structure (the matching itself runs beside the library).
inline constexpr std::string_view kNoKekuleStructureMessage =
    "The aromatic atoms of this SMILES cannot be given a Kekulé structure.";

/// True when the trimmed text is 1 to 4,000 characters of the SMILES
/// alphabet: letters, digits and @ + - [ ] ( ) \ / % = # $ : . ~ * (no white
/// space inside).
bool looksLikeSmiles(std::string_view text);

/// True when the trimmed text is not empty and all of it is in the SMILES
/// alphabet, however long: a SMILES file is SMILES by its name, and a text
/// that passes this but not `looksLikeSmiles` is refused for its length alone.
bool inSmilesAlphabet(std::string_view text);

/// Where a SMILES comes from: typed and pasted text is SMILES only up to
/// 4,000 characters; a SMILES file may hold one of any length.
enum class SmilesSource { Typed, File };

/// One atom as the text writes it.
struct SmilesAtom {
  int z = 0;  // 0 for "*"
  bool aromatic = false;
  int hydrogens = 0;  // written in brackets; implicit ones fill what is left
  int charge = 0;
  int isotope = 0;
  bool bracket = false;  // written in square brackets, which state the hydrogen count
  /// The unpaired electrons a bracket atom is left with by the hydrogens it
  /// states ([CH2] on a chain: 1, C[N]: 2), as RDKit reads them; 0 elsewhere,
  /// and -1 on elements whose hydrogens the drawing does not count ([Fe]).
  int radical = 0;
  std::size_t begin = 0;  // the atom's text: its symbol or its square brackets
  std::size_t end = 0;
};

/// A double bond whose geometry the text states with / and \ marks: `p`, a
/// neighbour of `a`, lies on the same side as `q`, a neighbour of `b`
/// (cis), or on the other (trans). Atoms by their index in the text.
struct StatedDoubleBond {
  int a = 0;
  int b = 0;
  int p = 0;
  int q = 0;
  bool cis = false;
  bool operator==(const StatedDoubleBond&) const = default;
};

/// What reading a SMILES as a graph tells before any library sees it.
struct SmilesCheck {
  /// Empty when the text is well formed, else one sentence saying why not.
  std::string error;
  /// The atoms in the order the text writes them, and the bonds: the two
  /// atoms and the order the text gives (1 to 3; 0 for an aromatic bond,
  /// whose order the Kekulé structure decides).
  std::vector<SmilesAtom> atoms;
  std::vector<std::array<int, 3>> bonds;
  /// The aromatic atoms that must each take one double bond, by local index,
  /// with their neighbours among them over aromatic ring bonds. The SMILES
  /// has a Kekulé structure exactly when this graph has a perfect matching.
  std::vector<std::vector<int>> kekule;
  /// The text's atom of each atom of that graph.
  std::vector<int> kekuleAtoms;
  /// Every double-bond geometry the text states, whichever atom carries the
  /// marks (an explicit hydrogen, an isotope, a ring closure, a branch).
  std::vector<StatedDoubleBond> stated;
  /// The text as the library is to read it, when that differs from the text
  /// itself: an aromatic symbol on an atom with no aromatic bond (the S of
  /// CC1=CsC=CC=C1) is written as the plain element, which the library reads.
  std::string libraryText;
};

/// Reads the trimmed text as SMILES (the grammar, ring closures, branches,
/// element symbols and bracket atoms) without building a molecule. A text
/// that is not well formed must never reach the library: the library reads
/// a truncated or mistyped SMILES as some other molecule.
SmilesCheck checkSmiles(std::string_view text, SmilesSource source = SmilesSource::Typed);

/// What the library's side needs of the text's own reading, as JSON text:
/// "atoms" [[atomic number, charge, isotope, hydrogens, radical], ...] in the
/// text's order (hydrogens as a bracket atom states them, -1 outside
/// brackets; the unpaired electrons the text states) and "bonds" [[a, b,
/// order], ...] (so that the library's atoms can be matched to the text's and
/// what it changed put back), "stated" [[a, b, p, q, cis], ...], and, when
/// aromatic atoms need double bonds, the Kekulé graph "next" [[...], ...]
/// with the text's atom of each of its atoms, "kekuleAtoms", and the
/// "refusal" to give when it has no perfect matching; "text" when the library
/// is to read another text (`libraryText`). Empty for a text that is not well
/// formed.
std::string smilesReadingJson(const SmilesCheck& check);

}  // namespace quorix::interchange
