#pragma once

// The index that every question about an atom's surroundings needs: who its
// neighbours are and through which bonds, and the derived chemistry of every
// atom (bond count, bond-order sum, implicit hydrogens, valence error). It is
// built once per document value and kept in that value's cache slot, so it
// never goes stale; references into it stay valid while the value lives.
//
// `findBond`, `hasOtherBond`, `nearestAtom`, `bondCountOf` and `freeValence`
// also work on drafts and see a draft's changes during an edit; everything
// else here must only be given finished documents. The bond questions answer
// from the graph of the document, or of the draft's base corrected by the
// bonds the draft changed, when that graph was already built, and scan the
// maps otherwise; both ways give the same answers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/flat_index.h"
#include "model/document.h"
#include "model/ordered_map.h"
#include "model/geometry.h"

namespace quorix::model {

/// Identifiers in a fixed order (the order they were added), each once, with
/// constant-time membership.
class IdSet {
 public:
  /// Adds the identifier at the end; false when it was already there.
  bool insert(std::string_view id);
  bool contains(std::string_view id) const;
  std::size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  /// The identifiers in the order they were added.
  const std::vector<std::string>& ids() const { return order_; }
  std::vector<std::string>::const_iterator begin() const { return order_.begin(); }
  std::vector<std::string>::const_iterator end() const { return order_.end(); }
  bool operator==(const IdSet& other) const { return order_ == other.order_; }

 private:
  // Membership is a table of places in `order_`, so that adding an
  // identifier allocates nothing beyond the list itself: selections of whole
  // drawings are sets of tens of thousands of identifiers, made on every press.
  std::size_t cellOf(std::string_view id, std::size_t hash) const;
  std::vector<std::string> order_;
  std::vector<std::size_t> hashes_;  // per identifier in `order_`
  base::PlaceTable places_;
};

/// Bonds of a document named one at a time, each kept once (unknown
/// identifiers are skipped), handed out in the document's order of bonds:
/// gathering the bonds round a few atoms through a graph then needs no walk
/// of the whole map to keep its order.
class BondsInOrder {
 public:
  explicit BondsInOrder(const Document& doc) : doc_(doc) {}
  void add(std::string_view id);
  /// The bonds added so far, in the document's order.
  std::vector<const Bond*> sorted();

 private:
  const Document& doc_;
  std::unordered_set<std::string_view> seen_;
  std::vector<std::pair<std::size_t, const Bond*>> placed_;
};

/// One neighbour of an atom: the atom across the bond, and the bond.
struct Neighbor {
  std::string atom;
  std::string bond;
  bool operator==(const Neighbor&) const = default;
};

/// The derived chemistry of one atom.
struct AtomState {
  int degree = 0;      // number of neighbour entries
  int bondSum = 0;     // sum of the orders of bonds whose two atoms exist
  int h = 0;           // implicit hydrogens
  bool error = false;  // valence error
  bool operator==(const AtomState&) const = default;
};

namespace detail {
/// An atom whose neighbours or state differ from those of the graph a
/// derived graph was made from (or that is gone).
struct GraphChange {
  std::string id;
  bool gone = false;
  std::vector<Neighbor> neighbors;
  AtomState state;
};
inline const std::string& recordId(const GraphChange& change) { return change.id; }
}  // namespace detail

/// What an edit changed in the atoms and bonds: the records that are new or
/// changed, as they are after it, and those removed or changed, as they were
/// before it.
struct GraphEdit {
  std::vector<const Atom*> atoms;
  std::vector<const Atom*> goneAtoms;
  std::vector<const Bond*> bonds;
  std::vector<const Bond*> goneBonds;
};

/// Every atom's neighbours and state, for one document value.
class AtomGraph {
 public:
  /// Built in one pass over the atoms and one over the bonds.
  explicit AtomGraph(const Document& doc);

  /// The graph of `after`, made from this graph (of the document before an
  /// edit) and what the edit changed: only the atoms the edit touched, and
  /// their neighbours, get new lists and states; the rest is shared. Null
  /// when building afresh is as quick (many changes), or when this graph
  /// does not hold every bond. The answer equals `AtomGraph(after)`.
  std::shared_ptr<const AtomGraph> derive(const Document& after, const GraphEdit& edit) const;

  /// The atom's neighbours, in bond-map order (bonds with a missing atom are
  /// left out); empty for an unknown atom.
  std::span<const Neighbor> neighbors(std::string_view atomId) const;
  /// The atom's state; all zero for an unknown atom.
  AtomState state(std::string_view atomId) const;
  /// Tells whether a ring search may pass through an atom.
  using AtomFilter = std::function<bool(std::string_view)>;
  /// The smallest ring through the bond, as `ringPathThroughBond` finds it,
  /// put in `ring` as identifiers that the graph holds (valid while it
  /// lives); false, with `ring` empty, when there is none. With `allow`, only
  /// through atoms it accepts besides the bond's own two.
  bool ringThrough(const Bond& bond, int maxAtoms, std::vector<std::string_view>& ring,
                   const AtomFilter* allow = nullptr) const;
  /// Number of atoms.
  std::size_t size() const { return size_; }
  /// True when every bond of the document joins two of its atoms, so that the
  /// neighbour lists hold every bond (a valid document always does).
  bool coversAllBonds() const { return coversAllBonds_; }

 private:
  // A graph built afresh: every atom's list in one array.
  struct Core {
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    AtomMap atoms;  // keeps alive the records of `records` and the keys of `index`
    std::vector<const Atom*> records;    // atom i, in map order
    base::FlatIndex<std::string_view> index;  // identifier -> i
    std::vector<std::uint32_t> offsets;  // atom i's neighbours: [offsets[i], offsets[i + 1])
    std::vector<Neighbor> neighbors;
    std::vector<std::uint32_t> across;   // the atom across each entry of `neighbors`
    std::vector<AtomState> states;
    // The atom's index, or kNone.
    std::uint32_t find(std::string_view id) const;
  };
  AtomGraph() = default;
  std::shared_ptr<const Core> core_;
  // The atoms that differ from the core, in a map that later derived graphs share.
  OrderedMap<detail::GraphChange> changes_;
  std::size_t size_ = 0;
  bool coversAllBonds_ = true;
};

/// The document's graph when it was already built, else null (never builds).
std::shared_ptr<const AtomGraph> builtAtomGraph(const Document& doc);

/// The document's graph, built on first request and kept with the value.
const AtomGraph& atomGraph(const Document& doc);
/// The graph of `after`, derived from the one of `before` when that one is
/// known and the edit between them (any two values: an edit, an undo) is
/// small. `edit` is what changed (nothing: worked out here); `was` is the
/// graph of `before` (nothing: the one kept with it, if it was built).
const AtomGraph& atomGraphAfter(const Document& before, const Document& after,
                                const GraphEdit* edit = nullptr,
                                std::shared_ptr<const AtomGraph> was = nullptr);

/// The atom's neighbours; empty for an unknown atom.
std::span<const Neighbor> neighborsOf(const Document& doc, std::string_view atomId);

/// The atom's state; all zero for an unknown atom.
AtomState atomState(const Document& doc, std::string_view atomId);

/// The atom's connected component, breadth-first from the atom (the atom
/// first); empty for an unknown atom.
std::vector<std::string> connectedAtoms(const Document& doc, std::string_view atomId);

/// Every component once, each started from its first atom in map order.
std::vector<std::vector<std::string>> connectedComponents(const Document& doc);

/// The selected atoms that exist, in selection order, then both atoms (a, then
/// b) of every selected bond that exists, each identifier once.
IdSet selectionAtoms(const Document& doc, const Selection& selection);

/// How many atoms `selectionAtoms` holds, counted no further than `limit`:
/// whether a selection covers several atoms is known from its first few.
std::size_t selectionAtomCount(const Document& doc, const Selection& selection,
                               std::size_t limit);

/// The smallest ring through the bond, as atoms from its `a` round to its
/// `b`; nothing when the bond is unknown or lies in no ring of at most
/// maxAtoms atoms. Among equal rings the first found in neighbour order wins.
std::optional<std::vector<std::string>> ringPathThroughBond(const Document& doc,
                                                            std::string_view bondId,
                                                            int maxAtoms = 9);

// --- Scans that also work on drafts ------------------------------------------

/// The first bond in map order joining the two atoms, either way round.
const Bond* findBond(const Document& doc, std::string_view a, std::string_view b);
const Bond* findBond(const DocumentDraft& draft, std::string_view a, std::string_view b);

/// True when a bond other than `bondId` joins the two atoms.
bool hasOtherBond(const Document& doc, std::string_view a, std::string_view b,
                  std::string_view bondId);
bool hasOtherBond(const DocumentDraft& draft, std::string_view a, std::string_view b,
                  std::string_view bondId);

/// The atom closest to the point with distance <= radius, skipping `exclude`
/// (an empty identifier excludes nothing); among equally close atoms the later
/// in map order wins.
std::optional<std::string> nearestAtom(const Document& doc, Point p, double radius,
                                       std::string_view exclude = {});
std::optional<std::string> nearestAtom(const DocumentDraft& draft, Point p, double radius,
                                       std::string_view exclude = {});
/// The same, skipping every identifier of a set.
std::optional<std::string> nearestAtom(const Document& doc, Point p, double radius,
                                       const std::unordered_set<std::string>& exclude);
std::optional<std::string> nearestAtom(const DocumentDraft& draft, Point p, double radius,
                                       const std::unordered_set<std::string>& exclude);

/// Number of bonds that name the atom.
int bondCountOf(const Document& doc, std::string_view atomId);
int bondCountOf(const DocumentDraft& draft, std::string_view atomId);

/// Implicit hydrogens of the atom from its current bonds; 0 for a missing or
/// labelled atom or one whose element is unknown.
int freeValence(const Document& doc, std::string_view atomId);
int freeValence(const DocumentDraft& draft, std::string_view atomId);

}  // namespace quorix::model
