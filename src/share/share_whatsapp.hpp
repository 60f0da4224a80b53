#pragma once
// Handing a text and a file straight to WhatsApp. This desktop has no system share sheet
// that reaches WhatsApp, so the command always declines with "unavailable" and the page
// opens WhatsApp through its link and reveals the file instead.
#include <optional>
#include <string>

#include "lib/outcome.hpp"

namespace scriptor::share {

// Answers "whatsapp" where the system shared the file itself; here, always "unavailable".
Outcome<std::string> share_whatsapp(const std::string& text, const std::optional<std::string>& path);

}  // namespace scriptor::share
