#include "telegram/telegram_service.hpp"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "lib/utf8.hpp"

namespace scriptor::telegram {
namespace {

constexpr char kAskCodeFirst[] = "Richiedi prima il codice.";

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::int32_t read_decimal(const std::string& text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == text.size()) return 0;
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return 0;
    value = value * 10 + (text[at] - '0');
    if (value > std::int64_t{1} << 31) return 0;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<std::int32_t>(value);
}

std::optional<TgMe> me_from(const std::vector<tl::User>& users) {
  for (const auto& user : users)
    if (const auto* u = std::get_if<tl::user>(&user.value)) {
      TgMe me;
      me.name = u->first_name.value_or("");
      if (u->last_name && !u->last_name->empty()) me.name += (me.name.empty() ? "" : " ") + *u->last_name;
      me.username = u->username;
      me.phone = u->phone;
      return me;
    }
  return std::nullopt;
}

std::optional<UserPeer> self_peer(const tl::auth_Authorization& authorization) {
  const auto* ok = std::get_if<tl::auth_authorization>(&authorization.value);
  if (!ok) return std::nullopt;
  const auto* u = std::get_if<tl::user>(&ok->user.value);
  if (!u) return std::nullopt;
  return UserPeer{u->id, u->access_hash, u->bot, true};
}

}  // namespace

std::string language_code(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || !*value || !is_valid_utf8(value)) return "en";
  std::string text(value);
  text = text.substr(0, text.find('.'));
  return text.empty() ? "en" : text;
}

std::string format_password_hint(const std::string& hint) { return "password:" + hint; }

TelegramService::~TelegramService() {
  continuations_.join();
  std::unique_ptr<Connected> connected;
  {
    std::lock_guard lock(state_mutex_);
    connected = std::move(state_);
  }
  retire(std::move(connected));
}

std::int32_t TelegramService::effective_api_id(std::int32_t api_id) const {
  return api_id >= 1 ? api_id : read_decimal(env_.builtin_api_id);
}

void TelegramService::retire(std::unique_ptr<Connected> connected) {
  if (!connected) return;
  connected->client->store()->close();
  connected->client->quit();
}

Outcome<std::shared_ptr<MtprotoClient>> TelegramService::client(std::int32_t api_id) {
  const std::int32_t effective = effective_api_id(api_id);
  std::lock_guard lock(state_mutex_);
  if (state_ && state_->api_id == effective && state_->client->running()) return state_->client;
  retire(std::move(state_));
  auto dir = env_.dir();
  if (!dir) return dir.failure();
  auto store = TgStore::load(dir.value() / "session.json", env_.servers);
  ClientInfo info = env_.info;
  info.api_id = effective;
  auto client = std::make_shared<MtprotoClient>(std::move(store), env_.servers, info, env_.limits);
  if (env_.on_update) client->set_update_sink(env_.on_update);
  state_ = std::make_unique<Connected>(Connected{client, effective});
  return client;
}

void TelegramService::persist_session() {
  std::lock_guard lock(state_mutex_);
  if (state_) (void)state_->client->store()->save();
}

Deferred<TgStatus> TelegramService::status(std::int32_t api_id) {
  return Deferred<TgStatus>::later([this, api_id](Deferred<TgStatus>::Settle settle) {
    auto client = this->client(api_id);
    if (!client) return settle(client.failure());
    // A fresh installation: nothing to ask Telegram, and nothing written.
    if (!client.value()->has_home_key()) return settle(TgStatus{});
    auto held = client.value();
    held->call(tl::users_getUsers{{tl::InputUser{tl::inputUserSelf{}}}},
               [this, settle](Outcome<std::vector<tl::User>> users) {
                 later([this, settle, users = std::move(users)] {
                   if (!users) {
                     if (starts_with(users.error(), "rpc error 401:")) return settle(TgStatus{});
                     return settle(users.failure());
                   }
                   auto me = me_from(users.value());
                   if (!me) return settle(fail("Telegram sent no own user"));
                   persist_session();
                   settle(TgStatus{true, std::move(me)});
                 });
               });
  });
}

void TelegramService::run_login_step(LoginStep step) {
  bool start;
  {
    std::lock_guard lock(login_mutex_);
    login_steps_.push_back(std::move(step));
    start = !login_step_running_;
    login_step_running_ = true;
  }
  if (start) later([this] { next_login_step(); });
}

void TelegramService::next_login_step() {
  LoginStep step;
  {
    std::lock_guard lock(login_mutex_);
    if (login_steps_.empty()) {
      login_step_running_ = false;
      return;
    }
    step = std::move(login_steps_.front());
    login_steps_.pop_front();
  }
  step([this] { later([this] { next_login_step(); }); });
}

std::optional<TelegramService::PendingLogin> TelegramService::pending_login() {
  std::lock_guard lock(login_mutex_);
  return login_;
}

Deferred<Unit> TelegramService::request_code(std::int32_t api_id, const std::string& api_hash, const std::string& phone) {
  return Deferred<Unit>::later([this, api_id, api_hash, phone](Deferred<Unit>::Settle settle) {
    auto client = this->client(api_id);
    if (!client) return settle(client.failure());
    std::string hash = trimmed(api_hash);
    if (hash.empty()) hash = env_.builtin_api_hash;
    const std::string number = trimmed(phone);
    tl::auth_sendCode ask{number, effective_api_id(api_id), hash, tl::CodeSettings{tl::codeSettings{}}};
    client.value()->call(ask, [this, settle, number](Outcome<tl::auth_SentCode> sent) {
      later([this, settle, number, sent = std::move(sent)] {
        if (!sent) return settle(sent.failure());
        const auto* code = std::get_if<tl::auth_sentCode>(&sent.value().value);
        if (!code) return settle(fail("Telegram signed in without a code"));
        {
          std::lock_guard lock(login_mutex_);
          login_ = PendingLogin{number, code->phone_code_hash, false};
        }
        settle(Unit{});
      });
    });
  });
}

namespace {

// Telegram's message in "rpc error 400: PHONE_CODE_INVALID".
std::string rpc_message(const std::string& error) {
  if (!starts_with(error, "rpc error ")) return "";
  const auto colon = error.find(": ");
  return colon == std::string::npos ? "" : error.substr(colon + 2);
}

}  // namespace

void TelegramService::fetch_password_params(std::shared_ptr<MtprotoClient> client,
                                            std::function<void(Outcome<tl::account_password>)> done) {
  client->call(tl::account_getPassword{}, [done = std::move(done)](Outcome<tl::account_Password> answer) {
    if (!answer) return done(answer.failure());
    done(std::get<tl::account_password>(answer.value().value));
  });
}

Deferred<std::string> TelegramService::sign_in(std::int32_t api_id, const std::string& code) {
  return Deferred<std::string>::later([this, api_id, code](Deferred<std::string>::Settle settle) {
    run_login_step([this, api_id, code, settle](std::function<void()> finished) {
      auto client = this->client(api_id);
      if (!client) return settle(client.failure()), finished();
      const auto pending = pending_login();
      if (!pending) return settle(fail(kAskCodeFirst)), finished();
      auto held = client.value();
      tl::auth_signIn ask;
      ask.phone_number = pending->phone;
      ask.phone_code_hash = pending->phone_code_hash;
      ask.phone_code = trimmed(code);
      held->call(ask, [this, held, settle, finished](Outcome<tl::auth_Authorization> signed_in) {
        later([this, held, settle, finished, signed_in = std::move(signed_in)] {
          if (signed_in) {
            if (std::holds_alternative<tl::auth_authorizationSignUpRequired>(signed_in.value().value))
              return settle(fail("signup-required")), finished();
            {
              std::lock_guard lock(login_mutex_);
              login_.reset();
            }
            if (auto self = self_peer(signed_in.value())) held->store()->cache_peer(*self);
            persist_session();
            return settle(std::string("ready")), finished();
          }
          const std::string message = rpc_message(signed_in.error());
          if (starts_with(message, "PHONE_CODE_")) return settle(fail("invalid-code")), finished();
          if (message != "SESSION_PASSWORD_NEEDED") return settle(signed_in.failure()), finished();
          fetch_password_params(held, [this, settle, finished](Outcome<tl::account_password> params) {
            later([this, settle, finished, params = std::move(params)] {
              if (!params) return settle(params.failure()), finished();
              {
                std::lock_guard lock(login_mutex_);
                if (login_) login_->password_needed = true;
              }
              settle(format_password_hint(params.value().hint.value_or(""))), finished();
            });
          });
        });
      });
    });
  });
}

Deferred<Unit> TelegramService::check_password(std::int32_t api_id, const std::string& password) {
  return Deferred<Unit>::later([this, api_id, password](Deferred<Unit>::Settle settle) {
    run_login_step([this, api_id, password, settle](std::function<void()> finished) {
      auto client = this->client(api_id);
      if (!client) return settle(client.failure()), finished();
      const auto pending = pending_login();
      if (!pending || !pending->password_needed) return settle(fail(kAskCodeFirst)), finished();
      auto held = client.value();
      // Fresh parameters for every attempt: the server's SRP values are good for one check.
      fetch_password_params(held, [this, held, password, settle, finished](Outcome<tl::account_password> params) {
        if (!params) return later([settle, finished, params] { settle(params.failure()), finished(); });
        const auto* algo = params.value().current_algo
                               ? std::get_if<tl::passwordKdfAlgoSHA256SHA256PBKDF2HMACSHA512iter100000SHA256ModPow>(
                                     &params.value().current_algo->value)
                               : nullptr;
        if (!algo || !params.value().srp_B || !params.value().srp_id)
          return later([settle, finished] { settle(fail("Telegram sent no usable password parameters")), finished(); });
        tl::inputCheckPasswordSRP check;
        try {
          const auto proof = crypto::srp_proof(
              password, {algo->salt1, algo->salt2, algo->g, algo->p, *params.value().srp_B}, crypto::random_bytes(256));
          check = {*params.value().srp_id, proof.a_public, proof.m1};
        } catch (const std::exception& error) {
          return later([settle, finished, text = std::string(error.what())] { settle(fail(text)), finished(); });
        }
        held->call(tl::auth_checkPassword{tl::InputCheckPasswordSRP{check}},
                   [this, held, settle, finished](Outcome<tl::auth_Authorization> checked) {
                     later([this, held, settle, finished, checked = std::move(checked)] {
                       if (checked) {
                         {
                           std::lock_guard lock(login_mutex_);
                           login_.reset();
                         }
                         if (auto self = self_peer(checked.value())) held->store()->cache_peer(*self);
                         persist_session();
                         return settle(Unit{}), finished();
                       }
                       const bool wrong = rpc_message(checked.error()) == "PASSWORD_HASH_INVALID";
                       if (!wrong) {
                         std::lock_guard lock(login_mutex_);
                         if (login_) login_->password_needed = false;
                       }
                       settle(wrong ? fail("invalid-password") : checked.failure()), finished();
                     });
                   });
      });
    });
  });
}

Deferred<Unit> TelegramService::logout() {
  return Deferred<Unit>::later([this](Deferred<Unit>::Settle settle) {
    // A thread of its own: it holds TgState while Telegram is told, at most logout_wait,
    // so no command builds a client on the session being ended.
    std::thread([this, settle] {
      {
        std::lock_guard lock(state_mutex_);
        if (state_ && state_->client->has_home_key()) {
          auto told = std::make_shared<std::promise<void>>();
          auto done = told->get_future();
          state_->client->invoke(tl::encode(tl::auth_logOut{}), [told](Outcome<std::string>) { told->set_value(); });
          done.wait_for(env_.logout_wait);
        }
        retire(std::move(state_));
      }
      {
        std::lock_guard lock(login_mutex_);
        login_.reset();
      }
      auto dir = env_.dir();
      if (!dir) return settle(dir.failure());
      std::error_code ignored;
      std::filesystem::remove(dir.value() / "session.json", ignored);
      settle(Unit{});
    }).detach();
  });
}

}  // namespace scriptor::telegram
