/*
 * Tests the bridge that takes a command name with JSON text and answers in JSON text. The
 * fixture's handler passes invoke() on to a Dispatcher: a short command answers in the return
 * value, while a long one returns a pending id and later emits completed with that id. Events
 * travel outwards through a signal of their own. The long-command test needs a running event loop
 * to receive its result.
 */
#include "bridge/bridge_object.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <memory>
#include <thread>

#include "bridge/commands.h"
#include "bridge/dispatcher.h"

namespace quorix::bridge {
namespace {

// The bridge object over a dispatcher with one short and one long command,
// the long one running on a real thread as in the application.
struct BridgeFixture {
  // The commands keep using this opener, so it is declared first and destroyed last.
  RecordingUrlOpener opener;
  std::shared_ptr<Dispatcher> dispatcher;
  std::unique_ptr<BridgeObject> bridge;

  BridgeFixture() {
    dispatcher = std::make_shared<Dispatcher>(
        [](std::function<void()> work) { std::thread(std::move(work)).detach(); });
    dispatcher->add(applicationCommands({opener}));
    dispatcher->add({"update_check", {}, Execution::Task, [](const Arguments&) {
                       return Outcome::success(Json(Json::Object{{"version", "0.4.0"}}));
                     }});
    // The handler holds its own shared pointer, so the dispatcher lives at least as long as the
    // handler.
    auto handler = [d = dispatcher](std::string_view name, std::string_view args,
                                    const Completion& done) {
      return d->dispatch(name, args, done);
    };
    bridge = std::make_unique<BridgeObject>(handler);
  }
};

TEST(BridgeObject, AnswersOkWithTheValue) {
  BridgeFixture f;
  EXPECT_EQ(f.bridge->invoke("open_download_page", "{}"), R"({"ok":true,"value":null})");
}

TEST(BridgeObject, FailsUnknownNamesWithTheNotFoundMessageAndKeepsAnswering) {
  BridgeFixture f;
  EXPECT_EQ(f.bridge->invoke("OPEN_DOWNLOAD_PAGE", "{}"),
            R"({"ok":false,"error":"The command “OPEN_DOWNLOAD_PAGE” was not found."})");
  // The name is looked up before the arguments matter: malformed arguments do not change the
  // message.
  EXPECT_EQ(f.bridge->invoke("", "garbage"),
            R"({"ok":false,"error":"The command “” was not found."})");
  EXPECT_EQ(f.bridge->invoke("open_download_page", "garbage"), R"({"ok":true,"value":null})");
  EXPECT_EQ(f.opener.opened().size(), 1u);
}

TEST(BridgeObject, LongCommandsCompleteOnTheObjectsThreadUnderTheirId) {
  BridgeFixture f;
  // Set up before invoke(), so that even a very quick completion is recorded.
  QSignalSpy completed(f.bridge.get(), &BridgeObject::completed);
  QThread* mainThread = QThread::currentThread();
  QThread* signalThread = nullptr;
  // A direct connection runs in the thread that emits. A queued one would always report the
  // receiver's thread and hide an emission from the worker.
  QObject::connect(
      f.bridge.get(), &BridgeObject::completed, f.bridge.get(),
      [&] { signalThread = QThread::currentThread(); }, Qt::DirectConnection);

  EXPECT_EQ(f.bridge->invoke("update_check", "{}"), R"({"pending":1})");
  ASSERT_TRUE(completed.wait(5000));
  ASSERT_EQ(completed.count(), 1);
  EXPECT_EQ(completed[0][0].toLongLong(), 1);
  EXPECT_EQ(completed[0][1].toString(), R"({"ok":true,"value":{"version":"0.4.0"}})");
  EXPECT_EQ(signalThread, mainThread);
}

TEST(BridgeObject, SendsEventsWithTheirJsonPayload) {
  BridgeFixture f;
  QSignalSpy events(f.bridge.get(), &BridgeObject::event);
  // A null payload is sent as the text "null", not left out.
  f.bridge->sendEvent("open-files", nullptr);
  f.bridge->sendEvent("update-progress", Json(Json::Object{{"received", 10}, {"total", nullptr}}));
  ASSERT_EQ(events.count(), 2);
  EXPECT_EQ(events[0][0].toString(), "open-files");
  EXPECT_EQ(events[0][1].toString(), "null");
  EXPECT_EQ(events[1][0].toString(), "update-progress");
  EXPECT_EQ(events[1][1].toString(), R"({"received":10,"total":null})");
}

}  // namespace
}  // namespace quorix::bridge
