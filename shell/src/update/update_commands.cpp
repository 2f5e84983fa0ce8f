/*
 * Builds the table that connects the update command names to methods of one shared Updates object.
 * Quick queries run synchronously, while check, download and install run as tasks. Each handler
 * turns the method's answer into a bridge outcome, with an UpdateError passed on as its JSON
 * record.
 */
#include "update/update_commands.h"

namespace quorix::update {

namespace {

bridge::Outcome outcomeOf(const std::optional<UpdateError>& error) {
  if (error) return bridge::Outcome::failure(error->toJson());
  return bridge::Outcome::success();
}

}  // namespace

std::vector<bridge::Command> updateCommands(Updates& updates) {
  // The handlers copy this pointer, so the Updates object must outlive every command returned
  // here.
  Updates* state = &updates;
  using bridge::Arguments;
  using bridge::Execution;
  return {
      {"update_info", {}, Execution::Sync,
       [state](const Arguments&) { return bridge::Outcome::success(state->info()); }},
      {"update_check", {}, Execution::Task,
       [state](const Arguments&) {
         // The answer holds either the result or the error; the JSON is moved out after the error
         // case has returned.
         std::variant<base::Json, UpdateError> answer = state->check();
         if (auto* error = std::get_if<UpdateError>(&answer))
           return bridge::Outcome::failure(error->toJson());
         return bridge::Outcome::success(std::get<base::Json>(std::move(answer)));
       }},
      {"update_download", {}, Execution::Task,
       [state](const Arguments&) { return outcomeOf(state->download()); }},
      {"update_install", {{"session", bridge::ArgumentType::Text, true}}, Execution::Task,
       [state](const Arguments& arguments) {
         return outcomeOf(state->install(arguments.optionalText("session")));
       }},
      {"update_handoff", {}, Execution::Sync,
       [state](const Arguments&) { return bridge::Outcome::success(state->handoff()); }},
      {"update_handoff_done", {}, Execution::Sync,
       [state](const Arguments&) {
         state->handoffDone();
         return bridge::Outcome::success();
       }},
  };
}

}  // namespace quorix::update
