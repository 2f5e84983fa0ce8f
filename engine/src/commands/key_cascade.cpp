/*
 * Turns one key-down into an edit applied at once through the store and controller, or into a
 * command name handed back to the caller. `keyDown` tests its rules from top to bottom and returns
 * at the first match, so moving a block changes what a shared key means. The helpers before it
 * each carry out one rule, and an empty `KeyOutcome` leaves the press to the page. `keyUp` only
 * ends the pan state that the space bar began.
 */
#include "commands/key_cascade.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "commands/command_target.h"
#include "commands/engine_commands.h"
#include "commands/key_maps.h"
#include "model/atom_edits.h"
#include "model/bond_edits.h"

namespace quorix::commands {

using editor::AppState;
using editor::HitKind;
using editor::Tool;

namespace {

// Press and release share this test, so a space that `keyDown` took is also recognised by `keyUp`.
bool isSpace(const KeyInput& in) {
  return in.code == "Space" || in.key == " ";
}

// The size test comes first, so an empty key value never has its first character read.
bool isDigitValue(std::string_view key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

// The bond order a key value asks for: 1, 2 or 3, else 0.
int bondOrderKey(std::string_view key) {
  if (key == "1") return 1;
  if (key == "2") return 2;
  if (key == "3") return 3;
  return 0;
}

// "=" counts as plus because it shares the plus key on a US keyboard, so Shift is not needed.
bool isPlusKey(std::string_view key) {
  return key == "+" || key == "=";
}

// U+2212 is the minus some layouts type.
bool isMinusKey(std::string_view key) {
  return key == "-" || key == "\u2212";
}

KeyOutcome consumed() {
  KeyOutcome out;
  out.consume = true;
  return out;
}

// Only names the command; nothing has run when this returns.
KeyOutcome runs(std::string_view command, bool consume) {
  KeyOutcome out;
  out.consume = consume;
  out.command = std::string(command);
  return out;
}

// The hovered item of this kind, when it still exists.
std::optional<std::string> hovered(const AppState& s, HitKind kind) {
  // The hover keeps just a kind and an id, so the id is looked up in the current document before
  // it is used. The caller gets its own copy of the id, which stays valid while the state changes.
  if (!s.hover || s.hover->kind != kind) return std::nullopt;
  bool exists = kind == HitKind::Atom   ? s.doc->atoms.contains(s.hover->id)
                : kind == HitKind::Bond ? s.doc->bonds.contains(s.hover->id)
                                        : s.doc->objects.contains(s.hover->id);
  if (!exists) return std::nullopt;
  return s.hover->id;
}

// One press undoes one layer. With a selection and the Bond tool, the first Escape clears the
// selection and the second goes back to Select. `cancelInteraction` acts as it is tested, so it
// must stay behind the sheet, editing and placing tests. The press is consumed even when nothing
// was left to cancel.
KeyOutcome escape(CommandTarget& editor) {
  editor::Store& store = editor.store();
  const AppState& s = store.state();
  if (s.shortcutsOpen) {
    store.setState([](AppState& n) { n.shortcutsOpen = false; });
  } else if (s.editing) {
    editor.controller().cancelEditing();
  } else if (s.placing) {
    store.setTool(Tool::Select);
  } else if (editor.controller().cancelInteraction()) {
    // A gesture or a pending repeat end was cancelled.
  } else if (!model::isSelectionEmpty(*s.selection)) {
    store.setSelection(model::emptySelection());
  } else if (s.tool != Tool::Select) {
    store.setTool(Tool::Select);
  }
  return consumed();
}

// The hovered atom wins over the selection. Otherwise the selection must be exactly one item: an
// atom opens its label, a text object its text, and anything else leaves Enter to the page.
KeyOutcome enter(CommandTarget& editor) {
  const AppState& s = editor.state();
  const model::Selection& selection = *s.selection;
  std::optional<std::string> atom = hovered(s, HitKind::Atom);
  if (!atom && model::selectionSize(selection) == 1 && selection.atoms.size() == 1)
    atom = selection.atoms.front();
  if (atom) {
    editor.controller().editAtomLabel(*atom);
    return consumed();
  }
  if (model::selectionSize(selection) == 1 && selection.objects.size() == 1) {
    const model::DocObject* object = s.doc->objects.find(selection.objects.front());
    if (object && object->type() == model::ObjectType::Text) {
      editor.controller().editTextObject(object->id);
      return consumed();
    }
  }
  return {};
}

KeyOutcome nudge(CommandTarget& editor, const KeyInput& in) {
  const AppState& s = editor.state();
  if (model::isSelectionEmpty(*s.selection)) return {};
  // Dividing by the zoom keeps the step the same size on screen: at zoom 2 an arrow moves the
  // selection 0.5 drawing units, or 5 with Shift.
  double d = (in.shift ? 10 : 1) / s.view.zoom;
  double dx = 0, dy = 0;
  if (in.key == "ArrowLeft")
    dx = -d;
  else if (in.key == "ArrowRight")
    dx = d;
  else if (in.key == "ArrowUp")
    dy = -d;
  else if (in.key == "ArrowDown")
    dy = d;
  if (dx != 0 || dy != 0) editor.controller().nudgeSelection(dx, dy);
  return consumed();
}

// Quick edits of the atom under the pointer; nothing when the key has none.
std::optional<KeyOutcome> editHoveredAtom(CommandTarget& editor, const std::string& atom,
                                          std::string_view key) {
  editor::Store& store = editor.store();
  const model::DocumentPtr doc = store.state().doc;
  // A hovered atom gives a key its element meaning before its tool meaning: "c" sets carbon here
  // instead of picking the Chain tool. "v" matches no branch, so the empty answer lets `keyDown`
  // go on to the Select tool.
  if (std::optional<std::string_view> element = elementForKey(key)) {
    store.commit(model::setElement(doc, {atom}, std::string(*element)));
    editor.controller().clearGhost();
  } else if (isPlusKey(key)) {
    store.commit(model::shiftCharge(doc, {atom}, 1));
  } else if (isMinusKey(key) || key == "_") {
    store.commit(model::shiftCharge(doc, {atom}, -1));
  } else if (int order = bondOrderKey(key)) {
    store.commit(model::growBond(doc, atom, {order, model::BondStereo::None}).doc);
    editor.controller().clearGhost();
  } else {
    return std::nullopt;
  }
  return consumed();
}

template <class Patch>
KeyOutcome pickTool(editor::Store& store, Tool tool, Patch&& patch) {
  // The options go in before the tool, so they are already in place when the tool changes.
  store.setOptions(std::forward<Patch>(patch));
  store.setTool(tool);
  return consumed();
}

}  // namespace

KeyOutcome keyDown(CommandTarget& editor, const CommandRuns& commands, const KeyInput& in) {
  editor::Store& store = editor.store();
  const AppState& s = store.state();
  const bool modifier = in.meta || in.ctrl;
  const bool blocked = in.textEntry || s.paletteOpen;

  if (in.updateSheetOpen) return {};

  // Option shortcuts; a command without a run counts as no entry.
  if (in.alt && !in.meta && !in.shift && !blocked) {
    // A miss falls through instead of ending the press: Control+Option+KeyC has no distribute
    // command and is found below as "alt+KeyC".
    std::string_view command = in.ctrl ? distributeKeyCommand(in.code) : alignKeyCommand(in.code);
    if (!command.empty() && commands.has(command)) return runs(command, true);
  }

  if (modifier) {
    std::string mapKey = modifierMapKey(in.code, in.shift, in.alt);
    // Answered before the map and without asking `commands`. Only the bare keys match, so
    // "shift+KeyC" still reaches its own command. In a browser these three have no map entry and
    // stay with the page.
    if (in.desktopShell && !blocked) {
      if (mapKey == "KeyC") return {true, "", false, "copy"};
      if (mapKey == "KeyX") return {true, "", false, "cut"};
      if (mapKey == "KeyV") return {true, "", false, "paste"};
    }
    std::string_view command =
        shortcutCommand(mapKey, in.desktopShell ? Host::Desktop : Host::Browser);
    // A modifier press ends in this block whether or not it has a command, so Control+C can never
    // go on to pick the Chain tool.
    if (command.empty() || !commands.has(command)) return {};
    // A text entry undoes, selects and copies its own text.
    if (in.textEntry && (command.substr(0, 5) == "edit." || command.substr(0, 5) == "copy."))
      return {};
    KeyOutcome out = runs(command, true);
    out.noteKeyboard = true;
    return out;
  }

  if (blocked) return {};

  if (isSpace(in)) {
    editor.setSpaceHeld(true);
    return consumed();
  }
  if (in.key == "Escape") return escape(editor);
  if (in.key == "Backspace" || in.key == "Delete") {
    editor.controller().deleteSelectionOrHover();
    return consumed();
  }
  if (in.key == "Enter") return enter(editor);
  if (in.key.rfind("Arrow", 0) == 0) return nudge(editor, in);

  // Only these three codes return here. Shift+Digit9 typing "(" goes on to the bracket rule, and
  // the zoom commands leave the press unconsumed.
  if (in.shift && !isDigitValue(in.key)) {
    if (in.code == "Digit1") return runs("view.fit", false);
    if (in.code == "Digit2") return runs("view.fitSelection", false);
    if (in.code == "Digit0") return runs("view.zoom100", false);
  }

  if (std::optional<std::string> atom = hovered(s, HitKind::Atom)) {
    if (std::optional<KeyOutcome> out = editHoveredAtom(editor, *atom, in.key)) return *out;
  }
  const int order = bondOrderKey(in.key);
  if (order) {
    // A hovered bond takes the order itself and leaves the tool alone; without one, the digit sets
    // up the Bond tool for the next bonds.
    if (std::optional<std::string> bond = hovered(s, HitKind::Bond)) {
      model::BondProps props;
      props.order = order;
      store.commit(model::setBondProps(s.doc, {*bond}, props));
      return consumed();
    }
    // Resets the stereo along with the order, so a stereo style chosen earlier does not carry over
    // to the new order.
    store.setOptions([order](editor::ToolOptions& o) {
      o.bond = {order, model::BondStereo::None};
    });
    if (s.tool != Tool::Bond) store.setTool(Tool::Bond);
    return consumed();
  }

  // Reached only when no hovered atom took the key; over an atom the same key changes that atom's
  // charge instead of the tool.
  if (isPlusKey(in.key) || isMinusKey(in.key)) {
    int delta = isPlusKey(in.key) ? 1 : -1;
    store.setOptions([delta](editor::ToolOptions& o) { o.chargeDelta = delta; });
    store.setTool(Tool::Charge);
    return {};
  }
  if (in.key == "?") {
    if (commands.has("help.shortcuts"))
      store.setState([](AppState& n) { n.shortcutsOpen = !n.shortcutsOpen; });
    return {};
  }
  // Brackets are tested before the Alt check below, because some layouts type them with Option
  // held.
  if (in.key == "[" || in.key == "(" || in.key == "{") {
    model::BracketStyle style = in.key == "["   ? model::BracketStyle::Square
                                : in.key == "(" ? model::BracketStyle::Round
                                                : model::BracketStyle::Curly;
    return pickTool(store, Tool::Bracket,
                    [style](editor::ToolOptions& o) { o.bracketStyle = style; });
  }

  // Stops a letter pressed with Alt that matched no align command from picking a tool.
  if (in.alt) return {};
  // These keys are the tool commands with their options.
  std::string_view toolCommand = in.key == "O"                    ? "tool.orbital"
                                 : in.key == "m" || in.key == "M" ? "tool.mechanism"
                                 : in.key == "l" || in.key == "L" ? "tool.lasso"
                                 : in.key == "v" || in.key == "V" ? "tool.select"
                                                                  : "";
  // Only the capital "O" names the orbital tool; a plain "o" goes on, finds no tool and is left to
  // the page.
  if (!toolCommand.empty()) {
    runEngineCommand(editor, toolCommand);
    return consumed();
  }
  // Lower-casing first makes "B" and "b" the same tool, so Caps Lock does not matter.
  if (std::optional<Tool> tool = toolForKey(base::toLowerJs(in.key))) {
    store.setTool(*tool);
    return consumed();
  }
  return {};
}

// Ignores modifiers, text entry and open sheets, so the pan key is let go even if the focus moved
// while space was held.
void keyUp(CommandTarget& editor, const KeyInput& in) {
  if (isSpace(in)) editor.setSpaceHeld(false);
}

}  // namespace quorix::commands
