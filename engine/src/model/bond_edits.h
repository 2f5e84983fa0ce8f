#pragma once

// Edits that build skeletons: atoms, bonds between atoms or points, bonds
// grown in their preferred direction, clicks on bonds with a bond tool, bond
// properties, free, fused and attached rings, and zigzag chains. Wherever one
// of them puts an atom at a computed point, an atom already within 0.22 bond
// lengths is used instead (`addAtom` alone places without merging).

#include <optional>
#include <string>

#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"

namespace quorix::model {

/// The bond tool's choice.
struct BondKind {
  int order = 1;  // 1, 2 or 3
  BondStereo stereo = BondStereo::None;
  bool operator==(const BondKind&) const = default;
};
inline constexpr BondKind kDefaultBondKind{};

/// 0.22 bond lengths: the distance within which a computed point takes an
/// existing atom.
double mergeRadius(const Document& doc);

/// Where a bond or chain starts or ends: an existing atom, or a point.
struct EndRef {
  std::optional<std::string> atom;
  Point point;
  static EndRef ofAtom(std::string id) { return EndRef{std::move(id), {}}; }
  static EndRef ofPoint(Point p) { return EndRef{std::nullopt, p}; }
};

enum class RingTargetKind { Empty, Bond, Atom };

/// Where a ring goes: centred on a point, fused onto a bond (on the side of
/// the pointer when nothing else decides), or on an atom.
struct RingTarget {
  RingTargetKind kind = RingTargetKind::Empty;
  Point at;                      // Empty
  std::string id;                // Bond or Atom
  std::optional<Point> pointer;  // Bond
  static RingTarget onPoint(Point at) { return RingTarget{RingTargetKind::Empty, at, {}, {}}; }
  static RingTarget onBond(std::string id, std::optional<Point> pointer = std::nullopt) {
    return RingTarget{RingTargetKind::Bond, {}, std::move(id), pointer};
  }
  static RingTarget onAtom(std::string id) {
    return RingTarget{RingTargetKind::Atom, {}, std::move(id), {}};
  }
};

// --- Steps inside an edit (on the draft) -------------------------------------

/// Adds a new atom exactly at the point and answers its identifier.
std::string putAtom(DocumentDraft& draft, Point point, const std::string& el = "C");

/// The bond joining the two atoms, made single when there is none; nothing
/// when a and b are the same atom.
std::optional<Bond> ensureBond(DocumentDraft& draft, const std::string& a, const std::string& b);

/// The bond tool applied between two atoms: steps, sets or re-points the bond
/// joining them, or adds one; answers the bond's identifier.
std::optional<std::string> applyBondTool(DocumentDraft& draft, const std::string& a,
                                         const std::string& b, BondKind kind);

/// Removes every bond naming the atom, then the atom.
void deleteAtomDraft(DocumentDraft& draft, const std::string& atomId);

/// Raises alternate ring bonds (atoms in ring order) to double where the
/// valences allow, never at an atom that already has a double bond in the ring.
void alternateDoubleBonds(DocumentDraft& draft, const IdList& ring);

// --- Document edits ----------------------------------------------------------

struct AtomAdded {
  DocumentPtr doc;
  std::string atom;
};
/// A new atom exactly at the point (no merging).
AtomAdded addAtom(const DocumentPtr& doc, Point point, const std::string& el = "C");

struct BondAdded {
  DocumentPtr doc;
  std::string from;                 // empty when nothing was drawn
  std::string to;                   // empty when nothing was drawn
  std::optional<std::string> bond;  // nothing when no bond was made
};
/// A bond between two atoms or points, points taking an atom within the merge
/// radius or a new atom (the end one of element `el`); the same document when
/// an endpoint names a missing atom.
BondAdded addBond(const DocumentPtr& doc, const EndRef& from, const EndRef& to,
                  BondKind kind = kDefaultBondKind, const std::string& el = "C");

/// A bond of one bond length from the atom in its preferred direction; the
/// new far end in `atom` (empty, with the same document, for an unknown atom).
AtomAdded growBond(const DocumentPtr& doc, const std::string& atomId,
                   BondKind kind = kDefaultBondKind, const std::string& el = "C");

/// The end of a bond being dragged: one bond length in 15-degree steps, or
/// the pointer itself when free.
Point snapBondEnd(Point start, Point pointer, double bondLength, bool free);

/// A click on a bond with the bond tool: cycles orders, second-line sides and
/// stereo, and turns wedges round.
DocumentPtr clickBond(const DocumentPtr& doc, const std::string& bondId, BondKind kind,
                      std::optional<Point> pointer = std::nullopt);

/// The second line's side as the inspector sets it; `Auto` removes the field.
enum class PlaceSetting { Auto, Left, Right, Center };

struct BondProps {
  std::optional<int> order;
  std::optional<BondStereo> stereo;
  std::optional<PlaceSetting> place;
};
/// Sets order, stereo and side of the existing bonds, keeping them consistent.
DocumentPtr setBondProps(const DocumentPtr& doc, const IdList& bondIds, const BondProps& props);

/// Swaps the two atoms of each existing bond (turns wedges round).
DocumentPtr reverseBonds(const DocumentPtr& doc, const IdList& bondIds);

/// The side (+1 or -1) of the bond that a new fused ring of n atoms takes:
/// away from the ring the bond lies in when there is one on one side only;
/// else the less crowded side, else the pointer's, else away from the
/// substituents.
int fusedRingSide(const Document& doc, const std::string& bondId, int n,
                  std::optional<Point> pointer = std::nullopt);

struct RingAdded {
  DocumentPtr doc;
  IdList atoms;  // the ring's atoms in vertex order; empty when nothing was placed
};
/// A ring of n atoms on a point, a bond or an atom, with alternating double
/// bonds when aromatic.
RingAdded addRing(const DocumentPtr& doc, const RingTarget& target, int n, bool aromatic = false);

/// The number of zigzag bonds (1 to 60) that span from start to end.
int chainLength(Point start, Point end, double bondLength);

struct ChainAdded {
  DocumentPtr doc;
  IdList atoms;   // start atom first
  int count = 0;  // bonds
};
/// A zigzag chain from an atom or point toward the end point.
ChainAdded addChain(const DocumentPtr& doc, const EndRef& from, Point end);

}  // namespace quorix::model
