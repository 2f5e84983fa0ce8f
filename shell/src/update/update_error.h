#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

// The failure record of the update commands, and the location classes that
// decide whether the running copy may replace itself.
namespace quorix::update {

enum class UpdateErrorKind {
  Offline,      // the network could not be reached or broke off
  Feed,         // the feed or the download answered, but wrongly
  Signature,    // the download failed its signature verification
  Unfit,        // the downloaded application cannot take the running copy's place
  Location,     // the running copy is somewhere it cannot replace itself
  Permission,   // the system refused the replacement
  Interrupted,  // the replacement failed half-way; detail is where the old copy was left
  Stale,        // the offer the command needs is gone or has changed
  Restart,      // the new copy is installed but could not be started
  Other,
};

struct UpdateError {
  UpdateErrorKind kind = UpdateErrorKind::Other;
  std::string detail;

  /// {"kind": word, "detail": text}, "kind" first.
  base::Json toJson() const;
  bool operator==(const UpdateError&) const = default;
};

/// The word that stands for a kind in JSON ("offline", "feed", …).
std::string_view kindWord(UpdateErrorKind kind);

/// The failure of a file-system step: a denied permission gives "permission",
/// a read-only file system "location", anything else "other" with `prefix`
/// followed by the system's text.
UpdateError fileSystemError(int error, std::string_view prefix = {});

enum class Blocker { None, Development, Translocated, ReadOnly, Linked };

/// "Development", "Translocated", "ReadOnly", "Linked" (the detail of location failures).
std::string_view blockerDisplayName(Blocker blocker);
/// "development", "translocated", "readOnly", "linked", or null for none.
base::Json blockerJson(Blocker blocker);

inline constexpr std::string_view kNoLongerOnOffer = "That update is no longer on offer.";

}  // namespace quorix::update
