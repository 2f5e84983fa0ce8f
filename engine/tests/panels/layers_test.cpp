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

}  // namespace
}  // namespace quorix::panels
