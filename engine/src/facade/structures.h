#pragma once

// The editor's chemistry through the cheminformatics library, on the engine's
// side: structures read from SMILES (cached, with their thumbnails), the
// structure library, the insert palette's entries, and the jobs that wait for
// the library (clean-up, label expansion, SMILES export, opening SMILES and
// V3000 files). The page carries structure records to the library's worker
// and back; a job's answer is applied only to the drawing it was asked for.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/library.h"
#include "interchange/chem_bridge.h"
#include "model/document.h"
#include "scene/text_measure.h"

namespace quorix::facade {

class Editor;

/// A small picture of a structure: the SVG elements (no enclosing svg), its
/// view box and its size in drawing units.
struct ThumbnailRecord {
  bool shown = false;
  std::string markup;
  std::string viewBox;
  double width = 0;
  double height = 0;
};

/// The thumbnail of a fragment at bond length 40 on the light or dark theme;
/// nothing shown for a fragment that draws nothing.
ThumbnailRecord thumbnailOf(const model::Fragment& fragment, bool dark,
                            scene::TextMeasure* measure);

class Structures {
 public:
  explicit Structures(Editor& editor);

  /// Moves whenever something the palette or the library shows changed.
  double revision() const { return static_cast<double>(revision_); }

  // --- SMILES read by the library, cached ------------------------------------------
  // Entries are kept until the cache holds 512 texts; it is then emptied whole.
  // Only real parse failures are kept: a library that failed to load leaves
  // nothing behind, so the next request reads again.

  /// "ready", "failed" or "unknown"; "failed" at once for a text that is
  /// not well-formed SMILES.
  std::string smilesState(std::string_view smiles) const;
  /// What the library's side needs of the text's own reading before and
  /// after it reads the SMILES (see `interchange::smilesReadingJson`):
  /// the atoms as written, the double-bond geometries stated, and the
  /// aromatic atoms that need a double bond.
  std::string smilesReading(std::string_view smiles) const;
  /// Stores the record the library read from the SMILES; answers the state.
  std::string putSmilesRecord(std::string_view smiles, std::string_view record);
  /// The library refused the SMILES.
  void putSmilesFailure(std::string_view smiles);
  ThumbnailRecord smilesThumbnail(std::string_view smiles, bool dark);
  /// Inserts the structure at the centre of the free canvas area, selected,
  /// with the select tool; false when the SMILES is not read (or failed).
  /// A drawing that could not keep a double bond's geometry or a stereo
  /// centre's configuration says how many in a notice (also when pasted).
  bool placeSmiles(std::string_view smiles);
  /// Pastes the structure at the paste point as a paste of a fragment does;
  /// false when the SMILES is not read (or failed).
  bool pasteSmiles(std::string_view smiles);
  std::size_t smilesCacheSize() const { return smiles_.size(); }

  // --- Templates ------------------------------------------------------------------
  std::string templateGroups() const;
  /// [{"name", "smiles", "score"}] best first.
  std::string searchTemplates(std::string_view query, double limit) const;

  // --- Structure library --------------------------------------------------------------
  /// The library text as read (`present` false: there is no library yet).
  void libraryLoaded(std::string_view text, bool present);
  void libraryFailed(std::string_view problem);
  /// "Start a new collection"; answers the text to write.
  std::string libraryReset();
  /// {"loaded", "problem", "renaming", "items": [{"id", "name", "saved"}]}.
  std::string libraryJson() const;
  /// The saved structures whose name matches, best first: [{id, name}].
  std::string searchLibrary(std::string_view query, double limit) const;
  /// Saves the selection (everything when none): answers {"notice", "tone",
  /// "write"?} where "write" is the text to store when an item was added.
  std::string saveSelectionToLibrary(double time, double random);
  /// Answers the text to write, or "" when nothing changed.
  std::string renameLibraryItem(std::string_view id, std::string_view text);
  std::string deleteLibraryItem(std::string_view id);
  /// Starts placing the item where the user clicks; false for an unknown id.
  bool placeLibraryItem(std::string_view id);
  /// Inserts the item at the centre of the free canvas area, selected, with
  /// the select tool (the palette's choice); false for an unknown id.
  bool insertLibraryItem(std::string_view id);
  /// Opens the name of a saved structure for editing (`renaming`); false for
  /// an unknown id.
  bool startRenaming(std::string_view id);
  ThumbnailRecord libraryThumbnail(std::string_view id, bool dark);
  /// The whole library's text (what a write stores).
  std::string libraryText() const;
  const std::vector<documents::LibraryItem>& libraryItems() const { return items_; }

  // --- Placing from the library ----------------------------------------------------
  // A tile's click starts placing and the canvas's next click drops the
  // structure there; a tile dragged onto the canvas is dropped where it is let
  // go, the canvas showing the preview on the way (its pointer moves).

  /// Starts placing a template read from its SMILES where the user clicks;
  /// answers "" or, for a SMILES that is not read, the error notice
  /// "Couldn’t build " + name + ".".
  std::string placeTemplate(std::string_view smiles, std::string_view name);
  /// The name of the structure being placed; "" when none is.
  std::string placingName() const;
  /// The id of the saved structure being placed; "" when none is.
  std::string placingItem() const;
  /// A structure dragged from the library was let go over the canvas at
  /// (x, y) canvas pixels: placed there as a click there places it (one undo
  /// entry; `alt` keeps placing). False when nothing was being placed.
  bool dropPlacing(double x, double y, bool alt);
  /// A drag from the library ended away from the canvas: placing ends and
  /// its preview goes; nothing is added.
  void endPlacing();

  /// Runs a structure, palette or sheet command (commands::runStructureCommand).
  std::string runCommand(std::string_view id);
  /// Their identifiers, as a JSON array.
  std::string commandIds() const;

  // --- Insert palette -------------------------------------------------------------------
  /// Opens or closes the palette and the shortcuts sheet.
  void setPaletteOpen(bool open);
  void setShortcutsOpen(bool open);
  bool paletteOpen() const;
  bool shortcutsOpen() const;
  /// The identifiers (JSON array) of the commands the palette offers, in registry order.
  void setPaletteCommands(std::string_view idsJson);
  /// The palette's list for a query: {"candidate", "candidateState",
  /// "heading", "entries": [{"key", "kind", "title", "subtitle", "keys",
  /// "smiles"?, "id"?, "formula"?}], "note"}.
  std::string paletteJson(std::string_view query) const;
  /// At most 8 registered commands whose title, group and keywords hold every term.
  std::vector<std::string> searchCommands(std::string_view query) const;

  // --- Jobs that wait for the library ---------------------------------------------------
  /// Clean-up: {"ticket", "records"}; ticket 0 when the drawing has no atom.
  std::string beginCleanUp();
  /// Applies the answers (JSON list of records or null); answers {"notice",
  /// "tone"} or {"dropped": true} when the drawing changed meanwhile.
  std::string finishCleanUp(double ticket, std::string_view answersJson);
  /// Expand labels: {"ticket", "records"} or {"notice", "tone"} when there is
  /// no label to expand.
  std::string beginExpandLabels();
  std::string finishExpandLabels(double ticket, std::string_view answersJson);
  /// Forgets a job (its answer failed or was cancelled).
  void dropJob(double ticket);
  /// Molfile export of the scope (the selected atoms and the ends of selected
  /// bonds, or every atom): {"ticket", "records"} of its label layout, ticket
  /// 0 when the scope holds no atom.
  std::string beginMolfileExport();
  /// The Molfile of the scope as it was when the export began, labels laid
  /// out by the answers (JSON list of records or null; the plain expansion
  /// where null): {"text"} or {"error"} with the writer's reason.
  std::string finishMolfileExport(double ticket, std::string_view name,
                                  std::string_view answersJson);
  /// The record of the scope for its SMILES, labels expanded; "" when the
  /// scope holds no atom.
  std::string smilesRecord();
  /// Pastes a structure the library read from pasted text at the paste
  /// point; answers "" or the reason. What its layout could not keep (see
  /// `interchange::layoutNote`) is said in a notice.
  std::string pasteRecord(std::string_view record);
  /// A record for the molecular properties of the scope ("" for no atom).
  std::string propertiesRecord();
  /// What an opened file needs of the library: "" for nothing, else
  /// {"kind": "smiles" | "molfile", "text", "ownReading", "refusal" (the
  /// reason to give when the library refuses the text; "" to give the
  /// library's own), "notice" (to show once it opened; "" for none)}.
  std::string openRequest(std::string_view name, std::string_view text, bool picture) const;
  /// Opens the structure the library read for a file as a new drawing named
  /// after the file; answers "" or the reason.
  std::string openRecord(std::string_view name, std::string_view kind, std::string_view record);

 private:
  struct SmilesEntry {
    model::FragmentPtr fragment;  // null: the SMILES cannot be read
    std::optional<ThumbnailRecord> thumbs[2];
    std::string note;  // said when it is placed: what its drawing could not keep
    bool warning = false;
  };
  struct Job {
    model::DocumentPtr doc;  // the drawing when the job began
    std::vector<interchange::LayoutJob> cleanUp;
    std::optional<interchange::ExpansionJob> expansion;
    model::IdList candidates;
  };

  void changed() { ++revision_; }
  // Cancels an open gesture and places the fragment on the next click.
  void startPlacing(const model::FragmentPtr& fragment, std::string_view name);
  // Inserts the fragment, scaled to the drawing's bond length, at the centre
  // of the free canvas area, selected, with the select tool.
  void insertAtCentre(const model::FragmentPtr& fragment);
  // Shows a placed structure's note (see interchange::layoutNote), if any.
  void showNote(const std::string& note, bool warning);
  // The saved structure with that id, or null.
  const documents::LibraryItem* libraryItem(std::string_view id) const;
  std::string write();
  model::Selection scope() const;
  // The atoms of the scope: the selected ones and the ends of selected bonds, or every atom.
  model::IdList scopeAtoms() const;

  Editor& editor_;
  std::uint64_t revision_ = 1;
  std::unordered_map<std::string, SmilesEntry> smiles_;
  std::vector<documents::LibraryItem> items_;
  bool loaded_ = false;
  std::string problem_;
  std::string renaming_;
  std::map<std::string, std::optional<ThumbnailRecord>[2]> libraryThumbs_;
  std::vector<std::string> paletteCommands_;
  std::map<double, Job> jobs_;
  double jobCounter_ = 0;
};

}  // namespace quorix::facade
