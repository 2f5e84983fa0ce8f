#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorix::bridge {

/// What the shell tells the page about itself before any page script runs.
struct ShellAnnouncement {
  QStringList capabilities;  // features of the full desktop set this shell provides
  bool selfTest = false;     // the page runs the shell's end-to-end self-test
  QString selfTestScenario;  // which one ("update"); empty for the first
};

/// The web channel's client library followed by the announcement, for
/// injection into the page at document creation; nothing when Qt's client
/// library cannot be found.
std::optional<QString> bridgeScript(const ShellAnnouncement& announcement);

}  // namespace quorix::bridge
