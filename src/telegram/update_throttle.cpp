#include "telegram/update_throttle.hpp"

namespace scriptor::telegram {

void UpdateThrottle::update() {
  const auto now = std::chrono::steady_clock::now();
  if (last_ == std::chrono::steady_clock::time_point::min() || now - last_ >= window_) return fire();
  if (held_back_) return;
  held_back_ = true;
  timer_.expires_at(last_ + window_);
  timer_.async_wait([this](const asio::error_code& error) {
    if (error) return;  // the client is shutting down
    held_back_ = false;
    fire();
  });
}

void UpdateThrottle::fire() {
  last_ = std::chrono::steady_clock::now();
  if (emit_) emit_();
}

}  // namespace scriptor::telegram
