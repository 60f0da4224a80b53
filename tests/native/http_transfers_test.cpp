// Slow transfers against servers that trickle: they hold no worker of the pool, so other
// commands answer at once, and the time limits still end them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/http/http_client.hpp"
#include "support/dispatch.hpp"
#include "support/loopback_http_server.hpp"
#include "support/settled.hpp"

namespace scriptor::http {
namespace {

using namespace std::chrono_literals;
using scriptor::testing::dispatch;
using scriptor::testing::http_response;
using scriptor::testing::LoopbackHttpServer;
using scriptor::testing::ReceivedRequest;
using scriptor::testing::RecordingResolver;
using scriptor::testing::settled;
using Clock = std::chrono::steady_clock;

// Far longer than any test: only the client's limits or the server going away end it.
std::string long_answer(const ReceivedRequest&) { return http_response(200, {{"Content-Type", "text/plain"}}, std::string(4000, 'x')); }

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  for (auto until = Clock::now() + limit; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
    if (condition()) return true;
  }
  return condition();
}

TEST(HttpTransfers, TricklingDownloadsLeaveThePoolFreeForOtherCommands) {
  std::optional<LoopbackHttpServer> trickle;
  trickle.emplace(long_answer, 50ms);
  LoopbackHttpServer healthy([](const ReceivedRequest&) { return http_response(200, {}, "pronto"); });
  // Well beyond the pool's threads: each of them would be held by a download before.
  const size_t downloads = 3 * std::max(2u, std::thread::hardware_concurrency());

  std::vector<std::shared_ptr<RecordingResolver>> slow;
  for (size_t i = 0; i < downloads; ++i) slow.push_back(dispatch("fetch_url", {{"url", trickle->url()}}).resolver);
  ASSERT_TRUE(eventually([&] { return trickle->requests().size() == downloads; }, 10s))
      << "all downloads are under way at once; " << trickle->requests().size() << " reached the server";

  auto start = Clock::now();
  auto answer = dispatch("http_request", {{"method", "GET"}, {"url", healthy.url()}, {"headers", nlohmann::json::array()}, {"body", nullptr}})
                    .resolver->wait_for_answer(5s);
  ASSERT_TRUE(answer) << "the request waited behind the downloads";
  EXPECT_TRUE(answer->ok) << answer->error;
  EXPECT_EQ(answer->value["body"], "pronto");
  EXPECT_LT(Clock::now() - start, 2s);
  for (const auto& resolver : slow) EXPECT_TRUE(resolver->answers().empty()) << "a download ended early";

  trickle.reset();
  for (const auto& resolver : slow) {
    auto ended = resolver->wait_for_answer(10s);
    ASSERT_TRUE(ended) << "a download outlived its server";
    EXPECT_FALSE(ended->ok);
    EXPECT_TRUE(ended->error.starts_with(kNetworkErrorPrefix)) << ended->error;
  }
}

TEST(HttpTransfers, TimeLimitsEndATrickle) {
  struct Case {
    const char* name;
    ClientSettings settings;
  };
  // 10 bytes a second: never silent, far below the stall guard's floor.
  LoopbackHttpServer trickle(long_answer, 100ms);
  for (const Case& c : std::vector<Case>{
           {"total time-out", {.user_agent = "t", .total_timeout = 400ms, .connect_timeout = std::nullopt, .stall_guard = std::nullopt, .max_body_bytes = std::nullopt}},
           {"stall guard", {.user_agent = "t", .total_timeout = std::nullopt, .connect_timeout = std::nullopt,
                            .stall_guard = StallGuard{.window = 1s, .min_bytes_per_second = 512}, .max_body_bytes = std::nullopt}},
       }) {
    auto start = Clock::now();
    auto result = settled(send(Request{.method = "GET", .url = trickle.url(), .headers = {}, .body = std::nullopt}, c.settings));
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().starts_with(kNetworkErrorPrefix)) << c.name << ": " << result.error();
    EXPECT_LT(Clock::now() - start, 5s) << c.name;
  }
}

TEST(HttpTransfers, ASlowAnswerAboveTheFloorArrivesWhole) {
  // About 100 bytes a second, one at a time, for under a second: slow but moving.
  LoopbackHttpServer slow([](const ReceivedRequest&) { return http_response(200, {}, "una risposta lenta"); }, 10ms);
  auto result = settled(send(Request{.method = "GET", .url = slow.url(), .headers = {}, .body = std::nullopt},
                             {.user_agent = "t", .total_timeout = std::nullopt, .connect_timeout = std::nullopt,
                              .stall_guard = StallGuard{.window = 2s, .min_bytes_per_second = 1}, .max_body_bytes = std::nullopt}));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().body, "una risposta lenta");
}

}  // namespace
}  // namespace scriptor::http
