/*
 * Routes a named call with JSON arguments to its command and answers either an outcome or a
 * pending id. dispatch looks the name up, checks the permission, reads the declared arguments into
 * Arguments, and then runs the body in one of three ways: at once, through its own later reply, or
 * on the task runner. Exceptions from bodies become failed outcomes. Commands and permissions have
 * to be in place before the calls that need them.
 */
#include "bridge/dispatcher.h"

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/base64.h"

namespace quorix::bridge {

namespace {

std::string_view describe(const Json& value) {
  switch (value.kind()) {
    case Json::Kind::Null:
      return "null";
    case Json::Kind::Bool:
      return "a boolean";
    case Json::Kind::Number:
      return "a number";
    case Json::Kind::String:
      return "text";
    case Json::Kind::Array:
      return "an array";
    case Json::Kind::Object:
      return "an object";
  }
  return "a value";
}

std::string_view expected(ArgumentType type) {
  switch (type) {
    case ArgumentType::Text:
      return "text";
    case ArgumentType::Base64:
      return "base64 text";
    case ArgumentType::Object:
      return "an object";
    case ArgumentType::Number:
      return "a number";
    case ArgumentType::List:
      return "an array";
  }
  return "a value";
}

// Reads one argument into `out`; answers the reader's problem, if any.
std::optional<std::string> readArgument(const Json* args, const ArgumentSpec& spec,
                                        Arguments& out) {
  // When the arguments are valid JSON but not an object, args is null, so a required argument is
  // reported as missing.
  const Json* value = args ? args->find(spec.name) : nullptr;
  // Null counts as absent for an optional argument only. A required text argument given null goes
  // on to the type check and yields "expected text, found null".
  if (!value || (value->isNull() && spec.optional)) {
    if (spec.optional) return std::nullopt;
    return std::string("it is missing");
  }
  bool fits = false;
  switch (spec.type) {
    case ArgumentType::Text:
    case ArgumentType::Base64:
      fits = value->isString();
      break;
    case ArgumentType::Object:
      fits = value->isObject();
      break;
    case ArgumentType::Number:
      fits = value->isNumber();
      break;
    case ArgumentType::List:
      fits = value->isArray();
      break;
  }
  if (!fits)
    return "expected " + std::string(expected(spec.type)) + ", found " +
           std::string(describe(*value));
  switch (spec.type) {
    case ArgumentType::Text:
      out.set(spec.name, value->asString());
      break;
    case ArgumentType::Base64: {
      // The body receives decoded bytes, not the base64 form: "aGk=" is stored as "hi" and read
      // through Arguments::text.
      std::optional<std::string> bytes = base::base64ToBytes(value->asString());
      if (!bytes) return std::string("it is not valid base64 text");
      out.set(spec.name, std::move(*bytes));
      break;
    }
    case ArgumentType::Object:
    case ArgumentType::Number:
    case ArgumentType::List:
      out.set(spec.name, *value);
      break;
  }
  return std::nullopt;
}

Outcome runBody(const Command& command, const Arguments& args) {
  // A body that throws is a fault of the shell; the page gets a sentence and
  // the shell keeps running.
  try {
    return command.body(args);
  } catch (const std::exception& error) {
    return Outcome::failure("The command “" + command.name + "” failed: " + error.what());
  } catch (...) {
    return Outcome::failure("The command “" + command.name + "” failed.");
  }
}

Outcome failedMessage(const Command& command, const char* what) {
  return Outcome::failure("The command “" + command.name + "” failed" + what);
}

// Starts a `Later` body; its first reply is the answer, later ones are dropped.
void startLater(const Command& command, const Arguments& args, Reply reply) {
  // Shared between the copies of the reply, which the body may keep after this function returns;
  // atomic because replies could come from different threads.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Reply once = [answered, reply = std::move(reply)](Outcome outcome) {
    // exchange returns the previous value, so just the first caller sees false and gets through.
    if (!answered->exchange(true)) reply(std::move(outcome));
  };
  try {
    command.later(args, once);
  } catch (const std::exception& error) {
    // Goes through the same guard: if the body replied before it threw, this failure is dropped
    // and the first answer stands.
    once(Outcome::failure("The command “" + command.name + "” failed: " + error.what()));
  } catch (...) {
    once(failedMessage(command, "."));
  }
}

}  // namespace

// The reference points into the stored value, so it must not outlive this Arguments object.
const std::string& Arguments::text(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
    throw std::logic_error("no text argument " + std::string(name));
  return std::get<std::string>(it->second);
}

std::optional<std::string> Arguments::optionalText(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  // Absence gives nothing, but a stored value that is not text still throws in text().
  return text(name);
}

const Json& Arguments::object(std::string_view name) const {
  const Json* value = optionalObject(name);
  if (!value) throw std::logic_error("no object argument " + std::string(name));
  return *value;
}

const Json* Arguments::optionalObject(std::string_view name) const {
  auto it = values_.find(name);
  // Matches any stored Json, whether object, number or list; number() and optionalList() rely on
  // this, and readArgument has checked the kind against the declared type.
  if (it == values_.end() || !std::holds_alternative<Json>(it->second)) return nullptr;
  return &std::get<Json>(it->second);
}

double Arguments::number(std::string_view name) const {
  const Json* value = optionalObject(name);
  if (!value || !value->isNumber())
    throw std::logic_error("no number argument " + std::string(name));
  return value->asNumber();
}

const Json* Arguments::optionalList(std::string_view name) const {
  return optionalObject(name);
}

void Arguments::set(std::string name, std::variant<std::string, Json> value) {
  values_.insert_or_assign(std::move(name), std::move(value));
}

Json outcomeJson(const Outcome& outcome) {
  Json json = Json::object();
  json.add("ok", outcome.ok);
  // Success and failure share the outcome's value field; only the key differs, so a reader looks
  // at ok first.
  json.add(outcome.ok ? "value" : "error", outcome.value);
  return json;
}

Json Answer::toJson() const {
  if (outcome) return outcomeJson(*outcome);
  Json json = Json::object();
  // JSON numbers are doubles here, which hold whole ids exactly up to 2^53.
  json.add("pending", static_cast<double>(requestId));
  return json;
}

Dispatcher::Dispatcher(TaskRunner tasks) : tasks_(std::move(tasks)) {}

void Dispatcher::add(Command command) {
  // Copied first because the command is moved into the table, while the error message may still
  // need the name.
  std::string name = command.name;
  if (!commands_.emplace(name, std::move(command)).second)
    throw std::logic_error("the command " + name + " is in the table twice");
}

void Dispatcher::grant(std::set<std::string> permissions) {
  // Replaces the whole set instead of adding to it, so a second grant drops permissions it does
  // not repeat.
  granted_ = std::move(permissions);
}

void Dispatcher::add(std::vector<Command> commands) {
  // A duplicate name throws midway, leaving the rows before it in the table.
  for (Command& command : commands) add(std::move(command));
}

std::optional<Answer> Dispatcher::dispatch(std::string_view name, std::string_view argsJson,
                                           const Completion& done) {
  auto found = commands_.find(name);
  if (found == commands_.end()) return std::nullopt;
  const Command& command = found->second;
  // Checked before the arguments are parsed, so a refused call gets the same answer whatever it
  // sent. A command with an empty permission needs no grant.
  if (!command.permission.empty() && !granted_.count(command.permission))
    return Answer{Outcome::failure(notGrantedMessage(command.name))};

  Arguments args;
  // A command that declares no arguments ignores argsJson altogether, even when it is not valid
  // JSON.
  if (!command.arguments.empty()) {
    base::JsonParseError parseError;
    std::optional<Json> parsed = base::parseJson(argsJson, &parseError);
    if (!parsed) {
      std::string problem = "the arguments are not valid JSON (" + parseError.message +
                            " at byte " + std::to_string(parseError.offset) + ")";
      // The message needs an argument name, so a parse failure is reported against the first
      // declared one.
      return Answer{Outcome::failure(
          invalidArgumentMessage(command.name, command.arguments.front().name, problem))};
    }
    const Json* object = parsed->isObject() ? &*parsed : nullptr;
    // Arguments are read in declared order and the first problem ends the call. Undeclared keys in
    // the object are ignored.
    for (const ArgumentSpec& spec : command.arguments) {
      if (std::optional<std::string> problem = readArgument(object, spec, args))
        return Answer{Outcome::failure(invalidArgumentMessage(command.name, spec.name, *problem))};
    }
  }

  if (command.execution == Execution::Sync) return Answer{runBody(command, args)};

  // Synchronous calls have returned by now, so ids are used up by pending calls alone.
  std::uint64_t id = nextRequestId_++;
  if (command.execution == Execution::Later) {
    // The body may reply before startLater returns, so done can run before the caller has received
    // the id. BridgeObject copes with this by queueing its completed signal.
    startLater(command, args, [id, done](Outcome outcome) {
      if (done) done(id, std::move(outcome));
    });
    return Answer{std::nullopt, id};
  }
  // The task owns copies of the command, the id and the completion, and takes over the arguments,
  // because it may run after dispatch has returned and its locals are gone.
  tasks_([command, args = std::move(args), id, done]() {
    Outcome outcome = runBody(command, args);
    done(id, std::move(outcome));
  });
  return Answer{std::nullopt, id};
}

std::string unknownCommandMessage(std::string_view name) {
  return "The command “" + std::string(name) + "” was not found.";
}

std::string notGrantedMessage(std::string_view name) {
  return "The command “" + std::string(name) + "” is not allowed in this window.";
}

std::string invalidArgumentMessage(std::string_view command, std::string_view argument,
                                   std::string_view problem) {
  return "Invalid argument “" + std::string(argument) + "” for the command “" +
         std::string(command) + "”: " + std::string(problem) + ".";
}

}  // namespace quorix::bridge
