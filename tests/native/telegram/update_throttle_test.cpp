#include "telegram/update_throttle.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace scriptor::telegram {
namespace {

using namespace std::chrono_literals;

// Updates at the given offsets from the start, within one run of the loop; the events
// counted at the end.
int events_for(const std::vector<std::chrono::milliseconds>& offsets, std::chrono::milliseconds window) {
  asio::io_context loop;
  int events = 0;
  UpdateThrottle throttle(loop.get_executor(), window, [&events] { ++events; });
  std::vector<std::unique_ptr<asio::steady_timer>> timers;
  for (const auto offset : offsets) {
    auto& timer = timers.emplace_back(std::make_unique<asio::steady_timer>(loop, offset));
    timer->async_wait([&throttle](const asio::error_code&) { throttle.update(); });
  }
  loop.run();
  return events;
}

TEST(UpdateThrottle, OneEventPerWindowAndOneForWhatItHeldBack) {
  struct Case {
    const char* what;
    std::vector<std::chrono::milliseconds> offsets;
    int events;
  };
  const std::vector<Case> cases = {
      {"a single update is told at once", {0ms}, 1},
      {"twenty inside one window: at once, then once when it ends", std::vector<std::chrono::milliseconds>(20, 5ms), 2},
      {"one just after another", {0ms, 20ms}, 2},
      {"updates a window apart", {0ms, 250ms}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(events_for(c.offsets, 200ms), c.events) << c.what;
}

}  // namespace
}  // namespace scriptor::telegram
