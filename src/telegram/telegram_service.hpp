#pragma once
// The process-wide Telegram state behind the commands: the shared client (TgState) and
// the pending login (TgLogin), each under a std::mutex held only for short in-memory
// steps. Lock order: TgState before the store's locks; TgState and TgLogin are never held
// together (each is released before the other is taken, by construction of every
// function below). Login steps that talk to Telegram run one at a time through a queue
// instead of holding TgLogin across the wait. Neither mutex is ever taken on a client's
// I/O thread: what follows a request there hops to this service's own continuation thread.
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <filesystem>
#include <functional>
#include <memory>
#include <asio/thread_pool.hpp>
#include <mutex>
#include <optional>
#include <string>

#include "lib/deferred.hpp"
#include "lib/outcome.hpp"
#include "telegram/mtproto_client.hpp"
#include "telegram/tg_messages.hpp"

namespace scriptor::telegram {

struct TgMe {
  std::string name;
  std::optional<std::string> username;
  std::optional<std::string> phone;
};
struct TgStatus {
  bool ready = false;
  std::optional<TgMe> me;
};

struct TelegramEnvironment {
  std::function<Outcome<std::filesystem::path>()> dir;  // tg_dir
  ServerTable servers;
  ClientInfo info;  // all but the application id
  ClientLimits limits;
  std::string builtin_api_id;    // 8 characters, read as a decimal number
  std::string builtin_api_hash;  // 32 characters
  std::function<void()> on_update;
  // How long log-out waits for Telegram before it ends the session regardless.
  std::chrono::milliseconds logout_wait{5000};
};

class TelegramService {
 public:
  explicit TelegramService(TelegramEnvironment environment) : env_(std::move(environment)) {}
  ~TelegramService();

  // tg_client: the shared client for the effective id, rebuilt when the id changed or its
  // runner stopped (the session file is read again then).
  Outcome<std::shared_ptr<MtprotoClient>> client(std::int32_t api_id);
  void persist_session();

  Deferred<TgStatus> status(std::int32_t api_id);
  Deferred<Unit> request_code(std::int32_t api_id, const std::string& api_hash, const std::string& phone);
  Deferred<std::string> sign_in(std::int32_t api_id, const std::string& code);
  Deferred<Unit> check_password(std::int32_t api_id, const std::string& password);
  Deferred<Unit> logout();

  // The message commands. `before_id` above 0 starts the walk below that id, and then
  // only kept messages count toward the cap.
  Deferred<std::vector<TgPeer>> dialogs(std::int32_t api_id, std::uint64_t limit);
  Deferred<std::vector<TgMessage>> saved_messages(std::int32_t api_id, std::int32_t after_id, std::uint64_t limit,
                                                  std::int32_t before_id = 0);
  Deferred<TgDownloadResult> download(std::int32_t api_id, std::int32_t message_id);
  // A file only when the user chose it in a file dialog this run.
  Deferred<Unit> send(std::int32_t api_id, TgPeer peer, std::string text, std::optional<std::string> file_path);
  // `bytes` sent as a file named after `name`, from an outbox folder of its own.
  Deferred<Unit> send_bytes(std::int32_t api_id, TgPeer peer, std::string text, std::string name, std::string bytes);

  std::int32_t effective_api_id(std::int32_t api_id) const;

 private:
  struct Connected {
    std::shared_ptr<MtprotoClient> client;
    std::int32_t api_id = 0;
  };
  struct PendingLogin {
    std::string phone;
    std::string phone_code_hash;
    bool password_needed = false;
  };
  using LoginStep = std::function<void(std::function<void()> finished)>;
  void run_login_step(LoginStep step);
  void next_login_step();
  std::optional<PendingLogin> pending_login();
  void retire(std::unique_ptr<Connected> connected);
  enum class FileOrigin { chosen_by_user, outbox };
  Deferred<Unit> send_to_peer(std::int32_t api_id, TgPeer peer, std::string text, std::optional<std::string> file_path,
                              FileOrigin origin);
  void fetch_password_params(std::shared_ptr<MtprotoClient> client, std::function<void(Outcome<tl::account_password>)> done);

  // Continuations that take TgState or TgLogin run here, never on a client's I/O thread.
  template <class F>
  void later(F step) {
    asio::post(continuations_, std::move(step));
  }

  TelegramEnvironment env_;
  asio::thread_pool continuations_{1};
  std::mutex state_mutex_;  // TgState
  std::unique_ptr<Connected> state_;
  std::mutex login_mutex_;  // TgLogin
  std::optional<PendingLogin> login_;
  std::deque<LoginStep> login_steps_;
  bool login_step_running_ = false;
};

// LC_ALL / LANG up to their first "."; "en" when unset, empty or not UTF-8.
std::string language_code(const char* variable);
// "password:" + hint.
std::string format_password_hint(const std::string& hint);

}  // namespace scriptor::telegram
