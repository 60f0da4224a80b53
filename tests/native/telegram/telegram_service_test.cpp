#include "telegram/telegram_service.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "service_fixture.hpp"

namespace scriptor::telegram {
namespace {

namespace fs = std::filesystem;
using testing::error_of;
using testing::FakeTelegram;
using testing::wait;

using TelegramServiceTest = testing::TelegramServiceFixture;

TEST_F(TelegramServiceTest, AFreshInstallationIsSignedOutWithoutAConnection) {
  FakeTelegram fake;
  auto telegram = service(fake);
  const auto status = wait(telegram->status(0));
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_FALSE(status.value().ready);
  EXPECT_FALSE(fs::exists(session_file()));
  EXPECT_TRUE(fake.log().empty());
}

TEST_F(TelegramServiceTest, CodeLoginSurvivesARestartAndLogOutRemovesTheFile) {
  FakeTelegram fake;
  auto telegram = service(fake);
  EXPECT_EQ(wait(telegram->sign_in(0, "12345")).error(), "Richiedi prima il codice.");
  ASSERT_EQ(error_of(wait(telegram->request_code(0, "", " +391110000 "))), "");
  EXPECT_EQ(wait(telegram->sign_in(0, "00000")).error(), "invalid-code");
  const auto signed_in = wait(telegram->sign_in(0, "  12345 "));
  ASSERT_TRUE(signed_in.ok()) << signed_in.error();
  EXPECT_EQ(signed_in.value(), "ready");

  struct stat info {};
  ASSERT_EQ(stat(session_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  telegram = service(fake);  // a restart
  const auto status = wait(telegram->status(0));
  ASSERT_TRUE(status.ok()) << status.error();
  ASSERT_TRUE(status.value().ready);
  EXPECT_EQ(status.value().me->name, "Ada Lovelace");
  EXPECT_EQ(status.value().me->username, "ada");
  EXPECT_EQ(status.value().me->phone, "391110000");

  ASSERT_EQ(error_of(wait(telegram->logout())), "");
  EXPECT_FALSE(fs::exists(session_file()));
  EXPECT_FALSE(wait(telegram->status(0)).value().ready);
}

TEST_F(TelegramServiceTest, TwoStepPasswordWithHintAndARetry) {
  FakeTelegram fake;
  auto telegram = service(fake);
  EXPECT_EQ(error_of(wait(telegram->check_password(0, "segreto "))), "Richiedi prima il codice.");
  ASSERT_EQ(error_of(wait(telegram->request_code(0, "", "+392220000"))), "");
  EXPECT_EQ(wait(telegram->sign_in(0, "12345")).value(), "password:gatto");
  EXPECT_EQ(error_of(wait(telegram->check_password(0, "segreto"))), "invalid-password");
  EXPECT_EQ(error_of(wait(telegram->check_password(0, "segreto "))), "");
  EXPECT_EQ(wait(telegram->status(0)).value().me->name, "Bea");
}

TEST_F(TelegramServiceTest, OutcomesOfRequestingACode) {
  FakeTelegram fake;
  auto telegram = service(fake);
  ASSERT_EQ(error_of(wait(telegram->request_code(0, "", "+393330000"))), "");
  EXPECT_EQ(wait(telegram->sign_in(0, "12345")).error(), "signup-required");

  fake.inject("flood_3");
  EXPECT_EQ(error_of(wait(telegram->request_code(0, "", "+391110000"))), "");  // waited out
  fake.inject("flood_75");
  EXPECT_EQ(error_of(wait(telegram->request_code(0, "", "+391110000"))), "rpc error 420: FLOOD_WAIT_75");

  // An empty built-in id reads as 0, which Telegram refuses.
  auto unconfigured = service(fake, "");
  EXPECT_EQ(error_of(wait(unconfigured->request_code(0, "", "+391110000"))), "rpc error 400: API_ID_INVALID");
}

TEST_F(TelegramServiceTest, PhoneMigrationMovesTheHome) {
  FakeTelegram fake;
  auto telegram = service(fake);
  ASSERT_EQ(error_of(wait(telegram->request_code(0, "", "+394440000"))), "");
  const auto stored = session_json();
  EXPECT_EQ(stored["home_dc"], 2);
  bool keyed = false;
  for (const auto& dc : stored["dc_options"])
    if (dc["id"] == 2) keyed = dc["auth_key"].is_string();
  EXPECT_TRUE(keyed);
  EXPECT_EQ(wait(telegram->sign_in(0, "12345")).value(), "ready");
}

TEST_F(TelegramServiceTest, LogOutWithTheServerGoneStillRemovesTheFile) {
  std::unique_ptr<TelegramService> telegram;
  {
    FakeTelegram fake;
    telegram = service(fake);
    sign_in(*telegram, "+391110000");
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(wait(telegram->logout())), "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_FALSE(fs::exists(session_file()));
}


// Offline, every command would wait behind a log-out that waited for Telegram.
TEST_F(TelegramServiceTest, LogOutWaitsForAStalledServerOnlyItsLimit) {
  FakeTelegram fake;
  auto telegram = service(fake, "00012345", std::chrono::seconds(30));
  sign_in(*telegram, "+391110000");
  fake.inject("stall_call");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(wait(telegram->logout())), "");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::milliseconds(450));
  EXPECT_LT(took, std::chrono::milliseconds(3000));
  EXPECT_FALSE(fs::exists(session_file()));
}

TEST_F(TelegramServiceTest, ConcurrentCommandsShareOneClientAndAnotherIdRebuildsIt) {
  FakeTelegram fake;
  auto telegram = service(fake);
  ASSERT_EQ(error_of(wait(telegram->request_code(0, "", "+391110000"))), "");
  std::vector<std::thread> commands;
  std::vector<std::string> states(8);
  for (size_t i = 0; i < states.size(); ++i)
    commands.emplace_back([&, i] {
      const auto status = wait(telegram->status(0));
      states[i] = status ? (status.value().ready ? "ready" : "login") : status.error();
    });
  for (auto& command : commands) command.join();
  for (const auto& state : states) EXPECT_EQ(state, "login");  // a key, but no sign-in: 401

  const auto first = telegram->client(0).value();
  EXPECT_EQ(telegram->client(0).value(), first);
  const auto own = telegram->client(777).value();
  EXPECT_NE(own, first);
  EXPECT_FALSE(first->running());  // retired
  EXPECT_NE(telegram->client(0).value(), own);
  // Each rebuild read the file again: the key made for the first client is still known.
  EXPECT_TRUE(telegram->client(0).value()->has_home_key());
}

TEST_F(TelegramServiceTest, LogOutWhileCommandsRun) {
  FakeTelegram fake;
  auto telegram = service(fake);
  sign_in(*telegram, "+391110000");
  std::thread busy([&] {
    for (int i = 0; i < 5; ++i) (void)wait(telegram->status(0));
  });
  EXPECT_EQ(error_of(wait(telegram->logout())), "");
  busy.join();
  EXPECT_EQ(error_of(wait(telegram->logout())), "");
  EXPECT_FALSE(fs::exists(session_file()));
}


// A command still holding a client that log-out or a new id retired gets an answer, not
// a wait without end.
TEST_F(TelegramServiceTest, ARetiredClientAnswersAtOnce) {
  FakeTelegram fake;
  auto telegram = service(fake);
  const auto old = telegram->client(0).value();
  (void)telegram->client(777);
  std::promise<Outcome<std::string>> answered;
  old->invoke(tl::encode(tl::ping{1}), [&answered](Outcome<std::string> outcome) { answered.set_value(outcome); });
  auto future = answered.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  EXPECT_EQ(future.get().error(), "the Telegram connection was closed");
}


TEST(TelegramLanguage, CodesComeFromTheLocaleVariables) {
  struct Case {
    const char* value;  // null: unset
    const char* code;
  };
  const std::vector<Case> cases = {
      {"de_DE.UTF-8", "de_DE"}, {"it_IT", "it_IT"}, {"", "en"}, {nullptr, "en"}, {"\xff\xfe", "en"}, {".UTF-8", "en"},
  };
  for (const auto& c : cases) {
    if (c.value) setenv("LOCALE_UNDER_TEST", c.value, 1);
    else unsetenv("LOCALE_UNDER_TEST");
    EXPECT_EQ(language_code("LOCALE_UNDER_TEST"), c.code) << (c.value ? c.value : "unset");
  }
  unsetenv("LOCALE_UNDER_TEST");
}

}  // namespace
}  // namespace scriptor::telegram
