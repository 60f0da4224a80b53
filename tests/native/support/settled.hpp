#pragma once
// Waits for a Deferred result in a test, with a limit so that a result that never comes
// fails the test instead of hanging it.
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

#include "lib/deferred.hpp"

namespace scriptor::testing {

template <class T>
Outcome<T> settled(Deferred<T> deferred, std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto promise = std::make_shared<std::promise<Outcome<T>>>();
  auto future = promise->get_future();
  std::move(deferred).then([promise](Outcome<T> outcome) { promise->set_value(std::move(outcome)); });
  if (future.wait_for(limit) != std::future_status::ready) throw std::runtime_error("no result in time");
  return future.get();
}

}  // namespace scriptor::testing
