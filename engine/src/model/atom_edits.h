#pragma once

// Edits of atoms and of a selection as a whole: element, label and charge
// setters; deleting; moving, rotating and mirroring; merging atoms dropped on
// other atoms; the centre of a selection. Each answers a new document, or
// the very same value when nothing changed.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/atom_graph.h"
#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"

namespace quorix::model {

// ---------------------------------------------------------------------------
// Atom setters. Unknown identifiers are skipped.

/// `el` set; label and isotope removed; charge and radical kept.
DocumentPtr setElement(const DocumentPtr& doc, const IdList& ids, const std::string& el);

/// `label` set (an empty text removes it); charge 0; isotope and radical removed.
DocumentPtr setLabel(const DocumentPtr& doc, const IdList& ids, const std::string& label);

/// An atom's editable fields as a change leaves them, before they are brought
/// back into range: the charge may be any number, an isotope or radical 0.
struct AtomFields {
  std::string el;
  double charge = 0;
  std::optional<double> isotope;
  std::optional<double> radical;
  std::optional<std::string> label;
};
using AtomChange = std::function<void(AtomFields&)>;

/// Applies the change to each atom, then rounds the charge (halves up) into
/// -9..9 and removes an isotope or radical that is 0.
DocumentPtr updateAtoms(const DocumentPtr& doc, const IdList& ids, const AtomChange& change);

/// Adds `delta` to the charge of the unlabelled atoms among `ids`.
DocumentPtr shiftCharge(const DocumentPtr& doc, const IdList& ids, int delta);

// ---------------------------------------------------------------------------
// Selection edits.

/// Deletes the selection; a bare carbon left without bonds goes with it.
DocumentPtr deleteSelection(const DocumentPtr& doc, const Selection& selection);

/// True when the end's bond exists and both its atoms are in `moved`.
bool isEndCarried(const Document& doc, const RepeatEnd& end, const IdSet& moved);

/// Moves the listed atoms and objects by (dx, dy).
DocumentPtr moveSelection(const DocumentPtr& doc, const IdList& atoms, const IdList& objects,
                          double dx, double dy);

/// The same atoms and objects of one document moved by offset after offset,
/// as a drag moves them: what every move shares is worked out once, so that
/// each move only writes the moved records.
class SelectionCarrier {
 public:
  SelectionCarrier(DocumentPtr doc, const IdList& atoms, const IdList& objects);
  /// The same with the moved atoms already gathered in a set (a press keeps
  /// the selection's atoms so; a drag of a large drawing need not gather
  /// them again).
  SelectionCarrier(DocumentPtr doc, std::shared_ptr<const IdSet> atoms, const IdList& objects);
  /// The document at the start.
  const DocumentPtr& base() const { return base_; }
  /// The moved atoms, each once, in the listed order.
  const std::shared_ptr<const IdSet>& moved() const { return moved_; }
  /// `moveSelection`(base, atoms, objects, dx, dy), record for record.
  DocumentPtr carry(double dx, double dy) const;

 private:
  DocumentPtr base_;
  std::shared_ptr<const IdSet> moved_;
  std::vector<char> carried_;  // per atom of the base, in its order
  std::size_t count_ = 0;      // atoms carried
  IdList objects_;             // each once, in the listed order
};

/// A pure map of the plane (a rotation about a centre, a mirror through a line).
using PointMap = std::function<Point(const Point&)>;

/// Maps the listed atoms and objects, and what hangs on those atoms; a mirror
/// also swaps wedges and hashes, double-bond sides and enclosed arrows' bends.
DocumentPtr transformSelection(const DocumentPtr& doc, const IdList& atoms, const IdList& objects,
                               const PointMap& map, bool mirror = false);

/// Moved atom -> the atom it lands on, in the order of the moved atoms.
using MergeMap = std::vector<std::pair<std::string, std::string>>;

/// For each moved atom, the closest unmoved, untaken atom within `radius`.
MergeMap findMerges(const Document& doc, const IdList& moved, double radius);

/// Merges each moved atom into its target, keeping one bond per pair of atoms.
DocumentPtr mergeAtoms(const DocumentPtr& doc, const MergeMap& pairs);

/// Centre of the bounding box of the selection's atoms and objects, or nothing.
std::optional<Point> selectionCenter(const Document& doc, const Selection& selection);

}  // namespace quorix::model
