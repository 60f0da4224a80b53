#include <atomic>

#include "framework/app.hpp"
#include "framework/services/core.hpp"

namespace scriptor::framework {
namespace {

// Event names as the page may use them: letters, digits and - / : _
bool valid_event_name(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

Outcome<std::string> event_arg(const nlohmann::json& args) {
  auto event = string_arg(args, "event");
  if (event && !valid_event_name(event.value()))
    return fail("invalid event name: only letters, digits and - / : _ are allowed");
  return event;
}

nlohmann::json payload_arg(const nlohmann::json& args) {
  const auto found = args.find("payload");
  return found == args.end() ? nlohmann::json() : *found;
}

}  // namespace

Plugin event_plugin() {
  // Handlers live in the page; the shell hands out the ids that name them.
  static std::atomic<std::uint64_t> next_id{1};
  return {"event",
          {{"listen",
            [](ServiceCall& call) {
              auto event = event_arg(call.args());
              call.answer(event ? Outcome<nlohmann::json>(next_id++) : event.failure());
            }},
           {"unlisten",
            [](ServiceCall& call) {
              auto event = event_arg(call.args());
              call.answer(event ? Outcome<nlohmann::json>(nullptr) : event.failure());
            }},
           {"emit",
            [](ServiceCall& call) {
              auto event = event_arg(call.args());
              if (event) call.app.emit(event.value(), payload_arg(call.args()));
              call.answer(event ? Outcome<nlohmann::json>(nullptr) : event.failure());
            }},
           {"emit_to",
            [](ServiceCall& call) {
              auto event = event_arg(call.args());
              auto target = optional_string_arg(call.args(), "target");
              if (event && (!target || !call.app.window(*target)))
                event = fail("no window labelled " + target.value_or(""));
              if (event) call.app.emit(event.value(), payload_arg(call.args()));
              call.answer(event ? Outcome<nlohmann::json>(nullptr) : event.failure());
            }}},
          {},
          {}};
}

}  // namespace scriptor::framework
