#pragma once
// At most one update event per window, on the client's I/O thread: the first update after
// a quiet window is told at once, and updates that arrive inside a window are told once
// when it ends (else a photo sent just after another would wait for the page's next
// periodic check).
#include <asio.hpp>
#include <chrono>
#include <functional>

namespace scriptor::telegram {

class UpdateThrottle {
 public:
  UpdateThrottle(asio::any_io_executor executor, std::chrono::milliseconds window, std::function<void()> emit)
      : timer_(executor), window_(window), emit_(std::move(emit)) {}

  // Called on the executor's thread for every update (read or not, it is dropped here).
  void update();

 private:
  void fire();

  asio::steady_timer timer_;
  std::chrono::milliseconds window_;
  std::function<void()> emit_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::time_point::min();
  bool held_back_ = false;
};

}  // namespace scriptor::telegram
