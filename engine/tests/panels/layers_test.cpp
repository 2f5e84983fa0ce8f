/*
 * Checks the list of layers, in which a drawing's molecules come first and its arrows, texts and
 * brackets after them. A list is made from the one before it where possible, so the central check
 * compares it with `freshLayerEntries`, which counts without that help. Entries are shared
 * pointers, and tests use their identity to see what was taken over and what was counted again.
 * For this the earlier list has to be asked for before the edited one. Further tests click rows in
 * an editor and read stretches of the list as JSON.
 */
#include "panels/layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "facade/editor.h"
#include "model/edit_fixtures.h"
#include "model/label_expansion.h"
#include "xorshift.h"

namespace quorix::panels {
namespace {

using model::DocumentPtr;
using model::Selection;
using namespace model::fixtures;

// The title of the row comes from this text, so the tests choose it to show the cutting and the
// fallback for an empty one.
model::DocObject textBox(const std::string& id, std::string text) {
  model::TextObject t;
  t.text = std::move(text);
  t.size = 14;
  return object(id, t);
}

// A benzene ring, a lone oxygen "x1" that counts as water, and an arrow: three rows, "m:a1",
// "m:x1" and "o:o1". Objects passed in `more` follow the arrow in the order given.
DocumentPtr benzeneAndArrow(std::vector<model::DocObject> more = {}) {
  std::vector<model::DocObject> objects{object("o1", arrow(model::ArrowKind::Forward, 100, 0, 180, 0))};
  for (auto& o : more) objects.push_back(std::move(o));
  return drawing({{"a1", 0, -40}, {"a2", 35, -20}, {"a3", 35, 20}, {"a4", 0, 40},
                  {"a5", -35, 20}, {"a6", -35, -20}, {"x1", 300, 0, "O"}},
                 {{"b1", "a1", "a2", 2}, {"b2", "a2", "a3"}, {"b3", "a3", "a4", 2},
                  {"b4", "a4", "a5"}, {"b5", "a5", "a6", 2}, {"b6", "a6", "a1"}},
                 std::move(objects));
}

// A molecule's key is "m:" with its first atom's id, an object's is "o:" with its own id. These
// keys are what a click sends back.
TEST(LayerEntries, MoleculesThenAnnotations) {
  model::BracketObject round;
  round.style = model::BracketStyle::Round;
  round.sub = "n";
  round.sup = "2+";
  DocumentPtr doc = benzeneAndArrow(
      {textBox("o2", "A first line that is longer than the title\nsecond"), textBox("o3", ""),
       object("o4", round)});
  const std::vector<LayerEntryPtr>& entries = layerEntries(*doc);
  // Stops here if the count is wrong, because the loop below uses the index into `rows` as well.
  ASSERT_EQ(entries.size(), 6u);
  struct Row {
    const char* key;
    const char* kind;
    const char* title;
    std::optional<std::string> detail;
  };
  const Row rows[] = {
      {"m:a1", "molecule", "C6H6", "78.11"},
      {"m:x1", "molecule", "H2O", "18.02"},
      {"o:o1", "arrow", "Reaction arrow", std::nullopt},
      {"o:o2", "text", "A first line that is longer ", std::nullopt},
      {"o:o3", "text", "Text", std::nullopt},
      {"o:o4", "bracket", "Parentheses n 2+", std::nullopt},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i]->key, rows[i].key);
    EXPECT_EQ(entries[i]->kind, rows[i].kind) << rows[i].key;
    EXPECT_EQ(entries[i]->title, rows[i].title) << rows[i].key;
    EXPECT_EQ(entries[i]->detail, rows[i].detail) << rows[i].key;
  }
  // The row carries the molecule's bonds as well as its atoms, so a click selects the whole ring
  // with its six bonds.
  EXPECT_EQ(entries[0]->selection.bonds.size(), 6u);
  // Built once per document value.
  EXPECT_EQ(&layerEntries(*doc), &entries);

  std::optional<base::Json> json = base::parseJson(layersJson(*doc));
  ASSERT_TRUE(json);
  // C6 and H6 are the two parts. An arrow has no formula, and its field is null rather than
  // absent.
  EXPECT_EQ(json->asArray()[0].find("formula")->find("parts")->asArray().size(), 2u);
  EXPECT_TRUE(json->asArray()[2].find("formula")->isNull());
}

TEST(LayerEntries, ClicksSelectAndShiftAdds) {
  facade::Editor editor;
  editor.store().loadDocument(benzeneAndArrow(), std::nullopt, "Test");
  // Set to another tool first, so that the check after the click shows that clicking a row
  // switches to "select".
  editor.store().setTool(editor::Tool::Bond);
  EXPECT_EQ(editor.layerStatesJson(), "[false,false,false]");
  // The rows drawn (a stretch of the list) show the same states.
  auto rowStates = [&] {
    // Condenses the states into one character per row, "+" for on, to compare them with
    // `layerStatesJson`, which reports the whole list.
    std::string out;
    const std::optional<base::Json> rows = base::parseJson(editor.layerRowsJson(0, 10));
    for (const base::Json& row : rows->asArray()) out += row.find("on")->asBool() ? "+" : "-";
    return out;
  };
  EXPECT_EQ(rowStates(), "---");
  ASSERT_TRUE(editor.layerClick("m:a1", false));
  EXPECT_EQ(editor.tool(), "select");
  EXPECT_EQ(editor.state().selection->atoms.size(), 6u);
  EXPECT_EQ(editor.layerStatesJson(), "[true,false,false]");
  EXPECT_EQ(rowStates(), "+--");
  // With shift the water joins the selection. The click on the arrow below comes without it and
  // replaces both molecules.
  ASSERT_TRUE(editor.layerClick("m:x1", true));
  EXPECT_EQ(editor.layerStatesJson(), "[true,true,false]");
  EXPECT_EQ(rowStates(), "++-");
  ASSERT_TRUE(editor.layerClick("o:o1", false));
  EXPECT_EQ(editor.layerStatesJson(), "[false,false,true]");
  // A key that matches no row is answered with false.
  EXPECT_FALSE(editor.layerClick("m:zz", false));
  // Part of a molecule selected does not mark its row.
  editor.store().setSelection(std::make_shared<const Selection>(Selection{{"a1"}, {}, {}}));
  EXPECT_EQ(editor.layerStatesJson(), "[false,false,false]");
}

// An edit counts again only the molecules whose records it changed; with a
// repeat unit in the drawing every molecule is counted again.
TEST(LayerEntries, AnEditCountsOnlyTheMoleculesItChanged) {
  DocumentPtr before = benzeneAndArrow();
  const std::vector<LayerEntryPtr>& old = layerEntries(*before);
  DocumentPtr after = withAtom(before, "x1", [](model::Atom& a) { a.el = "S"; });
  const std::vector<LayerEntryPtr>& now = layerEntries(*after);
  ASSERT_EQ(now.size(), 3u);
  // Compares the pointers of the two analyses, not their contents: the same pointer means that
  // benzene was not counted again.
  EXPECT_EQ(now[0]->formula, old[0]->formula);  // benzene: the same analysis
  EXPECT_EQ(now[0]->title, "C6H6");
  EXPECT_NE(now[1]->formula, old[1]->formula);
  EXPECT_EQ(now[1]->title, "H2S");
  EXPECT_EQ(now[1]->detail, "34.08");

  // A bond added inside benzene changes its records: counted again.
  DocumentPtr bonded = editDocument(after, [](model::DocumentDraft& d) {
    model::Atom a;
    a.id = "a7";
    a.y = -80;
    d.putAtom(a);
    model::Bond b;
    b.id = "b7";
    b.a = "a1";
    b.b = "a7";
    d.putBond(b);
  });
  // Benzene's a1 gives up its hydrogen for the new bond, and the added carbon brings three: C6H5
  // with CH3 is C7H8.
  EXPECT_EQ(layerEntries(*bonded)[0]->title, "C7H8");

  // Brackets counting the sulfide twice: it is counted again, with them.
  model::BracketObject twice;
  // Spans x 290 to 310 and y -10 to 10, around the lone atom at x 300. Its H2S counted twice
  // becomes H4S2, while benzene outside keeps its formula.
  twice.x = 290;
  twice.y = -10;
  twice.w = 20;
  twice.h = 20;
  twice.sub = "2";
  // Starts from `after`, not from `bonded`, so benzene is back to six carbons here.
  DocumentPtr counted = editDocument(after, [&](model::DocumentDraft& d) { d.putObject(object("o9", twice)); });
  EXPECT_EQ(layerEntries(*counted)[1]->title, "H4S2");
  EXPECT_EQ(layerEntries(*counted)[0]->title, "C6H6");
}

// Compares contents, since a list counted afresh has other pointers. A failed ASSERT leaves only
// this helper, not the test that called it, so callers that must stop have to ask for the failure
// themselves.
void expectSameEntries(const std::vector<LayerEntryPtr>& got,
                       const std::vector<LayerEntryPtr>& want, const std::string& name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const LayerEntry& g = *got[i];
    const LayerEntry& w = *want[i];
    std::string where = name + ", entry " + std::to_string(i) + " " + w.key;
    EXPECT_EQ(g.key, w.key) << where;
    EXPECT_EQ(g.selection, w.selection) << where;
    EXPECT_EQ(g.kind, w.kind) << where;
    EXPECT_EQ(g.title, w.title) << where;
    EXPECT_EQ(g.hasFormula, w.hasFormula) << where;
    EXPECT_EQ(g.formulaJson, w.formulaJson) << where;
    EXPECT_EQ(g.detail, w.detail) << where;
    EXPECT_EQ(g.unreadLabels, w.unreadLabels) << where;
    EXPECT_EQ(g.valenceErrors, w.valenceErrors) << where;
    // Both must have a formula or both must lack one; otherwise the comparisons below would follow
    // a null pointer.
    ASSERT_EQ(g.formula != nullptr, w.formula != nullptr) << where;
    if (g.formula) {
      EXPECT_EQ(g.formula->text, w.formula->text) << where;
      EXPECT_EQ(g.formula->heavyAtoms, w.formula->heavyAtoms) << where;
      EXPECT_EQ(g.formula->partial, w.formula->partial) << where;
    }
  }
}

// Three molecules (the first gets its atom a7 late, after the others'
// atoms), a lone nitrogen, an arrow and a text box. Two labels read as no
// group: "Zq" on a7 of the first molecule and "Xy" on a5 of the second, so
// that in the document's order "Xy" comes first.
DocumentPtr moleculesAndNotes() {
  // The rows are "m:a1" (a1, a2, a3 and a7), "m:a4" (a4 and a5), "m:a6", "o:o1" and "o:o2". The
  // edits in the tests below refer to these keys.
  DocumentPtr doc =
      drawing({{"a1", 0, 0},
               {"a2", 40, 0},
               {"a3", 80, 0, "O"},
               {"a4", 200, 0},
               {"a5", 240, 0},
               {"a6", 400, 0, "N"},
               {"a7", 0, 40}},
              {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}, {"b3", "a4", "a5", 2}, {"b4", "a1", "a7"}},
              {object("o1", arrow(model::ArrowKind::Forward, 100, 100, 180, 100)),
               textBox("o2", "Step 1")});
  doc = withAtom(doc, "a5", [](model::Atom& a) { a.label = "Xy"; });
  return withAtom(doc, "a7", [](model::Atom& a) { a.label = "Zq"; });
}

// The entries of an edited document are made from the entries of the
// document before: they equal the entries counted afresh, and every molecule
// and note the edit left alone keeps its very entry.
TEST(LayerEntries, MadeFromTheListBeforeTheyEqualAFreshCount) {
  using Edit = std::function<void(model::DocumentDraft&)>;
  auto atomAt = [](const char* id, double x, const char* el = "C") {
    model::Atom a;
    a.id = id;
    a.x = x;
    a.el = el;
    return a;
  };
  auto bondOf = [](const char* id, const char* a, const char* b) {
    model::Bond bond;
    bond.id = id;
    bond.a = a;
    bond.b = b;
    return bond;
  };
  // Spans x 190 to 250 and y -10 to 10, which takes in a4 at 200 and a5 at 240, the whole second
  // molecule.
  model::BracketObject twice;
  twice.x = 190;
  twice.y = -10;
  twice.w = 60;
  twice.h = 20;
  twice.sub = "2";
  struct Case {
    std::string name;
    Edit edit;
    // Must be in the order of the new list. Entries that are equal but newly made do not belong
    // here.
    std::vector<std::string> kept;  // keys of the entries taken over as they were
  };
  const Case cases[] = {
      {"an atom changes its element",
       [](model::DocumentDraft& d) {
         model::Atom a = *d.atom("a3");
         a.el = "S";
         d.putAtom(a);
       },
       {"m:a4", "m:a6", "o:o1", "o:o2"}},
      {"an atom gets a label",
       [](model::DocumentDraft& d) {
         model::Atom a = *d.atom("a6");
         a.label = "OMe";
         d.putAtom(a);
       },
       {"m:a1", "m:a4", "o:o1", "o:o2"}},
      {"an atom gets a label that reads as no group, already used later",
       [](model::DocumentDraft& d) {
         // "Zq" was the second unread label, on a7. On a2 it now precedes "Xy" on a5, so the order
         // of the unread labels turns round although the set is the same.
         model::Atom a = *d.atom("a2");
         a.label = "Zq";
         d.putAtom(a);
       },
       {"m:a4", "m:a6", "o:o1", "o:o2"}},
      {"the first atom with a label that reads as no group loses it",
       [](model::DocumentDraft& d) {
         model::Atom a = *d.atom("a5");
         // "Xy" disappears from the unread labels and only "Zq" is left, found in a molecule whose
         // entry was taken over unchanged.
         a.label.reset();
         d.putAtom(a);
       },
       {"m:a1", "m:a6", "o:o1", "o:o2"}},
      {"a bond changes its order (and the hydrogens)",
       [](model::DocumentDraft& d) {
         model::Bond b = *d.bond("b1");
         b.order = 2;
         d.putBond(b);
       },
       {"m:a4", "m:a6", "o:o1", "o:o2"}},
      {"a lone atom is added",
       [&](model::DocumentDraft& d) { d.putAtom(atomAt("a8", 500)); },
       {"m:a1", "m:a4", "m:a6", "o:o1", "o:o2"}},
      {"an atom is added to a molecule",
       [&](model::DocumentDraft& d) {
         d.putAtom(atomAt("a8", 280));
         d.putBond(bondOf("b5", "a5", "a8"));
       },
       {"m:a1", "m:a6", "o:o1", "o:o2"}},
      {"a terminal atom is removed with its bond",
       [](model::DocumentDraft& d) {
         d.removeBond("b2");
         d.removeAtom("a3");
       },
       {"m:a4", "m:a6", "o:o1", "o:o2"}},
      {"the first atom of a molecule is removed, which splits it",
       [](model::DocumentDraft& d) {
         d.removeBond("b1");
         d.removeBond("b4");
         // Both bonds of a1 go first. What remains is a2 with a3, and a7 alone, so the key "m:a1"
         // vanishes and two new ones appear.
         d.removeAtom("a1");
       },
       {"m:a4", "m:a6", "o:o1", "o:o2"}},
      {"an atom is removed but its bonds stay",
       [](model::DocumentDraft& d) { d.removeAtom("a2"); },
       {"m:a4", "m:a6", "o:o1", "o:o2"}},
      {"a bond joins two molecules",
       [&](model::DocumentDraft& d) { d.putBond(bondOf("b5", "a3", "a4")); },
       {"m:a6", "o:o1", "o:o2"}},
      {"a bond joins a later molecule to an earlier one",
       [&](model::DocumentDraft& d) { d.putBond(bondOf("b5", "a6", "a7")); },
       {"m:a4", "o:o1", "o:o2"}},
      {"a bond is removed, and the part split off comes after other molecules",
       [](model::DocumentDraft& d) { d.removeBond("b4"); },
       {"m:a4", "m:a6", "o:o1", "o:o2"}},
      {"a bond to its own atom",
       [&](model::DocumentDraft& d) { d.putBond(bondOf("b5", "a6", "a6")); },
       {"m:a1", "m:a4", "o:o1", "o:o2"}},
      {"every atom moves (no entry shows positions)",
       [](model::DocumentDraft& d) {
         for (const char* id : {"a1", "a2", "a3", "a4", "a5", "a6", "a7"}) {
           model::Atom a = *d.atom(id);
           a.y += 10;
           d.putAtom(a);
         }
       },
       {"m:a1", "m:a4", "m:a6", "o:o1", "o:o2"}},
      {"a bond becomes a wedge",
       [](model::DocumentDraft& d) {
         model::Bond b = *d.bond("b4");
         b.stereo = model::BondStereo::Wedge;
         d.putBond(b);
       },
       {"m:a1", "m:a4", "m:a6", "o:o1", "o:o2"}},
      {"an atom gains a charge (and loses a hydrogen)",
       [](model::DocumentDraft& d) {
         model::Atom a = *d.atom("a4");
         a.charge = 1;
         d.putAtom(a);
       },
       {"m:a1", "m:a6", "o:o1", "o:o2"}},
      {"an atom is given too many bonds",
       [&](model::DocumentDraft& d) {
         // Four single bonds on a neutral nitrogen are one more than it may have, so the entry has
         // to report a valence error.
         for (const char* id : {"a8", "a9", "a10", "a11"}) {
           d.putAtom(atomAt(id, 420));
           model::Bond b = bondOf(id, "a6", id);
           // Gives the bond an id of its own, "ba8" for the atom "a8", in place of the atom's id
           // passed to the helper.
           b.id = std::string("b") + id;
           d.putBond(b);
         }
       },
       {"m:a1", "m:a4", "o:o1", "o:o2"}},
      {"a note is added",
       [](model::DocumentDraft& d) { d.putObject(textBox("o3", "Step 2")); },
       {"m:a1", "m:a4", "m:a6"}},
      {"a note is removed",
       [](model::DocumentDraft& d) { d.removeObject("o1"); },
       {"m:a1", "m:a4", "m:a6"}},
      {"counted brackets take a molecule in (formulas then count every molecule)",
       [&](model::DocumentDraft& d) { d.putObject(object("o3", twice)); },
       {}},
      {"nothing changes in a new value",
       [](model::DocumentDraft&) {},
       {"m:a1", "m:a4", "m:a6", "o:o1", "o:o2"}},
  };
  for (const Case& c : cases) {
    DocumentPtr before = moleculesAndNotes();
    // A copy of the list, not a reference. It keeps the old entries alive, so a new entry cannot
    // take the address of an old one and pass for it.
    std::vector<LayerEntryPtr> old = layerEntries(*before);
    // Copied into a value of its own, so that even the edit that changes nothing leads to a new
    // document and therefore to a new list.
    DocumentPtr after = std::make_shared<const model::Document>(*editDocument(before, c.edit));
    const std::vector<LayerEntryPtr>& now = layerEntries(*after);
    expectSameEntries(now, freshLayerEntries(*after), c.name);
    // The unread labels are carried along with the entries, so they are compared with a separate
    // classification of the whole document.
    EXPECT_EQ(unreadLabels(*after), model::classifyLabels(*after).unread) << c.name;
    std::vector<std::string> kept;
    for (const LayerEntryPtr& e : now)
      if (std::find(old.begin(), old.end(), e) != old.end()) kept.push_back(e->key);
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

// An atom that comes back to bonds it left (they were kept without it)
// joins the molecules they lead to, though none of their records changed.
TEST(LayerEntries, AnAtomComingBackJoinsTheBondsItLeft) {
  DocumentPtr without =
      editDocument(moleculesAndNotes(), [](model::DocumentDraft& d) { d.removeAtom("a2"); });
  ASSERT_EQ(layerEntries(*without).size(), 6u);  // a1-a7, a3, a4-a5, a6 and the two notes
  // Only the atom is put back. The bonds b1 and b2 were there all along and name "a2", so a1 with
  // a7 and the lone a3 become one molecule again: six entries turn into five.
  DocumentPtr back = editDocument(without, [](model::DocumentDraft& d) {
    model::Atom a;
    a.id = "a2";
    a.x = 40;
    d.putAtom(a);
  });
  expectSameEntries(layerEntries(*back), freshLayerEntries(*back), "a2 back");
  EXPECT_EQ(layerEntries(*back).size(), 5u);
}

// Random edits of a small drawing, each list made from the one before: the
// same as counting afresh after every step.
TEST(LayerEntries, RandomEditsAgreeWithAFreshCount) {
  // A fixed seed, so a failing step can be reproduced with the same edits.
  XorShift next{0x9E3779B97F4A7C15ull};
  const char* labels[] = {"OMe", "Zq", "R1", "Ph", "Xy"};
  const char* elements[] = {"C", "N", "O", "S", "Cl"};
  DocumentPtr doc = moleculesAndNotes();
  // Makes the first list, from which the first step can then start.
  layerEntries(*doc);
  for (int step = 0; step < 400; ++step) {
    std::string what;
    doc = editDocument(doc, [&](model::DocumentDraft& d) {
      // The ids are collected before the draft changes, so the loops below do not walk over a list
      // while removing from it.
      std::vector<std::string> atoms, bonds;
      for (const auto& a : d.atoms()) atoms.push_back(a->id);
      for (const auto& b : d.bonds()) bonds.push_back(b->id);
      // The step number makes new ids unique, since each step adds at most one atom or bond.
      std::string fresh = std::to_string(step);
      auto anAtom = [&] { return atoms[next(atoms.size())]; };
      // With fewer than three atoms left the step always adds one. This keeps the drawing from
      // running empty, and `anAtom` always has something to choose from.
      switch (atoms.size() < 3 ? 0 : next(9)) {
        case 0: {
          model::Atom a;
          a.id = "n" + fresh;
          a.x = static_cast<double>(next(400));
          d.putAtom(a);
          what = "add atom";
          break;
        }
        case 1:
          d.removeAtom(anAtom());  // its bonds may stay behind, missing an end
          what = "remove atom";
          break;
        case 2: {
          std::string a = anAtom();
          // Bonds at either end of the atom are removed first, so unlike the case above this one
          // leaves no bond without its end.
          for (const std::string& id : bonds)
            if (d.bond(id)->a == a || d.bond(id)->b == a) d.removeBond(id);
          d.removeAtom(a);
          what = "remove atom and bonds";
          break;
        }
        case 3: {
          model::Bond b;
          b.id = "k" + fresh;
          // Both ends are drawn independently, so a bond may lead to its own atom or repeat an
          // existing one. Such drawings are wanted here.
          b.a = anAtom();
          b.b = next(8) ? anAtom() : "gone" + fresh;  // now and then to no atom
          b.order = 1 + static_cast<int>(next(3));
          d.putBond(b);
          what = "add bond";
          break;
        }
        case 4:
          if (!bonds.empty()) d.removeBond(bonds[next(bonds.size())]);
          what = "remove bond";
          break;
        case 5: {
          model::Atom a = *d.atom(anAtom());
          // Either a label is set, or it is removed together with a change of element; two of the
          // labels are read as no group.
          if (next(2)) {
            a.label = labels[next(5)];
          } else {
            a.label.reset();
            a.el = elements[next(5)];
          }
          d.putAtom(a);
          what = "relabel";
          break;
        }
        case 6: {
          model::Atom a = *d.atom(anAtom());
          a.x += 5;
          // Gives -1, 0 or 1.
          a.charge = static_cast<int>(next(3)) - 1;
          d.putAtom(a);
          what = "move and charge";
          break;
        }
        case 7:
          if (!bonds.empty()) {
            model::Bond b = *d.bond(bonds[next(bonds.size())]);
            b.order = 1 + static_cast<int>(next(3));
            d.putBond(b);
          }
          what = "bond order";
          break;
        default:
          // Alternates between removing and adding: the arrow "o1" goes first, and later a text
          // box takes over its id with a different kind.
          if (d.objects().contains("o1"))
            d.removeObject("o1");
          else
            d.putObject(textBox("o1", "Note " + fresh));
          what = "note";
      }
    });
    std::string name = "step " + std::to_string(step) + ": " + what;
    expectSameEntries(layerEntries(*doc), freshLayerEntries(*doc), name);
    // Ends at the first step that differs. Each list is built on the last one, so later steps
    // would only repeat the same error under other names.
    ASSERT_FALSE(::testing::Test::HasFailure()) << name;
  }
}

// Undo and redo bring back earlier values, whose lists are made again from
// the list shown last.
TEST(LayerEntries, UndoAndRedoListWhatTheyBringBack) {
  facade::Editor editor;
  editor.store().loadDocument(moleculesAndNotes(), std::nullopt, "Test");
  std::vector<std::string> shown;
  // Asking for the list here is part of the test: it makes this document the one shown last, from
  // which the next list is made.
  auto check = [&](const std::string& step) {
    const model::Document& doc = *editor.state().doc;
    expectSameEntries(layerEntries(doc), freshLayerEntries(doc), step);
    EXPECT_EQ(unreadLabels(doc), model::classifyLabels(doc).unread) << step;
  };
  check("opened");
  // Without b4 the atom a7 stands alone, and without a2 its two bonds lead nowhere, so the first
  // molecule falls into three single atoms.
  editor.store().commit(editDocument(editor.state().doc, [](model::DocumentDraft& d) {
    d.removeBond("b4");
    d.removeAtom("a2");
  }));
  check("edited");
  editor.store().commit(editDocument(editor.state().doc, [](model::DocumentDraft& d) {
    model::Bond b;
    b.id = "b9";
    b.a = "a5";
    b.b = "a6";
    d.putBond(b);
  }));
  check("edited again");
  editor.undo();
  check("undone");
  // Back at the document as it was opened, reached from a list with one edit in it. The redo then
  // returns to that edit.
  editor.undo();
  check("undone twice");
  editor.redo();
  check("redone");
}

// Asks for part of the list by first row and number of rows, with a selection given directly
// instead of through an editor.
TEST(LayerEntries, RowsOfAStretchWithTheirStates) {
  DocumentPtr doc = benzeneAndArrow();
  Selection water{{"x1"}, {}, {}};
  auto keysAndStates = [&](std::size_t first, std::size_t count) {
    std::optional<base::Json> json = base::parseJson(layerRowsJson(*doc, water, first, count));
    std::string out;
    for (const base::Json& row : json->asArray())
      out += row.find("key")->asString() + (row.find("on")->asBool() ? "+ " : " ");
    return out;
  };
  // More rows are asked for than there are: the three existing ones come back, and only the
  // water's is on.
  EXPECT_EQ(keysAndStates(0, 10), "m:a1 m:x1+ o:o1 ");
  EXPECT_EQ(keysAndStates(1, 1), "m:x1+ ");
  EXPECT_EQ(keysAndStates(2, 5), "o:o1 ");
  // A start at the end of the list or beyond it gives an empty array, not an error.
  EXPECT_EQ(keysAndStates(3, 5), "");
  EXPECT_EQ(keysAndStates(99, 5), "");
  std::optional<base::Json> row = base::parseJson(layerRowsJson(*doc, water, 0, 1));
  // A row in a stretch carries the formula and the mass too, so it can be drawn without the full
  // list.
  EXPECT_EQ(row->asArray()[0].find("formula")->find("parts")->asArray().size(), 2u);
  EXPECT_EQ(row->asArray()[0].find("detail")->asString(), "78.11");
}

}  // namespace
}  // namespace quorix::panels
