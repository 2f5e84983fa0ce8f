#pragma once

// The engine's halves of the work done with the cheminformatics library:
// what is handed to the library's worker (structure records, see
// structure_record.h) and what becomes of its answers. The page carries the
// records across and waits; nothing here waits or calls the library.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/molfile.h"
#include "interchange/structure_record.h"
#include "model/hydrogen_edits.h"
#include "model/document.h"
#include "model/geometry.h"
#include "model/ids.h"
#include "model/label_expansion.h"

namespace quorix::interchange {

// --- Fitting a new layout onto the old one ---------------------------------------

struct RigidFit {
  std::vector<std::pair<std::string, model::Point>> placed;  // in the order of the new positions
  bool mirrored = false;
};

/// Turns (by a multiple of 30°) and maybe mirrors the new positions so that
/// those shared with the old positions lie as close as possible to them,
/// centroid on centroid. Ties go to the unmirrored fit and the smaller turn.
RigidFit bestRigidFit(const std::vector<std::pair<std::string, model::Point>>& fresh,
                      const std::vector<std::pair<std::string, model::Point>>& old);

// --- Clean-up -------------------------------------------------------------------------

/// One molecule to lay out: its atoms in record order and its record (every
/// atom numbered by its map). The record is written from `drawing`: the
/// document with the molecule's plain terminal hydrogens hidden as Hide
/// Explicit Hydrogens hides them (their centres' wedges and hashes moved to
/// other bonds), so that the library lays out the heavy atoms alone; each of
/// `hydrogens` (as drawn) is put back in its atom's widest gap afterwards. A
/// hydrogen that alone gives a double bond its geometry (its atom's other
/// neighbours drawn on the bond's line) is laid out with the heavy atoms.
struct LayoutJob {
  model::IdList atoms;
  std::string record;
  model::DocumentPtr drawing;
  std::vector<model::HydrogenRecord> hydrogens;
};

/// The molecules (of two atoms or more) of the atoms concerned by the
/// selection (every atom when it is empty), in the order of their first atom.
std::vector<LayoutJob> cleanUpJobs(const model::DocumentPtr& doc, const model::Selection& selection);

struct CleanUpResult {
  model::DocumentPtr doc;  // the same value when nothing was laid out
  int molecules = 0;
  int unchanged = 0;  // molecules left as drawn: their layout changed a configuration
  int tangled = 0;    // molecules left as drawn: their layout crossed bonds or stacked atoms
};

/// What clean-up says: how many structures were laid out and, with the
/// reason, how many stayed as drawn.
std::string cleanUpNotice(const CleanUpResult& result);

/// How tangled a drawing of atoms is: the pairs of their bonds that share no
/// atom and cross (their segments properly intersect), and the pairs of atoms
/// closer than 0.3 bond lengths (the median length of the bonds between
/// heavy atoms, else of all bonds, else the document's bond length).
struct Tangles {
  int crossings = 0;
  int overlaps = 0;
};
Tangles tanglesOf(const model::Document& doc, const model::IdList& atoms);

/// Applies the library's layouts (one answer record per job; nothing for a job
/// the library failed on): each molecule scaled to the bond length, fitted
/// onto its drawing and given the library's wedges and hashes, in one edit;
/// a wedge or hash of a centre to which the library gave none stays (turned
/// round when the layout mirrors the centre). The hidden hydrogens come back
/// with their identifiers, each in its atom's widest gap with the mark that
/// keeps the atom's configuration. A molecule stays as drawn when its layout
/// could not keep every configuration or every wavy bond (a double bond left
/// open), or when it crosses more bonds or puts more atoms on top of each
/// other than the drawing does.
CleanUpResult applyCleanUp(const model::DocumentPtr& doc, const std::vector<LayoutJob>& jobs,
                           const std::vector<std::optional<std::string>>& answers);

// --- Label expansion laid out by the library ----------------------------------------

struct ExpansionJob {
  model::LabelExpansion expansion;
  std::vector<model::ExpansionMolecule> molecules;
  std::vector<std::string> records;  // one per molecule, kept atoms marked
};

ExpansionJob expansionJob(const model::DocumentPtr& doc,
                          const std::optional<model::IdList>& atomIds);

/// The expansion with the new atoms of every molecule the library laid out
/// acceptably moved there; the plain expansion for the others.
model::LabelExpansion applyExpansionJob(const ExpansionJob& job,
                                        const std::vector<std::optional<std::string>>& answers);

/// The Molfile of the job's atoms followed by the new ones, labels laid out
/// as `applyExpansionJob` lays them out, named `name`; the writer's reason
/// when the structure does not fit a V2000 file.
MolfileWriteResult exportMolfile(const ExpansionJob& job,
                                 const std::vector<std::optional<std::string>>& answers,
                                 std::string_view name);

// --- SMILES and properties ---------------------------------------------------------

/// The record of the named atoms with their labels expanded (no layout), the
/// new double bonds marked "either" and every atom's implicit hydrogens
/// given; empty when there is no atom.
std::string smilesRecord(const model::DocumentPtr& doc, const model::IdList& atomIds);

/// A structure read by the library (SMILES or Molfile) made into a fragment
/// at the bond length; the message of the failure otherwise.
struct FragmentResult {
  model::FragmentPtr fragment;
  std::string error;
  std::string note;      // what to tell once it is placed (see layoutNote); "" for nothing
  bool warning = false;  // the note says that a configuration is drawn otherwise
};

/// What a laid-out record tells the user: that it came from 3-D coordinates,
/// how many double bonds and stereo centres could not be drawn as they are,
/// and the page's own notice that travels with it; "" when there is nothing
/// to say.
std::string layoutNote(const RecordRead& read);
FragmentResult fragmentFromRecord(std::string_view record, double bondLength,
                                  std::string_view emptyMessage);

/// “a”, “a” and “b”, or “a”, “b” and “c”.
std::string quoteList(const std::vector<std::string>& names);

/// The sentence added to a Molfile or SMILES notice when some labels of the
/// atoms are neither groups nor placeholders ("" otherwise).
std::string placeholderNote(const model::Document& doc, const model::IdList& atomIds);

}  // namespace quorix::interchange
