#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "bridge/bridge_object.h"

namespace quorix::shell {

/// The native states of the process, registered once at start-up and looked
/// up by their type for the rest of its life.
class NativeStates {
 public:
  /// Registers a state; a second state of the same type is refused (std::logic_error).
  template <class T>
  T& manage(std::unique_ptr<T> state) {
    auto [it, added] = states_.emplace(std::type_index(typeid(T)), Holder(std::move(state)));
    if (!added) throw std::logic_error("a native state of this type is already registered");
    order_.emplace_back(typeid(T));
    return *static_cast<T*>(it->second.get());
  }

  /// The registered state of type T (std::logic_error when there is none).
  template <class T>
  T& get() const {
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) throw std::logic_error("no native state of this type");
    return *static_cast<T*>(it->second.get());
  }

  /// The types in the order they were registered.
  const std::vector<std::type_index>& order() const { return order_; }

 private:
  using Holder = std::shared_ptr<void>;
  std::unordered_map<std::type_index, Holder> states_;
  std::vector<std::type_index> order_;
};

class RunningApp;
class AppWindow;

/// Thrown while the application is built when this start is to end at once
/// (another running program took its documents); carries the exit code.
struct StartEnded {
  int exitCode = 0;
};

/// Runs once on the main thread when the event loop is ready; answers an error text on failure.
using SetupHook = std::function<std::optional<std::string>(RunningApp&)>;

/// What start-up assembles before the application is built.
struct ShellBuilder {
  std::vector<std::string> services;  // shell services, in registration order
  NativeStates states;
  bridge::InvokeHandler invokeHandler;
  SetupHook setupHook;
  /// Called once the application object exists, before the window is made;
  /// answers an exit code when this start is to end instead.
  std::function<std::optional<int>()> applicationReady;
  /// Called with the built window and the bridge object the page reaches.
  std::function<void(AppWindow&, bridge::BridgeObject&)> windowReady;
};

/// The built application, ready to run its event loop.
class RunningApp {
 public:
  virtual ~RunningApp() = default;
  virtual NativeStates& states() = 0;
  /// Runs the event loop until the application quits; answers its exit code.
  virtual int exec() = 0;
};

}  // namespace quorix::shell
