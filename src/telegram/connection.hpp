#pragma once
// One connection to one data centre: TCP, the authorisation key (created when missing) and
// MTProto 2.0 requests with their service messages (salts, containers, acknowledgements,
// compressed answers, new sessions). Runs on its client's I/O thread; one request, or one
// batch of requests in flight together, at a time.
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "telegram/crypto.hpp"
#include "telegram/mtproto_session.hpp"
#include "telegram/transport.hpp"

namespace scriptor::telegram {

// Telegram's own refusal of a request, its message as sent ("FLOOD_WAIT_75").
class RpcError : public std::runtime_error {
 public:
  RpcError(std::int32_t code, std::string message)
      : std::runtime_error("rpc error " + std::to_string(code) + ": " + message), code(code), message(std::move(message)) {}
  std::int32_t code;
  std::string message;
};

// What initConnection tells Telegram about this client.
struct ClientInfo {
  std::int32_t api_id = 0;
  std::string device_model = "Scriptor";
  std::string system_version = "linux";
  std::string app_version;
  std::string system_lang_code = "en";
  std::string lang_code = "en";
};

struct DcEndpoint {
  std::int32_t id = 0;
  asio::ip::tcp::endpoint address;
};

class Connection {
 public:
  Connection(asio::any_io_executor executor, DcEndpoint dc, std::vector<crypto::RsaKey> keys, Limits limits,
             ClientInfo info);

  // Connects, and creates an authorisation key when `auth_key` is none.
  asio::awaitable<void> open(std::optional<std::string> auth_key);
  // One request's answer, the result's bytes as sent. Throws RpcError or ProtocolError.
  asio::awaitable<std::string> invoke(std::string query);
  // Several requests sent together and their answers in their order: each has the
  // request limit from its sending, and the first refusal throws for the whole batch.
  asio::awaitable<std::vector<std::string>> invoke_all(std::vector<std::string> queries);
  void close();

  const std::string& auth_key() const { return session_->auth_key(); }
  std::int32_t dc_id() const { return dc_.id; }
  // Updates and other messages that answer no request.
  std::function<void(const std::string& body)> on_update;

 private:
  enum class State { waiting, answered, resend };
  struct Pending {
    std::string body;
    std::int64_t msg_id = 0;
    std::chrono::steady_clock::time_point deadline;
    int sent = 0;
    State state = State::waiting;
    std::string answer;
  };
  void handle(std::string_view body, std::vector<Pending>& pending, std::vector<std::int64_t>& acks,
              std::int64_t msg_id, std::int32_t seqno);
  asio::awaitable<void> send(Pending& pending);
  asio::awaitable<void> send_acks(std::vector<std::int64_t>& acks);
  std::string wrap_first(std::string query);

  DcEndpoint dc_;
  std::vector<crypto::RsaKey> keys_;
  Limits limits_;
  ClientInfo info_;
  Transport transport_;
  std::unique_ptr<MtprotoSession> session_;
  bool initialised_ = false;
};

// A gzip_packed payload, inflated; refuses output past `limit` bytes.
std::string gunzip(std::string_view packed, std::size_t limit);

}  // namespace scriptor::telegram
