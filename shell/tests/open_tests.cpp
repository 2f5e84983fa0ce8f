/*
 * Follows a document from the moment it is named to the moment the page takes it. Arguments and
 * file URLs are turned into paths, and names that are not UTF-8 become notices instead. Paths and
 * notices travel together as one value, either straight into the inbox at start or over a local
 * socket from a second start to the running one. The inbox grants access to the paths, sends an
 * event for later arrivals, and hands out each list once through its own command.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "base/json.h"
#include "open/command_line.h"
#include "open/document_inbox.h"
#include "open/single_instance.h"
#include "shell_doubles.h"

namespace quorix::open {
namespace {

using testing_support::RecordedEvents;

// --- command line ------------------------------------------------------------

TEST(CommandLine, KeepsTheArgumentsThatNameDocuments) {
  // The extension is matched whole and without regard to case: "notes.TXT" passes, while "ring.mo"
  // and "ring.mole" both fail. Dots in folder names do not count, and a trailing slash is ignored,
  // so "dir/ring.mol/" is judged by "ring.mol".
  struct Case {
    const char* argument;
    bool kept;
  } cases[] = {
      {"Benzene.quorix", true},
      {"/data/aspirin.mol", true},
      {"set.sdf", true},
      {"set.sd", true},
      {"caffeine.smi", true},
      {"notes.TXT", true},
      {"ring.Smiles", true},
      {"../relative/ring.mol", true},
      {"dir.with.dots/ring.mol", true},
      {"dir/ring.mol/", true},
      {"name with spaces.mol", true},
      {"caf\xC3\xA9.mol", true},
      {"ring.mol.gz", false},  // the last extension counts
      {"README", false},       // no extension
      {".mol", false},         // its only "." leads
      {"dir/.mol", false},
      {"ring.", false},
      {"dir.mol/..", false},
      {".", false},
      {"-psn_0_1234.mol", false},  // an option
      {"--open=ring.mol", false},
      {"-", false},
      {"", false},
      {"ring.png", false},
      {"ring.mo", false},
      {"ring.mole", false},
  };
  for (const Case& c : cases) {
    // The first element stands for the program path, which is skipped, so only the argument under
    // test can produce a result.
    CommandLineDocuments documents = documentArguments({"quorix", c.argument});
    EXPECT_EQ(documents.paths.size(), c.kept ? 1u : 0u) << c.argument;
    if (c.kept) EXPECT_EQ(documents.paths[0], c.argument) << "queued unchanged";
    // An argument turned down for its form or extension is dropped silently; only bad text earns a
    // notice.
    EXPECT_TRUE(documents.notText.empty()) << c.argument;
  }
}

TEST(CommandLine, SkipsTheProgramPathAndKeepsTheOrder) {
  // The program path itself ends in ".mol", so it would show up in the result if the first element
  // were not skipped. "b.mol" is named twice and stays twice, in its original places.
  CommandLineDocuments documents =
      documentArguments({"/opt/quorix/open.mol", "-v", "b.mol", "skip", "a.quorix", "b.mol"});
  EXPECT_EQ(documents.paths, (std::vector<std::string>{"b.mol", "a.quorix", "b.mol"}));
  EXPECT_TRUE(documentArguments({"/opt/quorix/open.mol"}).paths.empty());
  // An empty argument list, without even a program path, is accepted and yields nothing.
  EXPECT_TRUE(documentArguments({}).paths.empty());
}

TEST(CommandLine, APathThatIsNotUtf8IsReportedInsteadOfQueued) {
  // A lone E9 byte starts a UTF-8 sequence that the following "." does not continue, so the name
  // is not valid text. "notes\xFF" is just as invalid but has no extension, and "-x\xFF" is an
  // option.
  CommandLineDocuments documents =
      documentArguments({"quorix", "caf\xE9.mol", "-x\xFF", "notes\xFF", "ok.mol"});
  EXPECT_EQ(documents.paths, std::vector<std::string>{"ok.mol"});
  // Only what would have been opened is reported: options and other names are not.
  EXPECT_EQ(documents.notText, std::vector<std::string>{"caf\xE9.mol"});
  // The bad byte is shown as U+FFFD (bytes EF BF BD), which keeps the message itself valid UTF-8.
  EXPECT_EQ(notTextReport("caf\xE9.mol"),
            "Quorix: cannot open “caf\xEF\xBF\xBD.mol”: its path is not valid UTF-8 text.");
  // The page is told too, in a notice that names the file.
  EXPECT_EQ(handedDocuments(documents),
            (HandedDocuments{{"ok.mol"},
                             {"Couldn't open “caf\xEF\xBF\xBD.mol”: its path is not valid UTF-8 "
                              "text, so Quorix cannot reach the file."}}));
  // Only the last part of the path is named, so the bad byte in the folder "d\xFF" leaves no trace
  // in the notice.
  EXPECT_EQ(notTextNotice("/home/x/d\xFF/caf\xE9.mol"),
            "Couldn't open “caf\xEF\xBF\xBD.mol”: its path is not valid UTF-8 text, so Quorix "
            "cannot reach the file.");
}

// --- file URLs -----------------------------------------------------------------

TEST(FileUrls, BecomePathsOnlyWithoutAHostOrOnThisOne) {
  // Percent escapes are decoded, and the host is compared without regard to case. "%E9" decodes to
  // a byte that is not UTF-8, so the resulting path carries U+FFFD in its place.
  struct Case {
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/x/Ring.quorix", "/home/x/Ring.quorix"},
      {"file://localhost/home/x/Ring.quorix", "/home/x/Ring.quorix"},
      {"file://LOCALHOST/home/x/a.mol", "/home/x/a.mol"},
      {"file:///home/x/My%20Ring.quorix", "/home/x/My Ring.quorix"},
      {"file:///home/x/caf%C3%A9.mol", "/home/x/caf\xC3\xA9.mol"},
      {"file:///home/x/caf%E9.mol", "/home/x/caf\xEF\xBF\xBD.mol"},
      {"file://server/share/a.mol", std::nullopt},
      {"https://example.com/a.mol", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pathFromFileUrl(QUrl(QString::fromUtf8(c.url))), c.path) << c.url;
  // URLs that give no path are left out, and the others keep their order.
  EXPECT_EQ(pathsFromUrls({QUrl("file:///a.mol"), QUrl("http://x/b.mol"), QUrl("file:///c.mol")}),
            (std::vector<std::string>{"/a.mol", "/c.mol"}));
}

// --- the pending-open queue ---------------------------------------------------------

struct InboxFixture {
  // Members are built in the order they are declared: the inbox needs the three objects above it,
  // and the two commands are made from the inbox. Moving one of them would hand over an object not
  // yet built.
  PendingOpen pending;
  files::PathGrants grants;
  RecordedEvents events;
  DocumentInbox inbox{pending, grants, events};
  bridge::Command take = inbox.takeCommand();
  bridge::Command takeProblems = inbox.takeProblemsCommand();

  // Each call runs the command and so empties the list; a second call in the same test sees only
  // what arrived in between.
  std::string takeAnswer() { return base::stringifyJson(take.body(bridge::Arguments{}).value); }
  std::string problemsAnswer() {
    return base::stringifyJson(takeProblems.body(bridge::Arguments{}).value);
  }
};

TEST(DocumentInbox, CommandLineDocumentsWaitForTheFirstTakeWithoutAnEvent) {
  InboxFixture f;
  f.inbox.queueAtStart({{"ring.mol", "/data/b.quorix"}, {}});
  EXPECT_TRUE(f.events.sent.empty());
  // The grant is made when the path is queued, before anything takes it, and under the path
  // exactly as given, relative or not.
  EXPECT_TRUE(f.grants.allows("ring.mol"));
  EXPECT_TRUE(f.grants.allows("/data/b.quorix"));
  EXPECT_EQ(f.takeAnswer(), R"(["ring.mol","/data/b.quorix"])");
  EXPECT_EQ(f.takeAnswer(), "[]");
}

TEST(DocumentInbox, DocumentsHandedOverAreQueuedGrantedAndAnnouncedOnce) {
  InboxFixture f;
  f.inbox.receive({{"/a.mol", "/b.mol"}, {}});
  f.inbox.receive({});
  // Two hand-overs lead to one event because the empty one is silent, and one event covers both
  // paths. The event carries null, so the paths themselves come only from the take.
  EXPECT_EQ(f.events.sent, std::vector<std::string>{"open-files null"});
  EXPECT_TRUE(f.grants.allows("/b.mol"));
  f.inbox.receive({{"/a.mol"}, {}});
  EXPECT_EQ(f.takeAnswer(), R"(["/a.mol","/b.mol","/a.mol"])") << "duplicates are kept";
  // The second hand-over with a path sends its own event even though the first paths had not been
  // taken yet.
  EXPECT_EQ(f.events.sent.size(), 2u);
  EXPECT_EQ(f.take.name, "take_pending_open");
  EXPECT_TRUE(f.take.permission.empty()) << "an application command, always allowed";
}

TEST(DocumentInbox, NoticesForDocumentsThatCannotBeOpenedWaitForTheirOwnTake) {
  InboxFixture f;
  f.inbox.queueAtStart({{}, {"Couldn't open “a\xEF\xBF\xBD.mol”: …"}});
  EXPECT_TRUE(f.events.sent.empty());
  // Notices are kept apart from paths: taking the paths neither returns nor clears them.
  EXPECT_EQ(f.takeAnswer(), "[]");
  // A later start that only names such a document still tells the page.
  f.inbox.receive({{}, {"Couldn't open “b\xEF\xBF\xBD.mol”: …"}});
  EXPECT_EQ(f.events.sent, std::vector<std::string>{"open-files null"});
  // The notice from the start was never announced, yet it comes out first, in order of arrival,
  // with the later one.
  EXPECT_EQ(f.problemsAnswer(),
            "[\"Couldn't open “a\xEF\xBF\xBD.mol”: …\",\"Couldn't open “b\xEF\xBF\xBD.mol”: …\"]");
  EXPECT_EQ(f.problemsAnswer(), "[]");
  EXPECT_EQ(f.takeProblems.name, "take_open_problems");
  EXPECT_TRUE(f.takeProblems.permission.empty());
}

// --- single instance -------------------------------------------------------------------

TEST(SingleInstance, TheSocketIsPrivateAndNamedAfterTheDataFolder) {
  QTemporaryDir runtime;
  // The variable belongs to the whole process, so it is removed again at the end; otherwise later
  // tests would see a folder that is already deleted.
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  QFile::setPermissions(runtime.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QString one = instanceSocketPath("/home/x/.local/share/com.quorix.desktop");
  EXPECT_TRUE(one.startsWith(runtime.path() + "/quorix-")) << one.toStdString();
  // Doubled and trailing slashes do not change the name. If they did, two starts on the same data
  // folder would miss each other.
  EXPECT_EQ(one, instanceSocketPath("/home/x/.local/share//com.quorix.desktop/"));
  // The last folder name is the same here, so the whole path must go into the socket name.
  EXPECT_NE(one, instanceSocketPath("/tmp/other/com.quorix.desktop"));

  // A run-time folder others may enter is not used.
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ExeOther);
  // Search permission for others is enough to rule the folder out; the socket then goes into the
  // data folder itself.
  EXPECT_TRUE(instanceSocketPath("/data/com.quorix.desktop")
                  .startsWith("/data/com.quorix.desktop/quorix-"));
  qunsetenv("XDG_RUNTIME_DIR");
}

TEST(SingleInstance, TheMessageCarriesThePathsAndNoticesExactly) {
  // Spaces, quotes, a backslash and non-ASCII text must survive the JSON escaping in both
  // directions.
  HandedDocuments documents{{"/a b/ring.mol", "/q\"uote\\d.mol", "/caf\xC3\xA9.sdf"},
                            {"Couldn't open “x\xEF\xBF\xBD.mol”: …"}};
  EXPECT_EQ(readHandOffMessage(handOffMessage(documents)), documents);
  EXPECT_EQ(readHandOffMessage(handOffMessage({})), HandedDocuments{});
  EXPECT_EQ(readHandOffMessage(R"({"paths":["/a.mol"]})"), (HandedDocuments{{"/a.mol"}, {}}))
      << "a message without notices";
  // The list of paths is required, while notices may be absent. One wrong type or empty string
  // rejects the whole message rather than just that entry.
  for (const char* bad : {"", "[]", R"({"paths":"/a.mol"})", R"({"paths":[1]})",
                          R"({"paths":[""]})", R"({"problems":["x"]})",
                          R"({"paths":[],"problems":"x"})", R"({"paths":[],"problems":[""]})"})
    EXPECT_EQ(readHandOffMessage(bad), std::nullopt) << bad;
}

TEST(SingleInstance, ASecondStartHandsItsDocumentsToTheRunningOne) {
  QTemporaryDir folder;
  const QString socket = folder.path() + "/instance.socket";
  EXPECT_EQ(handOffDocuments(socket, {{"/a.mol"}, {}}, 1000), HandOff::NoneRunning);

  std::vector<HandedDocuments> received;
  // The callback writes to the list above, which is declared first so that it outlives the server.
  InstanceServer running([&](HandedDocuments documents) { received.push_back(documents); });
  ASSERT_EQ(running.listen(socket), InstanceServer::Listen::Listening);
  EXPECT_EQ(QFile::permissions(socket) & (QFileDevice::WriteOther | QFileDevice::WriteGroup), 0)
      << "only the user may connect";

  // The later start runs apart (it waits for the answer); this thread runs
  // the running program's event loop meanwhile.
  auto offer = [&](HandedDocuments documents) {
    return testing_support::whileServing<HandOff>(
        [&] { return handOffDocuments(socket, documents, 5000); });
  };
  EXPECT_EQ(offer({{"/home/x/a.mol", "/home/x/b b.quorix"}, {"Couldn't open “c\xEF\xBF\xBD.mol”: …"}}),
            HandOff::Taken);
  ASSERT_EQ(received.size(), 1u);
  // Both lists arrive in a single call, unchanged.
  EXPECT_EQ(received[0], (HandedDocuments{{"/home/x/a.mol", "/home/x/b b.quorix"},
                                          {"Couldn't open “c\xEF\xBF\xBD.mol”: …"}}));

  EXPECT_EQ(offer({}), HandOff::Taken) << "a start without documents only brings the window up";
  // An empty hand-over still reaches the callback, unlike in the inbox, where it causes no event.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1], HandedDocuments{});

  // A second program cannot take the socket over while the first answers.
  InstanceServer rival([](HandedDocuments) {});
  EXPECT_EQ(rival.listen(socket), InstanceServer::Listen::AnotherAnswers);
}

TEST(SingleInstance, ASocketLeftByAnEndedProgramIsReplaced) {
  QTemporaryDir folder;
  const QString socket = folder.path() + "/instance.socket";
  // What a program that crashed leaves: a file at the name that nobody answers on.
  QFile(socket).open(QIODevice::WriteOnly);
  // A file that nobody listens on counts as no running program, not as an error, so this start can
  // go on by itself.
  EXPECT_EQ(handOffDocuments(socket, {{"/a.mol"}, {}}, 1000), HandOff::NoneRunning);
  InstanceServer running([](HandedDocuments) {});
  // The leftover name must not block listening, in contrast to a socket that still answers.
  EXPECT_EQ(running.listen(socket), InstanceServer::Listen::Listening);
}

TEST(SingleInstance, RelativePathsAreMadeAbsoluteByTheStartThatNamesThem) {
  // The running program may have another working folder, so a relative path has to be resolved
  // before it is sent.
  const std::string here = QDir::currentPath().toStdString();
  // The folder is only put in front and ".." is not resolved: from "/w", "../up.mol" becomes
  // "/w/../up.mol". Absolute paths stay as they are.
  EXPECT_EQ(absolutePaths({"ring.mol", "/abs/b.mol", "../up.mol"}),
            (std::vector<std::string>{here + "/ring.mol", "/abs/b.mol", here + "/../up.mol"}));
}

}  // namespace
}  // namespace quorix::open
