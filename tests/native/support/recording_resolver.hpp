#pragma once
// A resolver for tests: keeps every answer it gets, with the thread that gave it, and
// lets a test wait for the first one.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/invocation.hpp"

namespace scriptor::testing {

struct RecordedAnswer {
  bool ok = false;
  nlohmann::json value;  // when ok
  std::string error;     // otherwise
  std::thread::id thread;
};

class RecordingResolver : public framework::Resolver {
 public:
  void resolve(nlohmann::json value) override { record({true, std::move(value), {}, std::this_thread::get_id()}); }
  void reject(std::string error) override { record({false, nullptr, std::move(error), std::this_thread::get_id()}); }

  std::vector<RecordedAnswer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

  // The first answer, or nullopt when none came in time.
  std::optional<RecordedAnswer> wait_for_answer(std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    if (!answered_.wait_for(lock, limit, [&] { return !answers_.empty(); })) return std::nullopt;
    return answers_.front();
  }

 private:
  void record(RecordedAnswer answer) {
    {
      std::lock_guard lock(mutex_);
      answers_.push_back(std::move(answer));
    }
    answered_.notify_all();
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable answered_;
  std::vector<RecordedAnswer> answers_;
};

}  // namespace scriptor::testing
