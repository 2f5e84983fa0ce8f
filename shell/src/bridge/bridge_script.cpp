/*
 * Builds one script text: Qt's web channel client, then a statement that defines a frozen
 * window.quorixShell from the announcement as compact JSON.
 */
#include "bridge/bridge_script.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorix::bridge {

std::optional<QString> bridgeScript(const ShellAnnouncement& announcement) {
  // Qt WebChannel carries its own client library as a resource.
  QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!library.open(QIODevice::ReadOnly)) return std::nullopt;
  QString script = QString::fromUtf8(library.readAll());

  QJsonObject shell;
  shell.insert(QStringLiteral("capabilities"),
               QJsonArray::fromStringList(announcement.capabilities));
  // Both self-test keys are left out when unset, so a page can test for their presence.
  if (announcement.selfTest) shell.insert(QStringLiteral("selfTest"), true);
  if (!announcement.selfTestScenario.isEmpty())
    shell.insert(QStringLiteral("selfTestScenario"), announcement.selfTestScenario);
  QString json = QString::fromUtf8(QJsonDocument(shell).toJson(QJsonDocument::Compact));
  // The leading newline and semicolon close off whatever ends the library text. arg works on this
  // literal alone, so percent signs in the library stay untouched.
  script += QStringLiteral(
                "\n;Object.defineProperty(window, 'quorixShell', {value: Object.freeze(%1), "
                "enumerable: false, configurable: false, writable: false});\n")
                .arg(json);
  return script;
}

}  // namespace quorix::bridge
