#include "lib/command_table.hpp"

#include <exception>
#include <memory>
#include <string>

#include "lib/runtime.hpp"

namespace scriptor {
namespace {

void deliver(framework::Resolver& resolver, Outcome<nlohmann::json> result) {
  try {
    if (result) {
      resolver.resolve(std::move(result.value()));
    } else {
      resolver.reject(result.error());
    }
  } catch (...) {
    // The framework could not carry the answer: there is nobody left to tell.
  }
}

// The last line of defence: whatever a command throws becomes its error answer.
void answer(const Command& command, const framework::Invocation& invocation) {
  std::shared_ptr<framework::Resolver> resolver = invocation.resolver;
  try {
    command.body(invocation).then([resolver](Outcome<nlohmann::json> result) { deliver(*resolver, std::move(result)); });
  } catch (const std::exception& thrown) {
    deliver(*resolver, fail(thrown.what()));
  } catch (...) {
    deliver(*resolver, fail("command " + std::string(command.name) + " failed unexpectedly"));
  }
}

}  // namespace

CommandTable::CommandTable(std::initializer_list<Command> commands) {
  for (const Command& command : commands) by_length_[command.name.size()].push_back(command);
}

const Command* CommandTable::find(std::string_view name) const {
  if (name.size() < kShortestCommandName || name.size() > kLongestCommandName) return nullptr;
  for (const Command& command : by_length_[name.size()]) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

bool CommandTable::dispatch(framework::Invocation& invocation) const {
  const Command* command = find(invocation.name);
  if (!command) return false;
  if (command->mode == CommandMode::sync) {
    answer(*command, invocation);
    return true;
  }
  try {
    auto task = [command = *command, invocation] { answer(command, invocation); };
    if (command->mode == CommandMode::ordered) spawn_in_order(std::move(task));
    else spawn(std::move(task));
  } catch (const std::exception& thrown) {
    invocation.resolver->reject(thrown.what());
  }
  return true;
}

}  // namespace scriptor
