#pragma once
// The Telegram login commands over the process-wide client state. The state is built on
// the first Telegram command, from the running application (its version, its test
// switches, its event to the page).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "lib/deferred.hpp"
#include "telegram/telegram_service.hpp"

namespace scriptor::telegram {
void to_json(nlohmann::json& out, const TgStatus& status);
void to_json(nlohmann::json& out, const TgPeer& peer);
void to_json(nlohmann::json& out, const TgMedia& media);
void to_json(nlohmann::json& out, const TgMessage& message);
void to_json(nlohmann::json& out, const TgDownloadResult& result);
}  // namespace scriptor::telegram

namespace scriptor::tg {

Deferred<telegram::TgStatus> tg_status(framework::App* app, std::int32_t api_id);
Deferred<Unit> tg_request_code(framework::App* app, std::int32_t api_id, const std::string& api_hash,
                               const std::string& phone);
Deferred<std::string> tg_sign_in(framework::App* app, std::int32_t api_id, const std::string& code);
Deferred<Unit> tg_check_password(framework::App* app, std::int32_t api_id, const std::string& password);
Deferred<Unit> tg_logout(framework::App* app);

Deferred<std::vector<telegram::TgPeer>> tg_dialogs(framework::App* app, std::int32_t api_id, std::uint64_t limit);
Deferred<std::vector<telegram::TgMessage>> tg_saved_messages(framework::App* app, std::int32_t api_id,
                                                             std::int32_t after_id, std::uint64_t limit,
                                                             std::optional<std::int32_t> before_id);
Deferred<telegram::TgDownloadResult> tg_download(framework::App* app, std::int32_t api_id, std::int32_t message_id);
Deferred<Unit> tg_send(framework::App* app, std::int32_t api_id, const telegram::TgPeer& peer, const std::string& text,
                       const std::optional<std::string>& file_path);
Deferred<Unit> tg_send_bytes(framework::App* app, std::int32_t api_id, const telegram::TgPeer& peer,
                             const std::string& text, const std::string& name, const std::string& base64);

}  // namespace scriptor::tg
