#include "commands/command_table.h"

#include "base/json.h"

namespace quorix::commands {
namespace {

// The minus of "Zoom Out" is U+2212; the ellipses are U+2026.
constexpr std::array<Command, kCommandCount> kRegistry{{
    {"file.new", "New Document", "File", "\u2318N", ""},
    {"file.open", "Open\u2026", "File", "\u2318O", "import mol sdf smiles"},
    {"file.save", "Save", "File", "\u2318S", ""},
    {"file.saveAs", "Save As\u2026", "File", "\u21E7\u2318S", ""},
    {"export.pdf", "Export PDF\u2026", "File", "", "vector figure print word powerpoint keynote"},
    {"export.svg", "Export SVG\u2026", "File", "\u21E7\u2318E", "vector figure"},
    {"export.png", "Export PNG\u2026", "File", "", "image picture figure"},
    {"export.mol", "Export Molfile\u2026", "File", "", "mdl mol"},
    {"export.smiles", "Export SMILES\u2026", "File", "", ""},
    {"edit.undo", "Undo", "Edit", "\u2318Z", ""},
    {"edit.redo", "Redo", "Edit", "\u21E7\u2318Z", ""},
    {"edit.duplicate", "Duplicate", "Edit", "\u2318D", ""},
    {"edit.delete", "Delete", "Edit", "\u232B", ""},
    {"edit.selectAll", "Select All", "Edit", "\u2318A", ""},
    {"edit.deselect", "Deselect", "Edit", "Esc", ""},
    {"library.save", "Save to Library", "Structure", "\u2325\u2318L",
     "my structures template favourite favorite custom reuse keep name"},
    {"copy.figure", "Copy as Figure", "Edit", "",
     "pdf vector picture image word powerpoint keynote"},
    {"copy.smiles", "Copy as SMILES", "Edit", "\u2325\u2318C", ""},
    {"copy.mol", "Copy as Molfile", "Edit", "", ""},
    {"copy.svg", "Copy as SVG", "Edit", "", ""},
    {"copy.png", "Copy as PNG", "Edit", "\u21E7\u2318C", "image"},
    {"insert.palette", "Insert Structure\u2026", "Edit", "\u2318K",
     "smiles search library command"},
    {"structure.cleanUp", "Clean Up Structure", "Structure", "\u21E7\u2318K", "tidy layout"},
    {"structure.expandLabels", "Expand Labels", "Structure", "",
     "abbreviation OMe Ph Boc atoms group contract"},
    {"structure.bracket", "Enclose in Brackets", "Structure", "\u21E7\u2318B",
     "polymer repeat unit complex ion parentheses braces"},
    {"arrange.left", "Align Left", "Structure", "\u2325A", "line up"},
    {"arrange.center", "Align Horizontal Centres", "Structure", "\u2325H", "line up center"},
    {"arrange.right", "Align Right", "Structure", "\u2325D", "line up"},
    {"arrange.top", "Align Top", "Structure", "\u2325W", "line up"},
    {"arrange.middle", "Align Vertical Centres", "Structure", "\u2325V", "line up middle center"},
    {"arrange.bottom", "Align Bottom", "Structure", "\u2325S", "line up"},
    {"arrange.distributeX", "Distribute Horizontally", "Structure", "\u2303\u2325H",
     "space evenly spacing"},
    {"arrange.distributeY", "Distribute Vertically", "Structure", "\u2303\u2325V",
     "space evenly spacing"},
    {"structure.flipH", "Flip Horizontal", "Structure", "\u21E7\u2318H", "mirror"},
    {"structure.flipV", "Flip Vertical", "Structure", "\u21E7\u2318J", "mirror"},
    {"structure.rotateCW", "Rotate 30\u00B0 Clockwise", "Structure", "\u2318]", ""},
    {"structure.rotateCCW", "Rotate 30\u00B0 Counterclockwise", "Structure", "\u2318[", ""},
    {"structure.addHydrogens", "Show Explicit Hydrogens", "Structure", "", ""},
    {"structure.removeHydrogens", "Hide Explicit Hydrogens", "Structure", "", ""},
    {"view.zoomIn", "Zoom In", "View", "\u2318+", ""},
    {"view.zoomOut", "Zoom Out", "View", "\u2318\u2212", ""},
    {"view.zoom100", "Zoom to 100%", "View", "\u23180", ""},
    {"view.fit", "Zoom to Fit", "View", "\u23181", ""},
    {"view.fitSelection", "Zoom to Selection", "View", "\u23182", ""},
    {"view.toggleLeft", "Toggle Layers & Library", "View", "\u2325\u23181", ""},
    {"view.toggleRight", "Toggle Inspector", "View", "\u2325\u23182", ""},
    {"view.toggleUI", "Show or Hide Interface", "View", "\u2318.", "panels focus"},
    {"view.toggleTheme", "Switch Light / Dark Appearance", "View", "\u21E7\u2318L", "theme mode"},
    {"tool.select", "Select Tool", "Tools", "V", "move pointer marquee rectangle"},
    {"tool.lasso", "Lasso Select", "Tools", "L", "freehand loop selection"},
    {"tool.bond", "Bond Tool", "Tools", "B", "draw single double"},
    {"tool.chain", "Chain Tool", "Tools", "C", "alkyl zigzag"},
    {"tool.ring", "Ring Tool", "Tools", "R", "benzene cyclohexane"},
    {"tool.atom", "Element Tool", "Tools", "A", "atom heteroatom periodic"},
    {"tool.charge", "Charge Tool", "Tools", "+", "plus minus ion"},
    {"tool.eraser", "Eraser", "Tools", "E", "delete remove"},
    {"tool.arrow", "Arrow Tool", "Tools", "W", "reaction equilibrium"},
    {"tool.mechanism", "Mechanism Arrow Tool", "Tools", "M",
     "curved electron pushing curly fishhook radical"},
    {"tool.orbital", "Orbital Tool", "Tools", "\u21E7O", "s p d hybrid sp3 lobe phase"},
    {"tool.bracket", "Bracket Tool", "Tools", "[", "parentheses braces polymer repeat"},
    {"tool.text", "Text Tool", "Tools", "T", "label caption"},
    {"tool.hand", "Hand Tool", "Tools", "H", "pan scroll"},
    {"help.shortcuts", "Keyboard Shortcuts", "Help", "\u2318/", ""},
    {"app.checkForUpdates", "Check for Updates\u2026", "Help", "", "upgrade new version release"},
}};

}  // namespace

// The array is returned by reference, so a caller may keep the address of a row, and an index into
// it is the command's place in the registry order.
const std::array<Command, kCommandCount>& commandRegistry() {
  return kRegistry;
}

// The scan goes from the top and compares the full text, case included: "edit.undo" is found at
// index 9, "Edit.Undo" nowhere. Of two rows with equal ids only the first could be reached here,
// so ids must stay unique.
const Command* commandById(std::string_view id) {
  for (const Command& command : kRegistry)
    if (command.id == id) return &command;
  // The empty id ends here too, because every row has an id. Callers must test the pointer before
  // using it.
  return nullptr;
}

// Only the keys depend on the arguments; the other four fields go out as they stand in the table.
// With the defaults the hints are those of a Mac desktop.
std::string commandTableJson(Keyboard keyboard, Host host) {
  // An array, unlike an object keyed by id, carries the registry order to the reader.
  base::Json out = base::Json::array();
  for (const Command& c : kRegistry) {
    base::Json row = base::Json::object();
    row.add("id", c.id);
    row.add("title", c.title);
    row.add("group", c.group);
    // An empty text is still added, so each row has the same five fields: "export.pdf" has no key
    // hint in the table and "edit.undo" has no keywords, yet both names appear in their rows.
    row.add("keys", keyText(c.keys, keyboard, host));
    row.add("keywords", c.keywords);
    // row is not used again in this pass, so it is moved instead of copied.
    out.push(std::move(row));
  }
  return base::stringifyJson(out);
}

}  // namespace quorix::commands
