#pragma once

#include <QPointer>

#include <string>

#include "base/json.h"
#include "bridge/bridge_object.h"

// Events from the shell to the page ("menu", "open-files", "file-drop",
// "close-requested"). Sending never fails for the sender: an event that cannot
// reach the page (no page yet, or the page is gone) is dropped.
namespace quorix::bridge {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void send(const std::string& name, const base::Json& payload) = 0;
};

/// The events of the running window: sent through its bridge object once
/// the window has one, dropped before.
class EventChannel : public EventSink {
 public:
  void bind(BridgeObject* bridge) { bridge_ = bridge; }
  void send(const std::string& name, const base::Json& payload) override {
    if (bridge_) bridge_->sendEvent(name, payload);
  }

 private:
  QPointer<BridgeObject> bridge_;
};

}  // namespace quorix::bridge
