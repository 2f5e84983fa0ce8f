#pragma once

// Explicit hydrogens: Show and Hide Explicit Hydrogens with their notices,
// and the hydrogens that Clean Up takes out of a drawing and puts back. Each
// edit answers a new document, or the very same value when nothing changed,
// and keeps every stereocentre's configuration as the drawing gives it.

#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/drawn_stereo.h"
#include "model/ids.h"

namespace quorix::model {

struct HydrogensShown {
  DocumentPtr doc;
  IdList added;
  // Implicit hydrogens left implicit: one of a stereocentre drawn with
  // wedges or hashes where no place for it keeps the configuration, and
  // those of hydrogen atoms (a lone "H" stands for H2).
  int keptForCentres = 0;
  int onHydrogens = 0;
};

/// Draws each listed atom's implicit hydrogens as "H" atoms at 0.72 bond
/// lengths. A stereocentre's hydrogen goes on a plain bond into a gap where
/// the centre's own marks keep its configuration, and carries a wedge or
/// hash only where no gap does; `hideHydrogens` takes either back, so that
/// Show then Hide gives the drawing back as it was.
HydrogensShown showHydrogens(const DocumentPtr& doc, const IdList& atoms);

/// The listed hydrogen atoms that Hide Explicit Hydrogens leaves drawn, by reason.
struct HydrogensKept {
  int marked = 0;      // on a wedge or hash
  int wavyOrBold = 0;  // on a wavy or bold bond
  int isotopes = 0;
  int charged = 0;
  int onHydrogen = 0;   // bonded to another hydrogen (H2)
  int notTerminal = 0;  // bonded to no atom, to two or more, or by a double or triple bond
  // Hiding it would invert its stereocentre, whatever marks the other bonds take.
  int forCentres = 0;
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
/// hydrogen drawn with a wavy or bold bond stays, and so does one on a wedge
/// or hash unless the narrow end is at its centre and the centre's other
/// marks give the same configuration without it. Where the removed
/// hydrogen's centre reads otherwise without it, the marks on its other
/// bonds change as needed to keep the centre's configuration (the hydrogen
/// stays when none do). Labelled atoms and other elements are passed over.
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
HydrogensShown restoreHydrogens(const DocumentPtr& doc,
                                const std::vector<HydrogenRecord>& hydrogens);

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
