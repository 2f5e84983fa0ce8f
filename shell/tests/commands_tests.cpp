/*
 * Tests the open_download_page command from dispatch to JSON answer, together with the opener
 * behind it. applicationDispatcher() registers the commands over the opener a test supplies, and
 * call() turns the answer into text to compare. A recording opener shows which address was asked
 * for, a failing one supplies an error text, and one test starts the real desktop opener.
 */
#include "bridge/commands.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "app_config.h"
#include "base/json.h"

namespace quorix::bridge {
namespace {

// open() answers nothing on success and the system's error text on failure; this one fails on
// every call.
class FailingOpener : public UrlOpener {
 public:
  std::optional<std::string> open(const std::string&) override {
    return "No such file or directory";
  }
};

// The executor drops its work, which is enough for commands that answer at once. The opener must
// outlive the dispatcher, so tests declare it first.
std::unique_ptr<Dispatcher> applicationDispatcher(UrlOpener& opener) {
  auto dispatcher = std::make_unique<Dispatcher>([](std::function<void()>) {});
  dispatcher->add(applicationCommands({opener}));
  return dispatcher;
}

std::string call(const std::unique_ptr<Dispatcher>& dispatcher, const char* name,
                 const char* args = "{}") {
  std::optional<Answer> answer = dispatcher->dispatch(name, args, {});
  return answer ? base::stringifyJson(answer->toJson()) : "not handled";
}

TEST(OpenDownloadPage, OpensTheDownloadPageAndAnswersNull) {
  RecordingUrlOpener opener;
  auto dispatcher = applicationDispatcher(opener);
  // A command without arguments ignores whatever it gets.
  EXPECT_EQ(call(dispatcher, "open_download_page", R"({"url":"https://elsewhere.example/"})"),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(opener.opened(), std::vector<std::string>{config::downloadPageUrl()});
}

TEST(OpenDownloadPage, IsAnHttpsPageNamedDownload) {
  const std::string url = config::downloadPageUrl();
  EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  EXPECT_EQ(url.substr(url.size() - 10), "/download/") << url;
  EXPECT_EQ(url.find('/', 8), url.size() - 10) << "only the host before the path: " << url;
}

TEST(OpenDownloadPage, ReportsTheSystemsErrorWhenTheOpenerCannotStart) {
  FailingOpener opener;
  auto dispatcher = applicationDispatcher(opener);
  EXPECT_EQ(call(dispatcher, "open_download_page"),
            R"({"ok":false,"error":"Couldn't open the download page: No such file or directory"})");
}

TEST(OpenDownloadPage, DesktopOpenerReportsAMissingProgram) {
  // With no program on the search path, starting the opener fails and the
  // system's text comes back instead of a silent success.
  QByteArray path = qgetenv("PATH");
  qputenv("PATH", "/nonexistent");
  std::unique_ptr<UrlOpener> opener = makeDesktopUrlOpener();
  std::optional<std::string> error = opener->open("https://quorix.example/download/");
  // PATH belongs to the whole process, so it is put back before the fatal check, which could leave
  // the test early.
  qputenv("PATH", path);
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->empty());
}

TEST(ApplicationCommands, NamesAreExactAndCaseSensitive) {
  RecordingUrlOpener opener;
  auto dispatcher = applicationDispatcher(opener);
  EXPECT_EQ(call(dispatcher, "Open_download_page"), "not handled");
  EXPECT_EQ(call(dispatcher, "open-download-page"), "not handled");
  EXPECT_EQ(call(dispatcher, "openDownloadPage"), "not handled");
  EXPECT_TRUE(opener.opened().empty());
}

}  // namespace
}  // namespace quorix::bridge
