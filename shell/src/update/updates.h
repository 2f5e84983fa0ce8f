#pragma once

namespace quorix::update {

/// The native state of the update client; registered at start-up and shared
/// by the update commands.
struct Updates {};

}  // namespace quorix::update
