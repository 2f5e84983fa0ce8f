#include "files/session_file.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"
#include "file_test_support.h"

namespace quorix::files {
namespace {

using base::Json;
using namespace quorix::testing_support;

// The session commands over a data folder inside a temporary folder (not
// made yet: the first write makes it).
struct SessionFixture {
  TempFolder folder;
  std::optional<std::string> data = folder.path("data/com.quorix.desktop");
  SessionFile session{[this] {
    return data ? DataFolder{data, {}} : DataFolder{std::nullopt, "no home"};
  }};
  bridge::Dispatcher dispatcher{[](std::function<void()>) {}};
  std::mutex lock;
  std::vector<std::pair<std::uint64_t, std::string>> answers;  // in the order they came

  SessionFixture() { dispatcher.add(session.commands()); }

  std::string file() const { return *data + "/Session.json"; }

  // Asks; the answer comes later, from the session's own thread.
  void ask(const char* name, Json::Object args = {}) {
    dispatcher.dispatch(name, base::stringifyJson(Json(std::move(args))),
                        [this](std::uint64_t id, bridge::Outcome outcome) {
                          std::lock_guard<std::mutex> guard(lock);
                          answers.emplace_back(id,
                                               base::stringifyJson(bridge::outcomeJson(outcome)));
                        });
  }
  // Asks and waits for the answer.
  std::string call(const char* name, Json::Object args = {}) {
    ask(name, std::move(args));
    session.finish();
    std::lock_guard<std::mutex> guard(lock);
    return answers.back().second;
  }
  std::string write(const std::string& contents) {
    return call("write_session", {{"contents", contents}});
  }
};

const std::string kNull = R"({"ok":true,"value":null})";

std::string answered(const std::string& text) {
  return base::stringifyJson(bridge::outcomeJson(bridge::Outcome::success(text)));
}

TEST(SessionFile, KeepsTheLastRecordUntilItIsRemoved) {
  SessionFixture f;
  EXPECT_EQ(f.call("read_session"), kNull) << "nothing kept yet";
  EXPECT_EQ(f.write(R"({"doc":{},"at":1})"), kNull);
  EXPECT_EQ(readBytes(f.file()), R"({"doc":{},"at":1})") << "the data folder is made when missing";
  EXPECT_EQ(f.write(R"({"doc":{},"at":2})"), kNull);
  EXPECT_EQ(f.call("read_session"), answered(R"({"doc":{},"at":2})"));
  EXPECT_EQ(f.call("remove_session"), kNull);
  EXPECT_EQ(f.call("read_session"), kNull);
  EXPECT_EQ(f.call("remove_session"), kNull) << "removing nothing is no failure";
  // Nothing but the record was ever left in the folder: no temporary file.
  EXPECT_EQ(f.write("x"), kNull);
  EXPECT_EQ(listing(*f.data), "Session.json");
}

TEST(SessionFile, DoesTheRequestsInTheOrderThePageMadeThem) {
  SessionFixture f;
  // Many writes in a row, then a removal right after a write: done out of
  // order, an older record (or the removed one) would be what is left.
  for (int i = 1; i <= 40; ++i) f.ask("write_session", {{"contents", std::to_string(i)}});
  f.ask("read_session");
  f.ask("write_session", {{"contents", "removed"}});
  f.ask("remove_session");
  f.ask("read_session");
  f.session.finish();
  ASSERT_EQ(f.answers.size(), 44u);
  for (std::size_t i = 0; i < f.answers.size(); ++i)
    EXPECT_EQ(f.answers[i].first, i + 1) << "answered in the order asked";
  EXPECT_EQ(f.answers[40].second, answered("40")) << "a read sees every write asked for before it";
  EXPECT_EQ(f.answers[43].second, kNull);
  EXPECT_FALSE(fs::exists(f.file()));
}

TEST(SessionFile, ReportsWhatCannotBeDone) {
  struct Case {
    const char* name;
    std::function<void(SessionFixture&)> arrange;
    const char* command;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"no data folder", [](SessionFixture& f) { f.data.reset(); }, "write_session",
       R"({"ok":false,"error":"Couldn't find Quorix's data folder: no home"})"},
      {"no data folder, reading", [](SessionFixture& f) { f.data.reset(); }, "read_session",
       R"({"ok":false,"error":"Couldn't find Quorix's data folder: no home"})"},
      {"the data folder is a file",
       [](SessionFixture& f) {
         writeBytes(f.folder.path("data"), "a file");
         f.data = f.folder.path("data/com.quorix.desktop");
       },
       "write_session",
       R"j({"ok":false,"error":"Couldn't save “Session.json”: Not a directory (os error 20)"})j"},
      {"the record's place is a folder, reading",
       [](SessionFixture& f) { fs::create_directories(f.file()); }, "read_session",
       R"({"ok":false,"error":"“Session.json” isn't a file."})"},
      {"the record's place is a folder, writing",
       [](SessionFixture& f) { fs::create_directories(f.file()); }, "write_session",
       R"j({"ok":false,"error":"Couldn't save “Session.json”: Is a directory (os error 21)"})j"},
      // A damaged record is the page's to refuse: it gets the text, with
      // every byte that is not UTF-8 replaced.
      {"a record that is not UTF-8",
       [](SessionFixture& f) { writeBytes(f.file(), "{\"at\":\xff}"); }, "read_session",
       answered("{\"at\":\xEF\xBF\xBD}")},
  };
  for (const Case& c : cases) {
    SessionFixture f;
    c.arrange(f);
    Json::Object args;
    if (std::string(c.command) == "write_session") args = {{"contents", "new"}};
    EXPECT_EQ(f.call(c.command, std::move(args)), c.answer) << c.name;
  }
}

}  // namespace
}  // namespace quorix::files
