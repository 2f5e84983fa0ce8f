#pragma once

// Edits of atoms and of a selection as a whole: element, label and charge
// setters; deleting; moving, rotating and mirroring; merging atoms dropped on
// other atoms; the centre of a selection; explicit hydrogens. Each answers a
// new document, or the very same value when nothing changed.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/atom_graph.h"
#include "model/document.h"
#include "model/drawn_stereo.h"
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

// ---------------------------------------------------------------------------
// Explicit hydrogens.

struct HydrogensShown {
  DocumentPtr doc;
  IdList added;
  // Implicit hydrogens left implicit: one of a stereocentre drawn with
  // wedges or hashes where no place for it keeps the configuration, and
  // those of hydrogen atoms (a lone "H" stands for H2).
  int keptForCentres = 0;
  int onHydrogens = 0;
};

/// Draws each listed atom's implicit hydrogens as "H" atoms at 0.72 bond lengths.
HydrogensShown showHydrogens(const DocumentPtr& doc, const IdList& atoms);

/// The listed hydrogen atoms that Hide Explicit Hydrogens leaves drawn, by reason.
struct HydrogensKept {
  int marked = 0;       // on a wedge or hash
  int wavyOrBold = 0;   // on a wavy or bold bond
  int isotopes = 0;
  int charged = 0;
  int onHydrogen = 0;   // bonded to another hydrogen (H2)
  int notTerminal = 0;  // bonded to no atom, to two or more, or by a double or triple bond
  int forCentres = 0;   // hiding it would turn its stereocentre round, whatever marks its other bonds take
  int total() const {
    return marked + wavyOrBold + isotopes + charged + onHydrogen + notTerminal + forCentres;
  }
};

struct HydrogensHidden {
  DocumentPtr doc;
  int hidden = 0;
  HydrogensKept kept;
};

/// Removes the listed atoms that are plain hydrogens (no label, isotope or
/// charge) on a plain single bond to one atom other than a hydrogen; a
/// hydrogen drawn with a wedge, hash, wavy or bold bond stays. Where the
/// removed hydrogen's centre is drawn with wedges or hashes, the marks on its
/// other bonds change as needed to keep the centre's configuration (the
/// hydrogen stays when none do). Labelled atoms and other elements are
/// passed over.
HydrogensHidden hideHydrogens(const DocumentPtr& doc, const IdList& atoms);

/// The hydrogens that a layout leaves out and puts back afterwards: those
/// that `hideHydrogens` removes, and also those on a wedge or hash drawn
/// from their centre, whose mark moves to the centre's other bonds (the
/// hydrogen stays when no marks there keep the configuration).
DocumentPtr takeOutHydrogens(const DocumentPtr& doc, const IdList& atoms);

/// The notice of Show Explicit Hydrogens: how many hydrogens stay implicit
/// and why; "No implicit hydrogens to show." when the atoms have none;
/// empty when every one was drawn.
std::string showHydrogensNotice(const HydrogensShown& shown);

/// The notice of Hide Explicit Hydrogens: how many hydrogens stay drawn and
/// why; "No explicit hydrogens to hide." when the atoms hold none; empty when
/// every one was hidden.
std::string hideHydrogensNotice(const HydrogensHidden& hidden);

/// A hydrogen to draw again on a drawing that lacks it: its atom and its
/// bond as they were (the bond's other end is the hydrogen's atom).
struct HydrogenRecord {
  Atom atom;
  Bond bond;
};

/// Draws each hydrogen again with its own identifiers, where Show Explicit
/// Hydrogens would draw one of its atom's implicit hydrogens: the widest gap,
/// with the plain bond, wedge or hash that keeps the atom's configuration as
/// the drawing gives it; several hydrogens of one atom are spread evenly over
/// its gaps, the widest taking the most. `added` lists those drawn; a
/// hydrogen that no place draws without turning its atom's configuration
/// round is left out.
HydrogensShown restoreHydrogens(const DocumentPtr& doc, const std::vector<HydrogenRecord>& hydrogens);

/// Whether the atom is a plain terminal hydrogen (no label, isotope or
/// charge) on a single bond to a non-hydrogen, whatever the bond's mark:
/// Hide Explicit Hydrogens takes away those on a plain bond.
bool isHideableHydrogen(const Document& doc, std::string_view atomId);

/// The configuration that the drawing gives the atom as a centre with three
/// or four bonds (see drawn_stereo.h); no sign for any other atom.
Handedness centreHandedness(const Document& doc, std::string_view atomId);

/// Whether a centre's reading after an edit keeps the one before it: the
/// same sign, and as unambiguous as it was.
bool keepsHandedness(const Handedness& before, const Handedness& after);

}  // namespace quorix::model
