#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"

// The native side of every call the page makes: a named command with one
// JSON object of named arguments. The table is data: each row names its
// arguments and their types, and the dispatcher reads and checks them all
// before the row's body runs, so a body only ever sees arguments of the
// right type.
namespace quorix::bridge {

using base::Json;

/// What a command ends with: its answer, or the error value the page receives.
struct Outcome {
  bool ok = true;
  Json value;  // the answer when ok, otherwise the error (a sentence or a record)

  static Outcome success(Json answer = nullptr) { return {true, std::move(answer)}; }
  static Outcome failure(Json error) { return {false, std::move(error)}; }
};

/// The types an argument can have on the page's side.
enum class ArgumentType {
  Text,    // a JSON string
  Base64,  // a JSON string of standard base64, handed to the body as bytes
  Object,  // a JSON object, handed to the body as it came
  Number,  // a JSON number
  List,    // a JSON array, handed to the body as it came
};

struct ArgumentSpec {
  std::string name;  // the key in the arguments object, exactly as the page spells it
  ArgumentType type = ArgumentType::Text;
  bool optional = false;  // absent and null both mean "not given"
};

/// The arguments of one call, read and checked against the command's row.
class Arguments {
 public:
  /// A required text argument, or the bytes of a required base64 argument.
  const std::string& text(std::string_view name) const;
  /// An optional text (or base64) argument; nothing when it was not given.
  std::optional<std::string> optionalText(std::string_view name) const;
  /// A required object argument.
  const Json& object(std::string_view name) const;
  /// An optional object argument; null pointer when it was not given.
  const Json* optionalObject(std::string_view name) const;
  /// A required number argument.
  double number(std::string_view name) const;
  /// An optional list argument; null pointer when it was not given.
  const Json* optionalList(std::string_view name) const;

  void set(std::string name, std::variant<std::string, Json> value);

 private:
  std::map<std::string, std::variant<std::string, Json>, std::less<>> values_;
};

/// Short commands run on the calling thread; tasks run on the task runner
/// and answer later through a completion that carries a request id. A
/// `Later` command starts on the calling thread and answers, under a request
/// id too, when its body replies (a dialog that waits for the user), so the
/// calling thread is never held in a nested event loop.
enum class Execution { Sync, Task, Later };

using Body = std::function<Outcome(const Arguments&)>;
/// Hands the outcome of a `Later` command over; only its first call counts.
using Reply = std::function<void(Outcome)>;
using LaterBody = std::function<void(const Arguments&, Reply)>;

/// One row of the command table.
struct Command {
  std::string name;
  std::vector<ArgumentSpec> arguments;
  Execution execution = Execution::Sync;
  Body body = nullptr;        // Sync and Task
  LaterBody later = nullptr;  // Later
  /// The capability entry ("plugin:GROUP|COMMAND") that the configuration
  /// must grant before the command runs; empty for the application's own
  /// commands, which the page may always call.
  std::string permission = {};
};

/// How a handled call is answered: now, or later under `requestId`.
struct Answer {
  std::optional<Outcome> outcome;  // empty for a task that is still running
  std::uint64_t requestId = 0;

  /// The JSON the page receives: {ok, value}, {ok: false, error} or {pending: id}.
  Json toJson() const;
};

/// The JSON form of a finished command, as sent with a completion.
Json outcomeJson(const Outcome& outcome);

/// Receives the outcome of a task command, on the task's thread.
using Completion = std::function<void(std::uint64_t requestId, Outcome outcome)>;
/// Starts a piece of work on another thread.
using TaskRunner = std::function<void(std::function<void()> work)>;

class Dispatcher {
 public:
  explicit Dispatcher(TaskRunner tasks);

  /// Adds a row; a name that is already in the table is refused (std::logic_error).
  void add(Command command);
  void add(std::vector<Command> commands);

  /// The capability entries the configuration grants to the page's window.
  /// Until this is called no command that needs one runs.
  void grant(std::set<std::string> permissions);

  /// Handles one call; nothing when the name is not in the table (letter case counts).
  std::optional<Answer> dispatch(std::string_view name, std::string_view argsJson,
                                 const Completion& done);

 private:
  std::map<std::string, Command, std::less<>> commands_;
  std::set<std::string> granted_;
  TaskRunner tasks_;
  std::atomic<std::uint64_t> nextRequestId_{1};
};

/// The shell's message for a command name that is not in the table.
std::string unknownCommandMessage(std::string_view name);

/// The shell's message for a command that the configuration does not grant.
std::string notGrantedMessage(std::string_view name);

/// The shell's message for an argument that is missing or has the wrong type.
std::string invalidArgumentMessage(std::string_view command, std::string_view argument,
                                   std::string_view problem);

}  // namespace quorix::bridge
