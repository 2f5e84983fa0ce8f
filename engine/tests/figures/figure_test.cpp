/*
 * Tests the reader that turns a JSON figure record into typed primitives, or into an error text. A
 * record, and each part of it, may be an object with named keys or an array with fixed positions,
 * and both forms must give equal values. The tests parse the text first and then hand the value to
 * readFigure, readPrim or readRun, so a refusal comes from the reader and not from the JSON
 * parser. Error texts are compared in full, so rewording one in the reader breaks a case here.
 */
#include "figures/figure.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::figures {
namespace {

// The parser has to let repeated keys and 1e999 through, because the cases below expect the reader
// to be the one that refuses them. A text that does not parse is reported, and the test goes on
// with a default value.
base::Json json(const std::string& text) {
  auto value = base::parseJson(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : base::Json();
}

// The five required numbers of a figure, without braces, to be joined to other keys. A case that
// already has x gets its duplicate from here.
constexpr const char* kFrame = R"("x":0,"y":-5.5,"width":100,"height":50,"scale":0.75)";

TEST(Figure, ReadsObjectsAndArraysAlike) {
  // Only the object form has room for unknown keys, which are skipped. In the array form an unused
  // optional value has to be written as null to hold its place, and a text puts its runs before
  // its colour.
  FigureReadResult<Figure> fromObject = readFigure(json(
      std::string(R"({"prims":[)") +
      R"({"t":"line","x1":1,"y1":2,"x2":3,"y2":4,"w":1.5,"color":"#000","dash":"2 3","extra":[1]},)"
      R"({"t":"poly","pts":[0,0,1,0,1,1],"fill":"red"},)"
      R"({"t":"path","d":"M0 0L1 1","color":"blue","w":2,"fill":null,"fillOpacity":0.5},)"
      R"({"t":"text","x":5,"y":6,"anchor":"middle","color":"#111","runs":[{"text":"CH","size":17},{"text":"3","size":12,"dy":4}],"italic":true}],)" +
      kFrame + R"(,"document":"{}","unknown":{"deep":[]}})"));
  ASSERT_TRUE(fromObject.ok()) << fromObject.error;
  FigureReadResult<Figure> fromArray = readFigure(json(
      R"([[["line",1,2,3,4,1.5,"#000",null,"2 3"],["poly",[0,0,1,0,1,1],"red"],)"
      R"(["path","M0 0L1 1","blue",2,null,0.5],["text",5,6,"middle",[["CH",17],["3",12,4]],"#111",false,true]],)"
      R"(0,-5.5,100,50,0.75,null,null,"{}"])"));
  ASSERT_TRUE(fromArray.ok()) << fromArray.error;
  // Compares every primitive at once, so the checks below only need to pin down values that both
  // forms could get wrong alike.
  EXPECT_EQ(*fromObject.value, *fromArray.value);

  const Figure& f = *fromObject.value;
  EXPECT_EQ(f.y, -5.5);
  EXPECT_EQ(f.scale, 0.75);
  EXPECT_FALSE(f.title);
  EXPECT_FALSE(f.background);
  EXPECT_EQ(f.document, "{}");
  ASSERT_EQ(f.prims.size(), 4u);
  const auto& line = std::get<LinePrim>(f.prims[0]);
  EXPECT_FALSE(line.cap);
  EXPECT_EQ(line.dash, "2 3");
  // The object form wrote fill as null, which reads the same as leaving the key out.
  EXPECT_FALSE(std::get<PathPrim>(f.prims[2]).fill);
  const auto& text = std::get<TextPrim>(f.prims[3]);
  EXPECT_FALSE(text.bold);
  EXPECT_TRUE(text.italic);
  ASSERT_EQ(text.runs.size(), 2u);
  // The first run gave no dy, and the missing offset reads as 0.
  EXPECT_EQ(text.runs[0].dy, 0);
  EXPECT_EQ(text.runs[1].dy, 4);
}

TEST(Figure, RefusesWithTheReadersMessages) {
  // Array lengths in the messages leave out the tag: the short line has 7 entries and is reported
  // as 6. Its two optional values count towards the 8, so they cannot be left off the end. A null
  // is refused for bold and dy, though leaving either out is allowed, unlike title or fill, where
  // null means unset. A figure array needs exactly 9 entries, and one too many gives a message of
  // its own.
  struct Case {
    const char* name;
    std::string figure;
    const char* error;
  } cases[] = {
      {"missing scale", R"({"prims":[],"x":0,"y":0,"width":1,"height":1})",
       "missing field `scale`"},
      {"duplicate key", std::string(R"({"prims":[],"x":1,)") + kFrame + "}", "duplicate field `x`"},
      {"null float", R"({"prims":[],"x":null,"y":0,"width":1,"height":1,"scale":1})",
       "invalid type: null, expected f64"},
      {"float as text", R"({"prims":[],"x":"1","y":0,"width":1,"height":1,"scale":1})",
       "invalid type: string \"1\", expected f64"},
      {"infinite float", R"({"prims":[],"x":1e999,"y":0,"width":1,"height":1,"scale":1})",
       "number out of range"},
      {"title a number", std::string(R"({"prims":[],"title":5,)") + kFrame + "}",
       "invalid type: integer `5`, expected a string"},
      {"figure a number", "3", "invalid type: integer `3`, expected struct Figure"},
      {"figure array short", "[[],0,0,1,1,1,null,null]",
       "invalid length 8, expected struct Figure with 9 elements"},
      {"figure array long", "[[],0,0,1,1,1,null,null,null,1]",
       "invalid length 10, expected fewer elements in array"},
      {"prims not a list", std::string(R"({"prims":{},)") + kFrame + "}",
       "invalid type: map, expected a sequence"},
      {"prim without tag", std::string(R"({"prims":[{"x1":1}],)") + kFrame + "}",
       "missing field `t`"},
      {"prim tag twice",
       std::string(R"({"prims":[{"t":"poly","t":"poly","pts":[],"fill":"a"}],)") + kFrame + "}",
       "duplicate field `t`"},
      {"capitalised tag", std::string(R"({"prims":[{"t":"Line"}],)") + kFrame + "}",
       "unknown variant `Line`, expected one of `line`, `poly`, `path`, `text`"},
      {"prim a text", std::string(R"({"prims":["line"],)") + kFrame + "}",
       "invalid type: string \"line\", expected internally tagged enum Prim"},
      {"numeric colour",
       std::string(R"({"prims":[{"t":"poly","pts":[],"fill":7}],)") + kFrame + "}",
       "invalid type: integer `7`, expected a string"},
      {"missing line colour",
       std::string(R"({"prims":[{"t":"line","x1":1,"y1":2,"x2":3,"y2":4,"w":1}],)") + kFrame + "}",
       "missing field `color`"},
      {"short line array", std::string(R"({"prims":[["line",1,2,3,4,1,"#000"]],)") + kFrame + "}",
       "invalid length 6, expected struct variant Prim::Line with 8 elements"},
      {"short poly array", std::string(R"({"prims":[["poly",[]]],)") + kFrame + "}",
       "invalid length 1, expected struct variant Prim::Poly with 2 elements"},
      {"short path array", std::string(R"({"prims":[["path","M0","red",1,null]],)") + kFrame + "}",
       "invalid length 4, expected struct variant Prim::Path with 5 elements"},
      {"short text array", std::string(R"({"prims":[["text",1,2,"start",[]]],)") + kFrame + "}",
       "invalid length 4, expected struct variant Prim::Text with 7 elements"},
      {"null bold",
       std::string(
           R"({"prims":[{"t":"text","x":1,"y":2,"anchor":"a","runs":[],"color":"c","bold":null}],)") +
           kFrame + "}",
       "invalid type: null, expected a boolean"},
      {"null dy",
       std::string(
           R"({"prims":[{"t":"text","x":1,"y":2,"anchor":"a","color":"c","runs":[{"text":"a","size":1,"dy":null}]}],)") +
           kFrame + "}",
       "invalid type: null, expected f64"},
      {"short run array", std::string(R"({"prims":[["text",1,2,"a",[["x"]],"c"]],)") + kFrame + "}",
       "invalid length 1, expected struct Run with 3 elements"},
      {"run a number", std::string(R"({"prims":[["text",1,2,"a",[1.5],"c"]],)") + kFrame + "}",
       "invalid type: floating point `1.5`, expected struct Run"},
      {"point as text",
       std::string(R"({"prims":[{"t":"poly","pts":[1,"2"],"fill":"a"}],)") + kFrame + "}",
       "invalid type: string \"2\", expected f64"},
      {"tag a number", std::string(R"({"prims":[[4]],)") + kFrame + "}",
       "invalid type: integer `4`, expected variant identifier"},
      {"empty prim array", std::string(R"({"prims":[[]],)") + kFrame + "}", "missing field `t`"},
  };
  for (const Case& c : cases) {
    // json reports a case whose text does not parse, so a typing mistake in the table is not taken
    // for a refusal by the reader.
    FigureReadResult<Figure> read = readFigure(json(c.figure));
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name;
  }
}

TEST(Figure, ReadsPartsAlone) {
  // In arrays only values with a default may be left off the end: dy for a run, bold and italic
  // for a text.
  FigureReadResult<figures::Run> run = readRun(json(R"(["x",12])"));
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run.value->dy, 0);
  FigureReadResult<Prim> text = readPrim(json(R"(["text",1,2,"end",[],"#fff"])"));
  ASSERT_TRUE(text.ok()) << text.error;
  EXPECT_FALSE(std::get<TextPrim>(*text.value).bold);
  // Several fields are missing, and the first in field order is the one named.
  EXPECT_EQ(readPrim(json(R"({"t":"line"})")).error, "missing field `x1`");
  // Unknown keys are skipped even when repeated.
  EXPECT_TRUE(readRun(json(R"({"text":"a","size":1,"k":1,"k":2})")).ok());
}

}  // namespace
}  // namespace quorix::figures
