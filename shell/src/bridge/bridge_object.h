#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "bridge/dispatcher.h"

namespace quorix::bridge {

/// Hands one call to the command dispatcher; nothing when no command has that name.
using InvokeHandler = std::function<std::optional<Answer>(
    std::string_view name, std::string_view argsJson, const Completion& done)>;

/// The one object the page reaches on the web channel. Every call answers a
/// JSON object at once ({ok, value}, {ok: false, error} or {pending: id});
/// a pending call finishes with `completed` under the same id.
class BridgeObject : public QObject {
  Q_OBJECT

 public:
  explicit BridgeObject(InvokeHandler handler, QObject* parent = nullptr);

  /// Calls the native command `name` with its arguments as one JSON object.
  Q_INVOKABLE QString invoke(const QString& name, const QString& argsJson);

  /// Sends a named event with its payload to the page.
  void sendEvent(const std::string& name, const base::Json& payload);

 signals:
  /// A task command finished; `answerJson` is {ok, value} or {ok: false, error}.
  void completed(qint64 requestId, const QString& answerJson);
  /// A native event for the page's listeners of `name`.
  void event(const QString& name, const QString& payloadJson);

 private:
  InvokeHandler handler_;
};

}  // namespace quorix::bridge
