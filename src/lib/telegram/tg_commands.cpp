#include "lib/telegram/tg_commands.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "lib/base64.hpp"
#include "lib/storage/app_data_dir.hpp"
#include "lib/storage/file_io.hpp"
#include "telegram/builtin_pair.hpp"

namespace scriptor::telegram {

void to_json(nlohmann::json& out, const TgStatus& status) {
  nlohmann::json me = nullptr;
  if (status.ready && status.me) {
    me = {{"name", status.me->name},
          {"username", status.me->username ? nlohmann::json(*status.me->username) : nlohmann::json(nullptr)},
          {"phone", status.me->phone ? nlohmann::json(*status.me->phone) : nlohmann::json(nullptr)}};
  }
  out = {{"state", status.ready ? "ready" : "login"}, {"me", me}};
}

namespace {
template <class T>
nlohmann::json or_null(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}
}  // namespace

void to_json(nlohmann::json& out, const TgPeer& peer) {
  out = {{"id", peer.id}, {"auth", peer.auth}, {"name", peer.name}, {"kind", peer.kind}};
}

void to_json(nlohmann::json& out, const TgMedia& media) {
  out = {{"kind", media.kind},         {"name", or_null(media.name)},         {"mime", or_null(media.mime)},
         {"size", or_null(media.size)}, {"duration", or_null(media.duration)}, {"url", or_null(media.url)},
         {"title", or_null(media.title)}};
}

void to_json(nlohmann::json& out, const TgMessage& message) {
  out = {{"id", message.id},
         {"date", message.date},
         {"text", message.text},
         {"album", or_null(message.album)},
         {"media", or_null(message.media)},
         {"forwarded", message.forwarded}};
}

void to_json(nlohmann::json& out, const TgDownloadResult& result) {
  out = {{"path", result.path}, {"name", result.name}};
}

}  // namespace scriptor::telegram

namespace scriptor::tg {
namespace {

using telegram::TelegramService;

bool all_loopback(const telegram::ServerTable& table) {
  for (const auto& dc : table.dcs)
    if (!dc.ipv4.address().is_loopback() || (dc.ipv6 && !dc.ipv6->address().is_loopback())) return false;
  return true;
}

// SCRIPTOR_TEST_TELEGRAM_SERVERS, honoured only under --automation and only for
// loopback addresses; it replaces the built-in table and keys, never extends them.
telegram::ServerTable server_table(const framework::App& app) {
  const char* path = app.automation() ? std::getenv("SCRIPTOR_TEST_TELEGRAM_SERVERS") : nullptr;
  if (!path || !*path) return telegram::builtin_server_table();
  auto text = storage::read_file(path);
  auto table = text ? telegram::parse_server_table(text.value()) : std::nullopt;
  if (table && all_loopback(*table)) return *table;
  std::fprintf(stderr, "scriptor: SCRIPTOR_TEST_TELEGRAM_SERVERS ignored: not a readable all-loopback table\n");
  return telegram::builtin_server_table();
}

TelegramService& service(framework::App* app) {
  static TelegramService instance([app] {
    telegram::TelegramEnvironment env;
    env.dir = [] { return storage::ensure_app_data_subdir("telegram"); };
    env.servers = server_table(*app);
    env.info.app_version = app->config().identity.version;
    env.info.system_lang_code = telegram::language_code("LC_ALL");
    env.info.lang_code = telegram::language_code("LANG");
    env.builtin_api_id = telegram::builtin_api_id();
    env.builtin_api_hash = telegram::builtin_api_hash();
    env.on_update = [app] { app->emit("scriptor://telegram-update", nullptr); };
    return env;
  }());
  return instance;
}

}  // namespace

Deferred<telegram::TgStatus> tg_status(framework::App* app, std::int32_t api_id) {
  return service(app).status(api_id);
}

Deferred<Unit> tg_request_code(framework::App* app, std::int32_t api_id, const std::string& api_hash,
                               const std::string& phone) {
  return service(app).request_code(api_id, api_hash, phone);
}

Deferred<std::string> tg_sign_in(framework::App* app, std::int32_t api_id, const std::string& code) {
  return service(app).sign_in(api_id, code);
}

Deferred<Unit> tg_check_password(framework::App* app, std::int32_t api_id, const std::string& password) {
  return service(app).check_password(api_id, password);
}

Deferred<Unit> tg_logout(framework::App* app) { return service(app).logout(); }

Deferred<std::vector<telegram::TgPeer>> tg_dialogs(framework::App* app, std::int32_t api_id, std::uint64_t limit) {
  return service(app).dialogs(api_id, limit);
}

Deferred<std::vector<telegram::TgMessage>> tg_saved_messages(framework::App* app, std::int32_t api_id,
                                                             std::int32_t after_id, std::uint64_t limit,
                                                             std::optional<std::int32_t> before_id) {
  return service(app).saved_messages(api_id, after_id, limit, before_id.value_or(0));
}

Deferred<telegram::TgDownloadResult> tg_download(framework::App* app, std::int32_t api_id, std::int32_t message_id) {
  return service(app).download(api_id, message_id);
}

Deferred<Unit> tg_send(framework::App* app, std::int32_t api_id, const telegram::TgPeer& peer, const std::string& text,
                       const std::optional<std::string>& file_path) {
  return service(app).send(api_id, peer, text, file_path);
}

Deferred<Unit> tg_send_bytes(framework::App* app, std::int32_t api_id, const telegram::TgPeer& peer,
                             const std::string& text, const std::string& name, const std::string& base64) {
  // Checked before anything is written.
  auto bytes = base64_decode(base64);
  if (!bytes) return bytes.failure();
  return service(app).send_bytes(api_id, peer, text, name, std::move(bytes.value()));
}

}  // namespace scriptor::tg
