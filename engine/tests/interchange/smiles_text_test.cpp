/*
 * These tests feed short texts to checkSmiles and compare one part of the SmilesCheck it returns
 * at a time: the refusal sentence, the unpaired electrons of each atom, the text meant for the
 * library, the graph of aromatic atoms, or the stated double bond geometries. An empty error means
 * the text was accepted, and the other parts are compared only for texts expected to be accepted.
 * Most tests loop over a table whose row name goes to SCOPED_TRACE, so a failure names its row.
 * Two tests also call neighbouring functions: the alphabet checks with their length bound, and the
 * JSON form of a reading. The tables are constant, so the tests can run in any order.
 */
#include "interchange/smiles_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix::interchange {
namespace {

// The reason is matched as a substring, so a refusal may be reworded around it as long as that
// fragment survives. Some fragments serve several faults: "never closed" is expected both for the
// parenthesis in "C(C" and for the bracket in "C[C@@H", so such a row does not tell which of the
// two sentences came back.
struct SyntaxCase {
  const char* name;
  const char* smiles;
  const char* reason;  // a part of the refusal, or nullptr for a well-formed text
};

// Malformed texts next to the well-formed neighbours that must still be read.
// The library reads each malformed one as some other molecule.
const SyntaxCase kSyntaxCases[] = {
    {"aspirin cut short", "CC(=O)Oc1ccccc1C(=O", "never closed"},
    {"aspirin", "CC(=O)Oc1ccccc1C(=O)O", nullptr},
    {"atorvastatin cut short",
     "CC(C)c1c(C(=O)Nc2ccccc2)c(-c2ccccc2)c(-c2ccc(F)cc2)n1CC[C@@H](O)C[C@@H](O", "never closed"},
    {"branch never closed", "C(C", "never closed"},
    {"branch closed", "C(C)", nullptr},
    {"ring left open inside a branch", "C1CC(C1", "never closed"},
    {"ring closed with a branch", "C1CC(C)C1", nullptr},
    {"ring bond left open", "C1CCC", "ring bond 1 open"},
    {"ring bond left open, two digits", "C%10CCCC", "ring bond 10 open"},
    {"ring bond with two digits", "C%10CCCCC%10", nullptr},
    {"ring bond in parentheses", "C%(100)CC%(100)", nullptr},
    {"ring bond number cut short", "C%1", "not written whole"},
    {"ring bond reused after it closed", "C1CC1C1CC1", nullptr},
    {"ring bond across a dot", "C1.C1", nullptr},
    {"ring bond closed on its own atom", "C11", "on the atom that opened it"},
    {"ring bond doubling a bond", "C1C1", "same two atoms twice"},
    {"two ring bonds between two atoms", "C12CC12", "same two atoms twice"},
    {"ring bond before any atom", "1CC", "no atom before it"},
    {"two bond symbols", "C==C", "two bond symbols in a row"},
    {"double bond", "C=C", nullptr},
    {"single then double", "C-=C", "two bond symbols in a row"},
    {"two stereo bonds", "F//C=C/F", "two bond symbols in a row"},
    {"stereo double bond", "F/C=C/F", nullptr},
    {"bond at the end", "CC=", "no atom after it"},
    {"bond at the start", "=CC", "no atom before it"},
    {"bond before a closing parenthesis", "C(C=)C", "no atom after it"},
    {"bond before a dot", "C=.C", "no atom after it"},
    {"bond before a branch", "C=(C)C", "no atom after it"},
    {"ring bond with a bond symbol", "C=1CCCCC1", nullptr},
    {"empty branch", "C()C", "empty branch"},
    {"branch at the start", "(C)C", "no atom before it"},
    {"parenthesis never opened", "CC)C", "never opened"},
    {"two branches", "CC(C)(C)C", nullptr},
    {"salt", "[Na+].[Cl-]", nullptr},
    {"dot at the start", ".C", "no atom before it"},
    {"dot at the end", "CC.", "nothing after it"},
    {"two dots", "C..C", "no atom before it"},
    {"dot opening a branch", "C(.C)", "no atom before it"},
    {"dot closing a branch", "CCC(C.)S(N)(=O)=O", "before a branch closes"},
    {"dot closing a branch at the end", "C(C.)", "before a branch closes"},
    {"dot after a branch", "CCC(C).S", nullptr},
    {"dot inside a branch", "C(C.C)C", nullptr},
    {"branch opening a branch", "CCN((C)C)C", "at the start of another branch"},
    {"branch opening a branch, nested", "C((C))C", "at the start of another branch"},
    {"branch after a bond opening a branch", "C(=(C)C)C", "no atom after it"},
    {"two branches on one atom", "CC[N+](C)(C)C", nullptr},
    {"branch inside a branch", "C(C(C)C)C", nullptr},
    {"ring bond opening a branch", "CC(C(N)=O)(1CCCCC1)C", "ring bond 1 at the start of a branch"},
    {"ring bond with a symbol opening a branch", "CC(=1CCCC1)C", "at the start of a branch"},
    {"ring bond with two digits opening a branch", "C(%10CC%10)", "ring bond 10 at the start"},
    {"ring bond closing at a branch's start", "C1CC(1)", "at the start of a branch"},
    {"ring in a branch", "CC(C(N)=O)(C1CCCCC1)C", nullptr},
    {"ring bond after a branch's first atom", "C(C1)CC1", nullptr},
    {"ring bond after a branch", "C(C)1CC1", nullptr},
    {"three branches", "C(C)(C)C", nullptr},
    {"branch on a ring atom", "C1CC(CC1)C", nullptr},
    {"branch at the end", "C(=O)(O)", nullptr},
    {"two molecules", "C.C", nullptr},
    {"alanine", "C[C@H](N)C(=O)O", nullptr},
    {"chirality class", "F[C@TH1H](Cl)Br", nullptr},
    {"three at signs", "F[C@@@H](Cl)Br", "not written the way"},
    {"bracket never closed", "C[C@@H", "never closed"},
    {"bracket closed without opening", "CC]", "where it cannot be"},
    {"two charges of both signs", "[C+-]", "not written the way"},
    {"charge outside brackets", "C+", "where it cannot be"},
    {"charge with a count", "[Fe+2]", nullptr},
    {"repeated charge", "[Fe++]", nullptr},
    {"isotope and class", "[13CH4:2]", nullptr},
    {"deuterium written D", "[D]", "not an element symbol"},
    {"no element X", "CX", "not an element symbol"},
    {"no element in brackets", "[Xx]", "not an element symbol"},
    {"sodium outside brackets", "Na", "outside square brackets"},
    {"bromine", "Br", nullptr},
    {"chlorine", "ClCCl", nullptr},
    {"scandium in brackets", "[Sc]", nullptr},
    {"hydrogen outside brackets", "H", "not an element symbol"},
    {"hydrogen in brackets", "[H][H]", nullptr},
    {"selenium aromatic only in brackets", "se1cccc1", "not an element symbol"},
    {"selenophene", "[se]1cccc1", nullptr},
    {"benzyl typed as Bn", "Bn", "not in a ring"},
    {"aromatic carbon in a chain", "CCc", "not in a ring"},
    {"biphenyl without a bond symbol", "c1ccccc1c1ccccc1", nullptr},
    {"wildcard", "*C(=O)O", nullptr},
    {"any bond and quadruple bond", "C~C$C", nullptr},
    {"marks contradicting at a ring closure", "CC\\C/1=C\\CCCCCCCC1", "contradict each other"},
    {"the same ring, its marks agreeing", "CC/C/1=C\\CCCCCCCC1", nullptr},
    {"marks contradicting in a branch", "F/C(\\Cl)=C/F", "contradict each other"},
    {"two marks on one end, agreeing", "F/C(/Cl)=C/F", nullptr},
    {"like end atoms: no geometry to contradict", "C\\C(/C)=C/C", nullptr},
    {"unlike end atoms", "C\\C(/F)=C/C", "contradict each other"},
    {"marks contradicting at the second end", "F/C=C(/Cl)/Br", "contradict each other"},
    {"text with a space", "C C", "does not look like SMILES"},
    {"empty text", "  ", "does not look like SMILES"},
};

TEST(SmilesText, RefusesMalformedTextsAndReadsTheirNeighbours) {
  for (const SyntaxCase& c : kSyntaxCases) {
    SCOPED_TRACE(c.name);
    std::string error = checkSmiles(c.smiles).error;
    // The null test has to come before the search below, because std::string::find must not be
    // given a null pointer. Skipping the rest also matters for accepted texts, whose empty error
    // would fail the checks on the sentence.
    if (!c.reason) {
      EXPECT_EQ(error, "") << c.smiles;
      continue;
    }
    // A wrong reason does not end the test, so the form of the sentence is still checked and the
    // remaining rows still run. The message prints what was really answered.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.smiles << " gave: " << error;
    // One sentence, fit for a notice.
    ASSERT_FALSE(error.empty()) << c.smiles;
    // Calling back() on an empty string is undefined, which is why the check before this one is an
    // ASSERT. When that fails it leaves the whole test, and later rows are not run.
    EXPECT_EQ(error.back(), '.');
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// A row is used in one of two ways. With a null refusal the text must be accepted and radicals is
// compared; with a refusal set, radicals stays empty and is never looked at.
struct UnpairedCase {
  const char* name;
  const char* smiles;
  // One entry for each atom written in the text, in text order; hydrogens counted inside a bracket
  // get no entry of their own, so "[13CH3]C" has two. In "CC[CH2]" the last carbon has valence
  // four, less one bond and two hydrogens, which leaves 1.
  std::vector<int>
      radicals;  // unpaired electrons of each atom, as RDKit counts them (-1: not decided)
  // In "CC[C]" the last carbon has one bond and no hydrogens, so 4 - 1 = 3 electrons are left,
  // above the two that an atom can hold. The row for "CC[C@@]" expects the bracket atom itself, in
  // curly quotes, instead of a count.
  const char* refusal;        // a part of the refusal, or nullptr
};

// A bracket atom states all its hydrogens: what its valence leaves is
// unpaired electrons (RDKit's radical electrons), which the drawing holds up
// to two of on an atom.
const UnpairedCase kUnpairedCases[] = {
    {"ethyl radical", "CC[CH2]", {0, 0, 1}, nullptr},
    {"methylnitrene", "C[N]", {0, 2}, nullptr},
    {"methoxyl", "C[O]", {0, 1}, nullptr},
    {"ethylcarbene", "CC[CH]", {0, 0, 2}, nullptr},
    {"dimethylsilylene", "C[Si]C", {0, 2, 0}, nullptr},
    {"methylene", "[CH2]", {2}, nullptr},
    {"oxide radical anion", "[O-]", {1}, nullptr},
    {"a sulfur with three bonds", "C[SH]C", {0, 1, 0}, nullptr},
    {"a cation with a lone electron pair to spare", "CC[C+]", {0, 0, 2}, nullptr},
    {"carbon monoxide written as a carbene", "O=[C]", {0, 2}, nullptr},
    {"phenyl: the ring gives the atom its double bond", "[c]1ccccc1", {1, 0, 0, 0, 0, 0}, nullptr},
    {"hydrogen atom", "[H]", {1}, nullptr},
    {"chlorine atom", "[Cl]", {1}, nullptr},
    {"ammonium", "[NH4+]", {0}, nullptr},
    {"carbon monoxide", "[C-]#[O+]", {0, 0}, nullptr},
    {"a carbon isotope with its hydrogens", "[13CH3]C", {0, 0}, nullptr},
    {"iron: no hydrogens to fill, nothing decided", "[Fe]", {-1}, nullptr},
    {"an over-bonded nitrogen keeps its valence error", "C[N](C)(C)C", {0, 0, 0, 0, 0}, nullptr},
    {"an iodine with two bonds", "C[I]C", {0, 1, 0}, nullptr},
    {"hexafluorophosphate written without its charge",
     "F[P](F)(F)(F)(F)F",
     {0, 1, 0, 0, 0, 0, 0},
     nullptr},
    {"hexafluorophosphate", "F[P-](F)(F)(F)(F)F", {0, 0, 0, 0, 0, 0, 0}, nullptr},
    {"a chlorine with two bonds keeps its valence error", "C[Cl]C", {0, 0, 0}, nullptr},
    {"propylidyne", "CC[C]", {}, "3 unpaired electrons"},
    {"a carbon atom", "[C]", {}, "4 unpaired electrons"},
    {"ethylsilylidyne", "CC[Si]", {}, "3 unpaired electrons"},
    {"a marked centre with one bond", "CC[C@@]", {}, "\u201C[C@@]\u201D"},
    {"a nitrogen atom", "[N]", {}, "3 unpaired electrons"},
};

TEST(SmilesText, BracketAtomsKeepTheHydrogensTheyState) {
  for (const UnpairedCase& c : kUnpairedCases) {
    SCOPED_TRACE(c.name);
    SmilesCheck check = checkSmiles(c.smiles);
    if (c.refusal) {
      EXPECT_NE(check.error.find(c.refusal), std::string::npos) << check.error;
      continue;
    }
    // Stops the test if the text was refused, since the atoms are only worth comparing for a text
    // that was read.
    ASSERT_EQ(check.error, "");
    std::vector<int> radicals;
    // Gathering the counts into one vector lets a single comparison cover both the values and the
    // number of atoms: a missing or extra atom fails as surely as a wrong count.
    for (const SmilesAtom& a : check.atoms) radicals.push_back(a.radical);
    EXPECT_EQ(radicals, c.radicals);
  }
}

// The expected rewriting changes nothing but the case of the element symbol. Isotope, hydrogens,
// ring digits and length stay, so "[34se]" becomes "[34Se]" and "[nH]" becomes "[NH]", and each
// character keeps its position. In the thiophene row the sulfur has aromatic neighbours, so no
// rewriting is expected.
TEST(SmilesText, AnAromaticAtomWithoutAromaticBondsIsReadAsItsElement) {
  struct Case {
    const char* name;
    const char* smiles;
    const char* library;  // "" when the library reads the text as it is
  };
  const Case cases[] = {
      {"thiepine with an aromatic sulfur", "CC1=CsC=CC=C1", "CC1=CSC=CC=C1"},
      {"selenium in brackets", "C1=CC=C[se]1", "C1=CC=C[Se]1"},
      {"pyrrole written in Kekulé form with an aromatic N-H", "C1=C[nH]C=C1", "C1=C[NH]C=C1"},
      {"an isotope in brackets", "C1=CC=C[34se]1", "C1=CC=C[34Se]1"},
      {"furan written in Kekulé form with an aromatic oxygen", "C1=CoC=C1", "C1=COC=C1"},
      {"thiophene", "s1cccc1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmilesCheck check = checkSmiles(c.smiles);
    EXPECT_EQ(check.error, "");
    EXPECT_EQ(check.libraryText, c.library);
  }
}

TEST(SmilesText, LooksLikeSmilesStaysAnAlphabetTest) {
  // The palette's candidate and the paste rule ask only for the alphabet: a
  // text like "C1CC" is still taken for SMILES, then refused with a reason.
  EXPECT_TRUE(looksLikeSmiles("C1CC"));
  // Ring bond 1 is opened and never closed, which the alphabet test cannot see because it does not
  // follow the structure.
  EXPECT_FALSE(checkSmiles("C1CC").error.empty());
  // The bound is inclusive: 4000 characters pass and 4001 do not. A plain chain of carbons is well
  // formed at any length, so length alone decides these cases.
  EXPECT_TRUE(looksLikeSmiles(std::string(4000, 'C')));
  EXPECT_FALSE(looksLikeSmiles(std::string(4001, 'C')));
  EXPECT_EQ(checkSmiles(std::string(4000, 'C')).error, "");
  // A SMILES file's text has no such bound.
  EXPECT_TRUE(inSmilesAlphabet(std::string(4001, 'C')));
  // Without a source argument the bound applies, so the same chain that is fine within the
  // alphabet is refused here for its length.
  EXPECT_NE(checkSmiles(std::string(4001, 'C')).error, "");
  EXPECT_EQ(checkSmiles(std::string(20000, 'C'), SmilesSource::File).error, "");
  // Reading from a file lifts only the length bound; a space inside the text is still refused.
  EXPECT_NE(checkSmiles("C C", SmilesSource::File).error, "");
}

// Neighbours are positions in this list, not atom numbers of the text. In "c1cc[nH]c1" the
// nitrogen is atom 3 and stays out, so atom 4 becomes entry 3, and entry 0 lists {1, 3} for atoms
// 1 and 4. The order inside a row is compared too: the last atom of benzene expects {4, 0}, its
// chain neighbour before the ring closure.
struct KekuleCase {
  const char* name;
  const char* smiles;
  std::vector<std::vector<int>> kekule;  // atoms needing a double bond, and their neighbours
};

// The graph handed to the matching beside the library: atoms that take a
// lone pair ([nH], o, s, [cH-]) or already have a double bond stay out.
const KekuleCase kKekuleCases[] = {
    {"benzene", "c1ccccc1", {{1, 5}, {0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 0}}},
    {"five carbons (no Kekulé structure)", "c1cccc1", {{1, 4}, {0, 2}, {1, 3}, {2, 4}, {3, 0}}},
    {"pyrrole", "c1cc[nH]c1", {{1, 3}, {0, 2}, {1}, {0}}},
    {"pyrrole written with n", "c1ccnc1", {{1, 4}, {0, 2}, {1, 3}, {2, 4}, {3, 0}}},
    {"cyclopentadienide", "[cH-]1cccc1", {{1}, {0, 2}, {1, 3}, {2}}},
    {"furan", "o1cccc1", {{1}, {0, 2}, {1, 3}, {2}}},
    {"2-pyridone", "O=c1cccc[nH]1", {{1}, {0, 2}, {1, 3}, {2}}},
    {"N-methylpyrrole", "Cn1cccc1", {{1}, {0, 2}, {1, 3}, {2}}},
    {"biphenyl: the bond between the rings is single",
     "c1ccccc1c1ccccc1",
     {{1, 5},
      {0, 2},
      {1, 3},
      {2, 4},
      {3, 5},
      {4, 0},
      {7, 11},
      {6, 8},
      {7, 9},
      {8, 10},
      {9, 11},
      {10, 6}}},
    {"cyclohexane", "C1CCCCC1", {}},
};

// An empty error does not promise that a Kekulé structure exists. The five atoms of "c1cccc1"
// cannot be paired off, yet the check accepts the text and only supplies the graph; the pairing is
// left to whoever uses it.
TEST(SmilesText, AromaticAtomsThatNeedADoubleBond) {
  for (const KekuleCase& c : kKekuleCases) {
    SCOPED_TRACE(c.name);
    SmilesCheck check = checkSmiles(c.smiles);
    EXPECT_EQ(check.error, "");
    EXPECT_EQ(check.kekule, c.kekule);
  }
  // With no atom needing a double bond the "next" key is left out altogether, not written as an
  // empty list.
  EXPECT_EQ(smilesReadingJson(checkSmiles("C1CCCCC1")).find("next"), std::string::npos);
  // The whole string is compared, so key order and spacing count. "kekuleAtoms" maps the entries
  // of "next" back to atom numbers. The refusal sentence is present even though this ring can be
  // paired as 0-1 and 2-3: it is a text to have ready, not a verdict.
  EXPECT_EQ(smilesReadingJson(checkSmiles("c1ccc[nH]1")),
            std::string(R"({"atoms":[[6,0,0,-1,0],[6,0,0,-1,0],[6,0,0,-1,0],[6,0,0,-1,0],)"
                        R"([7,0,0,1,0]],"bonds":[[0,1,0],[1,2,0],[2,3,0],[3,4,0],[0,4,0]],)"
                        R"("stated":[],"next":[[1],[0,2],[1,3],[2]],"kekuleAtoms":[0,1,2,3],)") +
                R"("refusal":")" + std::string(kNoKekuleStructureMessage) + "\"}");
}

// The double bond runs from a to b; p is the marked neighbour of a, q that of b, and cis says
// whether p and q lie on the same side. This is not the same as Z: in "[H]/C(=C/C)C(=O)O" the
// hydrogen is trans to the methyl carbon, giving false, which puts the acid carbon and the methyl
// on one side, the Z form.
struct StatedCase {
  const char* name;
  const char* smiles;
  std::vector<StatedDoubleBond> stated;  // a, b, p, q, cis
};

// Geometries as RDKit reads the same texts: each mark read from the atom it
// is written after, whatever that atom is.
const StatedCase kStatedCases[] = {
    {"trans, marks in the chain", "F/C=C/F", {{1, 2, 0, 3, false}}},
    {"cis, marks in the chain", "F/C=C\\F", {{1, 2, 0, 3, true}}},
    {"cis, the first mark inside a branch", "C(/F)=C/F", {{0, 2, 1, 3, true}}},
    {"E-2-butene, marks on explicit hydrogens", "[H]\\C(C)=C(/C)[H]", {{1, 3, 0, 4, true}}},
    {"isocrotonic acid (Z), a mark on a hydrogen", "[H]/C(=C/C)C(=O)O", {{1, 2, 0, 3, false}}},
    {"E-2-butene, a mark on a hydrogen in a branch", "C/C(/[H])=C/C", {{1, 3, 0, 4, false}}},
    {"deuterium carries the mark", "[2H]/C=C/C", {{1, 2, 0, 3, false}}},
    {"a ring closure carries the mark at its opening", "C/1=C/CCCCCC1", {{0, 1, 7, 2, true}}},
    {"a ring closure carries the mark at its closing", "C1=C/CCCCCC/1", {{0, 1, 7, 2, false}}},
    {"one end marked: no geometry", "F/C=CF", {}},
    {"no marks", "OC(=O)C=CC(=O)O", {}},
    {"a conjugated chain: one mark serves two bonds",
     "C/C=C/C=C/C",
     {{1, 2, 0, 3, false}, {3, 4, 2, 5, false}}},
};

// A text with only one end marked is accepted with an empty list, so a missing geometry is no
// error. The direction of a mark depends on where it is written: "/1" at the opening atom 0 gives
// cis true, while the same "/1" at the closing atom 7 gives false. In "C/C=C/C=C/C" the middle
// mark supplies q = 3 to the first double bond and p = 2 to the second.
TEST(SmilesText, DoubleBondGeometriesTheTextStates) {
  for (const StatedCase& c : kStatedCases) {
    SCOPED_TRACE(c.name);
    SmilesCheck check = checkSmiles(c.smiles);
    EXPECT_EQ(check.error, "");
    EXPECT_EQ(check.stated, c.stated);
  }
}

}  // namespace
}  // namespace quorix::interchange
