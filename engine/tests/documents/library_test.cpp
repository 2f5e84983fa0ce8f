/*
 * Checks the life of a library entry: naming it, giving it an identifier, finding it by search,
 * and writing it to text and reading it back. The tests share two helpers, one that builds a small
 * entry and one that selects a whole document. Time and randomness are passed in as arguments, so
 * identifiers come out the same on each run.
 */
#include "documents/library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "model/fixtures.h"

namespace quorix::documents {
namespace {

using model::testing::atomAt;
using model::testing::bondOf;
using model::testing::documentOf;

// Makes an entry around a fragment of one atom, for tests that look only at the identifier, the
// name or the saved time. The time matters just where entries are ranked by age.
LibraryItem item(std::string id, std::string name, double saved = 0) {
  auto fragment = std::make_shared<const model::Fragment>(model::Fragment{{atomAt("a1", 0, 0)}, {}, {}});
  return {std::move(id), std::move(name), fragment, saved};
}

model::Selection all(const model::Document& doc) {
  model::Selection s;
  for (const auto& a : doc.atoms) s.atoms.push_back(a->id);
  for (const auto& b : doc.bonds) s.bonds.push_back(b->id);
  for (const auto& o : doc.objects) s.objects.push_back(o->id);
  return s;
}

// A taken name gets the first free number, counted from 2: "C6H6" and "C6H6 2" exist, so the next
// is "C6H6 3". Letter case is ignored in the comparison but kept in the result. The entry whose
// identifier is passed as ignore does not count as a clash, so an entry can be renamed to its own
// name.
TEST(LibraryNames, CleanedAndMadeUnique) {
  std::vector<LibraryItem> items{item("s1", "C6H6"), item("s2", "C6H6 2"), item("s3", "Other")};
  struct Case {
    const char* name;
    std::string input;
    std::string ignore;
    std::string want;
  } cases[] = {
      {"a third benzene", "C6H6", "", "C6H6 3"},
      {"letter case counts as the same", "c6h6", "", "c6h6 3"},
      {"the item's own name in other letters", "other", "s3", "other"},
      {"blank", "   ", "", "Untitled"},
      {"white space runs", "  My \t  ring\n", "", "My ring"},
  };
  for (const Case& c : cases) EXPECT_EQ(uniqueName(c.input, items, c.ignore), c.want) << c.name;
  // A name holds at most 60 characters. When a number has to follow, the stem is cut shorter, here
  // to 56, so that the result with " 2" is 58 long and stays within the limit.
  std::string seventy(70, 'x');
  EXPECT_EQ(cleanName(seventy), std::string(60, 'x'));
  std::vector<LibraryItem> long_{item("s1", std::string(60, 'x'))};
  EXPECT_EQ(uniqueName(seventy, long_), std::string(56, 'x') + " 2");
  // A cut that ends right after a space between words leaves no space at
  // the end, so that cleaning a cleaned name changes nothing.
  std::string words = std::string(59, 'x') + "   yz";
  // The three spaces first shrink to one, which makes 62 characters. The cut at 60 then ends on
  // that space, and dropping it leaves 59.
  EXPECT_EQ(cleanName(words), std::string(59, 'x'));
  EXPECT_EQ(cleanName(cleanName(words)), cleanName(words));
  // The same edge inside uniqueName: 55 letters, a space and "zz" are cut to 56, which ends on the
  // space. It must go before " 2" is added, or the name would hold two spaces in a row.
  std::string stemEnd = std::string(55, 'y') + " zz";
  std::vector<LibraryItem> taken{item("s1", stemEnd)};
  EXPECT_EQ(uniqueName(stemEnd, taken), std::string(55, 'y') + " 2");
}

TEST(LibraryNames, SuggestedFromTheFormulaOrTheFirstTextLine) {
  model::DocumentPtr benzene = model::testing::ringDocument(6);
  // The formula counts hydrogens that are not drawn as atoms: six ring atoms with two each give
  // H12.
  EXPECT_EQ(suggestName(*benzene, all(*benzene)), "C6H12");
  model::DocObject text{"o1", model::TextObject{0, 0, "Scheme  one\nstep 2", 14}};
  auto scheme = documentOf({}, {}, {text});
  // The second line of the text is left out and the double space becomes one. With nothing
  // selected, the name falls back to "Untitled".
  EXPECT_EQ(suggestName(*scheme, all(*scheme)), "Scheme one");
  EXPECT_EQ(suggestName(*scheme, {}), "Untitled");
}

TEST(LibraryIds, NewIdentifiersAreNeverOnesInUse) {
  // 1000 ms in base 36 is "rs"; 0.5 gives the digits "i0000".
  EXPECT_EQ(newLibraryId(1000, 0.5, {}), "srsi0000");
  // The clock and the random value stay the same from here on, so only the look at the existing
  // entries can make the next identifiers differ.
  std::vector<LibraryItem> items{item("srsi0000", "a")};
  std::string second = newLibraryId(1000, 0.5, items);
  EXPECT_NE(second, "srsi0000");
  items.push_back(item(second, "b"));
  std::string third = newLibraryId(1000, 0.5, items);
  EXPECT_NE(third, "srsi0000");
  EXPECT_NE(third, second);
}

// The query is trimmed and its letter case ignored. A word may also start after a bracket, so
// "Ring(benzyl)" ranks with "Nitro benzene" and comes first because 5 is newer than 2.
TEST(LibrarySearch, RanksByNameThenNewestFirst) {
  std::vector<LibraryItem> items{item("s1", "Dibenzofuran", 1), item("s2", "Nitro benzene", 2),
                                 item("s3", "Benzene", 3), item("s4", "Ring(benzyl)", 5), item("s5", "Other", 9)};
  std::vector<std::string> got;
  for (const LibraryMatch& m : searchLibrary(items, " BEN ")) got.push_back(m.item->id);
  // Benzene starts with it; two word starts, the newer first; Dibenzofuran contains it.
  EXPECT_EQ(got, (std::vector<std::string>{"s3", "s4", "s2", "s1"}));
  EXPECT_NEAR(searchLibrary(items, "ben")[0].score, 79.3, 1e-9);
  // An empty query finds nothing, rather than listing the whole library.
  EXPECT_TRUE(searchLibrary(items, "").empty());
  // The letter occurs in all five names, so the limit is what brings the result down to two.
  EXPECT_EQ(searchLibrary(items, "e", 2).size(), 2u);
}

TEST(LibraryFile, RoundTripsItemsWithDocumentsOfOneCounter) {
  model::DocumentPtr ring = model::testing::ringDocument(3);
  std::optional<LibraryItem> made = makeLibraryItem(*ring, all(*ring), "  Tri  ring ", "s9", 1234);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, "Tri ring");
  std::string text = serializeLibrary({*made, item("s1", "Atom", 5)});
  EXPECT_EQ(text.substr(0, 46), "{\n \"format\": \"quorix-library\",\n \"version\": 1,\n");
  // The text ends without a line break.
  EXPECT_NE(text.back(), '\n');
  // The entry's document numbers atoms and bonds from one counter.
  std::optional<base::Json> root = base::parseJson(text);
  const base::Json& doc = *root->find("structures")->asArray()[0].find("document");
  std::vector<std::string> ids;
  for (const auto& [key, value] : doc.find("atoms")->asObject()) ids.push_back(key);
  for (const auto& [key, value] : doc.find("bonds")->asObject()) ids.push_back(key);
  EXPECT_EQ(ids, (std::vector<std::string>{"a1", "a2", "a3", "b4", "b5", "b6"}));

  LibraryRead read = parseLibrary(text);
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.items->size(), 2u);
  // Entries come back in the order they were written, not sorted by identifier or time.
  EXPECT_EQ((*read.items)[0].id, "s9");
  EXPECT_EQ((*read.items)[0].name, "Tri ring");
  EXPECT_EQ((*read.items)[0].saved, 1234);
  EXPECT_EQ((*read.items)[0].fragment->atoms.size(), 3u);
  // Writing the entries again must give the same text, which also covers what the checks above do
  // not compare, such as the coordinates.
  EXPECT_EQ(serializeLibrary(*read.items), text);
}

TEST(LibraryFile, ReadingSkipsBadEntriesAndRefusesOtherFiles) {
  const std::string atom = R"({"atoms":{"a1":{"id":"a1","x":0,"y":0,"el":"C","charge":0}}})";
  // Six entries, four of them kept: the one with an empty document and the bare 5 are dropped
  // without failing the file. A repeated "x" becomes "x'", and a saved time that is not a number
  // does not cost the entry its place. A missing identifier is numbered by the entries kept so
  // far, so the last one is "s4" although it stands sixth in the list.
  std::string text = R"({"format":"quorix-library","version":1,"structures":[)"
                     R"({"document":)" + atom + R"(},)"
                     R"({"id":"x","name":"  two  ","document":)" + atom + R"(},)"
                     R"({"id":"x","saved":"soon","document":)" + atom + R"(},)"
                     R"({"id":"e","document":{}},5,)"
                     R"({"document":)" + atom + R"(}]})";
  LibraryRead read = parseLibrary(text);
  ASSERT_TRUE(read.ok());
  std::vector<std::string> ids, names;
  for (const LibraryItem& i : *read.items) ids.push_back(i.id), names.push_back(i.name);
  EXPECT_EQ(ids, (std::vector<std::string>{"s1", "x", "x'", "s4"}));
  EXPECT_EQ(names, (std::vector<std::string>{"Untitled", "two", "Untitled", "Untitled"}));
  // A newer version has a message of its own, so the user learns that the file is a library after
  // all. The other three share the general one.
  struct Case {
    const char* text;
    std::string_view message;
  } refused[] = {
      {"not json", kLibraryUnreadableMessage},
      {R"({"format":"other","structures":[]})", kLibraryUnreadableMessage},
      {R"({"format":"quorix-library","structures":{}})", kLibraryUnreadableMessage},
      {R"({"format":"quorix-library","version":2,"structures":[]})", kLibraryNewerMessage},
  };
  for (const Case& c : refused) EXPECT_EQ(parseLibrary(c.text).error, c.message) << c.text;
}

}  // namespace
}  // namespace quorix::documents
