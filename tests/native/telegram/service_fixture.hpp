#pragma once
// A TelegramService over a fresh folder and the fake's data centres, with short limits,
// and waiting for a command's result on the test's thread.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "fake_telegram.hpp"
#include "telegram/telegram_service.hpp"

namespace scriptor::telegram::testing {

namespace fs = std::filesystem;

template <class T>
Outcome<T> wait(Deferred<T> deferred) {
  std::promise<Outcome<T>> promise;
  auto future = promise.get_future();
  std::move(deferred).then([&promise](Outcome<T> outcome) { promise.set_value(std::move(outcome)); });
  return future.get();
}

inline std::string error_of(const Status& status) { return status ? "" : status.error(); }

class TelegramServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tg-service-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<TelegramService> service(const FakeTelegram& fake, std::string builtin_api_id = "00012345",
                                           std::chrono::milliseconds request_limit = std::chrono::milliseconds(2000)) {
    TelegramEnvironment env;
    env.dir = [dir = dir_]() -> Outcome<fs::path> { return dir; };
    env.servers = *parse_server_table(fake.table().dump());
    env.info.app_version = "0.13.1";
    env.limits.transport.connect = std::chrono::milliseconds(2000);
    env.limits.transport.request = request_limit;
    env.limits.flood_second = std::chrono::milliseconds(10);
    env.limits.io_retry = std::chrono::milliseconds(10);
    env.builtin_api_id = std::move(builtin_api_id);
    env.builtin_api_hash = std::string(32, 'h');
    env.logout_wait = std::chrono::milliseconds(500);
    return std::make_unique<TelegramService>(std::move(env));
  }

  fs::path session_file() const { return dir_ / "session.json"; }

  // A code login of one of the fake's accounts.
  static void sign_in(TelegramService& telegram, const char* phone) {
    ASSERT_EQ(error_of(wait(telegram.request_code(0, "", phone))), "");
    ASSERT_EQ(wait(telegram.sign_in(0, "12345")).value(), "ready");
  }
  nlohmann::json session_json() const {
    std::ifstream in(session_file());
    return nlohmann::json::parse(in);
  }

  fs::path dir_;
};

}  // namespace scriptor::telegram::testing
