#pragma once

#include <vector>

#include "bridge/dispatcher.h"
#include "update/updates.h"

namespace quorix::update {

/// `update_info`, `update_check`, `update_download`, `update_install`,
/// `update_handoff` and `update_handoff_done`; the three that reach the
/// network or the disk at length run as tasks and fail with an update
/// failure record.
std::vector<bridge::Command> updateCommands(Updates& updates);

}  // namespace quorix::update
