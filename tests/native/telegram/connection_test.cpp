#include "telegram/connection.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_telegram.hpp"
#include "telegram/protocol_error.hpp"
#include "telegram/tl_schema.hpp"

namespace scriptor::telegram {
namespace {

using testing::FakeTelegram;
using testing::run_on_loop;

ClientInfo test_info() {
  ClientInfo info;
  info.api_id = 12345;
  info.app_version = "0.13.1";
  info.lang_code = "de_DE";
  return info;
}

Limits quick_limits() {
  Limits limits;
  limits.connect = std::chrono::milliseconds(2000);
  limits.request = std::chrono::milliseconds(3000);
  return limits;
}

// Opens a connection on the fake's first data centre (a new key unless one is given) and
// sends one request; the answer, or the text of what went wrong.
struct Answer {
  std::string bytes;
  std::string error;
  std::string auth_key;
};

Answer ask(FakeTelegram& fake, const std::string& query, std::optional<std::string> auth_key = std::nullopt,
           Limits limits = quick_limits()) {
  return run_on_loop<Answer>([&]() -> asio::awaitable<Answer> {
    const auto executor = co_await asio::this_coro::executor;
    Connection connection(executor, fake.dc(1), fake.keys(), limits, test_info());
    Answer answer;
    try {
      co_await connection.open(auth_key);
      answer.auth_key = connection.auth_key();
      answer.bytes = co_await connection.invoke(query);
    } catch (const std::exception& error) {
      answer.error = error.what();
    }
    connection.close();
    co_return answer;
  });
}

std::string ping() { return tl::encode(tl::ping{77}); }
std::string log_out() { return tl::encode(tl::auth_logOut{}); }

TEST(TelegramConnection, CreatesAKeyAndInitialisesTheConnection) {
  FakeTelegram fake;
  const auto first = ask(fake, ping());
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(std::get<tl::pong>(tl::decode<tl::Pong>(first.bytes).value).ping_id, 77);
  EXPECT_EQ(first.auth_key.size(), 256u);

  // The stored key is used again without a new exchange.
  const auto again = ask(fake, log_out(), first.auth_key);
  ASSERT_EQ(again.error, "");
  EXPECT_TRUE(std::holds_alternative<tl::auth_loggedOut>(tl::decode<tl::auth_LoggedOut>(again.bytes).value));

  int keys = 0;
  nlohmann::json init;
  for (const auto& entry : fake.log()) {
    if (entry["event"] == "auth_key") ++keys;
    if (entry["event"] == "init") init = entry;
    if (entry["event"] == "layer") {
      EXPECT_EQ(entry["layer"], tl::kLayer);
    }
  }
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(init["apiId"], 12345);
  EXPECT_EQ(init["deviceModel"], "Scriptor");
  EXPECT_EQ(init["systemVersion"], "linux");
  EXPECT_EQ(init["appVersion"], "0.13.1");
  EXPECT_EQ(init["langCode"], "de_DE");
}

TEST(TelegramConnection, ServiceMessagesAroundTheAnswer) {
  FakeTelegram fake;
  const auto key = ask(fake, ping()).auth_key;
  for (const char* injection : {"bad_salt", "container", "gzip"}) {
    fake.inject(injection);
    const auto answer = ask(fake, log_out(), key);
    EXPECT_EQ(answer.error, "") << injection;
    EXPECT_NO_THROW(tl::decode<tl::auth_LoggedOut>(answer.bytes)) << injection;
  }
}

// Pings 1..count sent together; their ping ids in the order the answers came back, or
// the error.
std::string ping_batch(FakeTelegram& fake, const std::string& key, int count, std::vector<std::int64_t>& ids) {
  return run_on_loop<std::string>([&]() -> asio::awaitable<std::string> {
    Connection connection(co_await asio::this_coro::executor, fake.dc(1), fake.keys(), quick_limits(), test_info());
    std::string error;
    try {
      co_await connection.open(key);
      std::vector<std::string> queries;
      for (int id = 1; id <= count; ++id) queries.push_back(tl::encode(tl::ping{id}));
      for (const auto& answer : co_await connection.invoke_all(queries))
        ids.push_back(std::get<tl::pong>(tl::decode<tl::Pong>(answer).value).ping_id);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
    connection.close();
    co_return error;
  });
}

TEST(TelegramConnection, BatchesAnswerInTheirOrderThroughServiceMessages) {
  FakeTelegram fake;
  const auto key = ask(fake, ping()).auth_key;
  // A new salt refuses every request of the batch, and each goes again.
  for (const char* injection : {"", "bad_salt"}) {
    if (*injection) fake.inject(injection);
    std::vector<std::int64_t> ids;
    EXPECT_EQ(ping_batch(fake, key, 4, ids), "") << injection;
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4})) << injection;
  }
  // One unanswered request fails the batch at its deadline.
  fake.inject("stall");
  std::vector<std::int64_t> ids;
  EXPECT_NE(ping_batch(fake, key, 3, ids).find("timed out"), std::string::npos);
  EXPECT_TRUE(ids.empty());
}

TEST(TelegramConnection, RpcErrorsCarryTelegramsMessage) {
  FakeTelegram fake;
  const auto answer = ask(fake, tl::encode(tl::users_getUsers{{tl::InputUser{tl::inputUserSelf{}}}}));
  EXPECT_EQ(answer.error, "rpc error 401: AUTH_KEY_UNREGISTERED");
}

TEST(TelegramConnection, FaultyServersAreRefused) {
  struct Case {
    const char* injection;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"wrong_nonce", "key exchange: nonce mismatch"},
      {"unknown_key", "key exchange: the server offers no known public key"},
      {"bad_generator", "key exchange: the DH generator does not fit the prime"},
      {"unsafe_prime", "key exchange: the DH prime is not prime"},
      {"g_a_out_of_range", "key exchange: the server's g_a is out of range"},
      {"tampered_answer", "key exchange: "},
      {"cut_answer", "End of file"},
      {"tampered_message", "message key does not match"},
      {"wrong_session", "message of another session"},
      {"stall", "timed out"},
  };
  FakeTelegram fake;
  Limits limits = quick_limits();
  limits.request = std::chrono::milliseconds(500);
  for (const auto& c : cases) {
    fake.inject(c.injection);
    const auto answer = ask(fake, ping(), std::nullopt, limits);
    EXPECT_NE(answer.error, "") << c.injection;
    EXPECT_NE(answer.error.find(c.error), std::string::npos) << c.injection << ": " << answer.error;
  }
}

TEST(TelegramConnection, AnUnknownKeyIsATransportError) {
  FakeTelegram fake;
  const auto answer = ask(fake, ping(), crypto::random_bytes(256));
  EXPECT_EQ(answer.error, "transport error -404");
}

TEST(TelegramConnection, CompressedAnswersStayWithinTheirLimit) {
  std::string big(1 << 20, 'x');
  uLongf size = compressBound(big.size()) + 32;
  std::string packed(size, '\0');
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef*>(big.data());
  stream.avail_in = big.size();
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = size;
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  EXPECT_EQ(gunzip(packed, big.size()), big);
  EXPECT_THROW(gunzip(packed, big.size() - 1), ProtocolError);
  EXPECT_THROW(gunzip(packed.substr(0, packed.size() / 2), big.size()), ProtocolError);
}

}  // namespace
}  // namespace scriptor::telegram
