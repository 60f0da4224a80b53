#pragma once
// Calls a command through the application's registry the way the framework does.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/invocation.hpp"
#include "lib/registry.hpp"
#include "recording_resolver.hpp"

namespace scriptor::testing {

struct Dispatched {
  bool handled = false;
  std::shared_ptr<RecordingResolver> resolver;

  // The one answer of the command, waited for when it answers from a worker.
  RecordedAnswer answer() const {
    resolver->wait_for_answer();
    auto all = resolver->answers();
    if (all.size() != 1) throw std::logic_error(std::to_string(all.size()) + " answers instead of one");
    return all.front();
  }
};

inline Dispatched dispatch(std::string name, nlohmann::json args = nlohmann::json::object()) {
  auto resolver = std::make_shared<RecordingResolver>();
  framework::Invocation invocation{std::move(name), std::move(args), resolver, nullptr};
  const bool handled = invoke_dispatcher(invocation);
  return {handled, resolver};
}

}  // namespace scriptor::testing
