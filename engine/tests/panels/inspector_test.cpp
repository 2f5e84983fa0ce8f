/*
 * Loads small drawings into a real editor, reads back the JSON the inspector produces, and
 * compares single fields with expected texts, numbers and flags. The `Panel` helper carries the
 * data both ways: a document and a selection go in through the editor's store, edit records go in
 * as JSON text, and results come out as parsed JSON, as the edited document or as the number of
 * undo entries. The order of calls matters, since what is read reflects the document and selection
 * at that moment, so tests read a section again after they select or edit. The drawings are laid
 * out so that coordinates decide the outcome, above all which atoms a bracket encloses.
 */
#include "panels/inspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "facade/editor.h"
#include "model/atom_edits.h"
#include "model/edit_fixtures.h"

namespace quorix::panels {
namespace {

using base::Json;
using facade::Editor;
using model::DocObject;
using model::DocumentPtr;
using model::Selection;
using namespace model::fixtures;

// An editor showing the document with the selection.
struct Panel {
  // Holds the document, selection, undo history and toast that the accessors below read, so each
  // `Panel` starts with a history of its own.
  Editor editor;

  // The document is loaded before the selection is set, because the selection names atoms, bonds
  // and objects by the ids of that document. Loading leaves no undo entry, which lets the tests
  // count from zero.
  explicit Panel(const DocumentPtr& doc, Selection selection = {}) {
    editor.store().loadDocument(doc, std::nullopt, "Test");
    select(std::move(selection));
  }
  // Replaces the selection as a whole; nothing of the previous one is kept. The store takes a
  // shared constant value, so a later change needs a new `Selection` and not a change in place.
  void select(Selection selection) {
    editor.store().setSelection(std::make_shared<const Selection>(std::move(selection)));
  }
  // Asks the editor afresh on each call. Text that does not parse fails the test but still yields
  // a null value, so the caller gets a `Json` either way.
  Json json() {
    std::optional<Json> j = base::parseJson(editor.inspectorJson());
    EXPECT_TRUE(j.has_value());
    return j.value_or(Json());
  }
  // Returns a copy, because `find` points into the temporary that `json()` made, which is gone
  // after this statement. The name must be one the inspector writes; a section that does not apply
  // is present as null.
  Json section(std::string_view name) { return *json().find(name); }
  // Reads one text field without dereferencing anything absent: a missing section, a missing field
  // and a value that is not text all give "<not text>", which then shows up in the failed
  // comparison.
  std::string text(std::string_view section, std::string_view field) {
    const Json whole = json();  // the pointers below point into it
    const Json* part = whole.find(section);
    const Json* v = part ? part->find(field) : nullptr;
    return v && v->isString() ? v->asString() : "<not text>";
  }
  // Applies an edit record; it must be understood.
  void edit(std::string op, Json value = Json()) {
    // The record has the form {"op": ..., "value": ...}. Operations without an argument, such as
    // "flipCurve", send a null value. An empty answer from the editor means the record was
    // understood, not that it changed something.
    Json record = Json::object();
    record.add("op", std::move(op));
    record.add("value", std::move(value));
    EXPECT_EQ(editor.inspectorEdit(base::stringifyJson(record)), "");
  }
  // The reference belongs to the document value current at the time of the call. An edit or undo
  // installs another value, so call this again afterwards.
  const model::Document& doc() const { return *editor.state().doc; }
  std::size_t undoEntries() const { return editor.state().past.size(); }
  std::string toast() const { return editor.toast().text; }
};

// A chain of n carbons "c0".."c(n-1)", 40 apart on x from `x0`.
DocumentPtr chain(int n, double x0 = 0, std::vector<DocObject> objects = {}, const char* prefix = "c") {
  // All atoms, bonds and objects go into one draft, so the result is a single document value.
  return model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
    for (int i = 0; i < n; ++i) {
      model::Atom a;
      a.id = prefix + std::to_string(i);
      a.x = x0 + 40 * i;
      d.putAtom(a);
      // The first atom has no predecessor, so n atoms get n - 1 bonds. With the prefix "c",
      // chain(3) has the bonds "cb1" (c0-c1) and "cb2" (c1-c2), and tests select bonds by these
      // ids.
      if (i > 0) {
        model::Bond b;
        b.id = std::string(prefix) + "b" + std::to_string(i);
        b.a = prefix + std::to_string(i - 1);
        b.b = a.id;
        d.putBond(b);
      }
    }
    for (DocObject& o : objects) d.putObject(std::move(o));
  });
}

// Double bonds sit on b1, b3 and b5, so every ring carbon has one double and one single ring bond
// and is left with one hydrogen: C6H6.
DocumentPtr benzene() {
  DocumentPtr doc = drawing({{"a1", 0, -40}, {"a2", 35, -20}, {"a3", 35, 20}, {"a4", 0, 40},
                             {"a5", -35, 20}, {"a6", -35, -20}},
                            {{"b1", "a1", "a2", 2}, {"b2", "a2", "a3"}, {"b3", "a3", "a4", 2},
                             {"b4", "a4", "a5"}, {"b5", "a5", "a6", 2}, {"b6", "a6", "a1"}});
  return doc;
}

// `sub` is the count or symbol after the bracket. Without a value the bracket has no count, which
// is not the same as a count of "1" written out.
DocObject bracketAround(const std::string& id, model::Rect r, std::optional<std::string> sub) {
  model::BracketObject b;
  b.x = r.x;
  b.y = r.y;
  b.w = r.w;
  b.h = r.h;
  b.sub = std::move(sub);
  return object(id, b);
}

// Keeps the order of the rows, so comparing the result checks which facts are listed and also
// their sequence.
std::vector<std::string> factTerms(const Json& analysis) {
  std::vector<std::string> out;
  for (const Json& f : analysis.find("facts")->asArray()) out.push_back(f.find("term")->asString());
  return out;
}

std::string factValue(const Json& analysis, std::string_view term) {
  for (const Json& f : analysis.find("facts")->asArray())
    if (f.find("term")->asString() == term) return f.find("value")->asString();
  return "<none>";
}

// Covers the scope (document or selection), the formula with its masses, and the key of the
// properties. The key joins the number of heavy atoms and the formula, as in "6:C6H6".
TEST(InspectorAnalysis, ScopeTitleFormulaAndMasses) {
  Panel empty(model::newDocument());
  Json a = empty.section("analysis");
  EXPECT_EQ(a.find("eyebrow")->asString(), "Document");
  EXPECT_TRUE(a.find("empty")->asBool());

  Panel ring(benzene());
  a = ring.section("analysis");
  EXPECT_EQ(a.find("eyebrow")->asString(), "Document");
  EXPECT_EQ(a.find("formula")->find("text")->asString(), "C6H6");
  EXPECT_EQ(a.find("heavy")->asString(), "6 heavy atoms");
  EXPECT_EQ(factTerms(a), (std::vector<std::string>{"Molar mass", "Exact mass"}));
  // From the formula: 6 * 12.011 + 6 * 1.008 = 78.114. The exact mass uses the lightest isotopes
  // instead: 6 * 12 + 6 * 1.007825 = 78.04695, printed with four decimals.
  EXPECT_EQ(factValue(a, "Molar mass"), "78.114");
  EXPECT_EQ(factValue(a, "Exact mass"), "78.0470");
  EXPECT_EQ(a.find("composition")->asArray().size(), 2u);
  EXPECT_EQ(a.find("properties")->find("key")->asString(), "6:C6H6");
  EXPECT_TRUE(a.find("properties")->find("enabled")->asBool());

  // One selected C-C bond is the selection's two atoms.
  ring.select(Selection{{}, {"b2"}, {}});
  // Each of the two atoms keeps the single hydrogen it has in the ring, so the formula is C2H2.
  // Were the bonds leading out of the selection ignored, two singly bonded carbons would count as
  // C2H6.
  a = ring.section("analysis");
  EXPECT_EQ(a.find("eyebrow")->asString(), "Selection");
  EXPECT_EQ(a.find("heavy")->asString(), "2 heavy atoms");
  EXPECT_EQ(a.find("properties")->find("key")->asString(), "2:C2H2");

  // One heavy atom; no composition bar for a single element.
  Panel one(drawing({{"a1", 0, 0, "S"}}));
  a = one.section("analysis");
  EXPECT_EQ(a.find("heavy")->asString(), "1 heavy atom");
  EXPECT_EQ(a.find("formula")->find("text")->asString(), "H2S");
  // A lone xenon atom gets no hydrogens, unlike the sulfur above, which becomes H2S and so has two
  // elements to show.
  Panel xenon(drawing({{"a1", 0, 0, "Xe"}}));
  EXPECT_TRUE(xenon.section("analysis").find("composition")->asArray().empty());
}

TEST(InspectorAnalysis, OnlyTheSelectedMoleculeIsAnalysed) {
  // An ethane and, far from it and without a bond, an oxygen that counts as water. Together they
  // give C2H8O, while each alone gives C2H6 or H2O, so a wrong scope shows in the formula.
  DocumentPtr two = model::editDocument(chain(2), [](model::DocumentDraft& d) {
    model::Atom o;
    o.id = "o1";
    o.x = 200;
    o.el = "O";
    d.putAtom(o);
  });
  Panel panel(two);
  EXPECT_EQ(panel.text("analysis", "eyebrow"), "Document");
  EXPECT_EQ(panel.section("analysis").find("formula")->find("text")->asString(), "C2H8O");
  panel.select(Selection{{"o1"}, {}, {}});
  EXPECT_EQ(panel.section("analysis").find("formula")->find("text")->asString(), "H2O");
  panel.select(Selection{{"c0", "c1"}, {"cb1"}, {}});
  EXPECT_EQ(panel.section("analysis").find("formula")->find("text")->asString(), "C2H6");
}

TEST(InspectorAnalysis, ChargedAndRepeatedMasses) {
  // A cation of charge 2: m/z is half the exact mass.
  DocumentPtr dication =
      withAtom(drawing({{"a1", 0, 0, "N"}}), "a1", [](model::Atom& a) { a.charge = 2; });
  Panel charged(dication);
  Json a = charged.section("analysis");
  double exact = std::stod(factValue(a, "Exact mass"));
  // The exact mass is read back from its printed text, so it is already rounded to four decimals.
  // The tolerance leaves room for that rounding, halved, and for the rounding of the m/z text
  // itself.
  EXPECT_NEAR(std::stod(factValue(a, "m/z")), exact / 2, 1e-4);

  // With a symbolic repeat unit the masses are "outside brackets", one row
  // per unit, no m/z, no composition, and the two notices.
  DocumentPtr polymer = chain(3, 0, {bracketAround("o1", {30, -20, 20, 40}, "n")});
  // The charge would normally bring an m/z row. It is set here so that the missing row shows that
  // the symbolic unit suppresses it.
  polymer = withAtom(polymer, "c2", [](model::Atom& at) { at.charge = 1; });
  Panel units(polymer);
  a = units.section("analysis");
  EXPECT_EQ(factTerms(a), (std::vector<std::string>{"Molar mass, outside brackets",
                                                    "Exact mass, outside brackets", "Each unit"}));
  EXPECT_EQ(a.find("facts")->asArray()[2].find("each")->asString(), "CH2");
  EXPECT_TRUE(a.find("composition")->asArray().empty());
  EXPECT_EQ(a.find("repeatNotice")->asString(),
            "\u201Cn\u201D isn\u2019t a number, so what the brackets enclose is listed by the "
            "unit. Write a number there and it is counted that many times.");
  EXPECT_TRUE(a.find("multipliedNotice")->asBool());
}

// Each case names the one field of the analysis it looks at. A notice that does not apply is null,
// so `Json()` stands for silence.
TEST(InspectorAnalysis, Notices) {
  struct Case {
    const char* name;
    DocumentPtr doc;
    const char* field;
    Json expected;
  };
  // The ids n1 to n5 are only names: no element is given, so these are carbons too. Five single
  // bonds on "c" exceed carbon's four, and the other atoms stay within their valence, which gives
  // the singular sentence.
  DocumentPtr pentavalent = drawing({{"c", 0, 0}, {"n1", 40, 0}, {"n2", -40, 0}, {"n3", 0, 40},
                                     {"n4", 0, -40}, {"n5", 30, 30}},
                                    {{"b1", "c", "n1"}, {"b2", "c", "n2"}, {"b3", "c", "n3"},
                                     {"b4", "c", "n4"}, {"b5", "c", "n5"}});
  // Two nitrogens of four bonds each, bonded to each other.
  DocumentPtr twoAmmonium = drawing({{"n1", 0, 0, "N"}, {"n2", 40, 0, "N"}, {"c1", -40, 0},
                                     {"c2", 0, 40}, {"c3", 0, -40}, {"c4", 80, 0},
                                     {"c5", 40, 40}, {"c6", 40, -40}},
                                    {{"b1", "n1", "n2"}, {"b2", "n1", "c1"}, {"b3", "n1", "c2"},
                                     {"b4", "n1", "c3"}, {"b5", "n2", "c4"}, {"b6", "n2", "c5"},
                                     {"b7", "n2", "c6"}});
  DocumentPtr placeholder =
      withAtom(chain(2), "c1", [](model::Atom& a) { a.label = std::string("R"); });
  // Labels that are read as no group are quoted in the order of their atoms, c1 before c2.
  DocumentPtr unread = withAtom(withAtom(chain(3), "c1", [](model::Atom& a) { a.label = "Zq"; }),
                                "c2", [](model::Atom& a) { a.label = "Xy"; });
  const Case cases[] = {
      {"valence", pentavalent, "valenceNotice",
       Json("1 atom has more bonds than its valence allows.")},
      {"two valence errors", twoAmmonium, "valenceNotice",
       Json("2 atoms have more bonds than their valence allows.")},
      {"no valence error", chain(2), "valenceNotice", Json()},
      {"placeholder", placeholder, "partialNotice", Json(true)},
      {"unread labels", unread, "unreadNotice",
       Json("\u201CZq\u201D and \u201CXy\u201D aren\u2019t groups Quorix can read. In SMILES and "
            "Molfiles they appear as a placeholder (*).")},
  };
  for (const Case& c : cases) {
    Panel panel(c.doc);
    // The outer dereference needs the field to be present even when it is null, so a renamed field
    // cannot pass as "no notice".
    EXPECT_EQ(*panel.section("analysis").find(c.field), c.expected) << c.name;
  }
}

// Tests both sides of the limit: 400 atoms are still sent, 401 are not. Above it the atom list is
// empty, so the panel does not carry data that will not be used.
TEST(InspectorAnalysis, PropertiesOnlyUpTo400Atoms) {
  Panel big(chain(401));
  Json p = *big.section("analysis").find("properties");
  EXPECT_FALSE(p.find("enabled")->asBool());
  EXPECT_TRUE(p.find("atoms")->asArray().empty());
  Panel fits(chain(400));
  p = *fits.section("analysis").find("properties");
  EXPECT_TRUE(p.find("enabled")->asBool());
  EXPECT_EQ(p.find("atoms")->asArray().size(), 400u);
}

// Above the limit the panel says why SMILES and properties stay away,
// instead of waiting for them.
TEST(InspectorAnalysis, SaysWhyThereAreNoPropertiesAboveTheLimit) {
  struct Case {
    const char* name;
    // The size of the whole drawing. It differs from `selected` so that the cases show the limit
    // being applied to the selection when there is one.
    std::size_t atoms;
    std::size_t selected;  // the first this many atoms; 0: none
    // Null where properties are worked out. The texts also pin the wording, which differs for a
    // drawing and a selection, and the thousands separator in 1,234.
    Json notice;
  } cases[] = {
      {"a drawing at the limit", 400, 0, Json()},
      {"a drawing above it", 1234, 0,
       Json("SMILES and properties are worked out for at most 400 atoms; this drawing has 1,234. "
            "Select part of it to see them.")},
      {"a selection above it", 1234, 401,
       Json("SMILES and properties are worked out for at most 400 atoms; this selection has 401. "
            "Select fewer atoms to see them.")},
      {"a selection within it", 1234, 12, Json()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection selection;
    // With `selected` 0 the loop adds nothing, and the empty selection makes the whole drawing the
    // scope.
    for (std::size_t i = 0; i < c.selected; ++i) selection.atoms.push_back("c" + std::to_string(i));
    Panel panel(chain(static_cast<int>(c.atoms)), selection);
    Json p = *panel.section("analysis").find("properties");
    const Json* notice = p.find("limitNotice");
    // Stops before the dereference below if the field is absent. The pointer stays good because
    // `p` is a copy of its own.
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice, c.notice);
    // The two fields must agree: properties are enabled exactly when there is no notice. A
    // selection of 12 atoms in a drawing of 1,234 is enabled.
    EXPECT_EQ(p.find("enabled")->asBool(), c.notice.isNull());
  }
}

// Moving a counted molecule out of its bracket changes what is counted: the
// analysis shows what the bracket encloses now.
TEST(InspectorAnalysis, FollowsWhatABracketEnclosesNow) {
  Panel panel(chain(3, 0, {bracketAround("o1", {30, -20, 20, 40}, "3")}));
  // The bracket holds c1, counted three times: 1 + 3 + 1 = 5 carbons and 3 + 3 * 2 + 3 = 12
  // hydrogens.
  EXPECT_EQ(panel.section("analysis").find("formula")->find("text")->asString(), "C5H12");
  // Only the three atoms are moved, 300 down; the bracket stays where it is and then encloses
  // nothing, so the plain propane C3H8 is left.
  panel.editor.store().commit(
      model::moveSelection(panel.editor.state().doc, {"c0", "c1", "c2"}, {}, 0, 300));
  EXPECT_EQ(panel.section("analysis").find("formula")->find("text")->asString(), "C3H8");
}

// Checks the complete text, so the order of rows, the rounding and the unit are all fixed: logP
// 1.6866 becomes "1.69" with two decimals, TPSA 0 becomes "0.0" with one, and the counts stay
// whole numbers. No editor is needed, as the conversion is a static function.
TEST(InspectorProperties, Rows) {
  std::string rows = Editor::propertyRowsJson(
      R"({"smiles":"c1ccccc1","logP":1.6866,"tpsa":0,"donors":0,"acceptors":0,)"
      R"("rotatableBonds":0,"stereoCenters":0})");
  EXPECT_EQ(rows,
            "{\"smiles\":\"c1ccccc1\",\"rows\":[{\"term\":\"cLogP\",\"value\":\"1.69\"},"
            "{\"term\":\"TPSA\",\"value\":\"0.0\",\"unit\":\"\u00C5\u00B2\"},"
            "{\"term\":\"H-bond donors\",\"value\":\"0\"},"
            "{\"term\":\"H-bond acceptors\",\"value\":\"0\"},"
            "{\"term\":\"Rotatable bonds\",\"value\":\"0\"},"
            "{\"term\":\"Stereocentres\",\"value\":\"0\"}]}");
  // A placeholder structure: the SMILES without the properties.
  EXPECT_EQ(Editor::propertyRowsJson(R"({"smiles":"*CC","logP":null})"),
            "{\"smiles\":\"*CC\",\"rows\":[]}");
}

// A field shows a value only if the selected atoms share it. Otherwise it is empty or null, and a
// placeholder tells unset values from differing ones.
TEST(InspectorAtoms, CommonValuesAndMixedStates) {
  DocumentPtr doc = withAtom(drawing({{"a1", 0, 0}, {"a2", 40, 0, "N"}, {"a3", 80, 0}},
                                     {{"b1", "a1", "a2"}, {"b2", "a2", "a3"}}),
                             "a1", [](model::Atom& a) { a.label = "OMe"; });
  Panel panel(doc, Selection{{"a1", "a2"}, {}, {}});
  Json atoms = panel.section("atoms");
  EXPECT_EQ(atoms.find("title")->asString(), "2 atoms");
  // Carbon and nitrogen are selected together, so no element chip may be lit. The label is empty
  // for the same reason: only a1 has one.
  for (const Json& chip : atoms.find("chips")->asArray()) EXPECT_FALSE(chip.find("on")->asBool());
  EXPECT_EQ(atoms.find("label")->asString(), "");
  EXPECT_TRUE(atoms.find("showCharge")->asBool());
  EXPECT_EQ(atoms.find("expand")->asString(), "Expand label into atoms");

  panel.select(Selection{{"a2"}, {}, {}});
  atoms = panel.section("atoms");
  EXPECT_EQ(atoms.find("title")->asString(), "Nitrogen");
  // The isotope is null both here and in the mixed case below. Only the placeholder tells them
  // apart: "Natural" where none is set, "Mixed" where 13 and 12 meet.
  EXPECT_EQ(atoms.find("isotopePlaceholder")->asString(), "Natural");
  EXPECT_TRUE(atoms.find("isotope")->isNull());

  DocumentPtr pair = withAtom(drawing({{"a1", 0, 0}, {"a2", 40, 0}}, {{"b1", "a1", "a2"}}), "a1",
                              [](model::Atom& a) { a.isotope = 13; });
  pair = withAtom(pair, "a2", [](model::Atom& a) { a.isotope = 12; });
  Panel isotopes(pair, Selection{{"a1", "a2"}, {}, {}});
  atoms = isotopes.section("atoms");
  EXPECT_TRUE(atoms.find("isotope")->isNull());
  EXPECT_EQ(atoms.find("isotopePlaceholder")->asString(), "Mixed");

  Panel iron(drawing({{"a1", 0, 0, "Fe"}}), Selection{{"a1"}, {}, {}});
  EXPECT_EQ(iron.section("atoms").find("more")->asString(), "Fe");
}

// Two of three chained atoms are selected. Each change must reach the selection, spare the third
// atom and be undone by a single step, however many atoms it touched.
TEST(InspectorAtoms, EachChangeIsOneUndoEntry) {
  struct Case {
    const char* name;
    // `change` sends one edit, and `check` looks at the document right after it, before the undo.
    std::function<void(Panel&)> change;
    std::function<void(const model::Document&)> check;
  };
  const Case cases[] = {
      {"element chip", [](Panel& p) { p.edit("element", Json("N")); },
       [](const model::Document& d) {
         EXPECT_EQ(d.atoms.find("c0")->el, "N");
         EXPECT_EQ(d.atoms.find("c1")->el, "N");
       }},
      {"label Ph", [](Panel& p) { p.edit("label", Json(" Ph ")); },
       [](const model::Document& d) { EXPECT_EQ(d.atoms.find("c0")->label, "Ph"); }},
      {"label naming an element", [](Panel& p) { p.edit("label", Json("OH")); },
       [](const model::Document& d) { EXPECT_EQ(d.atoms.find("c1")->el, "O"); }},
      {"charge plus", [](Panel& p) { p.edit("charge", Json(1)); },
       [](const model::Document& d) { EXPECT_EQ(d.atoms.find("c0")->charge, 1); }},
      {"isotope", [](Panel& p) { p.edit("isotope", Json(13.4)); },
       [](const model::Document& d) { EXPECT_EQ(d.atoms.find("c0")->isotope, 13); }},
      {"radical", [](Panel& p) { p.edit("radical", Json(2)); },
       [](const model::Document& d) { EXPECT_EQ(d.atoms.find("c1")->radical, 2); }},
  };
  for (const Case& c : cases) {
    // A new panel per case, so that the count of undo entries starts at zero each time.
    Panel panel(chain(3), Selection{{"c0", "c1"}, {}, {}});
    c.change(panel);
    EXPECT_EQ(panel.undoEntries(), 1u) << c.name;
    c.check(panel.doc());
    EXPECT_EQ(panel.doc().atoms.find("c2")->el, "C") << c.name << ": unselected atom kept";
    panel.editor.undo();
    EXPECT_EQ(panel.doc().atoms.find("c0")->el, "C") << c.name;
    EXPECT_FALSE(panel.doc().atoms.find("c0")->label) << c.name;
  }
}

TEST(InspectorAtoms, ChargeStopsAtNineAndAClearedLabelMakesCarbon) {
  Panel panel(chain(2), Selection{{"c0"}, {}, {}});
  // The value of "charge" is a step, not the new charge. Nine steps lead from 0 to 9; the tenth is
  // accepted without an error but leaves the charge at the limit.
  for (int i = 0; i < 10; ++i) panel.edit("charge", Json(1));
  EXPECT_EQ(panel.doc().atoms.find("c0")->charge, 9);
  EXPECT_EQ(panel.text("atoms", "charge"), "+9");

  Panel labelled(withAtom(chain(2), "c0", [](model::Atom& a) { a.label = "OMe"; }),
                 Selection{{"c0"}, {}, {}});
  labelled.edit("label", Json("OMe"));  // the same label: nothing
  EXPECT_EQ(labelled.undoEntries(), 0u);
  // An empty label removes the label altogether instead of storing an empty text, and the atom is
  // drawn as a carbon again.
  labelled.edit("label", Json(""));
  EXPECT_FALSE(labelled.doc().atoms.find("c0")->label);
  EXPECT_EQ(labelled.doc().atoms.find("c0")->el, "C");
}

// A saved drawing keeps labels of 40, bracket labels of 24 and texts of
// 5,000 UTF-16 units: the editors keep no more, never half a pair, and say so.
TEST(InspectorTextLimits, LabelsAreCutAsTheReaderCutsThem) {
  // Four bytes in UTF-8 but two units in UTF-16, so counting bytes or characters would give a
  // different cut than the limit asks for.
  std::string face = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  struct Case {
    const char* name;
    std::string typed;
    // The expected length of the stored label in UTF-16 units. In the last case 39 + 2 = 41 units
    // exceed 40; cutting at 40 would split the pair, so the whole character goes and 39 remain.
    std::size_t units;
    bool notice;
  };
  const Case cases[] = {
      {"40 letters stay", std::string(40, 'R'), 40, false},
      {"41 letters are cut", std::string(41, 'R'), 40, true},
      {"a pair across the limit goes whole", std::string(39, 'R') + face, 39, true},
  };
  for (const Case& c : cases) {
    Panel panel(chain(2), Selection{{"c0"}, {}, {}});
    panel.edit("label", Json(c.typed));
    // Refers into the current document, so no edit may come between this line and the checks that
    // use it.
    const auto& label = panel.doc().atoms.find("c0")->label;
    ASSERT_TRUE(label) << c.name;
    EXPECT_EQ(base::utf16Length(*label), c.units) << c.name;
    // The toast is checked in the uncut cases too, where it must be empty: a text that fits
    // exactly is no reason for a message.
    EXPECT_EQ(panel.toast(), c.notice ? "A label holds at most 40 characters, so the rest was cut."
                                      : "")
        << c.name;
  }

  Panel brackets(chain(3, 0, {bracketAround("o1", {30, -20, 20, 40}, std::nullopt)}),
                 Selection{{}, {}, {"o1"}});
  brackets.edit("bracketSup", Json(std::string(30, 'x')));
  EXPECT_EQ(brackets.doc().objects.find("o1")->as<model::BracketObject>()->sup,
            std::string(24, 'x'));
  EXPECT_EQ(brackets.toast(), "A bracket label holds at most 24 characters, so the rest was cut.");
}

// A wedge belongs to a single bond, so setting one side of the pair changes the other: "wedge"
// turns the double bond into a single one, and order 2 removes the wedge.
TEST(InspectorBonds, OrderAndStereoStayConsistent) {
  DocumentPtr doc = drawing({{"a1", 0, 0}, {"a2", 40, 0}, {"a3", 80, 0}},
                            {{"b1", "a1", "a2", 2}, {"b2", "a2", "a3"}});
  Panel panel(doc, Selection{{}, {"b1"}, {}});
  Json bonds = panel.section("bonds");
  EXPECT_EQ(bonds.find("title")->asString(), "Double bond");
  EXPECT_TRUE(bonds.find("showPlace")->asBool());
  EXPECT_EQ(bonds.find("place")->asString(), "auto");
  panel.edit("bondStereo", Json("wedge"));
  EXPECT_EQ(panel.doc().bonds.find("b1")->order, 1);
  EXPECT_EQ(panel.doc().bonds.find("b1")->stereo, model::BondStereo::Wedge);
  EXPECT_TRUE(panel.section("bonds").find("showReverse")->asBool());
  panel.edit("bondOrder", Json(2));
  EXPECT_EQ(panel.doc().bonds.find("b1")->stereo, model::BondStereo::None);
  // Each edit changed both order and stereo but left one entry, so undo cannot stop at a double
  // bond with a wedge.
  EXPECT_EQ(panel.undoEntries(), 2u);

  panel.select(Selection{{}, {"b1", "b2"}, {}});
  bonds = panel.section("bonds");
  EXPECT_EQ(bonds.find("title")->asString(), "2 bonds");
  // By now b1 is double and b2 single, so they have no common order.
  EXPECT_TRUE(bonds.find("order")->isNull());
}

// A hint explains a count that has something to count, and a warning one that has nothing. Without
// a count neither appears.
TEST(InspectorBrackets, CountHintAndWarning) {
  struct Case {
    const char* name;
    std::optional<std::string> sub;
    model::Rect rect;
    Json hint;
    Json warning;
  };
  // The formula of the unit and the sentence after it are separate fields, so the panel can set
  // the formula in its own way.
  auto hint = [](const char* formula, const char* tail) {
    Json h = Json::object();
    h.add("formula", formula);
    h.add("tail", tail);
    return h;
  };
  const Case cases[] = {
      {"three", "3", {30, -20, 20, 40}, hint("CH2", ", counted 3 times in the formula and mass."),
       Json()},
      {"twice", "2", {30, -20, 20, 40}, hint("CH2", ", counted twice in the formula and mass."),
       Json()},
      {"a symbol", "n", {30, -20, 20, 40},
       hint("CH2", ". \u201Cn\u201D isn\u2019t a number, so it is listed by the unit. A number "
                   "here multiplies it."),
       Json()},
      {"nothing inside", "3", {300, 300, 20, 20}, Json(),
       Json("There are no atoms inside these brackets, so the count is only a label.")},
      {"no count", std::nullopt, {30, -20, 20, 40}, Json(), Json()},
  };
  for (const Case& c : cases) {
    Panel panel(chain(3, 0, {bracketAround("o1", c.rect, c.sub)}), Selection{{}, {}, {"o1"}});
    Json b = panel.section("brackets");
    EXPECT_EQ(b.find("title")->asString(), "Brackets") << c.name;
    EXPECT_EQ(base::stringifyJson(*b.find("hint")), base::stringifyJson(c.hint)) << c.name;
    EXPECT_EQ(*b.find("warning"), c.warning) << c.name;
  }
}

// A repeat's label size that follows the document's label size is only a
// placeholder: showing or visiting the field never stores it.
TEST(InspectorBrackets, DerivedRepeatLabelSizeIsAPlaceholder) {
  model::RepeatObject r;
  // The two ends stand at x 20 and 60, on either side of the carbon c1 at x 40.
  r.ends[0] = {20, 0, 0};
  r.ends[1] = {60, 0, 3.14159};
  r.size = 30;
  DocumentPtr doc = chain(3, 0, {object("o1", r)});
  doc = model::editDocument(doc, [](model::DocumentDraft& d) {
    model::Style s = d.style();
    // A font size of 17 gives the placeholder 14.45, which is 0.85 of it. The repeat's own `size`
    // of 30 does not enter into it.
    s.fontSize = 17;
    d.setStyle(s);
  });
  Panel panel(doc, Selection{{}, {}, {"o1"}});
  Json repeats = *panel.section("brackets").find("repeats");
  EXPECT_TRUE(repeats.find("labelSize")->isNull());
  EXPECT_EQ(repeats.find("labelSizePlaceholder")->asString(), "14.45");
  // Reading the section must not write the derived size into the document, or the label would stop
  // following the font size.
  EXPECT_EQ(panel.undoEntries(), 0u);
  panel.edit("repeatLabelSize", Json(20));
  repeats = *panel.section("brackets").find("repeats");
  EXPECT_EQ(repeats.find("labelSize")->asNumber(), 20);
  EXPECT_EQ(panel.section("brackets").find("title")->asString(), "Repeat brackets");
}

// Four kinds of objects are selected at once, each reported in a section of its own. Each edit
// then has to find the objects it fits and leave the others alone.
TEST(InspectorObjects, ArrowsTextsAndOrbitals) {
  model::TextObject t;
  t.text = "Note";
  t.size = 14;
  model::OrbitalObject orb;
  orb.kind = model::OrbitalKind::Lobe;
  orb.size = 30;
  DocumentPtr doc = drawing({}, {},
                            {object("o1", arrow(model::ArrowKind::Forward, 0, 0, 80, 0)),
                             object("o2", arrow(model::ArrowKind::Curved, 0, 40, 80, 40)),
                             object("o3", t), object("o4", orb)});
  Panel panel(doc, Selection{{}, {}, {"o1", "o2", "o3", "o4"}});
  Json json = panel.json();
  EXPECT_EQ(json.find("arrows")->find("title")->asString(), "2 arrows");
  // A forward and a curved arrow have no kind in common, hence null. `curved` is true as soon as
  // one of them is curved.
  EXPECT_TRUE(json.find("arrows")->find("kind")->isNull());
  EXPECT_TRUE(json.find("arrows")->find("curved")->asBool());
  EXPECT_EQ(json.find("texts")->find("title")->asString(), "Text");
  EXPECT_EQ(json.find("texts")->find("size")->asNumber(), 14);
  EXPECT_FALSE(json.find("orbitals")->find("showSwap")->asBool());
  // The document's style gives way while something is selected, and with no atom selected that
  // section is null as well.
  EXPECT_TRUE(json.find("style")->isNull());
  EXPECT_TRUE(json.find("atoms")->isNull());

  panel.edit("flipCurve");
  // Flipping changes the sign of the bend, which puts the curve on the other side with the same
  // depth.
  EXPECT_EQ(panel.doc().objects.find("o2")->as<model::ArrowObject>()->bend, -0.3);
  panel.edit("textBold", Json(true));
  EXPECT_TRUE(panel.doc().objects.find("o3")->as<model::TextObject>()->bold);
  panel.edit("swapPhases");
  EXPECT_TRUE(panel.doc().objects.find("o4")->as<model::OrbitalObject>()->invert);
  panel.edit("arrowKind", Json("equilibrium"));
  // The edit gives both arrows the same kind, so the field that was null above now has a value.
  EXPECT_EQ(panel.section("arrows").find("kind")->asString(), "equilibrium");
  EXPECT_EQ(panel.undoEntries(), 4u);
}

// A panel that has shown the document before an edit shows what a panel
// that only sees the edited document shows (a move keeps the model it had).
TEST(InspectorAnalysis, AfterAnEditAsForAFreshPanel) {
  using Edit = std::function<void(model::DocumentDraft&)>;
  auto move = [](std::vector<std::string> ids, double dx, double dy) -> Edit {
    // The ids and distances are captured by value, because the returned edit runs long after the
    // call to `move` has ended.
    return [=](model::DocumentDraft& d) {
      for (const std::string& id : ids) {
        model::Atom a = *d.atom(id);
        a.x += dx;
        a.y += dy;
        d.putAtom(a);
      }
    };
  };
  // Spans x -10 to 50 and y -10 to 10, so it holds c0 and c1 of a chain and not c2 at x 80. Moving
  // c1 down by 100 leaves one atom to count twice.
  model::BracketObject counted;
  counted.x = -10;
  counted.y = -10;
  counted.w = 60;
  counted.h = 20;
  counted.sub = "2";
  // Copied while the count is still there, then stripped of it and widened to x 90. The water
  // moved from x 300 to 60 lands inside; with no count the formula stays, but there is one group
  // less to arrange.
  model::BracketObject around = counted;
  around.sub.reset();
  around.w = 100;
  struct Case {
    const char* name;
    DocumentPtr doc;
    Selection selection;
    Edit edit;
    bool same;  // the model stays as it was
  };
  const Case cases[] = {
      {"atoms moved, an arrow beside them",
       chain(3, 0, {object("o1", arrow(model::ArrowKind::Forward, 0, 60, 80, 60))}),
       Selection{{"c0", "c1"}, {}, {"o1"}}, move({"c0", "c1", "c2"}, 15, 5), true},
      {"an atom moved out of counted brackets", chain(3, 0, {object("o1", counted)}), Selection{},
       move({"c1"}, 0, 100), false},
      {"a water moved into selected brackets (one group less to arrange)",
       editDocument(chain(2, 0, {object("o1", around)}),
                    [](model::DocumentDraft& d) {
                      model::Atom o;
                      o.id = "w";
                      o.x = 300;
                      o.el = "O";
                      d.putAtom(o);
                    }),
       Selection{{"c0", "w"}, {}, {"o1"}}, move({"w"}, -240, 0), false},
      {"an element changed", chain(3), Selection{{"c1"}, {}, {}},
       [](model::DocumentDraft& d) {
         model::Atom a = *d.atom("c1");
         a.el = "N";
         d.putAtom(a);
       },
       false},
  };
  for (const Case& c : cases) {
    Panel following(c.doc, c.selection);
    // Must be read before the commit: this is what gives the panel a model of the old document to
    // carry over. Without it both panels would start afresh and the comparison would prove
    // nothing.
    std::string before = following.editor.inspectorJson();
    following.editor.store().commit(editDocument(following.editor.state().doc, c.edit));
    // Gets the very document and selection of the other panel but has never shown anything before.
    Panel fresh(following.editor.state().doc, *following.editor.state().selection);
    std::string now = following.editor.inspectorJson();
    EXPECT_EQ(now, fresh.editor.inspectorJson()) << c.name;
    // Guards the cases themselves: an edit meant to matter must change the output, and a plain
    // move must not.
    EXPECT_EQ(now == before, c.same) << c.name;
  }
}

// A group is what is aligned or distributed as one body: a molecule, or a bracket with the
// molecules it encloses. An empty document has none, and the section is null.
TEST(InspectorArrange, GroupsOfTheScope) {
  DocumentPtr two = model::editDocument(chain(2), [](model::DocumentDraft& d) {
    model::Atom o;
    o.id = "o1";
    o.x = 200;
    o.y = 100;
    o.el = "O";
    d.putAtom(o);
  });
  Panel panel(two);
  EXPECT_EQ(panel.text("arrange", "title"), "Arrange all");
  EXPECT_EQ(panel.section("arrange").find("groups")->asNumber(), 2);
  // One atom stands for its whole molecule, so selecting c0 gives one group.
  panel.select(Selection{{"c0"}, {}, {}});
  EXPECT_EQ(panel.text("arrange", "title"), "Arrange");
  EXPECT_EQ(panel.section("arrange").find("groups")->asNumber(), 1);
  Panel empty(model::newDocument());
  EXPECT_TRUE(empty.section("arrange").isNull());

  // Counted up to three, all that aligning and distributing need; a bracket
  // around three of four molecules makes them one group: two in all.
  auto waters = [](int n) {
    return model::editDocument(model::newDocument(), [n](model::DocumentDraft& d) {
      for (int i = 0; i < n; ++i) {
        model::Atom o;
        o.id = "w" + std::to_string(i);
        o.x = 100.0 * i;
        o.el = "O";
        d.putAtom(o);
      }
    });
  };
  // Five separate waters are reported as 3, where counting stops. The same holds when all of them
  // are selected.
  EXPECT_EQ(Panel(waters(5)).section("arrange").find("groups")->asNumber(), 3);
  Panel selected(waters(5));
  selected.select(Selection{{"w0", "w1", "w2", "w3", "w4"}, {}, {}});
  EXPECT_EQ(selected.section("arrange").find("groups")->asNumber(), 3);
  model::BracketObject around;
  around.x = -20;
  around.y = -20;
  // Spans x -20 to 220 and holds the waters at 0, 100 and 200. The fourth at 300 stays outside, so
  // the bracketed group and that water make two.
  around.w = 240;
  around.h = 40;
  DocumentPtr bracketed = model::editDocument(waters(4), [&](model::DocumentDraft& d) {
    d.putObject(model::fixtures::object("b1", around));
  });
  EXPECT_EQ(Panel(bracketed).section("arrange").find("groups")->asNumber(), 2);
  EXPECT_EQ(Panel(waters(2)).section("arrange").find("groups")->asNumber(), 2);
}

// The bond length goes from 40 to 60, a factor of 1.5. Positions and orbital sizes follow it,
// while the size of a text does not.
TEST(InspectorStyle, BondLengthRescalesTheDrawingInOneStep) {
  model::OrbitalObject orb;
  orb.x = 10;
  orb.y = 20;
  orb.size = 30;
  model::TextObject t;
  t.x = 100;
  t.size = 14;
  t.text = "x";
  Panel panel(chain(2, 0, {object("o1", orb), object("o2", t)}));
  // The lambda is called at once; it only builds the patch. Fields that are absent from a patch
  // keep their value.
  panel.edit("style", [] {
    Json patch = Json::object();
    patch.add("bondLength", 60);
    return patch;
  }());
  EXPECT_EQ(panel.undoEntries(), 1u);
  EXPECT_EQ(panel.doc().style.bondLength, 60);
  EXPECT_EQ(panel.doc().atoms.find("c1")->x, 60);
  const auto* o = panel.doc().objects.find("o1")->as<model::OrbitalObject>();
  // 30 * 1.5 = 45 for the size and 20 * 1.5 = 30 for y. The text below moves from x 100 to 150 but
  // keeps its size of 14.
  EXPECT_EQ(o->size, 45);
  EXPECT_EQ(o->y, 30);
  EXPECT_EQ(panel.doc().objects.find("o2")->as<model::TextObject>()->size, 14);
  EXPECT_EQ(panel.doc().objects.find("o2")->as<model::TextObject>()->x, 150);
  // One undo brings back both the style and the coordinates; restoring only one would leave bonds
  // that do not match the set length.
  panel.editor.undo();
  EXPECT_EQ(panel.doc().atoms.find("c1")->x, 40);
  EXPECT_EQ(panel.doc().style.bondLength, 40);

  // Out-of-range values are held to the reader's limits.
  panel.edit("style", [] {
    Json patch = Json::object();
    patch.add("bondLength", 250);
    return patch;
  }());
  EXPECT_EQ(panel.doc().style.bondLength, 200);
}

TEST(InspectorStyle, Presets) {
  // Gives the names of the presets whose settings the document matches now. An empty list means
  // that the style is nobody's preset.
  auto presetsOn = [](Panel& p) {
    std::vector<std::string> on;
    // Kept in a variable because the loop iterates over an array inside it; a temporary would be
    // destroyed before the first round.
    Json style = p.section("style");
    for (const Json& preset : style.find("presets")->asArray())
      if (preset.find("on")->asBool()) on.push_back(preset.find("name")->asString());
    return on;
  };
  Panel panel(chain(2));
  EXPECT_EQ(presetsOn(panel), std::vector<std::string>{"Quorix"});
  panel.edit("preset", Json("acs"));
  EXPECT_EQ(presetsOn(panel), std::vector<std::string>{"ACS 1996"});
  EXPECT_EQ(panel.doc().style.fontSize, 27);
  EXPECT_FALSE(panel.doc().style.colorAtoms);
  EXPECT_EQ(panel.undoEntries(), 1u);
  // The preset that is on again: no change and no undo entry.
  panel.edit("preset", Json("acs"));
  EXPECT_EQ(panel.undoEntries(), 1u);
  // Terminal carbons on: "ACS 1996" still matches; the default no longer does.
  panel.edit("style", [] {
    Json patch = Json::object();
    patch.add("terminalCarbons", true);
    return patch;
  }());
  EXPECT_EQ(presetsOn(panel), std::vector<std::string>{"ACS 1996"});
  // The default preset expects terminal carbons off but does not touch that setting, so after
  // applying it the style still differs from it and no preset is on.
  panel.edit("preset", Json("default"));
  EXPECT_TRUE(panel.doc().style.terminalCarbons);  // kept by a preset
  EXPECT_EQ(presetsOn(panel), std::vector<std::string>{});
  // The spacing is shown in percent.
  EXPECT_EQ(panel.section("style").find("bondSpacing")->asNumber(), 15);
}

// Calls the editor directly, since `Panel::edit` expects an empty answer. Text that is not JSON
// gets the same message as a record without an "op", and none of these calls may leave an undo
// entry.
TEST(InspectorEdits, RefusedRecords) {
  Panel panel(chain(2));
  EXPECT_EQ(panel.editor.inspectorEdit("{}"), "An inspector edit needs an \"op\".");
  EXPECT_EQ(panel.editor.inspectorEdit(R"({"op":"paint"})"),
            "Unknown inspector edit \u201Cpaint\u201D.");
  EXPECT_EQ(panel.editor.inspectorEdit("not json"), "An inspector edit needs an \"op\".");
  // An edit of a kind that is not selected changes nothing.
  EXPECT_EQ(panel.editor.inspectorEdit(R"({"op":"element","value":"N"})"), "");
  EXPECT_EQ(panel.undoEntries(), 0u);
}

}  // namespace
}  // namespace quorix::panels
