/*
 * Builds the JSON view model of the tool dock from the editor state. Constant tables give the
 * order, names, icons and tips of the tools and of their choices. dockJson walks the tool table,
 * asking toolPicture for a picture that reflects the current options, and then has optionItems
 * fill a Bar for the current tool. A choice is marked on by comparing its table value with the
 * option, and carries the patch that would select it. The state is only read here.
 */
#include "panels/dock.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/json.h"

namespace quorix::panels {

using base::Json;
using editor::BondOption;
using editor::Tool;
using editor::ToolOptions;
using model::ArrowKind;
using model::BondStereo;

namespace {

// The key is stored in one fixed spelling; dockJson passes it through commands::keyText, so a tip
// may show it differently for another keyboard.
struct DockTool {
  Tool tool;
  std::string_view name;
  std::string_view key;
};

// A missing tool is a gap between two groups.
const std::array<std::optional<DockTool>, 14> kDockTools{{
    DockTool{Tool::Select, "Select", "V"},
    DockTool{Tool::Hand, "Pan", "H"},
    std::nullopt,
    DockTool{Tool::Bond, "Bond", "B"},
    DockTool{Tool::Chain, "Chain", "C"},
    DockTool{Tool::Ring, "Ring", "R"},
    DockTool{Tool::Atom, "Element", "A"},
    DockTool{Tool::Charge, "Charge", "+"},
    std::nullopt,
    DockTool{Tool::Arrow, "Arrow", "W"},
    DockTool{Tool::Orbital, "Orbital", "\u21E7O"},
    DockTool{Tool::Bracket, "Brackets", "["},
    DockTool{Tool::Text, "Text", "T"},
    DockTool{Tool::Eraser, "Eraser", "E"},
}};

// Order and stereo together identify a choice: the icon lookup and the on flag both compare the
// whole pair.
struct BondChoice {
  BondOption bond;
  std::string_view icon;
  std::string_view tip;
};

// optionItems puts its divider before index 3, so the three plain orders must stay first.
const std::array<BondChoice, 7> kBondChoices{{
    {{1, BondStereo::None}, "bondSingle", "Single  1"},
    {{2, BondStereo::None}, "bondDouble", "Double  2"},
    {{3, BondStereo::None}, "bondTriple", "Triple  3"},
    {{1, BondStereo::Wedge}, "bondWedge", "Wedge"},
    {{1, BondStereo::Hash}, "bondHash", "Hashed wedge"},
    {{1, BondStereo::Wavy}, "bondWavy", "Wavy"},
    {{1, BondStereo::Bold}, "bondBold", "Bold"},
}};

// The icon serves twice: on the choice in the bar and, through arrowIconName, on the arrow tool
// itself.
struct ArrowChoice {
  ArrowKind kind;
  std::string_view icon;
  std::string_view tip;
};

// The bar's order: the two curved kinds, then the straight ones.
const std::array<ArrowChoice, 7> kArrowChoices{{
    {ArrowKind::Curved, "arrowCurved", "Electron pair  M"},
    {ArrowKind::Fishhook, "arrowFishhook", "Single electron"},
    {ArrowKind::Forward, "arrowForward", "Reaction"},
    {ArrowKind::Equilibrium, "arrowEquilibrium", "Equilibrium"},
    {ArrowKind::Resonance, "arrowResonance", "Resonance"},
    {ArrowKind::Retro, "arrowRetro", "Retrosynthesis"},
    {ArrowKind::Dashed, "arrowDashed", "Dashed"},
}};

// The value has to equal what model::toText gives for the option, since it decides which choice is
// on and is also what the patch sends back.
struct LabelledChoice {
  std::string_view value;  // the option's page text
  std::string_view label;
  std::string_view tip;
};

const std::array<LabelledChoice, 6> kOrbitalKinds{{
    {"s", "s", "s orbital"},
    {"p", "p", "p orbital"},
    {"hybrid", "sp", "Hybrid (sp, sp\u00B2, sp\u00B3)"},
    {"lobe", "lobe", "Single lobe"},
    {"d", "d", "d orbital (four lobes)"},
    {"dz2", "dz\u00B2", "d z\u00B2 orbital"},
}};

// The labels are empty because these choices are shown by a fill picture made from the value.
const std::array<LabelledChoice, 3> kOrbitalFills{{
    {"hollow", "", "Outline only"},
    {"shaded", "", "Shaded phase"},
    {"solid", "", "Solid phase"},
}};

const std::array<LabelledChoice, 3> kBracketStyles{{
    {"square", "[ ]", "Square brackets  ["},
    {"round", "( )", "Parentheses  ("},
    {"curly", "{ }", "Braces  {"},
}};

// Indexed by ring size minus 3, so it needs a name for each size the ring bar loops over: 3 is the
// first entry and 8 the last.
const std::array<std::string_view, 6> kRingNames{"Cyclopropane", "Cyclobutane",  "Cyclopentane",
                                                 "Cyclohexane",  "Cycloheptane", "Cyclooctane"};

constexpr std::string_view kBracketHint =
    "Click a bond, then another, for a repeat unit \u00B7 Drag to bracket a region";

// An object of one member: pictures, patches and bar items are such.
Json member(std::string_view key, Json value) {
  Json out = Json::object();
  out.add(std::string(key), std::move(value));
  return out;
}

Json icon(std::string_view name) {
  return member("icon", name);
}

Json ringPicture(int sides, bool aromatic) {
  Json out = Json::object();
  out.add("ring", sides);
  out.add("aromatic", aromatic);
  return out;
}

// A kind missing from the table gets the forward arrow, so the tool still has a picture.
std::string_view arrowIconName(ArrowKind kind) {
  for (const ArrowChoice& c : kArrowChoices)
    if (c.kind == kind) return c.icon;
  return "arrowForward";
}

// Shows the option a tool is set to where it has one to show: with ring size 5 and no aromaticity,
// the ring tool carries a plain five-sided ring instead of a fixed icon.
Json toolPicture(Tool tool, const ToolOptions& o) {
  switch (tool) {
    case Tool::Bond: {
      // The options can hold a pair that the table lacks, such as a double bond with a wedge; the
      // single bond icon stands in for it.
      std::string_view name = bondIconName(o.bond);
      return icon(name.empty() ? "bondSingle" : name);
    }
    case Tool::Ring:
      return ringPicture(o.ringSize, o.ringAromatic);
    case Tool::Atom:
      return member("text", o.element);
    case Tool::Charge:
      return member("charge", o.chargeDelta < 0 ? "minus" : "plus");
    case Tool::Arrow:
      return icon(arrowIconName(o.arrowKind));
    default:
      // The tool's text doubles as its icon name, so renaming that text also changes which icon is
      // asked for.
      return icon(editor::toText(tool));
  }
}

// The options bar under construction.
class Bar {
 public:
  // The patch is turned into text and stored as a string inside the item, so the page can hand it
  // back unread.
  void choice(std::string_view tip, bool on, Json patch, Json pic) {
    Json c = Json::object();
    c.add("tip", tip);
    c.add("on", on);
    c.add("wide", false);
    c.add("patch", base::stringifyJson(patch));
    c.add("picture", std::move(pic));
    items_.push(member("choice", std::move(c)));
  }
  void divider() { items_.push(member("divider", true)); }
  void hint(std::string_view text) { items_.push(member("hint", text)); }
  void periodic(std::string_view symbol, bool outside) {
    Json p = Json::object();
    p.add("symbol", symbol);
    p.add("outside", outside);
    items_.push(member("periodic", std::move(p)));
  }
  // Moves the items out, so the bar is finished after this call.
  Json take() { return std::move(items_); }

 private:
  Json items_ = Json::array();
};

// Order and stereo travel in one nested object, so the patch for a plain double bond also names
// the stereo as none and leaves no wedge behind.
Json bondPatch(const BondOption& bond) {
  Json b = Json::object();
  b.add("order", bond.order);
  b.add("stereo", model::toText(bond.stereo));
  return member("bond", std::move(b));
}

// The bar's items; nothing for the tools without options.
std::optional<Json> optionItems(Tool tool, const ToolOptions& o) {
  Bar bar;
  switch (tool) {
    case Tool::Select:
      bar.choice("Marquee  V", o.selectMode == editor::SelectMode::Marquee,
                 member("selectMode", "marquee"), icon("marquee"));
      bar.choice("Lasso  L", o.selectMode == editor::SelectMode::Lasso,
                 member("selectMode", "lasso"), icon("lasso"));
      break;
    case Tool::Bond:
      for (std::size_t i = 0; i < kBondChoices.size(); ++i) {
        // Separates the plain orders from the four stereo choices.
        if (i == 3) bar.divider();
        const BondChoice& c = kBondChoices[i];
        bar.choice(c.tip, o.bond == c.bond, bondPatch(c.bond), icon(c.icon));
      }
      break;
    case Tool::Ring: {
      Json benzene = Json::object();
      benzene.add("ringSize", 6);
      benzene.add("ringAromatic", true);
      // With ring size 6, the aromatic flag decides whether this choice or Cyclohexane is on, so
      // the two are not on together.
      bar.choice("Benzene", o.ringSize == 6 && o.ringAromatic, std::move(benzene),
                 ringPicture(6, true));
      bar.divider();
      for (int n = 3; n <= 8; ++n) {
        Json patch = Json::object();
        patch.add("ringSize", n);
        // Written although it is false: without it, going from Benzene to a plain ring would leave
        // the aromatic flag set.
        patch.add("ringAromatic", false);
        bar.choice(kRingNames[n - 3], o.ringSize == n && !o.ringAromatic, std::move(patch),
                   ringPicture(n, false));
      }
      break;
    }
    case Tool::Atom: {
      for (std::string_view symbol : kQuickElements)
        bar.choice(symbol, o.element == symbol, member("element", symbol), member("text", symbol));
      bar.divider();
      // An element with no quick choice, such as Na, lights none of them, so the periodic item
      // carries the symbol and flags that it comes from outside the list.
      bool outside = std::find(kQuickElements.begin(), kQuickElements.end(), o.element) ==
                     kQuickElements.end();
      bar.periodic(o.element, outside);
      break;
    }
    case Tool::Charge:
      // Only the sign of the delta is compared, so a delta of 2 would light this choice as well.
      bar.choice("Add positive charge  +", o.chargeDelta > 0, member("chargeDelta", 1),
                 icon("plus"));
      bar.choice("Add negative charge  \u2212", o.chargeDelta < 0, member("chargeDelta", -1),
                 icon("minus"));
      break;
    case Tool::Orbital:
      for (const LabelledChoice& c : kOrbitalKinds)
        bar.choice(c.tip, model::toText(o.orbitalKind) == c.value, member("orbitalKind", c.value),
                   member("text", c.label));
      bar.divider();
      for (const LabelledChoice& c : kOrbitalFills)
        bar.choice(c.tip, model::toText(o.orbitalFill) == c.value, member("orbitalFill", c.value),
                   member("fill", c.value));
      break;
    case Tool::Bracket:
      for (const LabelledChoice& c : kBracketStyles)
        bar.choice(c.tip, model::toText(o.bracketStyle) == c.value, member("bracketStyle", c.value),
                   member("text", c.label));
      bar.hint(kBracketHint);
      break;
    case Tool::Arrow:
      for (std::size_t i = 0; i < kArrowChoices.size(); ++i) {
        // Index 2 is the first straight arrow, so the divider depends on the table keeping its two
        // curved kinds in front.
        if (i == 2) bar.divider();
        const ArrowChoice& c = kArrowChoices[i];
        bar.choice(c.tip, o.arrowKind == c.kind, member("arrowKind", model::toText(c.kind)),
                   icon(c.icon));
      }
      break;
    // These are spelled out with no default label, which lets a compiler report a tool that is
    // added to the enum but not handled here.
    case Tool::Hand:
    case Tool::Chain:
    case Tool::Text:
    case Tool::Eraser:
      return std::nullopt;
  }
  return bar.take();
}

}  // namespace

// The view points at a string literal and stays valid after the call. Both parts of the pair must
// match, so callers have to handle the empty result.
std::string_view bondIconName(const BondOption& bond) {
  for (const BondChoice& c : kBondChoices)
    if (c.bond == bond) return c.icon;
  return {};
}

std::string dockJson(const editor::AppState& state, commands::Keyboard keyboard) {
  const ToolOptions& o = state.options;
  // While something is being placed no tool is on, though the current one still counts as pressed;
  // that is why the two flags are sent separately.
  const bool placing = state.placing.has_value();
  Json tools = Json::array();
  for (const std::optional<DockTool>& entry : kDockTools) {
    if (!entry) {
      tools.push(member("gap", true));
      continue;
    }
    bool current = entry->tool == state.tool;
    Json t = Json::object();
    t.add("id", editor::toText(entry->tool));
    t.add("name", entry->name);
    t.add("tip", std::string(entry->name) + "  " + commands::keyText(entry->key, keyboard));
    t.add("on", current && !placing);
    t.add("pressed", current);
    t.add("picture", toolPicture(entry->tool, o));
    tools.push(std::move(t));
  }
  // Stays null for a tool without options, and is filled from the current tool even while
  // something is being placed.
  Json options = nullptr;
  if (std::optional<Json> items = optionItems(state.tool, o)) {
    options = Json::object();
    options.add("tool", editor::toText(state.tool));
    options.add("items", std::move(*items));
  }
  Json out = Json::object();
  out.add("placing", placing ? Json(state.placing->name) : Json(nullptr));
  out.add("tools", std::move(tools));
  out.add("options", std::move(options));
  return base::stringifyJson(out);
}

}  // namespace quorix::panels
