#pragma once

// The structure record: how molecules travel between the engine and the
// cheminformatics library's worker. A Molfile would do, but the V2000 format
// counts at most 999 atoms and bonds, and the library needs no text to build a
// molecule: the worker builds it atom by atom from this record and answers
// with a record of the same shape. JSON:
//
//   {"atoms": [{"el": "C", "charge": 0, "x": 0, "y": 0,
//               "isotope"?: 13, "radical"?: 1 | 2, "map"?: 1, "keep"?: true,
//               "symbol"?: "R#", "implicitHydrogens"?: 2}],
//    "bonds": [{"a": 0, "b": 1, "order": 1 | 2 | 3,
//               "stereo"?: "wedge" | "hash" | "wavy", "either"?: true}]}
//
// Atoms are addressed by their index. "el" is an element symbol, or "" for an
// atom that is no element (a label that stands for nothing the library knows,
// a SMILES "*", a Molfile's "*", "A", "Q", "L" or "R#"). Read back, such an
// atom is the placeholder the Molfile reader makes: carbon labelled "X", or
// what "symbol", the Molfile's own symbol for the atom when the library's
// reading does not tell it, stands for ("R" for "R" and "R#").
// Coordinates are in bond lengths with y pointing down, as in the drawing.
// A wedge or hash starts at its narrow end "a". "either": a double bond whose
// geometry means neither cis nor trans (read back as a wavy bond beside it).
// "hydrogens": the hydrogen count a SMILES bracket atom states; where the
// atom's bonds leave less room than that, they are drawn as hydrogen atoms
// (the drawing then shows the valence error the text has).
// "map": the atom's number from 1, so that atoms can be matched again after
// the library reordered them. "keep": the layout must leave the atom where it
// is. "implicitHydrogens": the atom's implicit hydrogens as the drawing has
// them (the engine's valence model, model/atom_graph.h: none on an atom with
// a valence warning, none on a placeholder; a bond to an atom that the record
// leaves out counts as a hydrogen, as in a Molfile of the same atoms), so
// that a SMILES is written with the drawing's hydrogens and not with those
// the library's own chemistry would give; written on every atom when asked
// for, and never read back.
//
// A laid-out record may also say what its drawing could not keep:
// "undrawnBonds" and "undrawnCentres" count the double bonds and stereo
// centres whose configuration no layout drew as asked, and "flattened" marks
// a molecule read from 3-D coordinates and laid out in 2-D.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/atom_graph.h"
#include "model/document.h"
#include "model/ids.h"

namespace quorix::interchange {

struct RecordOptions {
  bool mapAtoms = false;        // number every atom from 1
  model::IdSet keep;            // atoms the layout keeps in place
  model::IdSet unspecified;     // double bonds written as "either"
  bool implicitHydrogens = false;  // each atom's implicit hydrogens ("implicitHydrogens")
};

struct RecordWrite {
  std::string text;
  model::IdList order;  // the atom at index i is order[i]
  int placeholders = 0;  // atoms written as no element
};

/// Writes the named atoms in the order given (unknown ones skipped, each once)
/// and the bonds among them.
RecordWrite writeStructureRecord(const model::Document& doc, const model::IdList& atomIds,
                                 const RecordOptions& options = {});

/// A record read back: atoms "m1", "m2"... in record units (y down), bonds
/// "mb1"..., the map number of each atom (0 for none), and the mean bond
/// length (1 when there is no bond or it is 0).
struct RecordRead {
  model::Fragment fragment;
  std::vector<int> maps;
  double meanBondLength = 1;
  int undrawnBonds = 0;
  int undrawnCentres = 0;
  int unopened = 0;  // "either" double bonds no wavy bond could leave open
  bool flattened = false;
  std::string notice;  // the page's own notice for an opening, told with the layout's
};

struct RecordReadResult {
  std::optional<RecordRead> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

inline constexpr std::string_view kUnreadableRecordMessage =
    "The structure from the chemistry library could not be read.";

/// Reads a record without trusting it: numbers are clamped, bonds to missing
/// atoms, doubled bonds and loops are dropped.
RecordReadResult readStructureRecord(std::string_view text);

}  // namespace quorix::interchange
