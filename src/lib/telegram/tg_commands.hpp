#pragma once
// The Telegram login commands over the process-wide client state. The state is built on
// the first Telegram command, from the running application (its version, its test
// switches, its event to the page).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/app.hpp"
#include "lib/deferred.hpp"
#include "telegram/telegram_service.hpp"

namespace scriptor::telegram {
void to_json(nlohmann::json& out, const TgStatus& status);
}  // namespace scriptor::telegram

namespace scriptor::tg {

Deferred<telegram::TgStatus> tg_status(framework::App* app, std::int32_t api_id);
Deferred<Unit> tg_request_code(framework::App* app, std::int32_t api_id, const std::string& api_hash,
                               const std::string& phone);
Deferred<std::string> tg_sign_in(framework::App* app, std::int32_t api_id, const std::string& code);
Deferred<Unit> tg_check_password(framework::App* app, std::int32_t api_id, const std::string& password);
Deferred<Unit> tg_logout(framework::App* app);

}  // namespace scriptor::tg
