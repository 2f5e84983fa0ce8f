/*
 * Covers the updater's decisions and wording without a network or an installation. Version
 * comparison comes first, then the texts for problems, notes and times, then the rules for
 * retrying and checking. The last tests pass a JSON state to the sheet and pill views and compare
 * what they return. The views build on the earlier rules, so a change to a problem's wording or to
 * its retry rule can fail a sheet test as well.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "update/update_client.h"
#include "update/versions.h"

namespace quorix::update {
namespace {

// The closing sentence shared by several problem bodies below. It follows the specific text after
// a space, in cases where the installed copy was left untouched.
const std::string N = "Nothing was installed, and Quorix is exactly as it was.";

// sameVersion compares cleaned text: outer white space and any leading v's go, but missing parts
// are not filled in, so 0.4 is not 0.4.0.
TEST(Versions, OneNormalFormAndSemanticOrder) {
  EXPECT_TRUE(sameVersion("v2.0.0", "2.0.0"));
  EXPECT_TRUE(sameVersion(" 2.0.0\n", "vv2.0.0"));
  EXPECT_FALSE(sameVersion("0.4", "0.4.0"));
  // The pre-release pairs cover the less obvious rules: a pre-release sorts before its release, a
  // number before a word, numbers by value (2 before 11), and build data does not count. The order
  // must be exactly -1, 0 or 1.
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"1.0.0", "2.0.0", -1},        {"1.10.0", "1.9.0", 1},       {"1.0.0-alpha", "1.0.0", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1}, {"1.0.0-2", "1.0.0-11", -1}, {"1.0.0+build", "1.0.0", 0},
  };
  for (const Case& c : cases) {
    std::optional<SemVer> a = parseSemVer(c.a), b = parseSemVer(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(compareSemVer(*a, *b), c.order) << c.a << " " << c.b;
  }
  // Rejects versions with too few parts, numbers with a leading zero, and a dash with nothing
  // after it.
  for (const char* bad : {"2", "1.0", "01.0.0", "1.0.0-", "1.0.0-01", "two", ""})
    EXPECT_FALSE(parseSemVer(bad)) << bad;
}

// The text depends on the step, the kind and sometimes the detail or the blocker. The detail is
// shown as a sentence for unfit and other, and as a path for interrupted, but for offline,
// signature and location it stays out of the body.
TEST(UpdateTexts, ProblemTitlesAndBodies) {
  struct Case {
    const char* name;
    UpdateProblem problem;
    const char* blocker;
    // The location rows show the blocker at work: "linked" selects its own explanation, and an
    // empty one gives the general advice to move the app. A kind that is not known falls back to
    // the title for a failed check, with its detail as the body.
    std::string title, body;
  } cases[] = {
      {"offline while checking", {"check", "offline", ""}, "", "Couldn’t reach the update server",
       "Check your internet connection and try again."},
      {"offline while downloading", {"download", "offline", ""}, "", "The download was interrupted",
       "Check your internet connection and try again."},
      {"signature", {"download", "signature", "x"}, "", "The download didn’t pass its signature check",
       "It was thrown away. " + N + " Try again, or get Quorix from the website."},
      {"unfit", {"download", "unfit", "The download is empty."}, "", "The new version can’t take this one’s place",
       "The download is empty. " + N},
      {"location with a blocker", {"install", "location", "Linked"}, "linked", "Quorix can’t update itself from here",
       "This copy of Quorix was started through a symbolic link, and an app can’t safely replace itself that way. "
       "Quit, open Quorix from the folder it is really in (usually Applications), and it updates itself."},
      {"location without one", {"install", "location", "x"}, "", "Quorix can’t update itself from here",
       "Move Quorix into your Applications folder and open it from there, or get the new version from the website."},
      {"interrupted", {"install", "interrupted", "/Apps/.q/previous"}, "", "The update stopped half-way",
       "Your previous copy of Quorix was kept at /Apps/.q/previous. Move it back to where it was, or download a "
       "fresh copy from the website."},
      {"other while installing", {"install", "other", "Disk full."}, "", "The update couldn’t be installed",
       "Disk full. " + N},
      {"other while downloading, a step of the check", {"download", "other", "No room."}, "",
       "Checking for updates didn’t work", "No room."},
      {"other while checking", {"check", "other", ""}, "", "Checking for updates didn’t work", ""},
      {"an unknown kind", {"check", "weird", "Odd."}, "", "Checking for updates didn’t work", "Odd."},
  };
  for (const Case& c : cases) {
    ProblemText text = updateProblemText(c.problem, c.blocker);
    EXPECT_EQ(text.title, c.title) << c.name;
    EXPECT_EQ(text.body, c.body) << c.name;
  }
}

TEST(UpdateTexts, NotesAndTimes) {
  // Indentation and one leading bullet are removed, whichever of the four marks it is and with or
  // without a space after it. Lines with nothing left are dropped, such as the blank one and the
  // lone star.
  EXPECT_EQ(releaseNoteLines("- Faster clean-up\n  • Rings snap\n\n* \n·Dots"),
            (std::vector<std::string>{"Faster clean-up", "Rings snap", "Dots"}));
  // Units are cut off, not rounded: 23 hours 59 minutes reads as 23 h, and 47 hours as 1 d, not 2.
  struct Case {
    double minutes;
    const char* text;
  } cases[] = {{0.5, "just now"}, {59, "59 min ago"}, {60, "1 h ago"}, {47 * 60, "1 d ago"}, {23 * 60 + 59, "23 h ago"}};
  // Both times are in milliseconds, so minutes are multiplied by 60000. The start at 1000 shows
  // that only the difference counts.
  for (const Case& c : cases) EXPECT_EQ(relativeTime(1000, 1000 + c.minutes * 60000), c.text) << c.minutes;
}

// Keeping the download and offering a retry are separate answers. A permission problem has both, a
// location problem during installation keeps the download but offers no retry, since trying again
// from the same place would not help, and a stale one may be retried only without the old
// download.
TEST(UpdateDecisions, RetryEligibilityAndHandoff) {
  struct Case {
    UpdateProblem problem;
    bool keeps, retry;
  } cases[] = {
      {{"install", "permission", ""}, true, true},  {{"install", "location", ""}, true, false},
      {{"download", "location", ""}, false, false}, {{"install", "restart", ""}, false, false},
      {{"install", "stale", ""}, false, true},      {{"install", "interrupted", ""}, false, true},
      {{"check", "offline", ""}, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(installProblemKeepsDownload(c.problem), c.keeps) << c.problem.during << " " << c.problem.kind;
    EXPECT_EQ(retryOffered(c.problem), c.retry) << c.problem.during << " " << c.problem.kind;
  }
  // Both switches must be on, and the blocker in between is weighed by name: a readOnly copy may
  // still check for new versions, while a development or linked one does not check by itself.
  EXPECT_TRUE(automaticCheckEligible(true, "", true));
  EXPECT_TRUE(automaticCheckEligible(true, "readOnly", true));
  EXPECT_FALSE(automaticCheckEligible(true, "development", true));
  EXPECT_FALSE(automaticCheckEligible(true, "linked", true));
  EXPECT_FALSE(automaticCheckEligible(false, "", true));
  EXPECT_FALSE(automaticCheckEligible(true, "", false));
  // The first argument is the version the update aimed for, the second the one now running. They
  // are compared in normal form, so v2.0.0 counts as reached, and the notice shows the running
  // version without the v.
  EXPECT_EQ(base::stringifyJson(handoffNotice("v2.0.0", "2.0.0")),
            R"({"text":"Quorix is now on version 2.0.0.","tone":"info"})");
  EXPECT_EQ(base::stringifyJson(handoffNotice("2.1.0", "2.0.0")),
            R"({"text":"Quorix couldn’t finish updating to 2.1.0. You’re still on 2.0.0.","tone":"error"})");
}

// Reads through the parse result without a test, so the argument must be valid JSON. A typing
// mistake in a row below is a mistake in the test, not a case to handle.
base::Json state(const std::string& json) { return *base::parseJson(json); }

// Flattens the buttons and the primary action into one line, such as "Later, Restart and Update
// (primary) → install". Each button must carry label, primary and quiet, since the pointers are
// used directly. A sheet without buttons gives a line that starts with the space before the arrow.
std::string buttons(const base::Json& view) {
  std::string text;
  for (const base::Json& b : view.find("buttons")->asArray()) {
    if (!text.empty()) text += ", ";
    text += b.find("label")->asString();
    if (b.find("primary")->asBool()) text += " (primary)";
    if (b.find("quiet")->asBool()) text += " (quiet)";
  }
  return text + " → " + view.find("primaryAction")->asString();
}

TEST(UpdateSheet, HeadingsButtonsAndPrimaryActionByStatus) {
  // A member without outer braces, to be spliced into the state texts below after their status.
  const std::string offer = R"("offer":{"version":"2.0.0","notes":"- A\n• B\n"})";
  struct Case {
    const char* name;
    std::string state;
    // The heading is lead and emphasis joined by a bar, which shows where the split falls and that
    // the space before it belongs to the lead. Failed states have no emphasis, so theirs end in
    // the bar.
    std::string heading, buttons;
  } cases[] = {
      {"idle", R"({"status":"idle","version":"1.0.0"})", "Quorix keeps itself |up to date.", "Check Now (primary) → check"},
      {"checking", R"({"status":"checking"})", "Checking for |updates…", " → close"},
      {"current", R"({"status":"current","version":"1.0.0"})", "You’re up to |date.", "Done (primary) → close"},
      {"downloading", R"({"status":"downloading",)" + offer + "}", "Downloading Quorix |2.0.0", "Hide → close"},
      {"ready", R"({"status":"ready",)" + offer + "}", "Quorix 2.0.0 is |ready.",
       "Later, Restart and Update (primary) → install"},
      {"installing", R"({"status":"installing",)" + offer + "}", "Installing Quorix |2.0.0…", " → none"},
      {"available", R"({"status":"available",)" + offer + "}", "Quorix 2.0.0 is |out.",
       "Later, Open the Download Page (primary) → download-page"},
      {"failed: restart", R"({"status":"failed","problem":{"during":"install","kind":"restart","detail":""}})",
       "Quorix is updated but couldn’t restart|", "Close (primary) → close"},
      {"failed: location while downloading", R"({"status":"failed","problem":{"during":"download","kind":"location","detail":"ReadOnly"}})",
       "Quorix can’t update itself from here|", "Open the Download Page (quiet), Close (primary) → close"},
      {"failed: location while installing", R"({"status":"failed","problem":{"during":"install","kind":"location","detail":"ReadOnly"}})",
       "Quorix can’t update itself from here|", "Open the Download Page (quiet), Close (primary) → close"},
      {"failed: offline", R"({"status":"failed","problem":{"during":"check","kind":"offline","detail":""}})",
       "Couldn’t reach the update server|", "Close, Try Again (primary) → retry"},
      {"failed without a problem", R"({"status":"failed"})", "Something went wrong|",
       "Open the Download Page (quiet), Close, Try Again (primary) → retry"},
  };
  // The primary action is compared apart from the buttons because it can exist without one: while
  // checking there is no button, yet the action is close. While installing it is none, so nothing
  // can interrupt that step. Failed rows follow the retry rule: restart and location get Close as
  // the primary button, the others Try Again.
  for (const Case& c : cases) {
    base::Json view = updateSheetView(state(c.state), 0);
    EXPECT_EQ(view.find("lead")->asString() + "|" + view.find("emphasis")->asString(), c.heading) << c.name;
    EXPECT_EQ(buttons(view), c.buttons) << c.name;
  }
}

TEST(UpdateSheet, ProgressNotesMarkAndFooter) {
  // The second parameter stands in for the clock, so only the rows about the last check need to
  // pass a time.
  auto view = [](const std::string& json, double now = 0) { return updateSheetView(state(json), now); };
  // The fraction becomes a whole percentage, 0.426 giving 43. There are two kinds of null: an
  // object with a null value means a download of unknown length, while a null progress means there
  // is no bar to show.
  EXPECT_EQ(base::stringifyJson(*view(R"({"status":"downloading","progress":0.426})").find("progress")), R"({"value":43})");
  EXPECT_EQ(base::stringifyJson(*view(R"({"status":"downloading","progress":null})").find("progress")), R"({"value":null})");
  EXPECT_TRUE(view(R"({"status":"ready"})").find("progress")->isNull());
  EXPECT_EQ(base::stringifyJson(*view(R"({"status":"ready","offer":{"version":"2","notes":"- A\n\n• B"}})").find("notes")),
            R"(["A","B"])");
  base::Json current = view(R"({"status":"current","version":"1.0.0"})");
  EXPECT_EQ(base::stringifyJson(*current.find("markVersion")), R"("1.0.0")");
  EXPECT_TRUE(current.find("markOffer")->isNull());
  EXPECT_EQ(base::stringifyJson(*view(R"({"status":"ready","version":"1.0.0","offer":{"version":"2.0.0"}})").find("markOffer")),
            R"("2.0.0")");
  // The footer is hidden during installation, the same state in which the primary action is none.
  EXPECT_FALSE(view(R"({"status":"installing"})").find("footer")->asBool());
  // A checkedAt of 0 is a real time, so it must not be taken for a missing one: 59 * 60000 ms
  // later it reads 59 min ago. Only null means that no check was made.
  EXPECT_EQ(view(R"({"status":"idle","checkedAt":0})", 59 * 60000).find("checked")->asString(), "Checked 59 min ago");
  EXPECT_EQ(view(R"({"status":"idle","checkedAt":null})").find("checked")->asString(), "Not checked yet");
}

// Two conditions must hold: the status is ready or available, and the offer names a version.
// Otherwise the view keeps the same three members with empty texts, so a reader finds each of them
// in either case.
TEST(UpdatePill, ShownOnlyForAReadyOrAvailableVersion) {
  struct Case {
    const char* state;
    const char* view;
  } cases[] = {
      {R"({"status":"ready","offer":{"version":"2.0.0"}})",
       R"({"shown":true,"label":"Update ready","tooltip":"Quorix 2.0.0 is ready to install"})"},
      {R"({"status":"available","offer":{"version":"2.0.0"}})",
       R"({"shown":true,"label":"Update available","tooltip":"Quorix 2.0.0 is out"})"},
      {R"({"status":"ready","offer":{}})", R"({"shown":false,"label":"","tooltip":""})"},
      {R"({"status":"installing","offer":{"version":"2.0.0"}})", R"({"shown":false,"label":"","tooltip":""})"},
  };
  // Comparing the written JSON also fixes the order of the members.
  for (const Case& c : cases) EXPECT_EQ(base::stringifyJson(updatePillView(state(c.state))), c.view) << c.state;
}

}  // namespace
}  // namespace quorix::update
