#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// The decisions of the page's update client and the texts of its pill and
// sheet. The page keeps the update state and runs the native calls; what it
// shows and where a step leads is decided here.
namespace quorix::update {

/// A failure being shown: during "check", "download" or "install", the
/// failure kind ("offline", "feed", … or "other") and its detail.
struct UpdateProblem {
  std::string during;
  std::string kind;
  std::string detail;
};

struct ProblemText {
  std::string title;
  std::string body;
};

/// "Nothing was installed, and Quorix is exactly as it was."
extern const std::string_view kNothingChanged;

/// The explanation for a location class ("translocated", "readOnly",
/// "linked", "development"); empty for none or an unknown word.
std::string blockerMessage(std::string_view blocker);

/// The title and body the sheet shows for a failure; `blocker` is the
/// store's location class ("" for none).
ProblemText updateProblemText(const UpdateProblem& problem, std::string_view blocker);

/// Release notes as list items: split at line feeds, a leading bullet ("-",
/// "•", "*" or "·") removed, trimmed, empty lines dropped.
std::vector<std::string> releaseNoteLines(std::string_view notes);

/// "just now", "59 min ago", "1 h ago", "1 d ago" for the time since `checkedAt` (ms).
std::string relativeTime(double checkedAt, double now);

/// Whether a failed install leaves a download that can be installed again.
bool installProblemKeepsDownload(const UpdateProblem& problem);

/// Whether the sheet offers "Try Again" for a failure.
bool retryOffered(const UpdateProblem& problem);

/// Whether the schedule may check by itself: automatic checks on, a copy that
/// is neither a development build nor started through a link, and online.
bool automaticCheckEligible(bool automatic, std::string_view blocker, bool online);

/// The notice after a restart into `to`: {"text", "tone"} ("info" when the
/// running version is `to` in the versions' normal form, else "error").
base::Json handoffNotice(std::string_view to, std::string_view running);

/// The pill for an update state (the page's JSON record): {"shown", "label", "tooltip"}.
base::Json updatePillView(const base::Json& state);

/// Everything the sheet shows for an update state at time `now` (ms):
/// {"lead", "emphasis", "body", "buttons": [{"label", "action", "primary",
/// "quiet"}], "primaryAction", "progress": null or {"value": number or null},
/// "notesTitle", "notes", "markVersion", "markOffer", "footer", "checked",
/// "busy", "problem"}. Actions: "close", "install", "download-page",
/// "retry", "check", "none".
base::Json updateSheetView(const base::Json& state, double now);

}  // namespace quorix::update
