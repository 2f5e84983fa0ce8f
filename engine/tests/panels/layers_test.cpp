#include "panels/layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "editor/editor.h"
#include "model/edit_fixtures.h"

namespace quorix::panels {
namespace {

using model::DocumentPtr;
using model::Selection;
using namespace model::fixtures;

model::DocObject textBox(const std::string& id, std::string text) {
  model::TextObject t;
  t.text = std::move(text);
  t.size = 14;
  return object(id, t);
}

DocumentPtr benzeneAndArrow(std::vector<model::DocObject> more = {}) {
  std::vector<model::DocObject> objects{object("o1", arrow(model::ArrowKind::Forward, 100, 0, 180, 0))};
  for (auto& o : more) objects.push_back(std::move(o));
  return drawing({{"a1", 0, -40}, {"a2", 35, -20}, {"a3", 35, 20}, {"a4", 0, 40},
                  {"a5", -35, 20}, {"a6", -35, -20}, {"x1", 300, 0, "O"}},
                 {{"b1", "a1", "a2", 2}, {"b2", "a2", "a3"}, {"b3", "a3", "a4", 2},
                  {"b4", "a4", "a5"}, {"b5", "a5", "a6", 2}, {"b6", "a6", "a1"}},
                 std::move(objects));
}

TEST(LayerEntries, MoleculesThenAnnotations) {
  model::BracketObject round;
  round.style = model::BracketStyle::Round;
  round.sub = "n";
  round.sup = "2+";
  DocumentPtr doc = benzeneAndArrow(
      {textBox("o2", "A first line that is longer than the title\nsecond"), textBox("o3", ""),
       object("o4", round)});
  const std::vector<LayerEntry>& entries = layerEntries(*doc);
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
    EXPECT_EQ(entries[i].key, rows[i].key);
    EXPECT_EQ(entries[i].kind, rows[i].kind) << rows[i].key;
    EXPECT_EQ(entries[i].title, rows[i].title) << rows[i].key;
    EXPECT_EQ(entries[i].detail, rows[i].detail) << rows[i].key;
  }
  EXPECT_EQ(entries[0].selection.bonds.size(), 6u);
  // Built once per document value.
  EXPECT_EQ(&layerEntries(*doc), &entries);

  std::optional<base::Json> json = base::parseJson(layersJson(*doc));
  ASSERT_TRUE(json);
  EXPECT_EQ(json->asArray()[0].find("formula")->find("parts")->asArray().size(), 2u);
  EXPECT_TRUE(json->asArray()[2].find("formula")->isNull());
}

TEST(LayerEntries, ClicksSelectAndShiftAdds) {
  editor::Editor editor;
  editor.store().loadDocument(benzeneAndArrow(), std::nullopt, "Test");
  editor.store().setTool(editor::Tool::Bond);
  EXPECT_EQ(editor.layerStatesJson(), "[false,false,false]");
  ASSERT_TRUE(editor.layerClick("m:a1", false));
  EXPECT_EQ(editor.tool(), "select");
  EXPECT_EQ(editor.state().selection->atoms.size(), 6u);
  EXPECT_EQ(editor.layerStatesJson(), "[true,false,false]");
  ASSERT_TRUE(editor.layerClick("m:x1", true));
  EXPECT_EQ(editor.layerStatesJson(), "[true,true,false]");
  ASSERT_TRUE(editor.layerClick("o:o1", false));
  EXPECT_EQ(editor.layerStatesJson(), "[false,false,true]");
  EXPECT_FALSE(editor.layerClick("m:zz", false));
  // Part of a molecule selected does not mark its row.
  editor.store().setSelection(std::make_shared<const Selection>(Selection{{"a1"}, {}, {}}));
  EXPECT_EQ(editor.layerStatesJson(), "[false,false,false]");
}

// An edit counts again only the molecules whose records it changed; with a
// repeat unit in the drawing every molecule is counted again.
TEST(LayerEntries, AnEditCountsOnlyTheMoleculesItChanged) {
  DocumentPtr before = benzeneAndArrow();
  const std::vector<LayerEntry>& old = layerEntries(*before);
  DocumentPtr after = withAtom(before, "x1", [](model::Atom& a) { a.el = "S"; });
  const std::vector<LayerEntry>& now = layerEntries(*after);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0].formula, old[0].formula);  // benzene: the same analysis
  EXPECT_EQ(now[0].title, "C6H6");
  EXPECT_NE(now[1].formula, old[1].formula);
  EXPECT_EQ(now[1].title, "H2S");
  EXPECT_EQ(now[1].detail, "34.08");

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
  EXPECT_EQ(layerEntries(*bonded)[0].title, "C7H8");

  // Brackets counting the sulfide twice: it is counted again, with them.
  model::BracketObject twice;
  twice.x = 290;
  twice.y = -10;
  twice.w = 20;
  twice.h = 20;
  twice.sub = "2";
  DocumentPtr counted = editDocument(after, [&](model::DocumentDraft& d) { d.putObject(object("o9", twice)); });
  EXPECT_EQ(layerEntries(*counted)[1].title, "H4S2");
  EXPECT_EQ(layerEntries(*counted)[0].title, "C6H6");
}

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
  EXPECT_EQ(keysAndStates(0, 10), "m:a1 m:x1+ o:o1 ");
  EXPECT_EQ(keysAndStates(1, 1), "m:x1+ ");
  EXPECT_EQ(keysAndStates(2, 5), "o:o1 ");
  EXPECT_EQ(keysAndStates(3, 5), "");
  EXPECT_EQ(keysAndStates(99, 5), "");
  std::optional<base::Json> row = base::parseJson(layerRowsJson(*doc, water, 0, 1));
  EXPECT_EQ(row->asArray()[0].find("formula")->find("parts")->asArray().size(), 2u);
  EXPECT_EQ(row->asArray()[0].find("detail")->asString(), "78.11");
}

}  // namespace
}  // namespace quorix::panels
