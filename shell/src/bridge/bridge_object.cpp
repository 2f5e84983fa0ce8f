#include "bridge/bridge_object.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace quorix::bridge {

namespace {

QString toQString(const base::Json& json) {
  return QString::fromStdString(base::stringifyJson(json));
}

}  // namespace

BridgeObject::BridgeObject(InvokeHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

QString BridgeObject::invoke(const QString& name, const QString& argsJson) {
  QPointer<BridgeObject> self(this);
  Completion done = [self](std::uint64_t requestId, Outcome outcome) {
    // Tasks end on a pool thread; the signal must leave from the thread the
    // channel lives on. The check runs there too, where the object could die.
    QString answer = toQString(outcomeJson(outcome));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, requestId, answer]() {
          if (self) emit self->completed(static_cast<qint64>(requestId), answer);
        },
        Qt::QueuedConnection);
  };
  std::string nameText = name.toStdString();
  std::optional<Answer> answer = handler_(nameText, argsJson.toStdString(), done);
  if (!answer) return toQString(outcomeJson(Outcome::failure(unknownCommandMessage(nameText))));
  return toQString(answer->toJson());
}

void BridgeObject::sendEvent(const std::string& name, const base::Json& payload) {
  emit event(QString::fromStdString(name), toQString(payload));
}

}  // namespace quorix::bridge
