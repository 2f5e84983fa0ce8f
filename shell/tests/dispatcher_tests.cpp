/*
 * Checks how a Dispatcher turns a command name and JSON argument text into an answer for the page.
 * A call passes the name lookup, the capability check and the argument checks before its body is
 * reached. Sync bodies answer at once, while Task and Later commands answer with a pending id and
 * deliver their outcome through the Completion under that id. Tests pass in their own task runner,
 * which lets them fail on, ignore or hold back queued work, and they count body runs to prove that
 * a refused call never got that far.
 */
#include "bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorix::bridge {
namespace {

using base::stringifyJson;

// A table with one row for each kind of argument; every body answers what it
// was given, so a test sees exactly what reached it.
std::vector<Command> fixtureTable(int* bodyRuns) {
  // Each body holds a copy of this lambda and so of the pointer; the counter must outlive the
  // dispatcher the table is added to.
  auto count = [bodyRuns] { ++*bodyRuns; };
  return {
      {"write_text_file",
       {{"path", ArgumentType::Text}, {"contents", ArgumentType::Text}},
       Execution::Sync,
       [count](const Arguments& a) {
         count();
         return Outcome::success(a.text("path") + "|" + a.text("contents"));
       }},
      {"copy_png",
       {{"png", ArgumentType::Base64}, {"document", ArgumentType::Text, true}},
       Execution::Sync,
       [count](const Arguments& a) {
         count();
         // Absent and null both give an empty optional here, and the word "none" in the answer
         // makes that visible.
         std::optional<std::string> document = a.optionalText("document");
         // For a Base64 argument, text() holds the decoded bytes, so "AAEC" counts as 3, not 4.
         // Only the size is answered, because raw bytes may not be printable text.
         return Outcome::success(std::to_string(a.text("png").size()) + " bytes, document " +
                                 (document ? *document : std::string("none")));
       }},
      {"figure_pdf",
       {{"figure", ArgumentType::Object}},
       Execution::Sync,
       [count](const Arguments& a) {
         count();
         // The object comes back as nested JSON, not as a quoted string, with its keys in the
         // order they were given.
         return Outcome::success(a.object("figure"));
       }},
      {"take_pending_open",
       {},
       Execution::Sync,
       [count](const Arguments&) {
         count();
         return Outcome::success(Json::array());
       }},
      {"fails",
       {},
       Execution::Sync,
       [count](const Arguments&) {
         count();
         // This text reaches the page unchanged as "error", unlike a thrown exception, whose
         // message gets the command's name put in front.
         return Outcome::failure("Couldn't do it: no reason.");
       }},
      {"throws",
       {},
       Execution::Sync,
       [count](const Arguments&) -> Outcome {
         // Counting before the throw lets the case prove that the body was entered. The lambda
         // spells out its return type because one that only throws would be deduced as void and
         // would not fit the row.
         count();
         throw std::runtime_error("bad state");
       }},
      {"answer_close_request",
       {{"id", ArgumentType::Number}, {"filters", ArgumentType::List, true}},
       Execution::Sync,
       [count](const Arguments& a) {
         count();
         // A null pointer stands for an absent list, so it is tested before use.
         const Json* filters = a.optionalList("filters");
         // The cast makes 3 print as "3"; to_string on a floating-point value would add decimals.
         return Outcome::success(std::to_string(static_cast<int>(a.number("id"))) + " with " +
                                 (filters ? stringifyJson(*filters) : std::string("no filters")));
       }},
  };
}

// One call and its expected result. The name becomes part of the test's name, so it must be unique
// and hold only letters and digits.
struct DispatchCase {
  const char* name;
  const char* command;
  const char* argsJson;
  const char* answer;  // the JSON the page receives
  // True expects exactly one run and false expects none, so a body that ran twice would also fail.
  bool bodyRuns;
};

class DispatcherTable : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatcherTable, AnswersThePage) {
  const DispatchCase& c = GetParam();
  int bodyRuns = 0;
  // Sync commands must run inside dispatch itself, so handing anything to the runner fails the
  // test.
  Dispatcher dispatcher([](std::function<void()>) { FAIL() << "no task expected"; });
  dispatcher.add(fixtureTable(&bodyRuns));
  // The empty completion is enough because all rows of the fixture table answer directly.
  std::optional<Answer> answer = dispatcher.dispatch(c.command, c.argsJson, {});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(stringifyJson(answer->toJson()), c.answer);
  EXPECT_EQ(bodyRuns, c.bodyRuns ? 1 : 0);
}

// The refusals name one argument even when several are bad: with path 7 and contents null, only
// path is reported. Text that doesn't parse is blamed on path, the first declared argument, and
// {"path": is 8 bytes long, hence "at byte 8". An array parses but has no keys, so path counts as
// missing. A command that declares no arguments succeeds even on text that isn't JSON. An optional
// argument may be absent or null, but a wrong type is still an error.
INSTANTIATE_TEST_SUITE_P(
    Calls, DispatcherTable,
    ::testing::Values(
        DispatchCase{"TextArguments", "write_text_file", R"({"path":"/tmp/a.mol","contents":"C"})",
                     R"({"ok":true,"value":"/tmp/a.mol|C"})", true},
        DispatchCase{"UnknownKeysAreIgnored", "write_text_file",
                     R"({"contents":"x","path":"p","extra":1})", R"({"ok":true,"value":"p|x"})",
                     true},
        DispatchCase{
            "MissingRequired", "write_text_file", R"({"path":"/tmp/a.mol"})",
            R"({"ok":false,"error":"Invalid argument “contents” for the command “write_text_file”: it is missing."})",
            false},
        DispatchCase{
            "KeysAreExact", "write_text_file", R"({"Path":"p","contents":"x"})",
            R"({"ok":false,"error":"Invalid argument “path” for the command “write_text_file”: it is missing."})",
            false},
        DispatchCase{
            "SnakeCaseIsNotCamelCase", "copy_png", R"({"PNG":"AAEC"})",
            R"({"ok":false,"error":"Invalid argument “png” for the command “copy_png”: it is missing."})",
            false},
        DispatchCase{
            "FirstUnreadableArgumentIsNamed", "write_text_file", R"({"path":7,"contents":null})",
            R"({"ok":false,"error":"Invalid argument “path” for the command “write_text_file”: expected text, found a number."})",
            false},
        DispatchCase{
            "NullForRequired", "write_text_file", R"({"path":"p","contents":null})",
            R"({"ok":false,"error":"Invalid argument “contents” for the command “write_text_file”: expected text, found null."})",
            false},
        DispatchCase{
            "ArrayForText", "write_text_file", R"({"path":["p"],"contents":""})",
            R"({"ok":false,"error":"Invalid argument “path” for the command “write_text_file”: expected text, found an array."})",
            false},
        DispatchCase{"OptionalAbsent", "copy_png", R"({"png":"AAEC"})",
                     R"({"ok":true,"value":"3 bytes, document none"})", true},
        DispatchCase{"OptionalNullIsAbsent", "copy_png", R"({"png":"AAEC","document":null})",
                     R"({"ok":true,"value":"3 bytes, document none"})", true},
        DispatchCase{"OptionalGiven", "copy_png", R"({"png":"","document":"{}"})",
                     R"({"ok":true,"value":"0 bytes, document {}"})", true},
        DispatchCase{
            "OptionalOfWrongType", "copy_png", R"({"png":"AAEC","document":false})",
            R"({"ok":false,"error":"Invalid argument “document” for the command “copy_png”: expected text, found a boolean."})",
            false},
        DispatchCase{
            "BadBase64", "copy_png", R"({"png":"AA*C"})",
            R"({"ok":false,"error":"Invalid argument “png” for the command “copy_png”: it is not valid base64 text."})",
            false},
        DispatchCase{"ObjectArgument", "figure_pdf", R"({"figure":{"width":10,"prims":[]}})",
                     R"({"ok":true,"value":{"width":10,"prims":[]}})", true},
        DispatchCase{
            "TextForObject", "figure_pdf", R"({"figure":"{}"})",
            R"({"ok":false,"error":"Invalid argument “figure” for the command “figure_pdf”: expected an object, found text."})",
            false},
        DispatchCase{
            "MalformedJson", "write_text_file", R"({"path":)",
            R"({"ok":false,"error":"Invalid argument “path” for the command “write_text_file”: the arguments are not valid JSON (Unexpected end of JSON input at byte 8)."})",
            false},
        DispatchCase{
            "ArgumentsNotAnObject", "write_text_file", R"(["p","x"])",
            R"({"ok":false,"error":"Invalid argument “path” for the command “write_text_file”: it is missing."})",
            false},
        DispatchCase{"NoArgumentsIgnoresWhateverItGets", "take_pending_open", "not json at all",
                     R"({"ok":true,"value":[]})", true},
        DispatchCase{"NullAnswer", "take_pending_open", "{}", R"({"ok":true,"value":[]})", true},
        DispatchCase{"BodyFailure", "fails", "{}",
                     R"({"ok":false,"error":"Couldn't do it: no reason."})", true},
        DispatchCase{"BodyThatThrows", "throws", "{}",
                     R"({"ok":false,"error":"The command “throws” failed: bad state"})", true},
        DispatchCase{"NumberAndList", "answer_close_request",
                     R"({"id":3,"filters":[{"name":"SMILES"}]})",
                     R"({"ok":true,"value":"3 with [{\"name\":\"SMILES\"}]"})", true},
        DispatchCase{"ListAbsent", "answer_close_request", R"({"id":3})",
                     R"({"ok":true,"value":"3 with no filters"})", true},
        DispatchCase{
            "TextForNumber", "answer_close_request", R"({"id":"3"})",
            R"({"ok":false,"error":"Invalid argument “id” for the command “answer_close_request”: expected a number, found text."})",
            false},
        DispatchCase{
            "ObjectForList", "answer_close_request", R"({"id":3,"filters":{}})",
            R"({"ok":false,"error":"Invalid argument “filters” for the command “answer_close_request”: expected an array, found an object."})",
            false}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

// An unknown name gives no answer at all, which callers can tell apart from an answer that reports
// a failure. Names must match exactly: a change of case, a trailing space or an empty name is
// enough to miss.
TEST(Dispatcher, UnknownNamesAreNotHandledAndNoBodyRuns) {
  int bodyRuns = 0;
  Dispatcher dispatcher([](std::function<void()>) {});
  dispatcher.add(fixtureTable(&bodyRuns));
  for (const char* name : {"Write_text_file", "WRITE_TEXT_FILE", "write_text_file ",
                           "writeTextFile", "", "read_text_file"}) {
    // These arguments would be valid for write_text_file, so only the name can be the cause of a
    // refusal.
    EXPECT_FALSE(dispatcher.dispatch(name, R"({"path":"p","contents":"c"})", {}).has_value())
        << name;
  }
  EXPECT_EQ(bodyRuns, 0);
  // The dispatcher keeps answering after refusals.
  EXPECT_TRUE(dispatcher.dispatch("take_pending_open", "{}", {}).has_value());
}

TEST(Dispatcher, RefusesTwoRowsOfOneName) {
  Dispatcher dispatcher([](std::function<void()>) {});
  dispatcher.add(
      {"update_info", {}, Execution::Sync, [](const Arguments&) { return Outcome::success(); }});
  // The clash surfaces when the table is built, instead of one row quietly hiding the other at
  // call time.
  EXPECT_THROW(dispatcher.add({"update_info",
                               {},
                               Execution::Sync,
                               [](const Arguments&) { return Outcome::success(); }}),
               std::logic_error);
}

TEST(Dispatcher, TaskAnswersPendingThenCompletesUnderItsId) {
  std::vector<std::function<void()>> queued;
  // Stores the work instead of running it, so the test decides when and in what order tasks
  // finish.
  Dispatcher dispatcher([&](std::function<void()> work) { queued.push_back(std::move(work)); });
  dispatcher.add({"update_install",
                  {{"session", ArgumentType::Text, true}},
                  Execution::Task,
                  [](const Arguments& a) {
                    // An error may be structured JSON as well as text. The body reads its
                    // arguments only when the task runs, after dispatch has returned, so they must
                    // still be available by then.
                    return Outcome::failure(
                        Json(Json::Object{{"kind", "other"},
                                          {"detail", a.optionalText("session").value_or("none")}}));
                  }});
  std::vector<std::pair<std::uint64_t, std::string>> completions;
  // Captures completions by reference; the vector has to outlive each task that may still report.
  Completion done = [&](std::uint64_t id, Outcome outcome) {
    completions.emplace_back(id, stringifyJson(outcomeJson(outcome)));
  };

  std::optional<Answer> first = dispatcher.dispatch("update_install", "{}", done);
  // Ids start at 1 and rise with each pending call, even for the same command.
  std::optional<Answer> second = dispatcher.dispatch("update_install", R"({"session":"s"})", done);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(stringifyJson(first->toJson()), R"({"pending":1})");
  EXPECT_EQ(stringifyJson(second->toJson()), R"({"pending":2})");
  EXPECT_TRUE(completions.empty());  // nothing ran on the caller's thread

  ASSERT_EQ(queued.size(), 2u);
  // Running the tasks in reverse shows that an id belongs to its call and not to the finishing
  // order: the call with session "s" completes first and still reports 2.
  queued[1]();
  queued[0]();
  EXPECT_EQ(completions, (std::vector<std::pair<std::uint64_t, std::string>>{
                             {2, R"({"ok":false,"error":{"kind":"other","detail":"s"}})"},
                             {1, R"({"ok":false,"error":{"kind":"other","detail":"none"}})"}}));
}

// A task with bad arguments gets its failure at once, like a Sync command, and no pending id. The
// page then has nothing to wait for.
TEST(Dispatcher, TaskArgumentsAreCheckedBeforeItStarts) {
  bool started = false;
  // Only records that it was called; the work itself is dropped.
  Dispatcher dispatcher([&](std::function<void()>) { started = true; });
  dispatcher.add(
      {"update_check", {{"channel", ArgumentType::Text}}, Execution::Task, [](const Arguments&) {
         return Outcome::success();
       }});
  std::optional<Answer> answer = dispatcher.dispatch("update_check", "{}", {});
  // The outcome is set only when the answer is immediate, so it is checked before being read.
  ASSERT_TRUE(answer && answer->outcome);
  EXPECT_FALSE(answer->outcome->ok);
  EXPECT_FALSE(started);
}

TEST(Dispatcher, LaterCommandsAnswerWhenTheirBodyRepliesAndOnlyOnce) {
  // Keeps the replies beyond the dispatch call, as a dialog still open on screen would.
  std::vector<Reply> replies;
  Dispatcher dispatcher([](std::function<void()>) { FAIL() << "runs on the calling thread"; });
  // A Later row leaves the fourth field null and puts its body in the fifth, which takes a Reply
  // instead of returning an Outcome.
  dispatcher.add({"open_dialog",
                  {{"title", ArgumentType::Text, true}},
                  Execution::Later,
                  nullptr,
                  [&](const Arguments& a, Reply reply) {
                    EXPECT_EQ(a.optionalText("title").value_or("none"), "Open");
                    replies.push_back(std::move(reply));
                  }});
  // Throws before replying. The dispatcher has to complete the call itself, or the page would wait
  // for good.
  dispatcher.add({"broken_dialog", {}, Execution::Later, nullptr, [](const Arguments&, Reply) {
                    throw std::runtime_error("no window");
                  }});
  std::vector<std::pair<std::uint64_t, std::string>> completions;
  Completion done = [&](std::uint64_t id, Outcome outcome) {
    completions.emplace_back(id, stringifyJson(outcomeJson(outcome)));
  };

  std::optional<Answer> answer = dispatcher.dispatch("open_dialog", R"({"title":"Open"})", done);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(stringifyJson(answer->toJson()), R"({"pending":1})");
  // The body has already run by the time dispatch returns, yet nothing completes until its reply
  // is called.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(completions.empty());
  replies[0](Outcome::success("/a.mol"));
  replies[0](Outcome::success("/b.mol"));  // a second reply is dropped

  std::optional<Answer> broken = dispatcher.dispatch("broken_dialog", "{}", done);
  // The caller still sees a pending answer although the body threw; the failure arrives through
  // the completion under id 2.
  EXPECT_EQ(stringifyJson(broken->toJson()), R"({"pending":2})");
  // Two entries from three attempts: "/a.mol" under id 1, nothing for the dropped "/b.mol", then
  // the failure under id 2.
  EXPECT_EQ(completions,
            (std::vector<std::pair<std::uint64_t, std::string>>{
                {1, R"({"ok":true,"value":"/a.mol"})"},
                {2, R"({"ok":false,"error":"The command “broken_dialog” failed: no window"})"}}));
}

TEST(Dispatcher, ACommandNeedingACapabilityRunsOnlyWhenGranted) {
  int bodyRuns = 0;
  Dispatcher dispatcher([](std::function<void()>) {});
  // The last field names the capability this command needs. Rows that leave it out, like
  // take_pending_open below, run without any grant.
  dispatcher.add({"read_clipboard_text",
                  {{"format", ArgumentType::Text}},
                  Execution::Sync,
                  [&](const Arguments&) {
                    ++bodyRuns;
                    return Outcome::success("CCO");
                  },
                  nullptr,
                  "plugin:clipboard-manager|read_text"});
  dispatcher.add({"take_pending_open", {}, Execution::Sync, [](const Arguments&) {
                    return Outcome::success();
                  }});
  // Reads the answer without checking it, so it may only be used with names that were added above.
  auto call = [&](const char* name, const char* args) {
    return stringifyJson(dispatcher.dispatch(name, args, {})->toJson());
  };
  // Refused before its arguments are even read; the application's own commands always run.
  const std::string refused =
      R"({"ok":false,"error":"The command “read_clipboard_text” is not allowed in this window."})";
  // The required format is missing here on purpose: if arguments were checked first, the error
  // would name it instead.
  EXPECT_EQ(call("read_clipboard_text", "{}"), refused);
  // A success without a value is sent as null, so the "value" key is still present.
  EXPECT_EQ(call("take_pending_open", "{}"), R"({"ok":true,"value":null})");
  dispatcher.grant({"plugin:clipboard-manager|write_text"});
  // Granting write_text doesn't open read_text. The arguments are valid this time, which leaves
  // the missing capability as the only reason to refuse.
  EXPECT_EQ(call("read_clipboard_text", R"({"format":"text"})"), refused);
  dispatcher.grant({"plugin:clipboard-manager|read_text"});
  EXPECT_EQ(call("read_clipboard_text", R"({"format":"text"})"), R"({"ok":true,"value":"CCO"})");
  // Of the three clipboard calls only the last, made after the matching grant, reached the body.
  EXPECT_EQ(bodyRuns, 1);
}

// Pins the exact wording, curly quotes included, since the table above compares whole answers. The
// command name is repeated as the caller spelled it, with its capital letter.
TEST(Messages, AreTheShellsOwn) {
  EXPECT_EQ(unknownCommandMessage("Open_download_page"),
            "The command “Open_download_page” was not found.");
  // The reason is passed without a full stop, because the message adds one.
  EXPECT_EQ(invalidArgumentMessage("read_text_file", "path", "it is missing"),
            "Invalid argument “path” for the command “read_text_file”: it is missing.");
}

}  // namespace
}  // namespace quorix::bridge
