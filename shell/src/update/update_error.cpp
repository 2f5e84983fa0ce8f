/*
 * Turns the updater's failure kinds and location blockers into the words and JSON values they are
 * reported with, and sorts the errno values of failed file-system steps into failure kinds. toJson
 * takes its word from kindWord, so a new kind needs a case there to be reported by its own name.
 */
#include "update/update_error.h"

#include <cerrno>

#include "files/file_io.h"

namespace quorix::update {

base::Json UpdateError::toJson() const {
  base::Json record = base::Json::object();
  record.add("kind", std::string(kindWord(kind)));
  record.add("detail", detail);
  return record;
}

std::string_view kindWord(UpdateErrorKind kind) {
  switch (kind) {
    case UpdateErrorKind::Offline: return "offline";
    case UpdateErrorKind::Feed: return "feed";
    case UpdateErrorKind::Signature: return "signature";
    case UpdateErrorKind::Unfit: return "unfit";
    case UpdateErrorKind::Location: return "location";
    case UpdateErrorKind::Permission: return "permission";
    case UpdateErrorKind::Interrupted: return "interrupted";
    case UpdateErrorKind::Stale: return "stale";
    case UpdateErrorKind::Restart: return "restart";
    case UpdateErrorKind::Other: return "other";
  }
  // Reached only by a value outside the enumerators, which is then reported like Other.
  return "other";
}

// The prefix goes before the system's text for all three kinds, so EACCES and EROFS keep it as
// well.
UpdateError fileSystemError(int error, std::string_view prefix) {
  const std::string text = std::string(prefix) + files::systemError(error);
  if (error == EACCES || error == EPERM) return {UpdateErrorKind::Permission, text};
  if (error == EROFS) return {UpdateErrorKind::Location, text};
  return {UpdateErrorKind::Other, text};
}

std::string_view blockerDisplayName(Blocker blocker) {
  switch (blocker) {
    case Blocker::Development: return "Development";
    case Blocker::Translocated: return "Translocated";
    case Blocker::ReadOnly: return "ReadOnly";
    case Blocker::Linked: return "Linked";
    case Blocker::None: break;
  }
  return "";
}

base::Json blockerJson(Blocker blocker) {
  switch (blocker) {
    case Blocker::Development: return "development";
    case Blocker::Translocated: return "translocated";
    case Blocker::ReadOnly: return "readOnly";
    case Blocker::Linked: return "linked";
    case Blocker::None: break;
  }
  // None leaves the switch and becomes null, where blockerDisplayName gives an empty string.
  return nullptr;
}

}  // namespace quorix::update
