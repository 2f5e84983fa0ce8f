/*
 * Turns the updater's state, a JSON record, into what the user reads and can press. The sheet view
 * picks its text, buttons and default action by `status`, and a failed status goes through the
 * problem texts, which in turn use the blocker texts. Nothing here keeps state or performs an
 * action: buttons carry action names as plain strings, and the current time is passed in. Absent
 * or wrongly typed text and flags are read as empty or false, so an incomplete record still gives
 * a full view.
 */
#include "update/update_client.h"

#include <cmath>

#include "base/number_text.h"
#include "base/text.h"
#include "update/versions.h"

namespace quorix::update {

// Added to the message of failures that leave the installed copy untouched. The "interrupted" and
// "restart" texts must go without it, since there the app was already moved or replaced.
const std::string_view kNothingChanged = "Nothing was installed, and Quorix is exactly as it was.";

namespace {

// A missing key and a value of another type both read as empty, so callers need only test for
// empty text.
std::string textAt(const base::Json& record, std::string_view key) {
  const base::Json* value = record.find(key);
  return value && value->isString() ? value->asString() : std::string();
}

bool flagAt(const base::Json& record, std::string_view key) {
  const base::Json* value = record.find(key);
  return value && value->isBool() && value->asBool();
}

// Without a problem record all three fields are empty, which looks the same as a record with no
// details. Callers that must tell the two apart ask `hasProblem` first.
UpdateProblem problemOf(const base::Json& state) {
  const base::Json* problem = state.find("problem");
  if (!problem || !problem->isObject()) return {};
  return {textAt(*problem, "during"), textAt(*problem, "kind"), textAt(*problem, "detail")};
}

bool hasProblem(const base::Json& state) {
  const base::Json* problem = state.find("problem");
  return problem && problem->isObject();
}

base::Json button(std::string label, std::string action, bool primary, bool quiet = false) {
  base::Json record = base::Json::object();
  record.add("label", std::move(label));
  record.add("action", std::move(action));
  record.add("primary", primary);
  record.add("quiet", quiet);
  return record;
}

// Cuts the fraction off instead of rounding: 50 hours over 24 is 2.08 days and reads "2".
std::string wholeText(double value) { return base::numberToText(std::floor(value)); }

}  // namespace

// An unknown or empty blocker gives an empty text, which `updateProblemText` takes as the sign to
// use its general advice.
std::string blockerMessage(std::string_view blocker) {
  if (blocker == "translocated")
    return "macOS is running this copy from a locked, temporary place, because it was opened before "
           "being moved out of Downloads. Drag Quorix into your Applications folder and open it from "
           "there. After that it updates itself.";
  if (blocker == "readOnly")
    return "This copy is running from a disk that can’t be changed, such as the disk image it came "
           "in. Drag Quorix into your Applications folder and open it from there. After that it "
           "updates itself.";
  if (blocker == "linked")
    return "This copy of Quorix was started through a symbolic link, and an app can’t safely replace "
           "itself that way. Quit, open Quorix from the folder it is really in (usually "
           "Applications), and it updates itself.";
  if (blocker == "development") return "This is a development build, which doesn’t replace itself.";
  return "";
}

// The kind decides the text. `during` matters in two places only: to word the title of an
// "offline" failure, and to choose between the two closing texts when no kind matched.
ProblemText updateProblemText(const UpdateProblem& problem, std::string_view blocker) {
  const std::string n(kNothingChanged);
  const std::string& kind = problem.kind;
  if (kind == "offline")
    return {problem.during == "download" ? "The download was interrupted"
                                         : "Couldn’t reach the update server",
            "Check your internet connection and try again."};
  if (kind == "feed")
    return {"The update server isn’t answering properly",
            "That usually passes quickly. Try again in a little while, or get the newest version "
            "from the website."};
  if (kind == "signature")
    return {"The download didn’t pass its signature check",
            "It was thrown away. " + n + " Try again, or get Quorix from the website."};
  // Trimming removes the joining space at the front when the detail is empty.
  if (kind == "unfit")
    return {"The new version can’t take this one’s place", base::trimJs(problem.detail + " " + n)};
  if (kind == "location") {
    std::string message = blockerMessage(blocker);
    if (message.empty())
      message = "Move Quorix into your Applications folder and open it from there, or get the new "
                "version from the website.";
    return {"Quorix can’t update itself from here", message};
  }
  if (kind == "permission")
    return {"macOS didn’t let Quorix replace itself",
            "Updating an app in the Applications folder can need an administrator’s password. Try "
            "again and enter it when asked, or get the new version from the website. " + n};
  // For this kind `detail` is put into the sentence as the place where the previous copy was kept,
  // not as an explanation.
  if (kind == "interrupted")
    return {"The update stopped half-way",
            "Your previous copy of Quorix was kept at " + problem.detail +
                ". Move it back to where it was, or download a fresh copy from the website."};
  if (kind == "restart")
    return {"Quorix is updated but couldn’t restart",
            "Quit Quorix and open it again to finish. Your drawing will be there."};
  if (kind == "stale")
    return {"That update is no longer on offer", "Check again to see what the newest version is."};
  // Any other failure: an install's, or one of the check, which downloads
  // the update as its last step.
  if (problem.during == "install")
    return {"The update couldn’t be installed", base::trimJs(problem.detail + " " + n)};
  // Also reached by an unknown or empty kind. With no detail the body is empty and the title
  // stands alone.
  return {"Checking for updates didn’t work", base::trimJs(problem.detail)};
}

// Splits the notes into plain lines without their bullets. "- Faster\n\n• New" gives "Faster" and
// "New".
std::vector<std::string> releaseNoteLines(std::string_view notes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The `<=` lets the loop look once at the empty rest after a final line break. That rest is
  // dropped as blank, and `end + 1` then lies past the size and ends the loop.
  while (start <= notes.size()) {
    std::size_t end = notes.find('\n', start);
    if (end == std::string_view::npos) end = notes.size();
    std::string line = base::trimStartJs(notes.substr(start, end - start));
    for (std::string_view bullet : {"-", "•", "*", "·"}) {
      if (line.rfind(bullet, 0) == 0) {
        // Erases the bullet's length in bytes, since "•" and "·" take more than one byte in UTF-8.
        // The `break` limits this to one bullet per line, so "- * a" keeps its star.
        line.erase(0, bullet.size());
        break;
      }
    }
    // Trims again for the gap after the bullet. A line holding just a bullet becomes empty here
    // and is left out.
    line = base::trimJs(line);
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Both times are in milliseconds. Each unit is floored from the one before: 5,400,000 ms is 90
// minutes and reads "1 h ago". A check time later than `now` gives negative minutes and reads
// "just now".
std::string relativeTime(double checkedAt, double now) {
  const double minutes = std::floor((now - checkedAt) / 60000);
  if (minutes < 1) return "just now";
  if (minutes < 60) return wholeText(minutes) + " min ago";
  const double hours = std::floor(minutes / 60);
  if (hours < 24) return wholeText(hours) + " h ago";
  return wholeText(hours / 24) + " d ago";
}

// True for install failures other than the three kinds that end the attempt: the offer is gone,
// the new version is already in place, or the swap stopped half-way.
bool installProblemKeepsDownload(const UpdateProblem& problem) {
  return problem.during == "install" && problem.kind != "stale" && problem.kind != "restart" &&
         problem.kind != "interrupted";
}

// After "restart" the update is already installed, and quitting and reopening finishes it, so
// another try has nothing to do.
bool retryOffered(const UpdateProblem& problem) {
  // A copy in the wrong place stays there however often it tries again: it is
  // shown the way out (the download page) and Close instead.
  return problem.kind != "restart" && problem.kind != "location";
}

// Copies blocked as "translocated" or "readOnly" still qualify. They can't replace themselves, but
// the sheet can tell them of a new version and how to move the app.
bool automaticCheckEligible(bool automatic, std::string_view blocker, bool online) {
  return automatic && blocker != "development" && blocker != "linked" && online;
}

// Success is judged by the version that is running now against the one aimed for, not by any
// report from the installer.
base::Json handoffNotice(std::string_view to, std::string_view running) {
  base::Json notice = base::Json::object();
  if (sameVersion(to, running)) {
    notice.add("text", "Quorix is now on version " + std::string(running) + ".");
    notice.add("tone", "info");
  } else {
    notice.add("text", "Quorix couldn’t finish updating to " + std::string(to) + ". You’re still on " +
                           std::string(running) + ".");
    notice.add("tone", "error");
  }
  return notice;
}

base::Json updatePillView(const base::Json& state) {
  const std::string status = textAt(state, "status");
  const base::Json* offer = state.find("offer");
  const std::string version = offer ? textAt(*offer, "version") : std::string();
  base::Json view = base::Json::object();
  // An offer without a version keeps the pill hidden, because the tooltip would have nothing to
  // name.
  const bool shown = (status == "ready" || status == "available") && !version.empty();
  view.add("shown", shown);
  view.add("label", shown ? (status == "ready" ? "Update ready" : "Update available") : "");
  view.add("tooltip", shown ? "Quorix " + version + (status == "ready" ? " is ready to install" : " is out")
                            : std::string());
  return view;
}

// One branch per status sets the words, the buttons and the default action; the fields after the
// branches are added for every status, so the view has the same keys each time.
base::Json updateSheetView(const base::Json& state, double now) {
  const std::string status = textAt(state, "status");
  const std::string blocker = textAt(state, "blocker");
  const std::string running = textAt(state, "version");
  const base::Json* offer = state.find("offer");
  const bool hasOffer = offer && offer->isObject();
  const std::string v = hasOffer ? textAt(*offer, "version") : std::string();
  // `primary` starts as "close", and the branches that don't set it rely on that.
  std::string lead, emphasis, body, primary = "close";
  base::Json buttons = base::Json::array();

  if (status == "checking") {
    lead = "Checking for ";
    emphasis = "updates…";
  } else if (status == "current") {
    lead = "You’re up to ";
    emphasis = "date.";
    body = "Quorix " + running + " is the newest version.";
    buttons.push(button("Done", "close", true));
  } else if (status == "downloading") {
    lead = "Downloading Quorix ";
    emphasis = v;
    body = "Carry on drawing. Quorix will let you know when it’s ready to install.";
    buttons.push(button("Hide", "close", false));
  } else if (status == "ready") {
    lead = "Quorix " + v + " is ";
    emphasis = "ready.";
    body = "Restart to install it. Your drawing reopens exactly as it is, unsaved changes included.";
    buttons.push(button("Later", "close", false));
    buttons.push(button("Restart and Update", "install", true));
    primary = "install";
  } else if (status == "installing") {
    lead = "Installing Quorix ";
    emphasis = v + "…";
    body = "Quorix will reopen in a moment, with your drawing as you left it.";
    // Installing offers no button and no default action, and the footer is switched off below as
    // well.
    primary = "none";
  } else if (status == "available") {
    lead = "Quorix " + v + " is ";
    emphasis = "out.";
    // A blocked copy is told why it can't update itself. A blocker without a text of its own
    // leaves the body empty.
    body = blocker.empty() ? "Get it from the website." : blockerMessage(blocker);
    buttons.push(button("Later", "close", false));
    buttons.push(button("Open the Download Page", "download-page", true));
    primary = "download-page";
  } else if (status == "failed") {
    if (hasProblem(state)) {
      const UpdateProblem problem = problemOf(state);
      const ProblemText text = updateProblemText(problem, blocker);
      lead = text.title;
      body = text.body;
      const bool retry = retryOffered(problem);
      // The download page is left out when offline, where it could not be reached, and after
      // "restart", where the new version is already installed.
      if (problem.kind != "offline" && problem.kind != "restart")
        buttons.push(button("Open the Download Page", "download-page", false, true));
      // Close becomes the primary button when no retry is offered, so one button is primary in
      // either case. For "location" that gives a quiet download button and a primary Close.
      buttons.push(button("Close", "close", !retry));
      if (retry) buttons.push(button("Try Again", "retry", true));
      primary = retry ? "retry" : "close";
    } else {
      // A failure without a problem record gets general words and may be retried.
      lead = "Something went wrong";
      body = "Try again in a little while.";
      buttons.push(button("Open the Download Page", "download-page", false, true));
      buttons.push(button("Close", "close", false));
      buttons.push(button("Try Again", "retry", true));
      primary = "retry";
    }
  } else {
    // Any status not named above lands here, a missing one included.
    lead = "Quorix keeps itself ";
    emphasis = "up to date.";
    body = "It looks for a newer version every few hours and tells you when one is ready.";
    buttons.push(button("Check Now", "check", true));
    primary = "check";
  }

  base::Json view = base::Json::object();
  view.add("lead", lead);
  view.add("emphasis", emphasis);
  view.add("body", body);
  view.add("buttons", std::move(buttons));
  view.add("primaryAction", primary);
  const bool busy = status == "checking" || status == "downloading" || status == "installing";
  // Three answers are possible: null when nothing is running, an object with a null value when
  // work is under way but its share is unknown, and an object with a percentage.
  base::Json progress = nullptr;
  if (busy) {
    progress = base::Json::object();
    const base::Json* share = state.find("progress");
    if (status == "downloading" && share && share->isNumber()) {
      // The share is a fraction, rounded to a whole percent with halves going up: 0.426 gives
      // 42.6, then 43.
      progress.add("value", std::floor(share->asNumber() * 100 + 0.5));
    } else {
      progress.add("value", nullptr);
    }
  }
  view.add("progress", std::move(progress));
  base::Json notes = base::Json::array();
  // Notes are listed only while there is an offer to act on; in other states the list stays empty.
  if ((status == "ready" || status == "available") && hasOffer) {
    for (std::string& line : releaseNoteLines(textAt(*offer, "notes"))) notes.push(std::move(line));
  }
  view.add("notesTitle", "New in " + v);
  view.add("notes", std::move(notes));
  view.add("markVersion", running.empty() ? base::Json(nullptr) : base::Json(running));
  // Set only when both versions are known and differ, so it is null when there is no newer number
  // to show beside the running one. This compares the texts exactly.
  view.add("markOffer", hasOffer && !v.empty() && v != running && !running.empty() ? base::Json(v)
                                                                                   : base::Json(nullptr));
  view.add("footer", status != "installing");
  const base::Json* checkedAt = state.find("checkedAt");
  view.add("checked", checkedAt && checkedAt->isNumber()
                          ? "Checked " + relativeTime(checkedAt->asNumber(), now)
                          : std::string("Not checked yet"));
  view.add("busy", busy);
  // Follows the status alone, so it is also true for a failure that came without a problem record.
  view.add("problem", status == "failed");
  view.add("automatic", flagAt(state, "automatic"));
  return view;
}

}  // namespace quorix::update
